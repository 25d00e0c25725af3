// The chart symbols on an output device (doubles, y upwards): the faces,
// bodies, caps, walls and slices the device receives, their fills and pens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/orv_aux_dev.h"
#include "ui/qy_bar_chart.h"
#include "ui/qy_pie_chart.h"

namespace {

struct Received {
  std::string what;  // "fill", "line", "circle fill", "circle"
  std::vector<_FPOINT> points;
  uint32_t colour;
  int style;
  double radius;
};

class RecordingDevice : public OrvAuxDev {
 public:
  void OutputPolyline(const _FPOINT* p, int count, const OrvAuxPen& pen) override {
    got.push_back({"line", std::vector<_FPOINT>(p, p + count), pen.colour, pen.style, 0});
  }
  void OutputFillPolygon(const _FPOINT* p, int count, const OrvAuxBrush& fill) override {
    got.push_back({"fill", std::vector<_FPOINT>(p, p + count), fill.colour, fill.pattern, 0});
  }
  void OutputFillCircle(const _FPOINT& centre, double radius, const OrvAuxBrush& fill) override {
    got.push_back({"circle fill", {centre}, fill.colour, fill.pattern, radius});
  }
  void OutputCircle(const _FPOINT& centre, double radius, const OrvAuxPen& pen) override {
    got.push_back({"circle", {centre}, pen.colour, pen.style, radius});
  }
  std::vector<Received> got;
};

double Area(const std::vector<_FPOINT>& ring) {
  double twice = 0;
  for (size_t i = 0; i + 1 < ring.size(); ++i) twice += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
  return twice / 2;
}

void Bounds(const std::vector<_FPOINT>& ring, double* x1, double* y1, double* x2, double* y2) {
  *x1 = *y1 = 1e300, *x2 = *y2 = -1e300;
  for (const auto& p : ring) {
    *x1 = std::min(*x1, p.x), *y1 = std::min(*y1, p.y);
    *x2 = std::max(*x2, p.x), *y2 = std::max(*y2, p.y);
  }
}

void ExpectRing(const std::vector<std::pair<double, double>>& want, const std::vector<_FPOINT>& got) {
  ASSERT_EQ(got.size(), want.size() + 1);
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].first, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].second, 1e-9) << i;
  }
  EXPECT_EQ(got.back().x, got.front().x);
  EXPECT_EQ(got.back().y, got.front().y);
}

OrvAuxPen GreenPen() {
  OrvAuxPen pen;
  pen.style = 0;
  pen.colour = 0x00FF00;
  pen.width = 0.25f;
  return pen;
}

// Box bars: the anchor placement of a y-up device, the baseline above the
// room kept for negatives, the empty slot of a negative value and the faces
// in the order top, side, front with fractional sizes kept.
TEST(QyChartDevice, BoxBarsFillTheirFacesThenOutlineThemWithTheDevicePen) {
  struct Case {
    const char* name;
    int horizontal, stacked, flags;
    // The first drawn bar's front face.
    std::vector<std::pair<double, double>> front;
  };
  // Values 10.5, -3, 6.25; bar 4, gap 2, depth 1.5. Side by side the box is
  // 4 x 3 + 2 x 2 + 1.5 = 17.5 across and 10.5 + 3 + 1.5 = 15 along;
  // stacked 5.5 across, 16.75 + 1.5 = 18.25 along.
  const Case cases[] = {
      // Top-left anchor (flags 0): the box lies below y = 100; baseline 85 + 3.
      {"columns", 0, 0, 0, {{50, 88}, {50, 98.5}, {54, 98.5}, {54, 88}}},
      // Centred (5): box 17.5 x 15 about (50, 100) -> x0 41.25, y0 92.5.
      {"centred columns", 0, 0, 5, {{41.25, 95.5}, {41.25, 106}, {45.25, 106}, {45.25, 95.5}}},
      // Bottom edge, right edge (8 | 2): box 15 x 17.5, x0 35, y0 100; the
      // first row's top is the box top 117.5, the baseline 35 + 3.
      {"bars", 1, 0, 10, {{38, 116}, {48.5, 116}, {48.5, 112}, {38, 112}}},
      // Stacked columns grow from the bottom edge: box 5.5 x 18.25 below 100.
      {"stacked columns", 0, 1, 0, {{50, 81.75}, {50, 92.25}, {54, 92.25}, {54, 81.75}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QyBarChart chart;
    chart.SetCylinder(0);
    chart.SetHorizontal(c.horizontal);
    chart.SetStacked(c.stacked);
    chart.SetBarSize(4, 2);
    chart.SetDepth(1.5f, 0.5f);
    chart.SetItemCount(3);
    chart.SetColor(-1, 0xFF0000C8u);
    const double values[] = {10.5, -3, 6.25};
    for (int i = 0; i < 3; ++i) chart.SetValue(i, values[i]);
    QyLogPen pen;
    pen.lopnStyle = PS_SOLID;
    chart.SetPen(pen);
    chart.SetDevicePen(GreenPen());
    RecordingDevice device;
    EXPECT_EQ(chart.DrawToDevice(&device, _FPOINT(50, 100, 0), c.flags), 0);
    // Two drawn bars: three fills then three outlines each.
    ASSERT_EQ(device.got.size(), 12u);
    const char* order[] = {"fill", "fill", "fill", "line", "line", "line"};
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(device.got[i].what, order[i % 6]) << i;
    EXPECT_EQ(device.got[0].colour, 0x000064u) << "top face shaded";
    EXPECT_EQ(device.got[1].colour, 0x000064u) << "side face shaded";
    EXPECT_EQ(device.got[2].colour, 0x0000C8u) << "front face";
    EXPECT_EQ(device.got[0].style, 0) << "solid fill";
    for (int i = 3; i < 6; ++i) {
      EXPECT_EQ(device.got[i].colour, 0x00FF00u);
      EXPECT_EQ(device.got[i].points.size(), 5u);
    }
    ExpectRing(c.front, device.got[2].points);
    EXPECT_NEAR(std::fabs(Area(device.got[2].points)), 4 * 10.5, 1e-9);
    EXPECT_NEAR(std::fabs(Area(device.got[0].points)), 1.5 * 10.5 * (c.horizontal ? 1 : 4 / 10.5), 1e-9);
  }
}

TEST(QyChartDevice, WithoutAChartPenBoxesAreOnlyFilledAndWithoutDepthOnlyTheirFronts) {
  QyBarChart chart;
  chart.SetCylinder(0);
  chart.SetItemCount(2);
  chart.SetValue(0, 7);
  chart.SetValue(1, 0);
  chart.SetDevicePen(GreenPen());
  RecordingDevice device;
  chart.DrawToDevice(&device, _FPOINT(0, 0, 0), 8);
  ASSERT_EQ(device.got.size(), 1u);
  EXPECT_EQ(device.got[0].what, "fill");
  ExpectRing({{0, 0}, {0, 7}, {24, 7}, {24, 0}}, device.got[0].points);

  chart.SetItemCount(0);
  device.got.clear();
  chart.DrawToDevice(&device, _FPOINT(0, 0, 0), 0);
  EXPECT_TRUE(device.got.empty());
  EXPECT_EQ(chart.DrawToDevice(nullptr, _FPOINT(0, 0, 0), 0), 0);
}

// Cylinders: the body follows the outer halves of both end ellipses in the
// shaded colour, the cap is the tip ellipse in the item colour, both with
// the device pen.
TEST(QyChartDevice, CylindersDrawABodyAlongTheirEndEllipsesAndATipCap) {
  struct Case {
    const char* name;
    int horizontal;
    double bx1, by1, bx2, by2;  // the body's bounds
    double area;                // body: the bar between its two ellipse centres
  };
  // Value 20, bar 6, depth 4, bottom-left anchor (flags 8) at (10, 10): the
  // body loses half the tip ellipse at one end and gains half the base
  // ellipse at the other.
  const Case cases[] = {
      {"column", 0, 10, 10, 16, 32, 6 * 20},
      {"bar", 1, 10, 10, 32, 16, 6 * 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QyBarChart chart;
    chart.SetHorizontal(c.horizontal);
    chart.SetBarSize(6, 1);
    chart.SetDepth(4, 0.5f);
    chart.SetItemCount(1);
    chart.SetColor(0, 0x00FF0000u);
    chart.SetValue(0, 20);
    chart.SetDevicePen(GreenPen());
    RecordingDevice device;
    chart.DrawToDevice(&device, _FPOINT(10, 10, 0), 8);
    // Body: fill and outline; cap: the 360-sided ellipse, fill and outline.
    ASSERT_EQ(device.got.size(), 4u);
    EXPECT_EQ(device.got[0].what, "fill");
    EXPECT_EQ(device.got[0].colour, 0x7F0000u);
    EXPECT_EQ(device.got[1].what, "line");
    EXPECT_EQ(device.got[1].colour, 0x00FF00u);
    double x1, y1, x2, y2;
    Bounds(device.got[0].points, &x1, &y1, &x2, &y2);
    EXPECT_NEAR(x1, c.bx1, 1e-6);
    EXPECT_NEAR(y1, c.by1, 1e-6);
    EXPECT_NEAR(x2, c.bx2, 1e-6);
    EXPECT_NEAR(y2, c.by2, 1e-6);
    EXPECT_NEAR(std::fabs(Area(device.got[0].points)), c.area, 0.05);
    EXPECT_EQ(device.got[2].what, "fill");
    EXPECT_EQ(device.got[2].colour, 0xFF0000u);
    EXPECT_EQ(device.got[2].points.size(), 361u);
    EXPECT_NEAR(std::fabs(Area(device.got[2].points)), M_PI * 3 * 2, 0.01);
  }
}

// A flat pie: slices are device pies of their shares, clockwise from 12
// o'clock as seen on a y-up device; a slice holding the whole circle is a
// device circle.
TEST(QyChartDevice, PieSlicesAreDevicePiesOfTheirSharesClockwiseFromTwelve) {
  QyPieChart chart;
  chart.SetFixedSize(1);
  chart.SetScale(10);
  chart.SetItemCount(3);
  const double values[] = {1, 0, 3};
  const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000};
  for (int i = 0; i < 3; ++i) chart.SetValue(i, values[i]), chart.SetColor(i, colours[i]);
  chart.SetDevicePen(GreenPen());
  RecordingDevice device;
  EXPECT_EQ(chart.DrawToDevice(&device, _FPOINT(100, 200, 0), 5), 1);
  std::vector<const Received*> fills;
  for (const auto& r : device.got)
    if (r.what == "fill") fills.push_back(&r);
  ASSERT_EQ(fills.size(), 2u) << "the zero slice is not drawn";
  for (const Received* f : fills) {
    const bool first = f->colour == 0x0000FFu;
    EXPECT_TRUE(first || f->colour == 0xFF0000u);
    EXPECT_NEAR(std::fabs(Area(f->points)), M_PI * 100 * (first ? 0.25 : 0.75), 0.5);
    double x1, y1, x2, y2;
    Bounds(f->points, &x1, &y1, &x2, &y2);
    if (first) {
      // 12 to 3 o'clock: the upper right quarter about the centre (100, 200).
      EXPECT_NEAR(x1, 100, 1e-3);
      EXPECT_NEAR(y1, 200, 1e-3);
      EXPECT_NEAR(x2, 110, 1e-3);
      EXPECT_NEAR(y2, 210, 1e-3);
    } else {
      EXPECT_NEAR(x1, 90, 1e-3);
      EXPECT_NEAR(y2, 210, 1e-3);
    }
  }
  // Every slice is outlined with the device pen.
  const auto lines = std::count_if(device.got.begin(), device.got.end(),
                                   [](const Received& r) { return r.what == "line" && r.colour == 0x00FF00u; });
  EXPECT_EQ(lines, 2);

  chart.SetItemCount(1);
  chart.SetValue(0, 5);
  chart.SetColor(0, 0x123456);
  device.got.clear();
  chart.DrawToDevice(&device, _FPOINT(0, 0, 0), 0);
  ASSERT_EQ(device.got.size(), 2u);
  EXPECT_EQ(device.got[0].what, "circle fill");
  EXPECT_EQ(device.got[0].colour, 0x123456u);
  EXPECT_NEAR(device.got[0].radius, 10, 1e-12);
  // Top-left anchor: the circle lies below and right of the anchor.
  EXPECT_NEAR(device.got[0].points[0].x, 10, 1e-12);
  EXPECT_NEAR(device.got[0].points[0].y, -10, 1e-12);
  EXPECT_EQ(device.got[1].what, "circle");
}

// A tilted pie: walls below the front slices in the wall colour, the top
// ellipse flattened by the tilt and lying at the box top.
TEST(QyChartDevice, ATiltedPieDrawsWallsBelowItsTopFaces) {
  QyPieChart chart;
  chart.SetFixedSize(1);
  chart.SetScale(10);
  chart.SetSolid(4, 60, 0.5f);
  chart.SetItemCount(2);
  chart.SetValue(0, 1);
  chart.SetValue(1, 1);
  chart.SetColor(0, 0x0000C8);
  chart.SetColor(1, 0x00C800);
  RecordingDevice device;
  // Bottom-left anchor at (0, 0): box 20 x (10 + 4 sin 60).
  chart.DrawToDevice(&device, _FPOINT(0, 0, 0), 8);
  const double wall = 4 * std::sin(M_PI / 3), boxTop = 10 + wall;
  double wallArea = 0, topArea = 0, lowest = 1e300, highest = -1e300;
  for (const auto& r : device.got) {
    ASSERT_EQ(r.what, "fill") << "the device pen draws no line";
    double x1, y1, x2, y2;
    Bounds(r.points, &x1, &y1, &x2, &y2);
    lowest = std::min(lowest, y1);
    highest = std::max(highest, y2);
    if (r.colour == 0x000064u || r.colour == 0x006400u) {
      wallArea += std::fabs(Area(r.points));
    } else {
      EXPECT_GE(y1, boxTop - 10 - 1e-6) << "top faces lie on the top ellipse";
      topArea += std::fabs(Area(r.points));
    }
  }
  EXPECT_NEAR(lowest, 0, 1e-6);
  EXPECT_NEAR(highest, boxTop, 1e-6);
  EXPECT_NEAR(topArea, M_PI * 10 * 5, 0.5);
  // Four quarters of wall (front and back, each later covered where it
  // lies behind), each a band of the wall's height over half the width.
  EXPECT_NEAR(wallArea, 4 * 10 * wall, 0.5);
}

}  // namespace
