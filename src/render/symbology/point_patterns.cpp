#include "render/symbology/point_patterns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/orv_le.h"
#include "foundation/qy_color.h"
#include "graphics/dib_draw.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_offset_polyline_hook.h"
#include "platform/plat_mfc_gdi.h"
#include "raster/orv_image.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/symbol_blocks.h"
#include "render/symbology/symbol_gdi_styles.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

int RoundHalfAway(double x) { return static_cast<int>(x >= 0 ? x + 0.5 : x - 0.5); }

using SymbolPart = VSymbolPart;

std::vector<SymbolPart> PartsOf(const uint8_t* block, uint64_t size) { return VSymbolParts(block, size); }

bool Skipped(const SymbolPart& part) {
  if (part.IsLine()) return (orv_le::GetU32(part.style + 40) & 0xF) == 5;
  return part.style[48] == 8;
}

// Maps symbol millimetres to the device: offset from the spot, scaled, y
// turned downwards, rotated, moved to the centre.
struct Mapping {
  double kx, ky, cx, cy, spotX, spotY, c = 1, s = 0;
  void Map(double px, double py, double* dx, double* dy) const {
    const double u = (px - spotX) * kx;
    const double v = -(py - spotY) * ky;
    *dx = u * c - v * s + cx;
    *dy = u * s + v * c + cy;
  }
};

std::vector<POINT> DevicePoints(const SymbolPart& part, const Mapping& m, bool keepEnds) {
  std::vector<POINT> out;
  for (int i = 0; i < part.count; ++i) {
    double dx, dy;
    m.Map(part.X(i), part.Y(i), &dx, &dy);
    const POINT p{RoundHalfAway(dx), RoundHalfAway(dy)};
    const bool last = i == part.count - 1;
    if (!out.empty() && p.x == out.back().x && p.y == out.back().y && !(keepEnds && last)) continue;
    out.push_back(p);
  }
  return out;
}

SymbolCircle CircleOf(const SymbolPart& part, const Mapping& m, double aspect) {
  double cx, cy, rx, ry;
  m.Map(part.X(0), part.Y(0), &cx, &cy);
  m.Map(part.X(1), part.Y(1), &rx, &ry);
  return SymbolCircleBox(cx, cy, rx, ry, aspect, false);
}

struct SelectionGuard {
  HDC dc;
  HGDIOBJ pen, brush;
  explicit SelectionGuard(HDC d) : dc(d) {
    pen = SelectObject(dc, GetStockObject(NULL_PEN));
    brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  }
  ~SelectionGuard() {
    SelectObject(dc, pen);
    SelectObject(dc, brush);
  }
};

int DeviceDpi(HDC dc, int dpi) { return dpi >= 1 ? dpi : GetDeviceCaps(dc, LOGPIXELSX); }

bool ClassColourApplies(const PntPat& p, int64_t classColor) { return (p.RecolorFlags & 1) && classColor != -1; }

// The grey copy of a bitmap pattern recoloured in the class colour: grey
// levels below white and other than the key level scale the colour; white
// and keyed entries stay. Null when the conversion fails.
PackedDib* TintedCopy(const PntPat& p, const PackedDib* dib, uint32_t classColor) {
  const uint64_t size = DibTotalSize(dib);
  PackedDib* copy = size ? QyDibAlloc(size) : nullptr;
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, dib, size);
  OrvImage source;
  source.SetDib(copy);
  OrvImage* grey = dib->biBitCount < 8 ? source.ConvertToGrey4Bit(nullptr, nullptr)
                                        : source.ConvertToGrey8Bit(nullptr, nullptr);
  if (grey == nullptr) return nullptr;
  PackedDib* out = grey->DetachDib();
  delete grey;
  const int key = p.tpMode != 0 ? (30 * GetRValue(p.ColorTP) + 59 * GetGValue(p.ColorTP) + 11 * GetBValue(p.ColorTP)) / 100
                                : 255;
  uint8_t* table = QyDibColorTable(out);
  const int entries = static_cast<int>(out->biClrUsed);
  int highest = -1;
  for (int i = 0; i < entries; ++i) {
    const int level = table[4 * i + 2];
    if (level != 255 && level != key) highest = std::max(highest, level);
  }
  const int channel[3] = {GetBValue(classColor), GetGValue(classColor), GetRValue(classColor)};
  for (int i = 0; i < entries; ++i) {
    uint8_t* entry = table + 4 * i;
    const int level = entry[2];
    if (level == 255 || level == key) continue;
    for (int c = 0; c < 3; ++c)
      entry[c] = static_cast<uint8_t>(highest == 0 ? channel[c] : level * channel[c] / (highest + 1));
    entry[3] = 0;
  }
  return out;
}

void DrawBitmap(QyGdiGraphics* g, HDC dc, const PntPat& p, int x, int y, double scale, int mask, double factor,
                int64_t classColor, double angle) {
  double s = scale * factor;
  if (p.Factor > 0) s *= p.Factor;
  const uint8_t* dib = p.PatternData;
  const int dibW = orv_le::GetI32(dib + 4);
  const int dibH = std::abs(orv_le::GetI32(dib + 8));
  const int x0 = static_cast<int>(x - p.Spot.x * s);
  const int y0 = static_cast<int>(y - p.Spot.y * s);
  const int w = static_cast<int>(dibW * s);
  const int h = static_cast<int>(dibH * s);
  if (w < 2 && h < 2) return;
  if (mask) {
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, x0, y0, x0 + w, y0 + h);
    return;
  }
  const uint32_t alpha = p.Alpha ? p.Alpha : 255;
  const auto* original = reinterpret_cast<const PackedDib*>(dib);
  PackedDib* tinted = ClassColourApplies(p, classColor) && original->biBitCount != 1
                          ? TintedCopy(p, original, static_cast<uint32_t>(classColor))
                          : nullptr;
  struct FreeTinted {
    PackedDib* dib;
    ~FreeTinted() { QyDibFree(dib); }
  } freeTinted{tinted};
  if (tinted) dib = reinterpret_cast<const uint8_t*>(tinted);
  if (g) {
    auto* packed = reinterpret_cast<const PackedDib*>(dib);
    const uint32_t see = p.tpMode != 0 ? QyColorRefToArgb(p.ColorTP) : 0;
    if (angle != 0) g->SetRotation(static_cast<float>(-angle), static_cast<float>(x), static_cast<float>(y), MatrixOrderPrepend);
    if (ClassColourApplies(p, classColor) && packed->biBitCount == 1) {
      g->DrawDib(packed, x0, y0, w, h, 0, 0, dibW, dibH, alpha, see, static_cast<uint32_t>(classColor));
    } else {
      g->DrawDibWhole(packed, x0, y0, w, h, p.Alpha, see);
    }
    if (angle != 0) g->ResetTransform();
    return;
  }
  CDC cdc(dc);
  const uint32_t key = p.tpMode == 1 ? (p.ColorTP | 0x80000000u) : 0;
  const uint32_t foreground = ClassColourApplies(p, classColor) ? static_cast<uint32_t>(classColor) : 0;
  QyDibDrawBlend(&cdc, x0, y0, x0 + w - 1, y0 + h - 1,
                 reinterpret_cast<PackedDib*>(const_cast<uint8_t*>(dib)), 0, 0, dibW - 1, dibH - 1, alpha, key,
                 foreground, 0);
}

void DrawLinePart(HDC dc, const SymbolPart& part, const std::vector<POINT>& pts, const SymbolCircle* circle,
                  ArcPen pen, int dpi, bool singlePixel, int minEllipse) {
  HPEN made = CreateArcPen(&pen, dpi);
  HGDIOBJ old = SelectObject(dc, made ? made : GetStockObject(BLACK_PEN));
  if (circle) {
    Ellipse(dc, circle->x, circle->y, circle->x + std::max(circle->w + 1, minEllipse),
            circle->y + std::max(circle->h + 1, minEllipse));
  } else if (pts.size() < 2) {
    if (singlePixel && !pts.empty()) SetPixel(dc, pts[0].x, pts[0].y, pen.Color);
  } else {
    Polyline(dc, pts.data(), static_cast<int>(pts.size()));
  }
  (void)part;
  SelectObject(dc, old);
  if (made) DeleteObject(made);
}

void DrawPolygonPart(HDC dc, const std::vector<POINT>& pts, const SymbolCircle* circle, COLORREF pixelColor,
                     int minEllipse) {
  if (circle) {
    Ellipse(dc, circle->x, circle->y, circle->x + std::max(circle->w + 1, minEllipse),
            circle->y + std::max(circle->h + 1, minEllipse));
  } else if (pts.size() < 3) {
    if (!pts.empty()) SetPixel(dc, pts[0].x, pts[0].y, pixelColor);
  } else {
    Polygon(dc, pts.data(), static_cast<int>(pts.size()));
  }
}

// The current GDI+ pen of an arc pen; the previous one is deleted.
void SetCurrentPen(QyGdiGraphics* g, const ArcPen& pen, int dpi) {
  QyGdiDeletePen(g->SwapPen(CreateArcPenGdiplus(pen, dpi, 1)));
}
void ClearCurrentPen(QyGdiGraphics* g) { QyGdiDeletePen(g->SwapPen(nullptr)); }

void DrawVectorParts(QyGdiGraphics* g, int smoothing, HDC dc, const PntPat& p, int x, int y, double scale, int dpi,
                     int mask, double factor, int64_t classColor) {
  const uint8_t* block = p.PatternData;
  Mapping m{};
  const double patternFactor = p.Factor > 0 ? p.Factor : 1.0;  // 0 or less counts as 1
  m.kx = m.ky = dpi / 25.4 * patternFactor * scale;
  m.cx = x;
  m.cy = y;
  m.spotX = p.Spot.x;
  m.spotY = p.Spot.y;
  const double rotation = orv_le::GetF32(block + 40);
  if (rotation != 0) {
    const double a = rotation * kPi / 180;
    m.c = std::cos(-a);
    m.s = std::sin(-a);
  }
  const bool recolour = ClassColourApplies(p, classColor);
  SelectionGuard guard(dc);
  for (const SymbolPart& part : PartsOf(block, p.PatternSize)) {
    if (Skipped(part)) continue;
    const bool circle = part.IsCircle() && part.count >= 2;
    SymbolCircle box;
    if (circle) box = CircleOf(part, m, 1.0);
    const std::vector<POINT> pts = DevicePoints(part, m, part.IsLine());
    if (part.IsLine()) {
      ArcPen pen;
      PenFromSymbolPart(part.style, factor, &pen);
      if (mask) {
        pen.Color = 0xFFFFFF;
      } else {
        pen.Alpha = p.Alpha;
        if (recolour) pen.Color = OverrideColorUnlessWhite(pen.Color, static_cast<uint32_t>(classColor));
        if (g && QyGdiLib::Instance()->LineDrawEnabled()) {
          g->SetSmoothingMode(smoothing);
          SetCurrentPen(g, pen, dpi);
          if (circle) {
            g->DrawEllipseCurrent(box.x, box.y, box.w, box.h);
          } else if (pts.size() < 2) {
            if (!pts.empty()) SetPixel(dc, pts[0].x, pts[0].y, pen.Color);
          } else {
            g->DrawLinesCurrent(pts.data(), static_cast<int>(pts.size()));
          }
          ClearCurrentPen(g);
          continue;
        }
      }
      DrawLinePart(dc, part, pts, circle ? &box : nullptr, pen, dpi, true, 0);
      continue;
    }
    PolBrush brush;
    UnpackSymbolBrushStyle(part.style, &brush);
    if (g && !mask && QyGdiLib::Instance()->PolygonFillEnabled()) {
      brush.Alpha = p.Alpha;
      if (recolour) brush.Color = OverrideColorUnlessWhite(brush.Color, static_cast<uint32_t>(classColor));
      if (circle) {
        double cx, cy, rx, ry;
        m.Map(part.X(0), part.Y(0), &cx, &cy);
        m.Map(part.X(1), part.Y(1), &rx, &ry);
        const SymbolCircle c = SymbolCircleBox(cx, cy, rx, ry, 1.0, true);
        GpBrush* fill = CreatePolBrushGdiplus(brush, c.outline.data(), static_cast<int>(c.outline.size()), nullptr);
        g->FillEllipse(fill, c.x, c.y, c.w, c.h);
        QyGdiDeleteBrush(fill);
      } else if (pts.size() < 3) {
        if (!pts.empty()) SetPixel(dc, pts[0].x, pts[0].y, brush.Color);
      } else {
        GpBrush* fill = CreatePolBrushGdiplus(brush, pts.data(), static_cast<int>(pts.size()), nullptr);
        g->FillPolygon(fill, pts.data(), static_cast<int>(pts.size()));
        QyGdiDeleteBrush(fill);
      }
      continue;
    }
    HBRUSH made = nullptr;
    HGDIOBJ old;
    if (mask) {
      old = SelectObject(dc, GetStockObject(WHITE_BRUSH));
      SelectObject(dc, GetStockObject(NULL_PEN));
      SetBkMode(dc, TRANSPARENT);
      brush.Color = 0xFFFFFF;
    } else {
      brush.Alpha = p.Alpha;
      if (recolour) brush.Color = OverrideColorUnlessWhite(brush.Color, static_cast<uint32_t>(classColor));
      made = CreatePolBrush(&brush, 0, 0);
      old = SelectObject(dc, made ? made : GetStockObject(NULL_BRUSH));
    }
    DrawPolygonPart(dc, pts, circle ? &box : nullptr, brush.Color, 0);
    SelectObject(dc, old);
    if (made) DeleteObject(made);
  }
}

double Extent(const uint8_t* block, int axis) {
  return orv_le::GetF64(block + 24 + 8 * axis) - orv_le::GetF64(block + 8 + 8 * axis);
}

// The mapping of a symbol drawn at (cx, cy): the pattern's natural size, or
// the given width (and height) in millimetres, turned by the angle (radians).
Mapping SymbolMapping(const PntPat& p, double cx, double cy, double widthMm, double heightMm, double angle, int dpi) {
  const uint8_t* block = p.PatternData;
  Mapping m{};
  m.kx = dpi / 25.4 * (p.Factor > 0 ? p.Factor : 1.0);
  const double ex = Extent(block, 0);
  const double ey = Extent(block, 1);
  if (widthMm > 0 && ex != 0) m.kx = widthMm / ex * dpi / 25.4;
  m.ky = m.kx;
  if (heightMm > 0 && ey != 0) m.ky = heightMm / ey * dpi / 25.4;
  m.cx = cx;
  m.cy = cy;
  m.spotX = p.Spot.x;
  m.spotY = p.Spot.y;
  if (angle != 0) {
    m.c = std::cos(-angle);
    m.s = std::sin(-angle);
  }
  return m;
}

}  // namespace

uint32_t OverrideColorUnlessWhite(uint32_t partColor, uint32_t overrideColor) {
  return partColor == 0xFFFFFF ? partColor : overrideColor;
}

SymbolCircle SymbolCircleBox(double cx, double cy, double rx, double ry, double aspect, bool outline) {
  SymbolCircle c;
  const double r = std::hypot(rx - cx, ry - cy);
  c.x = RoundHalfAway(cx - r);
  c.y = RoundHalfAway(cy - r * aspect);
  c.w = RoundHalfAway(2 * r) + 1;
  c.h = RoundHalfAway(2 * r * aspect) + 1;
  if (outline) {
    const int n = std::clamp(RoundHalfAway(r), 16, 180);
    for (int i = 0; i <= n; ++i) {
      const POINT p{RoundHalfAway(cx + r * std::cos(2 * kPi * i / n)),
                    RoundHalfAway(cy + r * aspect * std::sin(2 * kPi * i / n))};
      if (!c.outline.empty() && c.outline.back().x == p.x && c.outline.back().y == p.y) continue;
      c.outline.push_back(p);
    }
  }
  return c;
}

SymbolCircle SymbolCircleBoxInt(POINT centre, POINT rim, double aspect, bool outline) {
  SymbolCircle c;
  const double r = std::hypot(static_cast<double>(rim.x - centre.x), static_cast<double>(rim.y - centre.y));
  const int b = std::max(1, RoundHalfAway(r));
  const int e = std::max(1, RoundHalfAway(r * aspect));
  c.x = centre.x - b;
  c.y = centre.y - e;
  c.w = 2 * b + 1;
  c.h = 2 * e + 1;
  if (outline) {
    const int n = std::clamp(b, 16, 180);
    for (int i = 0; i <= n; ++i) {
      const POINT p{RoundHalfAway(centre.x + b * std::cos(2 * kPi * i / n)),
                    RoundHalfAway(centre.y + e * std::sin(2 * kPi * i / n))};
      if (!c.outline.empty() && c.outline.back().x == p.x && c.outline.back().y == p.y) continue;
      c.outline.push_back(p);
    }
  }
  return c;
}

void UnpackSymbolBrushStyle(const uint8_t* style, PolBrush* out) {
  *out = PolBrush{};
  for (int i = 0; i < 16; ++i) out->Caption[i] = static_cast<char16_t>(orv_le::GetU16(style + 2 * i));
  out->Range0 = orv_le::GetI32(style + 32);
  out->Range1 = orv_le::GetI32(style + 36);
  out->Color = orv_le::GetU32(style + 40);
  out->ColorTP = orv_le::GetU32(style + 44);
  out->Pattern = style[48];
  out->Alpha = style[49];
  out->Mode = style[52];
  out->Alpha2 = style[53];
  out->Gamma = style[54];
  out->GdiplusFlag = style[55];
}

void DrawPntPat(QyGdiGraphics* graphics, HDC dc, const PntPat* pattern, int x, int y, double scale, int dpi,
                int mask, double factor, int64_t classColor, double angle) {
  if (!dc || !pattern) return;
  dpi = DeviceDpi(dc, dpi);
  const int smoothing = graphics ? graphics->GetSmoothingMode() : 0;
  if (graphics && (pattern->GdiplusFlag & 2)) graphics->SetSmoothingMode(SmoothingModeNone);
  const int kind = GetPntPatKind(pattern) & 3;
  if (kind == 1) {
    DrawBitmap(graphics, dc, *pattern, x, y, scale, mask, factor, classColor, angle);
  } else if (kind == 2) {
    if (pattern->HeightFactor > 0) {
      PntPat copy = *pattern;
      copy.Factor = 1;
      copy.HeightFactor = 1;
      const uint8_t* block = pattern->PatternData;
      const double width = pattern->Factor * Extent(block, 0);
      const double height = pattern->HeightFactor * Extent(block, 1);
      const double radians = (angle + orv_le::GetF32(block + 40)) * kPi / 180;
      ArcPen whitePen{};
      whitePen.Color = 0xFFFFFF;
      PolBrush whiteBrush{};
      whiteBrush.Color = 0xFFFFFF;
      DrawVectorSymbol(graphics, dc, &copy, x, y, width, radians, mask ? &whitePen : nullptr,
                       mask ? &whiteBrush : nullptr, dpi, height, 0, factor);
    } else {
      DrawVectorParts(graphics, smoothing, dc, *pattern, x, y, scale, dpi, mask, factor, classColor);
    }
  }
  if (graphics) graphics->SetSmoothingMode(smoothing);
}

void DrawPntPatPlain(HDC dc, const PntPat* pattern, int x, int y, double scale, int dpi, int mask, double factor) {
  DrawPntPat(nullptr, dc, pattern, x, y, scale, dpi, mask, factor, -1, 0);
}

void DrawVectorSymbol(QyGdiGraphics* g, HDC dc, const PntPat* p, double cx, double cy, double widthMm, double angle,
                      const ArcPen* penOverride, const PolBrush* brushOverride, int dpi, double heightMm,
                      double marginMm, double penScale) {
  if (!dc || (GetPntPatKind(p) & 3) != 2) return;
  dpi = DeviceDpi(dc, dpi);
  const int smoothing = g ? g->GetSmoothingMode() : 0;
  const uint8_t* block = p->PatternData;
  const double patternFactor = p->Factor > 0 ? p->Factor : 1.0;  // 0 or less counts as 1
  const Mapping m = SymbolMapping(*p, cx, cy, widthMm, heightMm, angle, dpi);
  const double aspect = (heightMm > 0 && widthMm > 0) ? heightMm / widthMm : 1.0;
  const int marginD = marginMm > 0 ? static_cast<int>(-marginMm / 25.4 * dpi) : 0;
  SelectionGuard guard(dc);
  HBRUSH overrideBrush = brushOverride && !g ? CreatePolBrush(brushOverride, 0, 0) : nullptr;
  GpBrush* overrideFill = brushOverride && g ? CreatePolBrushGdiplus(*brushOverride, nullptr, 0, nullptr) : nullptr;
  // Through GDI+ or GDI: a circle's box, a polyline, a filled polygon.
  auto ellipse = [&](int x, int y, int w, int h, bool fill) {
    if (g) {
      if (fill) g->FillEllipseCurrent(x, y, w, h);
      else g->DrawEllipseCurrent(x, y, w, h);
    } else {
      Ellipse(dc, x, y, x + std::max(w + 1, 2), y + std::max(h + 1, 2));
    }
  };
  auto polyline = [&](const std::vector<POINT>& q) {
    if (q.size() < 2) return;
    if (g) g->DrawLinesCurrent(q.data(), static_cast<int>(q.size()));
    else Polyline(dc, q.data(), static_cast<int>(q.size()));
  };
  auto polygon = [&](const std::vector<POINT>& q) {
    if (q.size() < 3) return;
    if (g) g->FillPolygonCurrent(q.data(), static_cast<int>(q.size()));
    else Polygon(dc, q.data(), static_cast<int>(q.size()));
  };
  for (const SymbolPart& part : PartsOf(block, p->PatternSize)) {
    if (Skipped(part)) continue;
    const bool circle = part.IsCircle() && part.count >= 2;
    SymbolCircle box;
    if (circle) box = CircleOf(part, m, aspect);
    const std::vector<POINT> pts = DevicePoints(part, m, part.IsLine());
    // The margin: a parallel inside the part (a smaller concentric circle).
    auto drawMargin = [&](bool fill) {
      if (marginD == 0) return;
      QyArray<tagPOINT> offset;
      if (pts.size() < 2 || QyOffsetPolyline(pts.data(), static_cast<int>(pts.size()), marginD, marginD, &offset, 0) <= 0)
        return;
      if (circle) {
        const SymbolCircle inner = SymbolCircleBoxInt(pts[0], pts[1], aspect, false);
        if (g) ellipse(inner.x - marginD, inner.y - marginD, inner.w + 2 * marginD, inner.h + 2 * marginD, fill);
        else Ellipse(dc, inner.x - marginD, inner.y - marginD, inner.x + inner.w + marginD + 1,
                     inner.y + inner.h + marginD + 1);
      } else {
        const std::vector<POINT> parallel(offset.GetData(), offset.GetData() + offset.GetSize());
        if (fill) polygon(parallel);
        else polyline(parallel);
      }
    };
    if (part.IsLine()) {
      ArcPen pen;
      PenFromSymbolPart(part.style, patternFactor * penScale, &pen);
      if (penOverride) {
        pen.Color = penOverride->Color;
      } else {
        pen.Alpha = p->Alpha;
      }
      HPEN made = nullptr;
      HGDIOBJ oldPen = nullptr;
      if (g) {
        g->SetSmoothingMode(smoothing);
        SetCurrentPen(g, pen, dpi);
      } else {
        made = CreateArcPen(&pen, dpi);
        oldPen = SelectObject(dc, made ? made : GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(NULL_BRUSH));
      }
      if (circle) ellipse(box.x, box.y, box.w, box.h, false);
      else polyline(pts);
      drawMargin(false);
      if (g) {
        ClearCurrentPen(g);
      } else {
        SelectObject(dc, oldPen);
        if (made) DeleteObject(made);
      }
      continue;
    }
    PolBrush brush;
    UnpackSymbolBrushStyle(part.style, &brush);
    const bool useOverride = brushOverride && brush.Color != 0xFFFFFF;
    if (!useOverride) brush.Alpha = p->Alpha;
    if (g) {
      g->SetSmoothingMode(SmoothingModeNone);
      GpBrush* own = nullptr;
      if (!useOverride) {
        SymbolCircle outline;
        if (circle) {
          double ccx, ccy, rx, ry;
          m.Map(part.X(0), part.Y(0), &ccx, &ccy);
          m.Map(part.X(1), part.Y(1), &rx, &ry);
          outline = SymbolCircleBox(ccx, ccy, rx, ry, aspect, true);
        }
        const std::vector<POINT>& around = circle ? outline.outline : pts;
        own = CreatePolBrushGdiplus(brush, around.data(), static_cast<int>(around.size()), nullptr);
      }
      g->SwapBrush(useOverride ? overrideFill : own);
      drawMargin(true);
      if (circle) ellipse(box.x, box.y, box.w, box.h, true);
      else polygon(pts);
      g->SwapBrush(nullptr);
      QyGdiDeleteBrush(own);
      continue;
    }
    HBRUSH made = nullptr;
    HBRUSH use = nullptr;
    if (useOverride) {
      use = overrideBrush;
    } else {
      use = made = CreatePolBrush(&brush, 0, 0);
    }
    HGDIOBJ oldBrush = SelectObject(dc, use ? use : GetStockObject(NULL_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    SetBkMode(dc, TRANSPARENT);
    drawMargin(true);
    if (circle) ellipse(box.x, box.y, box.w, box.h, true);
    else polygon(pts);
    SelectObject(dc, oldBrush);
    if (made) DeleteObject(made);
  }
  if (overrideBrush) DeleteObject(overrideBrush);
  QyGdiDeleteBrush(overrideFill);
  if (g) g->SetSmoothingMode(smoothing);
}

HRGN UnionRegions(HRGN a, HRGN b) {
  if (!b) return a;
  if (!a) return b;
  HRGN joined = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(joined, a, b, RGN_OR);
  DeleteObject(a);
  DeleteObject(b);
  return joined;
}

HRGN CreateVectorSymbolRegion(const PntPat* p, double cx, double cy, double widthMm, double angle, int dpi,
                              double heightMm, double marginMm) {
  if ((GetPntPatKind(p) & 3) != 2) return nullptr;
  if (dpi <= 0) dpi = 96;
  const uint8_t* block = p->PatternData;
  const Mapping m = SymbolMapping(*p, cx, cy, widthMm, heightMm, angle, dpi);
  const double aspect = (heightMm > 0 && widthMm > 0) ? heightMm / widthMm : 1.0;
  const int d = marginMm > 0 ? static_cast<int>(-marginMm / 25.4 * dpi) : 0;
  HRGN region = nullptr;
  for (const SymbolPart& part : PartsOf(block, p->PatternSize)) {
    const bool circle = part.IsCircle() && part.count >= 2;
    const std::vector<POINT> pts = DevicePoints(part, m, false);
    if (d != 0 && pts.size() >= 2) {
      QyArray<tagPOINT> offset;
      if (QyOffsetPolyline(pts.data(), static_cast<int>(pts.size()), d, d, &offset, 0) > 0) {
        if (circle) {
          const SymbolCircle inner = SymbolCircleBoxInt(pts[0], pts[1], aspect, false);
          region = UnionRegions(region, CreateEllipticRgn(inner.x - d, inner.y - d, inner.x + inner.w + d + 1,
                                                          inner.y + inner.h + d + 1));
        } else if (offset.GetSize() >= 3) {
          region = UnionRegions(region, CreatePolygonRgn(offset.GetData(), static_cast<int>(offset.GetSize()), ALTERNATE));
        }
      }
    }
    if (circle) {
      const SymbolCircle box = CircleOf(part, m, aspect);
      region = UnionRegions(region, CreateEllipticRgn(box.x, box.y, box.x + std::max(box.w + 1, 2),
                                                      box.y + std::max(box.h + 1, 2)));
    } else if (pts.size() >= 3) {
      region = UnionRegions(region, CreatePolygonRgn(pts.data(), static_cast<int>(pts.size()), ALTERNATE));
    }
  }
  return region;
}
