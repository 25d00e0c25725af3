/*
 * Shows an OrvDb table in a Qt table view and keeps its current row in step with the record pane.
 * Reload hands the point table to the grid, which resets the model only when something differs;
 * the model then reads texts and colours from the table whenever Qt asks for a cell. A row change
 * or a click goes to the pane through GoToRecord, and the row moves through FollowRecord once the
 * pane has taken the record. These paths share busy_, a nesting count: while it is above 0, a
 * change of the current row isn't sent to the pane again.
 */
#include "survey/gui/db_view_wnd.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_value_text.h"
#include "layers/orv_layer.h"
#include "survey/db_list_wnd.h"
#include "survey/gui/db_cug.h"
#include "ui/command_defs.h"

namespace {

constexpr int kCellTextLength = 1000;
constexpr int kRowsOfTable = 2;

// The red part sits in the low byte and blue in the third: 0x0000FF gives pure red.
QColor ViewColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

// The grid's cells, asked of the table as they show.
class DbViewModel : public QAbstractTableModel {
 public:
  explicit DbViewModel(DbViewCug& grid) : QAbstractTableModel(&grid), grid_(grid) {}

  // A model reset makes the view forget its current index, so whoever loads rows has to set the
  // current row again afterwards, as Reload does with FollowRecord.
  void Reset(int rows) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(grid_.Columns().size());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    OrvDb* table = grid_.Table();
    if (table == nullptr) return {};
    if (orientation == Qt::Horizontal) {
      // A heading breaks at its line breaks only while the table's
      // heading-lines setting is above 0; otherwise it is one line.
      const bool multiLine = table->GetHeadingLines() > 0;
      if (role == Qt::DisplayRole) {
        if (section >= static_cast<int>(grid_.Columns().size())) return QStringLiteral("*********");
        QString title = QString::fromStdU16String(grid_.Columns()[static_cast<size_t>(section)].title);
        // A title "A\r\nB" shows on two lines when headings may break, and as "A B" otherwise.
        return title.replace(QStringLiteral("\r\n"), multiLine ? QStringLiteral("\n") : QStringLiteral(" "));
      }
      if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignCenter) | (multiLine ? Qt::TextWordWrap : Qt::TextSingleLine);
      if (role == Qt::BackgroundRole && section == grid_.currentIndex().column())
        return ViewColor(grid_.Colors().currentColumnHeading);
      return {};
    }
    // The row heading is the record number, not the row's position: record 12 reads "12*" while
    // selected. A row without a record gets an empty heading.
    int32_t record = 0;
    if (!grid_.GetRowRecord(section, &record)) return {};
    if (role == Qt::DisplayRole)
      return QString::number(record) + (table->IsRecordSelected(record) ? QStringLiteral("*") : QStringLiteral(" "));
    if (role == Qt::BackgroundRole && section == grid_.currentIndex().row())
      return ViewColor(grid_.Colors().currentRowHeading);
    return {};
  }
  QVariant data(const QModelIndex& index, int role) const override {
    OrvDb* table = grid_.Table();
    int32_t record = 0;
    if (table == nullptr || !index.isValid() || !grid_.GetRowRecord(index.row(), &record)) return {};
    const DbViewColumn& column = grid_.Columns()[static_cast<size_t>(index.column())];
    const OrvDbField* f = table->GetField(column.field);
    if (f == nullptr) return {};
    const bool isColor = table->GetCellType(column.field, 1, 0) == kOrvFieldColor;
    switch (role) {
      case Qt::DisplayRole:
        return QString::fromStdU16String(DbCug::ShownText(*table, column.field, record, kCellTextLength));
      case Qt::BackgroundRole:
        return ViewColor(Background(*table, *f, column.field, index, record, isColor));
      case Qt::ForegroundRole: {
        if (!isColor) return QColor(Qt::black);
        const uint32_t c = Background(*table, *f, column.field, index, record, true);
        // The text takes the complement of the cell's colour: on white (0xFFFFFF) it becomes black
        // (0).
        return ViewColor(~c & 0xFFFFFFu);
      }
      case Qt::TextAlignmentRole: {
        // Only the two low bits count: 1 centres, 2 aligns right, 0 and 3 align left.
        const int align = f->Align & 3;
        const Qt::Alignment horizontal = align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft;
        return static_cast<int>(horizontal | Qt::AlignVCenter);
      }
      default:
        return {};
    }
  }

 private:
  // A colour field paints the cell with its own value, so the current row, the selection and the
  // status don't show there. Other cells pass their state to DbViewCellBackground, and the status
  // value is read only in the status column.
  uint32_t Background(OrvDb& table, const OrvDbField& f, int field, const QModelIndex& index, int32_t record,
                      bool isColor) const {
    if (isColor) {
      const uint32_t value = static_cast<uint32_t>(table.GetCellInt(field, record, 0));
      return f.CmykColor ? (OrvCmykToRgb(value) & 0xFFFFFFu) : (value & 0xFFFFFFu);
    }
    DbViewCellState cell;
    cell.statusColumn = field == grid_.StatusField();
    cell.status = cell.statusColumn ? table.GetCellInt(field, record, 0) : 0;
    cell.currentRow = index.row() == grid_.currentIndex().row();
    cell.currentColumn = index.column() == grid_.currentIndex().column();
    cell.selected = table.IsRecordSelected(record) != 0;
    cell.fieldColorSet = f.BackColorSet != 0;
    cell.fieldColor = f.BackColor;
    cell.record = record;
    return DbViewCellBackground(grid_.Colors(), cell);
  }

  DbViewCug& grid_;
  int rows_ = 0;
};

// The model is a child of the grid and goes with it. Qt's own selection is off because the model's
// background colours mark the current and selected rows.
DbViewCug::DbViewCug(DbListWnd& pane, const DbViewColors& colors, QWidget* parent)
    : QTableView(parent), pane_(pane), colors_(colors) {
  model_ = new DbViewModel(*this);
  setModel(model_);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  // Rows are not resized by dragging.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

// The output is zeroed first, so a caller gets 0 for a negative row or no table; record itself
// must not be null.
int DbViewCug::GetRowRecord(int row, int32_t* record) const {
  *record = 0;
  if (table_ == nullptr || row < 0) return 0;
  return table_->GetRowRecord(row, record) && *record > 0 ? 1 : 0;
}

// The first call always loads, even an empty table, because rowCount_ starts at -1. busy_ stays
// raised throughout, so a row change during the load doesn't reach the pane.
void DbViewCug::SetTable(OrvDb* table) {
  ++busy_;
  const int rows = table != nullptr ? table->GetCount(kRowsOfTable) : 0;
  const uint32_t change = table != nullptr ? table->GetChangeCount() : 0;
  bool load = rows != rowCount_ || change != changeCount_;
  if (table != table_) {
    table_ = table;
    columns_ = table != nullptr ? BuildDbViewColumns(*table) : std::vector<DbViewColumn>();
    statusField_ = table != nullptr ? DbViewStatusField(*table) : -1;
    const int h = fontMetrics().height();
    // The smaller of the two wins: a font height of 10 gives 15 pixels, a height of 20 gives 26.
    verticalHeader()->setDefaultSectionSize(std::min(h * 3 / 2, h + 6));
    horizontalHeader()->setFixedHeight(h * 2 + 6);
    load = true;
  }
  if (load) {
    rowCount_ = rows;
    changeCount_ = change;
    // The columns must be in place before the reset, since the model takes its column count from
    // the grid, and the widths come last because FitColumns measures what the model answers.
    model_->Reset(rows);
    FitColumns();
  }
  --busy_;
  viewport()->update();
}

// Only the headings and the first rows are measured, so wider text further down is cut with an
// ellipsis. A heading of several lines counts by its widest line.
void DbViewCug::FitColumns() {
  if (table_ == nullptr) return;
  const QFontMetrics metrics(font());
  const int rows = std::min(rowCount_, DbViewFitRowCount(table_->GetFieldCount()));
  for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
    int width = 0;
    for (const QString& line : model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().split('\n'))
      width = std::max(width, metrics.horizontalAdvance(line));
    for (int row = 0; row < rows; ++row)
      width = std::max(width, metrics.horizontalAdvance(model_->data(model_->index(row, c), Qt::DisplayRole).toString()));
    setColumnWidth(c, width + 12);
  }
}

int DbViewCug::GoToRecord(int32_t record) {
  if (table_ == nullptr || busy_ != 0 || record <= 0) return 0;
  ++busy_;
  pane_.GoToRecord(record);
  // The pane may stay on its old record, so its current record is read back and the row moves only
  // when it matches.
  const bool taken = pane_.GetCurrentRecord() == record;
  if (taken) FollowRecord(record);
  --busy_;
  return taken ? 1 : 0;
}

void DbViewCug::FollowRecord(int32_t record) {
  int32_t row = -1;
  // A record that isn't in the table leaves the current row where it was.
  if (table_ == nullptr || record <= 0 || !table_->FindRow(record, &row) || row < 0) return;
  ++busy_;
  // The current column is kept; without a current cell it is -1, which becomes column 0.
  const int column = std::max(currentIndex().column(), 0);
  setCurrentIndex(model_->index(row, column));
  scrollTo(model_->index(row, column));
  --busy_;
}

void DbViewCug::mousePressEvent(QMouseEvent* event) {
  // The index is taken before the base handler, which can change the current row and so scroll the
  // view under the mouse.
  const QModelIndex at = indexAt(event->position().toPoint());
  QTableView::mousePressEvent(event);
  int32_t record = 0;
  // Clicking the row that is already current causes no row change in currentChanged, so this call
  // is what takes the pane to its record.
  if (at.isValid() && GetRowRecord(at.row(), &record)) GoToRecord(record);
}

void DbViewCug::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // Headings and cells take their colours from the current index, so they are all repainted, even
  // when only the column changed.
  horizontalHeader()->viewport()->update();
  verticalHeader()->viewport()->update();
  viewport()->update();
  int32_t record = 0;
  if (busy_ == 0 && current.row() != previous.row() && GetRowRecord(current.row(), &record)) GoToRecord(record);
}

CDbViewWnd::CDbViewWnd(DbListWnd& pane, const CommandDefs& defs, QWidget* parent) : QWidget(parent), pane_(pane) {
  grid_ = new DbViewCug(pane, ReadDbViewColors(defs.RecordColors()), this);
  grid_->setObjectName(QStringLiteral("DbViewCug"));
  grid_->setProperty("controlId", kGridId);
  grid_->setGeometry(rect());
}

void CDbViewWnd::Reload() {
  OrvLayer* layer = pane_.GetSurveyLayer();
  OrvDb* table = layer != nullptr ? layer->GetKindDb(kOrvKindPoint) : nullptr;
  // The table is bound before FollowRecord, which looks the record up in the bound table and
  // restores the row a reset has lost.
  grid_->SetTable(table);
  if (table != nullptr) table->ResetSelection();
  grid_->FollowRecord(pane_.GetCurrentRecord());
}

void CDbViewWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (width() > 0 && height() > 0) grid_->setGeometry(rect());
}
