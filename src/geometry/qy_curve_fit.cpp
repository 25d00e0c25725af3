#include "geometry/qy_curve_fit.h"

#include <algorithm>
#include <cmath>

#include "foundation/qy_angles.h"
#include "foundation/qy_array.h"
#include "geometry/qy_arc_curves.h"
#include "geometry/qy_simplify_polyline.h"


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

int QySmoothPolyline(const std::vector<_FPOINT>& points, std::vector<_FPOINT>& out, double tolerance,
                     int segments, int flags) {
  out.clear();
  const int perSpan = segments < 4 ? 20 : segments;
  QyArray<_FPOINT, const _FPOINT&> in, curve;
  for (const _FPOINT& p : points) in.Add(p);
  if (QySplineCurveArray(in, curve, tolerance, perSpan))
    out.assign(curve.GetData(), curve.GetData() + curve.GetSize());
  else
    out = points;
  if (tolerance > 0 && (flags & 1) && !out.empty()) {
    const int kept = QySimplifyPolyline(out.data(), static_cast<int>(out.size()), tolerance, out.data());
    if (kept < 2 || (kept == 2 && out[0].x == out[1].x && out[0].y == out[1].y)) return 0;
    out.resize(static_cast<size_t>(kept));
  }
  return out.size() > 1 ? 1 : 0;
}
