// Stage 8001's web-map drawings: lines, polygons and circles with their web
// map's line and fill types, icons and texts. The drawings keep
// longitude/latitude degrees, so the renderer is bound as for sketches.
#include <algorithm>
#include <cmath>

#include "crs/coord_info.h"
#include "layers/orv_layer.h"
#include "platform/plat_default_font.h"
#include "platform/plat_draw_text.h"
#include "platform/plat_logfont.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_quick_shape.h"
#include "render/paint/paint_shape_primitives.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/symbol_records.h"

namespace {

constexpr double kPixelsPerInchOfWebMap = 96.0;
constexpr double kTextMmPerSize = 6.0;

// The width counts 96 to the inch and is turned into millimetres, 2 becoming about 0.53. The top
// byte of the colour is its alpha: 0x80112233 gives alpha 0x80 and colour 0x112233.
ArcPen WebLineStyle(const PaintWebElement& e) {
  ArcPen pen{};
  pen.Style = CJLineTypeToPenStyle(e.lineType);
  pen.Width = static_cast<float>(e.width / kPixelsPerInchOfWebMap * 25.4);
  pen.Color = e.color & 0xFFFFFFu;
  pen.Alpha = static_cast<uint8_t>(e.color >> 24);
  // This comes after the line type is set, so a width of zero or less hides the line whatever its
  // type.
  if (e.width <= 0) pen.Style = PS_NULL;
  return pen;
}

PolBrush WebFillStyle(const PaintWebElement& e) {
  PolBrush brush{};
  brush.Pattern = static_cast<uint8_t>(CJFillTypeToPattern(e.fillType));
  brush.Mode = 1;
  brush.Color = e.fillColor & 0xFFFFFFu;
  brush.ColorTP = 0xFFFFFFu;
  brush.Alpha = static_cast<uint8_t>(e.fillColor >> 24);
  return brush;
}

void DrawWebText(OrvPaint& paint, const PaintWebElement& e) {
  POINT at{};
  if (e.text.empty() || !paint.MapToDevicePoint(e.position, at)) return;
  // The negative sign makes GDI take the value as character height, not cell height. Scale 1 at 96
  // dpi gives about -22.7, rounded to -23.
  const double height = -(e.scale * kTextMmPerSize / 25.4 * paint.dpi);
  if (std::fabs(height) <= 2) return;
  plat::LOGFONTW font{};
  plat::GetDefaultGuiFont(&font);
  font.lfWidth = 0;
  font.lfHeight = static_cast<int32_t>(std::lround(height));
  font.lfWeight = (e.textFlags & 1) != 0 ? 800 : 400;
  // GDI takes font angles in tenths of a degree, so 30 degrees become 300; a view that does not
  // turn text keeps 0.
  const int tenths = paint.rotText ? static_cast<int>(std::lround(10 * paint.rotationDeg)) : 0;
  font.lfEscapement = font.lfOrientation = tenths;
  HFONT handle = CreateFontIndirectW(&font);
  HGDIOBJ savedFont = SelectObject(paint.dc, handle);
  SetTextColor(paint.dc, e.color & 0xFFFFFFu);
  SetBkColor(paint.dc, e.bkColor & 0xFFFFFFu);
  SetBkMode(paint.dc, (e.bkColor >> 24) != 0 ? OPAQUE : TRANSPARENT);
  // DrawTextW clips to its rectangle here, so the side allows one text height per character: 5
  // characters at 22.68 pixels give 113.
  const int extent = static_cast<int>(std::fabs(height) * static_cast<double>(e.text.size()));
  RECT r{at.x, at.y, at.x + extent, at.y + extent};
  DrawTextW(paint.dc, e.text.c_str(), static_cast<int>(e.text.size()), &r, DT_LEFT);
  SetBkMode(paint.dc, TRANSPARENT);
  // The font must leave the device context before it is deleted, so the earlier one is selected
  // back first.
  SelectObject(paint.dc, savedFont);
  DeleteObject(handle);
}

}  // namespace

// Type 5 returns the bare null style without geometric bits; unlisted types draw solid.
uint32_t CJLineTypeToPenStyle(int lineType) {
  int dash = PS_SOLID;
  switch (lineType) {
    case 1: dash = PS_DOT; break;
    case 2: dash = PS_DASH; break;
    case 3: dash = PS_DASHDOT; break;
    case 4: dash = PS_DASHDOTDOT; break;
    case 5: return PS_NULL;
    default: break;
  }
  return static_cast<uint32_t>(PS_GEOMETRIC | PS_ENDCAP_SQUARE | dash);
}

// The type is an index into the table, so 3 gives pattern 5; values outside 0 to 7 give pattern 0.
int CJFillTypeToPattern(int fillType) {
  static constexpr int kPatterns[] = {8, 0, 2, 5, 3, 4, 6, 7};
  return fillType >= 0 && fillType < 8 ? kPatterns[fillType] : 0;
}

void OrvPaint::DrawCJShape(PaintWebDrawing* drawing) {
  if (drawing == nullptr || IsAborted() || drawing->GetElementCount() <= 0 || project == nullptr) return;
  OrvLayer* layer = project->GetCurrentLayer();
  if (layer == nullptr) return;
  CoordInfo lonLat;
  QyDRect box;
  int bound = 0;
  // Once this succeeds, the view must be unbound with the same layer and bound value, which is why
  // the loop below leaves by break and not by return.
  if (!BindLonLatView(*this, layer, &lonLat, &box, &bound)) return;
  PaintWebElement e;
  const int count = drawing->GetElementCount();
  for (int n = 1; n <= count; ++n) {
    if (IsAborted()) break;
    // GetLiveElement has to run first, since it fills the element whose bounds are then tested
    // against the box.
    if (!drawing->GetLiveElement(n, &e) || OutsideBox(e.bounds, box)) continue;
    switch (e.kind) {
      case PaintWebElement::kLine:
        DrawStyledPolylines(*this, {e.points}, WebLineStyle(e));
        break;
      case PaintWebElement::kPolygon:
      // A circle takes the polygon's path, drawn from its points with the same line and fill.
      case PaintWebElement::kCircle:
        DrawStyledPolygon(*this, e.points, WebLineStyle(e), WebFillStyle(e));
        break;
      case PaintWebElement::kPoint: {
        POINT at{};
        const PntPat* icon = drawing->GetIconPattern(e.icon);
        if (icon != nullptr && MapToDevicePoint(e.position, at))
          DrawPntPat(graphics, dc, icon, at.x, at.y, e.scale * dpi / 96.0, dpi, 0, 1.0, -1, 0);
        break;
      }
      case PaintWebElement::kText:
        DrawWebText(*this, e);
        break;
      default:
        break;
    }
  }
  UnbindLonLatView(*this, layer, bound);
}
