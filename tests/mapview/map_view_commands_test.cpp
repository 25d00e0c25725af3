// The view and zoom commands over a real map view and its project.
#include "mapview/map_view_commands.h"

#include <gtest/gtest.h>

#include "core/orv_bookmark.h"
#include "project/orv_mgr.h"

#include "map_command_fakes.h"
#include "map_view_test_host.h"
#include "mapview/map_command_executor.h"
#include "mapview/orv_track_zoom.h"
#include "ui/qy_track.h"

namespace {

using namespace command_result;

// Runs commands by name through a real executor and view, with the window, shell and record pane
// faked. The tool chain is shared by the whole process, so it is emptied before and after each
// test.
class ViewCommands : public ::testing::Test {
 protected:
  ViewCommands() { QyTrackResetChain(); }
  // The tools a command left running end and go (the chain alone would
  // forget them undestroyed).
  ~ViewCommands() override {
    QyTrackKillAll();
    QyTrackDeleteFinished();
    QyTrackResetChain();
  }

  int Run(const std::vector<std::u16string>& command) {
    std::vector<std::u16string> tokens = command;
    return executor.ExecuteCommand(101, tokens);
  }
  QyRotRect Area() {
    QyRotRect area;
    v.view.GetViewRect(&area);
    return area;
  }

  // The order of the members matters: commands refers to v, and executor to all the others, so
  // each is built after what it uses and destroyed before it. The destructor's body runs earlier
  // still, while the view is there for the tools being ended.
  AttachedView v;
  MapViewCommands commands{v.view, [] { return true; }};
  FakeWindow window;
  FakeShell shell;
  FakeRecordPane records;
  MapCommandExecutor executor{commands, window, shell, &records};
};

TEST_F(ViewCommands, ZoomStepsHalveAndDoubleAboutTheCentre) {
  const QyRotRect start = Area();
  ASSERT_EQ(Run({u"ZoomInStep"}), kDone);
  EXPECT_NEAR(Area().width, start.width / 2, 1e-6);
  EXPECT_NEAR(Area().cx, start.cx, 1e-6);
  EXPECT_NEAR(Area().cy, start.cy, 1e-6);
  // The factor applies to the current width, not the starting one: 1/2 x 1.5 leaves 0.75 of the
  // start.
  ASSERT_EQ(Run({u"ZoomOutStep", u"1.5"}), kDone);
  EXPECT_NEAR(Area().width, start.width / 2 * 1.5, 1e-6);
}

TEST_F(ViewCommands, ScaleRotationAndExtent) {
  ASSERT_EQ(Run({u"ZoomScale", u"5000"}), kDone);
  EXPECT_NEAR(v.view.GetScaleDenominator(), 5000, 1e-6);
  // Angles are brought into one turn: 450 - 360 = 90.
  ASSERT_EQ(Run({u"ZoomRotate", u"450"}), kDone);
  EXPECT_DOUBLE_EQ(v.view.rotation, 90);
  ASSERT_EQ(Run({u"ZoomFit"}), kDone);
  EXPECT_NEAR(Area().cx, kRoadCx, 1e-6);
}

TEST_F(ViewCommands, ZoomInitPutsBackTheInitialArea) {
  const QyRotRect start = Area();
  v.view.PanTo(P(kRoadCx + 500, kRoadCy + 100), 0);
  // Makes sure the pan really moved the view; otherwise the return to the start would prove
  // nothing.
  ASSERT_NE(Area().cx, start.cx);
  ASSERT_EQ(Run({u"ZoomInit"}), kDone);
  EXPECT_NEAR(Area().cx, start.cx, 1e-6);
  EXPECT_NEAR(Area().width, start.width, 1e-6);
  EXPECT_EQ(v.view.GetProject(), v.project);  // the same project, kept
}

TEST_F(ViewCommands, ZoomCenterStartsTheViewToolInItsCentringMode) {
  ASSERT_EQ(Run({u"ZoomCenter"}), kDone);
  // The command leaves its tool running as the current one, and the fixture's destructor ends it.
  auto* tool = dynamic_cast<OrvTrackZoom*>(OrvTrackGetCurrent());
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->Mode(), kOrvTrackZoomCentre);
}

TEST_F(ViewCommands, ViewSetInitStoresTheViewTheProjectOpensOn) {
  v.view.PanTo(P(kRoadCx + 500, kRoadCy + 100), 0);
  const QyRotRect stored = Area();
  ASSERT_EQ(Run({u"ViewSetInit"}), kDone);
  EXPECT_EQ(shell.modified, 1);
  OrvBookMarkList* bookmarks = v.project->GetBookmarkList();
  ASSERT_EQ(1, bookmarks->CountAll(1));
  const OrvBookMark* initial = bookmarks->GetSelected();
  ASSERT_NE(nullptr, initial);
  EXPECT_TRUE(initial->title.empty());
  EXPECT_EQ(6677, initial->epsg);  // the road layer: plane zone 9, JGD2011
  EXPECT_EQ(stored.cx, initial->view.cx);
  // A second store selects the new one.
  v.view.PanTo(P(kRoadCx - 300, kRoadCy), 0);
  const QyRotRect second = Area();
  ASSERT_EQ(Run({u"ViewSetInit"}), kDone);
  ASSERT_EQ(2, bookmarks->CountAll(1));
  // Positions count from 0, so 1 is the second of the two bookmarks.
  EXPECT_EQ(bookmarks->FindAt(1, 1), bookmarks->GetSelected());
  // Moved away, "ZoomInit" goes back to it.
  v.view.PanTo(P(kRoadCx + 900, kRoadCy + 900), 0);
  ASSERT_EQ(Run({u"ZoomInit"}), kDone);
  EXPECT_NEAR(second.cx, Area().cx, 1e-6);
  EXPECT_NEAR(second.cy, Area().cy, 1e-6);
}

TEST_F(ViewCommands, SlaveViewIsAProjectParameter) {
  ASSERT_EQ(Run({u"SlaveView", u"1"}), kDone);
  // The default of 0 differs from the value set, so a parameter that was never stored fails the
  // check.
  EXPECT_EQ(v.project->GetParamInt(u"@SlaveView", 0), 1);
}

TEST_F(ViewCommands, WithoutAProjectNothingIsAvailable) {
  FakeViewHost host;
  MapCtrlView bare(&host);
  MapViewCommands none(bare, [] { return true; });
  EXPECT_EQ(none.Project(), nullptr);
}

// "SaveShapeAsSHP" hands the view's project to the installed sketch writer
// and answers what it answers; without a writer nothing is written (-3).
OrvMgr* g_savedProject = nullptr;
int RecordSketchSave(OrvMgr& project) {
  // The writer is a plain function without state of its own, so it reports the project through the
  // global. Its answer 1 reaches the caller as kDone.
  g_savedProject = &project;
  return 1;
}

TEST_F(ViewCommands, SaveShapeAsShpWritesTheViewsProjectThroughTheInstalledWriter) {
  // Installing a writer returns the one before it. It is kept and put back at the end, because the
  // writer is shared beyond this test.
  const MapSketchShpSaver before = MapSetSketchShpSaver(nullptr);
  EXPECT_EQ(Run({u"SaveShapeAsSHP"}), kNotAvailableNow);
  MapSetSketchShpSaver(&RecordSketchSave);
  g_savedProject = nullptr;
  // The lower-case spelling checks that command names match regardless of case.
  EXPECT_EQ(Run({u"saveshapeasshp"}), kDone);
  EXPECT_EQ(g_savedProject, v.project);
  // The record pane must not have been given the command as well.
  EXPECT_TRUE(records.executed.empty());
  MapSetSketchShpSaver(before);
}

}  // namespace
