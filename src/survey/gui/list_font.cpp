/*
 * Lays a logical-font record over a copy of the fallback font: an empty face or a zero height or
 * weight keeps the fallback's value, while italic and underline are always taken from the record.
 */
#include "survey/gui/list_font.h"

#include "platform/plat_logfont.h"

#include <QString>

#include <algorithm>
#include <cstdlib>

QFont ListFontOf(const plat::LOGFONTW& font, bool hasFont, const QFont& fallback) {
  if (!hasFont) return fallback;
  QFont out(fallback);
  // The face name may fill the whole array without a terminator, so the scan is bounded by the
  // array size as well.
  size_t length = 0;
  while (length < plat::kLfFaceSize && font.lfFaceName[length]) ++length;
  if (length > 0) out.setFamily(QString::fromUtf16(font.lfFaceName, static_cast<qsizetype>(length)));
  // The sign of lfHeight is dropped, so -16 and 16 both give 16 pixels.
  if (font.lfHeight != 0) out.setPixelSize(std::abs(font.lfHeight));
  if (font.lfWeight > 0) out.setWeight(static_cast<QFont::Weight>(std::clamp(font.lfWeight, 100, 900)));
  out.setItalic(font.lfItalic != 0);
  out.setUnderline(font.lfUnderline != 0);
  return out;
}
