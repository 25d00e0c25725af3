/*
 * Shows an attribute table as a Qt grid and turns mouse, key and edit events into notifications
 * for an owner. The model keeps just the row and column counts; cell texts are read from the table
 * when asked for, with rows mapped to record numbers and columns to visible fields. Attaching a
 * table rebuilds that mapping and resets the model, and the reset freezes the leading columns
 * again. An edit passes the owner's questions, opens a line editor and comes back for a last
 * question before the text is written. Notifications go out at once or are posted to the event
 * loop with the modifier keys of that moment.
 */
#include "survey/gui/db_cug.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_linked_edits.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_note_def.h"
#include "attrdb/orv_value_text.h"
#include "foundation/qy_profile_values.h"
#include "platform/gui/plat_dc_image.h"
#include "render/paint/circle_value_styles.h"
#include "render/symbology/gdi_pens.h"
#include "survey/gui/db_cug_drag.h"
#include "survey/gui/db_cug_frozen.h"

namespace {

// Lengths in UTF-16 units without the terminator; CugTextOf adds one unit for it. The stored
// length is the largest because that text fills the editor and is written back once changed, so a
// smaller limit would drop the tail of a long value.
constexpr int kCugDisplayTextLength = 4000;
constexpr int kCugContentTextLength = 1000;
constexpr int kCugCodeTextLength = 256;
constexpr int kCugStoredTextLength = 8192;
// The input method while a field is edited (its GridOpt2 byte).
constexpr int kCugInputMethodOff = 1, kCugInputMethodOn = 2;
// Passed as the default when a colour is read from the profile. It lies outside the 24-bit
// colours, so an absent entry can be told from black or white.
constexpr uint32_t kCugNotUsed = 0xFFFFFFFFu;
constexpr uint32_t kCugEvenRecordShade = 0xE6FFDC;  // red 220, green 255, blue 230
// A bit of a field's Align above its low four bits, which hold the horizontal alignment: 0x12 is
// right-aligned and multi-line.
constexpr int kCugMultiLine = 0x10;
constexpr int kCugHideWin = 0;

// The low byte is red and the third byte blue, so 0x800000 is a dark blue and 0x0000FF pure red.
// Read as the usual RRGGBB, the constants below would swap red and blue.
QColor CugColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Gets the text through a zero-filled buffer, so a call that writes nothing yields an empty
// string. With display set it is the text as shown, otherwise the stored text.
std::u16string CugTextOf(OrvDb& table, int field, int32_t record, bool display, int limit = kCugStoredTextLength) {
  std::u16string buffer(static_cast<size_t>(limit) + 1, u'\0');
  if (display)
    table.GetCellDisplayText(field, record, buffer.data(), limit + 1, 1);
  else
    table.GetCellText(field, record, buffer.data(), limit + 1, 0);
  // Cut at the first terminator. Without this the string would keep all limit + 1 units and the
  // callers' empty() tests would fail.
  buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
  return buffer;
}

// A circle-display cell: the value's circle in its own pen and brush at the
// cell's left, its radius in metres after it; false for a value without
// its size word (drawn as any other cell).
bool DrawCircleCell(QPainter* painter, const QRect& cell, const uint8_t* value, const QColor& background) {
  CircleValueStyles styles;
  // This test comes before any painting, because on false the delegate goes on to its other
  // branches with the cell still untouched.
  if (!ReadCircleValueStyles(value, &styles)) return false;
  painter->fillRect(cell, background);
  const QRect inner = cell.adjusted(3, 2, -3, -2);
  // The largest circle that fits: a cell of 80 by 20 leaves 74 by 16 inside, so d is 16 and the
  // radius text starts 24 pixels from the inner left edge.
  const int d = std::min(inner.width(), inner.height());
  if (d > 0) {
    HDC dc = PlatCreateSurfaceDC(d + 1, d + 1, 96);
    if (dc != nullptr) {
      // The surface is first filled with the cell's background, so the corners around the circle
      // match the rest of the cell.
      HBRUSH fill = CreateSolidBrush(RGB(background.red(), background.green(), background.blue()));
      RECT all{0, 0, d + 1, d + 1};
      FillRect(dc, &all, fill);
      DeleteObject(fill);
      HPEN pen = CreateArcPen(&styles.pen, 96);
      HBRUSH brush = CreatePolBrush(&styles.brush, 0, 1.0);
      // When a pen or brush could not be made, the null stock object takes its place; otherwise
      // the context's default pen and brush would draw the circle.
      const HGDIOBJ previousPen = SelectObject(dc, pen != nullptr ? pen : GetStockObject(NULL_PEN));
      const HGDIOBJ previousBrush = SelectObject(dc, brush != nullptr ? brush : GetStockObject(NULL_BRUSH));
      Ellipse(dc, 0, 0, d, d);
      // The earlier objects go back in before the deletes, since GDI objects must not be deleted
      // while they are selected into a context.
      SelectObject(dc, previousPen);
      SelectObject(dc, previousBrush);
      if (pen != nullptr) DeleteObject(pen);
      if (brush != nullptr) DeleteObject(brush);
      const QImage image = PlatDcImage(dc);
      if (!image.isNull()) painter->drawImage(QPoint(inner.left(), cell.center().y() - d / 2), image);
      DeleteDC(dc);
    }
  }
  painter->setPen(Qt::black);
  const QRect after(QPoint(inner.left() + 3 * d / 2, cell.top()), cell.bottomRight());
  painter->drawText(after, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QString::asprintf("%.1f(m)", styles.radius));
  return true;
}

// 1 centres and 2 aligns right; any other value of the low four bits aligns left. Vertical
// centring is added in all cases, and the multi-line branch of paint takes it off again.
Qt::Alignment CugAlignOf(int align) {
  const int across = align & 0x0F;
  return (across == 1 ? Qt::AlignHCenter : across == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

}  // namespace

// The heading colours fall back to the defaults in DbCugColors. The two current-cell colours have
// no fallback: -1 means no highlight, and the 64-bit type keeps that apart from every 32-bit
// colour.
DbCugColors ReadDbCugColors() {
  DbCugColors colors;
  colors.rowHeading = QyGetProfileColor(u"DbCug", u"SHCurrentRowColor", colors.rowHeading);
  colors.columnHeading = QyGetProfileColor(u"DbCug", u"SHCurrentColColor", colors.columnHeading);
  const uint32_t row = QyGetProfileColor(u"DbCug", u"CurrentRowCellColor", kCugNotUsed);
  const uint32_t column = QyGetProfileColor(u"DbCug", u"CurrentColCellColor", kCugNotUsed);
  colors.currentRowCell = row == kCugNotUsed ? int64_t{-1} : static_cast<int64_t>(row);
  colors.currentColumnCell = column == kCugNotUsed ? int64_t{-1} : static_cast<int64_t>(column);
  return colors;
}

// The first match wins: the cell's own colour, current row, current column, selection, field
// colour, then the alternating shade. A selected record in the current row therefore shows the row
// colour when one is set, and the selection colour when it is -1.
uint32_t DbCugCellBackground(const DbCugColors& colors, const DbCugCellState& cell) {
  // A cell colour of 0x10000000 or above counts as not set, and the later rules decide.
  if (cell.cellColorSet && cell.cellColor < 0x10000000u) return cell.cellColor & 0xFFFFFFu;
  if (cell.currentRow && colors.currentRowCell >= 0) return static_cast<uint32_t>(colors.currentRowCell);
  if (cell.currentColumn && colors.currentColumnCell >= 0) return static_cast<uint32_t>(colors.currentColumnCell);
  if (cell.selected) return colors.selection;
  if (cell.fieldColorSet) return cell.fieldColor;
  // This goes by record number, not by row, so a record keeps its shade when the rows are in
  // another order.
  if (colors.alternate && cell.record % 2 == 0) return kCugEvenRecordShade;
  return 0xFFFFFF;
}

// Places the dot in a frame: value / 4 gives the row and value % 4 the column. With x0 = 6, y0 =
// 4, r = 54 and bottom = 24, value 5 gives (30, 12) and value 10 gives (54, 20). For values such
// as 3 or 7 it returns false and leaves x and y unset.
bool TextAlignDot(int value, int x0, int y0, int r, int bottom, int* x, int* y, bool* green) {
  const int w = r - x0;
  const int mid = y0 + (bottom - 4 - y0) / 2;
  *green = false;
  switch (value) {
    case 0: *x = x0, *y = y0; return true;
    case 1: *x = x0 + w / 2, *y = y0; return true;
    case 2: *x = r, *y = y0; return true;
    case 4: *x = x0, *y = mid; return true;
    case 5: *x = x0 + w / 2, *y = mid; return true;
    case 6: *x = r, *y = mid; return true;
    case 8: *x = x0, *y = bottom - 4; return true;
    case 9: *x = x0 + w / 2, *y = bottom - 4; return true;
    case 10: *x = r, *y = bottom - 4; return true;
    // The one value outside the three-by-three pattern sits two pixels below the top middle, and
    // its green colour tells it from value 1.
    case 16: *x = x0 + w / 2, *y = y0 + 2, *green = true; return true;
    default: return false;
  }
}

// The grid's cells, asked of the table as they show.
class DbCugModel : public QAbstractTableModel {
 public:
  explicit DbCugModel(DbCug& grid) : QAbstractTableModel(&grid), grid_(grid) {}
  // The counts change between the begin and end calls, so the views drop their old indexes before
  // they see the new size. The modelReset signal sent at the end is what freezes the columns
  // again.
  void Reset(int rows, int columns) {
    beginResetModel();
    rows_ = rows;
    columns_ = columns;
    endResetModel();
  }
  // A valid parent is a cell, and cells have no children in a flat table.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    OrvDb* table = grid_.Table();
    if (table == nullptr) return {};
    if (orientation == Qt::Horizontal) {
      // A heading is multi-line only while the table's heading-lines
      // setting is above 0; otherwise its line breaks show as spaces.
      const bool multiLine = table->GetHeadingLines() > 0;
      // The section is a grid column, so it goes through ColumnToField; with hidden fields the two
      // numbers differ.
      if (role == Qt::DisplayRole) {
        const char16_t* name = table->GetFieldName(grid_.ColumnToField(section));
        QString text = QString::fromStdU16String(name != nullptr ? name : u"");
        if (!multiLine)
          text.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
              .replace(QLatin1Char('\n'), QLatin1Char(' '))
              .replace(QLatin1Char('\r'), QLatin1Char(' '));
        return text;
      }
      if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignCenter) | (multiLine ? Qt::TextWordWrap : Qt::TextSingleLine);
      if (role == Qt::BackgroundRole && section == grid_.currentIndex().column()) return CugColor(grid_.Colors().columnHeading);
      return {};
    }
    int32_t record = 0;
    // Row headings show the record number, not the row: selected record 12 reads "12*". The space
    // on unselected records takes the star's place.
    if (!grid_.RowToRecord(section, &record)) return {};
    if (role == Qt::DisplayRole)
      return QString::number(record) + (table->IsRecordSelected(record) ? QStringLiteral("*") : QStringLiteral(" "));
    if (role == Qt::BackgroundRole && section == grid_.currentIndex().row()) return CugColor(grid_.Colors().rowHeading);
    return {};
  }
  QVariant data(const QModelIndex& index, int role) const override {
    OrvDb* table = grid_.Table();
    int32_t record = 0;
    if (table == nullptr || !grid_.RowToRecord(index.row(), &record)) return {};
    const int field = grid_.ColumnToField(index.column());
    // The delegate reads the table itself with a longer limit, so this text serves Qt's own
    // requests, such as measuring a column's contents.
    if (role == Qt::DisplayRole)
      return QString::fromStdU16String(DbCug::ShownText(*table, field, record, kCugContentTextLength));
    // The stored text without the link code in front. It fills the editor and is what FinishEdit
    // compares the new text with.
    if (role == Qt::EditRole) return QString::fromStdU16String(CugTextOf(*table, field, record, false));
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // The cells of a table whose link drops edits are shown, not edited.
    const OrvDb* table = grid_.Table();
    // The base flags lack ItemIsEditable, so Qt opens no editor on such a cell even when edit is
    // called for it.
    if (table != nullptr && OrvDbLinkDropsEdits(*table)) return QAbstractTableModel::flags(index);
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
  }

 private:
  DbCug& grid_;
  int rows_ = 0, columns_ = 0;
};

namespace {

// The line editor of a cell: its input method follows the widget's
// attribute, which the grid sets from the field.
class DbCugLineEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  using QLineEdit::inputMethodQuery;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
    // Answers for the widget attribute first, so that an input method turned off by PrepareEditor
    // stays off whatever QLineEdit itself would report.
    if (query == Qt::ImEnabled && !testAttribute(Qt::WA_InputMethodEnabled)) return false;
    return QLineEdit::inputMethodQuery(query);
  }
};

// Draws every data cell by its field's type and edits in a line editor.
class DbCugDelegate : public QStyledItemDelegate {
 public:
  explicit DbCugDelegate(DbCug& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

  // Collects the cell's state for the background colour, then picks one drawing by field type. The
  // order of the branches matters: a circle or note cell that can't be drawn in its own way falls
  // through to the plain text branches at the end.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    OrvDb* table = grid_.Table();
    int32_t record = 0;
    // A row without a record has nothing to read from the table and is left to Qt's own painting.
    if (table == nullptr || !grid_.RowToRecord(index.row(), &record)) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const int field = grid_.ColumnToField(index.column());
    const OrvDbField* f = table->GetField(field);
    if (f == nullptr) return;
    const QRect cell = option.rect;
    painter->save();
    // Circles, icons and wrapped text may reach past a small cell; the clip keeps them off the
    // neighbours.
    painter->setClipRect(cell);
    const int type = table->GetCellType(field, 1, 0);
    // Only the generic cells put a linked field's code in front.
    const bool generic = type != kOrvFieldColor && type != kOrvFieldTextAlign;
    const std::u16string text = generic ? DbCug::ShownText(*table, field, record, kCugDisplayTextLength)
                                        : CugTextOf(*table, field, record, true, kCugDisplayTextLength);
    const QString shown = QString::fromStdU16String(text);
    DbCugCellState state;
    state.currentRow = index.row() == grid_.currentIndex().row();
    state.currentColumn = index.column() == grid_.currentIndex().column();
    state.selected = table->IsRecordSelected(record) != 0;
    state.fieldColorSet = f->BackColorSet != 0;
    state.fieldColor = f->BackColor;
    state.record = record;
    state.cellColorSet = table->GetCellColor(record, field, &state.cellColor) != 0;
    const QColor background = CugColor(DbCugCellBackground(grid_.Colors(), state));
    const OrvNoteDef* note = type == kOrvFieldTextAttribB ? f->GetNoteDef() : nullptr;
    if (type == kOrvFieldCircle &&
        DrawCircleCell(painter, cell, static_cast<const uint8_t*>(table->GetCellString(field, record, 0, nullptr)),
                       background)) {
    } else if (note != nullptr && note->HasField()) {
      // The named field's text in dark green.
      painter->fillRect(cell, background);
      // The text comes from another field of the same record, the one the note definition names,
      // and not from this cell's own value.
      QString line = QString::fromStdU16String(CugTextOf(*table, note->Index[kOrvNoteText], record, true, kCugDisplayTextLength));
      line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
      painter->setPen(CugColor(0x006400));
      painter->drawText(cell, CugAlignOf(f->Align) | Qt::TextSingleLine,
                        painter->fontMetrics().elidedText(line, Qt::ElideRight, cell.width()));
    } else if (type == kOrvFieldColor) {
      // The cell is filled with its own value as the colour, so row, column and selection
      // highlights don't show here.
      uint32_t c = static_cast<uint32_t>(table->GetCellInt(field, record, 0)) & 0xFFFFFFu;
      if (f->CmykColor) c = OrvCmykToRgb(c) & 0xFFFFFFu;
      painter->fillRect(cell, CugColor(c));
      // The text takes the complement of the fill: white on black, black on white.
      painter->setPen(CugColor(~c & 0xFFFFFFu));
      painter->drawText(cell, CugAlignOf(f->Align) | Qt::TextSingleLine, shown);
    } else if (type == kOrvFieldTextAlign) {
      painter->fillRect(cell, background);
      // The icon's width follows the row height: in a cell 24 pixels high at left 0, r is 54 and
      // the frame runs from 6 to 54.
      const int r = cell.left() + 3 * cell.height() - 18;
      const QRect icon(QPoint(cell.left() + 6, cell.top() + 4), QPoint(r, cell.bottom() + 1 - 4));
      painter->setPen(QPen(CugColor(0x800000), 1));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(icon);
      int x = 0, y = 0;
      bool green = false;
      // QRect::bottom() is top + height - 1, so 1 is added to pass the true lower edge. The left,
      // top and r are those of the frame just drawn, which puts the dots on its outline and
      // centre.
      if (TextAlignDot(table->GetCellInt(field, record, 0), cell.left() + 6, cell.top() + 4, r, cell.bottom() + 1, &x, &y,
                       &green)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(green ? CugColor(0x00C000) : CugColor(0x0000FF));
        painter->drawEllipse(QRect(QPoint(x - 3, y - 3), QPoint(x + 3, y + 3)));
      }
      painter->setPen(Qt::black);
      const QRect after(QPoint(r + 4, cell.top()), cell.bottomRight());
      painter->drawText(after, CugAlignOf(f->Align) | Qt::TextSingleLine,
                        painter->fontMetrics().elidedText(shown, Qt::ElideRight, after.width()));
    } else if (text.empty()) {
      // The mark needs both the field's flag and the table's setting. It is a blue frame two
      // pixels wide around white; a cell of 4 pixels or less either way stays all blue.
      if (f->MarkWhite && table->GetMarkBlank()) {
        painter->fillRect(cell, CugColor(0xFF0000));
        if (cell.width() > 4 && cell.height() > 4) painter->fillRect(cell.adjusted(2, 2, -2, -2), Qt::white);
      } else {
        painter->fillRect(cell, background);
      }
    } else {
      painter->fillRect(cell, background);
      painter->setPen(Qt::black);
      const QRect inside = cell.adjusted(2, 2, -2, -2);
      if (f->Align & kCugMultiLine) {
        // Wrapped text starts at the top and keeps its line breaks. The vertical centring has to
        // be removed first, or it would be combined with the top alignment.
        painter->drawText(inside, (CugAlignOf(f->Align) & ~Qt::AlignVCenter) | Qt::AlignTop | Qt::TextWordWrap, shown);
      } else {
        QString line = shown;
        // A single-line cell shows line breaks as spaces, so that text after the first break is
        // still drawn until the width runs out.
        line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        painter->drawText(inside, CugAlignOf(f->Align) | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(line, Qt::ElideRight, inside.width()));
      }
    }
    painter->restore();
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* editor = new DbCugLineEdit(parent);
    editor->setFrame(false);
    // Done before the editor is handed to Qt, so its input method is already set when it gets the
    // focus.
    grid_.PrepareEditor(editor, index);
    return editor;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* line = static_cast<QLineEdit*>(editor);
    const QString stored = index.data(Qt::EditRole).toString();
    // The text as stored travels with the editor as a property, and setModelData later hands it
    // over as the text before the edit.
    line->setProperty("storedText", stored);
    // A typed character that started the edit stays as the text.
    if (!line->property("started").toBool()) line->setText(stored);
    // Qt may call this again while the editor is open, for example when the model reports changed
    // data. From the second call on, the stored text is refreshed but what the user typed stays.
    line->setProperty("started", true);
  }
  // Goes past the model's setData: FinishEdit gets both texts, drops an unchanged one and asks the
  // owner before writing.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* line = static_cast<QLineEdit*>(editor);
    grid_.FinishEdit(index.row(), index.column(), line->property("storedText").toString().toStdU16String(),
                     line->text().toStdU16String());
  }

 private:
  DbCug& grid_;
};

}  // namespace

DbCug::DbCug(DbCugOwner* owner, QWidget* parent) : QTableView(parent), owner_(owner), colors_(ReadDbCugColors()) {
  setObjectName(QStringLiteral("DbCug"));
  // The model and delegate ask the grid for its table at each call, so they can be created while
  // none is attached.
  model_ = new DbCugModel(*this);
  setModel(model_);
  setItemDelegate(new DbCugDelegate(*this));
  drag_ = new DbCugDrag(*this);
  // Selection is a property of the table's records, drawn by the delegate and the row headings;
  // Qt's own selection would be a second one beside it.
  setSelectionMode(QAbstractItemView::NoSelection);
  // Qt starts no edit by itself. Edits begin in the key and double-click handlers, which ask the
  // owner first.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Outside every cell the grid is white.
  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::white);
  setPalette(colours);
  WatchHeadings(horizontalHeader());
  // The corner button is looked up before the frozen view exists, so the search can't come back
  // with a button of that view.
  if (auto* corner = findChild<QAbstractButton*>()) corner->installEventFilter(this);
  // Until here frozen_ is null, and functions that Qt may call during construction, such as
  // updateGeometries, test it for that reason.
  frozen_ = new DbCugFrozen(*this);
  WatchHeadings(frozen_->horizontalHeader());
  drag_->Watch(frozen_->viewport());
  drag_->Watch(frozen_->horizontalHeader()->viewport());
  // The frozen columns again once the rows and columns are rebuilt.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { frozen_->Freeze(frozenAsked_); });
}

// Called for the grid's own heading and for that of the frozen columns, so that a resize or double
// click reaches the owner the same way from both.
void DbCug::WatchHeadings(QHeaderView* top) {
  // A column may be dragged down to nothing: 3 pixels or less asks the
  // owner to fit it.
  top->setMinimumSectionSize(1);
  connect(top, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    // The signal also comes when code sets a width. Only a change made while the left button is
    // down counts as the user's, and the last one before the release is the one reported.
    if (!headingPressed_) return;
    sizedColumn_ = column;
    sizedWidth_ = width;
  });
  connect(top, &QHeaderView::sectionDoubleClicked, this, [this](int column) {
    if (notifying_) Post(DbCugNotify::kHeadingDoubleClick, column, -1);
  });
  top->viewport()->installEventFilter(this);
}

bool DbCug::eventFilter(QObject* watched, QEvent* event) {
  if (watched == horizontalHeader()->viewport() ||
      (frozen_ != nullptr && watched == frozen_->horizontalHeader()->viewport())) {
    auto* mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
                      ? static_cast<QMouseEvent*>(event)
                      : nullptr;
    if (mouse != nullptr && mouse->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonPress) {
      headingPressed_ = true;
      // -1 means that no column has been resized since the press, so a plain click on a heading
      // reports nothing on release.
      sizedColumn_ = -1;
    } else if (mouse != nullptr && mouse->button() == Qt::LeftButton) {
      // The width the user let go at, with the keys held then.
      headingPressed_ = false;
      if (sizedColumn_ >= 0 && notifying_) {
        // Post picks up these modifiers instead of asking the keyboard; -1 afterwards returns to
        // the live state.
        eventModifiers_ = static_cast<int>(mouse->modifiers());
        Post(DbCugNotify::kColumnSized, sizedColumn_, sizedWidth_);
        eventModifiers_ = -1;
      }
      sizedColumn_ = -1;
    }
  } else if (event->type() == QEvent::MouseButtonDblClick && qobject_cast<QAbstractButton*>(watched) != nullptr) {
    // The corner button.
    if (notifying_) Post(DbCugNotify::kHeadingDoubleClick, -1, -1);
    // Swallowed, so the corner button doesn't act on the double click itself.
    return true;
  }
  return QTableView::eventFilter(watched, event);
}

// The drag filter watches areas that the grid's QTableView part destroys
// after this body has run, and answers their last events through the grid:
// it goes first, while the grid is whole.
DbCug::~DbCug() {
  delete drag_;
  drag_ = nullptr;
}

// The pointer is kept and read at each paint, so the table must stay valid until another one or
// null is attached. Null empties the grid and stops the notifications that depend on notifying_.
void DbCug::AttachTable(OrvDb* table) {
  table_ = table;
  notifying_ = table != nullptr;
  Reload();
}

// The list's positions are the grid's columns: with fields 0 to 4 and 1 and 3 hidden it holds 0,
// 2, 4, so column 1 is field 2.
int DbCug::BuildVisibleFieldList() {
  visible_.clear();
  if (table_ == nullptr) return 0;
  for (int field = 0; field < table_->GetFieldCount(); ++field) {
    const OrvDbField* f = table_->GetField(field);
    if (f != nullptr && f->Hide[kCugHideWin] == 0) visible_.push_back(field);
  }
  return static_cast<int>(visible_.size());
}

int DbCug::ColumnToField(int column) const {
  // A column outside the list comes back unchanged, so -1 stays -1.
  if (column < 0 || column >= static_cast<int>(visible_.size())) return column;
  return visible_[static_cast<size_t>(column)];
}

// Record numbers start at 1. On failure the output is 0, and callers must test the result before
// using it.
bool DbCug::RowToRecord(int row, int32_t* record) const {
  *record = 0;
  if (table_ == nullptr || row < 0) return false;
  return table_->GetRowRecord(row, record) && *record > 0;
}

// Needed again whenever fields are hidden, shown or added, or the rows change; until then the
// columns stand for the old list of fields.
void DbCug::Reload() {
  const int columns = BuildVisibleFieldList();
  model_->Reset(table_ != nullptr ? table_->GetCount(2) : 0, columns);
}

bool DbCug::IsEditing() const { return state() == EditingState || (frozen_ != nullptr && frozen_->Editing()); }

void DbCug::FreezeColumns(int columns) {
  // The number asked for is kept apart from what the frozen view shows, so that it can be applied
  // again after each model reset. Negative numbers count as none.
  frozenAsked_ = std::max(columns, 0);
  frozen_->Freeze(frozenAsked_);
}

int DbCug::FrozenColumns() const { return frozen_ != nullptr ? frozen_->Frozen() : 0; }

// Gives the view in which the user sees the column, which is where an editor has to open.
QTableView* DbCug::ViewOf(int column) {
  if (frozen_ != nullptr && frozen_->Shows(column)) return frozen_;
  return this;
}

// Repaints without reading the counts again. The headings are included because the current row and
// column are coloured there too.
void DbCug::UpdateCells() {
  viewport()->update();
  horizontalHeader()->viewport()->update();
  verticalHeader()->viewport()->update();
  if (FrozenColumns() > 0) {
    frozen_->viewport()->update();
    frozen_->horizontalHeader()->viewport()->update();
  }
}

void DbCug::updateGeometries() {
  // The base class works out the sizes first; the frozen view is then placed over the result.
  QTableView::updateGeometries();
  if (frozen_ != nullptr) frozen_->Place();
}

void DbCug::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // Taken before the base call, which may scroll sideways for a cell that the frozen columns
  // already show.
  const int across = horizontalScrollBar()->value();
  QTableView::scrollTo(index, hint);
  const int frozen = FrozenColumns();
  if (frozen == 0 || !index.isValid()) return;
  // A frozen cell is always in sight sideways.
  if (index.column() < frozen) {
    horizontalScrollBar()->setValue(across);
    return;
  }
  // Any other cell comes out to the right of the frozen ones.
  QHeaderView* top = horizontalHeader();
  // The width hidden under the frozen columns: with two of 100 pixels it is 200, and a column
  // starting at 500 needs the view scrolled to 300 to come out beside them.
  const int covered = top->sectionPosition(frozen);
  if (top->sectionViewportPosition(index.column()) >= covered) return;
  const int to = top->sectionPosition(index.column()) - covered;
  // The scroll bar counts pixels in this mode and sections in the other, so the same target needs
  // two ways of setting it.
  if (horizontalScrollMode() == ScrollPerPixel) {
    horizontalScrollBar()->setValue(std::max(to, 0));
    return;
  }
  // Walks left to the section that starts at or before the target. With columns of 100 pixels and
  // a target of 300 that is section 3, which leaves column 5 at 200, just right of two frozen
  // ones.
  int first = top->visualIndex(index.column());
  while (first > 0 && top->sectionPosition(top->logicalIndex(first)) > to) --first;
  horizontalScrollBar()->setValue(first);
}

int DbCug::SetCellTextAndNotify(int field, int32_t record, const std::u16string& text) {
  if (table_ == nullptr || OrvDbLinkDropsEdits(*table_)) return 0;
  // The change count is compared as well as the result, so a write that altered the table is
  // reported even when its result is 0 or less.
  const uint32_t before = table_->GetChangeCount();
  const int result = table_->SetCellParsed(field, record, text.c_str(), 1);
  if (table_->GetChangeCount() != before || result > 0) Post(DbCugNotify::kCellWritten, field, record);
  UpdateCells();
  return result;
}

int DbCug::Notify(DbCugNotify notify, int wParam, int lParam) {
  // No owner gives 0. For most questions that means go on, but for kWriteEditedText it means no,
  // so without an owner an edit can open and nothing is written.
  if (owner_ == nullptr) return 0;
  return owner_->OnGridNotify(notify, wParam, lParam);
}

void DbCug::Post(DbCugNotify notify, int wParam, int lParam) {
  if (owner_ == nullptr) return;
  // The owner reads the keys as they were when the notification was posted.
  const int modifiers = eventModifiers_ >= 0 ? eventModifiers_ : static_cast<int>(QGuiApplication::keyboardModifiers());
  // Runs on a later turn of the event loop, when the event that caused it has been handled. With
  // the grid as the context object, Qt drops the call if the grid is destroyed first.
  QTimer::singleShot(0, this, [this, notify, wParam, lParam, modifiers] {
    const int previous = eventModifiers_;
    eventModifiers_ = modifiers;
    owner_->OnGridNotify(notify, wParam, lParam);
    // The earlier value is put back rather than -1, because the owner may run an event loop in
    // which other posted calls are delivered.
    eventModifiers_ = previous;
  });
}

bool DbCug::CtrlHeld() const {
  // A value of 0 or more is the state recorded with an event; a negative one means that none is
  // recorded and the keyboard is asked.
  const int modifiers = eventModifiers_ >= 0 ? eventModifiers_ : static_cast<int>(QGuiApplication::keyboardModifiers());
  return (modifiers & Qt::ControlModifier) != 0;
}

// Puts the stored code before the shown text when the field is linked and its option is on: code
// 12 and text Road give "[12] Road". An empty code adds no brackets.
std::u16string DbCug::ShownText(OrvDb& table, int field, int32_t record, int limit) {
  std::u16string text = CugTextOf(table, field, record, true, limit);
  const OrvDbField* f = table.GetField(field);
  if (f == nullptr || table.GetFieldLinkMode(field) == 0 || f->GridOpt1 == 0) return text;
  const std::u16string code = CugTextOf(table, field, record, false, kCugCodeTextLength);
  if (code.empty()) return text;
  return u"[" + code + u"] " + text;
}

void DbCug::PrepareEditor(QWidget* editor, const QModelIndex& index) {
  // Any earlier switch is undone first, since the saved values below have room for one editor.
  RestoreInputMethod();
  const OrvDbField* f = table_ != nullptr ? table_->GetField(ColumnToField(index.column())) : nullptr;
  if (f == nullptr || (f->GridOpt2 != kCugInputMethodOff && f->GridOpt2 != kCugInputMethodOn)) return;
  switchedEditor_ = editor;
  savedInputMethod_ = editor->testAttribute(Qt::WA_InputMethodEnabled) ? 1 : 0;
  savedHints_ = static_cast<int>(editor->inputMethodHints());
  const bool open = f->GridOpt2 == kCugInputMethodOn;
  editor->setAttribute(Qt::WA_InputMethodEnabled, open);
  const Qt::InputMethodHints latin = Qt::ImhLatinOnly | Qt::ImhPreferLatin;
  // Turning the input method on also clears both Latin hints, which could otherwise hold it to
  // Latin input; turning it off adds ImhLatinOnly and leaves the other hints.
  editor->setInputMethodHints(open ? editor->inputMethodHints() & ~latin : editor->inputMethodHints() | Qt::ImhLatinOnly);
  // Tells the input method to query the editor again, as a changed attribute or hint isn't picked
  // up by itself.
  QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
}

// Puts back the attribute and hints saved by PrepareEditor. Calling it with no switched editor is
// harmless and leaves the saved state at -1.
void DbCug::RestoreInputMethod() {
  if (!switchedEditor_) {
    savedInputMethod_ = -1;
    return;
  }
  switchedEditor_->setAttribute(Qt::WA_InputMethodEnabled, savedInputMethod_ != 0);
  switchedEditor_->setInputMethodHints(static_cast<Qt::InputMethodHints>(savedHints_));
  switchedEditor_ = nullptr;
  savedInputMethod_ = -1;
  QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
}

void DbCug::EditorClosing(QWidget* editor) {
  // Finished or cancelled, the input method is as it was before the edit.
  if (editor == switchedEditor_.data()) RestoreInputMethod();
}

void DbCug::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Comes before the base call, which gives up the editor.
  EditorClosing(editor);
  QTableView::closeEditor(editor, hint);
}

// Asks the owner twice before an editor opens: a nonzero answer to kEditStarting refuses the edit,
// and one to kAskOtherEditor hands the cell to another editor through a posted notification. In
// both cases the result is false.
bool DbCug::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  if (trigger == NoEditTriggers || trigger == CurrentChanged || trigger == SelectedClicked)
    return QTableView::edit(index, trigger, event);
  if (table_ == nullptr || !index.isValid()) return false;
  // The owner's rules look at Ctrl as the event that starts the edit has it.
  struct Modifiers {
    int& at;
    int previous;
    // The destructor puts the modifiers back on every return below, including the refusals.
    ~Modifiers() { at = previous; }
  } keep{eventModifiers_, eventModifiers_};
  if (event != nullptr && event->isInputEvent())
    eventModifiers_ = static_cast<int>(static_cast<QInputEvent*>(event)->modifiers());
  const int field = ColumnToField(index.column());
  const OrvDbField* f = table_->GetField(field);
  if (f == nullptr) return false;
  // Fields whose value comes from elsewhere, or that store nothing.
  if ((f->DbLinkStatus != 0 && (f->DbLinkMode & 1) != 0) || f->IsCalcReady() || f->GetValueSize() < 1) return false;
  if (Notify(DbCugNotify::kEditStarting, field, index.row()) != 0) return false;
  if (Notify(DbCugNotify::kAskOtherEditor, field, index.row()) != 0) {
    Post(DbCugNotify::kOtherEditor, field, index.row());
    return false;
  }
  int32_t record = 0;
  if (!RowToRecord(index.row(), &record)) return false;
  // A frozen cell is edited where it shows.
  QTableView* view = ViewOf(index.column());
  // AllEditTriggers makes Qt open the editor although the grid's own triggers are set to none.
  const bool started = view == this ? QTableView::edit(index, AllEditTriggers, event) : frozen_->StartEdit(index, event);
  if (started && trigger == AnyKeyPressed && event != nullptr && event->type() == QEvent::KeyPress) {
    // The typed character begins the text.
    if (auto* line = qobject_cast<QLineEdit*>(view->indexWidget(index) ? view->indexWidget(index) : focusWidget())) {
      // The editor opened with the stored text, and the typed character replaces it: typing 7 on a
      // cell holding 120 leaves 7.
      line->setText(static_cast<QKeyEvent*>(event)->text());
    }
  }
  return started;
}

void DbCug::FinishEdit(int row, int column, const std::u16string& before, const std::u16string& text) {
  // An edit that changed nothing writes nothing.
  if (text == before) return;
  // Set before the owner is asked, so the grid already holds the new text while kWriteEditedText
  // is handled.
  editText_ = text;
  int32_t record = 0;
  if (!RowToRecord(row, &record)) return;
  const int field = ColumnToField(column);
  // Here the owner must answer nonzero for the text to be written; 0 leaves the table as it was.
  if (Notify(DbCugNotify::kWriteEditedText, field, record) == 0) return;
  SetCellTextAndNotify(field, record, text);
}

void DbCug::keyPressEvent(QKeyEvent* event) {
  // Posted, so the owner hears of the key after it has been handled here.
  if (notifying_) Post(DbCugNotify::kKeyDown, event->key(), 0);
  const QModelIndex current = currentIndex();
  if (state() != EditingState && current.isValid()) {
    if (event->key() == Qt::Key_F2) {
      edit(current, EditKeyPressed, event);
      return;
    }
    const QString typed = event->text();
    // Characters below 32, such as Enter, Tab and Escape, and keys held with Ctrl go on to Qt for
    // moving about and shortcuts.
    if (!typed.isEmpty() && typed.at(0).unicode() >= 32 && (event->modifiers() & Qt::ControlModifier) == 0) {
      if (Notify(DbCugNotify::kCharTyped, typed.at(0).unicode(), 0) == 0) edit(current, AnyKeyPressed, event);
      // The key ends here even if the owner took it or the edit was refused; passed on, it would
      // start Qt's keyboard search.
      return;
    }
  }
  QTableView::keyPressEvent(event);
}

void DbCug::mousePressEvent(QMouseEvent* event) {
  // The cell is found before the base call, which may scroll the view and put another cell under
  // the pointer.
  const QModelIndex at = indexAt(event->position().toPoint());
  QTableView::mousePressEvent(event);
  CellPressed(at, event);
}

void DbCug::CellPressed(const QModelIndex& at, QMouseEvent* event) {
  if (!notifying_ || !at.isValid()) return;
  if (event->button() == Qt::LeftButton) {
    // The pressed cell is made current before the owner is asked, so the owner sees it as the
    // current one. A nonzero answer keeps the drag from being armed.
    setCurrentIndex(at);
    if (Notify(DbCugNotify::kCellLeftDown, at.column(), at.row()) == 0) drag_->ArmCellDrag(event->position().toPoint());
  } else if (event->button() == Qt::RightButton) {
    // Posted, so a menu that the owner opens runs after the press has been handled.
    Post(DbCugNotify::kCellRightDown, at.column(), at.row());
  }
}

void DbCug::mouseReleaseEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  QTableView::mouseReleaseEvent(event);
  CellReleased(at, event);
}

void DbCug::CellReleased(const QModelIndex& at, QMouseEvent* event) {
  if (!notifying_ || !at.isValid()) return;
  if (event->button() == Qt::LeftButton) Notify(DbCugNotify::kCellLeftUp, at.column(), at.row());
  if (event->button() == Qt::RightButton) Post(DbCugNotify::kCellRightUp, at.column(), at.row());
}

void DbCug::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  // The base class sees the double click only when it wasn't a left one on a valid cell, so Qt
  // doesn't handle it a second time.
  if (!CellDoubleClicked(at, event)) QTableView::mouseDoubleClickEvent(event);
}

bool DbCug::CellDoubleClicked(const QModelIndex& at, QMouseEvent* event) {
  if (!notifying_ || !at.isValid() || event->button() != Qt::LeftButton) return false;
  setCurrentIndex(at);
  // The answer 0 lets the edit begin. The function returns true either way, as a double click that
  // the owner took is handled too.
  if (Notify(DbCugNotify::kCellDoubleClick, at.column(), at.row()) == 0) edit(at, DoubleClicked, event);
  return true;
}

void DbCug::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (notifying_) {
    // The cell change goes out at once with the new column and row; the row and column changes are
    // posted with the old number first. An invalid index gives -1.
    Notify(DbCugNotify::kCurrentCellChanged, current.column(), current.row());
    if (current.row() != previous.row()) Post(DbCugNotify::kCurrentRowChanged, previous.row(), current.row());
    if (current.column() != previous.column()) Post(DbCugNotify::kCurrentColumnChanged, previous.column(), current.column());
  }
  // The highlight covers whole rows and columns, so repainting just the old and new cell would
  // leave stale colours behind.
  UpdateCells();
}
