// Texts of numbers: the compact double text used in settings, XML and
// tables, fixed decimals and thousands grouping.
#pragma once
#include <string>

// At most 15 digits in all, trailing zeros and a trailing point removed, no
// negative zero; magnitudes above 1e15 or between 1e-100 and 1e-10 in
// exponent form with `decimals` decimals. (1.5, 3) gives "1.5", (2e16, 3)
// gives "2.000e+16".
std::u16string QyFormatDouble(double value, int decimals);

// The tidied value rounded half away from zero to `decimals` decimals and
// printed with exactly that many.
std::u16string QyFormatFixed(double value, int decimals);

// Fixed decimals with ',' between groups of three integer digits
// ("1,234,567.89"); magnitudes above 1e15 as "%20.15e". Writes into `output`
// (a buffer of this module, overwritten by the next call, when null) and
// returns it.
const char16_t* QyFormatNumberGrouped(char16_t* output, double value, int decimals);
std::u16string QyFormatNumberGroupedStr(double value, int decimals);
