// PNG files of OrvImage through libpng. Palette pictures keep their depth
// and palette, grey pictures become 8-bit pictures with a grey palette, RGB
// 24-bit and RGB with alpha 32-bit pictures; 16-bit samples are cut to 8.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/packed_dib.h"

class OrvImage;

struct PngReadResult {
  int transparent = 0;            // a tRNS colour or palette entry was found
  uint32_t transparentColor = 0;  // as a colour reference (red in the low byte)
  int resolution = 0;             // dots per inch from pHYs, 0 when none
  int error = 0;                  // on failure: 102 more pixels than the file holds, 90 no memory, 1003 malformed, else 0
};

// A new picture from the file, or null.
PackedDib* PngReadDib(const std::u16string& path, PngReadResult* result);
// A new picture from PNG bytes held in memory, or null.
PackedDib* PngDecodeMemory(const uint8_t* bytes, size_t size, PngReadResult* result);
// Writes the image's picture (1, 2, 4, 8 bits with palette, 16 bits as 24,
// 24 and 32 bits) with its density and transparent colour; 1 when written.
int PngWriteImage(const std::u16string& path, const OrvImage& image);
