// The attribute database dialog loads an Access table under a real X
// server: its load button, the path of an Access file (written by the test)
// typed into the load dialog, whose list holds the file's user tables and
// none of its system tables, one table picked, and the grid showing the
// values mdb-export prints of it. An Excel 97-2003 workbook (.xls, made by
// LibreOffice from an openpyxl workbook) loads the same way, its sheet
// showing the values GDAL's XLS driver reads.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QListWidget>

#include "acceptance_walk.h"
#include "survey/gui/attr_db_dlg.h"
#include "survey/gui/db_cug.h"
#include "survey/gui/db_load_excel_dlg.h"
#include "walk_attr_db_close.h"
#include "walk_attr_db_load.h"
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
      ASSERT_TRUE(LoadSheet(database, mdb, QStringLiteral("地点"), "attrdb-access-1-load-dialog", [](QListWidget& tables) {
        // The user tables in the file's order; MSysObjects and the other
        // system tables are not offered.
        ASSERT_EQ(tables.count(), 2);
        EXPECT_EQ(tables.item(0)->text(), QStringLiteral("地点"));
        EXPECT_EQ(tables.item(1)->text(), QStringLiteral("道路"));
        Click(tables.viewport(), tables.visualItemRect(tables.item(1)).center());
        EXPECT_EQ(tables.currentRow(), 1);
      }));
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

TEST_F(AcceptanceWalk, TheAttributeDatabaseLoadsASheetOfAnOldExcelWorkbook) {
  if (std::system("command -v soffice > /dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  // Written by openpyxl, saved by LibreOffice as Excel 97-2003 (its own
  // profile, in the scratch folder).
  const std::string made = scratch.Path("巡回台帳.xlsx");
  ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import sys, openpyxl\n"
                         "wb = openpyxl.Workbook(); ws = wb.active; ws.title = '旧台帳'; ws.append(['x'])\n"
                         "ws = wb.create_sheet('巡回'); ws.append(['番号', '地点名', '水位cm', '備考'])\n"
                         "for i in range(1, 8): ws.append([i, '観測井' + str(i), 12.5 * i, '' if i % 3 else '要点検'])\n"
                         "wb.save(sys.argv[1])\" '" + made + "'").c_str()),
            0);
  const std::string convert = "cd '" + scratch.Path() + "' && soffice -env:UserInstallation=file://" +
                              scratch.Path("lo-profile") + " --headless --convert-to xls --outdir '" + site.string() +
                              "' '" + made + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(convert.c_str()), 0);
  const std::string book = (site / "巡回台帳.xls").string();
  ASSERT_TRUE(std::filesystem::exists(book)) << "LibreOffice wrote no .xls";
  const std::vector<std::string> expected = OgrCsvLines(book, "巡回", scratch.Path("巡回.csv"));
  ASSERT_EQ(expected.size(), 8u) << "GDAL's XLS driver does not read the sheet";
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    bool loaded = false;
    WhenModalShows<CAttrDbDlg>([&](CAttrDbDlg& database) {
      ASSERT_TRUE(LoadSheet(database, book, QStringLiteral("巡回"), "attrdb-xls-1-load-dialog"));
      OrvDb* table = database.Table();
      EXPECT_EQ(table->GetTitle(), u"巡回台帳_巡回");
      DbCug* grid = database.Grid();
      ASSERT_EQ(grid->model()->rowCount(), 7);
      ASSERT_EQ(grid->model()->columnCount(), 4);
      std::string heading;
      for (int c = 0; c < 4; ++c)
        heading += (c ? "," : "") + grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
      EXPECT_EQ(heading, expected[0]);
      for (int r = 0; r < 7; ++r) {
        std::string line;
        for (int c = 0; c < 4; ++c) line += (c ? "," : "") + CellShown(grid, r, c).toStdString();
        EXPECT_EQ(line, expected[static_cast<size_t>(r + 1)]) << "row " << r;
      }
      ShotOfDialog(database, "attrdb-xls-2-loaded");
      loaded = true;
      CloseWithoutSaving(database);
    });
    EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("属性データベース...")));
    EXPECT_TRUE(loaded);
  });
}

}  // namespace
}  // namespace acceptance_walk
