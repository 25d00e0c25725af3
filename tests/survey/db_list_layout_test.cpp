// Where the record pane places its children, as plain geometry.
#include "survey/db_list_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Sets just the size, so the resolution and the UID width keep their defaults: 96 dpi and 60, as
// the expected 60-wide buttons and record list show.
DbListLayoutInput Pane(int w, int h) {
  DbListLayoutInput in;
  in.width = w;
  in.height = h;
  return in;
}
}  // namespace

// Buttons start at x = 2 and are 6 apart: 2 + 60 + 6 = 68 for the separator, then 68 + 7 + 6 = 81.
// The lists begin at y = 1 + 40 + 2 = 43, and 3 stay free at the bottom, so their height is 400 -
// 43 - 3 = 354.
TEST(DbListLayout, DefaultPaneWithButtonsAndASeparator) {
  DbListLayoutInput in = Pane(600, 400);
  // One entry per command button, in order; true makes that place a narrow separator.
  in.separators = {false, true, false};
  const DbListLayout out = LayoutDbListPane(in);
  ASSERT_TRUE(out.placed);
  ASSERT_EQ(out.commandButtons.size(), 3u);
  EXPECT_EQ(out.commandButtons[0], (PaneRect{2, 1, 60, 40}));
  EXPECT_EQ(out.commandButtons[1], (PaneRect{68, 1, 7, 40}));  // an eighth of a button
  EXPECT_EQ(out.commandButtons[2], (PaneRect{81, 1, 60, 40}));
  EXPECT_EQ(out.recordRowHeight, 40);
  EXPECT_EQ(out.recordList, (PaneRect{2, 43, 60, 354}));
  // a = 354 * 7 / 10 = 247, s = 41.
  for (int j = 0; j < 6; ++j) EXPECT_EQ(out.navigationButtons[j], (PaneRect{554, 43 + 41 * j, 45, 40})) << j;
  EXPECT_FALSE(out.pinnedShown);
  // The field list fills the room between the record list and the navigation column: x = 2 + 60 +
  // 3 = 65 and 554 - 65 = 489. The strip follows 2 below it, at 43 + 247 + 2 = 292.
  EXPECT_EQ(out.fieldList, (PaneRect{65, 43, 489, 247}));
  EXPECT_EQ(out.attachmentStrip, (PaneRect{65, 292, 489, 106}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out.attachmentButtons[i], (PaneRect{554, 292 + 50 * i, 45, 45})) << i;
  EXPECT_EQ(out.listView, (PaneRect{0, 43, 600, 313}));
}

// The record list gets what the 45-wide navigation column leaves, up to the UID width: 100 - 45 =
// 55, while 126 - 45 = 81 is cut to 60. The field list gets the width less 60 + 45 + 6: 126 - 111
// = 15, and 0 where that would be negative.
TEST(DbListLayout, HiddenOrSqueezedRecordList) {
  struct Case {
    int width;
    bool hide;
    PaneRect recordList;
    int x0, w0;
  } cases[] = {
      {600, true, {0, 43, 0, 354}, 0, 555},   // HideUIDList: the field list starts at x = 0
      // Not wider than 3/4 of a button, or W - nw narrower than the UID
      // width: no room is left for the field list, whose width stays 0.
      {45, false, {0, 43, 0, 354}, 65, 0},
      {46, false, {2, 43, 1, 354}, 65, 0},
      {100, false, {2, 43, 55, 354}, 65, 0},
      {126, false, {2, 43, 60, 354}, 65, 15},
  };
  for (const Case& c : cases) {
    DbListLayoutInput in = Pane(c.width, 400);
    in.hideRecordList = c.hide;
    const DbListLayout out = LayoutDbListPane(in);
    EXPECT_EQ(out.recordList, c.recordList) << c.width;
    EXPECT_EQ(out.fieldList.x, c.x0) << c.width;
    EXPECT_EQ(out.fieldList.w, c.w0) << c.width;
  }
}

// Pinned rows take their height from the top of the field list: 43 + 56 = 99 and 247 - 56 = 191.
// The bottom stays at 290, so the strip below must not move.
TEST(DbListLayout, PinnedRowsStandAboveTheFieldListWhoseBottomStays) {
  DbListLayoutInput in = Pane(600, 400);
  const DbListLayout plain = LayoutDbListPane(in);
  in.pinnedHeight = 56;
  const DbListLayout out = LayoutDbListPane(in);
  EXPECT_TRUE(out.pinnedShown);
  EXPECT_EQ(out.pinnedList, (PaneRect{65, 43, 489, 56}));
  EXPECT_EQ(out.fieldList, (PaneRect{65, 99, 489, 191}));
  EXPECT_EQ(out.fieldList.y + out.fieldList.h, plain.fieldList.y + plain.fieldList.h);
  EXPECT_EQ(out.attachmentStrip, plain.attachmentStrip);
}

// Sizes grow with the resolution but the small gaps do not: at 144 dpi the row is 60 high and the
// lists start at 1 + 60 + 2 = 63.
TEST(DbListLayout, ResolutionUidWidthAndEmptyAreas) {
  DbListLayoutInput in = Pane(900, 600);
  in.dpi = 144;
  in.uidWidth = 100;
  in.separators = {false};
  const DbListLayout out = LayoutDbListPane(in);
  EXPECT_EQ(out.commandButtons[0], (PaneRect{2, 1, 90, 60}));
  EXPECT_EQ(out.recordList, (PaneRect{2, 63, 150, 534}));  // uw = 100 * 144 / 96
  EXPECT_EQ(out.fieldList.x, 155);
  // The 67 is the navigation width 45 * 144 / 96 = 67.5 with its fraction dropped; the 6 is the
  // sum of the unscaled gaps.
  EXPECT_EQ(out.fieldList.w, 900 - 150 - 67 - 6);
  // Without command buttons the lists still start below the button row.
  EXPECT_TRUE(LayoutDbListPane(Pane(600, 400)).commandButtons.empty());
  EXPECT_EQ(LayoutDbListPane(Pane(600, 400)).fieldList.y, 43);
  EXPECT_FALSE(LayoutDbListPane(Pane(0, 400)).placed);
  EXPECT_FALSE(LayoutDbListPane(Pane(600, 0)).placed);
}

TEST(DbListLayout, ATinyPaneLeavesNoNegativeSize) {
  struct Case {
    int width, height, pinned;
  } cases[] = {{30, 30, 0}, {46, 45, 0}, {120, 60, 200}, {600, 100, 500}, {600, 400, 1000}};
  for (const Case& c : cases) {
    DbListLayoutInput in = Pane(c.width, c.height);
    in.pinnedHeight = c.pinned;
    const DbListLayout out = LayoutDbListPane(in);
    std::vector<PaneRect> rects = {out.recordList, out.pinnedList, out.fieldList, out.attachmentStrip, out.listView};
    rects.insert(rects.end(), out.navigationButtons.begin(), out.navigationButtons.end());
    for (const PaneRect& r : rects) {
      EXPECT_GE(r.w, 0) << c.width << "x" << c.height;
      EXPECT_GE(r.h, 0) << c.width << "x" << c.height;
    }
    // Pinned rows higher than the field area take all of it, not more.
    if (c.pinned > 0) {
      // At 600 by 400 the field area is 247 high, so a pinned height of 1000 is cut to 247 and the
      // field list begins where the pinned rows end, with height 0.
      EXPECT_EQ(out.fieldList.h, 0) << c.width << "x" << c.height;
      EXPECT_EQ(out.pinnedList.y + out.pinnedList.h, out.fieldList.y);
    }
  }
}
