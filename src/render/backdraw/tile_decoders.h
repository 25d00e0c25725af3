// Decoding of tile files into PackedDib images: PNG through the raster
// module's PNG reader, JPEG through libjpeg; and the renderer-facing loaders
// of the background drawing.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/packed_dib.h"

class OrvPaint;

// A PNG tile: the image or null. transparent (optional) receives the
// transparent colour with bit 31 set (red in the low byte), or 0 when the
// file names none; paletteIndex (optional) the palette entry of that colour
// for palette images, else -1.
PackedDib* DecodePngTile(const std::u16string& path, uint32_t* transparent, int* paletteIndex);
// A JPEG tile as a 24-bit image (grey files too), or null.
PackedDib* DecodeJpegTile(const std::u16string& path);

// 0 and the image, or -1 and null. A PNG comes with its transparent colour
// when asked; one the PNG reader refuses is tried by the imaging component
// (the colour then left unchanged). A JPEG goes to the imaging component
// first, then to the JPEG reader.
int LoadPngTile(OrvPaint* renderer, const std::u16string& path, PackedDib** image, uint32_t* transparent);
int LoadJpegTile(OrvPaint* renderer, const std::u16string& path, PackedDib** image);
// A PNG image among the program's resources ("resources/IMAGEPNG/<name>.png"
// beside the executable), or null.
PackedDib* LoadPngResource(const char16_t* name);
