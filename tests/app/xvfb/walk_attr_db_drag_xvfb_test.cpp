// The attribute database dialog's grid rearranged with the mouse, under a
// real X server: a sheet loaded through the load button, its name column
// dragged by its heading with Ctrl onto the next one (a copy in front of
// it, screenshot taken while the drag is under way), then a record dragged
// by its row heading with Shift onto a later one (a copy inserted there).
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include "acceptance_walk.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>

#include <chrono>
#include <thread>

#include "survey/gui/attr_db_dlg.h"
#include "survey/gui/db_cug.h"
#include "survey/gui/db_load_excel_dlg.h"
#include "walk_attr_db_close.h"
#include "walk_attr_db_load.h"

namespace acceptance_walk {
namespace {

// The hand presses on one heading, moves on with the button held (the drag
// starts), and, while the drag runs its own loop, comes near the target with
// the keys held (`aside` from it, where `over` looks), then lets go on it.
void DragHeading(QWidget* from, QPoint start, QWidget* to, QPoint end, QPoint aside, Qt::KeyboardModifiers keys,
                 const std::function<void()>& over) {
  SendMouse(from, QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
  SendMouse(from, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  bool released = false;
  QTimer::singleShot(0, [&] {
    for (int step = 1; step <= 4; ++step)
      SendMouse(to, QEvent::MouseMove, end + aside * step / 4, Qt::NoButton, Qt::LeftButton, keys);
    // What the drag image passed over is drawn again before anyone looks.
    for (int i = 0; i < 10; ++i) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    over();
    SendMouse(to, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton, keys);
    SendMouse(to, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton, keys);
    released = true;
  });
  SendMouse(from, QEvent::MouseMove, start + QPoint(QApplication::startDragDistance() + 6, 0), Qt::NoButton,
            Qt::LeftButton);
  EXPECT_TRUE(WaitFor([&] { return released; }));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

QStringList GridHeadings(DbCug* grid) {
  QStringList headings;
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    headings << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  return headings;
}

TEST_F(AcceptanceWalk, TheAttributeGridTakesAColumnAndARecordDraggedByTheirHeadings) {
  const std::string book = (site / "街灯台帳.xlsx").string();
  ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import sys, openpyxl\n"
                         "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Sheet1'\n"
                         "ws.append(['番号', '名称', '幅員'])\n"
                         "for i in range(1, 6): ws.append([i, '街灯' + str(i), 3.5 + i])\n"
                         "wb.save(sys.argv[1])\" '" + book + "'").c_str()),
            0);
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    bool walked = false;
    WhenModalShows<CAttrDbDlg>([&](CAttrDbDlg& database) {
      ASSERT_TRUE(LoadSheet(database, book, QString()));
      OrvDb* table = database.Table();
      ASSERT_NE(table, nullptr);
      DbCug* grid = database.Grid();
      ASSERT_EQ(GridHeadings(grid), (QStringList{QStringLiteral("番号"), QStringLiteral("名称"), QStringLiteral("幅員")}));
      ASSERT_EQ(grid->model()->rowCount(), 5);

      // Ctrl and the name column onto the width column: a copy in front of it.
      QHeaderView* top = grid->horizontalHeader();
      auto headingAt = [&](int column) {
        return QPoint(top->sectionViewportPosition(column) + top->sectionSize(column) / 2, top->height() / 2);
      };
      bool shot = false;
      DragHeading(top->viewport(), headingAt(1), top->viewport(), headingAt(2), QPoint(-12, 16), Qt::ControlModifier, [&] {
        Shot("attrdb-drag-1-column");
        shot = true;
      });
      EXPECT_TRUE(shot);
      EXPECT_EQ(GridHeadings(grid), (QStringList{QStringLiteral("番号"), QStringLiteral("名称"), QStringLiteral("名称"),
                                             QStringLiteral("幅員")}));
      for (int r = 1; r <= 5; ++r) EXPECT_EQ(table->CellText(2, r), table->CellText(1, r)) << r;

      // Shift and record 1 onto record 4: a copy of it in front of record 4.
      QHeaderView* side = grid->verticalHeader();
      auto rowAt = [&](int row) {
        return QPoint(side->width() / 2, side->sectionViewportPosition(row) + side->sectionSize(row) / 2);
      };
      DragHeading(side->viewport(), rowAt(0), side->viewport(), rowAt(3), QPoint(20, 8), Qt::ShiftModifier, [&] {
        Shot("attrdb-drag-2-record");
      });
      ASSERT_EQ(grid->model()->rowCount(), 6);
      std::vector<std::u16string> names;
      for (int r = 1; r <= 6; ++r) names.push_back(table->CellText(1, r));
      EXPECT_EQ(names, (std::vector<std::u16string>{u"街灯1", u"街灯2", u"街灯3", u"街灯1", u"街灯4", u"街灯5"}));
      ShotOfDialog(database, "attrdb-drag-3-after");
      walked = true;
      CloseWithoutSaving(database);
    });
    EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("属性データベース...")));
    EXPECT_TRUE(walked);
    QAbstractButton* tools = ButtonNamed(&dialog, QStringLiteral("ツール"));
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(ChooseFromMenu(tools, QStringLiteral("終了")));
  });
}

}  // namespace
}  // namespace acceptance_walk
