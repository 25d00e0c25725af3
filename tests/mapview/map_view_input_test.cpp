/*
 * Feeds mouse, wheel, timer and pen events to MapViewInput on a FakeMapViewPort and checks which
 * port calls follow, in which order, and whether the event counts as handled. A button event goes
 * to the tool if there is one; otherwise it may pick a point, start the drag tool or open a menu.
 * Moves arm the hover and leave reports, so a test must send a move before either of them has an
 * effect. Wheel turns are only collected, and the timer applies them later. Many tests clear the
 * log after the preparing calls, so that the comparison covers one event alone.
 */
#include "mapview/map_view_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map_view_fake_port.h"

namespace {

using Log = std::vector<std::string>;

// (300, 50) on the 400 x 200 client of a 400 x 200 area centred at (1000, 2000).
constexpr int kX = 300, kY = 50;
// The client centre is (200, 100), so x is 1000 + 100 and y, which runs up in the data, is 2000 +
// 50.
const char* const kData = "1100,2050";

struct LeftPressCase {
  const char* name;
  bool tool;
  unsigned flags;
  int zoomMode;
  int gesture;
  int lButtonFlag;
  bool pick;
  bool view;
  // The expected answer of OnLButtonDown: true when the press was used up by a pick or by the drag
  // tool.
  bool endsEarly;
  Log expected;
};

class LeftPress : public testing::TestWithParam<LeftPressCase> {};

// Without a tool the pick is asked first and the drag tool starts only if nothing was picked.
// Shift (4) skips the pick, and Ctrl (8) keeps the pick but prevents the drag tool. With a tool
// neither happens, and Ctrl turns the left press into a middle one. The button flag goes into the
// top hex digit of the pick flags: 3 added to the usual 4 gives 70000001.
TEST_P(LeftPress, RoutesToPickZoomToolOrTool) {
  const LeftPressCase& c = GetParam();
  FakeMapViewPort port;
  port.tool = c.tool;
  port.pickAnswer = c.pick;
  // Without a view the client point has no data point, so neither a tool nor the drag tool can be
  // called. The pick works on client pixels and is still asked.
  port.hasView = c.view;
  MapViewInput input(&port, {c.zoomMode, c.lButtonFlag, c.gesture});
  EXPECT_EQ(input.OnLButtonDown(c.flags, kX, kY), c.endsEarly);
  EXPECT_EQ(port.log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftPress,
    testing::Values(
        LeftPressCase{"EmptyMapStartsDragTool", false, 1, 1, 143, 0, false, true, true,
                      {"pick 40000001", std::string("zoom tool 3 ") + kData}},
        LeftPressCase{"ButtonFlagGoesIntoPickFlags", false, 1, 1, 143, 3, false, true, true,
                      {"pick 70000001", std::string("zoom tool 3 ") + kData}},
        LeftPressCase{"ShiftSkipsThePick", false, 5, 1, 143, 0, false, true, true,
                      {std::string("zoom tool 3 ") + kData}},
        LeftPressCase{"CtrlStartsNoDragTool", false, 9, 1, 143, 0, false, true, false, {"pick 40000009"}},
        LeftPressCase{"ZoomModeZeroWithoutMousePanStartsNothing", false, 1, 0, 0x0F, 0, false, true, false,
                      {"pick 40000001"}},
        LeftPressCase{"ZoomModeZeroWithMousePanDragsLive", false, 1, 0, 143, 0, false, true, true,
                      {"pick 40000001", std::string("zoom tool 5 ") + kData}},
        LeftPressCase{"OtherZoomModeDragsLive", false, 1, 2, 0, 0, false, true, true,
                      {"pick 40000001", std::string("zoom tool 5 ") + kData}},
        LeftPressCase{"PickedPointEndsTheHandling", false, 1, 1, 143, 0, true, true, true, {"pick 40000001"}},
        LeftPressCase{"ToolGetsLeftPress", true, 1, 1, 143, 0, false, true, false,
                      {std::string("tool LDown 1 ") + kData}},
        LeftPressCase{"CtrlReachesToolAsMiddlePress", true, 9, 1, 143, 0, false, true, false,
                      {std::string("tool MDown 9 ") + kData}},
        LeftPressCase{"AltFlagPassesThrough", true, 0x21, 1, 143, 0, false, true, false,
                      {std::string("tool LDown 33 ") + kData}},
        LeftPressCase{"NoViewNoToolCall", true, 1, 1, 143, 0, false, false, false, {}},
        LeftPressCase{"NoViewStartsNoDragTool", false, 1, 1, 143, 0, false, false, true, {"pick 40000001"}}),
    [](const testing::TestParamInfo<LeftPressCase>& info) { return std::string(info.param.name); });

struct ClickCase {
  const char* name;
  bool tool;
  bool painting;
  bool pick;
  unsigned flags;
  Log expected;
};

class DoubleClick : public testing::TestWithParam<ClickCase> {};

// A running paint is looked at first: it is aborted, and even a tool gets nothing of that click.
// Without a tool the pick is asked with 20000000 alone, so the key flags of 9 do not show in it.
TEST_P(DoubleClick, AbortsPaintPicksOrReachesTool) {
  const ClickCase& c = GetParam();
  FakeMapViewPort port;
  port.tool = c.tool;
  port.painting = c.painting;
  port.pickAnswer = c.pick;
  MapViewInput input(&port, {});
  input.OnLButtonDblClk(c.flags, kX, kY);
  EXPECT_EQ(port.log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoubleClick,
    testing::Values(ClickCase{"DuringPaintOnlyAborts", true, true, false, 1, {"abort"}},
                    ClickCase{"NoToolAsksPickWithItsFlagAlone", false, false, true, 9, {"pick 20000000"}},
                    ClickCase{"NoToolNothingPicked", false, false, false, 1, {"pick 20000000"}},
                    ClickCase{"ToolGetsDoubleClick", true, false, false, 1, {std::string("tool LDbl 1 ") + kData}},
                    ClickCase{"CtrlMakesMiddleDoubleClick", true, false, false, 9,
                              {std::string("tool MDbl 9 ") + kData}}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// A tool that closes on the press and gives it back (the chooser of
// overlapping points pressed away from its ring) leaves the press to the
// map: the drag tool starts there, and no point is picked.
TEST(MapViewInputButtons, APressGivenBackByAClosingToolStartsTheDragTool) {
  FakeMapViewPort port;
  port.tool = true;
  port.closesGivingBack = true;
  MapViewInput input(&port, {1, 0, 143});
  // The tool gets the press, closes and hands it back, all within this one call. The same press
  // then starts the drag tool at the same data point, and the missing "pick" entry shows that the
  // pick is skipped.
  EXPECT_TRUE(input.OnLButtonDown(1, kX, kY));
  EXPECT_EQ(port.log, (Log{std::string("tool LDown 1 ") + kData, std::string("zoom tool 3 ") + kData}));
  // A tool that stays takes the press alone.
  port.log.clear();
  // The first press cleared the fake's tool, so it has to be set again.
  port.tool = true;
  port.closesGivingBack = false;
  EXPECT_FALSE(input.OnLButtonDown(1, kX, kY));
  EXPECT_EQ(port.log, (Log{std::string("tool LDown 1 ") + kData}));
}

TEST(MapViewInputButtons, LeftReleaseAndMiddleButtonsReachTheTool) {
  FakeMapViewPort port;
  port.tool = true;
  MapViewInput input(&port, {});
  input.OnLButtonUp(0, kX, kY);
  // Ctrl counts on the release as well and makes it a middle one. If it did not, a tool that got a
  // middle press would see a left release.
  input.OnLButtonUp(8, kX, kY);
  input.OnMButton(MapToolButton::kMButtonDown, 0x10, kX, kY);
  input.OnRButtonDblClk(2, kX, kY);
  EXPECT_EQ(port.log, (Log{std::string("tool LUp 0 ") + kData, std::string("tool MUp 8 ") + kData,
                           std::string("tool MDown 16 ") + kData, std::string("tool RDbl 2 ") + kData}));
}

// One right click. The press can be left out, and heldMs is the time between press and release.
struct RightClickCase {
  const char* name;
  bool tool;
  bool press;
  unsigned pressFlags;
  unsigned releaseFlags;
  int64_t heldMs;
  bool menu;
};

class RightClick : public testing::TestWithParam<RightClickCase> {};

// The menu needs a press that was remembered, a release less than 2000 ms later, no Shift on the
// release and no tool. The press flags of 10 contain Ctrl (8), which keeps the press time from
// being remembered, so even a release after 10 ms opens nothing.
TEST_P(RightClick, QuickClickWithoutToolOpensGpsLogMenu) {
  const RightClickCase& c = GetParam();
  FakeMapViewPort port;
  port.tool = c.tool;
  MapViewInput input(&port, {});
  if (c.press) input.OnRButtonDown(c.pressFlags, kX, kY);
  port.now += c.heldMs;
  EXPECT_EQ(input.OnRButtonUp(c.releaseFlags, kX, kY), c.menu);
  // The message to the parent carries the client position of the release, not the data point.
  EXPECT_EQ(port.Logged("post parent 1439 300 50"), c.menu);
  EXPECT_EQ(port.Logged("tool RUp"), c.tool);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RightClick,
    testing::Values(RightClickCase{"Quick", false, true, 2, 0, 1999, true},
                    RightClickCase{"TwoSecondsIsTooSlow", false, true, 2, 0, 2000, false},
                    RightClickCase{"CtrlOnPressKeepsNoPressTime", false, true, 10, 0, 10, false},
                    RightClickCase{"ShiftOnRelease", false, true, 2, 4, 10, false},
                    RightClickCase{"ReleaseWithoutPress", false, false, 0, 0, 0, false},
                    RightClickCase{"ToolTakesTheClick", true, true, 2, 0, 10, false}),
    [](const testing::TestParamInfo<RightClickCase>& info) { return std::string(info.param.name); });

TEST(MapViewInputMove, RepeatedPointIsIgnoredEntirely) {
  FakeMapViewPort port;
  MapViewInput input(&port, {});
  EXPECT_TRUE(input.OnMouseMove(0, 100, 50));
  // The first move leaves entries of its own; without this the empty log below would prove
  // nothing.
  port.log.clear();
  EXPECT_FALSE(input.OnMouseMove(0, 100, 50));
  EXPECT_TRUE(port.log.empty());
}

TEST(MapViewInputMove, OnlyMovesOverThirtyTwoPixelsHideTheTipAndTakeTheLastPoint) {
  FakeMapViewPort port;
  MapViewInput input(&port, {});
  input.OnMouseMove(0, 100, 50);
  // The full order of a plain move without a tool: the tip goes, the pick chooses the cursor, the
  // view takes the focus, and the readout comes last.
  EXPECT_EQ(port.log, (Log{"hide tip", "pick C0000000", "arrow", "focus", "readout 0"}));
  int x = 0, y = 0;
  input.LastMouse(&x, &y);
  // One number checks both coordinates: 100 * 1000 + 50.
  EXPECT_EQ(x * 1000 + y, 100050);
  port.log.clear();
  // The distance is the sum of both axes, 16 + 16 = 32; the straight line would be under 23. The
  // last point stays at (100, 50), so the next move is again measured from there and not from
  // (116, 66). Small moves therefore add up until they pass the limit.
  input.OnMouseMove(0, 116, 66);  // 32 pixels: the tip stays
  EXPECT_FALSE(port.Logged("hide tip"));
  input.LastMouse(&x, &y);
  EXPECT_EQ(x * 1000 + y, 100050);
  input.OnMouseMove(0, 117, 66);  // 33 pixels from (100, 50)
  EXPECT_TRUE(port.Logged("hide tip"));
  input.LastMouse(&x, &y);
  EXPECT_EQ(x * 1000 + y, 117066);
}

TEST(MapViewInputMove, TipUnderThePointerStaysButLastPointMoves) {
  FakeMapViewPort port;
  // The tip must be both visible and under the pointer to stay.
  port.tipVisible = port.tipContains = true;
  MapViewInput input(&port, {});
  input.OnMouseMove(0, 100, 50);
  EXPECT_FALSE(port.Logged("hide tip"));
  int x = 0, y = 0;
  input.LastMouse(&x, &y);
  EXPECT_EQ(x, 100);
}

TEST(MapViewInputMove, PickAnswerChoosesTheCursorOnlyWithoutToolOrButton) {
  FakeMapViewPort port;
  port.pickAnswer = true;
  MapViewInput input(&port, {});
  // Shift goes into the pick flags but does not stop the pick, unlike on a left press.
  input.OnMouseMove(0x4, 100, 50);
  EXPECT_TRUE(port.Logged("pick C0000004"));
  EXPECT_TRUE(port.Logged("cross"));
  port.log.clear();
  // With a button held the user is dragging, so the pick is not asked.
  input.OnMouseMove(kMapKeyLeft, 150, 50);
  EXPECT_FALSE(port.Logged("pick"));
  port.tool = true;
  port.log.clear();
  input.OnMouseMove(kMapKeyLeft, kX, kY);
  EXPECT_FALSE(port.Logged("pick"));
  EXPECT_TRUE(port.Logged(std::string("tool move 1 ") + kData));
}

TEST(MapViewInputMove, WithoutViewNoReadoutAndNoToolCall) {
  FakeMapViewPort port;
  // Readout and tool both need the data point and are left out without a view, but the focus is
  // still taken.
  port.hasView = false;
  port.tool = true;
  MapViewInput input(&port, {});
  input.OnMouseMove(0, kX, kY);
  EXPECT_FALSE(port.Logged("readout"));
  EXPECT_FALSE(port.Logged("tool"));
  EXPECT_TRUE(port.Logged("focus"));
}

TEST(MapViewInputHover, ReportedOnceForEachMoveWithoutButtons) {
  FakeMapViewPort port;
  MapViewInput input(&port, {});
  input.OnMouseHover(0, kX, kY);
  EXPECT_TRUE(port.log.empty());  // no move asked for it
  // A move with a button held does not ask for a hover.
  input.OnMouseMove(kMapKeyLeft, kX, kY);
  EXPECT_FALSE(input.HoverTracking());
  // This move asks for the hover, and the hover that follows uses the request up.
  input.OnMouseMove(0, kX + 1, kY);
  port.log.clear();
  input.OnMouseHover(0, kX, kY);
  EXPECT_EQ(port.log, (Log{"readout 1", "offer tip"}));
  port.log.clear();
  // Asks for a hover again, so that only the repeated hover point can be the reason for the empty
  // log below.
  input.OnMouseMove(0, kX + 2, kY);
  port.log.clear();
  input.OnMouseHover(0, kX, kY);  // the same point as the last hover
  EXPECT_TRUE(port.log.empty());
}

TEST(MapViewInputHover, ToolRefusingTipsGetsTheHoverOnly) {
  FakeMapViewPort port;
  port.tool = true;
  port.allowsTip = false;
  MapViewInput input(&port, {});
  input.OnMouseMove(0, 10, 10);
  port.log.clear();
  input.OnMouseHover(0, kX, kY);
  EXPECT_EQ(port.log, (Log{"readout 1", "tool hover"}));
  // The tool now allows a tip, but one is already showing, so none is offered a second time.
  port.allowsTip = true;
  port.tipVisible = true;
  input.OnMouseMove(0, 20, 10);
  port.log.clear();
  // Another point than the last hover, which would otherwise be ignored as a repeat.
  input.OnMouseHover(0, kX + 5, kY);
  EXPECT_EQ(port.log, (Log{"readout 1", "tool hover"}));
}

TEST(MapViewInputLeave, ForgetsThePointsUnlessThePointerIsOverTheTip) {
  FakeMapViewPort port;
  port.tool = true;
  MapViewInput input(&port, {});
  input.OnMouseMove(0, 100, 50);
  port.tipVisible = port.tipContains = true;
  port.log.clear();
  // The tip lies over the map, so a pointer that moves onto it leaves the window without leaving
  // the map. The tool is not told, and the last point is kept.
  input.OnMouseLeave();
  EXPECT_TRUE(port.log.empty());
  int x = 0, y = 0;
  input.LastMouse(&x, &y);
  EXPECT_EQ(x, 100);

  input.OnMouseMove(0, 150, 50);
  port.tipVisible = port.tipContains = false;
  port.log.clear();
  input.OnMouseLeave();
  EXPECT_EQ(port.log, (Log{"tool leave", "hide tip"}));
  input.LastMouse(&x, &y);
  // Both coordinates are -1, the mark for no point: -1 * 10 - 1 = -11.
  EXPECT_EQ(x * 10 + y, -11);
  input.LastHover(&x, &y);
  EXPECT_EQ(x * 10 + y, -11);
  port.log.clear();
  input.OnMouseLeave();  // one leave for each move that asked for it
  EXPECT_TRUE(port.log.empty());
}

// Each counted turn starts timer 102 anew with 200 ms, so the zoom comes once, after the wheel has
// rested that long, and not once for each turn.
TEST(MapViewInputWheel, CountedTurnRestartsTheCollectingTimer) {
  FakeMapViewPort port;
  MapViewInput input(&port, {});
  EXPECT_TRUE(input.OnMouseWheel(4, 120, 0, 0));
  EXPECT_TRUE(input.OnMouseWheel(4, 120, 0, 0));
  EXPECT_EQ(port.log, (Log{"accumulate 120 4", "start timer 102 200", "accumulate 120 4", "start timer 102 200"}));
}

TEST(MapViewInputWheel, TurnNotCountedIsStillHandledButStartsNoTimer) {
  FakeMapViewPort port;
  port.countWheel = false;
  MapViewInput input(&port, {});
  // The turn counts as handled even when the port refuses it, but no timer runs, as there is
  // nothing to apply.
  EXPECT_TRUE(input.OnMouseWheel(0, -120, 0, 0));
  EXPECT_EQ(port.log, (Log{"accumulate -120 0"}));
}

TEST(MapViewInputWheel, OutsideTheWindowIsNotHandled) {
  FakeMapViewPort port;
  port.inWindow = false;
  MapViewInput input(&port, {});
  // The window is checked first, so a turn outside it is not even offered for counting.
  EXPECT_FALSE(input.OnMouseWheel(0, 120, 5000, 5000));
  EXPECT_TRUE(port.log.empty());
}

TEST(MapViewInputWheel, TimerAppliesTheTurnsWithTheLastTurnsFlags) {
  FakeMapViewPort port;
  port.tool = true;
  MapViewInput input(&port, {});
  input.OnMouseWheel(8, 120, 0, 0);
  port.log.clear();
  // The tool sees the timer first. Then the timer is stopped before the zoom, so that it fires
  // once for a series of turns. The 8 comes from the flags the port kept when it counted the turn.
  EXPECT_TRUE(input.OnTimer(kMapTimerWheel));
  EXPECT_EQ(port.log, (Log{"tool timer 102", "stop timer 102", "wheel zoom 8"}));
}

TEST(MapViewInputWheel, TimerWithoutProjectIsLeftToTheSystem) {
  FakeMapViewPort port;
  port.hasProject = false;
  port.tool = true;
  MapViewInput input(&port, {});
  // Without a project there is nothing to zoom: the tool still gets the timer, but it is neither
  // stopped nor reported as handled.
  EXPECT_FALSE(input.OnTimer(kMapTimerWheel));
  EXPECT_EQ(port.log, (Log{"tool timer 102"}));
}

TEST(MapViewInputWheel, WheelZoomMessageCarriesItsOwnFlags) {
  FakeMapViewPort port;
  MapViewInput input(&port, {});
  // No turn was counted here and the port's own wheel flags are 0, so the 4 can only come from the
  // message.
  input.OnWheelZoom(4);
  EXPECT_EQ(port.log, (Log{"wheel zoom 4"}));
  port.hasProject = false;
  input.OnWheelZoom(4);
  EXPECT_EQ(port.log.size(), 1u);
}

// A marker timer answers false even though its frame was run, so the handling goes on after it.
// Timer 7 belongs to no marker and reaches the tool alone.
TEST(MapViewInputTimer, MarkerTimersRunTheirFrameThenTheTool) {
  FakeMapViewPort port;
  port.tool = true;
  MapViewInput input(&port, {});
  EXPECT_FALSE(input.OnTimer(kMapTimerPositionMarker));
  EXPECT_FALSE(input.OnTimer(kMapTimerTargetMarker));
  EXPECT_FALSE(input.OnTimer(7));
  EXPECT_EQ(port.log, (Log{"marker 110", "tool timer 110", "marker 111", "tool timer 111", "tool timer 7"}));
}

TEST(MapViewInputPen, RightPressReachesTheToolWithFlagTwo) {
  FakeMapViewPort port;
  port.tool = true;
  MapViewInput input(&port, {});
  // A value of 1 is passed over without any call; 2 makes the press, and the tool receives that 2
  // as its flags.
  input.OnPenRightPress(1, kX, kY);
  EXPECT_TRUE(port.log.empty());
  input.OnPenRightPress(2, kX, kY);
  EXPECT_EQ(port.log, (Log{std::string("tool RDown 2 ") + kData}));
}

}  // namespace
