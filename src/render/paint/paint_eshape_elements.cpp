// The drawing-element stage: the project's free-drawing elements (lines with
// their end decorations, areas, ellipses, texts and symbol points) painted
// over the map in the pens, brushes and point patterns of the drawing
// object's rendering parameters, coloured and sized by the elements' own
// style packs, each with a label of its key texts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "crs/coord_info.h"
#include "platform/plat_gdi.h"
#include "platform/plat_logfont.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_eshape.h"
#include "render/paint/paint_project.h"
#include "render/paint/paint_services.h"
#include "render/labels/label_args.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_styles.h"
#include "render/symbology/arc_pen_aurora.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/line_symbol.h"
#include "render/symbology/symbol_gdi_styles.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

namespace {

constexpr int kLine = 1, kArrowLine = 13, kArea = 12, kEllipse = 7, kText = 9, kPoint = 10;
constexpr int kEndArrow = 1, kEndSquare = 2, kEndCircle = 3, kEndDiamond = 4;
constexpr int kHollow = 8;
constexpr int kLineLabelAlign = 5, kSymbolLabelAlign = 4, kTextAlign = 0;
constexpr uint32_t kEShapeFrameEffect = 0x90000000u, kEShapeShadowEffect = 0x3000000u;
constexpr double kMmPerInch = 25.4;
constexpr double kDefaultSymbolMm = 2.5;

PaintEShapeCollector& Collector() {
  static PaintEShapeCollector collector = nullptr;
  return collector;
}

COLORREF RgbOf(uint32_t word) { return word & 0xFFFFFF; }

// The most points a pen-line drawing of an element takes.
constexpr size_t kMaxPenLinePoints = 8192;

// The pixels of a size in mm under the element's scale ratio.
double Pixels(double mm, double ratio, int dpi) { return mm * ratio * dpi / kMmPerInch; }

// The label point of a polyline: the middle of its longest part inside the
// view rectangle (map units); false when no part is inside.
bool LongestInside(const std::vector<_FPOINT>& points, const QyDRect& view, _FPOINT* out) {
  double best = 0;
  std::vector<_FPOINT> run, bestRun;
  auto close = [&] {
    double length = 0;
    for (size_t i = 1; i < run.size(); ++i) length += std::hypot(run[i].x - run[i - 1].x, run[i].y - run[i - 1].y);
    if (length > best) best = length, bestRun = run;
    run.clear();
  };
  for (size_t i = 1; i < points.size(); ++i) {
    // Liang-Barsky clip of the segment.
    const _FPOINT a = points[i - 1], b = points[i];
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - view.x1, view.x2 - a.x, a.y - view.y1, view.y2 - a.y};
    bool inside = true;
    for (int k = 0; k < 4 && inside; ++k) {
      if (p[k] == 0) {
        if (q[k] < 0) inside = false;
      } else {
        const double t = q[k] / p[k];
        if (p[k] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) inside = false;
      }
    }
    if (!inside) {
      close();
      continue;
    }
    const _FPOINT from(a.x + t0 * dx, a.y + t0 * dy, 0), to(a.x + t1 * dx, a.y + t1 * dy, 0);
    if (run.empty() || run.back().x != from.x || run.back().y != from.y) {
      close();
      run.push_back(from);
    }
    run.push_back(to);
    if (t1 < 1) close();
  }
  close();
  if (!(best > 0)) return false;
  double half = best / 2;
  for (size_t i = 1; i < bestRun.size(); ++i) {
    const double d = std::hypot(bestRun[i].x - bestRun[i - 1].x, bestRun[i].y - bestRun[i - 1].y);
    if (d >= half && d > 0) {
      const double f = half / d;
      *out = _FPOINT(bestRun[i - 1].x + f * (bestRun[i].x - bestRun[i - 1].x),
                     bestRun[i - 1].y + f * (bestRun[i].y - bestRun[i - 1].y), 0);
      return true;
    }
    half -= d;
  }
  *out = bestRun.back();
  return true;
}

}  // namespace

PaintEShapeCollector SetPaintEShapeCollector(PaintEShapeCollector collector) {
  const PaintEShapeCollector previous = Collector();
  Collector() = collector;
  return previous;
}

PaintEShapeCollector GetPaintEShapeCollector() { return Collector(); }

// What one stage's painters share: the drawing's records, its system and the
// device points of the element being painted.
struct EShapeStage {
  OrvPaint& p;
  PaintEShapeData data;
  CoordInfo crs;

  double Ratio(int fix, const PaintEShapeLayer& layer) const {
    return fix || !(p.scaleDenominator > 0) ? 1 : layer.refScale / p.scaleDenominator;
  }
  _FPOINT InView(const _FPOINT& point) {
    _FPOINT at = point;
    if (p.viewCrs != nullptr) CoordInfo::ConvertPointBetween(at, *p.viewCrs, crs);
    return at;
  }
  POINT Device(const _FPOINT& point) {
    POINT out{};
    p.MapToDevicePoint(InView(point), out);
    return out;
  }
  std::vector<POINT> Devices(const std::vector<_FPOINT>& points) {
    std::vector<POINT> out;
    out.reserve(points.size());
    for (const _FPOINT& point : points) out.push_back(Device(point));
    return out;
  }
};

void OrvPaint::DrawEShapeElements() {
  if (project == nullptr || project->GetDispMode() == nullptr) return;
  OrvBase* drawing = project->GetEShapeObject();
  const PaintEShapeCollector collect = Collector();
  if (drawing == nullptr || collect == nullptr) return;
  EShapeStage stage{*this, {}, {}};
  if (!collect(drawing, &stage.data) || stage.data.params == nullptr) return;
  stage.crs.SetBlock(stage.data.crs);
  stage.crs.Recompute();
  // The view rectangle in the drawing's system, for culling.
  QyDRect view;
  QyRotRectBounds(viewArea, &view);
  if (viewCrs != nullptr) {
    _FPOINT corners[4] = {{view.x1, view.y1, 0}, {view.x1, view.y2, 0}, {view.x2, view.y2, 0}, {view.x2, view.y1, 0}};
    for (_FPOINT& c : corners) CoordInfo::ConvertPointBetween(c, stage.crs, *viewCrs);
    view = QyDRect(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
    for (const _FPOINT& c : corners)
      view.x1 = std::min(view.x1, c.x), view.y1 = std::min(view.y1, c.y), view.x2 = std::max(view.x2, c.x),
      view.y2 = std::max(view.y2, c.y);
  }
  for (const PaintEShapeElement& element : stage.data.elements) {
    if (IsAborted()) return;
    if (element.type == 0 || !element.hasBox) continue;
    if (element.box.x2 < view.x1 || element.box.x1 > view.x2 || element.box.y2 < view.y1 || element.box.y1 > view.y2)
      continue;
    const PaintEShapeLayer* layer = nullptr;
    for (const PaintEShapeLayer& l : stage.data.layers)
      if (l.id == element.layer) layer = &l;
    if (layer == nullptr && !stage.data.layers.empty()) layer = &stage.data.layers.front();
    if (layer == nullptr || !layer->shown) continue;
    switch (element.type) {
      case kLine:
      case kArrowLine: DrawEShapePolyline(stage, element, *layer, element.type == kArrowLine, view); break;
      case kArea: DrawEShapePolygon(stage, element, *layer); break;
      case kEllipse: DrawEShapeEllipse(stage, element, *layer); break;
      case kText: DrawEShapeText(stage, element, *layer); break;
      case kPoint: DrawEShapePoint(stage, element, *layer); break;
      default: break;
    }
  }
}

// The pen of the line pack (the drawing layer's when the element's type is
// -1) coloured and sized by the pack; false when the element is not drawn
// (a pen outside its scale range), with *made null when there is no pen.
static bool EShapePen(OrvPaint& p, RenderParams& params, const PaintEShapeLinePack& own,
                      const PaintEShapeLayer& layer, ArcPen* pen, bool* made, PaintEShapeLinePack* pack) {
  *pack = own.type == -1 ? layer.line : own;
  *made = false;
  const ArcPen* found = params.FindArcPen(pack->type, 1, nullptr);
  if (found == nullptr) return true;
  if (!p.IsInScaleRange(found->ScaleDispControl)) return false;
  *pen = *found;
  pen->Color = RgbOf(pack->col);
  pen->Alpha = 255;
  pen->Width = static_cast<float>(pack->width);
  *made = true;
  return true;
}

static bool EShapeBrush(OrvPaint& p, RenderParams& params, const PaintEShapeFillPack& own,
                        const PaintEShapeLayer& layer, PolBrush* brush, bool* hollow) {
  const PaintEShapeFillPack pack = own.type == -1 ? layer.fill : own;
  *hollow = true;
  const PolBrush* found = params.FindPolBrush(pack.type, 1, nullptr);
  if (found == nullptr) return true;
  if (!p.IsInScaleRange(found->ScaleDispControl)) return false;
  *brush = *found;
  brush->Color = RgbOf(pack.col);
  brush->Alpha = static_cast<uint8_t>(pack.col >> 24);
  brush->ColorTP = RgbOf(pack.col2);
  brush->Alpha2 = static_cast<uint8_t>(pack.col2 >> 24);
  *hollow = brush->Pattern == kHollow;
  return true;
}

void OrvPaint::DrawEShapeLineEnd(int kind, const POINT& inner, const POINT& end, double size, COLORREF colour) {
  const double dx = end.x - inner.x, dy = end.y - inner.y, length = std::hypot(dx, dy);
  if (!(length > 0) || kind < kEndArrow || kind > kEndDiamond) return;
  const double ux = dx / length, uy = dy / length, nx = -uy, ny = ux;
  auto at = [&](double u, double n) {
    return POINT{static_cast<int>(std::lround(end.x + ux * u + nx * n)),
                 static_cast<int>(std::lround(end.y + uy * u + ny * n))};
  };
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  const double h = size / 2;
  if (kind == kEndArrow) {
    const POINT tri[3] = {at(h, 0), at(-h, h), at(-h, -h)};
    Polygon(dc, tri, 3);
  } else if (kind == kEndSquare) {
    const double q = 0.375 * size;
    const POINT square[4] = {at(q, q), at(q, -q), at(-q, -q), at(-q, q)};
    Polygon(dc, square, 4);
  } else if (kind == kEndCircle) {
    const int r = static_cast<int>(size / 2 + 0.5);
    Ellipse(dc, end.x - r, end.y - r, end.x + r, end.y + r);
  } else {
    const POINT diamond[4] = {at(h, 0), at(0, h), at(-h, 0), at(0, -h)};
    Polygon(dc, diamond, 4);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

bool OrvPaint::DrawEShapeSymbolLine(const std::vector<_FPOINT>& points, const ArcPen& pen, double widthMm,
                                    double ratio) {
  // The symbol's height and length in its own units, scaled by the pen's
  // factor and the element's ratio, or in height by the line width.
  double rect[4];
  std::memcpy(rect, pen.VSymbol + 8, sizeof rect);
  const double symbolHeight = rect[3] - rect[1], symbolLength = rect[2] - rect[0];
  const double factor = pen.Factor > 0 ? pen.Factor : 1;
  const double sx = factor * ratio;
  const double sy = pen.WidthCtrl && symbolHeight != 0 ? widthMm / symbolHeight : factor * ratio;
  const int h = static_cast<int>(symbolHeight * sy * dpi / kMmPerInch);
  const int l = static_cast<int>(symbolLength * sx * dpi / kMmPerInch);
  if (h < 3 || l < 3) return false;
  // The builder on the view, its window grown so that the symbols of a line
  // just outside still reach in; the window and thinning are given back.
  const QyDRect window = viewWindow;
  const double units = mapUnitsPerPixel, tx = thinX, ty = thinY;
  _FPOINT corners[5];
  std::copy(viewCorners, viewCorners + 5, corners);
  const QyDRect wideWindow = wideViewWindow;
  FlushPolyline();
  BindViewWindow();
  symbolRecord = pen.VSymbol;
  symbolScaleX = sx;
  symbolScaleY = sy;
  symbolFlags = pen.VpatFlags;
  symbolLineOn = 1;
  const double m = (h + l + 2) * mapUnitsPerPixel;
  viewWindow = QyDRect(viewWindow.x1 - m, viewWindow.y1 - m, viewWindow.x2 + m, viewWindow.y2 + m);
  ResetCurrentPoint();
  gdiplusLinesOn = graphics != nullptr ? 1 : 0;
  MoveTo(points.front());
  for (size_t i = 1; i + 1 < points.size(); ++i) LineToThinned(points[i]);
  LineTo(points.back());
  FlushPolyline();
  gdiplusLinesOn = 0;
  symbolLineOn = 0;
  symbolRecord = nullptr;
  viewWindow = window;
  wideViewWindow = wideWindow;
  std::copy(corners, corners + 5, viewCorners);
  mapUnitsPerPixel = units, thinX = tx, thinY = ty;
  return true;
}

// The line symbol of the code along the points (the view's system) in the
// colour, the element's layer standing for the layer the library measures
// its scale against; 0 when the library does not draw it.
static int DrawEShapeLineSymbol(OrvPaint& p, uint32_t code, const std::vector<_FPOINT>& points, uint32_t colour,
                                const PaintEShapeLayer& layer) {
  if (CLineSymbol::Instance() == nullptr) return 0;
  // The builder's window on the view while the library draws; the window,
  // thinning and layer scale are given back.
  const QyDRect window = p.viewWindow, wideWindow = p.wideViewWindow;
  _FPOINT corners[5];
  std::copy(p.viewCorners, p.viewCorners + 5, corners);
  const double units = p.mapUnitsPerPixel, tx = p.thinX, ty = p.thinY, layerScale = p.layerScaleDenominator;
  p.FlushPolyline();
  p.BindViewWindow();
  if (layer.refScale > 0) p.layerScaleDenominator = layer.refScale;
  CLineSymbol* library = p.BindLineSymbols();
  library->layer = p.viewCrs;
  int drawn = 0;
  if (library->IsSymbolPen(code))
    drawn = library->DrawPolyline(code, static_cast<int>(points.size()), points.data(),
                                  static_cast<int>(colour & 0xFFFFFFu));
  p.FlushPolyline();
  p.viewWindow = window, p.wideViewWindow = wideWindow;
  std::copy(corners, corners + 5, p.viewCorners);
  p.mapUnitsPerPixel = units, p.thinX = tx, p.thinY = ty, p.layerScaleDenominator = layerScale;
  return drawn;
}

void OrvPaint::DrawEShapePolyline(EShapeStage& stage, const PaintEShapeElement& element,
                                  const PaintEShapeLayer& layer, bool lineEnds, const QyDRect& view) {
  if (element.points.size() < 2) return;
  ArcPen pen{};
  bool made = false;
  PaintEShapeLinePack pack;
  if (!EShapePen(*this, *stage.data.params, element.line, layer, &pen, &made, &pack) || !made) return;
  const double ratio = stage.Ratio(pack.fix, layer);
  std::vector<POINT> device = stage.Devices(element.points);
  // The line stops at the middle of its arrow heads.
  auto shorten = [&](POINT& end, const POINT& next, int kind, double sizeMm) {
    if (!lineEnds || kind != kEndArrow || !(sizeMm > 0)) return;
    const double h = Pixels(sizeMm, ratio, dpi) / 2;
    const double dx = next.x - end.x, dy = next.y - end.y, length = std::hypot(dx, dy);
    if (!(h > 1) || !(length > 0)) return;
    end.x = static_cast<int>(std::lround(end.x + dx / length * h));
    end.y = static_cast<int>(std::lround(end.y + dy / length * h));
  };
  const POINT first = device.front(), last = device.back();
  shorten(device.front(), device[1], pack.arrowS, pack.arrowSS);
  shorten(device.back(), device[device.size() - 2], pack.arrowE, pack.arrowES);
  std::vector<_FPOINT> inView;
  if (IsVectorLinePen(&pen) || pen.Line2D > 0) {
    inView.reserve(element.points.size());
    for (const _FPOINT& point : element.points) inView.push_back(stage.InView(point));
  }
  pen.Width = static_cast<float>(pack.width * ratio);
  if (IsVectorLinePen(&pen) && DrawEShapeSymbolLine(inView, pen, pack.width, ratio)) {
    // The vector symbol stands along the line.
  } else if (IsAuroraPen(&pen)) {
    // The pen-line drawing of a kind-6 pen: its second colour white, at most
    // the first kMaxPenLinePoints points, at least one pixel wide.
    ArcPen band = pen;
    band.Color2 = 0xFFFFFF;
    band.Alpha2 = 255;
    const int count = static_cast<int>(std::min<size_t>(device.size(), kMaxPenLinePoints));
    const int width = std::max(1, static_cast<int>(std::lround(Pixels(pack.width, ratio, dpi))));
    DrawAuroraArcPen(graphics, dc, &band, device.data(), count, width);
  } else if (pen.Line2D > 0 &&
             DrawEShapeLineSymbol(*this, static_cast<uint32_t>(pen.Line2D), inView, RgbOf(pack.col), layer)) {
    // The line-symbol library laid its symbol along the line.
  } else if (graphics != nullptr) {
    if (GpPen* gdiplusPen = CreateArcPenGdiplus(pen, dpi, 1)) {
      graphics->DrawLines(gdiplusPen, device.data(), static_cast<int>(device.size()));
      QyGdiDeletePen(gdiplusPen);
    }
  } else {
    HPEN gdiPen = CreateArcPen(&pen, dpi);
    HGDIOBJ oldPen = SelectObject(dc, gdiPen);
    ::Polyline(dc, device.data(), static_cast<int>(device.size()));
    SelectObject(dc, oldPen);
    DeleteObject(gdiPen);
  }
  if (lineEnds) {
    const POINT firstShort = device.front(), lastShort = device.back();
    if (pack.arrowS != 0 && pack.arrowSS > 0) {
      const double s = Pixels(pack.arrowSS, ratio, dpi);
      if (s > 1) DrawEShapeLineEnd(pack.arrowS, device[1], pack.arrowS == kEndArrow ? firstShort : first, s, pen.Color);
    }
    if (pack.arrowE != 0 && pack.arrowES > 0) {
      const double s = Pixels(pack.arrowES, ratio, dpi);
      if (s > 1)
        DrawEShapeLineEnd(pack.arrowE, device[device.size() - 2], pack.arrowE == kEndArrow ? lastShort : last, s,
                          pen.Color);
    }
  }
  _FPOINT labelAt;
  if (!element.label.empty() && LongestInside(element.points, view, &labelAt)) {
    const POINT at = stage.Device(labelAt);
    DrawEShapeLabel(at, 0, element.label, layer, kLineLabelAlign);
  }
}

// Fills and outlines a device ring with the element's brush and pen.
void OrvPaint::DrawEShapeRing(const std::vector<POINT>& ring, const ArcPen* pen, const PolBrush* brush) {
  HPEN gdiPen = pen != nullptr ? CreateArcPen(pen, dpi) : nullptr;
  HBRUSH gdiBrush = brush != nullptr ? CreatePolBrush(brush, 2, printDpiRate) : nullptr;
  HGDIOBJ oldPen = SelectObject(dc, gdiPen != nullptr ? static_cast<HGDIOBJ>(gdiPen) : GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush =
      SelectObject(dc, gdiBrush != nullptr ? static_cast<HGDIOBJ>(gdiBrush) : GetStockObject(NULL_BRUSH));
  Polygon(dc, ring.data(), static_cast<int>(ring.size()));
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  if (gdiBrush != nullptr) DeleteObject(gdiBrush);
  if (gdiPen != nullptr) DeleteObject(gdiPen);
}

bool OrvPaint::EShapeStyles(EShapeStage& stage, const PaintEShapeElement& element, const PaintEShapeLayer& layer,
                            ArcPen* pen, bool* hasPen, PolBrush* brush, bool* hollow) {
  PaintEShapeLinePack pack;
  if (!EShapePen(*this, *stage.data.params, element.line, layer, pen, hasPen, &pack)) return false;
  if (*hasPen) pen->Width = static_cast<float>(pack.width * stage.Ratio(pack.fix, layer));
  if (!EShapeBrush(*this, *stage.data.params, element.fill, layer, brush, hollow)) return false;
  return *hasPen || !*hollow;
}

void OrvPaint::DrawEShapePolygon(EShapeStage& stage, const PaintEShapeElement& element,
                                 const PaintEShapeLayer& layer) {
  ArcPen pen{};
  PolBrush brush{};
  bool hasPen = false, hollow = true;
  if (!EShapeStyles(stage, element, layer, &pen, &hasPen, &brush, &hollow)) return;
  std::vector<POINT> ring = stage.Devices(element.points);
  if (ring.size() < 3) return;
  DrawEShapeRing(ring, hasPen ? &pen : nullptr, hollow ? nullptr : &brush);
  if (element.label.empty()) return;
  double x = 0, y = 0;
  for (const POINT& point : ring) x += point.x, y += point.y;
  const POINT centre{static_cast<int>(std::lround(x / ring.size())), static_cast<int>(std::lround(y / ring.size()))};
  DrawEShapeLabel(centre, 0, element.label, layer, kLineLabelAlign);
}

void OrvPaint::DrawEShapeEllipse(EShapeStage& stage, const PaintEShapeElement& element,
                                 const PaintEShapeLayer& layer) {
  if (element.points.size() < 3) return;
  ArcPen pen{};
  PolBrush brush{};
  bool hasPen = false, hollow = true;
  if (!EShapeStyles(stage, element, layer, &pen, &hasPen, &brush, &hollow)) return;
  // Centre and the ends of the two axes, in the view's system.
  const _FPOINT c = stage.InView(element.points[0]), a = stage.InView(element.points[1]),
                b = stage.InView(element.points[2]);
  std::vector<POINT> ring;
  constexpr int kSteps = 72;
  for (int i = 0; i < kSteps; ++i) {
    const double t = 2 * M_PI * i / kSteps, u = std::cos(t), v = std::sin(t);
    const _FPOINT at(c.x + u * (a.x - c.x) + v * (b.x - c.x), c.y + u * (a.y - c.y) + v * (b.y - c.y), 0);
    POINT d{};
    MapToDevicePoint(at, d);
    ring.push_back(d);
  }
  DrawEShapeRing(ring, hasPen ? &pen : nullptr, hollow ? nullptr : &brush);
  if (!element.label.empty()) DrawEShapeLabel(stage.Device(element.points[0]), 0, element.label, layer, kLineLabelAlign);
}

// The height of a text pack in pixels (negative, a character height) after
// the renderer's text-height limits; 0 when the text is not drawn.
static int EShapeTextHeight(const OrvPaint& p, const PaintEShapeTextPack& pack, double ratio, int dpi) {
  const double height = -std::fabs(pack.size * (pack.fix ? 1 : ratio) * dpi / kMmPerInch);
  return static_cast<int>(std::lround(p.LimitTextHeight(height)));
}

void OrvPaint::DrawEShapeTextAt(const POINT& at, double degrees, const std::u16string& text,
                                const PaintEShapeTextPack& pack, int height, int align) {
  if (drawStr == nullptr || dc == nullptr) return;
  LabelArgs label;
  label.anchor = at;
  label.text = text;
  label.font = pack.font;
  label.font->lfHeight = height;
  label.font->lfWidth = 0;
  label.font->lfEscapement = label.font->lfOrientation = static_cast<int32_t>(std::lround(degrees * 10));
  label.angle = degrees;
  label.align = align;
  label.drawNow = 1;
  // The frame is the halo in the text's own edge colour; the shadow three
  // steps deep.
  label.effects = (pack.frame ? kEShapeFrameEffect : 0u) | (pack.shadow ? kEShapeShadowEffect : 0u);
  const COLORREF oldColour = SetTextColor(dc, RgbOf(pack.col));
  drawStr->SetDpi(dpi);
  if (pack.mask) {
    POINT corners[4] = {};
    if (drawStr->MeasureText(dc, label, corners) > 0) {
      HBRUSH mask = CreateSolidBrush(RgbOf(pack.col2));
      HGDIOBJ oldBrush = SelectObject(dc, mask);
      HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
      Polygon(dc, corners, 4);
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(mask);
    }
  }
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  drawStr->DrawText(dc, label);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColour);
}

void OrvPaint::DrawEShapeLabel(const POINT& at, double degrees, const std::u16string& text,
                               const PaintEShapeLayer& layer, int alignment) {
  if (text.empty()) return;
  const double ratio = scaleDenominator > 0 ? layer.refScale / scaleDenominator : 1;
  const int height = EShapeTextHeight(*this, layer.text, ratio, dpi);
  if (height == 0) return;
  // Alignment 5 centres the label on its point, 4 sets it beside the symbol
  // (left edge at the point, centred in height).
  DrawEShapeTextAt(at, degrees, text, layer.text, height, alignment);
}

void OrvPaint::DrawEShapeText(EShapeStage& stage, const PaintEShapeElement& element, const PaintEShapeLayer& layer) {
  if (element.points.empty() || element.string.empty()) return;
  const PaintEShapeTextPack& pack = element.text.bylayer ? layer.text : element.text;
  const int height = EShapeTextHeight(*this, pack, stage.Ratio(pack.fix, layer), dpi);
  if (height == 0) return;
  // Texts turn with the view when the renderer turns texts.
  const double angle = element.angle + (rotText ? rotationDeg : 0);
  DrawEShapeTextAt(stage.Device(element.points[0]), angle, element.string, pack, height, kTextAlign);
}

void OrvPaint::DrawEShapePoint(EShapeStage& stage, const PaintEShapeElement& element, const PaintEShapeLayer& layer) {
  if (element.points.empty()) return;
  const PaintEShapePointPack& pack = element.point.bylayer ? layer.point : element.point;
  const PntPat* pattern = stage.data.params->FindPntPat(pack.symbol, 1, nullptr);
  if (pattern == nullptr || !IsInScaleRange(pattern->ScaleDispControl)) return;
  const double sizeMm = pack.size * stage.Ratio(pack.fix, layer);
  const int size = static_cast<int>(sizeMm * dpi / kMmPerInch);
  if (size < 3) return;
  const POINT at = stage.Device(element.points[0]);
  const int kind = GetPntPatKind(pattern);
  const double angle = pack.angle;
  if (kind == 2 || kind == 1) {
    // The pattern drawn at the pack's size, its own size standing for the
    // pack's default of 2.5 mm.
    DrawPntPat(graphics, dc, pattern, at.x, at.y, sizeMm / kDefaultSymbolMm, dpi, 0, 1.0, -1, angle);
  } else {
    const int r = static_cast<int>(dpi * 0.0688976377952756);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, at.x - r, at.y - r, at.x + r + 1, at.y + r + 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
  }
  if (!element.label.empty())
    DrawEShapeLabel(POINT{at.x + size / 2 + 2, at.y}, 0, element.label, layer, kSymbolLabelAlign);
}
