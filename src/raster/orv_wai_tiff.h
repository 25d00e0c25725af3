// What the wide-area image set asks of TIFF files without reading their
// pixels: whether a file is a tiled pyramid (tiled, with at least two
// resolution levels) and, for such a file, its full level's header and
// georeference.
#pragma once
#include <cstdint>
#include <string>

#include "crs/coord_info.h"
#include "platform/plat_bitmap_info.h"

// 1 for a tiled TIFF with two or more levels; the header, the CMYK mark and,
// when the file is placed (GeoTIFF keys or a world file), the block are then
// filled.
int WaiProbeTiledPyramid(const std::u16string& path, BITMAPINFOHEADER* header, CoordBlock* block,
                         uint8_t* cmyk = nullptr);
