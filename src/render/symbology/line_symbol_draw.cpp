// Drawing the laid-out elements on the map renderer with GDI: polygons
// through its polygon builder and fill, circles as ellipses, lines through
// its polyline builder (which clips to the view and thins inner points).
// Pens and brushes are made only when width, colour or end caps change.
#include <cmath>
#include <cstring>

#include "render/symbology/line_symbol.h"
#include "render/symbology/line_symbol_gdi_pass.h"
#include "render/symbology/line_symbol_target.h"
#include "render/symbology/symbol_records.h"

namespace {
using line_symbol_gdi::GdiPass;
using line_symbol_gdi::MakeGeometricPen;

// A width that comes out below 1 in device units becomes 1, so even the thinnest stroke gets a pen
// one unit wide.
int DeviceWidth(const CLineSymbol& lib, double mm) {
  const int w = lib.MmToDevice(mm);
  return w < 1 ? 1 : w;
}
}  // namespace

// Serves both the GDI and the GDI+ pass. The builder is emptied first so that nothing left from an
// earlier line joins this one. Inner points may be thinned away, but the last point goes through
// the plain LineTo, so the line keeps its true end; with two points the loop does not run at all.
void CLineSymbol::StrokeOnRenderer(const _FPOINT* points, int n, const _FPOINT& o) {
  if (n < 2) return;
  paint->ClearPolyline();
  paint->ResetCurrentPoint();
  paint->MoveTo(_FPOINT(points[0].x + o.x, points[0].y + o.y));
  for (int k = 1; k + 1 < n; ++k) paint->LineToThinned(_FPOINT(points[k].x + o.x, points[k].y + o.y));
  paint->LineTo(_FPOINT(points[n - 1].x + o.x, points[n - 1].y + o.y));
  paint->FlushPolyline();
}

// Only gathers the shifted outline. The caller has to follow with FlushPolygon or
// FillPolygonBufferGdiplus to paint it.
void CLineSymbol::CollectPolygonOnRenderer(const _FPOINT* points, int n, const _FPOINT& o) {
  paint->BeginPolygonPoints();
  for (int k = 0; k < n; ++k) paint->AddPolygonPoint(points[k].x + o.x, points[k].y + o.y, 0, 0);
}

// Maps the centre and one end of each radius, then measures both radii in device space, so they
// keep their length when the view is turned; the box itself stays upright. With the centre at
// (100, 100) and the ends at (90, 100) and (100, 95), the radii are 10 and 5 and the box is 90,
// 95, 110, 105.
void CLineSymbol::EllipseDeviceBox(const _FPOINT& c, double rxMm, double ryMm, int* box) {
  double rx = 0, ry = 0;
  PaperMmToGround(layer, rxMm, &rx, 1);
  PaperMmToGround(layer, ryMm, &ry, 0);
  POINT d{}, dx{}, dy{};
  paint->MapToDevicePoint(c, d);
  paint->MapToDevicePoint(_FPOINT(c.x - rx, c.y), dx);
  paint->MapToDevicePoint(_FPOINT(c.x, c.y + ry), dy);
  const double xr = std::hypot(static_cast<double>(dx.x - d.x), static_cast<double>(dx.y - d.y));
  const double yr = std::hypot(static_cast<double>(dy.x - d.x), static_cast<double>(dy.y - d.y));
  box[0] = static_cast<int>(d.x - xr), box[1] = static_cast<int>(d.y - yr);
  box[2] = static_cast<int>(d.x + xr), box[3] = static_cast<int>(d.y + yr);
}

// Draws the elements of one kind in the order polygons, circles, lines, so lines end up on top.
// Answers 0 when there is no renderer.
int CLineSymbol::FlushBufferGdi(int kind, int colour, const _FPOINT* offset) {
  if (paint == nullptr) return 0;
  if (UsesGdiPlus()) return FlushBufferGdiPlus(kind, colour, offset);
  const _FPOINT o = offset != nullptr ? _FPOINT(offset->x, offset->y) : _FPOINT(0, 0);
  GdiPass g;
  g.dc = paint->DeviceContext();
  g.fill = g.line = static_cast<COLORREF>(colour);
  g.pen = MakeGeometricPen(kSymPenGeometric, DeviceWidth(*this, 1.0), g.line);
  g.brush = CreateSolidBrush(g.fill);
  // The context's previous pen and brush are kept for the end of the pass, because GDI objects
  // must not be deleted while still selected.
  HGDIOBJ oldPen = SelectObject(g.dc, g.pen);
  HGDIOBJ oldBrush = SelectObject(g.dc, g.brush);
  PolBrush fillRecord{};
  fillRecord.Color = g.fill;
  const int savedLines = paint->SwapGdiplusLines(0);
  // Elements are drawn shifted by the offset, so the box test has to receive the same offset.
  auto outside = [&](const double* box) { return IsRectOutsideAt(box, clip, &o); };

  if (buffer->polygonElemCount > 0) {
    SelectObject(g.dc, GetStockObject(NULL_PEN));
    SelectObject(g.dc, g.brush);
    int fill = 1;
    // The record lives on this call's stack, so the renderer's previous one must go back in after
    // the loop.
    const PolBrush* savedBrush = paint->SwapPolygonBrush(&fillRecord, &fill);
    for (int i = 0; i < buffer->polygonElemCount; ++i) {
      const SymPolygonElem& e = buffer->polygonElems[static_cast<size_t>(i)];
      if (e.kind != kind || outside(e.bbox)) continue;
      if (e.colorSet && e.colorValue != g.fill) {
        g.fill = e.colorValue;
        g.ReplaceBrush(CreateSolidBrush(g.fill));
        fillRecord.Color = g.fill;
      }
      CollectPolygonOnRenderer(e.Points(), e.count, o);
      paint->FlushPolygon();
    }
    paint->SwapPolygonBrush(savedBrush, &fill);
  }

  for (int i = 0; i < buffer->circleElemCount; ++i) {
    const SymCircleElem& e = buffer->circleElems[static_cast<size_t>(i)];
    if (e.kind != kind || outside(e.bbox)) continue;
    // A positive width means an outline with a hollow brush; otherwise the circle is a filled disc
    // without an outline.
    if (e.width > 0) {
      bool changed = false;
      if (e.width != g.width) g.width = e.width, changed = true;
      if (e.colorSet && e.colorValue != g.line) g.line = e.colorValue, changed = true;
      if (changed) g.ReplacePen(MakeGeometricPen(kSymPenGeometric, DeviceWidth(*this, g.width), g.line));
      SelectObject(g.dc, g.pen);
      SelectObject(g.dc, GetStockObject(NULL_BRUSH));
    } else {
      if (e.colorSet && e.colorValue != g.fill) {
        g.fill = e.colorValue;
        g.ReplaceBrush(CreateSolidBrush(g.fill));
      }
      SelectObject(g.dc, g.brush);
      SelectObject(g.dc, GetStockObject(NULL_PEN));
    }
    for (int k = 0; k < e.count; ++k) {
      int box[4];
      EllipseDeviceBox(_FPOINT(e.points[k].x + o.x, e.points[k].y + o.y), e.rx, e.ry, box);
      Ellipse(g.dc, box[0], box[1], box[2], box[3]);
    }
  }

  for (int i = 0; i < buffer->lineElemCount; ++i) {
    const SymLineElem& e = buffer->lineElems[static_cast<size_t>(i)];
    if (e.kind != kind || outside(e.bbox)) continue;
    const COLORREF lineColour = e.colorSet ? e.colorValue : g.line;
    const uint32_t caps = e.penStyle & kSymPenCapMask;
    // Only the cap bits are compared: a style of 0x10200 gives caps 0x200. Widths are compared in
    // millimetres, before rounding to device units.
    if (e.width != g.width || lineColour != g.line || caps != (g.style & kSymPenCapMask)) {
      g.width = e.width;
      g.line = lineColour;
      g.style = caps | kSymPenGeometric;
      g.ReplacePen(MakeGeometricPen(g.style, DeviceWidth(*this, g.width), g.line));
    }
    SelectObject(g.dc, g.pen);
    SelectObject(g.dc, GetStockObject(NULL_BRUSH));
    // Reached only in a pass for masks, since other kinds were skipped above. The points are then
    // treated as the outline of an area instead of a stroke.
    if (e.kind == kSymElemMask) {
      int fill = 1;
      const PolBrush* savedBrush = paint->SwapPolygonBrush(&fillRecord, &fill);
      CollectPolygonOnRenderer(e.Points(), e.count, o);
      paint->FlushPolygon();
      paint->SwapPolygonBrush(savedBrush, &fill);
    } else {
      StrokeOnRenderer(e.Points(), e.count, o);
    }
  }

  // Pending segments have to be drawn while this pass's pen is still selected and GDI+ lines are
  // still switched off.
  paint->FlushPolyline();
  paint->SwapGdiplusLines(savedLines);
  SelectObject(g.dc, oldPen);
  SelectObject(g.dc, oldBrush);
  if (g.pen != nullptr) DeleteObject(g.pen);
  if (g.brush != nullptr) DeleteObject(g.brush);
  return 1;
}
