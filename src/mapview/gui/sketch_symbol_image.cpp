#include "mapview/gui/sketch_symbol_image.h"

#include <cstring>
#include <vector>

#include "platform/plat_gdi.h"
#include "render/symbology/point_patterns.h"

namespace {
constexpr int kScreenDpi = 96;
}

QImage SketchSymbolImage(const PntPat* pattern, int side, double scale) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  HDC dc = PlatCreateSurfaceDC(side, side, kScreenDpi);
  if (dc == nullptr) return image;
  PatBlt(dc, 0, 0, side, side, WHITENESS);
  if (pattern != nullptr) DrawPntPatPlain(dc, pattern, side / 2, side / 2, scale, kScreenDpi, 0, 1.0);
  std::vector<std::uint32_t> argb;
  int w = 0, h = 0;
  if (PlatDcReadPixels(dc, &argb, &w, &h) && w == side && h == side)
    for (int y = 0; y < h; ++y)
      std::memcpy(image.scanLine(y), argb.data() + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 4);
  DeleteDC(dc);
  return image;
}
