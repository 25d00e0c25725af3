// JPEG files of OrvImage through libjpeg: three-component files become
// 24-bit pictures, four-component (CMYK, Adobe inverted or not) are
// converted to 24 bits, one-component files 8-bit pictures with a grey
// palette; 24- and 32-bit pictures (and indexed ones, through their colours)
// are written with the image's quality and resolution.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/packed_dib.h"

class OrvImage;

struct JpegReadResult {
  int density = 0;  // the JFIF header's horizontal density, whatever its unit
  int components = 0;
  int orientation = 0;  // EXIF orientation 1..8, 0 when the file gives none
  int mode = 0;         // the coding: bit 0 progressive, bit 1 arithmetic; 0 sequential Huffman
  int error = 0;    // on failure: 102 more pixels than the file holds or damaged data, 90 no memory
};

// The EXIF orientation (1..8) of the file's APP1 segments, read without
// decoding; 0 when it gives none.
int JpegFileOrientation(const std::u16string& path);
// A new picture from the file, or null.
PackedDib* JpegReadDib(const std::u16string& path, JpegReadResult* result);
// Writes the image's picture with quality `JpegQ` and a JFIF density of the
// resolution in dots per inch (unit 0, 1 x 1, when the resolution is 1 or
// less); 1 when written.
int JpegWriteImage(const std::u16string& path, const OrvImage& image);
// The JPEG bytes of a 24- or 32-bit picture, or of an 8-bit picture whose
// colour table holds only greys (coded as one grey component, so that it
// decodes to 8 bits again); empty when the picture cannot be coded. Mode
// bit 0 codes it progressive, bit 1 with arithmetic coding.
std::vector<uint8_t> JpegEncodeMemory(const PackedDib* dib, int quality, int dpi, int mode = 0);
// A new picture from JPEG bytes held in memory, or null.
PackedDib* JpegDecodeMemory(const uint8_t* bytes, size_t size, JpegReadResult* result);
