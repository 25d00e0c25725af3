#include "platform/plat_decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {
// 2^96: the first magnitude the 96-bit decimal mantissa cannot hold.
constexpr double kDecimalLimit = 79228162514264337593543950336.0;

// The powers of ten that doubles hold exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMostExactPower = 22;

// The 15 significant digits of a positive value without printing it: the
// value scaled into [1e14, 1e15) by one exact power of ten, which rounds
// once, then rounded to an integer. False where that cannot be sure of the
// correctly rounded digits (the scaled value is a half, or no exact
// power reaches), so that the printed form decides.
bool FifteenDigits(double value, uint64_t* digits, int* exponent) {
  // The decimal exponent from the binary one (log10(2) below 0.30103), one
  // too small at most.
  int binary = 0;
  std::frexp(value, &binary);
  int e = static_cast<int>(std::floor((binary - 1) * 0.30102999566398120));
  double scaled = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int scale = 14 - e;
    if (scale < -kMostExactPower || scale > kMostExactPower) return false;
    scaled = scale >= 0 ? value * kExactPowers[scale] : value / kExactPowers[-scale];
    if (scaled < 1e15) break;
    ++e;
  }
  if (scaled < 1e14 || scaled >= 1e15) return false;
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  // The one rounding keeps order, and every half lies on the doubles of
  // this size: a scaled value below or above a half is the rounding of an
  // exact product on the same side of it. Only a half itself cannot tell.
  if (fraction == 0.5) return false;
  uint64_t n = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  if (n == 1000000000000000ULL) {
    n /= 10;
    ++e;
  }
  *digits = n;
  *exponent = e - 14;
  return true;
}
}  // namespace

int VarDecFromR8(double value, PlatDecimal* out) {
  if (out == nullptr) return kDecOverflow;
  if (!std::isfinite(value) || std::fabs(value) >= kDecimalLimit) return kDecOverflow;
  PlatDecimal result;
  result.negative = std::signbit(value);
  if (value == 0) {
    *out = result;
    return kDecOk;
  }
  uint64_t digits = 0;
  int exponent = 0;
  if (!FifteenDigits(std::fabs(value), &digits, &exponent)) {
    // "%.14e" writes the correctly rounded 15-significant-digit form d.dddddddddddddde[+-]x.
    char text[40];
    std::snprintf(text, sizeof text, "%.14e", std::fabs(value));
    const char* p = text;
    for (; *p != 'e' && *p != '\0'; ++p) {
      if (*p >= '0' && *p <= '9') digits = digits * 10 + static_cast<uint64_t>(*p - '0');
    }
    exponent = ((*p == 'e') ? std::atoi(p + 1) : 0) - 14;
  }
  // Drop trailing zeros so that equal values have one form.
  while (digits != 0 && digits % 10 == 0) {
    digits /= 10;
    ++exponent;
  }
  result.digits = digits;
  result.exponent = exponent;
  *out = result;
  return kDecOk;
}

int VarR8FromDec(const PlatDecimal* value, double* out) {
  if (value == nullptr || out == nullptr) return kDecOverflow;
  // Digits below 2^53 and an exact power of ten: one correctly rounded
  // multiplication or division gives the nearest double.
  if (value->digits < (uint64_t{1} << 53) && value->exponent >= -kMostExactPower &&
      value->exponent <= kMostExactPower) {
    const double digits = static_cast<double>(value->digits);
    const double magnitude =
        value->exponent >= 0 ? digits * kExactPowers[value->exponent] : digits / kExactPowers[-value->exponent];
    *out = value->negative ? -magnitude : magnitude;
    return kDecOk;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%s%llue%d", value->negative ? "-" : "",
                static_cast<unsigned long long>(value->digits), value->exponent);
  *out = std::strtod(text, nullptr);
  return kDecOk;
}

}  // namespace plat
