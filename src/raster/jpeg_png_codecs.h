// The libjpeg and libpng codecs beside TIFF: JPEG pictures of three or four
// components read and written (four-component pictures held as CMYK bytes),
// and deep PNG files read, with the header alone on request.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/packed_dib.h"

class OrvImage;
class QyProgress;

// A new image of 24 (three components) or 32 bits (four, bytes 2, 1, 0, 3
// of each pixel); null for other component counts, a damaged file or a
// cancel. `density` gets the JFIF horizontal density as stored.
OrvImage* LoadJpegWithLibjpeg(const std::u16string& path, int* density, QyProgress* progress);
// Writes a 24-bit (RGB) or 32-bit (CMYK) picture at the quality with the
// resolution as JFIF density; 1 written, 0 not (other depths, a codec
// error, a cancel).
int SaveJpegWithLibjpeg(const std::u16string& path, const PackedDib* dib, int quality, int resolution,
                        QyProgress* progress);

// The header of a PNG file without its pixels: bits per pixel the bit depth
// times 4 for RGBA, times 3 for every other colour type. 1 read, 0 not.
int ReadPngHeader(const std::u16string& path, BITMAPINFOHEADER* header);
// A new picture (the caller frees it): 32 bits for RGBA and grey with
// alpha, 8-bit grey for 16-bit grey, else 24 bits; 16-bit samples reduced
// to their high bytes. A tRNS colour of RGB and grey files goes to
// `transparent` (0xFF000000 with red, green and blue in the low bytes) when
// asked for; other tRNS chunks become alpha. Null on failure or a cancel.
PackedDib* LoadPngWithLibpng(const std::u16string& path, uint32_t* transparent, QyProgress* progress);
