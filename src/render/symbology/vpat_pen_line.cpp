#include "render/symbology/vpat_pen_line.h"

#include <cmath>
#include <limits>
#include <vector>

#include "core/orv_le.h"
#include "foundation/qy_profile_values.h"
#include "graphics/qy_gdi_graphics.h"
#include "platform/plat_clip_region.h"
#include "platform/plat_gdiplus.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/symbol_blocks.h"
#include "render/symbology/symbol_gdi_styles.h"
#include "render/symbology/symbol_records.h"

namespace {

constexpr double kSmallestPeriod = 1e-3;

int RoundHalfAway(double v) { return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5); }
int TruncToZero(double v) { return static_cast<int>(std::trunc(v)); }

struct Vec {
  double x, y;
};

// The band of half width h about the segment P-Q: c0 = P + hN, c1 = P - hN,
// c2 = Q - hN, c3 = Q + hN and c0 again, each corner half a unit further
// out and truncated toward zero.
bool SegmentBandPolygon(const POINT& p, const POINT& q, double h, POINT band[5]) {
  if (p.x == q.x && p.y == q.y) return false;
  const double len = std::hypot(double(q.x - p.x), double(q.y - p.y));
  const Vec u{(q.x - p.x) / len, (q.y - p.y) / len}, n{-u.y, u.x};
  const double out = h + 0.5;
  auto corner = [&](const POINT& at, double side) {
    return POINT{TruncToZero(at.x + side * out * n.x), TruncToZero(at.y + side * out * n.y)};
  };
  band[0] = corner(p, 1), band[1] = corner(p, -1), band[2] = corner(q, -1), band[3] = corner(q, 1);
  band[4] = band[0];
  return true;
}

// The end caps of one segment as regions (null: none).
struct Caps {
  HRGN start = nullptr, end = nullptr;
  double startExtension = 0, endExtension = 0;
  ~Caps() {
    if (start) DeleteObject(start);
    if (end) DeleteObject(end);
  }
};

HRGN SquareCap(const POINT& a, const POINT& b, const Vec& outward, double h) {
  const POINT pts[5] = {a, b, POINT{TruncToZero(b.x + h * outward.x), TruncToZero(b.y + h * outward.y)},
                        POINT{TruncToZero(a.x + h * outward.x), TruncToZero(a.y + h * outward.y)}, a};
  return CreatePolygonRgn(pts, 5, WINDING);
}

struct SymbolFrame {
  double x1, y1, x2, y2;
};

// Draws every part of the symbol for one copy centred at `centre`, turned
// by `angle`, with the x factor and y scale (device units per mm).
void DrawCopy(QyGdiGraphics* g, HDC dc, const std::vector<VSymbolPart>& parts, const SymbolFrame& f, double xf,
              double ky, double angle, double cx, double cy, double scaleY, int dpi) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double mx = (f.x1 + f.x2) / 2, my = (f.y1 + f.y2) / 2;
  for (const VSymbolPart& part : parts) {
    const int kind = part.kind & 0xF;
    if ((kind != 1 && kind != 2) || part.count < 1) continue;
    std::vector<POINT> pts;
    for (int i = 0; i < part.count; ++i) {
      const double u = (part.X(i) - mx) * xf, v = -(part.Y(i) - my) * ky;
      const POINT p{RoundHalfAway(u * c - v * s + cx), RoundHalfAway(u * s + v * c + cy)};
      const bool end = i == 0 || i == part.count - 1;
      if (!end && !pts.empty() && pts.back().x == p.x && pts.back().y == p.y) continue;
      pts.push_back(p);
    }
    SymbolCircle circle;
    const bool isCircle = part.IsCircle() && pts.size() >= 2;
    if (isCircle) circle = SymbolCircleBoxInt(pts[0], pts[1], 1.0, kind == 2 && g != nullptr);
    if (kind == 1) {
      ArcPen pen{};
      PenFromSymbolPart(part.style, (part.kind & 0x20) ? scaleY : 1.0, &pen);
      if (g != nullptr) {
        GpPen* made = CreateArcPenGdiplus(pen, dpi, 1);
        if (made == nullptr) continue;
        GpPen* old = g->SwapPen(made);
        g->SetSmoothingMode(SmoothingModeNone);
        if (isCircle) g->DrawEllipseCurrent(circle.x, circle.y, circle.w, circle.h);
        else if (pts.size() >= 2) g->DrawLinesCurrent(pts.data(), static_cast<int>(pts.size()));
        g->SwapPen(old);
        GdipDeletePen(made);
      } else {
        HPEN made = CreateArcPen(&pen, dpi);
        if (made == nullptr) continue;
        SelectObject(dc, made);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        if (isCircle) Ellipse(dc, circle.x, circle.y, circle.x + circle.w - 1, circle.y + circle.h - 1);
        else if (pts.size() >= 2) Polyline(dc, pts.data(), static_cast<int>(pts.size()));
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(made);
      }
      continue;
    }
    PolBrush brush{};
    UnpackSymbolBrushStyle(part.style, &brush);
    if (g != nullptr) {
      const std::vector<POINT>& outline = isCircle ? circle.outline : pts;
      GpBrush* made = CreatePolBrushGdiplus(brush, outline.data(), static_cast<int>(outline.size()), nullptr);
      if (made == nullptr) made = CreatePolBrushGdiplus(brush, nullptr, 0, nullptr);
      if (made == nullptr) continue;
      GpBrush* old = g->SwapBrush(made);
      g->SetSmoothingMode(SmoothingModeNone);
      if (isCircle) g->FillEllipseCurrent(circle.x, circle.y, circle.w, circle.h);
      else g->FillPolygonCurrent(pts.data(), static_cast<int>(pts.size()));
      g->SwapBrush(old);
      GdipDeleteBrush(made);
    } else {
      HBRUSH made = CreatePolBrush(&brush, 0, 0);
      if (made == nullptr) continue;
      SelectObject(dc, made);
      SelectObject(dc, GetStockObject(NULL_PEN));
      SetBkMode(dc, TRANSPARENT);
      if (isCircle) Ellipse(dc, circle.x, circle.y, circle.x + circle.w, circle.y + circle.h);
      else Polygon(dc, pts.data(), static_cast<int>(pts.size()));
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      DeleteObject(made);
    }
  }
}

// Clips the device (or the graphics context) to the band with its caps,
// within the caller's own clip region when it has one.
void ClipToBand(QyGdiGraphics* g, HDC dc, const POINT band[5], const Caps& caps, HRGN callerClip) {
  if (g != nullptr) {
    g->SetClipPolygon(band, 5, CombineModeReplace);
    if (caps.start) g->SetClipRegion(caps.start, CombineModeUnion);
    if (caps.end) g->SetClipRegion(caps.end, CombineModeUnion);
    return;
  }
  HRGN region = CreatePolygonRgn(band, 5, ALTERNATE);
  if (region == nullptr) return;
  if (caps.start) CombineRgn(region, region, caps.start, RGN_OR);
  if (caps.end) CombineRgn(region, region, caps.end, RGN_OR);
  if (callerClip != nullptr) CombineRgn(region, region, callerClip, RGN_AND);
  SelectClipRgn(dc, region);
  DeleteObject(region);
}

// Puts the caller's clip region back (none when it had none).
void ClearClip(QyGdiGraphics* g, HDC dc, HRGN callerClip) {
  if (g != nullptr) g->ResetClip();
  else SelectClipRgn(dc, callerClip);
}

}  // namespace

int DrawVpatPenLine(QyGdiGraphics* g, HDC dc, const uint8_t* symbol, const POINT* points, int count, double scaleX,
                    double scaleY, int dpi, double* phase, uint32_t flags) {
  if (dc == nullptr || symbol == nullptr || points == nullptr || count < 2 || !(scaleX > 0) || !(scaleY > 0)) return 0;
  const SymbolFrame frame{orv_le::GetF64(symbol + 8), orv_le::GetF64(symbol + 16), orv_le::GetF64(symbol + 24),
                          orv_le::GetF64(symbol + 32)};
  // Blocks held in memory are normalised: their parts lie within them.
  const std::vector<VSymbolPart> parts = VSymbolParts(symbol, std::numeric_limits<uint64_t>::max());
  const double symbolWidth = frame.x2 - frame.x1;
  if (!(symbolWidth > 0)) return 1;
  double localPhase = 0;
  double& carried = phase != nullptr ? *phase : localPhase;
  const int savedSmoothing = g != nullptr ? g->GetSmoothingMode() : 0;
  if (dpi < 1) dpi = GetDeviceCaps(dc, LOGPIXELSX);
  HRGN callerClip = CreateRectRgn(0, 0, 0, 0);
  if (GetClipRgn(dc, callerClip) != 1) {
    DeleteObject(callerClip);
    callerClip = nullptr;
  }
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const double kx = dpi / 25.4 * scaleX, ky = dpi / 25.4 * scaleY;
  const bool fitSegment = (flags & kVpatFitSegment) != 0;
  const int fitEverySegment = fitSegment ? QyGetProfileInt(u"OrvRender", u"FitSegEx", 0) : 0;
  const uint32_t cap = flags & kVpatCapMask;
  const bool closed = points[0].x == points[count - 1].x && points[0].y == points[count - 1].y;

  for (int i = 0; i + 1 < count; ++i) {
    const POINT& p = points[i];
    const POINT& q = points[i + 1];
    if (p.x == q.x && p.y == q.y) continue;
    const double angle = std::atan2(double(q.y - p.y), double(q.x - p.x));
    const double len = std::hypot(double(q.x - p.x), double(q.y - p.y));
    const Vec u{(q.x - p.x) / len, (q.y - p.y) / len};
    const double h = (frame.y2 - frame.y1) * ky / 2 + 1;
    const int big = RoundHalfAway(h) + 1;
    POINT band[5];
    if (!SegmentBandPolygon(p, q, h, band)) continue;
    // Caps at the open line's ends (at every segment's end with FitSegEx);
    // joints between segments get no region of their own.
    Caps caps;
    if (big < 1000 && cap != kVpatCapFlat) {
      const bool startCap = !fitEverySegment && !closed && i == 0;
      const bool endCap = fitEverySegment || (!closed && i + 2 == count);
      if (startCap) {
        caps.start = cap == kVpatCapSquare ? SquareCap(band[0], band[1], Vec{-u.x, -u.y}, h)
                                           : CreateEllipticRgn(p.x - big, p.y - big, p.x + big + 1, p.y + big + 1);
        caps.startExtension = h;
      }
      if (endCap) {
        const int top = fitEverySegment || count == 2 ? TruncToZero(q.y - h) : q.y - big;
        caps.end = cap == kVpatCapSquare ? SquareCap(band[2], band[3], u, h)
                                         : CreateEllipticRgn(TruncToZero(q.x - h), top, q.x + big + 1, q.y + big + 1);
        caps.endExtension = h;
      }
    }
    const double reps = (len + caps.startExtension + caps.endExtension) / (symbolWidth * kx);
    double xf = kx;
    const bool stretched = fitEverySegment || (fitSegment && reps > 0.75);
    if (stretched) {
      const int m = reps > 1 ? static_cast<int>(reps + 0.5) : 1;
      xf = kx * reps / m;
    }
    const double period = symbolWidth * xf;
    carried = std::fmod(carried, 1.0);
    // Copies far below a pixel show nothing (and could not be counted off).
    if (!(period >= kSmallestPeriod)) continue;
    for (double s = -carried * period - caps.startExtension; s < len + caps.endExtension; s += period) {
      const double t = (s + period / 2) / len;
      const double cx = p.x + t * (q.x - p.x), cy = p.y + t * (q.y - p.y);
      const bool overhangs = s <= 0 || s >= len - period;
      if (overhangs) ClipToBand(g, dc, band, caps, callerClip);
      DrawCopy(g, dc, parts, frame, xf, ky, angle, cx, cy, scaleY, dpi);
      if (overhangs) ClearClip(g, dc, callerClip);
    }
    if (!stretched) carried = std::fmod(carried + reps, 1.0);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  if (callerClip != nullptr) DeleteObject(callerClip);
  if (g != nullptr) g->SetSmoothingMode(savedSmoothing);
  return 1;
}
