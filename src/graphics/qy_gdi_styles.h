// Factories and deleters of the GDI+ objects QyGdiGraphics draws with: pens
// (also from a symbology line style), solid, hatch, gradient and texture
// brushes (also from a symbology fill style), paths, fonts and bitmaps.
//
// Every factory returns a new object the caller owns and deletes with the
// matching delete function; every delete function accepts null. A factory
// whose GDI+ call fails still returns its object when memory was available,
// so that drawing with it fails later with GDI+'s status.
#pragma once
#include <cstdint>

#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"
#include "platform/plat_gdiplus.h"

// What decides a pen: the fields of a symbology arc pen record.
struct QyGdiLineStyle {
  std::uint32_t PenStyle = 0;  // bits 0-3 dash kind, 8-11 cap, 12-15 join, bit 16 geometric
  std::int32_t PatternKind = 0;  // 1 bitmap pattern, 2-7 hatch kinds, else colour only
  std::uint32_t Color = 0;       // colour reference
  float Width = 0;               // millimetres on paper
  std::uint8_t DashCount = 0;
  std::uint8_t Alpha = 0;        // 0 counts as opaque
  float Dashes[12] = {};         // millimetres
  const PackedDib* PatternImage = nullptr;
  std::uint8_t Flags = 0;        // bit 0: dash lengths are multiples of the width
};

// What decides a brush: the fields of a symbology polygon brush record.
struct QyGdiFillStyle {
  std::uint32_t Color = 0;
  std::uint32_t ColorTP = 0;
  std::uint8_t Pattern = 0;  // 0 solid, 1 bitmap, 2-7 hatches, 8 hollow, 9 symbol, 10-62 extended, 63 aurora
  std::uint8_t Mode = 0;     // 1 transparent, 2-5 path gradients, 10-17 linear gradients
  std::uint8_t Alpha2 = 0;
  std::uint8_t Gamma = 0;
  std::uint8_t Alpha = 0;
  const PackedDib* PatternImage = nullptr;
};

// Pen style bits.
inline constexpr std::uint32_t kQyPenDashMask = 0x0F, kQyPenCapMask = 0x0F00,
                               kQyPenJoinMask = 0xF000, kQyPenGeometric = 0x10000;

// ---- Pens --------------------------------------------------------------------
// The pen of a line style at a device resolution (0 or less: 96 dpi), with
// the style's opacity when useAlpha is set, else opaque.
GpPen* QyGdiCreatePenFromLineStyle(const QyGdiLineStyle& style, double dpi, int useAlpha);
GpPen* QyGdiCreatePen(ARGB color, float width, std::uint32_t penStyle);
GpPen* QyGdiCreatePenFromBrush(GpBrush* brush, float width, std::uint32_t penStyle);
// Dash style, caps and join of a pen style word on a pen; 1.
int QyGdiApplyPenStyle(GpPen* pen, std::uint32_t penStyle);
int QyGdiSetPenDashes(GpPen* pen, const float* lengths, int count);
void QyGdiDeletePen(GpPen* pen);

// The GDI+ hatch style of a fill pattern 2-7 or 10-62, or -1.
int QyGdiHatchStyleOf(int pattern);
// The dash lengths a line style gives at a resolution, in pen widths; the
// count reached (even), 0 for no dashes.
int QyGdiLineStyleDashes(const QyGdiLineStyle& style, double dpi, double penWidth, float out[12]);
// The pen width in pixels: 1 for 0 mm or less, else mm / 25.4 x dpi + 0.1, at least 1.
double QyGdiPenPixels(float widthMm, double dpi);

// ---- Brushes -----------------------------------------------------------------
// The brush of a fill style; points (x, y pairs) give the outline being
// filled (used by gradients), centre an optional gradient centre, scale the
// output device's pattern scale. `unused` is not read.
GpBrush* QyGdiCreateBrushFromFillStyle(const QyGdiFillStyle& style, const void* unused,
                                       const POINT* points, int count, const POINT* centre,
                                       double scale);
int QyGdiFillStyleSupported(const QyGdiFillStyle& style);
GpBrush* QyGdiCreateSolidBrush(ARGB color);
GpBrush* QyGdiCreateHatchBrush(int hatchStyle, ARGB fore, ARGB back);
GpBrush* QyGdiCreateLinearGradientBrush(int x, int y, int width, int height, ARGB first, ARGB second,
                                        float angle, int angleScalable, int gamma);
int QyGdiLinearGradientSetBlend(GpBrush* brush, const ARGB* colors, const float* positions, int count);
GpBrush* QyGdiCreateEllipseGradientBrush(int x, int y, int width, int height, ARGB centreColor,
                                         ARGB surroundColor, const POINT* centre, int gamma);
GpBrush* QyGdiCreateOutlineGradientBrush(const POINT* points, int count, ARGB centreColor,
                                         ARGB surroundColor, const POINT* centre, int gamma);
// A tiled texture from an image (header size 40), with a see-through colour
// (used when any of its top 8 bits is set), an opacity (1-254 applied) and a
// scale (resampled when it differs from 1 by more than 0.1); null without an image.
GpBrush* QyGdiTextureBrushFromDib(const PackedDib* dib, ARGB seeThrough, std::uint8_t alpha, double scale);
// The ordered-dither threshold of a tile cell (row and column 0 to 7): four
// times the 8 x 8 index matrix, 1 in the first cell so that a channel of 0
// never lights.
int QyDitherThreshold(int row, int column);
// A new 8 x 8 24-bit ordered-dither tile of a colour (only the eight pure colours).
PackedDib* QyGdiDitherTile(std::uint32_t color);
// A new PackedDib with a GDI bitmap's pixels; null for a null bitmap.
PackedDib* QyGdiBitmapToDib(HBITMAP bitmap);
void QyGdiDeleteBrush(GpBrush* brush);

// ---- Paths, fonts and bitmaps ----------------------------------------------------
GpPath* QyGdiCreatePath(int fillMode);
int QyGdiPathAddLines(GpPath* path, const POINT* points, int count);
int QyGdiPathAddArc(GpPath* path, int x, int y, int width, int height, float start, float sweep);
int QyGdiPathCloseFigure(GpPath* path);
void QyGdiDeletePath(GpPath* path);
GpFont* QyGdiCreateFont(HDC dc, const LOGFONTW* font);
void QyGdiDeleteFont(GpFont* font);
GpBitmap* QyGdiCreateBitmap(int width, int height, PixelFormat format);
GpBitmap* QyGdiBitmapFromHBitmap(HBITMAP bitmap, HPALETTE palette);
void QyGdiDeleteBitmap(GpBitmap* bitmap);
