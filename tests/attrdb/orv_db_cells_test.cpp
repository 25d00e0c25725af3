#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "attrdb/expr_table.h"
#include "attrdb/orv_blob_pack.h"
#include "attrdb/orv_calc_ring.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_value_helpers.h"

namespace {

// A calculated field of the type and calculation mode over the expression.
int AddCalc(OrvDb& db, int type, int mode, const char16_t* expression) {
  auto* f = new OrvDbField(type);
  f->CalcMode = mode;
  f->SetFieldCalc(expression);
  db.AttachField(f);
  return db.GetFieldCount() - 1;
}

// Field 0 of the table, "v": record r holds r + 0.6.
void AddValues(OrvDb& db, int records) {
  db.AddFieldNamed(4, u"v", 0, 16);
  db.SetRecordCount(records);
  for (int r = 0; r < records; ++r) db.SetCellDouble(0, r, r + 0.6);
}

}  // namespace

TEST(OrvDbCells, StoredValuesAndTypedReads) {
  OrvDb db;
  db.AddField(1, 0, 16);
  db.AddField(4, 0, 16);
  db.AddField(0, 0, 16);
  db.AddField(3, 0, 16);
  db.SetRecordCount(5);
  db.SetCellInt(0, 1, 7);
  db.SetCellDouble(1, 1, -2.5);
  db.SetCellParsed(2, 1, u"12.5abc", 0);
  db.SetCellInt64(3, 1, 0x100000002LL);
  EXPECT_EQ(db.GetCellInt(0, 1, 1), 7);
  EXPECT_EQ(db.GetCellDouble(0, 1, 1), 7.0);
  EXPECT_EQ(db.GetCellInt(1, 1, 1), -3);      // rounded half away from zero
  EXPECT_EQ(db.GetCellIntRaw(1, 1, 1), -2);   // truncated
  EXPECT_EQ(db.GetCellInt64(1, 1, 1), -3);
  EXPECT_EQ(db.GetCellInt(2, 1, 1), 12);      // text read as an integer
  EXPECT_EQ(db.GetCellDouble(2, 1, 1), 12.5);
  EXPECT_EQ(db.GetCellInt(3, 1, 1), 2);       // the low 32 bits
  EXPECT_EQ(db.GetCellInt64(3, 1, 1), 0x100000002LL);
  EXPECT_EQ(db.GetCellInt(0, -17, 1), 0);
  EXPECT_EQ(db.CellText(1, 1), u"-2.5");
  EXPECT_EQ(db.CellDisplayText(1, 1), u"    -2.5");
  char16_t buffer[8];
  EXPECT_EQ(db.GetCellText(9, 1, buffer, 8, 0), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(db.GetCellType(1, 1, 1), 4);
  EXPECT_EQ(db.GetCellType(9, 1, 1), -1);
  EXPECT_EQ(db.GetFieldValueClass(1), 4);
  EXPECT_EQ(db.GetFieldValueClass(0), 1);
}

TEST(OrvDbCells, NullCellsReadAsEmptyTexts) {
  OrvDb db;
  auto* f = new OrvDbField(1);
  f->fieldFlags = 1;
  db.AttachField(f);
  db.SetRecordCount(2);
  db.SetCellParsed(0, 1, u"", 0);
  char16_t buffer[16] = {u'x'};
  EXPECT_EQ(db.GetCellText(0, 1, buffer, 16, 0), 1);
  EXPECT_EQ(buffer[0], 0);
  db.SetCellParsed(0, 1, u"5", 0);
  EXPECT_EQ(db.CellText(0, 1), u"5");
}

// Each read, of the value text and of the display text, ends at its own
// text, also right after a long one (whose bytes a later read's buffer may
// still hold): a long text is cut at 8,191 units, and a null cell, an empty
// one and a cell that cannot be read give "".
TEST(OrvDbCells, CellTextEndsAtEachCellsOwnText) {
  OrvDb db;
  db.AddField(0, 0, 16);
  auto* withNulls = new OrvDbField(1);
  withNulls->fieldFlags = 1;
  db.AttachField(withNulls);
  db.SetRecordCount(4);
  const std::u16string longText(9000, u'w');
  db.SetCellParsed(0, 1, longText.c_str(), 0);
  db.SetCellParsed(0, 2, u"ab", 0);
  db.SetCellParsed(1, 2, u"", 0);
  db.SetCellParsed(1, 3, u"42", 0);
  struct Case {
    int field;
    int32_t record;
    std::u16string text;
    std::u16string display;
  };
  const std::u16string cut(8191, u'w');
  const Case cases[] = {{0, 1, cut, cut},   {0, 2, u"ab", u"ab"}, {0, 1, cut, cut},   {1, 2, u"", u""},
                        {0, 1, cut, cut},   {5, 1, u"", u""},     {0, 1, cut, cut},   {0, 99, u"", u""},
                        {0, 3, u"", u""},   {0, 1, cut, cut},     {1, 3, u"42", u"      42"}};
  for (const Case& c : cases) EXPECT_EQ(db.CellText(c.field, c.record), c.text) << c.field << " " << c.record;
  for (const Case& c : cases)
    EXPECT_EQ(db.CellDisplayText(c.field, c.record), c.display) << "display " << c.field << " " << c.record;
}

TEST(OrvDbCells, CalculatedFieldsGoThroughTheEvaluator) {
  OrvDb db;
  AddValues(db, 5);
  int integer = AddCalc(db, 1, 3, u"[v]");
  int real = AddCalc(db, 4, 3, u"[v]");
  int text = AddCalc(db, 0, 3, u"[v]");
  int colour = AddCalc(db, 12, 1, u"\"RGB(255,0,0)\"");
  int letters = AddCalc(db, 0, 1, u"\"abc\"");
  int lettersAsInteger = AddCalc(db, 1, 1, u"\"abc\"");
  EXPECT_EQ(db.GetField(integer)->GetValueSize(), 0);
  EXPECT_EQ(db.GetCellInt(integer, 2, 1), 3);
  EXPECT_DOUBLE_EQ(db.GetCellDouble(real, 2, 1), 2.6);
  EXPECT_EQ(db.CellText(text, 4), u"4.6");
  EXPECT_EQ(db.CellDisplayText(real, 1), u"     1.6");
  EXPECT_EQ(db.GetCellInt(colour, 1, 1), 255);
  EXPECT_EQ(db.CellText(letters, 1), u"abc");
  EXPECT_EQ(db.GetCellInt(lettersAsInteger, 1, 1), 0);
  // A stored (suspended) calculated field reads its column, not the
  // expression's value of now.
  db.GetField(real)->Stored = 1;
  EXPECT_EQ(db.GetField(real)->GetValueSize(), 8);
  db.SetCellDouble(0, 1, 50.0);
  EXPECT_NE(db.GetCellDouble(real, 1, 1), 50.0);
}

TEST(OrvDbCells, RankFields) {
  OrvDb db;
  auto* height = new OrvDbField(4);
  std::memcpy(height->Name, u"h", 4);
  db.AttachField(height);
  auto* rank = new OrvDbField(1);
  rank->CalcMode = 2;
  OrvRankDef def;
  std::memcpy(def.head, u"h", 4);
  // Ranks 10 and 20, and a third whose values read as null (flag bit 0).
  const OrvCalcRank ranks[] = {{10, 0, 0, 10}, {20, 0, 10, 100}, {30, 1, 100, 1000}};
  def.SetCount(3);
  for (const OrvCalcRank& r : ranks) {
    std::array<uint8_t, 24> entry{};
    std::memcpy(entry.data(), &r, 24);
    def.ranks.push_back(entry);
  }
  rank->SetRankDef(&def);
  db.AttachField(rank);
  db.SetRecordCount(5);
  db.SetCellDouble(0, 1, 5);
  db.SetCellDouble(0, 2, 50);
  db.SetCellDouble(0, 3, 500);
  EXPECT_EQ(db.GetCellInt(1, 1, 1), 10);
  EXPECT_EQ(db.GetCellInt(1, 2, 1), 20);
  OrvDbCellRef ref;
  ASSERT_EQ(db.LocateCell(1, 3, &ref, 1), 2);
  EXPECT_EQ(ref.isNull, 1);
  char16_t buffer[16];
  db.GetCellText(1, 3, buffer, 16, 0);
  EXPECT_EQ(buffer[0], 0);
}

TEST(OrvDbCells, RingSlotsAreReusedAfterAFullTurn) {
  OrvDb db;
  AddValues(db, 2);
  int real = AddCalc(db, 4, 3, u"[v]");
  OrvDbCellRef first;
  ASSERT_EQ(db.LocateCell(real, 1, &first, 1), 2);
  double firstValue;
  std::memcpy(&firstValue, first.value, 8);
  EXPECT_DOUBLE_EQ(firstValue, 1.6);
  OrvDbCellRef other;
  for (int i = 1; i < OrvCalcRing::SlotCount(); ++i) db.LocateCell(real, 0, &other, 1);
  std::memcpy(&firstValue, first.value, 8);
  EXPECT_DOUBLE_EQ(firstValue, 1.6);  // still intact after slot count - 1 reads
  db.LocateCell(real, 0, &other, 1);
  EXPECT_EQ(other.value, first.value);
  std::memcpy(&firstValue, first.value, 8);
  EXPECT_DOUBLE_EQ(firstValue, 0.6);
}

TEST(OrvDbCells, AFailedCalculationReadsAsZero) {
  OrvDb db;
  AddValues(db, 2);
  int real = AddCalc(db, 4, 3, u"[missing]");
  EXPECT_EQ(db.GetCellDouble(real, 1, 1), 0.0);
}

TEST(OrvDbCells, Helpers) {
  uint32_t colour = 1;
  EXPECT_EQ(OrvParseRgbText(u"RGB(255,128,300)", &colour), 1);
  EXPECT_EQ(colour, 255u + 128u * 256 + 44u * 65536);
  EXPECT_EQ(OrvParseRgbText(u"RGB(1,2)", &colour), 0);
  EXPECT_EQ(colour, 0u);
  char16_t date[] = u"2024-05-06 07:08";
  EXPECT_EQ(OrvSanitizeName(date), 1);
  EXPECT_EQ(std::u16string(date), u"2024_05_06 07_08");
  char16_t name[] = u"地点名";
  EXPECT_EQ(OrvSanitizeName(name), 0);
  EXPECT_EQ(std::u16string(OrvBoolText(-3)), u"1");
  OrvDb db;
  db.keyPairs[(uint64_t(5) << 32) | 7] = 99;
  int32_t v = 0;
  EXPECT_EQ(db.FindKeyPairValue(5, 7, &v), 1);
  EXPECT_EQ(v, 99);
  EXPECT_EQ(db.FindKeyPairValue(7, 5, &v), 0);
}

TEST(OrvDbCells, MultiLinkJoin) {
  const std::vector<std::u16string> texts = {u"a", u"", u"b", u"c"};
  EXPECT_EQ(OrvJoinMultiLinkTexts(u"", nullptr, texts), u"a b c");
  EXPECT_EQ(OrvJoinMultiLinkTexts(u"MultiLinkBottom=2", nullptr, texts), u"c b");
  EXPECT_EQ(OrvJoinMultiLinkTexts(u"MultiLinkTop=2\r\nMultiLinkBottom=1", nullptr, texts), u"a b");
  EXPECT_EQ(OrvJoinMultiLinkTexts(u"MultiLinkSep=\" / \"", nullptr, texts), u"a / b / c");
  // A separator is read as one CSV field: a bare comma reads as an empty
  // field and so becomes a space; a quoted one stays.
  EXPECT_EQ(OrvJoinMultiLinkTexts(u"", u",", texts), u"a b c");
  EXPECT_EQ(OrvJoinMultiLinkTexts(u"", u"\",\"", texts), u"a,b,c");
  EXPECT_EQ(OrvJoinMultiLinkTexts(u"", u"", texts), u"abc");

  OrvDb db;
  db.AddField(1, 0, 16);
  db.SetRecordCount(1);
  db.SetCellInt(0, 1, 42);
  char16_t buffer[32];
  EXPECT_EQ(db.GetCellDisplayTextAtDepth(0, 1, buffer, 32, 10), 1);
  EXPECT_EQ(std::u16string(buffer), u"      42");
  EXPECT_EQ(db.GetCellTextJoined(0, 1, buffer, 32, 1), 1);
  EXPECT_EQ(std::u16string(buffer), u"42");
  EXPECT_EQ(db.GetCellTextJoined(0, 1, buffer, 32, 0), 1);
  EXPECT_EQ(std::u16string(buffer), u"42");
}

// A BLOB cell is lent to a package holder without copying; a field of
// another kind, or a bad record, resets the holder.
TEST(OrvDbCells, BlobCellsAreLentToAPackageHolder) {
  OrvDb db;
  db.AddField(30, 0, 16);
  db.AddField(1, 0, 16);
  db.SetRecordCount(3);
  // A package head: magic, type 7 (photo), total length 16.
  uint8_t block[16] = {};
  const uint32_t words[3] = {kOrvBlobMagic, kBlobPhoto, 16};
  std::memcpy(block, words, sizeof words);
  ASSERT_EQ(db.SetCellBlob(0, 1, block, sizeof block, 0), 1);
  db.SetCellInt(1, 1, 5);

  OrvBlobPack holder;
  EXPECT_EQ(db.GetCellBlob(0, 1, &holder, 1), 1);
  ASSERT_NE(holder.Data(), nullptr);
  EXPECT_TRUE(holder.IsValid());
  EXPECT_EQ(holder.GetType(), kBlobPhoto);
  std::vector<uint8_t> copy;
  ASSERT_EQ(db.GetCellBytes(0, 1, &copy, 1), 1);
  ASSERT_EQ(copy.size(), sizeof block);
  EXPECT_EQ(std::memcmp(holder.Data(), copy.data(), copy.size()), 0);
  EXPECT_NE(holder.Data(), copy.data());  // the cell itself, not a copy

  struct Case {
    const char* what;
    int field;
    int32_t record;
    int answer;
  } cases[] = {
      {"an empty BLOB cell", 0, 2, 1},
      {"an integer field", 1, 1, 0},
      {"no such field", 7, 1, 0},
      {"a record number outside the table", 0, -99, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrvBlobPack lent;
    ASSERT_EQ(db.GetCellBlob(0, 1, &lent, 1), 1);
    EXPECT_EQ(db.GetCellBlob(c.field, c.record, &lent, 1), c.answer);
    EXPECT_EQ(lent.Data(), nullptr);
  }
  // The holder never frees the table's cell: the table still reads it.
  { OrvBlobPack once; db.GetCellBlob(0, 1, &once, 1); }
  EXPECT_EQ(db.GetCellBytes(0, 1, &copy, 1), 1);
  EXPECT_EQ(copy.size(), sizeof block);
}
