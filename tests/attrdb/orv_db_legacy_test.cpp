// Tables of the legacy layouts behind the 496-byte legacy header: the later
// body and the version-4 table file, from fixture writers built from the
// stored layouts; the conversions of the legacy structured values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_legacy_values.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_progress.h"
#include "legacy_table_fixture.h"
#include "platform/plat_logfont.h"
#include "../support/test_scratch.h"

using legacy_fixture::Body;
using legacy_fixture::FieldSpec;
using legacy_fixture::PlainColumn;
using legacy_fixture::PutF32;
using legacy_fixture::PutF64;
using legacy_fixture::PutI32;
using legacy_fixture::TextColumn;
using legacy_fixture::Version4;

namespace {

// Sets every flag bit, so that each optional section is asked for. The tests below single out 0x01
// for the records, 0x02 for the selection and 0x04 for the link arrays.
constexpr uint32_t kAll = 0xFFFFFFFFu;

// Copies the four bytes instead of casting the pointer, so the offset needs no alignment. There is
// no bounds check: the caller must know that at + 4 bytes exist.
int32_t I32At(const uint8_t* p, int at) {
  int32_t v;
  std::memcpy(&v, p + at, 4);
  return v;
}

// A nonzero answer tells the reader to stop. Calls with done at 0 are let through, so the read is
// broken off after it has started, not before its first step.
class CancelAfterFirst : public QyProgress {
 public:
  int SetProgress(int64_t done, int64_t) override { return done >= 1 ? 1 : 0; }
};

// A body of a text field (character size 20: 24-byte values), an integer,
// a real and a text-size field, records 0 to 2.
Body SampleBody() {
  Body b;
  b.title = u"旧い属性表";
  b.fields = {{u"名称", 0, 20}, {u"code", 1, 16}, {u"height", 4, 16}, {u"size", 13, 16}};
  // Records are numbered from 1, but record 0 is stored as well, so every column below has
  // recordCount + 1 = 3 values.
  b.recordCount = 2;
  // The last text has 24 letters and fills its 24-byte slot to the end. No terminating zero is
  // left, so the reader has to stop at the slot's width.
  b.columns.push_back(TextColumn({u"", u"東京", u"abcdefghijklmnopqrstuvwx"}, 24));
  b.columns.push_back(PlainColumn<int32_t>({0, 7, -9}));
  b.columns.push_back(PlainColumn<double>({0.0, 1.5, 2.25}));
  // A stored text-size value takes 32 bytes: its own size at 0, an integer at 4 and doubles at 8,
  // 16 and 24. The numbers differ by record and by place, so a value read from the wrong spot
  // shows.
  std::vector<uint8_t> sizes(3 * 32, 0);
  for (int r = 0; r < 3; ++r) {
    PutI32(sizes, 32 * r, 32);
    PutI32(sizes, 32 * r + 4, 10 + r);
    PutF64(sizes, 32 * r + 8, 1.0 + r);
    PutF64(sizes, 32 * r + 16, 2.0 + r);
    PutF64(sizes, 32 * r + 24, 3.0 + r);
  }
  // Columns go in the order of the fields. This one must stay last: the tests that cut the body
  // short count its 3 * 32 bytes back from the end.
  b.columns.push_back(sizes);
  // Deliberately not ascending, so that a reader that sorted the selection would be noticed.
  b.selection = {2, 1};
  b.lockField = 2;
  b.dispMode = 3;
  b.access = 0;
  b.fontHeight = -12;
  b.fontFace = u"ＭＳ ゴシック";
  return b;
}

int Read(OrvDb& db, const std::vector<uint8_t>& bytes, int* code, uint32_t flags = kAll,
         QyProgress* progress = nullptr) {
  // The file works on a private copy because the callers' bytes are const. Copy and file are gone
  // when this returns, so whatever the tests look at afterwards must be held by the table itself.
  std::vector<uint8_t> copy = bytes;
  QyMemFile file(copy.data(), copy.size(), 0, false);
  return db.ReadLegacyBody(&file, code, progress, flags);
}

}  // namespace

TEST(OrvDbLegacyBody, ReadsFieldsValuesSelectionAndSettings) {
  OrvDb db;
  // Starts at a value that the reader is not expected to give, so a code left unset is not
  // mistaken for 0.
  int code = -1;
  ASSERT_EQ(Read(db, SampleBody().Bytes(), &code), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(db.GetTitle(), u"旧い属性表");
  ASSERT_EQ(db.GetFieldCount(), 4);
  EXPECT_EQ(std::u16string(db.GetFieldName(0)), u"名称");
  EXPECT_EQ(db.GetCount(0), 2);
  EXPECT_EQ(db.CellText(0, 1), u"東京");
  EXPECT_EQ(db.CellText(0, 2), u"abcdefghijklmnopqrstuvwx");
  // Loading texts marks no record as changed.
  if (const uint8_t* marks = db.GetMarks()) {
    EXPECT_EQ(marks[1], 0);
    EXPECT_EQ(marks[2], 0);
  }
  // A text field of character size 20 reads 24 bytes a record and keeps 24.
  EXPECT_EQ(db.GetField(0)->CharSize, 24);
  // The field index comes first and counts from 0; the record comes second, and 1 is the first one
  // after record 0.
  EXPECT_EQ(db.GetCellInt(1, 1, 1), 7);
  EXPECT_EQ(db.GetCellInt(1, 2, 1), -9);
  EXPECT_DOUBLE_EQ(db.GetCellDouble(2, 2, 1), 2.25);
  const uint8_t* size = db.GetField(3)->CellWordPtr(2);
  ASSERT_NE(size, nullptr);
  // The value grows from 32 to 40 bytes and its doubles move up by 8. For record 2 the double
  // stored at 8 is 1.0 + 2 = 3.0 and is found at 16; the one stored at 24 is 3.0 + 2 = 5.0 and is
  // found at 32.
  EXPECT_EQ(I32At(size, 0), 40);
  EXPECT_EQ(I32At(size, 4), 12);
  double d;
  std::memcpy(&d, size + 16, 8);
  EXPECT_DOUBLE_EQ(d, 3.0);
  std::memcpy(&d, size + 32, 8);
  EXPECT_DOUBLE_EQ(d, 5.0);
  std::vector<int32_t> selection;
  db.GetSelectionVector(&selection);
  EXPECT_EQ(selection, (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(db.GetLockField(), 2);
  EXPECT_EQ(db.GetDispMode(), 3);
  EXPECT_EQ(db.GetAccessFlags() & 1, 1);  // a zero access word sets bit 0
  EXPECT_EQ(db.font->lfHeight, -12);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(db.font->lfFaceName)), u"ＭＳ ゴシック");
  // The later body answers 500 here, while tables that go through the version-4 reader answer 400.
  EXPECT_EQ(db.GetDataVersion(), 500);
  // Filling the cells during a load must not leave the table looking edited.
  EXPECT_EQ(db.IsModified(), 0);
}

TEST(OrvDbLegacyBody, FlagsChooseTheSections) {
  // The two sections are independent. With 0x02 alone the selection keeps both its entries
  // although the table has no records, so a selected number need not be a loaded record. The
  // fields are read whatever the flags.
  struct Case {
    uint32_t flags;
    int32_t count;
    size_t selected;
  } cases[] = {{0x00, 0, 0}, {0x01, 2, 0}, {0x02, 0, 2}, {0x03, 2, 2}};
  for (const Case& c : cases) {
    OrvDb db;
    int code = -1;
    ASSERT_EQ(Read(db, SampleBody().Bytes(), &code, c.flags), 1) << c.flags;
    EXPECT_EQ(db.GetFieldCount(), 4);
    EXPECT_EQ(db.GetCount(0), c.count) << c.flags;
    std::vector<int32_t> selection;
    db.GetSelectionVector(&selection);
    EXPECT_EQ(selection.size(), c.selected) << c.flags;
  }
}

TEST(OrvDbLegacyBody, SpecialRowsStopAtSixteen) {
  Body b;
  b.fields = {{u"n", 1, 16}, {u"t", 0, 4}};
  // Even with no records the columns hold one value, the one of record 0.
  b.recordCount = 0;
  b.columns = {PlainColumn<int32_t>({5}), TextColumn({u"z"}, 8)};
  b.specialCount = 40;
  std::vector<int32_t> ints;
  // Gives 101 to 140, so a value tells which special row it was stored for.
  for (int r = 1; r <= 40; ++r) ints.push_back(100 + r);
  legacy_fixture::Append(b.special, PlainColumn<int32_t>(ints));
  std::vector<std::u16string> texts;
  for (int r = 1; r <= 40; ++r) texts.push_back(u"s" + std::u16string(1, static_cast<char16_t>(u'A' + r % 26)));
  legacy_fixture::Append(b.special, TextColumn(texts, 8));
  OrvDb db;
  int code = -1;
  ASSERT_EQ(Read(db, b.Bytes(), &code), 1);
  EXPECT_EQ(db.GetCellInt(0, 0, 1), 5);
  // Special row r is addressed as record -r: -1 gives 100 + 1 and -16, the last one kept, gives
  // 100 + 16.
  EXPECT_EQ(db.GetCellInt(0, -1, 1), 101);
  EXPECT_EQ(db.GetCellInt(0, -16, 1), 116);
  // Only 16 values per field are read: the text field's run starts at the
  // 17th integer (117, "u" and zeros), not at the first text.
  EXPECT_EQ(db.CellText(1, -1), u"u");
  EXPECT_EQ(db.GetField(1)->CharSize, 8);
}

TEST(OrvDbLegacyBody, QuickDisplayComesFromDispKeyFBeforeVersion5227) {
  struct Case {
    std::vector<uint8_t> program;
    uint8_t qdisp;
  } cases[] = {{{5, 2, 2, 6, 9}, 1}, {{5, 2, 1, 255, 0}, 1}, {{5, 2, 2, 7, 0}, 0}, {{6, 0, 0, 0, 0}, 0}};
  for (const Case& c : cases) {
    Body b;
    b.header = legacy_fixture::Header(2, 5, c.program);
    // The two stored settings differ on purpose: a result of 1 can only have come from dispKeyF,
    // and 0 is the stored qdisp.
    b.fields = {{u"k", 1, 16, /*dispKeyF*/ 1, /*qdisp*/ 0}};
    b.columns = {PlainColumn<int32_t>({0})};
    OrvDb db;
    int code = -1;
    ASSERT_EQ(Read(db, b.Bytes(), &code), 1);
    // The cast makes the failure text show a number; a uint8_t would be printed as a character.
    EXPECT_EQ(db.GetField(0)->Qdisp, c.qdisp) << int(c.program[3]);
    EXPECT_EQ(db.GetField(0)->DispKeyF, 1);
  }
}

TEST(OrvDbLegacyBody, ComputedFieldsStoreNoValuesAndMarkedFieldsGetLinkArrays) {
  Body b;
  b.fields = {{u"calc", 1, 16, 0, 0, /*calcMode*/ 1}, {u"key", 1, 16, 0, 0, 0, /*linkArray*/ true}};
  b.recordCount = 2;
  // The empty first column stands for the computed field. If the reader took values for it, it
  // would use up those of "key", and the checks for 4 and 5 would fail.
  b.columns = {{}, PlainColumn<int32_t>({0, 4, 5})};
  // There is one array only, for the one marked field, with an entry for each record from 0 to 2.
  b.linkArrays = {{0, 3, 1}};
  OrvDb db;
  int code = -1;
  ASSERT_EQ(Read(db, b.Bytes(), &code), 1);
  EXPECT_EQ(db.GetCellInt(1, 1, 1), 4);
  EXPECT_EQ(db.GetCellInt(1, 2, 1), 5);
  ASSERT_GE(db.GetField(1)->linkIndex.size(), 3u);
  EXPECT_EQ(db.GetField(1)->linkIndex[1], 3);
  EXPECT_EQ(db.GetField(1)->linkIndex[2], 1);
  EXPECT_TRUE(db.GetField(0)->linkIndex.empty());
  // Without flag 0x04 no arrays are read.
  OrvDb plain;
  // 0x13 is 0x10 + 0x02 + 0x01, so the records are still asked for and only the bit of the link
  // arrays is missing from the low three.
  ASSERT_EQ(Read(plain, b.Bytes(), &code, 0x13), 1);
  EXPECT_TRUE(plain.GetField(1)->linkIndex.empty());
}

TEST(OrvDbLegacyBody, DaoBlocksOfAnotherTagOrTooShortAreSkipped) {
  // The position of a text decides its meaning: as checked below, the first is the title, the
  // second the path and the fifth the table name.
  const std::vector<std::u16string> texts = {u"題", u"/no/such.mdb", u"", u"", u"表", u""};
  const std::vector<uint8_t> good = legacy_fixture::DaoBlock(28, 1, texts);
  struct Case {
    std::vector<uint8_t> dao;
    bool taken;
  } cases[] = {{good, true},
               {legacy_fixture::DaoBlock(27, 1, texts), false},
               {std::vector<uint8_t>(good.begin(), good.begin() + 14), false}};
  for (const Case& c : cases) {
    Body b = SampleBody();
    b.dao = c.dao;
    OrvDb db;
    int code = -1;
    // A block that is not taken must not stop the load: the read still answers 1 and just leaves
    // the table without a link definition.
    ASSERT_EQ(Read(db, b.Bytes(), &code), 1);
    EXPECT_EQ(db.HasDaoLinkDef(), c.taken ? 1 : 0);
    if (c.taken) {
      EXPECT_EQ(db.GetDaoLink().Mode, 1);
      EXPECT_EQ(db.GetDaoLink().Title, u"題");
      EXPECT_EQ(db.GetDaoLink().Path, u"/no/such.mdb");
      EXPECT_EQ(db.GetDaoLink().TableName, u"表");
    }
  }
}

TEST(OrvDbLegacyBody, ALinkedTableWhoseDatabaseIsMissingIsKeptWith1012) {
  Body b = SampleBody();
  b.dao = legacy_fixture::DaoBlock(28, 0, {u"", u"/no/such.mdb", u"", u"", u"t", u""});
  b.linked = 1;
  OrvDb db;
  int code = -1;
  ASSERT_EQ(Read(db, b.Bytes(), &code), 1);
  // The result is 1 all the same, so a caller that looks only at the result does not learn that
  // the source could not be read. The values stored in the body stay in place, unlike those of a
  // version-4 table with a link, which come out with no records.
  EXPECT_EQ(code, 1012);
  EXPECT_EQ(db.GetFieldCount(), 4);
  EXPECT_EQ(db.CellText(0, 1), u"東京");
}

TEST(OrvDbLegacyBody, DamagedBodiesReport102AndKeepWhatWasRead) {
  const std::vector<uint8_t> whole = SampleBody().Bytes();
  // Cut in the header, in the table block, or a table block of another size:
  // 102 with nothing read (the version-4 reader cannot read them either).
  {
    OrvDb db;
    int code = -1;
    EXPECT_EQ(Read(db, std::vector<uint8_t>(whole.begin(), whole.begin() + 300), &code), 0);
    EXPECT_EQ(code, 102);
  }
  {
    OrvDb db;
    int code = -1;
    EXPECT_EQ(Read(db, std::vector<uint8_t>(whole.begin(), whole.begin() + 496 + 1000), &code), 0);
    EXPECT_EQ(code, 102);
  }
  {
    std::vector<uint8_t> wrong = whole;
    // The word right behind the 496-byte header is the table block's own size, and a block of any
    // unexpected size is refused before its fields are read.
    PutI32(wrong, 496, 1115);
    OrvDb db;
    int code = -1;
    EXPECT_EQ(Read(db, wrong, &code), 0);
    EXPECT_EQ(code, 102);
  }
  // Cut inside the values: the fields and the values before the cut stay.
  Body b = SampleBody();
  // With a selection stored behind them, the values would not be the end of the body and the count
  // back from the end below would miss the real column.
  b.selection.clear();
  std::vector<uint8_t> cut = b.Bytes();
  // Takes away the 96 bytes of the text sizes and the last 8 bytes of the reals. So 2.25 of record
  // 2 is lost, while 1.5 of record 1 is still whole.
  cut.resize(cut.size() - 3 * 32 - 8);  // inside the real column
  OrvDb db;
  int code = -1;
  EXPECT_EQ(Read(db, cut, &code), 1);
  EXPECT_EQ(db.GetFieldCount(), 4);
  EXPECT_EQ(db.CellText(0, 1), u"東京");
  EXPECT_EQ(db.GetCellInt(1, 2, 1), -9);
  EXPECT_DOUBLE_EQ(db.GetCellDouble(2, 1, 1), 1.5);
  // Cells that were not reached read as zero. A structured cell then has a size word of 0 instead
  // of 40, as the next check shows.
  EXPECT_DOUBLE_EQ(db.GetCellDouble(2, 2, 1), 0.0);
  EXPECT_EQ(I32At(db.GetField(3)->CellWordPtr(1), 0), 0);
  // A record count no file of this size can hold is refused, fields kept.
  std::vector<uint8_t> huge = SampleBody().Bytes();
  // The record count lies 620 bytes behind the header. At 24 bytes a record the text field alone
  // would need about 51 GB, more than a 32-bit product can hold, so the count has to be checked
  // against the file before anything is sized by it. Unlike the cut body, this one answers 0.
  PutI32(huge, 496 + 604 + 16, 0x7FFFFFF0);
  OrvDb big;
  EXPECT_EQ(Read(big, huge, &code), 0);
  EXPECT_EQ(code, 102);
  EXPECT_EQ(big.GetFieldCount(), 4);
}

TEST(OrvDbLegacyBody, CancelAnswers9) {
  OrvDb db;
  int code = -1;
  CancelAfterFirst cancel;
  EXPECT_EQ(Read(db, SampleBody().Bytes(), &code, kAll, &cancel), 0);
  // 9 tells a cancelled read from a damaged one, which gives 102; both can answer 0.
  EXPECT_EQ(code, 9);
}

TEST(OrvDbLegacyBody, BodyVersion4GoesToTheVersion4Reader) {
  Version4 v;
  v.fields = {{u"n", 1, 16}};
  v.recordCount = 1;
  // The same entry point takes both layouts, and the 42 and the data version of 400 show which
  // reader did the work.
  v.values = PlainColumn<int32_t>({0, 42});
  OrvDb db;
  int code = -1;
  ASSERT_EQ(Read(db, v.Bytes(), &code), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(db.GetCellInt(0, 1, 1), 42);
  EXPECT_EQ(db.GetDataVersion(), 400);
  // A header of another kind is refused by both readers with 1002.
  Version4 other = v;
  other.header = legacy_fixture::Header(1, 5);
  OrvDb refused;
  EXPECT_EQ(Read(refused, other.Bytes(), &code), 0);
  EXPECT_EQ(code, 1002);
}

TEST(OrvDbLegacyTable, ReadsVersion2FieldBlocksWithCalculations) {
  Version4 v;
  // Field blocks of this size carry a calculation flag and text; the test after this one reads
  // blocks without them.
  v.fieldBlockSize = 1820;
  v.fields = {{u"名前", 0, 10}, {u"calc", 1, 16}, {u"dec", 8, 16}, {u"n", 1, 16}};
  v.calcFlags = {0, 1, 0, 0};
  v.calcTexts = {u"", u"[n]*2", u"", u""};
  v.recordCount = 1;
  // Three columns serve four fields, since the computed second field stores no values.
  legacy_fixture::Append(v.values, TextColumn({u"", u"横浜市"}, 12));
  // The filler is two records of 16 bytes. The reader must step over all 32 to find 21 in the next
  // column, and the bytes are nonzero so that a copy into the cell would show.
  legacy_fixture::Append(v.values, std::vector<uint8_t>(32, 0xAB));  // DECIMAL: read, never stored
  legacy_fixture::Append(v.values, PlainColumn<int32_t>({0, 21}));
  v.title = u"旧表";
  v.path = u"C:\\data\\old.ndb";
  v.selection = {1};
  v.lockField = 3;
  v.dispMode = 2;
  v.access = 1;
  OrvDb db;
  int code = -1;
  std::vector<uint8_t> bytes = v.Bytes();
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  ASSERT_EQ(db.ReadLegacy(&file, &code, nullptr), 1);
  ASSERT_EQ(db.GetFieldCount(), 4);
  EXPECT_EQ(db.CellText(0, 1), u"横浜市");
  if (const uint8_t* marks = db.GetMarks()) EXPECT_EQ(marks[1], 0);
  // CharSize 10 stores 12 bytes a record and becomes 12.
  EXPECT_EQ(db.GetField(0)->CharSize, 12);
  EXPECT_EQ(db.GetField(1)->CalcMode, 1);
  EXPECT_EQ(std::u16string(db.GetField(1)->GetCalcText()), u"[n]*2");
  const uint8_t* decimal = db.GetField(2)->CellWordPtr(1);
  ASSERT_NE(decimal, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(decimal, decimal + 16), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(db.GetCellInt(3, 1, 1), 21);
  EXPECT_EQ(db.GetTitle(), u"旧表");
  std::vector<int32_t> selection;
  db.GetSelectionVector(&selection);
  EXPECT_EQ(selection, std::vector<int32_t>{1});
  EXPECT_EQ(db.GetLockField(), 3);
  EXPECT_EQ(db.GetDispMode(), 2);
  // The sense is inverted: a stored access word of 1 leaves bit 0 clear, where the zero word of
  // the later body set it.
  EXPECT_EQ(db.GetAccessFlags() & 1, 0);
  // The reader has to stop exactly behind its table, because another one may follow in the same
  // file.
  EXPECT_EQ(file.GetPosition(), bytes.size());
}

TEST(OrvDbLegacyTable, Version1BlocksReadNoCalculation) {
  Version4 v;
  v.fields = {{u"n", 1, 16}};
  v.recordCount = 0;
  v.values = PlainColumn<int32_t>({3});
  OrvDb db;
  int code = -1;
  std::vector<uint8_t> bytes = v.Bytes();
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  ASSERT_EQ(db.ReadLegacy(&file, &code, nullptr), 1);
  // Blocks without calculation data must leave the mode at 0, so that the field keeps its stored
  // value and is not taken for a computed one.
  EXPECT_EQ(db.GetField(0)->CalcMode, 0);
  EXPECT_EQ(db.GetCellInt(0, 0, 1), 3);
}

TEST(OrvDbLegacyTable, CirclesAndArcArrowsArePreparedBeforeConversion) {
  Version4 v;
  v.fields = {{u"circle", 17, 16}, {u"arrow", 18, 16}};
  v.recordCount = 1;
  for (int r = 0; r < 2; ++r) {
    std::vector<uint8_t> circle(304, 0);
    // The size word is checked for each value: 303 instead of 304 makes the whole converted cell
    // zero, while the circle of record 1 comes through. A bad value does not fail the load.
    PutI32(circle, 0, r == 1 ? 304 : 303);  // record 0 carries a foreign size
    PutF64(circle, 272, 12.5);
    PutI32(circle, 280, 77);
    legacy_fixture::Append(v.values, circle);
  }
  for (int r = 0; r < 2; ++r) {
    std::vector<uint8_t> arrow(104, 0);
    PutI32(arrow, 0, 104);
    // The arrow has parts of 28 bytes at 4, 32 and 60, each with its kind first and a float size 8
    // bytes in. They become parts of 40 bytes at 4, 44 and 84.
    PutI32(arrow, 4, 0);  // first end of kind 0
    PutF32(arrow, 12, 3.0f);
    PutI32(arrow, 32, 105);
    PutF32(arrow, 40, 4.0f);
    PutI32(arrow, 60, 2);
    PutF32(arrow, 68, 5.0f);
    legacy_fixture::Append(v.values, arrow);
  }
  OrvDb db;
  int code = -1;
  std::vector<uint8_t> bytes = v.Bytes();
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  ASSERT_EQ(db.ReadLegacy(&file, &code, nullptr), 1);
  const uint8_t* c0 = db.GetField(0)->CellWordPtr(0);
  const uint8_t* c1 = db.GetField(0)->CellWordPtr(1);
  EXPECT_EQ(std::vector<uint8_t>(c0, c0 + 1528), std::vector<uint8_t>(1528, 0));
  EXPECT_EQ(I32At(c1, 0), 1528);
  double radius;
  std::memcpy(&radius, c1 + 1500, 8);
  // The double moves from 272 to 1500 and the integer behind it from 280 to 1508, both by 1228
  // bytes.
  EXPECT_DOUBLE_EQ(radius, 12.5);
  EXPECT_EQ(I32At(c1, 1508), 77);
  const uint8_t* a = db.GetField(1)->CellWordPtr(1);
  EXPECT_EQ(I32At(a, 0), 140);
  float size;
  std::memcpy(&size, a + 4 + 8, 4);
  // Kind 0 loses its size, so the stored 3.0 becomes 0. Kind 105 is brought down by 100 to 5 and
  // keeps its 4.0, and kind 2 passes unchanged with its 5.0.
  EXPECT_EQ(size, 0.0f);
  EXPECT_EQ(I32At(a, 44), 5);
  std::memcpy(&size, a + 44 + 8, 4);
  EXPECT_EQ(size, 4.0f);
  EXPECT_EQ(I32At(a, 84), 2);
  std::memcpy(&size, a + 84 + 8, 4);
  EXPECT_EQ(size, 5.0f);
}

TEST(OrvDbLegacyTable, DaoTablesReadNoValuesAndDamageGivesItsCode) {
  Version4 v;
  v.fields = {{u"n", 1, 16}};
  v.recordCount = 1;
  v.dao = legacy_fixture::DaoBlock(28, 2, {u"t", u"/no/such.mdb", u"", u"", u"tbl", u""});
  OrvDb linked;
  int code = -1;
  std::vector<uint8_t> bytes = v.Bytes();
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  ASSERT_EQ(linked.ReadLegacy(&file, &code, nullptr), 1);
  // The stored count is 1, but no values were written: a version-4 table with a link is left
  // without records, even though its database cannot be found here.
  EXPECT_EQ(linked.GetCount(0), 0);
  EXPECT_EQ(linked.GetDaoLink().TableName, u"tbl");

  // A nonzero keep cuts the file to that length; otherwise value overwrites the word at at. Files
  // that end too early give 102, block sizes that are not known give 1003, and a header that does
  // not fit gives 1002.
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
    size_t keep;
    int code;
  } cases[] = {{"short block", 0, 0, 496 + 100, 102},
               {"block size", 496, 1375, 0, 1003},
               {"field block size", 496 + 272, 1500, 0, 1003},
               {"short field", 0, 0, 496 + 1376 + 10, 102},
               {"header", 8, 0, 0, 1002}};
  Version4 plain;
  plain.fields = {{u"n", 1, 16}};
  plain.values = PlainColumn<int32_t>({1});
  for (const Case& c : cases) {
    std::vector<uint8_t> damaged = plain.Bytes();
    // For "short field" this leaves 496 + 1376 + 10 bytes: the header, the whole table block and
    // the first ten bytes of a field block.
    if (c.keep) damaged.resize(c.keep);
    else PutI32(damaged, c.at, c.value);
    QyMemFile f(damaged.data(), damaged.size(), 0, false);
    OrvDb db;
    int got = -1;
    EXPECT_EQ(db.ReadLegacy(&f, &got, nullptr), 0) << c.what;
    EXPECT_EQ(got, c.code) << c.what;
  }
  CancelAfterFirst cancel;
  std::vector<uint8_t> two = [] {
    Version4 t;
    t.fields = {{u"a", 1, 16}, {u"b", 1, 16}};
    t.values = PlainColumn<int32_t>({1, 2});
    return t.Bytes();
  }();
  QyMemFile f(two.data(), two.size(), 0, false);
  OrvDb db;
  EXPECT_EQ(db.ReadLegacy(&f, &code, &cancel), 0);
  EXPECT_EQ(code, 9);
  // A header of another kind.
  Version4 image = plain;
  image.header = legacy_fixture::Header(3, 4);
  std::vector<uint8_t> other = image.Bytes();
  QyMemFile g(other.data(), other.size(), 0, false);
  OrvDb refused;
  EXPECT_EQ(refused.ReadLegacy(&g, &code, nullptr), 0);
  EXPECT_EQ(code, 1002);
}

TEST(OrvDbLegacyTable, TwoEmbeddedTablesReadOneAfterTheOther) {
  Version4 first;
  first.fields = {{u"a", 1, 16}};
  first.recordCount = 1;
  first.values = PlainColumn<int32_t>({0, 11});
  first.title = u"一";
  std::vector<uint8_t> bytes = first.Bytes();
  Version4 second;
  second.fields = {{u"b", 4, 16}};
  second.recordCount = 1;
  second.values = PlainColumn<double>({0.0, 2.5});
  second.title = u"二";
  // The writer is told the offset at which the second table starts, since it is not at the
  // beginning of the file.
  legacy_fixture::Append(bytes, second.Bytes(bytes.size()));
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  OrvDb a, b;
  int code = -1;
  ASSERT_EQ(a.ReadLegacy(&file, &code, nullptr), 1);
  // Nothing seeks between the two reads. The second starts wherever the first one stopped, so a
  // single byte too many or too few in the first would spoil its header.
  ASSERT_EQ(b.ReadLegacy(&file, &code, nullptr), 1);
  EXPECT_EQ(a.GetTitle(), u"一");
  EXPECT_EQ(a.GetCellInt(0, 1, 1), 11);
  EXPECT_EQ(b.GetTitle(), u"二");
  EXPECT_DOUBLE_EQ(b.GetCellDouble(0, 1, 1), 2.5);
}

TEST(OrvLegacyValues, ConvertersMapTheRecordsAndCheckTheirSizes) {
  // Font: 68 -> 108, the LOGFONTA at 8 becomes a LOGFONTW at 16.
  std::vector<uint8_t> font(68, 0);
  PutI32(font, 0, 68);
  PutI32(font, 4, 0x00FF00);
  PutI32(font, 8, -16);
  // 28 is the place of the face name within a LOGFONT: five 4-byte numbers and eight single bytes
  // come before it. The 60 bytes of LOGFONTA and the 92 of LOGFONTW explain 8 + 60 = 68 and 16 +
  // 92 = 108.
  legacy_fixture::PutNarrow(font, 8 + 28, u"明朝");
  // Large enough for a converted circle of 1528 bytes, and shared by the conversions below without
  // being cleared between them.
  uint8_t out[1528];
  OrvLegacyConvertFont(out, font.data());
  EXPECT_EQ(I32At(out, 0), 108);
  EXPECT_EQ(I32At(out, 4), 0x00FF00);
  plat::LOGFONTW w;
  std::memcpy(&w, out + 16, sizeof w);
  EXPECT_EQ(w.lfHeight, -16);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(w.lfFaceName)), u"明朝");
  // Changes the size word from 68 to 67. The converted font then has a size of 0, but its word at
  // 4 still reads as before, unlike a circle of a foreign size, which becomes all zero.
  font[0] = 67;
  OrvLegacyConvertFont(out, font.data());
  EXPECT_EQ(I32At(out, 0), 0);
  EXPECT_EQ(I32At(out, 4), 0x00FF00);

  // Text box: 68 -> 104 with the word at 28 set to 1 and the moves.
  std::vector<uint8_t> box(68, 0);
  PutI32(box, 0, 68);
  // Every word holds 100 plus its index, so a result names its source: 108 at 48 is word 8, stored
  // at 32. The bytes set on the next line replace parts of words 12 and 14, which are checked as
  // single bytes.
  for (int i = 1; i < 15; ++i) PutI32(box, 4 * i, 100 + i);
  box[48] = 7, box[49] = 8, box[56] = 9;
  OrvLegacyConvertTextBox(out, box.data());
  EXPECT_EQ(I32At(out, 0), 104);
  for (int i = 1; i < 7; ++i) EXPECT_EQ(I32At(out, 4 * i), 100 + i);
  EXPECT_EQ(I32At(out, 28), 1);
  EXPECT_EQ(I32At(out, 32), 107);
  EXPECT_EQ(I32At(out, 48), 108);
  EXPECT_EQ(I32At(out, 64), 109);
  EXPECT_EQ(I32At(out, 68), 110);
  EXPECT_EQ(I32At(out, 72), 111);
  EXPECT_EQ(out[76], 7);
  EXPECT_EQ(out[77], 8);
  EXPECT_EQ(I32At(out, 80), 113);
  EXPECT_EQ(out[84], 9);

  // Annotation attribute: 232 -> 316 with its nested records converted.
  std::vector<uint8_t> note(232, 0);
  PutI32(note, 0, 232);
  PutI32(note, 8, 55);
  // The nested font, text size and text box carry their own size words, at 16, 88 and 120, and
  // each must be right for its own conversion.
  PutI32(note, 16, 68);
  PutI32(note, 84, 66);
  PutI32(note, 88, 32);
  PutI32(note, 120, 68);
  PutI32(note, 188, 1), PutI32(note, 192, 2), PutI32(note, 196, 3);
  PutF64(note, 200, 0.5);
  PutI32(note, 208, 4);
  note[212] = 5;
  OrvLegacyConvertTextAttrib(out, note.data());
  EXPECT_EQ(I32At(out, 0), 316);
  EXPECT_EQ(I32At(out, 8), 55);
  EXPECT_EQ(I32At(out, 16), 108);
  EXPECT_EQ(I32At(out, 124), 66);
  EXPECT_EQ(I32At(out, 128), 40);
  EXPECT_EQ(I32At(out, 168), 104);
  EXPECT_EQ(I32At(out, 168 + 28), 1);
  // What follows the nested records moves by their joint growth: 40 for the font, 8 for the text
  // size and 36 for the text box make 84, so 188 becomes 272 and the whole 232 becomes 316.
  EXPECT_EQ(I32At(out, 272), 1);
  EXPECT_EQ(I32At(out, 276), 2);
  EXPECT_EQ(I32At(out, 280), 3);
  double half;
  // 284 is not a multiple of 8, so the double has to be copied out instead of read through a
  // pointer.
  std::memcpy(&half, out + 284, 8);
  EXPECT_DOUBLE_EQ(half, 0.5);
  EXPECT_EQ(I32At(out, 292), 4);
  EXPECT_EQ(out[296], 5);

  // Kinds 7 to 10 and above 26 leave the cell untouched; plain kinds copy.
  struct Case {
    int kind;
    int bytes;
  } cases[] = {{1, 4}, {12, 4}, {15, 4}, {3, 8}, {4, 8}, {16, 8}, {5, 1}, {24, 12}, {8, 0}, {9, 0}, {27, 0}, {30, 0}};
  uint8_t source[16];
  for (int i = 0; i < 16; ++i) source[i] = static_cast<uint8_t>(i + 1);
  for (const Case& c : cases) {
    uint8_t cell[16];
    // The source holds only 1 to 16, so a byte still at 0xEE was not written. This also catches a
    // kind that writes past its own width.
    std::memset(cell, 0xEE, sizeof cell);
    OrvLegacyConvertValue(c.kind, cell, source);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(cell[i], i < c.bytes ? source[i] : 0xEE) << c.kind << " " << i;
  }
  EXPECT_EQ(OrvLegacyValueWidth(0, 20, false), 24);
  EXPECT_EQ(OrvLegacyValueWidth(17, 0, false), 320);
  // The last argument chooses the circle of the version-4 tables, 304 bytes, over the 320 of the
  // later body. Mixing them up would shift every column behind a circle.
  EXPECT_EQ(OrvLegacyValueWidth(17, 0, true), 304);
  EXPECT_EQ(OrvLegacyValueWidth(27, 0, false), 0);
  // A width does not mean that the value is converted: kind 31 is above 26, yet it has 16 bytes in
  // the file that must be stepped over.
  EXPECT_EQ(OrvLegacyValueWidth(31, 0, false), 16);
}

TEST(OrvDbLegacyTable, OpeningALegacyTableFileReadsItAndNamesTheNdvFile) {
  Version4 v;
  v.fields = {{u"n", 1, 16}};
  v.recordCount = 1;
  v.values = PlainColumn<int32_t>({0, 8});
  TestScratch scratch;
  const std::vector<uint8_t> bytes = v.Bytes();
  scratch.Write("OLD.NDB", std::string(bytes.begin(), bytes.end()));
  OrvDb db;
  int code = -1;
  ASSERT_EQ(db.OpenFile(scratch.Wide("OLD.NDB"), &code, nullptr), 1);
  EXPECT_EQ(db.GetCellInt(0, 1, 1), 8);
  // The table's path gets the new extension and keeps the rest of the name, so after opening it no
  // longer names the file that was read.
  EXPECT_EQ(db.GetPathName(), scratch.Wide("OLD.ndv"));
}

TEST(OrvDbLegacyBody, TheBlockLoadKeepsTheCodeOfALegacyTableKeptWithWhatItHas) {
  // Read through the block load (no container header: the older forms),
  // a table kept with part of its values, or without its linked source,
  // answers 1 and keeps its code, so that it is not taken as read whole.
  Body cutBody = SampleBody();
  cutBody.selection.clear();
  std::vector<uint8_t> cut = cutBody.Bytes();
  // The same cut as for the damaged body above: the text sizes and the last real are gone, and the
  // texts in the first column are intact.
  cut.resize(cut.size() - 3 * 32 - 8);
  Body linked = SampleBody();
  linked.dao = legacy_fixture::DaoBlock(28, 0, {u"", u"/no/such.mdb", u"", u"", u"t", u""});
  linked.linked = 1;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int code;
  } cases[] = {{"values cut short", cut, 102}, {"linked database missing", linked.Bytes(), 1012}, {"whole", SampleBody().Bytes(), 0}};
  for (const auto& c : cases) {
    std::vector<uint8_t> copy = c.bytes;
    QyMemFile file(copy.data(), copy.size(), 0, false);
    OrvDb db;
    int code = -1;
    // All three answer 1, so only the code tells a complete table from one that lacks values or
    // its source.
    EXPECT_EQ(db.LoadBinary(&file, &code, nullptr), 1) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(db.GetFieldCount(), 4) << c.what;
    EXPECT_EQ(db.CellText(0, 1), u"東京") << c.what;
  }
}
