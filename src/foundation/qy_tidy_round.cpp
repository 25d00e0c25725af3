#include "foundation/qy_tidy_round.h"

#include <cmath>
#include <cstring>

#include "platform/plat_decimal.h"

namespace {

// The low 48 mantissa bits, bytes 0 to 5 of the little-endian byte image.
constexpr uint64_t kLow48 = (uint64_t{1} << 48) - 1;

uint64_t Bits(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

double FromBits(uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// Adds 1 to the 48-bit integer of bytes 0 to 5; unchanged when all are 0xFF.
double Increment48(double x) {
  uint64_t bits = Bits(x);
  if ((bits & kLow48) == kLow48) return x;
  return FromBits(bits + 1);
}

// Subtracts 1 from the 48-bit integer of bytes 0 to 5; unchanged when all are 0x00.
double Decrement48(double x) {
  uint64_t bits = Bits(x);
  if ((bits & kLow48) == 0) return x;
  return FromBits(bits - 1);
}

// x to a decimal of 15 significant digits and back; false when either fails.
bool DecimalDetour(double x, double* out) {
  plat::PlatDecimal decimal;
  if (plat::VarDecFromR8(x, &decimal) != plat::kDecOk) return false;
  double back;
  if (plat::VarR8FromDec(&decimal, &back) != plat::kDecOk) return false;
  *out = back;
  return true;
}

// An infinity, a NaN or a scaled value that overflows has no decimals to
// round; it comes back as it is (the one-unit nudges would turn an infinity
// into a NaN).
bool Unroundable(double x, double s) { return !std::isfinite(x * s); }

bool IsWhole32(double x) {
  return x >= -2147483648.0 && x < 2147483648.0 &&
         static_cast<double>(static_cast<int32_t>(x)) == x;
}

}  // namespace

double QyNudgeDouble(double x) { return Increment48(x); }

double QyTidyDouble(double x) {
  if (x == 0) return 0.0;
  if (IsWhole32(x)) return x;
  double back;
  if (DecimalDetour(x, &back)) return back;
  double nudged = QyNudgeDouble(x);
  return std::isnan(nudged) ? x : nudged;
}

double QyFloorTidy(double x) {
  if (x == 0) return 0.0;
  double tidied = QyTidyDouble(x);
  return std::floor(std::isnan(tidied) ? x : tidied);
}

double QyTidyUp(double x) {
  double back;
  if (DecimalDetour(x, &back)) return back;
  return Increment48(x);
}

double QyTidyDown(double x) {
  double back;
  if (DecimalDetour(x, &back)) return back;
  return Decrement48(x);
}

double QyRoundFloor(double x, int32_t n) {
  double s = std::pow(10.0, n);
  if (Unroundable(x, s)) return x;
  return QyTidyDouble(std::floor(QyTidyUp(x * s)) / s);
}

double QyRoundCeiling(double x, int32_t n) {
  double s = std::pow(10.0, n);
  if (Unroundable(x, s)) return x;
  return QyTidyDouble(std::ceil(QyTidyDown(x * s)) / s);
}

double QyRoundTowardZero(double x, int32_t n) {
  double s = std::pow(10.0, n);
  if (Unroundable(x, s)) return x;
  double c = QyTidyUp(x * s);
  double d = std::floor(std::fabs(c)) / s;
  return QyTidyDouble(c > 0 ? d : -d);
}

double QyRoundHalfEven(double x, int32_t n) {
  double s = std::pow(10.0, n);
  if (Unroundable(x, s)) return x;
  return QyTidyDouble(std::nearbyint(QyTidyUp(x * s)) / s);
}

double QyRoundHalfAway(double x, int32_t n) {
  double s = std::pow(10.0, n);
  if (Unroundable(x, s)) return x;
  return QyTidyDouble(std::round(QyNudgeDouble(x * s)) / s);
}

double QyRoundDecimals(double x, int32_t n, int32_t mode) {
  switch (mode) {
    case kQyRoundFloor: return QyRoundFloor(x, n);
    case kQyRoundCeiling: return QyRoundCeiling(x, n);
    case kQyRoundTowardZero: return QyRoundTowardZero(x, n);
    case kQyRoundHalfEven: return QyRoundHalfEven(x, n);
    default: return QyRoundHalfAway(x, n);
  }
}

