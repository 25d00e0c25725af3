// Tidy rounding of doubles: removes the noise in the last bits of a double
// (0.1 + 0.2, 1.005 * 100) before values are shown, compared or rounded to a
// number of decimals.
#pragma once

#include <cstdint>

// The double nearest to the 15-significant-digit decimal value of x; 0 and
// whole numbers in the 32-bit range come back unchanged. Where the decimal
// conversion fails (huge magnitudes, infinities, NaN) the value is nudged one
// unit away from zero, or returned as it is when the nudge gives a NaN.
double QyTidyDouble(double x);

// floor of the tidied x (x itself when the tidied value is not a number); 0 for 0.
double QyFloorTidy(double x);

// x moved one unit in the last place away from zero by incrementing the low
// 48 mantissa bits with carry; unchanged when those bits are all ones.
double QyNudgeDouble(double x);

// The decimal detour, or one unit away from zero when it fails.
double QyTidyUp(double x);

// The decimal detour, or one unit toward zero when it fails.
double QyTidyDown(double x);

// Rounding modes of QyRoundDecimals.
enum QyRoundMode : int32_t {
  kQyRoundFloor = 1,
  kQyRoundCeiling = 2,
  kQyRoundTowardZero = 3,
  kQyRoundHalfEven = 4,
  kQyRoundHalfAway = 5,  // also 0 and every other value
};

// x rounded to n decimals (negative n rounds to tens, hundreds...) by mode:
// 1 down, 2 up, 3 toward zero, 4 half to even, any other half away from zero.
double QyRoundDecimals(double x, int32_t n, int32_t mode);

double QyRoundFloor(double x, int32_t n);
double QyRoundCeiling(double x, int32_t n);
double QyRoundTowardZero(double x, int32_t n);
double QyRoundHalfEven(double x, int32_t n);
double QyRoundHalfAway(double x, int32_t n);

// x rounded half away from zero (x + 0.5 for x >= 0, x - 0.5 otherwise, then
// truncated) to a 32-bit integer. Values beyond the 32-bit range and NaN give
// INT32_MIN, the platform's "integer indefinite" value.
// Inline: the renderer rounds every vertex it draws through it.
inline int32_t QyRoundToLong(double x) {
  const double y = x >= 0 ? x + 0.5 : x - 0.5;
  if (!(y > -2147483649.0 && y < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(y);
}
