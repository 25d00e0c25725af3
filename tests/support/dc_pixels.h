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

// Every pixel of the device context's picture as 0xRRGGBB, top row first.
inline std::vector<std::uint32_t> PixelsOf(HDC dc) {
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &px, &w, &h);
  for (std::uint32_t& p : px) p &= 0xFFFFFFu;
  return px;
}

// The box of the pixels whose 0xRRGGBB colour passes the test, as (left,
// top, right, bottom); left above right when there are none.
template <typename Test>
RECT BoxWhere(HDC dc, Test test) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &px, &w, &h);
  RECT r{w, h, -1, -1};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (test(px[static_cast<size_t>(y) * w + x] & 0xFFFFFF)) {
        r.left = std::min<int32_t>(r.left, x), r.top = std::min<int32_t>(r.top, y);
        r.right = std::max<int32_t>(r.right, x), r.bottom = std::max<int32_t>(r.bottom, y);
      }
  return r;
}

// The box of the pixels that are not white, as (left, top, right, bottom).
inline RECT DarkBox(HDC dc) {
  return BoxWhere(dc, [](uint32_t colour) { return colour != 0xFFFFFF; });
}

// The box of the pixels of one colour (0xRRGGBB).
inline RECT ColourBox(HDC dc, uint32_t wanted) {
  return BoxWhere(dc, [wanted](uint32_t colour) { return colour == wanted; });
}

}  // namespace test_support
