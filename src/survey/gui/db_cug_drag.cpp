/*
 * Turns mouse and drop events on the grid's data area and headings into drags of a cell, a column
 * or a record, and into the drops that end them. One event filter drives it: a press arms a
 * source, a move far enough from the press starts a QDrag, and drag moves and drops are judged by
 * the MIME formats they carry. DragOver and Drop test those formats in the same order, first match
 * deciding, so a change to one usually needs its twin in the other. Cell values and files are
 * written to the table from here, while field and record drops only post a notification. across_
 * is set anew for each filtered event and must be right before CellAt or HeadingPressed runs.
 */
#include "survey/gui/db_cug_drag.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>

#include <memory>

#include "attrdb/orv_blob_pack.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_clipboard.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "survey/gui/db_cug.h"

namespace {

// In UTF-16 units without the closing zero; StartCellDrag makes its buffer one longer.
constexpr int kDragTextLength = 8000;
// Margins of the drag scroll: within 7 pixels of the left or top edge, 8 of
// the right or bottom one; sideways only on every tenth move.
constexpr int kNearStart = 7, kNearEnd = 8, kSidewaysEvery = 10;
// One count for every grid of the process.
int g_sidewaysMoves = 0;

void RingBell() { QApplication::beep(); }
// Never null, since SetDbCugBeeper puts RingBell in place of a null pointer; Drop therefore calls
// it unchecked.
DbCugBeeper g_beeper = RingBell;

QString MimeOf(const char16_t* format) { return QString::fromStdString(AttrTableMimeType(format)); }

// QByteArray copies the bytes here, so a temporary block may be passed.
QByteArray BytesOf(const std::vector<uint8_t>& block) {
  return QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
}

// The type a file drop looks at: 99 for a looked-up field, 98 calculated,
// 97 classified, else the field's type.
int EffectiveType(const OrvDbField& field) {
  // A storage type of 97 or more hides the field's own type: a calculated text field answers 98,
  // not the text type.
  const int storage = field.GetStorageType();
  return storage >= 97 ? storage : field.Type;
}

bool EndsWithNdv(const std::u16string& path) {
  // Without this a three-character path would make size() - 4 wrap round and substr throw.
  if (path.size() < 4) return false;
  std::u16string tail = path.substr(path.size() - 4);
  // Only A to Z are lowered, so "MAP.NDV" matches whatever the locale.
  for (char16_t& c : tail)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return tail == u".ndv";
}

}  // namespace

// DropFiles joins several paths with blanks, so the quotes keep a path with a blank in one piece.
// A path with none of these characters, the empty one included, comes back unchanged.
std::u16string QuoteDroppedPath(const std::u16string& path) {
  if (path.find_first_of(u" \t,;\r\n[]()=") == std::u16string::npos) return path;
  return u"\"" + path + u"\"";
}

// The answer lets a caller put the former beeper back later; null brings back the bell.
DbCugBeeper SetDbCugBeeper(DbCugBeeper beeper) {
  const DbCugBeeper previous = g_beeper;
  g_beeper = beeper != nullptr ? beeper : RingBell;
  return previous;
}

// The grid is the QObject parent and deletes this object, so grid_ needs no check for null.
DbCugDrag::DbCugDrag(DbCug& grid) : QObject(&grid), grid_(grid) {
  // Mouse and drop events arrive at the viewports, not at the views around them, so the filter has
  // to sit there.
  for (QWidget* area : {grid.viewport(), grid.horizontalHeader()->viewport(), grid.verticalHeader()->viewport()})
    Watch(area);
  across_ = grid.horizontalHeader();
}

void DbCugDrag::Watch(QWidget* area) {
  area->setAcceptDrops(true);
  area->installEventFilter(this);
}

// A viewport's parent is its view: a QHeaderView means a heading, and anything else counts as
// data. The frozen columns' areas are told apart the same way.
DbCugDrag::Over DbCugDrag::WhereOf(const QObject* area) const {
  if (const auto* heading = qobject_cast<const QHeaderView*>(area->parent()))
    return heading->orientation() == Qt::Horizontal ? Over::kColumnHeading : Over::kRowHeading;
  return Over::kData;
}

QHeaderView* DbCugDrag::AcrossOf(const QObject* area) const {
  if (auto* heading = qobject_cast<QHeaderView*>(area->parent()); heading != nullptr && heading->orientation() == Qt::Horizontal)
    return heading;
  if (auto* view = qobject_cast<QTableView*>(area->parent())) return view->horizontalHeader();
  // The row heading ends here: its parent is a vertical QHeaderView, so neither test above holds.
  return grid_.horizontalHeader();
}

// The point must be in the pressed viewport's coordinates, because both the move distance and the
// hot spot are measured from it.
void DbCugDrag::ArmCellDrag(const QPoint& at) {
  armed_ = Source::kCell;
  pressedAt_ = at;
}

bool DbCugDrag::eventFilter(QObject* watched, QEvent* event) {
  const Over where = WhereOf(watched);
  // Points of the frozen columns' areas fall in their own heading's sections.
  across_ = AcrossOf(watched);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // A press on a data cell is armed by the grid itself afterwards, once
      // its owner has answered.
      armed_ = Source::kNone;
      if (where != Over::kData && mouse->button() == Qt::LeftButton && grid_.NotificationsOn())
        HeadingPressed(where, mouse->position().toPoint(), mouse->modifiers());
      // Passed on even when a heading was armed, so that the view still does its own work with the
      // press.
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The held button is tested too, since a release that never came through this filter leaves
      // the source armed.
      if (armed_ == Source::kNone || (mouse->buttons() & Qt::LeftButton) == 0) return false;
      // The distance is the sum of both directions: with a start distance of 10, a move of 4
      // across and 5 down (9) does not drag yet, while 6 and 4 does.
      if ((mouse->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return false;
      StartDrag();
      // QDrag::exec runs until the drop or cancel, so a drag is already over here. The move is
      // taken so that the view does not act on it as well.
      return true;
    }
    case QEvent::MouseButtonRelease:
      armed_ = Source::kNone;
      return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      const QPoint at = drag->position().toPoint();
      // Scrolls first, so that the cell looked up next is the one now under the pointer.
      if (event->type() == QEvent::DragMove) ScrollWhileDragging(where, at);
      bool heard = false;
      const Qt::DropAction effect = DragOver(where, at, *drag, &heard);
      if (effect == Qt::IgnoreAction) {
        // The enter is taken all the same, so that the moves that follow
        // are seen; a value over a cell of another type shows no effect but
        // is still heard, so that its drop sounds the refusal.
        drag->setDropAction(Qt::IgnoreAction);
        if (event->type() == QEvent::DragEnter || heard) drag->accept();
        else drag->ignore();
      } else {
        // accept() keeps the action set here; acceptProposedAction() would bring back the proposed
        // one.
        drag->setDropAction(effect);
        drag->accept();
      }
      return true;
    }
    case QEvent::DragLeave:
      // Enter, move, leave and drop all answer true, which keeps the table view's own drag and
      // drop from running on these areas.
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const Qt::DropAction effect = Drop(where, drop->position().toPoint(), *drop);
      if (effect == Qt::IgnoreAction) {
        drop->ignore();
      } else {
        drop->setDropAction(effect);
        drop->accept();
      }
      return true;
    }
    default:
      return false;
  }
}

// Arms a column or record drag and answers true only then. The owner is asked first, by a sent
// notification, and a nonzero answer leaves nothing armed.
bool DbCugDrag::HeadingPressed(Over where, const QPoint& at, Qt::KeyboardModifiers modifiers) {
  QHeaderView* heading = where == Over::kColumnHeading ? across_ : grid_.verticalHeader();
  // Uses x or y by the heading's orientation and answers -1 past the last section.
  const int section = heading->logicalIndexAt(at);
  if (section < 0) return false;
  // A press on the grip between two columns sizes the column.
  if (where == Over::kColumnHeading) {
    const int grip = heading->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, heading);
    const int left = heading->sectionViewportPosition(section);
    const int right = left + heading->sectionSize(section);
    // With a column from 100 to 180 and a grip of 4, x up to 104 or from 176 on sizes the column;
    // 105 to 175 can drag it.
    if (at.x() - left <= grip || right - at.x() <= grip) return false;
    if (grid_.Notify(DbCugNotify::kHeadingLeftDown, section, -1) != 0) return false;
    armed_ = Source::kColumn;
  } else {
    if (grid_.Notify(DbCugNotify::kRowHeadingLeftDown, -1, section) != 0) return false;
    int32_t record = 0;
    // Ctrl or Shift turns the press into a posted notification and never into a drag. Ctrl wins
    // when both are held.
    if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) {
      // The record only proves that the row has one; the number posted is the row.
      if (grid_.RowToRecord(section, &record))
        grid_.Post(modifiers & Qt::ControlModifier ? DbCugNotify::kRowHeadingCtrl : DbCugNotify::kRowHeadingShift,
                   section, 0);
      return false;
    }
    armed_ = Source::kRecord;
  }
  pressedAt_ = at;
  // Kept for StartDrag, which runs on a later event, when across_ may already point at another
  // heading.
  pressedHeading_ = heading;
  pressedColumn_ = where == Over::kColumnHeading ? section : -1;
  pressedRow_ = where == Over::kRowHeading ? section : -1;
  return true;
}

void DbCugDrag::StartDrag() {
  const Source source = armed_;
  // Cleared before exec, whose event loop can bring more events to this filter.
  armed_ = Source::kNone;
  if (source == Source::kCell) {
    StartCellDrag();
    return;
  }
  // setMimeData hands this object to the QDrag, which deletes it.
  auto* data = new QMimeData;
  QHeaderView* heading = pressedHeading_ != nullptr ? pressedHeading_ : grid_.verticalHeader();
  const int section = source == Source::kColumn ? pressedColumn_ : pressedRow_;
  // A column travels as its field number but a record as its row: with fields 0, 2 and 3 shown,
  // column 1 sends 2. Drop turns the row into a record itself.
  if (source == Source::kColumn)
    data->setData(MimeOf(kOrvLongFormatName), BytesOf(MakeIndexBlock(grid_.ColumnToField(section))));
  else
    data->setData(MimeOf(kOrvDbRecFormatName), BytesOf(MakeIndexBlock(section)));
  // The drag deletes itself once it has ended.
  auto* drag = new QDrag(&grid_);
  drag->setMimeData(data);
  // The heading travels with the pointer.
  const int at = heading->sectionViewportPosition(section);
  const QRect shown = source == Source::kColumn ? QRect(at, 0, heading->sectionSize(section), heading->height())
                                                : QRect(0, at, heading->width(), heading->sectionSize(section));
  drag->setPixmap(heading->viewport()->grab(shown));
  // A press at (130, 8) on a column that starts at 100 gives (30, 8), so the picture stays under
  // the pointer where it was gripped.
  drag->setHotSpot(pressedAt_ - shown.topLeft());
  // The result of exec is not read: a move is the owner's work once notified, and nothing is
  // removed here. Only a record offers the link action, which stands for a drop with Shift.
  if (source == Source::kColumn)
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  else
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
}

// Drags the value of the grid's current cell, not of the cell at the pressed point, so the current
// cell must already be set when the drag starts. Without a valid cell or a block for it, no drag
// begins.
void DbCugDrag::StartCellDrag() {
  OrvDb* table = grid_.Table();
  if (!OrvDb::IsRegistered(table)) return;
  const QModelIndex current = grid_.currentIndex();
  int field = 0;
  int32_t record = 0;
  if (!current.isValid() || !DataCell(current.column(), current.row(), &field, &record)) return;
  const OrvDbField* f = table->GetField(field);
  const std::vector<uint8_t> block = f != nullptr ? MakeCellDragBlock(*f, record) : std::vector<uint8_t>();
  if (block.empty()) return;
  auto* data = new QMimeData;
  data->setData(MimeOf(kOrvDbFormatName), BytesOf(block));
  std::u16string text(kDragTextLength + 1, u'\0');
  table->GetCellDisplayText(field, record, text.data(), kDragTextLength + 1, 1);
  // Cuts the zero-filled buffer at the first zero; an empty text then adds no plain text format.
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  if (!text.empty()) data->setText(QString::fromStdU16String(text));
  auto* drag = new QDrag(&grid_);
  drag->setMimeData(data);
  // The cell as it shows, in the frozen columns or the grid.
  QTableView* view = grid_.ViewOf(current.column());
  // The rectangle is in the coordinates of the view that shows the column, which the hot spot
  // below relies on.
  const QRect cell = view->visualRect(current);
  drag->setPixmap(view->viewport()->grab(cell));
  drag->setHotSpot(pressedAt_ - cell.topLeft());
  // Only a copy is offered, so the source cell keeps its value wherever the drop lands.
  drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// A heading gives -1 for the direction it does not have, and a point beyond the last section gives
// -1 as well. Column lookup goes through across_, so a point over the frozen columns finds a
// frozen column.
void DbCugDrag::CellAt(Over where, const QPoint& at, int* column, int* row) const {
  *column = where == Over::kRowHeading ? -1 : across_->logicalIndexAt(at.x());
  *row = where == Over::kColumnHeading ? -1 : grid_.verticalHeader()->logicalIndexAt(at.y());
}

// The field and record are to be used only when the answer is true; a failed call may already have
// written one of them.
bool DbCugDrag::DataCell(int column, int row, int* field, int32_t* record) const {
  OrvDb* table = grid_.Table();
  if (table == nullptr || column < 0 || row < 0 || !grid_.RowToRecord(row, record)) return false;
  *field = grid_.ColumnToField(column);
  // DragOver and DropFiles use the field of this number without a further check, relying on this
  // range.
  return *field >= 0 && *field < table->GetFieldCount();
}

// The drags built here name the grid as their source even when they start on a frozen column, so
// one comparison serves. A drag from another program has a null source and fails it.
bool DbCugDrag::DraggedIndex(const QDropEvent& event, const char16_t* format, int32_t* index) const {
  // Indexes mean something only in the grid they come from.
  if (event.source() != &grid_) return false;
  const QByteArray bytes = event.mimeData()->data(MimeOf(format));
  return ReadIndexBlock(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()), index);
}

// Runs on every drag move, so it only reads and must not change the table or notify the owner.
Qt::DropAction DbCugDrag::DragOver(Over where, const QPoint& at, const QDropEvent& event, bool* heard) {
  OrvDb* table = grid_.Table();
  const QMimeData* data = event.mimeData();
  if (table == nullptr || data == nullptr) return Qt::IgnoreAction;
  int column = -1, row = -1;
  CellAt(where, at, &column, &row);
  const Qt::KeyboardModifiers keys = event.modifiers();
  int field = 0;
  int32_t record = 0;
  int32_t dragged = 0;
  if (data->hasFormat(MimeOf(kOrvDbFormatName))) {
    if (!DataCell(column, row, &field, &record)) return Qt::IgnoreAction;
    const QByteArray bytes = data->data(MimeOf(kOrvDbFormatName));
    OrvDbField definition;
    std::vector<uint8_t> value;
    if (!ReadCellDragBlock(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()),
                           &definition, &value))
      return Qt::IgnoreAction;
    // Compares base types only; the value is not tried against the cell until the drop.
    if (CellDragBaseType(definition) == CellDragBaseType(*table->GetField(field))) return Qt::CopyAction;
    *heard = true;
    return Qt::IgnoreAction;
  }
  if (data->hasFormat(MimeOf(kOrvLongFormatName))) {
    if (!DraggedIndex(event, kOrvLongFormatName, &dragged) || dragged < 0 || dragged >= table->GetFieldCount())
      return Qt::IgnoreAction;
    const int target = grid_.ColumnToField(column);
    // With Ctrl a point outside the columns is accepted too, as the copy then needs no target
    // field.
    if (!(keys & Qt::ControlModifier) && (target < 0 || target >= table->GetFieldCount())) return Qt::IgnoreAction;
    // Field 3 moved onto itself would change nothing, but with Ctrl it is a copy and allowed.
    if (target == dragged && !(keys & Qt::ControlModifier)) return Qt::IgnoreAction;
    return keys & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
  }
  if (data->hasFormat(MimeOf(kOrvDbRecFormatName))) {
    const int rows = grid_.model()->rowCount();
    if (!DraggedIndex(event, kOrvDbRecFormatName, &dragged) || dragged < 0 || dragged >= rows) return Qt::IgnoreAction;
    // Only the row counts, so a record may be dropped on the data area as well as on the row
    // heading. Unlike a field, it is refused on itself even with Ctrl.
    if (row < 0 || row >= rows || row == dragged) return Qt::IgnoreAction;
    if (keys & Qt::ControlModifier) return Qt::CopyAction;
    return keys & Qt::ShiftModifier ? Qt::LinkAction : Qt::MoveAction;
  }
  if (data->hasUrls() && where == Over::kData && grid_.NotificationsOn() && DataCell(column, row, &field, &record))
    return Qt::CopyAction;
  return Qt::IgnoreAction;
}

// Carries out what DragOver promised and answers the effect for the drag's source. The owner hears
// of it by posted notifications, handled after this method has returned, so the indexes read here
// stay valid throughout.
Qt::DropAction DbCugDrag::Drop(Over where, const QPoint& at, const QDropEvent& event) {
  OrvDb* table = grid_.Table();
  const QMimeData* data = event.mimeData();
  if (table == nullptr || data == nullptr) return Qt::IgnoreAction;
  int column = -1, row = -1;
  CellAt(where, at, &column, &row);
  const Qt::KeyboardModifiers keys = event.modifiers();
  int field = 0;
  int32_t record = 0;
  int32_t dragged = 0;
  if (data->hasFormat(MimeOf(kOrvDbFormatName))) {
    if (!DataCell(column, row, &field, &record)) return Qt::IgnoreAction;
    const QByteArray bytes = data->data(MimeOf(kOrvDbFormatName));
    switch (StoreCellDragBlock(*table, field, record, reinterpret_cast<const uint8_t*>(bytes.constData()),
                               static_cast<size_t>(bytes.size()))) {
      // Reached because DragOver marks this case as heard; without that the drop would not arrive
      // and no bell would sound.
      case CellDropResult::kTypesDiffer:
        g_beeper();
        return Qt::IgnoreAction;
      case CellDropResult::kRefused:
        return Qt::IgnoreAction;
      case CellDropResult::kStored:
        grid_.Post(DbCugNotify::kCellWritten, field, record);
        grid_.UpdateCells();
        return Qt::CopyAction;
      // Counts as a successful copy, but nothing was written, so the owner is not told and nothing
      // is redrawn.
      case CellDropResult::kUnchanged:
        return Qt::CopyAction;
    }
    return Qt::IgnoreAction;
  }
  if (data->hasFormat(MimeOf(kOrvLongFormatName))) {
    if (!DraggedIndex(event, kOrvLongFormatName, &dragged) || dragged < 0 || dragged >= table->GetFieldCount())
      return Qt::IgnoreAction;
    const int target = grid_.ColumnToField(column);
    if (keys & Qt::ControlModifier) {
      // Outside the table the owner appends the copy at the end.
      grid_.Post(DbCugNotify::kColumnDroppedCtrl, target, dragged);
      return Qt::CopyAction;
    }
    if (target < 0 || target >= table->GetFieldCount() || target == dragged) return Qt::IgnoreAction;
    grid_.Post(DbCugNotify::kColumnDropped, target, dragged);
    return Qt::MoveAction;
  }
  if (data->hasFormat(MimeOf(kOrvDbRecFormatName))) {
    const int rows = grid_.model()->rowCount();
    if (!DraggedIndex(event, kOrvDbRecFormatName, &dragged) || row < 0 || row >= rows) return Qt::IgnoreAction;
    int32_t draggedRecord = 0, targetRecord = 0;
    // Both rows are turned into records and compared as such; this also refuses a dragged row that
    // no longer has a record.
    if (!grid_.RowToRecord(dragged, &draggedRecord) || !grid_.RowToRecord(row, &targetRecord) ||
        draggedRecord == targetRecord)
      return Qt::IgnoreAction;
    if (keys & Qt::ControlModifier) {
      grid_.Post(DbCugNotify::kRecordDroppedCtrl, targetRecord, draggedRecord);
      return Qt::CopyAction;
    }
    if (keys & Qt::ShiftModifier) {
      grid_.Post(DbCugNotify::kRecordDroppedShift, targetRecord, draggedRecord);
      return Qt::LinkAction;
    }
    // The target goes first and the dragged one second, as in the field notifications.
    grid_.Post(DbCugNotify::kRecordDropped, targetRecord, draggedRecord);
    return Qt::MoveAction;
  }
  if (data->hasUrls() && where == Over::kData && grid_.NotificationsOn()) {
    std::vector<std::u16string> paths;
    for (const QUrl& url : data->urls())
      if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdU16String());
    // Links that are not local files were passed over above; a drop of nothing else is refused.
    if (paths.empty()) return Qt::IgnoreAction;
    DropFiles(at, paths);
    return Qt::CopyAction;
  }
  return Qt::IgnoreAction;
}

void DbCugDrag::DropFiles(const QPoint& at, const std::vector<std::u16string>& paths) {
  OrvDb* table = grid_.Table();
  int column = -1, row = -1, field = 0;
  int32_t record = 0;
  CellAt(Over::kData, at, &column, &row);
  if (table == nullptr || !DataCell(column, row, &field, &record)) return;
  const OrvDbField* f = table->GetField(field);
  std::unique_ptr<OrvBlobPack> package;
  switch (EffectiveType(*f)) {
    case kOrvFieldString: {
      // Paths are taken whole, however long.
      std::u16string text;
      // The files a.txt and "b c.txt" give the text a.txt "b c.txt".
      for (const std::u16string& path : paths) text += (text.empty() ? u"" : u" ") + QuoteDroppedPath(path);
      // Does its own notifying, so this case returns without the post below.
      grid_.SetCellTextAndNotify(field, record, text);
      return;
    }
    case kOrvFieldBlob:
      package.reset(OrvBlobPack::FromFiles(paths));
      break;
    case kOrvFieldDbInDb:
      // Exactly one .ndv file is taken; with two files, or another ending, the package stays null
      // and the cell is left alone.
      if (paths.size() == 1 && EndsWithNdv(paths.front())) package.reset(OrvBlobPack::FromFile(paths.front()));
      break;
    default:
      return;
  }
  if (!package || package->Data() == nullptr) return;
  // Only a result above 0 counts as a change that is posted and redrawn. The package is still
  // owned here and goes at the end of the method.
  if (table->SetCellBlobValue(field, record, package.get(), 0) > 0) {
    grid_.Post(DbCugNotify::kCellWritten, field, record);
    grid_.UpdateCells();
  }
}

void DbCugDrag::ScrollWhileDragging(Over where, const QPoint& at) {
  // The data area and the column heading scroll sideways, the data area and
  // the row heading up and down; each area by its own size.
  const QWidget* area = where == Over::kColumnHeading ? grid_.horizontalHeader()->viewport()
                        : where == Over::kRowHeading  ? grid_.verticalHeader()->viewport()
                                                      : grid_.viewport();
  // In an area 400 wide, x up to 7 scrolls left and x from 392 on scrolls right.
  if (where != Over::kRowHeading && (at.x() <= kNearStart || at.x() >= area->width() - kNearEnd)) {
    // The count goes up only for moves inside the margin, so ten of them make one step.
    if (++g_sidewaysMoves % kSidewaysEvery == 0)
      grid_.horizontalScrollBar()->triggerAction(at.x() <= kNearStart ? QAbstractSlider::SliderSingleStepSub
                                                                       : QAbstractSlider::SliderSingleStepAdd);
    // Leaves even when no step was due, so in a corner of the data area the sideways scroll wins
    // and the rows stay put.
    return;
  }
  // Up and down there is no count: each move within the margin scrolls one step.
  if (where != Over::kColumnHeading && (at.y() <= kNearStart || at.y() >= area->height() - kNearEnd))
    grid_.verticalScrollBar()->triggerAction(at.y() <= kNearStart ? QAbstractSlider::SliderSingleStepSub
                                                                   : QAbstractSlider::SliderSingleStepAdd);
}
