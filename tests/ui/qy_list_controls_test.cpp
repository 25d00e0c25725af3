// The list and combo controls: tooltips of items too long for a 100-pixel
// list (also in a sorted and in a reset list), a check list, paths shortened
// in their middle keeping the file name, files dropped on a path list with a
// parent that lets the default follow or answers 1, and the combo's
// dropped-list rows and width.
#include "ui/gui/qy_list_controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QToolTip>

#include "../support/drop_files.h"
#include "platform/gui/plat_controls.h"

namespace {

// A text whose width with "VVV" is about `pixels` in the list's font.
QString TextOfWidth(const QWidget& widget, int pixels) {
  QString text;
  while (widget.fontMetrics().horizontalAdvance(text + QStringLiteral("VVV")) < pixels) text += QLatin1Char('x');
  return text;
}

struct HundredPixelList {
  QyListBox list;
  HundredPixelList() {
    list.resize(100 + 2 * list.frameWidth(), 120);
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.show();
  }
};

TEST(QyListBox, ItemsTooLongForTheListShowTheirTextAsTooltip) {
  HundredPixelList h;
  ASSERT_EQ(h.list.viewport()->width(), 100);
  const QString longText = TextOfWidth(h.list, 120), shortText = QStringLiteral("ab");
  struct Case { QString text; bool tip; };
  const Case cases[] = {{longText, true}, {shortText, false}};
  for (const Case& c : cases) {
    const int index = h.list.AddString(c.text);
    EXPECT_EQ(h.list.GetItemToolTip(index), c.tip ? c.text : QString()) << c.text.toStdString();
  }
  // A tooltip event over the long item shows its text.
  const QRect first = h.list.visualItemRect(h.list.item(0));
  QHelpEvent help(QEvent::ToolTip, first.center(), h.list.viewport()->mapToGlobal(first.center()));
  QApplication::sendEvent(h.list.viewport(), &help);
  EXPECT_EQ(QToolTip::text(), longText);
  QToolTip::hideText();
  // The kit's own tooltip of an item comes first.
  h.list.item(1)->setToolTip(QStringLiteral("own"));
  EXPECT_EQ(h.list.GetItemToolTip(1), QStringLiteral("own"));
}

TEST(QyListBox, SortedAndResetListsMeasureTheItemsTheyHold) {
  HundredPixelList h;
  h.list.setSortingEnabled(true);
  const QString longText = QStringLiteral("z") + TextOfWidth(h.list, 120);
  h.list.AddString(longText);
  // "a" sorts first; the long text stays with its item at index 1.
  EXPECT_EQ(h.list.AddString(QStringLiteral("a")), 0);
  EXPECT_EQ(h.list.GetItemToolTip(0), QString());
  EXPECT_EQ(h.list.GetItemToolTip(1), longText);
  h.list.clear();  // a reset: a short item at the old index has no tooltip
  EXPECT_EQ(h.list.AddString(QStringLiteral("b")), 0);
  EXPECT_EQ(h.list.GetItemToolTip(0), QString());
  EXPECT_EQ(h.list.GetItemToolTip(1), QString());
}

TEST(QyCheckListBox, ItemsCarryChecksAndTooltips) {
  QyCheckListBox list;
  list.resize(100, 100);
  list.show();
  const QString longText = TextOfWidth(list, 200);
  EXPECT_EQ(list.AddString(longText), 0);
  EXPECT_EQ(list.GetItemToolTip(0), longText);
  EXPECT_EQ(list.GetCheck(0), 0);
  list.SetCheck(0, 1);
  EXPECT_EQ(list.GetCheck(0), 1);
}

TEST(QyPathListBox, LongPathsKeepTheirStartAndFileName) {
  QyPathListBox list;
  list.resize(220, 120);
  list.show();
  const QString path = QStringLiteral("/home/surveyor/調査/二〇二六年度/現地調査/第三地区/街区現況調査.orv");
  list.AddString(path);
  list.AddString(QStringLiteral("/short.orv"));
  struct Case { int index, width; bool cut; };
  const Case cases[] = {{0, 200, true}, {0, 100, true}, {0, 2000, false}, {1, 200, false}};
  for (const Case& c : cases) {
    const QString shown = list.ShownText(c.index, c.width);
    const QString whole = list.item(c.index)->text();
    if (!c.cut) {
      EXPECT_EQ(shown, whole);
      continue;
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("..."))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QString::fromUtf16(u"/街区現況調査.orv"))) << shown.toStdString();
    if (c.width == 200) EXPECT_TRUE(shown.startsWith(QStringLiteral("/home"))) << shown.toStdString();
    EXPECT_LE(list.fontMetrics().horizontalAdvance(shown), std::max(c.width, list.fontMetrics().horizontalAdvance(
                                                                                 QString::fromUtf16(u".../街区現況調査.orv"))));
  }
  // Items are the font's height plus 8 pixels.
  EXPECT_EQ(list.visualItemRect(list.item(0)).height(), list.fontMetrics().height() + list.fontMetrics().leading() + 8);
}

TEST(QyPathListBox, DroppedFilesGoToTheParentFirst) {
  struct Case { int answer; int count; };
  const Case cases[] = {{0, 2}, {1, 0}};
  for (const Case& c : cases) {
    QyPathListBox list;
    plat::SetControlId(&list, 3501);
    list.resize(300, 120);
    list.show();
    int askedId = 0;
    QStringList askedFiles;
    list.onDropFiles = [&](int id, const QStringList& files) {
      askedId = id;
      askedFiles = files;
      return c.answer;
    };
    ASSERT_TRUE(DropFiles(list.viewport(), {QStringLiteral("/data/a.orv"), QStringLiteral("/data/b.orvs")}));
    EXPECT_EQ(askedId, 3501);
    EXPECT_EQ(askedFiles, (QStringList{QStringLiteral("/data/a.orv"), QStringLiteral("/data/b.orvs")}));
    EXPECT_EQ(list.count(), c.count) << c.answer;
  }
}

TEST(QyComboBox, DroppedListRowsAndWidth) {
  struct Case { int items; int rows; };
  const Case cases[] = {{0, 3}, {1, 3}, {2, 3}, {5, 6}, {19, 20}, {50, 20}};
  for (const Case& c : cases) {
    QyComboBox combo;
    for (int i = 0; i < c.items; ++i) combo.addItem(QString::number(i));
    combo.FitDropDown();
    EXPECT_EQ(combo.DroppedRows(), c.rows) << c.items;
    EXPECT_EQ(combo.maxVisibleItems(), c.rows) << c.items;
  }
  QyComboBox combo;
  combo.resize(120, 24);
  combo.addItem(QStringLiteral("short"));
  combo.FitDropDown();
  EXPECT_LT(combo.DroppedWidth(), 200);
  EXPECT_GT(combo.DroppedWidth(), combo.fontMetrics().horizontalAdvance(QStringLiteral("short")));
  combo.addItem(QString(4000, QLatin1Char('W')));  // wider than any screen
  combo.FitDropDown();
  EXPECT_EQ(combo.DroppedWidth(), QGuiApplication::primaryScreen()->availableGeometry().width());
  // A selection too long for the box shows as its tooltip; a short one not.
  combo.show();
  combo.setCurrentIndex(1);
  EXPECT_EQ(combo.toolTip(), combo.itemText(1));
  combo.setCurrentIndex(0);
  EXPECT_TRUE(combo.toolTip().isEmpty());
}

}  // namespace
