// The text, integer and multi-line accessors of the settings store.
#include "foundation/qy_profile_values.h"

#include <climits>
#include <vector>

#include "foundation/qy_profile_scramble.h"
#include "foundation/qy_profile_store.h"
#include "platform/plat_wformat.h"

namespace {

constexpr int kValueBuffer = 8192;
constexpr size_t kMaxText = kValueBuffer - 1;
// No escape may begin at this position or later.
constexpr size_t kEscapeLimit = kValueBuffer - 2;

// Reads the stored text; an empty default, so that nothing read means missing.
std::u16string ReadRaw(const char16_t* section, const char16_t* key, const char16_t* default_value,
                       const char16_t* profile) {
  std::vector<char16_t> buffer(kValueBuffer);
  int n = QyReadProfileValue(section, key, default_value, buffer.data(), kValueBuffer, profile);
  return std::u16string(buffer.data(), n > 0 ? n : 0);
}

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Decimal text to integer: white space, sign, digits; clamped to the range.
template <typename T>
T ParseDecimal(std::u16string_view text, T low, T high) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // Accumulate towards the sign's limit, so that the lowest value fits.
  T value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    T digit = static_cast<T>(text[i] - u'0');
    if (negative) {
      if (value < (low + digit) / 10) return low;
      value = value * 10 - digit;
    } else {
      if (value > (high - digit) / 10) return high;
      value = value * 10 + digit;
    }
  }
  return value;
}

}  // namespace

std::u16string QyGetProfileString(const char16_t* section, const char16_t* key,
                                  const char16_t* default_value, const char16_t* profile) {
  _csLock lock;
  return ReadRaw(section, key, default_value ? default_value : u"", profile);
}

int QyWriteProfileString(const char16_t* section, const char16_t* key, const char16_t* text,
                         const char16_t* profile) {
  _csLock lock;
  return QyWriteProfileValue(section, key, text, profile);
}

int QyGetProfileInt(const char16_t* section, const char16_t* key, int default_value,
                    const char16_t* profile) {
  _csLock lock;
  std::u16string text = ReadRaw(section, key, u"", profile);
  if (text.empty()) return default_value;
  return ParseDecimal<int>(text, INT_MIN, INT_MAX);
}

int QyWriteProfileInt(const char16_t* section, const char16_t* key, int value,
                      const char16_t* profile) {
  _csLock lock;
  return QyWriteProfileValue(section, key, plat::Format(u"%d", value).c_str(), profile);
}

int64_t QyGetProfileInt64(const char16_t* section, const char16_t* key, int64_t default_value,
                          const char16_t* profile) {
  _csLock lock;
  std::u16string text = ReadRaw(section, key, u"", profile);
  if (text.empty()) return default_value;
  return ParseDecimal<int64_t>(text, INT64_MIN, INT64_MAX);
}

std::u16string QyEscapeProfileText(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text) {
    if (out.size() >= kEscapeLimit) break;
    switch (c) {
      case u'\\': out += u"\\\\"; break;
      case u'\r': out += u"\\r"; break;
      case u'\n': out += u"\\n"; break;
      case u' ': out += u"\\t"; break;
      default: out.push_back(c); break;
    }
  }
  return out;
}

std::u16string QyUnescapeProfileText(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size() && out.size() < kMaxText; ++i) {
    char16_t c = text[i];
    if (c != u'\\' || i + 1 >= text.size()) {
      out.push_back(c);
      continue;
    }
    char16_t next = text[++i];
    switch (next) {
      case u'\\': out.push_back(u'\\'); break;
      case u'r': out.push_back(u'\r'); break;
      case u'n': out.push_back(u'\n'); break;
      case u't': out.push_back(u' '); break;
      default:  // not an escape of ours: both characters stay
        out.push_back(c);
        if (out.size() < kMaxText) out.push_back(next);
        break;
    }
  }
  return out;
}

std::u16string& QyGetProfileText(std::u16string& out, const char16_t* section, const char16_t* key,
                                 int scrambled, const char16_t* default_value,
                                 const char16_t* profile) {
  _csLock lock;
  std::u16string fallback = default_value ? default_value : u"";
  std::u16string stored;
  if (scrambled) {
    stored = QyReadScrambledProfileText(section, key, profile);
  } else {
    stored = ReadRaw(section, key, fallback.c_str(), profile);
  }
  out = stored.empty() ? fallback : QyUnescapeProfileText(stored);
  return out;
}

int QyWriteProfileText(const char16_t* section, const char16_t* key, const char16_t* text,
                       int scrambled, const char16_t* profile) {
  _csLock lock;
  if (text == nullptr) return QyWriteProfileValue(section, key, nullptr, profile);
  std::u16string escaped = QyEscapeProfileText(text);
  if (scrambled) return QyWriteScrambledProfileText(section, key, escaped, profile);
  return QyWriteProfileValue(section, key, escaped.c_str(), profile);
}
