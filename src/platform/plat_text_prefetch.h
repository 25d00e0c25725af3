// Asking ahead for the pixels a text is about to be drawn on. A map's labels
// land all over a large surface whose rows lie far apart in memory; asked
// for while the text is still being laid out, the rows are in the cache by
// the time its glyphs are blended into them.
#pragma once
#include "platform/plat_gdi.h"

// Asks for the pixels of the bitmap selected into `dc` inside `area` (device
// pixels, clipped to the bitmap) to be brought into the cache. Nothing is
// drawn or changed; a device context without a 32-bit colour bitmap, or
// with a world transform, is left alone.
void PlatPrefetchTextArea(HDC dc, const RECT& area);
