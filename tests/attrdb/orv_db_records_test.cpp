/*
 * Changes the records of small tables and reads back counts, cells, null flags, marks and
 * selection. Most tests start from Table, whose cells follow from the record number, so an
 * expected result can be worked out by hand. The long insert and delete tests apply each change to
 * a RowModel as well and compare the two after each step. Other tests attach a layer or a project
 * to the table, because liveness, access and modified marks depend on those owners. Records count
 * from 1; row 0 and negative numbers are special rows, used here mainly as templates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_value_text.h"
#include "core/orv_base.h"
#include "foundation/qy_ui_language.h"
#include "platform/plat_logfont.h"
#include "found_project.h"

namespace {

// Fields: 0 text, 1 integer (auto-number when asked), 2 real with null flags.
struct Table {
  OrvDb db;
  // With no records the table has just its fields. Otherwise record r holds "r" and its digit, r *
  // 10 and r + 0.5: record 3 reads "r3", 30 and 3.5. The name takes a single character after the
  // "r", so it is a digit only up to record 9.
  explicit Table(int records, bool autoNumber = false) {
    db.AddFieldNamed(0, u"名前", 0, 16);
    db.AddFieldNamed(1, u"No", 0, 16);
    auto* real = new OrvDbField(4);
    real->fieldFlags = 1;
    // Ten bytes are the five UTF-16 units of "Value" without a terminator; the rest of Name stays
    // as the constructor left it.
    std::memcpy(real->Name, u"Value", 10);
    db.AttachField(real);
    db.GetField(1)->AutoNumber = autoNumber;
    if (records) {
      db.SetRecordCount(records);
      for (int r = 1; r <= records; ++r) {
        db.SetCellParsed(0, r, (u"r" + std::u16string(1, char16_t(u'0' + r))).c_str(), 0);
        db.SetCellInt(1, r, r * 10);
        db.SetCellDouble(2, r, r + 0.5);
      }
    }
  }
  // Each name is followed by a space, so an empty record still shows: two empty records before
  // "r1" give two spaces and then "r1 ".
  std::u16string Names() {
    std::u16string out;
    for (int r = 1; r <= db.GetCount(0); ++r) out += db.CellText(0, r) + u" ";
    return out;
  }
  std::vector<int32_t> Selection() {
    std::vector<int32_t> s;
    db.GetSelectionVector(&s);
    return s;
  }
};

}  // namespace

TEST(OrvDbRecords, CapacityGrowth) {
  OrvDb db;
  EXPECT_EQ(db.GetCount(0), 0);
  EXPECT_EQ(db.GetCount(3), 1);
  db.AddField(1, 0, 16);
  ASSERT_EQ(db.EnsureCapacity(0), 1);
  // Room for 0 records already gives 258 rows, which is why 256 fits below without growth, while
  // 257 makes the columns grow.
  EXPECT_EQ(db.GetCount(3), 258);
  EXPECT_EQ(db.EnsureCapacity(256), 1);
  EXPECT_EQ(db.GetCount(3), 258);
  EXPECT_EQ(db.EnsureCapacity(257), 1);
  // The sum is 772, so the 600 records set next fit without another growth.
  EXPECT_EQ(db.GetCount(3), 257 + 1 + 258 + 256);
  EXPECT_EQ(db.SetRecordCount(-1), 0);
  EXPECT_EQ(db.SetRecordCount(600), 1);
  EXPECT_EQ(db.GetCount(0), 600);
  // The count of kind 3 is a number of rows, so the last row that can be addressed is one below
  // it.
  EXPECT_NE(db.GetField(0)->CellWordPtr(db.GetCount(3) - 1), nullptr);
}

TEST(OrvDbRecords, TableIdentityAndFields) {
  OrvDb a, b;
  EXPECT_EQ(b.GetObjectId(), a.GetObjectId() + 1);
  std::string idText = std::to_string(b.GetObjectId());
  // The class word follows the user-interface language.
  const std::u16string word = QyIsJapaneseUi() ? u"属性データベース" : u"DB";
  EXPECT_EQ(b.GetTitle(), word + u"-" + std::u16string(idText.begin(), idText.end()));
  EXPECT_EQ(OrvFindDbById(a.GetObjectId()), &a);
  EXPECT_EQ(OrvDb::IsRegistered(&a), 1);
  int old = a.GetObjectId();
  a.SetObjectId(old + 1000);
  EXPECT_EQ(OrvFindDbById(old), nullptr);
  EXPECT_EQ(OrvFindDbById(old + 1000), &a);
  a.AddFieldNamed(1, u"Height", 0, 16);
  a.AddFieldNamed(1, u"HEIGHT", 0, 16);
  // The two names differ only in case, and so does the name asked for. The search ignores case and
  // returns the first match, field 0 rather than 1.
  EXPECT_EQ(a.FindField(u"height"), 0);
  EXPECT_EQ(a.FindField(nullptr), -1);
  EXPECT_EQ(a.GetFieldName(5), nullptr);
  a.AddField(27, 0, 16);
  EXPECT_FALSE(a.GetField(2)->HasColumn());
  int id = a.GetObjectId();
  {
    OrvDb gone;
    id = gone.GetObjectId();
  }
  // The destructor has taken the table out of the registry, so its number no longer finds
  // anything.
  EXPECT_EQ(OrvFindDbById(id), nullptr);
}

TEST(OrvDbRecords, AppendWithAutoNumbers) {
  Table t(0, true);
  ASSERT_EQ(t.db.AppendRecords(3, 0), 1);
  EXPECT_EQ(t.db.GetCount(0), 3);
  EXPECT_EQ(t.db.GetCellInt(1, 1, 1), 1);
  EXPECT_EQ(t.db.GetCellInt(1, 2, 1), 2);
  EXPECT_EQ(t.db.GetCellInt(1, 3, 1), 3);
  t.db.SetCellParsed(0, -2, u"tmpl", 0);
  t.db.SetCellInt(1, -2, 50);
  // Row -2 serves as the template: its text is copied as it is, but the auto-number field then
  // gets a fresh number instead of the template's 50.
  ASSERT_EQ(t.db.AppendRecords(1, -2), 1);
  EXPECT_EQ(t.db.CellText(0, 4), u"tmpl");
  EXPECT_EQ(t.db.GetCellInt(1, 4, 1), 51);  // largest (the copied 50) + 1
  EXPECT_EQ(t.db.AppendRecords(0, 0), 0);
  ASSERT_EQ(t.db.AppendRecords(1, -9999), 1);  // no template: cleared
  EXPECT_EQ(t.db.GetField(2)->IsNull(5), 1);
}

// Records appended without a template over rows that held values before
// come back empty in every column, their null flags set and marks cleared,
// the rows after them untouched.
TEST(OrvDbRecords, AppendedRecordsOverOldRowsAreEmpty) {
  // Six rows held values and two are kept, so rows 3 to 6 are old ones. Appending 1 covers one of
  // them, 3 covers three, and 400 covers all four and runs far beyond them.
  for (int32_t appended : {1, 3, 400}) {
    SCOPED_TRACE(appended);
    Table t(6);
    const int32_t marked = t.db.GetCount(6);  // (the values stored marked rows 1 to 6)
    ASSERT_EQ(marked, 6);
    ASSERT_EQ(t.db.SetRecordCount(2), 1);
    ASSERT_EQ(t.db.AppendRecords(appended, -9999), 1);
    ASSERT_EQ(t.db.GetCount(0), 2 + appended);
    for (int32_t r = 3; r <= 2 + appended; ++r) {
      EXPECT_EQ(t.db.CellText(0, r), u"") << r;
      EXPECT_EQ(t.db.GetCellInt(1, r, 1), 0) << r;
      EXPECT_EQ(t.db.GetField(2)->IsNull(r), 1) << r;
      // Starts at -1 so that a zero can only come from the cell. The bytes under the null flag
      // must be zero as well, not just hidden by the flag.
      double x = -1;
      std::memcpy(&x, t.db.GetField(2)->CellWordPtr(r), 8);
      EXPECT_EQ(x, 0.0) << r;
    }
    // At most four of the appended rows were marked before, so the six marks fall to 5, 3 and 2
    // for the three sizes.
    EXPECT_EQ(t.db.GetCount(6), marked - std::min(appended, 4));
    EXPECT_EQ(t.db.CellText(0, 2), u"r2");
    EXPECT_EQ(t.db.GetField(2)->IsNull(2), 0);
    if (appended == 1) {
      // The old values after the appended ones stay where they were.
      EXPECT_EQ(t.db.GetCellInt(1, 4, 1), 40);
    }
  }
}

TEST(OrvDbRecords, InsertDeleteMoveAndSelection) {
  Table t(5);
  t.db.SetSelection({3, 1, 3});
  // The list comes back sorted and without the repeated 3.
  EXPECT_EQ(t.Selection(), (std::vector<int32_t>{1, 3}));
  ASSERT_EQ(t.db.InsertRecords(1, 2, -9999), 1);
  // The selection follows its records: two rows put in before row 1 turn 1 and 3 into 3 and 5.
  EXPECT_EQ(t.Selection(), (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(t.db.GetCount(0), 7);
  EXPECT_EQ(t.Names(), u"  r1 r2 r3 r4 r5 ");

  Table d(5);
  d.db.SetSelection({1, 2, 4});
  ASSERT_EQ(d.db.DeleteRecords(2, 2, 0), 1);
  // Records 2 and 3 are gone. Selected record 2 drops out, and selected record 4 is now record 2,
  // so the result looks like the old start of the list but names another record.
  EXPECT_EQ(d.Selection(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(d.Names(), u"r1 r4 r5 ");
  EXPECT_DOUBLE_EQ(d.db.GetCellDouble(2, 2, 1), 4.5);
  EXPECT_EQ(d.db.DeleteRecords(2, 0, 0), 0);
  EXPECT_EQ(d.db.DeleteRecords(9, 1, 0), 0);
  ASSERT_EQ(d.db.DeleteRecords(2, 99, 0), 1);  // cut to the end
  EXPECT_EQ(d.Names(), u"r1 ");

  Table m(5);
  // The arguments are the target position, the first record and the count: record 5 goes before
  // record 2.
  ASSERT_EQ(m.db.MoveRecords(2, 5, 1, 0), 1);
  EXPECT_EQ(m.Names(), u"r1 r5 r2 r3 r4 ");
  EXPECT_EQ(m.db.GetCellInt(1, 2, 1), 50);
  // A move of a record onto its own place is refused.
  EXPECT_EQ(m.db.MoveRecords(2, 2, 1, 0), 0);
  Table down(5);
  // In a move down, the position counts rows as they were before the move: records 1 and 2 land
  // before the old record 5, so they end up as 3 and 4.
  ASSERT_EQ(down.db.MoveRecords(5, 1, 2, 0), 1);
  EXPECT_EQ(down.Names(), u"r3 r4 r1 r2 r5 ");
}

TEST(OrvDbRecords, SelectionQueries) {
  Table t(6);
  t.db.SetSelection({5, 2});
  uint32_t generation = t.db.GetSelectionGeneration();
  EXPECT_EQ(t.db.AddSelected(4, 1), 1);
  // The generation number must rise when the selection changes, so that a holder of an older
  // number can tell.
  EXPECT_GT(t.db.GetSelectionGeneration(), generation);
  EXPECT_EQ(t.db.AddSelected(0, 1), 0);
  EXPECT_EQ(t.db.IsRecordSelected(4), 1);
  EXPECT_EQ(t.db.IsRecordSelected(3), 0);
  int32_t position = -1, record = 0;
  EXPECT_EQ(t.db.FindSelected(5, &position), 1);
  // Positions count from 0 in the sorted selection 2, 4, 5, so record 5 is at 2 and position 3
  // below is past the end.
  EXPECT_EQ(position, 2);
  EXPECT_EQ(t.db.GetSelectedRecord(1, &record), 1);
  EXPECT_EQ(record, 4);
  EXPECT_EQ(t.db.GetSelectedRecord(3, &record), 0);
  t.db.ResetSelection();
  EXPECT_EQ(t.db.IsRecordSelected(4), 0);
  int32_t row = 0;
  // Without a layer a row is simply the record number less one, and the record count sets no
  // limit: record 7 of a table of six still gives row 6, and the other way round.
  EXPECT_EQ(t.db.FindRow(7, &row), 1);
  EXPECT_EQ(row, 6);
  EXPECT_EQ(t.db.GetRowRecord(6, &record), 1);
  EXPECT_EQ(record, 7);
}

TEST(OrvDbRecords, CopyClearAndEmptiness) {
  Table t(3);
  ASSERT_EQ(t.db.CopyRecordWithin(3, 1, 0), 1);
  EXPECT_EQ(t.db.CellText(0, 3), u"r1");
  EXPECT_EQ(t.db.CopyRecordWithin(1, -17, 0), 0);
  t.db.GetField(1)->AttachKey = 1;
  // The number is set to 0 first, so the 10 read after the copy must come from record 1. The name
  // "r2" stays because its field has no AttachKey.
  t.db.SetCellInt(1, 2, 0);
  ASSERT_EQ(t.db.CopyRecordWithin(2, 1, 1), 1);  // only fields with AttachKey
  EXPECT_EQ(t.db.GetCellInt(1, 2, 1), 10);
  EXPECT_EQ(t.db.CellText(0, 2), u"r2");

  OrvDb stamp;
  stamp.AddFieldNamed(0, u"Code", 0, 16);
  stamp.AddFieldNamed(0, u"When", 0, 16);
  stamp.SetRecordCount(2);
  stamp.SetCellParsed(0, 1, u"A", 0);
  // The parameter ties field "Code" to field "When": a copy in mode 2 then writes a date and time
  // text of 19 characters into "When" of the target.
  stamp.SetParam(u"@Code@Date@", u"When");
  ASSERT_EQ(stamp.CopyRecordWithin(2, 1, 2), 1);
  std::u16string when = stamp.CellText(1, 2);
  EXPECT_EQ(when.size(), 19u);
  EXPECT_EQ(when[4], u'/');
  // With a field name that does not exist there is nothing to stamp, so "When" is copied like any
  // other cell. The target is emptied first to show that the text really arrives.
  stamp.SetParam(u"@Code@Date@", u"Missing");
  stamp.SetCellParsed(1, 1, u"", 0);
  ASSERT_EQ(stamp.CopyRecordWithin(1, 2, 2), 1);
  EXPECT_EQ(stamp.CellText(1, 1), when);  // copied, not stamped

  ASSERT_EQ(t.db.ClearRecord(1), 1);
  EXPECT_EQ(t.db.CellText(0, 1), u"");
  EXPECT_EQ(t.db.GetField(2)->IsNull(1), 1);
  EXPECT_EQ(t.db.IsRecordNonEmpty(1), 0);
  EXPECT_EQ(t.db.IsRecordNonEmpty(2), 1);

  OrvDb b;
  b.AddField(1, 0, 16);
  b.AddField(5, 0, 16);
  b.SetRecordCount(1);
  EXPECT_EQ(b.IsRecordNonEmpty(1), 1);  // a BOOL field always counts
}

TEST(OrvDbRecords, CopyBetweenTables) {
  Table source(2);
  OrvDb same;
  same.AddField(0, 0, 16);
  same.AddField(1, 0, 16);
  same.AddField(4, 0, 16);
  same.SetRecordCount(2);
  // These fields have no names given, so the copy cannot rest on matching names: same is laid out
  // with the same kinds in the same order as the source.
  ASSERT_EQ(same.CopyRecordFrom(1, 2, &source.db), 1);
  EXPECT_EQ(same.CellText(0, 1), u"r2");
  EXPECT_EQ(same.GetCellInt(1, 1, 1), 20);

  OrvDb other;
  other.AddFieldNamed(4, u"no", 0, 16);     // case differs, kind differs: parsed from text
  other.AddFieldNamed(0, u"名前", 0, 16);   // same kind: raw
  other.AddFieldNamed(1, u"Extra", 0, 16);  // no match
  other.SetRecordCount(1);
  std::vector<int> map;
  ASSERT_EQ(other.MapFieldsByName(&source.db, &map), 1);
  // One entry for each field of the target: the source field's index plus one, negative where the
  // kinds differ, and 0 for no match. "no" matches source field 1 but is a real, giving -2; the
  // text matches source field 0, giving 1.
  EXPECT_EQ(map, (std::vector<int>{-2, 1, 0}));
  ASSERT_EQ(other.CopyRecordMapped(1, 2, &source.db, map), 1);
  // The integer 20 of source record 2 passes through text and is parsed as a real.
  EXPECT_DOUBLE_EQ(other.GetCellDouble(0, 1, 1), 20.0);
  EXPECT_EQ(other.CellText(1, 1), u"r2");
  // A map of one entry for a table of three fields is refused.
  EXPECT_EQ(other.CopyRecordMapped(1, 2, &source.db, {1}), 0);
}

TEST(OrvDbRecords, RenumberAutoFields) {
  Table t(4);
  t.db.GetField(1)->AutoNumber = 1;
  t.db.SetCellInt(1, 1, 0);
  t.db.SetCellInt(1, 3, 20);  // repeats record 2
  // The numbers are 0, 20, 20 and 40. The largest is 40, so the zero in record 1 becomes 41 and
  // the second 20, in record 3, becomes 42; the first 20 and the 40 keep their values.
  t.db.RenumberAutoFields();
  EXPECT_EQ(t.db.GetCellInt(1, 1, 1), 41);
  EXPECT_EQ(t.db.GetCellInt(1, 2, 1), 20);
  EXPECT_EQ(t.db.GetCellInt(1, 3, 1), 42);
  EXPECT_EQ(t.db.GetCellInt(1, 4, 1), 40);
}

TEST(OrvDbRecords, Comparison) {
  uint8_t a[108] = {}, b[108] = {};
  a[0] = 108;
  EXPECT_EQ(OrvCompareValues(a, b, 11), 1);
  EXPECT_EQ(OrvCompareValues(b, a, 11), -1);
  EXPECT_EQ(OrvCompareValues(b, b, 11), 0);
  int32_t x = -1, y = 1;
  EXPECT_EQ(OrvCompareValues(&x, &y, 1), -1);
  // The same bytes read as unsigned make -1 the largest 32-bit value, which turns the order
  // around.
  EXPECT_EQ(OrvCompareValues(&x, &y, 15), 1);  // unsigned
  double nan = std::numeric_limits<double>::quiet_NaN(), one = 1;
  // NaN is neither less nor greater than 1, so the comparison falls through to equal. A sort that
  // uses it cannot count on NaN having a place of its own.
  EXPECT_EQ(OrvCompareValues(&nan, &one, 4), 0);
  // -2 means that no comparison was possible, for a null pointer here and an unknown kind below.
  // It lies apart from -1, 0 and 1, so a caller must not test merely for a negative result.
  EXPECT_EQ(OrvCompareValues(nullptr, &one, 4), -2);
  EXPECT_EQ(OrvCompareValues(&one, &one, 30), -2);
  EXPECT_EQ(OrvCompareText(u"abc", u"abd"), -1);

  Table t(3);
  t.db.CopyRecordWithin(3, 1, 0);
  EXPECT_EQ(t.db.CompareRecords(1, 3), 0);
  EXPECT_EQ(t.db.CompareRecords(1, 2), -1);
  // Field -1 decides nothing, and field 2 does: 2.5 in record 2 is greater than 1.5 in record 1.
  EXPECT_EQ(t.db.CompareRecordsByFields(2, 1, {-1, 2}), 1);
}

TEST(OrvDbRecords, ConstructionDefaults) {
  OrvDb db;
  EXPECT_EQ(db.font->lfHeight, -13);  // DbFontSize -10: -(10 x 96 / 72)
  EXPECT_EQ(db.font->lfWidth, 0);
  EXPECT_NE(db.font->lfFaceName[0], 0);
  EXPECT_EQ(db.undoDepth, 50);
  EXPECT_TRUE(db.undoEnabled);
  EXPECT_EQ(OrvDbLinkSearchEx(), 1);
  EXPECT_EQ(db.headerValue, 100);
  EXPECT_EQ(db.GetCount(5), 1);
}

namespace {
// A layer whose objects 2 and 4 are deleted.
struct HolesLayer : OrvDbLayerLink {
  // The object count of 6 differs on purpose from the five records of the table, so that a refresh
  // has a count to take over.
  int GetMemberRecords(int, int32_t, std::vector<int32_t>*) override { return 0; }
  int IsObjectValid(int, int32_t record) override { return record != 2 && record != 4; }
  int32_t GetObjectCount(int) override { return 6; }
};
}  // namespace

TEST(OrvDbRecords, LayerRowsAndLiveSelection) {
  Table t(5);
  OrvBase layer;
  HolesLayer holes;
  t.db.SetOwnerLayer(&layer, 4);
  t.db.SetLayerLink(&holes);
  t.db.SetSelection({1, 2, 4, 5});
  EXPECT_EQ(t.db.GetCount(1), 2);  // records 2 and 4 leave the selection
  // Of the five records, 1, 3 and 5 are live. Rows number just these, from 0: row 1 is record 3,
  // record 5 is row 2, and there is no row 3.
  EXPECT_EQ(t.db.GetCount(2), 3);
  int32_t record = 0, row = -1;
  EXPECT_EQ(t.db.GetRowRecord(1, &record), 1);
  EXPECT_EQ(record, 3);
  EXPECT_EQ(t.db.GetRowRecord(3, &record), 0);
  EXPECT_EQ(t.db.FindRow(5, &row), 1);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(t.db.FindRow(4, &row), 0);
  EXPECT_EQ(t.db.IsRecordLive(2), 0);
  // Deleted record 2 is put in again, to see that the refresh brings the record count up to date
  // and leaves the selection with live records alone.
  t.db.SetSelection({1, 2, 5});
  t.db.RefreshFieldStates(0xFFFF);
  EXPECT_EQ(t.db.GetCount(0), 6);  // the layer's object count
  std::vector<int32_t> selection;
  t.db.GetSelectionVector(&selection);
  EXPECT_EQ(selection, (std::vector<int32_t>{1, 5}));
  OrvDb plain;
  // Without a layer there is nobody to call a record deleted, so even record 99 of an empty table
  // counts as live.
  EXPECT_EQ(plain.IsRecordLive(99), 1);
}

TEST(OrvDbRecords, SmallTableOperations) {
  Table t(3);
  ASSERT_EQ(t.db.CopyRecordOnto(3, 1, 0), 1);
  EXPECT_EQ(t.db.CellText(0, 3), u"r1");
  ASSERT_EQ(t.db.CopyRecordOnto(2, -99, 0), 1);  // clears the target
  EXPECT_EQ(t.db.CellText(0, 2), u"");
  OrvDbField date(23);
  date.DateTimeType = 5;
  uint32_t length = 0;
  uint8_t* record = date.SaveToBuffer(&length);
  ASSERT_EQ(t.db.AddFieldFromRecord(record, length), 1);
  // The buffer belongs to the caller and is released with free. The field is read after that, so
  // the table must not depend on the buffer once the call has returned.
  std::free(record);
  EXPECT_EQ(t.db.GetField(3)->DateTimeType, 18);
  EXPECT_EQ(t.db.AddFieldFromRecord(nullptr, 0), 0);
  t.db.SetLockField(2);
  EXPECT_EQ(t.db.GetLockField(), 2);
  EXPECT_EQ(t.db.IsFieldComputed(0), 0);
  std::vector<OrvDb*> tables;
  OrvDbRegistryForEach(&tables);
  // Other tables may be registered too, so the test looks for its own table instead of comparing
  // the whole list.
  EXPECT_NE(std::find(tables.begin(), tables.end(), &t.db), tables.end());
}

namespace {

// The rows of Table as plain values, and the insert and delete rules applied
// to them, to check the table's columns against after each change.
struct RowModel {
  struct Row {
    std::u16string name;
    int32_t number = 0;
    double value = 0;
    int null = 0;
    uint8_t mark = 0;
  };
  std::vector<Row> rows;  // rows[0] is row 0
  // Puts k rows before row p, where p may be n + 1 for an append. Marks are gathered by position
  // first and laid back by position afterwards, because the insertion would carry them along with
  // the rows. With five rows and two inserted at 2, positions 2 to 5 get bit 0 and positions 6 and
  // 7 start at 0.
  void Insert(int32_t p, int32_t k, int32_t templateRecord) {
    const int32_t n = static_cast<int32_t>(rows.size()) - 1;
    std::vector<uint8_t> marks;
    for (const Row& r : rows) marks.push_back(r.mark);
    marks.resize(static_cast<size_t>(n + k + 1), 0);
    // The moved records' marks get bit 0 where they were; marks do not move.
    for (int32_t s = p; s <= n; ++s) marks[s] |= 1;
    Row fresh;
    fresh.null = 1;
    // The template is copied before the insertion, which shifts the rows and may move the storage.
    // A template outside 1 to n leaves the new rows empty, with their null flag set.
    if (templateRecord >= 1 && templateRecord <= n) fresh = rows[templateRecord];
    rows.insert(rows.begin() + p, static_cast<size_t>(k), fresh);
    for (size_t r = 0; r < rows.size(); ++r) rows[r].mark = marks[r];
    // A new record takes its template's mark (the template having moved
    // with the records when it was among them).
    const int32_t movedTemplate = templateRecord >= p ? templateRecord + k : templateRecord;
    for (int32_t r = p; r < p + k; ++r) rows[r].mark = templateRecord >= 1 ? marks[movedTemplate] : 0;
  }
  // Here the marks do move with their rows, unlike in Insert, since whole rows are erased. The
  // range must end within the table.
  void Delete(int32_t f, int32_t k) { rows.erase(rows.begin() + f, rows.begin() + f + k); }
};

// Under a set null flag only the flag is compared, as the value then has no meaning to the model.
// Of the marks only bit 0 is compared. An ASSERT ends this helper alone, so the step text is what
// tells which change went wrong.
void ExpectSame(Table& t, const RowModel& model, const char* step) {
  const int32_t n = static_cast<int32_t>(model.rows.size()) - 1;
  ASSERT_EQ(t.db.GetCount(0), n) << step;
  for (int32_t r = 1; r <= n; ++r) {
    const RowModel::Row& row = model.rows[r];
    ASSERT_EQ(t.db.CellText(0, r), row.name) << step << " row " << r;
    ASSERT_EQ(t.db.GetCellInt(1, r, 1), row.number) << step << " row " << r;
    ASSERT_EQ(t.db.GetField(2)->IsNull(r), row.null) << step << " row " << r;
    if (!row.null) ASSERT_DOUBLE_EQ(t.db.GetCellDouble(2, r, 1), row.value) << step << " row " << r;
    ASSERT_EQ(t.db.GetMarks()[r] & 1, row.mark & 1) << step << " row " << r;
  }
}

}  // namespace

// Inserts and deletes near the front, the middle and the end of a table,
// many times over (so that the room kept around the columns fills up and
// grows), leave every cell, null flag and mark where the rules put them.
TEST(OrvDbRecords, InsertsAndDeletesAnywhereKeepEveryCell) {
  Table t(0);
  RowModel model;
  model.rows.resize(1);
  const int32_t start = 3000;
  t.db.SetRecordCount(start);
  model.rows.resize(start + 1);
  for (int32_t r = 1; r <= start; ++r) {
    RowModel::Row& row = model.rows[r];
    // The two letters repeat only after 182 rows, as 26 and 7 share no factor, so a cell shifted
    // by a few rows shows up as a wrong name. Row 1 is "nBb".
    row.name = u"n" + std::u16string(1, char16_t(u'A' + r % 26)) + std::u16string(1, char16_t(u'a' + r % 7));
    row.number = r;
    row.value = r * 0.5;
    row.null = r % 11 == 0;
    t.db.SetCellParsed(0, r, row.name.c_str(), 0);
    t.db.SetCellInt(1, r, row.number);
    t.db.SetCellDouble(2, r, row.value);
    t.db.GetField(2)->SetNullFlag(r, static_cast<uint8_t>(row.null));
  }
  // Storing the values marked the rows, while the model starts with marks of 0; they have to agree
  // before the first step.
  for (int32_t r = 1; r <= start; ++r) t.db.GetMarks()[r] = 0;
  ExpectSame(t, model, "filled");
  // A fixed seed repeats the same steps with the same C library, so a failing step can be run
  // again.
  std::srand(3);
  for (int step = 0; step < 400; ++step) {
    const int32_t n = t.db.GetCount(0);
    const int where = std::rand() % 4;
    // One step in fifty handles up to 700 records and the rest up to 40, which mixes changes that
    // fit the kept room with ones that may not.
    const int32_t k = 1 + std::rand() % (step % 50 == 0 ? 700 : 40);
    // The four places are row 1, one of the first 30 rows, the middle and one of the last 30 rows.
    // The last can fall below 1 in a short table, hence the limit on the next line.
    int32_t p = where == 0 ? 1 : where == 1 ? 1 + std::rand() % 30 : where == 2 ? n / 2 : n - std::rand() % 30;
    if (p < 1) p = 1;
    // Deletes happen only if at least two records remain. The table therefore never runs empty,
    // and the remainder by n for the template below never divides by zero.
    if (std::rand() % 2 && n > k + 1) {
      // Pulls the start back so the range ends on the last record: with n 100, k 40 and p 95 it
      // becomes 61. The table would cut the range by itself, but the model's erase must not run
      // past its end.
      if (p + k - 1 > n) p = n - k + 1;
      ASSERT_EQ(t.db.DeleteRecords(p, k, 0), 1);
      model.Delete(p, k);
    } else {
      const int32_t templateRecord = std::rand() % 3 == 0 ? 1 + std::rand() % n : -9999;
      ASSERT_EQ(t.db.InsertRecords(p, k, templateRecord), 1);
      model.Insert(p, k, templateRecord);
    }
    ExpectSame(t, model, ("step " + std::to_string(step)).c_str());
  }
}

namespace {

// Every cell, null flag and mark bit of a large Table against its model, read
// straight from the columns.
void ExpectSameLarge(Table& t, const RowModel& model, const char* step) {
  const int32_t n = static_cast<int32_t>(model.rows.size()) - 1;
  ASSERT_EQ(t.db.GetCount(0), n) << step;
  // Fetched anew on each call, since inserts and appends can move the column.
  const uint8_t* marks = t.db.GetMarks();
  OrvDbField* names = t.db.GetField(0);
  for (int32_t r = 1; r <= n; ++r) {
    const RowModel::Row& row = model.rows[r];
    ASSERT_EQ(std::u16string(static_cast<const char16_t*>(names->CellPtr(r))), row.name) << step << " row " << r;
    ASSERT_EQ(t.db.GetCellInt(1, r, 1), row.number) << step << " row " << r;
    ASSERT_EQ(t.db.GetField(2)->IsNull(r), row.null) << step << " row " << r;
    if (!row.null) ASSERT_EQ(t.db.GetCellDouble(2, r, 1), row.value) << step << " row " << r;
    ASSERT_EQ(marks[r] & 1, row.mark & 1) << step << " row " << r;
  }
}

}  // namespace

// A table whose columns are large enough to live in mapped memory (whose
// pages move rather than their bytes when a column grows or makes room
// before row 1): inserts at the front, one that needs more room than was
// kept, deletes at the front and appends past the capacity keep every cell.
TEST(OrvDbRecords, FrontInsertsInALargeTableKeepEveryCell) {
  Table t(0);
  RowModel model;
  const int32_t start = 1100000;  // 4.4 MB of integers, 8.8 MB of reals
  ASSERT_EQ(t.db.SetRecordCount(start), 1);
  model.rows.resize(start + 1);
  const char16_t* const names[] = {u"north", u"east", u"south", u"west", u"centre"};
  for (int32_t r = 1; r <= start; ++r) {
    RowModel::Row& row = model.rows[r];
    row.name = names[r % 5];
    row.number = r * 3;
    row.value = r * 0.25;
    row.null = r % 13 == 0;
    t.db.SetCellParsed(0, r, row.name.c_str(), 0);
    t.db.SetCellInt(1, r, row.number);
    t.db.SetCellDouble(2, r, row.value);
    t.db.GetField(2)->SetNullFlag(r, static_cast<uint8_t>(row.null));
  }
  uint8_t* marks = t.db.GetMarks();
  // Clears the marks set by the fill, so the table starts out like the model.
  for (int32_t r = 1; r <= start; ++r) marks[r] = 0;
  ExpectSameLarge(t, model, "filled");
  struct Step {
    const char* name;
    bool insert;
    int32_t position;
    int32_t count;
    int32_t templateRecord;
  };
  // The record count goes from 1100000 through 1101000, 1101010, 1401010, 1151010 and 1150990 to
  // 1151990. Template 3 lies before its insert position and stays in place, while template 7 is
  // itself moved by the insert that copies it.
  const Step steps[] = {
      {"1000 inserted at the front", true, 1, 1000, -9999},
      {"10 inserted after row 5, from a template", true, 6, 10, 3},
      {"300000 inserted at the front, more than the room kept", true, 1, 300000, 7},
      {"250000 deleted at the front", false, 1, 250000, 0},
      {"20 deleted after row 100", false, 101, 20, 0},
      {"1000 inserted at the front again", true, 1, 1000, -9999},
  };
  for (const Step& s : steps) {
    if (s.insert) {
      ASSERT_EQ(t.db.InsertRecords(s.position, s.count, s.templateRecord), 1) << s.name;
      model.Insert(s.position, s.count, s.templateRecord);
    } else {
      ASSERT_EQ(t.db.DeleteRecords(s.position, s.count, 0), 1) << s.name;
      model.Delete(s.position, s.count);
    }
    ExpectSameLarge(t, model, s.name);
  }
  // Appends past the capacity grow the columns, with the room before row 1
  // still in them.
  const int32_t capacity = t.db.GetCount(3);
  // Chosen from the present capacity so that the new count is exactly 5000 above it, whatever room
  // the steps before have left.
  const int32_t appended = capacity - t.db.GetCount(0) + 5000;
  ASSERT_EQ(t.db.AppendRecords(appended, 2), 1);
  ASSERT_GT(t.db.GetCount(3), capacity);
  // The position just past the last row makes Insert an append: no row moves, so no mark gets bit
  // 0, and template 2 stays where it is.
  model.Insert(static_cast<int32_t>(model.rows.size()), appended, 2);
  ExpectSameLarge(t, model, "appended past the capacity");
}


TEST(OrvDbRecords, AccessTestsAskTheOwnerLayerAndProjectFirst) {
  // Thresholds are the second byte (level 2 tests and test A) of each object.
  struct Case {
    const char* what;
    // With level 5, a threshold of 1 lets the caller pass and 9 refuses. The table's 6 goes with
    // level 0x105: as a whole number 261 would pass, but its low byte 5 does not.
    uint8_t layerLevel, projectLevel, tableLevel;
    int options, flags, linked, linkMode;
    int level, a, meets2;
  } cases[] = {
      {"all pass", 1, 1, 1, 0, 0, 0, 0, 5, 1, 1},
      {"the layer refuses", 9, 1, 1, 0, 0, 0, 0, 5, 0, 0},
      {"the project refuses", 1, 9, 1, 0, 0, 0, 0, 5, 0, 0},
      {"the table refuses", 1, 1, 9, 0, 0, 0, 0, 5, 0, 0},
      {"owners not asked (option bit 0)", 9, 9, 1, 1, 0, 0, 0, 5, 1, 1},
      {"only the low byte of the level counts", 1, 1, 6, 0, 0, 0, 0, 0x105, 0, 0},
      {"access flag bit 0", 1, 1, 1, 0, 1, 0, 0, 5, 0, 1},
      {"linked, not writable", 1, 1, 1, 0, 0, 1, 0, 5, 0, 1},
      {"linked in mode 1", 1, 1, 1, 0, 0, 1, 1, 5, 1, 1},
  };
  FoundProject project(7001);  // the one project the project registry knows
  for (const Case& c : cases) {
    OrvBase layer;
    layer.SetAccessThreshold(1, c.layerLevel);
    // The project is shared by the cases, so its threshold is set again each time; the layer and
    // the table are new in each.
    project.SetAccessThreshold(1, c.projectLevel);
    OrvDb db;
    db.SetOwnerLayer(&layer, 4);
    db.SetOwnerProject(&project);
    db.SetAccessThreshold(1, c.tableLevel);
    db.SetAccessOptions(c.options);
    // The qualified name calls the base class's own version directly, past any override in OrvDb.
    db.OrvBase::SetAccessFlags(255, c.flags);
    if (c.linked) {
      // A link makes test A fail unless its mode is 1, but leaves the level 2 test alone, as the
      // two last columns of the cases show.
      OrvDaoLink link;
      link.Mode = c.linkMode;
      db.SetDaoLink(link, 1, 1);
    }
    EXPECT_EQ(db.TestAccessA(c.level), c.a) << c.what;
    EXPECT_EQ(db.MeetsAccessLevel2(c.level), c.meets2) << c.what;
  }
  // Test B and levels 1, 3 and 4 ask the owners the same way.
  project.SetAccessThreshold(1, 0);
  // Threshold i belongs to level i + 1, so raising one byte must refuse just that level. Test B
  // goes with byte 2, the one level 3 uses. The byte is set back to 0 at the end so the next round
  // sees a single raised threshold.
  for (int i = 0; i < 4; ++i) {
    OrvDb db;
    db.SetOwnerProject(&project);
    project.SetAccessThreshold(i, 9);
    const int meets[] = {db.MeetsAccessLevel1(5), db.MeetsAccessLevel2(5), db.MeetsAccessLevel3(5),
                         db.MeetsAccessLevel4(5)};
    for (int j = 0; j < 4; ++j) EXPECT_EQ(meets[j], j == i ? 0 : 1) << i << " " << j;
    EXPECT_EQ(db.TestAccessB(5), i == 2 ? 0 : 1) << i;
    db.SetAccessOptions(1);
    EXPECT_EQ(db.TestAccessB(5), 1) << i;
    project.SetAccessThreshold(i, 0);
  }
}

TEST(OrvDbRecords, AChangedStatusMarksTheOwnerProjectModified) {
  FoundProject project(7001);  // the one project the project registry knows
  OrvDb db;
  db.SetOwnerProject(&project);
  // Cleared after the owner is set, so a mark found later can only come from SetStatus.
  project.SetModified(0);
  db.SetStatus(db.GetStatus());
  EXPECT_EQ(project.IsModified(), 0);  // the same status
  // The check relies on a new table having a status other than 0; otherwise this would be the same
  // status again and leave the project unmarked.
  db.SetStatus(0);
  EXPECT_EQ(db.GetStatus(), 0);
  EXPECT_EQ(project.IsModified(), 1);
  OrvDb alone;
  alone.SetStatus(0);  // no project: only the status changes
  EXPECT_EQ(alone.GetStatus(), 0);
}
