// Stand-in for the platform's 96-bit decimal conversions (VarDecFromR8 and
// VarR8FromDec). A double becomes a decimal of 15 significant digits and
// back, which is what the number-tidying code relies on to drop binary noise.
#pragma once

#include <cstdint>

namespace plat {

// A decimal value: (negative ? -1 : 1) * digits * 10^exponent, with digits
// below 10^15 (15 significant decimal digits at most).
struct PlatDecimal {
  uint64_t digits = 0;
  int32_t exponent = 0;
  bool negative = false;
};

// Result codes of the conversions: 0 success, otherwise the platform's
// overflow code.
constexpr int kDecOk = 0;
constexpr int kDecOverflow = static_cast<int>(0x8002000A);  // DISP_E_OVERFLOW

// Converts a double to a decimal of 15 significant digits, correctly rounded.
// Fails (kDecOverflow) for NaN, infinities and magnitudes of 2^96 or more,
// which the 96-bit decimal cannot hold.
int VarDecFromR8(double value, PlatDecimal* out);

// Converts a decimal back to the nearest double.
int VarR8FromDec(const PlatDecimal* value, double* out);

}  // namespace plat
