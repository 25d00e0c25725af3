// The compass control driven by mouse events: the dial's directions from
// "up" anticlockwise, Shift's 10-degree steps, the offset, the gauge's
// limits, clicks on the centre, the buttons that turn it, and the drawing of
// both styles and needles (saved as pictures when VELUNOR_UI_SHOTS names a
// folder).
#include "ui/gui/qy_compass_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <cstdlib>
#include <vector>

namespace {

struct Notice {
  int code, value;
};

struct Compass {
  QyCompassCtrl ctrl;
  std::vector<Notice> notices;
  Compass(int style, int w, int h) : ctrl(style) {
    ctrl.resize(w, h);
    ctrl.onScroll = [this](int code, int value) { notices.push_back({code, value}); };
  }
  void Press(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), QPointF(x, y), button, button, modifiers);
    QApplication::sendEvent(&ctrl, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, y), QPointF(x, y), button, Qt::NoButton, modifiers);
    QApplication::sendEvent(&ctrl, &release);
  }
  void Drag(int x, int y, Qt::MouseButtons buttons) {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), QPointF(x, y), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&ctrl, &move);
  }
};

TEST(QyCompassCtrl, DialClicksGiveDirectionsAnticlockwiseFromUp) {
  struct Case { int x, y; Qt::KeyboardModifiers modifiers; int offset; int value; };
  // The dial is 200 x 200: its centre (100, 100). 37 degrees from up
  // towards the left lies at (100 - 80 sin 37, 100 - 80 cos 37).
  const Case cases[] = {
      {20, 100, Qt::NoModifier, 0, 900},       // left
      {100, 180, Qt::NoModifier, 0, 1800},     // below
      {180, 100, Qt::NoModifier, 0, 2700},     // right
      {100, 20, Qt::NoModifier, 0, 0},         // up
      {52, 36, Qt::NoModifier, 0, 369},        // 36.9 degrees
      {52, 36, Qt::ShiftModifier, 0, 300},     // Shift: steps of 10 degrees
      {20, 100, Qt::NoModifier, -900, 1800},   // the offset is taken off
  };
  for (const Case& c : cases) {
    Compass compass(QyCompassCtrl::kStyleDial, 200, 200);
    compass.ctrl.offset = c.offset;
    compass.Press(c.x, c.y, c.modifiers);
    EXPECT_EQ(compass.ctrl.GetDirection(), c.value) << c.x << "," << c.y;
    // Up gives 0, the value the dial already holds: no change, no notice.
    ASSERT_EQ(compass.notices.size(), c.value != 0 ? 1u : 0u) << c.x << "," << c.y;
    if (c.value == 0) continue;
    EXPECT_EQ(compass.notices[0].code, QyCompassCtrl::kThumbPosition);
    EXPECT_EQ(compass.notices[0].value, c.value);
  }
}

TEST(QyCompassCtrl, CentreClicksSameValuesAndOtherButtonsChangeNothing) {
  Compass compass(QyCompassCtrl::kStyleDial, 200, 200);
  compass.Press(100, 100);  // the centre
  EXPECT_TRUE(compass.notices.empty());
  compass.Press(20, 100);
  compass.Press(20, 100);  // the same value: no second notice
  EXPECT_EQ(compass.notices.size(), 1u);
  compass.Drag(100, 180, Qt::RightButton);  // right-button drags do nothing
  EXPECT_EQ(compass.ctrl.GetDirection(), 900);
  compass.Drag(100, 180, Qt::NoButton);
  EXPECT_EQ(compass.ctrl.GetDirection(), 900);
  compass.Drag(100, 180, Qt::MiddleButton);  // the middle button turns it
  EXPECT_EQ(compass.ctrl.GetDirection(), 1800);
  compass.Drag(180, 100, Qt::LeftButton);
  EXPECT_EQ(compass.ctrl.GetDirection(), 2700);
  compass.Press(100, 180, Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(compass.ctrl.GetDirection(), 2700);
  compass.ctrl.mouseInput = 0;
  compass.Press(20, 100);
  EXPECT_EQ(compass.ctrl.GetDirection(), 2700);
  EXPECT_EQ(compass.notices.size(), 3u);
  compass.ctrl.SetDirection(450);  // no notice for a value set by the owner
  EXPECT_EQ(compass.ctrl.GetDirection(), 450);
  EXPECT_EQ(compass.notices.size(), 3u);
}

TEST(QyCompassCtrl, GaugeKeepsItsLimits) {
  // A 200 x 200 gauge: b = 200, r = 192, its corner (4, 196).
  struct Case { int x, y; int minimum, maximum, offset; int value; bool notice; };
  const Case cases[] = {
      {150, 196, 0, 900, 0, 0, false},        // along the right edge: 0, unchanged
      {150, 196 - 146, 0, 900, 0, 450, true}, // 45 degrees
      {150, 220, 0, 900, 0, 0, false},        // below the corner: raised to the minimum, 0 again
      {150, 220, 0, 900, 100, -100, true},    // the same less the offset
      {4, 100, 0, 600, 0, 600, true},         // straight up: lowered to the maximum
      {4, 196, 0, 900, 0, 0, false},          // the corner itself
  };
  for (const Case& c : cases) {
    Compass compass(QyCompassCtrl::kStyleGauge, 200, 200);
    compass.ctrl.minimum = c.minimum;
    compass.ctrl.maximum = c.maximum;
    compass.ctrl.offset = c.offset;
    compass.Press(c.x, c.y);
    EXPECT_EQ(compass.ctrl.GetDirection(), c.value) << c.x << "," << c.y;
    EXPECT_EQ(compass.notices.size(), c.notice ? 1u : 0u) << c.x << "," << c.y;
  }
  Compass other(3, 200, 200);  // no such style: the mouse is ignored
  other.Press(20, 100);
  EXPECT_TRUE(other.notices.empty());
}

// The needle of a dial at 450 points up and to the left, between the
// ticks: dark 50 pixels out that way, light 65 pixels out the other way
// (both needles' tails are 6 of their 10 long).
TEST(QyCompassCtrl, NeedlesPointWhereTheValueSays) {
  for (int needleKind : {0, 1}) {
    Compass compass(QyCompassCtrl::kStyleDial, 200, 200);
    compass.ctrl.needle = needleKind;
    compass.ctrl.SetDirection(450);
    const QImage image = compass.ctrl.grab().toImage();
    auto darkNear = [&image](int x, int y) {
      for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
          if (qGray(image.pixel(x + dx, y + dy)) < 60) return true;
      return false;
    };
    EXPECT_TRUE(darkNear(100 - 35, 100 - 35)) << needleKind;
    EXPECT_FALSE(darkNear(100 + 46, 100 + 46)) << needleKind;
    if (const char* folder = std::getenv("VELUNOR_UI_SHOTS"))
      image.save(QString::fromUtf8(folder) + QString("/compass-dial-%1.png").arg(needleKind));
  }
  Compass gauge(QyCompassCtrl::kStyleGauge, 200, 200);
  gauge.ctrl.SetDirection(450);
  const QImage image = gauge.ctrl.grab().toImage();
  // The needle at 45 degrees from the corner (4, 196), half way out.
  EXPECT_LT(qGray(image.pixel(4 + 68, 196 - 68)), 60);
  if (const char* folder = std::getenv("VELUNOR_UI_SHOTS")) image.save(QString::fromUtf8(folder) + "/compass-gauge.png");
}

}  // namespace
