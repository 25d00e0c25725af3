// Display texts of blob packages: file lists, sound recordings, photos and
// embedded tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "platform/plat_mem_file.h"

namespace {

// Copies bytes in host order, so the offset needs no alignment; operator[] checks no range, so the
// caller must size the buffer.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
void Put64(std::vector<uint8_t>& b, size_t at, int64_t v) { std::memcpy(&b[at], &v, 8); }

// Bytes 8 to 11 hold the length of what follows the first 12 bytes. The size must be at least 16,
// or writing the item count at 12 runs past the buffer.
std::vector<uint8_t> Head(int type, int n, size_t size) {
  std::vector<uint8_t> b(size, 0);
  Put32(b, 0, 0x017E2FA7);
  Put32(b, 4, static_cast<uint32_t>(type));
  Put32(b, 8, static_cast<uint32_t>(size - 12));
  Put32(b, 12, static_cast<uint32_t>(n));
  return b;
}

// A file package of the names; a file of size 0 counts as unreadable.
std::vector<uint8_t> Files(const std::vector<std::u16string>& names, const std::vector<uint32_t>& sizes) {
  const size_t n = names.size();
  size_t size = 32 + 32 * n;
  for (const auto& name : names) size += 4 + 2 * name.size();
  std::vector<uint8_t> b = Head(1, static_cast<int>(n), size);
  // Names follow the entry table, each a character count and then its UTF-16 units without a
  // terminator. One name of 13 characters starts at 64 and makes a package of 94 bytes.
  size_t at = 32 + 32 * n;
  for (size_t i = 0; i < n; ++i) {
    const size_t entry = 32 + 32 * i;
    Put32(b, entry, static_cast<uint32_t>(4 + 2 * names[i].size()));
    Put32(b, entry + 4, static_cast<uint32_t>(names[i].size()));
    Put64(b, entry + 8, static_cast<int64_t>(at));
    Put32(b, entry + 20, sizes[i]);
    Put32(b, at, static_cast<uint32_t>(names[i].size()));
    std::memcpy(&b[at + 4], names[i].data(), 2 * names[i].size());
    at += 4 + 2 * names[i].size();
  }
  return b;
}

std::u16string Show(int type, const std::vector<uint8_t>& package) {
  OrvDbField field(type);
  return field.FormatForDisplayStr(package.data());
}

}  // namespace

TEST(FieldBlobDisplay, FileListsNameAtMostTenFiles) {
  EXPECT_EQ(Show(30, Files({u"C:\\data\\a.jpg"}, {10})), u"FILE: a.jpg");
  // The unreadable file is neither listed nor counted, so two of three remain.
  EXPECT_EQ(Show(30, Files({u"http://host/x/b.png", u"missing.txt", u"c"}, {5, 0, 1})), u"FILE(2): b.png c");
  std::vector<std::u16string> names;
  // The names run from fb to fm; the count stays 12 while the list stops at fk, the tenth.
  for (int i = 1; i <= 12; ++i) names.push_back(u"/p/f" + std::u16string(1, char16_t(u'a' + i)) + u".txt");
  EXPECT_EQ(Show(30, Files(names, std::vector<uint32_t>(12, 3))),
            u"FILE(12): fb.txt fc.txt fd.txt fe.txt ff.txt fg.txt fh.txt fi.txt fj.txt fk.txt ...");
  EXPECT_EQ(Show(30, Files({u"x"}, {0})), u"blob-file?");
  EXPECT_EQ(Show(30, Head(1, 0, 32)), u"blob-file?");
  // A name entry that points outside the package is skipped.
  std::vector<uint8_t> bad = Files({u"a.txt"}, {4});
  // The offset becomes 1048576, far past the 78 bytes of this package.
  Put64(bad, 32 + 8, 1 << 20);
  EXPECT_EQ(Show(30, bad), u"blob-file?");
}

TEST(FieldBlobDisplay, RecordingsAndPhotosShowTheirTimeAndSize) {
  std::vector<uint8_t> sound = Head(6, 1, 32 + 88 + 16);
  Put32(sound, 32, 88);
  // A length in milliseconds: 61999 shows as 61 seconds, cut and not rounded.
  Put32(sound, 36, 61999);
  // The text takes year, month, day, hour and minute from words 0, 1, 3, 4 and 5; the third word,
  // 1, does not appear.
  const uint16_t when[] = {2024, 5, 1, 6, 7, 8, 9, 0};
  for (int i = 0; i < 8; ++i) Put16(sound, 40 + 2 * i, when[i]);
  EXPECT_EQ(Show(30, sound), u"2024/05/06 07:08 (61秒)");
  // The block must state its size as 88; with 87 the text is empty.
  Put32(sound, 32, 87);
  EXPECT_EQ(Show(30, sound), u"");
  std::vector<uint8_t> photo = Head(7, 1, 32 + 128 + 16);
  Put32(photo, 32, 128);
  for (int i = 0; i < 8; ++i) Put16(photo, 40 + 2 * i, when[i]);
  Put32(photo, 56, 40);
  Put32(photo, 60, 640);
  Put32(photo, 64, 480);
  EXPECT_EQ(Show(30, photo), u"2024/05/06 07:08 (640 X 480 ピクセル秒)");
  EXPECT_EQ(Show(30, Head(7, 1, 40)), u"");  // too short for the information block
  EXPECT_EQ(Show(30, Head(9, 1, 32)), u"blob??");
}

TEST(FieldBlobDisplay, EmbeddedTablesShowTitleFieldsAndCounter) {
  OrvDb inner;
  inner.SetTitle(u"内部表");
  inner.AddField(1, 0, 16);
  inner.AddField(0, 0, 16);
  inner.AppendRecords(3, -99);
  CMemFile file;
  ASSERT_EQ(inner.SaveBinary(&file, nullptr, nullptr), 1);
  const uint64_t length = file.GetLength();
  // The table's bytes start at 12 and so replace the item count written by Head.
  std::vector<uint8_t> package = Head(4, 0, 12 + length);
  // Saving leaves the file position at the end, so reading has to start with a rewind.
  file.SeekToBegin();
  file.Read(&package[12], static_cast<unsigned>(length));
  EXPECT_EQ(Show(31, package), u"内部表 2 X 3");
  // The header is well formed but 40 zero bytes are no table: db? stands for that, not for a wrong
  // package type.
  std::vector<uint8_t> broken = Head(4, 0, 12 + 40);
  EXPECT_EQ(Show(31, broken), u"db?");
}
