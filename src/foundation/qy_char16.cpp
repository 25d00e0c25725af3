#include "foundation/qy_char16.h"

#include <charconv>
#include <cmath>

namespace qy_text {

std::string NumberPrefix(const char16_t* text, int max_chars) {
  std::string out;
  if (!text) return out;
  for (int i = 0; i < max_chars && text[i]; ++i) {
    const char16_t c = text[i];
    if (c >= 0x80) break;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

int ToInt(const char16_t* text) {
  if (!text) return 0;
  const char16_t* p = text;
  while (*p == u' ' || (*p >= u'\t' && *p <= u'\r')) ++p;
  bool negative = false;
  if (*p == u'-' || *p == u'+') negative = (*p++ == u'-');
  uint32_t value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - u'0');
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

double ToDoubleA(const char* text) {
  if (!text) return 0.0;
  // Only the decimal grammar, read without regard to the process locale
  // (a GUI toolkit may set one whose decimal mark is a comma).
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  const char* start = p;
  bool digits = false;
  while (*p >= '0' && *p <= '9') { ++p; digits = true; }
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') { ++p; digits = true; }
  }
  if (!digits) return 0.0;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    if (*e >= '0' && *e <= '9') {
      while (*e >= '0' && *e <= '9') ++e;
      p = e;
    }
  }
  double value = 0.0;
  const auto result = std::from_chars(start, p, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity, underflow as zero, like strtod.
    bool tiny = false;
    for (const char* q = start; q < p && *q != 'e' && *q != 'E'; ++q)
      if (*q >= '1' && *q <= '9') { tiny = true; break; }
    const char* e = start;
    while (e < p && *e != 'e' && *e != 'E') ++e;
    tiny = tiny && e < p && e[1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}

double ToDouble(const char16_t* text) {
  if (!text) return 0.0;
  return ToDoubleA(NumberPrefix(text).c_str());
}

char16_t* Tokenize(char16_t* text, const char16_t* delimiters, char16_t** state) {
  char16_t* p = text ? text : *state;
  if (!p) return nullptr;
  while (*p && Contains(delimiters, *p)) ++p;
  if (!*p) {
    *state = p;
    return nullptr;
  }
  char16_t* token = p;
  while (*p && !Contains(delimiters, *p)) ++p;
  if (*p) *p++ = 0;
  *state = p;
  return token;
}

}  // namespace qy_text
