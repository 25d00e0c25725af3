// The wheel zoom (collected turns, factors, anchor modes) and the touch
// gestures (zoom, pan and rotate with their thresholds) of the view.
#include <gtest/gtest.h>

#include <cmath>

#include "map_view_test_host.h"
#include "mapview/orv_track.h"

namespace {

// The gesture argument that stands for a rotation of `degrees`.
double RotateArgument(double degrees) { return (degrees / 57.29577951308232 + 6.2831853) / (4 * 3.14159265) * 65535; }

struct WheelCase {
  std::vector<int> turns;
  double factor;  // > 1 zooms in by it, < 1 out
  int remainder;
};

TEST(MapViewWheel, CollectedTurnsZoomByTwoForANotchAndTwiceTheStepsForMore) {
  const WheelCase cases[] = {
      {{100}, 1, 100},           {{100, 20}, 2, 0},       {{120, 120, 120}, 6, 0}, {{120, 120}, 4, 0},
      {{-120}, 0.5, 0},          {{-120, -130}, 0.25, -10}, {{240, -100}, 2, 20}, {{60, 60}, 2, 0},
  };
  for (const WheelCase& c : cases) {
    AttachedView v;
    v.host.Paint();
    const double width = v.view.viewArea.width, scale = v.view.GetScaleDenominator();
    for (int delta : c.turns) EXPECT_EQ(1, v.view.AccumulateWheel(delta, 0));
    const int changed = v.view.ApplyWheelZoom(kMapKeyShift, 400, 300);
    EXPECT_EQ(c.factor != 1 ? 1 : 0, changed);
    EXPECT_EQ(c.remainder, v.view.wheelAccum);
    EXPECT_NEAR(width / c.factor, v.view.viewArea.width, 1e-6);
    EXPECT_NEAR(scale / c.factor, v.view.GetScaleDenominator(), 0.01);
    if (changed) {
      EXPECT_EQ(c.factor > 1 ? 1 : 2, v.view.transition.kind);
      EXPECT_EQ(1, v.view.paintPending);
    }
  }
}

TEST(MapViewWheel, TurnsCountOnlyTowardsAnAllowedZoom) {
  AttachedView v;
  v.view.SysEnv().MaxViewScaleDenomi = v.view.GetScaleDenominator();
  EXPECT_EQ(0, v.view.AccumulateWheel(120, 0));
  EXPECT_EQ(1, v.view.AccumulateWheel(-120, kMapKeyCtrl));
  EXPECT_EQ(-120, v.view.wheelAccum);
  EXPECT_EQ(kMapKeyCtrl, v.view.wheelFlags);
  // A zoom that has become disallowed drops the consumed steps.
  v.view.SysEnv().MinViewScaleDenomi = v.view.GetScaleDenominator();
  const double width = v.view.viewArea.width;
  EXPECT_EQ(0, v.view.ApplyWheelZoom(0, 400, 300));
  EXPECT_EQ(0, v.view.wheelAccum);
  EXPECT_DOUBLE_EQ(width, v.view.viewArea.width);
}

TEST(MapViewWheel, ThePointUnderTheCursorKeepsItsPlaceAtAnyRotation) {
  for (double degrees : {0.0, 30.0, -60.0, 150.0}) {
    for (int delta : {120, -240}) {
      AttachedView v;
      v.view.SetRotation(degrees);
      v.host.Paint();
      _FPOINT under;
      ASSERT_EQ(1, v.view.ClientToData(200, 150, &under));
      v.view.AccumulateWheel(delta, 0);
      ASSERT_EQ(1, v.view.ApplyWheelZoom(0, 200, 150));
      _FPOINT at;
      ASSERT_EQ(1, v.view.DataToView(under, &at));
      // Within the integer halves of the formula and a pixel's rounding.
      EXPECT_NEAR(200, at.x, 1.5) << degrees << " " << delta;
      EXPECT_NEAR(150, at.y, 1.5) << degrees << " " << delta;
    }
  }
}

TEST(MapViewWheel, ShiftKeepsTheCentreCtrlCentresOnTheCursorOutsideKeepsTheCentre) {
  struct Case {
    unsigned flags;
    int x, y;
    int mode;
  };
  const Case cases[] = {{0, 200, 150, 0},           {kMapKeyShift, 200, 150, 1},   {kMapKeyCtrl, 200, 150, 2},
                        {kMapKeyShift | kMapKeyCtrl, 200, 150, 1}, {0, 0, 150, 1}, {0, 200, 0, 1},
                        {0, 800, 150, 1},           {0, 200, 600, 1},             {kMapKeyCtrl, 0, 0, 2}};
  for (const Case& c : cases) {
    AttachedView v;
    v.host.Paint();
    EXPECT_EQ(c.mode, v.view.WheelAnchorMode(c.flags, c.x, c.y)) << c.flags << " " << c.x << " " << c.y;
  }

  AttachedView v;
  v.host.Paint();
  const _FPOINT centre(v.view.viewArea.cx, v.view.viewArea.cy);
  v.view.AccumulateWheel(120, kMapKeyShift);
  v.view.ApplyWheelZoom(kMapKeyShift, 200, 150);
  EXPECT_DOUBLE_EQ(centre.x, v.view.viewArea.cx);
  EXPECT_DOUBLE_EQ(centre.y, v.view.viewArea.cy);
  v.host.Paint();

  _FPOINT under;
  ASSERT_EQ(1, v.view.ClientToData(200, 150, &under));
  const int moves = v.host.cursorMoves;
  v.view.AccumulateWheel(120, kMapKeyCtrl);
  v.view.ApplyWheelZoom(kMapKeyCtrl, 200, 150);
  EXPECT_NEAR(under.x, v.view.viewArea.cx, 1e-9);
  EXPECT_NEAR(under.y, v.view.viewArea.cy, 1e-9);
  EXPECT_EQ(moves + 1, v.host.cursorMoves);
  EXPECT_EQ(399, v.host.cursorX);
  EXPECT_EQ(299, v.host.cursorY);
}

TEST(MapViewGestures, PanStepsBelowTenPixelsWaitAndTheStartPointFollowsTheFinger) {
  AttachedView v;
  v.host.Paint();
  _FPOINT start;
  ASSERT_EQ(1, v.view.ClientToData(300, 300, &start));
  v.view.GesturePanBegin(300, 300);
  EXPECT_EQ(0, v.view.GesturePanMove(305, 304));
  EXPECT_EQ(1, v.view.GesturePanMove(305, 305));
  _FPOINT at;
  ASSERT_EQ(1, v.view.DataToView(start, &at));
  EXPECT_NEAR(305, at.x, 1e-6);
  EXPECT_NEAR(305, at.y, 1e-6);
  EXPECT_EQ(0, v.view.GesturePanMove(310, 309));  // 9 from the last applied point
  EXPECT_EQ(1, v.view.GesturePanMove(400, 250));
  ASSERT_EQ(1, v.view.DataToView(start, &at));
  EXPECT_NEAR(400, at.x, 1e-6);
  EXPECT_NEAR(250, at.y, 1e-6);
  EXPECT_EQ(1, v.view.DisplaySwitches().IndirectDraw);
  v.view.GesturePanEnd();
  EXPECT_EQ(0, v.view.DisplaySwitches().IndirectDraw);
}

TEST(MapViewGestures, ZoomChangesOfFivePercentOrLessWait) {
  AttachedView v;
  v.host.Paint();
  const double scale = v.view.GetScaleDenominator();
  _FPOINT start;
  ASSERT_EQ(1, v.view.ClientToData(250, 200, &start));
  v.view.GestureZoomBegin(250, 200, 1000);
  EXPECT_EQ(0, v.view.GestureZoomMove(1040));
  EXPECT_EQ(0, v.view.GestureZoomMove(0.5));  // a ratio of 0.0005 is ignored
  EXPECT_EQ(1, v.view.GestureZoomMove(1500));
  EXPECT_NEAR(scale / 1.5, v.view.GetScaleDenominator(), 0.01);
  _FPOINT at;
  ASSERT_EQ(1, v.view.DataToView(start, &at));
  EXPECT_NEAR(250, at.x, 1.5);
  EXPECT_NEAR(200, at.y, 1.5);
  EXPECT_EQ(0, v.view.GestureZoomMove(1520));  // 1.3 % from the current scale
  v.view.GestureZoomEnd();
  EXPECT_EQ(0, v.view.DisplaySwitches().IndirectDraw);
}

TEST(MapViewGestures, RotationsOfThreeDegreesOrLessWaitAndTheSwitchComesBack) {
  EXPECT_NEAR(10, MapCtrlView::GestureRotateDegrees(RotateArgument(10)), 1e-6);
  for (int switchBefore : {0, 1}) {
    AttachedView v;
    v.host.Paint();
    v.view.DisplaySwitches().IndirectDraw = switchBefore;
    v.view.SetRotation(5);
    v.host.Paint();
    v.view.GestureRotateBegin(RotateArgument(0));
    EXPECT_EQ(0, v.view.GestureRotateMove(RotateArgument(2.9)));
    EXPECT_DOUBLE_EQ(5, v.view.rotation);
    EXPECT_EQ(1, v.view.GestureRotateMove(RotateArgument(3.5)));
    EXPECT_NEAR(8.5, v.view.rotation, 1e-6);
    EXPECT_EQ(0, v.view.GestureRotateMove(RotateArgument(6)));
    EXPECT_EQ(1, v.view.GestureRotateMove(RotateArgument(7)));
    v.view.GestureRotateEnd(RotateArgument(7.5));
    EXPECT_NEAR(12.5, v.view.rotation, 1e-6);
    EXPECT_EQ(switchBefore, v.view.DisplaySwitches().IndirectDraw);
  }
}

}  // namespace
