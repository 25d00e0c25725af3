// ArcArrow: the shapes of the line-end decorations and the GDI / GDI+
// primitives they end in, and the same shapes on an output device.
#include "render/symbology/arc_arrow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/orv_aux_dev.h"
#include "foundation/qy_angles.h"
#include "foundation/qy_color.h"
#include "geometry/qy_arc_curves.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_gdi_styles.h"
#include "platform/plat_gdi.h"
#include "platform/plat_mfc_gdi.h"

namespace {

// Codes 11 to 28 combine an arrowhead with a second shape. Code 0 passes the check but draws
// nothing, as both drawing methods return on it.
constexpr int kValidStyles[33] = {0,  1,  2,  3,  4,  5,  6,  7,  11, 12, 13, 14, 21, 22, 23, 24, 25,
                                  26, 27, 28, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43};
constexpr double kPi = 3.14159265358979323846;
// The wide barb pair: 20 degrees with these factors.
constexpr double kWideCos = 0.9396, kWideSin = 0.342;
// The narrow barb pair: atan(1/6).
constexpr double kNarrowCos = 0.9863939238321437, kNarrowSin = 0.1643989873053573;

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int RoundAway(double v) { return static_cast<int>(std::lround(v)); }
// Cuts towards zero, so -2.7 becomes -2.
int Trunc(double v) { return static_cast<int>(v); }
POINT Rounded(double x, double y) { return POINT{RoundAway(x), RoundAway(y)}; }
POINT Truncated(double x, double y) { return POINT{Trunc(x), Trunc(y)}; }

struct Vec {
  double x, y;
};

// The two barb points (doubles) of a pair about E for the segment vector v.
struct Barbs {
  Vec left, right;
};
// Steps back from E against the segment, turned by the angle to either side; c and s are its
// cosine and sine. The segment is cut to whole units, and the + 1 under the root keeps a zero
// segment from dividing by zero: both barbs then fall on E. For v = (10.8, 0), size 12 and the
// wide pair, k = 12 / sqrt(101) = 1.194, so the barbs lie 11.22 behind E and 4.08 to each side.
Barbs MakeBarbs(double size, double vx, double vy, double ex, double ey, double c, double s) {
  const double wx = Trunc(vx), wy = Trunc(vy);
  const double k = size / std::sqrt(wx * wx + wy * wy + 1);
  Barbs b;
  b.left = {ex - k * (wx * c - wy * s), ey - k * (wx * s + wy * c)};
  b.right = {ex - k * (wx * c + wy * s), ey - k * (-wx * s + wy * c)};
  return b;
}

}  // namespace

int IsValidArrowStyle(int code) {
  for (int v : kValidStyles)
    if (v == code) return 1;
  return 0;
}

// Only the last two digits of the style count, so 133 acts as 33. The colour word carries alpha in
// its top byte: 0x400000FF is alpha 0x40 with colour 0xFF. The width is kept twice, rounded for
// device contexts and exact for output devices.
ArcArrow::ArcArrow(int style, unsigned colorWord, double width)
    : m_style(style % 100),
      m_alpha(static_cast<int32_t>(colorWord >> 24)),
      m_color(static_cast<int32_t>(colorWord & 0xFFFFFFu)),
      m_width(RoundAway(width)),
      m_exactWidth(width) {}

namespace {

// The eight drawing primitives of the device-context form, on one target.
class ArrowCanvas {
 public:
  ArrowCanvas(HDC dc, QyGdiGraphics* graphics, int color, int alpha, int width)
      : m_dc(dc), m_graphics(graphics), m_color(static_cast<uint32_t>(color)), m_alpha(alpha), m_width(width) {}

  // Draws an open line; a closed outline needs its first point repeated at the end.
  void Stroke(const std::vector<POINT>& pts) {
    if (pts.size() < 2) return;
    if (UseGdiplus()) {
      GpPen* pen = OutlinePen();
      m_graphics->DrawLines(pen, pts.data(), static_cast<int>(pts.size()));
      QyGdiDeletePen(pen);
      return;
    }
    HPEN pen = CreatePen(PS_SOLID, m_width, m_color);
    HGDIOBJ oldPen = SelectObject(m_dc, pen);
    HGDIOBJ oldBrush = SelectObject(m_dc, GetStockObject(NULL_BRUSH));
    Polyline(m_dc, pts.data(), static_cast<int>(pts.size()));
    // The earlier objects go back before the pen is deleted, since GDI does not delete a selected
    // pen. The other primitives keep the same order.
    SelectObject(m_dc, oldBrush);
    SelectObject(m_dc, oldPen);
    DeleteObject(pen);
  }
  void TwoStrokes(POINT e, POINT a, POINT b) {
    // Both strokes start at the tip, as two separate lines of two points, so no line joins the
    // barbs.
    const POINT pts[4] = {e, a, e, b};
    if (UseGdiplus()) {
      GpPen* pen = OutlinePen();
      m_graphics->DrawLines(pen, pts, 2);
      m_graphics->DrawLines(pen, pts + 2, 2);
      QyGdiDeletePen(pen);
      return;
    }
    HPEN pen = CreatePen(PS_SOLID, m_width, m_color);
    HGDIOBJ oldPen = SelectObject(m_dc, pen);
    HGDIOBJ oldBrush = SelectObject(m_dc, GetStockObject(NULL_BRUSH));
    const DWORD counts[2] = {2, 2};
    PolyPolyline(m_dc, pts, counts, 2);
    SelectObject(m_dc, oldBrush);
    SelectObject(m_dc, oldPen);
    DeleteObject(pen);
  }
  // Accepts points with or without the first one repeated, because both polygon calls close the
  // shape themselves.
  void Fill(const std::vector<POINT>& pts) {
    if (pts.size() < 3) return;
    if (UseGdiplus()) {
      GpBrush* brush = QyGdiCreateSolidBrush(Argb(m_color));
      m_graphics->FillPolygon(brush, pts.data(), static_cast<int>(pts.size()));
      QyGdiDeleteBrush(brush);
      return;
    }
    HBRUSH brush = CreateSolidBrush(m_color);
    HGDIOBJ oldBrush = SelectObject(m_dc, brush);
    // Without the null pen, Polygon would also outline the shape in whatever pen the context
    // holds.
    HGDIOBJ oldPen = SelectObject(m_dc, GetStockObject(NULL_PEN));
    Polygon(m_dc, pts.data(), static_cast<int>(pts.size()));
    SelectObject(m_dc, oldPen);
    SelectObject(m_dc, oldBrush);
    DeleteObject(brush);
  }
  // Callers must repeat the first point at the end: GDI's Polygon closes the outline itself, but
  // DrawLines in the GDI+ branch does not.
  void WhiteFillOutlined(const std::vector<POINT>& pts) {
    if (pts.size() < 3) return;
    if (UseGdiplus()) {
      GpBrush* brush = QyGdiCreateSolidBrush(Argb(0xFFFFFFu));
      m_graphics->FillPolygon(brush, pts.data(), static_cast<int>(pts.size()));
      QyGdiDeleteBrush(brush);
      // The outline comes after the fill, otherwise the white would cover its inner half.
      GpPen* pen = OutlinePen();
      m_graphics->DrawLines(pen, pts.data(), static_cast<int>(pts.size()));
      QyGdiDeletePen(pen);
      return;
    }
    HBRUSH brush = CreateSolidBrush(0xFFFFFFu);
    HPEN pen = CreatePen(PS_SOLID, m_width, m_color);
    HGDIOBJ oldBrush = SelectObject(m_dc, brush);
    HGDIOBJ oldPen = SelectObject(m_dc, pen);
    Polygon(m_dc, pts.data(), static_cast<int>(pts.size()));
    SelectObject(m_dc, oldPen);
    SelectObject(m_dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
  }
  // Circle kinds: 0 filled, 1 white and outlined, 2 stroked only.
  void Circle(POINT c, int r, int kind) {
    if (UseGdiplus()) {
      if (kind != 2) {
        GpBrush* brush = QyGdiCreateSolidBrush(Argb(kind == 0 ? m_color : 0xFFFFFFu));
        m_graphics->FillEllipse(brush, c.x - r, c.y - r, 2 * r, 2 * r);
        QyGdiDeleteBrush(brush);
      }
      if (kind != 0) {
        GpPen* pen = OutlinePen();
        m_graphics->DrawEllipse(pen, c.x - r, c.y - r, 2 * r, 2 * r);
        QyGdiDeletePen(pen);
      }
      return;
    }
    // A null brush or pen marks a part that is not drawn; a stock object is selected in its place,
    // and only what was created here is deleted below.
    HBRUSH brush = kind == 2 ? nullptr : CreateSolidBrush(kind == 0 ? m_color : 0xFFFFFFu);
    HPEN pen = kind == 0 ? nullptr : CreatePen(PS_SOLID, m_width, m_color);
    HGDIOBJ oldBrush = SelectObject(m_dc, brush != nullptr ? brush : GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(m_dc, pen != nullptr ? pen : GetStockObject(NULL_PEN));
    // GDI leaves out the right and bottom edge of the box, hence the + 1: centre 20 and radius 5
    // give 15 to 26, which covers pixels 15 to 25.
    Ellipse(m_dc, c.x - r, c.y - r, c.x + r + 1, c.y + r + 1);
    SelectObject(m_dc, oldPen);
    SelectObject(m_dc, oldBrush);
    if (pen != nullptr) DeleteObject(pen);
    if (brush != nullptr) DeleteObject(brush);
  }
  // The dot: always opaque in GDI+.
  void Dot(double x, double y, double r) {
    if (UseGdiplus()) {
      GpBrush* brush = QyGdiCreateSolidBrush(QyColorRefToArgb(m_color));
      m_graphics->FillEllipse(brush, RoundAway(x - r), RoundAway(y - r), RoundAway(2 * r), RoundAway(2 * r));
      QyGdiDeleteBrush(brush);
      return;
    }
    HBRUSH brush = CreateSolidBrush(m_color);
    HGDIOBJ oldBrush = SelectObject(m_dc, brush);
    HGDIOBJ oldPen = SelectObject(m_dc, GetStockObject(NULL_PEN));
    // The + 1 again makes up for the edge GDI leaves out; it is added before rounding.
    Ellipse(m_dc, RoundAway(x - r), RoundAway(y - r), RoundAway(x + r + 1), RoundAway(y + r + 1));
    SelectObject(m_dc, oldPen);
    SelectObject(m_dc, oldBrush);
    DeleteObject(brush);
  }

 private:
  // Asked anew by each primitive. A graphics object alone is not enough: with line drawing
  // switched off in the library the shape goes to m_dc through GDI.
  bool UseGdiplus() const {
    if (m_graphics == nullptr) return false;
    QyGdiLib* lib = QyGdiLib::Instance();
    return lib != nullptr && lib->LineDrawEnabled() != 0;
  }
  uint32_t Argb(uint32_t color) const { return QyColorToArgb(color, static_cast<uint8_t>(m_alpha)); }
  GpPen* OutlinePen() const {
    // Widths below 1 are raised to 1 so that the line stays visible. The caller releases the pen
    // with QyGdiDeletePen.
    const float w = m_width < 1 ? 1.0f : static_cast<float>(m_width);
    return QyGdiCreatePen(Argb(m_color), w, 0);
  }

  // May be null when a graphics object is given; DrawOnDC refuses to start only if both are
  // missing.
  HDC m_dc;
  QyGdiGraphics* m_graphics;
  uint32_t m_color;
  int m_alpha;
  int m_width;
};

// The arc about (cx, cy) of radius r from angle a0 to a0 + pi, as rounded
// device points without repeats.
std::vector<POINT> HalfTurn(double cx, double cy, double r, double a0) {
  QyArray<_FPOINT, const _FPOINT&> arc;
  QyArcPolyline(_FPOINT(cx, cy), r, 0, a0, a0 + kPi, arc);
  std::vector<POINT> pts;
  for (ptrdiff_t i = 0; i < arc.GetSize(); ++i) {
    const POINT p = Rounded(arc[i].x, arc[i].y);
    // On a small radius neighbouring arc points round to the same pixel. Only consecutive repeats
    // are dropped, so the order along the arc is kept.
    if (!pts.empty() && pts.back().x == p.x && pts.back().y == p.y) continue;
    pts.push_back(p);
  }
  return pts;
}

}  // namespace

// Draws the decoration at (x1, y1), pointing away from (x0, y0), with a as its size in pixels. The
// offset is applied first, as every later point is derived from the shifted ends; then the
// direction, both barb pairs and the half-width vector are computed once and shared by the shapes.
// The position argument has no effect.
void ArcArrow::DrawOnDC(CDC* dc, double a, double x0, double y0, double x1, double y1, int position,
                        double offset) {
  (void)position;
  HDC hdc = dc != nullptr ? dc->GetSafeHdc() : nullptr;
  if (hdc == nullptr && m_graphics == nullptr) return;
  if (offset != 0) {
    const double L = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    if (L > 0) {
      // Moves both ends back towards the start by whole pixels, leaving the direction as it was.
      // For (0, 0) to (10, 0) and offset 3.7 the shift is -3, so the tip lands at x = 7.
      const double mx = Trunc(offset * (x0 - x1) / L), my = Trunc(offset * (y0 - y1) / L);
      x0 += mx;
      x1 += mx;
      y0 += my;
      y1 += my;
    }
  }
  const int style = m_style % 100;
  if (style == 0 || !IsValidArrowStyle(style)) return;
  ArrowCanvas canvas(hdc, m_graphics, m_color, m_alpha, m_width);
  const double vx = x1 - x0, vy = y1 - y0;
  const double plain = std::sqrt(vx * vx + vy * vy);
  // The tip is cut to whole pixels while the barbs are rounded: x1 = 10.7 gives 10 here.
  const POINT E = Truncated(x1, y1);
  // The angle of the segment, whose cosine and sine place the arcs of styles 31 and 32 along the
  // line.
  const double phi = QyDirectionAngle(vx, vy);

  const Barbs wide = MakeBarbs(a, vx, vy, x1, y1, kWideCos, kWideSin);
  const Barbs narrow = MakeBarbs(a, vx, vy, x1, y1, kNarrowCos, kNarrowSin);
  const POINT wl = Rounded(wide.left.x, wide.left.y), wr = Rounded(wide.right.x, wide.right.y);
  const POINT nl = Rounded(narrow.left.x, narrow.left.y), nr = Rounded(narrow.right.x, narrow.right.y);
  // V: the half-width vector across the line of the wide pair.
  const double Vx = (wide.left.x - wide.right.x) / 2, Vy = (wide.left.y - wide.right.y) / 2;

  // Kind 1 is open and kind 2 filled; 3 and 4 fill only the half between the centre line and one
  // barb. Both halves use the same point M, so they meet along one edge.
  auto arrowhead = [&](int kind) {
    const POINT M{(wl.x + wr.x) / 2, (wl.y + wr.y) / 2};
    switch (kind) {
      case 1: canvas.TwoStrokes(E, wl, wr); break;
      case 2: canvas.Fill({E, wl, wr}); break;
      case 3: canvas.Fill({E, wl, M}); break;
      case 4: canvas.Fill({E, M, wr}); break;
      default: break;
    }
  };
  // A filled rectangle across the line at the tip, as long as the wide barbs are apart. Its
  // thickness is the line width but at least 2: with width 1 on a long horizontal segment Tx is
  // about 1, so the bar runs from x1 - 1 to x1 + 1.
  auto bar = [&] {
    const double t = m_width > 2 ? m_width : 2;
    const double d = std::sqrt(vx * vx + vy * vy + 1);
    const double Tx = t * vx / d / 2, Ty = t * vy / d / 2;
    canvas.Fill({Rounded(x1 - Vx - Tx, y1 - Vy - Ty), Rounded(x1 + Vx - Tx, y1 + Vy - Ty),
                 Rounded(x1 + Vx + Tx, y1 + Vy + Ty), Rounded(x1 - Vx + Tx, y1 - Vy + Ty)});
  };
  // V is about 0.342 a long on all but very short segments, so the radius is about 0.205 a, or 4.1
  // for size 20.
  auto dot = [&] { canvas.Dot(x1, y1, 0.6 * std::sqrt(Vx * Vx + Vy * Vy)); };
  // The half turn starts a quarter turn before phi and ends a quarter turn after it, so the disc
  // bulges ahead of the tip with its flat side across the line.
  auto halfDisc = [&] { canvas.Fill(HalfTurn(x1, y1, a / 2, phi + 3 * kPi / 2)); };
  // The square of side a with one side centred on E across the line.
  auto square = [&](std::vector<POINT>& pts) {
    // A segment without length has no direction to build on, so the caller is told to draw
    // nothing.
    if (plain <= 0) return false;
    const double ux = vx / plain, uy = vy / plain, nx = uy, ny = -ux, h = a / 2;
    // The first corner is repeated for the outline of style 34. With the line along +x, a = 10 and
    // the tip at (50, 50), the corners are (50, 45), (50, 55), (40, 55) and (40, 45): the square
    // lies behind the tip.
    pts = {Truncated(x1 + h * nx, y1 + h * ny), Truncated(x1 - h * nx, y1 - h * ny),
           Truncated(x1 - h * nx - a * ux, y1 - h * ny - a * uy), Truncated(x1 + h * nx - a * ux, y1 + h * ny - a * uy),
           Truncated(x1 + h * nx, y1 + h * ny)};
    return true;
  };
  // Used by the circle styles; size 9 gives 4.5, rounded to 5.
  const int r = RoundAway(a / 2);

  switch (style) {
    case 1: case 2: case 3: case 4: arrowhead(style); break;
    case 5: bar(); break;
    case 6: dot(); break;
    case 7: halfDisc(); break;
    // The subtraction leaves arrowhead kind 1 to 4: style 13 is kind 3 with a bar. The second
    // shape is drawn over the arrowhead.
    case 11: case 12: case 13: case 14: arrowhead(style - 10); bar(); break;
    case 21: case 22: case 23: case 24: arrowhead(style - 20); dot(); break;
    // This group begins at 25, so 24 is taken off: style 27 is kind 3 with a half disc.
    case 25: case 26: case 27: case 28: arrowhead(style - 24); halfDisc(); break;
    case 31:
      // The centre lies a / 2 behind the tip and the forward half is drawn, so the top of the bow
      // touches the tip.
      canvas.Stroke(HalfTurn(x1 - a / 2 * std::cos(phi), y1 - a / 2 * std::sin(phi), a / 2, phi + 3 * kPi / 2));
      break;
    case 32:
      // The mirror case: the centre lies a / 2 ahead, and starting a quarter turn after phi draws
      // the rear half, which touches the tip from the front.
      canvas.Stroke(HalfTurn(x1 + a / 2 * std::cos(phi), y1 + a / 2 * std::sin(phi), a / 2, phi + 5 * kPi / 2));
      break;
    case 33: canvas.WhiteFillOutlined({E, nl, nr, E}); break;
    case 34: {
      std::vector<POINT> pts;
      if (square(pts)) canvas.WhiteFillOutlined(pts);
      break;
    }
    case 35: canvas.Circle(E, r, 1); break;
    case 36: canvas.Circle(E, r, 2); break;
    case 37: {
      std::vector<POINT> pts;
      if (square(pts)) canvas.Fill(pts);
      break;
    }
    case 38: canvas.Fill({E, nl, nr}); break;
    case 39: canvas.Circle(E, r, 0); break;
    case 40: {
      if (plain <= 0) break;
      const double ux = vx / plain, uy = vy / plain, nx = uy, ny = -ux, f = 0.7 * a;
      // Five knots, symmetrical through the tip, make an S-shaped wave across the line. With the
      // line along +x and a = 10 they are offset from the tip by (7, -7), (1.05, -5.95), (0, 0),
      // (-1.05, 5.95) and (-7, 7).
      const _FPOINT knots[5] = {
          _FPOINT(x1 + f * (ux + nx), y1 + f * (uy + ny)),
          _FPOINT(x1 + f * (0.15 * ux + 0.85 * nx), y1 + f * (0.15 * uy + 0.85 * ny)), _FPOINT(x1, y1),
          _FPOINT(x1 - f * (0.15 * ux + 0.85 * nx), y1 - f * (0.15 * uy + 0.85 * ny)),
          _FPOINT(x1 - f * (ux + nx), y1 - f * (uy + ny))};
      QyArray<_FPOINT, const _FPOINT&> curve;
      QySplineCurve(knots, 5, curve, 0, 16);
      std::vector<POINT> pts;
      for (ptrdiff_t i = 0; i < curve.GetSize(); ++i) pts.push_back(Rounded(curve[i].x, curve[i].y));
      canvas.Stroke(pts);
      break;
    }
    case 41: canvas.TwoStrokes(E, nl, nr); break;
    case 42: {
      if (plain <= 0) break;
      const double ux = vx / plain, uy = vy / plain, f = 0.7 * a;
      // A slash through the tip at 45 degrees to the line. With the line along +x and a = 10 it
      // runs from (+7, -7) to (-7, +7), about 19.8 long.
      canvas.Stroke({Truncated(x1 + f * (ux + uy), y1 + f * (uy - ux)), Truncated(x1 - f * (ux + uy), y1 - f * (uy - ux))});
      break;
    }
    // The same triangle as style 33 but without the white fill, so whatever lies beneath shows
    // through.
    case 43: canvas.Stroke({E, nl, nr, E}); break;
    default: break;
  }
}

namespace {

// The primitives of the device form: outlines with a solid pen of the exact
// width, fills solid with no outline.
class DeviceArrowCanvas {
 public:
  // Each primitive sets the pen or brush it needs just before drawing, so calls may come in any
  // order; the device is left with the last ones set.
  DeviceArrowCanvas(OrvAuxDev* device, int color, double width)
      : m_device(device), m_color(static_cast<uint32_t>(color)), m_width(static_cast<float>(width)) {}

  void Stroke(const std::vector<_FPOINT>& pts) {
    if (pts.size() < 2) return;
    Outline();
    m_device->DrawPolyline(pts.data(), static_cast<int>(pts.size()));
  }
  void TwoStrokes(const _FPOINT& e, const _FPOINT& a, const _FPOINT& b) {
    Outline();
    const _FPOINT pts[4] = {e, a, e, b};
    const int counts[2] = {2, 2};
    m_device->DrawPolylines(pts, counts, 2);
  }
  void Fill(const std::vector<_FPOINT>& pts) {
    if (pts.size() < 3) return;
    Solid();
    m_device->DrawPolygon(pts.data(), static_cast<int>(pts.size()), nullptr);
  }
  // Circle kinds: 0 filled, 1 white and outlined, 2 outlined and hollow.
  void Ellipse(double x1, double y1, double x2, double y2, int kind) {
    if (kind == 0) {
      Solid();
    } else {
      // The brush is set for the hollow kind as well, since a solid brush from an earlier fill
      // would otherwise still apply.
      OrvAuxBrush brush;
      brush.colour = 0xFFFFFFu;
      brush.pattern = kind == 1 ? 0 : kHollow;
      m_device->SetBrush(brush);
      Outline();
    }
    m_device->DrawEllipse(x1, y1, x2, y2);
  }

 private:
  static constexpr uint8_t kHollow = 8;
  static constexpr int kNoLine = 5;
  void Outline() {
    OrvAuxPen pen;
    pen.style = 0;
    pen.colour = m_color;
    pen.width = m_width;
    m_device->SetPen(pen);
  }
  void Solid() {
    OrvAuxBrush brush;
    brush.colour = m_color;
    brush.pattern = 0;
    m_device->SetBrush(brush);
    // A pen that draws no line has to replace the current one, or the fill would get an edge from
    // an earlier outline.
    OrvAuxPen none;
    none.style = kNoLine;
    none.colour = m_color;
    none.width = 0;
    m_device->SetPen(none);
  }

  OrvAuxDev* m_device;
  uint32_t m_color;
  float m_width;
};

std::vector<_FPOINT> HalfTurnPoints(double cx, double cy, double r, double a0) {
  QyArray<_FPOINT, const _FPOINT&> arc;
  QyArcPolyline(_FPOINT(cx, cy), r, 0, a0, a0 + kPi, arc);
  std::vector<_FPOINT> pts;
  // Points keep their fractions and repeats are not filtered, as nothing is rounded to pixels
  // here.
  for (ptrdiff_t i = 0; i < arc.GetSize(); ++i) pts.emplace_back(arc[i].x, arc[i].y, 0);
  return pts;
}

}  // namespace

// Follows the same steps as DrawOnDC, but keeps fractions for the tip, the shift and the line
// width. A change to a style usually has to be made in both methods, minding the differences noted
// below.
void ArcArrow::DrawOnDevice(OrvAuxDev* device, double a, double x0, double y0, double x1, double y1, int position,
                            double offset) {
  (void)position;
  if (device == nullptr) return;
  if (offset != 0) {
    const double L = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    if (L > 0) {
      // Not cut to whole units, unlike on a device context: offset 3.7 moves the segment by the
      // full 3.7.
      const double mx = offset * (x0 - x1) / L, my = offset * (y0 - y1) / L;
      x0 += mx;
      x1 += mx;
      y0 += my;
      y1 += my;
    }
  }
  const int style = m_style % 100;
  if (style == 0 || !IsValidArrowStyle(style)) return;
  DeviceArrowCanvas canvas(device, m_color, m_exactWidth);
  const double vx = x1 - x0, vy = y1 - y0;
  const double plain = std::sqrt(vx * vx + vy * vy);
  const _FPOINT E(x1, y1, 0);
  const double phi = QyDirectionAngle(vx, vy);
  // The wide pair from the unrounded segment; the narrow one as on a device context.
  const double k = a / std::sqrt(vx * vx + vy * vy + 1e-10);
  // The tiny term in k only guards against a zero segment and hardly shortens the barbs: v =
  // (10.8, 0) and a = 12 put them 11.28 behind the tip and 4.10 to each side, where the truncated
  // form gives 11.22 and 4.08.
  const _FPOINT wl(x1 - k * (vx * kWideCos - vy * kWideSin), y1 - k * (vx * kWideSin + vy * kWideCos), 0);
  const _FPOINT wr(x1 - k * (vx * kWideCos + vy * kWideSin), y1 - k * (-vx * kWideSin + vy * kWideCos), 0);
  const Barbs narrow = MakeBarbs(a, vx, vy, x1, y1, kNarrowCos, kNarrowSin);
  const _FPOINT nl(narrow.left.x, narrow.left.y, 0), nr(narrow.right.x, narrow.right.y, 0);
  const double Vx = (wl.x - wr.x) / 2, Vy = (wl.y - wr.y) / 2;

  auto arrowhead = [&](int kind) {
    const _FPOINT M((wl.x + wr.x) / 2, (wl.y + wr.y) / 2, 0);
    switch (kind) {
      case 1: canvas.TwoStrokes(E, wl, wr); break;
      case 2: canvas.Fill({E, wl, wr}); break;
      // Kind 3 takes wr here but wl on a device context, and kind 4 the other way round, so the
      // two tables are not interchangeable.
      case 3: canvas.Fill({E, wr, M}); break;
      case 4: canvas.Fill({E, M, wl}); break;
      default: break;
    }
  };
  auto bar = [&] {
    // The thickness grows with the size here: a tenth of it, or the line width if that is greater.
    // Size 30 with width 1 gives 3.
    const double t = std::max(a / 10, m_exactWidth);
    const double wx = Trunc(vx), wy = Trunc(vy);
    const double d = std::sqrt(wx * wx + wy * wy + 1e-10);
    const double Tx = t * wx / d / 2, Ty = t * wy / d / 2;
    canvas.Fill({_FPOINT(x1 - Vx - Tx, y1 - Vy - Ty, 0), _FPOINT(x1 + Vx - Tx, y1 + Vy - Ty, 0),
                 _FPOINT(x1 + Vx + Tx, y1 + Vy + Ty, 0), _FPOINT(x1 - Vx + Tx, y1 - Vy + Ty, 0)});
  };
  auto dot = [&] {
    // The same proportion as on a device context, about 0.205 a, without rounding.
    const double r = 0.6 * std::sqrt(Vx * Vx + Vy * Vy);
    canvas.Ellipse(x1 - r, y1 - r, x1 + r, y1 + r, 0);
  };
  auto halfDisc = [&] { canvas.Fill(HalfTurnPoints(x1, y1, a / 2, phi + 3 * kPi / 2)); };
  auto square = [&](std::vector<_FPOINT>& pts) {
    // A zero-length segment draws no square, as the division below needs a length.
    if (plain <= 0) return false;
    const double ux = vx / plain, uy = vy / plain, nx = uy, ny = -ux, h = a / 2;
    pts = {_FPOINT(x1 + h * nx, y1 + h * ny, 0), _FPOINT(x1 - h * nx, y1 - h * ny, 0),
           _FPOINT(x1 - h * nx - a * ux, y1 - h * ny - a * uy, 0), _FPOINT(x1 + h * nx - a * ux, y1 + h * ny - a * uy, 0),
           _FPOINT(x1 + h * nx, y1 + h * ny, 0)};
    return true;
  };
  // The circles' box: a / 2 about E, one unit wider towards +x and +y.
  const double h = a / 2;

  switch (style) {
    case 1: case 2: case 3: case 4: arrowhead(style); break;
    case 5: bar(); break;
    case 6: dot(); break;
    case 7: halfDisc(); break;
    case 11: case 12: case 13: case 14: arrowhead(style - 10); bar(); break;
    case 21: case 22: case 23: case 24: arrowhead(style - 20); dot(); break;
    case 25: case 26: case 27: case 28: arrowhead(style - 24); halfDisc(); break;
    case 31: canvas.Stroke(HalfTurnPoints(x1 - h * std::cos(phi), y1 - h * std::sin(phi), h, phi + 3 * kPi / 2)); break;
    case 32: canvas.Stroke(HalfTurnPoints(x1 + h * std::cos(phi), y1 + h * std::sin(phi), h, phi + 5 * kPi / 2)); break;
    // Outline only: on an output device styles 33 and 34 get no white fill, so 33 looks the same
    // as 43.
    case 33: canvas.Stroke({E, nl, nr, E}); break;
    case 34: {
      std::vector<_FPOINT> pts;
      if (square(pts)) canvas.Stroke(pts);
      break;
    }
    // Kind 1 fills with white, so unlike 33 and 34 this circle does cover what lies beneath it.
    case 35: canvas.Ellipse(x1 - h, y1 - h, x1 + h + 1, y1 + h + 1, 1); break;
    case 36: canvas.Ellipse(x1 - h, y1 - h, x1 + h + 1, y1 + h + 1, 2); break;
    case 37: {
      std::vector<_FPOINT> pts;
      if (square(pts)) canvas.Fill(pts);
      break;
    }
    case 38: canvas.Fill({E, nl, nr}); break;
    case 39: canvas.Ellipse(x1 - h, y1 - h, x1 + h + 1, y1 + h + 1, 0); break;
    case 40: {
      if (plain <= 0) break;
      const double ux = vx / plain, uy = vy / plain, nx = uy, ny = -ux, f = 0.7 * a;
      // The same wave as on a device context; the curve points go to the device unrounded.
      const _FPOINT knots[5] = {
          _FPOINT(x1 + f * (ux + nx), y1 + f * (uy + ny)),
          _FPOINT(x1 + f * (0.15 * ux + 0.85 * nx), y1 + f * (0.15 * uy + 0.85 * ny)), _FPOINT(x1, y1),
          _FPOINT(x1 - f * (0.15 * ux + 0.85 * nx), y1 - f * (0.15 * uy + 0.85 * ny)),
          _FPOINT(x1 - f * (ux + nx), y1 - f * (uy + ny))};
      QyArray<_FPOINT, const _FPOINT&> curve;
      QySplineCurve(knots, 5, curve, 0, 16);
      std::vector<_FPOINT> pts;
      for (ptrdiff_t i = 0; i < curve.GetSize(); ++i) pts.emplace_back(curve[i].x, curve[i].y, 0);
      canvas.Stroke(pts);
      break;
    }
    case 41: canvas.TwoStrokes(E, nl, nr); break;
    case 42: {
      if (plain <= 0) break;
      const double ux = vx / plain, uy = vy / plain, f = 0.7 * a;
      // u plus its perpendicular gives the 45 degree direction, so both ends lie 0.7 a * sqrt(2),
      // about 0.99 a, from the tip.
      canvas.Stroke({_FPOINT(x1 + f * (ux + uy), y1 + f * (uy - ux), 0), _FPOINT(x1 - f * (ux + uy), y1 - f * (uy - ux), 0)});
      break;
    }
    case 43: canvas.Stroke({E, nl, nr, E}); break;
    default: break;
  }
}
