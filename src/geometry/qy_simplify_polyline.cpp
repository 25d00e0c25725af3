#include "geometry/qy_simplify_polyline.h"

#include <algorithm>
#include <cmath>

#include "foundation/qy_angles.h"

int QyDirectionSector(double dx, double dy, double tolerance, double* lo, double* hi) {
  const double d = QyDirectionAngle(dx, dy);
  if (tolerance < 1e-13) {
    *lo = *hi = d;
    return 0;
  }
  const double s = dx * dx + dy * dy - tolerance * tolerance;
  if (s <= 0) {
    *lo = 0;
    *hi = kQyTwoPi;
    return -1;
  }
  const double e = QyDirectionAngle(std::sqrt(s), tolerance);
  *lo = d - e;
  if (*lo < 0) *lo += kQyTwoPi;
  *hi = d + e;
  if (*hi > kQyTwoPi) *hi -= kQyTwoPi;
  return 1;
}

int QySimplifyPolyline(const _FPOINT* points, int n, double tolerance, _FPOINT* out) {
  if (n < 2 || points == nullptr || out == nullptr) return 0;
  // The kept points are written as they are found, each with its own
  // height. The output may be the input: the k-th point kept is written once
  // the (k+1)-th input point has been read, and no earlier input point is
  // read again.
  int kept = 0;
  _FPOINT a = points[0], c = points[1];
  out[kept++] = a;
  double lo = 0, hi = 0;
  if (QyDirectionSector(c.x - a.x, c.y - a.y, tolerance, &lo, &hi) == 0) {
    if (out != points) std::copy(points, points + n, out);
    return n;
  }
  double reach = std::hypot(c.x - a.x, c.y - a.y);
  for (int j = 2; j < n; ++j) {
    const _FPOINT b = c;
    c = points[j];
    const double f = std::hypot(c.x - a.x, c.y - a.y);
    bool reject = reach > f + tolerance;  // the line turned back
    if (!reject) {
      reach = std::max(reach, f);
      const double g = QyDirectionAngle(c.x - a.x, c.y - a.y);
      const bool ordinary = hi > lo;
      reject = ordinary ? (g < lo || g > hi) : (g < lo && g > hi);
      if (!reject) {
        double lo2 = 0, hi2 = 0;
        if (QyDirectionSector(c.x - a.x, c.y - a.y, tolerance, &lo2, &hi2) != -1) {
          // Each new bound is taken when it lies inside the current sector.
          if (ordinary) {
            const double l = lo, h = hi;
            if (l < lo2 && lo2 < h) lo = lo2;
            if (l < hi2 && hi2 < h) hi = hi2;
          } else {
            const double l = lo, h = hi;
            if (lo2 > l || lo2 < h) lo = lo2;
            if (hi2 > l || hi2 < h) hi = hi2;
          }
        }
        continue;
      }
    }
    a = b;
    out[kept++] = a;
    QyDirectionSector(c.x - a.x, c.y - a.y, tolerance, &lo, &hi);
    reach = std::hypot(c.x - a.x, c.y - a.y);
  }
  out[kept++] = c;
  return kept;
}
