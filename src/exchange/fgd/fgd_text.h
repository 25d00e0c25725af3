// Name comparison and number reading shared by the importer's readers.
#pragma once
#include <charconv>
#include <cmath>
#include <string_view>

#include "net/xml_text_compare.h"

// Element names compare without regard to case.
inline bool FgdIs(std::u16string_view name, std::u16string_view what) { return XmlEqualsNoCase(name, what); }

// A number as the C library reads one: its longest numeric prefix (after
// leading blanks), 0 when there is none. Values that are not finite count
// as 0, so that no coordinate or height becomes infinite.
inline double FgdNumber(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
  char buffer[64];
  size_t n = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c > 0x7F || n + 1 >= sizeof buffer) break;
    buffer[n++] = static_cast<char>(c);
  }
  const char* first = buffer;
  const char* last = buffer + n;
  if (first < last && *first == '+') ++first;
  double value = 0;
  const auto result = std::from_chars(first, last, value);
  if (result.ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

// The leading decimal digits of a text from a position, as the C library
// reads an integer (bounded, so that no digit string overflows).
inline int FgdLeadingInt(std::u16string_view text, size_t from = 0) {
  size_t i = from;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > 100000000) break;
  }
  return static_cast<int>(negative ? -value : value);
}
