// Exact orientation and in-circle tests on points given as doubles: a fast
// floating-point answer where its error bound allows, exact integer
// arithmetic otherwise. The fast answers are inline (the kernel asks them
// for every circle it tries and every point under it); the exact ones are
// not.
#pragma once
#include <cmath>
#include <cstdint>

#include "foundation/qy_point.h"

// The exact signs of the two determinants below, worked out in integers.
int TinOrientExact(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c);
int TinInCircleExactSlow(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, const _FPOINT& d);

// Sign of (a.x - c.x)(b.y - c.y) - (a.y - c.y)(b.x - c.x): 1 when a, b, c
// turn counter-clockwise, -1 clockwise, 0 collinear.
inline int TinOrient(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c) {
  constexpr double kOrientBound = 3.3306690738754716e-16;
  const double left = (a.x - c.x) * (b.y - c.y);
  const double right = (a.y - c.y) * (b.x - c.x);
  const double det = left - right;
  const double bound = kOrientBound * (std::fabs(left) + std::fabs(right));
  if (det > bound) return 1;
  if (-det > bound) return -1;
  return TinOrientExact(a, b, c);
}

// Exact sign of the in-circle determinant: for a counter-clockwise a, b, c,
// 1 when d lies inside their circle, -1 outside, 0 on it.
inline int TinInCircleExact(const _FPOINT& a, const _FPOINT& b, const _FPOINT& c, const _FPOINT& d) {
  constexpr double kInCircleBound = 1.1102230246251577e-15;
  const double adx = a.x - d.x, ady = a.y - d.y;
  const double bdx = b.x - d.x, bdy = b.y - d.y;
  const double cdx = c.x - d.x, cdy = c.y - d.y;
  const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
  const double cdxady = cdx * ady, adxcdy = adx * cdy;
  const double adxbdy = adx * bdy, bdxady = bdx * ady;
  const double alift = adx * adx + ady * ady;
  const double blift = bdx * bdx + bdy * bdy;
  const double clift = cdx * cdx + cdy * cdy;
  const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
  const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                           (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                           (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
  const double bound = kInCircleBound * permanent;
  if (det > bound) return 1;
  if (-det > bound) return -1;
  return TinInCircleExactSlow(a, b, c, d);
}
