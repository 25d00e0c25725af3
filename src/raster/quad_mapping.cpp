#include "raster/quad_mapping.h"

#include <cmath>

QuadMapping::QuadMapping(const _FPOINT corners[4])
    : lowerLeft_(corners[0]), upperLeft_(corners[1]), upperRight_(corners[2]), lowerRight_(corners[3]) {}

_FPOINT QuadMapping::Forward(double u, double v) const {
  const double bx = (1 - u) * lowerLeft_.x + u * lowerRight_.x, by = (1 - u) * lowerLeft_.y + u * lowerRight_.y;
  const double tx = (1 - u) * upperLeft_.x + u * upperRight_.x, ty = (1 - u) * upperLeft_.y + u * upperRight_.y;
  return _FPOINT((1 - v) * bx + v * tx, (1 - v) * by + v * ty);
}

int QuadMapping::Inverse(const _FPOINT& point, double* u, double* v) const {
  // Newton's method on the two bilinear equations, from the centre.
  double s = 0.5, t = 0.5;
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
    s -= (fx * yv - fy * xv) / det;
    t -= (xu * fy - yu * fx) / det;
  }
  const _FPOINT at = Forward(s, t);
  if (!(std::fabs(at.x - point.x) + std::fabs(at.y - point.y) <= 1e-9 * (scale + 1))) return 0;
  *u = s;
  *v = t;
  return 1;
}
