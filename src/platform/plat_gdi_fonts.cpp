// The device-context stand-in's fonts: the Qt font of a LOGFONTW, shared by
// TextOutW, and GetTextExtentPoint32W, which measures text with it.
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <algorithm>

#include "platform/plat_gdi_impl.h"

namespace plat_gdi {

QFont PlatQtFont(const LOGFONTW& lf, bool* vertical) {
  QString face = QString::fromUtf16(lf.lfFaceName);
  *vertical = face.startsWith(u'@');
  if (*vertical) face.remove(0, 1);
  QFont font(face.isEmpty() ? QStringLiteral("sans-serif") : face);
  // Negative heights are character heights, positive ones cell heights.
  int pixels = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  if (pixels == 0) pixels = 12;
  font.setPixelSize(pixels);
  if (lf.lfHeight > 0) {
    const QFontMetrics m(font);
    if (m.height() > 0) font.setPixelSize(std::max(1, pixels * pixels / m.height()));
  }
  font.setWeight(static_cast<QFont::Weight>(std::clamp(lf.lfWeight == 0 ? 400 : int(lf.lfWeight), 1, 1000)));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  font.setStyleStrategy(lf.lfQuality == 3 ? QFont::NoAntialias : QFont::PreferDefault);
  return font;
}

}  // namespace plat_gdi

using plat_gdi::PlatQtFont;

BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size) {
  if (dc == nullptr || size == nullptr || count < 0 || (text == nullptr && count > 0)) return 0;
  size->cx = size->cy = 0;
  PlatStartDrawing();
  bool vertical = false;
  const QFont font = PlatQtFont(dc->font != nullptr ? dc->font->log : LOGFONTW{}, &vertical);
  const QFontMetrics m(font);
  const QString s = QString::fromUtf16(text, count);
  if (vertical) {
    // Stacked characters: one line height per character, the widest across.
    int widest = 0;
    for (const QChar c : s) widest = std::max(widest, m.horizontalAdvance(c));
    size->cx = widest;
    size->cy = m.height() * static_cast<int>(s.size());
  } else {
    size->cx = m.horizontalAdvance(s);
    size->cy = m.height();
  }
  return 1;
}
