// GDI+ pens and brushes from symbology styles, and the small factories
// around them (see qy_gdi_styles.h).
#include "graphics/qy_gdi_styles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/qy_color.h"
#include "graphics/packed_dib_scale.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"

namespace {

// Rounds to the nearest integer, halves away from zero.
int RoundAway(double v) { return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

std::vector<GpPointI> ToGp(const POINT* points, int count) {
  std::vector<GpPointI> out(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) out[i] = {points[i].x, points[i].y};
  return out;
}

// A DIB whose header has another size is treated as no image, just like a null pointer.
bool HasImage(const PackedDib* dib) { return dib != nullptr && dib->biSize == kDibHeaderSize; }

// The ordered-dither thresholds: four times the 8 x 8 index matrix, the first
// entry 1 so that a channel of 0 never lights.
constexpr int kDitherIndex[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};


}  // namespace

// ---- Pens ----------------------------------------------------------------------

double QyGdiPenPixels(float widthMm, double dpi) {
  // Written as a negated test so that a NaN width, like 0 or a negative one, gives one pixel.
  if (!(widthMm > 0)) return 1.0;
  // At 96 dpi, 1 mm gives 1 / 25.4 * 96 + 0.1, about 3.88 pixels, while 0.2 mm gives about 0.86
  // and is raised to 1.
  return std::max(1.0, widthMm / 25.4 * dpi + 0.1);
}

GpPen* QyGdiCreatePen(ARGB color, float width, std::uint32_t penStyle) {
  GpPen* pen = nullptr;
  GdipCreatePen1(color, std::max(width, 1.0f), UnitWorld, &pen);
  if (pen != nullptr) QyGdiApplyPenStyle(pen, penStyle);
  return pen;
}

GpPen* QyGdiCreatePenFromBrush(GpBrush* brush, float width, std::uint32_t penStyle) {
  GpPen* pen = nullptr;
  GdipCreatePen2(brush, std::max(width, 1.0f), UnitWorld, &pen);
  if (pen != nullptr) QyGdiApplyPenStyle(pen, penStyle);
  return pen;
}

// Dash kind, caps and joins sit in separate bit fields of penStyle. A value of 0 in all three
// gives a solid pen with round ends and round corners. The answer is 1 in every case, a null pen
// included.
int QyGdiApplyPenStyle(GpPen* pen, std::uint32_t penStyle) {
  if (pen == nullptr) return 1;
  switch (penStyle & kQyPenDashMask) {
    case 0: GdipSetPenDashStyle(pen, DashStyleSolid); break;
    case 1: GdipSetPenDashStyle(pen, DashStyleDash); break;
    case 2: GdipSetPenDashStyle(pen, DashStyleDot); break;
    case 3: GdipSetPenDashStyle(pen, DashStyleDashDot); break;
    case 4: GdipSetPenDashStyle(pen, DashStyleDashDotDot); break;
    case 5:
      // A null pen keeps its shape and draws in a fully transparent colour.
      GdipSetPenColor(pen, 0);
      return 1;
    // Selects only the kind; the lengths come from a later QyGdiSetPenDashes call.
    case 7: GdipSetPenDashStyle(pen, DashStyleCustom); break;
    default: GdipSetPenDashStyle(pen, DashStyleSolid); break;
  }
  int start = -1, dash = -1;
  switch (penStyle & kQyPenCapMask) {
    case 0x000: start = LineCapRound; dash = DashCapRound; break;
    case 0x100: start = LineCapSquare; dash = DashCapFlat; break;
    case 0x200: start = LineCapFlat; dash = DashCapFlat; break;
    case 0x300: start = LineCapTriangle; dash = DashCapTriangle; break;
    default: break;
  }
  if (start >= 0) {
    GdipSetPenStartCap(pen, start);
    GdipSetPenEndCap(pen, start);
    GdipSetPenDashCap(pen, dash);
  }
  switch (penStyle & kQyPenJoinMask) {
    case 0x0000: GdipSetPenLineJoin(pen, LineJoinRound); break;
    case 0x1000: GdipSetPenLineJoin(pen, LineJoinBevel); break;
    case 0x2000: GdipSetPenLineJoin(pen, LineJoinMiter); break;
    case 0x3000: GdipSetPenLineJoin(pen, LineJoinMiterClipped); break;
    default: break;
  }
  return 1;
}

// GDI+ takes the lengths in multiples of the pen width: 4 on a pen 3 wide draws 12.
int QyGdiSetPenDashes(GpPen* pen, const float* lengths, int count) {
  return GdipSetPenDashArray(pen, lengths, count) == Ok ? 1 : 0;
}

void QyGdiDeletePen(GpPen* pen) {
  if (pen != nullptr) GdipDeletePen(pen);
}

int QyGdiHatchStyleOf(int pattern) {
  switch (pattern) {
    case 2: return HatchStyleBackwardDiagonal;
    case 3: return HatchStyleCross;
    case 4: return HatchStyleDiagonalCross;
    case 5: return HatchStyleForwardDiagonal;
    case 6: return HatchStyleHorizontal;
    case 7: return HatchStyleVertical;
    // Numbers 10 to 62 map straight onto the GDI+ styles 0 to 52, so 12 gives 2; -1 means no
    // hatch.
    default: return pattern >= 10 && pattern <= 62 ? pattern - 10 : -1;
  }
}

// Turns dash lengths in millimetres into multiples of the pen width, the unit GDI+ expects. At 100
// dpi a length of 2.54 on a pen 2 wide gives 2.54 / 25.4 * 100 / 2 = 5, which draws 10 pixels. The
// answer is the count of usable entries, 0 unless the dash kind is custom.
int QyGdiLineStyleDashes(const QyGdiLineStyle& style, double dpi, double penWidth, float out[12]) {
  if (style.DashCount == 0 || (style.PenStyle & kQyPenDashMask) != 7) return 0;
  // With flag 1 the stored lengths are multiples of the line width, so a length of 3 on a 0.5 mm
  // line counts as 1.5 mm.
  const double m = (style.Flags & 1) != 0 && style.Width > 0 ? style.Width : 1.0;
  int n;
  for (int i = 0; i < style.DashCount && i < 12; ++i)
    out[i] = static_cast<float>(style.Dashes[i] / 25.4 * m * dpi / penWidth);
  const int given = std::min<int>(style.DashCount, 12);
  // Walks over dash and gap pairs and stops at the first pair where neither is positive. With 5
  // entries the fifth has no partner and is dropped, giving 4.
  for (n = 0; n + 1 < given; n += 2)
    if (out[n] <= 0 && out[n + 1] <= 0) break;
  return n & ~1;
}

// A style that stays cosmetic becomes a plain coloured pen; only geometric styles get pattern
// brushes and their own dash lengths. The caller deletes the pen with QyGdiDeletePen.
GpPen* QyGdiCreatePenFromLineStyle(const QyGdiLineStyle& style, double dpi, int useAlpha) {
  if (dpi <= 0) dpi = 96;
  const double w = QyGdiPenPixels(style.Width, dpi);
  std::uint32_t penStyle = style.PenStyle;
  if (w > 1 && (penStyle & kQyPenGeometric) == 0) {
    // A wide cosmetic line keeps its dashes with round ends and corners.
    penStyle &= kQyPenDashMask;
    const std::uint32_t kind = penStyle & kQyPenDashMask;
    if (kind != 0 && kind != 5) penStyle |= kQyPenGeometric;
  }
  const ARGB color = QyColorToArgb(style.Color, useAlpha ? style.Alpha : 255);
  const float width = static_cast<float>(w);
  if ((penStyle & kQyPenGeometric) == 0) return QyGdiCreatePen(color, width, penStyle);

  GpBrush* brush = nullptr;
  if (style.PatternKind == 1 && HasImage(style.PatternImage)) {
    brush = QyGdiTextureBrushFromDib(style.PatternImage, 0, 0, 1.0);
  } else if (style.PatternKind >= 2 && style.PatternKind <= 7) {
    brush = QyGdiCreateHatchBrush(QyGdiHatchStyleOf(style.PatternKind), QyColorRefToArgb(style.Color), 0);
  }
  float dashes[12];
  const int count = QyGdiLineStyleDashes(style, dpi, w, dashes);
  GpPen* pen = nullptr;
  if (brush != nullptr) {
    pen = QyGdiCreatePenFromBrush(brush, width, penStyle);
    // The pen does not depend on the brush once it is made, so the brush can go at once.
    QyGdiDeleteBrush(brush);
  } else {
    // Also reached when a pattern brush could not be made, so the line still appears in its
    // colour.
    pen = QyGdiCreatePen(color, width, penStyle);
  }
  if (pen != nullptr && count > 0) QyGdiSetPenDashes(pen, dashes, count);
  return pen;
}

// ---- Brushes ---------------------------------------------------------------------

GpBrush* QyGdiCreateSolidBrush(ARGB color) {
  GpBrush* brush = nullptr;
  GdipCreateSolidFill(color, &brush);
  return brush;
}

GpBrush* QyGdiCreateHatchBrush(int hatchStyle, ARGB fore, ARGB back) {
  GpBrush* brush = nullptr;
  GdipCreateHatchBrush(hatchStyle, fore, back, &brush);
  return brush;
}

GpBrush* QyGdiCreateLinearGradientBrush(int x, int y, int width, int height, ARGB first, ARGB second,
                                        float angle, int angleScalable, int gamma) {
  const GpRect rect{x, y, width, height};
  GpBrush* brush = nullptr;
  GdipCreateLineBrushFromRectWithAngleI(&rect, first, second, angle, angleScalable, WrapModeTile, &brush);
  if (brush != nullptr) GdipSetLineGammaCorrection(brush, gamma);
  return brush;
}

int QyGdiLinearGradientSetBlend(GpBrush* brush, const ARGB* colors, const float* positions, int count) {
  return GdipSetLinePresetBlend(brush, colors, positions, count) == Ok ? 1 : 0;
}

namespace {
void FinishPathGradient(GpBrush* brush, ARGB centreColor, ARGB surroundColor, const POINT* centre,
                        int gamma) {
  if (brush == nullptr) return;
  GdipSetPathGradientCenterColor(brush, centreColor);
  // GDI+ reads the number of colours through this pointer and writes back how many it used, so it
  // needs a variable. One colour serves the whole outline.
  int one = 1;
  GdipSetPathGradientSurroundColorsWithCount(brush, &surroundColor, &one);
  if (centre != nullptr) {
    const GpPointI c{centre->x, centre->y};
    GdipSetPathGradientCenterPointI(brush, &c);
  }
  GdipSetPathGradientGammaCorrection(brush, gamma);
}
}  // namespace

GpBrush* QyGdiCreateEllipseGradientBrush(int x, int y, int width, int height, ARGB centreColor,
                                         ARGB surroundColor, const POINT* centre, int gamma) {
  GpPath* path = QyGdiCreatePath(FillModeAlternate);
  if (path == nullptr) return nullptr;
  GdipAddPathEllipseI(path, x, y, width, height);
  GpBrush* brush = nullptr;
  GdipCreatePathGradientFromPath(path, &brush);
  // The brush holds its own copy of the outline, so the path can go now.
  QyGdiDeletePath(path);
  FinishPathGradient(brush, centreColor, surroundColor, centre, gamma);
  return brush;
}

GpBrush* QyGdiCreateOutlineGradientBrush(const POINT* points, int count, ARGB centreColor,
                                         ARGB surroundColor, const POINT* centre, int gamma) {
  if (points == nullptr || count < 2) return nullptr;
  const std::vector<GpPointI> gp = ToGp(points, count);
  GpBrush* brush = nullptr;
  GdipCreatePathGradientI(gp.data(), count, WrapModeClamp, &brush);
  FinishPathGradient(brush, centreColor, surroundColor, centre, gamma);
  return brush;
}

// Makes a tiled brush from a DIB, optionally resized, with one colour keyed out or a new alpha.
// The given DIB stays with the caller. A seeThrough whose alpha byte is 0 switches keying off, and
// alpha values 0 and 255 both leave the pixels' own alpha alone.
GpBrush* QyGdiTextureBrushFromDib(const PackedDib* dib, ARGB seeThrough, std::uint8_t alpha, double scale) {
  PackedDib* resampled = nullptr;
  // Scales close to 1 skip the resampling: 1.05 keeps the tile as it is, while 1.5 turns 8 x 8
  // into 12 x 12. If resampling fails, the original size is used.
  if (dib != nullptr && scale > 0 && std::fabs(scale - 1.0) > 0.1) {
    resampled = QyDibScaledSubImageTopDown(RoundAway(dib->biWidth * scale),
                                           RoundAway(std::abs(dib->biHeight) * scale), 0, 0,
                                           dib->biWidth, std::abs(dib->biHeight), dib);
    if (resampled != nullptr) dib = resampled;
  }
  if (!HasImage(dib)) {
    QyDibFree(resampled);
    return nullptr;
  }
  GpBitmap* bitmap = nullptr;
  GdipCreateBitmapFromGdiDib(reinterpret_cast<const BITMAPINFO*>(dib),
                             const_cast<std::uint8_t*>(QyDibBits(dib)), &bitmap);
  GpBitmap* clone = nullptr;
  if (bitmap != nullptr && ((seeThrough & 0xFF000000u) != 0 || (alpha >= 1 && alpha <= 254))) {
    unsigned w = 0, h = 0;
    GdipGetImageWidth(bitmap, &w);
    GdipGetImageHeight(bitmap, &h);
    if (GdipCloneBitmapAreaI(0, 0, int(w), int(h), PixelFormat32bppARGB, bitmap, &clone) == Ok) {
      for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
          ARGB c = 0;
          GdipBitmapGetPixel(clone, int(x), int(y), &c);
          // The comparison includes the alpha byte, so opaque pixels match only a key with alpha
          // 255. It must come first, or matching pixels would get the new alpha instead of
          // vanishing.
          if ((seeThrough & 0xFF000000u) != 0 && c == seeThrough) {
            GdipBitmapSetPixel(clone, int(x), int(y), 0);
          } else if (alpha >= 1 && alpha <= 254) {
            // Replaces the alpha rather than multiplying it: 0xFF102030 with alpha 128 becomes
            // 0x80102030.
            GdipBitmapSetPixel(clone, int(x), int(y), (c & 0xFFFFFFu) | (ARGB(alpha) << 24));
          }
        }
    }
  }
  GpBrush* brush = nullptr;
  if (clone != nullptr) GdipCreateTexture(clone, WrapModeTile, &brush);
  else if (bitmap != nullptr) GdipCreateTexture(bitmap, WrapModeTile, &brush);
  if (clone != nullptr) GdipDisposeImage(clone);
  if (bitmap != nullptr) GdipDisposeImage(bitmap);
  QyDibFree(resampled);
  return brush;
}

// Row 0, column 1 gives 4 * 32 = 128, so a channel of 128 lights there and 127 does not.
int QyDitherThreshold(int row, int column) {
  return row == 0 && column == 0 ? 1 : 4 * kDitherIndex[row & 7][column & 7];
}

// Approximates a colour with an 8 x 8 tile whose channels are each 0 or 255. A channel of 128
// lights the 33 entries with index 0 to 32, about half of the 64 pixels. The caller frees the tile
// with QyDibFree.
PackedDib* QyGdiDitherTile(std::uint32_t color) {
  constexpr std::uint32_t kStride = 24;  // 8 pixels x 3 bytes
  PackedDib* dib = QyDibAlloc(kDibHeaderSize + kStride * 8);
  if (dib == nullptr) return nullptr;
  std::memset(dib, 0, kDibHeaderSize);
  dib->biSize = kDibHeaderSize;
  dib->biWidth = 8;
  dib->biHeight = 8;
  dib->biPlanes = 1;
  dib->biBitCount = 24;
  dib->biSizeImage = kStride * 8;
  std::uint8_t* bits = QyDibBits(dib);
  const int channel[3] = {QyColorBlue(color), QyColorGreen(color), QyColorRed(color)};
  for (int j = 0; j < 8; ++j)
    for (int k = 0; k < 8; ++k) {
      const int t = QyDitherThreshold(j, k);
      for (int ch = 0; ch < 3; ++ch) bits[j * kStride + k * 3 + ch] = channel[ch] >= t ? 255 : 0;
    }
  return dib;
}

// The caller frees the result with QyDibFree. The bitmap must not be selected into a device
// context at the time, as GetDIBits requires.
PackedDib* QyGdiBitmapToDib(HBITMAP bitmap) {
  if (bitmap == nullptr) return nullptr;
  BITMAP info{};
  if (GetObjectW(bitmap, sizeof(info), &info) == 0) return nullptr;
  int depth = info.bmBitsPixel * info.bmPlanes;
  if (depth <= 0) depth = 24;
  // Depths up to 8 need a colour table, 16 entries for 4 bits and 256 for 8; deeper pixels hold
  // their colours themselves.
  const std::uint32_t colors = depth <= 8 ? 1u << depth : 0u;
  const std::uint32_t stride = QyDibStride(std::uint64_t(info.bmWidth) * depth);
  const std::size_t size = kDibHeaderSize + 4 * colors + std::size_t(stride) * info.bmHeight;
  PackedDib* dib = QyDibAlloc(size);
  if (dib == nullptr) return nullptr;
  std::memset(dib, 0, size);
  dib->biSize = kDibHeaderSize;
  dib->biWidth = info.bmWidth;
  dib->biHeight = info.bmHeight;
  dib->biPlanes = 1;
  dib->biBitCount = static_cast<std::uint16_t>(depth);
  dib->biSizeImage = stride * info.bmHeight;
  dib->biClrUsed = colors;
  HDC dc = CreateCompatibleDC(nullptr);
  const int rows = GetDIBits(dc, bitmap, 0, info.bmHeight, QyDibBits(dib),
                             reinterpret_cast<BITMAPINFO*>(dib), DIB_RGB_COLORS);
  DeleteDC(dc);
  if (rows == 0) {
    QyDibFree(dib);
    return nullptr;
  }
  return dib;
}

namespace {

// A hatch drawn into a 32 x 32 tile and enlarged c times, so that its lines
// grow with the output resolution; takes over the opaque brush.
GpBrush* HatchTileBrush(const QyGdiFillStyle& style, int c, GpBrush* opaque) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen context, because a fresh memory context holds a monochrome bitmap and
  // would yield a monochrome tile.
  HBITMAP tile = CreateCompatibleBitmap(screen, 32, 32);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, tile);
  PatBlt(dc, 0, 0, 32, 32, WHITENESS);
  QyGdiDeleteBrush(opaque);
  // The tile is drawn opaque and the style's alpha is put on at the end by the texture brush;
  // applying it here too would blend the colours with the white ground.
  QyGdiFillStyle solid = style;
  solid.Alpha = 255;
  solid.Alpha2 = 255;
  // Scale 0 makes the nested call return the plain hatch brush instead of coming back here.
  opaque = QyGdiCreateBrushFromFillStyle(solid, nullptr, nullptr, 0, nullptr, 0);
  if (QyGdiGraphics* g = QyGdiLib::Instance()->CreateGraphics(dc)) {
    g->SetSmoothingMode(SmoothingModeNone);
    g->SetCompositingQuality(CompositingQualityAssumeLinear);
    g->FillRectangle(opaque, 0, 0, 32, 32);
    delete g;
  }
  // Takes the tile out of the context so that GetDIBits can read it and DeleteObject can free it.
  SelectObject(dc, old);
  DeleteDC(dc);
  PackedDib* read = QyGdiBitmapToDib(tile);
  DeleteObject(tile);
  PackedDib* big = read == nullptr ? nullptr : QyDibScaledSubImageTopDown(32 * c, 32 * c, 0, 0, 32, 32, read);
  QyDibFree(read);
  // Without an enlarged tile the unscaled opaque brush is the fallback, and the caller owns it.
  if (big == nullptr) return opaque;
  // In mode 1 the tile's white ground is keyed out, so that the lines remain without it.
  GpBrush* texture = QyGdiTextureBrushFromDib(big, style.Mode == 1 ? 0xFFFFFFFFu : 0u, style.Alpha, 1.0);
  QyDibFree(big);
  QyGdiDeleteBrush(opaque);
  return texture;
}

// The bounding box of the points (count at least 1).
void Bounds(const POINT* points, int count, int* x0, int* y0, int* x1, int* y1) {
  *x0 = *x1 = points[0].x;
  *y0 = *y1 = points[0].y;
  for (int i = 1; i < count; ++i) {
    *x0 = std::min(*x0, points[i].x);
    *x1 = std::max(*x1, points[i].x);
    *y0 = std::min(*y0, points[i].y);
    *y1 = std::max(*y1, points[i].y);
  }
}

// The part of an outline before the first repeat of its first point.
int OpenOutlineCount(const POINT* points, int count) {
  // Starts at 1 so that the first point does not match itself. A closed square of 5 points gives
  // 4; points after the first repeat are left out.
  for (int i = 1; i < count; ++i)
    if (points[i].x == points[0].x && points[i].y == points[0].y) return i;
  return count;
}

}  // namespace

// Tries the image pattern, then a hatch, then a gradient over the points, then a dithered tile for
// mode 1, and ends with a solid brush in the main colour. A hatch or gradient that GDI+ refuses
// falls through to the next choice, while the image pattern returns whatever it gets, null
// included. The caller deletes the brush.
GpBrush* QyGdiCreateBrushFromFillStyle(const QyGdiFillStyle& style, const void*, const POINT* points,
                                       int count, const POINT* centre, double scale) {
  if (style.Pattern == 1 && HasImage(style.PatternImage)) {
    const ARGB see = style.Mode == 1 ? QyColorRefToArgb(style.ColorTP) : 0;
    return QyGdiTextureBrushFromDib(style.PatternImage, see, style.Alpha, scale);
  }
  const ARGB fore = QyColorToArgb(style.Color, style.Alpha);
  const ARGB back = style.Mode == 1 ? 0 : QyColorToArgb(style.ColorTP, style.Alpha2);
  GpBrush* brush = nullptr;
  if (style.Pattern >= 2 && style.Pattern <= 7) {
    // These six patterns get a white ground instead of ColorTP, unless mode 1 asks for none.
    brush = QyGdiCreateHatchBrush(QyGdiHatchStyleOf(style.Pattern), fore, style.Mode == 1 ? 0 : 0xFFFFFFFFu);
  } else if (style.Pattern >= 10 && style.Pattern <= 62) {
    brush = QyGdiCreateHatchBrush(style.Pattern - 10, fore, back);
  } else if (style.Pattern == 8) {
    brush = QyGdiCreateSolidBrush(0);
  }
  if (brush != nullptr) {
    // Scales below 1.5 round to 1 or less and keep the plain hatch; 2.6 gives a tile enlarged 3
    // times.
    const int c = RoundAway(scale);
    if (c <= 1) return brush;
    return HatchTileBrush(style, c, brush);
  }
  if (points != nullptr) {
    if ((style.Mode == 2 || style.Mode == 3) && count >= 2) {
      double cx, cy, a, b;
      if (count == 2) {
        cx = (points[0].x + points[1].x) / 2.0;
        cy = (points[0].y + points[1].y) / 2.0;
        a = std::abs(points[1].x - points[0].x) / 2.0;
        b = std::abs(points[1].y - points[0].y) / 2.0;
      } else {
        int x0, y0, x1, y1;
        Bounds(points, count, &x0, &y0, &x1, &y1);
        cx = (x0 + x1) / 2.0;
        cy = (y0 + y1) / 2.0;
        a = (x1 - x0) / 2.0;
        b = (y1 - y0) / 2.0;
      }
      // The circle through the box's corners (a zero-size box gives radius 0).
      const double r = std::sqrt(a * a + b * b);
      // One pixel is added on each side. Points (0, 0) and (60, 80) give centre (30, 40) and r =
      // 50, so a 102-pixel square starting at (-21, -11); a zero-size box still gets size 2.
      const int size = 2 * RoundAway(r) + 2;
      brush = QyGdiCreateEllipseGradientBrush(RoundAway(cx - r) - 1, RoundAway(cy - r) - 1, size, size,
                                              fore, back, centre, style.Gamma);
    } else if ((style.Mode == 4 || style.Mode == 5) && count >= 4) {
      brush = QyGdiCreateOutlineGradientBrush(points, OpenOutlineCount(points, count), fore, back, centre,
                                              style.Gamma);
    } else if (style.Mode >= 10 && style.Mode <= 17 && count >= 2) {
      int x0, y0, x1, y1;
      Bounds(points, count, &x0, &y0, &x1, &y1);
      // The margin keeps a flat box from giving a zero-size rectangle and moves the place where
      // the tiled gradient starts over outside the outline. Mode 10 runs at 0 degrees, 11 at 45
      // and 17 at 315.
      brush = QyGdiCreateLinearGradientBrush(x0 - 1, y0 - 1, x1 - x0 + 3, y1 - y0 + 3, fore, back,
                                             static_cast<float>(style.Mode * 45 - 450), 1, style.Gamma);
    }
    if (brush != nullptr) return brush;
  }
  if (style.Mode == 1) {
    PackedDib* tile = QyGdiDitherTile(style.Color);
    // A pixel turns see-through only where its dithered colour equals ColorTP exactly. A null tile
    // gives a null brush, and the solid brush below takes over.
    brush = QyGdiTextureBrushFromDib(tile, QyColorRefToArgb(style.ColorTP), style.Alpha, 1.0);
    QyDibFree(tile);
    if (brush != nullptr) return brush;
  }
  return QyGdiCreateSolidBrush(fore);
}

// Tells whether a style can be drawn as asked; for patterns refused here
// QyGdiCreateBrushFromFillStyle still goes on to its later choices.
int QyGdiFillStyleSupported(const QyGdiFillStyle& style) {
  if (style.Pattern == 9 || style.Pattern == 63) return 0;
  if (style.Pattern == 1 && !HasImage(style.PatternImage)) return 0;
  return 1;
}

void QyGdiDeleteBrush(GpBrush* brush) {
  if (brush != nullptr) GdipDeleteBrush(brush);
}

// ---- Paths, fonts and bitmaps ------------------------------------------------------

GpPath* QyGdiCreatePath(int fillMode) {
  GpPath* path = nullptr;
  GdipCreatePath(fillMode, &path);
  return path;
}
int QyGdiPathAddLines(GpPath* path, const POINT* points, int count) {
  if (points == nullptr) return 0;
  const std::vector<GpPointI> gp = ToGp(points, count);
  return GdipAddPathLine2I(path, gp.data(), count) == Ok ? 1 : 0;
}
int QyGdiPathAddArc(GpPath* path, int x, int y, int width, int height, float start, float sweep) {
  return GdipAddPathArcI(path, x, y, width, height, start, sweep) == Ok ? 1 : 0;
}
// Answers the GDI+ status itself, so success is 0 here, while the two functions above answer 1.
int QyGdiPathCloseFigure(GpPath* path) { return GdipClosePathFigure(path); }
void QyGdiDeletePath(GpPath* path) {
  if (path != nullptr) GdipDeletePath(path);
}

// Without a LOGFONTW the font selected into dc is used. The answer is null when GDI+ refuses the
// font, as it does for raster fonts.
GpFont* QyGdiCreateFont(HDC dc, const LOGFONTW* font) {
  GpFont* out = nullptr;
  if (font != nullptr) GdipCreateFontFromLogfontW(dc, font, &out);
  else GdipCreateFontFromDC(dc, &out);
  return out;
}
void QyGdiDeleteFont(GpFont* font) {
  if (font != nullptr) GdipDeleteFont(font);
}

GpBitmap* QyGdiCreateBitmap(int width, int height, PixelFormat format) {
  GpBitmap* bitmap = nullptr;
  // Stride 0 with no pixel pointer lets GDI+ allocate the pixels itself.
  GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &bitmap);
  return bitmap;
}
GpBitmap* QyGdiBitmapFromHBitmap(HBITMAP bitmap, HPALETTE palette) {
  GpBitmap* out = nullptr;
  GdipCreateBitmapFromHBITMAP(bitmap, palette, &out);
  return out;
}
void QyGdiDeleteBitmap(GpBitmap* bitmap) {
  // GDI+ bitmaps are images, so the image call releases them.
  if (bitmap != nullptr) GdipDisposeImage(bitmap);
}
