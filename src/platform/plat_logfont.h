// The logical-font records with the fixed Windows byte layout, as fonts are
// stored in settings and files: five 32-bit integers, eight bytes, then a
// 32-unit face name (UTF-16 in LOGFONTW, 92 bytes; narrow in LOGFONTA, 60 bytes).
#pragma once
#include <cstdint>

#include "platform/plat_logfont_value.h"

namespace plat {

constexpr int kLfFaceSize = 32;

struct LOGFONTW {
  int32_t lfHeight;
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char16_t lfFaceName[kLfFaceSize];
};

struct LOGFONTA {
  int32_t lfHeight;
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char lfFaceName[kLfFaceSize];
};

static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW must keep its 92-byte layout");
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA must keep its 60-byte layout");
static_assert(sizeof(LOGFONTW) == sizeof(LogFontValue) && alignof(LOGFONTW) == alignof(LogFontValue),
              "LogFontValue holds a LOGFONTW in its own bytes");

}  // namespace plat

using plat::LOGFONTA;
using plat::LOGFONTW;
