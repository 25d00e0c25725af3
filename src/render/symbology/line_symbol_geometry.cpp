/*
 * Measures, cuts and transforms polylines and computes the bounding boxes of drawing elements,
 * keeping no state between calls. A walk hands a LinePosition, a point plus the index of its
 * segment, to AdvanceAlongLine, which moves it in place; DirectionAtPosition and VertexBisector
 * read the same pair to get an angle in radians. Boxes are stored as min x, min y, max x, max y
 * and follow later edits of the points only once the matching Update function runs again.
 */
#include "render/symbology/line_symbol_geometry.h"

#include <algorithm>
#include <cmath>

#include "core/orv_offset_polyline.h"
#include "foundation/qy_angles.h"
#include "platform/plat_array.h"

namespace {
constexpr double kTwoPi = 2 * M_PI;
// Requests above this many points fail (the size of a block of 24-byte points).
constexpr int kMaxElemPoints = 178956970;

// Replaces the points with n default ones and hands out their storage, which the next resize of
// the vector may invalidate. A count of zero or less leaves the points alone and returns the
// present storage; a count above the limit returns null and also changes nothing. The element's
// own count field is not touched.
template <class Elem>
_FPOINT* ElemPoints(Elem& e, int n) {
  if (n <= 0) return e.points.data();
  if (n > kMaxElemPoints) return nullptr;
  e.points.assign(static_cast<size_t>(n), _FPOINT());
  return e.points.data();
}

void PointsBox(const std::vector<_FPOINT>& points, int count, double* box) {
  // The count field and the vector can differ, so the smaller one bounds the loop.
  const int n = std::min(count, static_cast<int>(points.size()));
  if (n <= 0) {
    box[0] = box[1] = box[2] = box[3] = 0;
    return;
  }
  box[0] = box[2] = points[0].x;
  box[1] = box[3] = points[0].y;
  for (int i = 1; i < n; ++i) {
    box[0] = std::min(box[0], points[i].x);
    box[1] = std::min(box[1], points[i].y);
    box[2] = std::max(box[2], points[i].x);
    box[3] = std::max(box[3], points[i].y);
  }
}

// One bit per side of the box that the point lies beyond. The comparisons are strict, so a point
// on the border counts as inside.
int Outcode(double x, double y, const double* b) {
  int code = 0;
  if (x < b[0]) code |= 1;
  if (x > b[2]) code |= 2;
  if (y < b[1]) code |= 4;
  if (y > b[3]) code |= 8;
  return code;
}

bool SameXY(const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }
bool SameXY(const LinePosition& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }

// A plain average fails across the zero direction: 350 and 10 degrees average to 180, so half a
// turn is added and 360 folds to 0. Both inputs are expected in the range from 0 to below a full
// turn.
double MeanDirection(double u, double v) {
  double m = (u + v) / 2;
  if (std::fabs(u - v) > M_PI) {
    m += M_PI;
    if (m >= kTwoPi) m -= kTwoPi;
  }
  return m;
}

void MoveTowards(LinePosition& pos, const _FPOINT& target, double d, double c) {
  // c is the distance to the target; zero means the position is already there and would divide by
  // zero.
  if (c == 0) return;
  pos.x += (target.x - pos.x) * d / c;
  pos.y += (target.y - pos.y) * d / c;
}
}  // namespace

_FPOINT* LineElemPoints(SymLineElem& e, int n) { return ElemPoints(e, n); }
_FPOINT* PolygonElemPoints(SymPolygonElem& e, int n) { return ElemPoints(e, n); }
_FPOINT* CircleElemPoints(SymCircleElem& e, int n) { return ElemPoints(e, n); }

void UpdateLineElemBox(SymLineElem& e, double unit) {
  PointsBox(e.points, e.count, e.bbox);
  if (e.count <= 0 || e.width <= 0) return;
  // The unit brings the stroke width into the coordinates of the points, and half of it sticks out
  // on either side.
  const double m = e.width / 2 * unit;
  e.bbox[0] -= m;
  e.bbox[1] -= m;
  e.bbox[2] += m;
  e.bbox[3] += m;
}

void UpdateCircleElemBox(SymCircleElem& e, double unit) {
  PointsBox(e.points, e.count, e.bbox);
  if (e.count <= 0) return;
  const double half = e.width > 0 ? e.width / 2 : 0;
  // The points are centres, so the radii widen the box even when the stroke has no width.
  const double mx = (half + e.rx) * unit, my = (half + e.ry) * unit;
  e.bbox[0] -= mx;
  e.bbox[1] -= my;
  e.bbox[2] += mx;
  e.bbox[3] += my;
}

void UpdatePolygonElemBox(SymPolygonElem& e) { PointsBox(e.points, e.count, e.bbox); }

int BoxesDisjoint(const double* a, const double* b) {
  // The boxes are apart when both corners of a lie beyond the same side of b. With a = (0,0,1,1)
  // and b = (2,0,3,1) both codes are 1; if a encloses b the codes are 5 and 10, which share no
  // bit. Touching boxes are not disjoint.
  return (Outcode(a[0], a[1], b) & Outcode(a[2], a[3], b)) != 0 ? 1 : 0;
}

SymLineElem& CopyLineElement(SymLineElem& destination, const SymLineElem& source) {
  if (&destination == &source) return destination;
  destination = source;
  // Makes the vector match count, which drops spare points beyond it.
  destination.points.resize(static_cast<size_t>(std::max(0, source.count)));
  UpdateLineElemBox(destination, 1);
  return destination;
}

SymLineElem& OffsetLineElement(SymLineElem& destination, const SymLineElem& source, int side, double distance) {
  // Side 3 negates the distance; other values use it as given.
  const double d = side == 3 ? -distance : distance;
  QyArray<_FPOINT> out;
  const int n = source.count >= 2 ? OrvOffsetPolylineD(source.Points(), source.count, d, d, &out, 0, 1.0) : 0;
  std::vector<_FPOINT> points;
  if (n > 0) points.assign(out.GetData(), out.GetData() + n);
  // The new points are complete before this assignment, so destination and source may be the same
  // element.
  destination = source;
  destination.points = std::move(points);
  destination.count = n;
  return destination;
}

double DistanceXY(double ax, double ay, double bx, double by) {
  const double dx = ax - bx, dy = ay - by;
  if (dx == 0 && dy == 0) return 0;
  return std::sqrt(dx * dx + dy * dy);
}

double DistancePoints(const _FPOINT& a, const _FPOINT& b) { return DistanceXY(a.x, a.y, b.x, b.y); }

double PointListLength(int count, const _FPOINT* points) {
  double total = 0;
  for (int i = 0; i + 1 < count; ++i) total += DistancePoints(points[i], points[i + 1]);
  return total;
}

double LineElemLength(const SymLineElem& e) { return PointListLength(e.count, e.Points()); }

double DirectionBetweenXY(double ax, double ay, double bx, double by) {
  // The angle runs from b to a, so callers pass the target point first.
  double a = QyDirectionAngle(ax - bx, ay - by);
  if (a >= kTwoPi) a -= kTwoPi;
  return a;
}

double DirectionAtPosition(const SymLineElem& line, const LinePosition& pos) {
  const int n = line.count;
  const _FPOINT* p = line.Points();
  if (n < 2) return DirectionBetweenXY(0, 0, 0, 0);
  // A position parked on the last vertex has segment n - 1, which starts no segment, so it takes
  // the last one.
  const int s = std::clamp(static_cast<int>(pos.segment), 0, n - 2);
  const double a = DirectionBetweenXY(p[s + 1].x, p[s + 1].y, p[s].x, p[s].y);
  // On an inner vertex the directions of the two adjoining segments are averaged. The match is
  // exact: a position merely close to the vertex gets the direction of its own segment.
  if (SameXY(pos, p[s]) && s > 0) return MeanDirection(a, DirectionBetweenXY(p[s].x, p[s].y, p[s - 1].x, p[s - 1].y));
  if (SameXY(pos, p[s + 1]) && s + 2 < n)
    return MeanDirection(a, DirectionBetweenXY(p[s + 2].x, p[s + 2].y, p[s + 1].x, p[s + 1].y));
  return a;
}

// Gives the direction that halves the wider angle at the vertex, that is, towards the outside of
// the corner. At an end of an open line it is the direction of the end segment instead.
double VertexBisector(const SymLineElem& line, const LinePosition& pos) {
  const int n = line.count;
  const _FPOINT* p = line.Points();
  if (n < 2) return 0;
  const int s = std::clamp(static_cast<int>(pos.segment), 0, n - 1);
  const bool closed = SameXY(p[0], p[n - 1]);
  _FPOINT prev, vertex, next;
  if (s == n - 1 || s == 0) {
    if (!closed) {
      return s == 0 ? DirectionBetweenXY(p[1].x, p[1].y, p[0].x, p[0].y)
                    : DirectionBetweenXY(p[n - 1].x, p[n - 1].y, p[n - 2].x, p[n - 2].y);
    }
    // Both ends of a closed line are one vertex, whose earlier neighbour is p[n - 2] because p[n -
    // 1] repeats p[0].
    prev = p[n - 2];
    vertex = p[0];
    next = p[1];
  } else {
    prev = p[s - 1];
    vertex = p[s];
    next = p[s + 1];
  }
  const double a = DirectionBetweenXY(prev.x, prev.y, vertex.x, vertex.y);
  const double b = DirectionBetweenXY(next.x, next.y, vertex.x, vertex.y);
  const double lo = std::min(a, b), hi = std::max(a, b);
  double m = lo + (hi - lo) / 2;
  // Arms at 0 and 90 degrees have their middle at 45, inside the corner, so half a turn makes it
  // 225. Arms at 10 and 350 give 180, already on the wide side.
  if (hi - lo <= M_PI) m += M_PI;
  if (m > kTwoPi) m -= kTwoPi;
  return m;
}

// Starts at b and goes towards a; a distance beyond the length runs past a.
_FPOINT PointTowards(const _FPOINT& a, const _FPOINT& b, double distance) {
  const double len = DistancePoints(a, b);
  if (len == 0) return b;
  return _FPOINT(b.x + (a.x - b.x) * distance / len, b.y + (a.y - b.y) * distance / len);
}

_FPOINT& RotateScaleTranslate(_FPOINT& out, const _FPOINT& p, const _FPOINT& origin, double angle, double sx,
                              double sy) {
  // The polar form is taken before out is written, so out and p may be the same point. Rotation
  // comes first, then the scaling along the map axes.
  const double r = std::hypot(p.x, p.y);
  const double t = std::atan2(p.y, p.x);
  out.x = origin.x + r * std::cos(t + angle) * sx;
  out.y = origin.y + r * std::sin(t + angle) * sy;
  out.z = 0;
  return out;
}

void SegmentAlongAngle(_FPOINT& start, _FPOINT& end, const LinePosition& pos, double angle, double length,
                       double offset, double sx, double sy) {
  // The position lies offset along the segment: length 10 and offset 4 reach from 4 behind it to 6
  // ahead.
  const double c = std::cos(angle) * sx, s = std::sin(angle) * sy;
  start = _FPOINT(pos.x - offset * c, pos.y - offset * s);
  end = _FPOINT(pos.x + (length - offset) * c, pos.y + (length - offset) * s);
}

int CompareWithTolerance(double a, double b) {
  if (std::fabs(a - b) < 1e-9) return 0;
  return a > b ? 1 : -1;
}

// Moves pos by d, forwards or, when negative, backwards, and returns 0 when the line ended first,
// with pos left on that end. The buffer receives the start, the vertices passed and the final
// position; points beyond capacity are dropped, and without a buffer the count is 0. On x = 0, 10,
// 20, moving 9 from 4 collects 4, 10 and 13 and ends in segment 1.
int AdvanceAlongLine(const SymLineElem& line, LinePosition& pos, double d, _FPOINT* buffer, int capacity,
                     int* outCount) {
  const int n = line.count;
  const _FPOINT* p = line.Points();
  int k = 0;
  auto collect = [&](double x, double y) {
    if (buffer != nullptr && k < capacity) buffer[k++] = _FPOINT(x, y);
  };
  auto answer = [&](int count, int result) {
    if (outCount != nullptr) *outCount = count;
    return result;
  };
  if (d == 0 || n < 1) return answer(0, 1);
  int s = std::clamp(static_cast<int>(pos.segment), 0, n - 1);
  // Exactly -1 is a command, not a length: it jumps to the next vertex. It must be tested before
  // the backward branch.
  if (d == -1) {
    if (s + 1 < n) ++s;
    pos.x = p[s].x;
    pos.y = p[s].y;
    pos.segment = s;
    return answer(0, 1);
  }
  if (d > 0) {
    if (s >= n - 1) {
      pos.x = p[n - 1].x;
      pos.y = p[n - 1].y;
      pos.segment = n - 1;
      return answer(0, 0);
    }
    collect(pos.x, pos.y);
    const double c = DistanceXY(pos.x, pos.y, p[s + 1].x, p[s + 1].y);
    // A move ending on the next vertex keeps the current segment index.
    if (CompareWithTolerance(d, c) <= 0) {
      MoveTowards(pos, p[s + 1], d, c);
    } else {
      collect(p[s + 1].x, p[s + 1].y);
      d -= c;
      int i = s + 1;
      bool inside = false;
      while (i < n - 1) {
        const double e = DistancePoints(p[i + 1], p[i]);
        // A zero-length segment fails this test and is stepped over, so e is not zero in the
        // divisions.
        if (CompareWithTolerance(d, e) < 0) {
          pos.x = p[i].x + (p[i + 1].x - p[i].x) * d / e;
          pos.y = p[i].y + (p[i + 1].y - p[i].y) * d / e;
          pos.segment = i;
          inside = true;
          break;
        }
        collect(p[i + 1].x, p[i + 1].y);
        d -= e;
        ++i;
      }
      if (!inside) {
        pos.x = p[n - 1].x;
        pos.y = p[n - 1].y;
        pos.segment = n - 1;
        // Using up the distance exactly at the last vertex still counts as success.
        return answer(k, d == 0 ? 1 : 0);
      }
    }
  } else {
    d = -d;
    if (s == 0 && SameXY(pos, p[0])) return answer(0, 0);
    collect(pos.x, pos.y);
    const double c = DistanceXY(pos.x, pos.y, p[s].x, p[s].y);
    if (CompareWithTolerance(d, c) <= 0) {
      MoveTowards(pos, p[s], d, c);
    } else {
      collect(p[s].x, p[s].y);
      d -= c;
      int i = s;
      bool inside = false;
      while (i > 0) {
        const double e = DistancePoints(p[i - 1], p[i]);
        if (CompareWithTolerance(d, e) < 0) {
          pos.x = p[i].x + (p[i - 1].x - p[i].x) * d / e;
          pos.y = p[i].y + (p[i - 1].y - p[i].y) * d / e;
          // Segments are numbered by their lower vertex, so the one between i - 1 and i is i - 1
          // in this direction too.
          pos.segment = i - 1;
          inside = true;
          break;
        }
        collect(p[i - 1].x, p[i - 1].y);
        d -= e;
        --i;
      }
      if (!inside) {
        pos.x = p[0].x;
        pos.y = p[0].y;
        pos.segment = 0;
        return answer(k, d == 0 ? 1 : 0);
      }
    }
  }
  collect(pos.x, pos.y);
  return answer(k, 1);
}

// Mode 1 measures d from the start and returns the first vertex after the cut; other modes measure
// from the end and return the last vertex before it. On x = 0, 10, 20 with d = 12, mode 1 gives 12
// and index 2, the others 8 and index 0. An empty list leaves out unchanged.
int CutPointFromEnd(_FPOINT& out, const _FPOINT* p, int n, double d, int mode) {
  if (n < 1) return 0;
  if (mode == 1) {
    if (d <= 0) {
      out = p[0];
      return 0;
    }
    for (int i = 0; i + 1 < n; ++i) {
      const double len = DistancePoints(p[i + 1], p[i]);
      // Strict, so a cut right on a vertex falls to the next segment and the returned index does
      // not repeat that vertex.
      if (d < len) {
        out = PointTowards(p[i + 1], p[i], d);
        return i + 1;
      }
      d -= len;
    }
    out = p[n - 1];
    return n - 1;
  }
  if (d <= 0) {
    out = p[n - 1];
    // For a single point this is -1, as no vertex precedes the cut.
    return n - 2;
  }
  for (int i = n - 1; i > 0; --i) {
    const double len = DistancePoints(p[i - 1], p[i]);
    if (d < len) {
      out = PointTowards(p[i - 1], p[i], d);
      return i - 1;
    }
    d -= len;
  }
  // The distance exceeds or equals the whole length, so the cut stops at the first point.
  out = p[0];
  return 0;
}
