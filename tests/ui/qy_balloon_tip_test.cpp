// The balloon tip: its box beside the point, kept on the monitor, its slack of
// one character width (none for an empty text), and the pop-up itself.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QWidget>

#include "platform/plat_logfont.h"
#include "platform/plat_monitors.h"
#include "ui/gui/qy_balloon_tip.h"
#include "ui/qy_balloon_layout.h"

namespace {

// A single monitor with its origin at 0, given as left, top, right and bottom.
const std::vector<RECT> kMonitor = {RECT{0, 0, 1000, 800}};

TEST(BalloonLayout, BoxSitsAboveAndRightOfThePoint) {
  // Text 100 x 20 of 10 characters: inner 100 + 10 + 6 by 26, box 8 larger.
  const QyBalloonLayout layout = QyLayoutBalloonTip(kMonitor, 300, 400, 100, 20, 10);
  EXPECT_EQ(layout.width, 124);
  EXPECT_EQ(layout.height, 34);
  EXPECT_EQ(layout.x, 308);
  // This gives 358, so the box of height 34 ends at 392, 8 pixels above the point, matching the 8
  // to its right.
  EXPECT_EQ(layout.y, 400 - 26 - 8 - 8);
  EXPECT_EQ(layout.textLeft, 12);
  EXPECT_EQ(layout.textTop, 7);
}

TEST(BalloonLayout, NearTheBottomRightCornerItOpensUpAndLeftOnTheMonitor) {
  const QyBalloonLayout layout = QyLayoutBalloonTip(kMonitor, 990, 795, 100, 20, 10);
  // To the right the box would start at 998 and end at 1122, past the monitor's edge at 1000, so
  // it has to flip to the left.
  EXPECT_LT(layout.x, 990 - 100);
  EXPECT_LT(layout.y, 795 - 20);
  EXPECT_GE(layout.x, 0);
  const QyBalloonLayout corner = QyLayoutBalloonTip(kMonitor, 5, 5, 100, 20, 10);
  EXPECT_GE(corner.x, 0);
}

TEST(BalloonLayout, EmptyTextGetsABoxWithoutSlack) {
  const QyBalloonLayout layout = QyLayoutBalloonTip(kMonitor, 300, 400, 0, 16, 0);
  // With 0 characters there is no average width to add, and dividing by the count must be avoided.
  // What remains is 0 + 6 + 8 by 16 + 6 + 8.
  EXPECT_EQ(layout.width, 14);
  EXPECT_EQ(layout.height, 30);
}

TEST(BalloonTip, ShowsHidesAndGrowsWithItsFont) {
  QyBalloonTip tip;
  // A null text fails before a pop-up is made, unlike the empty text at the end.
  EXPECT_EQ(tip.Show(100, 200, nullptr), 0);
  EXPECT_EQ(tip.Popup(), nullptr);
  ASSERT_EQ(tip.Show(100, 200, u"地点 12"), 1);
  ASSERT_NE(tip.Popup(), nullptr);
  EXPECT_TRUE(tip.Popup()->isVisible());
  EXPECT_FALSE(tip.Popup()->isActiveWindow());
  EXPECT_EQ(tip.Text(), QStringLiteral("地点 12"));
  const int smallWidth = tip.Layout().width;
  tip.Hide();
  EXPECT_TRUE(tip.Text().isEmpty());
  // Hiding keeps the widget, so Popup() stays valid and the next Show must restore the opacity.
  EXPECT_DOUBLE_EQ(tip.Popup()->windowOpacity(), 0.0);
  EXPECT_FALSE(tip.Popup()->isVisible());
  LOGFONTW font{};
  // In a LOGFONT a negative height means the character height, here 32 pixels.
  font.lfHeight = -32;
  const char16_t face[] = u"IPAGothic";
  std::copy(std::begin(face), std::end(face), font.lfFaceName);
  tip.SetFont(font);
  ASSERT_EQ(tip.Show(100, 200, u"地点 12"), 1);
  EXPECT_GT(tip.Layout().width, smallWidth);
  EXPECT_DOUBLE_EQ(tip.Popup()->windowOpacity(), 1.0);
  EXPECT_TRUE(tip.Popup()->isVisible());
  EXPECT_EQ(tip.Show(100, 200, u""), 1);  // an empty box, no failure
}

TEST(BalloonTip, TwoLinesAreMeasuredAsABlockAndTheBoxIsPainted) {
  QyBalloonTip tip;
  ASSERT_EQ(tip.Show(300, 300, u"一行目\n二行目の説明"), 1);
  const QFontMetrics metrics(tip.Font());
  // Adds the same 6 + 8 pixels around the text as the layout does.
  EXPECT_GE(tip.Layout().height, 2 * metrics.height() + 14);
  const QImage image = tip.Popup()->grab().toImage();
  // Row 2 lies above the text, which starts at row 7 in the layout, so no letter can cover the
  // sampled point.
  EXPECT_EQ(image.pixelColor(image.width() / 2, 2), QColor(0xFF, 0xFF, 0xC0));  // the light-yellow background
  EXPECT_EQ(image.pixelColor(image.width() - 1, 5), QColor(0xC0, 0xC0, 0xC0));
}

}  // namespace
