#include "survey/gui/db_list_box_widget.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "support/records_fixture.h"
#include "survey/db_list_box.h"

namespace {

using records_fixture::FieldsRig;

QRgb Rgb(uint32_t ref) { return qRgb(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

struct Drawn : FieldsRig {
  DBListBoxWidget widget{Pane().GetFieldList(), nullptr};
  QImage image;
  Drawn() {
    widget.resize(400, 400);
    Draw();
  }
  void Draw() {
    image = QImage(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    widget.render(&image);
  }
  // The top of the row showing the code.
  int TopOf(int code) {
    int top = 0;
    for (int row = 0; row < List().GetCount() && List().GetRowCode(row) != code; ++row) top += List().GetRowHeight(row);
    return top;
  }
  // The first column right of the label box (slot 4), above the label's text.
  int ValueLeft(int code) {
    const int y = TopOf(code) + 2;
    int x = 1;
    while (x < image.width() && image.pixel(x, y) != Rgb(List().GetColor(4))) ++x;
    while (x < image.width() && image.pixel(x, y) == Rgb(List().GetColor(4))) ++x;
    return x;
  }
};

TEST(DBListBoxWidget, RowsShowTheirBackgroundsLabelBoxesAndSwatches) {
  Drawn d;
  EXPECT_EQ(d.image.pixel(200, d.TopOf(100) + 2), Rgb(RGB(144, 238, 144)));  // single-choice header
  EXPECT_EQ(d.image.pixel(200, d.TopOf(300) + 2), Rgb(RGB(255, 165, 0)));    // one-member group
  EXPECT_EQ(d.image.pixel(200, d.TopOf(400) + 2), Rgb(RGB(239, 133, 133)));  // reference header
  // A member row: the label box at its left, the row background beyond.
  const int countTop = d.TopOf(102);
  EXPECT_EQ(d.image.pixel(3, countTop + 3), Rgb(RGB(217, 236, 198)));
  const int valueLeft = d.ValueLeft(102);
  EXPECT_GE(valueLeft, 400 * 25 / 100);  // at least the label width setting
  EXPECT_EQ(d.image.pixel(valueLeft + 10, countTop + 3), Rgb(RGB(255, 255, 255)));
  // The colour member's swatch fills its value area less 4 pixels.
  const int colourTop = d.TopOf(301);
  EXPECT_EQ(d.image.pixel(d.ValueLeft(301) + 10, colourTop + 10), Rgb(RGB(1, 2, 3)));
  // The input field's value box.
  EXPECT_EQ(d.image.pixel(d.ValueLeft(200) + 10, d.TopOf(200) + 3), Rgb(RGB(245, 245, 224)));
  // Below the rows: the list background.
  EXPECT_EQ(d.image.pixel(200, 395), Rgb(RGB(220, 220, 200)));
}

TEST(DBListBoxWidget, ACheckedBooleanFillsItsValueAreaAndTheCheckIsDrawn) {
  Drawn d;
  const int top = d.TopOf(101), height = d.List().GetRowHeight(d.RowOf(101));
  const int left = d.ValueLeft(101);
  EXPECT_EQ(d.image.pixel(left + 8, top + 6), Rgb(RGB(0, 200, 255)));
  // The field's mark stands in the right half (the companion has the left one).
  int marked = 0;
  for (int x = left + (380 - left) / 2; x < 380; ++x)
    for (int y = top; y < top + height; ++y)
      if (qGreen(d.image.pixel(x, y)) < 180 && qBlue(d.image.pixel(x, y)) < 120) ++marked;
  EXPECT_GT(marked, 20);
  d.survey.table->SetCellInt(d.road, -3, 0);
  d.Draw();
  EXPECT_NE(d.image.pixel(left + 8, top + height * 3 / 4), Rgb(RGB(0, 200, 255)));
}

TEST(DBListBoxWidget, ClosingAGroupHidesItsMembersAndTheTooltipsFollowTheDrawing) {
  Drawn d;
  EXPECT_EQ(d.List().GetRowTooltip(d.RowOf(102)).substr(0, 6), u"count ");
  d.Pane().GetFieldGroups()[0].closed = 1;
  d.Draw();
  // The input field header now follows the group header directly.
  EXPECT_EQ(d.TopOf(200), d.List().GetRowHeight(0));
  EXPECT_EQ(d.image.pixel(3, d.TopOf(200) + 3), Rgb(RGB(217, 236, 198)));
}

TEST(DBListBoxWidget, TheStickyHeaderShowsTheGroupOfTheTopmostRow) {
  Drawn d;
  d.List().SetStickyHeader(1);
  d.widget.resize(400, 60);
  d.List().SetTopIndex(d.RowOf(102));
  d.Draw();
  EXPECT_EQ(d.image.pixel(200, 2), Rgb(RGB(144, 238, 144)));
  d.List().SetStickyHeader(0);
  d.Draw();
  EXPECT_EQ(d.image.pixel(3, 3), Rgb(RGB(217, 236, 198)));
}

TEST(DBListBoxWidget, ATapSelectsTheRowAndReportsIt) {
  Drawn d;
  int reported = -1;
  d.widget.SetSelChangeHandler([&] { reported = d.List().GetCurSel(); });
  const QPointF at(50, d.TopOf(200) + 5);
  QMouseEvent press(QEvent::MouseButtonPress, at, d.widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&d.widget, &press);
  EXPECT_EQ(reported, d.RowOf(200));
}

}  // namespace
