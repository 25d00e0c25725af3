// Stage 8001: the quick shape and the web-map drawings of the project
// (paint_quick_shapes.cpp, paint_web_drawings.cpp), then its sketches, drawn
// over the map. Sketches keep
// longitude/latitude degrees; unless the current layer is in degrees or on
// paper, the renderer is bound for the stage to a longitude/latitude system
// (JGD2000) fitted to the view. Lines go through the polyline builder, areas
// through the polygon buffer, markers through the styled ellipse; point icons
// are point patterns of the sketch's icon store, names are plain texts and
// HTML points go to the label renderer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/orv_le.h"
#include "crs/coord_info.h"
#include "graphics/qy_gdi_graphics.h"
#include "layers/orv_layer.h"
#include "platform/plat_default_font.h"
#include "platform/plat_gdiplus.h"
#include "platform/plat_logfont.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_quick_shape.h"
#include "render/paint/paint_shape_primitives.h"
#include "render/paint/paint_sketch.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/symbol_gdi_styles.h"
#include "render/symbology/symbol_records.h"

namespace {

constexpr double kPixelsPerInchOfSketch = 96.0;
constexpr double kIconPixels = 20.0;  // a vector icon's side at scale 1, in 96-dpi pixels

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

// Sketch fills are solid; a transparent colour fills nothing.
PolBrush SketchFillStyle(uint32_t colour) {
  PolBrush brush{};
  brush.Pattern = AlphaOf(colour) != 0 ? kShapeFillSolid : kShapeFillHollow;
  brush.Mode = 0;
  brush.Color = colour & 0xFFFFFFu;
  brush.ColorTP = 0xFFFFFFu;
  brush.Alpha = AlphaOf(colour);
  return brush;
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
  // The drawn icon's width in 96-dpi pixels, 0 without one.
  double iconWidth = 0;
  if (!e.icon.empty()) {
    if (const PntPat* pattern = sketch->GetIconPattern(e.icon)) {
      DrawPntPat(paint.graphics, paint.dc, pattern, at.x, at.y, e.iconScale, paint.dpi, 0, 1.0, -1, 0);
      const int bitmapWidth =
          (GetPntPatKind(pattern) & 3) == 1 ? orv_le::GetI32(pattern->PatternData + 4) : static_cast<int>(kIconPixels);
      iconWidth = std::abs(bitmapWidth) * e.iconScale;
    }
  }
  plat::LOGFONTW font{};
  plat::GetDefaultGuiFont(&font);
  font.lfHeight = -std::max(2L, std::lround(paint.dpi * e.textFactor * 10 / kPixelsPerInchOfSketch));
  font.lfWidth = 0;
  // The element's text colour on a transparent background, for its HTML
  // label as for its name.
  const COLORREF savedColour = SetTextColor(paint.dc, e.textColor & 0xFFFFFFu);
  const int savedMode = SetBkMode(paint.dc, TRANSPARENT);
  if (!e.html.empty()) {
    if (paint.drawStr != nullptr) {
      paint.drawStr->SetDpi(paint.dpi);
      LabelArgs label;
      label.anchor = at;
      label.text = e.html;
      label.font = font;
      label.align = 4;  // centred vertically
      label.htmlFlags = 1;
      label.drawNow = 1;
      paint.drawStr->DrawText(paint.dc, label);
    }
  } else if ((display & 2) != 0 && !e.name.empty() && std::abs(font.lfHeight) > 2) {
    HFONT handle = CreateFontIndirectW(&font);
    HGDIOBJ savedFont = SelectObject(paint.dc, handle);
    SIZE size{};
    GetTextExtentPoint32W(paint.dc, e.name.c_str(), static_cast<int>(e.name.size()), &size);
    int x = at.x + 2;
    if (iconWidth > 0) x += static_cast<int>((iconWidth / 2 + 4) * pixelScale);
    TextOutW(paint.dc, x, at.y - size.cy / 2, e.name.c_str(), static_cast<int>(e.name.size()));
    SelectObject(paint.dc, savedFont);
    DeleteObject(handle);
  }
  SetBkMode(paint.dc, savedMode);
  SetTextColor(paint.dc, savedColour);
}

void DrawSketchElement(OrvPaint& paint, PaintSketch* sketch, const PaintSketchElement& e, int display) {
  switch (e.kind) {
    case PaintSketchElement::kLine:
      if (AlphaOf(e.color) != 0) DrawStyledPolylines(paint, e.parts, SketchLineStyle(e.width, e.color, e.dash));
      break;
    case PaintSketchElement::kMultiLine:
      if (e.backWidth > 0 && AlphaOf(e.backColor) != 0)
        DrawStyledPolylines(paint, e.parts, SketchLineStyle(e.backWidth, e.backColor, e.dash));
      DrawStyledPolylines(paint, e.parts, SketchLineStyle(e.width, e.color, e.dash));
      break;
    case PaintSketchElement::kPolygon:
      if (!e.parts.empty())
        DrawStyledPolygon(paint, e.parts.front(), SketchLineStyle(e.width, e.color, e.dash),
                          SketchFillStyle(e.fillColor));
      break;
    case PaintSketchElement::kCircle: {
      std::vector<_FPOINT> ring;
      const int count = SketchCirclePointCount(DeviceDiagonal(paint, e.bounds));
      if (sketch->MakeCirclePoints(e.position, e.radius, count, &ring) > 0)
        DrawStyledPolygon(paint, ring, SketchLineStyle(e.width, e.color, e.dash), SketchFillStyle(e.fillColor));
      break;
    }
    case PaintSketchElement::kCircleMarker: {
      POINT c{};
      if (!paint.MapToDevicePoint(e.position, c)) break;
      const int r = static_cast<int>(paint.dpi * e.radius / kPixelsPerInchOfSketch);
      const ArcPen line = SketchLineStyle(e.width, e.color, e.dash);
      const PolBrush fill = SketchFillStyle(e.fillColor);
      paint.DrawStyledEllipse(c.x - r, c.y - r, c.x + r, c.y + r, fill.Pattern != kShapeFillHollow ? &fill : nullptr,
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
  if (const int filter = dispMode->GetSwitches().QuickShape) {
    DrawQShapes(project->GetQuickShape(), filter, nullptr);
    for (int i = project->GetWebDrawingCount() - 1; i >= 0; --i) {
      if (CheckAbort()) return;
      PaintWebDrawing* drawing = project->GetWebDrawing(i);
      if (drawing != nullptr && drawing->GetStatus() != 0) DrawCJShape(drawing);
    }
  }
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
  QyDRect box;
  int bound = 0;
  if (!BindLonLatView(*this, layer, &lonLat, &box, &bound)) return;
  PaintSketchElement e;
  const int count = sketch->GetElementCount();
  for (int n = 1; n <= count; ++n) {
    if (IsAborted()) break;
    if (!sketch->GetLiveElement(n, &e) || e.hideState == 1 || (e.displayFlags & 1) != 0) continue;
    if (OutsideBox(e.bounds, box)) continue;
    DrawSketchElement(*this, sketch, e, display);
  }
  UnbindLonLatView(*this, layer, bound);
}
