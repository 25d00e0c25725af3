// The sine and cosine of a small angle d (|d| below 0.05 rad) by their
// Taylor series to d^9 and d^10, nested so that each factor is 1 - x:
//   sin d = d (1 - d2/6 (1 - d2/20 (1 - d2/42 (1 - d2/72))))
//   cos d = 1 - d2/2 (1 - d2/12 (1 - d2/30 (1 - d2/56 (1 - d2/90))))
// with d2 = d * d. A factor 1 - x is 1 exactly once x is at most 2^-54
// (1 - 2^-54 rounds to 1), and x = d2/k times a factor of at most 1 is so
// once d2 is at most k 2^-54: from that factor inwards the series is 1, and
// the terms inside it are not worked out. The answers are those of the
// whole series, bit for bit; a tiny angle takes no division at all.
#pragma once

constexpr double kSmallAngleNoTerm = 0x1p-54;

inline double SmallAngleSine(double d, double d2) {
  constexpr double k = kSmallAngleNoTerm;
  if (d2 <= 6 * k) return d;
  if (d2 <= 20 * k) return d * (1 - d2 / 6);
  if (d2 <= 42 * k) return d * (1 - d2 / 6 * (1 - d2 / 20));
  if (d2 <= 72 * k) return d * (1 - d2 / 6 * (1 - d2 / 20 * (1 - d2 / 42)));
  return d * (1 - d2 / 6 * (1 - d2 / 20 * (1 - d2 / 42 * (1 - d2 / 72))));
}

inline double SmallAngleCosine(double d2) {
  constexpr double k = kSmallAngleNoTerm;
  if (d2 <= 2 * k) return 1;
  if (d2 <= 12 * k) return 1 - d2 / 2;
  if (d2 <= 30 * k) return 1 - d2 / 2 * (1 - d2 / 12);
  if (d2 <= 56 * k) return 1 - d2 / 2 * (1 - d2 / 12 * (1 - d2 / 30));
  if (d2 <= 90 * k) return 1 - d2 / 2 * (1 - d2 / 12 * (1 - d2 / 30 * (1 - d2 / 56)));
  return 1 - d2 / 2 * (1 - d2 / 12 * (1 - d2 / 30 * (1 - d2 / 56 * (1 - d2 / 90))));
}
