// The attribute grid: the background of its cells, the cells drawn by type
// (a colour in its inverse, the TextAlign dot, the blue frame of a blank
// required cell), and in-place editing started by a double click, a typed
// digit and F2, an unchanged edit writing nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QMouseEvent>

#include <array>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "survey/gui/db_cug.h"

namespace {

TEST(DbCugCells, BackgroundsFollowTheCurrentRowSelectionFieldColourAndShading) {
  const DbCugColors defaults;
  DbCugColors rowColour;
  rowColour.currentRowCell = 0x00AAFF;
  struct Case {
    const char* what;
    const DbCugColors& colors;
    DbCugCellState cell;
    uint32_t background;
  } cases[] = {
      {"odd record", defaults, {false, false, false, false, 0, 3}, 0xFFFFFF},
      {"even record", defaults, {false, false, false, false, 0, 4}, 0xE6FFDC},
      {"current row, no colour set", defaults, {true, false, false, false, 0, 4}, 0xE6FFDC},
      {"current row, colour set, over selection and field colour", rowColour, {true, false, true, true, 0x123456, 3}, 0x00AAFF},
      {"selected", defaults, {false, false, true, true, 0x123456, 3}, 0xFFFF80},
      {"field colour", defaults, {false, false, false, true, 0x123456, 4}, 0x123456},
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
  EXPECT_EQ(colors.currentColumnCell, -1);
  EXPECT_EQ(colors.rowHeading, 0xC8E6FFu);
  QyResetProfileStore();
}

TEST(DbCugCells, TheTextAlignDotStandsWhereItsValueSays) {
  // Icon from (16, 24) to (100, bottom 60): w 84, mid 24 + (56 - 24) / 2 = 40.
  struct Case {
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

class RecordingOwner : public DbCugOwner {
 public:
  int OnGridNotify(DbCugNotify notify, int wParam, int lParam) override {
    seen.push_back({static_cast<int>(notify), wParam, lParam});
    return notify == DbCugNotify::kWriteEditedText ? writeAnswer : 0;
  }
  bool Saw(DbCugNotify notify) const {
    for (const auto& s : seen)
      if (s[0] == static_cast<int>(notify)) return true;
    return false;
  }
  std::vector<std::array<int, 3>> seen;
  int writeAnswer = 1;
};

class GridOnTable : public ::testing::Test {
 protected:
  void SetUp() override {
    colour = table.AddFieldNamed(kOrvFieldColor, u"色", 0, 0);
    align = table.AddFieldNamed(kOrvFieldTextAlign, u"配置", 0, 0);
    required = table.AddFieldNamed(kOrvFieldString, u"必須", 0, 16);
    count = table.AddFieldNamed(kOrvFieldInteger, u"本数", 0, 0);
    for (int* f : {&colour, &align, &required, &count})
      if (*f < 0) *f = table.GetFieldCount() - 1;
    colour = 0, align = 1, required = 2, count = 3;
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
    return grid->viewport()->grab().toImage();
  }
  QRect Cell(int row, int column) { return grid->visualRect(grid->model()->index(row, column)); }
  void Key(QWidget* to, Qt::Key key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QCoreApplication::processEvents();
  }
  QLineEdit* Editor() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

  OrvDb table;
  int colour = -1, align = -1, required = -1, count = -1;
  RecordingOwner owner;
  std::unique_ptr<DbCug> grid;
};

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
  const int r = a.left() + 3 * a.height() - 18;
  const QRect middle(QPoint(a.left() + 6 + (r - a.left() - 6) / 2 - 2, a.center().y() - 3), QSize(5, 5));
  EXPECT_GT(CountColour(image, middle, qRgb(255, 0, 0)), 4);
  table.SetCellInt(align, 1, 3);
  EXPECT_EQ(CountColour(Shot(), a, qRgb(255, 0, 0)), 0);
  // A blank required cell: the blue frame only with mark-blank on.
  const QRect blank = Cell(0, required);
  EXPECT_EQ(CountColour(Shot(), blank, qRgb(0, 0, 255)), 0);
  grid->SetMarkBlank(true);
  const QImage marked = Shot();
  EXPECT_GT(CountColour(marked, blank, qRgb(0, 0, 255)), 2 * blank.width());
  EXPECT_EQ((marked.pixel(blank.center()) & 0xFFFFFF), 0xFFFFFFu) << "white inside the frame";
  // Rows alternate white and the light green.
  const QRect second = Cell(1, count);
  EXPECT_GT(CountColour(marked, second, qRgb(220, 255, 230)), second.width() * second.height() / 2);
}

TEST_F(GridOnTable, DoubleClickTypedDigitAndF2StartAnEdit) {
  // A double click on the integer cell: typed over, Enter writes it.
  const QPoint at = Cell(0, count).center();
  QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), QPointF(grid->viewport()->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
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
  owner.seen.clear();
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
  EXPECT_EQ(table.GetCellInt(count, 1, 0), 12);
  EXPECT_TRUE(owner.Saw(DbCugNotify::kWriteEditedText));
  EXPECT_FALSE(owner.Saw(DbCugNotify::kCellWritten));
}

}  // namespace
