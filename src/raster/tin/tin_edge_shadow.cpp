// The points an edge's own triangles keep out, by the margin of their
// third points inside the circles of farther points.
#include "raster/tin/tin_edge_shadow.h"

#include <algorithm>
#include <cmath>

#include "geometry/qy_hypot.h"

bool TinEdgeShadow::Keep(int32_t point, double x, double y) const {
  for (int k = 0; k < count; ++k)
    if (point == third[k]) return true;
  const double dx = x - mx, dy = y - my;
  // The signed height over the edge's line: positive where the orientation
  // test answers 1. Points too near the line to be sure of their side stay.
  const double h = (ex * dy - ey * dx) / length;
  const double d2 = dx * dx + dy * dy;
  for (int k = 0; k < count; ++k) {
    if (!(side[k] * h > 1e-9 * (length + std::fabs(dx) + std::fabs(dy)))) continue;
    const double s = (d2 - half * half) / (2 * std::fabs(h));
    if (!(s > s0[k])) continue;
    // v (s - s0) / sqrt(l² + s²) > 2 margin, squared (both sides positive).
    const double gain = v[k] * (s - s0[k]);
    if (gain * gain > 4 * margin * margin * (half * half + s * s)) return false;
  }
  return true;
}

double TinEdgeShadow::Reach2(int k) const {
  // Over s >= s_min, v (s - s0) / r(s) is at least v f(s_min) for s0 >= 0
  // and v min(f(s_min), 1) for s0 < 0, with f(s) = (s - s0) / r(s), and
  // s >= (D² - l²) / 2D for every point on the side at D > l.
  for (double step = 1.0 / 1024; step < 1e30; step *= 1.5) {
    const double d = half * (1 + step);
    const double s = (d * d - half * half) / (2 * d);
    if (!(s > 0) || s <= s0[k]) continue;
    double f = (s - s0[k]) / QyHypot(half, s);
    if (s0[k] < 0) f = std::min(f, 1.0);
    if (v[k] * f > 2 * margin) return d * d;
  }
  return std::numeric_limits<double>::infinity();
}
