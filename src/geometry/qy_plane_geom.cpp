/*
 * Plane geometry helpers: outcode rejection tests, projections onto lines, bounding boxes, polygon
 * areas and centroids, a convexity test and a convex hull. Signed area is the shared primitive:
 * with y pointing up it is negative for a counter-clockwise ring, and the convexity test and the
 * hull read turn directions from that sign. The centroid's area has the opposite sign. QyDBounds
 * gathers its box point by point, while the free functions keep no state.
 */
#include "geometry/qy_plane_geom.h"

#include <algorithm>
#include <cmath>

#include "foundation/qy_angles.h"


// One bit per side the point lies beyond. Comparisons are strict, so a point on an edge gets 0;
// one beyond both left and top gets 1 + 4 = 5.
int QyOutcodePointInt(const tagPOINT& p, const tagRECT& r) {
  int code = 0;
  if (p.x < r.left) code |= 1;
  if (p.x > r.right) code |= 2;
  if (p.y < r.top) code |= 4;
  if (p.y > r.bottom) code |= 8;
  return code;
}

int QyOutcodeIntPoint(const tagPOINT& p, const QyDRect& r) {
  return QyOutcodeXY(static_cast<double>(p.x), static_cast<double>(p.y), r);
}

int QyOutcodePoint3(const _FPOINT& p, const QyBox3& box) {
  int code = QyOutcodeXY(p.x, p.y, QyDRect(box.x1, box.y1, box.x2, box.y2));
  if (p.z < box.z1) code |= 16;
  if (p.z > box.z2) code |= 32;
  return code;
}

// The AND keeps the bits both opposite corners share, so a nonzero result means the whole
// rectangle lies beyond one side of r.
int QyRectOutside(const QyDRect& q, const QyDRect& r) {
  return QyOutcodeXY(q.x1, q.y1, r) & QyOutcodeXY(q.x2, q.y2, r);
}

int QyRectOutsideExpanded(const QyDRect& q, const QyDRect& r, double m) {
  return QyRectOutside(q, QyDRect(r.x1 - m, r.y1 - m, r.x2 + m, r.y2 + m));
}

// Nonzero proves the segment misses r, but 0 does not prove that it meets r: a segment passing
// diagonally outside a corner may share no bit.
int QySegmentOutside(const _FPOINT& p, const _FPOINT& q, const QyDRect& r) {
  return QyOutcodeXY(p.x, p.y, r) & QyOutcodeXY(q.x, q.y, r);
}

// Cosine of the angle between the directions q to p and s to r, ignoring z. A zero-length vector
// gives 0, the same answer as perpendicular vectors.
double QyVectorCosine(const _FPOINT& p, const _FPOINT& q, const _FPOINT& r, const _FPOINT& s) {
  double ux = p.x - q.x, uy = p.y - q.y, vx = r.x - s.x, vy = r.y - s.y;
  double lu = std::sqrt(ux * ux + uy * uy), lv = std::sqrt(vx * vx + vy * vy);
  if (!(lu > 0) || !(lv > 0)) return 0;
  return (ux * vx + uy * vy) / (lu * lv);
}

// Returns the absolute x and y distances from the rectangle's centre to the nearest point; the
// point itself goes to nearest, which may be null. For the segment (0, 0) to (10, 0) and centre
// (4, 3), t = 40 / 100 = 0.4, the point is (4, 0) and the result (0, 3).
_FPOINT QyNearestPointOnSegment(const _FPOINT& p1, const _FPOINT& p2, const QyDRect& c, _FPOINT* nearest) {
  double cx = c.CenterX(), cy = c.CenterY();
  double dx = p2.x - p1.x, dy = p2.y - p1.y;
  _FPOINT n = p1;
  // Coincident ends would make the divisor 0, so p1 stands as the nearest point.
  if (p1.x != p2.x || p1.y != p2.y) {
    double t = ((cy - p1.y) * dy + (cx - p1.x) * dx) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    n = _FPOINT((1 - t) * p1.x + t * p2.x, (1 - t) * p1.y + t * p2.y, (1 - t) * p1.z + t * p2.z);
  }
  if (nearest) *nearest = n;
  return _FPOINT(std::fabs(n.x - cx), std::fabs(n.y - cy), 0);
}

// Foot of q on the infinite line through a and p; c is not clamped, so the foot may lie outside
// the segment. With a = (0, 0), p = (4, 0), q = (1, 3), c = 4 / 16 = 0.25 and the foot is (1, 0).
// Its z is p's.
_FPOINT QyPerpendicularFoot(const _FPOINT& a, const _FPOINT& p, const _FPOINT& q) {
  if (a.x == p.x && a.y == p.y) return p;
  double c = ((p.x - a.x) * (q.x - a.x) + (p.y - a.y) * (q.y - a.y)) /
             ((a.x - p.x) * (a.x - p.x) + (a.y - p.y) * (a.y - p.y));
  return _FPOINT(a.x + c * (p.x - a.x), a.y + c * (p.y - a.y), p.z);
}

// Shifts q by the vector that carries its foot onto r, keeping its offset from the line. With the
// foot (1, 0) of q = (1, 3) and r = (6, 0) the result is (6, 3).
_FPOINT QyPerpendicularShift(const _FPOINT& a, const _FPOINT& p, const _FPOINT& q, const _FPOINT& r) {
  _FPOINT f = QyPerpendicularFoot(a, p, q);
  return _FPOINT(q.x + r.x - f.x, q.y + r.y - f.y, 0);
}

namespace {

// Reads points[0] unconditionally, so n must be at least 1; both callers deal with empty input
// first.
QyDRect BoundsOf(const _FPOINT* points, int n) {
  QyDRect b(points[0].x, points[0].y, points[0].x, points[0].y);
  for (int i = 1; i < n; ++i) {
    b.x1 = std::min(b.x1, points[i].x);
    b.y1 = std::min(b.y1, points[i].y);
    b.x2 = std::max(b.x2, points[i].x);
    b.y2 = std::max(b.y2, points[i].y);
  }
  return b;
}

}  // namespace

int QyPointsBoundingRect(const QyArray<_FPOINT, const _FPOINT&>& points, QyDRect* out) {
  int n = static_cast<int>(points.GetSize());
  if (n == 0) {
    *out = QyDRect();
    return 0;
  }
  *out = BoundsOf(points.GetData(), n);
  // The box is stored even when 0 is returned: points on one horizontal or vertical line give a
  // box without area.
  return (out->x1 < out->x2 && out->y1 < out->y2) ? 1 : 0;
}

void QyPointVectorBounds(const std::vector<_FPOINT>& points, QyDRect* out) {
  // An empty vector leaves out as it was, unlike the array version above, which resets it.
  if (points.empty()) return;
  *out = BoundsOf(points.data(), static_cast<int>(points.size()));
}

void QyDRectUnion(const QyDRect& a, QyDRect* b) { b->Union(a); }

void QyDRectExtend(const _FPOINT& p, QyDRect* r) {
  r->x1 = std::min(r->x1, p.x);
  r->y1 = std::min(r->y1, p.y);
  r->x2 = std::max(r->x2, p.x);
  r->y2 = std::max(r->y2, p.y);
}

void QyDBounds::Reset() { *this = QyDBounds(); }

void QyDBounds::Add(const _FPOINT& p) {
  if (count == 0) {
    rect = QyDRect(p.x, p.y, p.x, p.y);
    zmin = zmax = p.z;
  } else {
    // The first point set both limits, so a value below the minimum cannot also exceed the maximum
    // and else is enough.
    if (p.x < rect.x1) rect.x1 = p.x;
    else if (p.x > rect.x2) rect.x2 = p.x;
    if (p.y < rect.y1) rect.y1 = p.y;
    else if (p.y > rect.y2) rect.y2 = p.y;
    if (p.z < zmin) zmin = p.z;
    else if (p.z > zmax) zmax = p.z;
  }
  ++count;
}

void QyDBounds::AddPoints(const _FPOINT* points, int n) {
  for (int i = 0; i < n; ++i) Add(points[i]);
}

int QyDBounds::GetRect(QyDRect* out) const {
  *out = rect;
  // A count of 0 tells the caller that no point has shaped the rectangle.
  return count;
}

// Areas and centroids are summed about the first vertex: the same formula,
// but over differences of a polygon's size rather than over coordinates of
// a plane zone's (1e5 m and more), whose products would lose the digits
// that a small polygon's area is made of.
double QyPolygonSignedAreaPts(const _FPOINT* points, int n) {
  // For (0, 0), (1, 0), (1, 1) the terms are 0, -1 and 0, giving -0.5. A ring that repeats its
  // first point at the end has the same area, as the extra term is 0.
  if (points == nullptr || n < 3) return 0;
  const double ox = points[0].x, oy = points[0].y;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const _FPOINT& a = points[i];
    const _FPOINT& b = points[i + 1 == n ? 0 : i + 1];
    sum += (b.x - ox) * (a.y - oy) - (a.x - ox) * (b.y - oy);
  }
  return sum / 2;
}

double QyPolygonSignedArea(const std::vector<_FPOINT>& ring) {
  return QyPolygonSignedAreaPts(ring.data(), static_cast<int>(ring.size()));
}

double QyRingSignedArea(const std::vector<_FPOINT>& ring) { return QyPolygonSignedArea(ring); }

double QyPolygonAreaOfArray(const QyArray<_FPOINT, const _FPOINT&>& points) {
  return QyPolygonSignedAreaPts(points.GetData(), static_cast<int>(points.GetSize()));
}

double QyTriangleSignedArea(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c) {
  const _FPOINT pts[3] = {a, b, c};
  return QyPolygonSignedAreaPts(pts, 3);
}

int QyPolygonCentroidPts(const _FPOINT* p, int n, _FPOINT* out) {
  const double ox = n > 0 ? p[0].x : 0, oy = n > 0 ? p[0].y : 0;
  double s = 0, cx = 0, cy = 0;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const double xj = p[j].x - ox, yj = p[j].y - oy, xi = p[i].x - ox, yi = p[i].y - oy;
    const double w = xj * yi - xi * yj;
    s += w;
    cx += (xj + xi) * w;
    cy += (yj + yi) * w;
  }
  // Reached for an empty list, collinear points, or loops whose areas cancel; the division below
  // needs a nonzero s.
  if (s == 0) {
    if (out) *out = _FPOINT(0, 0, 0);
    return 0;
  }
  // s is twice the area, so the usual divisor of 6 areas is 3 * s. The signed area is returned in
  // z: (0, 0), (1, 0), (1, 1) gives (2/3, 1/3, 0.5).
  if (out) *out = _FPOINT(ox + cx / (3 * s), oy + cy / (3 * s), s / 2);
  return 1;
}

int QyPolygonCentroid(const std::vector<_FPOINT>& ring, _FPOINT* out) {
  return QyPolygonCentroidPts(ring.data(), static_cast<int>(ring.size()), out);
}

int QyIsConvex(const _FPOINT* p, int n) {
  if (p == nullptr) return 1;
  // A closing copy of the first point would form zero-length edges, so it is left out.
  if (n > 1 && QyDPointNear(p[0], p[n - 1], 1e-30)) --n;
  if (n <= 3) return 1;
  int b = 0;
  for (int i = 1; i < n; ++i) {
    if (p[i].x < p[b].x) b = i;
  }
  double sign = 0;
  // The middle points of these triples are all the vertices except b. Being leftmost, b cannot be
  // a reflex corner of a ring that does not cross itself.
  for (int i = 2; i <= n; ++i) {
    double e = QyTriangleSignedArea(p[(b + i - 2) % n], p[(b + i - 1) % n], p[(b + i) % n]);
    // Collinear triples say nothing about direction; the first real turn sets the sign that the
    // others must match.
    if (e == 0) continue;
    if (sign == 0) {
      sign = e;
    } else if (sign * e < 0) {
      return 0;
    }
  }
  return 1;
}

int QyIsConvexArray(const QyArray<_FPOINT, const _FPOINT&>& points) {
  return QyIsConvex(points.GetData(), static_cast<int>(points.GetSize()));
}

// Walks the points once round from the leftmost, keeping a stack of corners that turn the same
// way. Without sortByAngle the input must already run round the shape, in the direction whose
// turns have negative area. Up to 3 points are copied unchanged.
int QyConvexHull(const QyArray<_FPOINT, const _FPOINT&>& input, QyArray<_FPOINT, const _FPOINT&>& output,
                 int sortByAngle) {
  int n = static_cast<int>(input.GetSize());
  if (n <= 3) {
    output.Copy(input);
    return n;
  }
  std::vector<_FPOINT> p(input.GetData(), input.GetData() + n);
  if (sortByAngle) {
    double mx = 0, my = 0;
    for (const _FPOINT& q : p) mx += q.x, my += q.y;
    mx /= n, my /= n;
    std::sort(p.begin(), p.end(), [mx, my](const _FPOINT& a, const _FPOINT& c) {
      return QyAngle0To2Pi(a.x - mx, a.y - my) < QyAngle0To2Pi(c.x - mx, c.y - my);
    });
  }
  int b = 0;
  for (int i = 1; i < n; ++i) {
    if (p[i].x < p[b].x) b = i;
  }
  std::vector<int> stack = {b, (b + 1) % n};
  // k runs up to n, so the walk returns to b and the last corner is tested against the start too.
  for (int k = 2; k <= n; ++k) {
    int i = (k + b) % n;
    size_t top = stack.size() - 1;
    if (QyTriangleSignedArea(p[stack[top - 1]], p[stack[top]], p[i]) < 0) {
      stack.push_back(i);
    } else {
      // The old top lies inside or on the new edge, so i replaces it. After (0, 0), (4, 0), (3,
      // 2), the point (4, 4) turns the other way and takes the place of (3, 2).
      stack[top] = i;
      while (stack.size() >= 3) {
        size_t t = stack.size() - 1;
        // The replacement can spoil earlier corners, so they are removed until the last three turn
        // properly again. Zero area counts as a failure, which drops collinear points; b stays at
        // the bottom.
        if (QyTriangleSignedArea(p[stack[t - 2]], p[stack[t - 1]], p[stack[t]]) >= 0) {
          stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(t - 1));
        } else {
          break;
        }
      }
    }
  }
  output.SetSize(0);
  for (int index : stack) output.Add(p[index]);
  int m = static_cast<int>(output.GetSize());
  // Removes the second copy of b that the closing step left on top of the stack.
  if (m > 1 && output[0].x == output[m - 1].x && output[0].y == output[m - 1].y) output.SetSize(m - 1);
  return static_cast<int>(output.GetSize());
}
