/*
 * Builds headers and blocks of the older file forms byte by byte and checks what the readers make
 * of them, including the code for each kind of damage. LegacyHeader fills in the fields, scrambles
 * them when asked and stores the checksum last, because the sum covers the bytes as they lie in
 * the file. That sum comes from ReferenceSum, worked out apart from OrvLegacyHeaderSum, so that a
 * mistake in one does not hide in the other. The last test puts the forms together: one reader
 * tries the current, the older and the legacy form on the same file.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_le.h"
#include "core/orv_legacy_header.h"
#include "core_test_util.h"
#include "foundation/qy_mem_file.h"

using core_test::Bytes;

namespace {

// The legacy checksum written out step by step from its definition.
uint32_t ReferenceSum(const uint8_t* bytes, size_t count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) {
    uint32_t a = bytes[i];
    // Doubles the value i times, bringing bit 7 back in as bit 0. The value is not cut to a byte,
    // so bits pushed past bit 7 stay and count in the sum; masking them would turn this into a
    // plain byte rotation with other results.
    for (size_t step = 0; step < i; ++step) a = (a & 0x80u) ? ((a << 1) | 1u) : (a << 1);
    sum += a * static_cast<uint32_t>(i + 1);
  }
  return sum;
}

void Scramble6(uint8_t* bytes, size_t count) {
  // The key's length is taken with strlen, so the key ends at its first zero byte.
  const char* key = QyBuiltinKeyDefault(QyBuiltinKey::kLegacyHeader);
  QyScrambleBuffer(bytes, count, key, std::strlen(key), 1);
}

// A legacy table header: signature, version 5, a password, scrambled when asked.
std::vector<uint8_t> LegacyHeader(const char* signature, const char* password, bool scrambled,
                                  uint32_t level = 0) {
  std::vector<uint8_t> header(496, 0);
  Bytes head;
  // Four 32-bit fields: the header size 496, the legacy kind 2, the checksum, still 0 here, and
  // the level. These 16 bytes are neither scrambled nor summed.
  head.I32(496).I32(2).I32(0).I32(level);
  std::memcpy(header.data(), head.data.data(), 16);
  std::memcpy(header.data() + 16, signature, std::strlen(signature));
  header[32] = 5;
  // A changing pattern between the version byte and the password, so that these bytes are not all
  // zero. It stops before 240 to leave the password field free.
  for (int i = 33; i < 240; ++i) header[i] = static_cast<uint8_t>(i * 7);
  std::memcpy(header.data() + 240, password, std::strlen(password));
  if (scrambled) Scramble6(header.data() + 16, 480);
  // Taken after the scrambling, so the stored bytes can be checked without knowing the password.
  const uint32_t sum = ReferenceSum(header.data() + 16, 480);
  // Stored at byte 8 with the lowest byte first.
  for (int i = 0; i < 4; ++i) header[8 + i] = static_cast<uint8_t>(sum >> (8 * i));
  return header;
}

}  // namespace

TEST(OrvLegacyHeader, ChecksumRule) {
  std::vector<uint8_t> zeros(480, 0);
  EXPECT_EQ(OrvLegacyHeaderSum(zeros.data(), zeros.size()), 0u);
  zeros[2] = 0x80;
  // At index 2 the byte 0x80 is doubled twice: first to 0x101, as bit 7 comes back as bit 0, then
  // to 0x202, which is 514. Times the weight 2 + 1 this makes 1542.
  EXPECT_EQ(OrvLegacyHeaderSum(zeros.data(), zeros.size()), 1542u);
  std::vector<uint8_t> mixed(480);
  for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = static_cast<uint8_t>(i * 37 + 11);
  EXPECT_EQ(OrvLegacyHeaderSum(mixed.data(), mixed.size()), ReferenceSum(mixed.data(), mixed.size()));
}

TEST(OrvLegacyHeader, GoldenHeaderChecks) {
  std::vector<uint8_t> plain = LegacyHeader("Orvista Ver5", "", false);
  std::vector<uint8_t> file = plain;
  // The extra bytes show that the reader takes exactly the header and leaves the position at 496,
  // where the body starts.
  file.insert(file.end(), {9, 9, 9});  // the legacy body follows
  QyMemFile memory(file.data(), file.size(), 0, false);
  uint8_t header[496];
  int code = 0;
  ASSERT_EQ(OrvReadLegacyHeader(&memory, header, &code, nullptr), 1);
  EXPECT_EQ(header[32], 5);
  EXPECT_EQ(memory.GetPosition(), 496u);
  // An unscrambled header is accepted with or without a password.
  EXPECT_EQ(OrvLegacyHeaderCheck(plain.data(), &code, "any"), 1);
  std::vector<uint8_t> ver4 = LegacyHeader("Orvista Ver4", "", false);
  EXPECT_EQ(OrvLegacyHeaderCheck(ver4.data(), &code, nullptr), 1);

  // Level 1 is refused with 1004. A flipped bit at byte 100 breaks the checksum and gives 1001.
  // Clearing byte 0 turns the size 496 into 256, which also gives 1001 although the checksum,
  // starting at byte 16, still fits.
  struct Case {
    std::vector<uint8_t> header;
    int code;
  } failures[] = {
      {LegacyHeader("Orvista Ver5", "", false, 1), 1004},
      {[] { auto h = LegacyHeader("Orvista Ver5", "", false); h[100] ^= 1; return h; }(), 1001},
      {[] { auto h = LegacyHeader("Orvista Ver5", "", false); h[0] = 0; return h; }(), 1001},
  };
  for (Case& c : failures) {
    code = 0;
    EXPECT_EQ(OrvLegacyHeaderCheck(c.header.data(), &code, nullptr), 0);
    EXPECT_EQ(code, c.code);
  }
  // Not every level other than 0 is refused: 32768 passes where 1 did not.
  EXPECT_EQ(OrvLegacyHeaderCheck(LegacyHeader("Orvista Ver5", "", false, 32768).data(), &code, nullptr), 1);
  // 300 bytes are fewer than the 496 of a header, so the read itself fails, with code 102.
  std::vector<uint8_t> shortFile(300, 0);
  QyMemFile shortMemory(shortFile.data(), shortFile.size(), 0, false);
  EXPECT_EQ(OrvReadLegacyHeader(&shortMemory, header, &code, nullptr), 0);
  EXPECT_EQ(code, 102);
}

TEST(OrvLegacyHeader, PasswordProtectedHeader) {
  const std::vector<uint8_t> stored = LegacyHeader("Orvista Ver5", "secret", true);
  // In a header without a password this byte is 0, so the check makes sure that the image really
  // differs there.
  ASSERT_NE(stored[240], 0);
  // No password, an empty one, one in another letter case and one that merely begins with the
  // right text must all fail alike.
  for (const char* wrong : {static_cast<const char*>(nullptr), "", "Secret", "secret2"}) {
    std::vector<uint8_t> header = stored;
    int code = 0;
    EXPECT_EQ(OrvLegacyHeaderCheck(header.data(), &code, wrong), 0);
    EXPECT_EQ(code, 1005);
    EXPECT_EQ(header, stored);  // left as read
  }
  std::vector<uint8_t> header = stored;
  int code = 0;
  ASSERT_EQ(OrvLegacyHeaderCheck(header.data(), &code, "secret"), 1);
  // A successful check unscrambles the header in place, so the signature and the password can be
  // read straight from the buffer.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.data() + 16)), "Orvista Ver5");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.data() + 240)), "secret");
  // A protected file whose signature reads Ver4 is refused even so.
  std::vector<uint8_t> ver4 = LegacyHeader("Orvista Ver4", "secret", true);
  EXPECT_EQ(OrvLegacyHeaderCheck(ver4.data(), &code, "secret"), 0);
  EXPECT_EQ(code, 1005);
}

TEST(OrvLegacyHeader, CoordinateBlock) {
  std::vector<uint8_t> legacy(420);
  for (size_t i = 0; i < legacy.size(); ++i) legacy[i] = static_cast<uint8_t>(i);
  // The fill value 0xEE makes it visible which bytes the copy leaves alone.
  std::vector<uint8_t> target(692, 0xEE);
  OrvCopyCoordBlock(target.data(), legacy.data(), nullptr);
  EXPECT_TRUE(std::equal(legacy.begin(), legacy.end(), target.begin()));
  // Without a pair the copy writes 1.0 at 428 and 1e-15 at 436 by itself.
  EXPECT_EQ(orv_le::GetF64(target.data() + 428), 1.0);
  EXPECT_EQ(orv_le::GetF64(target.data() + 436), 1e-15);
  EXPECT_EQ(target[420], 0xEE);  // z offset left as it was
  const double pair[2] = {12.5, 0.5};
  OrvCopyCoordBlock(target.data(), legacy.data(), pair);
  // With a pair the first value goes to 420 and the second to 428, in place of the 1.0 written
  // before.
  EXPECT_EQ(orv_le::GetF64(target.data() + 420), 12.5);
  EXPECT_EQ(orv_le::GetF64(target.data() + 428), 0.5);
}


TEST(OrvOlderBlockForm, ReadsTheOlderHeader) {
  std::vector<uint8_t> bytes = core_test::OlderHeader(2, 1538);
  QyMemFile memory(bytes.data(), bytes.size(), 0, false);
  OrvBlockHeader header;
  // Fills in the version and a text before anything is read. The text changes to OldTag1 after the
  // read, which shows that it then comes from the file.
  header.InitV6(0);
  EXPECT_EQ(header.GetVersion(), 1538);
  EXPECT_EQ(header.GetText(0), u"Velunor6");
  int code = 0;
  ASSERT_EQ(header.ReadFromV6(&memory, &code), 1);
  EXPECT_EQ(header.GetKind(), 2);
  EXPECT_EQ(header.GetVersion(), 1538);
  EXPECT_EQ(header.GetInt(0), 5);
  EXPECT_EQ(header.GetText(0), u"OldTag1");
  EXPECT_EQ(header.GetText(4), u"pw");
  EXPECT_EQ(header.GetSaveTime(), 1600000000);
  // The current reader does not take it.
  memory.SeekToBegin();
  OrvBlockHeader current;
  EXPECT_EQ(current.ReadFrom(&memory, &code), 0);
  EXPECT_EQ(code, 1003);
  // Damage and shortness give the same codes as the current form.
  std::vector<uint8_t> damaged = bytes;
  // One flipped bit is enough for the reader to refuse the header, with 1006.
  damaged[700] ^= 0x01;
  QyMemFile damagedMemory(damaged.data(), damaged.size(), 0, false);
  EXPECT_EQ(header.ReadFromV6(&damagedMemory, &code), 0);
  EXPECT_EQ(code, 1006);
  QyMemFile shortMemory(bytes.data(), 500, 0, false);
  EXPECT_EQ(header.ReadFromV6(&shortMemory, &code), 0);
  EXPECT_EQ(code, 102);
  header.ClearV6();
  EXPECT_TRUE(header.GetText(0).empty());
}

TEST(OrvOlderBlockForm, EntryConversionAndReaders) {
  OrvBlockEntry16 from;
  // A negative length and an offset above 32 bits must both come through the conversion unchanged.
  from.length = -2;
  from.count = 3;
  from.offset = 1LL << 40;
  OrvBlockEntry to;
  OrvBlockEntryFrom16(from, &to);
  EXPECT_EQ(to.length, -2);
  EXPECT_EQ(to.count, 3);
  EXPECT_EQ(to.offset, 1LL << 40);

  const char* key = QyBuiltinKeyDefault(QyBuiltinKey::kOlderBlock);
  Bytes block;
  // The character count is stored plain; only the characters behind it are scrambled, starting at
  // the beginning of the key.
  block.I32(3);
  Bytes chars;
  chars.U8('a').U8(0).U8('b').U8(0).U8('c').U8(0);
  QyScrambleBuffer(chars.data.data(), chars.size(), key, std::strlen(key), 1);
  block.Raw(chars.data);
  QyMemFile memory(block.data.data(), block.size(), 0, false);
  OrvBlockEntry16 entry;
  // Four bytes of count and three characters of two bytes make 10, while the entry's count is
  // given in characters.
  entry.length = 10;
  entry.count = 3;
  std::u16string text;
  EXPECT_EQ(OrvBlockReadStringV6(&memory, &entry, &text, 0, 1), 1);
  EXPECT_EQ(text, u"abc");
  uint8_t raw[6];
  // Reads the same characters as raw bytes: offset 4 skips the count. Unscrambled they are a, 0,
  // b, 0, c, 0, so index 2 holds the b.
  entry.offset = 4;
  entry.length = 6;
  entry.count = 6;
  EXPECT_EQ(OrvBlockReadArrayV6(&memory, &entry, raw, 1, 6, 0, 1), 1);
  EXPECT_EQ(raw[2], 'b');
}

#include "core/orv_kind_header.h"

TEST(OrvKindHeader, FallsBackThroughTheForms) {
  OrvKindForms layer;
  layer.kind = 2;
  layer.legacyKind = 1;
  uint8_t legacy[496];
  int code = -1;
  // The current form.
  QyMemFile current;
  OrvBlockHeader written(2);
  written.WriteTo(&current);
  current.SeekToBegin();
  OrvBlockHeader header;
  EXPECT_EQ(OrvReadKindHeader(&current, layer, &header, legacy, &code, nullptr), kOrvFormCurrent);
  // The header is the whole content of this file, so the reader must stop exactly at its end.
  EXPECT_EQ(current.GetPosition(), current.GetLength());
  // The older form (version 1538): refused by the current reader, taken by the older one.
  std::vector<uint8_t> older = core_test::OlderHeader(2, 1538);
  QyMemFile olderFile(older.data(), older.size(), 0, false);
  code = -1;
  EXPECT_EQ(OrvReadKindHeader(&olderFile, layer, &header, legacy, &code, nullptr), kOrvFormOlder);
  // The failed try with the current form must not leave its code behind once the older form has
  // been accepted.
  EXPECT_EQ(code, 0);
  EXPECT_EQ(header.GetVersion(), 1538);
  // A legacy layer header (legacy kind 1).
  std::vector<uint8_t> old = LegacyHeader("Orvista Ver5", "", false);
  // LegacyHeader writes legacy kind 2 at byte 4, but the layer expects 1.
  old[4] = 1;
  const uint32_t sum = OrvLegacyHeaderSum(old.data() + 16, 480);
  for (int i = 0; i < 4; ++i) old[8 + i] = static_cast<uint8_t>(sum >> (8 * i));
  QyMemFile legacyFile(old.data(), old.size(), 0, false);
  EXPECT_EQ(OrvReadKindHeader(&legacyFile, layer, &header, legacy, &code, nullptr), kOrvFormLegacy);
  EXPECT_EQ(legacy[32], 5);
  // Another kind in every form: 1002.
  OrvKindForms table;
  table.kind = 3;
  table.legacyKind = 2;
  // The earlier read moved the position, and the forms are tried from the start of the file.
  legacyFile.SeekToBegin();
  EXPECT_EQ(OrvReadKindHeader(&legacyFile, table, &header, legacy, &code, nullptr), kOrvFormNone);
  EXPECT_EQ(code, 1002);
  // A protected legacy project keeps the check's code when asked.
  std::vector<uint8_t> locked = LegacyHeader("Orvista Ver5", "pw", true);
  QyMemFile lockedFile(locked.data(), locked.size(), 0, false);
  OrvKindForms project;
  project.kind = 1;
  // Matches the kind that LegacyHeader wrote, so the missing password is what stops this file and
  // not its kind.
  project.legacyKind = 2;
  project.keepLegacyCode = true;
  EXPECT_EQ(OrvReadKindHeader(&lockedFile, project, &header, legacy, &code, nullptr), kOrvFormNone);
  EXPECT_EQ(code, 1005);
}
