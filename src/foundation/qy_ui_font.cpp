#include "foundation/qy_ui_font.h"

#include <cstring>
#include <string>

#include "foundation/qy_profile_values.h"
#include "platform/plat_default_font.h"
#include "platform/plat_logfont.h"

void QyGetUiFont(LOGFONTW* font) {
  if (font == nullptr) return;
  plat::GetDefaultGuiFont(font);
  const std::u16string face = QyGetProfileString(u"SystemEnvMgr", u"FontFace", u"");
  if (face.empty()) return;
  constexpr size_t kRoom = sizeof(font->lfFaceName) / sizeof(font->lfFaceName[0]);
  std::memset(font->lfFaceName, 0, sizeof(font->lfFaceName));
  for (size_t i = 0; i < face.size() && i + 1 < kRoom; ++i) font->lfFaceName[i] = face[i];
}
