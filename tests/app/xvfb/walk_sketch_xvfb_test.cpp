// The surveyor sketches what the plan lacks: from the map bar's 作図 menu a
// line is drawn by taps on the map, its rubber band following the pointer;
// the double tap opens the element dialog, where the line gets its label
// and its colour from the colour chooser;
// the line is kept in the project's sketch and undone and redone from the
// menu. A point sketch opens the element dialog again, and its
// "アイコン変更..." button the symbol list. The point is moved, deleted, and
// everything deleted; the sketches are hidden and shown again by the menu's
// checked item, and the sketch palette opens and closes.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "acceptance_walk.h"
#include "mapview/gui/sketch_palette_dlg.h"
#include "mapview/gui/symbol_list_dlg.h"
#include "mapview/gui/zq_shape_menu_dlg.h"
#include "mapview/orv_track_zq_shape.h"
#include "shapes/zq_shape.h"
#include "ui/gui/qy_color_bar.h"
#include "ui/gui/qy_color_dialogs.h"

namespace acceptance_walk {
namespace {

constexpr int kSketchButtonId = 110;

void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void Hover(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  QCoreApplication::processEvents();
}

// A double tap as the window system delivers it.
void DoubleClick(QWidget* widget, QPoint at) {
  Click(widget, at);
  Send(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
  Send(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
  QCoreApplication::processEvents();
}

// Runs `inside` on the first modal dialog of the class once it shows.
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> inside) {
  auto* poll = new QTimer;
  poll->setInterval(50);
  QObject::connect(poll, &QTimer::timeout, [poll, inside] {
    auto* dialog = qobject_cast<QWidget*>(QApplication::activeModalWidget());
    auto* wanted = dynamic_cast<Dialog*>(dialog);
    if (wanted == nullptr || !wanted->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    inside(*wanted);
  });
  poll->start();
}

void PressOk(QyDialogBase& dialog) {
  if (auto* ok = qobject_cast<QPushButton*>(dialog.GetDlgItem(plat::IDOK))) Click(ok);
}

TEST_F(AcceptanceWalk, ALineSketchDrawnOnTheMap) {
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    QAbstractButton* sketchButton = ButtonNamed(&dialog, QStringLiteral("作図"));
    ASSERT_NE(sketchButton, nullptr) << "no 作図 button on the map bar";
    Shot("sketch-0-map");

    // A line by taps; the band follows the pointer.
    EXPECT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("ライン作図")));
    ASSERT_NE(CurrentSketchTool(), nullptr) << "the sketch tool did not start";
    const QPoint a(map->width() / 4, map->height() / 3), b(map->width() / 2, map->height() / 2),
        c(map->width() * 3 / 4, map->height() / 3);
    Click(map, a);
    Click(map, b);
    Hover(map, QPoint(c.x() - 30, c.y() + 40));
    Shot("sketch-1-band");
    bool dialogShown = false;
    WhenShown<CZQShapeMenuDlg>([&](CZQShapeMenuDlg& menu) {
      dialogShown = true;
      EXPECT_EQ(menu.windowTitle().toStdU16String(), u"作図情報");
      auto* name = qobject_cast<QLineEdit*>(menu.GetDlgItem(CZQShapeMenuDlg::kName));
      ASSERT_NE(name, nullptr);
      Click(name, QPoint(10, 10));
      name->setText(QStringLiteral("水路"));
      // The 10-pixel width from the width list.
      menu.WidthCombo()->setCurrentIndex(2);
      // The line colour: the green cell of the colour chooser.
      WhenModalShows<QyBCGPColorDialog>([](QyBCGPColorDialog& chooser) {
        QyColorBar* cells = chooser.Cells();
        int green = -1;
        for (size_t i = 0; i < cells->Colors().size(); ++i)
          if (cells->Colors()[i] == 0x00FF00u) green = static_cast<int>(i);
        ASSERT_GE(green, 0);
        Click(cells, cells->CellRect(green).center());
        Click(plat::FindDlgItem(&chooser, plat::IDOK));
      });
      Click(menu.ColorButton(CZQShapeMenuDlg::kLineColor));
      EXPECT_EQ(menu.ColorButton(CZQShapeMenuDlg::kLineColor)->GetColor(), 0x00FF00u);
      Shot("sketch-2-element-dialog");
      PressOk(menu);
    });
    DoubleClick(map, c);
    EXPECT_TRUE(dialogShown) << "the element dialog did not open";
    ZQShape* sketch = ZQGetProjectShape(*dialog.GetProject(), 0);
    ASSERT_NE(sketch, nullptr);
    ASSERT_EQ(sketch->CountLiveElements(), 1);
    auto* line = static_cast<ZQShape::ZQLine*>(sketch->GetElement(1));
    ASSERT_EQ(line->Kind, ZQShape::kLine);
    EXPECT_EQ(line->Points.size(), 3u);
    EXPECT_EQ(line->Name, u"水路");
    EXPECT_EQ(line->Width, 10.0);
    EXPECT_EQ(line->Color, 0x7F00FF00u) << "the chosen green with the lines' alpha";
    Shot("sketch-3-line-added");

    // Undone and redone from the menu.
    EXPECT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("元に戻す")));
    EXPECT_EQ(sketch->CountLiveElements(), 0);
    EXPECT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("やり直し")));
    EXPECT_EQ(sketch->CountLiveElements(), 1);

    // A point sketch: its element dialog and the symbol list of its icon.
    EXPECT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("ポイント作図")));
    // The point tool replaces the waiting line tool on the longitude/latitude layer.
    ASSERT_NE(dialog.GetProject()->GetCurrentLayer(), nullptr);
    EXPECT_EQ(dialog.GetProject()->GetCurrentLayer()->GetTitle(), kSketchLayerTitle);
    ASSERT_NE(CurrentSketchTool(), nullptr);
    EXPECT_EQ(CurrentSketchTool()->GetSketchMode(), kSketchModePoint);
    bool listShown = false;
    WhenShown<CZQShapeMenuDlg>([&](CZQShapeMenuDlg& menu) {
      WhenShown<CSymbolListDlg>([&](CSymbolListDlg& list) {
        listShown = true;
        EXPECT_EQ(list.windowTitle().toStdU16String(), u"シンボル");
        EXPECT_GE(list.List()->count(), 1);
        if (list.List()->count() > 0) {
          const QRect first = list.List()->visualItemRect(list.List()->item(0));
          Click(list.List()->viewport(), first.center());
        }
        Shot("sketch-4-symbol-list");
        PressOk(list);
      });
      Shot("sketch-5-point-dialog");
      Click(qobject_cast<QWidget*>(menu.GetDlgItem(CZQShapeMenuDlg::kChangeIcon)));
      Shot("sketch-6-point-dialog-icon");
      PressOk(menu);
    });
    Click(map, QPoint(map->width() / 3, map->height() * 2 / 3));
    EXPECT_TRUE(listShown) << "the symbol list did not open";
    EXPECT_EQ(sketch->CountLiveElements(), 2);
    Shot("sketch-7-point-added");

    // The point moved by two taps, then deleted after the question (answered
    // yes), then everything deleted.
    auto* placed = static_cast<ZQShape::ZQPoint*>(sketch->GetElement(2));
    ASSERT_EQ(placed->Kind, ZQShape::kPoint);
    EXPECT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("作図を移動")));
    ASSERT_NE(CurrentSketchTool(), nullptr);
    POINT at{};
    ASSERT_TRUE(map->View()->DataToClient(placed->Position, &at));
    const _FPOINT before = placed->Position;
    Click(map, QPoint(at.x, at.y));
    Click(map, QPoint(at.x + 60, at.y - 30));
    EXPECT_EQ(CurrentSketchTool(), nullptr);
    placed = static_cast<ZQShape::ZQPoint*>(sketch->GetElement(2));
    EXPECT_NE(placed->Position.x, before.x);
    EXPECT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("作図を削除")));
    ASSERT_TRUE(map->View()->DataToClient(placed->Position, &at));
    Click(map, QPoint(at.x, at.y));
    EXPECT_EQ(sketch->CountLiveElements(), 1);
    EXPECT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("すべての作図を削除")));
    EXPECT_EQ(sketch->CountLiveElements(), 0);

    // The display item is checked while sketches are shown.
    auto shownChecked = [&] {
      std::unique_ptr<QMenu> menu(dialog.GetMapCtrlWnd()->BuildDropDown(kSketchButtonId));
      for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("作図の表示")) return action->isChecked();
      return false;
    };
    OrvDispMode* display = dialog.GetProject()->GetDispMode();
    ASSERT_NE(display, nullptr);
    EXPECT_NE(display->GetSwitches().Get(kDmSketchDisp), 0);
    EXPECT_TRUE(shownChecked());
    EXPECT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("作図の表示")));
    EXPECT_EQ(display->GetSwitches().Get(kDmSketchDisp), 0);
    EXPECT_FALSE(shownChecked());
    EXPECT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("作図の表示")));
    EXPECT_EQ(display->GetSwitches().Get(kDmSketchDisp), 3);

    // The palette, and the tool with it, until its 閉じる button.
    EXPECT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("作図パレット")));
    ASSERT_TRUE(WaitFor([] { return SketchPalette() != nullptr && SketchPalette()->isVisible(); }))
        << "the sketch palette did not open";
    ASSERT_NE(CurrentSketchTool(), nullptr);
    Shot("sketch-8-palette");
    Click(SketchPalette()->GetDlgItem(CZQShapeDlg::kCloseButton));
    EXPECT_TRUE(WaitFor([] { return SketchPalette() == nullptr; }));
    Hover(map, QPoint(map->width() / 2, map->height() / 2));
    EXPECT_EQ(CurrentSketchTool(), nullptr);
  });
}

}  // namespace
}  // namespace acceptance_walk
