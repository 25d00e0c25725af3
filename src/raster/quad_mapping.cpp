/*
 * Maps points between the unit square and a quadrilateral, and from one quadrilateral to another
 * through the shared (u, v). Two inverses exist: a Newton iteration that needs only the corners,
 * and a closed form that needs the coefficients SetCorners prepares. MapPoint uses the closed form
 * and blends the destination's corners with the result. FitRotatedRect builds on both MapPoint and
 * the free functions below, and uses FailureCount, which SetCorners resets, to see whether a
 * mapping failed.
 */
#include "raster/quad_mapping.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/qy_segment_relations.h"

// Sets only the corners; the quadrilateral still counts as degenerate for the closed-form Inverse
// until SetCorners is called.
QuadMapping::QuadMapping(const _FPOINT corners[4])
    : lowerLeft_(corners[0]), upperLeft_(corners[1]), upperRight_(corners[2]), lowerRight_(corners[3]) {}

// Finds the points at u on the bottom and top edges, then blends them by v. With corners (0,0),
// (0,10), (10,10), (20,0) and u = v = 0.5 these are (10,0) and (5,10), giving (7.5,5).
_FPOINT QuadMapping::Forward(double u, double v) const {
  const double bx = (1 - u) * lowerLeft_.x + u * lowerRight_.x, by = (1 - u) * lowerLeft_.y + u * lowerRight_.y;
  const double tx = (1 - u) * upperLeft_.x + u * upperRight_.x, ty = (1 - u) * upperLeft_.y + u * upperRight_.y;
  return _FPOINT((1 - v) * bx + v * tx, (1 - v) * by + v * ty);
}

int QuadMapping::Inverse(const _FPOINT& point, double* u, double* v) const {
  // Newton's method on the two bilinear equations, from the centre.
  double s = 0.5, t = 0.5;
  // The two diagonals' extents make the tolerances below follow the size of the quadrilateral; the
  // 1 added there keeps them above zero.
  const double scale = std::fabs(upperRight_.x - lowerLeft_.x) + std::fabs(upperRight_.y - lowerLeft_.y) +
                       std::fabs(lowerRight_.x - upperLeft_.x) + std::fabs(lowerRight_.y - upperLeft_.y);
  for (int i = 0; i < 50; ++i) {
    const _FPOINT at = Forward(s, t);
    const double fx = at.x - point.x, fy = at.y - point.y;
    if (std::fabs(fx) + std::fabs(fy) <= 1e-13 * (scale + 1)) break;
    // Partial derivatives by u and by v.
    const double xu = (1 - t) * (lowerRight_.x - lowerLeft_.x) + t * (upperRight_.x - upperLeft_.x);
    const double yu = (1 - t) * (lowerRight_.y - lowerLeft_.y) + t * (upperRight_.y - upperLeft_.y);
    const double xv = (1 - s) * (upperLeft_.x - lowerLeft_.x) + s * (upperRight_.x - lowerRight_.x);
    const double yv = (1 - s) * (upperLeft_.y - lowerLeft_.y) + s * (upperRight_.y - lowerRight_.y);
    const double det = xu * yv - xv * yu;
    if (det == 0 || !std::isfinite(det)) return 0;
    // Cramer's rule for the 2 x 2 system of the derivatives. Nothing clamps s and t, so a point
    // outside the quadrilateral can give values outside 0 to 1.
    s -= (fx * yv - fy * xv) / det;
    t -= (xu * fy - yu * fx) / det;
  }
  const _FPOINT at = Forward(s, t);
  // Looser than the tolerance that ends the loop, so a result that stalled just short of it is
  // still accepted. The negated test also refuses NaN; on failure u and v stay unwritten.
  if (!(std::fabs(at.x - point.x) + std::fabs(at.y - point.y) <= 1e-9 * (scale + 1))) return 0;
  *u = s;
  *v = t;
  return 1;
}

void QuadMapping::SetCorners(const _FPOINT c[4]) {
  lowerLeft_ = c[0];
  upperLeft_ = c[1];
  upperRight_ = c[2];
  lowerRight_ = c[3];
  const double x0 = c[0].x, y0 = c[0].y, x1 = c[1].x, y1 = c[1].y, x2 = c[2].x, y2 = c[2].y, x3 = c[3].x, y3 = c[3].y;
  // With P, A and B the point, upper left and lower right relative to the lower left, and K =
  // upper right - upper left + lower left - lower right, P = uB + vA + uvK. Eliminating v or u
  // leaves one quadratic each, whose parts free of the point are stored here. A parallelogram has
  // K = 0, so au_ and av_ are 0 and the equations become linear.
  au_ = (x3 - x0) * (y2 - y1) - (x2 - x1) * (y3 - y0);
  av_ = (x1 - x0) * (y2 - y3) - (x2 - x3) * (y1 - y0);
  k_[1] = x2 - x1 + x0 - x3;
  k_[2] = (x1 - x0) * (y3 - y0);
  k_[3] = y2 - y1 + y0 - y3;
  k_[4] = (x3 - x0) * (y1 - y0);
  k_[5] = x2 - x3 + x0 - x1;
  k_[6] = (x3 - x0) * (y1 - y0);
  k_[7] = y2 - y3 + y0 - y1;
  k_[8] = (x1 - x0) * (y3 - y0);
  // A quadrilateral of no area (corners on one line or in one point) maps
  // the unit square onto nothing: no point has parameters on it.
  const double area = (x0 * y1 - x1 * y0) + (x1 * y2 - x2 * y1) + (x2 * y3 - x3 * y2) + (x3 * y0 - x0 * y3);
  double span = 0;
  for (int i = 0; i < 4; ++i) span = std::max({span, std::fabs(c[i].x - x0), std::fabs(c[i].y - y0)});
  // `area` is twice the signed area, so either winding is accepted. The limit grows with the
  // square of the span: for a span of 100 it is 1e-6. NaN corners also end up degenerate.
  degenerate_ = !(std::fabs(area) > 1e-10 * span * span);
  FailureCount = 0;
}

int QuadMapping::Inverse(double x, double y, double* u, double* v) {
  if (degenerate_) {
    FailureCount += 2;
    *u = *v = 1000;
    return 0;
  }
  const double X = x - lowerLeft_.x, Y = y - lowerLeft_.y;
  const double x0 = lowerLeft_.x, y0 = lowerLeft_.y;
  int result = 1;
  // For the square from (0,0) to (10,10) and the point (2,5), a = 0, b = 100 and c = -20, which
  // gives u = 0.2.
  if (!QuadraticRoots(au_, Y * k_[1] - k_[2] - X * k_[3] + k_[4], (upperLeft_.x - x0) * Y - X * (upperLeft_.y - y0),
                      u)) {
    ++FailureCount;
    *u = 1000;
    result = 0;
  }
  if (!QuadraticRoots(av_, Y * k_[5] - k_[6] - X * k_[7] + k_[8],
                      (lowerRight_.x - x0) * Y - X * (lowerRight_.y - y0), v)) {
    ++FailureCount;
    *v = 1000;
    result = 0;
  }
  return result;
}

int QuadMapping::MapPoint(const _FPOINT& p, const _FPOINT q[4], _FPOINT* out) {
  double u = 0, v = 0;
  const int result = Inverse(p.x, p.y, &u, &v);
  // One failed equation therefore adds 2 to FailureCount and two add 3. `out` is still written,
  // from the 1000 put in place of the missing parameter.
  if (!result) ++FailureCount;
  const double ax = (1 - u) * q[0].x + u * q[3].x, ay = (1 - u) * q[0].y + u * q[3].y;
  const double bx = (1 - u) * q[1].x + u * q[2].x, by = (1 - u) * q[1].y + u * q[2].y;
  *out = _FPOINT((1 - v) * ax + v * bx, (1 - v) * ay + v * by, p.z);
  return result;
}

int QuadMapping::FitRotatedRect(const _FPOINT p[4], _FPOINT q[4]) {
  SetCorners(p);
  int longest = 0;
  double best = -1;
  for (int i = 0; i < 4; ++i) {
    const _FPOINT& a = p[i];
    const _FPOINT& b = p[(i + 1) % 4];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length > best) {
      best = length;
      longest = i;
    }
  }
  const _FPOINT& a = p[longest];
  const _FPOINT& b = p[(longest + 1) % 4];
  _FPOINT inner[4];
  // The sign of the direction does not matter, as the angle comes from dy / dx. The corners come
  // back in the order SetCorners expects.
  if (!QyOrientedInnerRect(p, 4, a.x - b.x, a.y - b.y, inner)) return 0;
  // Kept apart from `q`, which each MapPoint call still reads as the destination; a failure leaves
  // `q` as it was.
  _FPOINT mapped[4];
  for (int i = 0; i < 4; ++i)
    if (!MapPoint(inner[i], q, &mapped[i])) return 0;
  if (FailureCount > 0) return 0;
  SetCorners(inner);
  for (int i = 0; i < 4; ++i) q[i] = mapped[i];
  return FailureCount == 0 ? 1 : 0;
}

int QuadraticRoots(double a, double b, double c, double* root) {
  const double d = b * b - 4 * a * c;
  if (d < 0 || !std::isfinite(d)) return 0;
  // Adds two terms of equal sign, so no digits cancel when b * b is much larger than 4 * a * c.
  // The roots are then q / a and c / q.
  const double q = b > 0 ? -(b + std::sqrt(d)) / 2 : -(b - std::sqrt(d)) / 2;
  if (a == 0) {
    // The linear solution; a degenerate quadrilateral has none.
    if (q == 0) return 0;
    *root = c / q;
    return 1;
  }
  // With a not 0, q is 0 only when b and c are both 0, a double root at 0.
  if (q == 0) {
    *root = 0;
    return 1;
  }
  const double r1 = q / a, r2 = c / q;
  // r * (r - 1) grows with the distance from 0.5, so it ranks roots outside the interval: 1.2
  // gives 0.24 and beats -0.5 with 0.75. For 2, -3, 1 the roots are 1 and 0.5, and 0.5 is taken
  // because 1 itself is not inside.
  const bool r1Inside = r1 > 0 && r1 < 1, r2Inside = r2 > 0 && r2 < 1;
  *root = r1Inside || (!r2Inside && r1 * (r1 - 1) < r2 * (r2 - 1)) ? r1 : r2;
  return 1;
}

void QyRotatePoints(_FPOINT* points, int count, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i < count; ++i) {
    // Both old coordinates are read first, since the new y needs the old x.
    const double x = points[i].x, y = points[i].y;
    points[i].x = x * c - y * s;
    points[i].y = x * s + y * c;
  }
}

int QyOrientedInnerRect(const _FPOINT* points, int count, double dx, double dy, _FPOINT corners[4]) {
  if (count < 3) return 0;
  // Opposite directions give the same angle: (1,1) and (-1,-1) both give 45 degrees. A dx of 0 is
  // taken as 90 degrees, which avoids the division.
  const double t = dx == 0 ? 1.5707963267948966 : dy != 0 ? std::atan(dy / dx) : 0;
  double mx = 0, my = 0;
  for (int i = 0; i < count; ++i) {
    mx += points[i].x;
    my += points[i].y;
  }
  mx /= count;
  my /= count;
  std::vector<_FPOINT> copy(points, points + count);
  for (_FPOINT& p : copy) p = _FPOINT(p.x - mx, p.y - my, p.z);
  // Turning by -t lays the wanted direction along the x axis, so a plain bounding box is the
  // oriented one; the box is turned back by t at the end.
  QyRotatePoints(copy.data(), count, -t);
  double x1 = copy[0].x, y1 = copy[0].y, x2 = x1, y2 = y1;
  for (const _FPOINT& p : copy) {
    x1 = std::min(x1, p.x);
    y1 = std::min(y1, p.y);
    x2 = std::max(x2, p.x);
    y2 = std::max(y2, p.y);
  }
  if (!(x2 - x1 > 0) || !(y2 - y1 > 0)) return 0;
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, hw = (x2 - x1) / 2, hh = (y2 - y1) / 2;
  _FPOINT box[4];
  // Shrunk by tenths until the corners lie inside (a corner on the outline
  // does not); the last, a tenth of the box, is taken when none does.
  for (int k = 0; k < 10; ++k) {
    // A 10 by 4 rectangle has its own corners on the outline, so the full box fails and the next,
    // 9 by 3.6, is taken.
    const double f = 1 - 0.1 * k;
    box[0] = _FPOINT(cx - hw * f, cy - hh * f);
    box[1] = _FPOINT(cx - hw * f, cy + hh * f);
    box[2] = _FPOINT(cx + hw * f, cy + hh * f);
    box[3] = _FPOINT(cx + hw * f, cy - hh * f);
    bool inside = true;
    for (const _FPOINT& corner : box) inside = inside && QyPointInRing(corner, copy) == 1;
    if (inside) break;
  }
  QyRotatePoints(box, 4, t);
  for (int i = 0; i < 4; ++i) corners[i] = _FPOINT(box[i].x + mx, box[i].y + my, 0);
  return 1;
}
