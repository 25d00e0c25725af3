/*
 * Turns chart shapes into drawing calls for three targets: a device context, a GDI+ drawing
 * context and an output device whose y axis points up. Values are transformed and scaled into
 * drawn sizes as they are stored, so the transform and scale have to be set before the values.
 * DrawWithContext then wraps whichever context it is given in a canvas and hands that to the
 * virtual DrawTo, where a derived chart issues polygons, ellipses and pies. Both canvases build
 * their pens and brushes per shape and release them when the shape is done. Output devices bypass
 * the canvases and use the helpers that work in doubles.
 */
#include "ui/qy_chart.h"

#include <algorithm>
#include <cmath>

#include "geometry/qy_circle_arcs.h"
#include "graphics/qy_gdi_graphics.h"
#include "platform/plat_gdiplus.h"

int QyChartRound(double x) {
  return x >= 0 ? static_cast<int>(std::floor(x + 0.5)) : static_cast<int>(std::ceil(x - 0.5));
}

int QyChartWhole(double x) { return static_cast<int>(std::trunc(x)); }

// Each product is cut to its whole part and masked to one byte, so it cannot spill into the
// neighbouring channel: 201 at factor 0.5 becomes 100.
std::uint32_t QyChartScaleColor(std::uint32_t color, double factor) {
  const auto channel = [&](int shift) {
    return static_cast<std::uint32_t>(QyChartWhole(((color >> shift) & 0xFF) * factor) & 0xFF) << shift;
  };
  return (color & 0xFF000000u) | channel(0) | channel(8) | channel(16);
}

// Red and blue trade places, because a colour reference holds red in its low byte while ARGB holds
// blue there; green stays where it is.
std::uint32_t QyChartArgb(std::uint32_t color, int alpha) {
  return (static_cast<std::uint32_t>(alpha & 0xFF) << 24) | ((color & 0xFF) << 16) | (color & 0xFF00) |
         ((color >> 16) & 0xFF);
}

QyChartFill QyChartGradientBrush(int red, int green, int blue, int alpha, const RECT& rect, float angle,
                                 double brightening, double darkening) {
  // Only the light stop is capped: 200 brightened by 1.5 would be 300, which without the cap would
  // be masked to 44.
  const auto argb = [&](double f, bool cap) {
    const auto c = [&](int v) {
      const double s = v * f;
      return static_cast<std::uint32_t>(QyChartWhole(cap ? std::min(255.0, s) : s) & 0xFF);
    };
    return (static_cast<std::uint32_t>(alpha & 0xFF) << 24) | (c(red) << 16) | (c(green) << 8) | c(blue);
  };
  QyChartFill fill;
  fill.gradient = true;
  fill.rect = rect;
  fill.angle = angle;
  fill.gamma = false;
  fill.stops = {{argb(darkening, false), 0.0f}, {argb(brightening, true), 1.0f}};
  // A canvas that cannot draw gradients reads only this field, so it paints the face in the dark
  // shade.
  fill.argb = fill.stops[0].argb;
  return fill;
}

// Uses the polar radius of the ellipse, not its parametric form, so the point really lies in the
// direction of the angle. For a 40 by 20 box at 45 degrees, r is about 12.65 and both offsets are
// about 8.94; the parametric form would give 14.14 and 7.07.
void QyChartEllipsePoint(const RECT& box, double angle, double* x, double* y) {
  const double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
  const double cx = box.left + rx, cy = box.top + ry;
  const double a = angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  double r = 0;
  // A box without width or height keeps r at 0, which yields its centre and avoids dividing by
  // zero.
  if (rx > 0 && ry > 0) r = 1.0 / std::sqrt(c * c / (rx * rx) + s * s / (ry * ry));
  *x = cx + r * c;
  *y = cy + r * s;
}

void QyChartAppendArc(const RECT& box, double start, double sweep, std::vector<POINT>* points) {
  // About one point every two pixels of a circle of the larger radius, at
  // least one every 15 degrees.
  const double radius = std::max(box.right - box.left, box.bottom - box.top) / 2.0;
  // For radius 100 the step is 360 / 314, about 1.15 degrees, so a 90 degree sweep takes 79
  // segments. The inner limit of 8 also covers a radius of zero.
  const double step = std::min(15.0, std::max(0.5, 360.0 / std::max(8.0, M_PI * radius)));
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / step)));
  for (int i = 0; i <= n; ++i) {
    double x, y;
    QyChartEllipsePoint(box, start + sweep * i / n, &x, &y);
    const POINT p{QyChartRound(x), QyChartRound(y)};
    // Neighbours that round to the same pixel are merged, also with a point the caller had already
    // put in the list, so fewer than n + 1 points may be added.
    if (points->empty() || points->back().x != p.x || points->back().y != p.y) points->push_back(p);
  }
}

_FPOINT QyChartDeviceEllipsePoint(double cx, double cy, double rx, double ry, double angle) {
  const double a = angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  // A flat ellipse is its axis: the point of the same direction on it.
  if (!(rx > 0 && ry > 0)) return _FPOINT(cx + rx * c, cy + ry * s, 0);
  const double r = 1.0 / std::sqrt(c * c / (rx * rx) + s * s / (ry * ry));
  return _FPOINT(cx + r * c, cy + r * s, 0);
}

// Start and end alone fit two arcs of the ellipse, the wanted one and its complement; the point at
// half the sweep tells them apart.
void QyChartAppendDeviceArc(double cx, double cy, double rx, double ry, double start, double sweep,
                            std::vector<_FPOINT>* points) {
  const _FPOINT from = QyChartDeviceEllipsePoint(cx, cy, rx, ry, start);
  const _FPOINT to = QyChartDeviceEllipsePoint(cx, cy, rx, ry, start + sweep);
  const _FPOINT through = QyChartDeviceEllipsePoint(cx, cy, rx, ry, start + sweep / 2);
  if (!(rx > 0 && ry > 0)) {
    // A flat ellipse: its arc is the straight run through the three points.
    for (const _FPOINT& p : {from, through, to}) points->push_back(p);
    return;
  }
  std::vector<_FPOINT> arc;
  int orientation = kQyArcFollowPoints;
  QyArcBetweenPoints(_FPOINT(cx, cy, 0), _FPOINT(cx + rx, cy, 0), _FPOINT(cx, cy + ry, 0), from, to, through, 0,
                     arc, orientation);
  points->insert(points->end(), arc.begin(), arc.end());
}

// Leaves its brush set on the device. The pen is not touched, so the caller must set the outline
// pen beforehand.
void QyChartFillDevicePolygon(OrvAuxDev& device, const std::vector<_FPOINT>& points, std::uint32_t color) {
  OrvAuxBrush brush;
  brush.colour = color & 0xFFFFFFu;
  brush.pattern = 0;
  device.SetBrush(brush);
  device.DrawPolygon(points.data(), static_cast<int>(points.size()), nullptr);
}

// ---- The chart base --------------------------------------------------------

OrvAuxPen QyBaseChart::NoDevicePen() {
  OrvAuxPen none;
  none.style = PS_NULL;
  none.width = 0;
  return none;
}

// Differs from PlaceBox in the vertical cases so that a flag keeps the same edge on the anchor
// when y grows upwards. With flag 8, y = 100 and h = 30, PlaceBox returns the top 70 and this
// returns the bottom 100; both boxes rest on the anchor. Flag 1 wins over 2, and 4 over 8.
void QyBaseChart::PlaceDeviceBox(double x, double y, double w, double h, int flags, double* x0, double* y0) {
  *x0 = (flags & 1) ? x - w / 2 : (flags & 2) ? x - w : x;
  *y0 = (flags & 4) ? y - h / 2 : (flags & 8) ? y : y - h;
}

// A negative count empties the list. Growing it adds items of size 0, and this must come before
// SetValue, which ignores an index beyond the list.
void QyBaseChart::SetItemCount(int n) { items.resize(std::max(0, n)); }

// The mode, offset and scale are read now, so changing them later leaves stored sizes as they are.
// In mode 2 with scale 4, the value 9 gives size 3 * 4 = 12.
void QyBaseChart::SetValue(int index, double value) {
  if (index < 0 || index >= GetItemCount()) return;
  double t;
  switch (transformMode) {
    case 1: t = value == 0 ? 0 : 1 / value; break;
    // A negative value has no root: it gets no size, so it is never drawn.
    case 2: t = value > 0 ? std::sqrt(value) : 0; break;
    case 3: t = value > 0 ? std::log(value) : 0; break;
    case 4: t = value > 0 ? std::log10(value) : 0; break;
    // The offset counts only here; the numbered modes ignore it.
    default: t = value + transformOffset; break;
  }
  items[index].value = value;
  // A scale of zero or less means no scaling, not a size of zero.
  items[index].size = valueScale > 0 ? t * valueScale : t;
}

// An index outside the list, such as -1, colours every item.
void QyBaseChart::SetColor(int index, std::uint32_t color) {
  if (index < 0 || index >= GetItemCount()) {
    for (auto& item : items) item.color = color;
    return;
  }
  items[index].color = color;
}

// Halving is done in integers: a width of 5 centred on x = 10 starts at 8, where the overload in
// doubles gives 7.5.
void QyBaseChart::PlaceBox(int x, int y, int w, int h, int flags, int* x0, int* y0) {
  *x0 = (flags & 1) ? x - w / 2 : (flags & 2) ? x - w : x;
  *y0 = (flags & 4) ? y - h / 2 : (flags & 8) ? y - h : y;
}

void QyBaseChart::PlaceBox(double x, double y, double w, double h, int flags, double* x0, double* y0) {
  *x0 = (flags & 1) ? x - w / 2 : (flags & 2) ? x - w : x;
  *y0 = (flags & 4) ? y - h / 2 : (flags & 8) ? y - h : y;
}

// On false the stroke is left untouched, so callers must test the result before using it. A pen
// width of 0 becomes 1.
bool QyBaseChart::ChartStroke(QyChartStroke* stroke) const {
  if ((pen.lopnStyle & PS_STYLE_MASK) == PS_NULL) return false;
  stroke->style = static_cast<int>(pen.lopnStyle & PS_STYLE_MASK);
  stroke->width = std::max(1, static_cast<int>(pen.lopnWidth.x));
  stroke->argb = QyChartArgb(pen.lopnColor, 0xFF);
  return true;
}

int QyBaseChart::DrawWithContext(HDC dc, QyGdiGraphics* graphics, int x, int y, int flags) {
  // The drawing context takes precedence when both are given. The canvas lives only for the DrawTo
  // call, so DrawTo must not keep a reference to it.
  if (graphics != nullptr && graphics->graphics != nullptr) {
    QyChartSmoothCanvas canvas(graphics);
    return DrawTo(canvas, x, y, flags);
  }
  if (dc == nullptr) return 0;
  QyChartDcCanvas canvas(dc);
  return DrawTo(canvas, x, y, flags);
}

// ---- The device-context canvas: solid brushes, whole pixels ----------------

namespace {

COLORREF Rgb(std::uint32_t argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

// Selects the fill's brush and the outline's pen for one shape.
class DcTools {
 public:
  DcTools(HDC dc, const QyChartFill* fill, const QyChartStroke* stroke) : dc_(dc) {
    brush_ = fill != nullptr ? CreateSolidBrush(Rgb(fill->argb)) : nullptr;
    pen_ = stroke != nullptr ? CreatePen(stroke->style, stroke->width, Rgb(stroke->argb)) : nullptr;
    // Without a fill or stroke the stock null object is selected; otherwise the shape would pick
    // up whatever the context had selected before.
    oldBrush_ = SelectObject(dc, brush_ != nullptr ? brush_ : GetStockObject(NULL_BRUSH));
    oldPen_ = SelectObject(dc, pen_ != nullptr ? pen_ : GetStockObject(NULL_PEN));
  }
  ~DcTools() {
    // The old objects go back first, because GDI does not delete a brush or pen properly while it
    // is selected into a context.
    SelectObject(dc_, oldBrush_);
    SelectObject(dc_, oldPen_);
    if (brush_ != nullptr) DeleteObject(brush_);
    if (pen_ != nullptr) DeleteObject(pen_);
  }

 private:
  HDC dc_;
  HBRUSH brush_, oldBrush_;
  HPEN pen_, oldPen_;
};

}  // namespace

void QyChartDcCanvas::Polygon(const std::vector<POINT>& points, const QyChartFill* fill,
                              const QyChartStroke* stroke) {
  if (points.size() < 3) return;
  DcTools tools(dc_, fill, stroke);
  ::Polygon(dc_, points.data(), static_cast<int>(points.size()));
}

void QyChartDcCanvas::Ellipse(const RECT& box, const QyChartFill* fill, const QyChartStroke* stroke) {
  DcTools tools(dc_, fill, stroke);
  ::Ellipse(dc_, box.left, box.top, box.right, box.bottom);
}

void QyChartDcCanvas::Pie(const RECT& box, double start, double sweep, const QyChartFill* fill,
                          const QyChartStroke* stroke) {
  // A pie is the centre and the points of its arc.
  std::vector<POINT> points{{(box.left + box.right) / 2, (box.top + box.bottom) / 2}};
  // If each arc point rounds to the centre, merging leaves just the centre and its closing copy,
  // and Polygon then draws nothing.
  QyChartAppendArc(box, start, sweep, &points);
  points.push_back(points.front());
  Polygon(points, fill, stroke);
}

// ---- The drawing-context canvas: gradients and alpha -----------------------

namespace {

// The caller owns the returned brush and must delete it. A gradient with fewer than two stops
// falls back to the solid colour.
GpBrush* MakeBrush(const QyChartFill& fill) {
  GpBrush* brush = nullptr;
  if (!fill.gradient || fill.stops.size() < 2) {
    GpSolidFill* solid = nullptr;
    GdipCreateSolidFill(fill.argb, &solid);
    return reinterpret_cast<GpBrush*>(solid);
  }
  // The sides are kept at 1 or more, since GDI+ refuses a line brush over an empty rectangle and a
  // thin face would lose its fill.
  const GpRect rect{fill.rect.left, fill.rect.top, std::max(1, static_cast<int>(fill.rect.right - fill.rect.left)),
                    std::max(1, static_cast<int>(fill.rect.bottom - fill.rect.top))};
  if (GdipCreateLineBrushFromRectWithAngleI(&rect, fill.stops.front().argb, fill.stops.back().argb, fill.angle, 0,
                                            WrapModeTileFlipXY, &brush) != Ok)
    return nullptr;
  // Creating the brush uses just the first and last colours; stops in between need the preset
  // blend, whose positions must run from 0 to 1.
  if (fill.stops.size() > 2) {
    std::vector<ARGB> colors;
    std::vector<REAL> positions;
    for (const auto& stop : fill.stops) colors.push_back(stop.argb), positions.push_back(stop.position);
    GdipSetLinePresetBlend(brush, colors.data(), positions.data(), static_cast<int>(colors.size()));
  }
  GdipSetLineGammaCorrection(brush, fill.gamma ? 1 : 0);
  return brush;
}

GpPen* MakePen(const QyChartStroke& stroke) {
  GpPen* pen = nullptr;
  if (GdipCreatePen1(stroke.argb, static_cast<REAL>(stroke.width), UnitPixel, &pen) != Ok) return nullptr;
  // The GDI styles from dash to dash-dot-dot have the same numbers, 1 to 4, as the GDI+ dash
  // styles, so the value passes through unchanged.
  if (stroke.style >= PS_DASH && stroke.style <= PS_DASHDOTDOT) GdipSetPenDashStyle(pen, stroke.style);
  return pen;
}

// Owns both handles for one shape, so it must not be copied. A null member means that part was not
// asked for or could not be created, and the canvas skips it.
struct SmoothTools {
  SmoothTools(const QyChartFill* fill, const QyChartStroke* stroke)
      : brush(fill != nullptr ? MakeBrush(*fill) : nullptr), pen(stroke != nullptr ? MakePen(*stroke) : nullptr) {}
  ~SmoothTools() {
    if (brush != nullptr) GdipDeleteBrush(brush);
    if (pen != nullptr) GdipDeletePen(pen);
  }
  GpBrush* brush;
  GpPen* pen;
};

}  // namespace

void QyChartSmoothCanvas::Polygon(const std::vector<POINT>& points, const QyChartFill* fill,
                                  const QyChartStroke* stroke) {
  if (points.size() < 3) return;
  SmoothTools tools(fill, stroke);
  if (tools.brush != nullptr) graphics_->FillPolygon(tools.brush, points.data(), static_cast<int>(points.size()));
  // DrawLines does not close the figure; the outline is complete only when the last point repeats
  // the first. It comes after the fill so that the fill does not cover it.
  if (tools.pen != nullptr) graphics_->DrawLines(tools.pen, points.data(), static_cast<int>(points.size()));
}

void QyChartSmoothCanvas::Ellipse(const RECT& box, const QyChartFill* fill, const QyChartStroke* stroke) {
  SmoothTools tools(fill, stroke);
  const int w = box.right - box.left, h = box.bottom - box.top;
  if (tools.brush != nullptr) graphics_->FillEllipse(tools.brush, box.left, box.top, w, h);
  if (tools.pen != nullptr) graphics_->DrawEllipse(tools.pen, box.left, box.top, w, h);
}

void QyChartSmoothCanvas::Pie(const RECT& box, double start, double sweep, const QyChartFill* fill,
                              const QyChartStroke* stroke) {
  SmoothTools tools(fill, stroke);
  const int w = box.right - box.left, h = box.bottom - box.top;
  if (tools.brush != nullptr)
    graphics_->FillPie(tools.brush, box.left, box.top, w, h, static_cast<float>(start), static_cast<float>(sweep));
  if (tools.pen != nullptr)
    graphics_->DrawPie(tools.pen, box.left, box.top, w, h, static_cast<float>(start), static_cast<float>(sweep));
}
