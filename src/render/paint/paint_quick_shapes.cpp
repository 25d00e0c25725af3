// Stage 8001's quick shapes: lines with dash styles and arrow heads,
// rectangles, circles and polygons with hatched or transparent fills, point
// symbols, texts with a halo or a graded shadow, and point patterns of the
// project's symbology. Sizes are millimetres at the current layer's
// reference scale: an element that is not fixed grows and shrinks with the
// map.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/qy_gdi_graphics.h"
#include "layers/orv_layer.h"
#include "platform/plat_default_font.h"
#include "platform/plat_draw_text.h"
#include "platform/plat_gdiplus.h"
#include "platform/plat_logfont.h"
#include "platform/plat_mfc_gdi.h"
#include "foundation/qy_profile_values.h"
#include "render/labels/label_halo.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_quick_shape.h"
#include "render/paint/paint_shape_primitives.h"
#include "render/symbology/arc_arrow.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_gdi_styles.h"
#include "render/symbology/symbol_records.h"

namespace {

// Draws the quick shapes of the current layer one element at a time. DrawQShapes binds the layer,
// takes its reference scale, and for each element that is shown and passes the filter works out
// one ratio, which turns the element's millimetres into millimetres on the device at the present
// view scale. It then hands the element to the line, area, symbol, text or pattern routine. Lines
// and polygons stay in map coordinates until the shared styled drawing, while symbols, texts and
// patterns map one anchor point and build their shape around it in device pixels. The routines
// share no state but the paint object and its device context.
constexpr int kKindBitmap = 1, kKindVector = 2;
constexpr int kArrowStyle = 2;
constexpr double kSymbolOutlineMm = 0.3;

using Element = PaintQuickElement;

// Line types 1 to 4 equal GDI's PS_DASH to PS_DASHDOTDOT and go straight into the style; 5 gives
// the null pen, and other values, 0 included, a solid one. The width stays in millimetres. The
// element's alpha is not used here: it acts on fills alone.
ArcPen LineStyle(const Element& e, double ratio) {
  ArcPen pen{};
  const int dash = e.lineType >= 1 && e.lineType <= 5 ? e.lineType : PS_SOLID;
  pen.Style = static_cast<uint32_t>(dash == 5 ? PS_NULL : (PS_GEOMETRIC | PS_ENDCAP_SQUARE | dash));
  pen.Width = static_cast<float>(e.width * ratio);
  pen.Color = e.color & 0xFFFFFFu;
  pen.Alpha = 255;
  if (e.width <= 0) pen.Style = PS_NULL;
  return pen;
}

PolBrush FillStyle(const Element& e) {
  PolBrush brush{};
  brush.Pattern = static_cast<uint8_t>(e.fillType < 0 ? kShapeFillHollow : e.fillType);
  brush.Mode = e.fillType >= 1 ? 1 : 0;
  brush.Color = e.fillColor & 0xFFFFFFu;
  brush.ColorTP = 0xFFFFFFu;
  // The clamp keeps the product inside one byte: 0.5 gives 127, while an unclamped 1.2 would give
  // 306, which does not fit.
  brush.Alpha = static_cast<uint8_t>(std::clamp(e.alpha, 0.0, 1.0) * 255);
  return brush;
}

// The device points of the map points, and the map points of device points.
std::vector<_FPOINT> ToDevice(OrvPaint& paint, const std::vector<_FPOINT>& points) {
  std::vector<_FPOINT> device(points.size());
  for (size_t i = 0; i < points.size(); ++i) paint.MapToDevice(points[i], device[i]);
  return device;
}

_FPOINT ToMap(OrvPaint& paint, const _FPOINT& device) {
  _FPOINT map;
  paint.DeviceToMap(device, map);
  return map;
}

// Shortens the line in device pixels, where the arrow size is known, and maps the new ends back to
// map coordinates for the styled drawing. The device copy keeps the true ends, so the heads still
// reach them.
void DrawLine(OrvPaint& paint, const Element& e, double ratio) {
  const ArcPen style = LineStyle(e, ratio);
  std::vector<_FPOINT> points = e.points;
  const bool arrows = e.type == Element::kArrow && points.size() >= 2;
  const std::vector<_FPOINT> device = arrows ? ToDevice(paint, points) : std::vector<_FPOINT>{};
  const bool arrowFix = QyGetProfileInt(u"SystemEnvMgr", u"ArrowFix", 1) != 0;
  const double w = e.width / 25.4 * paint.dpi * ratio, a = e.arrow / 25.4 * paint.dpi * ratio;
  if (arrows && arrowFix) {
    // The line stops inside the arrow heads.
    const size_t n = device.size();
    _FPOINT end = device[n - 1];
    // A 3 mm arrow at 300 dpi and ratio 1 makes a about 35.4 pixels, so the line ends about 21.3
    // pixels before the tip and its square cap does not show beyond the head.
    ShortenSegmentEnd(&end, device[n - 2], 0.6 * a);
    points[n - 1] = ToMap(paint, end);
    if ((e.arrowFlag & 1) != 0) {
      _FPOINT start = device[0];
      ShortenSegmentEnd(&start, device[1], 0.6 * a);
      points[0] = ToMap(paint, start);
    }
  }
  DrawStyledPolylines(paint, {points}, style);
  if (!arrows) return;
  ArcArrow arrow(kArrowStyle, e.color & 0xFFFFFFu, static_cast<double>(std::lround(w)));
  if (paint.graphics != nullptr) arrow.SetGraphics(paint.graphics);
  CDC target(paint.dc);
  const double offset = arrowFix ? 0 : -2 * w;
  const size_t n = device.size();
  arrow.DrawOnDC(&target, a, device[n - 2].x, device[n - 2].y, device[n - 1].x, device[n - 1].y, 2, offset);
  // The two points are passed in reverse order, so the head at the start points away from the
  // line.
  if ((e.arrowFlag & 1) != 0) arrow.DrawOnDC(&target, a, device[1].x, device[1].y, device[0].x, device[0].y, 0, offset);
}

void DrawArea(OrvPaint& paint, const Element& e, double ratio) {
  const ArcPen line = LineStyle(e, ratio);
  const PolBrush fill = FillStyle(e);
  if (e.type == Element::kCircle) {
    POINT c{}, rim{};
    if (!paint.MapToDevicePoint(e.points[0], c) || !paint.MapToDevicePoint(e.points[1], rim)) return;
    // The second point lies on the rim. The radius is measured between device points: a centre at
    // (100, 100) and a rim point at (103, 104) give 5 pixels.
    const int r = static_cast<int>(std::lround(std::hypot(rim.x - c.x, rim.y - c.y)));
    paint.DrawStyledEllipse(c.x - r, c.y - r, c.x + r, c.y + r, e.fillType >= 0 ? &fill : nullptr,
                            IsNullPen(line) ? nullptr : &line);
    return;
  }
  std::vector<_FPOINT> ring;
  if (e.type == Element::kRectangle) {
    const _FPOINT& p = e.points[0];
    const _FPOINT& q = e.points[1];
    // The two points are opposite corners. The ring is built in map coordinates, so the rectangle
    // turns with a rotated map.
    ring = {_FPOINT(p.x, p.y), _FPOINT(p.x, q.y), _FPOINT(q.x, q.y), _FPOINT(q.x, p.y)};
  } else {
    ring = e.points;
  }
  DrawStyledPolygon(paint, ring, line, fill);
}

// Sizes the symbol in whole pixels around its anchor: 4 mm at 96 dpi and ratio 1 gives s = 15 and
// h = 7. An upward triangle then has its apex 7 pixels above the anchor and its base 3 below, as
// device y grows downwards.
void DrawSymbol(OrvPaint& paint, const Element& e, double ratio) {
  POINT at{};
  if (!paint.MapToDevicePoint(e.position, at)) return;
  const int s = static_cast<int>(std::lround(paint.dpi * e.size / 25.4 * ratio));
  const int h = s / 2, x = at.x, y = at.y;
  std::vector<POINT> polygon;
  switch (e.type) {
    case Element::kDiamond:
      polygon = {{x - h, y}, {x, y - h}, {x + h, y}, {x, y + h}};
      break;
    case Element::kTriangleUp:
      polygon = {{x - h, y + s / 4}, {x, y - h}, {x + h, y + s / 4}};
      break;
    case Element::kTriangleDown:
      polygon = {{x - h, y - s / 4}, {x, y + h}, {x + h, y - s / 4}};
      break;
    default:
      break;
  }
  if (!polygon.empty()) polygon.push_back(polygon.front());
  ArcPen outline{};
  outline.Style = static_cast<uint32_t>(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_SOLID);
  outline.Width = static_cast<float>(kSymbolOutlineMm * ratio);
  outline.Color = e.color & 0xFFFFFFu;
  outline.Alpha = 255;
  PolBrush solid{};
  solid.Pattern = kShapeFillSolid;
  solid.Color = e.color & 0xFFFFFFu;
  solid.ColorTP = 0xFFFFFFu;
  solid.Alpha = 255;
  const bool open = e.open != 0;
  if (e.type == Element::kSquare || e.type == Element::kCircleSymbol) {
    if (e.type == Element::kCircleSymbol) {
      paint.DrawStyledEllipse(x - h, y - h, x + h, y + h, open ? nullptr : &solid, open ? &outline : nullptr);
      return;
    }
    polygon = {{x - h, y - h}, {x - h, y + h}, {x + h, y + h}, {x + h, y - h}, {x - h, y - h}};
  }
  // An unknown type has left the polygon empty; returning here, before the pen and brush are made,
  // leaves nothing to delete.
  if (polygon.empty()) return;
  HPEN pen = open ? CreateArcPen(&outline, paint.dpi) : nullptr;
  HBRUSH brush = open ? nullptr : CreatePolBrush(&solid, 0, 1.0);
  SelectObject(paint.dc, pen != nullptr ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
  SelectObject(paint.dc, brush != nullptr ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
  Polygon(paint.dc, polygon.data(), static_cast<int>(polygon.size()));
  // GDI does not delete a pen or brush that is still selected, so stock objects go in first. The
  // device context is left with the black pen and the null brush, not with what it held before.
  SelectObject(paint.dc, GetStockObject(BLACK_PEN));
  SelectObject(paint.dc, GetStockObject(NULL_BRUSH));
  if (pen != nullptr) DeleteObject(pen);
  if (brush != nullptr) DeleteObject(brush);
}

// The text height in device pixels (negative, a character height) after
// the renderer's limits; 0 when the text is dropped.
double TextHeight(const OrvPaint& paint, const Element& e, double ratio) {
  // For a 3 mm text at 96 dpi and ratio 1 this is about -11.3; with LogPointAdj on, the next step
  // makes it about -15.1.
  double t = -(e.height / 25.4 * paint.dpi * ratio);
  if (QyGetProfileInt(u"SystemEnvMgr", u"LogPointAdj", 0) != 0) t *= 4.0 / 3.0;
  return paint.LimitTextHeight(t);
}

void DrawText(OrvPaint& paint, const Element& e, double ratio) {
  POINT at{};
  if (e.text.empty() || !paint.MapToDevicePoint(e.position, at)) return;
  const double t = TextHeight(paint, e, ratio);
  if (t == 0) return;
  plat::LOGFONTW font{};
  plat::GetDefaultGuiFont(&font);
  font.lfCharSet = 1;  // the default character set
  font.lfWidth = 0;
  font.lfHeight = static_cast<int32_t>(std::lround(t));
  // GDI takes font angles in tenths of a degree, so 12.5 degrees becomes 125.
  const int tenths = paint.rotText ? static_cast<int>(std::lround(10 * paint.rotationDeg)) : 0;
  font.lfEscapement = font.lfOrientation = tenths;
  HFONT handle = CreateFontIndirectW(&font);
  HGDIOBJ savedFont = SelectObject(paint.dc, handle);
  const int length = static_cast<int>(e.text.size());
  RECT box{0, 0, 0, 0};
  DrawTextW(paint.dc, e.text.c_str(), length, &box, DT_CALCRECT);
  const int w = box.right - box.left, h = box.bottom - box.top;
  int x = at.x, y = at.y;
  // Centre wins over right when both bits are set, as middle does over bottom below. With align 5,
  // a text 40 wide and 12 high moves 20 left and 6 up.
  if ((e.align & 1) != 0) x -= w / 2;
  else if ((e.align & 2) != 0) x -= w;
  if ((e.align & 4) != 0) y -= h / 2;
  else if ((e.align & 8) != 0) y -= h;
  auto drawAt = [&](int dx, int dy, COLORREF colour) {
    SetTextColor(paint.dc, colour);
    RECT r{x + dx, y + dy, x + dx + w, y + dy + h};
    DrawTextW(paint.dc, e.text.c_str(), length, &r, DT_LEFT);
  };
  const bool background = (e.colorBk >> 24) == 0;
  SetBkColor(paint.dc, e.colorBk & 0xFFFFFFu);
  SetBkMode(paint.dc, background ? OPAQUE : TRANSPARENT);
  const double height = std::fabs(t);
  if ((e.bkMode & 3) != 0) {
    // Halo and shadow are built from overlapping copies; with an opaque background each copy's box
    // would cover the ones drawn before it.
    SetBkMode(paint.dc, TRANSPARENT);
    if ((e.bkMode & 2) != 0) {
      const int n = static_cast<int>(height * 2.5 / 50 + 1.5);
      // The farthest and lightest copy goes first, so nearer, darker ones lie over it. A height of
      // 30 gives n = 3 and greys 192, 149 and 106.
      for (int k = n; k >= 1; --k) {
        const int grey = 64 + 128 * k / n;
        drawAt(k, k, RGB(grey, grey, grey));
      }
    }
    if ((e.bkMode & 1) != 0) {
      const COLORREF halo = ShadowColorFromText(e.color & 0xFFFFFFu);
      // A height of 30 gives m = 1, nine copies in a 3 by 3 block; from 50 on it is 2, which makes
      // 25 copies.
      const int m = static_cast<int>(height / 50 + 1);
      for (int dy = -m; dy <= m; ++dy)
        for (int dx = -m; dx <= m; ++dx) drawAt(dx, dy, halo);
    }
  }
  drawAt(0, 0, e.color & 0xFFFFFFu);
  SetBkMode(paint.dc, TRANSPARENT);
  SelectObject(paint.dc, savedFont);
  DeleteObject(handle);
}

// The mean of the width and height of a pattern's own box: millimetres for
// a vector symbol, pixels for a bitmap; 0 when the block does not say.
double PatternMeanSize(const PntPat& pattern, int kind) {
  if (pattern.PatternData == nullptr) return 0;
  // The box is four doubles after 8 bytes, so 40 bytes must be present; the bitmap case below
  // needs 4 + 8 = 12. The values are copied out because the block need not be aligned for them.
  if (kind == kKindVector && pattern.PatternSize >= 40) {
    double box[4];
    std::memcpy(box, pattern.PatternData + 8, sizeof box);
    return (std::fabs(box[2] - box[0]) + std::fabs(box[3] - box[1])) / 2;
  }
  if (kind == kKindBitmap && pattern.PatternSize >= 12) {
    int32_t size[2];
    std::memcpy(size, pattern.PatternData + 4, sizeof size);
    return (std::abs(size[0]) + std::abs(size[1])) / 2.0;
  }
  return 0;
}

void DrawPattern(OrvPaint& paint, const Element& e, double ratio, RenderParams* source) {
  POINT at{};
  if (source == nullptr || !paint.MapToDevicePoint(e.position, at)) return;
  const PntPat* pattern = source->FindPntPat(e.renderId, 1, nullptr);
  if (pattern == nullptr || !paint.IsInScaleRange(pattern->ScaleDispControl)) return;
  const int kind = GetPntPatKind(pattern) & 0xF;
  QyGdiGraphics* graphics = pattern->GdiplusFlag == 0 ? paint.graphics : nullptr;
  if (kind == kKindVector) {
    const double angle = paint.rotSymbol ? paint.rotationDeg : 0;
    double scale = pattern->Factor > 0 ? pattern->Factor : 1.0;
    const double mean = PatternMeanSize(*pattern, kind);
    // A size on the element replaces the pattern's own Factor: 6 mm over a mean of 4 mm gives a
    // scale of 1.5.
    if (e.size > 0 && mean > 0) scale = e.size / mean;
    DrawPntPat(graphics, paint.dc, pattern, at.x, at.y, scale * ratio, paint.dpi, 0, 1.0, -1, angle);
  } else if (kind == kKindBitmap) {
    double scale = paint.dpi / 96.0;
    const double mean = PatternMeanSize(*pattern, kind);
    // Millimetres become pixels before the division, as a bitmap's mean is in pixels: 6 mm at 96
    // dpi is about 22.7, which over a mean of 16 gives about 1.42.
    if (e.size > 0 && mean > 0) scale = paint.dpi * e.size / 25.4 / mean * ratio;
    DrawPntPat(graphics, paint.dc, pattern, at.x, at.y, scale, paint.dpi, 0, 1.0, -1, 0);
  }
}

// Tests the anchor alone, edges included, so a symbol or text anchored outside the view is left
// out even where its body would reach in.
bool InView(const OrvPaint& paint, const _FPOINT& p) {
  const QyDRect& box = paint.viewWindow;
  return p.x >= box.x1 && p.x <= box.x2 && p.y >= box.y1 && p.y <= box.y2;
}

}  // namespace

// Without bit 7 even unknown kinds pass; with it they are refused. Flags 0xC0 let through just
// polylines and arrows, and 0x80 alone nothing.
bool QuickShapeFilterAllows(int flags, const PaintQuickElement& e) {
  if ((flags & 0x80) == 0) return true;
  switch (e.kind) {
    case Element::kLineArea:
      return (e.type == Element::kPolyline || e.type == Element::kArrow) ? (flags & 0x40) != 0 : (flags & 0x20) != 0;
    case Element::kSymbol:
    case Element::kPattern:
      return (flags & 0x10) != 0;
    case Element::kText:
      return (flags & 0x08) != 0;
    default:
      return false;
  }
}

void ShortenSegmentEnd(_FPOINT* end, const _FPOINT& other, double distance) {
  const double dx = other.x - end->x, dy = other.y - end->y, length = std::hypot(dx, dy);
  // The length check also keeps the divisions below from dividing by zero.
  if (distance <= 0 || length <= 0) return;
  end->x += dx / length * distance;
  end->y += dy / length * distance;
}

void OrvPaint::DrawQShapes(PaintQuickShape* shape, int filterFlags, RenderParams* patternSource) {
  if (shape == nullptr || IsAborted() || shape->GetElementCount() <= 0 || project == nullptr) return;
  OrvLayer* layer = project->GetCurrentLayer();
  if (layer == nullptr) return;
  BindLayer(layer);
  const double reference = layerScaleDenominator;
  RenderParams* source = patternSource != nullptr ? patternSource : shape->GetPatternSource();
  PaintQuickElement e;
  const int count = shape->GetElementCount();
  for (int n = 1; n <= count; ++n) {
    if (IsAborted()) break;
    if (!shape->GetShownElement(n, &e) || !QuickShapeFilterAllows(filterFlags, e)) continue;
    // With a reference of 1000 and a view at 1:500 the ratio is 2, so the element doubles in size.
    // Fixed elements, and scales that are not positive, use 1.
    const double ratio = !e.fixed && scaleDenominator > 0 && reference > 0 ? reference / scaleDenominator : 1.0;
    switch (e.kind) {
      case Element::kLineArea:
        // DrawLine and DrawArea index the first and last two points on the strength of this check.
        // There is no view test on the points, since a line can cross the view with both ends
        // outside it.
        if (e.points.size() < 2) break;
        if (e.type == Element::kPolyline || e.type == Element::kArrow) DrawLine(*this, e, ratio);
        else DrawArea(*this, e, ratio);
        break;
      case Element::kSymbol:
        if (InView(*this, e.position)) DrawSymbol(*this, e, ratio);
        break;
      case Element::kText:
        if (InView(*this, e.position)) DrawText(*this, e, ratio);
        break;
      case Element::kPattern:
        if (InView(*this, e.position)) DrawPattern(*this, e, ratio, source);
        break;
      default:
        break;
    }
  }
}
