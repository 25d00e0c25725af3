// The record pane's window under the offscreen platform: its children where
// the layout puts them, presses reaching the executors, button states and
// popup menus.
#include "survey/gui/db_list_wnd_widget.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QMenu>

#include <algorithm>

#include "mapview/map_command_codes.h"
#include "support/pane_fixture.h"
#include "survey/db_list_controls.h"
#include "survey/gui/attachment_strip_widget.h"
#include "survey/gui/list_font.h"
#include "ui/gui/owner_draw_menu.h"

using namespace pane_fixture;

namespace {
QRect RectOf(const PaneRect& r) { return QRect(r.x, r.y, r.w, r.h); }

// Tests set up the rig first and then call Open, since the window and its pane are built there and
// read settings such as HideUIDList at that point.
class PaneWindow : public ::testing::Test {
 protected:
  void Open(const std::string& prm) {
    rig.LoadDefs(prm);
    window = std::make_unique<DbListWndWidget>(rig.defs, rig.shell, 96, nullptr);
    window->resize(600, 400);
    window->show();
  }
  // Null when the child with this id is not a button, because qobject_cast checks the type.
  QAbstractButton* Button(int id) { return qobject_cast<QAbstractButton*>(window->Child(id)); }
  // Declared before the window, and so destroyed after it: the window is built on the rig's
  // definitions and shell.
  PaneRig rig;
  std::unique_ptr<DbListWndWidget> window;
};

// Each line gives an id, a caption and a command. Lines that share an id form a menu: the first
// 310 line captions the button and has no command, and the two after it are the items.
const char kPrm[] =
    "301,Fit,ZoomFit\n"
    "302,Save,DoUpdate\n"
    "303,@Separator,\"\"\n"
    "304,Register,AttachAttr\n"
    "305,Voice,VoidRecog\n"
    "310,More,\"\"\n"
    "310,Sort,Sort\n"
    "310,Register,AttachAttr\n";
}  // namespace

TEST_F(PaneWindow, ChildrenStandWhereTheLayoutPutsThem) {
  Open(kPrm);
  const DbListLayout& layout = window->LastLayout();
  ASSERT_TRUE(layout.placed);
  EXPECT_EQ(Button(301)->geometry(), QRect(2, 1, 60, 40));
  // Two buttons of 60 with gaps of 6 come first, so the separator stands at 2 + 2 * 66 = 134 and
  // the next button at 134 + 7 + 6 = 147.
  EXPECT_EQ(Button(303)->geometry(), QRect(2 + 2 * 66, 1, 7, 40));
  // A separator is a real button that is kept disabled, so it cannot be pressed.
  EXPECT_FALSE(Button(303)->isEnabled());
  EXPECT_EQ(Button(304)->geometry().x(), 2 + 2 * 66 + 7 + 6);
  EXPECT_EQ(window->Child(kRecordListId)->geometry(), RectOf(layout.recordList));
  EXPECT_EQ(window->Child(kRecordListId)->geometry(), QRect(2, 43, 60, 354));
  EXPECT_EQ(window->Child(kFieldListId)->geometry(), QRect(65, 43, 489, 247));
  EXPECT_TRUE(window->Child(kPinnedListId)->isHidden());
  EXPECT_EQ(window->Child(kAttachmentStripId)->geometry(), RectOf(layout.attachmentStrip));
  // The strip's captions are drawn in the lists' font.
  auto* strip = dynamic_cast<AttachmentStripWidget*>(window->Child(kAttachmentStripId));
  ASSERT_NE(strip, nullptr);
  // 600 is Qt's DemiBold, so the captions have to be at least that heavy.
  EXPECT_GE(strip->CaptionFont().weight(), 600);
  EXPECT_EQ(strip->CaptionFont(), window->Child(kFieldListId)->font());
  EXPECT_LT(window->font().weight(), 600) << "the pane's own font stays as it is";
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(window->Child(kFirstNavigationButton + j)->geometry(), RectOf(layout.navigationButtons[j]));
  }
  EXPECT_TRUE(window->Child(kRecordListViewId)->isHidden());
  // The list view gets its place even while it is hidden.
  EXPECT_EQ(window->Child(kRecordListViewId)->geometry(), QRect(0, 43, 600, 313));
  // No picture for the attachment buttons here: all hidden.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(window->Child(kFirstAttachmentButton + i)->isHidden()) << i;
}

TEST_F(PaneWindow, HiddenRecordListGivesTheFieldListTheLeftEdge) {
  rig.shell.ints[u"App/HideUIDList"] = 1;
  Open(kPrm);
  EXPECT_EQ(window->Child(kRecordListId)->width(), 0);
  EXPECT_EQ(window->Child(kFieldListId)->x(), 0);
  // With the record list hidden only the 45 of the navigation column is taken off, giving 555; the
  // gaps beside the record list go too.
  EXPECT_EQ(window->Child(kFieldListId)->width(), 600 - 45);
}

TEST_F(PaneWindow, AButtonPressRunsItsCommandThroughTheExecutors) {
  Open(kPrm);
  // click() runs the connected code before it returns, so the command can be checked at once
  // without running the event loop. ZoomFit is not the pane's own command and goes on to the map
  // with the handed-over bit in its id.
  Button(301)->click();
  ASSERT_EQ(rig.shell.mapCommands.size(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(rig.shell.mapCommands[0].id), 301u | kHandedOverBit);
  EXPECT_EQ(rig.shell.mapCommands[0].tokens, (std::vector<std::u16string>{u"ZoomFit"}));
  Button(302)->click();  // DoUpdate stays with the record pane
  EXPECT_EQ(rig.shell.mapCommands.size(), 1u);
}

TEST_F(PaneWindow, ButtonStatesInReadOnlyMode) {
  rig.shell.editable = false;
  Open(kPrm);
  window->UpdateButtonStates();
  EXPECT_FALSE(Button(304)->isEnabled());  // AttachAttr
  EXPECT_TRUE(Button(302)->isEnabled());   // DoUpdate stays enabled
  EXPECT_FALSE(Button(305)->isEnabled());  // no voice recorder
  EXPECT_TRUE(Button(301)->isEnabled());   // the map's -2 leaves it enabled
  EXPECT_FALSE(Button(303)->isEnabled());  // separators are left alone
  // A changed condition shows on the buttons only after the next UpdateButtonStates. The recorder
  // button then comes on although the shell is still read-only, so it depends on the recorder and
  // not on the edit permission.
  rig.shell.recorderPresent = true;
  window->UpdateButtonStates();
  EXPECT_TRUE(Button(305)->isEnabled());
  // Binding a project updates every button.
  rig.shell.recorderPresent = false;
  // Button 305 was enabled just before and the recorder is gone now, so seeing it disabled proves
  // that SetProject ran the update, even with a null project.
  window->Pane().SetProject(nullptr);
  EXPECT_FALSE(Button(305)->isEnabled());
}

TEST_F(PaneWindow, PopupMenusLeaveOutDisabledItems) {
  Open(kPrm);
  // The caller owns the menu that is built, hence the unique_ptr.
  std::unique_ptr<QMenu> menu(window->BuildPopupMenu(310));
  ASSERT_TRUE(menu);
  // Three lines carry the id 310, but the first is the button's own caption, which leaves two
  // items. Their ids count up from 10001 and are kept in the action's data.
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), "Sort");
  EXPECT_EQ(menu->actions()[0]->data().toInt(), 10001);
  EXPECT_EQ(menu->actions()[1]->data().toInt(), 10002);
  rig.shell.editable = false;
  std::unique_ptr<QMenu> readOnly(window->BuildPopupMenu(310));
  // Item states are asked when the menu is built: in read-only mode Register (AttachAttr) drops
  // out and Sort remains.
  ASSERT_EQ(readOnly->actions().size(), 1);
  EXPECT_EQ(window->BuildPopupMenu(301), nullptr);  // one entry: no menu
}

// An empty menu differs from no menu: null is the answer for a button with a single entry, while a
// button with items gets a menu object even if every item is left out. Callers have to handle
// both.
TEST_F(PaneWindow, AMenuWithEveryItemDisabledIsEmpty) {
  rig.shell.editable = false;
  Open("320,Edit,\"\"\n320,Clear,ClearRec\n320,Delete,DelPnt\n");
  std::unique_ptr<QMenu> menu(window->BuildPopupMenu(320));
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->actions().isEmpty());
}

// The menu is the touch menu, its items measured in the interface font at
// twice its size (12 pixels here, so 24).
TEST_F(PaneWindow, APopupMenuIsTheTouchMenuInTwiceTheInterfaceFont) {
  rig.shell.uiFontFace = u"DejaVu Sans";
  Open(kPrm);
  std::unique_ptr<COwnerDrawMenu> menu(window->BuildPopupMenu(310));
  ASSERT_TRUE(menu);
  // A negative lfHeight asks for the height of the characters themselves, here 2 * 12 = 24 pixels.
  LOGFONTW twice{};
  twice.lfHeight = -24;
  // 12 is the 11 characters of the name and its closing null.
  std::copy_n(u"DejaVu Sans", 12, twice.lfFaceName);
  // Item sizes depend on the fonts of the machine, so they are compared with a second menu that
  // has the same ids and texts and is measured in the expected font, not with fixed numbers.
  COwnerDrawMenu reference;
  reference.AppendItem(10001);
  reference.AppendItem(10002);
  reference.MeasureItems(ListFontOf(twice, true, QFont()), {{10001, u"Sort"}, {10002, u"Register"}});
  EXPECT_EQ(menu->ItemHeight(), reference.ItemHeight());
  EXPECT_EQ(menu->ItemWidth(), reference.ItemWidth());
  EXPECT_EQ(COwnerDrawMenu::ItemId(menu->actions()[1]), 10002);
}

// A command button with a picture takes the definitions' alignment; one
// without a picture keeps its own layout.
TEST_F(PaneWindow, ACommandButtonsPictureTakesTheButtonAlignment) {
  TestScratch scratch;
  QImage red(16, 16, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString(scratch.Path("fit.png"))));
  // The fourth column of a definition line names a picture, and the shell maps that name to a
  // file. The file and the mapping have to exist before Open builds the buttons.
  rig.shell.imageFiles[u"fit"] = scratch.Wide("fit.png");
  Open("@ButtonAlign,2\n301,Fit,ZoomFit,fit\n302,Save,DoUpdate\n");
  // If the picture failed to load, button 301 would count as one without a picture and the
  // alignment check would say nothing.
  ASSERT_FALSE(Button(301)->icon().isNull());
  EXPECT_EQ(Button(301)->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(Button(302)->layoutDirection(), Qt::LeftToRight);
}

// The photo-name tag shows in the photo button's tooltip.
TEST_F(PaneWindow, ThePhotoNameTagShowsInThePhotoButtonsTooltip) {
  Open(kPrm);
  EXPECT_EQ(window->ToolTipText(kPhotoButton), u"写真を撮る");
  window->Pane().OnSetCameraFHD({u"FHD"});
  EXPECT_EQ(window->ToolTipText(kPhotoButton), u"写真を撮る FHD");
  // Setting an empty tag does not bring back the first text: the space before the tag stays.
  window->Pane().OnSetCameraFHD({});
  EXPECT_EQ(window->ToolTipText(kPhotoButton), u"写真を撮る ");
}

TEST(DbListWndButtons, NavigationAndAttachmentButtons) {
  PaneRig rig;
  TestPane& pane = rig.Make();
  const int codes[] = {2, 0, 0, 0, 1, 3};
  // Each press answers with a code, and an id just past the six, 1016, answers -1. Of the six
  // presses exactly two ask the shell to step, one back and then one forward.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pane.OnNavigationButton(1010 + i), codes[i]) << i;
  EXPECT_EQ(rig.shell.paneSteps, (std::vector<int>{-1, +1}));
  EXPECT_EQ(pane.OnNavigationButton(1016), -1);
  pane.OnAttachmentButton(1034);
  EXPECT_EQ(rig.host.beeps, 0);
  rig.shell.editable = false;
  pane.OnAttachmentButton(1030);
  EXPECT_EQ(rig.host.beeps, 1);
}
