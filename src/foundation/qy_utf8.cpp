#include "foundation/qy_utf8.h"

#include <cstring>
#include <vector>

#include "foundation/qy_codepage.h"
#include "platform/plat_codepage.h"

namespace {

char* PutUtf8Unit(char* p, unsigned u) {
  if (u < 0x80) {
    *p++ = static_cast<char>(u);
  } else if (u < 0x800) {
    *p++ = static_cast<char>(0xC0 | (u >> 6));
    *p++ = static_cast<char>(0x80 | (u & 0x3F));
  } else {
    *p++ = static_cast<char>(0xE0 | (u >> 12));
    *p++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (u & 0x3F));
  }
  return p;
}

int ByteLength(const char* bytes, int length) {
  return length < 0 ? static_cast<int>(std::strlen(bytes)) : length;
}

}  // namespace

int QyUtf8Encode(const char16_t* units, int count, char* out) {
  if (!out) return 0;
  char* p = out;
  for (int i = 0; units && i < count; ++i) {
    unsigned u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      unsigned cp = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      *p++ = static_cast<char>(0xF0 | (cp >> 18));
      *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (cp & 0x3F));
      ++i;
      continue;
    }
    p = PutUtf8Unit(p, u);
  }
  *p = 0;
  return static_cast<int>(p - out);
}

int QyWideToUtf8Units(const char16_t* text, int count, char* out) {
  if (!out) return 0;
  *out = 0;
  if (!text) return 0;
  char* p = out;
  for (int i = 0; count > 0 ? i < count : text[i] != 0; ++i) p = PutUtf8Unit(p, text[i]);
  *p = 0;
  return static_cast<int>(p - out);
}

int QyUtf8Decode(const char* bytes, int length, char16_t* out) {
  if (!out) return 0;
  *out = 0;
  if (!bytes) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  int n = ByteLength(bytes, length);
  char16_t* p = out;
  int chars = 0;
  for (int i = 0; i < n; ++chars) {
    unsigned b = s[i];
    if (b < 0x80) {
      *p++ = static_cast<char16_t>(b);
      i += 1;
    } else if ((b & 0xE0) == 0xC0) {
      if (i + 1 >= n) break;
      *p++ = static_cast<char16_t>((b & 0x3F) << 6 | (s[i + 1] & 0x3F));
      i += 2;
    } else if ((b & 0xF0) == 0xE0) {
      if (i + 2 >= n) break;
      *p++ = static_cast<char16_t>((b & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
      i += 3;
    } else {
      if (i + 3 >= n) break;
      unsigned cp = (b & 0x07) << 18 | (s[i + 1] & 0x3F) << 12 | (s[i + 2] & 0x3F) << 6 |
                    (s[i + 3] & 0x3F);
      cp -= 0x10000;
      *p++ = static_cast<char16_t>(0xD800 + ((cp >> 10) & 0x3FF));
      *p++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
      i += 4;
    }
  }
  *p = 0;
  return chars;
}

int QyUtf8DecodeBmp(const char* bytes, int length, char16_t* out) {
  if (!out) return 0;
  *out = 0;
  if (!bytes) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  int n = ByteLength(bytes, length);
  char16_t* p = out;
  for (int i = 0; i < n;) {
    unsigned b = s[i];
    if (b < 0x80) {
      *p++ = static_cast<char16_t>(b);
      i += 1;
    } else if ((b & 0xE0) == 0xC0) {
      if (i + 1 >= n) break;
      *p++ = static_cast<char16_t>((b & 0x3F) << 6 | (s[i + 1] & 0x3F));
      i += 2;
    } else {
      if (i + 2 >= n) break;
      *p++ = static_cast<char16_t>((b & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
      i += 3;
    }
  }
  *p = 0;
  return static_cast<int>(p - out);
}

int QyJisToSjis(int first, int second) {
  if (first < 0x21 || first > 0x7E || second < 0x21 || second > 0x7E) return 0;
  int lead = ((first - 33) >> 1) + 129;
  if (first >= 95) lead += 64;
  int trail;
  if (first % 2 == 0) {
    trail = second + 126;
  } else {
    trail = second < 96 ? second + 31 : second + 32;
  }
  return lead << 8 | trail;
}

int QyEucJpToSjis(const char* euc, int length, char* out) {
  if (!euc || !out) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(euc);
  int n = ByteLength(euc, length);
  char* p = out;
  auto putCode = [&p](int code) {
    *p++ = static_cast<char>(code >> 8);
    *p++ = static_cast<char>(code & 0xFF);
  };
  for (int i = 0; i < n;) {
    unsigned b = s[i];
    if (b == 0x8E) {  // single shift 2: a half-width katakana
      if (i + 1 >= n) break;
      *p++ = static_cast<char>(s[i + 1]);
      i += 2;
    } else if (b == 0x8F) {
      // Single shift 3: JIS X 0212, a set Shift_JIS does not address. The
      // character goes through UTF-16 into the code page ('?' when it has no
      // form there) rather than taking the JIS X 0208 character of the same
      // position.
      if (i + 2 >= n) break;
      char16_t wide[4];
      int units = plat::MultiByteToWide(plat::kCpEucJp, plat::kMbErrInvalidChars,
                                        euc + i, 3, wide, 4);
      char bytes[8];
      int m = units == 1 ? plat::WideToMultiByte(plat::kCpShiftJis, 0, wide, 1, bytes, 2) : 0;
      if (m == 2 || m == 1) {
        for (int k = 0; k < m; ++k) *p++ = bytes[k];
      } else {
        *p++ = '?';
      }
      i += 3;
    } else if (b >= 0x80) {
      if (i + 1 >= n) break;
      int code = QyJisToSjis(b & 0x7F, s[i + 1] & 0x7F);
      if (code) putCode(code);
      i += 2;
    } else {
      *p++ = static_cast<char>(b);
      i += 1;
    }
  }
  return static_cast<int>(p - out);
}

int QyEucJpToWide(const char* euc, int length, char16_t* out) {
  if (!out) return 0;
  *out = 0;
  if (!euc) return 0;
  int n = ByteLength(euc, length);
  std::vector<char> sjis(static_cast<size_t>(n) + 256);
  int m = QyEucJpToSjis(euc, n, sjis.data());
  sjis[m] = 0;
  return QyAnsiToWide(sjis.data(), m, out, 0);
}
