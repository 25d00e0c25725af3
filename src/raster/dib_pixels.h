// Pixel access on PackedDib rows for the image operations: packed indices
// from the most significant bits of each byte (1, 2, 4 bits), whole bytes
// from 8 bits up. Rows are addressed from the top of the picture.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/packed_dib.h"

inline uint8_t* DibRowFromTop(PackedDib* dib, int y) {
  const int height = std::abs(dib->biHeight);
  const int memoryRow = dib->biHeight > 0 ? height - 1 - y : y;
  return QyDibBits(dib) + static_cast<size_t>(QyDibHeaderStride(*dib)) * memoryRow;
}
inline const uint8_t* DibRowFromTop(const PackedDib* dib, int y) { return DibRowFromTop(const_cast<PackedDib*>(dib), y); }

// The index of pixel x of a row of 1, 2, 4 or 8 bits.
inline unsigned DibIndexAt(const uint8_t* row, int x, int bits) {
  if (bits == 8) return row[x];
  const int bit = x * bits;
  return (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
}

inline void DibSetIndex(uint8_t* row, int x, int bits, unsigned index) {
  if (bits == 8) {
    row[x] = static_cast<uint8_t>(index);
    return;
  }
  const int bit = x * bits;
  const int shift = 8 - bits - (bit & 7);
  const unsigned mask = ((1u << bits) - 1) << shift;
  row[bit >> 3] = static_cast<uint8_t>((row[bit >> 3] & ~mask) | ((index << shift) & mask));
}

// Copies pixel sx of one row to pixel dx of another at any depth.
inline void DibCopyPixel(const uint8_t* from, int sx, uint8_t* to, int dx, int bits) {
  if (bits < 8) {
    DibSetIndex(to, dx, bits, DibIndexAt(from, sx, bits));
  } else {
    const int bytes = bits / 8;
    std::memcpy(to + static_cast<size_t>(dx) * bytes, from + static_cast<size_t>(sx) * bytes, bytes);
  }
}
