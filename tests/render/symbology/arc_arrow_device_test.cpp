// Line-end decorations (ArcArrow) on an output device: what reaches the
// device's polyline, fill, circle and fill-circle operations, with the pen
// and fill each was drawn with.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/orv_aux_dev.h"
#include "render/symbology/arc_arrow.h"

namespace arc_arrow_device_test {

// One primitive the device received.
struct Drawn {
  char kind;  // 'l' polyline, 'f' fill polygon, 'c' circle, 'd' filled circle
  std::vector<_FPOINT> points;  // a circle: its centre
  double radius = 0;
  uint32_t colour = 0;
  float width = 0;
};

class RecordingDevice : public OrvAuxDev {
 public:
  void OutputPolyline(const _FPOINT* p, int n, const OrvAuxPen& pen) override {
    drawn.push_back({'l', std::vector<_FPOINT>(p, p + n), 0, pen.colour, pen.width});
  }
  void OutputFillPolygon(const _FPOINT* p, int n, const OrvAuxBrush& brush) override {
    drawn.push_back({'f', std::vector<_FPOINT>(p, p + n), 0, brush.colour, 0});
  }
  void OutputCircle(const _FPOINT& c, double r, const OrvAuxPen& pen) override {
    drawn.push_back({'c', {c}, r, pen.colour, pen.width});
  }
  void OutputFillCircle(const _FPOINT& c, double r, const OrvAuxBrush& brush) override {
    drawn.push_back({'d', {c}, r, brush.colour, 0});
  }
  std::string Kinds() const {
    std::string kinds;
    for (const Drawn& d : drawn) kinds += d.kind;
    return kinds;
  }
  std::vector<Drawn> drawn;
};

constexpr uint32_t kRed = 0x0000FF;

// The decoration of the segment (0, 0) to (100, 0) at size 10 and width 2.5.
RecordingDevice Draw(int style, double offset = 0, unsigned colour = kRed) {
  RecordingDevice device;
  ArcArrow(style, colour, 2.5).DrawOnDevice(&device, 10, 0, 0, 100, 0, 2, offset);
  return device;
}

TEST(ArcArrowOnDevice, EachShapeReachesTheDevicesOwnOperations) {
  struct Case {
    int style;
    const char* kinds;
  };
  const Case cases[] = {
      {1, "ll"},   {2, "f"},    {3, "f"},    {4, "f"},    {5, "f"},   {6, "d"},    {7, "f"},   {11, "llf"},
      {12, "ff"},  {21, "lld"}, {22, "fd"},  {25, "llf"}, {31, "l"},  {32, "l"},   {33, "l"},  {34, "l"},
      {35, "dc"},  {36, "c"},   {37, "f"},   {38, "f"},   {39, "d"},  {40, "l"},   {41, "ll"}, {42, "l"},
      {43, "l"},   {0, ""},     {8, ""},     {44, ""},    {-1, ""},   {101, "ll"}, {143, "l"},
  };
  for (const Case& c : cases) EXPECT_EQ(Draw(c.style).Kinds(), c.kinds) << c.style;
}

TEST(ArcArrowOnDevice, CoordinatesStayUnroundedAndPensAndFillsCarryTheColourAndExactWidth) {
  // The open arrowhead: the wide barbs at 20 degrees, a little under the size.
  RecordingDevice open = Draw(1, 0, 0x80000000u | kRed);
  ASSERT_EQ(open.drawn.size(), 2u);
  EXPECT_DOUBLE_EQ(open.drawn[0].points[0].x, 100);
  EXPECT_NEAR(open.drawn[0].points[1].x, 100 - 9.396, 1e-9);
  EXPECT_NEAR(open.drawn[0].points[1].y, -3.42, 1e-9);
  EXPECT_NEAR(open.drawn[1].points[1].y, 3.42, 1e-9);
  EXPECT_EQ(open.drawn[0].colour, kRed) << "the opacity byte is not the device's";
  EXPECT_FLOAT_EQ(open.drawn[0].width, 2.5f);
  // The narrow barbs of code 41.
  RecordingDevice narrow = Draw(41);
  EXPECT_NEAR(narrow.drawn[0].points[1].x, 100 - 10 * 100 / std::sqrt(10001.0) * 0.9863939238321437, 1e-9);
  // The half arrowhead keeps the other barb: below the line here.
  RecordingDevice half = Draw(3);
  for (const _FPOINT& p : half.drawn[0].points) EXPECT_GE(p.y, 0);
  // The bar: the exact width when above a tenth of the size.
  RecordingDevice bar = Draw(5);
  double minX = 1e9, maxX = -1e9;
  for (const _FPOINT& p : bar.drawn[0].points) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
  EXPECT_NEAR(maxX - minX, 2.5, 1e-6);
  // The dot: 0.6 of the half-width about E; the filled circle in the box one
  // unit wider; the white circle filled white, then outlined.
  RecordingDevice dot = Draw(6);
  EXPECT_NEAR(dot.drawn[0].radius, 0.6 * 3.42, 1e-9);
  EXPECT_DOUBLE_EQ(dot.drawn[0].points[0].x, 100);
  RecordingDevice disc = Draw(39);
  EXPECT_DOUBLE_EQ(disc.drawn[0].radius, 5.5);
  EXPECT_DOUBLE_EQ(disc.drawn[0].points[0].x, 100.5);
  EXPECT_EQ(disc.drawn[0].colour, kRed);
  RecordingDevice white = Draw(35);
  EXPECT_EQ(white.drawn[0].colour, 0xFFFFFFu);
  EXPECT_EQ(white.drawn[1].colour, kRed);
  // The setback moves the decoration unrounded along the segment.
  for (const auto& [offset, x] : {std::pair{10.0, 90.0}, {-5.0, 105.0}, {2.25, 97.75}})
    EXPECT_DOUBLE_EQ(Draw(1, offset).drawn[0].points[0].x, x) << offset;
}

TEST(OrvAuxDevEllipse, CirclesForSquareBoxesPolygonsOtherwiseNothingOutsideTheClip) {
  RecordingDevice device;
  OrvAuxPen pen;
  pen.colour = kRed;
  device.SetPen(pen);
  OrvAuxBrush brush;
  brush.colour = 0x00FF00;
  device.SetBrush(brush);
  device.DrawEllipse(0, 0, 10, 10);
  EXPECT_EQ(device.Kinds(), "dc");
  EXPECT_DOUBLE_EQ(device.drawn[0].radius, 5);
  EXPECT_DOUBLE_EQ(device.drawn[0].points[0].y, 5);
  device.drawn.clear();
  // A hollow fill and a pen of no line draw nothing of theirs.
  brush.pattern = 8;
  device.SetBrush(brush);
  device.DrawEllipse(0, 0, 10, 10);
  EXPECT_EQ(device.Kinds(), "c");
  device.drawn.clear();
  device.DrawEllipse(0, 0, 20, 10);
  ASSERT_EQ(device.Kinds(), "l");
  EXPECT_EQ(device.drawn[0].points.size(), 361u);
  EXPECT_DOUBLE_EQ(device.drawn[0].points[90].y, 10);
  device.drawn.clear();
  const QyDRect clip(50, 50, 100, 100);
  device.SetClip(&clip, 1);
  device.DrawEllipse(0, 0, 10, 10);
  EXPECT_EQ(device.Kinds(), "");
}

}  // namespace arc_arrow_device_test
