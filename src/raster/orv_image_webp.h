// WebP files of OrvImage through libwebp: pictures with alpha load as 32-bit
// pictures (blue, green, red, alpha), others as 24-bit ones. Saving writes
// 24- and 32-bit pictures as they are and deeper-palette or 16-bit ones as
// 24-bit colour, lossy with the image's JPEG quality or lossless.
#pragma once
#include <string>

#include "graphics/packed_dib.h"

class OrvImage;

struct WebpReadResult {
  int error = 0;  // on failure: 90 too large for memory, 1003 not a WebP picture, else 0
};

// A new picture from the file, or null.
PackedDib* WebpReadDib(const std::u16string& path, WebpReadResult* result);
// Writes the image's picture; lossless when the image's storage compression
// is 0, else lossy at its JPEG quality (0 to 100). 1 when written.
int WebpWriteImage(const std::u16string& path, const OrvImage& image);
