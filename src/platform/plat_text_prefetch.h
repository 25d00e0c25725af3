// Asking ahead for the pixels a text is about to be drawn on. A map's labels
// land all over a large surface whose rows lie far apart in memory. Texts
// drawn from glyph masks are held back on the bitmap and blended a tile of
// it at a time, with the tile's pixels in the cache, so nothing needs to be
// asked for ahead any more; callers that lay out a text may still say where
// it goes.
#pragma once
#include "platform/plat_gdi.h"

// Told that a text will be drawn inside `area` (device pixels) of the bitmap
// selected into `dc`. Nothing is drawn or changed.
void PlatPrefetchTextArea(HDC dc, const RECT& area);
