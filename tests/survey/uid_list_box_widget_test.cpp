/*
 * Draws the list box widget into an image and sends it made-up mouse and key events, then checks
 * pixels, the pane's current row and the list's top index. Each test adds records to a rig, binds
 * them, and puts a widget over the pane's list. The list holds the selection and scroll position,
 * and a selection handler carries a change made in the widget on to the pane. The widget works on
 * a bare pointer to the list, so it is declared after the rig and destroyed before it.
 */
#include "survey/gui/uid_list_box_widget.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "support/records_fixture.h"
#include "survey/uid_list_box.h"

namespace {

using records_fixture::RecordsRig;

QImage Draw(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_RGB32);
  // A pixel left unpainted stays magenta, which matches no expected colour and does not count as
  // green.
  image.fill(Qt::magenta);
  widget.render(&image);
  return image;
}

// A colour reference keeps red in its low byte, while QRgb keeps blue there: RGB(10, 200, 30) is
// 0x1EC80A and becomes qRgb(10, 200, 30).
QRgb Rgb(uint32_t ref) { return qRgb(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

// The first and last columns of the row band (y from top to top + height)
// holding a pixel of green text (green well above red and blue).
std::pair<int, int> GreenColumns(const QImage& image, int top, int height) {
  // Both stay -1 if the band has no green, so callers check first before using the pair. One green
  // pixel settles a column.
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x) {
    for (int y = top; y < top + height; ++y) {
      const QRgb p = image.pixel(x, y);
      if (!(qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40)) continue;
      if (first < 0) first = x;
      last = x;
      break;
    }
  }
  return {first, last};
}

// Records are added before Bind(), and the tests rely on the last one being selected afterwards.
struct StatusRows : RecordsRig {
  StatusRows() {
    survey.AddRecord(u"not surveyed", 0);
    survey.AddRecord(u"surveyed", 1);
    survey.AddRecord(u"incomplete", 2);
    survey.AddRecord(u"current", 0);
    Bind();
  }
};

TEST(UIDListBoxWidget, RowsAreFilledInTheirStatusColoursAndTheSelectedRowStandsOut) {
  StatusRows r;
  UIDListBox& list = *r.Pane().GetRecordList();
  UIDListBoxWidget widget(&list, nullptr);
  widget.resize(220, 200);
  const QImage image = Draw(widget);
  const int h = list.GetItemHeight();
  // Three pixels in from the left edge is clear of the centred text, so only the row's fill is
  // sampled.
  EXPECT_EQ(image.pixel(3, 3), Rgb(RGB(255, 255, 255)));
  EXPECT_EQ(image.pixel(3, h + 3), Rgb(RGB(252, 252, 220)));
  EXPECT_EQ(image.pixel(3, 2 * h + 3), Rgb(RGB(222, 222, 200)));
  EXPECT_EQ(image.pixel(3, 3 * h + 3), Rgb(RGB(222, 222, 255)));  // the current row
  EXPECT_EQ(image.pixel(3, 4 * h + 3), Rgb(RGB(200, 200, 220)));  // below the rows
  // The surveyed record's text in its green, centred in the row.
  const auto [first, last] = GreenColumns(image, h, h);
  ASSERT_GE(first, 0);
  const int rowWidth = widget.childrenRect().left();  // the scroll bar stands right of the rows
  EXPECT_NEAR((first + last) / 2.0, rowWidth / 2.0, 4);
}

TEST(UIDListBoxWidget, BackgroundFieldColoursUnselectedRowsWhateverTheirStatus) {
  RecordsRig r;
  const int field = r.survey.AddField(kOrvFieldInteger, u"UID@BkColor");
  const int a = r.survey.AddRecord(u"a", 1);
  r.survey.AddRecord(u"b", 2);
  r.survey.table->SetCellInt(field, a, static_cast<int32_t>(RGB(10, 200, 30)));
  r.survey.table->SetCellInt(field, 2, static_cast<int32_t>(RGB(10, 200, 30)));
  UIDListBox& list = *r.Bind().GetRecordList();
  UIDListBoxWidget widget(&list, nullptr);
  widget.resize(200, 100);
  const QImage image = Draw(widget);
  EXPECT_EQ(image.pixel(3, 3), Rgb(RGB(10, 200, 30)));
  // Both records carry the field colour, so this shows that selection wins over it.
  EXPECT_EQ(image.pixel(3, list.GetItemHeight() + 3), Rgb(RGB(222, 222, 255)));  // selected
}

TEST(UIDListBoxWidget, ATextWiderThanTheRowIsShrunkToFitIt) {
  RecordsRig r;
  r.survey.AddRecord(u"1", 1);
  r.survey.AddRecord(u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 1);
  // This record takes the selection, which leaves the wide row in its green status text for
  // GreenColumns to measure.
  r.survey.AddRecord(u"3", 0);
  UIDListBox& list = *r.Bind().GetRecordList();
  UIDListBoxWidget widget(&list, nullptr);
  widget.resize(200, 120);
  const QImage image = Draw(widget);
  const int h = list.GetItemHeight();
  const int rowWidth = widget.childrenRect().left();
  const auto [first, last] = GreenColumns(image, h, h);
  ASSERT_GE(first, 0);
  // Text that was cut off instead of shrunk would run into the edge columns.
  EXPECT_GT(first, 0);
  EXPECT_LT(last, rowWidth - 1);
  // About 90 % of the row is covered by the shrunk text.
  EXPECT_GT(last - first, rowWidth * 7 / 10);
}

TEST(UIDListBoxWidget, ATapSelectsTheRowAndRunsThePanesSelectionHandler) {
  StatusRows r;
  auto& pane = r.Pane();
  UIDListBox& list = *pane.GetRecordList();
  UIDListBoxWidget widget(&list, nullptr);
  widget.resize(200, 200);
  widget.SetSelChangeHandler([&pane] { pane.OnRecordListSelChange(); });
  // Five pixels into the second row, so the hit is row 1.
  const QPointF at(20, list.GetItemHeight() + 5);
  QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
  EXPECT_EQ(pane.GetCurrentRow(), 1);
  EXPECT_EQ(pane.GetCurrentUid(), u"surveyed");
  // Rows 0 to 3 end at four item heights; one pixel further is no row.
  EXPECT_EQ(widget.RowAt(4 * list.GetItemHeight() + 1), -1);
}


TEST(UIDListBoxWidget, KeysWalkTheRowsLikeAListBoxAndScrollThemIntoView) {
  RecordsRig r;
  // The letters wrap after 26, so the names from i = 27 on repeat earlier ones and only the row
  // number tells such records apart.
  for (int i = 1; i <= 30; ++i) r.survey.AddRecord(u"P" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)), 0);
  auto& pane = r.Bind();
  UIDListBox& list = *pane.GetRecordList();
  UIDListBoxWidget widget(&list, nullptr);
  const int perPage = 5;
  widget.resize(200, perPage * list.GetItemHeight());
  int changes = 0;
  widget.SetSelChangeHandler([&] {
    ++changes;
    pane.OnRecordListSelChange();
  });
  auto press = [&](Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
    return pane.GetCurrentRow();
  };
  const int start = list.GetCurSel();
  // Up on row 0 and Down on row 29 stay put. The page keys move by perPage: 1 to 6, and 29 to 24.
  const struct {
    Qt::Key key;
    int row;  // the current row afterwards
  } steps[] = {
      {Qt::Key_Home, 0}, {Qt::Key_Up, 0},          {Qt::Key_Down, 1},      {Qt::Key_Down, 2},
      {Qt::Key_Up, 1},   {Qt::Key_PageDown, 1 + perPage}, {Qt::Key_End, 29}, {Qt::Key_Down, 29},
      {Qt::Key_PageUp, 29 - perPage},
  };
  // Starting from the real selection keeps the count right whether or not Home moves the row.
  int expectedChanges = 0, previous = start;
  for (const auto& step : steps) {
    EXPECT_EQ(press(step.key), step.row) << step.key;
    if (step.row != previous) ++expectedChanges;
    previous = step.row;
    // The current row is always in view.
    EXPECT_LE(list.GetTopIndex(), step.row);
    EXPECT_LT(step.row, list.GetTopIndex() + perPage);
  }
  // Keys that leave the row where it is run no selection handler.
  EXPECT_EQ(changes, expectedChanges);
}


TEST(UIDListBoxWidget, ARowSelectedOutOfViewIsScrolledIntoIt) {
  RecordsRig r;
  for (int i = 1; i <= 30; ++i) r.survey.AddRecord(u"R", 0);
  UIDListBox& list = *r.Bind().GetRecordList();
  // Sets a known scroll position before the widget exists, since the expected tops below build on
  // it.
  list.SetTopIndex(0);
  {
    UIDListBoxWidget widget(&list, nullptr);
    widget.resize(200, 5 * list.GetItemHeight());
    // Five rows fit, and the list scrolls no further than needed. Row 20 comes in at the bottom
    // (20 - 4 = 16), 18 is already within 16 to 20, 3 comes in at the top, and 29 gives 25.
    const struct {
      int row, top;
    } steps[] = {{2, 0}, {20, 16}, {18, 16}, {3, 3}, {29, 25}};
    for (const auto& step : steps) {
      list.SetCurSel(step.row);
      EXPECT_EQ(list.GetTopIndex(), step.top) << step.row;
    }
  }
  // Without its window the list does not know what is in view.
  list.SetCurSel(0);
  EXPECT_EQ(list.GetTopIndex(), 25);
}

}  // namespace
