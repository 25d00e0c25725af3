// A 24-bit PackedDib of the tests' own making: w by h pixels whose colours
// (0xRRGGBB) come from a function of the column and the picture row (row 0
// at the top), with an optional colour table of zeroed entries before the
// rows; and 1, 4 or 8-bit ones of a colour table and pixel indices. The
// caller owns the block (QyDibFree, or an owner that takes it).
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "graphics/packed_dib.h"

namespace test_support {

// A cleared image of w x h pixels of the depth with a table of `colours`
// zeroed entries.
inline PackedDib* NewTestDib(int w, int h, int depth, int colours) {
  const std::uint32_t stride = QyDibStride(static_cast<std::uint64_t>(w) * depth);
  const std::size_t bytes = kDibHeaderSize + 4u * static_cast<std::size_t>(colours) + static_cast<std::size_t>(stride) * h;
  PackedDib* dib = QyDibAlloc(bytes);
  std::memset(dib, 0, bytes);
  dib->biSize = kDibHeaderSize;
  dib->biWidth = w;
  dib->biHeight = h;
  dib->biPlanes = 1;
  dib->biBitCount = static_cast<std::uint16_t>(depth);
  dib->biClrUsed = static_cast<std::uint32_t>(colours);
  return dib;
}

inline PackedDib* MakeDib24(int w, int h, const std::function<std::uint32_t(int x, int top)>& colour,
                            int colours = 0) {
  const std::uint32_t stride = QyDibStride(24ull * w);
  PackedDib* dib = NewTestDib(w, h, 24, colours);
  std::uint8_t* bits = QyDibBits(dib);
  for (int row = 0; row < h; ++row)  // rows are stored bottom first
    for (int x = 0; x < w; ++x) {
      const std::uint32_t rgb = colour(x, h - 1 - row);
      std::uint8_t* p = bits + static_cast<std::size_t>(stride) * row + 3 * x;
      p[0] = rgb & 0xFF, p[1] = (rgb >> 8) & 0xFF, p[2] = (rgb >> 16) & 0xFF;
    }
  return dib;
}

// A 1, 4 or 8-bit image of w x h pixels with the colour table (0xRRGGBB
// entries) and the index of each pixel (column, row from the top).
inline PackedDib* MakeIndexed(int bits, const std::vector<uint32_t>& table, int w, int h,
                              const std::function<int(int, int)>& index) {
  const uint32_t stride = QyDibStride(static_cast<uint64_t>(w) * bits);
  PackedDib* dib = NewTestDib(w, h, bits, static_cast<int>(table.size()));
  uint8_t* colours = QyDibColorTable(dib);
  for (size_t i = 0; i < table.size(); ++i) {
    colours[4 * i] = table[i] & 0xFF;
    colours[4 * i + 1] = (table[i] >> 8) & 0xFF;
    colours[4 * i + 2] = (table[i] >> 16) & 0xFF;
  }
  uint8_t* rows = QyDibBits(dib);
  for (int top = 0; top < h; ++top)
    for (int x = 0; x < w; ++x) {
      uint8_t* row = rows + static_cast<size_t>(stride) * (h - 1 - top);
      const int v = index(x, top), perByte = 8 / bits;
      const int shift = (perByte - 1 - x % perByte) * bits;
      row[x / perByte] |= static_cast<uint8_t>(v << shift);
    }
  return dib;
}

// The byte count of such a picture: header, colour table and rows.
inline std::size_t DibBytes(const PackedDib* dib) {
  return kDibHeaderSize + 4u * dib->biClrUsed + static_cast<std::size_t>(QyDibHeaderStride(*dib)) * dib->biHeight;
}

}  // namespace test_support
