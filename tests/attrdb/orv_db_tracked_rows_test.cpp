// Tables that track their rows: records keep a row state (live or deleted,
// time, serial); deleting only marks the state, inserts and moves carry the
// states with their records, and the shown rows are the live ones.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_mem_file.h"

namespace {

// Records 1..n hold their own number in field 0 and "r<n>" in field 1.
struct Tracked {
  OrvDb db;
  explicit Tracked(int n, bool track = true) {
    db.AddFieldNamed(1, u"No", 0, 16);
    db.AddFieldNamed(0, u"名前", 0, 16);
    db.SetRecordCount(n);
    for (int r = 1; r <= n; ++r) {
      db.SetCellInt(0, r, r);
      db.SetCellParsed(1, r, (u"r" + std::u16string(1, static_cast<char16_t>(u'0' + r))).c_str(), 0);
    }
    if (track) db.TrackRows();
  }
  std::vector<int> Order() {
    std::vector<int> out;
    for (int r = 1; r <= db.GetCount(0); ++r) out.push_back(db.GetCellInt(0, r, 1));
    return out;
  }
  std::u16string Text(int r) {
    char16_t buffer[64];
    db.GetCellText(1, r, buffer, 64, 0);
    return buffer;
  }
};

// Each table starts its serials at a random 64-bit value shifted left by 20
// bits plus 100000000: the low 20 bits are 100000000's, and two tables start
// apart.
TEST(OrvDbTrackedRows, EachTableStartsItsSerialsAtARandomPlace) {
  OrvDb first, second;
  const uint64_t a = first.NextRowSerial(), b = second.NextRowSerial();
  EXPECT_EQ(a & 0xFFFFF, 100000000u & 0xFFFFF);
  EXPECT_EQ(b & 0xFFFFF, 100000000u & 0xFFFFF);
  EXPECT_NE(a, b);
  EXPECT_EQ(first.NextRowSerial(), a + 1);
}

TEST(OrvDbTrackedRows, MovesCarryValuesAndStatesBothWays) {
  struct Case {
    int32_t destination, source, count;
    std::vector<int> order;
  };
  const Case cases[] = {
      {2, 5, 2, {1, 5, 6, 2, 3, 4, 7, 8}},
      {5, 2, 2, {1, 4, 5, 6, 2, 3, 7, 8}},
      {3, 2, 2, {1, 4, 2, 3, 5, 6, 7, 8}},  // overlapping, by one
      // Just past the end: the block moves after the last record.
      {9, 2, 2, {1, 4, 5, 6, 7, 8, 2, 3}},
  };
  for (const Case& c : cases) {
    Tracked t(8);
    std::vector<uint64_t> serials;
    for (int r = 0; r <= 8; ++r) serials.push_back(t.db.GetRowState(r)->Serial);
    ASSERT_EQ(t.db.MoveRecords(c.destination, c.source, c.count, 0), 1) << c.destination;
    EXPECT_EQ(t.Order(), c.order) << c.destination << " " << c.source;
    EXPECT_EQ(t.db.GetCount(0), 8);
    for (int r = 1; r <= 8; ++r) {
      const int was = c.order[static_cast<size_t>(r - 1)];
      EXPECT_EQ(t.db.GetRowState(r)->Serial, serials[static_cast<size_t>(was)]) << r;
      EXPECT_EQ(t.Text(r), u"r" + std::u16string(1, static_cast<char16_t>(u'0' + was)));
    }
  }
}

TEST(OrvDbTrackedRows, RefusedMovesChangeNothing) {
  Tracked t(5);
  for (auto [d, s, n] : {std::tuple{3, 3, 1}, {2, 3, 0}, {-1, 2, 1}, {2, -1, 1}, {7, 2, 1}}) {
    EXPECT_EQ(t.db.MoveTrackedRows(d, s, n), 0) << d << " " << s << " " << n;
    EXPECT_EQ(t.Order(), (std::vector<int>{1, 2, 3, 4, 5}));
  }
  Tracked untracked(5, false);
  EXPECT_EQ(untracked.db.MoveTrackedRows(1, 3, 1), 0);
  EXPECT_EQ(untracked.db.AppendTrackedRows(1, -9999), 0);
  EXPECT_EQ(untracked.db.DeleteTrackedRows(1, 1), 0);
}

TEST(OrvDbTrackedRows, DeletingKeepsTheRecordsAndHidesThemFromTheLiveRows) {
  Tracked t(6);
  t.db.SetSelection({2, 3, 5});
  ASSERT_EQ(t.db.DeleteRecords(3, 2, 0), 1);
  EXPECT_EQ(t.db.GetCount(0), 6);
  EXPECT_EQ(t.Order(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(t.db.GetRowState(3)->State, 0);
  EXPECT_EQ(t.db.GetRowState(4)->State, 0);
  EXPECT_EQ(t.db.GetRowState(5)->State, 1);
  EXPECT_EQ(t.db.GetCount(2), 4);
  int32_t record = 0;
  std::vector<int32_t> shown;
  for (int32_t row = 0; row < 4; ++row) {
    ASSERT_TRUE(t.db.GetRowRecord(row, &record));
    shown.push_back(record);
  }
  EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 5, 6}));
  std::vector<int32_t> selection;
  t.db.GetSelectionVector(&selection);
  EXPECT_EQ(selection, (std::vector<int32_t>{2, 5}));
  // Rows without a state change nothing.
  EXPECT_EQ(t.db.DeleteTrackedRows(20, 3), 0);
}

TEST(OrvDbTrackedRows, AppendAndInsertGiveNewRowsFreshStatesAndTheTemplatesValues) {
  Tracked t(4);
  const uint64_t lastSerial = t.db.GetRowState(4)->Serial;
  ASSERT_EQ(t.db.AppendRecords(2, 2), 1);
  EXPECT_EQ(t.Order(), (std::vector<int>{1, 2, 3, 4, 2, 2}));
  EXPECT_EQ(t.db.GetRowState(5)->Serial, lastSerial + 1);
  EXPECT_EQ(t.db.GetRowState(6)->Serial, lastSerial + 2);
  EXPECT_EQ(t.db.GetRowState(6)->State, 1);

  t.db.SetSelection({1, 3, 6});
  const uint64_t serialOf3 = t.db.GetRowState(3)->Serial;
  // The template at or after the position moves with the records.
  ASSERT_EQ(t.db.InsertRecords(2, 2, 3), 1);
  EXPECT_EQ(t.Order(), (std::vector<int>{1, 3, 3, 2, 3, 4, 2, 2}));
  EXPECT_EQ(t.db.GetRowState(5)->Serial, serialOf3);
  EXPECT_EQ(t.db.GetRowState(2)->Serial, lastSerial + 3);
  std::vector<int32_t> selection;
  t.db.GetSelectionVector(&selection);
  EXPECT_EQ(selection, (std::vector<int32_t>{1, 5, 8}));

  // No template: the new record is cleared; a position past the end is refused.
  ASSERT_EQ(t.db.InsertRecords(9, 1, -9999), 1);
  EXPECT_EQ(t.db.GetCellInt(0, 9, 1), 0);
  EXPECT_EQ(t.db.InsertTrackedRows(11, 1, -9999), 0);
  EXPECT_EQ(t.db.InsertTrackedRows(1, 0, -9999), 0);
  EXPECT_EQ(t.db.GetCount(0), 9);
}

// A layer link that reports what the owner layer of a table would.
struct TrackingOwner : OrvDbLayerLink {
  int ready = 0, stamp = 0, tracking = 0;
  int GetMemberRecords(int, int32_t, std::vector<int32_t>*) override { return 0; }
  int IsObjectValid(int, int32_t) override { return 1; }
  int32_t GetObjectCount(int) override { return 5; }
  int IsDeferredSourceReady() override { return ready; }
  int GetRecordStampFlag() override { return stamp; }
  int HasRecordTracking() override { return tracking || OrvDbLayerLink::HasRecordTracking(); }
};

TEST(OrvDbTrackedRows, ASortIsRefusedForEveryKindOfTableWhoseRowsCarryStates) {
  struct Case {
    const char* name;
    void (*make)(Tracked&, TrackingOwner&);
  };
  const Case cases[] = {
      {"tracked rows", [](Tracked& t, TrackingOwner&) { t.db.TrackRows(); }},
      {"tracking byte", [](Tracked& t, TrackingOwner&) { t.db.trackingByte = 1; }},
      {"row-state source word", [](Tracked& t, TrackingOwner&) { t.db.rowStateSource = 3; }},
      {"layer with a ready deferred source", [](Tracked& t, TrackingOwner& l) {
         l.ready = 1;
         t.db.SetOwnerLayer(&t.db, 4);
         t.db.SetLayerLink(&l);
       }},
      {"layer asking for record stamps", [](Tracked& t, TrackingOwner& l) {
         l.stamp = 7;
         t.db.SetOwnerLayer(&t.db, 4);
         t.db.SetLayerLink(&l);
       }},
      {"tracking layer", [](Tracked& t, TrackingOwner& l) {
         l.tracking = 1;
         t.db.SetOwnerLayer(&t.db, 4);
         t.db.SetLayerLink(&l);
       }},
  };
  const int byNumber[] = {0}, descending[] = {1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tracked t(5, false);
    TrackingOwner layer;
    EXPECT_EQ(t.db.SortNeedsRowStates(), 0);
    c.make(t, layer);
    EXPECT_EQ(t.db.SortNeedsRowStates(), 1);
    EXPECT_EQ(t.db.SortRecords(byNumber, descending, 1), 0);
    EXPECT_EQ(t.Order(), (std::vector<int>{1, 2, 3, 4, 5}));
    t.db.SetLayerLink(nullptr);
    t.db.SetOwnerLayer(nullptr, 0);
  }
  // A plain table sorts.
  Tracked plain(5, false);
  EXPECT_EQ(plain.db.IsSyncTracked(), 0);
  EXPECT_EQ(plain.db.SortRecords(byNumber, descending, 1), 1);
  EXPECT_EQ(plain.Order(), (std::vector<int>{5, 4, 3, 2, 1}));
}

TEST(OrvDbTrackedRows, AReorderCarriesEachRowStateWithItsRecord) {
  Tracked t(6);
  ASSERT_EQ(t.db.DeleteRecords(2, 1, 0), 1);  // record 2 is deleted, not removed
  std::vector<uint64_t> serials;
  for (int r = 0; r <= 6; ++r) serials.push_back(t.db.GetRowState(r)->Serial);
  const int32_t order[] = {6, 2, 5, 1, 4, 3};
  ASSERT_EQ(t.db.ReorderRecords(1, 6, order), 1);
  EXPECT_EQ(t.Order(), (std::vector<int>{6, 2, 5, 1, 4, 3}));
  for (int r = 1; r <= 6; ++r) {
    const int was = order[r - 1];
    EXPECT_EQ(t.db.GetRowState(r)->Serial, serials[static_cast<size_t>(was)]) << r;
    EXPECT_EQ(t.db.GetRowState(r)->State, was == 2 ? 0 : 1) << r;
  }
  EXPECT_EQ(t.db.GetRowState(0)->Serial, serials[0]);
  // The shown rows are the live ones in their new places.
  EXPECT_EQ(t.db.GetCount(2), 5);
  int32_t record = 0;
  ASSERT_EQ(t.db.GetRowRecord(1, &record), 1);
  EXPECT_EQ(record, 3);  // row 0 is record 1 (was 6); record 2 (was 2) is deleted
}

QyMemFile* Saved(OrvDb& db) {
  auto* file = new QyMemFile;
  int code = 0;
  EXPECT_EQ(db.SaveBinary(file, &code, nullptr), 1);
  file->Seek(0, CFile::begin);
  return file;
}

TEST(OrvDbTrackedRows, TheBlockFileKeepsTheRowStatesAndLoadingTracksTheTable) {
  Tracked t(4);
  ASSERT_EQ(t.db.DeleteRecords(3, 1, 0), 1);
  std::vector<OrvDbRowState> states;
  for (int r = 0; r <= 4; ++r) states.push_back(*t.db.GetRowState(r));
  std::unique_ptr<QyMemFile> file(Saved(t.db));
  OrvDb back;
  int code = 0;
  ASSERT_EQ(back.LoadBinary(file.get(), &code, nullptr), 1);
  ASSERT_EQ(back.HasRowStates(), 1);
  for (int r = 0; r <= 4; ++r) {
    const OrvDbRowState* row = back.GetRowState(r);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->State, states[r].State) << r;
    EXPECT_EQ(row->Time, states[r].Time) << r;
    EXPECT_EQ(row->Serial, states[r].Serial) << r;
  }
  EXPECT_EQ(back.GetCount(2), 3);  // the deleted record stays hidden
  // A record appended after the load gets a serial none of the loaded has.
  ASSERT_EQ(back.AppendRecords(1, -99), 1);
  for (int r = 0; r <= 4; ++r) EXPECT_NE(back.GetRowState(5)->Serial, states[r].Serial);
  // Loaded tracked tables are not sorted.
  const int byNumber[] = {0};
  EXPECT_EQ(back.SortRecords(byNumber, nullptr, 1), 0);
  // A table that never tracked its rows loads untracked.
  Tracked plain(4, false);
  std::unique_ptr<QyMemFile> plainFile(Saved(plain.db));
  OrvDb plainBack;
  ASSERT_EQ(plainBack.LoadBinary(plainFile.get(), &code, nullptr), 1);
  EXPECT_EQ(plainBack.HasRowStates(), 0);
}

}  // namespace

TEST(OrvDbTrackedRows, TheRowListFollowsTheLiveRowsEvenWhenTheirCountStays) {
  // One record deleted and one appended leave five live rows, not the old list.
  for (int mode : {2, 2 | 16}) {
    Tracked t(5);
    ASSERT_EQ(t.db.GetCount(2), 5);
    ASSERT_EQ(t.db.DeleteRecords(3, 1, 0), 1);
    ASSERT_EQ(t.db.AppendRecords(1, -9999), 1);
    EXPECT_EQ(t.db.GetCount(mode), 5) << mode;
    std::vector<int32_t> shown;
    int32_t record = 0;
    for (int32_t row = 0; t.db.GetRowRecord(row, &record); ++row) shown.push_back(record);
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 4, 5, 6})) << mode;
  }
}

TEST(OrvDbTrackedRows, TheFieldStatePassRebuildsTheRowListAndTheSelection) {
  Tracked t(5);
  ASSERT_EQ(t.db.GetCount(2), 5);
  ASSERT_EQ(t.db.DeleteTrackedRows(3, 1), 1);
  t.db.SetSelection({2, 3});
  t.db.RefreshFieldStates(0);
  std::vector<int32_t> shown;
  int32_t record = 0;
  for (int32_t row = 0; t.db.GetRowRecord(row, &record); ++row) shown.push_back(record);
  EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 4, 5}));
  std::vector<int32_t> selection;
  t.db.GetSelectionVector(&selection);
  EXPECT_EQ(selection, (std::vector<int32_t>{2}));
}

TEST(OrvDbTrackedRows, ADeletedRowIsNotLive) {
  Tracked t(4);
  ASSERT_EQ(t.db.DeleteTrackedRows(3, 1), 1);
  const int expected[] = {1, 1, 1, 0, 1};  // records 0 to 4
  for (int32_t r = 0; r <= 4; ++r) EXPECT_EQ(t.db.IsRecordLive(r), expected[r]) << r;
  EXPECT_EQ(t.db.IsRecordLive(5), 0);  // beyond the row states
  // A search skips it.
  int32_t record = 2;
  EXPECT_EQ(t.db.FindRecord(&record, 0, 1, u"3", 0), 0);
  record = 2;
  EXPECT_EQ(t.db.FindRecord(&record, 0, 1, u"4", 0), 1);
  EXPECT_EQ(record, 4);
}
