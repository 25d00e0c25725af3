// DbCug: one attribute table as a spreadsheet, one column per shown field
// and one row per record. A table view over a model that asks the table for
// every visible cell (no copy), a delegate that draws each cell by its
// field's type, in-place editing by the grid's rules, and the grid's
// notifications to its owner under their message numbers.
//
// Two option bytes of a field speak to the grids: GridOpt1 set shows the
// stored code of a field with a link block in front of its display text
// ("[code] text", here and in the record list view); GridOpt2 is the input
// method while the field is edited (1 off, 2 on, anything else left as it
// is).
#pragma once
#include <QPointer>
#include <QTableView>

#include <cstdint>
#include <string>
#include <vector>

class DbCugDrag;
class DbCugFrozen;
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
  // The colour the table holds for this very cell, when it holds one.
  bool cellColorSet = false;
  uint32_t cellColor = 0;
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
  const DbCugColors& Colors() const { return colors_; }
  // Whether a cell is being edited in place.
  bool IsEditing() const;
  // Keeps the first `columns` columns in place while the grid scrolls
  // sideways (0: none; more than there are: all), also after the rows and
  // columns are rebuilt.
  void FreezeColumns(int columns);
  // The frozen columns shown now.
  int FrozenColumns() const;
  // The view that shows a column: the frozen one over the first columns,
  // else the grid.
  QTableView* ViewOf(int column);
  // Redraws the cells and headings of both views.
  void UpdateCells();
  // A cell of a column behind the frozen ones comes out to their right; a
  // frozen cell scrolls the grid only up and down.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  // The text of the last finished edit.
  const std::u16string& EditText() const { return editText_; }
  // Whether Ctrl was held by the mouse or key event now being answered (the
  // start of an edit, a column width dropped); the keyboard's state when no
  // event is at hand.
  bool CtrlHeld() const;
  // The text a data cell shows: the display text, with the stored code in
  // front for a linked field that shows its code.
  static std::u16string ShownText(OrvDb& table, int field, int32_t record, int limit);

  // For the delegate and the model.
  int Notify(DbCugNotify notify, int wParam, int lParam);
  void Post(DbCugNotify notify, int wParam, int lParam);
  void FinishEdit(int row, int column, const std::u16string& before, const std::u16string& text);
  // Switches the input method of a new editor as the field asks, keeping
  // the state it had so that the end of the edit brings it back.
  void PrepareEditor(QWidget* editor, const QModelIndex& index);
  // What a mouse press, release or double click on a data cell does, in
  // either view; a double click answers whether it was taken.
  void CellPressed(const QModelIndex& at, QMouseEvent* event);
  void CellReleased(const QModelIndex& at, QMouseEvent* event);
  bool CellDoubleClicked(const QModelIndex& at, QMouseEvent* event);
  // An editor of either view is closing.
  void EditorClosing(QWidget* editor);

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void updateGeometries() override;

 private:
  friend class DbCugFrozen;
  void WatchHeadings(QHeaderView* top);
  void RestoreInputMethod();

  DbCugOwner* owner_;
  DbCugDrag* drag_ = nullptr;
  OrvDb* table_ = nullptr;
  bool notifying_ = false;
  std::vector<int> visible_;
  DbCugColors colors_;
  std::u16string editText_;
  DbCugModel* model_ = nullptr;
  DbCugFrozen* frozen_ = nullptr;
  int frozenAsked_ = 0;
  // The modifiers of the event being answered; -1 when none.
  int eventModifiers_ = -1;
  // A column width being dragged on the heading: its column (-1: none) and
  // width, told to the owner once the button is released.
  bool headingPressed_ = false;
  int sizedColumn_ = -1, sizedWidth_ = 0;
  // The input method of the editor before the field's switch (-1: not
  // switched); the editor may go with a reset of the rows.
  QPointer<QWidget> switchedEditor_;
  int savedInputMethod_ = -1;
  int savedHints_ = 0;
};
