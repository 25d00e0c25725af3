// Pop-up placement beside a point: right and up when it fits, flipped up,
// left or both otherwise, flipped places kept off the left and top edges.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/qy_popup_place.h"

namespace {

const std::vector<RECT> kMonitors = {RECT{0, 0, 1000, 800}, RECT{1000, 0, 1600, 600}};
const RECT kSize{0, 0, 100, 50};
const POINT kOffset{8, 8};

struct PlaceCase {
  POINT point;
  int flags;
  POINT expected;
};

TEST(PopupPlace, RulesOfTheFourCornersOnTheMonitorOfThePoint) {
  const PlaceCase cases[] = {
      {{100, 100}, 1, {108, 92}},    // fits: right and up by the offset
      {{100, 780}, 1, {100, 722}},   // too low: flipped up
      {{950, 100}, 1, {842, 100}},   // too far right: flipped left
      {{950, 780}, 1, {842, 722}},   // both
      {{900, 100}, 1, {792, 42}},    // ending exactly on the right edge flips both ways
      {{10, 790}, 1, {10, 732}},
      {{1550, 590}, 1, {1442, 532}}, // the second monitor's own edges
      {{1550, 10}, 1, {1442, 10}},
      {{1020, 590}, 1, {1020, 532}},
  };
  for (const PlaceCase& c : cases) {
    const POINT place = QyPlacePopupRectOn(kMonitors, c.point, kSize, &kOffset, c.flags);
    EXPECT_EQ(place.x, c.expected.x) << c.point.x << "," << c.point.y;
    EXPECT_EQ(place.y, c.expected.y) << c.point.x << "," << c.point.y;
  }
}

TEST(PopupPlace, FlippedPlacesStayOffTheLeftAndTopEdges) {
  const RECT tall{0, 0, 300, 900};
  const POINT up = QyPlacePopupRectOn(kMonitors, POINT{1100, 100}, tall, &kOffset, 1);
  EXPECT_EQ(up.x, 1100);
  EXPECT_EQ(up.y, 0);  // 100 - 900 - 8, raised to the top
  const RECT wide{0, 0, 550, 50};
  const POINT left = QyPlacePopupRectOn(kMonitors, POINT{1500, 100}, wide, &kOffset, 1);
  EXPECT_EQ(left.x, 1000);  // 1500 - 550 - 8 = 942, raised to the monitor's left
  EXPECT_EQ(left.y, 100);
  // Flag 2 rejects that monitor; on the virtual screen the place stands.
  const POINT rejected = QyPlacePopupRectOn(kMonitors, POINT{1500, 100}, wide, &kOffset, 2);
  EXPECT_EQ(rejected.x, 942);
  EXPECT_EQ(rejected.y, 100);
}

TEST(PopupPlace, PointsOnNoMonitorUseTheVirtualScreen) {
  // (1550, 780) lies below the second monitor: on the virtual screen it
  // flips both ways.
  const POINT place = QyPlacePopupRectOn(kMonitors, POINT{1550, 780}, kSize, nullptr, 1);
  EXPECT_EQ(place.x, 1450);
  EXPECT_EQ(place.y, 730);
  const RECT all = QyVirtualScreenOf(kMonitors);
  EXPECT_EQ(all.right, 1600);
  EXPECT_EQ(all.bottom, 800);
}

}  // namespace
