// The output device base: its error texts, the values it keeps for its
// caller, and how polylines and polygons reach its polyline and fill
// operations with the current pen and fill, clipped to its rectangle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/orv_aux_dev.h"

namespace {

struct Call {
  std::string what;
  std::vector<_FPOINT> points;
  uint32_t colour;
};

class Recording : public OrvAuxDev {
 public:
  void OutputPolyline(const _FPOINT* p, int count, const OrvAuxPen& pen) override {
    calls.push_back({"polyline", std::vector<_FPOINT>(p, p + count), pen.colour});
  }
  void OutputFillPolygon(const _FPOINT* p, int count, const OrvAuxBrush& brush) override {
    calls.push_back({"fill", std::vector<_FPOINT>(p, p + count), brush.colour});
  }
  std::vector<Call> calls;
};

void ExpectPoints(const std::vector<_FPOINT>& want, const std::vector<_FPOINT>& got) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(want[i].x, got[i].x, 1e-12) << i;
    EXPECT_NEAR(want[i].y, got[i].y, 1e-12) << i;
    EXPECT_NEAR(want[i].z, got[i].z, 1e-12) << i;
  }
}

TEST(OrvAuxDev, ErrorTextsTagAndLink) {
  Recording device;
  EXPECT_EQ(device.GetErrorCode(), 0);
  EXPECT_EQ(device.GetErrorText(), u"");
  device.errorCode = kAuxDevOutOfMemory;
  EXPECT_EQ(device.GetErrorText(), u"メモリ不足で出力処理中にエラーが発生しました");
  device.errorCode = 2;
  EXPECT_EQ(device.GetErrorText(), u"出力処理中にエラーが発生しました");

  EXPECT_EQ(device.GetTag(), 0);
  device.SetTag(-7);
  EXPECT_EQ(device.GetTag(), -7);
  int anything = 0;
  device.SetLink(reinterpret_cast<intptr_t>(&anything));
  EXPECT_EQ(device.GetLink(), reinterpret_cast<intptr_t>(&anything));
}

TEST(OrvAuxDev, PolylinesGoToThePolylineOperationWithThePenClippedWhileClippingIsOn) {
  Recording device;
  OrvAuxPen red;
  red.colour = 0x0000FF;
  device.SetPen(red);
  // In and out of the rectangle (0,0)-(10,10) twice, z rising.
  const std::vector<_FPOINT> line = {{-5, 5, 0}, {5, 5, 10}, {5, 15, 20}, {5, 5, 30}, {15, 5, 40}};
  device.DrawPolyline(line.data(), static_cast<int>(line.size()));
  ASSERT_EQ(device.calls.size(), 1u) << "unclipped: one polyline";
  ExpectPoints(line, device.calls[0].points);
  EXPECT_EQ(device.calls[0].colour, 0x0000FFu);

  device.calls.clear();
  const QyDRect box(0, 0, 10, 10);
  device.SetClip(&box, 1);
  device.DrawPolyline(line.data(), static_cast<int>(line.size()));
  ASSERT_EQ(device.calls.size(), 2u) << "two runs inside";
  ExpectPoints({{0, 5, 5}, {5, 5, 10}, {5, 10, 15}}, device.calls[0].points);
  ExpectPoints({{5, 10, 25}, {5, 5, 30}, {10, 5, 35}}, device.calls[1].points);

  // A null rectangle keeps the one set; clipping off draws all again.
  device.calls.clear();
  device.SetClip(nullptr, 0);
  EXPECT_EQ(device.clipRect.x2, 10);
  device.DrawPolyline(line.data(), static_cast<int>(line.size()));
  ASSERT_EQ(device.calls.size(), 1u);

  // The no-line style draws nothing.
  device.calls.clear();
  OrvAuxPen none;
  none.style = 5;
  device.SetPen(none);
  device.DrawPolyline(line.data(), static_cast<int>(line.size()));
  EXPECT_TRUE(device.calls.empty());
}

TEST(OrvAuxDev, PolygonsAreFilledAndOutlinedRingByRingAndClipped) {
  Recording device;
  OrvAuxBrush blue;
  blue.colour = 0xFF0000;
  device.SetBrush(blue);
  OrvAuxPen black;
  device.SetPen(black);
  // A square with a square hole, each ring closed on its first point.
  const std::vector<_FPOINT> polygon = {{0, 0, 0},  {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0},
                                        {4, 4, 0},  {4, 6, 0},  {6, 6, 0},   {6, 4, 0},  {4, 4, 0}};
  device.DrawPolygon(polygon.data(), static_cast<int>(polygon.size()), nullptr);
  ASSERT_EQ(device.calls.size(), 3u) << "the fill, then the outline of each ring";
  EXPECT_EQ(device.calls[0].what, "fill");
  EXPECT_EQ(device.calls[0].colour, 0xFF0000u);
  ExpectPoints(polygon, device.calls[0].points);
  EXPECT_EQ(device.calls[1].what, "polyline");
  ExpectPoints({polygon.begin(), polygon.begin() + 5}, device.calls[1].points);
  ExpectPoints({polygon.begin() + 5, polygon.end()}, device.calls[2].points);

  // No fill and no line: nothing; clipped to the right half, the hole
  // ring is cut too and keeps its turn.
  device.calls.clear();
  OrvAuxPen none;
  none.style = 5;
  device.SetPen(none);
  OrvAuxBrush hollow;
  hollow.pattern = 8;
  device.SetBrush(hollow);
  device.DrawPolygon(polygon.data(), static_cast<int>(polygon.size()), nullptr);
  EXPECT_TRUE(device.calls.empty());
  device.SetBrush(blue);
  const QyDRect right(5, -1, 11, 11);
  device.SetClip(&right, 1);
  device.DrawPolygon(polygon.data(), static_cast<int>(polygon.size()), nullptr);
  ASSERT_EQ(device.calls.size(), 1u);
  ExpectPoints({{5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 10, 0}, {5, 0, 0},
                {5, 4, 0}, {5, 6, 0}, {6, 6, 0}, {6, 4, 0}, {5, 4, 0}},
               device.calls[0].points);
}

}  // namespace
