// The decoder of JPEG 2000 (".jp2") pictures behind the plug-in raster entry
// points: an installed GDAL's JPEG 2000 driver reads the header
// (`gdalinfo -json`) and decodes a window at a reduction factor
// (`gdal_translate` into a scratch BMP of three 8-bit bands, read back and
// removed). A picture whose delivered size passes the pixel cap of one
// picture is refused before anything is decoded; a conversion that runs past
// two minutes is stopped.
#pragma once
#include "geometry/qy_plugin_raster.h"
#include "graphics/packed_dib.h"

// The decoder's functions, for QyPluginRasterSetDecoders.
QyPluginRasterDecoder OrvJp2GdalDecoder();

// Codes of a decode the decoder refuses.
inline constexpr int kJp2NoWindow = -3;   // the window misses the picture
inline constexpr int kJp2TooLarge = -4;   // more pixels than one picture may have

// The decoded image as a 24-bit packed image (rows from the bottom); null
// when the memory cannot be had.
PackedDib* OrvPluginImageToDib(const QyPluginRasterImage& image);
