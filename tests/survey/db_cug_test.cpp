// The attribute grid: the background of its cells, the cells drawn by type
// (a colour in its inverse, the TextAlign dot, the blue frame of a blank
// required cell), and in-place editing started by a double click, a typed
// digit and F2, an unchanged edit writing nothing; the stored code in front
// of a linked field's text, the input method switched per field while it is
// edited, and the heading's double clicks and dragged widths told to the
// owner.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_note_def.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "survey/gui/db_cug.h"

namespace {

// The cases fix the order in which a colour wins: the table's cell colour, the current row's if
// one is set, the selection, the field's colour, and last the shading by odd or even record.
// Values are COLORREFs, red in the low byte: 0xE6FFDC is red 220, green 255, blue 230.
TEST(DbCugCells, BackgroundsFollowTheCurrentRowSelectionFieldColourAndShading) {
  const DbCugColors defaults;
  DbCugColors rowColour;
  rowColour.currentRowCell = 0x00AAFF;
  struct Case {
    const char* what;
    const DbCugColors& colors;
    // In the braces the first flag is the current row, the third the selection and the fourth the
    // presence of a field colour, whose value follows; then come the record number and, if given,
    // the table's cell colour behind its own flag.
    DbCugCellState cell;
    // With the high bits dropped 0x0F00C000 becomes 0x00C000, while 0x10000000 counts as no cell
    // colour at all, so the row's colour shows.
    uint32_t background;
  } cases[] = {
      {"odd record", defaults, {false, false, false, false, 0, 3}, 0xFFFFFF},
      {"even record", defaults, {false, false, false, false, 0, 4}, 0xE6FFDC},
      {"current row, no colour set", defaults, {true, false, false, false, 0, 4}, 0xE6FFDC},
      {"current row, colour set, over selection and field colour", rowColour, {true, false, true, true, 0x123456, 3}, 0x00AAFF},
      {"selected", defaults, {false, false, true, true, 0x123456, 3}, 0xFFFF80},
      {"field colour", defaults, {false, false, false, true, 0x123456, 4}, 0x123456},
      {"the table's cell colour, over the current row", rowColour, {true, false, true, true, 0x123456, 3, true, 0x00C000},
       0x00C000},
      {"the table's cell colour, high bits dropped", defaults, {false, false, false, false, 0, 4, true, 0x0F00C000},
       0x00C000},
      {"a cell colour from 0x10000000 is passed over", rowColour, {true, false, false, false, 0, 4, true, 0x10000000},
       0x00AAFF},
  };
  for (const Case& c : cases) EXPECT_EQ(DbCugCellBackground(c.colors, c.cell), c.background) << c.what;
  EXPECT_EQ(defaults.rowHeading, 0xC8E6FFu);
}

TEST(DbCugCells, ColoursComeFromTheSettings) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  QyWriteProfileColor(u"DbCug", u"CurrentRowCellColor", 0x0000FF);
  const DbCugColors colors = ReadDbCugColors();
  EXPECT_EQ(colors.currentRowCell, 0x0000FF);  // red as a COLORREF
  // Only one key was written; the others keep their defaults, and for the current column that is
  // -1, no colour.
  EXPECT_EQ(colors.currentColumnCell, -1);
  EXPECT_EQ(colors.rowHeading, 0xC8E6FFu);
  // Reset by hand, as this test has no fixture, and before the scratch folder with the file goes.
  QyResetProfileStore();
}

TEST(DbCugCells, TheTextAlignDotStandsWhereItsValueSays) {
  // Icon from (16, 24) to (100, bottom 60): w 84, mid 24 + (56 - 24) / 2 = 40.
  struct Case {
    // The low two bits place the dot across and the next two down, as these cases show: 5 is 1 and
    // 1, the middle both ways; 10 is 2 and 2, right and bottom; 3 and 7 have 3 in the low bits and
    // get no dot. 16 gets a green one at mid width, 2 below the top.
    int value;
    bool dot;
    int x, y;
    bool green;
  } cases[] = {{0, true, 16, 24, false}, {5, true, 58, 40, false}, {16, true, 58, 26, true}, {10, true, 100, 56, false},
               {3, false, 0, 0, false}, {7, false, 0, 0, false}};
  for (const Case& c : cases) {
    int x = 0, y = 0;
    bool green = false;
    EXPECT_EQ(TextAlignDot(c.value, 16, 24, 100, 60, &x, &y, &green), c.dot) << c.value;
    if (!c.dot) continue;
    EXPECT_EQ(x, c.x) << c.value;
    EXPECT_EQ(y, c.y) << c.value;
    EXPECT_EQ(green, c.green) << c.value;
  }
}

// Takes the place of the window that owns the grid: it keeps every notice in the order told, and
// its answer to kWriteEditedText decides whether an edit is written.
class RecordingOwner : public DbCugOwner {
 public:
  int OnGridNotify(DbCugNotify notify, int wParam, int lParam) override {
    seen.push_back({static_cast<int>(notify), wParam, lParam});
    // Asked while the notice is being told, because the state of Ctrl that matters is the one at
    // that moment. Tests that leave grid null skip it.
    if (grid != nullptr && notify == DbCugNotify::kColumnSized) sizedWithCtrl.push_back(grid->CtrlHeld());
    return notify == DbCugNotify::kWriteEditedText ? writeAnswer : 0;
  }
  bool Saw(DbCugNotify notify) const {
    for (const auto& s : seen)
      if (s[0] == static_cast<int>(notify)) return true;
    return false;
  }
  std::vector<std::array<int, 3>> seen;
  int writeAnswer = 1;
  // Whether Ctrl was held for each width told, as the grid says.
  const DbCug* grid = nullptr;
  std::vector<bool> sizedWithCtrl;
};

// A shown grid over a table of three records, in which only record 1 has values and the required
// field is blank throughout. Grid rows count from 0 and records from 1, so row 0 is record 1.
class GridOnTable : public ::testing::Test {
 protected:
  void SetUp() override {
    colour = table.AddFieldNamed(kOrvFieldColor, u"色", 0, 0);
    align = table.AddFieldNamed(kOrvFieldTextAlign, u"配置", 0, 0);
    required = table.AddFieldNamed(kOrvFieldString, u"必須", 0, 16);
    count = table.AddFieldNamed(kOrvFieldInteger, u"本数", 0, 0);
    for (int* f : {&colour, &align, &required, &count})
      if (*f < 0) *f = table.GetFieldCount() - 1;
    // Fields are numbered from 0 in the order they were added, so these fixed numbers hold
    // whatever AddFieldNamed answered.
    colour = 0, align = 1, required = 2, count = 3;
    // This marks the field as required; no frame is drawn for it until the table's own
    // SetMarkBlank is on too.
    table.GetField(required)->MarkWhite = 1;
    table.SetRecordCount(3);
    table.SetCellInt(colour, 1, 0x0000FF);  // red
    table.SetCellInt(align, 1, 5);
    table.SetCellInt(count, 1, 12);
    grid = std::make_unique<DbCug>(&owner);
    grid->resize(700, 300);
    grid->AttachTable(&table);
    for (int c = 0; c < 4; ++c) grid->setColumnWidth(c, 150);
    grid->verticalHeader()->setDefaultSectionSize(30);
    grid->show();
    QCoreApplication::processEvents();
  }
  QImage Shot() {
    grid->viewport()->repaint();
    // The picture is of the viewport, whose coordinates visualRect also uses, so a rectangle from
    // Cell can index its pixels directly.
    return grid->viewport()->grab().toImage();
  }
  QRect Cell(int row, int column) { return grid->visualRect(grid->model()->index(row, column)); }
  void Key(QWidget* to, Qt::Key key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QCoreApplication::processEvents();
  }
  // An open editor is known by its having the focus, so null means that no edit is under way.
  QLineEdit* Editor() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

  OrvDb table;
  int colour = -1, align = -1, required = -1, count = -1;
  RecordingOwner owner;
  // Declared last and so destroyed first: the grid is given pointers to the table and the owner,
  // which have to outlive it.
  std::unique_ptr<DbCug> grid;
};

// Counts exact matches without the alpha byte; blended edge pixels are not counted, and points
// outside the image are skipped.
int CountColour(const QImage& image, const QRect& r, QRgb rgb) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF)) ++n;
  return n;
}

TEST_F(GridOnTable, CellsAreDrawnByTheirType) {
  const QImage image = Shot();
  const QRect red = Cell(0, colour);
  EXPECT_GT(CountColour(image, red, qRgb(255, 0, 0)), red.width() * red.height() / 2) << "the colour fills its cell";
  EXPECT_GT(CountColour(image, red, qRgb(0, 255, 255)), 0) << "its text in the inverse colour";
  // TextAlign 5: a red dot in the middle of the icon; none for 3.
  const QRect a = Cell(0, align);
  // r is the right end of the icon. With a cell 30 high it is left + 72; the middle between left +
  // 6 and r is left + 39, and the 5 by 5 square starts 2 before it.
  const int r = a.left() + 3 * a.height() - 18;
  const QRect middle(QPoint(a.left() + 6 + (r - a.left() - 6) / 2 - 2, a.center().y() - 3), QSize(5, 5));
  EXPECT_GT(CountColour(image, middle, qRgb(255, 0, 0)), 4);
  table.SetCellInt(align, 1, 3);
  EXPECT_EQ(CountColour(Shot(), a, qRgb(255, 0, 0)), 0);
  // A blank required cell: the blue frame only with mark-blank on.
  const QRect blank = Cell(0, required);
  EXPECT_EQ(CountColour(Shot(), blank, qRgb(0, 0, 255)), 0);
  table.SetMarkBlank(1);
  const QImage marked = Shot();
  // Top and bottom lines one pixel thick give at most twice the width, so the count also asks for
  // the sides or a thicker line.
  EXPECT_GT(CountColour(marked, blank, qRgb(0, 0, 255)), 2 * blank.width());
  EXPECT_EQ((marked.pixel(blank.center()) & 0xFFFFFF), 0xFFFFFFu) << "white inside the frame";
  // Rows alternate white and the light green.
  const QRect second = Cell(1, count);
  EXPECT_GT(CountColour(marked, second, qRgb(220, 255, 230)), second.width() * second.height() / 2);
}

TEST_F(GridOnTable, ACellColourOfTheTablePaintsThatCellAlone) {
  // The record comes first here, unlike in SetCellInt, where the field does.
  table.SetCellColor(2, count, 0x00C000);  // record 2, a dark green
  const QImage image = Shot();
  // One neighbour shares the row and the other the column, so a colour spread over either would
  // show.
  const QRect coloured = Cell(1, count), beside = Cell(1, required), other = Cell(0, count);
  EXPECT_GT(CountColour(image, coloured, qRgb(0, 192, 0)), coloured.width() * coloured.height() / 2);
  EXPECT_EQ(CountColour(image, beside, qRgb(0, 192, 0)), 0);
  EXPECT_EQ(CountColour(image, other, qRgb(0, 192, 0)), 0);
  table.ClearCellColor(2, count);
  EXPECT_EQ(CountColour(Shot(), coloured, qRgb(0, 192, 0)), 0);
}

TEST_F(GridOnTable, HeadingsAreMultiLineOnlyUnderTheTablesHeadingLines) {
  table.SetFieldName(count, u"本数\r\n(本)");
  QAbstractItemModel* cells = grid->model();
  struct Case {
    int lines;
    QString text;
    bool wraps;
  } cases[] = {{0, QStringLiteral("本数 (本)"), false}, {2, QStringLiteral("本数\r\n(本)"), true}};
  for (const Case& c : cases) {
    // The table is not attached again after this, so the model has to read the heading lines
    // whenever a heading is asked for.
    table.SetHeadingLines(c.lines);
    EXPECT_EQ(cells->headerData(count, Qt::Horizontal, Qt::DisplayRole).toString(), c.text) << c.lines;
    const int flags = cells->headerData(count, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
    EXPECT_EQ((flags & Qt::TextWordWrap) != 0, c.wraps) << c.lines;
    EXPECT_EQ((flags & Qt::TextSingleLine) != 0, !c.wraps) << c.lines;
  }
}

// A circle-display value: red outline, green fill, the radius in metres.
std::vector<uint8_t> CircleValue(double radius) {
  // The value begins with its own length. What is not set here stays zero, the brush pattern among
  // it.
  std::vector<uint8_t> v(1528, 0);
  auto u32 = [&](size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); };
  u32(0, 1528);
  u32(4 + 540, 0x0000FF);  // pen colour, red
  const float width = 0.3f;
  std::memcpy(v.data() + 4 + 544, &width, 4);
  u32(788 + 532, 0x00FF00);  // brush colour, green, pattern 0 solid
  // Copied bytewise, since offset 1500 is not a multiple of 8 and a double might not be stored
  // there directly.
  std::memcpy(v.data() + 1500, &radius, 8);
  return v;
}

TEST_F(GridOnTable, ACircleCellShowsItsCircleAndRadiusAndANoteCellItsNamedFieldInGreen) {
  const auto add = [&](int type, const char16_t* name, int size) {
    table.AddFieldNamed(type, name, 0, size);
    return table.GetFieldCount() - 1;
  };
  const int circle = add(kOrvFieldCircle, u"円", 0);
  const int note = add(kOrvFieldTextAttribB, u"注記", 0);
  const int named = add(kOrvFieldString, u"名称", 16);
  const std::vector<uint8_t> value = CircleValue(12.5);
  table.SetCellRaw(circle, 1, value.data(), 0);
  table.SetCellParsed(named, 1, u"北門", 0);
  table.GetField(note)->noteDef = std::make_unique<OrvNoteDef>();
  // The note cell is given no text of its own; its definition names the field to show, here number
  // 6.
  table.GetField(note)->noteDef->Index[kOrvNoteText] = named;
  // Attached again so that the grid has columns for the three fields added since SetUp.
  grid->AttachTable(&table);
  grid->resize(1200, 300);
  for (int c = 0; c < grid->model()->columnCount(); ++c) grid->setColumnWidth(c, 150);
  const QImage image = Shot();
  const QRect round = Cell(0, circle), plain = Cell(1, circle);
  // Green inside, a red rim, at the cell's left; a record without a value
  // shows neither.
  const int d = std::min(round.width() - 6, round.height() - 4);
  // A disc of diameter d covers about 0.79 of its square, so a third leaves ample room for the rim
  // and blended pixels.
  EXPECT_GT(CountColour(image, QRect(round.left() + 3, round.top(), d, round.height()), qRgb(0, 255, 0)), d * d / 3);
  EXPECT_GT(CountColour(image, QRect(round.left() + 3, round.top(), d, round.height()), qRgb(255, 0, 0)), d);
  EXPECT_EQ(CountColour(image, round.adjusted(3 + d, 0, 0, 0), qRgb(0, 255, 0)), 0);
  EXPECT_EQ(CountColour(image, plain, qRgb(0, 255, 0)), 0);
  // The radius follows in black text.
  EXPECT_GT(CountColour(image, round.adjusted(3 * d / 2 + 3, 0, 0, 0), qRgb(0, 0, 0)), 10);
  // The note cell: dark green text of the named field.
  const QRect noted = Cell(0, note);
  const auto darkGreen = [&](const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QRgb p = image.pixel(x, y);
        // A band of greens instead of one exact value, because the strokes of the text are blended
        // with the background; black text and white ground stay outside it.
        if (qGreen(p) >= 80 && qGreen(p) <= 140 && qRed(p) < 40 && qBlue(p) < 40) ++n;
      }
    return n;
  };
  EXPECT_GT(darkGreen(noted), 10);
  EXPECT_EQ(darkGreen(Cell(1, note)), 0);
  EXPECT_EQ(darkGreen(Cell(0, named)), 0) << "the field itself in black";
}

TEST_F(GridOnTable, OutsideEveryCellTheGridIsWhite) {
  const QImage image = Shot();
  const QRect last = Cell(2, count);
  const QPoint below(last.center().x(), last.bottom() + 20);
  ASSERT_LT(below.y(), image.height());
  EXPECT_EQ(image.pixel(below) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(GridOnTable, DoubleClickTypedDigitAndF2StartAnEdit) {
  // A double click on the integer cell: typed over, Enter writes it.
  const QPoint at = Cell(0, count).center();
  QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), QPointF(grid->viewport()->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // The view takes its mouse events through the viewport, so the click is sent there, in its
  // coordinates.
  QApplication::sendEvent(grid->viewport(), &twice);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->text(), QStringLiteral("12"));
  Editor()->setText(QStringLiteral("15"));
  Key(Editor(), Qt::Key_Return);
  EXPECT_EQ(table.GetCellInt(count, 1, 0), 15);
  QCoreApplication::processEvents();
  EXPECT_TRUE(owner.Saw(DbCugNotify::kCellWritten));
  EXPECT_EQ(grid->EditText(), u"15");

  // A typed digit on the current cell starts the edit with it.
  grid->setCurrentIndex(grid->model()->index(1, count));
  grid->setFocus();
  Key(grid.get(), Qt::Key_7, QStringLiteral("7"));
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->text(), QStringLiteral("7"));
  Key(Editor(), Qt::Key_Return);
  EXPECT_EQ(table.GetCellInt(count, 2, 0), 7);

  // F2, and an edit that changes nothing writes nothing.
  QCoreApplication::processEvents();
  // Notices left from the two edits above would hide what this one must not tell.
  owner.seen.clear();
  // The cell would read 15 even if it were written again, so the change count is compared instead.
  const uint32_t changes = table.GetChangeCount();
  grid->setCurrentIndex(grid->model()->index(0, count));
  grid->setFocus();
  Key(grid.get(), Qt::Key_F2);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->text(), QStringLiteral("15"));
  Key(Editor(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(table.GetChangeCount(), changes);
  EXPECT_FALSE(owner.Saw(DbCugNotify::kWriteEditedText));
  EXPECT_FALSE(owner.Saw(DbCugNotify::kCellWritten));
}

TEST_F(GridOnTable, TheOwnerMayRefuseTheWrite) {
  owner.writeAnswer = 0;
  grid->setCurrentIndex(grid->model()->index(0, count));
  grid->setFocus();
  Key(grid.get(), Qt::Key_9, QStringLiteral("9"));
  ASSERT_NE(Editor(), nullptr);
  Key(Editor(), Qt::Key_Return);
  // The owner is asked first; after its 0 the cell keeps 12 and no kCellWritten follows.
  EXPECT_EQ(table.GetCellInt(count, 1, 0), 12);
  EXPECT_TRUE(owner.Saw(DbCugNotify::kWriteEditedText));
  EXPECT_FALSE(owner.Saw(DbCugNotify::kCellWritten));
}

// The cells of a table linked to a database, read from it at every open,
// are shown but not edited: neither a typed digit nor a double click
// writes them.
TEST_F(GridOnTable, ATableLinkedToADatabaseIsNotEdited) {
  OrvAdoLink link;
  link.Mode = 1;
  link.Connect = u"Driver=SQLite3;Database=/data/points.sqlite;";
  link.TableName = u"points";
  table.SetAdoLink(link, 1, 1);
  grid->setCurrentIndex(grid->model()->index(0, count));
  grid->setFocus();
  Key(grid.get(), Qt::Key_9, QStringLiteral("9"));
  // An editor may or may not open here; the test only demands that Enter in it writes nothing.
  if (QLineEdit* editor = Editor()) Key(editor, Qt::Key_Return);
  const QPoint at = Cell(0, count).center();
  QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), QPointF(grid->viewport()->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(grid->viewport(), &twice);
  if (QLineEdit* editor = Editor()) {
    editor->setText(QStringLiteral("15"));
    Key(editor, Qt::Key_Return);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(table.GetCellInt(count, 1, 0), 12);
  EXPECT_FALSE(owner.Saw(DbCugNotify::kCellWritten));
  // The program's own way of writing is refused as well, with the answer 0.
  EXPECT_EQ(grid->SetCellTextAndNotify(count, 1, u"15"), 0);
  EXPECT_EQ(table.GetCellInt(count, 1, 0), 12);
}

// Sends a mouse event of the kind to the widget at the point, as the window
// system gives it.
void Mouse(QWidget* to, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           Qt::MouseButtons held = Qt::LeftButton) {
  // A move has no button of its own, only those held; a press, release or double click names the
  // left one.
  QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    held, modifiers);
  QApplication::sendEvent(to, &event);
}

TEST(DbCugLinkedFields, ALinkedFieldThatShowsItsCodePutsTheCodeInFront) {
  // The linked table: codes and their names.
  OrvDb names;
  // The linked field below finds this table by its title, which has to match DbName.
  names.SetTitle(u"GridCodeNames");
  names.AddFieldNamed(kOrvFieldString, u"code", 0, 16);
  names.AddFieldNamed(kOrvFieldString, u"label", 0, 16);
  names.AppendRecords(2, -99);
  names.SetCellParsed(0, 1, u"A3", 0);
  names.SetCellParsed(1, 1, u"北口", 0);
  names.SetCellParsed(0, 2, u"A4", 0);
  names.SetCellParsed(1, 2, u"南口", 0);

  OrvDb table;
  auto* linked = new OrvDbField(kOrvFieldString);
  // The copied lengths include the closing null: 2 for one character, 14 for the thirteen of the
  // table's name.
  std::char_traits<char16_t>::copy(linked->Name, u"門", 2);
  linked->DbLinkStatus = 1;
  linked->DbLinkMode = 0;
  std::char_traits<char16_t>::copy(linked->DbName, u"GridCodeNames", 14);
  std::char_traits<char16_t>::copy(linked->KeyField, u"code", 5);
  std::char_traits<char16_t>::copy(linked->MapField, u"label", 6);
  table.AttachField(linked);
  table.AddFieldNamed(kOrvFieldString, u"備考", 0, 16);
  table.AppendRecords(3, -99);
  table.SetCellParsed(0, 1, u"A3", 0);
  table.SetCellParsed(0, 2, u"Z9", 0);  // no such code: the code is the text
  table.SetCellParsed(1, 1, u"[x]", 0);
  ASSERT_NE(table.GetFieldLinkMode(0), 0) << "the field has no link block";

  RecordingOwner owner;
  DbCug grid(&owner);
  grid.AttachTable(&table);
  // The texts come from the model and not from a picture. The row counts from 0, so row 1 is the
  // record with code Z9 and row 2 the one left empty.
  auto shown = [&](int row, int column) { return grid.model()->index(row, column).data(Qt::DisplayRole).toString(); };
  struct Case {
    const char* what;
    int field, row;
    bool showCode;
    QString text;
  } cases[] = {
      {"linked, code not shown", 0, 0, false, QStringLiteral("北口")},
      {"linked, code shown", 0, 0, true, QStringLiteral("[A3] 北口")},
      {"linked, no match: the code twice", 0, 1, true, QStringLiteral("[Z9] Z9")},
      {"linked, empty code: the text alone", 0, 2, true, QString()},
      {"no link block: never a code", 1, 0, true, QStringLiteral("[x]")},
      {"no link block, empty", 1, 1, true, QString()},
  };
  for (const Case& c : cases) {
    table.GetField(c.field)->GridOpt1 = c.showCode ? 1 : 0;
    EXPECT_EQ(shown(c.row, c.field), c.text) << c.what;
  }
}

// Whether the input method is open for the object that has the focus, as
// the platform's input context asks it.
bool InputMethodOpen() {
  QObject* focus = QGuiApplication::focusObject();
  if (focus == nullptr) return false;
  QInputMethodQueryEvent query(Qt::ImEnabled);
  QCoreApplication::sendEvent(focus, &query);
  return query.value(Qt::ImEnabled).toBool();
}

TEST_F(GridOnTable, TheInputMethodIsSwitchedAsTheFieldAsksWhileItIsEdited) {
  const int words = table.AddFieldNamed(kOrvFieldString, u"読み", 0, 16) < 0 ? -1 : table.GetFieldCount() - 1;
  ASSERT_EQ(words, 4);
  grid->AttachTable(&table);
  grid->setFocus();
  QCoreApplication::processEvents();
  const bool before = InputMethodOpen();
  struct Case {
    int mode;
    bool open;
    // Both ways of ending are used, as the state has to come back after a cancelled edit as well
    // as a finished one. Mode 1 closes the input method, 2 opens it, and 0 leaves the editor's own
    // state, which is open.
    Qt::Key end;
  } cases[] = {{1, false, Qt::Key_Escape}, {1, false, Qt::Key_Return}, {2, true, Qt::Key_Escape}, {0, true, Qt::Key_Return}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    table.GetField(words)->GridOpt2 = static_cast<uint8_t>(c.mode);
    grid->setCurrentIndex(grid->model()->index(0, words));
    grid->setFocus();
    Key(grid.get(), Qt::Key_F2);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(InputMethodOpen(), c.open);
    EXPECT_EQ(Editor()->testAttribute(Qt::WA_InputMethodEnabled), c.open);
    EXPECT_EQ((Editor()->inputMethodHints() & Qt::ImhLatinOnly) != 0, c.mode == 1);
    // A QPointer turns null when its object is deleted, so the editor is looked at afterwards only
    // if it still exists.
    QPointer<QLineEdit> editor = Editor();
    Key(Editor(), c.end);
    // Finished or cancelled, the state before the edit is back.
    if (editor) {
      EXPECT_TRUE(editor->testAttribute(Qt::WA_InputMethodEnabled));
      EXPECT_EQ(editor->inputMethodHints() & Qt::ImhLatinOnly, 0);
    }
    EXPECT_EQ(QApplication::focusWidget(), grid.get());
    EXPECT_EQ(InputMethodOpen(), before);
  }
}

TEST_F(GridOnTable, DoubleClicksOnTheHeadingsAreToldWithTheirColumn) {
  QHeaderView* top = grid->horizontalHeader();
  const QPoint second(top->sectionViewportPosition(1) + top->sectionSize(1) / 2, top->height() / 2);
  // A real double click arrives as press, release, double click, release, so the whole order is
  // sent.
  Mouse(top->viewport(), QEvent::MouseButtonPress, second);
  Mouse(top->viewport(), QEvent::MouseButtonRelease, second, Qt::NoModifier, Qt::NoButton);
  Mouse(top->viewport(), QEvent::MouseButtonDblClick, second);
  Mouse(top->viewport(), QEvent::MouseButtonRelease, second, Qt::NoModifier, Qt::NoButton);
  // The button in the corner between the two headings, where a double click is told with column
  // -1.
  QAbstractButton* corner = grid->findChild<QAbstractButton*>();
  ASSERT_NE(corner, nullptr);
  Mouse(corner, QEvent::MouseButtonDblClick, corner->rect().center());
  QCoreApplication::processEvents();
  std::vector<std::array<int, 3>> told;
  for (const auto& s : owner.seen)
    if (s[0] == static_cast<int>(DbCugNotify::kHeadingDoubleClick)) told.push_back(s);
  // Each entry is the notice's number, the column and -1. There is one for each double click, so
  // the single press before told nothing of this kind.
  EXPECT_EQ(told, (std::vector<std::array<int, 3>>{{30, 1, -1}, {30, -1, -1}}));
}

// The drag filter watches the data area and the headings, which the grid's
// QTableView part destroys last; it answers their events through the grid,
// so it goes before them, while the grid is still whole (closing a record
// dialog once called the grid from it after its QTableView part was gone).
TEST_F(GridOnTable, TheDragFilterGoesBeforeTheAreasItWatches) {
  std::vector<std::string> gone;
  QObject* filter = nullptr;
  // The filter has no class name of its own in Qt's meta-object, so it is found as a child that is
  // no widget and calls itself QObject.
  for (QObject* child : grid->children())
    if (!child->isWidgetType() && std::string(child->metaObject()->className()) == "QObject") filter = child;
  ASSERT_NE(nullptr, filter);
  // The signal is sent while each object is going, so the list records the order. The list belongs
  // to the test and is still there during reset().
  QObject::connect(filter, &QObject::destroyed, [&] { gone.push_back("filter"); });
  QObject::connect(grid->viewport(), &QObject::destroyed, [&] { gone.push_back("data area"); });
  QObject::connect(grid->horizontalHeader(), &QObject::destroyed, [&] { gone.push_back("heading"); });
  grid.reset();
  ASSERT_EQ(3u, gone.size());
  // Only the first place is fixed; the order of the other two is left open.
  EXPECT_EQ("filter", gone.front());
}

TEST_F(GridOnTable, AWidthDraggedOnTheHeadingIsToldOnceWhenLetGo) {
  QHeaderView* top = grid->horizontalHeader();
  owner.grid = grid.get();
  struct Case {
    int column, width;
    Qt::KeyboardModifiers keys;
  } cases[] = {{1, 3, Qt::NoModifier}, {2, 2, Qt::ControlModifier}, {0, 40, Qt::NoModifier}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    owner.seen.clear();
    owner.sizedWithCtrl.clear();
    const int y = top->height() / 2;
    // The last pixel of the column, where the heading takes hold of the edge between columns.
    const int edge = top->sectionViewportPosition(c.column) + top->sectionSize(c.column) - 1;
    Mouse(top->viewport(), QEvent::MouseButtonPress, QPoint(edge, y), c.keys);
    // The drag goes left in three parts by 150 less the wanted width: for width 3 that is 147, in
    // moves to 49, 98 and 147.
    for (int step = 1; step <= 3; ++step)
      Mouse(top->viewport(), QEvent::MouseMove,
            QPoint(edge - step * (150 - c.width) / 3, y), c.keys);
    Mouse(top->viewport(), QEvent::MouseButtonRelease, QPoint(edge - (150 - c.width), y), c.keys, Qt::NoButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->columnWidth(c.column), c.width);
    std::vector<std::array<int, 3>> told;
    for (const auto& s : owner.seen)
      if (s[0] == static_cast<int>(DbCugNotify::kColumnSized)) told.push_back(s);
    // Three moves, but a single notice, which carries the final width.
    EXPECT_EQ(told, (std::vector<std::array<int, 3>>{{1, c.column, c.width}}));
    EXPECT_EQ(owner.sizedWithCtrl, std::vector<bool>{c.keys == Qt::ControlModifier});
    // The next case works out its drag from a width of 150.
    grid->setColumnWidth(c.column, 150);
  }
  // Widths the program sets are not the user's.
  owner.seen.clear();
  grid->setColumnWidth(3, 90);
  QCoreApplication::processEvents();
  EXPECT_FALSE(owner.Saw(DbCugNotify::kColumnSized));
}

}  // namespace
