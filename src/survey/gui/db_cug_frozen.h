// The frozen leading columns of the attribute grid: a second view over the
// grid's model, sharing its selection, delegate and current cell, laid over
// the first columns and their headings so that they stay in place while the
// grid scrolls sideways. It scrolls up and down with the grid, takes the
// grid's column widths and row heights, and passes its mouse presses,
// double clicks, heading presses and edits to the grid's own rules; the
// keyboard stays with the grid.
#pragma once
#include <QTableView>

class DbCug;

class DbCugFrozen : public QTableView {
 public:
  explicit DbCugFrozen(DbCug& grid);

  // Freezes the first `columns` columns (0: none, the view hidden); the
  // widths, heights and scroll position are taken from the grid.
  void Freeze(int columns);
  int Frozen() const { return frozen_; }
  // Whether a column of the grid shows here.
  bool Shows(int column) const { return column >= 0 && column < frozen_ && !isHidden(); }
  // Lays the view over the grid's first columns again.
  void Place();
  // Starts the editor of a frozen cell in this view (the grid's rules have
  // allowed it).
  bool StartEdit(const QModelIndex& index, QEvent* event);
  bool Editing() const { return state() == EditingState; }
  // The grid scrolls for both views.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 private:
  void TakeSizes();

  DbCug& grid_;
  int frozen_ = 0;
  bool taking_ = false;
};
