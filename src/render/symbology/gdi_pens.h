// GDI pens and brushes of symbology records for a device resolution, and the
// rectangle fills of polygon brushes. Every pen and brush returned is a new
// object that the caller selects, uses and deletes.
#pragma once
#include <cstdint>

#include "platform/plat_gdi.h"
#include "render/symbology/symbol_records.h"

class QyGdiGraphics;

// What CreateArcPen hands to the system: the cosmetic pen (geometric false:
// CreatePen with style and width) or the geometric pen (ExtCreatePen with
// style, width, brush and dashCount user dashes).
struct ArcPenSpec {
  bool geometric = false;
  DWORD style = 0;
  int width = 0;
  LOGBRUSH brush{};
  int dashCount = 0;
  DWORD dashes[kDashStyleCount] = {};
};

// Pen width in device pixels: 0 for a width of 0 or less, else
// round(Width / 25.4 x dpi + 0.1).
int ArcPenDeviceWidth(const ArcPen& pen, int dpi);
// The user-dash entries of a pen as doubles in device pixels (non-positive
// lengths 0, positive ones at least 1 when `rounded`), with the pair-wise stop;
// answers the even entry count.
int BuildUserDashes(const ArcPen& pen, int dpi, bool rounded, double* out);
// The decisions of CreateArcPen; dpi 0 or less is 96.
void BuildArcPenSpec(const ArcPen& pen, int dpi, ArcPenSpec* spec);
HPEN CreateArcPen(const ArcPen* pen, int dpi);

// flags 1: solid colours become an 8 x 8 dither pattern; 2: hatches and
// bitmap patterns are drawn round(scale) times larger (scale at least 2).
HBRUSH CreatePolBrush(const PolBrush* brush, int flags, double scale);

// Paints the rectangle (right and bottom exclusive) with the brush: the
// tiled vector symbol, the aurora band, transparent patterns or a plain
// pattern fill through GDI.
// Paints the rectangle with the brush: symbol tiles, aurora bands, GDI+
// brushes when a graphics context is given and the style allows it, else GDI.
void FillWithPolBrush(QyGdiGraphics* graphics, HDC dc, const PolBrush* brush, const RECT& rect);
inline void FillWithPolBrushGdi(HDC dc, const PolBrush* brush, const RECT& rect) {
  FillWithPolBrush(nullptr, dc, brush, rect);
}

// The colour of the last visible part of a vector-symbol pattern; the
// default for any other pattern.
uint32_t GetPntPatLineColor(const PntPat* pattern, uint32_t defaultColor);

// Copies a rectangle of a memory device context onto the target with a
// constant opacity (0..255) through GDI.
int AlphaBlendDc(QyGdiGraphics* graphics, HDC target, int x, int y, int width, int height, HDC source,
                 int sx, int sy, int alpha);
