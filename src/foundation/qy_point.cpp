#include "foundation/qy_point.h"

#include <cmath>

#include "foundation/qy_tidy_round.h"

_FPOINT::_FPOINT(const _LPOINT& p) : x(p.x), y(p.y), z(p.z) {}

_LPOINT::_LPOINT(double px, double py, double pz)
    : x(QyRoundToLong(px)), y(QyRoundToLong(py)), z(QyRoundToLong(pz)) {}

_LPOINT QyLPoint3FromDPoint3(const _FPOINT& p) { return _LPOINT(p.x, p.y, p.z); }

_FPOINT QyDPoint3FromLPoint3(const _LPOINT& p) { return _FPOINT(p); }

bool QyDPointEqual(const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }

bool QyDPointNear(const _FPOINT& a, const _FPOINT& b, double tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}
