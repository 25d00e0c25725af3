#include "platform/plat_char_type.h"

#include "platform/plat_codepage.h"

namespace plat {

namespace {

bool IsWideOutsideCodePage(char16_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xD800 && c <= 0xDFFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
}

}  // namespace

unsigned CharTypeWidth(char16_t c) {
  if (c < 0x80) return kC3HalfWidth;
  if (c >= 0xD800 && c <= 0xDFFF) return kC3FullWidth;
  char bytes[4];
  bool usedDefault = false;
  int n = WideToMultiByte(kCpShiftJis, 0, &c, 1, bytes, 4, nullptr, &usedDefault);
  if (!usedDefault && n == 1) return kC3HalfWidth;
  if (!usedDefault && n == 2) return kC3FullWidth;
  return IsWideOutsideCodePage(c) ? kC3FullWidth : kC3HalfWidth;
}

}  // namespace plat
