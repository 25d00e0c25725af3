// The image's stored settings as every block layout carries them: the
// readers of the current and the older layouts fill one of these from their
// records and hand it to the image in one step.
#pragma once
#include <cstdint>

#include "crs/coord_info.h"
#include "graphics/packed_dib.h"

struct OrvImageStoredFields {
  BITMAPINFOHEADER header{};
  uint32_t transparentColor = 0;
  int32_t transparent = 0;
  int32_t resolution = 0;
  int32_t tiffCompression = 0;
  int32_t compress = 0;
  int32_t jpegMode = 0;
  int32_t jpegQuality = 0;
  uint8_t legacyByte = 0;
  uint8_t cmyk = 0;
  uint8_t bigTiff = 0;
  CoordBlock coord{};
  double rotation = 0;
  int32_t waveletRatio = 0;
  int32_t deepSampleMode = 0;
};

// Bytes of the auxiliary record kept with every image.
inline constexpr int kOrvImageAuxBytes = 160;
