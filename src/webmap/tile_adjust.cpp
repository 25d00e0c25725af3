// The background's tile adjustments: grey, brightening by a gamma curve and
// fading towards white, applied to a copy of the tile.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/orv_image.h"
#include "webmap/orv_cjbk.h"
#include "webmap/tile_adjust.h"

int FadeChannel(int value, int percent) {
  return std::clamp(((100 - percent) * value + percent * 255) / 100, 0, 255);
}

namespace {

int Grey(int blue, int green, int red) { return (11 * blue + 59 * green + 30 * red) / 100; }

template <typename F>
void ForEachPixel(PackedDib* dib, F&& f) {
  const int w = dib->biWidth, h = std::abs(dib->biHeight), bytes = dib->biBitCount / 8;
  const uint32_t stride = QyDibStride(static_cast<uint64_t>(w) * dib->biBitCount);
  uint8_t* bits = QyDibBits(dib);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f(bits + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * bytes);
}

template <typename F>
void ForEachColour(PackedDib* dib, F&& f) {
  uint8_t* table = QyDibColorTable(dib);
  for (uint32_t i = 0; i < dib->biClrUsed; ++i) f(table + 4 * i);
}

}  // namespace

PackedDib* OrvCJBK::AdjustTileImage(PackedDib* image, int* flags) const {
  if (image == nullptr || (Mono == 0 && GammaLevel == 0 && Alpha == 0)) return image;
  const size_t size = static_cast<size_t>(DibTotalSize(image));
  PackedDib* copy = QyDibAlloc(size);
  if (copy == nullptr) return image;
  std::memcpy(copy, image, size);
  const int bits = copy->biBitCount;
  if (Mono & 1) {
    auto raised = [](uint8_t* p) {
      const uint8_t g = static_cast<uint8_t>(std::min(Grey(p[0], p[1], p[2]) + 30, 255));
      p[0] = p[1] = p[2] = g;
    };
    if (bits <= 8) {
      ForEachColour(copy, raised);
      *flags |= kAdjustedGrey;
    } else if (bits == 24) {
      ForEachPixel(copy, raised);
      *flags |= kAdjustedGrey;
    } else if (bits == 32) {
      ForEachPixel(copy, [](uint8_t* p) { p[0] = p[1] = p[2] = static_cast<uint8_t>(Grey(p[0], p[1], p[2])); });
      *flags |= kAdjustedGrey;
    }
  }
  if (GammaLevel > 0) {
    const double e = std::clamp((100 - GammaLevel) / 100.0, 0.0, 2000.0);
    uint8_t table[256];
    table[0] = 0;
    for (int i = 1; i < 256; ++i) table[i] = static_cast<uint8_t>(std::pow(i / 255.0, e) * 255);
    auto apply = [&](uint8_t* p) {
      p[0] = table[p[0]];
      p[1] = table[p[1]];
      p[2] = table[p[2]];
    };
    if (bits <= 8)
      ForEachColour(copy, apply);
    else if (bits == 24 || bits == 32)
      ForEachPixel(copy, apply);
    *flags |= kAdjustedBrighten;
  }
  if (Alpha > 0) {
    auto fade = [&](uint8_t* p) {
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(FadeChannel(p[c], Alpha));
    };
    if (bits == 8)
      ForEachColour(copy, fade);
    else if (bits == 24 || bits == 32)
      ForEachPixel(copy, fade);
    else
      return copy;
    *flags |= kAdjustedFade;
  }
  return copy;
}
