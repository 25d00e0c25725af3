// Drag and drop in the attribute grid of the attribute database dialog,
// driven by the mouse under a real X server (the drag runs its own loop
// there, fed by the test's mouse events): columns and records dragged by
// their headings with and without Ctrl and Shift, cell values dragged onto
// cells of the same and of another type, blocks of other programs and cut
// blocks refused, a dropped value undone and redone with Ctrl+Z and Ctrl+Y,
// the drag scrolling near the edges, and files dropped from the desktop on
// text, file and embedded-table cells.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../attrdb/cell_drag_block_target.h"
#include "../../support/drop_files.h"
#include "../../support/process_settings.h"
#include "../../support/test_scratch.h"
#include "attrdb/orv_blob_pack.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_clipboard.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_links.h"
#include "core/orv_base.h"
#include "attrdb/orv_value_text.h"
#include "survey/attr_db_drop.h"
#include "survey/gui/attr_db_dlg.h"
#include "survey/gui/db_cug.h"
#include "survey/gui/db_cug_drag.h"

namespace {

// CountBeep is a plain function without an object to write to, so the count lives at namespace
// scope. SetUp clears it for each test, and tests that compare a count per case clear it again
// themselves.
int g_beeps = 0;
void CountBeep() { ++g_beeps; }

// Must stay at 9 or below, because DropTable makes each record's digit by adding its number to
// u'0'.
constexpr int kRecords = 8;
// Fields of the table (cell_drag_block_target.h).
constexpr int kText = 0, kNumber = 1, kRgb = 2, kCmyk = 3, kFiles = 4, kTable = 5;

// Record r holds "点r", r * 10, rgb(51, 102, 153) and cmyk(0, 25, 50, 21).
std::unique_ptr<OrvDb> DropTable() {
  auto table = std::make_unique<OrvDb>();
  attrdb_test::AddDropTargetFields(*table);
  table->SetRecordCount(kRecords);
  // Records count from 1 and fields from 0, while the grid's rows count from 0. Row n of the grid
  // therefore shows record n + 1, and the tests add that 1 wherever they go from a row to the
  // table.
  for (int r = 1; r <= kRecords; ++r) {
    table->SetCellParsed(kText, r, (u"点" + std::u16string(1, static_cast<char16_t>(u'0' + r))).c_str(), 0);
    table->SetCellInt(kNumber, r, r * 10);
    table->SetCellRaw(kRgb, r, std::array<uint8_t, 4>{51, 102, 153, 0}.data(), 0);
    // The bytes lie in the order K, Y, M, C. Read as a little-endian number, 21, 50, 25, 0 is
    // 0x00193215, the form the colour checks further down compare with.
    table->SetCellRaw(kCmyk, r, std::array<uint8_t, 4>{21, 50, 25, 0}.data(), 0);
  }
  table->ClearModified();
  return table;
}

std::u16string Text(OrvDb& table, int field, int record) { return table.CellText(field, record); }

std::vector<std::u16string> FieldNames(OrvDb& table) {
  std::vector<std::u16string> names;
  for (int f = 0; f < table.GetFieldCount(); ++f) names.push_back(table.GetFieldName(f));
  return names;
}

// Reads as many records as the table has now, so comparing the result with a fixed list also
// catches a record too many or too few.
std::vector<std::u16string> Column(OrvDb& table, int field) {
  std::vector<std::u16string> texts;
  for (int r = 1; r <= table.GetCount(0); ++r) texts.push_back(Text(table, field, r));
  return texts;
}

// Gives events still on their way from the X server time to arrive: five rounds of handling what
// is queued and then waiting 10 ms, about 50 ms in all. One round could miss events that are
// posted by the handling of others.
void Settle() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QTest::qWait(10);
  }
}

// Gives each test a dialog of its own, shown on the screen and holding a fresh DropTable, with the
// grid's beep replaced by a counter. The helpers turn rows, columns and headings into points on
// the widget that takes the mouse there, and MouseDrag plays a whole drag between two such points.
class GridDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    previousBeeper_ = SetDbCugBeeper(CountBeep);
    g_beeps = 0;
    // The dialog object exists before the first ASSERT, since TearDown also runs after a fatal
    // failure here and uses dialog_ without a check.
    dialog_ = std::make_unique<CAttrDbDlg>();
    ASSERT_TRUE(dialog_->Create(CAttrDbDlg::kTemplateId, nullptr));
    dialog_->SetTable(DropTable());
    // Cell and heading positions are only worth asking for once the window is on the screen and
    // laid out, so the wait comes before any test computes a point.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    grid_ = dialog_->Grid();
    ASSERT_NE(grid_, nullptr);
    Settle();
  }
  void TearDown() override {
    dialog_->hide();
    dialog_.reset();
    // Put back last, after the dialog is gone, so a beep while it closes still goes to the
    // counter.
    SetDbCugBeeper(previousBeeper_);
  }

  // Looks the table up on every call, as tests replace it through SetTable. A reference kept from
  // before such a call would not be to the table now shown.
  OrvDb& Table() { return *dialog_->Table(); }
  // An item view takes its mouse events on the viewport, and visualRect answers in viewport
  // coordinates, so points from Cell belong to this widget and not to the grid itself. The two
  // headings below work the same way.
  QWidget* Data() { return grid_->viewport(); }
  QWidget* Columns() { return grid_->horizontalHeader()->viewport(); }
  QWidget* Rows() { return grid_->verticalHeader()->viewport(); }
  QPoint Cell(int row, int column) { return grid_->visualRect(grid_->model()->index(row, column)).center(); }
  // The section's viewport position already allows for scrolling, so the point is right only while
  // the heading stays scrolled as it is now.
  QPoint ColumnHeading(int column) {
    QHeaderView* h = grid_->horizontalHeader();
    return {h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2};
  }
  QPoint RowHeading(int row) {
    QHeaderView* h = grid_->verticalHeader();
    return {h->width() / 2, h->sectionViewportPosition(row) + h->sectionSize(row) / 2};
  }

  // The left button pressed at `from` on `source` and moved on past the drag
  // distance starts the drag; while it runs the mouse moves over `to` on
  // `target` with the keys held and is released there.
  void MouseDrag(QWidget* source, QPoint from, QWidget* target, QPoint to, Qt::KeyboardModifiers keys) {
    QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, from);
    bool dropped = false;
    // Queued before the drag begins, because the move that starts it may not return until the drag
    // is over. The zero timer then fires inside the drag's own loop, where the moves and the
    // release are needed.
    QTimer::singleShot(0, [&] {
      // Two different points, 2 pixels apart, so that the event at the final point is a real
      // change of position before the button goes up.
      QTest::mouseEvent(QTest::MouseMove, target, Qt::NoButton, keys, to + QPoint(0, 2));
      QTest::mouseEvent(QTest::MouseMove, target, Qt::NoButton, keys, to);
      QTest::mouseRelease(target, Qt::LeftButton, keys, to);
      dropped = true;
    });
    // Goes 6 pixels beyond the distance Qt asks for, so 16 to the right with the usual distance of
    // 10. No keys are held yet; they come only with the events sent during the drag.
    QTest::mouseEvent(QTest::MouseMove, source, Qt::NoButton, Qt::NoModifier, from + QPoint(QApplication::startDragDistance() + 6, 0));
    // The timer's lambda refers to this function's locals, so the function has to wait until it
    // has run. The wait ends as soon as the release is sent and gives up after 50 rounds of 10 ms,
    // half a second.
    for (int i = 0; i < 50 && !dropped; ++i) QTest::qWait(10);
    Settle();
  }

  DbCugBeeper previousBeeper_ = nullptr;
  std::unique_ptr<CAttrDbDlg> dialog_;
  DbCug* grid_ = nullptr;
};

TEST_F(GridDrag, AColumnDraggedByItsHeadingMovesOrIsCopiedInFrontOfTheTarget) {
  // Taken once from the first table. DropTable builds the same fields every time, so the names
  // also serve for the tables set in the loop.
  const std::vector<std::u16string> names = FieldNames(Table());
  struct Case {
    const char* what;
    int from, to;
    Qt::KeyboardModifiers keys;
    std::vector<int> order;  // the fields afterwards, by their old positions
  } cases[] = {
      {"onto the next column: the move changes nothing", 0, 1, Qt::NoModifier, {0, 1, 2, 3, 4, 5}},
      {"with Ctrl onto the next column: a copy in front of it", 0, 1, Qt::ControlModifier, {0, 0, 1, 2, 3, 4, 5}},
      {"onto the first column: moved in front of it", 2, 0, Qt::NoModifier, {2, 0, 1, 3, 4, 5}},
      {"onto itself: nothing", 1, 1, Qt::NoModifier, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    // A new table for each case, so that the positions in `order` always count from the unchanged
    // field order.
    dialog_->SetTable(DropTable());
    Settle();
    MouseDrag(Columns(), ColumnHeading(c.from), Columns(), ColumnHeading(c.to), c.keys);
    std::vector<std::u16string> expected;
    // A copied field is expected under the name of its original: the order 0, 0, 1, 2, 3, 4, 5
    // asks for names[0] twice and seven columns in all.
    for (int old : c.order) expected.push_back(names[static_cast<size_t>(old)]);
    EXPECT_EQ(FieldNames(Table()), expected) << c.what;
    EXPECT_EQ(grid_->model()->columnCount(), static_cast<int>(expected.size())) << c.what;
    // A copy carries every value of the field it copies.
    const int first = static_cast<int>(std::find(c.order.begin(), c.order.end(), kText) - c.order.begin());
    // Only the Ctrl case lists the text field twice. There `first` is 0 and the field at position
    // 1 must hold the same eight texts.
    for (size_t f = 0; f < c.order.size(); ++f)
      if (c.order[f] == kText) EXPECT_EQ(Column(Table(), static_cast<int>(f)), Column(Table(), first)) << c.what;
  }
}

TEST_F(GridDrag, ARecordDraggedByItsHeadingIsCopiedInsertedOrMoved) {
  struct Case {
    const char* what;
    Qt::KeyboardModifiers keys;
    // The length tells the three kinds of drop apart as well: overwriting and moving keep 8
    // records, inserting a copy makes 9. A record moved from 3 to 7 ends up sixth, directly in
    // front of old record 7, because the records between close up by one.
    std::vector<std::u16string> texts;
  } cases[] = {
      {"with Ctrl: record 3's values over record 7's", Qt::ControlModifier,
       {u"点1", u"点2", u"点3", u"点4", u"点5", u"点6", u"点3", u"点8"}},
      {"with Shift: a copy of record 3 in front of record 7", Qt::ShiftModifier,
       {u"点1", u"点2", u"点3", u"点4", u"点5", u"点6", u"点3", u"点7", u"点8"}},
      {"with neither: record 3 moved to record 7's place", Qt::NoModifier,
       {u"点1", u"点2", u"点4", u"点5", u"点6", u"点3", u"点7", u"点8"}},
  };
  for (const Case& c : cases) {
    dialog_->SetTable(DropTable());
    Settle();
    // Row 2 shows record 3, row 6 record 7.
    MouseDrag(Rows(), RowHeading(2), Rows(), RowHeading(6), c.keys);
    EXPECT_EQ(Column(Table(), kText), c.texts) << c.what;
    EXPECT_EQ(grid_->model()->rowCount(), static_cast<int>(c.texts.size())) << c.what;
    // Shows that the record travels whole. Number and text started out in step, so wherever "点3"
    // lands the number must read "30": the text without its first character, followed by a 0.
    for (int r = 1; r <= Table().GetCount(0); ++r)
      EXPECT_EQ(Text(Table(), kNumber, r), Text(Table(), kText, r).substr(1) + u"0") << c.what << " record " << r;
  }
}

TEST_F(GridDrag, ACellValueDraggedOntoACellIsStoredByItsType) {
  Table().SetCellParsed(kText, 1, u"北門", 0);
  Table().SetCellRaw(kRgb, 1, std::array<uint8_t, 4>{200, 150, 100, 0}.data(), 0);
  struct Case {
    const char* what;
    int fromRow, fromColumn, toRow, toColumn;
    int beeps;
    std::u16string text;  // the target's display text afterwards
  } cases[] = {
      // ImageMagick's CMYK of rgb(200, 150, 100): 0 %, 25 %, 50 %, 21.6 %.
      {"RGB colour onto a CMYK colour: converted", 0, kRgb, 1, kCmyk, 0, u""},
      {"text onto a number: a beep, nothing written", 0, kText, 1, kNumber, 1, u"20"},
      {"number onto text: a beep, nothing written", 0, kNumber, 1, kText, 1, u"点2"},
      {"text onto text", 0, kText, 2, kText, 0, u"北門"},
      {"number onto number", 0, kNumber, 3, kNumber, 0, u"10"},
  };
  // All cases work on one table without a reset. This holds because no two of them write to the
  // same cell, and no case reads a cell that an earlier one has changed.
  for (const Case& c : cases) {
    g_beeps = 0;
    MouseDrag(Data(), Cell(c.fromRow, c.fromColumn), Data(), Cell(c.toRow, c.toColumn), Qt::NoModifier);
    EXPECT_EQ(g_beeps, c.beeps) << c.what;
    if (c.toColumn == kCmyk) {
      // One byte per ink, from C at the top to K at the bottom: 0x00, 0x19, 0x32, 0x15 are 0, 25,
      // 50 and 21 percent. The fraction of the 21.6 percent black is dropped.
      EXPECT_EQ(static_cast<uint32_t>(Table().GetCellInt(kCmyk, c.toRow + 1, 0)), 0x00193215u) << c.what;
      continue;
    }
    EXPECT_EQ(Text(Table(), c.toColumn, c.toRow + 1), c.text) << c.what;
  }
  // The CMYK colour dragged back onto an RGB cell comes back as RGB.
  MouseDrag(Data(), Cell(1, kCmyk), Data(), Cell(4, kRgb), Qt::NoModifier);
  // The expected colour is computed from the stored CMYK value and not written as rgb(200, 150,
  // 100), because whole percentages cannot be relied on to give the first colour back exactly.
  EXPECT_EQ(static_cast<uint32_t>(Table().GetCellInt(kRgb, 5, 0)), OrvCmykToRgb(0x00193215u));
}

TEST_F(GridDrag, ADroppedValueIsUndoneAndRedoneWithCtrlZAndCtrlY) {
  MouseDrag(Data(), Cell(0, kText), Data(), Cell(3, kText), Qt::NoModifier);
  // Row 3 is record 4, which held "点4". Fatal on failure, since undo and redo have nothing to show
  // if the drop did not write.
  ASSERT_EQ(Text(Table(), kText, 4), u"点1");
  grid_->setFocus();
  QTest::keyClick(grid_, Qt::Key_Z, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(Text(Table(), kText, 4), u"点4");
  QTest::keyClick(grid_, Qt::Key_Y, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(Text(Table(), kText, 4), u"点1");
  // Asks the grid's model as well as the table, so that a redo which reaches the table but not the
  // display is noticed.
  EXPECT_EQ(grid_->model()->index(3, kText).data().toString(), QStringLiteral("点1"));
}

// A drag the test starts itself from another widget, as another grid or
// program would, with the given type and bytes, released over the point.
void ForeignDrag(QWidget* from, QWidget* target, QPoint to, const QString& type, const QByteArray& bytes) {
  // The button has to be down when the drag begins, because it is the release sent by the timer
  // that ends it.
  QTest::mousePress(from, Qt::LeftButton, Qt::NoModifier, {5, 5});
  // Set before exec, which returns only when the drag has ended; a timer set after it would come
  // too late. The lambda holds copies of the target and the point.
  QTimer::singleShot(0, [=] {
    QTest::mouseEvent(QTest::MouseMove, target, Qt::NoButton, Qt::NoModifier, to + QPoint(0, 2));
    QTest::mouseEvent(QTest::MouseMove, target, Qt::NoButton, Qt::NoModifier, to);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, to);
  });
  // Handed to the drag by setMimeData, which takes ownership, so it is not deleted here.
  auto* data = new QMimeData;
  data->setData(type, bytes);
  auto* drag = new QDrag(from);  // deleted by itself once it has ended
  drag->setMimeData(data);
  // Offers copy, move and link together, so a drop that is refused is not refused for want of an
  // action the target asks for.
  drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
  Settle();
}

TEST_F(GridDrag, IndexesFromElsewhereAndCutOrAlteredBlocksChangeNothing) {
  QWidget other;
  other.resize(60, 60);
  // To the right of the dialog, so that the extra window does not cover the headings and cells the
  // drops aim at.
  other.move(dialog_->frameGeometry().right() + 10, 0);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  const std::vector<std::u16string> names = FieldNames(Table());
  const std::vector<std::u16string> texts = Column(Table(), kText);
  const QString longType = QString::fromStdString(AttrTableMimeType(kOrvLongFormatName));
  const QString recordType = QString::fromStdString(AttrTableMimeType(kOrvDbRecFormatName));
  const QString cellType = QString::fromStdString(AttrTableMimeType(kOrvDbFormatName));
  const std::vector<uint8_t> block = MakeCellDragBlock(*Table().GetField(kText), 1);
  const QByteArray whole(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
  // Writing to this copy detaches it from `whole`, which stays as it was for the cut cases and for
  // the last drop of the test.
  QByteArray longer = whole;
  // Only the length stated inside the block grows, by 2; the number of bytes stays the same. The
  // block thus claims two bytes more than it brings.
  longer[4] = static_cast<char>(whole[4] + 2);  // L2 past the block's end
  struct Case {
    const char* what;
    QWidget* target;
    // Worked out once, before the first drag. The points stay right as long as no case changes or
    // scrolls the grid, which is what the loop checks for fields and texts.
    QPoint to;
    QString type;
    // Binary data gets its length stated, since the zero bytes would otherwise end the string at
    // once. The index drags carry four bytes, lowest first: 0 for the field and 1 for the record.
    QByteArray bytes;
  } cases[] = {
      {"a field index from another widget", Columns(), ColumnHeading(3), longType, QByteArray("\0\0\0\0", 4)},
      {"a row index from another widget", Rows(), RowHeading(5), recordType, QByteArray("\1\0\0\0", 4)},
      {"a cell block cut by one byte", Data(), Cell(4, kText), cellType, whole.left(whole.size() - 1)},
      {"a cell block whose value length runs past its end", Data(), Cell(4, kText), cellType, longer},
      {"a cell block of its head only", Data(), Cell(4, kText), cellType, whole.left(8)},
      {"three bytes", Data(), Cell(4, kText), cellType, QByteArray("abc")},
  };
  for (const Case& c : cases) {
    ForeignDrag(&other, c.target, c.to, c.type, c.bytes);
    EXPECT_EQ(FieldNames(Table()), names) << c.what;
    EXPECT_EQ(Column(Table(), kText), texts) << c.what;
    // These drops are refused silently, unlike a value of the wrong type, which beeps. The counter
    // is not cleared between cases, so it must stay at 0 throughout.
    EXPECT_EQ(g_beeps, 0) << c.what;
  }
  // The whole block from elsewhere is a value like any other.
  ForeignDrag(&other, Data(), Cell(4, kText), cellType, whole);
  // Record 5 takes the text of record 1. The same bytes uncut and unaltered are accepted from the
  // same widget, so the refusals above come from the damage and not from the source.
  EXPECT_EQ(Text(Table(), kText, 5), u"点1");
}

TEST_F(GridDrag, ADragNearAnEdgeScrollsTheGrid) {
  auto table = DropTable();
  // Thirty more fields and 200 records make the table larger than the window both ways; without
  // that the scroll bars would have no range to move in.
  for (int extra = 0; extra < 30; ++extra) table->AddFieldNamed(kOrvFieldString, u"余白", 0, 16);
  table->SetRecordCount(200);
  dialog_->SetTable(std::move(table));
  Settle();
  QScrollBar* rows = grid_->verticalScrollBar();
  QScrollBar* columns = grid_->horizontalScrollBar();
  ASSERT_GT(rows->maximum(), 10);
  // Each case starts at column 1 and scrolls by up to 2, so the end of the range must lie beyond
  // 3.
  ASSERT_GT(columns->maximum(), 3);
  enum Where { kNearBottom, kNearTop, kNearRight, kMiddle, kHeadingNearRight, kRowHeadingNearBottom };
  struct Case {
    const char* what;
    Where where;
    int moves;
    int rowsScrolled, columnsScrolled;
  } cases[] = {
      {"within 8 pixels of the bottom: a row down every move", kNearBottom, 3, 3, 0},
      {"within 7 pixels of the top: a row up every move", kNearTop, 3, -3, 0},
      {"within 8 pixels of the right edge: a column every tenth move", kNearRight, 20, 0, 2},
      {"in the middle: nothing", kMiddle, 5, 0, 0},
      {"the column heading near its right edge: a column every tenth move", kHeadingNearRight, 10, 0, 1},
      {"the row heading near its bottom: a row every move", kRowHeadingNearBottom, 2, 2, 0},
  };
  for (const Case& c : cases) {
    // Starts away from both ends, so that there is room to scroll up as well as down.
    rows->setValue(20);
    columns->setValue(1);
    Settle();
    const int rowsBefore = rows->value(), columnsBefore = columns->value();
    // Picks whatever cell lies in the middle of the visible part, since a fixed cell could be
    // scrolled out of view and have no point to press on.
    const QPoint start = Cell(grid_->rowAt(Data()->height() / 2), grid_->columnAt(Data()->width() / 2));
    QTest::mousePress(Data(), Qt::LeftButton, Qt::NoModifier, start);
    QTimer::singleShot(0, [&] {
      // The drag always starts on a cell. In the two heading cases the same cell drag is taken
      // over a heading, which has to scroll the grid too.
      QWidget* over = c.where == kHeadingNearRight ? Columns() : c.where == kRowHeadingNearBottom ? Rows() : Data();
      const int w = over->width(), h = over->height();
      QPoint at;
      switch (c.where) {
        // Points lie well inside the bands: 6 pixels from the bottom or right against a band of 8,
        // and 4 from the top against 7. The one-pixel wobble in the loop below does not take them
        // out.
        case kNearBottom: at = {w / 2, h - 6}; break;
        case kNearTop: at = {w / 2, 4}; break;
        case kNearRight: at = {w - 6, h / 2}; break;
        case kMiddle: at = {w / 2, h / 2}; break;
        case kHeadingNearRight: at = {w - 6, h / 2}; break;
        case kRowHeadingNearBottom: at = {w / 2, h - 6}; break;
      }
      // The point moves up and down by one pixel so that every event is a real move. At one column
      // per ten moves, 20 moves give 2 columns, while rows go by one with each move.
      for (int i = 0; i < c.moves; ++i)
        QTest::mouseEvent(QTest::MouseMove, over, Qt::NoButton, Qt::NoModifier, at + QPoint(0, i % 2));
      QTest::mouseRelease(over, Qt::LeftButton, Qt::NoModifier, at);
    });
    QTest::mouseEvent(QTest::MouseMove, Data(), Qt::NoButton, Qt::NoModifier,
                      start + QPoint(QApplication::startDragDistance() + 6, 0));
    Settle();
    // Differences are compared and not positions, so a scroll up shows as a negative number: three
    // moves near the top give -3.
    EXPECT_EQ(rows->value() - rowsBefore, c.rowsScrolled) << c.what;
    EXPECT_EQ(columns->value() - columnsBefore, c.columnsScrolled) << c.what;
  }
}

// A window of another program's kind: it takes any drop and keeps what
// came.
class Receiver : public QWidget {
 public:
  // Without this Qt delivers no drag events to the widget at all.
  Receiver() { setAcceptDrops(true); }
  QByteArray block;
  QString text;
  // Stays true once set, so the test clears it before each drag; otherwise an earlier drop would
  // pass for the current one.
  bool dropped = false;

 protected:
  // The enter event has to be accepted too: Qt sends no move or drop events to a widget that
  // turned it down.
  void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
  void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
  void dropEvent(QDropEvent* event) override {
    dropped = true;
    // Gives an empty array if the drag did not bring this type, so a missing block fails the
    // comparison in the test.
    block = event->mimeData()->data(QString::fromStdString(AttrTableMimeType(kOrvDbFormatName)));
    text = event->mimeData()->text();
    event->acceptProposedAction();
  }
};

TEST_F(GridDrag, ACellDraggedOutCarriesItsBlockAndItsText) {
  Receiver other;
  other.resize(120, 80);
  other.move(dialog_->frameGeometry().right() + 10, 0);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  Table().SetCellParsed(kText, 3, u"北門 灯", 0);
  struct Case {
    const char* what;
    int row, column;
    QString text;
  } cases[] = {
      {"a text", 2, kText, QStringLiteral("北門 灯")},
      {"a number", 4, kNumber, QString::fromStdU16String(Table().CellDisplayText(kNumber, 5))},
      {"an RGB colour", 0, kRgb, QString::fromStdU16String(Table().CellDisplayText(kRgb, 1))},
  };
  for (const Case& c : cases) {
    other.dropped = false;
    // The point is the middle of the 120 by 80 window. Dragging out leaves the table as it was, so
    // the expected block can be built from the same record afterwards.
    MouseDrag(Data(), Cell(c.row, c.column), &other, {60, 40}, Qt::NoModifier);
    ASSERT_TRUE(other.dropped) << c.what;
    const std::vector<uint8_t> expected = MakeCellDragBlock(*Table().GetField(c.column), c.row + 1);
    EXPECT_EQ(other.block, QByteArray(reinterpret_cast<const char*>(expected.data()),
                                      static_cast<qsizetype>(expected.size())))
        << c.what;
    EXPECT_EQ(other.text, c.text) << c.what;
  }
}

TEST(AttrDbGridDrop, FieldsAndRecordsOutsideTheTableChangeNothing) {
  using attr_db::GridDrop;
  struct Case {
    const char* what;
    GridDrop drop;
    // For field drops both are field indexes, 0 to 5 here, and a target of -1 for a copied field
    // means the end of the table. For record drops both are record numbers, 1 to 8, so 0 and 9 are
    // already outside.
    int32_t target, dragged;
    // Also the expected return value. It is false for a drop that is valid but leaves everything
    // in place, such as field 0 moved in front of field 1 or a record copied onto itself.
    bool changed;
    int fields;
    int32_t records;
  } cases[] = {
      {"a field moved in front of another", GridDrop::kMoveField, 0, 2, true, 6, kRecords},
      {"a field moved in front of the next one", GridDrop::kMoveField, 1, 0, false, 6, kRecords},
      {"a field moved from outside the table", GridDrop::kMoveField, 0, 6, false, 6, kRecords},
      {"a field moved in front of one outside", GridDrop::kMoveField, 7, 0, false, 6, kRecords},
      {"a field copied to the end from outside", GridDrop::kDuplicateField, -1, 0, true, 7, kRecords},
      {"a field outside the table copied", GridDrop::kDuplicateField, 0, -1, false, 6, kRecords},
      {"a record copied onto another", GridDrop::kCopyRecord, 2, 5, true, 6, kRecords},
      {"a record copied onto itself", GridDrop::kCopyRecord, 2, 2, false, 6, kRecords},
      {"a record copied onto one past the end", GridDrop::kCopyRecord, kRecords + 1, 1, false, 6, kRecords},
      {"a copy of a record inserted", GridDrop::kInsertRecordCopy, 1, 8, true, 6, kRecords + 1},
      {"a copy of record 0 inserted", GridDrop::kInsertRecordCopy, 1, 0, false, 6, kRecords},
      {"a record moved", GridDrop::kMoveRecord, 8, 1, true, 6, kRecords},
      {"a record moved from past the end", GridDrop::kMoveRecord, 1, kRecords + 3, false, 6, kRecords},
  };
  for (const Case& c : cases) {
    std::unique_ptr<OrvDb> table = DropTable();
    const std::vector<std::u16string> before = Column(*table, kText);
    EXPECT_EQ(attr_db::ApplyGridDrop(*table, c.drop, c.target, c.dragged), c.changed) << c.what;
    EXPECT_EQ(table->GetFieldCount(), c.fields) << c.what;
    EXPECT_EQ(table->GetCount(0), c.records) << c.what;
    if (!c.changed) EXPECT_EQ(Column(*table, kText), before) << c.what;
  }
}

// A layer link whose records come from a deferred source.
class DeferredSourceLink : public OrvDbLayerLink {
 public:
  // Empties the caller's list, so entries from an earlier call cannot be taken for members.
  int GetMemberRecords(int, int32_t, std::vector<int32_t>* members) override {
    members->clear();
    return 0;
  }
  int IsObjectValid(int, int32_t) override { return 1; }
  int32_t GetObjectCount(int) override { return kRecords; }
  int IsDeferredSourceReady() override { return 1; }
};

TEST(AttrDbGridDrop, AStructureLockedTableRefusesEveryDrop) {
  using attr_db::GridDrop;
  // The link and the layer are declared outside the loops, so they outlive every table that is
  // given a pointer to them.
  DeferredSourceLink deferred;
  OrvBase deferredLayer;
  deferredLayer.SetLoadState(1);
  struct Lock {
    const char* what;
    // A plain function pointer, which only lambdas without captures convert to. That is why the
    // link and the layer come in as arguments.
    void (*apply)(OrvDb&, DeferredSourceLink&, OrvBase&);
  } locks[] = {
      {"linked to an Access table", [](OrvDb& t, DeferredSourceLink&, OrvBase&) { t.SetDaoLink(OrvDaoLink{}, 1, 1); }},
      {"linked to a server table",
       [](OrvDb& t, DeferredSourceLink&, OrvBase&) {
         OrvAdoLink link;
         link.Mode = 1;
         t.SetAdoLink(link, 1, 1);
       }},
      {"of a layer from a deferred source", [](OrvDb& t, DeferredSourceLink& l, OrvBase&) { t.SetLayerLink(&l); }},
      {"of a layer not yet loaded", [](OrvDb& t, DeferredSourceLink&, OrvBase& b) { t.SetOwnerLayer(&b, 4); }},
  };
  // The arguments are ones that do change an unlocked table in the test above, so a refusal here
  // can only come from the lock.
  const struct {
    GridDrop drop;
    int32_t target, dragged;
  } drops[] = {{GridDrop::kMoveField, 0, 2},       {GridDrop::kDuplicateField, -1, 0}, {GridDrop::kCopyRecord, 2, 5},
               {GridDrop::kInsertRecordCopy, 1, 8}, {GridDrop::kMoveRecord, 8, 1}};
  for (const Lock& lock : locks) {
    for (const auto& d : drops) {
      std::unique_ptr<OrvDb> table = DropTable();
      // Checked before the lock is applied, so that the next check shows the lock itself at work.
      // Each pair of lock and drop has its own table, 4 times 5 in all.
      EXPECT_EQ(table->IsStructureLocked(), 0);
      lock.apply(*table, deferred, deferredLayer);
      EXPECT_NE(table->IsStructureLocked(), 0) << lock.what;
      const std::vector<std::u16string> before = Column(*table, kText);
      EXPECT_FALSE(attr_db::ApplyGridDrop(*table, d.drop, d.target, d.dragged)) << lock.what;
      EXPECT_EQ(table->GetFieldCount(), 6) << lock.what;
      EXPECT_EQ(table->GetCount(0), kRecords) << lock.what;
      EXPECT_EQ(Column(*table, kText), before) << lock.what;
      // Takes the layer off before the table is destroyed at the end of this round, whichever lock
      // was applied.
      table->SetOwnerLayer(nullptr, 0);
    }
  }
}

TEST(DroppedPaths, AreQuotedWhenTheyHoldASeparator) {
  // The cases show which characters call for quotes: space, tab, line break, comma, semicolon,
  // equals sign, round and square brackets. Slashes, dots, hyphens, underscores and Japanese
  // letters do not.
  struct Case {
    const char16_t* path;
    const char16_t* text;
  } cases[] = {
      {u"/srv/写真/a.jpg", u"/srv/写真/a.jpg"},       {u"/srv/my photos/a.jpg", u"\"/srv/my photos/a.jpg\""},
      {u"/srv/a\tb", u"\"/srv/a\tb\""},               {u"/srv/a,b", u"\"/srv/a,b\""},
      {u"/srv/a;b", u"\"/srv/a;b\""},                 {u"/srv/a[1]", u"\"/srv/a[1]\""},
      {u"/srv/a(1)", u"\"/srv/a(1)\""},               {u"/srv/a=b", u"\"/srv/a=b\""},
      {u"/srv/a\nb", u"\"/srv/a\nb\""},               {u"/srv/a-b_c.ndv", u"/srv/a-b_c.ndv"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteDroppedPath(c.path), c.text);
}

TEST_F(GridDrag, FilesDroppedOnACellAreStoredByItsType) {
  TestScratch scratch;
  // Makes a real file whose content is its own name. The stream is a temporary and closes at the
  // end of the statement, so the content is written before the file is dropped.
  auto file = [&](const std::string& name) {
    std::ofstream(scratch.Path(name)) << name;
    return QString::fromStdString(scratch.Path(name));
  };
  // The capital NDV is deliberate data: a table file is expected to be taken whatever the case of
  // its extension.
  const QString spaced = file("site photo.jpg"), plain = file("memo.txt"), table = file("points.NDV");
  // A name of 244 characters keeps under the usual limit of 255 bytes for one file name. The
  // scratch directory in front brings the whole path over 260, which is asserted before the cases
  // run.
  const QString deep = file(std::string(240, 'd') + ".txt");
  // Reads the file names back out of the package stored in a cell. An empty cell gives an empty
  // list, which is what the cases that must store nothing expect.
  auto names = [&](int field, int record) {
    uint32_t length = 0;
    const void* bytes = Table().GetField(field)->CellPtr(record, &length);
    std::vector<std::u16string> listed;
    if (bytes == nullptr || length == 0) return listed;
    OrvBlobPack package;
    package.Attach(static_cast<uint8_t*>(const_cast<void*>(bytes)), 0, length);
    package.ListFiles(&listed, nullptr);
    return listed;
  };
  const std::u16string s = spaced.toStdU16String(), p = plain.toStdU16String(), t = table.toStdU16String();
  struct Case {
    const char* what;
    int field, row;
    std::vector<QString> paths;
    std::u16string text;               // for the text field
    std::vector<std::u16string> files;  // the package's names, for the others
  } cases[] = {
      {"two files on a text cell: the first quoted", kText, 0, {spaced, plain}, u"\"" + s + u"\" " + p, {}},
      {"a path longer than 260 characters on a text cell: whole", kText, 1, {deep}, deep.toStdU16String(), {}},
      {"two files on a file cell: one package", kFiles, 0, {spaced, plain}, u"", {s, p}},
      {"one table file on an embedded-table cell", kTable, 0, {table}, u"", {t}},
      {"two files on an embedded-table cell: nothing", kTable, 1, {table, plain}, u"", {}},
      {"another file on an embedded-table cell: nothing", kTable, 2, {plain}, u"", {}},
      {"files on a number cell: nothing", kNumber, 3, {plain}, u"40", {}},
  };
  ASSERT_GT(deep.size(), 260);
  // Each case has a cell of its own, so an empty result cannot be hidden by, or mistaken for, what
  // an earlier case stored.
  for (const Case& c : cases) {
    // True even where nothing is stored: over a cell the files are accepted, and only then does
    // the cell's type decide. Over a heading they are not accepted at all, as the last check
    // shows.
    EXPECT_TRUE(DropFilesAt(Data(), Cell(c.row, c.field), c.paths)) << c.what;
    Settle();
    if (c.field == kText || c.field == kNumber)
      EXPECT_EQ(Text(Table(), c.field, c.row + 1), c.text) << c.what;
    else
      EXPECT_EQ(names(c.field, c.row + 1), c.files) << c.what;
  }
  // Files dropped on a heading go nowhere.
  EXPECT_FALSE(DropFilesAt(Columns(), ColumnHeading(kText), {plain}));
}

TEST_F(GridDrag, TheFrozenColumnsDragAndTakeDropsLikeTheOthers) {
  const std::vector<std::u16string> names = FieldNames(Table());
  auto frozenTable = [] {
    auto table = DropTable();
    // With this setting the test finds fields 0 and 2 in the frozen view, and takes fields 3 and 4
    // from the grid's own part.
    table->SetLockField(3);
    return table;
  };
  dialog_->SetTable(frozenTable());
  Settle();
  auto* frozen = grid_->findChild<QTableView*>(QStringLiteral("DbCugFrozen"));
  ASSERT_NE(frozen, nullptr);
  ASSERT_TRUE(frozen->isVisible());
  // The index comes from the grid's model. A view only knows the places of indexes of its own
  // model, so this relies on the frozen view sharing the grid's.
  auto frozenCell = [&](int row, int column) { return frozen->visualRect(grid_->model()->index(row, column)).center(); };
  auto frozenHeading = [&](int column) {
    QHeaderView* h = frozen->horizontalHeader();
    return QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
  };
  // A value dragged between two frozen cells.
  MouseDrag(frozen->viewport(), frozenCell(0, kText), frozen->viewport(), frozenCell(3, kText), Qt::NoModifier);
  EXPECT_EQ(Text(Table(), kText, 4), u"点1");
  // The CMYK colour of one of the grid's cells dropped on a frozen RGB cell.
  MouseDrag(Data(), Cell(1, kCmyk), frozen->viewport(), frozenCell(4, kRgb), Qt::NoModifier);
  EXPECT_EQ(static_cast<uint32_t>(Table().GetCellInt(kRgb, 5, 0)), OrvCmykToRgb(0x00193215u));
  // A field dragged by its frozen heading onto a heading of the grid, and
  // one of the grid's onto a frozen heading: moved in front of the target.
  MouseDrag(frozen->horizontalHeader()->viewport(), frozenHeading(0), Columns(), ColumnHeading(4), Qt::NoModifier);
  // Field 0 leaves the front and goes in before field 4, giving 1, 2, 3, 0, 4, 5.
  EXPECT_EQ(FieldNames(Table()), (std::vector<std::u16string>{names[1], names[2], names[3], names[0], names[4], names[5]}));
  // A fresh table brings back the first field order, which the drag above has changed. The pointer
  // to the frozen view is used again afterwards, so that view has to live on through a change of
  // table.
  dialog_->SetTable(frozenTable());
  Settle();
  MouseDrag(Columns(), ColumnHeading(4), frozen->horizontalHeader()->viewport(), frozenHeading(0), Qt::NoModifier);
  EXPECT_EQ(FieldNames(Table()), (std::vector<std::u16string>{names[4], names[0], names[1], names[2], names[3], names[5]}));
}

}  // namespace

int main(int argc, char** argv) {
  // Created before the application object and therefore destroyed after it.
  ProcessSettings settings;
  ::testing::InitGoogleTest(&argc, argv);
  // Has to exist before any widget is made and lasts until all tests have run. It sees the
  // arguments after GoogleTest has taken out its own.
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
