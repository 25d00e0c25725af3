// Image drawing on device contexts, the lower layer: stretching PackedDib
// rows in vertical strips, nearest-neighbour pre-scaling before large
// reductions and enlargements, bitmaps with one colour transparent through a
// monochrome mask, tiles of at most 2048 x 2048, and small drawing helpers.
//
// Source rectangles of the DIB operations are in the image's lower-left-origin
// coordinates (y in memory rows from the bottom). Key words use bit 31 (key
// given) and the low 24 bits only: the key is exact.
#pragma once
#include <cstdint>

#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"

inline constexpr int kQyBlitTileSize = 2048;

// Non-zero when the device's horizontal resolution is 200 dpi or more.
int QyIsHighResDevice(HDC dc);

// The number of vertical strips QyStretchDibStrips cuts a stretch into.
int QyDibStripCount(HDC dc, int x, int y, int w, int h, int sw, int bitsPerPixel);

// Stretches the source (rows `bits`, described by `info`) onto the target
// with source copy, in vertical strips below 64,000 bits of row width and,
// on screens, at most 1000 (target wholly at negative x and y) or 1200 pixels
// wide. Answers the sum of the lines drawn, 0 or less on failure.
int QyStretchDibStrips(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                       const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// Draws a source rectangle of the image: directly for enlargements, through a
// capped nearest-neighbour sub-image for reductions (and for partial sources
// on high-resolution devices).
int QyDibDrawRegion(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                    const void* bits, const PackedDib* image, UINT usage = DIB_RGB_COLORS,
                    DWORD rop = SRCCOPY);
int QyDibDrawRegionPrescaled(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                             const void* bits, const PackedDib* image,
                             UINT usage = DIB_RGB_COLORS, DWORD rop = SRCCOPY);
// The same with a fractional source; enlargements of 2 or more keep the
// fractional position through QyDibCappedSubImageF.
int QyDibDrawRegionF(HDC dc, int x, int y, int w, int h, double sx, double sy, double sw,
                     double sh, const void* bits, const PackedDib* image,
                     UINT usage = DIB_RGB_COLORS, DWORD rop = SRCCOPY);

// Draws a bitmap with the key colour (bit 31 set) transparent; width and
// height both 0 take the bitmap's size. Non-zero on success.
int QyDrawBitmapKeyed(HDC target, HBITMAP bitmap, int x, int y, int w, int h, std::uint32_t key);
// The same in tiles of at most 2048 x 2048 target pixels; results or-ed.
int QyDrawBitmapKeyedTiled(HDC target, HBITMAP bitmap, int x, int y, int w, int h,
                           std::uint32_t key);
// Stretches a source area in tiles, each drawn keyed; results or-ed.
int QyStretchBitmapKeyedTiled(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy,
                              int sw, int sh, std::uint32_t key);
// Draws a bitmap through a monochrome mask (1: drawn, 0: target kept), or
// plainly without one.
int QyDrawBitmapMasked(HDC target, HBITMAP bitmap, int x, int y, int w, int h, HBITMAP mask);
int QyDrawBitmapMaskedTiled(HDC target, HBITMAP bitmap, int x, int y, int w, int h, HBITMAP mask);

// Draws the image's source corners (inclusive, lower-left origin) onto the
// target corners (inclusive) with the key transparent. 1, or 0 for a missing
// image or device context.
int QyDibDrawKeyed(HDC dc, int x1, int y1, int x2, int y2, const void* bits,
                   const PackedDib* image, int sx1, int sy1, int sx2, int sy2, std::uint32_t key);
int QyDibDrawWhole(HDC dc, int x1, int y1, int x2, int y2, const PackedDib* image,
                   std::uint32_t key);
int QyDibDrawPart(HDC dc, int x, int y, int w, int h, const PackedDib* image, int sx, int sy,
                  int sw, int sh, std::uint32_t key);

// The whole image stretched onto the inclusive rectangle (colour on colour);
// 0 for a missing image or an empty rectangle.
int QyDibStretchDraw(HDC dc, const RECT& rect, const PackedDib* image);
// The image at its own size, centred against the rectangle's right and bottom.
int QyDibDrawCentered(HDC dc, const RECT& rect, const PackedDib* image);

// Fills the area with red, green and blue 240.
void QyFillLightGreyRect(HDC dc, int x, int y, int w, int h);

// The polyline shifted sideways by |distance| on side 0 (+, flags bit 0)
// and side 1 (-, flags bit 1); the given line when an offset fails.
void QyDrawOffsetPolylines(HDC dc, const tagPOINT* points, int count, double distance, int flags);
// One parallel line at offset -distance; the given line when it fails or a
// closed ring collapses or turns over.
void QyDrawOffsetPolyline(HDC dc, const tagPOINT* points, int count, double distance);
