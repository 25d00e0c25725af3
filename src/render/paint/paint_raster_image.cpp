// A raster image drawn into four map corners: the quadrilateral the corners
// make on the device is filled pixel by pixel from the image (nearest
// sample) in the colours of its look (plane colours, ink, grey, fade, key,
// the image's own alpha) and blended onto the paint's device context with
// the look's constant alpha, row by row as the rows are made.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/packed_dib.h"
#include "platform/plat_dc_pixels.h"
#include "platform/plat_gdi.h"
#include "crs/view_transform.h"
#include "render/paint/orv_paint.h"
#include "render/paint/raster_geometry.h"
#include "render/paint/raster_look.h"

namespace {

constexpr int kOpaque = 255;
constexpr int kMaxImageSide = 1000000;

}  // namespace

int OrvPaint::DrawRasterImage(const PackedDib* image, const _FPOINT corners[4], uint32_t keyColour, int transparent,
                              int opacityMode, int alpha, int flags) {
  const RasterLook look = RasterLookOf(keyColour, transparent, opacityMode, alpha);
  return DrawRasterImage(image, corners, look.fgColor, nullptr, look.keyMode, look.keyColor, look.type, look.alpha,
                         flags);
}

int OrvPaint::DrawRasterImage(const PackedDib* image, const _FPOINT corners[4], uint32_t fgColor,
                              const PlaneColorRecord* planes, int keyMode, uint32_t keyColor, int type, int alpha,
                              int flags) {
  if (image == nullptr || dc == nullptr) return 0;
  // Only an image of the 40-byte information header and of a sensible size.
  if (image->biSize != kDibHeaderSize || image->biWidth < 1 || image->biWidth > kMaxImageSide ||
      image->biHeight == 0 || std::abs(image->biHeight) > kMaxImageSide)
    return 0;
  // A colour the filter hides draws nothing; one it substitutes is the ink.
  RasterLook look;
  int drawn = 0;
  if (RasterLookFiltered(*this, fgColor, planes, keyMode, keyColor, type, alpha, &look)) {
    const RasterDrawSource source(image, look, (flags & kRasterCmyk) != 0);
    if (source.Image() != nullptr) drawn = DrawRasterImageRows(source.Image(), corners, source.Look(), flags);
  }
  if (flags & kRasterCornerFrame) DrawRasterCornerFrame(corners);
  return drawn;
}

int OrvPaint::DrawRasterImageRows(const PackedDib* image, const _FPOINT corners[4], const RasterLook& look,
                                  int flags) {
  // Rows spaced for the other kind of view are resampled first: equal
  // latitude steps into Web Mercator rows on a Web Mercator view, Web
  // Mercator rows into equal steps on any other.
  const bool webView = viewTransform->WebMercatorMode() != 0;
  const bool toWeb = (flags & kRasterLatitudeRows) != 0 && webView;
  const bool fromWeb = (flags & kRasterWebMercatorRows) != 0 && !webView;
  if (toWeb || fromWeb) {
    const double span = std::max(std::fabs(corners[0].y - corners[1].y), std::fabs(corners[3].y - corners[2].y));
    if (WebMercatorRowSteps(span) > 1) {
      PackedDib* rows = toWeb ? DibRowsToWebMercator(image, corners[0].y, corners[1].y)
                              : DibRowsFromWebMercator(image, corners[0].y, corners[1].y);
      if (rows != nullptr) {
        const int drawn = DrawRasterImageRows(rows, corners, look, 0);
        QyDibFree(rows);
        return drawn;
      }
    }
  }
  _FPOINT device[4];
  for (int i = 0; i < 4; ++i) MapToDevice(corners[i], device[i]);
  return DrawImageOnDevice(image, device, look);
}

void OrvPaint::DrawRasterCornerFrame(const _FPOINT corners[4]) {
  POINT points[5];
  for (int i = 0; i < 4; ++i) MapToDevicePoint(corners[i], points[i]);
  points[4] = points[0];
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 255));
  HGDIOBJ previous = SelectObject(dc, pen);
  ::Polyline(dc, points, 5);
  SelectObject(dc, previous);
  DeleteObject(pen);
}

int OrvPaint::DrawImageOnDevice(const PackedDib* image, const _FPOINT device[4], const RasterLook& look) {
  if (image == nullptr || dc == nullptr) return 0;
  const RasterPixelLook pixels(look, image->biBitCount);
  // Palette images are drawn from a 24-bit copy in the look's colours.
  PackedDib* converted = nullptr;
  if (image->biBitCount != 24 && image->biBitCount != 32) {
    converted = image->biBitCount <= 8 ? RasterPaletteImageInLook(image, look) : QyDibTo24Bit(image, 0);
    if (converted == nullptr) return 0;
    image = converted;
  }
  const int width = image->biWidth, height = std::abs(image->biHeight);
  bool finite = width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
  for (int i = 0; i < 4 && finite; ++i) finite = std::isfinite(device[i].x) && std::isfinite(device[i].y);
  // The corners run lower left, upper left, upper right, lower right: the
  // image's top-left pixel sits at the upper left, its rows run towards the
  // lower left and its columns towards the upper right.
  const _FPOINT& origin = device[1];
  const double ax = device[2].x - origin.x, ay = device[2].y - origin.y;
  const double bx = device[0].x - origin.x, by = device[0].y - origin.y;
  const double determinant = ax * by - ay * bx;
  if (!finite || std::fabs(determinant) < 1e-9) {
    QyDibFree(converted);
    return 0;
  }
  double left = device[0].x, right = device[0].x, top = device[0].y, bottom = device[0].y;
  for (int i = 1; i < 4; ++i) {
    const _FPOINT& d = device[i];
    left = std::min(left, d.x), right = std::max(right, d.x);
    top = std::min(top, d.y), bottom = std::max(bottom, d.y);
  }
  const int x0 = static_cast<int>(std::floor(std::max(left, clientRect.x1)));
  const int y0 = static_cast<int>(std::floor(std::max(top, clientRect.y1)));
  const int x1 = static_cast<int>(std::ceil(std::min(right, clientRect.x2)));
  const int y1 = static_cast<int>(std::ceil(std::min(bottom, clientRect.y2)));
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) {
    QyDibFree(converted);
    return 0;
  }
  // Each row of the block is worked out into one line of premultiplied
  // pixels and blended onto the device with the look's constant alpha as it
  // is made.
  PlatDcRowBlend blend(dc, x0, y0, w, h, pixels.Opacity());
  if (blend.Drawing()) {
    const int bytes = image->biBitCount / 8;
    const uint32_t stride = QyDibStride(static_cast<uint64_t>(width) * image->biBitCount);
    const uint8_t* source = QyDibBits(image);
    const bool plain = pixels.Plain(), alphaBytes = pixels.AlphaBytes();
    // The drawn pixel of a source pixel, premultiplied 0xAARRGGBB.
    // Opaque pixels in their own colours are their bytes under a full alpha.
    const bool opaque = plain && !alphaBytes;
    auto drawn = [&](const uint8_t* pixel) {
      if (opaque)
        return 0xFF000000u | static_cast<uint32_t>(pixel[2]) << 16 | static_cast<uint32_t>(pixel[1]) << 8 | pixel[0];
      uint8_t colour[3];
      int a = kOpaque;
      if (plain) {
        colour[0] = pixel[0], colour[1] = pixel[1], colour[2] = pixel[2];
        if (alphaBytes) a = pixel[3];
      } else {
        a = pixels.Apply(pixel, colour);
      }
      return static_cast<uint32_t>(colour[0] * a / kOpaque) | static_cast<uint32_t>(colour[1] * a / kOpaque) << 8 |
             static_cast<uint32_t>(colour[2] * a / kOpaque) << 16 | static_cast<uint32_t>(a) << 24;
    };
    auto rowStart = [&](int sy) {
      const int sourceRow = image->biHeight > 0 ? height - 1 - sy : sy;
      return source + static_cast<size_t>(sourceRow) * stride;
    };
    std::vector<uint32_t> line(static_cast<size_t>(w));
    // The column terms of the inverse mapping, the same for every row.
    std::vector<double> columnU(static_cast<size_t>(w)), columnV(static_cast<size_t>(w));
    for (int column = 0; column < w; ++column) {
      const double px = x0 + column + 0.5 - origin.x;
      columnU[static_cast<size_t>(column)] = px * by;
      columnV[static_cast<size_t>(column)] = ay * px;
    }
    if (ay == 0 && bx == 0) {
      // An upright image: the column term alone places u and the row term
      // alone v, so the source column of every target column is found once,
      // and a row that takes the same source row as the one before it is
      // that row again.
      std::vector<int> columnOffset(static_cast<size_t>(w));  // bytes into a source row; -1 outside
      for (int column = 0; column < w; ++column) {
        const double u = columnU[static_cast<size_t>(column)] / determinant;
        columnOffset[static_cast<size_t>(column)] =
            u >= 0 && u < 1 ? std::min(static_cast<int>(u * width), width - 1) * bytes : -1;
      }
      int lineRow = -2;  // the source row `line` holds; -1 a clear line
      for (int row = 0; row < h; ++row) {
        if (!blend.RowDrawn(row)) continue;
        const double py = y0 + row + 0.5 - origin.y;
        const double v = ax * py / determinant;
        const int sy = v >= 0 && v < 1 ? std::min(static_cast<int>(v * height), height - 1) : -1;
        if (sy != lineRow) {
          lineRow = sy;
          if (sy < 0) {
            std::fill(line.begin(), line.end(), 0u);
          } else {
            const uint8_t* from = rowStart(sy);
            int previous = -1;
            for (int column = 0; column < w; ++column) {
              const int offset = columnOffset[static_cast<size_t>(column)];
              if (offset < 0)
                line[static_cast<size_t>(column)] = 0;
              else if (offset == previous)
                line[static_cast<size_t>(column)] = line[static_cast<size_t>(column) - 1];
              else
                line[static_cast<size_t>(column)] = drawn(from + offset);
              previous = offset;
            }
          }
        }
        blend.Blend(row, line.data());
      }
    } else {
      for (int row = 0; row < h; ++row) {
        if (!blend.RowDrawn(row)) continue;
        const double py = y0 + row + 0.5 - origin.y;
        const double rowU = py * bx, rowV = ax * py;
        for (int column = 0; column < w; ++column) {
          const double u = (columnU[static_cast<size_t>(column)] - rowU) / determinant;
          const double v = (rowV - columnV[static_cast<size_t>(column)]) / determinant;
          if (!(u >= 0 && u < 1 && v >= 0 && v < 1)) {
            line[static_cast<size_t>(column)] = 0;
            continue;
          }
          const int sx = std::min(static_cast<int>(u * width), width - 1);
          const int sy = std::min(static_cast<int>(v * height), height - 1);
          line[static_cast<size_t>(column)] = drawn(rowStart(sy) + static_cast<size_t>(sx) * bytes);
        }
        blend.Blend(row, line.data());
      }
    }
  }
  QyDibFree(converted);
  return 1;
}
