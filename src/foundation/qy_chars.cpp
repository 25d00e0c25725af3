#include "foundation/qy_chars.h"

#include <cstdio>

bool QyIsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
bool QyIsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool QyIsIvsSelector(char16_t high, char16_t low) {
  return high == 0xDB40 && low >= 0xDD00 && low <= 0xDDEF;
}
bool QyIsIvsLead(char16_t unit) { return unit == 0xDB40; }

namespace {

// True when a variation selector starts at i.
bool IvsAt(std::u16string_view t, size_t i) {
  return i + 1 < t.size() && QyIsIvsSelector(t[i], t[i + 1]);
}

// Units of the character starting at i (1 or 2).
size_t CharUnits(std::u16string_view t, size_t i) {
  return QyIsSurrogate(t[i]) && i + 1 < t.size() ? 2 : 1;
}

}  // namespace

int QyCountChars(std::u16string_view text) {
  int count = 0;
  for (size_t i = 0; i < text.size();) {
    if (IvsAt(text, i)) {
      i += 2;
      continue;
    }
    i += CharUnits(text, i);
    ++count;
  }
  return count;
}

std::u16string QyMidChars(std::u16string_view text, int start, int count) {
  std::u16string out;
  size_t i = 0;
  for (int skipped = 0; skipped < start && i < text.size();) {
    if (IvsAt(text, i)) {
      i += 2;
      continue;
    }
    i += CharUnits(text, i);
    ++skipped;
  }
  while (IvsAt(text, i)) i += 2;  // belongs to a character left behind
  for (int copied = 0; copied < count && i < text.size(); ++copied) {
    size_t n = CharUnits(text, i);
    out.append(text.substr(i, n));
    i += n;
    while (IvsAt(text, i)) {
      out.append(text.substr(i, 2));
      i += 2;
    }
  }
  return out;
}

std::u16string QyLeftChars(std::u16string_view text, int count) {
  return QyMidChars(text, 0, count);
}

std::u16string QyRightChars(std::u16string_view text, int count) {
  return QyMidChars(text, QyCountChars(text) - count, count);
}

int QyStripIvs(std::u16string_view text, std::u16string& out) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (IvsAt(text, i)) {
      ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return QyCountChars(out);
}

int QyHasIvs(std::u16string_view text, int flags) {
  int count = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (!IvsAt(text, i)) continue;
    if (!(flags & 1)) return 1;
    ++count;
    ++i;
  }
  return count;
}

std::u16string QyEscapeUnicode(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() * 6);
  for (char16_t u : text) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%02x%02x", (u >> 8) & 0xFF, u & 0xFF);
    for (const char* p = buf; *p; ++p) out.push_back(static_cast<char16_t>(*p));
  }
  return out;
}

std::u16string QyUnescapeUnicode(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\\') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 1 < text.size() && (text[i + 1] == u'u' || text[i + 1] == u'U')) {
      if (i + 6 <= text.size()) {
        char16_t unit = 0;
        for (size_t k = i + 2; k < i + 6; ++k) {
          unit = static_cast<char16_t>(unit << 4 | QyHexDigitValue(text[k]));
        }
        out.push_back(unit);
        i += 5;
      } else {
        i += 2;  // the backslash, the u and the character after them go
      }
      continue;
    }
    if (i + 1 < text.size()) out.push_back(text[++i]);
  }
  return out;
}

int QyHexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 0;
}
