// The dialog rules without a window: restoring a remembered place on the
// monitors, the minimum size, font heights, the scroll-bar test and anchors.
#include <gtest/gtest.h>

#include <vector>

#include "ui/qy_dialog_placement.h"

namespace {

// Side by side, the second one lower in height. Right and bottom edges are exclusive, so x = 1920
// belongs to the second monitor.
const std::vector<RECT> kTwoMonitors = {RECT{0, 0, 1920, 1080}, RECT{1920, 0, 3200, 1024}};
const RECT kWindow{100, 100, 500, 400};  // 400 x 300

// One stored place and the outcome expected for it. mainMonitor is an index into kTwoMonitors, or
// -1 for none; rect counts only when restored is true.
struct RestoreCase {
  const char* name;
  int mode;
  QyStoredPlacement stored;
  int mainMonitor;
  bool restored;
  RECT rect;
  bool maximize;
};

class RestoreRules : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreRules, StoredPlaceIsRestoredOnlyWhenItFits) {
  const RestoreCase& c = GetParam();
  const QyPlacementRestore result = QyRestorePlacement(c.mode, c.stored, kWindow, kTwoMonitors, c.mainMonitor);
  EXPECT_EQ(result.restored, c.restored) << c.name;
  // Checked for refused places too, because a stored zoom can ask for maximising without a usable
  // position.
  EXPECT_EQ(result.maximize, c.maximize) << c.name;
  if (c.restored) {
    EXPECT_EQ(result.rect.left, c.rect.left) << c.name;
    EXPECT_EQ(result.rect.top, c.rect.top) << c.name;
    EXPECT_EQ(result.rect.right, c.rect.right) << c.name;
    EXPECT_EQ(result.rect.bottom, c.rect.bottom) << c.name;
  }
}

// Builds a stored place; -1 in x and y stands for nothing stored, and the size, zoom and position
// mode may be left out.
QyStoredPlacement At(int x, int y, int w = -1, int h = -1, int zoom = 0, int posMode = 0) {
  QyStoredPlacement stored;
  stored.xPos = x;
  stored.yPos = y;
  stored.xSize = w;
  stored.ySize = h;
  stored.zoom = zoom;
  stored.dlgPosMode = posMode;
  return stored;
}

// Mode 1 adds the current 400 x 300 to the stored corner: (10, 20) gives right 410 and bottom 320,
// and the stored 900 x 900 is ignored. At x = 1600 the right edge would be 2000, beyond 1920, so
// the place is refused. Mode 2 takes the stored size and tests the corner plus half the current
// window: 1700 + 200 = 1900 is still on the first monitor, 1888 + 200 = 2088 is not. Its width may
// reach 1920 + 32 = 1952, and its top must lie below the monitor's top.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreRules,
    ::testing::Values(
        RestoreCase{"mode 0 never restores", 0, At(10, 10), -1, false, {}, false},
        RestoreCase{"negative mode never restores", -1, At(10, 10), -1, false, {}, false},
        RestoreCase{"mode 1 keeps the size", 1, At(10, 20, 900, 900), -1, true, {10, 20, 410, 320}, false},
        RestoreCase{"mode 1 top equal to the monitor top", 1, At(10, 0), -1, true, {10, 0, 410, 300}, false},
        RestoreCase{"mode 2 top equal to the monitor top", 2, At(10, 0, 600, 500), -1, false, {}, false},
        RestoreCase{"mode 2 with size", 2, At(10, 1, 600, 500), -1, true, {10, 1, 610, 501}, false},
        RestoreCase{"nothing stored", 1, At(-1, -1), -1, false, {}, false},
        RestoreCase{"mode 1 must lie wholly inside", 1, At(1600, 100), -1, false, {}, false},
        RestoreCase{"mode 2 may reach beyond the monitor", 2, At(1500, 100, 800, 400), -1, true,
                    {1500, 100, 2300, 500}, false},
        RestoreCase{"mode 2 with the corner 32 pixels from the edge", 2, At(1700, 100, 300, 300), -1, true,
                    {1700, 100, 2000, 400}, false},
        // The reference point is the stored corner plus half the current
        // window: here it lies on the second monitor, left of the corner.
        RestoreCase{"reference point on the next monitor", 2, At(1888, 100, 300, 300), -1, false, {}, false},
        RestoreCase{"mode 2 size at most monitor plus 32", 2, At(0, 1, 1953, 500), -1, false, {}, false},
        RestoreCase{"mode 2 size of monitor plus 32", 2, At(0, 1, 1952, 500), -1, true, {0, 1, 1952, 501}, false},
        RestoreCase{"mode 2 maximised", 2, At(10, 10, 600, 500, 1), -1, true, {10, 10, 610, 510}, true},
        RestoreCase{"mode 2 zoom without a place", 2, At(-1, -1, -1, -1, 1), -1, false, {}, true},
        RestoreCase{"mode 1 ignores zoom", 1, At(10, 10, -1, -1, 1), -1, true, {10, 10, 410, 310}, false},
        RestoreCase{"second monitor", 1, At(2000, 100), -1, true, {2000, 100, 2400, 400}, false},
        RestoreCase{"DlgPosMode 1, other monitor than the main window", 1, At(2000, 100, -1, -1, 0, 1), 0, false,
                    {}, false},
        RestoreCase{"DlgPosMode 1, same monitor as the main window", 1, At(2000, 100, -1, -1, 0, 1), 1, true,
                    {2000, 100, 2400, 400}, false},
        RestoreCase{"DlgPosMode 0, other monitor than the main window", 1, At(2000, 100), 0, true,
                    {2000, 100, 2400, 400}, false}));

// A window before and after it is fitted on the screen.
struct FitCase {
  const char* name;
  RECT window;
  RECT fitted;
};

// A portrait screen of 800 x 1280 and its windows.
class FitRules : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRules, AShownWindowLiesWhollyOnItsScreen) {
  const FitCase& c = GetParam();
  const RECT portrait{0, 0, 800, 1280};
  // The size is kept where it fits and only the position changes; an axis longer than the screen
  // is cut to it.
  const RECT got = QyFitOnMonitor(c.window, portrait);
  EXPECT_EQ(got.left, c.fitted.left) << c.name;
  EXPECT_EQ(got.top, c.fitted.top) << c.name;
  EXPECT_EQ(got.right, c.fitted.right) << c.name;
  EXPECT_EQ(got.bottom, c.fitted.bottom) << c.name;
}

// Past the right edge, 900 - 800 = 100 is taken from both sides, giving 500 to 800. Above the top,
// 40 is added, giving 0 to 200. The window from -74 to 872 is 946 wide, more than 800, so it takes
// the full width while its top and bottom stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitRules,
    ::testing::Values(FitCase{"inside stays", {100, 200, 500, 600}, {100, 200, 500, 600}},
                      FitCase{"wider, centred off both ends", {-74, 300, 872, 900}, {0, 300, 800, 900}},
                      FitCase{"past the right edge moves left", {600, 10, 900, 110}, {500, 10, 800, 110}},
                      FitCase{"above the top moves down", {10, -40, 210, 160}, {10, 0, 210, 200}},
                      FitCase{"past the bottom moves up", {10, 1200, 210, 1400}, {10, 1080, 210, 1280}},
                      FitCase{"taller than the screen", {10, -100, 210, 1500}, {10, 0, 210, 1280}},
                      FitCase{"larger both ways", {-500, -500, 1500, 1500}, {0, 0, 800, 1280}},
                      FitCase{"exactly the screen", {0, 0, 800, 1280}, {0, 0, 800, 1280}}));

TEST(MonitorNearest, PointsOffEveryMonitorTakeTheClosest) {
  EXPECT_EQ(QyMonitorNearest(kTwoMonitors, 100, 100), 0);
  // The shared edge counts for the second monitor only.
  EXPECT_EQ(QyMonitorNearest(kTwoMonitors, 1920, 0), 1);
  EXPECT_EQ(QyMonitorNearest(kTwoMonitors, 5000, 500), 1);
  // Left of and below both monitors: 300 across and about 920 down to the first, over 2200 across
  // to the second.
  EXPECT_EQ(QyMonitorNearest(kTwoMonitors, -300, 2000), 0);
  // With no monitors there is no index to give, so the answer is -1.
  EXPECT_EQ(QyMonitorNearest({}, 0, 0), -1);
}

// Width and height go in as the request and come out corrected, so they are set anew before each
// call.
TEST(MinimumSize, RequestsBelowTheMinimumAreRaisedWhereEnforced) {
  int width = 100, height = 50;
  QyEnforceMinimumSize(300, 200, true, true, &width, &height);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 200);
  width = 100, height = 50;
  // The two flags work per axis: with the first one off, the width stays at 100 while the height
  // is still raised.
  QyEnforceMinimumSize(300, 200, false, true, &width, &height);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(height, 200);
  width = 400, height = 50;
  // A minimum of 0 leaves the height alone, and a width already above its minimum is not reduced.
  QyEnforceMinimumSize(300, 0, true, true, &width, &height);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 50);
}

// Heights are points x dpi / 72, negated, with the fraction dropped; labels take one point less. 9
// pt at 96 dpi gives 12, and 8 pt gives 10.67, so 10. With 0 points the current height stays and
// labels get 90 %: 13.5 becomes 13. For 1 pt the label has 0 points and so height 0. For -10 the
// label's size is -11, whose magnitude gives 14.67, so 14.
TEST(DialogFontHeights, PointSizeOrTheTemplateHeight) {
  struct Case {
    int fontPoint, current, dpi;
    bool same;
    int main, label;
  } cases[] = {
      {9, -12, 96, false, -12, -10},   // 9 pt and 8 pt at 96 dpi
      {9, -12, 144, false, -18, -16},  // scaled by the resolution first
      {0, -15, 96, false, -15, -13},   // the template's height, labels 90 %
      {0, -15, 96, true, -15, -15},
      {1, -12, 96, false, -1, 0},      // labels at the font mapper's default
      {-10, -12, 96, false, -13, -14}, // magnitudes of the point sizes
  };
  for (const Case& c : cases) {
    const QyDialogFontHeights heights = QyComputeDialogFontHeights(c.fontPoint, c.current, c.dpi, c.same);
    EXPECT_EQ(heights.main, c.main) << c.fontPoint << " " << c.dpi;
    EXPECT_EQ(heights.label, c.label) << c.fontPoint << " " << c.dpi;
  }
}

TEST(DialogScrollBar, OnlyFixedDialogsTallerThanScreenLess64) {
  // The limit is 1080 - 64 = 1016: a height of 1017 needs the bar, while 1016 itself does not.
  EXPECT_TRUE(QyDialogNeedsScrollBar(false, 1080 - 63, 1080));
  EXPECT_FALSE(QyDialogNeedsScrollBar(false, 1080 - 64, 1080));
  // With the first argument true, even a dialog far taller than the screen gets no bar.
  EXPECT_FALSE(QyDialogNeedsScrollBar(true, 2000, 1080));
}

TEST(DynamicLayout, AnchorsMoveAndGrowByTheirRatios) {
  QyDynamicLayout layout;
  // The size the initial rectangles belong to. Placing at 500 x 400 therefore spreads a growth of
  // 100 in each direction.
  layout.Start(400, 300);
  QyLayoutAnchor okButton;
  okButton.initial = RECT{300, 250, 380, 280};
  // Type 3 acts on both axes. No ratio is set here, and the button moves by the full 100 each way,
  // keeping its width of 80.
  okButton.moveType = 3;
  QyLayoutAnchor list;
  list.initial = RECT{10, 10, 390, 240};
  list.sizeType = 3;
  QyLayoutAnchor half;
  half.initial = RECT{10, 250, 110, 280};
  // Type 1 acts on the horizontal axis only, so the top stays at 250.
  half.moveType = 1;
  half.moveRatioX = 50;
  half.sizeType = 1;
  half.sizeRatioX = 50;
  const RECT movedOk = layout.Place(okButton, 500, 400);
  EXPECT_EQ(movedOk.left, 400);
  EXPECT_EQ(movedOk.top, 350);
  EXPECT_EQ(movedOk.right - movedOk.left, 80);
  // Only the size grows: the left edge stays, right becomes 390 + 100 and bottom 240 + 100.
  const RECT grownList = layout.Place(list, 500, 400);
  EXPECT_EQ(grownList.left, 10);
  EXPECT_EQ(grownList.right, 490);
  EXPECT_EQ(grownList.bottom, 340);
  // Move and growth add up on the right edge: left is 10 + 50 = 60, and right is 110 + 50 + 50 =
  // 210.
  const RECT halfWay = layout.Place(half, 500, 400);
  EXPECT_EQ(halfWay.left, 60);
  EXPECT_EQ(halfWay.right, 210);
  EXPECT_EQ(halfWay.top, 250);
}

}  // namespace
