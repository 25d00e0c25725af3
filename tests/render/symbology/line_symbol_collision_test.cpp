// Centred strands and the collision check of repeated parts on fixed
// polylines in paper units, and the crossing and overlap tests they use.
// Projections are recomputed here by a plain nearest-point search.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/qy_point_in_polygon.h"
#include "render/symbology/line_symbol_overlap.h"
#include "line_symbol_layout_fixture.h"

using namespace line_symbol_bytes;

namespace {

// The point of the polyline nearest to p (the first segment wins a tie).
_FPOINT Nearest(const SymLineElem& strand, const _FPOINT& p) {
  _FPOINT best;
  double bestD = -1;
  for (int s = 0; s + 1 < strand.count; ++s) {
    const _FPOINT& a = strand.points[static_cast<size_t>(s)];
    const _FPOINT& b = strand.points[static_cast<size_t>(s + 1)];
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const _FPOINT f(a.x + t * dx, a.y + t * dy);
    const double d = std::hypot(p.x - f.x, p.y - f.y);
    if (bestD < 0 || d < bestD) bestD = d, best = f;
  }
  return best;
}

// Circles of pen width w repeated every `pitch` with the check word. The
// test compares pen widths, but groups whose boxes (radius and half the pen
// width) lie apart are passed over first.
_SLINE Circles(double w, double pitch, int chk, uint32_t mode = 0, double radius = 0.3) {
  _SLINE s = Strand({MakePart(kArcCir, 0, radius, w), MakePart(kArcSpc, 0, pitch)}, {0, 1}, pitch, mode);
  s.chkF = chk;
  return s;
}

const SymLineElem kBend = Line({_FPOINT(0, 0, 1), _FPOINT(10, 0), _FPOINT(10, 10, 2)});

}  // namespace

TEST_F(LayoutTest, CentredPartsAreProjectedFromTheBaseLine) {
  // Circles every 5 mm of the base line, drawn on a strand 2 mm to the side.
  const SymLineElem base = Line({_FPOINT(0, 0, 1), _FPOINT(20, 0), _FPOINT(20, 20, 2)});
  _SLINE s = Strand({MakePart(kArcCir, 0, 0.5, 0.1), MakePart(kArcSpc, 0, 5)}, {0, 1}, 5, kDrawCCalc);
  s.dir = kDirRight;
  s.len = 2;
  ASSERT_NE(nullptr, LayOut({s}, base));
  const SymLineElem& strand = lib->arcEngine->strands[0];
  ASSERT_GE(strand.count, 3);
  ASSERT_EQ(8, Elems().circleElemCount);
  const _FPOINT onBase[8] = {_FPOINT(0, 0),  _FPOINT(5, 0),  _FPOINT(10, 0), _FPOINT(15, 0),
                             _FPOINT(20, 0), _FPOINT(20, 5), _FPOINT(20, 10), _FPOINT(20, 15)};
  for (int i = 0; i < 8; ++i) {
    const _FPOINT expected = Nearest(strand, onBase[i]);
    const _FPOINT& c = Elems().circleElems[static_cast<size_t>(i)].points[0];
    EXPECT_NEAR(expected.x, c.x, 1e-9) << i;
    EXPECT_NEAR(expected.y, c.y, 1e-9) << i;
    // Off the corner every part stands 2 mm beside its base position.
    if (i != 4) EXPECT_NEAR(2, std::hypot(c.x - onBase[i].x, c.y - onBase[i].y), 1e-9) << i;
  }

  // With no offset the strand is the base line and every part stands on it.
  s.len = 0;
  ASSERT_NE(nullptr, LayOut({s}, base));
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(onBase[i].x, Elems().circleElems[static_cast<size_t>(i)].points[0].x, 1e-12) << i;
    EXPECT_NEAR(onBase[i].y, Elems().circleElems[static_cast<size_t>(i)].points[0].y, 1e-12) << i;
  }
}

TEST_F(LayoutTest, CentredLinesRunOnTheStrandBetweenProjections) {
  // From 15 mm along the base, a 10 mm line round the corner, then a circle.
  const SymLineElem base = Line({_FPOINT(0, 0, 1), _FPOINT(20, 0), _FPOINT(20, 20, 2)});
  _SLINE s;
  s.dir = kDirLeft;
  s.len = 1;
  s.drawMode = kDrawCCalc;
  s.parts = {MakePart(kArcSpc, 0, 15), MakePart(kArcLin, 0, 0.2, 10), MakePart(kArcCir, 0, 0.5, 0.1)};
  s.stp = {0, 1, 2};
  ASSERT_NE(nullptr, LayOut({Counted(s)}, base));
  const SymLineElem& strand = lib->arcEngine->strands[0];
  ASSERT_EQ(1, Elems().lineElemCount);
  const SymLineElem& line = LineAt(0);
  const _FPOINT from = Nearest(strand, _FPOINT(15, 0)), to = Nearest(strand, _FPOINT(20, 5));
  ASSERT_GE(line.count, 3);  // the strand's corner lies between
  EXPECT_NEAR(from.x, line.points[0].x, 1e-9);
  EXPECT_NEAR(from.y, line.points[0].y, 1e-9);
  EXPECT_NEAR(to.x, line.points[static_cast<size_t>(line.count - 1)].x, 1e-9);
  EXPECT_NEAR(to.y, line.points[static_cast<size_t>(line.count - 1)].y, 1e-9);
  for (int k = 1; k + 1 < line.count; ++k) {
    bool vertex = false;
    for (const _FPOINT& v : strand.points) vertex |= v.x == line.points[static_cast<size_t>(k)].x &&
                                                     v.y == line.points[static_cast<size_t>(k)].y;
    EXPECT_TRUE(vertex) << k;
  }
  // The walk moved 10 mm along the base: the circle stands at 25 mm.
  ASSERT_EQ(1, Elems().circleElemCount);
  EXPECT_NEAR(to.x, Elems().circleElems[0].points[0].x, 1e-9);
  EXPECT_NEAR(to.y, Elems().circleElems[0].points[0].y, 1e-9);
}

TEST_F(LayoutTest, CentredLeftoversAreDrawnOnTheStrand) {
  // 2 mm dashes every 3 mm on 10 mm, centred: 0.5 mm left at each end.
  _SLINE s = Strand({MakePart(kArcLin, 0, 0.3, 2), MakePart(kArcSpc, 0, 1)}, {0, 1}, 3,
                    kDrawCCalc | kDrawKoteiC | kDrawYohaku);
  s.dir = kDirRight;
  s.len = 2;
  ASSERT_NE(nullptr, LayOut({s}, Line({_FPOINT(0, 0, 1), _FPOINT(10, 0, 2)})));
  const double y = lib->arcEngine->strands[0].points[0].y;
  EXPECT_NEAR(2, std::fabs(y), 1e-9);
  ASSERT_EQ(5, Elems().lineElemCount);
  const SymLineElem& first = LineAt(0);
  EXPECT_EQ(0x10200u, first.penStyle);
  EXPECT_EQ(0.3, first.width);
  EXPECT_NEAR(0, first.points[0].x, 1e-9);
  EXPECT_NEAR(0.5, first.points[1].x, 1e-9);
  EXPECT_NEAR(y, first.points[1].y, 1e-9);
  EXPECT_NEAR(0.5, LineAt(1).points[0].x, 1e-9);  // the first dash
  EXPECT_NEAR(2.5, LineAt(1).points[1].x, 1e-9);
  EXPECT_NEAR(y, LineAt(1).points[1].y, 1e-9);
  const SymLineElem& last = LineAt(4);
  EXPECT_NEAR(9.5, last.points[0].x, 1e-9);
  EXPECT_NEAR(10, last.points[1].x, 1e-9);
}

TEST(LineSymbolCentred, SearchWindowsProjectionsAndSubpaths) {
  LineSymbolArcEngine engine;
  struct Case {
    std::vector<int> loops;
    int range, base, n, lo, hi;
  };
  const Case cases[] = {
      {{}, 2, 10, 30, 8, 12},          // segments 8 to 11
      {{}, -1, 10, 30, 0, 29},         // the whole strand
      {{}, 2, 1, 30, 0, 3},            // clamped at the start
      {{3, 7}, 2, 5, 30, 3, 7},        // between the crossings
      {{3, 7}, 2, 3, 30, 0, 7},        // not above the first
      {{3, 7}, 2, 7, 30, 4, 29},       // not below the last
      {{3, 7, 12}, 2, 7, 30, 6, 12},   // the later bracketing pair wins
      {{3, 7, 12}, 2, 12, 30, 8, 29},  // at the last
      {{5}, 2, 10, 30, 8, 12},         // one index is no window
  };
  for (const Case& c : cases) {
    engine.loopList = c.loops;
    engine.searchRange = c.range;
    int lo, hi;
    engine.SearchWindow(c.base, c.n, &lo, &hi);
    EXPECT_EQ(c.lo, lo) << c.base << " " << c.loops.size();
    EXPECT_EQ(c.hi, hi) << c.base << " " << c.loops.size();
  }
  engine.loopList.clear();
  engine.searchRange = -1;
  const SymLineElem strand = Line({_FPOINT(0, 0), _FPOINT(10, 0), _FPOINT(10, 10)});
  LinePosition q;
  // Equally near both segments: the lower index wins.
  EXPECT_EQ(0, engine.ProjectToStrand(5, 5, 0, strand, q));
  EXPECT_EQ(5, q.x);
  EXPECT_EQ(0, q.y);
  EXPECT_EQ(1, engine.ProjectToStrand(12, 4, 0, strand, q));
  EXPECT_EQ(10, q.x);
  EXPECT_EQ(4, q.y);
  // A strand of one point has no segment to project on.
  EXPECT_EQ(-1, engine.ProjectToStrand(1, 1, 0, Line({_FPOINT(0, 0)}), q));

  LinePosition from, to;
  from.x = 2, from.y = 1;
  to.x = 11, to.y = 6, to.segment = 1;
  const SymLineElem* sub = engine.StrandSubpath(from, to, strand);
  ASSERT_NE(nullptr, sub);
  ASSERT_EQ(3, sub->count);
  EXPECT_EQ(2, sub->points[0].x);
  EXPECT_EQ(10, sub->points[1].x);
  EXPECT_EQ(0, sub->points[1].y);
  EXPECT_EQ(6, sub->points[2].y);
  // An end that projects onto an earlier segment: just the two projections.
  sub = engine.StrandSubpath(to, from, strand);
  ASSERT_EQ(2, sub->count);
  EXPECT_EQ(10, sub->points[0].x);
  EXPECT_EQ(2, sub->points[1].x);
}

TEST_F(LayoutTest, OverlappingRepeatedPartsArePushedForwards) {
  // Ring circles of pen width 1 mm every 1.5 mm: centres closer than 2 mm collide.
  ASSERT_NE(nullptr, LayOut({Circles(1, 1.5, 2)}, kBend));
  const std::vector<std::pair<double, double>> expected = {{0, 0},  {2.5, 0},  {5, 0}, {7.5, 0},
                                                           {10, 2}, {10, 4.5}, {10, 7}};
  // At (9, 0) the push reaches the corner and jumps 2 more onto the next
  // segment, where the part is drawn again; at (10, 9.5) it runs off the end.
  ASSERT_EQ(static_cast<int>(expected.size()), Elems().circleElemCount);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(expected[i].first, Elems().circleElems[i].points[0].x, 1e-9) << i;
    EXPECT_NEAR(expected[i].second, Elems().circleElems[i].points[0].y, 1e-9) << i;
  }
  EXPECT_EQ(-1, Elems().circleElems[4].partIndex);  // drawn again by the check
  EXPECT_EQ(0, Elems().circleElems[3].partIndex);   // moved in place
  EXPECT_EQ(7, Elems().groupCount);
  EXPECT_NEAR(7.5 - 0.3 - 0.5, Elems().groups[3].box[0], 1e-9);  // boxes follow the move

  // Far enough apart nothing moves, and every group is recorded.
  ASSERT_NE(nullptr, LayOut({Circles(0.5, 1.5, 2)}, kBend));
  EXPECT_EQ(13, Elems().circleElemCount);
  EXPECT_EQ(13, Elems().groupCount);
  EXPECT_NEAR(1.5, Elems().circleElems[1].points[0].x, 1e-12);
  // Without a check word nothing is recorded; with the start-shift bit
  // outside segment mode the groups are recorded and never pushed.
  for (int chk : {0, 3}) {
    ASSERT_NE(nullptr, LayOut({Circles(1, 1.5, chk)}, kBend));
    EXPECT_EQ(13, Elems().circleElemCount) << chk;
    EXPECT_EQ(chk == 0 ? 0 : 13, Elems().groupCount) << chk;
    EXPECT_NEAR(1.5, Elems().circleElems[1].points[0].x, 1e-12) << chk;
  }
}

TEST_F(LayoutTest, PartsCrossingTheLineArePushedOffItsEnd) {
  // Filled 1 mm boxes centred on the line every 3 mm: only the first, laid
  // before any group exists, stays when parts must keep clear of the line.
  _SLINE s = Strand({MakePart(kArcBox, 0, 1, 1, -1), MakePart(kArcSpc, 0, 3)}, {0, 1}, 3);
  const SymLineElem line = Line({_FPOINT(0, 0, 1), _FPOINT(10, 0, 2)});
  ASSERT_NE(nullptr, LayOut({s}, line));
  EXPECT_EQ(3, Elems().polygonElemCount);
  s.chkF = 4;
  ASSERT_NE(nullptr, LayOut({s}, line));
  ASSERT_EQ(1, Elems().polygonElemCount);
  EXPECT_NEAR(-0.5, Elems().polygonElems[0].points[0].x, 1e-12);
  EXPECT_EQ(1, Elems().groupCount);
}

TEST_F(LayoutTest, SegmentStartsShiftByTheTrialPush) {
  // Segment mode, groups recorded unpushed; the second segment's trial finds
  // its first circle 2 mm from the last of the first segment (closer than
  // 2.4 mm) and needs a push of 2 mm, so the segment starts at (10, 2).
  ASSERT_NE(nullptr, LayOut({Circles(1.2, 2, 3, kDrawBp, 1)}, kBend));
  const std::vector<std::pair<double, double>> expected = {{0, 0},  {2, 0},  {4, 0},  {6, 0}, {8, 0},
                                                           {10, 2}, {10, 4}, {10, 6}, {10, 8}};
  ASSERT_EQ(static_cast<int>(expected.size()), Elems().circleElemCount);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(expected[i].first, Elems().circleElems[i].points[0].x, 1e-9) << i;
    EXPECT_NEAR(expected[i].second, Elems().circleElems[i].points[0].y, 1e-9) << i;
  }
  // The trial's elements are gone and the group list holds the last segment's.
  EXPECT_EQ(4, Elems().groupCount);
  // Without the start-shift bit the second segment starts at its corner;
  // so it does when the circles' boxes lie apart, whatever their pens.
  for (const _SLINE& s : {Circles(1.2, 2, 0, kDrawBp, 1), Circles(1.2, 2, 3, kDrawBp, 0.3)}) {
    ASSERT_NE(nullptr, LayOut({s}, kBend));
    ASSERT_EQ(10, Elems().circleElemCount);
    EXPECT_NEAR(10, Elems().circleElems[5].points[0].x, 1e-12);
    EXPECT_NEAR(0, Elems().circleElems[5].points[0].y, 1e-12);
  }
}

TEST(LineSymbolOverlap, CrossingsPointsInPolygonsAndDistances) {
  const double box[4] = {0, 0, 10, 10};
  EXPECT_EQ(0, OutcodeRounded(_FPOINT(10.4, 5), box));  // rounded onto the border
  EXPECT_EQ(2, OutcodeRounded(_FPOINT(10.6, 5), box));
  EXPECT_EQ(9, OutcodeRounded(_FPOINT(-1, 11), box));

  const _FPOINT square[5] = {_FPOINT(0, 0), _FPOINT(4, 0), _FPOINT(4, 4), _FPOINT(0, 4), _FPOINT(0, 0)};
  EXPECT_EQ(1, PointInPolygon(_FPOINT(2, 2), square, 5));
  EXPECT_EQ(0, PointInPolygon(_FPOINT(4, 4), square, 5));  // a vertex is outside
  EXPECT_EQ(0, PointInPolygon(_FPOINT(5, 2), square, 5));
  EXPECT_EQ(1, PointInPolygon(_FPOINT(1, 3.9), square, 5));

  // Below 0.1 the squared distance is answered.
  const double q = 0.2 * 0.2 / 1.01;
  EXPECT_NEAR(q, DistanceToLine(0, 0.2, 0, 0, 10, 1, nullptr, 0), 1e-12);
  EXPECT_NEAR(std::sqrt(4.0 / 1.01), DistanceToLine(0, 2, 0, 0, 10, 1, nullptr, 0), 1e-12);
  _FPOINT foot;
  EXPECT_NEAR(5, DistanceToSegment(_FPOINT(13, 4), _FPOINT(0, 0), _FPOINT(10, 0), &foot, 1), 1e-12);
  EXPECT_EQ(10, foot.x);

  // Crossings near the position do not count; lengthened ends reach further.
  LinePosition at;
  at.x = 5, at.y = 0;
  EXPECT_EQ(1, SegmentsCross(_FPOINT(0, 0), _FPOINT(10, 0), _FPOINT(5, -1), _FPOINT(5, 1)));
  EXPECT_EQ(0, SegmentsCross(_FPOINT(0, 0), _FPOINT(10, 0), _FPOINT(5, -1), _FPOINT(5, 1), &at));
  EXPECT_EQ(0, SegmentsCross(_FPOINT(0, 0), _FPOINT(10, 0), _FPOINT(0, 1), _FPOINT(10, 1)));
  EXPECT_EQ(0, SegmentsCross(_FPOINT(0, 0), _FPOINT(10, 0), _FPOINT(5, 2), _FPOINT(5, 4)));
  EXPECT_EQ(1, WideSegmentsCross(_FPOINT(0, 0), _FPOINT(10, 0), _FPOINT(5, 2), _FPOINT(5, 4), nullptr, 0, 2));

  std::vector<int> crossings;
  EXPECT_EQ(2, FindCrossingSegments(Line({_FPOINT(0, 0), _FPOINT(10, 10), _FPOINT(10, 0), _FPOINT(0, 10)}),
                                    crossings));
  EXPECT_EQ((std::vector<int>{0, 2}), crossings);
  EXPECT_EQ(2, FindCrossingSegments(Line(std::vector<_FPOINT>(square, square + 5)), crossings));
  EXPECT_EQ((std::vector<int>{0, 3}), crossings);
  EXPECT_EQ(0, FindCrossingSegments(Line({_FPOINT(0, 0), _FPOINT(10, 0), _FPOINT(10, 10)}), crossings));
}

TEST(LineSymbolOverlap, ElementPairsUsePenWidthsNotRadii) {
  SymCircleElem a, b;
  a.count = b.count = 1;
  a.points = {_FPOINT(0, 0)};
  b.points = {_FPOINT(1.5, 0)};
  a.width = b.width = 1;
  a.rx = b.rx = 5;
  EXPECT_EQ(1, CircleCircleOverlap(a, b, 1));
  b.points = {_FPOINT(2, 0)};
  EXPECT_EQ(0, CircleCircleOverlap(a, b, 1));
  EXPECT_EQ(1, CircleCircleOverlap(a, b, 1.5));  // the tolerance scales the reach

  SymLineElem line = Line({_FPOINT(-5, 0.5), _FPOINT(5, 0.5)});
  EXPECT_EQ(1, LineCircleOverlap(line, a, 1));
  line.points = {_FPOINT(-5, 1.5), _FPOINT(5, 1.5)};
  EXPECT_EQ(0, LineCircleOverlap(line, a, 1));
  EXPECT_EQ(LineCircleOverlap(line, a, 2), CircleLineOverlap(a, line, 2));

  SymPolygonElem tri;
  tri.count = 4;
  tri.points = {_FPOINT(-1, -1), _FPOINT(1, -1), _FPOINT(0, 1), _FPOINT(-1, -1)};
  EXPECT_EQ(1, CirclePolygonOverlap(a, tri));
  EXPECT_EQ(0, CirclePolygonOverlap(b, tri));
  SymLineElem across = Line({_FPOINT(-3, 0), _FPOINT(3, 0)});
  EXPECT_EQ(1, LinePolygonOverlap(across, tri, 1));
  EXPECT_EQ(1, PolygonLineOverlap(tri, across, 1));
  SymPolygonElem other = tri;
  for (_FPOINT& p : other.points) p.x += 10;
  EXPECT_EQ(0, PolygonPolygonOverlap(tri, other, 1));
  for (_FPOINT& p : other.points) p.x -= 9.5;
  EXPECT_EQ(1, PolygonPolygonOverlap(tri, other, 1));
}
