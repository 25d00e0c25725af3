// Small helpers over zero-terminated UTF-16 texts shared by the string,
// number and date utilities: lengths, C run-time style number reading and
// ASCII widening of printf output.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qy_text {

inline int Length(const char16_t* text) {
  if (!text) return 0;
  const char16_t* p = text;
  while (*p) ++p;
  return static_cast<int>(p - text);
}

inline bool IsEmpty(const char16_t* text) { return !text || !*text; }

inline bool Contains(const char16_t* set, char16_t c) {
  if (!set) return false;
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

// Widens ASCII (printf output) to UTF-16.
inline std::u16string FromAscii(std::string_view ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// Narrows the leading characters of a text that can be part of a number
// (ASCII only; anything else ends the copy) for the C number readers.
std::string NumberPrefix(const char16_t* text, int max_chars = 1 << 20);

// _wtoi: leading white space, optional sign, decimal digits; 0 when none.
// Values beyond the 32-bit range wrap like the C run time's conversion.
int ToInt(const char16_t* text);
// _wtof: leading white space, optional sign, digits, point, exponent;
// conversion stops at the first character that does not fit; 0 when none.
double ToDouble(const char16_t* text);
double ToDoubleA(const char* text);

// printf's "%.*f" and "%.*e" of a double, without regard to the process
// locale (the decimal mark is always '.'); a negative precision counts as 0.
std::string FixedAscii(double value, int decimals);
std::string ExponentAscii(double value, int decimals);
// The text padded on the left with `fill` to `width` characters.
std::string PadLeft(std::string text, int width, char fill);

// wcstok over UTF-16 with an explicit state pointer: runs of delimiters
// separate tokens, no empty tokens; the text is cut in place.
char16_t* Tokenize(char16_t* text, const char16_t* delimiters, char16_t** state);

}  // namespace qy_text
