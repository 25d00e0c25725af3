// The renderer as the output of the line-symbol library: the library draws
// its laid-out elements through the renderer's polygon and polyline
// builders, in the map coordinates of the bound layer.
#include "geometry/qy_plane_geom.h"
#include "graphics/qy_gdi_graphics.h"
#include "layers/orv_layer.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/line_symbol.h"
#include "render/symbology/line_symbol_target.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

namespace {
// Joins the painter and the line-symbol library in both directions. The adapter hands the library
// the painter's state and its polygon and polyline builders, while the painter's drawing methods
// pick code, colour and place and call the library, which then draws back through the adapter.
// Those methods first bind the adapter and return 0 when there is no library or the code is no
// symbol pen. The adapter keeps no drawing state of its own, so its swap methods change the
// painter itself, and the previous values they return are needed to restore it.
class PaintLineSymbolTarget : public LineSymbolPaintTarget {
 public:
  explicit PaintLineSymbolTarget(OrvPaint& paint) : p(paint) {}
  CoordInfo* CurrentLayer() override { return p.currentLayer; }
  QyDRect ClipRect() override { return p.viewWindow; }
  HDC DeviceContext() override { return p.dc; }
  QyGdiGraphics* Graphics() override { return p.graphics; }
  int IsPrinting() override { return p.printDpiRate > 0 ? 1 : 0; }
  double LayerScaleDenominator() override { return p.layerScaleDenominator; }
  double ViewScaleDenominator() override { return p.scaleDenominator; }
  int MmToDevice(double mm) override { return p.MmToDevice(mm); }
  int MapToDevicePoint(const _FPOINT& map, POINT& device) override { return p.MapToDevicePoint(map, device); }
  void BeginPolygonPoints() override { p.BeginPolygonPoints(); }
  int AddPolygonPoint(double x, double y, double z, int force) override { return p.AddPolygonPoint(x, y, z, force); }
  int FlushPolygon() override {
    // A symbol's polygons are plain fills, never label points.
    const int labelPoint = p.fillWork.labelPoint;
    p.fillWork.labelPoint = 0;
    const int result = p.FlushPolygon();
    // The same fillWork serves the feature stages, so their setting is put back after the flush.
    p.fillWork.labelPoint = labelPoint;
    return result;
  }
  int FillPolygonBufferGdiplus() override {
    if (p.graphics == nullptr) return 0;
    // Fewer than three points enclose nothing and give 0. The count is cleared below in either
    // case, so that the next polygon starts empty.
    const int result = p.fillPointCount > 2 ? p.graphics->FillPolygonCurrent(p.fillPoints.data(), p.fillPointCount) : 0;
    p.fillPointCount = 0;
    return result;
  }
  // The fill value travels both ways: the new one comes in and the previous one goes out in the
  // same variable. A second call with the returned brush and that variable restores the painter.
  const PolBrush* SwapPolygonBrush(const PolBrush* brush, int* fill) override {
    const PolBrush* previous = p.fillWork.brush;
    const int previousFill = p.fillWork.fill;
    p.fillWork.brush = brush;
    p.fillWork.fill = *fill;
    *fill = previousFill;
    return previous;
  }
  int SwapGdiplusLines(int on) override {
    const int previous = p.gdiplusLinesOn;
    p.gdiplusLinesOn = on;
    return previous;
  }
  void ClearPolyline() override { p.ClearPolyline(); }
  void ResetCurrentPoint() override { p.ResetCurrentPoint(); }
  void MoveTo(const _FPOINT& point) override { p.MoveTo(point); }
  int LineToThinned(const _FPOINT& point) override { return p.LineToThinned(point); }
  int LineTo(const _FPOINT& point) override { return p.LineTo(point); }
  int FlushPolyline() override { return p.FlushPolyline(); }
  int PolygonOutline(int polygon, std::vector<_FPOINT>* outline, QyDRect* bounds) override {
    OrvLayer* layer = p.currentLayer;
    // Polygon numbers start at 1, and the count itself is still a valid number.
    if (layer == nullptr || polygon < 1 || polygon > layer->GetCount(3, 1)) return 0;
    const OrvPolygonRecord* record = layer->GetPolygon(polygon, 1);
    if (record == nullptr) return 0;
    QyArray<_FPOINT, const _FPOINT&> points;
    if (!layer->GetPolygonOutline(polygon, points, 0, 0)) return 0;
    // The points are copied out of the local array. Outline and bounds are written only once all
    // the tests have passed, so on a result of 0 they are unchanged.
    outline->assign(points.GetData(), points.GetData() + points.GetSize());
    *bounds = QyDRect(record->Bounds[0], record->Bounds[1], record->Bounds[2], record->Bounds[3]);
    return 1;
  }
  int PolygonAt(const _FPOINT& point, int polygon) override {
    return p.currentLayer != nullptr ? p.currentLayer->FindPolygonAt(point, polygon, 0) : 0;
  }
  int PolygonArea(int polygon, double* area) override {
    return p.currentLayer != nullptr ? p.currentLayer->GetPolygonAreaEx(polygon, area, 1, -1) : 0;
  }

 private:
  // The painter itself holds the adapter in lineSymbolTarget, which is why a plain reference is
  // enough.
  OrvPaint& p;
};
}  // namespace

CLineSymbol* OrvPaint::BindLineSymbols() {
  CLineSymbol* library = CLineSymbol::Instance();
  if (library == nullptr) return nullptr;
  if (lineSymbolTarget == nullptr) lineSymbolTarget = std::make_unique<PaintLineSymbolTarget>(*this);
  // The adapter is made once but bound at each call, because the library is a single shared
  // instance and another painter may have bound its own in between.
  return library->BindPaint(lineSymbolTarget.get());
}

int OrvPaint::DrawArcLineSymbol(uint32_t code, const OrvArcRecord& arc, uint32_t colour) {
  CLineSymbol* library = BindLineSymbols();
  if (library == nullptr || !library->IsSymbolPen(code)) return 0;
  // The library builds its lines in the same polyline buffer, so points still waiting there are
  // drawn first and do not run into the symbol.
  FlushPolyline();
  // AP holds x, y and z one after another, so point 2 is read from AP[6], AP[7] and AP[8].
  std::vector<_FPOINT> points(static_cast<size_t>(arc.PointCount));
  for (int i = 0; i < arc.PointCount; ++i)
    points[static_cast<size_t>(i)] = _FPOINT(arc.AP[3 * i], arc.AP[3 * i + 1], arc.AP[3 * i + 2]);
  return library->DrawPolyline(code, arc.PointCount, points.data(), static_cast<int>(colour & 0xFFFFFFu));
}

int OrvPaint::DrawPointLineSymbol(const PntPat& pattern, const _FPOINT& at, double angle, int64_t fieldColour,
                                  const LineSymbolDrawOptions* style) {
  // ExPat must be positive before the cast, since a negative value would turn into a huge unsigned
  // code.
  if (!(GetPntPatKind(&pattern) & 0x20) || pattern.ExPat <= 0) return 0;
  const uint32_t code = static_cast<uint32_t>(pattern.ExPat);
  CLineSymbol* library = BindLineSymbols();
  if (library == nullptr || !library->IsSymbolPen(code)) return 0;
  double rect[4];
  if (!library->GetPointSymbolExtent(code, at, rect)) return 0;
  // A symbol wholly outside the view window is skipped, so 0 can also mean that nothing was
  // visible.
  if (QyRectOutside(QyDRect(rect[0], rect[1], rect[2], rect[3]), viewWindow)) return 0;
  // The class colour of the "SymColor" settings; without one the symbol's own.
  int64_t colour = static_cast<int32_t>(GetClassColor(pattern.ExPat, static_cast<uint32_t>(-2)));
  // The later assignment wins: a non-zero ColorTP under tpMode 1 replaces the class colour, and a
  // valid field colour replaces both.
  if (pattern.tpMode == 1 && pattern.ColorTP != 0) colour = pattern.ColorTP;
  // Only 0 to 0xFFFFFF counts as a field colour. Neither -1 nor 0x1000000 changes anything.
  if (fieldColour >= 0 && (fieldColour >> 24) == 0) colour = fieldColour;
  return library->DrawSymbolAt(code, at, angle, style, static_cast<int>(colour));
}

void OrvPaint::BuildLineSymbolStyles(LineSymbolDrawOptions* highlight, LineSymbolDrawOptions* mask) const {
  constexpr int32_t kFrameLineMask = 16;
  const ArcPen* pen = systemPalette != nullptr ? systemPalette->FindArcPen(101, 1, nullptr) : nullptr;
  const PolBrush* brush = systemPalette != nullptr ? systemPalette->FindPolBrush(200, 1, nullptr) : nullptr;
  LineSymbolDrawOptions style;
  style.drawColor = -1;
  style.frameMaskWidth = 0.0;
  style.outlineMaskWidth = -1.0;
  // The pen's width is turned from millimetres into device pixels: 0.254 mm at 600 dpi gives 0.01
  // * 600 + 0.1 = 6.1. Without the pen the frame is 3 pixels wide.
  style.frameLineWidth = pen != nullptr ? pen->Width / 25.4 * dpi + 0.1 : 3.0;
  // Either pointer may be null when the caller wants just one of the styles. Both start from the
  // same base and differ in mask mode and colour.
  if (highlight != nullptr) {
    *highlight = style;
    highlight->maskMode = kFrameLineMask;
    highlight->maskColor = pen != nullptr ? static_cast<int32_t>(pen->Color & 0xFFFFFFu) : 0xFF00FF;
  }
  if (mask != nullptr) {
    *mask = style;
    mask->maskMode = 0;
    // The mask takes the colour of the palette's brush 200, or white if the palette or the brush
    // is missing.
    mask->maskColor = brush != nullptr ? static_cast<int32_t>(brush->Color & 0xFFFFFFu) : 0xFFFFFF;
  }
}

int OrvPaint::DrawPolygonLineSymbol(uint32_t code, int polygon, uint32_t colour) {
  CLineSymbol* library = BindLineSymbols();
  if (library == nullptr || !library->IsSymbolPen(code)) return 0;
  if (currentLayer == nullptr || polygon < 1 || polygon > currentLayer->GetCount(3, 1)) return 0;
  const OrvPolygonRecord* record = currentLayer->GetPolygon(polygon, 1);
  if (record == nullptr ||
      QyRectOutside(QyDRect(record->Bounds[0], record->Bounds[1], record->Bounds[2], record->Bounds[3]), viewWindow))
    return 0;
  // The caller's colour is handed over as the fallback for a code without a class colour.
  const int32_t c = static_cast<int32_t>(GetClassColor(static_cast<int>(code), colour));
  return library->FillPolygonWithSymbol(code, polygon, 0, nullptr, c);
}
