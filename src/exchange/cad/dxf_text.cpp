#include "exchange/cad/dxf_text.h"

#include <charconv>
#include <cstdlib>
#include <cwctype>
#include <string>

#include "foundation/qy_number_parse.h"

namespace {

char16_t Fold(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c < 0x80) return c;
  return static_cast<char16_t>(std::towupper(c));
}

// The ASCII digits, signs, points and exponents at the start of the text
// (after blanks), at most 64, as bytes for the conversions.
struct NumberBytes {
  char bytes[65];
  size_t size = 0;
  explicit NumberBytes(const std::u16string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    for (; i < text.size() && size < 64; ++i) {
      const char16_t c = text[i];
      if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E')
        bytes[size++] = static_cast<char>(c);
      else
        break;
    }
    bytes[size] = 0;
  }
  // Whether the shortest conversion reads them as the C library would: it
  // takes no leading plus, and a number it refuses or cannot hold is left to
  // the C conversion.
  bool Direct() const { return size > 0 && bytes[0] != '+'; }
};

}  // namespace

bool DxfEqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

double DxfToDouble(const std::u16string& text) {
  const NumberBytes number(text);
  if (number.size == 0) return 0.0;
  if (number.Direct()) {
    double v = 0;
    const auto [end, error] = std::from_chars(number.bytes, number.bytes + number.size, v);
    if (error == std::errc()) return v;
  }
  return std::strtod(number.bytes, nullptr);
}

int DxfToInt(const std::u16string& text) {
  const NumberBytes number(text);
  if (number.size == 0) return 0;
  long long v = 0;
  const bool direct =
      number.Direct() && std::from_chars(number.bytes, number.bytes + number.size, v, 10).ec == std::errc();
  if (!direct) v = std::strtoll(number.bytes, nullptr, 10);
  if (v > 2147483647LL) return 2147483647;
  if (v < -2147483647LL - 1) return -2147483647 - 1;
  return static_cast<int>(v);
}

void DxfStripControlChars(std::u16string& text) {
  size_t w = 0;
  for (size_t r = 0; r < text.size(); ++r)
    if (text[r] >= 32) text[w++] = text[r];
  text.resize(w);
}

void DxfDecodeUnicodeEscapes(std::u16string& text) {
  if (text.find(u"\\U+") == std::u16string::npos) return;
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 7 <= text.size() && text[i + 1] == u'U' && text[i + 2] == u'+') {
      const std::u16string digits = text.substr(i + 3, 4);
      out.push_back(static_cast<char16_t>(QyParseHexInt(digits.c_str())));
      i += 6;
      continue;
    }
    out.push_back(text[i]);
  }
  text.swap(out);
}

int DxfCopyToSemicolon(std::u16string_view text, std::u16string& out) {
  const size_t end = text.find(u';');
  const size_t n = end == std::u16string_view::npos ? text.size() : end;
  out.assign(text.substr(0, n));
  return static_cast<int>(n);
}

int DxfParseIntToSemicolon(std::u16string_view text, int& value) {
  std::u16string part;
  const int n = DxfCopyToSemicolon(text, part);
  value = DxfToInt(part);
  return n;
}

std::u16string DxfStripMTextCodes(const std::u16string& input, int& colour, std::u16string& styleName) {
  std::u16string out;
  const size_t n = input.size();
  size_t i = 0;
  while (i < n) {
    const char16_t c = input[i];
    if (c == u'{' || c == u'}') {
      ++i;
      continue;
    }
    if (c != u'\\') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 >= n) break;  // a backslash at the very end
    const char16_t code = input[i + 1];
    const std::u16string_view rest = std::u16string_view(input).substr(i + 2);
    switch (code) {
      case u'P':
        out += u"\\n";
        i += 2;
        break;
      case u'O': case u'o': case u'L': case u'l': case u'~':
        i += 2;
        break;
      case u'\\': case u'{': case u'}':
        out.push_back(code);
        i += 2;
        break;
      case u'C': {
        int value = 0;
        const int used = DxfParseIntToSemicolon(rest, value);
        colour = value;
        i += 2 + used + 1;
        break;
      }
      case u'f': {
        std::u16string spec;
        const int used = DxfCopyToSemicolon(rest, spec);
        size_t start = 0;
        while (start <= spec.size()) {
          const size_t bar = spec.find(u'|', start);
          const std::u16string piece = spec.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start);
          if (!piece.empty()) {
            styleName = piece.substr(0, 255);
            break;
          }
          if (bar == std::u16string::npos) break;
          start = bar + 1;
        }
        i += 2 + used + 1;
        break;
      }
      case u'U':
        if (n - (i + 2) >= 3) {
          const std::u16string digits = input.substr(i + 3, 4);
          out.push_back(static_cast<char16_t>(QyParseHexInt(digits.c_str())));
          i += 7;
        } else {
          i += 2;
        }
        break;
      default: {
        std::u16string skipped;
        const int used = DxfCopyToSemicolon(rest, skipped);
        i += 2 + used + 1;
        break;
      }
    }
  }
  return out;
}
