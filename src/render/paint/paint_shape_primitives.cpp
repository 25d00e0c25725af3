/*
 * Draws polylines and filled rings in given line and fill styles through the paint's own point
 * pipeline, and sets up a view box for comparing extents. Polylines go through the paint's
 * polyline builder under a current pen, while rings are collected in its polygon buffer and drawn
 * by GDI+ or, without a graphics context, by GDI. The view binding changes the paint's shared
 * transform, so a bind that switched to degrees must be paired with its unbind.
 */
#include "render/paint/paint_shape_primitives.h"

#include "crs/coord_info.h"
#include "graphics/qy_gdi_graphics.h"
#include "layers/orv_layer.h"
#include "platform/plat_gdiplus.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_current_pen.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/symbol_gdi_styles.h"

namespace {

constexpr int kJgd2000 = 1;

}  // namespace

// Masks off the cap, join and type bits, so a geometric null pen is recognised too.
bool IsNullPen(const ArcPen& pen) { return (pen.Style & 0xF) == PS_NULL; }

// A polyline through the builder: a move, thinned line-tos, a plain
// line-to at the end.
void BuildPolyline(OrvPaint& paint, const std::vector<_FPOINT>& points) {
  if (points.size() < 2) return;
  paint.MoveTo(points.front());
  for (size_t i = 1; i + 1 < points.size(); ++i) paint.LineToThinned(points[i]);
  // The end point goes through the plain line-to so that thinning cannot drop it.
  paint.LineTo(points.back());
}

void DrawStyledPolylines(OrvPaint& paint, const std::vector<std::vector<_FPOINT>>& parts, const ArcPen& style) {
  if (IsNullPen(style)) return;
  PaintCurrentPen current(paint, style, true);
  for (const std::vector<_FPOINT>& part : parts) {
    // Each part starts from an empty builder and is flushed by itself, so no line joins one part
    // to the next.
    paint.ClearPolyline();
    paint.ResetCurrentPoint();
    BuildPolyline(paint, part);
    paint.FlushPolyline();
  }
}

// The ring (closed by its first point) through the polygon buffer, filled
// and outlined.
void DrawStyledPolygon(OrvPaint& paint, const std::vector<_FPOINT>& ring, const ArcPen& line, const PolBrush& fill) {
  if (ring.size() < 3) return;
  paint.BeginPolygonPoints();
  for (const _FPOINT& p : ring) paint.AddPolygonPoint(p.x, p.y, 0, 0);
  paint.AddPolygonPoint(ring.front().x, ring.front().y, 0, 1);
  const int count = paint.fillPointCount;
  // Checked again on the buffer, whose count need not equal the ring's.
  if (count < 3) return;
  const POINT* points = paint.fillPoints.data();
  const bool filled = fill.Pattern != kShapeFillHollow;
  if (paint.graphics != nullptr) {
    if (filled) {
      if (GpBrush* brush = CreatePolBrushGdiplus(fill, points, count, nullptr)) {
        paint.graphics->FillPolygon(brush, points, count);
        GdipDeleteBrush(brush);
      }
    }
    if (!IsNullPen(line)) {
      if (GpPen* pen = CreateArcPenGdiplus(line, paint.dpi, 1)) {
        // An open polyline suffices for the outline because the first point was added again at the
        // end.
        paint.graphics->DrawLines(pen, points, count);
        GdipDeletePen(pen);
      }
    }
    return;
  }
  HPEN pen = IsNullPen(line) ? nullptr : CreateArcPen(&line, paint.dpi);
  HBRUSH brush = filled ? CreatePolBrush(&fill, 0, 1.0) : nullptr;
  // Stock null objects stand in for a missing pen or brush; otherwise Polygon would use whatever
  // the DC still held.
  SelectObject(paint.dc, pen != nullptr ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
  SelectObject(paint.dc, brush != nullptr ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
  const int savedMode = SetBkMode(paint.dc, TRANSPARENT);
  Polygon(paint.dc, points, count);
  SetBkMode(paint.dc, savedMode);
  SelectObject(paint.dc, GetStockObject(BLACK_PEN));
  SelectObject(paint.dc, GetStockObject(NULL_BRUSH));
  if (pen != nullptr) DeleteObject(pen);
  if (brush != nullptr) DeleteObject(brush);
}

// Boxes that merely touch are not outside: x2 of 10 against x1 of 10 gives false.
bool OutsideBox(const QyDRect& a, const QyDRect& box) {
  return a.x2 < box.x1 || a.x1 > box.x2 || a.y2 < box.y1 || a.y1 > box.y2;
}

int BindLonLatView(OrvPaint& paint, OrvLayer* layer, CoordInfo* lonLat, QyDRect* box, int* bound) {
  *bound = layer->IsDegrees() == 0 && layer->IsPaper() == 0 ? 1 : 0;
  if (*bound) {
    // Leaves before the paint's transform is touched.
    if (paint.viewCrs == nullptr) return 0;
    lonLat->SetCoordType(kCoordDegrees);
    lonLat->SetDatum(kJgd2000);
    paint.ViewCornersToLayerCrs(lonLat, 1, nullptr, 0);
    paint.BindViewWindow();
    *box = paint.wideViewWindow;
  } else {
    paint.BindLayer(layer);
    *box = paint.viewWindow;
  }
  return 1;
}

void UnbindLonLatView(OrvPaint& paint, OrvLayer* layer, int bound) {
  if (!bound) return;
  // The view transform comes back first, then the layer and window are bound again on top of it.
  paint.RestoreViewTransform();
  paint.BindLayer(layer);
  paint.BindViewWindow();
}
