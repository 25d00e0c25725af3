// Test images: a PackedDib built from a picture given top row first, and
// reading pixels back by picture coordinates, written independently of the
// code under test (plain bit arithmetic on the stored layout).
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/packed_dib.h"

namespace dibtest {

struct DibDeleter {
  void operator()(PackedDib* d) const { QyDibFree(d); }
};
using DibPtr = std::unique_ptr<PackedDib, DibDeleter>;

inline std::uint32_t RowBytes(int w, int bits) { return ((w * bits + 31) / 32) * 4; }

// A width x height image of the given depth; table entries as 0x00RRGGBB.
inline DibPtr Make(int w, int h, int bits, const std::vector<std::uint32_t>& table = {}) {
  const std::size_t size = 40 + 4 * table.size() + std::size_t{RowBytes(w, bits)} * h;
  auto* d = static_cast<PackedDib*>(std::calloc(1, size));
  d->biSize = 40;
  d->biWidth = w;
  d->biHeight = h;
  d->biPlanes = 1;
  d->biBitCount = static_cast<std::uint16_t>(bits);
  d->biSizeImage = RowBytes(w, bits) * h;
  d->biClrUsed = static_cast<std::uint32_t>(table.size());
  auto* t = reinterpret_cast<std::uint8_t*>(d) + 40;
  for (std::size_t i = 0; i < table.size(); ++i) {
    t[4 * i] = table[i] & 0xFF;
    t[4 * i + 1] = (table[i] >> 8) & 0xFF;
    t[4 * i + 2] = (table[i] >> 16) & 0xFF;
  }
  return DibPtr(d);
}

inline std::uint8_t* PixelRow(const PackedDib* d, int pictureRow) {
  auto* base = reinterpret_cast<std::uint8_t*>(const_cast<PackedDib*>(d)) + 40 + 4 * d->biClrUsed;
  return base + std::size_t{RowBytes(d->biWidth, d->biBitCount)} * (d->biHeight - 1 - pictureRow);
}

// The index of a pixel of 1, 2, 4 or 8 bits at picture (x, y).
inline unsigned Index(const PackedDib* d, int x, int y) {
  const int bits = d->biBitCount;
  const std::uint8_t* row = PixelRow(d, y);
  const int bit = x * bits;
  return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

inline void SetIndex(PackedDib* d, int x, int y, unsigned v) {
  const int bits = d->biBitCount;
  std::uint8_t* row = PixelRow(d, y);
  const int bit = x * bits;
  const int shift = 8 - bits - bit % 8;
  row[bit / 8] = static_cast<std::uint8_t>((row[bit / 8] & ~(((1u << bits) - 1) << shift)) |
                                           (v << shift));
}

// Bytes of a 24- or 32-bit pixel at picture (x, y).
inline std::uint8_t* Px(const PackedDib* d, int x, int y) {
  return PixelRow(d, y) + x * (d->biBitCount / 8);
}

inline void SetBgr(PackedDib* d, int x, int y, int b, int g, int r, int a = 255) {
  std::uint8_t* p = Px(d, x, y);
  p[0] = static_cast<std::uint8_t>(b);
  p[1] = static_cast<std::uint8_t>(g);
  p[2] = static_cast<std::uint8_t>(r);
  if (d->biBitCount == 32) p[3] = static_cast<std::uint8_t>(a);
}

}  // namespace dibtest
