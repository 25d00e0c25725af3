// The colour of a device-context pixel as 0xRRGGBB, read through the
// stand-in's pixel access (0 outside the surface).
#pragma once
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

}  // namespace test_support
