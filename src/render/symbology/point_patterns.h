// Drawing point patterns (bitmaps and vector symbols) on device contexts,
// through GDI or, when a graphics context is given, through GDI+, and the
// geometry of symbol circle parts.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/plat_gdi.h"
#include "render/symbology/symbol_records.h"

class QyGdiGraphics;

// The part colour when it is white (0xFFFFFF), else the override.
uint32_t OverrideColorUnlessWhite(uint32_t partColor, uint32_t overrideColor);

struct SymbolCircle {
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<POINT> outline;
};
// Box (and outline points when `outline` is set) of a circle part from its
// centre and a rim point, as doubles and as integers.
SymbolCircle SymbolCircleBox(double cx, double cy, double rx, double ry, double aspect, bool outline);
SymbolCircle SymbolCircleBoxInt(POINT centre, POINT rim, double aspect, bool outline);

// Draws the pattern at the device point. scale multiplies the pattern's size,
// dpi < 1 takes the device's, mask draws only a white silhouette, factor
// scales pen widths (and bitmaps), classColor -1 is none, angle in degrees.
void DrawPntPat(QyGdiGraphics* graphics, HDC dc, const PntPat* pattern, int x, int y, double scale, int dpi,
                int mask, double factor, int64_t classColor, double angle);
void DrawPntPatPlain(HDC dc, const PntPat* pattern, int x, int y, double scale, int dpi, int mask, double factor);

// Draws the vector symbol of the pattern centred at (cx, cy): width and
// height in mm (<= 0: natural size), angle in radians counter-clockwise on the
// device, optional pen whose Color replaces every line colour, optional brush
// that fills the non-white polygon parts, margin in mm (<= 0: none).
void DrawVectorSymbol(QyGdiGraphics* graphics, HDC dc, const PntPat* pattern, double cx, double cy, double widthMm,
                      double angle, const ArcPen* penOverride, const PolBrush* brushOverride, int dpi,
                      double heightMm, double marginMm, double penScale);
inline void DrawVectorSymbolAt(QyGdiGraphics* graphics, HDC dc, const PntPat* pattern, POINT centre, double widthMm,
                               double angle, const ArcPen* pen, const PolBrush* brush, int dpi, double heightMm,
                               double marginMm, double penScale) {
  DrawVectorSymbol(graphics, dc, pattern, centre.x, centre.y, widthMm, angle, pen, brush, dpi, heightMm, marginMm,
                   penScale);
}

// a OR b as a new region (a and b deleted); a when b is none, b when a is none.
HRGN UnionRegions(HRGN a, HRGN b);
// The region covered by the symbol's parts (null pens and hollow brushes
// included), with their margins; none for a pattern that is not a vector
// symbol or has no part that makes a region. dpi <= 0 is 96.
HRGN CreateVectorSymbolRegion(const PntPat* pattern, double cx, double cy, double widthMm, double angle, int dpi,
                              double heightMm, double marginMm);

// Fills a polygon-brush record from the 108-byte brush style of a symbol part.
void UnpackSymbolBrushStyle(const uint8_t* style, PolBrush* out);
