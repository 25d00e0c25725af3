// The number conversions of the dialogs' own data exchange: the C library's
// text-to-number rules on the control's text (leading blanks, an optional
// sign, digits up to the first other character; no digits give 0).
#pragma once
#include <cstdint>
#include <string>

// Signed 32-bit, saturating at the limits.
int32_t QyDdxTextToLong(const std::u16string& text);
// Signed 64-bit, saturating at the limits.
int64_t QyDdxTextToInt64(const std::u16string& text);
// A decimal number with an optional point and exponent; 0 for no number.
double QyDdxTextToDouble(const std::u16string& text);
// "%.*g" with that many significant digits.
std::u16string QyDdxFormatReal(double value, int digits);
