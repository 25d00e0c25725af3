#include "foundation/qy_string_copy.h"

#include "foundation/qy_char16.h"
#include "foundation/qy_codepage.h"

namespace {

bool IsShiftJisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

int QyStrCopyN(char16_t* buffer, const char16_t* text, int capacity) {
  if (capacity < 1 || !buffer) return 0;
  if (capacity > 1 && !qy_text::IsEmpty(text)) {
    int i = 0;
    for (; i < capacity - 1 && text[i]; ++i)
      if (buffer[i] != text[i]) break;
    // Same text when every copied character matched and both end here.
    const int length = qy_text::Length(text);
    const int copied = length < capacity - 1 ? length : capacity - 1;
    if (i == copied && buffer[copied] == 0 && copied == length) return 0;
    for (i = 0; i < copied; ++i) buffer[i] = text[i];
    buffer[copied] = 0;
    return 1;
  }
  if (!*buffer) return 0;
  *buffer = 0;
  return 1;
}

void QyTrimRightCopyW(const char16_t* characters, int count, char16_t* output) {
  if (!output) return;
  int n = 0;
  for (; characters && n < count; ++n) output[n] = characters[n];
  while (n > 0 && (output[n - 1] == u' ' || output[n - 1] == u'\u3000')) --n;
  output[n] = 0;
}

void QyTrimRightCopyA(const char* bytes, int count, char* output) {
  if (!output) return;
  int n = 0;
  for (; bytes && n < count; ++n) output[n] = bytes[n];
  // Walk the characters from the start so that a 0x81 0x40 pair is taken as
  // an ideographic space only when 0x81 begins a character (it can also be the
  // trail byte of the character before).
  int keep = 0;
  for (int i = 0; i < n;) {
    const unsigned char b = static_cast<unsigned char>(output[i]);
    if (IsShiftJisLead(b) && i + 1 < n) {
      const bool ideographic_space = b == 0x81 && static_cast<unsigned char>(output[i + 1]) == 0x40;
      i += 2;
      if (!ideographic_space) keep = i;
    } else {
      ++i;
      if (b != ' ') keep = i;
    }
  }
  output[keep] = 0;
}

int QyAnsiLength(const char16_t* text) {
  if (qy_text::IsEmpty(text)) return 0;
  return static_cast<int>(QyWideToMultiByteStr(text, 0).size());
}
