#include "geometry/qy_circle_arcs.h"

#include <algorithm>
#include <cmath>

#include "foundation/qy_angles.h"
#include "geometry/qy_arc_curves.h"
#include "geometry/qy_hypot.h"

namespace {

// The counter-clockwise arc from angle b (first point) to e (last point)
// that holds m (middle point): its start and end angles, and whether it runs
// from the last point to the first (marked).
bool ChooseArc(double b, double e, double m, double* t0, double* t1) {
  if (e == b) {
    *t0 = b;
    *t1 = b + kQyTwoPi;
    return false;
  }
  if (e > b) {
    if (b <= m && m <= e) {
      *t0 = b;
      *t1 = e;
      return false;
    }
    *t0 = e - kQyTwoPi;
    *t1 = b;
    return true;
  }
  if (e <= m && m <= b) {
    *t0 = e;
    *t1 = b;
    return true;
  }
  *t0 = b - kQyTwoPi;
  *t1 = e;
  return false;
}

void ApplyOrientation(std::vector<_FPOINT>& points, bool marked, int& orientation) {
  bool reverse = orientation == kQyArcReverse;
  if (orientation == kQyArcFollowPoints) {
    reverse = marked;
    orientation = reverse ? kQyArcReverse : kQyArcKeepCounterClockwise;
  }
  if (reverse) std::reverse(points.begin(), points.end());
}

void Reverse(QyArray<_FPOINT, const _FPOINT&>& points) {
  _FPOINT* data = points.GetData();
  std::reverse(data, data + points.GetSize());
}

struct EllipseFrame {
  double r1, r2, d;
  EllipseFrame(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b)
      : r1(QyHypot(a.x - c.x, a.y - c.y)),
        r2(QyHypot(b.x - c.x, b.y - c.y)),
        d(QyAngle0To2Pi(a.x - c.x, a.y - c.y)) {}
};

}  // namespace

int QyCircleThrough3Points(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, _FPOINT* centre,
                           double* radius) {
  const double D = (p2.x - p1.x) * (p3.y - p1.y) - (p3.x - p1.x) * (p2.y - p1.y);
  if (std::fabs(D) < 1e-10) return 0;
  const double f = p2.x * p2.x + p2.y * p2.y - p1.x * p1.x - p1.y * p1.y;
  const double g = p3.x * p3.x + p3.y * p3.y - p1.x * p1.x - p1.y * p1.y;
  const double cx = (f * (p3.y - p1.y) - g * (p2.y - p1.y)) / D / 2;
  const double cy = (f * (p3.x - p1.x) - g * (p2.x - p1.x)) / (-D) / 2;
  *centre = _FPOINT(cx, cy, p2.z);
  *radius = QyHypot(p1.x - cx, p1.y - cy);
  return 1;
}

int QyArcThrough3Points(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, int segments,
                        std::vector<_FPOINT>& out, int& orientation) {
  out.clear();
  _FPOINT c;
  double r = 0;
  if (!QyCircleThrough3Points(p1, p2, p3, &c, &r)) {
    out = {p1, p2, p3};
    return 3;
  }
  double t0 = 0, t1 = 0;
  const bool marked = ChooseArc(QyAngle0To2Pi(p1.x - c.x, p1.y - c.y), QyAngle0To2Pi(p3.x - c.x, p3.y - c.y),
                                QyAngle0To2Pi(p2.x - c.x, p2.y - c.y), &t0, &t1);
  QyArray<_FPOINT, const _FPOINT&> arc;
  QyArcPolyline(c, r, segments, t0, t1, arc);
  out.assign(arc.GetData(), arc.GetData() + arc.GetSize());
  ApplyOrientation(out, marked, orientation);
  return static_cast<int>(out.size());
}

int QyCircleByCentre(const _FPOINT& centre, double radius, int reverse, int segments,
                     QyArray<_FPOINT, const _FPOINT&>& out) {
  QyArcPolyline(centre, radius, segments, 0, kQyTwoPi, out);
  if (reverse) Reverse(out);
  return static_cast<int>(out.GetSize());
}

int QyCircleByCentreFrom(const _FPOINT& centre, double radius, const _FPOINT& start, int reverse, int segments,
                         QyArray<_FPOINT, const _FPOINT&>& out) {
  const double a0 = QyDirectionAngle(start.x - centre.x, start.y - centre.y);
  QyArcPolyline(centre, radius, segments, a0, a0 + kQyTwoPi, out);
  if (reverse) Reverse(out);
  return static_cast<int>(out.GetSize());
}

double QyEllipseParamAngle(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, const _FPOINT& p) {
  const EllipseFrame f(c, a, b);
  const double dx = p.x - c.x, dy = p.y - c.y;
  const double u = dx * std::cos(f.d) + dy * std::sin(f.d);
  const double v = -dx * std::sin(f.d) + dy * std::cos(f.d);
  return QyAngle0To2Pi(u * f.r2, v * f.r1);
}

int QyArcPolylineFromAngles(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, int segments, double t0,
                            double t1, std::vector<_FPOINT>& out) {
  out.clear();
  const EllipseFrame f(c, a, b);
  int n = segments;
  if (segments < 8) {
    // Clamped before it becomes an integer: a sweep from a damaged file may
    // be any size, or not a number (which takes the fewest segments).
    const double degrees = std::fabs(t1 - t0) * 180 / kQyPi + 0.5;
    n = degrees > 1440 ? 1440 : degrees >= 16 ? static_cast<int>(degrees) : 16;
  }
  const double cd = std::cos(f.d), sd = std::sin(f.d);
  out.reserve(static_cast<size_t>(n) + 1);
  for (int k = 0; k <= n; ++k) {
    const double t = t0 + k * (t1 - t0) / n;
    const double u = f.r1 * std::cos(t), v = f.r2 * std::sin(t);
    out.emplace_back(c.x + u * cd - v * sd, c.y + u * sd + v * cd, c.z);
  }
  return static_cast<int>(out.size());
}

int QyCirclePolyline(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, const _FPOINT& p, int reverse,
                     int segments, std::vector<_FPOINT>& out) {
  const double t = QyEllipseParamAngle(c, a, b, p);
  QyArcPolylineFromAngles(c, a, b, segments, t, t + kQyTwoPi, out);
  if (reverse) std::reverse(out.begin(), out.end());
  return static_cast<int>(out.size());
}

int QyArcBetweenPoints(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, const _FPOINT& from, const _FPOINT& to,
                       const _FPOINT& through, int segments, std::vector<_FPOINT>& out, int& orientation) {
  double t0 = 0, t1 = 0;
  const bool marked = ChooseArc(QyEllipseParamAngle(c, a, b, from), QyEllipseParamAngle(c, a, b, to),
                                QyEllipseParamAngle(c, a, b, through), &t0, &t1);
  QyArcPolylineFromAngles(c, a, b, segments, t0, t1, out);
  ApplyOrientation(out, marked, orientation);
  return static_cast<int>(out.size());
}
