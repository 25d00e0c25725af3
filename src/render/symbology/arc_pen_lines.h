// Plain arc-pen polylines, user-dash fitting, user-dash lines and pen
// samples. Lines go through GDI+ when a graphics context is given and GDI+
// line drawing is on, else through GDI.
#pragma once
#include <cstdint>

#include "platform/plat_gdi.h"
#include "render/symbology/symbol_records.h"

class QyGdiGraphics;

// Draws the polyline with the pen selected for it (or the one already
// selected when the pen is null), then reselects the previous pen and deletes
// the pen.
void PolylineWith(HDC dc, HPEN pen, const POINT* points, int count);

// Draws the polyline with the record's pen at the DPI: through a GDI+ pen of
// its line style when a graphics context is given and GDI+ line drawing is
// on, else with its GDI pen. 1.
int DrawArcPenPolyline(QyGdiGraphics* graphics, HDC dc, const ArcPen* pen, const POINT* points, int count, int dpi);

// Fits the n dash lengths, repeated k + 1 times, to a line of length L: the
// m = n (k + 1) integer lengths whose period fits the line a whole number of
// times. Answers the residual L - T x c, or -1 (nothing filled) when the line
// is not longer than one expanded pattern. out holds at least 16 entries.
int FitDashPattern(double length, const double* dashes, int n, int k, DWORD* out, int* outCount);

// Draws a user-dash pen (style 7 with dashes) with its pattern fitted to the
// line; other pens go to DrawArcPenPolyline. 1 after drawing.
int DrawUserDashLine(QyGdiGraphics* graphics, HDC dc, const ArcPen* pen, const POINT* points, int count, int dpi);

// The pen's sample across the middle of the rectangle: a vector-symbol pen
// from left + 12 to right - 12, its symbols at the scale that fits them (at
// most twice their size and at most the pen's Factor; the height from the
// pen's Width under WidthCtrl); another pen from left + 8 to right - 8, through
// a GDI+ pen of its line style when a graphics context is given, else with its
// GDI pen at 96 DPI (nothing when that cannot be made).
void DrawArcPenSample(QyGdiGraphics* graphics, HDC dc, const ArcPen* pen, const RECT& rect);
// The sample without a graphics context.
void DrawArcPenSampleGdi(HDC dc, const ArcPen* pen, const RECT& rect);

// What decides how a pen draws, and no more: two pens of one look draw alike
// (attached blocks compared by identity). A tenth of a pen's size, so that a
// drawing pass can keep one beside every pen it made and compare each arc's.
struct ArcPenLook {
  uint32_t Style = 0;
  int32_t Pattern = 0;
  uint32_t Color = 0;
  float Width = 0;
  uint8_t DashCount = 0;
  uint8_t DashOptions = 0;
  uint8_t FixSize = 0;
  uint8_t WidthCtrl = 0;
  int32_t Line2D = 0;
  const uint8_t* PatternDib = nullptr;
  const uint8_t* VSymbol = nullptr;
  uint32_t VSymbolSize = 0;
  float Factor = 0;
  uint32_t VpatFlags = 0;
  float DashStyle[kDashStyleCount] = {};  // the first DashCount lengths, the rest 0
  bool operator==(const ArcPenLook&) const = default;
};
ArcPenLook ArcPenLookOf(const ArcPen& pen);

// Whether two pens draw alike: their looks are the same.
int ArcPensDrawAlike(const ArcPen& a, const ArcPen& b);
