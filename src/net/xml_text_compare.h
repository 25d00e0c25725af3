// Comparison of XML names without regard to case (ASCII, Latin-1 and the
// full-width Latin letters), as end tags and key names are matched.
#pragma once
#include <string_view>

inline char16_t XmlFoldCase(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 32);
  return c;
}

inline bool XmlEqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && XmlFoldCase(a[i]) != XmlFoldCase(b[i])) return false;
  return true;
}
