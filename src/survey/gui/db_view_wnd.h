// The record list view: the survey layer's point table as a grid, one row
// per record and one column per field, the survey status coloured, the
// current record followed both ways. The grid is a table view over a model
// that asks the table for each visible cell; it holds no copy.
#pragma once
#include <QTableView>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "survey/db_view_columns.h"

class CommandDefs;
class DbListWnd;
class DbViewModel;
class OrvDb;

class DbViewCug : public QTableView {
 public:
  DbViewCug(DbListWnd& pane, const DbViewColors& colors, QWidget* parent);

  // Binds the table (columns rebuilt when it is another one) and loads its
  // rows when their number or the table's changes differ from the last load.
  void SetTable(OrvDb* table);
  // Makes the record current in the record pane and moves the current row
  // to it; 1 when the pane took it.
  int GoToRecord(int32_t record);
  // Moves the current row to the record without asking the pane.
  void FollowRecord(int32_t record);
  // The record of a row; 0 when the row has none.
  int GetRowRecord(int row, int32_t* record) const;
  OrvDb* Table() const { return table_; }
  const std::vector<DbViewColumn>& Columns() const { return columns_; }
  const DbViewColors& Colors() const { return colors_; }
  // The bound table's status field (-1 without one).
  int StatusField() const { return statusField_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void FitColumns();

  DbListWnd& pane_;
  DbViewColors colors_;
  int busy_ = 0;
  OrvDb* table_ = nullptr;
  int rowCount_ = -1;
  uint32_t changeCount_ = 0;
  std::vector<DbViewColumn> columns_;
  int statusField_ = -1;
  DbViewModel* model_ = nullptr;
};

class CDbViewWnd : public QWidget {
 public:
  static constexpr int kGridId = 1234;

  CDbViewWnd(DbListWnd& pane, const CommandDefs& defs, QWidget* parent);
  void SetTable(OrvDb* table) { grid_->SetTable(table); }
  // Binds the point table of the pane's survey layer, loads it and resets
  // the table's selection list.
  void Reload();
  void SelectRecord(int32_t record) { grid_->GoToRecord(record); }
  void Redraw() { grid_->viewport()->update(); }
  DbViewCug* Grid() const { return grid_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  DbListWnd& pane_;
  DbViewCug* grid_ = nullptr;
};
