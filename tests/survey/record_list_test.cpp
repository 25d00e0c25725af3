/*
 * Exercises the pane's record list: which records get a row, which row is current, and how
 * searches by UID or number move it. Tests usually prepare records and their flags first and then
 * call Bind(), which fills the list and makes a row current. A user's pick is imitated by
 * SetCurSel followed by OnRecordListSelChange; the first moves only the list's own selection, the
 * second makes the record current. Rows count from 0 and carry record numbers, which count from 1,
 * so the two must not be mixed up. Text being edited lives in table record -3.
 */
#include <gtest/gtest.h>

#include "../mapview/map_view_test_host.h"
#include "support/records_fixture.h"
#include "survey/uid_list_box.h"

namespace {

using records_fixture::kIdNo;
using records_fixture::kIdYes;
using records_fixture::RecordsRig;

// Collects the record numbers in row order, so one comparison checks both the contents and the
// order of the list.
std::vector<int> Rows(const UIDListBox& list) {
  std::vector<int> rows;
  for (int row = 0; row < list.GetCount(); ++row) rows.push_back(list.GetItemData(row));
  return rows;
}

TEST(RecordList, ListsLivePointsNotHiddenInNumberOrderAndTheLastRowIsCurrent) {
  RecordsRig r;
  for (const char16_t* uid : {u"a", u"b", u"c", u"d"}) r.survey.AddRecord(uid);
  r.survey.layer->DeletePoint(2);
  // Flag value 2 keeps a point off the list. With record 2 deleted and record 3 hidden, records 1
  // and 4 remain as rows 0 and 1.
  r.survey.layer->SetRecordFlags(kOrvKindPoint, 3, 0, 2);
  auto& pane = r.Bind();
  const UIDListBox& list = *pane.GetRecordList();
  EXPECT_EQ(Rows(list), (std::vector<int>{1, 4}));
  EXPECT_EQ(pane.GetCurrentRow(), 1);
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_EQ(pane.GetCurrentUid(), u"d");
  EXPECT_EQ(r.EditRowUid(), u"d");
  // The parameter stores the current row, not a UID or a record number: row 1 here, although the
  // record is number 4.
  EXPECT_EQ(r.survey.layer->GetParamInt(u"@LastUID", -1), 1);
}

TEST(RecordList, RebuildKeepsTheSelectedRecordAndItsDistanceFromTheTop) {
  RecordsRig r;
  // UIDs run from u0 to u7 for records 1 to 8, so until something is hidden record n sits in row n
  // - 1.
  for (int i = 0; i < 8; ++i) r.survey.AddRecord(u"u" + std::u16string(1, char16_t(u'0' + i)));
  auto& pane = r.Bind();
  UIDListBox& list = *pane.GetRecordList();
  list.SetCurSel(5);
  pane.OnRecordListSelChange();
  // Row 5 is now two rows below the top row 3. Once a record above it is hidden, record 6 moves to
  // row 4 and the top to row 2, keeping that distance.
  list.SetTopIndex(3);
  r.survey.layer->SetRecordFlags(kOrvKindPoint, 2, 0, 2);  // hides the record of row 1
  pane.RefreshRecordList(0);
  EXPECT_EQ(Rows(list).size(), 7u);
  EXPECT_EQ(list.GetItemData(list.GetCurSel()), 6);
  EXPECT_EQ(pane.GetCurrentRow(), 4);
  EXPECT_EQ(list.GetTopIndex(), 2);
  // The kept record gone: the last row becomes current.
  r.survey.layer->DeletePoint(6);
  pane.RefreshRecordList(0);
  // Without records 2 and 6 six rows are left, so the last is row 5 and holds record 8, "u7".
  EXPECT_EQ(pane.GetCurrentRow(), 5);
  EXPECT_EQ(pane.GetCurrentUid(), u"u7");
}

TEST(RecordList, LastUidRestoresItsRowOnlyWithinTheRows) {
  struct Case {
    int lastUid;
    int expectedRow;
  };
  // Three records give rows 0 to 2. The stored values 2 and 0 are taken as they are; 3 and -1 lie
  // outside and fall back to the last row.
  for (const Case c : {Case{2, 2}, Case{0, 0}, Case{3, 2}, Case{-1, 2}}) {
    SCOPED_TRACE(c.lastUid);
    RecordsRig r;
    for (const char16_t* uid : {u"a", u"b", u"c"}) r.survey.AddRecord(uid);
    r.survey.layer->SetParamInt(u"@LastUID", c.lastUid);
    auto& pane = r.Bind();
    EXPECT_EQ(pane.GetCurrentRow(), c.expectedRow);
    EXPECT_EQ(pane.GetRecordList()->GetCurSel(), c.expectedRow);
  }
}

TEST(RecordList, QuietRebuildSelectsWithoutRunningTheSelectionHandler) {
  RecordsRig r;
  for (const char16_t* uid : {u"a", u"b", u"c"}) r.survey.AddRecord(uid);
  auto& pane = r.Bind();
  UIDListBox& list = *pane.GetRecordList();
  list.SetCurSel(0);
  pane.OnRecordListSelChange();
  // The typed text and the differing @LastUID both act as tracers: the selection handler would
  // load record 1 over the text and write row 0 into the parameter.
  r.survey.table->SetCellParsed(r.survey.uidField, -3, u"typed", 0);
  r.survey.layer->SetParamInt(u"@LastUID", 2);
  pane.RefreshRecordList(2);
  EXPECT_EQ(list.GetCurSel(), 0);
  EXPECT_EQ(r.EditRowUid(), u"typed");
  EXPECT_EQ(r.survey.layer->GetParamInt(u"@LastUID", -1), 2);
}

TEST(RecordList, PickingARowMakesItsRecordCurrentOrSnapsBackWhenInputIsKept) {
  RecordsRig r;
  for (const char16_t* uid : {u"a", u"b", u"c"}) r.survey.AddRecord(uid);
  auto& pane = r.Bind();
  UIDListBox& list = *pane.GetRecordList();
  // A set edit flag stands for unregistered input, which makes the selection handler ask before it
  // leaves the record.
  pane.SetEditFlag(1);
  r.rig.shell.messageAnswer = kIdNo;
  list.SetCurSel(0);
  pane.OnRecordListSelChange();
  // The list already shows row 0 when the question comes, so a refusal has to put the selection
  // back on the current row 2.
  EXPECT_EQ(list.GetCurSel(), 2);
  EXPECT_EQ(pane.GetCurrentRow(), 2);
  EXPECT_EQ(pane.GetEditFlag(), 1);
  ASSERT_EQ(r.rig.shell.messages.size(), 1u);

  r.rig.shell.messageAnswer = kIdYes;
  list.SetCurSel(0);
  pane.OnRecordListSelChange();
  EXPECT_EQ(pane.GetCurrentRow(), 0);
  EXPECT_EQ(pane.GetEditFlag(), 0);
  EXPECT_EQ(r.EditRowUid(), u"a");
  EXPECT_EQ(r.survey.layer->GetParamInt(u"@LastUID", -1), 0);
  // Flag value 1 marks the current point; it moves from record 3 to record 1 with the selection.
  EXPECT_EQ(r.PointFlags(1) & 1u, 1u);
  EXPECT_EQ(r.PointFlags(3) & 1u, 0u);

  // A selection outside the rows only empties the attachment strip.
  list.SetCurSel(-1);
  pane.OnRecordListSelChange();
  EXPECT_EQ(pane.GetCurrentRow(), 0);
}

TEST(RecordList, FriendlyNameComesFromTheNamedFieldElseTheUid) {
  RecordsRig r;
  const int field = r.survey.AddField(kOrvFieldString, u"$Label");
  const int named = r.survey.AddRecord(u"7");
  const int unnamed = r.survey.AddRecord(u"8");
  // The parameter says "Label" while the field is called "$Label": the lookup matches although the
  // "$" is missing.
  r.survey.table->SetParam(u"@FriendlyName", u"Label");
  r.survey.table->SetCellParsed(field, named, u"Gate", 0);
  auto& pane = r.Bind();
  EXPECT_EQ(pane.FindFriendlyNameField(named), u"Gate");
  EXPECT_EQ(pane.FindFriendlyNameField(unnamed), u"8");
  // A parameter that names no existing field has the same result as an empty cell: the UID is
  // returned.
  r.survey.table->SetParam(u"@FriendlyName", u"Missing");
  EXPECT_EQ(pane.FindFriendlyNameField(named), u"7");
}

TEST(RecordList, SelectByUidSearchesOutwardsFromTheCurrentRowIgnoringCase) {
  RecordsRig r;
  for (const char16_t* uid : {u"X", u"a", u"b", u"x", u"c"}) r.survey.AddRecord(uid);
  auto& pane = r.Bind();
  pane.GetRecordList()->SetCurSel(2);
  pane.OnRecordListSelChange();
  // Rows 0 and 3 both match; row 3 is one below the current row, row 0 two above.
  EXPECT_EQ(pane.SelectByUid(u"x", 0), 3);
  EXPECT_EQ(pane.GetCurrentRow(), 3);
  EXPECT_EQ(r.EditRowUid(), u"x");
  EXPECT_EQ(pane.SelectByUid(u"x", 0), 3);  // the current row itself
  // "B" finds the record "b". The failed search after it returns -1 and leaves this row current.
  EXPECT_EQ(pane.SelectByUid(u"B", 0), 2);
  EXPECT_EQ(pane.SelectByUid(u"none", 0), -1);
  EXPECT_EQ(pane.GetCurrentRow(), 2);
}

TEST(RecordList, SelectByUidMakesAHiddenRecordVisibleAsTheLastRow) {
  RecordsRig r;
  for (const char16_t* uid : {u"a", u"b", u"c"}) r.survey.AddRecord(uid);
  r.survey.layer->SetRecordFlags(kOrvKindPoint, 2, 0, 2);
  auto& pane = r.Bind();
  // Record 2 has no row at first. The search clears its hidden flag and appends it, so it ends up
  // after record 3, out of number order.
  EXPECT_EQ(pane.SelectByUid(u"b", 0), 2);
  EXPECT_EQ(Rows(*pane.GetRecordList()), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(r.PointFlags(2) & 2u, 0u);
  EXPECT_EQ(pane.GetCurrentUid(), u"b");
}

TEST(RecordList, SelectByUidAsksOnceAndKeepsEverythingWhenRefused) {
  RecordsRig r;
  for (const char16_t* uid : {u"a", u"b"}) r.survey.AddRecord(uid);
  auto& pane = r.Bind();
  pane.SetEditFlag(1);
  r.rig.shell.messageAnswer = kIdNo;
  EXPECT_EQ(pane.SelectByUid(u"a", 0), -1);
  EXPECT_EQ(pane.SelectByUidOrNumber(u"1", 0), -1);
  // Two calls, two questions: SelectByUidOrNumber does not go on to ask again for the number once
  // the UID search was refused.
  EXPECT_EQ(r.rig.shell.messages.size(), 2u);
  EXPECT_EQ(pane.GetCurrentRow(), 1);
  // Agreed once, the number search that follows a failed UID search asks nothing more.
  r.rig.shell.messageAnswer = kIdYes;
  r.rig.shell.messages.clear();
  EXPECT_EQ(pane.SelectByUidOrNumber(u"5", 0), -1);
  EXPECT_EQ(r.rig.shell.messages.size(), 1u);
}

TEST(RecordList, SelectByUidNumberStepsThroughDuplicatesInListOrderAndWraps) {
  RecordingPanes panes;
  RecordsRig r;
  r.survey.AddRecord(u"p", 0, 0, 0, 42);
  r.survey.AddRecord(u"q", 0, 0, 0, 7);
  r.survey.AddRecord(u"r", 0, 0, 0, 42);
  r.survey.AddRecord(u"s", 0, 0, 0, 42);
  auto& pane = r.Bind();
  pane.GetRecordList()->SetCurSel(1);
  pane.OnRecordListSelChange();
  // Number 42 is in rows 0, 2 and 3. From row 1 the next match down is row 2, the second of three;
  // after row 3 the search wraps to row 0, the first. The notice gives the place among the
  // matches, not the row.
  const std::pair<int, const char16_t*> steps[] = {
      {2, u"UID=42 3件重複 2件目を選択"},
      {3, u"UID=42 3件重複 3件目を選択"},
      {0, u"UID=42 3件重複 1件目を選択"},
      {2, u"UID=42 3件重複 2件目を選択"},
  };
  for (const auto& [row, notice] : steps) {
    EXPECT_EQ(pane.SelectByUidNumber(42, 0), row);
    EXPECT_EQ(pane.GetCurrentRow(), row);
    EXPECT_EQ(panes.texts[0], notice);
    EXPECT_EQ(panes.colors[0], RGB(220, 0, 0));
  }
  EXPECT_EQ(pane.SelectByUidNumber(99, 0), -1);
  EXPECT_EQ(pane.GetCurrentRow(), 2);
}

TEST(RecordList, SelectByUidNumberListsUnlistedMatchesAndEndsOnTheLastOne) {
  RecordingPanes panes;
  RecordsRig r;
  r.survey.AddRecord(u"p", 0, 0, 0, 1);
  r.survey.AddRecord(u"q", 0, 0, 0, 5);
  r.survey.AddRecord(u"r", 0, 0, 0, 5);
  r.survey.layer->SetRecordFlags(kOrvKindPoint, 2, 0, 2);
  r.survey.layer->SetRecordFlags(kOrvKindPoint, 3, 0, 2);
  auto& pane = r.Bind();
  // Both matches are hidden, so both are appended, as rows 1 and 2, and the last becomes current.
  // The notice then gives only the count of duplicates, without a position.
  EXPECT_EQ(pane.SelectByUidNumber(5, 0), 2);
  EXPECT_EQ(Rows(*pane.GetRecordList()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(pane.GetCurrentUid(), u"r");
  EXPECT_EQ(panes.texts[0], u"UID=5 2件重複");
}

TEST(RecordList, SelectByUidFallsBackToTheNumberWithoutAUidField) {
  pane_fixture::PaneRig rig;
  OrvMgr project;
  // This layer has no UID field, so the numbers written to field 0 below serve as UIDs.
  OrvLayer* layer = pane_fixture::AddSurveyLayer(project, {u"", u""}, false);
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  table->SetCellParsed(0, 1, u"11", 0);
  table->SetCellParsed(0, 2, u"12", 0);
  rig.shell.surveyProject = &project;
  rig.shell.surveyLayer = layer;
  auto& pane = rig.Make();
  pane.SetProject(&project);
  EXPECT_EQ(pane.SelectByUid(u"11", 0), 0);
  EXPECT_EQ(pane.GetCurrentUid(), u"11");
}

// With ListViewMode, only records near the visible map area are listed.
TEST(RecordList, ListViewModeListsRecordsNearTheViewAndKeepsTheCurrentOne) {
  AttachedView v;
  RecordsRig r(u"", v.project);
  r.rig.shell.mapView = &v.view;
  const int inside = r.survey.AddRecord(u"in", 0, kRoadCx, kRoadCy);
  const int far = r.survey.AddRecord(u"far", 0, kRoadCx + 1e6, kRoadCy);
  auto& pane = r.Bind();
  // Until the mode is switched on, distance does not matter and even the record a million units
  // away is listed.
  EXPECT_EQ(Rows(*pane.GetRecordList()), (std::vector<int>{inside, far}));
  pane.GetRecordList()->SetCurSel(1);
  pane.OnRecordListSelChange();
  // Selecting the far record has centred the map on it, so the view must return to the road before
  // nearness is tested.
  v.view.PanTo(_FPOINT(kRoadCx, kRoadCy), 0);
  r.rig.shell.ints[u"App/ListViewMode"] = 1;
  const int near = r.survey.AddRecord(u"near", 0, kRoadCx + 1500, kRoadCy);  // within twice the view's width
  const int beyond = r.survey.AddRecord(u"beyond", 0, kRoadCx + 5000, kRoadCy);
  pane.RefreshRecordList(0);
  // The far record stays because it is current; "near" is 1500 units off and listed, "beyond" is
  // 5000 off and left out.
  EXPECT_EQ(Rows(*pane.GetRecordList()), (std::vector<int>{inside, far, near}));
  (void)beyond;
  // Zoomed out past MinDenomi with the scale control on: nothing is listed.
  ScaleDispControl control;
  control.Ctrl = 1;
  control.MinDenomi = static_cast<float>(v.view.GetScaleDenominator() / 2);
  r.survey.layer->SetScaleDispControl(control);
  pane.RefreshRecordList(0);
  // Here even the current record loses its row, which leaves the current row at -1.
  EXPECT_EQ(pane.GetRecordList()->GetCount(), 0);
  EXPECT_EQ(pane.GetCurrentRow(), -1);
}

}  // namespace
