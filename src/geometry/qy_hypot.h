// The length of (x, y), inline, with the very bits std::hypot answers here.
//
// Where both squares are normal doubles and neither overflows, the length
// is the rounded square root of the rounded sum of squares, less the
// correction of Borges ("An improved algorithm for hypot(a, b)", 2019) for
// the two roundings, worked out with plain operations; the tests hold its
// bits equal to std::hypot's over the exponent ranges. Everything else (a
// zero, a subnormal, a very large or a non-finite coordinate) is
// std::hypot's.
//
// The order of the operations is the answer: the build keeps floating-point
// contraction off (ISO C++), so that no multiply and add become one fused
// operation.
#pragma once
#include <cmath>

inline double QyHypot(double x, double y) {
  double big = std::fabs(x), small = std::fabs(y);
  if (big < small) {
    const double t = big;
    big = small, small = t;
  }
  // Not a number fails both tests, and goes to the library.
  if (!(big <= 0x1p511 && small >= 0x1p-459)) return std::hypot(x, y);
  // The smaller side below half an ulp of the larger leaves it as it is.
  if (big * 0x1p-54 >= small) return big + small;
  const double h = std::sqrt(big * big + small * small);
  double t1, t2;
  if (h <= 2 * small) {
    const double d = h - small;
    t1 = big * (2 * d - big);
    t2 = (d - 2 * (big - small)) * d;
  } else {
    const double d = h - big;
    t1 = 2 * d * (big - 2 * small);
    t2 = (4 * d - small) * small + d * d;
  }
  return h - (t1 + t2) / (2 * h);
}
