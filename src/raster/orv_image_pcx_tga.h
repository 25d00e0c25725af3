// PCX files (ZSoft, run-length coded): 1-bit, 4-bit, 8-bit palette and
// 24-bit (three planes) pictures are read; pictures are written as 1-bit,
// 8-bit with the 256-colour palette at the end, or 24-bit in three planes.
// TGA files (Truevision): colour-mapped, true-colour and grey pictures, raw
// or run-length coded, either origin, are read; pictures are written raw:
// colour-mapped with 8-bit indices, or true colour of 24 or 32 bits.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/packed_dib.h"

class OrvImage;

struct SimpleImageReadResult {
  int resolution = 0;  // dots per inch the file gives, 0 when none
  int error = 0;       // 102 more pixels than the file holds, 90 no memory, 1003 damaged
};

PackedDib* PcxReadDib(const std::u16string& path, SimpleImageReadResult* result);
int PcxWriteImage(const std::u16string& path, const OrvImage& image);
PackedDib* TgaReadDib(const std::u16string& path, SimpleImageReadResult* result);
int TgaWriteImage(const std::u16string& path, const OrvImage& image);
