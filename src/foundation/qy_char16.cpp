#include "foundation/qy_char16.h"

#include <charconv>
#include <cmath>
#include <cstdint>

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
  // The digits as a whole number and the count of them after the point.
  std::uint64_t mantissa = 0;
  int count = 0, fraction = 0;
  while (*p >= '0' && *p <= '9') {
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    ++p;
    ++count;
    digits = true;
  }
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
      ++p;
      ++count;
      ++fraction;
      digits = true;
    }
  }
  if (!digits) return 0.0;
  bool exponent = false;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    if (*e >= '0' && *e <= '9') {
      while (*e >= '0' && *e <= '9') ++e;
      p = e;
      exponent = true;
    }
  }
  if (!exponent && count <= 15) {
    // Up to 15 digits are a whole number below 2^53 and the power of ten is
    // exact, so the one division rounds as the full reading does.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double value = static_cast<double>(mantissa) / kPowers[fraction];
    return negative ? -value : value;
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
  // A number's ASCII prefix is short as a rule: read it from the stack.
  constexpr int kShort = 127;
  char buffer[kShort + 1];
  int i = 0;
  for (; i < kShort && text[i] && text[i] < 0x80; ++i) buffer[i] = static_cast<char>(text[i]);
  if (i < kShort) {
    buffer[i] = '\0';
    return ToDoubleA(buffer);
  }
  return ToDoubleA(NumberPrefix(text).c_str());
}

namespace {

std::string ToChars(double value, std::chars_format format, int decimals) {
  if (decimals < 0) decimals = 0;
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string out(400 + static_cast<size_t>(decimals), '\0');
  const auto result = std::to_chars(out.data(), out.data() + out.size(), value, format, decimals);
  out.resize(static_cast<size_t>(result.ptr - out.data()));
  return out;
}

}  // namespace

std::string FixedAscii(double value, int decimals) {
  return ToChars(value, std::chars_format::fixed, decimals);
}

std::string ExponentAscii(double value, int decimals) {
  return ToChars(value, std::chars_format::scientific, decimals);
}

std::string PadLeft(std::string text, int width, char fill) {
  if (static_cast<int>(text.size()) >= width) return text;
  const size_t pad = static_cast<size_t>(width) - text.size();
  // Zero filling goes behind the sign, as printf's '0' flag does.
  if (fill == '0' && !text.empty() && (text[0] == '-' || text[0] == '+'))
    return text.substr(0, 1) + std::string(pad, '0') + text.substr(1);
  return std::string(pad, fill) + text;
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
