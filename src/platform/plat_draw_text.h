// DrawTextW: formatted text in a rectangle, line by line in the device
// context's selected font: lines break at line feeds and, with DT_WORDBREAK,
// where the next word (or the next CJK character) would pass the rectangle's
// right edge; each line is placed left, centred or right in the rectangle.
#pragma once
#include "platform/plat_gdi.h"

inline constexpr UINT DT_LEFT = 0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_WORDBREAK = 0x10, DT_CALCRECT = 0x400;

// Draws `count` characters of the text (-1: up to its terminating zero) in
// the rectangle from its top; with DT_CALCRECT draws nothing and sets the
// rectangle's right and bottom to the width of the widest line and the
// height of all lines. Answers the height of the text, 0 without a device
// context or text.
int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format);
