#include "exchange/cad/dxf_text.h"

#include <algorithm>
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

// A text without control characters (nearly every value) is only looked at.
void DxfStripControlChars(std::u16string& text) {
  size_t w = 0;
  while (w < text.size() && text[w] >= 32) ++w;
  for (size_t r = w; r < text.size(); ++r)
    if (text[r] >= 32) text[w++] = text[r];
  text.resize(w);
}

void DxfDecodeUnicodeEscapes(std::u16string& text) {
  // A text without a backslash (nearly every value) has no escape.
  const size_t slash = text.find(u'\\');
  if (slash == std::u16string::npos || text.find(u"\\U+", slash) == std::u16string::npos) return;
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

namespace {

// The caret notation of DXF texts: "^" and a character c stand for the
// character (c - 64) modulo 126 ("^I" a tab, "^J" a line feed).
std::u16string CaretDecoded(const std::u16string& text) {
  if (text.find(u'^') == std::u16string::npos) return text;
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'^' && i + 1 < text.size()) {
      out.push_back(static_cast<char16_t>(((static_cast<int>(text[++i]) - 64) % 126 + 126) % 126));
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The length of the number at the start of text: sign, digits, an optional
// fraction and exponent (each may be preceded by a colon, as CAD programs
// accept), and with relative set an "x" that makes it a factor.
size_t NumberLength(std::u16string_view text, bool relative) {
  size_t i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  const size_t digits = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i == digits) return 0;
  auto optionalColon = [&](size_t at) { return at < text.size() && text[at] == u':' ? at + 1 : at; };
  size_t j = optionalColon(i);
  if (j < text.size() && text[j] == u'.') {
    i = j + 1;
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  j = optionalColon(i);
  if (j < text.size() && (text[j] == u'e' || text[j] == u'E')) {
    size_t k = j + 1;
    if (k < text.size() && (text[k] == u'+' || text[k] == u'-')) ++k;
    const size_t exponent = k;
    while (k < text.size() && IsDigit(text[k])) ++k;
    if (k > exponent) i = k;
  }
  if (relative && i < text.size() && text[i] == u'x') ++i;
  return i;
}

// The characters up to the next ';' (or the end), and the position after
// the ';'. With escapes set a backslash keeps the character after it in the
// expression ("\;" does not end it).
std::u16string_view Expression(std::u16string_view text, size_t from, bool escapes, size_t* next) {
  size_t i = from;
  while (i < text.size() && text[i] != u';') i += (escapes && text[i] == u'\\' && i + 1 < text.size()) ? 2 : 1;
  *next = i < text.size() ? i + 1 : text.size();
  return text.substr(from, i - from);
}

// A stacked fraction's text: its upper part, the stacking sign ("/", "#"
// or "^") and its lower part, the escapes of the expression removed.
std::u16string StackedText(std::u16string_view expression) {
  std::u16string upper, lower, sign;
  bool inLower = false;
  for (size_t i = 0; i < expression.size(); ++i) {
    bool escaped = false;
    char16_t c = expression[i];
    if (c == u'\\' && i + 1 < expression.size()) {
      escaped = true;
      c = expression[++i];
    }
    if (c < 32) c = u' ';
    if (!inLower && !escaped && (c == u'^' || c == u'/' || c == u'#')) {
      sign.assign(1, c);
      inLower = true;
      continue;
    }
    (inLower ? lower : upper).push_back(c);
  }
  return upper + sign + lower;
}

constexpr char16_t kNoBreakSpace = u'\u00A0';
constexpr const char16_t* kTabAsSpaces = u"    ";

// "%%c", "%%d" and "%%p": the diameter, degree and plus-minus signs; 0 for
// any other letter.
char16_t SpecialCharacter(char16_t code) {
  switch (code) {
    case u'c': case u'C': return u'\u00D8';
    case u'd': case u'D': return u'\u00B0';
    case u'p': case u'P': return u'\u00B1';
    default: return 0;
  }
}

}  // namespace

std::u16string DxfPlainText(const std::u16string& raw) {
  std::u16string text = CaretDecoded(raw);
  std::erase_if(text, [](char16_t c) { return c == u'\n' || c == u'\r'; });
  while (!text.empty() && text.back() == u'^') text.pop_back();
  std::u16string out;
  out.reserve(text.size());
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == u'%' && i + 2 == n && text[i + 1] == u'%') break;  // "%%" with no code: nothing
    if (text[i] != u'%' || i + 2 >= n || text[i + 1] != u'%') {
      out.push_back(text[i]);
      continue;
    }
    const char16_t code = text[i + 2];
    if (const char16_t special = SpecialCharacter(code)) {
      out.push_back(special);
      i += 2;
    } else if (code == u'u' || code == u'U' || code == u'o' || code == u'O' || code == u'k' || code == u'K') {
      i += 2;  // underline, overline and strike-through switches
    } else if (code == u'%') {
      out.push_back(u'%');
      i += 2;
    } else if (i + 4 < n && IsDigit(code) && IsDigit(text[i + 3]) && IsDigit(text[i + 4])) {
      // "%%nnn": the character numbered nnn.
      const int number = (code - u'0') * 100 + (text[i + 3] - u'0') * 10 + (text[i + 4] - u'0');
      if (number >= 32) out.push_back(static_cast<char16_t>(number));
      i += 4;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::u16string DxfStripMTextCodes(const std::u16string& raw, int& colour, std::u16string& styleName) {
  const std::u16string input = CaretDecoded(raw);
  const std::u16string_view text(input);
  std::u16string out;
  const size_t n = text.size();
  size_t i = 0;
  auto optionalTerminator = [&]() {
    if (i < n && text[i] == u';') ++i;
  };
  while (i < n) {
    const char16_t c = text[i];
    if (c == u'{' || c == u'}') {
      ++i;
      continue;
    }
    if (c == u'%' && i + 2 < n && text[i + 1] == u'%' && SpecialCharacter(text[i + 2])) {
      out.push_back(SpecialCharacter(text[i + 2]));
      i += 3;
      continue;
    }
    if (c != u'\\') {
      if (c == u'\t') out += kTabAsSpaces;
      else if (c == u'\n') out += u"\\n";
      else out.push_back(c < 32 ? u' ' : c);
      ++i;
      continue;
    }
    if (i + 1 >= n) break;  // a backslash at the very end
    const char16_t code = text[i + 1];
    i += 2;
    switch (code) {
      case u'\\': case u'{': case u'}':
        out.push_back(code);
        break;
      case u'P': case u'N':  // a new paragraph; a new column starts one too
        out += u"\\n";
        break;
      case u'~':
        out.push_back(kNoBreakSpace);
        break;
      case u'X':  // the break at a dimension line
      case u'O': case u'o': case u'L': case u'l': case u'K': case u'k':
        break;
      case u'S': {
        size_t next = i;
        out += StackedText(Expression(text, i, true, &next));
        i = next;
        break;
      }
      case u'A':
        if (i < n) ++i;  // the alignment digit
        optionalTerminator();
        break;
      case u'H': case u'W': case u'T': case u'Q':
        i += NumberLength(text.substr(i), code != u'Q');
        optionalTerminator();
        break;
      case u'C': case u'c': {
        size_t digits = i;
        while (digits < n && IsDigit(text[digits])) ++digits;
        if (digits > i && code == u'C') {
          const std::u16string number(text.substr(i, std::min<size_t>(digits - i, 9)));
          const int value = DxfToInt(number);
          if (value < 257) colour = value;
        }
        i = digits;
        optionalTerminator();
        break;
      }
      case u'f': case u'F': {
        size_t next = i;
        const std::u16string_view spec = Expression(text, i, false, &next);
        i = next;
        size_t start = 0;
        while (start <= spec.size()) {
          const size_t bar = spec.find(u'|', start);
          const std::u16string_view piece =
              spec.substr(start, bar == std::u16string_view::npos ? std::u16string_view::npos : bar - start);
          if (!piece.empty()) {
            styleName = std::u16string(piece.substr(0, 255));
            break;
          }
          if (bar == std::u16string_view::npos) break;
          start = bar + 1;
        }
        break;
      }
      case u'p': {
        size_t next = i;
        Expression(text, i, false, &next);
        i = next;
        break;
      }
      case u'U':
        if (n - i >= 5 && text[i] == u'+') {
          const std::u16string digits(text.substr(i + 1, 4));
          out.push_back(static_cast<char16_t>(QyParseHexInt(digits.c_str())));
          i += 5;
        } else {
          out += u"\\U";
        }
        break;
      default:
        // Not a code: the backslash and the letter stand as written.
        out.push_back(u'\\');
        out.push_back(code);
        break;
    }
  }
  return out;
}
