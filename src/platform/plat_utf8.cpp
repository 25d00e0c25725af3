#include "platform/plat_utf8.h"

#include <cstdint>
#include <cstring>

namespace plat {

namespace {

void AppendCodePoint(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = 0xFFFD;
    }
    AppendCodePoint(out, u);
  }
  return out;
}

std::u16string FromUtf8(std::string_view bytes) {
  std::u16string out;
  FromUtf8Into(bytes, &out);
  return out;
}

void FromUtf8Into(std::string_view bytes, std::u16string* text) {
  std::u16string& out = *text;
  // No byte gives more than one unit (a four-byte sequence gives two), so
  // the text is written into room for as many units as there are bytes and
  // cut to what was written.
  out.resize(bytes.size());
  out.resize(FromUtf8To(bytes, out.data()));
}

size_t FromUtf8To(std::string_view bytes, char16_t* out) {
  char16_t* to = out;
  const unsigned char* from = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  size_t i = 0;
  while (i < size) {
    // Plain ASCII goes over eight bytes at a time, each widened as it stands.
    while (size - i >= 8) {
      uint64_t word;
      std::memcpy(&word, from + i, 8);
      if (word & 0x8080808080808080ull) break;
      for (int k = 0; k < 8; ++k) to[k] = from[i + k];
      to += 8;
      i += 8;
    }
    // ASCII short of a word, and the ASCII between sequences.
    while (i < size && from[i] < 0x80) *to++ = from[i++];
    if (i == size) break;
    const unsigned char b = from[i];
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b >= 0xE0 && b <= 0xEF && size - i >= 3 && (from[i + 1] & 0xC0) == 0x80 && (from[i + 2] & 0xC0) == 0x80) {
      // A three-byte sequence whole (most of Japanese).
      cp = (static_cast<char32_t>(b & 0x0F) << 12) | (static_cast<char32_t>(from[i + 1] & 0x3F) << 6) |
           (from[i + 2] & 0x3F);
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
        *to++ = static_cast<char16_t>(cp);
        i += 3;
        continue;
      }
      cp = 0;
    }
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
      *to++ = 0xFFFD;
      ++i;
      continue;
    }
    size_t j = 1;
    for (; j <= static_cast<size_t>(extra); ++j) {
      if (i + j >= size) break;
      const unsigned char c = from[i + j];
      if ((c & 0xC0) != 0x80) break;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (j <= static_cast<size_t>(extra) || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      *to++ = 0xFFFD;
      i += j;  // skip the lead and the continuation bytes that were valid
      continue;
    }
    if (cp < 0x10000) {
      *to++ = static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      *to++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *to++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
    i += j;
  }
  return static_cast<size_t>(to - out);
}

}  // namespace plat
