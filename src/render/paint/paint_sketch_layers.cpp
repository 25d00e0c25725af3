// Stage 8001: the sketches of the project drawn over the map. Sketches keep
// longitude/latitude degrees; unless the current layer is in degrees or on
// paper, the renderer is bound for the stage to a longitude/latitude system
// (JGD2000) fitted to the view. Lines go through the polyline builder, areas
// through the polygon buffer, markers through the styled ellipse; point icons
// are point patterns of the sketch's icon store, names are plain texts and
// HTML points go to the label renderer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "crs/coord_info.h"
#include "graphics/qy_gdi_graphics.h"
#include "layers/orv_layer.h"
#include "platform/plat_default_font.h"
#include "platform/plat_gdiplus.h"
#include "platform/plat_logfont.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_current_pen.h"
#include "render/paint/paint_sketch.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/symbol_gdi_styles.h"

namespace {

constexpr int kPatternSolid = 0, kPatternHollow = 8;
constexpr int kJgd2000 = 1;
constexpr double kPixelsPerInchOfSketch = 96.0;
constexpr double kIconPixels = 20.0;  // an icon's side at scale 1, in 96-dpi pixels

uint8_t AlphaOf(uint32_t colour) { return static_cast<uint8_t>(colour >> 24); }

// The line style of a sketch width (96-dpi pixels), colour and dash kind.
ArcPen SketchLineStyle(double width, uint32_t colour, int dash) {
  ArcPen pen{};
  pen.Width = static_cast<float>(width * 25.4 / kPixelsPerInchOfSketch);
  pen.Color = colour & 0xFFFFFFu;
  pen.Alpha = AlphaOf(colour);
  LineStyleFromDash(&pen, dash);
  return pen;
}

bool IsNullPen(const ArcPen& pen) { return (pen.Style & 0xF) == PS_NULL; }

// Sketch fills are solid; a transparent colour fills nothing.
PolBrush SketchFillStyle(uint32_t colour) {
  PolBrush brush{};
  brush.Pattern = AlphaOf(colour) != 0 ? kPatternSolid : kPatternHollow;
  brush.Mode = 0;
  brush.Color = colour & 0xFFFFFFu;
  brush.ColorTP = 0xFFFFFFu;
  brush.Alpha = AlphaOf(colour);
  return brush;
}

// A polyline through the builder: a move, thinned line-tos, a plain
// line-to at the end.
void BuildPolyline(OrvPaint& paint, const std::vector<_FPOINT>& points) {
  if (points.size() < 2) return;
  paint.MoveTo(points.front());
  for (size_t i = 1; i + 1 < points.size(); ++i) paint.LineToThinned(points[i]);
  paint.LineTo(points.back());
}

void DrawSketchPolylines(OrvPaint& paint, const std::vector<std::vector<_FPOINT>>& parts, const ArcPen& style) {
  if (IsNullPen(style)) return;
  PaintCurrentPen current(paint, style, true);
  for (const std::vector<_FPOINT>& part : parts) {
    paint.ClearPolyline();
    paint.ResetCurrentPoint();
    BuildPolyline(paint, part);
    paint.FlushPolyline();
  }
}

// The ring (closed by its first point) through the polygon buffer, filled
// and outlined.
void DrawSketchPolygon(OrvPaint& paint, const std::vector<_FPOINT>& ring, const ArcPen& line, const PolBrush& fill) {
  if (ring.size() < 3) return;
  paint.BeginPolygonPoints();
  for (const _FPOINT& p : ring) paint.AddPolygonPoint(p.x, p.y, 0, 0);
  paint.AddPolygonPoint(ring.front().x, ring.front().y, 0, 1);
  const int count = paint.fillPointCount;
  if (count < 3) return;
  const POINT* points = paint.fillPoints.data();
  const bool filled = fill.Pattern != kPatternHollow;
  if (paint.graphics != nullptr) {
    if (filled) {
      if (GpBrush* brush = CreatePolBrushGdiplus(fill, points, count, nullptr)) {
        paint.graphics->FillPolygon(brush, points, count);
        GdipDeleteBrush(brush);
      }
    }
    if (!IsNullPen(line)) {
      if (GpPen* pen = CreateArcPenGdiplus(line, paint.dpi, 1)) {
        paint.graphics->DrawLines(pen, points, count);
        GdipDeletePen(pen);
      }
    }
    return;
  }
  HPEN pen = IsNullPen(line) ? nullptr : CreateArcPen(&line, paint.dpi);
  HBRUSH brush = filled ? CreatePolBrush(&fill, 0, 1.0) : nullptr;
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

bool Outside(const QyDRect& a, const QyDRect& box) {
  return a.x2 < box.x1 || a.x1 > box.x2 || a.y2 < box.y1 || a.y1 > box.y2;
}

// The diagonal of the map rectangle on the device.
double DeviceDiagonal(OrvPaint& paint, const QyDRect& bounds) {
  _FPOINT a, b;
  paint.MapToDevice(_FPOINT(bounds.x1, bounds.y1), a);
  paint.MapToDevice(_FPOINT(bounds.x2, bounds.y2), b);
  return std::hypot(b.x - a.x, b.y - a.y);
}

void DrawSketchPoint(OrvPaint& paint, PaintSketch* sketch, const PaintSketchElement& e, int display) {
  POINT at{};
  if (!paint.MapToDevicePoint(e.position, at)) return;
  const double pixelScale = paint.dpi / kPixelsPerInchOfSketch;
  bool iconDrawn = false;
  if (!e.icon.empty()) {
    if (const PntPat* pattern = sketch->GetIconPattern(e.icon)) {
      DrawPntPat(paint.graphics, paint.dc, pattern, at.x, at.y, e.iconScale, paint.dpi, 0, 1.0, -1, 0);
      iconDrawn = true;
    }
  }
  plat::LOGFONTW font{};
  plat::GetDefaultGuiFont(&font);
  font.lfHeight = -std::max(2L, std::lround(paint.dpi * e.textFactor * 10 / kPixelsPerInchOfSketch));
  font.lfWidth = 0;
  if (!e.html.empty()) {
    if (paint.drawStr == nullptr) return;
    paint.drawStr->SetDpi(paint.dpi);
    LabelArgs label;
    label.anchor = at;
    label.text = e.html;
    label.font = font;
    label.align = 4;  // centred vertically
    label.htmlFlags = 1;
    label.drawNow = 1;
    paint.drawStr->DrawText(paint.dc, label);
    return;
  }
  if ((display & 2) == 0 || e.name.empty() || std::abs(font.lfHeight) <= 2) return;
  HFONT handle = CreateFontIndirectW(&font);
  HGDIOBJ savedFont = SelectObject(paint.dc, handle);
  const COLORREF savedColour = SetTextColor(paint.dc, e.textColor & 0xFFFFFFu);
  const int savedMode = SetBkMode(paint.dc, TRANSPARENT);
  SIZE size{};
  GetTextExtentPoint32W(paint.dc, e.name.c_str(), static_cast<int>(e.name.size()), &size);
  int x = at.x + 2;
  if (iconDrawn) x += static_cast<int>((kIconPixels * e.iconScale / 2 + 4) * pixelScale);
  TextOutW(paint.dc, x, at.y - size.cy / 2, e.name.c_str(), static_cast<int>(e.name.size()));
  SetBkMode(paint.dc, savedMode);
  SetTextColor(paint.dc, savedColour);
  SelectObject(paint.dc, savedFont);
  DeleteObject(handle);
}

void DrawSketchElement(OrvPaint& paint, PaintSketch* sketch, const PaintSketchElement& e, int display) {
  switch (e.kind) {
    case PaintSketchElement::kLine:
      if (AlphaOf(e.color) != 0) DrawSketchPolylines(paint, e.parts, SketchLineStyle(e.width, e.color, e.dash));
      break;
    case PaintSketchElement::kMultiLine:
      if (e.backWidth > 0 && AlphaOf(e.backColor) != 0)
        DrawSketchPolylines(paint, e.parts, SketchLineStyle(e.backWidth, e.backColor, e.dash));
      DrawSketchPolylines(paint, e.parts, SketchLineStyle(e.width, e.color, e.dash));
      break;
    case PaintSketchElement::kPolygon:
      if (!e.parts.empty())
        DrawSketchPolygon(paint, e.parts.front(), SketchLineStyle(e.width, e.color, e.dash),
                          SketchFillStyle(e.fillColor));
      break;
    case PaintSketchElement::kCircle: {
      std::vector<_FPOINT> ring;
      const int count = SketchCirclePointCount(DeviceDiagonal(paint, e.bounds));
      if (sketch->MakeCirclePoints(e.position, e.radius, count, &ring) > 0)
        DrawSketchPolygon(paint, ring, SketchLineStyle(e.width, e.color, e.dash), SketchFillStyle(e.fillColor));
      break;
    }
    case PaintSketchElement::kCircleMarker: {
      POINT c{};
      if (!paint.MapToDevicePoint(e.position, c)) break;
      const int r = static_cast<int>(paint.dpi * e.radius / kPixelsPerInchOfSketch);
      const ArcPen line = SketchLineStyle(e.width, e.color, e.dash);
      const PolBrush fill = SketchFillStyle(e.fillColor);
      paint.DrawStyledEllipse(c.x - r, c.y - r, c.x + r, c.y + r, fill.Pattern != kPatternHollow ? &fill : nullptr,
                              IsNullPen(line) ? nullptr : &line);
      break;
    }
    case PaintSketchElement::kPoint:
      DrawSketchPoint(paint, sketch, e, display);
      break;
    default:
      break;
  }
}

}  // namespace

void LineStyleFromDash(ArcPen* style, int dash) {
  if (style->Width <= 0 || style->Alpha == 0) {
    style->Style = PS_NULL;
    return;
  }
  const int kind = dash == 1 ? PS_DASH : dash == 2 ? PS_DOT : PS_SOLID;
  style->Style = static_cast<uint32_t>(PS_GEOMETRIC | PS_ENDCAP_SQUARE | kind);
}

int SketchCirclePointCount(double deviceDiagonal) {
  const long n = std::lround(deviceDiagonal / 10);
  return static_cast<int>(std::clamp(n, 64L, 360L));
}

void OrvPaint::DrawSketchLayers() {
  if (dispMode == nullptr || reducedDrawing || project == nullptr || project->GetCurrentLayer() == nullptr) return;
  const int display = dispMode->GetSwitches().SketchDisp;
  if (display == 0) return;
  for (int i = project->GetSketchCount() - 1; i >= 0; --i) {
    if (CheckAbort()) return;
    PaintSketch* sketch = project->GetSketch(i);
    if (sketch != nullptr && sketch->GetStatus() != 0) DrawZQShape(sketch, display);
  }
}

void OrvPaint::DrawZQShape(PaintSketch* sketch, int display) {
  if (sketch == nullptr || IsAborted() || sketch->GetElementCount() <= 0 || project == nullptr) return;
  OrvLayer* layer = project->GetCurrentLayer();
  if (layer == nullptr) return;
  CoordInfo lonLat;
  const bool ownSystem = layer->IsDegrees() == 0 && layer->IsPaper() == 0;
  QyDRect box;
  if (ownSystem) {
    if (viewCrs == nullptr) return;
    lonLat.SetCoordType(kCoordDegrees);
    lonLat.SetDatum(kJgd2000);
    ViewCornersToLayerCrs(&lonLat, 1, nullptr, 0);
    BindViewWindow();
    box = wideViewWindow;
  } else {
    BindLayer(layer);
    box = viewWindow;
  }
  PaintSketchElement e;
  const int count = sketch->GetElementCount();
  for (int n = 1; n <= count; ++n) {
    if (IsAborted()) break;
    if (!sketch->GetLiveElement(n, &e) || e.hideState == 1 || (e.displayFlags & 1) != 0) continue;
    if (Outside(e.bounds, box)) continue;
    DrawSketchElement(*this, sketch, e, display);
  }
  if (ownSystem) {
    RestoreViewTransform();
    BindLayer(layer);
    BindViewWindow();
  }
}
