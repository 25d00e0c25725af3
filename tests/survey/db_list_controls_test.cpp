// The record pane's buttons from the command definitions: captions, toggles,
// separators, colours, fonts, the side buttons and the popup menus.
#include "survey/db_list_controls.h"

#include <gtest/gtest.h>

#include "support/pane_fixture.h"

using namespace pane_fixture;

TEST(DbListControls, CommandButtonsFromTheDefinitions) {
  PaneRig rig;
  rig.LoadDefs(
      "@ButtonColor,999,0,0,0,0,IPAGothic,12\n"
      "301,Save,DoUpdate,save.png,0,Saves now\n"
      "@ButtonColor,301,#FF0000,#00FF00,#0000FF,#FFFFFF\n"
      "302,@None,nop\n"
      "303,@Separator,\"\"\n"
      "305,Mark,AutoCameraBoard,,1\n"
      "@ButtonColor,305,#FFFFFF,#00FF00,#00FF00,#000000,Mono,9\n"
      "306,Keep,Sort,,1\n"
      "@ButtonColor,306,#FFFFFF,#00FF00,#000080,#000000\n"
      "351,Beyond,nop\n");
  const auto plan = PlanCommandButtons(rig.defs);
  ASSERT_EQ(plan.size(), 4u);  // 302 makes no button, 351 is outside the row
  EXPECT_EQ(plan[0].slot, 301);
  EXPECT_EQ(plan[0].id, 301);
  EXPECT_EQ(plan[0].caption, u"Save");
  EXPECT_EQ(plan[0].image, u"save.png");
  EXPECT_EQ(plan[0].tooltip, u"Saves now");
  EXPECT_FALSE(plan[0].toggle);
  EXPECT_EQ(plan[0].colors.pressedBack, 0x0000FFu);
  EXPECT_EQ(plan[0].colors.normalBack, 0x00FF00u);
  EXPECT_EQ(plan[0].colors.pressedText, 0xFF0000u);
  EXPECT_EQ(plan[0].colors.normalText, 0xFFFFFFu);
  EXPECT_EQ(plan[0].fontFace, u"IPAGothic");  // the font of entry 999
  EXPECT_EQ(plan[0].fontPixelHeight, 16);     // 12 points at 96 DPI
  // A separator: id -1, no caption, disabled.
  EXPECT_EQ(plan[1].slot, 303);
  EXPECT_EQ(plan[1].id, -1);
  EXPECT_TRUE(plan[1].separator);
  EXPECT_FALSE(plan[1].enabled);
  EXPECT_EQ(plan[1].caption, u"");
  // A toggle whose pressed caption colour is its background shows it blue.
  EXPECT_TRUE(plan[2].toggle);
  EXPECT_EQ(plan[2].colors.pressedText, 0xFF0000u);
  EXPECT_EQ(plan[2].fontFace, u"Mono");
  EXPECT_EQ(plan[2].fontPixelHeight, 12);
  EXPECT_TRUE(plan[3].toggle);
  EXPECT_EQ(plan[3].colors.pressedText, 0x800000u);
}

TEST(DbListControls, NoEntriesNoButtonRow) {
  PaneRig rig;
  rig.LoadDefs("101,Map,ZoomFit\n");
  EXPECT_TRUE(PlanCommandButtons(rig.defs).empty());
}

TEST(DbListControls, NavigationButtonsTakeTheirColourEntries) {
  PaneRig rig;
  rig.LoadDefs(
      "@ButtonColor,501,#FF0000,#00FF00,#0000FF,#FFFFFF,Mono\n"
      "@ButtonColor,503,0,0,0,0,OFF\n");
  const auto plan = PlanNavigationButtons(rig.defs);
  ASSERT_EQ(plan.size(), 6u);
  const int ids[] = {1010, 1011, 1012, 1013, 1014, 1015};
  const char16_t* images[] = {u"05.png", u"04.png", u"84.png", u"83.png", u"06.png", u"07.png"};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(plan[i].id, ids[i]);
    EXPECT_EQ(plan[i].image, images[i]);
  }
  EXPECT_EQ(plan[0].fontFace, u"Mono");
  EXPECT_TRUE(plan[0].hasColors);
  EXPECT_EQ(plan[0].colors.normalBack, 0x00FF00u);
  EXPECT_FALSE(plan[1].hasColors);
  EXPECT_FALSE(plan[4].enabled);  // "off", in any case
  EXPECT_TRUE(plan[4].visible);
}

TEST(DbListControls, AttachmentButtonsHideWithoutPictureOffOrEditing) {
  PaneRig rig;
  rig.LoadDefs("@ButtonColor,507,0,0,0,0,off\n");
  auto exists = [](const std::u16string& name) { return name != u"rec.png"; };
  const auto plan = PlanAttachmentButtons(rig.defs, true, exists);
  ASSERT_EQ(plan.size(), 5u);
  EXPECT_EQ(plan[0].tooltip, u"写真を撮る");
  EXPECT_EQ(plan[2].tooltip, u"地図画面をコピー");
  EXPECT_EQ(plan[3].tooltip, u"手書きメモ");
  const bool visible[] = {true, false, false, true, false};  // rec.png missing, 507 off, 1034 never
  const bool enabled[] = {true, true, false, true, true};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(plan[i].visible, visible[i]) << i;
    EXPECT_EQ(plan[i].enabled, enabled[i]) << i;
  }
  for (const auto& spec : PlanAttachmentButtons(rig.defs, false, exists)) {
    EXPECT_FALSE(spec.visible);
    EXPECT_FALSE(spec.enabled);
  }
}

TEST(DbListControls, PopupMenuAsksTheStateOfEveryItem) {
  PaneRig rig;
  rig.shell.editable = false;
  rig.host.listViewShown = true;
  rig.LoadDefs(
      "310,Tools,,tools.png\n"
      "310,Sort,Sort,sort.png,0,Sorts the list\n"
      "310,,\"\"\n"
      "310,Register,AttachAttr\n"
      "310,List view,DbView2\n");
  TestPane& pane = rig.Make();
  const auto items = PlanPopupMenu(pane, 310);
  ASSERT_EQ(items.size(), 3u);  // AttachAttr is disabled read-only and left out
  EXPECT_EQ(items[0].itemId, 10001);
  EXPECT_EQ(items[0].caption, u"Sort");
  EXPECT_EQ(items[0].command, u"Sort");
  EXPECT_EQ(items[0].image, u"sort.png");
  EXPECT_EQ(items[0].tooltip, u"Sorts the list");
  EXPECT_FALSE(items[0].checked);
  EXPECT_TRUE(items[1].separator);
  EXPECT_EQ(items[2].itemId, 10004);
  EXPECT_TRUE(items[2].checked);
  // The query came with the button's id.
  ASSERT_FALSE(rig.shell.mapQueries.empty());
  EXPECT_EQ(rig.shell.mapQueries[0].id & 0x7FFFFFFF, 310);
}

TEST(DbListControls, ToolTipsAreCutAndSilentWhileAMapToolRuns) {
  const std::map<int, std::u16string> tips{{301, std::u16string(100, u'x')}, {1030, u"写真を撮る"}};
  EXPECT_EQ(PaneToolTipText(tips, 301, false).size(), 80u);
  EXPECT_EQ(PaneToolTipText(tips, 1030, false), u"写真を撮る");
  EXPECT_EQ(PaneToolTipText(tips, 1030, true), u"");
  EXPECT_EQ(PaneToolTipText(tips, 302, false), u"");
}
