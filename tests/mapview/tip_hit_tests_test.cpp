// The hit tests of the attribute tips: sketch points, lines and areas at
// the clamped aperture (nearest alone, ties together, areas only when
// nothing else was hit), and quick-shape rectangles, circles, polygons,
// polylines, symbols and texts at the full aperture, as tables of cursor
// positions and expected hits.
#include "mapview/tip_hit_tests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "shapes/zq_shape.h"

namespace {

// Sketch coordinates: one millimetre of screen is 1e-5 degrees.
constexpr double kMm = 1e-5;

// Takes screen millimetres and stores degrees, so the tables below can be read in the unit of the
// aperture: SketchPoint(0.8, 0) lies at 8e-6 degrees.
std::unique_ptr<ZQShape::ZQElm> SketchPoint(double xMm, double yMm) {
  auto point = std::make_unique<ZQShape::ZQPoint>();
  point->Position = _FPOINT(xMm * kMm, yMm * kMm);
  return point;
}
std::unique_ptr<ZQShape::ZQElm> SketchLine(std::vector<_FPOINT> mm) {
  auto line = std::make_unique<ZQShape::ZQLine>();
  for (auto& p : mm) line->Points.push_back(_FPOINT(p.x * kMm, p.y * kMm));
  return line;
}
// Builds an area centred on the origin, where half is half the side in millimetres.
// SketchSquare(10) therefore reaches from -10 to 10 on both axes.
std::unique_ptr<ZQShape::ZQElm> SketchSquare(double half) {
  auto polygon = std::make_unique<ZQShape::ZQPolygon>();
  // The fifth corner repeats the first, so the ring is stored closed.
  for (auto [x, y] : {std::pair{-half, -half}, {half, -half}, {half, half}, {-half, half}, {-half, -half}})
    polygon->Ring.push_back(_FPOINT(x * kMm, y * kMm));
  return polygon;
}

// Keeps the order of the hits, so comparing the result with an expected list checks the order as
// well as the numbers.
std::vector<uint32_t> Numbers(const std::vector<TipHitItem>& hits) {
  std::vector<uint32_t> out;
  for (const auto& h : hits) out.push_back(h.number);
  return out;
}

// One value above the range, one below it and one inside: 5 comes down to 3, 0.5 goes up to 1, and
// 2.2 passes unchanged.
TEST(SketchHitTest, ApertureIsClampedToOneToThreeMillimetres) {
  EXPECT_DOUBLE_EQ(SketchApertureMm(5), 3);
  EXPECT_DOUBLE_EQ(SketchApertureMm(0.5), 1);
  EXPECT_DOUBLE_EQ(SketchApertureMm(2.2), 2.2);
}

TEST(SketchHitTest, NearestAloneTiesTogetherAreasLast) {
  // The tolerance is in degrees, like the coordinates, with one value per axis. Here both stand
  // for 3 mm, the largest sketch aperture.
  const SketchTolerance tolerance{3 * kMm, 3 * kMm};
  struct Case {
    const char* what;
    // Factories rather than finished elements: a unique_ptr cannot be moved out of an initializer
    // list, while a std::function can be copied, and the sketch takes over what each factory
    // returns.
    std::vector<std::function<std::unique_ptr<ZQShape::ZQElm>()>> elements;
    double cx, cy;  // cursor, mm
    // Element numbers count from 1 in the order of adding. In the first case the points are 0.8
    // and 0.5 mm away, so only 2 is expected. The point at (2.5, 2.5) is 3.54 mm away, outside the
    // ellipse, yet each axis is within 3 mm, so the box still accepts it. The last square has an
    // edge 0.5 mm from the cursor and is not hit, because an area needs the cursor inside it.
    std::vector<uint32_t> expected;
  } cases[] = {
      {"the nearer of two points alone", {[] { return SketchPoint(0.8, 0); }, [] { return SketchPoint(0, 0.5); }},
       0, 0, {2}},
      {"two points at the same distance", {[] { return SketchPoint(1, 0); }, [] { return SketchPoint(-1, 0); }},
       0, 0, {1, 2}},
      {"a point beyond the ellipse but in the box, nothing else", {[] { return SketchPoint(2.5, 2.5); }}, 0, 0, {1}},
      {"a point outside the box", {[] { return SketchPoint(4, 0); }}, 0, 0, {}},
      {"a line nearer than a point replaces it",
       {[] { return SketchPoint(2, 0); }, [] { return SketchLine({{-5, 1}, {5, 1}}); }}, 0, 0, {2}},
      {"a line farther than the ellipse", {[] { return SketchLine({{-5, 3.5}, {5, 3.5}}); }}, 0, 0, {}},
      {"an area under the cursor alone", {[] { return SketchSquare(10); }}, 0, 0, {1}},
      {"an area after a point hit", {[] { return SketchPoint(1, 0); }, [] { return SketchSquare(10); }}, 0, 0, {1}},
      {"an area with the cursor outside", {[] { return SketchSquare(2); }}, 2.5, 0, {}},
  };
  for (const Case& c : cases) {
    // A fresh sketch for each case makes the numbering start at 1 again.
    ZQShape sketch;
    for (const auto& make : c.elements) sketch.AddElement(make());
    std::vector<TipHitItem> hits;
    // The return value is 0 whether or not something was hit; the result is in hits. The 4 is the
    // owner number, which each hit must carry back.
    EXPECT_EQ(HitTestSketchElements(_FPOINT(c.cx * kMm, c.cy * kMm), tolerance, sketch, 4, nullptr, &hits), 0);
    EXPECT_EQ(Numbers(hits), c.expected) << c.what;
    for (const auto& h : hits) {
      EXPECT_EQ(h.kind, kTipKindSketch);
      EXPECT_EQ(h.owner, 4u);
    }
  }
}

// Both calls append to the same vector, which is how the second sketch learns of the first one's
// hit. The point is 1.41 mm from the cursor and is taken; the square contains the cursor but adds
// nothing, since hits is no longer empty.
TEST(SketchHitTest, AnAreaCountsOnlyWhenNoSketchHitBefore) {
  const SketchTolerance tolerance{3 * kMm, 3 * kMm};
  ZQShape first, second;
  first.AddElement(SketchPoint(1, 1));
  second.AddElement(SketchSquare(10));
  std::vector<TipHitItem> hits;
  HitTestSketchElements(_FPOINT(0, 0), tolerance, first, 0, nullptr, &hits);
  HitTestSketchElements(_FPOINT(0, 0), tolerance, second, 1, nullptr, &hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].owner, 0u);
  // Deleted elements are not visited.
  first.RemoveElement(1, 1);
  // Without this the hit from the calls above would remain, and the check for an empty list could
  // not show that the removed point was passed over.
  hits.clear();
  HitTestSketchElements(_FPOINT(0, 0), tolerance, first, 0, nullptr, &hits);
  EXPECT_TRUE(hits.empty());
}

// Quick-shape data units are millimetres of screen at 96 dpi.
QuickShapeHitContext MmContext(double aperture, int elliptic = 0) {
  // With elliptic 0 the aperture is a box; 1 narrows it to the ellipse inside that box.
  QuickShapeHitContext c;
  c.apertureMm = aperture;
  c.dpi = 96;
  c.elliptic = elliptic;
  // One pixel at 96 dpi is 25.4 / 96 = 0.2646 mm wide. Using that as the data units per pixel
  // makes an aperture of 3 mm reach exactly 3 units.
  c.unitsX = c.unitsY = 25.4 / 96;
  c.textLimits = QuickTextLimits{1.0, 50.0, 0, 0};
  return c;
}

// For elements given by their points; the type decides how they are read. A rectangle has just two
// opposite corners, while a polygon lists its corners without repeating the first.
QuickShapeHitElement Lines(int type, std::vector<_FPOINT> points) {
  QuickShapeHitElement e;
  e.type = type;
  e.points = std::move(points);
  return e;
}
// For symbols and texts, which have one position and a size instead of a list of points.
QuickShapeHitElement AtPoint(int type, double x, double y, double size, const char16_t* text = u"") {
  QuickShapeHitElement e;
  e.type = type;
  e.position = _FPOINT(x, y);
  e.size = size;
  e.text = text;
  return e;
}

TEST(QuickShapeHitTest, ElementsByKindAsATable) {
  struct Case {
    const char* what;
    std::vector<QuickShapeHitElement> elements;
    _FPOINT cursor;
    int filter;
    // The number of the element found, counted from 1, or -1 for none. In the polyline and symbol
    // case the line is 2.3 mm from the cursor and the symbol's position 0.2 mm, so 2 wins.
    int expected;
    double nearestDistance;  // < 0: not checked
  } cases[] = {
      {"inside a rectangle 1 mm from its edge: found through the edge",
       {Lines(kQuickShapeRectangle, {{0, 0}, {20, 20}})}, {19, 10}, 0, 1, 1.0},
      {"deep inside a rectangle: found as the area", {Lines(kQuickShapeRectangle, {{0, 0}, {20, 20}})}, {10, 10},
       0, 1, -1},
      {"outside a rectangle beyond the aperture", {Lines(kQuickShapeRectangle, {{0, 0}, {20, 20}})}, {24, 10}, 0, -1,
       -1},
      {"rectangles filtered out", {Lines(kQuickShapeRectangle, {{0, 0}, {20, 20}})}, {19, 10},
       kQuickSkipRectangles, -1, -1},
      {"line and area kinds filtered out", {Lines(kQuickShapeRectangle, {{0, 0}, {20, 20}})}, {19, 10},
       kQuickSkipLineArea, -1, -1},
      {"near a circle's rim outside", {Lines(kQuickShapeCircle, {{0, 0}, {10, 0}})}, {12, 0}, 0, 1, 2.0},
      {"an open polyline near its segment", {Lines(1, {{0, 0}, {10, 0}, {10, 10}})}, {5, 2}, 0, 1, 2.0},
      {"inside a polygon far from its edges", {Lines(kQuickShapePolygon, {{0, 0}, {30, 0}, {15, 30}})}, {15, 10}, 0,
       1, -1},
      {"the nearer of a polyline and a symbol",
       {Lines(1, {{0, 2.5}, {10, 2.5}}), AtPoint(12, 5, 0, 1)}, {5, 0.2}, 0, 2, -1},
      {"symbols filtered out", {AtPoint(12, 5, 0, 1)}, {5, 0.2}, kQuickSkipSymbols, -1, -1},
      {"a text under the cursor", {AtPoint(91, 0, 0, 5, u"abc")}, {3, -2}, 0, 1, -1},
      {"a text of 0.5 mm is never found", {AtPoint(91, 0, 0, 0.5, u"abc")}, {0.2, -0.1}, 0, -1, -1},
      {"texts filtered out", {AtPoint(91, 0, 0, 5, u"abc")}, {3, -2}, kQuickSkipTexts, -1, -1},
      {"an invalid element is skipped", {[] { auto e = Lines(1, {{0, 0}, {10, 0}}); e.valid = false; return e; }()},
       {5, 0}, 0, -1, -1},
  };
  for (const Case& c : cases) {
    // A far-off starting value: if a hit left the point unset, the distance check below would
    // fail.
    _FPOINT nearest(-999, -999);
    const int n = HitTestQuickShapeElements(c.elements, c.cursor, MmContext(3), c.filter, &nearest);
    EXPECT_EQ(n, c.expected) << c.what;
    // Compares the distance instead of the point itself. For the circle the cursor is at x = 12
    // and the rim at x = 10, which gives 2.0.
    if (c.nearestDistance >= 0)
      EXPECT_NEAR(std::hypot(nearest.x - c.cursor.x, nearest.y - c.cursor.y), c.nearestDistance, 1e-9) << c.what;
  }
}

TEST(QuickShapeHitTest, TheFullApertureNotTheSketchClamp) {
  // 4 mm from a polyline: found with the aperture 5 (no clamp to 3).
  const std::vector<QuickShapeHitElement> line{Lines(1, {{0, 0}, {10, 0}})};
  EXPECT_EQ(HitTestQuickShapeElements(line, _FPOINT(5, 4), MmContext(5), 0, nullptr), 1);
  EXPECT_EQ(HitTestQuickShapeElements(line, _FPOINT(5, 4), MmContext(3), 0, nullptr), -1);
  // The box corner counts without the ellipse, not with it.
  const std::vector<QuickShapeHitElement> corner{Lines(1, {{2.8, 2.8}, {10, 10}})};
  // The line runs away from the cursor, so its end (2.8, 2.8) is the nearest point: 2.8 on each
  // axis fits the box of 3, but the straight distance is 3.96.
  EXPECT_EQ(HitTestQuickShapeElements(corner, _FPOINT(0, 0), MmContext(3, 0), 0, nullptr), 1);
  EXPECT_EQ(HitTestQuickShapeElements(corner, _FPOINT(0, 0), MmContext(3, 1), 0, nullptr), -1);
}

TEST(QuickShapeHitTest, TextHeights) {
  // The last two values fix the minimum and the maximum. At 0, a height outside the limits is not
  // drawn; at 1, it is brought to the limit and drawn.
  const QuickTextLimits free{1.0, 50.0, 0, 0};
  bool drawn = false;
  // 5 mm at 96 dpi: 18.9 pixels, a negative font height.
  EXPECT_EQ(QuickTextHeight(5, true, 2, 96, 0, free, &drawn), -18);
  EXPECT_TRUE(drawn);
  // Not fixed: times the scale ratio; enlarged: times 4/3.
  EXPECT_EQ(QuickTextHeight(5, false, 2, 96, 0, free, &drawn), -37);
  // 3 mm times 4/3 is 4 mm, or 15.1 pixels; the fraction is dropped.
  EXPECT_EQ(QuickTextHeight(3, true, 1, 96, 1, free, &drawn), -15);
  // Below the minimum: not drawn, unless the minimum is fixed.
  QuickTextHeight(0.8, true, 1, 96, 0, free, &drawn);
  // The flag was true after the calls above, so this also shows that the function writes it when
  // nothing is drawn.
  EXPECT_FALSE(drawn);
  // 0.8 mm is raised to 1.0 mm, which is 3.78 pixels and becomes -3.
  EXPECT_EQ(QuickTextHeight(0.8, true, 1, 96, 0, QuickTextLimits{1.0, 50.0, 1, 0}, &drawn), -3);
  EXPECT_TRUE(drawn);
  // Above the maximum: not drawn, unless the maximum is fixed.
  QuickTextHeight(60, true, 1, 96, 0, free, &drawn);
  EXPECT_FALSE(drawn);
  // 60 mm is lowered to 50 mm, which is 188.98 pixels and becomes -188.
  EXPECT_EQ(QuickTextHeight(60, true, 1, 96, 0, QuickTextLimits{1.0, 50.0, 0, 1}, &drawn), -188);
  EXPECT_TRUE(drawn);
  // Two pixels or less is never drawn, even with the minimum fixed.
  QuickTextHeight(0.4, true, 1, 96, 0, QuickTextLimits{0.5, 50.0, 1, 0}, &drawn);
  // 0.4 mm is raised to 0.5 mm, but that is only 1.89 pixels.
  EXPECT_FALSE(drawn);
}

}  // namespace
