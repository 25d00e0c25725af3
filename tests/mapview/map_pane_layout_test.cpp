/*
 * Checks the arithmetic that places the map pane's bars and views against rectangles worked out by
 * hand. Each layout comes from one call on plain numbers and button lists, with no window
 * involved, so the expected figures show the margins directly: 1 above the top bar, 2 at the right
 * edge and 6 between neighbours.
 */
#include "mapview/map_pane_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(MapPaneLayout, ButtonSizeFollowsTheScreenDpi) {
  EXPECT_EQ(ScaleButtonSize(60, 144), 90);
  EXPECT_EQ(ScaleButtonSize(40, 144), 60);
  EXPECT_EQ(ScaleButtonSize(60, 96), 60);
  // 45 x 120 / 96 = 56.25, cut to 56.
  EXPECT_EQ(ScaleButtonSize(45, 120), 56);  // integer arithmetic
}

TEST(MapPaneLayout, BarsRunFromTheRightEdgeWithSeparatorsAnEighthWide) {
  // 105 was "@None": it is missing from the bar and takes no room.
  const std::vector<MapBarButton> top{{101, false}, {102, true}, {103, false}, {106, false}};
  const std::vector<MapBarButton> bottom{{201, false}};
  const MapPaneLayout layout = LayoutMapPane(800, 600, 60, 40, top, bottom, 0);
  ASSERT_EQ(layout.buttons.size(), 5u);
  EXPECT_EQ(layout.buttons[0], (MapPaneRect{738, 1, 60, 40}));  // 101 rightmost
  EXPECT_EQ(layout.buttons[1], (MapPaneRect{725, 1, 7, 40}));   // separator: 60 / 8
  // A left edge is the previous one less the button's own width and the gap: 725 - 60 - 6 = 659.
  EXPECT_EQ(layout.buttons[2], (MapPaneRect{659, 1, 60, 40}));
  EXPECT_EQ(layout.buttons[3], (MapPaneRect{593, 1, 60, 40}));
  EXPECT_EQ(layout.order[3].id, 106);
  EXPECT_EQ(layout.buttons[4], (MapPaneRect{738, 558, 60, 40}));  // bottom - h - 2
  // From 2 below the top bar (1 + 40 + 2 = 43) to 2 above the bottom one (558 - 2 = 556): 513
  // high.
  EXPECT_EQ(layout.mapArea, (MapPaneRect{0, 43, 800, 513}));
  EXPECT_EQ(layout.mainView, layout.mapArea);
  EXPECT_FALSE(layout.secondShown);
  EXPECT_FALSE(layout.bordered);
}

TEST(MapPaneLayout, SecondViewBesideOrBelow) {
  const MapPaneLayout right = LayoutMapPane(801, 600, 60, 40, {}, {}, 1);
  EXPECT_TRUE(right.secondShown);
  EXPECT_TRUE(right.bordered);
  EXPECT_EQ(right.mainView, (MapPaneRect{0, 43, 400, 513}));
  // The odd pixel goes to the second view: 801 halves to 400 and leaves 401.
  EXPECT_EQ(right.secondView, (MapPaneRect{400, 43, 401, 513}));

  // Empty bars still keep their room: 601 - 87 = 514 for the map, two halves of 257.
  const MapPaneLayout below = LayoutMapPane(800, 601, 60, 40, {}, {}, 2);
  EXPECT_TRUE(below.secondShown);
  EXPECT_EQ(below.mainView, (MapPaneRect{0, 43, 800, 257}));
  EXPECT_EQ(below.secondView, (MapPaneRect{0, 300, 800, 257}));

  for (int other : {0, 3, -1}) EXPECT_FALSE(LayoutMapPane(800, 600, 60, 40, {}, {}, other).secondShown);
}

TEST(MapPaneLayout, EmptyClientAreaPlacesNothing) {
  const MapPaneLayout layout = LayoutMapPane(0, 600, 60, 40, {{101, false}}, {}, 1);
  EXPECT_TRUE(layout.buttons.empty());
  EXPECT_FALSE(layout.secondShown);
}

}  // namespace
