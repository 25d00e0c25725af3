/*
 * Draws a polyline by repeating a vector symbol along it, turned to each segment's direction.
 * DrawVpatPenLine walks the segments, builds a band around each, adds caps or joins and works out
 * the spacing of the copies, which DrawCopy paints one by one. Copies that may stick out past a
 * segment's end are drawn between ClipToBand and ClearClip. The phase, the fraction of a copy
 * already used, runs on from segment to segment and, through the caller's pointer, from call to
 * call. With a graphics object the drawing goes through GDI+, otherwise through GDI.
 */
#include "render/symbology/vpat_pen_line.h"

#include <algorithm>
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

// In device units. The copy loop steps by the period, so one near zero would hardly move it
// forward.
constexpr double kSmallestPeriod = 1e-3;

// Symmetric about zero: 2.5 becomes 3 and -2.5 becomes -3.
int RoundHalfAway(double v) { return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5); }
int TruncToZero(double v) { return static_cast<int>(std::trunc(v)); }

struct Vec {
  double x, y;
};

// The band of half width h about the segment P-Q: c0 = P + hN, c1 = P - hN,
// c2 = Q - hN, c3 = Q + hN and c0 again, each corner half a unit further
// out and truncated toward zero.
bool SegmentBandPolygon(const POINT& p, const POINT& q, double h, POINT band[5]) {
  // A segment of no length has no direction and would divide by zero. For P (0,0), Q (10,0) and h
  // = 2 the corners are (0,2), (0,-2), (10,-2) and (10,2), the 2.5 being cut to 2.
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
  // The struct owns its regions and deletes them when the segment is done, so it must not be
  // copied: two copies would delete the same handles.
  HRGN start = nullptr, end = nullptr;          // caps, OR-ed into the band
  HRGN startJoin = nullptr, endJoin = nullptr;  // joins, XOR-ed
  double startExtension = 0, endExtension = 0;
  ~Caps() {
    for (HRGN r : {start, end, startJoin, endJoin})
      if (r) DeleteObject(r);
  }
};

HRGN SquareCap(const POINT& a, const POINT& b, const Vec& outward, double h) {
  // Pushes the edge a-b outward by h. Corners (0,2) and (0,-2) with outward (-1,0) and h = 3 give
  // a box from x = -3 to 0.
  const POINT pts[5] = {a, b, POINT{TruncToZero(b.x + h * outward.x), TruncToZero(b.y + h * outward.y)},
                        POINT{TruncToZero(a.x + h * outward.x), TruncToZero(a.y + h * outward.y)}, a};
  return CreatePolygonRgn(pts, 5, WINDING);
}

// Where the lines AB and CD cross: A + lambda (B - A), lambda clamped to
// -4 .. 5; false for parallel lines.
bool IntersectLinesClamped(const Vec& a, const Vec& b, const Vec& c, const Vec& d, Vec* at, double* lambda) {
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const double den = rx * sy - ry * sx;
  if (den == 0) return false;
  double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
  // Nearly parallel lines cross very far away, and the clamp keeps the point near the segment. For
  // A (0,0) and B (10,0), a crossing at x = 80 has lambda 8, is held at 5 and gives (50,0), which
  // no longer lies on CD.
  t = std::clamp(t, -4.0, 5.0);
  *at = Vec{a.x + t * rx, a.y + t * ry};
  *lambda = t;
  return true;
}

Vec ToVec(const POINT& p) { return Vec{double(p.x), double(p.y)}; }
POINT Rounded(const Vec& v) { return POINT{RoundHalfAway(v.x), RoundHalfAway(v.y)}; }

// The crossing of AB and BC each moved by s along (u.y, -u.x) of its own
// direction (the side opposite N for s > 0).
bool OffsetMiterPoint(const POINT& a, const POINT& b, const POINT& c, double s, Vec* at, double* lambda) {
  auto moved = [s](const POINT& p, const POINT& q, Vec* p2, Vec* q2) {
    const double len = std::hypot(double(q.x - p.x), double(q.y - p.y));
    if (len == 0) return false;
    const Vec u{(q.x - p.x) / len, (q.y - p.y) / len};
    *p2 = Vec{p.x + s * u.y, p.y - s * u.x};
    *q2 = Vec{q.x + s * u.y, q.y - s * u.x};
    return true;
  };
  // With A (0,0), B (10,0), C (10,10) and s = 2 the moved lines are y = -2 and x = 12, crossing at
  // (12,-2) with lambda 1.2; s = -2 gives (8,2) with lambda 0.8. A doubled point fails here, so
  // its join is left out.
  Vec a2, b2, b3, c3;
  if (!moved(a, b, &a2, &b2) || !moved(b, c, &b3, &c3)) return false;
  return IntersectLinesClamped(a2, b2, b3, c3, at, lambda);
}

// How far X lies beyond B along AB.
double DistanceAlongBeyond(const POINT& a, const POINT& b, const POINT& x) {
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  if (len == 0) return 0;
  // The sign is dropped because a miter join may pass the inner crossing, which lies as far before
  // B as the outer one lies beyond it: in a right-angle turn at x = 10 with h = 2, both x = 8 and
  // x = 12 give 2.
  return std::fabs(dx * (x.x - b.x) + dy * (x.y - b.y)) / len;
}

Vec PointAtDistance(const Vec& v, double d, const Vec& toward) {
  const double dx = toward.x - v.x, dy = toward.y - v.y, len = std::hypot(dx, dy);
  if (len == 0) return v;
  return Vec{v.x + d * dx / len, v.y + d * dy / len};
}

// The join region at vertex V between A-V and V-B for the current segment's
// band (an end join when `atEnd`, V = Q; else a start join, V = P), by the
// join bits; null when it cannot be made. Sets the extension of that end.
HRGN JoinRegion(uint32_t join, const POINT& a, const POINT& v, const POINT& b, const POINT band[5], double h,
                bool atEnd, double* extension) {
  *extension = 0;
  Vec plus, minus;
  double lambdaPlus = 0, lambda = 0;
  if (!OffsetMiterPoint(a, v, b, h, &plus, &lambdaPlus) || !OffsetMiterPoint(a, v, b, -h, &minus, &lambda))
    return nullptr;
  // A crossing within the moved segment A-V means that the N side is the inside of the turn. In
  // the turn (0,0), (10,0), (10,10) with h = 2, lambda is 0.8, so N is inner.
  const bool nInner = lambda > 0 && lambda < 1;
  // Band corners 0 and 3 lie on the N side, 1 and 2 opposite. From here on co is this segment's
  // outer corner at V and ci its inner one.
  const POINT opposite = atEnd ? band[2] : band[1], nSide = atEnd ? band[3] : band[0];
  const POINT co = nInner ? opposite : nSide, ci = nInner ? nSide : opposite;
  const Vec innerMiter = nInner ? minus : plus, outerMiter = nInner ? plus : minus;
  const Vec vv = ToVec(v);
  std::vector<POINT> pts;
  POINT reach{};
  if (join == kVpatJoinBevel) {
    POINT other[5];
    const bool made = atEnd ? SegmentBandPolygon(v, b, h, other) : SegmentBandPolygon(a, v, h, other);
    if (!made) return nullptr;
    // The other segment's corner at V on the outer side.
    const POINT otherOuter = atEnd ? (nInner ? other[1] : other[0]) : (nInner ? other[2] : other[3]);
    // Each segment makes its own half of the bevel, up to the middle of the line between the two
    // outer corners: (10,-2) and (12,0) meet at (11,-1).
    const POINT mid{(co.x + otherOuter.x) / 2, (co.y + otherOuter.y) / 2};
    pts = {Rounded(innerMiter), mid, co, ci};
    reach = mid;
  } else if (join == kVpatJoinMiter) {
    const Vec& far = atEnd ? minus : plus;
    const double distance = std::hypot(far.x - vv.x, far.y - vv.y);
    // Limits the miter to three half widths. A right-angle turn has its crossing at 1.41 h, so f
    // is about 2.1 and the full miter is used; a crossing at 6 h gives f = 0.5 and is cut back.
    const double f = distance > 0 ? 3 * h / distance : 1;
    if (f >= 1) {
      pts = {Rounded(plus), Rounded(minus)};
      if (atEnd) pts.push_back(band[3]), pts.push_back(band[2]);
      else pts.push_back(band[0]), pts.push_back(band[1]);
      reach = Rounded(atEnd ? minus : plus);
    } else {
      // Pulls the crossings back by the square of f. With f = 0.5 the weight is 0.25, so a tip 6 h
      // away from V ends up at 1.5 h.
      const double q = f * f;
      const Vec kPlus = ToVec(atEnd ? band[2] : band[1]), kMinus = ToVec(atEnd ? band[3] : band[0]);
      auto mix = [q](const Vec& m, const Vec& k) { return Vec{q * m.x + (1 - q) * k.x, q * m.y + (1 - q) * k.y}; };
      pts = {Rounded(mix(plus, kPlus)), Rounded(mix(plus, vv)), Rounded(mix(minus, vv)), Rounded(mix(minus, kMinus)),
             Rounded(kMinus), Rounded(kPlus)};
      reach = Rounded(mix(plus, vv));
    }
  } else {
    // Sixteen points at distance h from V fan out from the outer crossing toward this segment's
    // outer corner, so this half of the round starts on the bisector. The first one reaches
    // furthest along the line and sets the extension.
    const Vec cov = ToVec(co);
    for (int i = 0; i < 16; ++i) {
      const double t = i / 16.0;
      pts.push_back(Rounded(PointAtDistance(vv, h, Vec{(1 - t) * outerMiter.x + t * cov.x, (1 - t) * outerMiter.y + t * cov.y})));
    }
    pts.push_back(co);
    pts.push_back(ci);
    pts.push_back(Rounded(innerMiter));
    reach = pts.front();
  }
  pts.push_back(pts.front());
  *extension = DistanceAlongBeyond(a, v, reach);
  // The outline may cross itself, as in the miter (12,-2), (8,2), (10,2), (10,-2). ALTERNATE fills
  // both triangles: the outer one lies beyond the band and the inner one within it, which the XOR
  // in ClipToBand depends on.
  return CreatePolygonRgn(pts.data(), static_cast<int>(pts.size()), ALTERNATE);
}

struct SymbolFrame {
  double x1, y1, x2, y2;
};

// Draws every part of the symbol for one copy centred at `centre`, turned
// by `angle`, with the x factor and y scale (device units per mm).
void DrawCopy(QyGdiGraphics* g, HDC dc, const std::vector<VSymbolPart>& parts, const SymbolFrame& f, double xf,
              double ky, double angle, double cx, double cy, double scaleY, int dpi) {
  // A point is taken relative to the frame's middle, scaled, flipped to y down, turned and then
  // moved to the centre. With frame 0-10 by 0-4, both scales 4, angle 0 and centre (100,50), the
  // point (10,4) lands on (120,42).
  const double c = std::cos(angle), s = std::sin(angle);
  const double mx = (f.x1 + f.x2) / 2, my = (f.y1 + f.y2) / 2;
  for (const VSymbolPart& part : parts) {
    const int kind = part.kind & 0xF;
    // The low four bits choose the drawing: 1 is stroked with a pen, 2 is filled with a brush, and
    // other kinds are left out.
    if ((kind != 1 && kind != 2) || part.count < 1) continue;
    std::vector<POINT> pts;
    for (int i = 0; i < part.count; ++i) {
      const double u = (part.X(i) - mx) * xf, v = -(part.Y(i) - my) * ky;
      const POINT p{RoundHalfAway(u * c - v * s + cx), RoundHalfAway(u * s + v * c + cy)};
      const bool end = i == 0 || i == part.count - 1;
      // Points that round onto the one before are dropped, but the first and last stay, so a part
      // of two or more points still has at least two when it shrinks to a single pixel.
      if (!end && !pts.empty() && pts.back().x == p.x && pts.back().y == p.y) continue;
      pts.push_back(p);
    }
    SymbolCircle circle;
    const bool isCircle = part.IsCircle() && pts.size() >= 2;
    if (isCircle) circle = SymbolCircleBoxInt(pts[0], pts[1], 1.0, kind == 2 && g != nullptr);
    if (kind == 1) {
      ArcPen pen{};
      // Bit 0x20 lets the pen width grow with the y scale; without it the width stays as stored,
      // however large the symbol is drawn.
      PenFromSymbolPart(part.style, (part.kind & 0x20) ? scaleY : 1.0, &pen);
      if (g != nullptr) {
        GpPen* made = CreateArcPenGdiplus(pen, dpi, 1);
        if (made == nullptr) continue;
        GpPen* old = g->SwapPen(made);
        g->SetSmoothingMode(SmoothingModeNone);
        if (isCircle) g->DrawEllipseCurrent(circle.x, circle.y, circle.w, circle.h);
        else if (pts.size() >= 2) g->DrawLinesCurrent(pts.data(), static_cast<int>(pts.size()));
        // The former pen goes back before the new one is deleted, so the graphics object never
        // holds a deleted pen.
        g->SwapPen(old);
        GdipDeletePen(made);
      } else {
        HPEN made = CreateArcPen(&pen, dpi);
        if (made == nullptr) continue;
        SelectObject(dc, made);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        if (isCircle) Ellipse(dc, circle.x, circle.y, circle.x + circle.w - 1, circle.y + circle.h - 1);
        else if (pts.size() >= 2) Polyline(dc, pts.data(), static_cast<int>(pts.size()));
        // GDI does not delete a pen that is still selected, so a stock pen takes its place first.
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
      // Tries again without the outline when no brush could be made with it; the part is skipped
      // only if both attempts give null.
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
      // Without the null pen, GDI would also draw an outline around the filled shape.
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
    // A join overlaps the band on the inside of the turn and sticks out on the outside. XOR
    // removes the first part and adds the second, so neighbouring segments meet at the bisector
    // instead of painting over each other.
    if (caps.startJoin) g->SetClipRegion(caps.startJoin, CombineModeXor);
    if (caps.endJoin) g->SetClipRegion(caps.endJoin, CombineModeXor);
    return;
  }
  HRGN region = CreatePolygonRgn(band, 5, ALTERNATE);
  if (region == nullptr) return;
  if (caps.start) CombineRgn(region, region, caps.start, RGN_OR);
  if (caps.end) CombineRgn(region, region, caps.end, RGN_OR);
  if (caps.startJoin) CombineRgn(region, region, caps.startJoin, RGN_XOR);
  if (caps.endJoin) CombineRgn(region, region, caps.endJoin, RGN_XOR);
  // Has to come after the caps and joins; applied earlier, it would let them reach outside the
  // caller's clip region.
  if (callerClip != nullptr) CombineRgn(region, region, callerClip, RGN_AND);
  SelectClipRgn(dc, region);
  // SelectClipRgn works with a copy, so the region can be deleted at once.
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
  // Written as !(x > 0) so that NaN is refused together with zero and negative scales.
  if (dc == nullptr || symbol == nullptr || points == nullptr || count < 2 || !(scaleX > 0) || !(scaleY > 0)) return 0;
  const SymbolFrame frame{orv_le::GetF64(symbol + 8), orv_le::GetF64(symbol + 16), orv_le::GetF64(symbol + 24),
                          orv_le::GetF64(symbol + 32)};
  // Blocks held in memory are normalised: their parts lie within them.
  const std::vector<VSymbolPart> parts = VSymbolParts(symbol, std::numeric_limits<uint64_t>::max());
  const double symbolWidth = frame.x2 - frame.x1;
  // A symbol without width cannot be repeated. Leaving here, before any object is selected, means
  // there is nothing to restore, and the phase stays as it was.
  if (!(symbolWidth > 0)) return 1;
  double localPhase = 0;
  // Without a phase pointer the pattern still runs on over the corners of this line, but the next
  // call starts afresh.
  double& carried = phase != nullptr ? *phase : localPhase;
  const int savedSmoothing = g != nullptr ? g->GetSmoothingMode() : 0;
  if (dpi < 1) dpi = GetDeviceCaps(dc, LOGPIXELSX);
  HRGN callerClip = CreateRectRgn(0, 0, 0, 0);
  // An answer of 1 means that the device has a clip region, now copied into callerClip. Otherwise
  // null stands for no clipping, which is also what SelectClipRgn takes to remove it.
  if (GetClipRgn(dc, callerClip) != 1) {
    DeleteObject(callerClip);
    callerClip = nullptr;
  }
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // Device units per millimetre of symbol: 254 dpi at scale 1 gives 10.
  const double kx = dpi / 25.4 * scaleX, ky = dpi / 25.4 * scaleY;
  const bool fitSegment = (flags & kVpatFitSegment) != 0;
  const int fitEverySegment = fitSegment ? QyGetProfileInt(u"OrvRender", u"FitSegEx", 0) : 0;
  const uint32_t cap = flags & kVpatCapMask;
  const bool closed = points[0].x == points[count - 1].x && points[0].y == points[count - 1].y;
  // A print preview's context clips nothing on the GDI path.
  const bool previewDc = PlatIsPreviewDc(dc) != 0;

  for (int i = 0; i + 1 < count; ++i) {
    const POINT& p = points[i];
    const POINT& q = points[i + 1];
    if (p.x == q.x && p.y == q.y) continue;
    const double angle = std::atan2(double(q.y - p.y), double(q.x - p.x));
    const double len = std::hypot(double(q.x - p.x), double(q.y - p.y));
    const Vec u{(q.x - p.x) / len, (q.y - p.y) / len};
    // Half the symbol's height plus one unit to spare. A symbol 4 mm high at 10 units per mm gives
    // 21.
    const double h = (frame.y2 - frame.y1) * ky / 2 + 1;
    const int big = RoundHalfAway(h) + 1;
    POINT band[5];
    if (!SegmentBandPolygon(p, q, h, band)) continue;
    // Caps at the open line's ends (at every segment's end with FitSegEx),
    // joins where segments meet.
    Caps caps;
    // Wider bands get neither caps nor joins, and their extensions stay 0.
    if (big < 1000) {
      const uint32_t join = flags & kVpatJoinMask;
      // An open line of four points gets a start cap and end join, then two joins, then a start
      // join and end cap. A closed line has joins throughout, and a single segment has two caps.
      // With FitSegEx each segment has only an end cap.
      const bool first = i == 0, last = i + 2 == count;
      bool startCap = false, endCap = false, startJoin = false, endJoin = false;
      if (fitEverySegment) endCap = true;
      else if (closed || (!first && !last)) startJoin = endJoin = true;
      else if (first) startCap = true, (count == 2 ? endCap : endJoin) = true;
      else startJoin = true, endCap = true;
      if (cap != kVpatCapFlat) {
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
      if (startJoin) {
        // On a closed line the first and last points coincide, so the neighbour before the first
        // segment is the last point but one, and the one after the last segment is points[1].
        const POINT& previous = i > 0 ? points[i - 1] : points[count - 2];
        caps.startJoin = JoinRegion(join, previous, p, q, band, h, false, &caps.startExtension);
      }
      if (endJoin) {
        const POINT& next = i + 2 < count ? points[i + 2] : points[1];
        caps.endJoin = JoinRegion(join, p, q, next, band, h, true, &caps.endExtension);
      }
    }
    // How many copies of natural width cover the segment with its extensions. Length 100 without
    // extensions and a 10 mm symbol at 3 units per mm give 100 / 30 = 3.33.
    const double reps = (len + caps.startExtension + caps.endExtension) / (symbolWidth * kx);
    double xf = kx;
    // A segment shorter than three quarters of a copy keeps the natural width, so the symbol is
    // not squeezed into it unless FitSegEx is set.
    const bool stretched = fitEverySegment || (fitSegment && reps > 0.75);
    if (stretched) {
      // Rounds to a whole number of copies, at least one, and changes their width to suit: 3.33
      // becomes 3 copies of 33.3 units instead of 30, and 3.6 becomes 4 narrower ones.
      const int m = reps > 1 ? static_cast<int>(reps + 0.5) : 1;
      xf = kx * reps / m;
    }
    const double period = symbolWidth * xf;
    carried = std::fmod(carried, 1.0);
    // Copies far below a pixel show nothing (and could not be counted off).
    if (!(period >= kSmallestPeriod)) continue;
    // Starts before P by the part of a copy already used and by the start extension: phase 0.25,
    // period 40 and extension 5 give s = -15. Here s is the left edge of a copy, and DrawCopy gets
    // its middle.
    for (double s = -carried * period - caps.startExtension; s < len + caps.endExtension; s += period) {
      const double t = (s + period / 2) / len;
      const double cx = p.x + t * (q.x - p.x), cy = p.y + t * (q.y - p.y);
      // Only copies that touch or pass an end need the clip; those between lie wholly within the
      // segment's length and are drawn without the cost of setting it.
      const bool overhangs = (s <= 0 || s >= len - period) && (g != nullptr || !previewDc);
      if (overhangs) ClipToBand(g, dc, band, caps, callerClip);
      DrawCopy(g, dc, parts, frame, xf, ky, angle, cx, cy, scaleY, dpi);
      if (overhangs) ClearClip(g, dc, callerClip);
    }
    // Keeps the used fraction for the next segment: 0.25 + 3.33 leaves 0.58. Stretched segments
    // hold whole copies, so the phase does not change there.
    if (!stretched) carried = std::fmod(carried + reps, 1.0);
  }
  // The caller's pen and brush go back last, because DrawCopy leaves stock objects selected on the
  // GDI path.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  if (callerClip != nullptr) DeleteObject(callerClip);
  if (g != nullptr) g->SetSmoothingMode(savedSmoothing);
  return 1;
}
