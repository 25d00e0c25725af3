#include "mapview/map_zoom_commands.h"

#include <gtest/gtest.h>

#include "map_command_fixture.h"

using namespace command_result;

namespace {

class ZoomCommands : public MapCommandFixture {};

TEST_F(ZoomCommands, EveryCommandAnswersMinusThreeWithoutAProject) {
  view.attached = false;
  for (const char16_t* name : {u"ZoomFit", u"ZoomInit", u"ZoomInStep", u"ZoomOutStep", u"ZoomScale",
                               u"ZoomCenter", u"ZoomRotate", u"ViewSetInit", u"SlaveView"}) {
    EXPECT_EQ(Run({name, u"5000"}), kNotAvailableNow);
  }
  EXPECT_EQ(view.redraws, 0);
  EXPECT_EQ(view.toolMode, -1);
  EXPECT_TRUE(records.executed.empty());
}

TEST_F(ZoomCommands, ZoomStepsAboutTheCentre) {
  struct Case {
    std::vector<std::u16string> command;
    int result;
    double width;  // of a 40 x 20 area afterwards
  };
  const Case cases[] = {
      {{u"ZoomInStep"}, kDone, 20},
      {{u"ZoomOutStep"}, kDone, 80},
      {{u"ZoomInStep", u"1.5"}, kDone, 40 / 1.5},
      {{u"ZoomOutStep", u"4"}, kDone, 160},
      {{u"ZoomInStep", u"1"}, kEmptyOrOutOfRange, 40},
      {{u"ZoomOutStep", u"0.5"}, kEmptyOrOutOfRange, 40},
      {{u"ZoomInStep", u"abc"}, kEmptyOrOutOfRange, 40},
  };
  for (const Case& c : cases) {
    view.area = {100, 200, 40, 20, 0.3};
    view.redraws = 0;
    EXPECT_EQ(Run(c.command), c.result);
    EXPECT_DOUBLE_EQ(view.area.width, c.width);
    EXPECT_DOUBLE_EQ(view.area.height, c.width / 2);
    EXPECT_EQ(view.area.cx, 100);
    EXPECT_EQ(view.area.cy, 200);
    EXPECT_EQ(view.area.angle, 0.3);
    EXPECT_EQ(view.redraws, c.result == kDone ? 1 : 0);
  }
}

TEST_F(ZoomCommands, ZoomStepAtTheLimitIsNotAvailable) {
  view.atInLimit = true;
  EXPECT_EQ(Run({u"ZoomInStep"}), kNotAvailableNow);
  EXPECT_EQ(view.area.width, 40);
  EXPECT_EQ(Run({u"ZoomOutStep"}), kDone);
  view.atOutLimit = true;
  EXPECT_EQ(Run({u"ZoomOutStep"}), kNotAvailableNow);
}

TEST_F(ZoomCommands, ZoomScaleNeedsTenOrMore) {
  struct Case {
    const char16_t* argument;  // null: none
    int result;
    double scale;
  };
  const Case cases[] = {
      {u"9.99", kEmptyOrOutOfRange, 2500}, {u"10", kDone, 10},   {u"5000", kDone, 5000},
      {nullptr, kEmptyOrOutOfRange, 2500}, {u"x", kEmptyOrOutOfRange, 2500},
  };
  for (const Case& c : cases) {
    view.scale = 2500;
    std::vector<std::u16string> command{u"ZoomScale"};
    if (c.argument) command.push_back(c.argument);
    EXPECT_EQ(Run(command), c.result);
    EXPECT_EQ(view.scale, c.scale);
  }
}

TEST_F(ZoomCommands, ZoomFitShowsTheExtentAndZoomInitTheStoredView) {
  EXPECT_EQ(Run({u"ZoomFit"}), kDone);
  EXPECT_EQ(view.area.width, 1000);
  // Stored initial view, the map moved away, then back.
  view.area = {5, 6, 7, 8, 0};
  EXPECT_EQ(Run({u"ViewSetInit"}), kDone);
  view.area = {50, 60, 70, 80, 0};
  EXPECT_EQ(Run({u"ZoomInit"}), kDone);
  EXPECT_EQ(view.area.cx, 5);
  EXPECT_EQ(view.area.width, 7);
  EXPECT_EQ(view.redraws, 2);
}

TEST_F(ZoomCommands, ViewSetInitNoticesAndMarksTheProjectChanged) {
  EXPECT_EQ(Run({u"ViewSetInit"}), kDone);
  ASSERT_EQ(project.initialViews.size(), 1u);
  EXPECT_EQ(project.initialViews[0].cx, 100);
  ASSERT_EQ(shell.notices.size(), 1u);
  EXPECT_EQ(shell.notices[0], u"現在の表示領域を初期表示領域としました");
  EXPECT_EQ(shell.noticeSeconds, 7);
  EXPECT_EQ(shell.modified, 1);
}

TEST_F(ZoomCommands, ZoomCenterStartsTheRecentringToolWhateverItAnswers) {
  for (int answer : {kStarted, kNoSuchCommand, kCannotRunWithData}) {
    view.toolAnswer = answer;
    EXPECT_EQ(Run({u"ZoomCenter", u"139.7", u"35.6"}), kDone);
    EXPECT_EQ(view.toolMode, 2);
    EXPECT_EQ(view.toolArgs, (std::vector<std::u16string>{u"139.7", u"35.6"}));
  }
}

TEST_F(ZoomCommands, ZoomRotateFoldsTheAngle) {
  struct Case {
    const char16_t* argument;
    double rotation;
  };
  const Case cases[] = {{u"450", 90}, {u"-30", -30}, {u"720", 0}, {u"-400", -40}, {u"12.5", 12.5}};
  for (const Case& c : cases) {
    EXPECT_EQ(Run({u"ZoomRotate", c.argument}), kDone);
    EXPECT_DOUBLE_EQ(view.rotation, c.rotation);
  }
}

TEST_F(ZoomCommands, ZoomRotateAsksWithoutArgument) {
  view.rotation = 15;
  shell.dialogOk = false;
  EXPECT_EQ(Run({u"ZoomRotate"}), kCancelled);
  EXPECT_EQ(shell.askedWith, 15);
  EXPECT_EQ(view.rotation, 15);
  EXPECT_EQ(view.redraws, 0);
  shell.dialogOk = true;
  shell.dialogAngle = 33;
  EXPECT_EQ(Run({u"ZoomRotate"}), kDone);
  EXPECT_EQ(view.rotation, 33);
  EXPECT_EQ(view.redraws, 1);
}

TEST_F(ZoomCommands, FullMapHidesRestoresAndToggles) {
  struct Step {
    std::vector<std::u16string> command;
    int paneCode;
  };
  const Step steps[] = {
      {{u"FullMap", u"0"}, 999},   // shown: restored again, no toggle
      {{u"FullMap"}, -999},        // toggles: hidden
      {{u"FullMap"}, 999},         // and back
      {{u"FullMap", u"1"}, -999},  {{u"FullMap", u"2"}, -999}, {{u"FullMap", u"0.5"}, 999},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(Run(s.command), kDone);
    EXPECT_EQ(shell.paneCodes.back(), s.paneCode);
  }
  // Without a project: a state of -1 restores, and the answer is still 1.
  view.attached = false;
  shell.recordPaneHidden = true;
  EXPECT_EQ(Run({u"FullMap"}), kDone);
  EXPECT_EQ(shell.paneCodes.back(), 999);
}

TEST_F(ZoomCommands, DbViewSwapsMapAndRecordList) {
  EXPECT_EQ(Run({u"DbView"}), kDone);
  EXPECT_FALSE(window.mapShown);
  EXPECT_EQ(window.reloads, 1);
  EXPECT_EQ(Run({u"DbView"}), kDone);
  EXPECT_TRUE(window.mapShown);
  EXPECT_EQ(window.reloads, 1);
  EXPECT_EQ(window.buttonUpdates, 2);
  // Without a project the map is shown.
  window.mapShown = false;
  view.attached = false;
  EXPECT_EQ(Run({u"DbView"}), kDone);
  EXPECT_TRUE(window.mapShown);
}

TEST_F(ZoomCommands, SlaveViewChangesOnlyADifferentValue) {
  EXPECT_EQ(Run({u"SlaveView"}), kEmptyOrOutOfRange);
  EXPECT_EQ(Run({u"SlaveView", u"0"}), kDone);
  EXPECT_EQ(shell.modified, 0);
  EXPECT_EQ(window.layouts, 0);
  EXPECT_EQ(Run({u"SlaveView", u"2"}), kDone);
  EXPECT_EQ(project.GetParamInt(kSlaveViewParam, 0), 2);
  EXPECT_EQ(shell.modified, 1);
  EXPECT_EQ(window.layouts, 1);
  EXPECT_EQ(window.syncs, std::vector<int>{0});
  EXPECT_EQ(Run({u"SlaveView", u"2"}), kDone);
  EXPECT_EQ(shell.modified, 1);
}

}  // namespace
