// Escape closes the office's table windows in the shipped program under a
// real X server, where no window frame gives a close box: the attribute
// database (編集 → 属性データベース...) asks nothing while it holds no table,
// and the Excel report tool (ツール → Excel 帳票ツール) goes with a press of
// Escape on its mapping grid; each also goes by the 閉じる button inside it.
// Escape still stops a report that runs; that road is the report tool's own
// scene.
#include <QTableView>

#include "acceptance_walk.h"
#include "survey/gui/attr_db_dlg.h"
#include "tools/gui/excel_tool_dlg.h"

namespace acceptance_walk {
namespace {

TEST_F(AcceptanceWalk, EscapeClosesTheAttributeDatabaseAndTheReportTool) {
  bool databaseShown = false, toolShown = false;
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));

    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr) << "no 編集 button in the record pane";
    boxes.texts.clear();
    WhenModalShows<CAttrDbDlg>([&](CAttrDbDlg& database) {
      databaseShown = true;
      ShotOfDialog(database, "escape-1-attribute-database");
      ASSERT_NE(database.Grid(), nullptr);
      database.Grid()->setFocus();
      Key(database.Grid(), Qt::Key_Escape);
    });
    ASSERT_TRUE(ChooseFromMenu(edit, QStringLiteral("属性データベース...")));
    EXPECT_TRUE(databaseShown);
    EXPECT_TRUE(WaitFor([] { return dynamic_cast<CAttrDbDlg*>(QApplication::activeModalWidget()) == nullptr; }))
        << "Escape left the attribute database open";
    EXPECT_TRUE(boxes.texts.empty()) << "an empty table asked: " << plat::ToUtf8(boxes.texts.front());

    QAbstractButton* tools = ButtonNamed(&dialog, QStringLiteral("ツール"));
    ASSERT_NE(tools, nullptr) << "the map has no ツール button";
    WhenModalShows<CExcelToolDlg>([&](CExcelToolDlg& tool) {
      toolShown = true;
      ShotOfDialog(tool, "escape-2-excel-report-tool");
      QWidget* grid = tool.GetDlgItem(CExcelToolDlg::kGridPlaceholder);
      ASSERT_NE(grid, nullptr);
      grid->setFocus();
      Key(grid, Qt::Key_Escape);
    });
    ASSERT_TRUE(ChooseFromMenu(tools, QStringLiteral("Excel 帳票ツール")));
    EXPECT_TRUE(toolShown);
    EXPECT_TRUE(WaitFor([] { return dynamic_cast<CExcelToolDlg*>(QApplication::activeModalWidget()) == nullptr; }))
        << "Escape left the report tool open";
    Shot("escape-3-both-closed");
  });
}

}  // namespace
}  // namespace acceptance_walk

namespace acceptance_walk {
namespace {

// The same two windows closed by the 閉じる button inside them, as a tablet
// without a keyboard closes them.
TEST_F(AcceptanceWalk, TheCloseButtonsCloseTheAttributeDatabaseAndTheReportTool) {
  bool databaseClosed = false, toolClosed = false;
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));

    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr) << "no 編集 button in the record pane";
    boxes.texts.clear();
    WhenModalShows<CAttrDbDlg>([&](CAttrDbDlg& database) {
      QAbstractButton* close = ButtonNamed(&database, QStringLiteral("閉じる"));
      ASSERT_NE(close, nullptr) << "no 閉じる button in the attribute database";
      EXPECT_TRUE(close->isVisible() && close->isEnabled());
      EXPECT_TRUE(database.rect().contains(QRect(close->mapTo(&database, QPoint(0, 0)), close->size())))
          << "the button lies outside the window";
      ShotOfDialog(database, "close-1-attribute-database");
      Click(close);
      databaseClosed = true;
    });
    ASSERT_TRUE(ChooseFromMenu(edit, QStringLiteral("属性データベース...")));
    EXPECT_TRUE(databaseClosed);
    EXPECT_TRUE(WaitFor([] { return dynamic_cast<CAttrDbDlg*>(QApplication::activeModalWidget()) == nullptr; }))
        << "閉じる left the attribute database open";
    EXPECT_TRUE(boxes.texts.empty()) << "an empty table asked: " << plat::ToUtf8(boxes.texts.front());

    QAbstractButton* tools = ButtonNamed(&dialog, QStringLiteral("ツール"));
    ASSERT_NE(tools, nullptr) << "the map has no ツール button";
    WhenModalShows<CExcelToolDlg>([&](CExcelToolDlg& tool) {
      QAbstractButton* close = ButtonNamed(&tool, QStringLiteral("閉じる"));
      ASSERT_NE(close, nullptr) << "no 閉じる button in the report tool";
      EXPECT_TRUE(close->isVisible() && close->isEnabled());
      EXPECT_TRUE(tool.rect().contains(QRect(close->mapTo(&tool, QPoint(0, 0)), close->size())))
          << "the button lies outside the window";
      ShotOfDialog(tool, "close-2-excel-report-tool");
      Click(close);
      toolClosed = true;
    });
    ASSERT_TRUE(ChooseFromMenu(tools, QStringLiteral("Excel 帳票ツール")));
    EXPECT_TRUE(toolClosed);
    EXPECT_TRUE(WaitFor([] { return dynamic_cast<CExcelToolDlg*>(QApplication::activeModalWidget()) == nullptr; }))
        << "閉じる left the report tool open";
    Shot("close-3-both-closed");
  });
}

}  // namespace
}  // namespace acceptance_walk
