// The plain record pane: its settings, binding to a project and a survey
// layer, rows and UIDs.
#include "survey/db_list_wnd.h"

#include <gtest/gtest.h>

#include "support/pane_fixture.h"

using namespace pane_fixture;

// The settings have to be in the shell before Make, because the pane reads them while it is
// constructed. With no layer bound there are no rows, hence the current row -1 and the empty UID.
TEST(DbListWnd, ReadsItsSettingsWhenConstructed) {
  PaneRig rig;
  rig.shell.ints[u"App/HideUIDList"] = 1;
  rig.shell.ints[u"App/DelayedUpdate"] = 1;
  rig.shell.ints[u"App/CameraNoDateTime"] = 1;
  TestPane& pane = rig.Make();
  EXPECT_EQ(pane.GetHideRecordList(), 1);
  EXPECT_EQ(pane.GetDelayedUpdate(), 1);
  EXPECT_EQ(pane.GetCameraNoDateTime(), 1);
  EXPECT_EQ(pane.GetEditFlag(), 0);
  EXPECT_EQ(pane.GetCurrentRow(), -1);
  EXPECT_EQ(pane.GetSurveyLayer(), nullptr);
  EXPECT_EQ(pane.GetProject(), nullptr);
  EXPECT_EQ(pane.GetCurrentUid(), u"");
}

TEST(DbListWnd, SetProjectBindsTheSurveyLayerClearsItsMarksAndTheEditFlag) {
  PaneRig rig;
  OrvMgr project;
  OrvLayer* layer = AddSurveyLayer(project, {u"u1", u"u2"});
  // Both points start with bits 0 and 2 set, the value 5. Bit 2 is the control: binding may touch
  // bit 0 but has to leave bit 2 as it was, so the first point goes from 5 to 4.
  layer->SetFlagsOfKind(kOrvKindPoint, 0, 1 | 4);
  rig.shell.surveyProject = &project;
  rig.shell.surveyLayer = layer;
  TestPane& pane = rig.Make();
  // Set beforehand so that the 0 expected after SetProject shows a real reset.
  pane.SetEditFlag(1);
  EXPECT_TRUE(pane.IsEditing());

  pane.SetProject(&project);
  EXPECT_EQ(pane.GetProject(), &project);
  EXPECT_EQ(pane.GetSurveyLayer(), layer);
  EXPECT_EQ(pane.GetSurveyLayerId(), layer->GetObjectId());
  EXPECT_EQ(pane.GetEditFlag(), 0);
  EXPECT_EQ(rig.host.buttonUpdates, 1);
  // Bit 0 is cleared on every point; the current record (the last row) then
  // carries it as the current-point mark.
  EXPECT_EQ(layer->GetPoint(1, 0)->Flag & 5u, 4u);
  EXPECT_EQ(layer->GetPoint(2, 0)->Flag & 5u, 5u);

  // A project without a survey layer unbinds the layer but keeps the project.
  OrvMgr other;
  // The shell still names the first project's layer, so the null layer below shows that the pane
  // does not take it over for a different project. The flag is set again to show that this path
  // leaves it alone.
  pane.SetEditFlag(1);
  pane.SetProject(&other);
  EXPECT_EQ(pane.GetProject(), &other);
  EXPECT_EQ(pane.GetSurveyLayer(), nullptr);
  EXPECT_EQ(pane.GetSurveyLayerId(), 0);
  EXPECT_EQ(pane.GetEditFlag(), 1);  // nothing rebuilt, nothing thrown away
  EXPECT_EQ(rig.host.buttonUpdates, 2);
}

// Both layers stay alive in the same project and SetProject is not called again, so the change can
// come only from asking the shell anew.
TEST(DbListWnd, ReloadSurveyLayerAsksTheApplicationAgain) {
  PaneRig rig;
  OrvMgr project;
  OrvLayer* first = AddSurveyLayer(project, {u"a"});
  OrvLayer* second = AddSurveyLayer(project, {u"b"});
  rig.shell.surveyProject = &project;
  rig.shell.surveyLayer = first;
  TestPane& pane = rig.Make();
  pane.SetProject(&project);
  rig.shell.surveyLayer = second;
  pane.ReloadSurveyLayer();
  EXPECT_EQ(pane.GetSurveyLayer(), second);
}

TEST(DbListWnd, AForgottenLayerIsNoLongerFound) {
  PaneRig rig;
  TestPane& pane = rig.Make();
  {
    // The project ends with this block while the pane is still bound to its layer. Afterwards the
    // pane has to answer null and an empty UID and must not reach through a pointer to what is
    // gone.
    OrvMgr project;
    OrvLayer* layer = AddSurveyLayer(project, {u"a"});
    pane.SetSurveyLayer(layer);
    EXPECT_EQ(pane.GetSurveyLayer(), layer);
  }
  EXPECT_EQ(pane.GetSurveyLayer(), nullptr);
  EXPECT_EQ(pane.GetRecordUid(1), u"");
}

TEST(DbListWnd, RowsMapToRecordsAndUids) {
  PaneRig rig;
  OrvMgr project;
  OrvLayer* layer = AddSurveyLayer(project, {u"u1", u"", u"u3"});
  TestPane& pane = rig.Make();
  pane.SetSurveyLayer(layer);
  // The list holds record numbers in display order, so row 0 shows record 3. Rows count from 0 and
  // records from 1, which leaves record 0 free to mean none. The second argument is the row made
  // current.
  pane.SetRows({3, 1, 2}, 0);
  struct Case {
    int row;
    int record;
    std::u16string uid;
  } cases[] = {
      {-1, 0, u""}, {0, 3, u"u3"}, {1, 1, u"u1"},
      {2, 2, u"point B"},  // an empty UID falls back to field 0
      {3, 0, u""},         // past the rows
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pane.GetRecordAtRow(c.row), c.record) << c.row;
    EXPECT_EQ(pane.GetRowUid(c.row), c.uid) << c.row;
  }
  EXPECT_EQ(pane.GetCurrentRecord(), 3);
  EXPECT_EQ(pane.GetCurrentUid(), u"u3");
  // Numbers below 1 name no record and give an empty UID; they do not fall back to field 0 as a
  // record with an empty UID does.
  EXPECT_EQ(pane.GetRecordUid(0), u"");
  EXPECT_EQ(pane.GetRecordUid(-5), u"");
}

TEST(DbListWnd, WithoutAUidFieldFieldZeroIsTheUid) {
  PaneRig rig;
  OrvMgr project;
  // The last argument leaves out the UID field, so "x" and "y" cannot be found again and the text
  // of field 0 stands in for them.
  OrvLayer* layer = AddSurveyLayer(project, {u"x", u"y"}, false);
  TestPane& pane = rig.Make();
  pane.SetSurveyLayer(layer);
  EXPECT_EQ(pane.GetRecordUid(1), u"point A");
  EXPECT_EQ(pane.GetRecordUid(2), u"point B");
}
