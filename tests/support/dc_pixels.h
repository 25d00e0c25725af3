// The colour of a device-context pixel as 0xRRGGBB, read through the
// stand-in's pixel access (0 outside the surface).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/plat_gdi.h"

namespace test_support {

inline std::uint32_t PixelAt(HDC dc, int x, int y) {
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  if (!PlatDcReadPixels(dc, &px, &w, &h) || x < 0 || y < 0 || x >= w || y >= h) return 0;
  return px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFFu;
}

// The box of the pixels that are not white, as (left, top, right, bottom).
inline RECT DarkBox(HDC dc) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &px, &w, &h);
  RECT r{w, h, -1, -1};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) != 0xFFFFFF) {
        r.left = std::min<int32_t>(r.left, x), r.top = std::min<int32_t>(r.top, y);
        r.right = std::max<int32_t>(r.right, x), r.bottom = std::max<int32_t>(r.bottom, y);
      }
  return r;
}

}  // namespace test_support
