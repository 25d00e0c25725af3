#include "foundation/qy_hex_scramble.h"

#include <cstdio>
#include <cstring>

bool QyHexScrambleKeyIsValid(const QyHexScrambleKey& key) {
  for (unsigned c = 0; c < 256; ++c) {
    if ((((c + key.k0) ^ 0x0FFFu) + key.k1) >= 0x1000u) return false;
  }
  return true;
}

std::uint16_t QyHexScrambleText(char* out, const char* in, const QyHexScrambleKey& key) {
  const int n = static_cast<int>(std::strlen(in));
  static const char kHex[] = "0123456789ABCDEF";
  char* q = out;
  for (int j = 1; j <= n; ++j) {
    const unsigned c = static_cast<unsigned char>(in[n - j]);
    unsigned v = ((c + key.k0) ^ 0x0FFFu) + key.k1;
    for (int r = 0; r < j; ++r) v = (v & 0x800u) ? ((v & 0x7FFu) * 2) + 1 : v * 2;
    *q++ = kHex[(v >> 8) & 15];
    *q++ = kHex[(v >> 4) & 15];
    *q++ = kHex[v & 15];
  }
  const int m = 3 * n;
  std::uint16_t checksum = 0;
  for (int i = 0; i < m; ++i) checksum = static_cast<std::uint16_t>(checksum + static_cast<unsigned char>(out[i]));
  for (int i = 0; i < m; ++i) {
    if (out[i] >= '0' && out[i] <= '9') out[i] = static_cast<char>(out[i] + ((m + key.k2 - i) % 7) + 24);
  }
  std::snprintf(out + m, 5, "%04X", checksum);
  return checksum;
}
