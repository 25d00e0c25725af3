// Placements of a polygon symbol inside a polygon of the bound layer: the
// lattice anchored at the rasteriser's label point, and the random pattern
// in a polygon that no copy fits in.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "crs/coord_info.h"
#include "render/symbology/line_symbol_engine.h"
#include "render/symbology/line_symbol_target.h"

namespace {

// A layer of one convex polygon (number 1), closed ring, counter-clockwise.
class OnePolygonTarget : public LineSymbolPaintTarget {
 public:
  explicit OnePolygonTarget(std::vector<_FPOINT> ring) : ring_(std::move(ring)) {}
  CoordInfo* CurrentLayer() override { return nullptr; }
  QyDRect ClipRect() override { return QyDRect(); }
  HDC DeviceContext() override { return nullptr; }
  QyGdiGraphics* Graphics() override { return nullptr; }
  int IsPrinting() override { return 0; }
  double LayerScaleDenominator() override { return 0; }
  double ViewScaleDenominator() override { return 0; }
  int MmToDevice(double) override { return 0; }
  int MapToDevicePoint(const _FPOINT&, POINT&) override { return 0; }
  void BeginPolygonPoints() override {}
  int AddPolygonPoint(double, double, double, int) override { return 0; }
  int FlushPolygon() override { return 0; }
  int FillPolygonBufferGdiplus() override { return 0; }
  const PolBrush* SwapPolygonBrush(const PolBrush*, int*) override { return nullptr; }
  int SwapGdiplusLines(int) override { return 0; }
  void ClearPolyline() override {}
  void ResetCurrentPoint() override {}
  void MoveTo(const _FPOINT&) override {}
  int LineToThinned(const _FPOINT&) override { return 0; }
  int LineTo(const _FPOINT&) override { return 0; }
  int FlushPolyline() override { return 0; }
  int PolygonOutline(int polygon, std::vector<_FPOINT>* outline, QyDRect* bounds) override {
    if (polygon != 1) return 0;
    *outline = ring_;
    QyDRect b(ring_[0].x, ring_[0].y, ring_[0].x, ring_[0].y);
    for (const _FPOINT& p : ring_)
      b = QyDRect(std::min(b.x1, p.x), std::min(b.y1, p.y), std::max(b.x2, p.x), std::max(b.y2, p.y));
    *bounds = b;
    return 1;
  }
  // Strictly inside the convex ring: left of every edge.
  int PolygonAt(const _FPOINT& p, int) override {
    for (size_t i = 0; i + 1 < ring_.size(); ++i) {
      const _FPOINT& a = ring_[i];
      const _FPOINT& b = ring_[i + 1];
      if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) <= 0) return 0;
    }
    return 1;
  }
  int PolygonArea(int, double* area) override {
    double twice = 0;
    for (size_t i = 0; i + 1 < ring_.size(); ++i) twice += ring_[i].x * ring_[i + 1].y - ring_[i + 1].x * ring_[i].y;
    *area = twice / 2;
    return 1;
  }

 private:
  std::vector<_FPOINT> ring_;
};

// A plane layer at 1:1000: one paper millimetre is one map unit.
CoordInfo PlaneAtOneToThousand() {
  CoordInfo coords;
  CoordBlock b = coords.GetBlock();
  b.Type = kCoordPlane;
  b.RectScaleDenomi = 1000;
  coords.SetBlock(b);
  return coords;
}

}  // namespace

TEST(LineSymbolArea, TheLatticeIsAnchoredAtTheLabelPointOfTheOutline) {
  // A convex ring of four vertices: its label point is the average of the
  // vertices, (20, 10), not the middle of its box, (20, 15).
  OnePolygonTarget target({_FPOINT(0, 0), _FPOINT(40, 0), _FPOINT(40, 10), _FPOINT(0, 30), _FPOINT(0, 0)});
  LineSymbolEngine engine;
  const double extent[4] = {-1, -1, 1, 1};
  std::vector<_FPOINT> out;
  ASSERT_GT(engine.PatternPointsInPolygon(target, extent, 1, 5, 4, 0, out), 3);
  bool anchor = false;
  for (const _FPOINT& p : out) {
    EXPECT_NEAR(0, std::remainder(p.x - 20, 5), 1e-9) << p.x;
    EXPECT_NEAR(0, std::remainder(p.y - 10, 4), 1e-9) << p.y;
    anchor = anchor || (std::fabs(p.x - 20) < 1e-9 && std::fabs(p.y - 10) < 1e-9);
  }
  EXPECT_TRUE(anchor) << "the label point itself carries a copy";
  // No step: the label point alone.
  ASSERT_EQ(1, engine.PatternPointsInPolygon(target, extent, 1, 0, 4, 0, out));
  EXPECT_NEAR(20, out[0].x, 1e-9);
  EXPECT_NEAR(10, out[0].y, 1e-9);
  // Another polygon number has no outline.
  EXPECT_EQ(0, engine.PatternPointsInPolygon(target, extent, 2, 5, 4, 0, out));
}

TEST(LineSymbolArea, ARandomPatternInAPolygonNoCopyFitsInStopsAtTheLabelPoint) {
  CoordInfo coords = PlaneAtOneToThousand();
  LineSymbolEngine engine;
  const double scales[3] = {1, 1, 0};
  SymElemList list(nullptr);
  engine.Bind(&coords, scales, &list, 0, 0, 0, 0, 0);
  ASSERT_NEAR(1, engine.MmToMap(1), 1e-12);
  // A strip one unit high and a symbol four units across.
  OnePolygonTarget strip({_FPOINT(0, 0), _FPOINT(400, 0), _FPOINT(400, 1), _FPOINT(0, 1), _FPOINT(0, 0)});
  const double wide[4] = {-2, -2, 2, 2};
  std::vector<_FPOINT> out;
  ASSERT_EQ(1, engine.PatternPointsInPolygon(strip, wide, 1, 1, 1, 2, out));
  EXPECT_NEAR(200, out[0].x, 1e-9);
  EXPECT_NEAR(0.5, out[0].y, 1e-9);
  // Where copies fit, the random places stay inside and keep their distance.
  OnePolygonTarget square({_FPOINT(0, 0), _FPOINT(40, 0), _FPOINT(40, 40), _FPOINT(0, 40), _FPOINT(0, 0)});
  const double small[4] = {-1, -1, 1, 1};
  const int n = engine.PatternPointsInPolygon(square, small, 1, 1, 16, 2, out);
  ASSERT_GT(n, 10);
  for (size_t i = 1; i < out.size(); ++i) {
    EXPECT_GT(out[i].x, 1.2);
    EXPECT_LT(out[i].y, 40 - 1.2);
    for (size_t j = 0; j < i; ++j) EXPECT_GE(std::hypot(out[i].x - out[j].x, out[i].y - out[j].y), std::sqrt(8.0));
  }
}
