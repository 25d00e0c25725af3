// Histogram equalisation and level stretching of PackedDibs.
#include "graphics/packed_dib_levels.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

using LevelMap = std::array<uint8_t, 256>;

// Calls visit(channel, byte&) for every sample of an 8- or 24-bit picture.
template <class Visit>
bool ForEachSample(PackedDib* dib, Visit visit) {
  if (!dib || (dib->biBitCount != 8 && dib->biBitCount != 24)) return false;
  const int channels = dib->biBitCount / 8, width = dib->biWidth, height = std::abs(dib->biHeight);
  const uint32_t stride = QyDibHeaderStride(*dib);
  uint8_t* rows = QyDibBits(dib);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = rows + static_cast<size_t>(stride) * y;
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) visit(c, row[static_cast<size_t>(x) * channels + c]);
  }
  return true;
}

bool Remap(PackedDib* dib, const std::array<LevelMap, 3>& maps) {
  return ForEachSample(dib, [&maps](int c, uint8_t& v) { v = maps[c][v]; });
}

}  // namespace

int QyDibEqualize(PackedDib* dib) {
  std::array<std::array<uint64_t, 256>, 3> counts{};
  if (!ForEachSample(dib, [&counts](int c, uint8_t& v) { ++counts[c][v]; })) return 0;
  const uint64_t step = static_cast<uint64_t>(dib->biWidth) * std::abs(dib->biHeight) / 256 + 1;
  std::array<LevelMap, 3> maps{};
  for (int c = 0; c < 3; ++c) {
    uint64_t sum = 0;
    for (int v = 0; v < 256; ++v) {
      sum += counts[c][v];
      maps[c][v] = static_cast<uint8_t>(std::min<uint64_t>(sum / step, 255));
    }
  }
  Remap(dib, maps);
  return 1;
}

int QyDibAutoLevel(PackedDib* dib) {
  std::array<int, 3> lo{255, 255, 255}, hi{0, 0, 0};
  if (!ForEachSample(dib, [&](int c, uint8_t& v) { lo[c] = std::min<int>(lo[c], v), hi[c] = std::max<int>(hi[c], v); }))
    return 0;
  std::array<LevelMap, 3> maps{};
  for (int c = 0; c < 3; ++c)
    for (int v = 0; v < 256; ++v)
      maps[c][v] = hi[c] > lo[c] ? static_cast<uint8_t>(std::clamp((v - lo[c]) * 255 / (hi[c] - lo[c]), 0, 255))
                                 : static_cast<uint8_t>(v);
  Remap(dib, maps);
  return 1;
}
