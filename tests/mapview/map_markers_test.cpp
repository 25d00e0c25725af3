#include "mapview/map_markers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MapMarkerState, ShowStartsOnceAndHideStops) {
  MapMarkerState marker;
  const _FPOINT p(139.7, 35.6);
  EXPECT_EQ(marker.Show(&p, 12), MapMarkerTimerAction::kStart);
  EXPECT_EQ(marker.Count(), 10);
  const _FPOINT q(139.8, 35.7);
  EXPECT_EQ(marker.Show(&q, 30), MapMarkerTimerAction::kNone);  // running: only the point changes
  EXPECT_EQ(marker.Point().x, 139.8);
  EXPECT_EQ(marker.Range(), 30);
  EXPECT_EQ(marker.Show(nullptr, 0), MapMarkerTimerAction::kStop);
  EXPECT_EQ(marker.Count(), 0);
  EXPECT_EQ(marker.Show(&p, 12), MapMarkerTimerAction::kStart);
}

TEST(MapMarkerState, CounterRunsFromOneToMaxCount) {
  MapMarkerState marker;
  const _FPOINT p(0, 0);
  marker.Show(&p, 0);
  std::vector<int> counts;
  for (int i = 0; i < 14; ++i) counts.push_back(marker.Advance(12));
  EXPECT_EQ(counts, (std::vector<int>{11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

struct FrameCase {
  int count;
  double ringMm;
  int x, y;
  int core, ring, alpha;
  bool visible;
};

TEST(MapMarkerFrame, SizesAndAlphaFollowTheCounter) {
  const MapMarkerSettings settings;  // 2.5 mm core, 20 frames
  // At 96 DPI: core int(2.5 / 25.4 * 96) = 9; ring int(9 + R * f / 25.4 * 96).
  const FrameCase cases[] = {
      {20, 15, 100, 100, 9, 65, 1, true},    // f = 1: the full ring, nearly transparent
      {10, 15, 100, 100, 9, 37, 65, true},   // f = 0.5
      {1, 15, 100, 100, 9, 11, 122, true},   // f = 0.05
      {20, 0, 100, 100, 9, 9, 1, true},      // no range: the ring is the core
      {20, 15, -70, 100, 9, 65, 1, true},    // 70 pixels outside: within r + 5
      {20, 15, -71, 100, 9, 65, 1, false},   // 71 pixels outside
      {20, 15, 100, 269, 9, 65, 1, true},    // below a 200-pixel client by 69
      {20, 15, 100, 270, 9, 65, 1, false},
  };
  for (const FrameCase& c : cases) {
    const MapMarkerFrame f = MapMarkerComputeFrame(settings, c.count, c.ringMm, 96, c.x, c.y, 400, 200);
    EXPECT_EQ(f.coreRadius, c.core) << c.count;
    EXPECT_EQ(f.ringRadius, c.ring) << c.count << " " << c.ringMm;
    EXPECT_EQ(f.alpha, c.alpha) << c.count;
    EXPECT_EQ(f.visible, c.visible) << c.x << "," << c.y;
  }
}

TEST(MapMarkerFrame, RingOfThePositionMarkerIsTheRangeAtScaleUpToMaxSize) {
  const MapMarkerSettings settings;
  EXPECT_DOUBLE_EQ(MapPositionMarkerRingMm(settings, 10, 2500), 4);  // 10 m at 1:2500 is 4 mm
  EXPECT_DOUBLE_EQ(MapPositionMarkerRingMm(settings, 100, 2500), 15);
  EXPECT_DOUBLE_EQ(MapPositionMarkerRingMm(settings, 10, 0), 15);  // no scale yet: no division by zero
}

TEST(MapCenterMarker, PenAndArmScaleWithDpi) {
  EXPECT_EQ(MapCenterMarkerPenWidth(96), 3);
  EXPECT_EQ(MapCenterMarkerArm(96), 19);
  EXPECT_EQ(MapCenterMarkerPenWidth(144), 4);
  EXPECT_EQ(MapCenterMarkerArm(144), 29);  // 144 * 19 / 96 = 28 -> 2 * 14 + 1
  EXPECT_EQ(MapCenterMarkerArm(120), 23);  // 23 -> 2 * 11 + 1
}

TEST(MapCompass, PlacedFourPixelsInFromTheChosenCorner) {
  // 20 mm at 96 DPI is 75 pixels; a square symbol stays 75 x 75 unturned (box 76 x 76).
  struct Case {
    int position;
    int cx, cy;
  } cases[] = {{1, 42, 42}, {2, 358, 42}, {3, 358, 158}, {4, 42, 158}, {7, 42, 42}};
  for (const Case& c : cases) {
    const MapCompassPlacement p = MapCompassPlace(c.position, 20, 96, 10, 10, 0, 0, 0, 400, 200);
    EXPECT_EQ(p.width, 75);
    EXPECT_EQ(p.height, 75);
    EXPECT_EQ(p.boxWidth, 76);
    EXPECT_EQ(p.cx, c.cx) << c.position;
    EXPECT_EQ(p.cy, c.cy) << c.position;
  }
}

TEST(MapCompass, BoxGrowsWithTheRotation) {
  // Bottom right, turned 45 degrees: the 75 x 75 square needs a box of int(75 * sqrt 2 + 1) = 107.
  const MapCompassPlacement p = MapCompassPlace(3, 20, 96, 10, 10, 45, 0, 0, 400, 200);
  EXPECT_EQ(p.boxWidth, 107);
  EXPECT_EQ(p.boxHeight, 107);
  EXPECT_EQ(p.cx, 400 - 53 - 4);
  EXPECT_EQ(p.cy, 200 - 53 - 4);
  // A symbol twice as high as wide: H = int(W / w * h).
  const MapCompassPlacement tall = MapCompassPlace(1, 20, 96, 10, 20, 0, 0, 0, 400, 200);
  EXPECT_EQ(tall.height, 150);
  EXPECT_EQ(tall.cy, 75 + 4);
}

}  // namespace
