// A quick menu from the map pane's button クイック (the shipped command
// definitions): the frame floats over the map with a column of buttons, one
// of them opens the search over all layers, and a second press of the map
// button closes the frame.
#include <QPushButton>

#include "acceptance_walk.h"
#include "mapview/gui/palette_wnd.h"
#include "mapview/gui/quick_menu_frame.h"
#include "mapview/gui/search_all_dlg.h"

namespace acceptance_walk {
namespace {

CQuickMenuFrame* ShownQuickMenu() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* frame = dynamic_cast<CQuickMenuFrame*>(top); frame && frame->isVisible()) return frame;
  return nullptr;
}

TEST_F(AcceptanceWalk, AQuickMenuFromTheMapButtonRunsItsCommands) {
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    QAbstractButton* quick = ButtonNamed(&dialog, QString::fromUtf16(u"クイック"));
    ASSERT_NE(quick, nullptr) << "the map pane has no button クイック";
    // At the walk's screen width every button of both map bars is seen whole:
    // none reaches past the map pane's left edge under the survey pane.
    QWidget* pane = quick->parentWidget();
    for (QAbstractButton* button : pane->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
      if (!button->isVisible()) continue;
      const QRect inPane(button->mapTo(pane, QPoint(0, 0)), button->size());
      EXPECT_TRUE(pane->rect().contains(inPane)) << button->text().toStdString() << " is cut by the pane's edge";
      for (const QPoint corner : {QPoint(2, 2), QPoint(button->width() - 3, button->height() - 3)})
        EXPECT_EQ(QApplication::widgetAt(button->mapToGlobal(corner)), button)
            << button->text().toStdString() << " is covered";
    }
    const QPoint seen(quick->width() / 2, quick->height() / 2);
    Click(quick, seen);
    ASSERT_TRUE(WaitFor([] { return ShownQuickMenu() != nullptr; })) << "クイック opened no quick menu";
    CQuickMenuFrame* frame = ShownQuickMenu();
    QStringList captions;
    for (QPushButton* button : frame->Buttons()) {
      captions << button->text();
      EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
      // The size that the definition's first line gives.
      EXPECT_EQ(button->height(), 40);
    }
    EXPECT_EQ(captions, (QStringList{QString::fromUtf16(u"全データ検索"), QString::fromUtf16(u"凡例"),
                                     QString::fromUtf16(u"回転表示"), QString::fromUtf16(u"全体表示")}));
    QCoreApplication::processEvents();
    Shot("quick-menu-0-frame");

    // Its first button opens the search window, the frame stays.
    Click(ButtonNamed(frame, QString::fromUtf16(u"全データ検索")));
    ASSERT_TRUE(WaitFor([] { return SearchAllDialog() != nullptr && SearchAllDialog()->isVisible(); }))
        << "the quick menu's 全データ検索 opened no search window";
    EXPECT_EQ(SearchAllDialog()->windowTitle(), QString::fromUtf16(u"全データ検索"));
    EXPECT_EQ(ShownQuickMenu(), frame);
    QCoreApplication::processEvents();
    Shot("quick-menu-1-search-from-the-menu");
    SearchAllDialog()->close();
    ASSERT_TRUE(WaitFor([] { return SearchAllDialog() == nullptr; }));

    // A second press of the map button closes the frame.
    Click(quick, seen);
    ASSERT_TRUE(WaitFor([] { return ShownQuickMenu() == nullptr; })) << "a second press left the quick menu open";
  });
}

}  // namespace
}  // namespace acceptance_walk
