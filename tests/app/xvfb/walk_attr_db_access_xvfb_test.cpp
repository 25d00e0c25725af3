// The attribute database dialog loads an Access table under a real X
// server: its load button, the path of an Access file (written by the test)
// typed into the load dialog, whose list holds the file's user tables and
// none of its system tables, one table picked, and the grid showing the
// values mdb-export prints of it.
#include <cstdlib>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QListWidget>

#include "acceptance_walk.h"
#include "survey/gui/attr_db_dlg.h"
#include "survey/gui/db_cug.h"
#include "survey/gui/db_load_excel_dlg.h"
#include "walk_attr_db_close.h"
#include "../../support/access_fixture.h"

namespace acceptance_walk {
namespace {

TEST_F(AcceptanceWalk, TheAttributeDatabaseLoadsAnAccessTable) {
  if (std::system("command -v mdb-tables > /dev/null && command -v mdb-export > /dev/null") != 0)
    GTEST_SKIP() << "mdbtools (mdb-tables, mdb-export) is not installed";
  const std::string mdb = (site / "設備台帳.mdb").string();
  std::string why;
  ASSERT_TRUE(jet4::WriteMdb(mdb, access_fixture::SurveyTables(), &why)) << why;
  const std::vector<std::vector<std::string>> exported = access_fixture::MdbExportRows(mdb, "地点", "%Y/%m/%d %H:%M:%S");
  ASSERT_EQ(exported.size(), 4u) << "mdb-export does not read the written file";
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    bool loaded = false;
    WhenModalShows<CAttrDbDlg>([&](CAttrDbDlg& database) {
      auto* load = qobject_cast<QAbstractButton*>(database.GetDlgItem(CAttrDbDlg::kLoadButton));
      ASSERT_NE(load, nullptr);
      EXPECT_TRUE(load->isEnabled());
      WhenModalShows<CDbLoadExcelDlg>([&](CDbLoadExcelDlg& chooser) {
        auto* path = qobject_cast<QLineEdit*>(chooser.GetDlgItem(CDbLoadExcelDlg::kPathEdit));
        auto* tables = qobject_cast<QListWidget*>(chooser.GetDlgItem(CDbLoadExcelDlg::kSheetList));
        ASSERT_NE(path, nullptr);
        ASSERT_NE(tables, nullptr);
        path->setFocus();
        path->selectAll();
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromStdString(mdb));
        QApplication::sendEvent(path, &typed);
        QCoreApplication::processEvents();
        // The user tables in the file's order; MSysObjects and the other
        // system tables are not offered.
        ASSERT_EQ(tables->count(), 2);
        EXPECT_EQ(tables->item(0)->text(), QStringLiteral("地点"));
        EXPECT_EQ(tables->item(1)->text(), QStringLiteral("道路"));
        Click(tables->viewport(), tables->visualItemRect(tables->item(1)).center());
        Click(tables->viewport(), tables->visualItemRect(tables->item(0)).center());
        EXPECT_EQ(tables->currentRow(), 0);
        ShotOfDialog(chooser, "attrdb-access-1-load-dialog");
        Click(chooser.GetDlgItem(plat::IDOK));
      });
      Click(load);
      OrvDb* table = database.Table();
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(table->GetTitle(), u"地点");
      DbCug* grid = database.Grid();
      ASSERT_EQ(grid->model()->rowCount(), 4);
      ASSERT_EQ(grid->model()->columnCount(), 7);
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 7; ++c)
          EXPECT_EQ(CellShown(grid, r, c).toStdString(), exported[static_cast<size_t>(r)][static_cast<size_t>(c)])
              << "row " << r << ", column " << c;
      ShotOfDialog(database, "attrdb-access-2-loaded");
      loaded = true;
      CloseWithoutSaving(database);
    });
    EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("属性データベース...")));
    EXPECT_TRUE(loaded);
  });
}

}  // namespace
}  // namespace acceptance_walk
