// Drag and drop of the attribute grid: a cell's value, a whole field (a
// column heading) or a whole record (a row heading) dragged with the
// mouse, inside the grid or to another program, and files dropped from the
// desktop on a text, BLOB or embedded-table cell. The grid decides what a
// drop may do; moving and copying fields and records is only asked of the
// owner, under the grid's notifications.
#pragma once
#include <QObject>
#include <QPoint>

#include <cstdint>
#include <string>
#include <vector>

class DbCug;
class QDropEvent;
class QHeaderView;
class QMimeData;

// A dropped path as a cell's text takes it: in double quotes when it holds
// a blank, a tab, ',', ';', CR, LF, '[', ']', '(', ')' or '='.
std::u16string QuoteDroppedPath(const std::u16string& path);

// What sounds when a value drop is refused for its type; installing answers
// the one installed before (the default rings the desktop's bell).
using DbCugBeeper = void (*)();
DbCugBeeper SetDbCugBeeper(DbCugBeeper beeper);

class DbCugDrag : public QObject {
 public:
  // Watches the grid's data area and both headings.
  explicit DbCugDrag(DbCug& grid);

  // The left button went down on a data cell and the owner let the grid
  // drag it: the current cell's value is dragged once the mouse moves on
  // with the button held.
  void ArmCellDrag(const QPoint& at);
  // Watches one more data area or column heading (those of the frozen
  // columns), whose points stand where the grid's would.
  void Watch(QWidget* area);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Source { kNone, kCell, kColumn, kRecord };
  enum class Over { kData, kColumnHeading, kRowHeading };

  // What a watched area is, and the heading whose sections its points fall
  // in sideways.
  Over WhereOf(const QObject* area) const;
  QHeaderView* AcrossOf(const QObject* area) const;
  bool HeadingPressed(Over where, const QPoint& at, Qt::KeyboardModifiers modifiers);
  void StartDrag();
  void StartCellDrag();
  // The effect a drag shows at the point, as its drop would have it;
  // heard: a drop there is to be taken although it shows none.
  Qt::DropAction DragOver(Over where, const QPoint& at, const QDropEvent& event, bool* heard);
  Qt::DropAction Drop(Over where, const QPoint& at, const QDropEvent& event);
  void DropFiles(const QPoint& at, const std::vector<std::u16string>& paths);
  // The grid's column and row under a point of the watched area (-1: none).
  void CellAt(Over where, const QPoint& at, int* column, int* row) const;
  bool DataCell(int column, int row, int* field, int32_t* record) const;
  // A field or row index dragged from this grid; false for one from
  // elsewhere or of another size.
  bool DraggedIndex(const QDropEvent& event, const char16_t* format, int32_t* index) const;
  void ScrollWhileDragging(Over where, const QPoint& at);

  DbCug& grid_;
  Source armed_ = Source::kNone;
  QPoint pressedAt_;
  int pressedColumn_ = -1, pressedRow_ = -1;
  // The heading of the area the event being answered came to, and the one
  // a dragged heading was pressed on.
  QHeaderView* across_ = nullptr;
  QHeaderView* pressedHeading_ = nullptr;
};
