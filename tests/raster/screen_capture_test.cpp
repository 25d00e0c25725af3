// The screen capture's geometry: the buttons' mark, the logical to physical
// scaling and the cursor drawn with its hot spot on the position.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/plat_x_pointer.h"
#include "raster/gui/screen_capture.h"

namespace {

// Written as red, green, blue from the high byte down; the drawing test below expects the same two
// colours through qRgb.
constexpr uint32_t kRed = 0xFF4040, kGreen = 0x40FF40;

// One set of held buttons and keys with the expected pen width and circles. The circles are
// compared by position, so they are listed in the order the function returns them, largest first.
struct MarkCase {
  const char* name;
  int dpi;
  bool left, middle, right, shift, control;
  int pen;
  std::vector<std::pair<int, uint32_t>> circles;  // radius, colour
};

TEST(ScreenCaptureMarks, FirstButtonHeldDecidesTheMark) {
  // The outer radius is 16 at 96 dpi and scales with it: 24 at 144, 20 at 120. With the left
  // button, shift adds a circle of half the radius and control one of a quarter; with the right,
  // shift adds nothing and control's circle stays red. The pen is 3 * dpi / 96 rounded down, so
  // 144 gives 4 and 72 gives 2.
  const MarkCase cases[] = {
      {"none", 96, false, false, false, true, true, 3, {}},
      {"left", 96, true, false, false, false, false, 3, {{16, kRed}}},
      {"left shift", 96, true, false, false, true, false, 3, {{16, kRed}, {8, kRed}}},
      {"left shift ctrl", 96, true, false, false, true, true, 3, {{16, kRed}, {8, kRed}, {4, kRed}}},
      {"left and right", 96, true, false, true, false, false, 3, {{16, kRed}}},
      {"middle", 96, false, true, false, true, true, 3, {{16, kRed}, {4, kRed}}},
      {"right", 96, false, false, true, true, false, 3, {{16, kGreen}}},
      {"right ctrl", 96, false, false, true, false, true, 3, {{16, kGreen}, {4, kRed}}},
      {"left 144", 144, true, false, false, true, true, 4, {{24, kRed}, {12, kRed}, {6, kRed}}},
      {"right 120", 120, false, false, true, false, true, 3, {{20, kGreen}, {5, kRed}}},
      {"left 72", 72, true, false, false, false, true, 2, {{12, kRed}, {3, kRed}}},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CaptureMarks marks = CaptureButtonMarks(50, 40, c.dpi, c.left, c.middle, c.right, c.shift, c.control);
    EXPECT_EQ(marks.penWidth, c.pen);
    // Stops the test on a wrong count, since the loop would otherwise index past the end of the
    // returned circles.
    ASSERT_EQ(marks.circles.size(), c.circles.size());
    for (size_t i = 0; i < c.circles.size(); ++i) {
      const int r = c.circles[i].first;
      // Right and bottom lie one past the circle: radius 16 around x 50 spans 34 to 67, which is
      // 33 pixels with the centre in the middle.
      EXPECT_EQ(marks.circles[i], (CaptureCircle{50 - r, 40 - r, 50 + r + 1, 40 + r + 1, c.circles[i].second}));
    }
  }
}

TEST(ScreenCaptureGeometry, LogicalCornersScaleByTheRatio) {
  // Halves round away from zero on both sides: -11 * 1.5 is -16.5 and gives -17, 333 * 1.5 is
  // 499.5 and gives 500. A ratio of 0 leaves the corners as they are.
  struct Case {
    double ratio;
    int32_t in[4], out[4];
  } cases[] = {
      {1.0, {-1920, 0, 1024, 768}, {-1920, 0, 1024, 768}},
      {1.5, {0, 0, 1024, 768}, {0, 0, 1536, 1152}},
      {1.5, {-640, -11, 333, 1}, {-960, -17, 500, 2}},
      {2.0, {10, 20, 30, 40}, {20, 40, 60, 80}},
      {0.0, {10, 20, 30, 40}, {10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    // The function scales in place, so it gets a copy and the case table stays as written.
    int32_t rect[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    ScaleRectToPhysical(rect, c.ratio);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rect[i], c.out[i]) << c.ratio << " corner " << i;
  }
}

// A 4 x 4 cursor of opaque blue, easy to tell from the white canvas and the red and green marks.
plat::PointerShot BlueCursor(int hotX, int hotY) {
  plat::PointerShot shot;
  shot.width = 4;
  shot.height = 4;
  shot.hotX = hotX;
  shot.hotY = hotY;
  shot.argb.assign(16, 0xFF0000FF);
  return shot;
}

QImage White() {
  // Large enough for the widest mark, radius 24 around (50, 40), and for the pixels tested four
  // beyond it.
  QImage canvas(120, 100, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  return canvas;
}

TEST(ScreenCaptureCursor, IconSitsWithItsHotSpotOnThePosition) {
  QImage canvas = White();
  DrawCaptureCursor(canvas, BlueCursor(1, 2), 50, 40, 96, 1);
  // With hot spot (1, 2) on (50, 40), the icon's corner is at (49, 38) and its last pixel at (52,
  // 41). The two white checks lie just outside those corners.
  EXPECT_EQ(canvas.pixel(49, 38), qRgb(0, 0, 255));
  EXPECT_EQ(canvas.pixel(52, 41), qRgb(0, 0, 255));
  EXPECT_EQ(canvas.pixel(48, 38), qRgb(255, 255, 255));
  EXPECT_EQ(canvas.pixel(53, 42), qRgb(255, 255, 255));
}

TEST(ScreenCaptureCursor, MarksAtNinetySixAndOneFortyFourDpi) {
  struct Case {
    int dpi;
    bool left, right;
    int radius;
    QRgb colour;
  } cases[] = {
      {96, true, false, 16, qRgb(255, 64, 64)},
      {144, true, false, 24, qRgb(255, 64, 64)},
      {96, false, true, 16, qRgb(64, 255, 64)},
      {144, true, true, 24, qRgb(255, 64, 64)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    QImage canvas = White();
    plat::PointerShot shot = BlueCursor(0, 0);
    shot.left = c.left;
    shot.right = c.right;
    DrawCaptureCursor(canvas, shot, 50, 40, c.dpi, 2);
    // On the outline left, right and above; inside and outside stay white.
    EXPECT_EQ(canvas.pixel(50 - c.radius, 40), c.colour);
    EXPECT_EQ(canvas.pixel(50 + c.radius, 40), c.colour);
    EXPECT_EQ(canvas.pixel(50, 40 - c.radius), c.colour);
    EXPECT_EQ(canvas.pixel(50 - c.radius / 2, 40), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(50 - c.radius - 4, 40), qRgb(255, 255, 255));
    // The mark's thickness is the pen width across the outline.
    int run = 0;
    // Walks inward along the centre row from outside the circle to half its radius, crossing the
    // outline once, so the count of coloured pixels is the line's thickness.
    for (int x = 50 - c.radius - 4; x < 50 - c.radius / 2; ++x) run += canvas.pixel(x, 40) == c.colour;
    // Whole-number division, as for the pen width: 3 at 96 dpi, and 4 at 144, where the exact
    // value is 4.5.
    EXPECT_EQ(run, c.dpi * 3 / 96);
    EXPECT_EQ(canvas.pixel(50, 40), qRgb(0, 0, 255));
  }
  // Mode 1 draws no mark.
  QImage canvas = White();
  plat::PointerShot shot = BlueCursor(0, 0);
  shot.left = true;
  DrawCaptureCursor(canvas, shot, 50, 40, 96, 1);
  // x 34 is 50 - 16, where mode 2 would have drawn the outline.
  EXPECT_EQ(canvas.pixel(34, 40), qRgb(255, 255, 255));
}

}  // namespace
