// The drop-down menu that sends its commands to the window that opened it,
// and the large owner-drawn touch menu: its sizes and what it draws.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "platform/gui/plat_controls.h"
#include "ui/gui/owner_draw_menu.h"
#include "ui/gui/qy_buttons.h"
#include "ui/gui/qy_popup_menu.h"
#include "ui_test_dialog.h"

namespace {

using namespace ui_test;

class PopupMenuTest : public ::testing::Test, public DialogFixtureBase {};

// Plays a complete click. The move comes first because a QMenu picks its current item from mouse
// movement. The widget is not touched after the release, since a menu may close on it, and the
// last line lets commands queued by the click run.
void Press(QWidget* widget, QPoint at, Qt::MouseButton button) {
  const QPointF global(widget->mapToGlobal(at));
  QMouseEvent move(QEvent::MouseMove, QPointF(at), global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, button, button, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, button, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
  QCoreApplication::processEvents();
}

// ShowMenu does not hand out the menu and returns while it is still open, so the menu is looked up
// among the top-level widgets. The visibility test passes over an earlier menu that has closed but
// is not deleted yet. The answer is null if no menu opened.
QyPopupMenu* OpenMenuOf(CShadeButtonST* button) {
  QPointer<QyPopupMenu> menu;
  button->ShowMenu();
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* found = dynamic_cast<QyPopupMenu*>(top); found && found->isVisible()) menu = found;
  return menu;
}

TEST_F(PopupMenuTest, ARightClickOnAnItemRunsItsCommandInTheOwner) {
  TestDialog dialog;
  CShadeButtonST* button = nullptr;
  dialog.init = [&](TestDialog* d) {
    // The id -1 makes a separator, which still counts as an action: the three entries give three
    // actions, and 2002 is at index 2. The button is set while Create runs, so it is valid only
    // after that call.
    button = d->AttachMenuButton(kMenuButton, 0, {{2001, u"写真を追加"}, {-1, u""}, {2002, u"削除"}});
  };
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  QCoreApplication::processEvents();
  QyPopupMenu* menu = OpenMenuOf(button);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_TRUE(menu->actions()[1]->isSeparator());
  // The menu opens at the button's lower left corner.
  EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
  QPointer<QyPopupMenu> watched(menu);
  // The right button has to choose an item just as the left one does.
  Press(menu, menu->actionGeometry(menu->actions()[2]).center(), Qt::RightButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.commands, std::vector<int>({2002}));
  // Outside a running event loop, processEvents leaves deferred deletions in the queue. They are
  // sent explicitly here so that the guarded pointer can turn null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull()) << "the menu deletes itself when it closes";
  dialog.DestroyWindow();
}

// While its drop-down is open the button is drawn pressed and does not open
// a second one; with the menu to the right it opens at the upper right.
TEST_F(PopupMenuTest, TheOpenDropDownKeepsTheButtonPressedAndOpensOnlyOnce) {
  TestDialog dialog;
  CShadeButtonST* button = nullptr;
  dialog.init = [&](TestDialog* d) { button = d->AttachMenuButton(kMenuButton, 0, {{2001, u"写真を追加"}}); };
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  QCoreApplication::processEvents();
  QyPopupMenu* menu = OpenMenuOf(button);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(button->MenuOpen());
  EXPECT_TRUE(button->isDown());
  // ShowMenu answers 0 when it opens nothing. The button's pressed look follows the menu, so both
  // states are checked again after the menu closes.
  EXPECT_EQ(button->ShowMenu(), 0) << "a second drop-down opened";
  menu->close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(button->MenuOpen());
  EXPECT_FALSE(button->isDown());
  button->SetMenuToRight(true);
  menu = OpenMenuOf(button);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(button->width(), 0)));
  menu->close();
  QCoreApplication::processEvents();
  dialog.DestroyWindow();
}

TEST_F(PopupMenuTest, ClosingWithoutAChoiceSendsNothingAndACommandAfterTheOwnerIsGoneIsDropped) {
  // The dialog is on the heap because it has to be destroyed while its menu is still open.
  auto* dialog = new TestDialog;
  CShadeButtonST* button = nullptr;
  dialog->init = [&](TestDialog* d) { button = d->AttachMenuButton(kMenuButton, 0, {{2001, u"写真を追加"}}); };
  ASSERT_TRUE(dialog->Create(kTestTemplate));
  QyPopupMenu* menu = OpenMenuOf(button);
  ASSERT_NE(menu, nullptr);
  menu->close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog->commands.empty());
  // A menu whose owner went while it was open drops the command.
  menu = OpenMenuOf(button);
  ASSERT_NE(menu, nullptr);
  // Fetched while the owner is alive and triggered after the owner is deleted. The menu must
  // therefore not be destroyed along with the dialog or its button. Nothing is compared after the
  // trigger: the test is that the command finds its owner gone and runs through without touching
  // it.
  QAction* item = menu->actions()[0];
  dialog->DestroyWindow();
  delete dialog;
  item->trigger();
  QCoreApplication::processEvents();
  menu->close();
  QCoreApplication::processEvents();
}

// The touch menu's items drawn into an image, as the menu shows them.
QImage Render(COwnerDrawMenu& menu) {
  menu.adjustSize();
  QImage image(menu.sizeHint(), QImage::Format_RGB32);
  // Magenta is none of the menu's expected colours, so a pixel the menu left unpainted fails its
  // comparison.
  image.fill(Qt::magenta);
  menu.render(&image);
  return image;
}

TEST_F(PopupMenuTest, TouchMenuItemsAreAtLeastFortyPixelsHighAndGrowWithTheFont) {
  struct Case {
    // A height of -1 means that the expected value is worked out from the font's real text height.
    // The fixed 40 for the small font is the lower limit, 32 + 8; it holds up to a text height of
    // 21, where 21 * 15 / 10 is 31.
    int pixelSize, height;
  } const cases[] = {{10, 40}, {20, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixelSize);
    COwnerDrawMenu menu;
    menu.AppendItem(10000, false);
    menu.AppendItem(0);
    menu.AppendItem(10001, true);
    QFont font = QApplication::font();
    font.setPixelSize(c.pixelSize);
    menu.MeasureItems(font, {{10000, u"調査員 A"}, {10001, u"調査員 B (長い名前)"}});
    const int textHeight = QFontMetrics(font).height();
    const int expected = c.height > 0 ? c.height : std::max(32, textHeight * 15 / 10) + 8;
    EXPECT_EQ(menu.ItemHeight(), expected);
    // The width is that of the longest text, plus a square image column of the item height less 4,
    // plus 16 pixels of spacing. With items 40 high that is the text plus 52.
    EXPECT_EQ(menu.ItemWidth(), QFontMetrics(font).horizontalAdvance(QStringLiteral("調査員 B (長い名前)")) +
                                    (expected - 4) + 16);
    // Items take the item height, the separator 8 pixels.
    EXPECT_EQ(menu.actionGeometry(menu.actions()[0]).height(), expected);
    EXPECT_EQ(menu.actionGeometry(menu.actions()[1]).height(), 8);
    EXPECT_EQ(menu.actionGeometry(menu.actions()[2]).width(), menu.ItemWidth());
  }
  // A text of 30 pixels gives items of 45 + 8.
  COwnerDrawMenu menu;
  menu.AppendItem(1);
  QFont font = QApplication::font();
  // Which pixel size gives a text height of 30 depends on the installed font, so it is searched
  // for. A font that has no such size between 10 and 59 skips the check.
  for (int size = 10; size < 60; ++size) {
    font.setPixelSize(size);
    if (QFontMetrics(font).height() == 30) break;
  }
  if (QFontMetrics(font).height() == 30) {
    menu.MeasureItems(font, {{1, u"あ"}});
    EXPECT_EQ(menu.ItemHeight(), 53);
  }
}

TEST_F(PopupMenuTest, TouchMenuDrawsItsColoursTheCheckBoxAndEmptyItems) {
  COwnerDrawMenu menu;
  // The second argument is the check mark and the third the enabled state. Id 0 makes the
  // separator.
  menu.AppendItem(10000, true);
  menu.AppendItem(0);
  menu.AppendItem(10001, false, false);
  menu.AppendItem(10002);  // no text for this id
  QPixmap check(16, 16);
  check.fill(QColor(0, 160, 0));
  menu.SetCheckImage(check);
  menu.MeasureItems(QApplication::font(), {{10000, u"選択中"}, {10001, u"使えない"}});
  const QImage image = Render(menu);
  const QRect first = menu.actionGeometry(menu.actions()[0]);
  const QRect separator = menu.actionGeometry(menu.actions()[1]);
  const QRect disabled = menu.actionGeometry(menu.actions()[2]);
  const QRect empty = menu.actionGeometry(menu.actions()[3]);
  const int h = menu.ItemHeight();
  // The checked item: a light yellow box with the check image in it.
  EXPECT_EQ(image.pixelColor(first.left() + 6, first.top() + 6), QColor(0xFF, 0xFF, 0xC8));
  // The check image is centred in the square column at the left of the item, whose middle is about
  // half the item height from the edge. Plain green makes one pixel enough to recognise it.
  EXPECT_EQ(image.pixelColor(first.left() + (h - 1) / 2 + 1, first.center().y()), QColor(0, 160, 0));
  // Its sunken frame: dark above, light below.
  EXPECT_EQ(image.pixelColor(first.left() + 6, first.top() + 2), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(image.pixelColor(first.left() + 6, first.bottom() - 2), QColor(0xC8, 0xC8, 0xC8));
  // Black frame, item background inside it.
  EXPECT_EQ(image.pixelColor(first.left(), first.center().y()), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(first.right() - 2, first.top() + 2), QColor(0xF9, 0xF8, 0xF7));
  EXPECT_EQ(image.pixelColor(separator.center()), QColor(0xC8, 0xC8, 0xC8));
  EXPECT_EQ(image.pixelColor(disabled.right() - 2, disabled.top() + 2), QColor(0xC0, 0xC0, 0xC0));
  // The item without a text: background and frame only.
  EXPECT_EQ(image.pixelColor(empty.left(), empty.center().y()), QColor(Qt::black));
  // Walks the whole middle row between the frame lines. Any text or check box would change a pixel
  // in it, and the first wrong one is reported with its x.
  for (int x = empty.left() + 2; x < empty.right() - 1; ++x)
    ASSERT_EQ(image.pixelColor(x, empty.center().y()), QColor(0xF9, 0xF8, 0xF7)) << x;
  // The first item's text is drawn in black right of the image column.
  bool dark = false;
  // The search starts right of the image column and stays clear of the edges, because the black
  // frame would otherwise count as text. A grey value below 80 is accepted instead of pure black,
  // since smoothing can lighten thin strokes.
  for (int x = first.left() + h + 8; x < first.right() - 2 && !dark; ++x)
    for (int y = first.top() + 4; y < first.bottom() - 4 && !dark; ++y) dark = qGray(image.pixel(x, y)) < 80;
  EXPECT_TRUE(dark);
}

TEST_F(PopupMenuTest, TouchMenuAnswersTheChosenIdAtItsLowerRightCorner) {
  COwnerDrawMenu menu;
  for (int i = 0; i < 3; ++i) menu.AppendItem(10000 + i, i == 1);
  menu.MeasureItems(QApplication::font(), {{10000, u"一"}, {10001, u"二"}, {10002, u"三"}});
  int chosen = -1;
  QPoint corner;
  // ChooseAtBottomRight does not return until the menu closes, so the click is scheduled before
  // the call and finds the menu open.
  QTimer::singleShot(100, [&] {
    // QRect::bottomRight is the last pixel inside the rectangle, so one pixel is added each way to
    // get the corner that was asked for. It has to be read while the menu is showing.
    corner = menu.geometry().bottomRight() + QPoint(1, 1);
    Press(&menu, menu.actionGeometry(menu.actions()[2]).center(), Qt::LeftButton);
  });
  chosen = menu.ChooseAtBottomRight(QPoint(600, 500));
  EXPECT_EQ(chosen, 10002);
  EXPECT_EQ(corner, QPoint(600, 500));
  // The same menu is used a second time, so it must survive its first closing. Closing without a
  // choice answers 0, which cannot be confused with an item because id 0 stands for a separator.
  QTimer::singleShot(100, [&] { menu.close(); });
  EXPECT_EQ(menu.ChooseAtBottomRight(QPoint(600, 500)), 0);
}

}  // namespace
