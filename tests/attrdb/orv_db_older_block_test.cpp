// Tables written in the older table block form are read by the block load.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../core/core_test_util.h"
#include "../support/peak_memory.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_mem_file.h"

using core_test::Bytes;

namespace {

// Stores UTF-16 units low byte first and writes no terminator. The vector must already reach past
// the text, and its zero fill ends the string.
void PutText(std::vector<uint8_t>& b, size_t at, const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    b[at + 2 * i] = static_cast<uint8_t>(text[i]);
    b[at + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
}

// The same for a bare pointer, used for texts inside a record that is itself part of a larger
// column.
void PutTextAt(uint8_t* at, const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    at[2 * i] = static_cast<uint8_t>(text[i]);
    at[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
}

// An older field record (3124 bytes, no variable parts).
std::vector<uint8_t> OlderField(const std::u16string& name, int32_t type, int32_t charSize) {
  // Every byte not set below stays zero. The record opens with its own size; the name starts at
  // byte 16, the type is at 656 and CharSize at 672.
  std::vector<uint8_t> f(3124, 0);
  const int32_t size = 3124;
  std::memcpy(&f[0], &size, 4);
  PutText(f, 16, name);
  std::memcpy(&f[656], &type, 4);
  std::memcpy(&f[672], &charSize, 4);
  return f;
}

// An older table of an integer field and a text field (CharSize 4: 12-byte
// cells) with records 0 to 2.
std::vector<uint8_t> OlderTable() {
  // Builds the image front to back. The table record is reserved first and its directory filled in
  // as each part is appended, because a part's offset is known only once the parts before it are
  // in place.
  Bytes image;
  image.Raw(core_test::OlderHeader(3, 1538));
  const size_t recordAt = image.size();
  image.Zeros(1628);
  image.PutI32At(recordAt, 1628);
  image.PutI32At(recordAt + 16, 3);  // lock field
  image.PutI32At(recordAt + 20, 2);  // display mode
  image.PutI32At(recordAt + 32, 0);  // read as 100
  // Writes a 16-byte directory entry: length in bytes, item count, then a 64-bit offset, low byte
  // first, counted from the start of the image. Entry 2, for example, lies at 604 + 32 = 636 in
  // the record. Positions are used instead of pointers because the image grows between calls.
  auto entry = [&](int index, int32_t length, int32_t count, int64_t offset) {
    const size_t at = recordAt + 604 + 16 * index;
    image.PutI32At(at, length);
    image.PutI32At(at + 4, count);
    for (int i = 0; i < 8; ++i) image.data[at + 8 + i] = static_cast<uint8_t>(static_cast<uint64_t>(offset) >> (8 * i));
  };
  const std::u16string title = u"旧表";
  size_t at = image.size();
  image.Counted(title);
  // The length includes the 4-byte count before the text: two units give 4 + 2 * 2 = 8 bytes, with
  // a count of 2.
  entry(0, static_cast<int32_t>(4 + 2 * title.size()), static_cast<int32_t>(title.size()), static_cast<int64_t>(at));
  at = image.size();
  image.Raw(OlderField(u"code", 1, 16)).Raw(OlderField(u"name", 0, 4));
  entry(1, 2 * 3124, 2, static_cast<int64_t>(at));
  // Column offsets, then the columns.
  const size_t offsetsAt = image.size();
  // Room for one 8-byte offset per column, filled in below once both columns have been placed.
  image.Zeros(16);
  const size_t codeAt = image.size();
  // Record 0 has a cell in each column but is not counted as a record, so three values make a
  // table of two records.
  image.I32(0).I32(11).I32(-22);
  const size_t nameAt = image.size();
  const std::u16string names[3] = {u"", u"あい", u"uvwxy"};  // the last is cut to 5 units
  for (const auto& n : names) {
    // CharSize 4 needs (4 + 1) * 2 = 10 bytes, rounded up to 12. The five units of the last name
    // fill those 10 bytes, and the zero pair after them ends the text.
    std::vector<uint8_t> cell(12, 0);
    PutText(cell, 0, n);
    image.Raw(cell);
  }
  for (int i = 0; i < 8; ++i) {
    image.data[offsetsAt + i] = static_cast<uint8_t>(static_cast<uint64_t>(codeAt) >> (8 * i));
    image.data[offsetsAt + 8 + i] = static_cast<uint8_t>(static_cast<uint64_t>(nameAt) >> (8 * i));
  }
  // The length covers the two offsets, but the count is the number of records, 2, not the number
  // of columns.
  entry(2, 16, 2, static_cast<int64_t>(offsetsAt));
  at = image.size();
  // The selected records in an order that is not ascending, so the load test can see that the
  // order is kept.
  image.I32(2).I32(1);
  entry(6, 8, 2, static_cast<int64_t>(at));
  return image.data;
}

// An older table of one field whose column holds the given records 0 to
// count.
std::vector<uint8_t> OlderOneColumnTable(const std::vector<uint8_t>& field, int32_t count,
                                         const std::vector<uint8_t>& column) {
  // The column must hold count + 1 cells, since record 0 has one too. Directory entries for the
  // title, selection and other parts stay zero, and a table without them still loads.
  Bytes image;
  image.Raw(core_test::OlderHeader(3, 1538));
  const size_t recordAt = image.size();
  image.Zeros(1628);
  image.PutI32At(recordAt, 1628);
  auto entry = [&](int index, int32_t length, int32_t entryCount, int64_t offset) {
    const size_t at = recordAt + 604 + 16 * index;
    image.PutI32At(at, length);
    image.PutI32At(at + 4, entryCount);
    for (int i = 0; i < 8; ++i) image.data[at + 8 + i] = static_cast<uint8_t>(static_cast<uint64_t>(offset) >> (8 * i));
  };
  size_t at = image.size();
  image.Raw(field);
  entry(1, static_cast<int32_t>(field.size()), 1, static_cast<int64_t>(at));
  const size_t offsetsAt = image.size();
  image.Zeros(8);
  const size_t columnAt = image.size();
  image.Raw(column);
  for (int i = 0; i < 8; ++i) image.data[offsetsAt + i] = static_cast<uint8_t>(static_cast<uint64_t>(columnAt) >> (8 * i));
  entry(2, 8, count, static_cast<int64_t>(offsetsAt));
  return image.data;
}

}  // namespace

// An older circle record (444 bytes) reads into the current circle: the pen
// and brush captions and members at their current places, and the size
// and mode values at the end; a record of another size reads as an empty
// cell.
TEST(OrvDbOlderBlock, OlderCircleRecordsBecomeCurrentCircles) {
  // Two cells of 444 bytes; the first, for record 0, is left zero.
  std::vector<uint8_t> column(2 * 444, 0);
  uint8_t* c = column.data() + 444;  // record 1
  auto put32 = [](uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); };
  put32(c, 444);
  // The older pen part starts at byte 4 and the brush part at 228, each with a 128-byte caption.
  // In the current record the parts start at 4 and 788 with 524-byte captions, so a member moves
  // 396 bytes further into its part: the first pen word goes from 4 + 128 to 4 + 524.
  PutTextAt(c + 4, u"赤線");
  for (int w = 0; w < 6; ++w) put32(c + 4 + 128 + 4 * w, 100 + w);  // pen words
  // The members get differing values, so one copied to a neighbour's place shows up in the checks
  // below.
  c[4 + 152] = 7, c[4 + 153] = 8, c[4 + 155] = 9;
  for (int k = 0; k < 48; ++k) c[4 + 156 + k] = static_cast<uint8_t>(k + 1);
  put32(c + 4 + 204, 0x2D2D2D2D);
  put32(c + 4 + 212, 11), put32(c + 4 + 216, 12), put32(c + 4 + 220, 13);
  PutTextAt(c + 228, u"塗り");
  for (int w = 0; w < 5; ++w) put32(c + 228 + 128 + 4 * w, 200 + w);  // brush words
  for (int b = 0; b < 5; ++b) c[228 + 148 + b] = static_cast<uint8_t>(30 + b);
  put32(c + 228 + 160, 41);
  c[228 + 164] = 42, c[228 + 165] = 43, c[228 + 166] = 44;
  put32(c + 228 + 168, 45), put32(c + 228 + 172, 46), put32(c + 228 + 176, 47), put32(c + 228 + 180, 48);
  put32(c + 228 + 184, 49);
  const double size = 12.5;
  std::memcpy(c + 416, &size, 8);
  put32(c + 424, 3);
  std::vector<uint8_t> bytes = OlderOneColumnTable(OlderField(u"円", 17, 16), 1, column);
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  OrvDb db;
  int code = -1;
  ASSERT_EQ(db.LoadBinary(&file, &code, nullptr), 1);
  EXPECT_EQ(code, 0);
  const uint8_t* cell = db.GetField(0)->CellWordPtr(1);
  ASSERT_NE(cell, nullptr);
  auto get32 = [&](int at) {
    uint32_t v;
    std::memcpy(&v, cell + at, 4);
    return v;
  };
  // The size word must be rewritten from 444 to the current 1528, not copied with the rest.
  EXPECT_EQ(get32(0), 1528u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(cell + 4)), u"赤線");
  for (int w = 0; w < 6; ++w) EXPECT_EQ(get32(4 + 524 + 4 * w), 100u + w);
  EXPECT_EQ(cell[4 + 548], 7);
  EXPECT_EQ(cell[4 + 549], 8);
  EXPECT_EQ(cell[4 + 551], 9);
  for (int k = 0; k < 48; ++k) EXPECT_EQ(cell[4 + 552 + k], k + 1);
  EXPECT_EQ(get32(4 + 600), 0x2D2D2D2Du);
  EXPECT_EQ(get32(4 + 608), 11u);
  EXPECT_EQ(get32(4 + 616), 13u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(cell + 788)), u"塗り");
  for (int w = 0; w < 5; ++w) EXPECT_EQ(get32(788 + 524 + 4 * w), 200u + w);
  for (int b = 0; b < 5; ++b) EXPECT_EQ(cell[788 + 544 + b], 30 + b);
  EXPECT_EQ(get32(788 + 556), 41u);
  EXPECT_EQ(cell[788 + 562], 44);
  EXPECT_EQ(get32(788 + 564), 45u);
  EXPECT_EQ(get32(788 + 568), 46u);
  EXPECT_EQ(get32(788 + 580), 49u);
  double read = 0;
  // Copied out bytewise because offset 1500 is not a multiple of 8, so the value may not be
  // aligned for a double.
  std::memcpy(&read, cell + 1500, 8);
  EXPECT_DOUBLE_EQ(read, 12.5);
  EXPECT_EQ(get32(1508), 3u);
  // Record 0, of size word 0, is an empty cell.
  const uint8_t* empty = db.GetField(0)->CellWordPtr(0);
  ASSERT_NE(empty, nullptr);
  // The empty cell has the full current size, and its size word is zero too.
  EXPECT_EQ(std::vector<uint8_t>(empty, empty + 1528), std::vector<uint8_t>(1528, 0));
}

TEST(OrvDbOlderBlock, TheBlockLoadFallsBackToTheOlderForm) {
  std::vector<uint8_t> bytes = OlderTable();
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  OrvDb db;
  // Starts at a value other than 0, so the check for 0 below proves that the load set it.
  int code = -1;
  ASSERT_EQ(db.LoadBinary(&file, &code, nullptr), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(db.GetTitle(), u"旧表");
  ASSERT_EQ(db.GetFieldCount(), 2);
  EXPECT_EQ(db.GetCount(0), 2);
  EXPECT_EQ(db.GetCellInt(0, 1, 1), 11);
  EXPECT_EQ(db.GetCellInt(0, 2, 1), -22);
  EXPECT_EQ(db.CellText(1, 1), u"あい");
  EXPECT_EQ(db.CellText(1, 2), u"uvwxy");
  // Loading texts marks no record as changed.
  if (const uint8_t* marks = db.GetMarks()) {
    EXPECT_EQ(marks[1], 0);
    EXPECT_EQ(marks[2], 0);
  }
  EXPECT_EQ(db.GetLockField(), 3);
  EXPECT_EQ(db.GetDispMode(), 2);
  EXPECT_EQ(db.headerValue, 100);
  EXPECT_EQ(db.GetDataVersion(), 600);
  std::vector<int32_t> selection;
  db.GetSelectionVector(&selection);
  EXPECT_EQ(selection, (std::vector<int32_t>{2, 1}));
  // Without the records part: fields only.
  OrvDb structure;
  // A second file object over the same bytes, so this load starts at the beginning whatever the
  // first one consumed.
  QyMemFile again(bytes.data(), bytes.size(), 0, false);
  ASSERT_EQ(structure.LoadBinary(&again, &code, nullptr, 0), 1);
  EXPECT_EQ(structure.GetFieldCount(), 2);
  EXPECT_EQ(structure.GetCount(0), 0);
}

TEST(OrvDbOlderBlock, DamagedOlderImagesGiveCodes) {
  std::vector<uint8_t> bytes = OlderTable();
  const size_t header = core_test::OlderHeader(3, 1538).size();
  int code = 0;
  {
    // Keeps only 100 of the record's 1628 bytes, so the file ends inside it and the load gives
    // 102.
    std::vector<uint8_t> shortRecord(bytes.begin(), bytes.begin() + static_cast<long>(header) + 100);
    QyMemFile file(shortRecord.data(), shortRecord.size(), 0, false);
    OrvDb db;
    EXPECT_EQ(db.LoadBinary(&file, &code, nullptr), 0);
    EXPECT_EQ(code, 102);
  }
  {
    std::vector<uint8_t> badSize = bytes;
    // Clears the low byte of the size word: 1628 is 0x65C, so it becomes 0x600, or 1536, a size
    // the load refuses with 1003.
    badSize[header] = 0;
    QyMemFile file(badSize.data(), badSize.size(), 0, false);
    OrvDb db;
    EXPECT_EQ(db.LoadBinary(&file, &code, nullptr), 0);
    EXPECT_EQ(code, 1003);
  }
  {
    // A whole but zeroed record behind a header of another kind. Code 1002 shows that the kind is
    // judged before the record's size word, which is 0 here.
    std::vector<uint8_t> otherKind = core_test::OlderHeader(2, 1538);
    otherKind.resize(otherKind.size() + 1628, 0);
    QyMemFile file(otherKind.data(), otherKind.size(), 0, false);
    OrvDb db;
    EXPECT_EQ(db.LoadBinary(&file, &code, nullptr), 0);
    EXPECT_EQ(code, 1002);
  }
  {
    // Offsets pointing anywhere never crash.
    std::vector<uint8_t> wild = bytes;
    // Byte 12 of an entry is the fifth byte of its offset, so 0x7F there adds 127 * 2^32, far
    // beyond the end of the file, in each of the 18 entries.
    for (size_t i = header + 604; i < header + 604 + 18 * 16; i += 16) wild[i + 12] = 0x7F;
    QyMemFile file(wild.data(), wild.size(), 0, false);
    OrvDb db;
    // Neither the result nor the code is checked, as getting through the call is the whole test.
    db.LoadBinary(&file, &code, nullptr);
  }
}

namespace {

// Where entry n of the older table directory lies, and its offset.
size_t OlderEntry(int n) { return core_test::OlderHeader(3, 1538).size() + 604 + 16 * static_cast<size_t>(n); }
// The offset counts from the start of the image, header included, so it can index the bytes
// directly.
size_t OlderEntryOffset(const std::vector<uint8_t>& bytes, int n) {
  int64_t offset;
  std::memcpy(&offset, &bytes[OlderEntry(n) + 8], 8);
  return static_cast<size_t>(offset);
}
void PutI32(std::vector<uint8_t>& bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }

}  // namespace

// A link-index column of the older form gives no more values than its own
// count: what follows it in the file is not taken for the rows after.
TEST(OrvDbOlderBlock, ALinkIndexColumnGivesOnlyItsOwnValues) {
  std::vector<uint8_t> bytes = OlderTable();
  const size_t columnAt = bytes.size();
  // Only 7 and 8 belong to the column. 99 lies directly behind them, where a load that read one
  // value per record, 0 to 2, would pick it up.
  for (int32_t v : {7, 8, 99}) bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
  const size_t directoryAt = bytes.size();
  // Entry 5 leads to a directory of its own, whose items have the same form of length, count and
  // offset. This one has a single item, for field 0.
  bytes.resize(bytes.size() + 16, 0);
  PutI32(bytes, directoryAt, 8);      // the code field's column: 2 values
  PutI32(bytes, directoryAt + 4, 2);
  const int64_t column = static_cast<int64_t>(columnAt), directory = static_cast<int64_t>(directoryAt);
  std::memcpy(&bytes[directoryAt + 8], &column, 8);
  PutI32(bytes, OlderEntry(5), 16);
  PutI32(bytes, OlderEntry(5) + 4, 1);
  std::memcpy(&bytes[OlderEntry(5) + 8], &directory, 8);
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  OrvDb db;
  int code = -1;
  ASSERT_EQ(db.LoadBinary(&file, &code, nullptr), 1);
  const std::vector<int32_t>& index = db.GetField(0)->linkIndex;
  // The index still has a place for each of records 0 to 2; a place the column has no value for
  // holds 0.
  ASSERT_GE(index.size(), 3u);
  EXPECT_EQ(index[0], 7);
  EXPECT_EQ(index[1], 8);
  EXPECT_EQ(index[2], 0) << "the value after the column is not the third row's";
}

TEST(OrvDbOlderBlock, CutCountsAndWidthsBeyondTheFileFailInBoundedMemory) {
  const std::vector<uint8_t> good = OlderTable();
  // The text field "name" is the second field record.
  const size_t nameCharSize = OlderEntryOffset(good, 1) + 3124 + 672;
  // One damage: the position of a 32-bit word, the value put there, and the code the load must
  // give.
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
    int expected;
  };
  // 1003 is for a width that is impossible in itself, 102 for data that would run past the file.
  // 0x20000000 units make a cell of 0x40000004 bytes, which fits 32 bits but not the file. A count
  // of 1000 needs 1001 * 4 = 4004 bytes for the integer column alone, and 100000 fields need over
  // 312 million bytes.
  const Case cases[] = {
      {"text width 0x20000000 units", nameCharSize, 0x20000000, 102},
      {"text width whose doubled size overflows", nameCharSize, 0x7FFFFFF0, 1003},
      {"text width below zero", nameCharSize, -8, 1003},
      {"record count raised", OlderEntry(2) + 4, 1000, 102},
      {"record count raised to 2^31-2", OlderEntry(2) + 4, INT32_MAX - 1, 102},
      {"field count raised", OlderEntry(1) + 4, 100000, 102},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that damages never add up.
    std::vector<uint8_t> bytes = good;
    PutI32(bytes, c.at, c.value);
    QyMemFile file(bytes.data(), bytes.size(), 0, false);
    OrvDb db;
    int code = 0;
    PeakMemory memory;
    EXPECT_EQ(db.LoadBinary(&file, &code, nullptr), 0) << c.what;
    EXPECT_EQ(code, c.expected) << c.what;
    std::printf("[ damage   ] older table, %-42s code %4d, peak %lld KB\n", c.what, code,
                static_cast<long long>(memory.Above() / 1024));
    // The claimed sizes must be checked against the file before memory is taken for them: 2^31 - 2
    // records would ask for about 8 GB for the integer column alone. The limit is 64 MB and is
    // tested only where the measurement is valid.
    if (memory.Valid()) EXPECT_LT(memory.Above(), 64 << 20) << c.what;
  }
  // Every shorter length must fail, the empty file included. This holds down to the last missing
  // byte because the selection list ends the image, so any cut takes away part of something the
  // directory names.
  for (size_t length = 0; length < good.size(); ++length) {
    QyMemFile file(const_cast<uint8_t*>(good.data()), length, 0, false);
    OrvDb db;
    int code = 0;
    EXPECT_EQ(db.LoadBinary(&file, &code, nullptr), 0) << length;
    EXPECT_NE(code, 0) << length;
  }
}

TEST(OrvDbField, LegacyTextWidthsDoNotOverflow) {
  // The expected cell widths in bytes for one CharSize, with one or two bytes a character; 0
  // stands for a width that cannot be given.
  struct Case {
    int32_t charSize;
    int32_t narrow, wide;
  };
  // A width is CharSize + 1 characters rounded up to a multiple of 4: for 5, 6 bytes become 8 and
  // 12 stay 12. 0x3FFFFFFD is the last size whose wide form fits; one more gives 0x7FFFFFFE, which
  // would round up to 2^31, so the result is 0. INT32_MAX overflows in both forms, and a negative
  // size gives 0 in both.
  const Case cases[] = {{0, 4, 4}, {5, 8, 12}, {0x3FFFFFFD, 0x40000000, 0x7FFFFFFC}, {0x3FFFFFFE, 0x40000000, 0},
                        {0x7FFFFFF0, 0x7FFFFFF4, 0}, {INT32_MAX, 0, 0}, {-4, 0, 0}};
  for (const Case& c : cases) {
    OrvDbField f(0);
    f.CharSize = c.charSize;
    EXPECT_EQ(f.GetLegacyValueSizeNarrow(), c.narrow) << c.charSize;
    EXPECT_EQ(f.GetLegacyValueSizeWide(), c.wide) << c.charSize;
  }
}
