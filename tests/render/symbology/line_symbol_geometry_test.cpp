// Walking along, cutting and measuring the polylines of the line-symbol
// layout, and the growth of its element list.
#include <gtest/gtest.h>

#include <cmath>

#include "render/symbology/line_symbol.h"
#include "render/symbology/line_symbol_geometry.h"

namespace {

// The count is taken before the move, which may leave the parameter empty.
SymLineElem Line(std::vector<_FPOINT> points) {
  SymLineElem e;
  e.count = static_cast<int32_t>(points.size());
  e.points = std::move(points);
  return e;
}

// The bent line (0,0)-(10,0)-(10,10).
const SymLineElem kBent = Line({_FPOINT(0, 0), _FPOINT(10, 0), _FPOINT(10, 10)});

// The segment is the index of the vertex where it starts, so the end of a three-point line has
// segment 2, with nothing after it.
LinePosition At(double x, double y, int segment) {
  LinePosition p;
  p.x = x, p.y = y, p.segment = segment;
  return p;
}

}  // namespace

// The answer is 1 when the whole distance was covered and 0 when the line ended first. From (2,
// 0), 12 units use 8 to reach the corner and 4 beyond it, giving (10, 4) on segment 1. A distance
// of exactly -1 is a command, not a length, which is why the short backward step is tested with
// -1.5.
TEST(LineSymbolGeometry, AdvanceAlongLineWalksRoundCornersAndStopsAtTheEnds) {
  struct Case {
    LinePosition from;
    double d;
    double x, y;
    int segment, answer;
  };
  const Case cases[] = {
      {At(2, 0, 0), 12, 10, 4, 1, 1},   // round the corner
      {At(2, 0, 0), 30, 10, 10, 2, 0},  // past the end: rests on it
      {At(2, 0, 0), 18, 10, 10, 2, 1},  // exactly to the end
      {At(10, 4, 1), -6, 8, 0, 0, 1},   // backwards round the corner
      {At(2, 0, 0), -1.5, 0.5, 0, 0, 1},
      {At(0, 0, 0), -3, 0, 0, 0, 0},    // nothing behind the start
      {At(2, 0, 0), -1, 10, 0, 1, 1},   // -1: the next vertex
      {At(10, 10, 2), 5, 10, 10, 2, 0},
  };
  for (const Case& c : cases) {
    LinePosition pos = c.from;
    EXPECT_EQ(c.answer, AdvanceAlongLine(kBent, pos, c.d)) << c.d;
    EXPECT_NEAR(c.x, pos.x, 1e-12) << c.d;
    EXPECT_NEAR(c.y, pos.y, 1e-12) << c.d;
    EXPECT_EQ(c.segment, pos.segment) << c.d;
  }
  LinePosition pos = At(2, 0, 0);
  _FPOINT buffer[8];
  int n = 0;
  AdvanceAlongLine(kBent, pos, 12, buffer, 8, &n);
  // The start, the corner passed and the final position are collected.
  ASSERT_EQ(3, n);
  EXPECT_EQ(2, buffer[0].x);
  EXPECT_EQ(10, buffer[1].x);
  EXPECT_EQ(0, buffer[1].y);
  EXPECT_EQ(4, buffer[2].y);
  // A full buffer simply stops collecting.
  pos = At(2, 0, 0);
  // n comes in as 3 and leaves as 2, so the call counts afresh instead of adding to the old value.
  AdvanceAlongLine(kBent, pos, 12, buffer, 2, &n);
  EXPECT_EQ(2, n);
}

TEST(LineSymbolGeometry, CutPointsDirectionsAndBisectors) {
  _FPOINT q;
  // The last argument picks the end to measure from: 1 the first point, 2 the last. Three units
  // back from (10, 10) is (10, 7).
  EXPECT_EQ(1, CutPointFromEnd(q, kBent.Points(), 3, 3, 1));
  EXPECT_EQ(3, q.x);
  EXPECT_EQ(0, q.y);
  EXPECT_EQ(1, CutPointFromEnd(q, kBent.Points(), 3, 3, 2));
  EXPECT_EQ(10, q.x);
  EXPECT_EQ(7, q.y);
  // A zero distance is answered differently by end: 0 from the first point, but 1 with the end
  // point itself from the last.
  EXPECT_EQ(0, CutPointFromEnd(q, kBent.Points(), 3, 0, 1));
  EXPECT_EQ(1, CutPointFromEnd(q, kBent.Points(), 3, 0, 2));
  EXPECT_EQ(10, q.y);
  // On a corner the result is the mean of the directions 0 and 90 degrees, whichever of the two
  // segments the position names.
  EXPECT_NEAR(M_PI / 4, DirectionAtPosition(kBent, At(10, 0, 1)), 1e-12);
  EXPECT_NEAR(M_PI / 4, DirectionAtPosition(kBent, At(10, 0, 0)), 1e-12);
  EXPECT_NEAR(0, DirectionAtPosition(kBent, At(5, 0, 0)), 1e-12);
  // Between 350 and 10 degrees the mean is 0, not 180.
  const double r = M_PI / 180;
  const SymLineElem zig = Line({_FPOINT(0, 0), _FPOINT(10 * std::cos(350 * r), 10 * std::sin(350 * r)),
                                _FPOINT(10 * std::cos(350 * r) + 10 * std::cos(10 * r),
                                        10 * std::sin(350 * r) + 10 * std::sin(10 * r))});
  const double mean = DirectionAtPosition(zig, At(zig.points[1].x, zig.points[1].y, 1));
  // A result just below 2 pi is as good as one just above 0, so the distance to the nearer of the
  // two is checked.
  EXPECT_NEAR(0, std::min(mean, 2 * M_PI - mean), 1e-9);
  // The corner's bisector points to the outside of the bend: mean direction 45 degrees less 90, or
  // 315.
  EXPECT_NEAR(315 * r, VertexBisector(kBent, At(10, 0, 1)), 1e-12);
  EXPECT_NEAR(M_PI / 2, VertexBisector(kBent, At(10, 10, 2)), 1e-12);  // end of an open line
  const SymLineElem square =
      Line({_FPOINT(0, 0), _FPOINT(10, 0), _FPOINT(10, 10), _FPOINT(0, 10), _FPOINT(0, 0)});
  // Equal first and last points make the line closed, so vertex 0 also takes the last segment into
  // account: directions 270 and 0 average to 315, less 90 is 225.
  EXPECT_NEAR(225 * r, VertexBisector(square, At(0, 0, 0)), 1e-12);
  EXPECT_EQ(20, LineElemLength(kBent));
}

TEST(LineSymbolGeometry, ElementArraysGrowInStepsAndFlushAtTheCeiling) {
  CLineSymbol lib;
  SymElemList& list = *lib.buffer;
  int index = -1;
  list.LineElemAt(-1, &index);
  EXPECT_EQ(0, index);
  // Capacities here are 1025 plus multiples of 1023: 2048 after one step, 63428 after 61. Growth
  // comes before the array is full, at 1023 elements.
  EXPECT_EQ(1025, list.lineElemCapacity);
  while (list.lineElemCount < 1023) list.LineElemAt(-1);
  list.LineElemAt(-1, &index);
  EXPECT_EQ(1023, index);
  EXPECT_EQ(2048, list.lineElemCapacity);
  while (list.lineElemCount < 63426) list.LineElemAt(-1);
  EXPECT_EQ(63428, list.lineElemCapacity);
  // Unbound, the flush draws nothing; the list empties and the new element is the first.
  list.LineElemAt(-1, &index);
  EXPECT_EQ(0, index);
  EXPECT_EQ(1, list.lineElemCount);
  // The flush empties the list but keeps its storage.
  EXPECT_EQ(63428, list.lineElemCapacity);
  // Only -1 appends; an index past the last element gives null and -1.
  EXPECT_EQ(nullptr, list.LineElemAt(5, &index));
  EXPECT_EQ(-1, index);
}

TEST(LineSymbolGeometry, ArcPointGenerators) {
  std::vector<_FPOINT> out;
  // A step count of 0 leaves the choice to the function, here 16 steps and so 17 points with both
  // ends.
  EXPECT_EQ(17, CircleArcPoints(_FPOINT(0, 0), 10, 0, 0, M_PI, out));
  EXPECT_NEAR(-10, out.back().x, 1e-12);
  out.clear();
  CircleArcPoints(_FPOINT(0, 0), 1, 16, 3 * M_PI / 2, M_PI / 2, out);
  EXPECT_NEAR(0, out.back().x, 1e-12);
  EXPECT_NEAR(1, out.back().y, 1e-12);  // through 0 to 5 pi / 2
  // Sixteen steps over 180 degrees are 11.25 each, so point 8 lies at 270 + 90 = 360 degrees.
  EXPECT_NEAR(1, out[8].x, 1e-12);
  out.clear();
  const int n = EllipseArcPoints(_FPOINT(0, 0), _FPOINT(4, 0), 0.5, 0, 0, 2 * M_PI, out);
  EXPECT_EQ(n, static_cast<int>(out.size()));
  EXPECT_EQ(out.front().x, out.back().x);
  // Compared exactly on purpose: sin(2 pi) in doubles is not quite 0, so the closing point must
  // repeat the first, not merely come near it.
  EXPECT_EQ(out.front().y, out.back().y);
  _FPOINT c(3, 4);
  RotatePointAbout(c, _FPOINT(3, 4), 1.0);
  EXPECT_EQ(3, c.x);
}
