#include "foundation/qy_point.h"

#include <cmath>

int32_t QyRoundHalfAway(double v) {
  return static_cast<int32_t>(v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5));
}

_FPOINT::_FPOINT(const _LPOINT& p) : x(p.x), y(p.y), z(p.z) {}

_LPOINT::_LPOINT(double px, double py, double pz)
    : x(QyRoundHalfAway(px)), y(QyRoundHalfAway(py)), z(QyRoundHalfAway(pz)) {}

_LPOINT QyLPoint3FromDPoint3(const _FPOINT& p) { return _LPOINT(p.x, p.y, p.z); }

_FPOINT QyDPoint3FromLPoint3(const _LPOINT& p) { return _FPOINT(p); }

bool QyDPointEqual(const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }

bool QyDPointNear(const _FPOINT& a, const _FPOINT& b, double tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}
