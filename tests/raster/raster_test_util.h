// Helpers of the raster tests: sample pictures and picture comparison.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "graphics/packed_dib.h"
#include "raster/orv_image.h"

namespace raster_test {

// A width x height picture whose pixel bytes follow a pattern that differs
// per row and column; palettes of 2^bits distinct entries.
inline PackedDib* SampleDib(int width, int height, int bits) {
  const int colours = bits <= 8 ? 1 << bits : 0;
  PackedDib* dib = OrvAllocDib(width, height, bits, colours);
  uint8_t* table = QyDibColorTable(dib);
  for (int i = 0; i < colours; ++i) {
    table[4 * i] = static_cast<uint8_t>(i * 7);
    table[4 * i + 1] = static_cast<uint8_t>(255 - i);
    table[4 * i + 2] = static_cast<uint8_t>(i * 13 + 5);
  }
  if (bits == 1) {  // black and white, ink first
    table[0] = table[1] = table[2] = 0;
    table[4] = table[5] = table[6] = 255;
  }
  const uint32_t stride = QyDibHeaderStride(*dib);
  const uint32_t used = (static_cast<uint32_t>(width) * bits + 7) / 8;
  uint8_t* rows = QyDibBits(dib);
  for (int y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < used; ++x) rows[y * stride + x] = static_cast<uint8_t>(x * 31 + y * 17 + (x * y) % 5);
  }
  // Bits past the row's last pixel stay 0, as every writer leaves them.
  const int spare = static_cast<int>(used * 8 - static_cast<uint32_t>(width) * bits);
  if (spare > 0) {
    for (int y = 0; y < height; ++y) rows[y * stride + used - 1] &= static_cast<uint8_t>(0xFF << spare);
  }
  return dib;
}

// The colour (blue, green, red) of an indexed pixel, or its bytes.
inline uint32_t PixelColour(const PackedDib* dib, int x, int y) {
  const uint8_t* row = QyDibBits(dib) + y * QyDibHeaderStride(*dib);
  const int bits = dib->biBitCount;
  if (bits <= 8) {
    const int perByte = 8 / bits;
    const int index = (row[x / perByte] >> (8 - bits * (x % perByte + 1))) & ((1 << bits) - 1);
    const uint8_t* e = QyDibColorTable(dib) + 4 * index;
    return e[0] | e[1] << 8 | e[2] << 16;
  }
  const uint8_t* p = row + x * (bits / 8);
  return p[0] | p[1] << 8 | p[2] << 16 | (bits == 32 ? static_cast<uint32_t>(p[3]) << 24 : 0u);
}

// The same size and depth and the same colour at every pixel.
inline void ExpectSamePicture(const PackedDib* a, const PackedDib* b) {
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(a->biWidth, b->biWidth);
  ASSERT_EQ(a->biHeight, b->biHeight);
  ASSERT_EQ(a->biBitCount, b->biBitCount);
  ASSERT_EQ(a->biClrUsed, b->biClrUsed);
  int differences = 0;
  for (int y = 0; y < a->biHeight; ++y) {
    for (int x = 0; x < a->biWidth; ++x) differences += PixelColour(a, x, y) != PixelColour(b, x, y);
  }
  EXPECT_EQ(differences, 0);
}

// Places the image on plane zone 9, from (-1000.5, 2000.25) to
// (-500.5, 2300.25).
inline void PlaceOnZone9(OrvImage& image) {
  CoordBlock block = image.GetBlock();
  block.Type = kCoordPlane;
  block.RectKei = 9;
  block.RectQP[0] = _FPOINT(-1000.5, 2000.25, 0);
  block.RectQP[2] = _FPOINT(-500.5, 2300.25, 0);
  image.SetBlock(block);
}

}  // namespace raster_test
