#include "core/orv_block_io.h"

#include <gtest/gtest.h>

#include <memory>

#include "core_test_util.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "test_records.h"

using core_test::Bytes;

namespace {

std::vector<uint8_t> TagOnlyHeader(int32_t kind, int64_t saveTime) {
  Bytes image;
  image.I32(96).I32(kind).I32(1792).I32(32).I32(986).Zeros(76);
  for (int slot = 0; slot < 32; ++slot) {
    if (slot == 0) image.Entry(16, 64, 864);
    else if (slot == 1) image.Entry(1, 8, 928);
    else if (slot == 10) image.Entry(7, 18, 936);
    else if (slot == 18) image.Entry(4, 32, 954);
    else image.Zeros(24);
  }
  image.Zeros(64).Zeros(8).Counted(u"Velunor");
  Bytes times;
  times.I64(0).I64(saveTime).I64(0).I64(0);
  Bytes::Scramble(times.data);
  image.Raw(times.data);
  image.I64(static_cast<int64_t>(core_test::ChecksumOf(image.data)));
  return image.data;
}

// The sample kind's file laid out from the tables: header, body record,
// an int32 array, a counted text and a settings record.
std::vector<uint8_t> GoldenBlockFile(int64_t saveTime) {
  Bytes file;
  file.Raw(TagOnlyHeader(3, saveTime));
  EXPECT_EQ(file.size(), 994u);
  file.I32(80).I32(42).Entry(3, 12, 1074).Entry(2, 8, 1086).Entry(1, 16, 1094);
  file.I32(1).I32(2).I32(3);
  file.Counted(u"日本");
  file.I32(16).I32(-5).Raw({0, 0, 0, 0, 0, 0, 0xF8, 0x3F});  // 1.5
  return file.data;
}

std::vector<uint8_t> Contents(QyMemFile& memory) {
  std::vector<uint8_t> bytes(memory.GetLength());
  memory.SeekToBegin();
  memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

}  // namespace

TEST(OrvBlockFile, WritesAndReadsTheGoldenFile) {
  TestScratch dir;
  const std::u16string path = dir.Wide("sample.ndv");
  core_test::SampleKind kind;
  kind.record.number = -5;
  kind.record.value = 1.5;
  {
    std::unique_ptr<QyFile> file(QyCreateOutputFile(path));
    ASSERT_TRUE(file);
    ASSERT_EQ(kind.Save(file.get()), 1);
    file->Close();
  }
  EXPECT_EQ(core_test::ReadAllBytes(path), GoldenBlockFile(kind.saveTime));

  std::vector<uint8_t> golden = GoldenBlockFile(777);
  QyMemFile memory(golden.data(), golden.size(), 0, false);
  core_test::SampleKind back;
  back.values.clear();
  back.name.clear();
  ASSERT_EQ(back.Load(&memory), 0);
  EXPECT_EQ(back.number, 42);
  EXPECT_EQ(back.values, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(back.name, u"日本");
  EXPECT_EQ(back.record.number, -5);
  EXPECT_EQ(back.record.value, 1.5);
  EXPECT_EQ(back.saveTime, 777);
}

TEST(OrvBlockFile, ImageStartsAnywhereInALargerFile) {
  QyMemFile memory;
  memory.Write("prefix-of-another-object", 24);
  core_test::SampleKind kind;
  kind.record.number = -5;
  kind.record.value = 1.5;
  ASSERT_EQ(kind.Save(&memory), 1);
  std::vector<uint8_t> bytes = Contents(memory);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.end()), GoldenBlockFile(kind.saveTime));
  memory.Seek(24, CFile::begin);
  core_test::SampleKind back;
  EXPECT_EQ(back.Load(&memory), 0);
  EXPECT_EQ(back.name, u"日本");
}

TEST(OrvCountedString, RoundTripAndRanges) {
  QyMemFile memory;
  const std::u16string text = u"Aé日\U0001F600";
  EXPECT_EQ(OrvWriteCountedString(&memory, &text, 0), 5);
  EXPECT_EQ(OrvWriteCountedString(&memory, nullptr, 0), 0);
  const std::u16string empty;
  EXPECT_EQ(OrvWriteCountedString(&memory, &empty, 1), 0);
  EXPECT_EQ(memory.GetLength(), 4u + 10u + 4u + 4u);
  memory.SeekToBegin();
  std::u16string read = u"old";
  EXPECT_EQ(OrvReadCountedString(&memory, &read, 0), 5);
  EXPECT_EQ(read, text);
  EXPECT_EQ(OrvReadCountedString(&memory, &read, 0), 0);
  EXPECT_TRUE(read.empty());

  struct Case {
    int64_t count;
    size_t charBytes;
  } cases[] = {{0, 0}, {-1, 4}, {0x4000001, 8}, {3, 4}};  // the last: file ends early
  for (const Case& c : cases) {
    Bytes bytes;
    bytes.I32(c.count).Zeros(c.charBytes);
    QyMemFile input(bytes.data.data(), bytes.size(), 0, false);
    std::u16string out = u"x";
    EXPECT_EQ(OrvReadCountedString(&input, &out, 0), 0) << c.count;
    EXPECT_TRUE(out.empty());
  }
}

TEST(OrvCountedString, ScramblesOnlyTheCharacters) {
  QyMemFile memory;
  const std::u16string text = u"secret";
  OrvWriteCountedString(&memory, &text, 1);
  EXPECT_EQ(text, u"secret");
  std::vector<uint8_t> bytes = Contents(memory);
  Bytes expected;
  expected.Counted(u"secret", true);
  EXPECT_EQ(bytes, expected.data);
  memory.SeekToBegin();
  std::u16string back;
  EXPECT_EQ(OrvReadCountedString(&memory, &back, 1), 6);
  EXPECT_EQ(back, u"secret");
}

TEST(OrvBlockHelpers, ArrayEntriesAndMismatches) {
  QyMemFile memory;
  memory.Write("01234567", 8);
  const int32_t values[3] = {7, 8, 9};
  OrvBlockEntry entry;
  OrvBlockWriteArray(&memory, &entry, values, 4, 3, 4, 1);
  EXPECT_EQ(entry.count, 3);
  EXPECT_EQ(entry.length, 12);
  EXPECT_EQ(entry.offset, 4);
  // Each block is scrambled afresh from the key.
  OrvBlockEntry second;
  OrvBlockWriteArray(&memory, &second, values, 4, 3, 4, 1);
  std::vector<uint8_t> bytes = Contents(memory);
  EXPECT_TRUE(std::equal(bytes.begin() + 8, bytes.begin() + 20, bytes.begin() + 20));

  int32_t out[3] = {0, 0, 0};
  EXPECT_EQ(OrvBlockReadArray(&memory, &second, out, 4, 3, 4, 1), 1);
  EXPECT_EQ(out[2], 9);
  int32_t untouched[3] = {-1, -1, -1};
  EXPECT_EQ(OrvBlockReadArray(&memory, &entry, untouched, 4, 2, 4, 1), 0);
  EXPECT_EQ(OrvBlockReadArray(&memory, &entry, untouched, 2, 3, 4, 1), 0);
  EXPECT_EQ(untouched[0], -1);
  OrvBlockEntry past = entry;
  past.offset = 100;
  EXPECT_EQ(OrvBlockReadArray(&memory, &past, untouched, 4, 3, 4, 0), 0);
  EXPECT_EQ(untouched[0], 0);  // a short read zero-fills
  OrvBlockEntry negative = entry;
  negative.offset = -50;
  EXPECT_EQ(OrvBlockReadArray(&memory, &negative, out, 4, 3, 4, 0), 0);

  OrvBlockEntry empty;
  OrvBlockWriteArray(&memory, &empty, nullptr, 4, 3, 0, 0);
  EXPECT_TRUE(empty.IsEmpty());
  OrvBlockWriteArray(&memory, &empty, values, 0, 3, 0, 0);
  EXPECT_TRUE(empty.IsEmpty());
  OrvBlockWriteArray(&memory, &empty, values, 4, 0, 0, 0);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(OrvBlockHelpers, SixteenByteFormAndRecords) {
  QyMemFile memory;
  const std::u16string text = u"テキスト";
  core_test::SampleRecord record;
  record.number = 11;
  record.value = -2.25;
  const int64_t values[2] = {1, -1};
  OrvBlockEntry16 textEntry, recordEntry, scrambledRecord, arrayEntry;
  OrvBlockWriteString16(&memory, &textEntry, &text, 0, 0);
  OrvBlockWriteRecord16(&memory, &recordEntry, &record, 0, 0);
  OrvBlockWriteRecord16(&memory, &scrambledRecord, &record, 0, 1);
  OrvBlockWriteArray16(&memory, &arrayEntry, values, 8, 2, 0, 0);
  EXPECT_EQ(textEntry.length, 4 + 8);
  EXPECT_EQ(textEntry.count, 4);
  EXPECT_EQ(recordEntry.length, 16);
  EXPECT_EQ(recordEntry.count, 1);
  EXPECT_EQ(scrambledRecord.offset, 12 + 16);
  uint8_t stored[16];
  textEntry.StoreTo(stored);
  EXPECT_EQ(stored[0], 12);
  EXPECT_EQ(stored[4], 4);

  std::u16string back;
  EXPECT_EQ(OrvBlockReadString16(&memory, &textEntry, &back, 0, 0), 1);
  EXPECT_EQ(back, text);
  for (const OrvBlockEntry16* entry : {&recordEntry, &scrambledRecord}) {
    core_test::SampleRecord read;
    EXPECT_EQ(OrvBlockReadRecord16(&memory, entry, &read, 0, entry == &scrambledRecord), 1);
    EXPECT_EQ(read.number, 11);
    EXPECT_EQ(read.value, -2.25);
  }
  // The scrambled form differs from the plain one.
  std::vector<uint8_t> bytes = Contents(memory);
  EXPECT_FALSE(std::equal(bytes.begin() + 12, bytes.begin() + 28, bytes.begin() + 28));
  int64_t out[2];
  EXPECT_EQ(OrvBlockReadArray16(&memory, &arrayEntry, out, 8, 2, 0, 0), 1);
  EXPECT_EQ(out[1], -1);

  OrvBlockEntry16 zero;
  core_test::SampleRecord untouched;
  EXPECT_EQ(OrvBlockReadRecord16(&memory, &zero, &untouched, 0, 0), 0);
  EXPECT_EQ(untouched.reads, 0);
  back.assign(1, u'x');
  EXPECT_EQ(OrvBlockReadString16(&memory, &zero, &back, 0, 0), 0);
  EXPECT_TRUE(back.empty());
  OrvBlockEntry16 emptyText;
  const std::u16string none;
  OrvBlockWriteString16(&memory, &emptyText, &none, 0, 0);
  EXPECT_TRUE(emptyText.IsEmpty());
}

TEST(OrvBlockHelpers, TwentyFourByteRecordsAndTexts) {
  QyMemFile memory;
  core_test::SampleRecord record;
  record.number = 3;
  OrvBlockEntry plain, scrambled, text;
  OrvBlockWriteRecord(&memory, &plain, &record, 0, 0);
  OrvBlockWriteRecord(&memory, &scrambled, &record, 0, 1);
  const std::u16string name = u"name";
  OrvBlockWriteString(&memory, &text, &name, 0, 1);
  EXPECT_EQ(plain.count, 1);
  EXPECT_EQ(scrambled.length, 16);
  EXPECT_EQ(text.offset, 32);
  EXPECT_EQ(text.length, 12);
  core_test::SampleRecord read;
  EXPECT_EQ(OrvBlockReadRecord(&memory, &scrambled, &read, 0, 1), 1);
  EXPECT_EQ(read.number, 3);
  std::u16string back;
  EXPECT_EQ(OrvBlockReadString(&memory, &text, &back, 0, 1), 1);
  EXPECT_EQ(back, u"name");
  OrvBlockEntry tooLong = scrambled;
  tooLong.length = 1000;  // past the file's end
  EXPECT_EQ(OrvBlockReadRecord(&memory, &tooLong, &read, 0, 1), 0);
  OrvBlockWriteRecord(&memory, &plain, nullptr, 0, 0);
  EXPECT_TRUE(plain.IsEmpty());
}

// Inputs that the block-reader fuzzer keeps; every one must be read without
// a fault (the sanitizer build shows any), and the seed must be a valid file.
#include <filesystem>

#include "block_reader_target.h"

TEST(OrvBlockFile, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "block_reader_cases";
  int files = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::vector<uint8_t> bytes = core_test::ReadAllBytes(plat::FromUtf8(item.path().string()));
    core_test::RunBlockReaders(bytes.data(), bytes.size());
    ++files;
  }
  EXPECT_GE(files, 1);
  std::vector<uint8_t> seed = core_test::ReadAllBytes(plat::FromUtf8((folder / "seed-block-file").string()));
  QyMemFile memory(seed.data(), seed.size(), 0, false);
  core_test::SampleKind kind;
  ASSERT_EQ(kind.Load(&memory), 0);
  EXPECT_EQ(kind.name, u"日本");
  EXPECT_EQ(kind.record.value, 1.5);
}
