// Sorting records by key fields, applying record orders and finding records
// by text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "platform/plat_collate.h"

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
  // A run from record 0 that names record 0 twice is no permutation either.
  const int32_t zeroTwice[] = {0, 0, 1};
  EXPECT_EQ(t.db.ApplyRecordOrder(0, 2, zeroTwice), 0);
  EXPECT_EQ(t.db.GetCellInt(1, 1, 1), 0);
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

// Text keys follow the locale collation (here the root collation of the
// tests' locale), also where the texts agree beyond the prefixes of their
// collation keys that the sort compares first: the full-width A sorts with
// the A it folds to, before the longer texts.
TEST(OrvDbSort, TextKeysOrderByCollationBeyondTheirKeyPrefixes) {
  Table t;
  const char16_t* names[] = {u"ABCDEFGHJ", u"", u"ABCDEFGH", u"ABCDEFGHI", u"AB", u"ABCDEFGHI", u"ABC", u"\xFF21",
                             u"ABCDEFGHIJKLMNOPQRSTUVWXYZ2", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ1"};
  for (const char16_t* name : names) t.Add(name, 0, 0, 0);
  t.db.SetCellParsed(0, 2, u"", 0);
  const int byName[] = {0};
  ASSERT_EQ(t.db.SortRecords(byName, nullptr, 1), 1);
  EXPECT_EQ(t.Names(), (Names{u"", u"\xFF21", u"AB", u"ABC", u"ABCDEFGH", u"ABCDEFGHI", u"ABCDEFGHI",
                              u"ABCDEFGHIJKLMNOPQRSTUVWXYZ1", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ2", u"ABCDEFGHJ"}));
  const int descending[] = {1};
  ASSERT_EQ(t.db.SortRecords(byName, descending, 1), 1);
  EXPECT_EQ(t.Names().front(), u"ABCDEFGHJ");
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

namespace {

// A table of random rows with many equal keys, shared text prefixes and
// both zeros, with the row's first position kept in an "id" field.
struct RandomRows {
  struct Row {
    std::u16string name;
    int code;
    double height;
    int id;
  };
  Table t;
  std::vector<Row> rows;
  // Wide rows draw names from the whole unit range (surrogates and the
  // last units included) and codes and heights from their whole ranges;
  // the others share long prefixes and few values.
  explicit RandomRows(int count, unsigned seed, bool wide = false) {
    t.db.AddFieldNamed(1, u"id", 0, 16);
    std::mt19937 random(seed);
    const char16_t units[] = {u'A', u'B', u'\xFF21'};
    const char16_t wideUnits[] = {u'0', u'9', u'P', u'a', u'\x00FF', u'\x0100', u'\xD800', u'\xDFFF', u'\xE000', u'\xFFFF'};
    for (int i = 0; i < count; ++i) {
      Row row;
      const int length = static_cast<int>(random() % 13);
      for (int k = 0; k < length; ++k)
        row.name += wide ? wideUnits[random() % 10] : units[random() % (k < 9 ? 1 : 3)];
      row.code = wide ? static_cast<int>(random()) : static_cast<int>(random() % 7) - 3;
      const double heights[] = {-0.0, 0.0, -2.5, 1.25, 1e300, -1e-300};
      row.height = wide ? std::ldexp(static_cast<double>(random()) - 2147483648.0, static_cast<int>(random() % 64) - 32)
                        : heights[random() % 6];
      row.id = i + 1;
      t.Add(row.name.c_str(), row.code, row.height, 0);
      t.db.SetCellInt(4, i + 1, row.id);
      rows.push_back(row);
    }
  }
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (int32_t r = 1; r <= t.db.GetCount(0); ++r) ids.push_back(t.db.GetCellInt(4, r, 1));
    return ids;
  }
};

}  // namespace

TEST(OrvDbSort, KeyCombinationsMatchAStableSortOfTheRows) {
  struct Case {
    std::vector<int> keys, descending;
  } cases[] = {{{0}, {0}}, {{0}, {1}}, {{1}, {0}}, {{1, 2}, {0, 1}}, {{2, 1}, {1, 0}},
               {{1, 0}, {1, 0}}, {{0, 1, 2}, {0, 1, 0}}, {{2, 0}, {0, 1}}, {{1, 2, 0}, {0, 0, 1}}};
  for (const Case& c : cases) {
    for (const bool wide : {false, true}) {
      RandomRows data(3000, 5, wide);
      auto compare = [&c](const RandomRows::Row& a, const RandomRows::Row& b) {
        for (size_t k = 0; k < c.keys.size(); ++k) {
          int s = 0;
          if (c.keys[k] == 0) s = plat::CollateCompare(a.name.c_str(), b.name.c_str());
          if (c.keys[k] == 1) s = a.code < b.code ? -1 : a.code > b.code;
          if (c.keys[k] == 2) s = a.height < b.height ? -1 : a.height > b.height;
          if (c.descending[k]) s = -s;
          if (s) return s < 0;
        }
        return false;
      };
      std::vector<RandomRows::Row> expected = data.rows;
      std::stable_sort(expected.begin(), expected.end(), compare);
      std::vector<int> expectedIds;
      for (const RandomRows::Row& row : expected) expectedIds.push_back(row.id);
      ASSERT_EQ(data.t.db.SortRecords(c.keys.data(), c.descending.data(), static_cast<int>(c.keys.size())), 1);
      EXPECT_EQ(data.Ids(), expectedIds) << "first key " << c.keys[0] << (wide ? ", wide rows" : "");
      for (int32_t r = 1; r <= 3000; ++r) {
        const RandomRows::Row& row = data.rows[data.t.db.GetCellInt(4, r, 1) - 1];
        ASSERT_EQ(data.t.db.CellText(0, r), row.name);
        ASSERT_EQ(data.t.db.GetCellInt(1, r, 1), row.code);
      }
    }
  }
}

TEST(OrvDbSort, HeightsWithNaNStillSortEveryRecordOnce) {
  RandomRows data(500, 9);
  data.t.db.SetCellDouble(2, 17, std::nan(""));
  data.t.db.SetCellDouble(2, 300, std::nan(""));
  const int keys[] = {2, 1};
  ASSERT_EQ(data.t.db.SortRecords(keys, nullptr, 2), 1);
  std::vector<int> ids = data.Ids();
  std::sort(ids.begin(), ids.end());
  for (int i = 0; i < 500; ++i) ASSERT_EQ(ids[i], i + 1);
}

// After a sort the texts lie in the store in record order, each record
// still reads its own text, and texts no cell uses any more are gone.
TEST(OrvDbSort, ASortLeavesTheTextsInRecordOrder) {
  RandomRows data(2000, 3);
  for (int32_t r = 1; r <= 2000; r += 2) data.t.db.SetCellParsed(0, r, data.rows[r - 1].name.c_str(), 0);
  // Two records share one stored text after a raw block move.
  data.t.db.MoveRecordBlock(2000, 1, 1);
  data.rows[1999] = data.rows[0];
  data.t.db.SetCellInt(4, 2000, 2000);
  data.rows[1999].id = 2000;
  const int byCode[] = {1};
  ASSERT_EQ(data.t.db.SortRecords(byCode, nullptr, 1), 1);
  const OrvDbField* name = data.t.db.GetField(0);
  const char16_t* last = nullptr;
  size_t units = 0;
  for (int32_t r = 1; r <= 2000; ++r) {
    const auto* text = static_cast<const char16_t*>(name->CellPtr(r));
    ASSERT_EQ(std::u16string(text), data.rows[data.t.db.GetCellInt(4, r, 1) - 1].name) << r;
    if (!*text) continue;
    units += std::char_traits<char16_t>::length(text) + 1;
    ASSERT_TRUE(last == nullptr || text > last) << r;
    last = text;
  }
  EXPECT_LE(data.t.db.GetField(0)->GetTextStore()->GetUsed(), units * 2 + 4);
}

// Sort after sort on one table, with edits, record moves, inserts and
// deletes and a change of the collation between them: each order is the
// stable order of the rows as they stand by the collation of that moment.
TEST(OrvDbSort, RepeatedSortsFollowEditsMovesAndTheCollation) {
  RandomRows data(3000, 21, true);
  OrvDb& db = data.t.db;
  std::mt19937 random(5);
  auto check = [&](int descending, const char* step) {
    struct Row {
      std::u16string name;
      int id;
    };
    std::vector<Row> rows;
    for (int32_t r = 1; r <= db.GetCount(0); ++r) rows.push_back({db.CellText(0, r), db.GetCellInt(4, r, 1)});
    std::stable_sort(rows.begin(), rows.end(), [descending](const Row& a, const Row& b) {
      const int c = plat::CollateCompare(a.name.c_str(), b.name.c_str());
      return descending ? c > 0 : c < 0;
    });
    const int keys[] = {0};
    ASSERT_EQ(db.SortRecords(keys, &descending, 1), 1);
    for (int32_t r = 1; r <= db.GetCount(0); ++r) {
      ASSERT_EQ(db.CellText(0, r), rows[r - 1].name) << step << ", record " << r;
      ASSERT_EQ(db.GetCellInt(4, r, 1), rows[r - 1].id) << step << ", record " << r;
    }
  };
  check(0, "first sort");
  check(1, "turned over");
  for (int i = 0; i < 300; ++i) {
    const int32_t r = 1 + static_cast<int32_t>(random() % 3000);
    db.SetCellParsed(0, r, (u"ä" + std::u16string(1, static_cast<char16_t>(u'a' + random() % 26))).c_str(), 0);
  }
  check(0, "after edits");
  db.MoveRecordBlock(10, 2000, 300);
  db.InsertRecords(50, 7, -99);
  for (int32_t r = 50; r < 57; ++r) db.SetCellParsed(0, r, u"zz", 0);
  db.DeleteRecords(900, 40, 0);
  check(1, "after moves, inserts and deletes");
  {
    // Swedish puts "ä" after "z"; the root collation beside "a".
    const char* old = std::getenv("LC_ALL");
    const std::string kept = old ? old : "";
    ::setenv("LC_ALL", "sv_SE.UTF-8", 1);
    plat::ReloadCollationLocale();
    check(0, "under sv_SE");
    if (old) ::setenv("LC_ALL", kept.c_str(), 1);
    else ::unsetenv("LC_ALL");
    plat::ReloadCollationLocale();
  }
  check(0, "back under the first collation");
}

// A table long enough that its text stores are rebuilt side by side: every
// record keeps its texts in each field, and each store reads in record order.
TEST(OrvDbSort, ALongTableKeepsEveryFieldsTextsWithTheirRecords) {
  constexpr int kRows = 30000;
  OrvDb db;
  db.AddFieldNamed(1, u"id", 0, 16);
  for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e"}) db.AddFieldNamed(0, name, 0, 16);
  db.AppendRecords(kRows, -99);
  std::mt19937 random(8);
  auto textOf = [](int id, int field) { return u"t" + std::u16string(1, u'0' + field) + u"-" + std::u16string(id % 97 + 1, u'測'); };
  for (int r = 1; r <= kRows; ++r) {
    db.SetCellInt(0, r, static_cast<int>(random() % 1000));
    for (int k = 1; k <= 5; ++k) db.SetCellParsed(k, r, (textOf(r, k) + std::u16string(1, u'a' + r % 26)).c_str(), 0);
  }
  // Records keep their texts: every field's text of a record names the old
  // record by its length and last letter alike.
  const int keys[] = {0};
  ASSERT_EQ(db.SortRecords(keys, nullptr, 1), 1);
  for (int k = 1; k <= 5; ++k) {
    const char16_t* last = nullptr;
    for (int r = 1; r <= kRows; ++r) {
      const auto* text = static_cast<const char16_t*>(db.GetField(k)->CellPtr(r));
      ASSERT_EQ(std::u16string(text).substr(2), db.CellText(1, r).substr(2)) << k << " " << r;
      ASSERT_TRUE(last == nullptr || text > last) << k << " " << r;
      last = text;
    }
  }
  for (int r = 2; r <= kRows; ++r) ASSERT_LE(db.GetCellInt(0, r - 1, 1), db.GetCellInt(0, r, 1));
}
