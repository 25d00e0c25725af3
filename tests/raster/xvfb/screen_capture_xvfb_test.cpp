// The screen capture against a real X server (xvfb-run): the desktop beside
// ImageMagick's picture of the root window, a rectangle wider than the screen
// white where no monitor shows, the cursor where xdotool put it, the
// buttons' marks of xdotool's buttons held down and the strip below.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/plat_x_pointer.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/gui/screen_capture.h"
#include "raster/orv_image.h"

namespace {

// Shows a window of one known colour on a live X screen, moves the pointer and presses buttons
// through xdotool, and compares captured pixels with the places worked out for them. Every action
// is followed by Settle, because the X server and Qt handle it later than the call returns. The
// fixture rests the pointer at (400, 200), outside its window, and its tests count on that place
// and on a 640 by 480 screen. The last test instead needs a run with two screens.
const QColor kFill(10, 200, 30);

class Filled : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kFill); }
};

// Sleeping in one go would keep Qt from painting the window, so short sleeps alternate with
// handling its events.
void Settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
}

// A failed ASSERT leaves only this helper; the test that called it carries on.
void RunTool(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// The flags are bits: 1 draws the cursor, 2 marks the buttons held down, 4 adds the strip of the
// given height and colour. A failed capture gives a null image, which the size checks of the tests
// catch.
QImage Capture(int flags, int strip = 0, uint32_t colour = 0) {
  PackedDib* dib = CaptureScreenImage(nullptr, nullptr, flags, strip, colour);
  if (!dib) return {};
  OrvImage image;
  image.SetDib(dib);
  // One common format with full alpha, so that pixels compare directly with qRgb values and with
  // the other pictures.
  return QImageFromOrvImage(image).convertToFormat(QImage::Format_RGB32);
}

int CountColour(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
  return count;
}

// Builds its window before SetUp runs, so a QApplication must exist even for tests that are then
// skipped.
class ScreenCaptureX : public testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
    // Without a frame the coloured area starts exactly at (50, 60) and covers x 50 to 249, y 60 to
    // 209.
    window_.setWindowFlag(Qt::FramelessWindowHint);
    window_.setGeometry(50, 60, 200, 150);
    window_.show();
    Settle(400);
    RunTool("xdotool mousemove 400 200");
    Settle(100);
  }
  // Held buttons are state of the X server and outlast a failed test, so they are released here
  // whatever happened.
  void TearDown() override { std::system("xdotool mouseup 1 mouseup 3 >/dev/null 2>&1"); }
  Filled window_;
};

TEST_F(ScreenCaptureX, DesktopMatchesTheRootWindowAndUncoveredPartsAreWhite) {
  ASSERT_EQ(QGuiApplication::screens().size(), 1);
  const char* dpi = std::getenv("VELUNOR_CAPTURE_DPI");
  // The run can name the density it set up in this variable; without it 96 is expected.
  EXPECT_EQ(CaptureScreenDpi(nullptr), dpi ? std::atoi(dpi) : 96);
  const QImage picture = Capture(0);
  ASSERT_EQ(picture.size(), QSize(640, 480));
  EXPECT_EQ(picture.pixelColor(100, 100), kFill);
  // The process number keeps runs going on at the same time from writing to one file.
  const QString rootPath =
      QDir::tempPath() + QString("/velunor_capture_root_%1.png").arg(QCoreApplication::applicationPid());
  ASSERT_EQ(QProcess::execute("import", {"-window", "root", rootPath}), 0);
  QImage root(rootPath);
  root = root.convertToFormat(QImage::Format_RGB32);
  QFile::remove(rootPath);
  ASSERT_EQ(root.size(), QSize(640, 480));
  int different = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) different += picture.pixel(x, y) != root.pixel(x, y);
  EXPECT_EQ(different, 0);

  // A rectangle reaching past the screen on every side: the screen lands at
  // its place and the rest stays white.
  const int32_t wide[4] = {-30, -10, 700, 500};
  PackedDib* dib = CaptureScreen(nullptr, wide, 0);
  ASSERT_NE(dib, nullptr);
  OrvImage image;
  image.SetDib(dib);
  const QImage around = QImageFromOrvImage(image).convertToFormat(QImage::Format_RGB32);
  // The rectangle is left, top, right and bottom, the last two exclusive: 700 + 30 by 500 + 10.
  ASSERT_EQ(around.size(), QSize(730, 510));
  // Everything moves by (30, 10), so this is the screen's pixel (100, 100), inside the window.
  EXPECT_EQ(around.pixelColor(130, 110), kFill);
  EXPECT_EQ(around.pixel(30 + 639, 10 + 479), root.pixel(639, 479));
  // The first four points lie just outside the screen, one on each side: it covers x 30 to 669 and
  // y 10 to 489. The fifth is the picture's last pixel.
  for (const QPoint at : {QPoint(29, 200), QPoint(300, 9), QPoint(670, 200), QPoint(300, 490), QPoint(729, 509)})
    EXPECT_EQ(around.pixel(at), qRgb(255, 255, 255)) << at.x() << "," << at.y();
  // Inside the screen only.
  const int32_t part[4] = {40, 50, 140, 100};
  dib = CaptureScreen(nullptr, part, 0);
  ASSERT_NE(dib, nullptr);
  // SetDib hands back the picture the image held before, which is then the caller's to free.
  QyDibFree(image.SetDib(dib));
  const QImage inside = QImageFromOrvImage(image).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(inside, picture.copy(40, 50, 100, 50));
}

TEST_F(ScreenCaptureX, CursorIsDrawnWhereXdotoolPutIt) {
  plat::PointerShot shot;
  ASSERT_TRUE(plat::ReadXPointer(&shot));
  EXPECT_EQ(shot.x, 400);
  EXPECT_EQ(shot.y, 200);
  ASSERT_GT(shot.width, 0);
  const QImage plain = Capture(0), withCursor = Capture(1);
  ASSERT_EQ(plain.size(), withCursor.size());
  // The hot spot is the icon's pixel that sits on the pointer position, so the icon starts that
  // far up and to the left.
  const QRect icon(400 - shot.hotX, 200 - shot.hotY, shot.width, shot.height);
  int inside = 0, outside = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x)
      if (plain.pixel(x, y) != withCursor.pixel(x, y)) (icon.contains(x, y) ? inside : outside) += 1;
  // Some difference is enough, as the icon's transparent pixels leave the screen as it was;
  // outside the icon nothing may change.
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  // Moved elsewhere, the cursor follows.
  RunTool("xdotool mousemove 600 100");
  Settle(100);
  const QImage moved = Capture(1);
  // The old place shows the plain screen again.
  EXPECT_EQ(moved.pixel(400, 200), plain.pixel(400, 200));
  EXPECT_NE(moved, withCursor);
}

TEST_F(ScreenCaptureX, ButtonsHeldDownAreMarked) {
  const QRgb red = qRgb(255, 64, 64), green = qRgb(64, 255, 64);
  // X numbers the left button 1 and the right one 3. With both down, the left one's red is
  // expected and no green.
  struct Case {
    const char* down;
    QRgb colour;
    const char* screenshot;
  } cases[] = {
      {"mousedown 1", red, "screen_capture_left"},
      {"mousedown 3", green, "screen_capture_right"},
      {"mousedown 1 mousedown 3", red, "screen_capture_left_right"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.down);
    RunTool(std::string("xdotool ") + c.down);
    Settle(100);
    const QImage marked = Capture(2);
    // Released before the checks, so that the next case starts with no button down.
    RunTool("xdotool mouseup 1 mouseup 3");
    Settle(100);
    marked.save(QString("%1-%2dpi.png").arg(c.screenshot).arg(CaptureScreenDpi(nullptr)));
    // The large circle of 16 pixels at 96 dots per inch (24 at 144), 3
    // pixels wide (4 at 144).
    const int dpi = CaptureScreenDpi(nullptr), radius = dpi * 16 / 96;
    EXPECT_EQ(marked.pixel(400 - radius, 200), c.colour);
    EXPECT_EQ(marked.pixel(400 + radius, 200), c.colour);
    EXPECT_EQ(marked.pixel(400, 200 + radius), c.colour);
    int run = 0;
    // Scans across the left side of the ring only: at 96 dots per inch x runs from 378 to 391,
    // around the edge at 384. Its width is cut to whole pixels, so 144 gives 4 rather than 4.5.
    for (int x = 400 - radius - 6; x < 400 - radius / 2; ++x) run += marked.pixel(x, 200) == c.colour;
    EXPECT_EQ(run, dpi * 3 / 96);
    // A point well within the ring, (392, 208) at 96 dots per inch, shows the plain screen: the
    // circle is not filled.
    EXPECT_EQ(marked.pixel(400 - radius / 2, 200 + radius / 2), Capture(0).pixel(400 - radius / 2, 200 + radius / 2));
    EXPECT_EQ(CountColour(marked, c.colour == red ? green : red), 0);
  }
  // Without a button only the cursor.
  EXPECT_EQ(CountColour(Capture(2), red), 0);
}

TEST_F(ScreenCaptureX, StripBelowThePicture) {
  // Height 0 adds no row even with the flag set.
  const QImage none = Capture(4, 0, 0xFF0000);
  EXPECT_EQ(none.size(), QSize(640, 480));
  // A COLORREF: blue in the third byte.
  const QImage strip = Capture(4, 20, 0xFF0000);
  ASSERT_EQ(strip.size(), QSize(640, 500));
  EXPECT_EQ(strip.pixel(0, 480), qRgb(0, 0, 255));
  EXPECT_EQ(strip.pixel(639, 499), qRgb(0, 0, 255));
  // The picture's last row keeps its place, as the strip is added below it and not drawn over it.
  EXPECT_EQ(strip.pixel(639, 479), none.pixel(639, 479));
  EXPECT_EQ(strip.pixelColor(100, 100), kFill);
  // Without bit 2 the height is ignored.
  EXPECT_EQ(Capture(0, 20, 0xFF0000).size(), QSize(640, 480));
}

// Two screens side by side of different heights (two RandR monitors of one
// X screen, as xrandr --setmonitor sets them): the picture spans both, and
// the corner below the lower one, which no screen shows, is white.
TEST(ScreenCaptureTwoScreens, ThePictureIsAsWideAsBothAndTheGapIsWhite) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
  if (QGuiApplication::screens().size() != 2) GTEST_SKIP() << "one screen: the two-screen run sets two";
  // The screens are taken to be 800 by 600 and, to its right, 640 by 480; the positions below rest
  // on that.
  EXPECT_EQ(QGuiApplication::primaryScreen()->virtualGeometry(), QRect(0, 0, 1440, 600));
  Filled right;
  right.setWindowFlag(Qt::FramelessWindowHint);
  // Wholly on the right screen, which starts at x = 800.
  right.setGeometry(900, 100, 200, 150);
  right.show();
  Settle(400);
  RunTool("xdotool mousemove 300 200");
  Settle(100);
  const QImage picture = Capture(0);
  ASSERT_EQ(picture.size(), QSize(1440, 600));
  EXPECT_EQ(picture.pixelColor(1000, 150), kFill);
  const QRect gap(800, 480, 640, 120);
  int notWhite = 0;
  // QRect's bottom() and right() are the last row and column inside it, hence the <=.
  for (int y = gap.top(); y <= gap.bottom(); ++y)
    for (int x = gap.left(); x <= gap.right(); ++x) notWhite += picture.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_EQ(notWhite, 0);
  const QString rootPath =
      QDir::tempPath() + QString("/velunor_capture_two_%1.png").arg(QCoreApplication::applicationPid());
  ASSERT_EQ(QProcess::execute("import", {"-window", "root", rootPath}), 0);
  const QImage root = QImage(rootPath).convertToFormat(QImage::Format_RGB32);
  QFile::remove(rootPath);
  ASSERT_EQ(root.size(), QSize(1440, 600));
  int different = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 1440; ++x)
      if (!gap.contains(x, y)) different += picture.pixel(x, y) != root.pixel(x, y);
  EXPECT_EQ(different, 0);
  // The cursor lands on the left screen, where xdotool put it.
  plat::PointerShot shot;
  ASSERT_TRUE(plat::ReadXPointer(&shot));
  const QImage withCursor = Capture(1);
  const QRect icon(300 - shot.hotX, 200 - shot.hotY, shot.width, shot.height);
  int inside = 0, outside = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 1440; ++x)
      if (picture.pixel(x, y) != withCursor.pixel(x, y)) (icon.contains(x, y) ? inside : outside) += 1;
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  picture.save("screen_capture_two_screens.png");
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first because it takes Qt's own arguments out of the list before GoogleTest reads it,
  // and it must live until the last test has run, since the tests create widgets.
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
