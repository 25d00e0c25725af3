// The fonts and colours of the record pane's owner-drawn lists: a Qt font
// from a logical-font record, a Qt colour from a colour reference.
#pragma once
#include <QColor>
#include <QFont>

#include <cstdint>

#include "platform/plat_logfont_fwd.h"

// The font the record describes (face, height in pixels, weight, italic and
// underline); the widget's own font when the list has none.
QFont ListFontOf(const plat::LOGFONTW& font, bool hasFont, const QFont& fallback);

// A colour reference 0x00BBGGRR as a Qt colour.
inline QColor ColorOfRef(uint32_t ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }
