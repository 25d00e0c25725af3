// The symbol sample of a legend cell: a stroke of an arc pen (plain, as a
// line symbol, or as a repeated vector symbol), a swatch of a polygon brush
// (or its line-symbol hatch), and a point pattern, arc arrow or text box
// centred in the cell (bitmap, vector symbol or line-symbol point).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/orv_le.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_gdi_styles.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_picture_legend.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/line_symbol.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/symbol_gdi_styles.h"
#include "render/symbology/symbol_records.h"

namespace paint_legend {
namespace {

// Cell inset of the line-symbol samples, and the inset of a vector line.
constexpr int kLineSymbolInset = 5;
constexpr int kVectorLineInset = 5;
// Offsets in a vector symbol's header: its bounds (4 doubles) and rotation.
constexpr size_t kBoundsAt = 8, kRotationAt = 40;
constexpr uint32_t kCapBits = 0xF00, kCapFlat = 0x200;
constexpr int kBrushTransparent = 1;
constexpr int kKindBitmap = 1, kKindVector = 2, kKindLineSymbolPoint = 0x20;
constexpr int kTopLevel = 3;

int Nearest(double v) { return static_cast<int>(std::lround(v)); }

bool ReadBounds(const uint8_t* symbol, uint32_t size, double bounds[4]) {
  if (symbol == nullptr || size < kBoundsAt + 32) return false;
  for (int i = 0; i < 4; ++i) bounds[i] = orv_le::GetF64(symbol + kBoundsAt + 8 * i);
  return bounds[2] - bounds[0] > 0 && bounds[3] - bounds[1] > 0;
}

// The library bound to the cell for one line-symbol sample; null without one.
CLineSymbol* BindSample(HDC dc, const RECT& area) {
  CLineSymbol* library = CLineSymbol::Instance();
  if (library != nullptr) library->DrawLegendSample(dc, area, 1, nullptr);
  return library;
}

RECT Shrunk(const RECT& r, int by) {
  RECT s = r;
  s.left += by, s.top += by, s.right -= by, s.bottom -= by;
  return s;
}

// A GDI+ surface over the device for one sample, when the pattern allows it
// and the library is on with the given drawing switch; null otherwise.
QyGdiGraphics* SampleSurface(HDC dc, uint8_t gdiplusFlag, bool lineDrawing) {
  if (gdiplusFlag & 1) return nullptr;
  QyGdiLib* lib = QyGdiLib::Instance();
  if (lib == nullptr || !lib->IsEnabled()) return nullptr;
  if (lineDrawing ? !lib->LineDrawEnabled() : !lib->ImageDrawEnabled()) return nullptr;
  return lib->CreateGraphics(dc);
}

// A repeated vector symbol along the middle of the cell, through the
// renderer's symbol fitter; false when it drew nothing.
bool DrawVectorPenSample(const SampleContext& c, const ArcPen& pen, const RECT& cell) {
  double bounds[4];
  if (c.paint->symbolFitter == nullptr || !ReadBounds(pen.VSymbol, pen.VSymbolSize, bounds)) return false;
  const double symbolWidth = bounds[2] - bounds[0], symbolHeight = bounds[3] - bounds[1];
  const int middle = (cell.top + cell.bottom) / 2;
  int x1 = cell.left + c.textInset + kVectorLineInset, x2 = cell.right - c.textInset - kVectorLineInset;
  const double repeat = (symbolWidth + (pen.WidthCtrl ? pen.Width : symbolHeight)) / 25.4 * c.dpi + 2;
  const double factor = pen.Factor > 0 ? pen.Factor : 1;
  const double count = std::min(factor, (x2 - x1) / repeat);
  double scale = pen.WidthCtrl ? pen.Width / symbolHeight : count;
  if (count < 1) scale *= count;
  const double rowLimit = 0.8 * (cell.bottom - cell.top - 1) / (symbolHeight / 25.4 * c.dpi);
  scale = std::min(scale, rowLimit);
  if ((pen.VpatFlags & 0xF) != 2) {
    // Round or square ends keep clear of the cell's edges.
    const int clearance = static_cast<int>(symbolHeight * scale / 25.4 * c.dpi / 2 + 1) + 2;
    x1 = std::max(x1, cell.left + clearance);
    x2 = std::min(x2, cell.right - clearance);
  }
  if (!(scale > 0) || x2 <= x1) return false;
  const POINT line[2] = {{x1, middle}, {x2, middle}};
  QyGdiGraphics* graphics = (pen.GdiplusFlag & 1) ? nullptr : c.paint->graphics;
  double distance = 0;
  return c.paint->symbolFitter(graphics, c.dc, pen.VSymbol, line, 2, scale, scale, c.dpi, &distance,
                               pen.VpatFlags & ~kVpatFitSegment) != 0;
}

}  // namespace

void DrawArcPenSample(const SampleContext& c, const ArcPen& pen, const RECT& cell) {
  const int middle = (cell.top + cell.bottom) / 2;
  if (IsVectorLinePen(&pen) && DrawVectorPenSample(c, pen, cell)) return;
  if (pen.Line2D != 0) {
    CLineSymbol* library = BindSample(c.dc, Shrunk(cell, kLineSymbolInset));
    if (library == nullptr) return;
    const POINT line[2] = {{cell.left + c.textInset, middle}, {cell.right - c.textInset, middle}};
    library->DrawLegendArc(static_cast<uint32_t>(pen.Line2D), 2, line, static_cast<int>(pen.Color & 0xFFFFFF));
    return;
  }
  int inset = c.textInset;
  if ((pen.Style & kCapBits) != kCapFlat) inset += Nearest(pen.Width / 25.4 * c.dpi / 2) + 1;
  const int x1 = cell.left + inset, x2 = cell.right - inset;
  QyGdiGraphics* graphics = (pen.GdiplusFlag & 1) ? nullptr : c.paint->graphics;
  if (graphics != nullptr) {
    if (GpPen* gp = CreateArcPenGdiplus(pen, c.dpi, 1)) {
      graphics->DrawLine(gp, x1, middle, x2, middle);
      QyGdiDeletePen(gp);
    }
    return;
  }
  HPEN gdiPen = CreateArcPen(&pen, c.dpi);
  if (gdiPen == nullptr) return;
  HGDIOBJ old = SelectObject(c.dc, gdiPen);
  MoveToEx(c.dc, x1, middle, nullptr);
  LineTo(c.dc, x2, middle);
  SelectObject(c.dc, old);
  DeleteObject(gdiPen);
}

void DrawPolBrushSample(const SampleContext& c, const PolBrush& brush, const RECT& cell) {
  const RECT area = Shrunk(cell, c.sampleInset);
  if (brush.ExBrush >= 1) {
    HGDIOBJ old = SelectObject(c.dc, GetStockObject(NULL_PEN));
    if (CLineSymbol* library = BindSample(c.dc, area))
      library->DrawLegendPolygon(static_cast<uint32_t>(brush.ExBrush),
                                 brush.Mode == kBrushTransparent ? static_cast<int>(brush.ColorTP & 0xFFFFFF) : -1);
    SelectObject(c.dc, old);
    return;
  }
  PolBrush copy = brush;
  if (c.level == kTopLevel && copy.Mode == kBrushTransparent) {
    // Over everything else a see-through swatch would show the map.
    copy.Mode = 0;
    copy.Color = 0xFFFFFF;
  }
  FillWithPolBrush((brush.GdiplusFlag & 1) ? nullptr : c.paint->graphics, c.dc, &copy, area);
  if (!c.polFrame) return;
  LOGBRUSH black{};
  black.lbStyle = BS_SOLID;
  const int width = std::max(1, Nearest(c.frameWidthMm / 25.4 * c.dpi));
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, static_cast<DWORD>(width), &black, 0, nullptr);
  HGDIOBJ oldPen = SelectObject(c.dc, pen);
  HGDIOBJ oldBrush = SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  Rectangle(c.dc, area.left, area.top, area.right, area.bottom);
  SelectObject(c.dc, oldPen);
  SelectObject(c.dc, oldBrush);
  DeleteObject(pen);
}

void DrawPntPatSample(const SampleContext& c, PntPat& pattern, const RECT& cell, bool textBox) {
  const int kind = GetPntPatKind(&pattern);
  const int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
  // A stored pattern that names a line-symbol point holds no block of its
  // own, so its kind answers 0: the name alone decides.
  const bool lineSymbolPoint = (kind & kKindLineSymbolPoint) ||
                               (pattern.ExPat > 0 && (static_cast<uint32_t>(pattern.ExPat) & kLineSymbolBits) != 0);
  if (lineSymbolPoint) {
    if (CLineSymbol* library = BindSample(c.dc, Shrunk(cell, 1)))
      library->DrawLegendPoint(static_cast<uint32_t>(pattern.ExPat),
                               pattern.tpMode == 1 ? static_cast<int>(pattern.ColorTP & 0xFFFFFF) : -1);
    return;
  }
  if ((kind & 3) == kKindBitmap) {
    PntPat copy = pattern;
    QyGdiGraphics* surface = SampleSurface(c.dc, pattern.GdiplusFlag, false);
    DrawPntPat(surface, c.dc, &copy, cx, cy, c.dpi / 96.0, c.dpi, 0, 1, -1, 0);
    delete surface;
    return;
  }
  if ((kind & 3) != kKindVector) return;
  double bounds[4];
  if (!ReadBounds(pattern.PatternData, pattern.PatternSize, bounds) || pattern.PatternSize < kRotationAt + 4) return;
  // Samples show the symbol unturned; it keeps that rotation.
  orv_le::PutF32(pattern.PatternData + kRotationAt, 0.0f);
  const double widthPx = (bounds[2] - bounds[0]) / 25.4 * c.dpi, heightPx = (bounds[3] - bounds[1]) / 25.4 * c.dpi;
  double scale = std::min((cell.bottom - cell.top) / heightPx, (cell.right - cell.left) / widthPx) * 0.9;
  if (textBox) scale *= 0.7;
  if (pattern.Factor > 0) scale /= pattern.Factor;
  QyGdiGraphics* surface = SampleSurface(c.dc, pattern.GdiplusFlag, true);
  DrawPntPat(surface, c.dc, &pattern, cx, cy, scale, c.dpi, 0, 1, -1, 0);
  delete surface;
}

}  // namespace paint_legend
