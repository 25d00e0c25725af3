#include "graphics/packed_dib_copy.h"

#include <cstring>

#include "graphics/packed_dib_pixels.h"

namespace {

using namespace qy_dib_detail;

// Walks the w x h area at (x, y) in picture rows, calling visit(outRow,
// outColumn, inRow, inColumn) with the memory rows of both images for every
// source pixel inside the image.
template <class Visit>
void WalkArea(const PackedDib* dib, std::int32_t x, std::int32_t y, std::int32_t w,
              std::int32_t h, Visit visit) {
  const std::int64_t width = dib->biWidth, height = dib->biHeight;
  for (std::int64_t i = 0; i < h; ++i) {
    const std::int64_t sr = std::int64_t{y} + i;
    if (sr < 0) continue;
    if (sr >= height) break;
    for (std::int64_t j = 0; j < w; ++j) {
      const std::int64_t sc = std::int64_t{x} + j;
      if (sc < 0) continue;
      if (sc >= width) break;
      visit(h - 1 - i, j, height - 1 - sr, sc);
    }
  }
}

}  // namespace

PackedDib* QyDibCopyArea(const PackedDib* dib, std::int32_t x, std::int32_t y, std::int32_t w,
                         std::int32_t h, int tolerance, std::uint32_t key) {
  if (dib == nullptr || w <= 0 || h <= 0 || dib->biWidth <= 0 || dib->biHeight <= 0) return nullptr;
  const int bits = dib->biBitCount;
  PackedDib* out = NewLike(dib, w, h, BlockSize(w, h, bits, dib->biClrUsed), 0);
  if (out == nullptr) return nullptr;
  const std::uint32_t inStride = QyDibHeaderStride(*dib), outStride = QyDibHeaderStride(*out);
  const std::uint8_t* in = QyDibBits(dib);
  std::uint8_t* o = QyDibBits(out);
  const int kb = QyColorBlue(key), kg = QyColorGreen(key), kr = QyColorRed(key);
  WalkArea(dib, x, y, w, h, [&](std::int64_t orow, std::int64_t ocol, std::int64_t irow,
                                std::int64_t icol) {
    const std::uint8_t* src = in + inStride * irow;
    std::uint8_t* dst = o + outStride * orow;
    if ((bits == 24 || bits == 32) && tolerance > 0) {
      const int bytes = bits / 8;
      if (QyKeyMatch(src + bytes * icol, kb, kg, kr, tolerance)) {
        std::uint8_t* p = dst + bytes * ocol;
        p[0] = static_cast<std::uint8_t>(kb);
        p[1] = static_cast<std::uint8_t>(kg);
        p[2] = static_cast<std::uint8_t>(kr);
        if (bits == 32) p[3] = 0;
        return;
      }
    }
    if (bits <= 32 && bits > 0) CopyPixel(dst, ocol, src, icol, bits);
  });
  return out;
}

PackedDib* QyDibCopyAreaKeyed32(const PackedDib* dib, std::int32_t x, std::int32_t y,
                                std::int32_t w, std::int32_t h, int tolerance, std::uint32_t key,
                                std::uint32_t ink) {
  if (dib == nullptr || w <= 0 || h <= 0 || dib->biWidth <= 0 || dib->biHeight <= 0) return nullptr;
  const std::uint64_t bytes = kDibHeaderSize + 4ull * static_cast<std::uint64_t>(w) *
                                                   static_cast<std::uint64_t>(h);
  if (bytes > 0xFFFFFFFFull) return nullptr;
  PackedDib* out = QyDibAlloc(static_cast<std::size_t>(bytes));
  if (out == nullptr) return nullptr;
  std::memcpy(out, dib, kDibHeaderSize);
  out->biWidth = w;
  out->biHeight = h;
  out->biBitCount = 32;
  out->biClrUsed = 0;
  out->biClrImportant = 0;
  out->biSizeImage = 4u * static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h);
  std::uint8_t* o = QyDibBits(out);
  std::memset(o, 0, static_cast<std::size_t>(bytes) - kDibHeaderSize);

  const int bits = dib->biBitCount;
  const std::uint32_t inStride = QyDibHeaderStride(*dib);
  const std::uint8_t* in = QyDibBits(dib);
  const std::uint8_t* table = QyDibColorTable(dib);
  const int kb = QyColorBlue(key), kg = QyColorGreen(key), kr = QyColorRed(key);
  std::uint8_t inkPixel[3] = {QyColorBlue(ink), QyColorGreen(ink), QyColorRed(ink)};
  if (ink == kInkFromTable) {
    if (dib->biClrUsed > 0) std::memcpy(inkPixel, table, 3);
    else std::memset(inkPixel, 0, 3);
  }
  auto put = [](std::uint8_t* p, int b, int g, int r, int a) {
    p[0] = static_cast<std::uint8_t>(b);
    p[1] = static_cast<std::uint8_t>(g);
    p[2] = static_cast<std::uint8_t>(r);
    p[3] = static_cast<std::uint8_t>(a);
  };
  WalkArea(dib, x, y, w, h, [&](std::int64_t orow, std::int64_t ocol, std::int64_t irow,
                                std::int64_t icol) {
    const std::uint8_t* src = in + inStride * irow;
    std::uint8_t* p = o + 4 * (static_cast<std::int64_t>(w) * orow + ocol);
    if (bits == 1) {
      if (GetIndex(src, icol, 1) != 0) put(p, kb, kg, kr, 0);
      else put(p, inkPixel[0], inkPixel[1], inkPixel[2], 255);
    } else if (IsIndexed(bits)) {
      const std::uint32_t index = GetIndex(src, icol, bits);
      std::uint8_t entry[3] = {0, 0, 0};
      if (index < dib->biClrUsed) std::memcpy(entry, table + 4 * index, 3);
      if (QyKeyMatchRgb(entry[0], entry[1], entry[2], kb, kg, kr, tolerance))
        put(p, kb, kg, kr, 0);
      else
        put(p, entry[0], entry[1], entry[2], 255);
    } else if (bits == 24 || bits == 32) {
      const std::uint8_t* s = src + (bits / 8) * icol;
      if (tolerance > 0 && QyKeyMatch(s, kb, kg, kr, tolerance))
        put(p, kb, kg, kr, 0);
      else
        put(p, s[0], s[1], s[2], bits == 32 ? s[3] : 255);
    }
  });
  return out;
}
