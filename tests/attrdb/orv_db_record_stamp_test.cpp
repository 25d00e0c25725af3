// Record stamps after a stored change: the owning layer's object and the
// "@TimeStamp@" field, by the object kind, the layer's answers and the row
// source word, under the default settings (NoTimeStampDb 0, NoTimeStampDbEx 1).
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "attrdb/day_serial.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"

namespace {

// Stands in for the owning layer and logs each StampRecord call as a (kind, record) pair in call
// order, so a test can compare the whole log, extra or missing calls included. The ready member is
// the answer to IsDeferredSourceReady and is what separates the two polygon cases.
struct FakeLayer : OrvDbLayerLink {
  int ready = 0;
  std::vector<std::pair<int, int32_t>> stamped;
  int GetMemberRecords(int, int32_t, std::vector<int32_t>*) override { return 0; }
  int IsObjectValid(int, int32_t) override { return 1; }
  int32_t GetObjectCount(int) override { return 0; }
  int IsDeferredSourceReady() override { return ready; }
  int StampRecord(int kind, int32_t record) override {
    stamped.emplace_back(kind, record);
    return 1;
  }
};

// Copies the eight bytes of the cell as they are stored, without the table's own conversion. It
// suits a field whose cell holds a double; the test with a text stamp field reads it through
// CellText instead.
double StampOf(OrvDb& db, int field, int32_t record) {
  double serial = 0;
  std::memcpy(&serial, db.GetField(field)->CellWordPtr(record), 8);
  return serial;
}

}  // namespace

TEST(OrvDbRecordStamp, LayerObjectsAndTheTimeStampFieldByKindAndSource) {
  struct Case {
    const char* what;
    int kind;
    int ready;
    int32_t source;
    std::vector<std::pair<int, int32_t>> stamped;
    bool field;
  } cases[] = {
      {"points", 4, 0, 0, {{4, 2}}, false},
      {"points with a row source", 4, 0, 1, {{4, 2}}, true},
      {"polygons", 3, 0, 0, {{3, 2}}, false},
      {"polygons of a ready source", 3, 1, 0, {{3, 2}}, true},
      {"arcs and their colour maps", 1, 0, 0, {{1, 2}, {11, 2}}, false},
  };
  for (const Case& c : cases) {
    // The layer is declared before the table, so it is destroyed after it and the pointer given to
    // SetLayerLink stays valid for the table's whole life.
    FakeLayer layer;
    layer.ready = c.ready;
    OrvDb db;
    db.SetOwnerLayer(nullptr, c.kind);
    db.SetLayerLink(&layer);
    db.rowStateSource = c.source;
    db.AddFieldNamed(1, u"n", 0, 16);
    db.AddFieldNamed(23, u"@TimeStamp@", 0, 16);
    const int value = db.FindField(u"n"), stamp = db.FindField(u"@TimeStamp@");
    ASSERT_EQ(db.AppendRecords(2, -99), 1);
    // Drops whatever the append reported, so the log holds just the calls made by the SetCellInt
    // below.
    layer.stamped.clear();
    // The clock is read on both sides of the store, and the stamp must lie between the readings.
    // Equal values pass, since the clock need not advance within one store.
    const double before = OrvDateFromTimeT(OrvCurrentTime());
    ASSERT_EQ(db.SetCellInt(value, 2, 5), 1);
    const double after = OrvDateFromTimeT(OrvCurrentTime());
    EXPECT_EQ(layer.stamped, c.stamped) << c.what;
    if (c.field) {
      EXPECT_GE(StampOf(db, stamp, 2), before) << c.what;
      EXPECT_LE(StampOf(db, stamp, 2), after) << c.what;
    } else {
      EXPECT_EQ(StampOf(db, stamp, 2), 0.0) << c.what;
    }
    // Record 1 was appended but not changed, so its stamp stays zero even where record 2 gets one.
    EXPECT_EQ(StampOf(db, stamp, 1), 0.0) << c.what;
  }
}

TEST(OrvDbRecordStamp, TextStampFieldsSpecialRowsAndSuppressedStampsAreLeftAlone) {
  FakeLayer layer;
  OrvDb db;
  db.SetOwnerLayer(nullptr, 4);
  db.SetLayerLink(&layer);
  db.rowStateSource = 1;
  db.AddFieldNamed(1, u"n", 0, 16);
  db.AddFieldNamed(0, u"@TimeStamp@", 0, 16);
  const int value = db.FindField(u"n"), stamp = db.FindField(u"@TimeStamp@");
  ASSERT_EQ(db.AppendRecords(1, -99), 1);
  layer.stamped.clear();
  ASSERT_EQ(db.SetCellInt(value, 1, 3), 1);
  EXPECT_EQ(db.CellText(stamp, 1), u"");  // a text field is never written
  ASSERT_EQ(db.SetCellInt(value, -2, 3), 1);
  ASSERT_EQ(db.SetCellInt(value, 0, 3), 1);
  EXPECT_EQ(layer.stamped, (std::vector<std::pair<int, int32_t>>{{4, 1}}));  // rows 0 and below stamp no object

  // The mark left by the stores above is cleared first; otherwise the check for an unmodified
  // table after the suppressed store would prove nothing.
  db.SetModified(0);
  db.SuppressStamp = 1;
  ASSERT_EQ(db.SetCellInt(value, 1, 4), 1);
  EXPECT_EQ(db.GetCellInt(value, 1, 1), 4);
  EXPECT_EQ(db.IsModified(), 0);
  // Still the one entry from the first store to record 1: the value 4 was stored without a call to
  // the layer.
  EXPECT_EQ(layer.stamped.size(), 1u);
}

TEST(OrvDbRecordStamp, EveryStoredChangeIsStampedAgainWhateverTheModifiedMark) {
  // No stamp-once marker: a change after the table was marked, cleared or
  // marked again stamps its record each time.
  FakeLayer layer;
  OrvDb db;
  db.SetOwnerLayer(nullptr, 4);
  db.SetLayerLink(&layer);
  db.AddFieldNamed(1, u"n", 0, 16);
  ASSERT_EQ(db.AppendRecords(1, -99), 1);
  layer.stamped.clear();
  ASSERT_EQ(db.SetCellInt(0, 1, 1), 1);
  ASSERT_EQ(db.SetCellInt(0, 1, 2), 1);
  db.SetModified(0);
  ASSERT_EQ(db.SetCellInt(0, 1, 3), 1);
  db.SetModified(1);
  ASSERT_EQ(db.SetCellInt(0, 1, 4), 1);
  // Four equal entries of kind 4 and record 1, one for each store. The stored values 1 to 4 all
  // differ, so each store is a real change.
  EXPECT_EQ(layer.stamped, (std::vector<std::pair<int, int32_t>>(4, {4, 1})));
}
