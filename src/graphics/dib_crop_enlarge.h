// A window of a packed DIB enlarged by a whole factor, nearest neighbour:
// the enlarged sub-image of the tile, wide-area image and mesh drawing.
#pragma once
#include <cstdint>

#include "graphics/packed_dib.h"

// A window of the source (x0, y0, w, h in source pixels, rows from the top)
// enlarged by the factor, nearest neighbour, with the edge extension of 8-
// and 24-bit images; null on any refusal. bits: the source's pixels, or null
// for those behind its header.
PackedDib* CropEnlargeDib(int x0, int y0, int w, int h, int factor, const PackedDib* source,
                          const uint8_t* bits);
