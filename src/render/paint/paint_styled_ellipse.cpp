// The renderer's styled ellipse: a device box filled with a fill style (the
// special fill, plain, transparent-pattern, half-transparent or gradient)
// and outlined with a line style, through GDI+ when the renderer has a
// surface with polygon filling on, else through GDI.
#include <cmath>
#include <vector>

#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_gdiplus.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/symbol_gdi_styles.h"

namespace {

constexpr int kPatternHollow = 8, kPatternSpecial = 63;
constexpr int kModeTransparent = 1;
constexpr int kEllipseOutlinePoints = 72;
constexpr double kPi = 3.14159265358979323846;

// Points on the ellipse of the box, grown by `grow` pixels, starting at the
// top and closed by the first point again.
std::vector<POINT> EllipsePoints(int l, int t, int r, int b, double grow) {
  const double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  const double rx = (r - l) / 2.0 + grow, ry = (b - t) / 2.0 + grow;
  std::vector<POINT> points;
  for (int i = 0; i <= kEllipseOutlinePoints; ++i) {
    const double a = 2 * kPi * (i % kEllipseOutlinePoints) / kEllipseOutlinePoints;
    points.push_back(POINT{static_cast<int32_t>(std::lround(cx + rx * std::sin(a))),
                           static_cast<int32_t>(std::lround(cy - ry * std::cos(a)))});
  }
  return points;
}

// The GDI+ brush of the fill style over the ellipse's box: gradients of
// modes 4 and 5 follow a closed line around the ellipse, the others the box
// grown by 2 pixels; modes 3 and 5 have their focus at the centre.
GpBrush* EllipseBrush(const PolBrush& fill, int l, int t, int r, int b) {
  if (fill.Mode <= kModeTransparent) return CreatePolBrushGdiplus(fill, nullptr, 0, nullptr);
  std::vector<POINT> outline;
  if (fill.Mode == 4 || fill.Mode == 5) {
    outline = EllipsePoints(l, t, r, b, 1);
  } else {
    outline = {POINT{l - 2, t - 2}, POINT{r + 2, t - 2}, POINT{r + 2, b + 2}, POINT{l - 2, b + 2}, POINT{l - 2, t - 2}};
  }
  const POINT centre{(l + r) / 2, (t + b) / 2};
  const bool focused = fill.Mode == 3 || fill.Mode == 5;
  return CreatePolBrushGdiplus(fill, outline.data(), static_cast<int>(outline.size()), focused ? &centre : nullptr);
}

// Outlines the ellipse through GDI with the line style over a hollow brush.
void OutlineGdi(HDC dc, const ArcPen& line, int dpi, int l, int t, int r, int b) {
  HPEN pen = CreateArcPen(&line, dpi);
  SelectObject(dc, pen);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, l, t, r + 1, b + 1);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

}  // namespace

int OrvPaint::DrawStyledEllipse(int l, int t, int r, int b, const PolBrush* fill, const ArcPen* line) {
  const int e = r - l + 1, f = b - t + 1;
  if (fill != nullptr && fill->Pattern == kPatternHollow) fill = nullptr;
  QyGdiLib* lib = QyGdiLib::Instance();
  if (graphics != nullptr && lib != nullptr && lib->PolygonFillEnabled()) {
    if (fill != nullptr && fill->Pattern == kPatternSpecial) {
      FillWithPolBrush(graphics, dc, fill, RECT{l, t, r + 1, b + 1});
    } else if (fill != nullptr) {
      if (GpBrush* brush = EllipseBrush(*fill, l, t, r, b)) {
        graphics->FillEllipse(brush, l, t, e, f);
        GdipDeleteBrush(brush);
      }
    }
    if (line != nullptr) {
      if (GpPen* pen = CreateArcPenGdiplus(*line, dpi, 1)) {
        graphics->DrawEllipse(pen, l, t, e, f);
        GdipDeletePen(pen);
      }
    }
    return 1;
  }
  if (fill != nullptr && fill->Pattern == kPatternSpecial) {
    FillWithPolBrush(nullptr, dc, fill, RECT{l, t, r + 1, b + 1});
    if (line != nullptr) OutlineGdi(dc, *line, dpi, l, t, r, b);
    return 1;
  }
  HBRUSH brush = fill != nullptr ? CreatePolBrush(fill, 0, 1.0) : nullptr;
  if (brush != nullptr && fill->Mode == kModeTransparent) {
    // The pattern alone: its background stays the map's.
    const int savedMode = SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, brush);
    SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, l, t, r + 1, b + 1);
    SetBkMode(dc, savedMode);
    if (line != nullptr) OutlineGdi(dc, *line, dpi, l, t, r, b);
  } else if (brush != nullptr && fill->Alpha >= 1 && fill->Alpha <= 254) {
    const std::vector<POINT> outline = EllipsePoints(l, t, r, b, 0);
    FillPolygonBlended(brush, outline.data(), static_cast<int>(outline.size()), fill->Alpha);
    if (line != nullptr) OutlineGdi(dc, *line, dpi, l, t, r, b);
  } else {
    HPEN pen = line != nullptr ? CreateArcPen(line, dpi) : nullptr;
    SelectObject(dc, pen != nullptr ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
    SelectObject(dc, brush != nullptr ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
    Ellipse(dc, l, t, r + 1, b + 1);
    if (pen != nullptr) DeleteObject(pen);
  }
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  if (brush != nullptr) DeleteObject(brush);
  return 1;
}
