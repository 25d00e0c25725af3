#include "graphics/dib_crop_enlarge.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

int PixelAt(const uint8_t* row, int x, int bits) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return row[x];
    default: return 0;
  }
}

void SetPixel(uint8_t* row, int x, int bits, int value) {
  switch (bits) {
    case 1: {
      const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<uint8_t>(value ? row[x >> 3] | mask : row[x >> 3] & ~mask);
      break;
    }
    case 4: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (value & 0xF)) : static_cast<uint8_t>((b & 0x0F) | (value << 4));
      break;
    }
    case 8: row[x] = static_cast<uint8_t>(value); break;
    default: break;
  }
}

bool IsBackground(const uint8_t* p, int bytes) {
  for (int i = 0; i < bytes; ++i)
    if (p[i] != 0xFF) return false;
  return true;
}

}  // namespace

PackedDib* CropEnlargeDib(int x0, int y0, int w, int h, int factor, const PackedDib* source,
                          const uint8_t* bits) {
  if (source == nullptr) return nullptr;
  const int64_t W = static_cast<int64_t>(w) * factor, H = static_cast<int64_t>(h) * factor;
  if (W <= 0 || H <= 0) return nullptr;
  const int sw = source->biWidth, sh = std::abs(source->biHeight);
  const int visibleCols = std::min(sw - std::max(x0, 0), w), visibleRows = std::min(sh - std::max(y0, 0), h);
  if (visibleCols <= 0 || visibleRows <= 0) return nullptr;
  const int64_t n = visibleCols < w ? W * visibleCols / w : W;
  const int64_t m = visibleRows < h ? H * visibleRows / h : H;
  const int bpp = source->biBitCount;
  const uint32_t outStride = QyDibStride(static_cast<uint64_t>(W) * bpp);
  const uint32_t colours = source->biClrUsed;
  const uint64_t total = kDibHeaderSize + 4ull * colours + static_cast<uint64_t>(outStride) * (H + 2);
  if (total > (1ull << 30)) return nullptr;
  PackedDib* out = QyDibAlloc(static_cast<size_t>(total));
  if (out == nullptr) return nullptr;
  std::memcpy(out, source, kDibHeaderSize + 4ull * colours);
  out->biWidth = static_cast<int32_t>(W);
  out->biHeight = static_cast<int32_t>(H);
  out->biSizeImage = static_cast<uint32_t>(static_cast<uint64_t>(outStride) * H);
  uint8_t* outBits = QyDibBits(out);
  std::memset(outBits, 0xFF, static_cast<size_t>(outStride) * (H + 2));
  const uint8_t* srcBits = bits != nullptr ? bits : QyDibBits(source);
  const uint32_t srcStride = QyDibStride(static_cast<uint64_t>(sw) * bpp);
  const int bytesPerPixel = bpp >= 8 ? bpp / 8 : 0;
  // Index of an outside column for 1-bit images: the lighter entry.
  int outside1 = 1;
  if (bpp == 1 && colours >= 2) {
    const uint8_t* t = QyDibColorTable(const_cast<PackedDib*>(source));
    outside1 = (t[0] + t[1] + t[2]) > (t[4] + t[5] + t[6]) ? 0 : 1;
  }
  // Output rows are picture rows from the top; memory row = H - 1 - i.
  auto outRow = [&](int64_t i) { return outBits + static_cast<size_t>(H - 1 - i) * outStride; };
  for (int64_t i = 0; i < H; ++i) {
    const int sy = y0 + static_cast<int>(i / factor);
    if (sy < 0) continue;
    if (sy >= sh) break;
    const uint8_t* srow = srcBits + static_cast<size_t>(sh - 1 - sy) * srcStride;
    uint8_t* orow = outRow(i);
    if (bpp == 1 || bpp == 4) std::memset(orow, 0, outStride);
    for (int64_t j = 0; j < n; ++j) {
      const int sx = x0 + static_cast<int>(j / factor);
      if (sx < 0 || sx >= sw) {
        if (bpp == 1) SetPixel(orow, static_cast<int>(j), 1, outside1);
        if (bpp == 4) SetPixel(orow, static_cast<int>(j), 4, 15);
        continue;
      }
      if (bytesPerPixel > 0)
        std::memcpy(orow + j * bytesPerPixel, srow + static_cast<size_t>(sx) * bytesPerPixel, bytesPerPixel);
      else
        SetPixel(orow, static_cast<int>(j), bpp, PixelAt(srow, sx, bpp));
    }
  }
  if (bpp == 8 || bpp == 24) {
    const int bp = bpp / 8;
    for (int64_t i = 0; i < H; ++i) {
      uint8_t* row = outRow(i);
      int64_t first = -1, last = -1;
      for (int64_t j = 0; j < W; ++j)
        if (!IsBackground(row + j * bp, bp)) {
          if (first < 0) first = j;
          last = j;
        }
      if (first > 0) std::memcpy(row + (first - 1) * bp, row + first * bp, bp);
      if (last >= 0 && last + 1 < W) std::memcpy(row + (last + 1) * bp, row + last * bp, bp);
    }
    for (int64_t j = 0; j < n; ++j) {
      int64_t first = -1, last = -1;
      for (int64_t i = 0; i < m; ++i)
        if (!IsBackground(outRow(i) + j * bp, bp)) {
          if (first < 0) first = i;
          last = i;
        }
      if (first > 0) std::memcpy(outRow(first - 1) + j * bp, outRow(first) + j * bp, bp);
      if (last >= 0 && last + 1 < H) std::memcpy(outRow(last + 1) + j * bp, outRow(last) + j * bp, bp);
    }
  }
  return out;
}
