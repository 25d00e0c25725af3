// Sorting records by key fields, applying record orders and finding records
// by text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"

namespace {

// Fields: name (text), code (integer), height (real), done (BOOL).
struct Table {
  OrvDb db;
  Table() {
    db.AddFieldNamed(0, u"name", 0, 16);
    db.AddFieldNamed(1, u"code", 0, 16);
    db.AddFieldNamed(4, u"height", 0, 16);
    db.AddFieldNamed(5, u"done", 0, 16);
  }
  void Add(const char16_t* name, int code, double height, int done) {
    db.AppendRecords(1, -99);
    const int32_t r = db.GetCount(0);
    db.SetCellParsed(0, r, name, 0);
    db.SetCellInt(1, r, code);
    db.SetCellDouble(2, r, height);
    db.SetCellInt(3, r, done);
  }
  std::vector<std::u16string> Names() {
    std::vector<std::u16string> names;
    for (int32_t r = 1; r <= db.GetCount(0); ++r) names.push_back(db.CellText(0, r));
    return names;
  }
};

using Names = std::vector<std::u16string>;

}  // namespace

TEST(OrvDbSort, SortsByKeysKeepingEqualRecordsInOrder) {
  Table t;
  t.Add(u"C", 2, 1.5, 1);
  t.Add(u"A", 1, 9.0, 0);
  t.Add(u"B", 2, -3.0, 1);
  t.Add(u"D", 1, 9.0, 0);
  t.Add(u"E", 2, 0.0, 0);
  const int byCode[] = {1};
  ASSERT_EQ(t.db.SortRecords(byCode, nullptr, 1), 1);
  EXPECT_EQ(t.Names(), (Names{u"A", u"D", u"C", u"B", u"E"}));  // stable within equal codes
  const int byCodeHeight[] = {1, 2};
  const int descending[] = {1, 0};
  ASSERT_EQ(t.db.SortRecords(byCodeHeight, descending, 2), 1);
  EXPECT_EQ(t.Names(), (Names{u"B", u"E", u"C", u"A", u"D"}));
  // Every field's values moved with their records.
  EXPECT_DOUBLE_EQ(t.db.GetCellDouble(2, 1, 1), -3.0);
  EXPECT_EQ(t.db.GetCellInt(1, 4, 1), 1);
  const int byDone[] = {3};
  ASSERT_EQ(t.db.SortRecords(byDone, nullptr, 1 | 0x3000000), 1);  // high bits of the count ignored
  EXPECT_EQ(t.Names(), (Names{u"E", u"A", u"D", u"B", u"C"}));
  const int byName[] = {0};
  ASSERT_EQ(t.db.SortRecords(byName, nullptr, 1), 1);
  EXPECT_EQ(t.Names(), (Names{u"A", u"B", u"C", u"D", u"E"}));
}

TEST(OrvDbSort, SelectionAndRecordListsFollowTheirRecords) {
  Table t;
  t.Add(u"c", 3, 0, 0);
  t.Add(u"a", 1, 0, 0);
  t.Add(u"b", 2, 0, 0);
  t.db.SetSelection({1});
  OrvDbRecordList list;
  list.name = u"l";
  list.records = {1, 2};
  t.db.recordLists.lists.push_back(list);
  const int byCode[] = {1};
  ASSERT_EQ(t.db.SortRecords(byCode, nullptr, 1), 1);
  std::vector<int32_t> selection;
  t.db.GetSelectionVector(&selection);
  EXPECT_EQ(selection, (std::vector<int32_t>{3}));
  EXPECT_EQ(t.db.recordLists.lists[0].records, (std::vector<int32_t>{1, 3}));
}

TEST(OrvDbSort, ApplyRecordOrderRefusesWhatIsNoPermutationOfTheRun) {
  Table t;
  for (int i = 0; i < 4; ++i) t.Add(u"x", i, 0, 0);
  const int32_t repeated[] = {2, 2, 3};
  EXPECT_EQ(t.db.ApplyRecordOrder(1, 3, repeated), 0);
  const int32_t outside[] = {1, 2, 7};
  EXPECT_EQ(t.db.ApplyRecordOrder(1, 3, outside), 0);
  EXPECT_EQ(t.db.ApplyRecordOrder(3, 1, outside), 0);
  EXPECT_EQ(t.db.ApplyRecordOrder(0, t.db.GetCapacity(), outside), 0);
  const int32_t rotate[] = {4, 2, 3};
  ASSERT_EQ(t.db.ApplyRecordOrder(2, 4, rotate), 1);
  EXPECT_EQ(t.db.GetCellInt(1, 2, 1), 3);
  EXPECT_EQ(t.db.GetCellInt(1, 3, 1), 1);
  EXPECT_EQ(t.db.GetCellInt(1, 4, 1), 2);
}

TEST(OrvDbSort, ALayerThatCannotReorderKeepsItsTableAsItIs) {
  Table t;
  t.Add(u"b", 2, 0, 0);
  t.Add(u"a", 1, 0, 0);
  OrvDb layer;  // any object stands for the owner layer
  t.db.SetOwnerLayer(&layer, 4);
  const int byCode[] = {1};
  EXPECT_EQ(t.db.SortRecords(byCode, nullptr, 1), 0);
  EXPECT_EQ(t.Names(), (Names{u"b", u"a"}));
  EXPECT_EQ(t.db.ReorderRecords(1, 2, nullptr), 1);  // the layer's part
}

TEST(OrvDbFind, MatchesWholeNumbersAndPartsOfTexts) {
  Table t;
  t.Add(u"柱120", 120, 0, 0);
  t.Add(u"柱12", 12, 0, 0);
  t.Add(u"A\tB", 7, 0, 0);
  int32_t record = 1;
  ASSERT_EQ(t.db.FindRecord(&record, 1, 1, u"12", 0), 1);
  EXPECT_EQ(record, 2);  // not 120: numbers match whole
  record = 1;
  ASSERT_EQ(t.db.FindRecord(&record, 0, 1, u"12", 0), 1);
  EXPECT_EQ(record, 1);  // texts match in part
  record = 1;
  EXPECT_EQ(t.db.FindRecord(&record, 0, 1, u"柱12", 8), 1);  // the whole text
  EXPECT_EQ(record, 2);
  record = 1;
  EXPECT_EQ(t.db.FindRecord(&record, 0, 1, u"a\\tb", 0), 1);  // escapes, case ignored
  EXPECT_EQ(record, 3);
  record = 1;
  EXPECT_EQ(t.db.FindRecord(&record, 0, 1, u"a\\tb", 4), 0);  // with case
  EXPECT_EQ(record, 4);
  record = 3;
  EXPECT_EQ(t.db.FindRecord(&record, 0, 1, u"a\\tb", 32), 0);  // literally
  record = 3;
  EXPECT_EQ(t.db.FindRecord(&record, 1, 0, u"99", 0), 0);
  EXPECT_EQ(record, 0);  // a backward search that finds nothing
  t.db.SetSelection({3});
  record = 1;
  EXPECT_EQ(t.db.FindRecord(&record, 0, 1, u"柱", 2), 0);  // only selected records
  EXPECT_EQ(t.db.FindRecord(&record, 3, 1, u"0", 0), 0);   // a BOOL field cannot be searched
  EXPECT_EQ(t.db.FindRecord(&record, 0, 1, nullptr, 0), 0);
  EXPECT_EQ(t.db.FindRecord(&record, 9, 1, u"x", 0), 0);
}

TEST(OrvDbSort, TextKeysOrderByUnitsBeyondTheirFirstEight) {
  Table t;
  const char16_t* names[] = {u"ABCDEFGHJ", u"", u"ABCDEFGH", u"ABCDEFGHI", u"AB", u"ABCDEFGHI", u"ABC", u"\xFF21"};
  for (const char16_t* name : names) t.Add(name, 0, 0, 0);
  t.db.SetCellParsed(0, 2, u"", 0);
  const int byName[] = {0};
  ASSERT_EQ(t.db.SortRecords(byName, nullptr, 1), 1);
  EXPECT_EQ(t.Names(), (Names{u"", u"AB", u"ABC", u"ABCDEFGH", u"ABCDEFGHI", u"ABCDEFGHI", u"ABCDEFGHJ", u"\xFF21"}));
  const int descending[] = {1};
  ASSERT_EQ(t.db.SortRecords(byName, descending, 1), 1);
  EXPECT_EQ(t.Names().front(), u"\xFF21");
  EXPECT_EQ(t.Names().back(), u"");
}

TEST(OrvDbFind, IntegerTextsMatchOnlyInTheirPlainForm) {
  Table t;
  t.Add(u"a", -7, 0, 0);
  t.Add(u"b", 5, 0, 0);
  t.Add(u"c", 0, 0, 0);
  struct Case {
    const char16_t* text;
    int32_t record;
  } cases[] = {{u"-7", 1}, {u"5", 2}, {u"0", 3}, {u"05", 0}, {u"+5", 0}, {u" 5", 0}, {u"-0", 0}, {u"", 0},
               {u"99999999999", 0}};
  for (const Case& c : cases) {
    int32_t record = 1;
    const int found = t.db.FindRecord(&record, 1, 1, c.text, 0);
    EXPECT_EQ(found ? record : 0, c.record) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
  // A null integer cell has no text to match.
  OrvDb db;
  auto* f = new OrvDbField(1);
  f->fieldFlags = 1;
  db.AttachField(f);
  db.AppendRecords(1, -99);
  db.SetCellParsed(0, 1, u"", 0);
  int32_t record = 1;
  EXPECT_EQ(db.FindRecord(&record, 0, 1, u"0", 0), 0);
}
