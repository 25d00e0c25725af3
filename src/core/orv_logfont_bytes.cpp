#include "core/orv_logfont_bytes.h"

#include "core/orv_field_io.h"
#include "platform/plat_logfont.h"

namespace {

// The stored LOGFONTW, once for both directions.
template <class IO, class Font>
void LogFontFields(IO& io, Font& font) {
  io.I32(0, font.lfHeight);
  io.I32(4, font.lfWidth);
  io.I32(8, font.lfEscapement);
  io.I32(12, font.lfOrientation);
  io.I32(16, font.lfWeight);
  io.U8(20, font.lfItalic);
  io.U8(21, font.lfUnderline);
  io.U8(22, font.lfStrikeOut);
  io.U8(23, font.lfCharSet);
  io.U8(24, font.lfOutPrecision);
  io.U8(25, font.lfClipPrecision);
  io.U8(26, font.lfQuality);
  io.U8(27, font.lfPitchAndFamily);
  io.Units(28, font.lfFaceName, plat::kLfFaceSize);
}

}  // namespace

void OrvStoreLogFont(uint8_t* p, const LOGFONTW& font) {
  OrvFieldStore io(p);
  LogFontFields(io, font);
}

void OrvLoadLogFont(const uint8_t* p, LOGFONTW* font) {
  OrvFieldLoad io(p);
  LogFontFields(io, *font);
}
