// PackedDib operations that meet the device-context layer: DIB sections and
// palettes from colour tables.
#pragma once
#include <cstdint>

#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"

class CPalette;

// A bottom-up DIB section of width x height on dc. Depth: bits as given when 1
// or less, 24 for 2 to 24, 32 above 24. infoOut (when given) receives the 44
// bytes of bitmap information used (header plus one zero colour entry),
// bitsOut the section's pixel rows. Null on failure.
HBITMAP QyCreateDibSection(HDC dc, int width, int height, int bits, BITMAPINFO* infoOut,
                           void** bitsOut);

// A new palette (version 0x300) of the image's colour-table entries, owned by
// the caller; null for a null image, an image without a table or a failure.
CPalette* QyDibCreatePalette(const PackedDib* dib);
