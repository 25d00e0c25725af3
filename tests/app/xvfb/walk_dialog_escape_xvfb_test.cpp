// The office's table windows close in the shipped program under a real X
// server, where no window frame gives a close box: the attribute database
// (編集 → 属性データベース...) asks nothing while it holds no table, and the
// Excel report tool (ツール → Excel 帳票ツール) goes. Each closes by Escape
// (on the report tool's mapping grid) and by the 閉じる button inside it, as
// a tablet without a keyboard closes it. Escape still stops a report that
// runs; that road is the report tool's own scene.
#include <QTableView>

#include "acceptance_walk.h"
#include "survey/gui/attr_db_dlg.h"
#include "tools/gui/excel_tool_dlg.h"

namespace acceptance_walk {
namespace {

// Opens the two windows from their menus in turn, runs the closing given for
// each once it shows (after its screenshot, "<way>-1-..." and "<way>-2-...")
// and checks that it went.
void OpenAndClose(CVelunorDlg& dialog, std::vector<std::u16string>& asked, const std::string& way,
                  const std::function<void(CAttrDbDlg&)>& closeDatabase,
                  const std::function<void(CExcelToolDlg&)>& closeTool) {
  DbListWnd& pane = dialog.GetDbListWnd()->Pane();
  ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
  bool databaseShown = false, toolShown = false;

  QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
  ASSERT_NE(edit, nullptr) << "no 編集 button in the record pane";
  asked.clear();
  WhenModalShows<CAttrDbDlg>([&](CAttrDbDlg& database) {
    databaseShown = true;
    ShotOfDialog(database, way + "-1-attribute-database");
    closeDatabase(database);
  });
  ASSERT_TRUE(ChooseFromMenu(edit, QStringLiteral("属性データベース...")));
  EXPECT_TRUE(databaseShown);
  EXPECT_TRUE(WaitFor([] { return dynamic_cast<CAttrDbDlg*>(QApplication::activeModalWidget()) == nullptr; }))
      << way << " left the attribute database open";
  EXPECT_TRUE(asked.empty()) << "an empty table asked: " << plat::ToUtf8(asked.front());

  QAbstractButton* tools = ButtonNamed(&dialog, QStringLiteral("ツール"));
  ASSERT_NE(tools, nullptr) << "the map has no ツール button";
  WhenModalShows<CExcelToolDlg>([&](CExcelToolDlg& tool) {
    toolShown = true;
    ShotOfDialog(tool, way + "-2-excel-report-tool");
    closeTool(tool);
  });
  ASSERT_TRUE(ChooseFromMenu(tools, QStringLiteral("Excel 帳票ツール")));
  EXPECT_TRUE(toolShown);
  EXPECT_TRUE(WaitFor([] { return dynamic_cast<CExcelToolDlg*>(QApplication::activeModalWidget()) == nullptr; }))
      << way << " left the report tool open";
  Shot(way + "-3-both-closed");
}

// Clicks the window's 閉じる button, which lies inside the window.
void ClickClose(QWidget& window) {
  QAbstractButton* close = ButtonNamed(&window, QStringLiteral("閉じる"));
  ASSERT_NE(close, nullptr) << "no 閉じる button in " << window.windowTitle().toStdString();
  EXPECT_TRUE(close->isEnabled());
  EXPECT_TRUE(window.rect().contains(QRect(close->mapTo(&window, QPoint(0, 0)), close->size())))
      << "the button lies outside the window";
  Click(close);
}

TEST_F(AcceptanceWalk, EscapeClosesTheAttributeDatabaseAndTheReportTool) {
  RunProgram([&](CVelunorDlg& dialog) {
    OpenAndClose(
        dialog, boxes.texts, "escape",
        [](CAttrDbDlg& database) {
          ASSERT_NE(database.Grid(), nullptr);
          database.Grid()->setFocus();
          Key(database.Grid(), Qt::Key_Escape);
        },
        [](CExcelToolDlg& tool) {
          QWidget* grid = tool.GetDlgItem(CExcelToolDlg::kGridPlaceholder);
          ASSERT_NE(grid, nullptr);
          grid->setFocus();
          Key(grid, Qt::Key_Escape);
        });
  });
}

TEST_F(AcceptanceWalk, TheCloseButtonsCloseTheAttributeDatabaseAndTheReportTool) {
  RunProgram([&](CVelunorDlg& dialog) {
    OpenAndClose(
        dialog, boxes.texts, "close", [](CAttrDbDlg& database) { ClickClose(database); },
        [](CExcelToolDlg& tool) { ClickClose(tool); });
  });
}

}  // namespace
}  // namespace acceptance_walk
