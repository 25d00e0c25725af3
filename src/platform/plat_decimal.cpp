#include "platform/plat_decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {
// 2^96: the first magnitude the 96-bit decimal mantissa cannot hold.
constexpr double kDecimalLimit = 79228162514264337593543950336.0;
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
  // "%.14e" writes the correctly rounded 15-significant-digit form d.dddddddddddddde[+-]x.
  char text[40];
  std::snprintf(text, sizeof text, "%.14e", std::fabs(value));
  uint64_t digits = 0;
  const char* p = text;
  for (; *p != 'e' && *p != '\0'; ++p) {
    if (*p >= '0' && *p <= '9') digits = digits * 10 + static_cast<uint64_t>(*p - '0');
  }
  int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
  exponent -= 14;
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
  char text[48];
  std::snprintf(text, sizeof text, "%s%llue%d", value->negative ? "-" : "",
                static_cast<unsigned long long>(value->digits), value->exponent);
  *out = std::strtod(text, nullptr);
  return kDecOk;
}

}  // namespace plat
