// The position markers: in direct mode a frame saves the pixels beneath its
// box and puts them back before the next frame and when it hides, and a
// repaint of the view makes the next frame save fresh pixels; in sprite
// mode the marker draws in a transparent child that takes no input, so a
// click where it lies reaches the view.
#include "mapview/gui/gps_marker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

namespace {

QImage Paper() {
  QImage image(200, 150, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x, y, 100));
  return image;
}

TEST(GpsMarker, DirectModeSavesAndRestoresThePixelsBeneath) {
  QImage picture = Paper();
  const QImage original = picture;
  GpsMarker marker(&picture);
  EXPECT_EQ(marker.SpriteMode(), 0);
  marker.DrawFrame(50, 50, 9, 30, 0, 100);
  EXPECT_TRUE(marker.HasSavedBackground());
  EXPECT_NE(picture, original);
  // The core is white at alpha 200 over the paper.
  const QColor core = picture.pixelColor(50, 50);
  EXPECT_GT(core.red(), 190);
  EXPECT_GT(core.green(), 190);
  // A pixel outside the box stays.
  EXPECT_EQ(picture.pixel(150, 120), original.pixel(150, 120));
  // The next frame elsewhere puts the first box back.
  marker.DrawFrame(140, 100, 9, 12, 0, 50);
  EXPECT_EQ(picture.pixel(50, 50), original.pixel(50, 50));
  EXPECT_EQ(picture.pixel(25, 50), original.pixel(25, 50));
  marker.Hide();
  EXPECT_EQ(picture, original);
  EXPECT_FALSE(marker.IsShown());
}

TEST(GpsMarker, AfterARepaintNoStaleCopyIsPutBack) {
  QImage picture = Paper();
  GpsMarker marker(&picture);
  marker.DrawFrame(50, 50, 5, 20, 0, 100);
  // The view repaints: a new picture under the marker.
  picture.fill(qRgb(0, 128, 0));
  marker.Reset();
  EXPECT_FALSE(marker.HasSavedBackground());
  marker.DrawFrame(150, 100, 5, 10, 0, 100);
  EXPECT_EQ(picture.pixel(50, 50), qRgb(0, 128, 0));
  marker.Hide();
  EXPECT_EQ(picture.pixel(150, 100), qRgb(0, 128, 0));
}

TEST(GpsMarker, TheSavedCopyGrowsWithTheBox) {
  QImage picture = Paper();
  const QImage original = picture;
  GpsMarker marker(&picture);
  marker.SaveBackground(QRect(10, 10, 20, 20));
  marker.SaveBackground(QRect(0, 0, 120, 90));
  picture.fill(Qt::black);
  marker.RestoreBackground();
  EXPECT_EQ(picture.copy(0, 0, 120, 90), original.copy(0, 0, 120, 90));
  EXPECT_EQ(picture.pixel(150, 100), qRgb(0, 0, 0));
}

class ClickCounter : public QWidget {
 public:
  int presses = 0;
  QPoint last;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    ++presses;
    last = event->position().toPoint();
  }
};

TEST(GpsMarker, SpriteWindowsTakeNoInput) {
  ClickCounter view;
  view.resize(300, 200);
  SpriteWnd* sprite = CreateSpriteWnd(&view, 9998);
  GpsMarker marker(sprite);
  EXPECT_EQ(marker.SpriteMode(), 1);
  EXPECT_EQ(sprite->geometry(), QRect(0, 0, 300, 200));
  EXPECT_EQ(sprite->property("controlId").toInt(), 9998);
  view.show();
  marker.DrawFrame(100, 100, 9, 20, 0, 80);
  EXPECT_TRUE(sprite->testAttribute(Qt::WA_TransparentForMouseEvents));
  // The view's own hit test passes the sprite over: the click lands on the view.
  EXPECT_EQ(view.childAt(100, 100), nullptr);
  QWidget* target = view.childAt(100, 100) != nullptr ? view.childAt(100, 100) : &view;
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  EXPECT_EQ(view.presses, 1);
  EXPECT_EQ(view.last, QPoint(100, 100));
  // The sprite's picture holds the marker; the view's own pixels are untouched.
  const QImage shot = sprite->grab().toImage();
  EXPECT_GT(qAlpha(shot.pixel(100, 100)), 0);
  marker.Hide();
  EXPECT_FALSE(marker.IsShown());
}

TEST(GpsMarker, TheSpriteLayerIsTwiceTheFramesAlphaAtMost250) {
  QWidget view;
  view.resize(300, 200);
  SpriteWnd* sprite = CreateSpriteWnd(&view, 9999);
  GpsMarker marker(sprite);
  EXPECT_EQ(marker.SpriteAlpha(), 200);
  view.show();
  struct Case {
    int alpha, layer;
  } cases[] = {{1, 2}, {40, 80}, {124, 248}, {125, 250}, {129, 250}};
  for (const Case& c : cases) {
    marker.DrawFrame(100, 100, 9, 30, 0, c.alpha);
    EXPECT_EQ(marker.SpriteAlpha(), c.layer) << c.alpha;
    // The white core (alpha 200) over the disk (the frame's alpha) shows
    // through the layer's alpha.
    const double core = 200 + c.alpha * (255 - 200) / 255.0;
    const QImage shot = sprite->grab().toImage();
    EXPECT_NEAR(qAlpha(shot.pixel(100, 100)), core * c.layer / 255, 6) << c.alpha;
  }
}

}  // namespace
