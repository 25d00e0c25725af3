#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "attrdb/orv_calc_evaluator.h"
#include "attrdb/orv_calc_ring.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_value_helpers.h"

namespace {

// Answers the record number plus 0.6 as a number, or a fixed text.
struct FakeEvaluator : OrvCalcEvaluator {
  std::u16string text;
  int calls = 0;
  int EvaluateNested(OrvDb*, int, int32_t record, double* number, char16_t* out, int units) override {
    ++calls;
    if (!text.empty()) {
      std::u16string t = text.substr(0, units - 1);
      std::memcpy(out, t.c_str(), (t.size() + 1) * 2);
      return 2;
    }
    *number = record + 0.6;
    return 1;
  }
  int32_t EvaluateRank(OrvDb*, int, int32_t record, int* isNull) override {
    *isNull = record == 3;
    return record * 10;
  }
};

struct WithEvaluator {
  FakeEvaluator fake;
  WithEvaluator() { OrvSetCalcEvaluator(&fake); }
  ~WithEvaluator() { OrvSetCalcEvaluator(nullptr); }
};

int AddCalc(OrvDb& db, int type, int mode) {
  auto* f = new OrvDbField(type);
  f->CalcMode = mode;
  f->SetFieldCalc(u"expr");
  db.AttachField(f);
  return db.GetFieldCount() - 1;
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

TEST(OrvDbCells, CalculatedFieldsGoThroughTheEvaluator) {
  WithEvaluator with;
  OrvDb db;
  int integer = AddCalc(db, 1, 1);
  int real = AddCalc(db, 4, 3);
  int text = AddCalc(db, 0, 1);
  int colour = AddCalc(db, 12, 1);
  db.SetRecordCount(5);
  EXPECT_EQ(db.GetField(integer)->GetValueSize(), 0);
  EXPECT_EQ(db.GetCellInt(integer, 2, 1), 3);
  EXPECT_DOUBLE_EQ(db.GetCellDouble(real, 2, 1), 2.6);
  EXPECT_EQ(db.CellText(text, 4), u"4.6");
  EXPECT_EQ(db.CellDisplayText(real, 1), u"     1.6");
  with.fake.text = u"RGB(255,0,0)";
  EXPECT_EQ(db.GetCellInt(colour, 1, 1), 255);
  with.fake.text = u"abc";
  EXPECT_EQ(db.CellText(text, 1), u"abc");
  EXPECT_EQ(db.GetCellInt(integer, 1, 1), 0);
  // A stored (suspended) calculated field reads its column.
  db.GetField(real)->Stored = 1;
  EXPECT_EQ(db.GetField(real)->GetValueSize(), 8);
  int calls = with.fake.calls;
  db.GetCellDouble(real, 1, 1);
  EXPECT_EQ(with.fake.calls, calls);
}

TEST(OrvDbCells, RankFields) {
  WithEvaluator with;
  OrvDb db;
  int rank = AddCalc(db, 1, 2);
  db.SetRecordCount(5);
  EXPECT_EQ(db.GetCellInt(rank, 2, 1), 20);
  OrvDbCellRef ref;
  ASSERT_EQ(db.LocateCell(rank, 3, &ref, 1), 2);
  EXPECT_EQ(ref.isNull, 1);
  char16_t buffer[16];
  db.GetCellText(rank, 3, buffer, 16, 0);
  EXPECT_EQ(buffer[0], 0);
}

TEST(OrvDbCells, RingSlotsAreReusedAfterAFullTurn) {
  WithEvaluator with;
  OrvDb db;
  int real = AddCalc(db, 4, 1);
  db.SetRecordCount(2);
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

TEST(OrvDbCells, WithoutAnEvaluatorCalculatedCellsAreEmpty) {
  OrvDb db;
  int real = AddCalc(db, 4, 1);
  db.SetRecordCount(2);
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
