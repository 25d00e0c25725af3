/*
 * Shows the grid's leading columns in a second table view whose parent is the grid itself. Freeze
 * sets how many columns show, copies the grid's sizes and calls Place, which computes the
 * rectangle over the grid. After that, signal connections keep widths and vertical scroll equal in
 * both directions. Mouse, key and edit events go on to the grid, which decides about edits and
 * calls StartEdit when an editor has to open in this view.
 */
#include "survey/gui/db_cug_frozen.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

#include "survey/gui/db_cug.h"

DbCugFrozen::DbCugFrozen(DbCug& grid) : QTableView(&grid), grid_(grid) {
  setObjectName(QStringLiteral("DbCugFrozen"));
  setModel(grid.model());
  // Must follow setModel, which gives a view a selection model of its own; from here on both views
  // share one current cell.
  setSelectionModel(grid.selectionModel());
  setItemDelegate(grid.itemDelegate());
  // With NoSelection this view's own mouse handling leaves the shared selection as it is; the grid
  // changes it in CellPressed.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  setFrameStyle(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(grid.verticalScrollMode());
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The smallest limit lets a narrow grid column be matched exactly.
  horizontalHeader()->setMinimumSectionSize(1);
  setPalette(grid.palette());
  // Up and down with the grid; never sideways.
  connect(grid.verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
  // The two bars drive each other without looping, because a bar emits valueChanged only when its
  // value really changes.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, grid.verticalScrollBar(), &QScrollBar::setValue);
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (value != 0) horizontalScrollBar()->setValue(0);
  });
  // A width dragged on either heading is the width of both.
  connect(grid.horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    // Later columns are hidden here and do not count towards the width of the view.
    if (column >= frozen_) return;
    if (columnWidth(column) != width) setColumnWidth(column, width);
    Place();
  });
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    // Widths set here from the grid's are not sent back.
    if (column >= frozen_ || taking_) return;
    if (grid_.columnWidth(column) != width) grid_.setColumnWidth(column, width);
    Place();
  });
  hide();
}

// Takes any count: with 3 columns in the model, 5 becomes 3 and -1 becomes 0, and without a model
// the result is 0.
void DbCugFrozen::Freeze(int columns) {
  const int shown = model() != nullptr ? model()->columnCount() : 0;
  frozen_ = std::clamp(columns, 0, shown);
  // Showing a column again reports its old width through sectionResized. Without this flag that
  // stale width would overwrite the grid's.
  taking_ = true;
  for (int c = 0; c < shown; ++c) setColumnHidden(c, c >= frozen_);
  TakeSizes();
  taking_ = false;
  Place();
}

void DbCugFrozen::TakeSizes() {
  verticalHeader()->setMinimumSectionSize(grid_.verticalHeader()->minimumSectionSize());
  verticalHeader()->setDefaultSectionSize(grid_.verticalHeader()->defaultSectionSize());
  horizontalHeader()->setFixedHeight(grid_.horizontalHeader()->height());
  for (int c = 0; c < frozen_; ++c)
    if (columnWidth(c) != grid_.columnWidth(c)) setColumnWidth(c, grid_.columnWidth(c));
  verticalScrollBar()->setValue(grid_.verticalScrollBar()->value());
}

void DbCugFrozen::Place() {
  if (frozen_ == 0) {
    hide();
    return;
  }
  int width = 0;
  for (int c = 0; c < frozen_; ++c) width += grid_.columnWidth(c);
  const QRect cells = grid_.viewport()->geometry();
  const QRect top = grid_.horizontalHeader()->geometry();
  horizontalHeader()->setFixedHeight(top.height());
  // Both rectangles are in the grid's coordinates. QRect::bottom() is the last row inside, hence
  // the + 1: a heading at y 1 and cells from 25 to 224 give a height of 224.
  setGeometry(cells.left(), top.top(), std::min(width, cells.width()), cells.bottom() + 1 - top.top());
  show();
  raise();
  // Repeated after the resize, which can change this bar's range and so its value.
  verticalScrollBar()->setValue(grid_.verticalScrollBar()->value());
}

// Calls the base class directly, since this class's edit would hand the request back to the grid.
// AllEditTriggers gets past the NoEditTriggers set in the constructor.
bool DbCugFrozen::StartEdit(const QModelIndex& index, QEvent* event) {
  return QTableView::edit(index, AllEditTriggers, event);
}

bool DbCugFrozen::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  if (trigger == NoEditTriggers || trigger == CurrentChanged || trigger == SelectedClicked)
    return QTableView::edit(index, trigger, event);
  // The grid's rules decide, and start the editor here.
  return grid_.edit(index, trigger, event);
}

void DbCugFrozen::mousePressEvent(QMouseEvent* event) {
  // The cell is looked up before the base class runs, so the grid hears of the cell that was under
  // the pointer at the press.
  const QModelIndex at = indexAt(event->position().toPoint());
  grid_.setFocus(Qt::MouseFocusReason);
  QTableView::mousePressEvent(event);
  grid_.CellPressed(at, event);
}

void DbCugFrozen::mouseReleaseEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  QTableView::mouseReleaseEvent(event);
  grid_.CellReleased(at, event);
}

void DbCugFrozen::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  // The base class gets the event only when the grid has not dealt with it.
  if (!grid_.CellDoubleClicked(at, event)) QTableView::mouseDoubleClickEvent(event);
}

void DbCugFrozen::focusInEvent(QFocusEvent*) {
  // The keyboard belongs to the grid.
  grid_.setFocus(Qt::OtherFocusReason);
}

void DbCugFrozen::keyPressEvent(QKeyEvent* event) { QCoreApplication::sendEvent(&grid_, event); }

void DbCugFrozen::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Comes first, while the editor is still open; the base class then removes it.
  grid_.EditorClosing(editor);
  QTableView::closeEditor(editor, hint);
}

void DbCugFrozen::scrollTo(const QModelIndex&, ScrollHint) {
  // The grid scrolls for both views.
}
