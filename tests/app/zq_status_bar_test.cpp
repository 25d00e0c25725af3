// The status bar's panes as progress bars and their clicks: a pane becomes a
// progress bar of total 100 over its own rectangle and a text pane again;
// clicks on panes 1 to 4 send their ids, a click on pane 0 and a double
// click send nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>

#include "app/gui/zq_status_bar.h"

namespace {

void Click(QWidget* widget, QEvent::Type type, QPoint at) {
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

class StatusBar : public ::testing::Test {
 protected:
  void SetUp() override {
    bar.Setup();
    bar.setGeometry(0, 0, 1200, bar.BarHeight());
    bar.show();
    QApplication::processEvents();
  }
  ZqStatusBar bar{nullptr};
};

TEST_F(StatusBar, APaneTurnsIntoAProgressBarAndBack) {
  EXPECT_EQ(bar.PaneProgressBar(1), nullptr);
  bar.SetPaneProgressTotal(1, 100);
  QProgressBar* progress = bar.PaneProgressBar(1);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->maximum(), 100);
  EXPECT_EQ(progress->value(), 0);
  const auto widths = bar.PaneWidths();
  EXPECT_EQ(progress->geometry().left(), widths[0]);
  EXPECT_EQ(progress->width(), widths[1]);
  bar.SetPaneProgressPos(1, 42);
  EXPECT_EQ(progress->value(), 42);
  // A nested bar in the next pane leaves the first alone.
  bar.SetPaneProgressTotal(2, 100);
  ASSERT_NE(bar.PaneProgressBar(2), nullptr);
  EXPECT_EQ(bar.PaneProgressBar(2)->geometry().left(), widths[0] + widths[1]);
  bar.SetPaneProgressTotal(2, 0);
  EXPECT_EQ(bar.PaneProgressBar(2), nullptr);
  EXPECT_EQ(bar.PaneProgressBar(1), progress);
  bar.SetPaneProgressTotal(1, 0);
  EXPECT_EQ(bar.PaneProgressBar(1), nullptr);
  // Positions for a pane without a bar and panes out of range do nothing.
  bar.SetPaneProgressPos(1, 10);
  bar.SetPaneProgressTotal(7, 100);
  EXPECT_EQ(bar.PaneProgressBar(7), nullptr);
}

TEST_F(StatusBar, TextsTakeTheirColourAndPaneZeroClears) {
  bar.SetPaneText(0, std::u16string(u"読み込み中"), 0xC00000);
  EXPECT_EQ(bar.PaneText(0), QString::fromUtf16(u"読み込み中"));
  bar.SetPaneText(0, std::u16string(), 0xC00000);
  EXPECT_TRUE(bar.PaneText(0).isEmpty());
  // The drawn colour follows each call, also when only the colour changes
  // or when the same text comes again after another colour (COLORREF is
  // 0x00BBGGRR).
  QLabel* pane = bar.findChild<QLabel*>("StatusPane2");
  ASSERT_NE(pane, nullptr);
  struct Step {
    const char16_t* text;
    unsigned color;
    QRgb drawn;
  };
  for (const Step& step : {Step{u"GPS", 0x0000FF, qRgb(255, 0, 0)}, Step{u"GPS", 0x0000FF, qRgb(255, 0, 0)},
                           Step{u"GPS", 0x008000, qRgb(0, 128, 0)}, Step{u"RTK", 0x008000, qRgb(0, 128, 0)},
                           Step{u"GPS", 0x0000FF, qRgb(255, 0, 0)}}) {
    bar.SetPaneText(2, std::u16string(step.text), step.color);
    EXPECT_EQ(pane->text(), QString::fromUtf16(step.text));
    pane->ensurePolished();
    EXPECT_EQ(pane->palette().color(pane->foregroundRole()).rgb(), step.drawn) << pane->styleSheet().toStdString();
  }
}

// A pane is its setting in average character widths of the bar's font, and
// grows to show a longer text whole; a shorter text later leaves it as wide,
// and pane 0 keeps its 10 pixels on a narrow bar.
TEST_F(StatusBar, APaneGrowsToShowItsTextWhole) {
  const auto before = bar.PaneWidths();
  const int average = bar.fontMetrics().averageCharWidth();
  EXPECT_EQ(before[1], 18 * average);
  QLabel* pane = bar.findChild<QLabel*>("StatusPane1");
  ASSERT_NE(pane, nullptr);
  const QString prompt = QString::fromUtf16(u"クリックして調査員設定");
  bar.SetPaneText(1, prompt.toStdU16String(), 0x000080);
  QApplication::processEvents();
  EXPECT_GE(pane->contentsRect().width(), pane->fontMetrics().horizontalAdvance(prompt));
  const auto wider = bar.PaneWidths();
  EXPECT_GE(wider[1], before[1]);
  EXPECT_EQ(wider[0] + wider[1] + wider[2] + wider[3] + wider[4], bar.width());
  EXPECT_EQ(pane->width(), wider[1]);
  bar.SetPaneText(1, std::u16string(u"A"), 0x000080);
  EXPECT_EQ(bar.PaneWidths()[1], wider[1]);
  const QString coordinates = QStringLiteral("X=-36,123.456 Y=-7,318.612 (m) and a long tail of text");
  bar.SetPaneText(3, coordinates.toStdU16String(), 0);
  QApplication::processEvents();
  QLabel* third = bar.findChild<QLabel*>("StatusPane3");
  ASSERT_NE(third, nullptr);
  EXPECT_GE(third->contentsRect().width(), third->fontMetrics().horizontalAdvance(coordinates));
  // With five pixels to spare the panes widen by five pixels together.
  bar.resize(76 * average + 10 + 5, bar.height());
  QApplication::processEvents();
  const auto narrow = bar.PaneWidths();
  EXPECT_EQ(narrow[0], 10);
  EXPECT_EQ(narrow[1] + narrow[2] + narrow[3] + narrow[4], 76 * average + 5);
}

TEST_F(StatusBar, ClicksSendThePaneIds) {
  std::vector<int> ids;
  bar.SetCommandHandler([&](int id) { ids.push_back(id); });
  const auto widths = bar.PaneWidths();
  int x = 0;
  std::vector<int> centres;
  for (int w : widths) {
    centres.push_back(x + w / 2);
    x += w;
  }
  for (int c : centres) Click(&bar, QEvent::MouseButtonPress, QPoint(c, 3));
  Click(&bar, QEvent::MouseButtonDblClick, QPoint(centres[2], 3));
  EXPECT_EQ(ids, (std::vector<int>{3101, 3102, 3103, 3104}));
}

}  // namespace
