// The pattern and restore menus of the record pane's window under the
// offscreen platform: under the pressed button, or opening upwards when the
// button stands in the lower half of the main window; the chosen index.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QKeyEvent>
#include <QTimer>

#include "support/pane_fixture.h"
#include "survey/gui/db_list_wnd_widget.h"

using namespace pane_fixture;

namespace {

constexpr int kButton = 306;

struct ItemMenuWindow : ::testing::Test {
  PaneRig rig;
  QWidget main;
  DbListWndWidget* pane = nullptr;
  // The pane in the main window at that height.
  void Open(int paneTop) {
    rig.LoadDefs("306,編集,ToPattern\n");
    main.resize(600, 560);
    pane = new DbListWndWidget(rig.defs, rig.shell, 96, &main);
    pane->setGeometry(0, paneTop, 600, 240);
    main.show();
    QCoreApplication::processEvents();
  }
  // Opens the menu and answers where it stood; the item chosen by its index
  // (-1: the menu is closed without a choice).
  QRect Track(int placement, int choose, int* answer) {
    QRect shown;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      shown = menu->geometry();
      if (choose < 0) {
        menu->close();
        return;
      }
      // The item made active and Return pressed, as the keys choose it.
      menu->setActiveAction(menu->actions()[choose]);
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(menu, &press);
      if (menu->isVisible()) menu->close();
    });
    *answer = pane->TrackItemMenu({u"  パターン1", u"  パターン2"}, kButton, placement);
    return shown;
  }
  int GlobalY(int mainY) { return main.mapToGlobal(QPoint(0, mainY)).y(); }
};

}  // namespace

TEST_F(ItemMenuWindow, InTheUpperHalfTheMenuOpensUnderTheButton) {
  Open(0);
  QWidget* button = pane->Child(kButton);
  ASSERT_NE(button, nullptr);
  int answer = 0;
  const QRect shown = Track(0, 1, &answer);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(shown.top(), button->mapToGlobal(QPoint(0, button->height())).y());
  EXPECT_EQ(shown.left(), button->mapToGlobal(QPoint(0, 0)).x());
}

TEST_F(ItemMenuWindow, InTheLowerHalfPatternMenusEndAtTheCentreAndTheRestoreMenuAtTheButton) {
  Open(300);
  QWidget* button = pane->Child(kButton);
  ASSERT_NE(button, nullptr);
  int answer = 0;
  const QRect pattern = Track(0, -1, &answer);
  EXPECT_EQ(answer, -1);
  EXPECT_EQ(pattern.bottom() + 1, GlobalY(280));
  const QRect restore = Track(1, 0, &answer);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(restore.bottom() + 1, button->mapToGlobal(QPoint(0, 0)).y());
}

TEST_F(ItemMenuWindow, TheItemsTakeTheInterfaceFontAtTwiceItsSize) {
  rig.shell.uiFontFace = u"Noto Sans";
  rig.shell.uiFontHeight = 13;
  Open(0);
  QFont shown;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    shown = menu->font();
    menu->close();
  });
  EXPECT_EQ(pane->TrackItemMenu({u"  パターン1"}, kButton, 0), -1);
  EXPECT_EQ(shown.family(), QStringLiteral("Noto Sans"));
  EXPECT_EQ(shown.pixelSize(), 26);
}
