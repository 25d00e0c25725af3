#include "ui/gui/qy_log_font.h"

#include "platform/plat_logfont.h"

#include <cstdlib>

QFont QyFontFromLogFont(const LOGFONTW& font) {
  QFont made(QString::fromUtf16(font.lfFaceName));
  if (font.lfHeight != 0) made.setPixelSize(std::abs(static_cast<int>(font.lfHeight)));
  made.setWeight(font.lfWeight >= 700 ? QFont::Bold : QFont::Normal);
  made.setItalic(font.lfItalic != 0);
  return made;
}
