#include "core/orv_block_header.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core_test_util.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"

using core_test::Bytes;

namespace {

// The header image of a table kind with one integer, a kind value, text 2 and
// the password, laid out from the stored-form tables.
std::vector<uint8_t> GoldenHeader(int64_t saveTime) {
  Bytes image;
  image.I32(96).I32(3).I32(1792).I32(32).I32(1004).Zeros(76);
  for (int slot = 0; slot < 32; ++slot) {
    switch (slot) {
      case 0: image.Entry(16, 64, 864); break;
      case 1: image.Entry(1, 8, 928); break;
      case 10: image.Entry(7, 18, 936); break;
      case 12: image.Entry(3, 10, 954); break;
      case 14: image.Entry(2, 8, 964); break;
      case 18: image.Entry(4, 32, 972); break;
      default: image.Zeros(24);
    }
  }
  for (int i = 0; i < 16; ++i) image.I32(i == 3 ? 7 : 0);
  for (int i = 1; i <= 8; ++i) image.U8(static_cast<uint8_t>(i));
  image.Counted(u"Velunor").Counted(u"abc").Counted(u"pw", true);
  Bytes times;
  times.I64(0).I64(saveTime).I64(0).I64(0);
  Bytes::Scramble(times.data);
  image.Raw(times.data);
  EXPECT_EQ(image.size(), 1004u);
  const uint64_t sum = core_test::ChecksumOf(image.data);
  image.I64(static_cast<int64_t>(sum));
  return image.data;
}

OrvBlockHeader SampleHeader() {
  OrvBlockHeader header(3);
  header.SetInt(3, 7);
  for (int i = 0; i < 8; ++i) header.KindValue()[i] = static_cast<uint8_t>(i + 1);
  header.SetText(2, u"abc");
  header.SetText4(u"pw");
  return header;
}

std::vector<uint8_t> WrittenBytes(OrvBlockHeader& header) {
  QyMemFile memory;
  EXPECT_EQ(header.WriteTo(&memory), 1);
  std::vector<uint8_t> bytes(memory.GetLength());
  memory.SeekToBegin();
  memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

int ReadBack(const std::vector<uint8_t>& bytes, OrvBlockHeader* header) {
  std::vector<uint8_t> copy = bytes;
  QyMemFile memory(copy.data(), copy.size(), 0, false);
  int code = 0;
  const int result = header->ReadFrom(&memory, &code);
  return result ? 0 : code;
}

}  // namespace

TEST(OrvBlockHeader, WritesTheGoldenImage) {
  OrvBlockHeader header = SampleHeader();
  const int64_t before = QyGetCurrentTime();
  const std::vector<uint8_t> bytes = WrittenBytes(header);
  EXPECT_GE(header.GetSaveTime(), before);
  EXPECT_LE(header.GetSaveTime(), QyGetCurrentTime());
  EXPECT_EQ(bytes, GoldenHeader(header.GetSaveTime()));
}

TEST(OrvBlockHeader, ReadsTheGoldenImage) {
  OrvBlockHeader header;
  ASSERT_EQ(ReadBack(GoldenHeader(1234567890), &header), 0);
  EXPECT_EQ(header.GetKind(), 3);
  EXPECT_EQ(header.GetVersion(), 1792);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(header.GetInt(i), i == 3 ? 7 : 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(header.GetKindValue()[i], i + 1);
  EXPECT_EQ(header.GetText(0), u"Velunor");
  EXPECT_EQ(header.GetText(2), u"abc");
  EXPECT_EQ(header.GetText(4), u"pw");
  for (int i : {1, 3, 5, 6, 7}) EXPECT_TRUE(header.GetText(i).empty());
  EXPECT_EQ(header.GetTime(0), 0);
  EXPECT_EQ(header.GetSaveTime(), 1234567890);
  EXPECT_FALSE(header.IsChecksumFailed());
}

TEST(OrvBlockHeader, TagOnlyHeaderLayout) {
  OrvBlockHeader header(2);
  const std::vector<uint8_t> bytes = WrittenBytes(header);
  const uint32_t length = 864 + 64 + 8 + (4 + 2 * 7) + 32;
  ASSERT_EQ(bytes.size(), length + 8u);
  EXPECT_EQ(bytes[16] | (bytes[17] << 8), static_cast<int>(length));
  for (int slot = 0; slot < 32; ++slot) {
    const uint8_t* entry = bytes.data() + 96 + 24 * slot;
    const bool empty = std::all_of(entry, entry + 24, [](uint8_t b) { return b == 0; });
    EXPECT_EQ(empty, !(slot == 0 || slot == 1 || slot == 10 || slot == 18)) << slot;
  }
  OrvBlockHeader back;
  ASSERT_EQ(ReadBack(bytes, &back), 0);
  EXPECT_EQ(back.GetKind(), 2);
  EXPECT_EQ(back.GetSaveTime(), header.GetSaveTime());
}

TEST(OrvBlockHeader, EveryChecksummedBitIsGuarded) {
  const std::vector<uint8_t> golden = GoldenHeader(99);
  for (size_t at = 20; at < golden.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<uint8_t> bytes = golden;
      bytes[at] ^= static_cast<uint8_t>(1u << bit);
      OrvBlockHeader header;
      const int code = ReadBack(bytes, &header);
      if (bit == 3 || bit == 4) {
        // Bits the checksum leaves out: never a checksum failure.
        if (at < 1004) {
          EXPECT_NE(code, 1006) << at << ":" << bit;
        }
      } else {
        EXPECT_EQ(code, 1006) << at << ":" << bit;
        EXPECT_TRUE(header.IsChecksumFailed());
      }
    }
  }
}

TEST(OrvBlockHeader, DamagedHeadFields) {
  const std::vector<uint8_t> golden = GoldenHeader(99);
  for (size_t at = 0; at < 20; ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<uint8_t> bytes = golden;
      bytes[at] ^= static_cast<uint8_t>(1u << bit);
      OrvBlockHeader header;
      const int code = ReadBack(bytes, &header);
      const bool unsummed = bit == 3 || bit == 4;
      int expected = unsummed ? 0 : 1006;
      if (at < 4 || (at >= 12 && unsummed)) expected = 1003;  // head size, entry count
      if (at < 16) {
        EXPECT_EQ(code, expected) << at << ":" << bit;
      } else {
        EXPECT_TRUE(code == 1003 || code == 1006 || code == 102) << at << ":" << code;
      }
      if (code != 0) {
        EXPECT_EQ(header.GetKind(), 0);
      }
    }
  }
}

TEST(OrvBlockHeader, ShortAndMalformedImages) {
  const std::vector<uint8_t> golden = GoldenHeader(99);
  for (size_t length = 0; length < 1004; ++length) {
    OrvBlockHeader header;
    EXPECT_EQ(ReadBack(std::vector<uint8_t>(golden.begin(), golden.begin() + length), &header), 102)
        << length;
  }
  // A missing checksum reads as zero and fails the comparison.
  OrvBlockHeader header;
  EXPECT_EQ(ReadBack(std::vector<uint8_t>(golden.begin(), golden.begin() + 1004), &header), 1006);

  Bytes exact;
  exact.I32(96).I32(3).I32(1792).I32(32).I32(96).Zeros(76).Zeros(8);
  EXPECT_EQ(ReadBack(exact.data, &header), 1003);
  // A huge announced length is refused as short without taking memory.
  std::vector<uint8_t> huge = golden;
  huge[19] = 0xFF;
  EXPECT_EQ(ReadBack(huge, &header), 102);
  // A wrong entry count passes the checksum only when the sum still holds.
  Bytes badCount;
  badCount.I32(96).I32(3).I32(1792).I32(31).I32(864).Zeros(76).Zeros(768);
  badCount.I64(static_cast<int64_t>(core_test::ChecksumOf(badCount.data)));
  EXPECT_EQ(ReadBack(badCount.data, &header), 1003);
  EXPECT_EQ(header.GetText(0), u"Velunor");
  EXPECT_EQ(header.ReadFrom(nullptr, nullptr), 0);
}

TEST(OrvBlockHeader, CcFilledIntegersReadAsZero) {
  Bytes image;
  image.I32(96).I32(3).I32(1792).I32(32).I32(864 + 64).Zeros(76).Entry(16, 64, 864).Zeros(31 * 24);
  image.I32(static_cast<int32_t>(0xCCCCCCCC));
  for (int i = 1; i < 16; ++i) image.I32(5);
  image.I64(static_cast<int64_t>(core_test::ChecksumOf(image.data)));
  OrvBlockHeader header;
  ASSERT_EQ(ReadBack(image.data, &header), 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(header.GetInt(i), 0);
  // No tag slot: the text is empty, the times zero.
  EXPECT_TRUE(header.GetText(0).empty());
  EXPECT_EQ(header.GetSaveTime(), 0);
}

TEST(OrvBlockHeader, FailedWriteAnswersZero) {
  OrvBlockHeader header(1);
  QyFile readOnly;  // never opened: every write fails
  EXPECT_EQ(header.WriteTo(&readOnly), 0);
  EXPECT_EQ(header.WriteTo(nullptr), 0);
}
