#include "foundation/qy_number_parse.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "foundation/qy_char16.h"

namespace {

template <typename Char>
int ParseDecimal(const Char* p, int count) {
  if (!p) return 0;
  uint32_t value = 0;
  bool negative = false;
  for (int i = 0; i < count && p[i]; ++i) {
    const auto c = static_cast<uint32_t>(static_cast<std::make_unsigned_t<Char>>(p[i]));
    if (c >= '0' && c <= '9') {
      value = value * 10u + (c - '0');
    } else if (c == '-') {
      if (value != 0) break;
      negative = true;
    } else if (value > 0) {
      break;
    }
  }
  return static_cast<int>(negative ? 0u - value : value);
}

int HexDigit(uint32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return -1;
}

template <typename Char>
uint64_t ParseHex(const Char* p, int count) {
  if (!p) return 0;
  uint64_t value = 0;
  bool negative = false;
  for (int i = 0; i < count && p[i]; ++i) {
    const auto c = static_cast<uint32_t>(static_cast<std::make_unsigned_t<Char>>(p[i]));
    const int d = HexDigit(c);
    if (d >= 0) {
      value = (value << 4) | static_cast<uint64_t>(d);
    } else if (value != 0) {
      break;
    } else if (c == '-') {
      negative = true;
    }
  }
  return negative ? 0 - value : value;
}

constexpr int kWholeText = 1 << 30;

uint32_t SwapRedBlue(uint32_t v) {
  return (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
}

}  // namespace

double QyParseNumber(const char16_t* text) {
  if (qy_text::IsEmpty(text)) return 0.0;
  // The first 990 characters without their thousands separators.
  constexpr size_t kLongest = 990;
  char16_t copy[kLongest + 1];
  size_t length = 0, slash = kLongest + 1;
  for (int i = 0; text[i] && length < kLongest; ++i) {
    if (text[i] == u',') continue;
    if (text[i] == u'/' && slash > kLongest) slash = length;
    copy[length++] = text[i];
  }
  copy[length] = u'\0';
  if (slash > kLongest) return qy_text::ToDouble(copy);
  copy[slash] = u'\0';
  const double numerator = qy_text::ToDouble(copy);
  const double denominator = qy_text::ToDouble(copy + slash + 1);
  return denominator > 0 ? numerator / denominator : numerator;
}

int64_t QyParseFraction64(const char16_t* text) {
  if (qy_text::IsEmpty(text)) return 0;
  std::u16string copy(text, static_cast<size_t>(std::min(qy_text::Length(text), 199)));
  char16_t* state = nullptr;
  const char16_t* first = qy_text::Tokenize(copy.data(), u"/", &state);
  const char16_t* second = first ? qy_text::Tokenize(nullptr, u"/", &state) : nullptr;
  if (!first || !second) return 0;
  int32_t numerator = qy_text::ToInt(first);
  int32_t denominator = qy_text::ToInt(second);
  if (denominator < 0) {
    numerator = static_cast<int32_t>(0u - static_cast<uint32_t>(numerator));
    denominator = static_cast<int32_t>(0u - static_cast<uint32_t>(denominator));
  }
  const uint64_t packed = static_cast<uint64_t>(static_cast<uint32_t>(numerator)) |
                          (static_cast<uint64_t>(static_cast<uint32_t>(denominator)) << 32);
  return static_cast<int64_t>(packed);
}

int QyParseIntN(const char16_t* characters, int count) { return ParseDecimal(characters, count); }
int QyParseIntNA(const char* bytes, int count) { return ParseDecimal(bytes, count); }

int QyParseHexInt(const char16_t* text) {
  return static_cast<int>(static_cast<uint32_t>(ParseHex(text, kWholeText)));
}
int QyParseHexNA(const char* bytes, int count) {
  return static_cast<int>(static_cast<uint32_t>(ParseHex(bytes, count)));
}
int64_t QyParseHexInt64(const char16_t* text) { return static_cast<int64_t>(ParseHex(text, kWholeText)); }

uint32_t QyParseHexColor(const char16_t* text) {
  if (qy_text::IsEmpty(text)) return 0;
  if (*text == u'#') return SwapRedBlue(static_cast<uint32_t>(QyParseHexInt(text + 1)));
  return static_cast<uint32_t>(QyParseHexInt(text));
}

uint32_t QyParseHexArgb(const char16_t* text) {
  if (qy_text::IsEmpty(text)) return 0;
  const bool hash = *text == u'#';
  const char16_t* digits = hash ? text + 1 : text;
  uint32_t value = static_cast<uint32_t>(QyParseHexInt(digits));
  if (hash) value = SwapRedBlue(value);
  if (qy_text::Length(digits) <= 6) value |= 0xFF000000u;
  return value;
}

double QyParseDoubleN(const char* bytes, int count) {
  if (!bytes || count <= 0) return 0.0;
  std::string copy;
  for (int i = 0; i < count && i < 99 && bytes[i]; ++i) copy.push_back(bytes[i]);
  return qy_text::ToDoubleA(copy.c_str());
}
