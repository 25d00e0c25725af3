#include "core/orv_logfont_bytes.h"

#include "core/orv_le.h"

using namespace orv_le;

void OrvStoreLogFont(uint8_t* p, const LOGFONTW& font) {
  PutI32(p + 0, font.lfHeight);
  PutI32(p + 4, font.lfWidth);
  PutI32(p + 8, font.lfEscapement);
  PutI32(p + 12, font.lfOrientation);
  PutI32(p + 16, font.lfWeight);
  p[20] = font.lfItalic;
  p[21] = font.lfUnderline;
  p[22] = font.lfStrikeOut;
  p[23] = font.lfCharSet;
  p[24] = font.lfOutPrecision;
  p[25] = font.lfClipPrecision;
  p[26] = font.lfQuality;
  p[27] = font.lfPitchAndFamily;
  PutUtf16(p + 28, font.lfFaceName, plat::kLfFaceSize);
}

void OrvLoadLogFont(const uint8_t* p, LOGFONTW* font) {
  font->lfHeight = GetI32(p + 0);
  font->lfWidth = GetI32(p + 4);
  font->lfEscapement = GetI32(p + 8);
  font->lfOrientation = GetI32(p + 12);
  font->lfWeight = GetI32(p + 16);
  font->lfItalic = p[20];
  font->lfUnderline = p[21];
  font->lfStrikeOut = p[22];
  font->lfCharSet = p[23];
  font->lfOutPrecision = p[24];
  font->lfClipPrecision = p[25];
  font->lfQuality = p[26];
  font->lfPitchAndFamily = p[27];
  GetUtf16(p + 28, font->lfFaceName, plat::kLfFaceSize);
}
