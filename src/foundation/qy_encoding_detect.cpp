#include "foundation/qy_encoding_detect.h"

#include <cstring>

#include "platform/plat_codepage.h"

namespace {

inline bool IsCont(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// count continuation bytes follow position i (the caller keeps i + count in range).
bool ContFollow(const unsigned char* s, int i, int count) {
  for (int k = 1; k <= count; ++k) {
    if (!IsCont(s[i + k])) return false;
  }
  return true;
}

// Strict UTF-8 up to the end or the first zero byte; a sequence cut off by the
// end of the bytes is allowed (the caller may hand over a piece of a file).
bool IsValidUtf8(const unsigned char* s, int n) {
  int i = 0;
  while (i < n && s[i] != 0) {
    unsigned b = s[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    int need;
    unsigned lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    for (int k = 1; k <= need; ++k) {
      if (i + k >= n) return true;  // cut off by the end of the piece
      unsigned c = s[i + k];
      if (c < (k == 1 ? lo : 0x80u) || c > (k == 1 ? hi : 0xBFu)) return false;
    }
    i += need + 1;
  }
  return true;
}

}  // namespace

int QyIsUtf8Text(const char* bytes, int length) {
  if (!bytes || length <= 6) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  enum Mark { kNone, kUtf8, kSjis };
  int utf8Score = 0, sjisScore = 0;
  bool hasUtf8 = false, hasSjis = false;
  for (int i = 0; i < length - 6; ++i) {
    unsigned b = s[i];
    if (b == 0) return (i & 1) ? 1 : -1;
    if (b < 0x80) continue;
    // The tests run in order and a later match overrides an earlier mark.
    Mark mark = kNone;
    if (b >= 0xF0 && b <= 0xF7 && ContFollow(s, i, 3)) mark = kUtf8, utf8Score += 4, hasUtf8 = true;
    if (b >= 0xF8 && b <= 0xFB && ContFollow(s, i, 4)) mark = kUtf8, utf8Score += 5, hasUtf8 = true;
    if (b >= 0xF0 && b <= 0xFD && ContFollow(s, i, 5)) mark = kUtf8, utf8Score += 6, hasUtf8 = true;
    if (b >= 0xA0 && b <= 0xC1) mark = kSjis;
    unsigned next = s[i + 1];
    if (((b >= 0x80 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF)) &&
        ((next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC))) {
      mark = kSjis;
    }
    if (b >= 0xE0 && b <= 0xEF && ContFollow(s, i, 2)) mark = kUtf8, utf8Score += 3, hasUtf8 = true;
    if (mark == kSjis) ++sjisScore, hasSjis = true;
  }
  // Valid UTF-8 is UTF-8: the bytes of kana and kanji in UTF-8 also walk as
  // Shift_JIS pairs, and two-byte sequences score only as Shift_JIS above.
  if ((hasUtf8 || hasSjis) && IsValidUtf8(s, length)) return 2;
  if (hasUtf8 && hasSjis && QyCountDbcsChars(bytes, length) > 0) return 3;
  if (!hasUtf8 && !hasSjis) return 0;
  return utf8Score >= sjisScore ? 2 : 3;
}

int QySniffUtf8(const char* text, int length) {
  if (!text) return 0;
  int n = length < 0 ? static_cast<int>(std::strlen(text)) : length;
  if (n <= 6) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  bool sawTwoByte = false;
  for (int i = 0; i < n - 6;) {
    unsigned b = s[i];
    if (b == 0) return (i & 1) ? 1 : -1;
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (b >= 0xF0 && b <= 0xF7 && ContFollow(s, i, 3)) return 2;
    if (b >= 0xF8 && b <= 0xFB && ContFollow(s, i, 4)) return 2;
    if (b >= 0xF0 && b <= 0xFD && ContFollow(s, i, 5)) return 2;
    if (b >= 0xE0 && b <= 0xEF && ContFollow(s, i, 2)) return 2;
    if (b >= 0x80 && b <= 0xC1) return 0;
    if (b <= 0xDF && IsCont(s[i + 1])) {  // a two-byte sequence: step over it whole
      sawTwoByte = true;
      i += 2;
      continue;
    }
    ++i;
  }
  // Only two-byte sequences were met: UTF-8 when the bytes are valid UTF-8.
  return sawTwoByte && IsValidUtf8(s, n) ? 2 : 0;
}

int QyLooksUtf8(const char* text, int length) {
  if (!text) return 0;
  int n = length < 0 ? static_cast<int>(std::strlen(text)) : length;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  bool sawTwoByte = false;
  for (int i = 0; i < n - 2;) {
    unsigned b = s[i];
    if (b >= 0xF0 && b <= 0xFD) return 1;
    if (b >= 0x80 && b <= 0xC1) return 0;
    if (b >= 0xE0 && b <= 0xEF && ContFollow(s, i, 2)) return 1;
    if (b >= 0xC2 && b <= 0xDF && IsCont(s[i + 1])) {  // a two-byte sequence
      sawTwoByte = true;
      i += 2;
      continue;
    }
    if (b < 0xE0 && plat::IsDbcsLeadByte(static_cast<unsigned char>(b))) {
      i += 2;
      continue;
    }
    ++i;
  }
  return sawTwoByte && IsValidUtf8(s, n) ? 1 : 0;
}

int QyCountDbcsChars(const char* bytes, int length) {
  if (!bytes) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  int count = 0;
  for (int i = 0; i < length && s[i] != 0;) {
    unsigned char b = s[i];
    if (plat::IsDbcsLeadByte(b)) {
      if (i + 1 >= length || s[i + 1] == 0) break;  // a lead as the last byte
      if (!plat::IsDbcsTrailByte(s[i + 1])) return -1;
      ++count;
      i += 2;
    } else if (b >= 0x80) {
      return -1;
    } else {
      ++i;
    }
  }
  return count;
}
