// Arithmetic on the 96-bit decimal: sums, differences, products and
// quotients exact to 28 decimals, rounded half to even where the result
// needs more digits than the decimal holds, as the platform's decimal
// arithmetic does.
#pragma once
#include "attrdb/orv_decimal_cell.h"

// False (and a zero result) on an overflow or a division by zero.
bool OrvDecimalAdd(const OrvDecimal& a, const OrvDecimal& b, OrvDecimal* result);
bool OrvDecimalSubtract(const OrvDecimal& a, const OrvDecimal& b, OrvDecimal* result);
bool OrvDecimalMultiply(const OrvDecimal& a, const OrvDecimal& b, OrvDecimal* result);
bool OrvDecimalDivide(const OrvDecimal& a, const OrvDecimal& b, OrvDecimal* result);

// Reads a number's text as OrvDecimalFromText does, also with an exponent
// ("1.5e+20", "2E-3"); false for anything else or an overflow.
bool OrvDecimalFromNumberText(const char16_t* text, OrvDecimal* value);
