// Windows colour values (red in the low byte, then green and blue) as Qt
// colours and style-sheet colours.
#pragma once
#include <QColor>
#include <QString>
#include <cstdint>

inline QColor FromColorRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline QString CssColor(uint32_t c) { return FromColorRef(c).name(); }
