// Bringing a sheet into the attribute database dialog in the walk, as a
// user does: the dialog opens empty, its button Excelデータ読み込み...
// opens the load dialog, the workbook's path is typed, a sheet is picked
// from the list and OK pressed. The workbooks are written with openpyxl.
#pragma once
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTableView>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "acceptance_walk.h"
#include "survey/gui/attr_db_dlg.h"
#include "survey/gui/db_load_excel_dlg.h"

namespace acceptance_walk {

// Writes a workbook of one sheet "Sheet1" whose rows are the Python list of
// lists given (the field names first); true when openpyxl wrote it.
inline bool WriteWorkbook(const std::string& book, const std::string& rows) {
  const std::string command = "/usr/bin/python3 -c \"import sys, openpyxl\n"
                              "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Sheet1'\n"
                              "for row in " + rows + ": ws.append(row)\n"
                              "wb.save(sys.argv[1])\" '" + book + "'";
  return std::system(command.c_str()) == 0;
}

// The survey office's register of points as a workbook: a number, a name
// and the width of the road at the point for each of five points.
inline std::string WritePointRegister(const std::string& folder) {
  const std::string book = folder + "/調査点台帳.xlsx";
  WriteWorkbook(book,
                "[['番号', '名称', '@幅員m']] + [[i, '調査点' + str(i), 4.0 + 0.5 * (i % 5)] for i in range(1, 6)]");
  return book;
}

// The CSV that GDAL's XLSX or XLS driver makes of the sheet, the first row
// taken as the field names: its lines.
inline std::vector<std::string> OgrCsvLines(const std::string& book, const std::string& sheet, const std::string& out) {
  Output("ogr2ogr --config OGR_XLS_HEADERS FORCE -f CSV '" + out + "' '" + book + "' '" + sheet +
         "' -oo HEADERS=FORCE 2>&1");
  std::ifstream in(out);
  std::vector<std::string> lines;
  // The values as they stand (GDAL quotes the texts that look like numbers).
  for (std::string line; std::getline(in, line);) {
    line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
    lines.push_back(line);
  }
  return lines;
}

// Loads the sheet of the workbook (or the table of the Access file) through
// the load button: the path is typed, `look` (when given) sees the list the
// load dialog then offers, and the sheet is picked (an empty name picks the
// first); the load dialog's screenshot is taken under the name given. True
// when the dialog then holds a table.
inline bool LoadSheet(CAttrDbDlg& database, const std::string& book, const QString& sheet = QStringLiteral("Sheet1"),
                      const char* shot = nullptr, const std::function<void(QListWidget&)>& look = nullptr) {
  QAbstractButton* load = ButtonNamed(&database, QStringLiteral("Excelデータ読み込み..."));
  if (load == nullptr || !load->isEnabled()) return false;
  bool picked = false;
  WhenModalShows<CDbLoadExcelDlg>([&](CDbLoadExcelDlg& chooser) {
    auto* path = qobject_cast<QLineEdit*>(chooser.GetDlgItem(CDbLoadExcelDlg::kPathEdit));
    auto* sheets = qobject_cast<QListWidget*>(chooser.GetDlgItem(CDbLoadExcelDlg::kSheetList));
    ASSERT_NE(path, nullptr);
    ASSERT_NE(sheets, nullptr);
    path->setFocus();
    path->selectAll();
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromStdString(book));
    QApplication::sendEvent(path, &typed);
    QCoreApplication::processEvents();
    if (look) look(*sheets);
    // Every line of the dialog's texts stands whole inside its box.
    for (QLabel* label : chooser.findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().isEmpty()) continue;
      const QSize needed = label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width()))
                                             : label->sizeHint();
      EXPECT_LE(needed.height(), label->height()) << "cut off: " << label->text().toStdString();
      EXPECT_LE(needed.width(), label->width()) << "cut off: " << label->text().toStdString();
    }
    const QList<QListWidgetItem*> found =
        sheet.isEmpty() ? QList<QListWidgetItem*>{sheets->item(0)} : sheets->findItems(sheet, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << "no sheet " << sheet.toStdString();
    ASSERT_NE(found[0], nullptr) << "the list is empty";
    Click(sheets->viewport(), sheets->visualItemRect(found[0]).center());
    if (shot != nullptr) ShotOfDialog(chooser, shot);
    picked = true;
    Click(chooser.GetDlgItem(plat::IDOK));
  });
  Click(load);
  return picked && database.Table() != nullptr;
}

// A double click on the heading of the grid's column, as a hand gives it.
inline void DoubleClickHeading(QTableView* grid, int column) {
  QHeaderView* top = grid->horizontalHeader();
  const QPointF at(top->sectionViewportPosition(column) + top->sectionSize(column) / 2, top->height() / 2);
  const QPointF global(top->viewport()->mapToGlobal(at));
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(top->viewport(), &event);
  }
  QCoreApplication::processEvents();
}

// Drags the right edge of the column's heading until the column is that
// wide, and lets go.
inline void DragColumnEdge(QTableView* grid, int column, int width) {
  QHeaderView* top = grid->horizontalHeader();
  const int y = top->height() / 2;
  const int edge = top->sectionViewportPosition(column) + top->sectionSize(column) - 1;
  const QPoint to(edge - (top->sectionSize(column) - width), y);
  DragHeld(top->viewport(), QPoint(edge, y), to);
  Release(top->viewport(), to);
}

}  // namespace acceptance_walk
