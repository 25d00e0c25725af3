#include "mapview/gui/sketch_symbol_image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/plat_gdi.h"
#include "render/symbology/point_patterns.h"

namespace {

constexpr int kScreenDpi = 96;

// The pattern drawn on a side x side surface filled with the ground (a
// stock brush's raster operation), its pixels as 0xAARRGGBB; empty when the
// surface cannot be made.
std::vector<std::uint32_t> DrawOnGround(const PntPat* pattern, int side, double scale, DWORD ground) {
  std::vector<std::uint32_t> argb;
  HDC dc = PlatCreateSurfaceDC(side, side, kScreenDpi);
  if (dc == nullptr) return argb;
  PatBlt(dc, 0, 0, side, side, ground);
  if (pattern != nullptr) DrawPntPatPlain(dc, pattern, side / 2, side / 2, scale, kScreenDpi, 0, 1.0);
  int w = 0, h = 0;
  if (!PlatDcReadPixels(dc, &argb, &w, &h) || w != side || h != side) argb.clear();
  DeleteDC(dc);
  return argb;
}

}  // namespace

QImage SketchSymbolImage(const PntPat* pattern, int side, double scale) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  const std::vector<std::uint32_t> argb = DrawOnGround(pattern, side, scale, WHITENESS);
  if (!argb.empty())
    for (int y = 0; y < side; ++y)
      std::memcpy(image.scanLine(y), argb.data() + static_cast<size_t>(y) * side, static_cast<size_t>(side) * 4);
  return image;
}

QImage PointPatternOverlayImage(const PntPat* pattern, int side, double scale) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  // Drawn once on white and once on black: where both agree the symbol
  // covers the ground, where they differ by the whole range it lets it
  // through, and in between it covers it in part.
  const std::vector<std::uint32_t> onWhite = DrawOnGround(pattern, side, scale, WHITENESS);
  const std::vector<std::uint32_t> onBlack = DrawOnGround(pattern, side, scale, BLACKNESS);
  if (onWhite.empty() || onBlack.size() != onWhite.size()) return image;
  for (int y = 0; y < side; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < side; ++x) {
      const size_t i = static_cast<size_t>(y) * side + x;
      const QRgb w = onWhite[i], b = onBlack[i];
      const int through = std::clamp(((qRed(w) - qRed(b)) + (qGreen(w) - qGreen(b)) + (qBlue(w) - qBlue(b))) / 3, 0, 255);
      const int alpha = 255 - through;
      if (alpha == 0) continue;
      // Premultiplied over black the colour is the black-ground pixel.
      row[x] = qRgba(std::min(255, qRed(b) * 255 / alpha), std::min(255, qGreen(b) * 255 / alpha),
                     std::min(255, qBlue(b) * 255 / alpha), alpha);
    }
  }
  return image;
}
