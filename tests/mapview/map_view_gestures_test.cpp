/*
 * Drives MapViewGestures through its phases on a FakeMapViewPort and compares the port's log, and
 * mostly also the answers, with what is expected. An answer of true means the view took the
 * gesture; false leaves it to the system. Each test builds the gestures with a zoom mode, a button
 * flag and the gesture bits, then sends begin, move and end in order, since a gesture that has
 * begun is remembered and shuts out the others. The table suites cover the bits, the choice a
 * pinch makes and the pan that acts as the left button; the single tests cover the rules between
 * gestures.
 */
#include "mapview/map_view_gestures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map_view_fake_port.h"

namespace {

using Log = std::vector<std::string>;
using Phase = MapGesturePhase;

// Runs one gesture of each kind through begin, move and end.
Log RunAll(FakeMapViewPort& port, MapViewGestures& gestures, std::vector<bool>* taken) {
  // The elements of a braced list are evaluated from left to right, so the calls run in the order
  // written and the log can be compared as one sequence.
  const bool results[] = {
      gestures.Zoom(Phase::kBegin, 300, 50, 100), gestures.Zoom(Phase::kMove, 300, 50, 200),
      gestures.Zoom(Phase::kEnd, 300, 50, 200),   gestures.Pan(Phase::kBegin, 300, 50),
      gestures.Pan(Phase::kMove, 200, 100),       gestures.Pan(Phase::kEnd, 200, 100),
      gestures.Rotate(Phase::kBegin, 0),          gestures.Rotate(Phase::kMove, 10),
      gestures.Rotate(Phase::kEnd, 12),           gestures.Tap(Phase::kBegin, 30, 40)};
  taken->assign(std::begin(results), std::end(results));
  return port.log;
}

// One row for a setting of the bits. The ten values of taken follow the calls of RunAll: three for
// zoom, three for pan, three for rotate and one for the tap.
struct BitsCase {
  const char* name;
  int bits;
  Log expected;
  std::vector<bool> taken;
};

class GestureBits : public testing::TestWithParam<BitsCase> {};

// In the case with 143 all three pan calls are taken although only the first leaves an entry: the
// fake's StartZoomTool does not set a tool, so move and end have none to reach.
TEST_P(GestureBits, SettingChoosesWhatTheViewTakes) {
  const BitsCase& c = GetParam();
  FakeMapViewPort port;
  MapViewGestures gestures(&port, {1, 0, c.bits});
  std::vector<bool> taken;
  EXPECT_EQ(RunAll(port, gestures, &taken), c.expected);
  EXPECT_EQ(taken, c.taken);
}

const Log kZoom = {"zoom begin 300,50 100", "zoom move 200", "zoom end"};
const Log kPan = {"pan begin 300,50", "pan move 200,100", "pan end"};
const Log kRotate = {"rotate begin 0", "rotate move 10", "rotate end 12"};

Log Join(std::initializer_list<Log> parts) {
  Log all;
  for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GestureBits,
    testing::Values(
        BitsCase{"NoneLeavesAllToTheSystem", 0, {}, std::vector<bool>(10, false)},
        BitsCase{"ZoomOnly", kMapGestureZoom, kZoom, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        BitsCase{"PanOnly", kMapGesturePan, kPan, {0, 0, 0, 1, 1, 1, 0, 0, 0, 0}},
        BitsCase{"RotateOnly", kMapGestureRotate, kRotate, {0, 0, 0, 0, 0, 0, 1, 1, 1, 0}},
        BitsCase{"TapOnly", kMapGestureTap, {"move cursor 30,40"}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        BitsCase{"ZoomPanRotateTap", 0x0F, Join({kZoom, kPan, kRotate, {"move cursor 30,40"}}),
                 std::vector<bool>(10, true)},
        // The default 143: the pan drives the drag tool instead of moving the view itself.
        BitsCase{"DefaultPansAsMouse", 143, Join({kZoom, {"zoom tool 3 1100,2050"}, kRotate, {"move cursor 30,40"}}),
                 std::vector<bool>(10, true)}),
    [](const testing::TestParamInfo<BitsCase>& info) { return std::string(info.param.name); });

// One pinch, given as its moves; scale and degrees are both counted from the begin.
struct PinchCase {
  const char* name;
  int bits;
  std::vector<std::pair<double, double>> moves;  // scale, degrees
  Log expected;
};

class PinchChoice : public testing::TestWithParam<PinchCase> {};

// Scales of 1.04 and 0.96 and a turn of -3 degrees choose nothing, while 1.2 starts a zoom and 4
// degrees a rotation. The choice then holds to the end: a later turn of 20 degrees adds no
// rotation to a zoom. A kind switched off cannot be chosen, so a scale of 1.5 is passed over until
// the turn reaches 5 degrees.
TEST_P(PinchChoice, FirstThresholdPassedDecidesZoomOrRotation) {
  const PinchCase& c = GetParam();
  FakeMapViewPort port;
  MapViewGestures gestures(&port, {1, 0, c.bits});
  gestures.Pinch(Phase::kBegin, 200, 150, 1, 0);
  // The moves come from another point than the begin, so "zoom begin 200,150" in the log shows
  // that the zoom keeps the point where the pinch began.
  for (const auto& [scale, degrees] : c.moves) gestures.Pinch(Phase::kMove, 210, 160, scale, degrees);
  const auto& [scale, degrees] = c.moves.back();
  // The end repeats the last move, which is where "rotate end 10" gets its angle.
  gestures.Pinch(Phase::kEnd, 210, 160, scale, degrees);
  EXPECT_EQ(port.log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PinchChoice,
    testing::Values(
        PinchCase{"SmallChangesChooseNothing", 0x0F, {{1.04, 2}, {0.96, -3}}, {}},
        PinchCase{"ScaleFirstZooms", 0x0F, {{1.02, 1}, {1.2, 2}, {1.5, 20}},
                  {"zoom begin 200,150 1", "zoom move 1.2", "zoom move 1.5", "zoom end"}},
        PinchCase{"TurnFirstRotates", 0x0F, {{1.02, 4}, {1.6, 10}},
                  {"rotate begin 0", "rotate move 4", "rotate move 10", "rotate end 10"}},
        PinchCase{"ZoomSwitchedOffRotatesOnly", kMapGestureRotate, {{1.5, 1}, {1.6, 5}},
                  {"rotate begin 0", "rotate move 5", "rotate end 5"}},
        PinchCase{"RotateSwitchedOffZoomsOnly", kMapGestureZoom, {{1.01, 30}, {0.5, 30}},
                  {"zoom begin 200,150 1", "zoom move 0.5", "zoom end"}}),
    [](const testing::TestParamInfo<PinchCase>& info) { return std::string(info.param.name); });

TEST(MapViewGestures, OneViewGestureAtATime) {
  FakeMapViewPort port;
  MapViewGestures gestures(&port, {1, 0, 0x0F});
  EXPECT_TRUE(gestures.Zoom(Phase::kBegin, 10, 10, 1));
  // Refused while the zoom runs. The pan's later move is refused too, because it never began, and
  // none of this reaches the port. Only the end of the zoom lets a pan begin.
  EXPECT_FALSE(gestures.Pan(Phase::kBegin, 10, 10));
  EXPECT_FALSE(gestures.Rotate(Phase::kBegin, 0));
  EXPECT_FALSE(gestures.Pan(Phase::kMove, 50, 50));
  EXPECT_TRUE(gestures.Zoom(Phase::kEnd, 10, 10, 1));
  EXPECT_TRUE(gestures.Pan(Phase::kBegin, 10, 10));
  EXPECT_EQ(port.log, (Log{"zoom begin 10,10 1", "zoom end", "pan begin 10,10"}));
}

TEST(MapViewGestures, PanStepTooSmallGoesToTheSystem) {
  FakeMapViewPort port;
  // The port says the step moved nothing, and that answer must come back from Pan unchanged.
  port.panApplies = false;
  MapViewGestures gestures(&port, {1, 0, kMapGesturePan});
  gestures.Pan(Phase::kBegin, 10, 10);
  EXPECT_FALSE(gestures.Pan(Phase::kMove, 12, 12));
}

TEST(MapViewGestures, MovesWithoutBeginChangeNothing) {
  FakeMapViewPort port;
  MapViewGestures gestures(&port, {1, 0, 0x0F});
  gestures.Zoom(Phase::kMove, 1, 1, 2);
  gestures.Pan(Phase::kMove, 50, 50);
  gestures.Rotate(Phase::kEnd, 40);
  EXPECT_TRUE(port.log.empty());
}

struct MousePanCase {
  const char* name;
  bool tool;
  int zoomMode;
  bool idle;
  bool overview;
  Log expected;
};

class MousePan : public testing::TestWithParam<MousePanCase> {};

// With a tool, the begin is a left press and the move a tool move. The end is a release if the
// tool is idle, but a second press if it is busy. Without a tool, zoom mode 1 starts the zoom tool
// in mode 3 and zoom mode 0 in mode 5. Over the overview map nothing reaches the port.
TEST_P(MousePan, ActsAsTheLeftButton) {
  const MousePanCase& c = GetParam();
  FakeMapViewPort port;
  port.tool = c.tool;
  port.idle = c.idle;
  port.overview = c.overview;
  // Both pan bits are set, and the one for the mouse wins: no "pan begin" is expected in any case.
  MapViewGestures gestures(&port, {c.zoomMode, 0, kMapGesturePanAsMouse | kMapGesturePan});
  gestures.Pan(Phase::kBegin, 300, 50);
  gestures.Pan(Phase::kMove, 200, 100);
  gestures.Pan(Phase::kEnd, 200, 100);
  EXPECT_EQ(port.log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MousePan,
    testing::Values(MousePanCase{"NoToolStartsDragTool", false, 1, false, false, {"zoom tool 3 1100,2050"}},
                    MousePanCase{"ZoomModeZeroStillDrags", false, 0, false, false, {"zoom tool 5 1100,2050"}},
                    MousePanCase{"ToolIdleAtEndGetsRelease", true, 1, true, false,
                                 {"tool LDown 1 1100,2050", "tool move 1 1000,2000", "tool LUp 1 1000,2000"}},
                    MousePanCase{"ToolBusyAtEndGetsPress", true, 1, false, false,
                                 {"tool LDown 1 1100,2050", "tool move 1 1000,2000", "tool LDown 1 1000,2000"}},
                    MousePanCase{"OverOverviewMapLeftToSystem", true, 1, true, true, {}}),
    [](const testing::TestParamInfo<MousePanCase>& info) { return std::string(info.param.name); });

TEST(MapViewGestures, TapMovesTheCursorAndPostsARightPressForTheTool) {
  FakeMapViewPort port;
  MapViewGestures gestures(&port, {1, 0, kMapGestureTap});
  EXPECT_TRUE(gestures.Tap(Phase::kBegin, 30, 40));
  EXPECT_EQ(port.log, (Log{"move cursor 30,40"}));
  port.tool = true;
  port.log.clear();
  // The press was due at the begin, so the end of a tap does nothing even with a tool.
  gestures.Tap(Phase::kEnd, 30, 40);
  EXPECT_TRUE(port.log.empty());
  gestures.Tap(Phase::kBegin, 30, 40);
  // The position is packed with y in the upper 16 bits and x in the lower: 40 * 65536 + 30 =
  // 2621470.
  EXPECT_EQ(port.log, (Log{"move cursor 30,40", "post self 1115 2 " + std::to_string((40 << 16) | 30)}));
}

}  // namespace
