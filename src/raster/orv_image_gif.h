// GIF files of OrvImage through giflib: the first picture of a file becomes
// an 8-bit picture with the file's colours; pictures up to 8 bits are
// written with their palette, deeper ones after a reduction to 256 colours.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/packed_dib.h"

class OrvImage;

struct GifReadResult {
  int transparent = 0;            // the graphics control block names a transparent index
  uint32_t transparentColor = 0;  // its colour as a colour reference (red in the low byte)
  int error = 0;                  // 102 more pixels than the file holds, 90 no memory, 1003 damaged
};

// A new picture from the file, or null.
PackedDib* GifReadDib(const std::u16string& path, GifReadResult* result);
// Writes the image's picture; with the transparent flag on and the colour in
// the palette, that entry is the file's transparent index. 1 when written.
int GifWriteImage(const std::u16string& path, const OrvImage& image);
