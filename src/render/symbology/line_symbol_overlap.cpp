/*
 * Tests whether the lines, circles and polygons of a symbol layout meet, and lists the segments in
 * which a line meets itself. The overlap tests answer 1 at the first hit and 0 otherwise. Those
 * between lines and polygons run over segment pairs, discard pairs with separate boxes and pass
 * the rest down to SegmentsCross, which intersects the unbounded lines and then checks the point
 * against both segments. Line and circle tests rest on DistanceToLine instead. Where a position is
 * given, crossings close to it are ignored, so elements may join there. Nothing is kept between
 * calls.
 */
#include "render/symbology/line_symbol_overlap.h"

#include <algorithm>
#include <cmath>

#include "foundation/qy_tidy_round.h"
#include "geometry/qy_point_in_polygon.h"
#include "geometry/qy_segment_relations.h"
#include "render/symbology/line_symbol_geometry.h"

namespace {
// The tolerance applies to each axis separately, so the neighbourhood is a square reaching 0.01 to
// each side, its edge excluded.
bool Near(const _FPOINT& p, const LinePosition& pos) {
  return std::fabs(p.x - pos.x) < 0.01 && std::fabs(p.y - pos.y) < 0.01;
}

bool SameXY(const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }

// Calls the test on every pair of segments of the two point lists whose
// boxes meet; the first hit answers 1.
template <class Test>
int AnySegmentPair(const _FPOINT* a, int na, const _FPOINT* b, int nb, Test test) {
  double ba[4], bb[4];
  // A list of fewer than two points has no segments and gives 0. The last point is not joined to
  // the first, so a ring has to repeat its first point to be tested all round.
  for (int i = 0; i + 1 < na; ++i) {
    SegmentBox(a[i], a[i + 1], ba);
    for (int j = 0; j + 1 < nb; ++j) {
      SegmentBox(b[j], b[j + 1], bb);
      if (!BoxesDisjoint(ba, bb) && test(a[i], a[i + 1], b[j], b[j + 1])) return 1;
    }
  }
  return 0;
}
}  // namespace

void SegmentBox(const _FPOINT& a, const _FPOINT& b, double* box) {
  box[0] = std::min(a.x, b.x), box[1] = std::min(a.y, b.y);
  box[2] = std::max(a.x, b.x), box[3] = std::max(a.y, b.y);
}

// One box around all the centres, grown by the scaled width: centres (0, 0) and (4, 2) with width
// 1 and unit 0.5 give (-0.5, -0.5) to (4.5, 2.5). With no centres the growth is applied around the
// origin.
void CircleElemsBox(const SymCircleElem& e, double unit, double* box) {
  for (int i = 0; i < 4; ++i) box[i] = 0;
  for (int i = 0; i < e.count; ++i) {
    const _FPOINT& c = e.points[static_cast<size_t>(i)];
    if (i == 0 || c.x < box[0]) box[0] = c.x;
    if (i == 0 || c.y < box[1]) box[1] = c.y;
    if (i == 0 || c.x > box[2]) box[2] = c.x;
    if (i == 0 || c.y > box[3]) box[3] = c.y;
  }
  const double grow = e.width * unit;
  box[0] -= grow, box[1] -= grow, box[2] += grow, box[3] += grow;
}

double DirectionBetweenPositions(const LinePosition& a, const LinePosition& b) {
  return DirectionBetweenXY(a.x, a.y, b.x, b.y);
}

// Intersects the unbounded lines through (a, b), (c, d) and through (e, f), (g, h); t is the place
// along the first. For (0, 0), (4, 4) and (0, 4), (4, 0), den is -32 and t is -16 / -32 = 0.5,
// which gives (2, 2). Parallel lines and points that coincide make den 0, and out is left
// untouched.
int LineIntersection(double a, double b, double c, double d, double e, double f, double g, double h, _FPOINT* out) {
  const double den = (c - a) * (h - f) - (d - b) * (g - e);
  if (den == 0) return 0;
  const double t = ((h - f) * (g - a) - (g - e) * (h - b)) / den;
  if (out != nullptr) *out = _FPOINT((1 - t) * a + t * c, (1 - t) * b + t * d);
  return 1;
}

// Point and box are rounded to whole units before they are compared, so x = 10.45 still counts as
// inside a box that ends at 10.4. The codes add up: above and to the right is 8 + 2 = 10, and 0
// means inside or on the edge.
int OutcodeRounded(const _FPOINT& p, const double* box) {
  const double x = static_cast<double>(QyRoundToLong(p.x)), y = static_cast<double>(QyRoundToLong(p.y));
  const double x1 = static_cast<double>(QyRoundToLong(box[0])), y1 = static_cast<double>(QyRoundToLong(box[1]));
  const double x2 = static_cast<double>(QyRoundToLong(box[2])), y2 = static_cast<double>(QyRoundToLong(box[3]));
  int code = 0;
  if (y > y2) code += 8;
  if (y < y1) code += 4;
  if (x > x2) code += 2;
  if (x < x1) code += 1;
  return code;
}

int SegmentsCross(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, const _FPOINT& p4,
                  const LinePosition* pos) {
  _FPOINT at;
  // Parallel segments stop here, so two that lie on top of each other do not count as crossing.
  if (!LineIntersection(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y, &at)) return 0;
  if (pos != nullptr && Near(at, *pos)) return 0;
  double a[4], b[4];
  SegmentBox(p1, p2, a);
  SegmentBox(p3, p4, b);
  // The point lies on both unbounded lines, so being within a segment's box means being on that
  // segment, up to the rounding.
  return OutcodeRounded(at, a) == 0 && OutcodeRounded(at, b) == 0 ? 1 : 0;
}

int IsAwayFrom(const _FPOINT& p, const LinePosition* pos) { return pos != nullptr && Near(p, *pos) ? 0 : 1; }

// Lengthens the first segment by b and the second by c at both ends, then tests them as plain
// segments. An end near the position stays put, so lines joined there do not grow through each
// other: (0, 0) to (10, 0) with b = 0.5 runs from -0.5 to 10.5, but only to 10 when the position
// is (10, 0).
int WideSegmentsCross(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, const _FPOINT& p4,
                      const LinePosition* pos, double b, double c) {
  auto lengthen = [pos](_FPOINT& s, _FPOINT& e, double by) {
    const double u = std::atan2(e.y - s.y, e.x - s.x);
    const double dx = by * std::cos(u), dy = by * std::sin(u);
    const bool moveStart = IsAwayFrom(s, pos), moveEnd = IsAwayFrom(e, pos);
    if (moveStart) s.x -= dx, s.y -= dy;
    if (moveEnd) e.x += dx, e.y += dy;
  };
  _FPOINT a1 = p1, a2 = p2, b1 = p3, b2 = p4;
  lengthen(a1, a2, b);
  lengthen(b1, b2, c);
  return SegmentsCross(a1, a2, b1, b2, pos);
}

// Drops a perpendicular from (a, b) onto the line through (c, d) and (e, f). Vertical lines are
// taken first because the slope would divide by zero. For (0, 2) and the line through (0, 0) and
// (2, 2), m is 1 and r is 1, so the foot is (1, 1).
double DistanceToLine(double a, double b, double c, double d, double e, double f, _FPOINT* foot, int segment) {
  double fx, fy, q;
  if (c == e) {
    fx = c, fy = b;
    q = (c - a) * (c - a);
  } else if (d == f) {
    fx = a, fy = d;
    q = (d - b) * (d - b);
  } else {
    const double m = (f - d) / (e - c);
    const double r = -(m * (a - c) + d - b) / (m * m + 1);
    fx = a + m * r, fy = b - r;
    q = (a - fx) * (a - fx) + (b - fy) * (b - fy);
  }
  double answer = (c == e || d == f) ? std::sqrt(q) : (q > 0.1 ? std::sqrt(q) : q);
  if (segment == 1) {
    // With segment 1, a foot beyond the ends is replaced by the nearer end point: from (5, 0) to
    // the segment (0, 0), (2, 0) the squares are 25 and 9, so the foot is (2, 0) and the answer 3.
    // On a tie the second end is taken.
    const bool inside = fx >= std::min(c, e) && fx <= std::max(c, e) && fy >= std::min(d, f) && fy <= std::max(d, f);
    if (!inside) {
      const double qa = (a - c) * (a - c) + (b - d) * (b - d);
      const double qb = (a - e) * (a - e) + (b - f) * (b - f);
      if (qb > qa)
        fx = c, fy = d, answer = std::sqrt(qa);
      else
        fx = e, fy = f, answer = std::sqrt(qb);
    }
  }
  if (foot != nullptr) *foot = _FPOINT(fx, fy);
  return answer;
}

double DistanceToSegment(const _FPOINT& p, const _FPOINT& a, const _FPOINT& b, _FPOINT* foot, int segment) {
  return DistanceToLine(p.x, p.y, a.x, a.y, b.x, b.y, foot, segment);
}

int LineLineOverlap(const SymLineElem& a, const SymLineElem& b, double, const LinePosition* pos) {
  return AnySegmentPair(a.Points(), a.count, b.Points(), b.count,
                        [&](const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, const _FPOINT& p4) {
                          return WideSegmentsCross(p1, p2, p3, p4, pos, a.width, b.width) != 0;
                        });
}

// Each circle counts as a disc of radius width times unit. The box covers all the discs together,
// so it only sorts out segments far from the whole group.
int LineCircleOverlap(const SymLineElem& line, const SymCircleElem& circle, double unit) {
  double cb[4], sb[4];
  CircleElemsBox(circle, unit, cb);
  for (int k = 0; k < circle.count; ++k) {
    const _FPOINT& c = circle.points[static_cast<size_t>(k)];
    for (int i = 0; i + 1 < line.count; ++i) {
      SegmentBox(line.points[static_cast<size_t>(i)], line.points[static_cast<size_t>(i + 1)], sb);
      if (BoxesDisjoint(sb, cb)) continue;
      _FPOINT foot;
      if (DistanceToSegment(c, line.points[static_cast<size_t>(i)], line.points[static_cast<size_t>(i + 1)], &foot,
                            1) < unit * circle.width)
        return 1;
    }
  }
  return 0;
}

int LinePolygonOverlap(const SymLineElem& line, const SymPolygonElem& polygon, double, const LinePosition* pos) {
  // A line wholly inside the polygon crosses no edge, so its points are tested first. The position
  // is not considered in this step.
  for (int i = 0; i < line.count; ++i)
    if (PointInPolygon(line.points[static_cast<size_t>(i)], polygon.Points(), polygon.count)) return 1;
  return AnySegmentPair(line.Points(), line.count, polygon.Points(), polygon.count,
                        [&](const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, const _FPOINT& p4) {
                          return WideSegmentsCross(p1, p2, p3, p4, pos, line.width, 0) != 0;
                        });
}

int CircleLineOverlap(const SymCircleElem& circle, const SymLineElem& line, double unit) {
  return LineCircleOverlap(line, circle, unit);
}

int CircleCircleOverlap(const SymCircleElem& a, const SymCircleElem& b, double unit) {
  // The scaled widths act as radii: 1 and 2 with unit 0.5 reach 1.5, and centres exactly that far
  // apart do not overlap.
  const double reach = (a.width + b.width) * unit;
  for (int i = 0; i < a.count; ++i)
    for (int j = 0; j < b.count; ++j)
      if (DistancePoints(a.points[static_cast<size_t>(i)], b.points[static_cast<size_t>(j)]) < reach) return 1;
  return 0;
}

int CirclePolygonOverlap(const SymCircleElem& circle, const SymPolygonElem& polygon) {
  for (int i = 0; i < circle.count; ++i)
    if (PointInPolygon(circle.points[static_cast<size_t>(i)], polygon.Points(), polygon.count)) return 1;
  return 0;
}

int PolygonLineOverlap(const SymPolygonElem& polygon, const SymLineElem& line, double unit) {
  // No position is passed, so a contact is not excused anywhere along the line.
  return LinePolygonOverlap(line, polygon, unit, nullptr);
}

int PolygonCircleOverlap(const SymPolygonElem& polygon, const SymCircleElem& circle) {
  return CirclePolygonOverlap(circle, polygon);
}

int PolygonPolygonOverlap(const SymPolygonElem& a, const SymPolygonElem& b, double, const LinePosition* pos) {
  for (int i = 0; i < a.count; ++i)
    if (PointInPolygon(a.points[static_cast<size_t>(i)], b.Points(), b.count)) return 1;
  return AnySegmentPair(a.Points(), a.count, b.Points(), b.count,
                        [&](const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, const _FPOINT& p4) {
                          return SegmentsCross(p1, p2, p3, p4, pos) != 0;
                        });
}

// Collects the indices of the segments, segment i running from point i to point i + 1, sorted and
// without repeats. For (0, 0), (4, 4), (4, 0), (0, 4) the first and third segments cross at (2,
// 2), which gives 0 and 2.
int FindCrossingSegments(const SymLineElem& line, std::vector<int>& out) {
  out.clear();
  const int n = line.count;
  const _FPOINT* p = line.Points();
  auto add = [&out](int i) {
    if (std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
  };
  double a[4], b[4];
  for (int i = 0; i <= n - 3; ++i) {
    SegmentBox(p[i], p[i + 1], a);
    for (int j = i + 1; j <= n - 2; ++j) {
      SegmentBox(p[j], p[j + 1], b);
      if (BoxesDisjoint(a, b)) continue;
      // Neighbours always meet at their common vertex: only a crossing or
      // an overlap counts for them.
      const int meet = QySegmentIntersect(p[i], p[i + 1], p[j], p[j + 1]);
      if (meet != 0 && (j > i + 1 || meet == -1)) add(i), add(j);
    }
  }
  // A closed line meets itself where it starts, so its first and last segments are reported too.
  // With two equal points both are segment 0, which is added once.
  if (n >= 2 && SameXY(p[0], p[n - 1])) add(0), add(n - 2);
  std::sort(out.begin(), out.end());
  return static_cast<int>(out.size());
}
