#include "platform/plat_default_font.h"

#include "platform/plat_logfont.h"

#include <cstring>

namespace plat {

void GetDefaultGuiFont(LOGFONTW* font) {
  if (!font) return;
  std::memset(font, 0, sizeof *font);
  font->lfHeight = -12;
  font->lfWeight = 400;
  font->lfCharSet = 128;  // SHIFTJIS_CHARSET
  const char16_t face[] = u"MS UI Gothic";
  std::memcpy(font->lfFaceName, face, sizeof face);
}

}  // namespace plat
