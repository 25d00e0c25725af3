// OrvImage: new pictures of a size, depth and fill colour.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "raster/orv_image.h"

namespace {

constexpr int kMaxSide = 5000000;

// The entry of the first `count` table entries nearest to the colour (red in
// the low byte) by 11 |blue| + 59 |green| + 30 |red| differences.
int NearestEntry(const uint8_t* table, int count, uint32_t colour) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = table + 4 * i;
    const long distance = 11L * std::abs(e[0] - QyColorBlue(colour)) + 59L * std::abs(e[1] - QyColorGreen(colour)) +
                          30L * std::abs(e[2] - QyColorRed(colour));
    if (bestDistance < 0 || distance < bestDistance) best = i, bestDistance = distance;
  }
  return best;
}

// The first pixel byte of an indexed picture filled with entry `index`.
uint8_t IndexedFillByte(int bits, int index) {
  if (bits == 8) return static_cast<uint8_t>(index);
  if (bits == 4) return static_cast<uint8_t>(index * 17);
  if (bits == 2) return static_cast<uint8_t>(index * 0x55);
  return index ? 0xFF : 0;
}

void FillPixels(uint8_t* pixels, const uint8_t* pattern, int size, uint32_t stride, int width,
                int height) {
  for (int y = 0; y < height; ++y) {
    uint8_t* row = pixels + static_cast<uint64_t>(stride) * y;
    for (int x = 0; x < width; ++x) std::memcpy(row + static_cast<size_t>(x) * size, pattern, size);
  }
}

}  // namespace

int OrvImage::CreateDib(int width, int height, int bits, int colours, const uint8_t* table, int fill) {
  return CreateDibFilled(width, height, bits, colours, table, fill ? 1 : 0, 0xFFFFFFFFu);
}

int OrvImage::CreateDibFilled(int width, int height, int bits, int colours, const uint8_t* table, int flags,
                              uint32_t colour) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return 0;
  const int asked = colours < 0 ? 0 : colours;
  const int entries = bits <= 8 ? std::min(1 << bits, 256) : std::min(asked, 256);
  const int taken = table ? std::min(asked, entries) : 0;
  const uint64_t stride = QyDibStride(static_cast<uint64_t>(width) * bits);
  const uint64_t image = stride * static_cast<uint64_t>(height);
  if (image > 0xC0000000ull) return 0;
  // Eight spare rows behind the picture, for readers that run a row ahead.
  PackedDib* dib = OrvAllocDib(width, height, bits, entries, 8);
  if (dib == nullptr) return 0;
  uint8_t* outTable = QyDibColorTable(dib);
  uint8_t* pixels = QyDibBits(dib);
  if (taken) std::memcpy(outTable, table, 4 * static_cast<size_t>(taken));
  if (!(flags & 1)) {
    std::memset(pixels, 0xFF, static_cast<size_t>(image));
  } else if (bits <= 8) {
    // Without a table of the caller's the grey entries stand in for the
    // display's palette.
    const bool ownTable = taken > 0;
    if (!ownTable || !(flags & 2)) {
      for (int i = taken; i < entries; ++i) {
        const uint8_t grey = static_cast<uint8_t>(ownTable ? i : i * 255 / (entries - 1));
        outTable[4 * i] = outTable[4 * i + 1] = outTable[4 * i + 2] = grey;
      }
    }
    const int index = NearestEntry(outTable, ownTable ? taken : entries, colour);
    std::memset(pixels, IndexedFillByte(bits, index), static_cast<size_t>(image));
  } else if (bits == 24 || bits == 32) {
    const bool white = bits == 24 ? (colour & 0xFFFFFF) == 0xFFFFFF : colour == 0xFFFFFFFFu;
    if (white || colour == 0) {
      std::memset(pixels, white ? 0xFF : 0, static_cast<size_t>(image));
    } else {
      const uint8_t pattern[4] = {QyColorBlue(colour), QyColorGreen(colour), QyColorRed(colour),
                                  static_cast<uint8_t>(colour >> 24)};
      FillPixels(pixels, pattern, bits / 8, static_cast<uint32_t>(stride), width, height);
    }
  } else if (bits == 48 || bits == 64) {
    const bool white = bits == 48 ? (colour & 0xFFFFFF) == 0xFFFFFF : colour == 0xFFFFFFFFu;
    if (white) {
      std::memset(pixels, 0xFF, static_cast<size_t>(image));
    } else {
      uint8_t pattern[8] = {};
      const uint8_t parts[4] = {QyColorBlue(colour), QyColorGreen(colour), QyColorRed(colour),
                                static_cast<uint8_t>(colour >> 24)};
      for (int i = 0; i < 4; ++i) pattern[2 * i + 1] = parts[i];  // value x 256, little-endian
      FillPixels(pixels, pattern, bits / 8, static_cast<uint32_t>(stride), width, height);
    }
  } else {
    // 16 bits: the colour as the display's 5-5-5 pixel.
    const uint16_t pixel = static_cast<uint16_t>((QyColorRed(colour) >> 3) << 10 | (QyColorGreen(colour) >> 3) << 5 |
                                                 (QyColorBlue(colour) >> 3));
    const uint8_t pattern[2] = {static_cast<uint8_t>(pixel & 0xFF), static_cast<uint8_t>(pixel >> 8)};
    FillPixels(pixels, pattern, 2, static_cast<uint32_t>(stride), width, height);
  }
  QyDibFree(m_dib);
  m_dib = dib;
  // A picture made at 16 bits stays at 16 bits: the refresh leaves the
  // pixels as they were made.
  Refresh(1, 0);
  return 1;
}
