// printf-style formatting of wide (UTF-16) texts, with the conventions of the
// wide formatter the program was written against: in a wide format "%s" and
// "%ls" take a UTF-16 text (const char16_t*), "%hs" and "%S" a narrow UTF-8
// text (const char*), "%c" a UTF-16 unit, "%hc" and "%C" a narrow character.
// Integer sizes: h, hh, l (32 bits, as on Windows), ll, I64, I32, I, z, j, t.
// Numbers are formatted by the C library, so flags, width and precision
// behave as in C. A null text prints as "(null)"; "%n" prints nothing.
#pragma once
#include <cstdarg>
#include <string>

namespace plat {

std::u16string FormatV(const char16_t* format, va_list args);
std::u16string Format(const char16_t* format, ...);

}  // namespace plat
