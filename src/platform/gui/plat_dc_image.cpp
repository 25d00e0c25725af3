#include "platform/gui/plat_dc_image.h"

#include <cstdint>
#include <cstring>
#include <vector>

QImage PlatDcImage(HDC dc) {
  std::vector<std::uint32_t> argb;
  int w = 0, h = 0;
  if (dc == nullptr || !PlatDcReadPixels(dc, &argb, &w, &h) || w <= 0 || h <= 0) return {};
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    std::memcpy(image.scanLine(y), argb.data() + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 4);
  return image;
}
