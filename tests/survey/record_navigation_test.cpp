/*
 * Covers moving between records and adding new ones: the question before input is discarded, the
 * marking and centring of the current point, and the numbering and filling of new points. Most
 * checks watch the same state: the current row, the edit flag, the text in table record -3 and the
 * messages collected by the fake shell, whose messageAnswer must be set before the call that may
 * ask. New points take two steps, AddPoint on the layer and then AppendNewRecord on the pane,
 * which numbers the record, lists it and makes it current.
 */
#include <gtest/gtest.h>

#include <climits>

#include "../layers/layer_test_network.h"
#include "../mapview/map_view_test_host.h"
#include "platform/plat_wformat.h"
#include "support/records_fixture.h"
#include "survey/uid_list_box.h"

namespace {

using records_fixture::kIdNo;
using records_fixture::kIdYes;
using records_fixture::RecordsRig;

// A rig with records a, b, c (numbers 1 to 3), record c current.
struct Walk : RecordsRig {
  // Bind() comes last because it makes the last listed record current, which has to be c.
  Walk() {
    survey.AddRecord(u"a", 0, 10, 10, 1);
    survey.AddRecord(u"b", 0, 20, 20, 2);
    survey.AddRecord(u"c", 0, 30, 30, 3);
    Bind();
  }
  // Input typed into the edit row and not registered.
  void Type(const char16_t* text) {
    // Both lines are needed: the flag is what triggers the question, and the text shows afterwards
    // whether the input survived.
    survey.table->SetCellParsed(survey.uidField, -3, text, 0);
    Pane().SetEditFlag(1);
  }
};

TEST(RecordNavigation, ConfirmDiscardEditAsksWithTheUidOnlyWhileInputIsUnregistered) {
  Walk w;
  EXPECT_EQ(w.Pane().ConfirmDiscardEdit(), 1);
  EXPECT_TRUE(w.rig.shell.messages.empty());
  w.Type(u"typed");
  w.rig.shell.messageAnswer = kIdNo;
  EXPECT_EQ(w.Pane().ConfirmDiscardEdit(), 0);
  ASSERT_EQ(w.rig.shell.messages.size(), 1u);
  // The message names the UID of the current record, c, and not the text typed into the edit row.
  EXPECT_EQ(w.rig.shell.messages[0], u"UID[c] が編集中です、この編集分を破棄してよろしいですか？");
  w.rig.shell.messageAnswer = kIdYes;
  EXPECT_EQ(w.Pane().ConfirmDiscardEdit(), 1);
  EXPECT_EQ(w.Pane().GetEditFlag(), 1);  // left to the caller
}

TEST(RecordNavigation, GoToTheCurrentRecordAsksNothingAndRestoresTheListSelection) {
  Walk w;
  w.Type(u"typed");
  // Without the selection handler only the list moves: it shows row 0 while row 2 is still
  // current. GoToRecord(3) therefore meets its own record and just realigns the list, leaving the
  // input alone.
  w.Pane().GetRecordList()->SetCurSel(0);
  w.Pane().GoToRecord(3);
  EXPECT_EQ(w.Pane().GetRecordList()->GetCurSel(), 2);
  EXPECT_TRUE(w.rig.shell.messages.empty());
  EXPECT_EQ(w.EditRowUid(), u"typed");
}

TEST(RecordNavigation, GoToRecordLoadsTheRecordAndAnsweringNoKeepsTheInput) {
  Walk w;
  w.Type(u"typed");
  w.rig.shell.messageAnswer = kIdNo;
  w.Pane().GoToRecord(1);
  EXPECT_EQ(w.Pane().GetCurrentRow(), 2);
  EXPECT_EQ(w.EditRowUid(), u"typed");
  EXPECT_EQ(w.Pane().GetEditFlag(), 1);

  w.rig.shell.messageAnswer = kIdYes;
  w.Pane().GoToRecord(1);
  EXPECT_EQ(w.Pane().GetCurrentRow(), 0);
  EXPECT_EQ(w.EditRowUid(), u"a");
  EXPECT_EQ(w.Pane().GetEditFlag(), 0);
  EXPECT_EQ(w.rig.shell.messages.size(), 2u);  // once per attempt
}

TEST(RecordNavigation, GoToRecordIgnoresNumbersThatAreNotLivePoints) {
  Walk w;
  w.survey.layer->DeletePoint(2);
  // In turn: the record that holds starting values, a deleted point, a number past the last
  // record, and the edit row.
  for (int record : {0, 2, 4, -3}) {
    w.Pane().GoToRecord(record);
    EXPECT_EQ(w.Pane().GetCurrentRow(), 2) << record;
  }
}

// When the record's UID finds no row, nothing moves: neither the list nor the
// edit row with its unregistered input (which a later registration would
// otherwise write onto the wrong record).
TEST(RecordNavigation, GoToRecordWhoseUidFindsNothingMovesNothing) {
  Walk w;
  const int unnamed = w.survey.AddRecord(u"", 0, 40, 40, 9);  // its UID stands in from field 0: "9"
  w.Type(u"typed");
  // Yes would allow the input to be discarded, so staying put is due to the failed UID search and
  // not to a refusal.
  w.rig.shell.messageAnswer = kIdYes;
  w.Pane().GoToRecord(unnamed);
  EXPECT_EQ(w.Pane().GetCurrentRow(), 2);
  EXPECT_EQ(w.Pane().GetCurrentRecord(), 3);
  EXPECT_EQ(w.EditRowUid(), u"typed");
  EXPECT_EQ(w.Pane().GetEditFlag(), 1);
}

TEST(RecordNavigation, ShowCurrentPointMarksTheOnePointAndHandsItsFolderOn) {
  struct FolderHost : pane_fixture::FakeHost {
    void ShowRecordFolder(const std::u16string& folder) override { folders.push_back(folder); }
    std::vector<std::u16string> folders;
  };
  FolderHost host;
  RecordsRig r(u"/data/jobs/site.orv");
  r.survey.AddRecord(u"a");
  r.survey.AddRecord(u"b");
  r.survey.layer->SetRecordFlags(kOrvKindPoint, 1, 0, 1);
  r.survey.layer->SetRecordFlags(kOrvKindPoint, 2, 0, 2);  // hidden from the list
  r.rig.shell.surveyProject = &r.survey.project;
  r.rig.shell.surveyLayer = r.survey.layer;
  // The pane is made by hand because it needs FolderHost in place of the rig's own host; the shell
  // gets its project and layer beforehand.
  pane_fixture::TestPane pane(r.rig.defs, host, r.rig.shell);
  pane.SetProject(&r.survey.project);
  pane.SelectByUid(u"b", 0);
  // Point 1 loses its mark. Point 2 goes from flag value 2 to 1: selecting it both lists it and
  // marks it.
  EXPECT_EQ(r.PointFlags(1) & 3u, 0u);
  EXPECT_EQ(r.PointFlags(2) & 3u, 1u);
  EXPECT_EQ(r.survey.layer->GetParamInt(u"@PntExMark", 0), 1);
  ASSERT_FALSE(host.folders.empty());
  // The folder sits beside site.orv but is named after the project's title "field", not after the
  // file.
  EXPECT_EQ(host.folders.back(), u"/data/jobs/field/pts/b");
}

TEST(RecordNavigation, ShowCurrentPointCentresTheMapOnThePoint) {
  AttachedView v;
  RecordsRig r(u"", v.project);
  r.rig.shell.mapView = &v.view;
  r.survey.layer->SetBlock(v.project->GetCurrentLayer()->Block());
  r.survey.AddRecord(u"a", 0, kRoadCx + 300, kRoadCy + 40);
  r.survey.AddRecord(u"b", 0, kRoadCx - 700, kRoadCy - 90);
  // Binding alone centres the map on b, the last record; the pick of row 0 below then moves it to
  // a.
  auto& pane = r.Bind();
  QyRotRect area;
  ASSERT_TRUE(v.view.GetViewRect(&area));
  EXPECT_NEAR(area.cx, kRoadCx - 700, 1e-6);
  EXPECT_NEAR(area.cy, kRoadCy - 90, 1e-6);
  pane.GetRecordList()->SetCurSel(0);
  pane.OnRecordListSelChange();
  ASSERT_TRUE(v.view.GetViewRect(&area));
  EXPECT_NEAR(area.cx, kRoadCx + 300, 1e-6);
  EXPECT_NEAR(area.cy, kRoadCy + 40, 1e-6);
}

TEST(RecordNavigation, SelectNextRecordTakesTheNextNumberNotTheNextRow) {
  RecordsRig r;
  for (const char16_t* uid : {u"a", u"b", u"c", u"d"}) r.survey.AddRecord(uid);
  auto& pane = r.Bind();
  // SelectRecord takes a record number and returns a row, so record 2 gives row 1.
  EXPECT_EQ(pane.SelectRecord(2), 1);
  EXPECT_EQ(pane.SelectNextRecord(), 2);
  EXPECT_EQ(pane.GetCurrentRecord(), 3);
  // Record 3 is current and the next number, 4, is now hidden, so there is no row to go to.
  r.survey.layer->SetRecordFlags(kOrvKindPoint, 4, 0, 2);
  pane.RefreshRecordList(0);
  EXPECT_EQ(pane.SelectNextRecord(), -1);
  EXPECT_EQ(pane.SelectRecord(9), -1);
}

TEST(RecordNavigation, NewPointsCountOnFromTheLargestNumberIncludingDeletedPoints) {
  struct Case {
    const char* name;
    // -1 means that the UIDBase parameter is not set at all.
    int64_t base;
    std::vector<int64_t> numbers;
    std::vector<int64_t> deleted;
    int64_t expected;
  };
  // The new number is one more than the largest in use, so 4, 17 and 9 give 18. UIDBase counts
  // when there are no points: 1000 gives 1001.
  const Case cases[] = {
      {"empty layer without UIDBase", -1, {}, {}, 1},
      {"empty layer with UIDBase", 1000, {}, {}, 1001},
      {"largest number", 10, {4, 17, 9}, {}, 18},
      {"deleted points count", 0, {4, 7}, {30, 2}, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordsRig r;
    if (c.base >= 0) r.survey.table->SetParam(u"UIDBase", plat::Format(u"%lld", static_cast<long long>(c.base)).c_str());
    for (int64_t n : c.numbers) r.survey.AddRecord(u"u", 0, 0, 0, n);
    if (!c.deleted.empty()) {
      // Deleted points are kept in a layer titled like the survey layer with "@@" in front. Their
      // 30 exceeds the live 7, so the next number is 31 and no old number is given out again.
      OrvLayer* deleted = r.survey.AddPointLayer(u"@@pts");
      for (int64_t n : c.deleted) r.survey.AddRecord(u"d", 0, 0, 0, n, deleted);
    }
    auto& pane = r.Bind();
    const _FPOINT at(5, 5);
    const int record = r.survey.layer->AddPoint(1, &at, 0);
    pane.AppendNewRecord(record);
    EXPECT_EQ(r.survey.table->GetCellInt64(0, record, 1), c.expected);
    EXPECT_EQ(pane.GetCurrentRecord(), record);
    EXPECT_EQ(pane.GetRecordList()->GetCurSel(), pane.GetCurrentRow());
    // The edit row has to carry the new number too, since it now shows the new record.
    EXPECT_EQ(r.survey.table->GetCellInt64(0, -3, 1), c.expected);
    EXPECT_EQ(r.PointFlags(record) & 1u, 1u);
  }
}

TEST(RecordNavigation, ANewPointStartsFromRecordZeroAndIsQueuedWithTheInputCleared) {
  RecordsRig r;
  r.survey.AddRecord(u"a", 1, 0, 0, 1);
  // Record 0 holds the starting values: the 2 stored here must turn up in the new record and in
  // the edit row.
  r.survey.table->SetCellInt(r.survey.endFlgField, 0, 2);
  auto& pane = r.Bind();
  pane.SetEditFlag(1);
  const _FPOINT at(5, 5);
  const int record = r.survey.layer->AddPoint(1, &at, 0);
  pane.AppendNewRecord(record);
  EXPECT_EQ(r.survey.table->GetCellInt(r.survey.endFlgField, record, 1), 2);
  EXPECT_EQ(r.survey.table->GetCellInt(r.survey.endFlgField, -3, 1), 2);
  EXPECT_EQ(pane.GetEditFlag(), 0);
  EXPECT_EQ(r.PointFlags(1) & 1u, 0u);
  EXPECT_EQ(r.rig.host.timers.count(1), 1u);  // the delayed save is on its way
}

TEST(RecordNavigation, ARecordThatIsNoLivePointIsListedWithoutANumber) {
  RecordsRig r;
  r.survey.AddRecord(u"a", 0, 0, 0, 5);
  r.survey.AddRecord(u"b", 0, 0, 0, 6);
  r.survey.layer->DeletePoint(2);
  auto& pane = r.Bind();
  pane.AppendNewRecord(2);
  // Record 2 is deleted, so it keeps its 6 instead of getting the next number, 7, yet it still
  // becomes current.
  EXPECT_EQ(r.survey.table->GetCellInt64(0, 2, 1), 6);
  EXPECT_EQ(pane.GetCurrentRecord(), 2);
}

// A polygon layer of two squares (polygon 1 from 0 to 10, polygon 2 from 10
// to 20 in x) whose polygon table holds "Area" and "Owner".
struct BaseLayer {
  explicit BaseLayer(RecordsRig& r) {
    layer = new OrvLayer;
    layer->SetTitle(u"parcels");
    BuildTwoSquares(*layer);
    auto* table = new OrvDb;
    layer->SetKindDb(kOrvKindPolygon, table, 1);
    table->AddFieldNamed(kOrvFieldString, u"Area", 0, 16);
    // Written in lower case while the survey field is "Owner", so the test also shows that field
    // names match without regard to case.
    table->AddFieldNamed(kOrvFieldString, u"owner", 0, 16);
    // Three records are record 0 plus one for each of the two polygons; polygon 1 gets no owner.
    table->SetRecordCount(3);
    table->SetCellParsed(0, 1, u"West", 0);
    table->SetCellParsed(0, 2, u"East", 0);
    table->SetCellParsed(1, 2, u"Sato", 0);
    r.survey.project.AddLayer(layer);
    r.survey.project.RebuildLayerList();
  }
  OrvLayer* layer;
};

TEST(RecordNavigation, APointInsideABasePolygonTakesOverItsValuesByFieldName) {
  RecordsRig r;
  const int area = r.survey.AddField(kOrvFieldString, u"Area");
  const int owner = r.survey.AddField(kOrvFieldString, u"Owner");
  BaseLayer base(r);
  // The base layer is named by its title, which must equal the one set in BaseLayer.
  r.survey.table->SetParam(u"@BasePolLayer", u"parcels");
  auto& pane = r.Bind();
  // x = 15 lies in polygon 2, which spans 10 to 20, so the values come from table record 2.
  const _FPOINT at(15, 5);
  const int record = r.survey.layer->AddPoint(1, &at, 0);
  pane.AppendNewRecord(record);
  EXPECT_EQ(r.survey.table->CellText(area, record), u"East");
  EXPECT_EQ(r.survey.table->CellText(owner, record), u"Sato");
  EXPECT_EQ(r.survey.table->CellText(area, -3), u"East");

  // Moved into the other square: the values follow.
  r.survey.layer->MovePoint(record, _FPOINT(5, 5));
  pane.ApplyBasePolygonLayer(record);
  EXPECT_EQ(r.survey.table->CellText(area, record), u"West");
  // Moved outside every polygon: nothing is taken over, the record is queued all the same.
  r.survey.layer->MovePoint(record, _FPOINT(50, 5));
  // The earlier calls have queued a save already; clearing the timers makes the count below prove
  // that this call queues one itself.
  r.rig.host.timers.clear();
  pane.ApplyBasePolygonLayer(record);
  // Outside every polygon the earlier values stay as they were and are not blanked.
  EXPECT_EQ(r.survey.table->CellText(area, record), u"West");
  EXPECT_EQ(r.rig.host.timers.count(1), 1u);
}

}  // namespace
