// The body of a horizontal scale bar: its division lines, middle and bottom
// lines and alternating blocks, drawn with the caller's pen and brush. The
// scale-bar control and the map's scale-bar decoration both draw with it.
#pragma once
#include "platform/plat_gdi.h"

// Draws c segments of `length` ground units each, `unitsPerPixel` ground
// units to a device pixel, from start x along the middle line y; the bar
// reaches from y - h to y + h. The units digit of `style` chooses the shape:
// 0 a ladder (division lines, middle and bottom lines), 2 division lines and
// a middle line, 3 end lines and a middle line, any other digit alternating
// blocks in the lower half (odd ones with the caller's brush, even ones
// white) with end lines, and division lines where `labelsFit` is set (only
// the fifth of ten). A tens digit of 1 subdivides the first of one or two
// segments into tenths. The caller's brush is selected again afterwards.
void QyDrawScaleTicks(int style, int startX, int middleY, HDC dc, int count, double length, double unitsPerPixel,
                      int halfHeight, int labelsFit);
