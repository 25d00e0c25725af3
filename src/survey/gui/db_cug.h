// DbCug: one attribute table as a spreadsheet, one column per shown field
// and one row per record. A table view over a model that asks the table for
// every visible cell (no copy), a delegate that draws each cell by its
// field's type, in-place editing by the grid's rules, and the grid's
// notifications to its owner under their message numbers.
#pragma once
#include <QTableView>

#include <cstdint>
#include <vector>

class DbCugDrag;
class DbCugModel;
class OrvDb;

// The grid's notifications (WM_USER + n, the numbers kept).
enum class DbCugNotify : int {
  kColumnSized = 1,
  kColumnDropped = 7,
  kAskOtherEditor = 8,
  kOtherEditor = 9,
  kCellWritten = 10,
  kRowHeadingCtrl = 11,
  kRowHeadingShift = 12,
  kRecordDroppedCtrl = 13,
  kRecordDroppedShift = 14,
  kRecordDropped = 15,
  kCurrentCellChanged = 16,
  kColumnDroppedCtrl = 17,
  kMouseMoved = 20,
  kCellLeftDown = 21,
  kCellLeftUp = 22,
  kCellRightDown = 23,
  kCellRightUp = 24,
  kCellDoubleClick = 25,
  kHeadingLeftDown = 26,
  kHeadingLeftUp = 27,
  kHeadingRightDown = 28,
  kHeadingRightUp = 29,
  kHeadingDoubleClick = 30,
  kRowHeadingLeftDown = 31,
  kRowHeadingLeftUp = 32,
  kRowHeadingRightDown = 33,
  kRowHeadingRightUp = 34,
  kRowHeadingDoubleClick = 35,
  kCornerLeftDown = 36,
  kCornerLeftUp = 37,
  kCornerRightDown = 38,
  kCornerRightUp = 39,
  kKeyDown = 41,
  kCharTyped = 42,
  kEditStarting = 43,
  kCurrentRowChanged = 44,
  kCurrentColumnChanged = 45,
  kWriteEditedText = 51,
};

// The owner of a grid answers its sent notifications; the posted ones come
// later from the event loop and their answers are not read.
class DbCugOwner {
 public:
  virtual ~DbCugOwner() = default;
  virtual int OnGridNotify(DbCugNotify notify, int wParam, int lParam) = 0;
};

// The grid's colours, read once from the section DbCug of the settings
// (-1: not used).
struct DbCugColors {
  uint32_t selection = 0xFFFF80;
  uint32_t rowHeading = 0xC8E6FF;
  uint32_t columnHeading = 0xC8E6FF;
  int64_t currentRowCell = -1;
  int64_t currentColumnCell = -1;
  bool alternate = true;
};
DbCugColors ReadDbCugColors();

// What a data cell's background follows (the first that applies): the
// current row's or column's colour when used, the selection, the field's
// own colour, then white and 0xE6FFDC alternating by record.
struct DbCugCellState {
  bool currentRow = false, currentColumn = false, selected = false, fieldColorSet = false;
  uint32_t fieldColor = 0xFFFFFF;
  int64_t record = 0;
};
uint32_t DbCugCellBackground(const DbCugColors& colors, const DbCugCellState& cell);

// Where the dot of a TextAlign cell stands in its icon (x0, y0 the icon's
// top left, r its right edge, bottom its bottom edge): false for a value
// that has no dot; green for 16.
bool TextAlignDot(int value, int x0, int y0, int r, int bottom, int* x, int* y, bool* green);

class DbCug : public QTableView {
 public:
  explicit DbCug(DbCugOwner* owner, QWidget* parent = nullptr);
  ~DbCug() override;

  // Shows the table (not owned) and switches the notifications on; the
  // visible fields are rebuilt.
  void AttachTable(OrvDb* table);
  OrvDb* Table() const { return table_; }
  // Whether the mouse, keyboard and file-drop notifications are on.
  bool NotificationsOn() const { return notifying_; }
  // The fields not hidden from windows, in field order; their number.
  int BuildVisibleFieldList();
  int ColumnToField(int column) const;
  // The record of a row; false without one.
  bool RowToRecord(int row, int32_t* record) const;
  // Writes a parsed text (undo recorded) and tells the owner when the table
  // changed.
  int SetCellTextAndNotify(int field, int32_t record, const std::u16string& text);
  // The rows and columns again after the table changed its structure.
  void Reload();
  // Blank cells of fields with the required mark get a blue frame.
  void SetMarkBlank(bool on);
  bool MarkBlank() const { return markBlank_; }
  const DbCugColors& Colors() const { return colors_; }
  // The text of the last finished edit.
  const std::u16string& EditText() const { return editText_; }

  // For the delegate and the model.
  int Notify(DbCugNotify notify, int wParam, int lParam);
  void Post(DbCugNotify notify, int wParam, int lParam);
  void FinishEdit(int row, int column, const std::u16string& before, const std::u16string& text);

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  DbCugOwner* owner_;
  DbCugDrag* drag_ = nullptr;
  OrvDb* table_ = nullptr;
  bool notifying_ = false;
  bool markBlank_ = false;
  std::vector<int> visible_;
  DbCugColors colors_;
  std::u16string editText_;
  DbCugModel* model_ = nullptr;
};
