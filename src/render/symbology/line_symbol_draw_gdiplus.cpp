// Drawing the laid-out elements on the map renderer with GDI+: pens and
// brushes made current in the renderer's GDI+ context, polygons filled from
// its polygon builder, lines drawn by its polyline builder anti-aliased.
#include <algorithm>

#include "foundation/qy_color.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_styles.h"
#include "render/symbology/line_symbol.h"
#include "render/symbology/line_symbol_target.h"
#include "render/symbology/symbol_records.h"

namespace {
// The current GDI+ pen or brush of one call, replaced (and the old one
// deleted) when the element's colour, width or caps change.
struct GdiPlusPass {
  // Borrowed from the renderer, unlike the pen and brush below, which the pass deletes itself.
  QyGdiGraphics* g = nullptr;
  GpPen* pen = nullptr;
  GpBrush* brush = nullptr;
  // A null replacement leaves the present pen in use. The new pen is made current before the old
  // one is deleted, so the context never points at a deleted pen. ReplaceBrush follows the same
  // order.
  void ReplacePen(GpPen* next) {
    if (next == nullptr) return;
    g->SwapPen(next);
    if (pen != nullptr) QyGdiDeletePen(pen);
    pen = next;
  }
  void ReplaceBrush(GpBrush* next) {
    if (next == nullptr) return;
    g->SwapBrush(next);
    if (brush != nullptr) QyGdiDeleteBrush(brush);
    brush = next;
  }
};

float DevicePenWidth(const CLineSymbol& lib, double mm) {
  return std::max(1.0f, static_cast<float>(lib.MmToDevice(mm)));
}
}  // namespace

// Answers 0 without a renderer or a GDI+ context. Otherwise it paints polygons, then circles, then
// lines. The locals line, fill, width and style describe the current pen and brush, so an element
// that matches them needs no new object.
int CLineSymbol::FlushBufferGdiPlus(int kind, int colour, const _FPOINT* offset) {
  if (paint == nullptr || paint->Graphics() == nullptr) return 0;
  const _FPOINT o = offset != nullptr ? _FPOINT(offset->x, offset->y) : _FPOINT(0, 0);
  GdiPlusPass p;
  p.g = paint->Graphics();
  uint32_t line = static_cast<uint32_t>(colour), fill = static_cast<uint32_t>(colour);
  double width = 1.0;
  uint32_t style = kSymPenGeometric;
  p.pen = QyGdiCreatePen(QyColorToArgb(line, 255), DevicePenWidth(*this, width), style);
  p.brush = QyGdiCreateSolidBrush(QyColorToArgb(fill, 255));
  // The renderer's own pen and brush are held here and swapped back in before this call's objects
  // are deleted.
  GpPen* oldPen = p.g->SwapPen(p.pen);
  GpBrush* oldBrush = p.g->SwapBrush(p.brush);
  PolBrush none{};
  int fillSwitch = 0;
  // An empty record with the switch at 0 stands in for the renderer's polygon brush during the
  // whole pass, as the filling is done with the GDI+ brush.
  const PolBrush* savedRecord = paint->SwapPolygonBrush(&none, &fillSwitch);
  auto outside = [&](const double* box) { return IsRectOutsideAt(box, clip, &o); };
  // An element without its own colour leaves the current brush as it is.
  auto fillColour = [&](int set, uint32_t value) {
    if (set && value != fill) {
      fill = value;
      p.ReplaceBrush(QyGdiCreateSolidBrush(QyColorToArgb(fill, 255)));
    }
  };

  for (int i = 0; i < buffer->polygonElemCount; ++i) {
    const SymPolygonElem& e = buffer->polygonElems[static_cast<size_t>(i)];
    if (e.kind != kind || outside(e.bbox)) continue;
    fillColour(e.colorSet, e.colorValue);
    CollectPolygonOnRenderer(e.Points(), e.count, o);
    paint->FillPolygonBufferGdiplus();
  }

  for (int i = 0; i < buffer->circleElemCount; ++i) {
    const SymCircleElem& e = buffer->circleElems[static_cast<size_t>(i)];
    if (e.kind != kind || outside(e.bbox)) continue;
    if (e.width > 0) {
      const uint32_t c = e.colorSet ? e.colorValue : line;
      if (e.width != width || c != line) {
        width = e.width, line = c;
        // Circle pens carry no cap bits. The variable style still holds plain kSymPenGeometric
        // here because the line loop runs later; moving that loop ahead of this one would let
        // style and the real pen disagree.
        p.ReplacePen(QyGdiCreatePen(QyColorToArgb(line, 255), DevicePenWidth(*this, width), kSymPenGeometric));
      }
    } else {
      fillColour(e.colorSet, e.colorValue);
    }
    for (int k = 0; k < e.count; ++k) {
      int box[4];
      EllipseDeviceBox(_FPOINT(e.points[k].x + o.x, e.points[k].y + o.y), e.rx, e.ry, box);
      // The box holds two corners, while the GDI+ calls take a corner and a size: 90, 95, 110, 105
      // becomes 90, 95, 20, 10.
      if (e.width > 0)
        p.g->DrawEllipseCurrent(box[0], box[1], box[2] - box[0], box[3] - box[1]);
      else
        p.g->FillEllipseCurrent(box[0], box[1], box[2] - box[0], box[3] - box[1]);
    }
  }

  // The renderer's line mode is changed only around the line loop and is put back after it.
  const int savedLines = paint->SwapGdiplusLines(UsesGdiPlus());
  for (int i = 0; i < buffer->lineElemCount; ++i) {
    const SymLineElem& e = buffer->lineElems[static_cast<size_t>(i)];
    if (e.kind != kind || outside(e.bbox)) continue;
    const uint32_t c = e.colorSet ? e.colorValue : line;
    const uint32_t caps = e.penStyle & kSymPenCapMask;
    if (e.width != width || c != line || caps != (style & kSymPenCapMask)) {
      width = e.width, line = c, style = caps | kSymPenGeometric;
      p.ReplacePen(QyGdiCreatePen(QyColorToArgb(line, 255), DevicePenWidth(*this, width), style));
    }
    // Only a mask pass gets here with this kind; the points form an area, filled through the
    // polygon builder.
    if (e.kind == kSymElemMask) {
      CollectPolygonOnRenderer(e.Points(), e.count, o);
      paint->FillPolygonBufferGdiplus();
      paint->ClearPolyline();
    } else {
      StrokeOnRenderer(e.Points(), e.count, o);
    }
  }
  paint->ClearPolyline();
  paint->SwapGdiplusLines(savedLines);
  // Both swaps must come before the deletes, or the context would be left holding freed objects.
  p.g->SwapPen(oldPen);
  p.g->SwapBrush(oldBrush);
  QyGdiDeletePen(p.pen);
  QyGdiDeleteBrush(p.brush);
  paint->SwapPolygonBrush(savedRecord, &fillSwitch);
  return 1;
}
