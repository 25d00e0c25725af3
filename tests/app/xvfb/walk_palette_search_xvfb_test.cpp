// The legend of the survey points, the search over all layers and the
// rotated display dialog, opened from the command pad: the legend window lists the point symbols beside the
// main window and a second "PalWnd" closes it; the search window finds a
// value of the sample's survey points, lists it with its layer and record,
// and picking a row moves the map to the point; the rotation dialog's dial
// and 適用 turn the map, 閉じる keeps the angle.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "acceptance_walk.h"
#include "app/gui/command_pad_dlg.h"
#include "mapview/gui/palette_wnd.h"
#include "mapview/gui/search_all_dlg.h"
#include "mapview/gui/zoom_rot_dlg.h"

namespace acceptance_walk {
namespace {

// Opens the command pad from the window menu (Alt+Space) and runs the
// command line typed into it with Return.
void RunFromCommandPad(CVelunorDlg& dialog, const QString& command) {
  CCommandPadDlg* pad = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* found = dynamic_cast<CCommandPadDlg*>(top); found && found->isVisible()) pad = found;
  if (pad == nullptr) {
    OpeningPopup<QMenu>(
        [&] {
          QKeyEvent altSpace(QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier);
          QApplication::sendEvent(&dialog, &altSpace);
        },
        [](QMenu& menu) {
          for (QAction* action : menu.actions())
            if (action->text() == QString::fromUtf16(u"コマンドパッド"))
              return Click(&menu, menu.actionGeometry(action).center());
          menu.close();
        });
    ASSERT_TRUE(WaitFor([&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<CCommandPadDlg*>(top); found && found->isVisible()) pad = found;
      return pad != nullptr;
    })) << "the command pad did not open";
  }
  pad->Combo()->lineEdit()->setText(command);
  Key(pad->Combo()->lineEdit(), Qt::Key_Return);
}

// The text of a survey point's first text cell that the search can find.
std::u16string SomeSurveyValue(CVelunorDlg& dialog, int* record) {
  OrvMgr* project = dialog.GetProject();
  for (int i = 0; i < project->GetLayerCount(); ++i) {
    OrvLayer* layer = project->GetLayerAt(i);
    OrvDb* table = layer != nullptr ? layer->GetKindDb(kOrvKindPoint) : nullptr;
    if (table == nullptr) continue;
    for (int f = 0; f < table->GetFieldCount(); ++f) {
      if (table->GetCellType(f, 1, 10) != 0) continue;
      for (int r = table->GetCount(0); r >= 1; --r) {
        const std::u16string text = table->CellText(f, r);
        if (text.size() >= 2 && layer->IsValidObject(kOrvKindPoint, r, 0)) {
          *record = r;
          return text;
        }
      }
    }
  }
  return {};
}

TEST_F(AcceptanceWalk, PointLegendAndSearchOverAllLayers) {
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));

    // The legend of the survey points.
    RunFromCommandPad(dialog, "PalWnd");
    CPaletteWnd* legend = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<CPaletteWnd*>(top); found && found->isVisible()) legend = found;
      return legend != nullptr;
    })) << "PalWnd opened no legend window";
    const QString title = legend->windowTitle();
    EXPECT_FALSE(title.isEmpty());
    EXPECT_GT(legend->List()->count(), 0) << "the sample's point symbols are listed";
    // Nothing stored yet: 128 x 128 inside the main window's lower right.
    const QRect main = dialog.frameGeometry();
    EXPECT_EQ(legend->size(), QSize(128, 128));
    EXPECT_LE(legend->frameGeometry().right(), main.right());
    // The user widens it to read the captions.
    legend->resize(260, 320);
    legend->move(main.right() - 260 - 8 - 20, main.bottom() - 320 - 48 - 20);
    QCoreApplication::processEvents();
    Shot("palette-search-0-legend");
    RunFromCommandPad(dialog, "PalWnd");
    ASSERT_TRUE(WaitFor([&] { return !IsPaletteWindowOpen(title.toStdU16String()); }))
        << "a second PalWnd leaves the legend open";
    EXPECT_EQ(QyGetProfileInt(u"PaletteWindow", u"XSize", -1), 260);

    // The search over all layers.
    int record = 0;
    const std::u16string value = SomeSurveyValue(dialog, &record);
    ASSERT_FALSE(value.empty()) << "the sample's survey points hold no text";
    RunFromCommandPad(dialog, "SearchAll");
    ASSERT_TRUE(WaitFor([] { return SearchAllDialog() != nullptr && SearchAllDialog()->isVisible(); }))
        << "SearchAll opened no search window";
    CSearchAllDlg* search = SearchAllDialog();
    EXPECT_EQ(search->windowTitle(), QString::fromUtf16(u"全データ検索"));
    const std::string icon = Output("xprop -id " + std::to_string(search->winId()) + " _NET_WM_ICON | head -n 1");
    EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << icon;
    auto* combo = qobject_cast<QComboBox*>(search->GetDlgItem(CSearchAllDlg::kKeyId));
    ASSERT_NE(combo, nullptr);
    combo->lineEdit()->setText(QString::fromStdU16String(value));
    Click(ButtonNamed(search, QString::fromUtf16(u"厳密一致")));
    Click(ButtonNamed(search, QString::fromUtf16(u"検索")));
    QTreeWidget* rows = search->Results();
    ASSERT_TRUE(WaitFor([&] { return rows->topLevelItemCount() > 0; })) << "the search found nothing";
    bool listed = false;
    for (int i = 0; i < rows->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = rows->topLevelItem(i);
      EXPECT_EQ(row->text(1), QString::fromStdU16String(value));
      if (row->text(3) == QString::fromUtf16(u"ポイント（点）") && row->text(5).trimmed().toInt() == record)
        listed = true;
    }
    EXPECT_TRUE(listed) << "the point's record is not listed";
    // Picking the point's row brings it into the visible area.
    // The map first looks far away, at the scale it shows.
    QyRotRect before;
    map->View()->GetViewRect(&before);
    before.cx += 20 * before.width;
    map->View()->SetViewRect(before, 0);
    QCoreApplication::processEvents();
    for (int i = 0; i < rows->topLevelItemCount(); ++i)
      if (rows->topLevelItem(i)->text(5).trimmed().toInt() == record) {
        Click(rows->viewport(), rows->visualItemRect(rows->topLevelItem(i)).center());
        break;
      }
    ASSERT_EQ(rows->selectedItems().size(), 1);
    const int picked = rows->indexOfTopLevelItem(rows->selectedItems().front());
    ASSERT_GE(picked, 0);
    OrvLayer* layer = dialog.GetProject()->GetLayerById(search->Items()[picked].layer);
    ASSERT_NE(layer, nullptr);
    QyDRect at;
    int count = 0;
    layer->ExtendBounds(kOrvKindPoint, record, at, count);
    QyRotRect area;
    map->View()->GetViewRect(&area);
    EXPECT_LT(std::abs(area.cx - at.CenterX()), area.width / 2);
    EXPECT_LT(std::abs(area.cy - at.CenterY()), area.height / 2);
    EXPECT_NEAR(area.width, before.width, before.width * 1e-6) << "the map panned at the scale it showed";
    QCoreApplication::processEvents();
    Shot("palette-search-1-search-window");
    search->close();
    ASSERT_TRUE(WaitFor([] { return SearchAllDialog() == nullptr; }));
    EXPECT_EQ(QyGetProfileString(u"SearchAllDlg", u"Key0", u""), value);
    EXPECT_EQ(QyGetProfileInt(u"SearchAllDlg", u"Mode", 0), 2);

    // The rotated display dialog: a press on the dial's west side (a quarter
    // turn anticlockwise), 適用.
    bool turned = false;
    QTimer::singleShot(300, [&] {
      CZoomRotDlg* rotation = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<CZoomRotDlg*>(top); found && found->isVisible()) rotation = found;
      if (rotation == nullptr) return;
      EXPECT_EQ(rotation->windowTitle(), QString::fromUtf16(u"回転表示設定"));
      QyCompassCtrl* dial = rotation->Dial();
      Click(dial, QPoint(10, dial->height() / 2));
      EXPECT_EQ(dial->GetDirection(), 900);
      Click(ButtonNamed(rotation, QString::fromUtf16(u"適用(&A)")));
      turned = std::abs(map->View()->rotation - 90) < 1e-9;
      QCoreApplication::processEvents();
      Shot("palette-search-2-rotation-dialog");
      Click(ButtonNamed(rotation, QString::fromUtf16(u"閉じる")));
    });
    RunFromCommandPad(dialog, "ZoomRotate");
    ASSERT_TRUE(WaitFor([&] { return turned; })) << "the dial and 適用 did not turn the map";
    EXPECT_NEAR(map->View()->rotation, 90, 1e-9);
  });
}

}  // namespace
}  // namespace acceptance_walk
