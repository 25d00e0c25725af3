// The attribute database under a real X server: from the record pane's 編集
// menu the dialog opens empty, only its load button enabled; the office's
// register of points is loaded from a workbook, one column per field; its
// button 緯度経度へ変換 offers 座標データがあります, whose
// coordinate setup takes X and Y from fields of the records and one plane
// zone for all; the grid then shows every record's @緯度 and @経度, which
// cs2cs confirms. Only clicks and keys drive it.
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>

#include "acceptance_walk.h"
#include "cs2cs_degrees.h"
#include "survey/gui/attr_db_dlg.h"
#include "walk_attr_db_close.h"
#include "walk_attr_db_load.h"
#include "survey/gui/coord_setup_dlg.h"

namespace acceptance_walk {
namespace {

// Picks the item of the drop-down list whose text ends with the name, by
// keys as a user does.
bool PickByKeys(QComboBox* combo, const QString& name) {
  combo->setFocus();
  Key(combo, Qt::Key_Home);
  for (int i = 0; i < combo->count(); ++i) {
    if (combo->currentText().endsWith(name)) return true;
    Key(combo, Qt::Key_Down);
  }
  return combo->currentText().endsWith(name);
}

TEST_F(AcceptanceWalk, TheAttributeDatabaseShowsTheRecordsAndTheirCoordinates) {
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    OrvLayer* layer = pane.GetSurveyLayer();
    const int surveyFields = layer->GetKindDb(kOrvKindPoint)->GetFieldCount();
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr) << "no 編集 button in the record pane";
    const std::string book = WritePointRegister(scratch.Path());

    bool setupDone = false, checked = false;
    WhenModalShows<CAttrDbDlg>([&](CAttrDbDlg& database) {
      QTableView* grid = database.Grid();
      ASSERT_NE(grid, nullptr);
      EXPECT_EQ(database.windowTitle(), QStringLiteral("Excelデータ を Velunor2 へ マッピング"));
      // Empty, with only the load button to press.
      EXPECT_EQ(database.Table(), nullptr);
      EXPECT_EQ(grid->model()->rowCount(), 0);
      for (const char* caption : {"緯度経度へ変換\n（ジオコーディング）...", "地図上へ展開"}) {
        QAbstractButton* button = nullptr;
        for (QAbstractButton* b : database.findChildren<QAbstractButton*>())
          if (b->text() == QString::fromUtf8(caption)) button = b;
        ASSERT_NE(button, nullptr) << caption;
        EXPECT_FALSE(button->isEnabled()) << caption;
      }
      ShotOfDialog(database, "attrdb-0-empty");
      ASSERT_TRUE(LoadSheet(database, book, QStringLiteral("Sheet1"), "attrdb-0b-load-dialog"));
      EXPECT_GE(grid->model()->rowCount(), 5);
      const int width = ColumnNamed(grid, QStringLiteral("@幅員m"));
      ASSERT_GE(width, 0);
      EXPECT_EQ(ColumnNamed(grid, QStringLiteral("@緯度")), -1);
      ShotOfDialog(database, "attrdb-1-records");

      // X (the northing) and Y (the easting) both from @幅員m, zone IX.
      WhenModalShows<CCoordSetupDlg>([&](CCoordSetupDlg& setup) {
        // On the radio button's circle, as a finger taps it.
        QWidget* oneZone = setup.GetDlgItem(CCoordSetupDlg::kFirstRadio + 3);
        Click(oneZone, QPoint(8, oneZone->height() / 2));
        auto* xField = qobject_cast<QComboBox*>(setup.GetDlgItem(CCoordSetupDlg::kFirstCombo));
        auto* yField = qobject_cast<QComboBox*>(setup.GetDlgItem(CCoordSetupDlg::kFirstCombo + 1));
        auto* zone = qobject_cast<QComboBox*>(setup.GetDlgItem(CCoordSetupDlg::kFirstCombo + 2));
        EXPECT_TRUE(PickByKeys(xField, QStringLiteral("@幅員m")));
        EXPECT_TRUE(PickByKeys(yField, QStringLiteral("@幅員m")));
        EXPECT_TRUE(PickByKeys(zone, QStringLiteral(" 9 系")));
        ShotOfDialog(setup, "attrdb-2-coordinate-setup");
        setupDone = true;
        Click(ButtonNamed(&setup, QStringLiteral("OK")));
      });
      QAbstractButton* sources = nullptr;
      for (QAbstractButton* button : database.findChildren<QAbstractButton*>())
        if (button->text().startsWith(QStringLiteral("緯度経度へ変換"))) sources = button;
      ASSERT_NE(sources, nullptr);
      EXPECT_TRUE(ChooseFromMenu(sources, QStringLiteral("座標データがあります")));
      EXPECT_TRUE(setupDone);

      const int latitude = ColumnNamed(grid, QStringLiteral("@緯度"));
      const int longitude = ColumnNamed(grid, QStringLiteral("@経度"));
      ASSERT_GE(latitude, 0);
      ASSERT_GE(longitude, 0);
      ScrollToCell(grid, 0, longitude);
      ShotOfDialog(database, "attrdb-3-latitudes");
      // Every record's position, converted by cs2cs from the same values.
      std::vector<std::pair<double, double>> eastNorth;
      for (int r = 0; r < grid->model()->rowCount(); ++r)
        eastNorth.emplace_back(CellShown(grid, r, width).toDouble(), CellShown(grid, r, width).toDouble());
      const auto degrees = Cs2csToDegrees(scratch.Path(), eastNorth);
      ASSERT_EQ(degrees.size(), eastNorth.size()) << "cs2cs gave no answer";
      for (int r = 0; r < grid->model()->rowCount(); ++r) {
        EXPECT_NEAR(CellShown(grid, r, longitude).toDouble(), degrees[static_cast<size_t>(r)].first, 1e-8) << r;
        EXPECT_NEAR(CellShown(grid, r, latitude).toDouble(), degrees[static_cast<size_t>(r)].second, 1e-8) << r;
      }
      checked = true;
      // Enter does not close the dialog; its close button does.
      Key(grid, Qt::Key_Return);
      EXPECT_TRUE(database.isVisible());
      CloseWithoutSaving(database);
    });
    ASSERT_TRUE(ChooseFromMenu(edit, QStringLiteral("属性データベース...")));
    EXPECT_TRUE(checked);
    // The survey layer keeps its fields: the dialog worked on a table of
    // its own.
    EXPECT_EQ(layer->GetKindDb(kOrvKindPoint)->GetFieldCount(), surveyFields);
  });
}

}  // namespace
}  // namespace acceptance_walk
