#include "geometry/qy_curve_fit.h"

#include <algorithm>
#include <cmath>

#include "foundation/qy_angles.h"
#include "foundation/qy_array.h"
#include "geometry/qy_arc_curves.h"
#include "geometry/qy_simplify_polyline.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

int SpanSegments(int segments, double span) {
  if (segments >= 8) return segments;
  int n = static_cast<int>(std::fabs(span) * 360.0 / kTwoPi + 0.5);
  n = std::max(n, std::abs(segments));
  return std::clamp(n, 16, 1440);
}

}  // namespace

double QyCubicBSplineKernel(double x) {
  const double a = std::fabs(x);
  if (a < 1) return (3 * a * a * a - 6 * a * a + 4) / 6;
  if (a < 2) return (2 - a) * (2 - a) * (2 - a) / 6;
  return 0;
}

_FPOINT QyUniformBSplinePoint(double t, const std::vector<_FPOINT>& points) {
  const int m = static_cast<int>(points.size());
  _FPOINT p;
  if (m == 0) return p;
  const int lo = static_cast<int>(std::floor(t)) - 2, hi = static_cast<int>(std::ceil(t)) + 2;
  for (int i = lo; i <= hi; ++i) {
    const double w = QyCubicBSplineKernel(t - i);
    if (w == 0) continue;
    const _FPOINT& c = points[std::clamp(i, 0, m - 1)];
    p.x += w * c.x;
    p.y += w * c.y;
    p.z += w * c.z;
  }
  return p;
}

int QyCircleThrough3Points(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, _FPOINT* centre,
                           double* radius) {
  const double ax = p2.x - p1.x, ay = p2.y - p1.y, bx = p3.x - p1.x, by = p3.y - p1.y;
  const double d = 2 * (ax * by - ay * bx);
  if (std::fabs(d) < 1e-10) return 0;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
  const double cx = (by * a2 - ay * b2) / d, cy = (ax * b2 - bx * a2) / d;
  *centre = _FPOINT(p1.x + cx, p1.y + cy, p1.z);
  *radius = std::hypot(cx, cy);
  return 1;
}

int QyArcThrough3Points(const _FPOINT& first, const _FPOINT& middle, const _FPOINT& last, int segments,
                        std::vector<_FPOINT>& out) {
  out.clear();
  _FPOINT c;
  double r = 0;
  if (!QyCircleThrough3Points(first, middle, last, &c, &r)) {
    out = {first, middle, last};
    return 3;
  }
  const double a1 = QyAngle0To2Pi(first.x - c.x, first.y - c.y);
  const double am = QyAngle0To2Pi(middle.x - c.x, middle.y - c.y);
  double a2 = QyAngle0To2Pi(last.x - c.x, last.y - c.y);
  // Counter-clockwise from a1 when the middle lies on that side, else clockwise.
  auto ccw = [](double from, double to) { double d = to - from; while (d < 0) d += kTwoPi; return d; };
  if (ccw(a1, am) <= ccw(a1, a2)) {
    a2 = a1 + ccw(a1, a2);
  } else {
    a2 = a1 - ccw(a2, a1);
  }
  QyArray<_FPOINT, const _FPOINT&> arc;
  QyArcPolyline(c, r, segments, a1, a2, arc);
  out.assign(arc.GetData(), arc.GetData() + arc.GetSize());
  if (!out.empty()) {
    out.front() = first;
    out.back() = last;
  }
  return static_cast<int>(out.size());
}

int QyEllipseArcPolyline(const _FPOINT& centre, const _FPOINT& P, const _FPOINT& Q, int segments, double start,
                         double end, std::vector<_FPOINT>& out) {
  out.clear();
  const double rx = std::hypot(P.x - centre.x, P.y - centre.y);
  const double ry = std::hypot(Q.x - centre.x, Q.y - centre.y);
  const double theta = QyAngle0To2Pi(P.x - centre.x, P.y - centre.y);
  const int n = SpanSegments(segments, end - start);
  const double ct = std::cos(theta), st = std::sin(theta);
  out.reserve(n + 1);
  for (int i = 0; i <= n; ++i) {
    const double e = start + i * (end - start) / n;
    const double ex = rx * std::cos(e), ey = ry * std::sin(e);
    out.emplace_back(centre.x + ct * ex - st * ey, centre.y + st * ex + ct * ey, centre.z);
  }
  return static_cast<int>(out.size());
}

int QySplineResample(const std::vector<_FPOINT>& points, std::vector<_FPOINT>& out, double step) {
  out.clear();
  const int m = static_cast<int>(points.size());
  if (m == 0 || !(step > 0)) return 0;
  const double last = m;  // the last index + 1
  const int steps = static_cast<int>(std::floor((last + 1) / step + 1e-9));
  for (int s = 0; s <= steps; ++s) {
    const _FPOINT p = QyUniformBSplinePoint(-1 + s * step, points);
    if (!out.empty() && p.x == out.front().x && p.y == out.front().y && p.z == out.front().z) continue;
    out.push_back(p);
  }
  return out.size() >= 2 ? 1 : 0;
}

int QySimplifyPolylineCorridor(const _FPOINT* points, int count, double tolerance, _FPOINT* out) {
  if (count <= 0) return 0;
  std::vector<_FPOINT> unique;
  unique.reserve(count);
  for (int i = 0; i < count; ++i)
    if (unique.empty() || unique.back().x != points[i].x || unique.back().y != points[i].y) unique.push_back(points[i]);
  const int n = static_cast<int>(unique.size());
  if (n < 3 || !(tolerance > 0)) {
    std::copy(unique.begin(), unique.end(), out);
    return n;
  }
  return QySimplifyPolyline(unique.data(), n, tolerance, out);
}

int QySmoothPolyline(const std::vector<_FPOINT>& points, std::vector<_FPOINT>& out, double tolerance,
                     int segments, int options) {
  out.clear();
  const int perSpan = segments > 3 ? segments : 20;
  QyArray<_FPOINT, const _FPOINT&> curve;
  if (points.size() >= 2 &&
      QySplineCurve(points.data(), static_cast<int>(points.size()), curve, 0, perSpan) && curve.GetSize() > 1)
    out.assign(curve.GetData(), curve.GetData() + curve.GetSize());
  else
    out = points;
  if (tolerance > 0 && (options & 2) && out.size() >= 2) {
    const int kept = QySimplifyPolylineCorridor(out.data(), static_cast<int>(out.size()), tolerance, out.data());
    out.resize(kept);
    if (kept < 2 || (kept == 2 && out[0].x == out[1].x && out[0].y == out[1].y)) return 0;
  }
  return out.size() > 1 ? 1 : 0;
}
