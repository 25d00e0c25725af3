/*
 * Paints lines and ellipses with a soft edge: a colour band that fades from one colour and opacity
 * to another, built from narrow strips filled side by side. The front ends at the bottom take a
 * pen or brush record, settle the width in pixels, switch smoothing off if the record asks, and
 * draw one or two sides. Each side goes to a band function, where the sign of the width picks the
 * side and its size the extent. The band function steps outward from the line, joins each edge to
 * the next as a ring and fills it with the blended colour. Bands too thin or too small to build
 * become a one-pixel line or outline. Output goes through GDI+ when a graphics context is given
 * and through GDI otherwise, but the DC is used in both cases.
 */
#include "render/symbology/arc_pen_aurora.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/orv_offset_polyline.h"
#include "foundation/qy_rect.h"
#include "foundation/qy_tidy_round.h"
#include "geometry/qy_plane_geom.h"
#include "geometry/qy_simplify_to_array.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_styles.h"
#include "platform/plat_gdiplus.h"
#include "render/symbology/arc_pen_lines.h"

namespace {

using Line = QyArray<_FPOINT>;

// Reorders the channels: a GDI colour holds red in its lowest byte, GDI+ wants blue there. Red
// 0x0000FF with alpha 255 becomes 0xFFFF0000.
ARGB Argb(uint32_t color, int alpha) {
  return (ARGB(alpha & 0xFF) << 24) | (ARGB(GetRValue(color)) << 16) | (ARGB(GetGValue(color)) << 8) |
         ARGB(GetBValue(color));
}

// The strip colour at t (0 at the line, 1 at the band's width), each channel
// truncated toward zero.
struct StripColor {
  uint32_t rgb;
  int alpha;
};
// Halfway from 0 to 255 gives 127, since the cast drops the fraction. At t = 0 the first colour
// comes out exactly.
StripColor Mix(uint32_t first, uint32_t second, int firstAlpha, int secondAlpha, double t) {
  auto mix = [t](int a, int b) { return static_cast<int>(a * (1 - t) + b * t); };
  return {RGB(mix(GetRValue(first), GetRValue(second)), mix(GetGValue(first), GetGValue(second)),
              mix(GetBValue(first), GetBValue(second))),
          mix(firstAlpha, secondAlpha)};
}

// Fills one ring without outline: a solid GDI+ brush of the ARGB colour, or a
// solid GDI brush of the colour (alpha ignored).
void FillRing(QyGdiGraphics* graphics, HDC dc, const std::vector<POINT>& ring, const StripColor& c) {
  // Rounding or dropped repeats can leave too few points to enclose an area.
  if (ring.size() < 3) return;
  if (graphics != nullptr) {
    GpBrush* brush = QyGdiCreateSolidBrush(Argb(c.rgb, c.alpha));
    graphics->FillPolygon(brush, ring.data(), static_cast<int>(ring.size()));
    QyGdiDeleteBrush(brush);
    return;
  }
  // The GDI path has no outline only because StripState has the null pen selected, so call this
  // while one is alive.
  HBRUSH brush = CreateSolidBrush(c.rgb);
  HGDIOBJ old = SelectObject(dc, brush);
  Polygon(dc, ring.data(), static_cast<int>(ring.size()));
  // GDI objects must not be deleted while selected, so the old brush goes back first.
  SelectObject(dc, old);
  DeleteObject(brush);
}

std::vector<POINT> Rounded(const std::vector<_FPOINT>& ring) {
  std::vector<POINT> out;
  out.reserve(ring.size());
  for (const _FPOINT& p : ring) out.push_back(POINT{QyRoundToLong(p.x), QyRoundToLong(p.y)});
  return out;
}

// The null pen and alternate filling for the strips; with a graphics context
// also no smoothing. Restores the pen and the smoothing mode when it ends.
class StripState {
 public:
  // Pass smoothingNow as false when an outline may still have to be drawn smoothed; SmoothingOff
  // can then be called later.
  StripState(QyGdiGraphics* graphics, HDC dc, bool smoothingNow) : graphics_(graphics), dc_(dc) {
    oldPen_ = SelectObject(dc, GetStockObject(NULL_PEN));
    SetPolyFillMode(dc, ALTERNATE);
    if (smoothingNow) SmoothingOff();
  }
  ~StripState() {
    SelectObject(dc_, oldPen_);
    RestoreSmoothing();
  }
  void SmoothingOff() {
    // A second call must not overwrite the saved mode with the "none" set by the first.
    if (graphics_ == nullptr || smoothing_ >= 0) return;
    smoothing_ = graphics_->GetSmoothingMode();
    graphics_->SetSmoothingMode(SmoothingModeNone);
  }
  void RestoreSmoothing() {
    if (graphics_ != nullptr && smoothing_ >= 0) graphics_->SetSmoothingMode(smoothing_);
    // -1 marks that nothing is saved, so the destructor does not restore again after an early
    // call.
    smoothing_ = -1;
  }

 private:
  QyGdiGraphics* graphics_;
  HDC dc_;
  HGDIOBJ oldPen_ = nullptr;
  int smoothing_ = -1;
};

// Smoothing switched off for a whole front-end call when the record's
// GdiplusFlag bit 1 asks for it.
class FrontEndSmoothing {
 public:
  FrontEndSmoothing(QyGdiGraphics* graphics, int gdiplusFlag) {
    // graphics_ stays null here, which makes the destructor do nothing.
    if (graphics == nullptr || !(gdiplusFlag & 2)) return;
    graphics_ = graphics;
    mode_ = graphics->GetSmoothingMode();
    graphics->SetSmoothingMode(SmoothingModeNone);
  }
  // Must outlive the band calls: each StripState inside saves and restores the "none" mode, and
  // the caller's mode returns only here. Thin lines and ellipse outlines are covered too.
  ~FrontEndSmoothing() {
    if (graphics_ != nullptr) graphics_->SetSmoothingMode(mode_);
  }

 private:
  QyGdiGraphics* graphics_ = nullptr;
  int mode_ = 0;
};

// The parallel of the line at distance d (both offsets), flags 1, one repetition.
bool Parallel(const Line& line, double d, Line* out) {
  // Fewer than two resulting points count as failure, for instance when nothing usable is left of
  // the line.
  return OrvOffsetPolylineD(line.GetData(), static_cast<int>(line.GetSize()), d, d, out, 1, 1) >= 2;
}

// The ellipse polygon of a box: the angles 0 to 360 degrees, rounded, repeats
// dropped; empty when a half axis is 1 or less.
std::vector<POINT> EllipsePolygon(double x, double y, double w, double h) {
  std::vector<POINT> out;
  if (w / 2 <= 1 || h / 2 <= 1) return out;
  // Both 0 and 360 degrees are visited, so the ring comes back to its start. Repeats are dropped
  // only against the point just before, and small ellipses therefore yield far fewer than 361
  // points.
  for (int a = 0; a <= 360; ++a) {
    const double r = a * M_PI / 180;
    const POINT p{QyRoundToLong(x + w / 2 + w / 2 * std::cos(r)), QyRoundToLong(y + h / 2 + h / 2 * std::sin(r))};
    if (!out.empty() && out.back().x == p.x && out.back().y == p.y) continue;
    out.push_back(p);
  }
  return out;
}

void OutlineEllipse(QyGdiGraphics* graphics, HDC dc, int x, int y, int w, int h, uint32_t color) {
  if (graphics != nullptr) {
    GpPen* pen = QyGdiCreatePen(Argb(color, 255), 1.0f, 0);
    graphics->DrawEllipse(pen, x, y, w, h);
    QyGdiDeletePen(pen);
    return;
  }
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // GDI takes the right and bottom edges where GDI+ takes a size. The null brush keeps the
  // interior unpainted.
  Ellipse(dc, x, y, x + w, y + h);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

// The band sides of a record: sides 0 the width as given, 1 the left band,
// 2 the right band and then the left one; other values draw nothing.
template <class Draw>
void ForSides(int sides, int width, Draw draw) {
  // For side 2 the left band is painted last and lies on top where the two overlap. Only side 0
  // lets the sign of the given width choose the side.
  switch (sides) {
    case 0:
      draw(width);
      break;
    case 1:
      draw(-std::abs(width));
      break;
    case 2:
      draw(std::abs(width));
      draw(-std::abs(width));
      break;
    default:
      break;
  }
}

// Truncates: 5 mm at 96 dots per inch is 18.9 and gives 18. A result of 0 or 1 ends up as a thin
// line or outline.
int WidthFromMm(HDC dc, float mm) { return static_cast<int>(mm / 25.4 * GetDeviceCaps(dc, LOGPIXELSX)); }

}  // namespace

// Draws fully opaque, whatever opacity the record holds.
void DrawAuroraThinLine(QyGdiGraphics* graphics, HDC dc, const POINT* points, int count, uint32_t color) {
  if (points == nullptr || count < 1) return;
  if (graphics != nullptr) {
    GpPen* pen = QyGdiCreatePen(Argb(color, 255), 1.0f, 0);
    if (count == 2) {
      graphics->DrawLine(pen, points[0].x, points[0].y, points[1].x, points[1].y);
    } else {
      graphics->DrawLines(pen, points, count);
    }
    QyGdiDeletePen(pen);
    return;
  }
  PolylineWith(dc, CreatePen(PS_SOLID, 1, color), points, count);
}

void DrawAuroraBand(QyGdiGraphics* graphics, HDC dc, const POINT* points, int count, int width, uint32_t first,
                    uint32_t second, int firstAlpha, int secondAlpha, int gamma) {
  if (points == nullptr || count < 1) return;
  const int d = std::abs(width);
  if (d <= 1) {
    DrawAuroraThinLine(graphics, dc, points, count, first);
    return;
  }
  int step = 2;
  // Limits the number of strips on wide bands: a width of 200 gets step 6 and so 34 strips instead
  // of 101.
  if (d / 2 > 32) step = d / 32;
  StripState state(graphics, dc, true);
  // Two zero opacities mean "not set" and are read as opaque; a single zero is kept and fades to
  // or from transparent.
  if (firstAlpha == 0 && secondAlpha == 0) firstAlpha = secondAlpha = 255;
  const int side = width > 0 ? 1 : -1;
  auto thin = [&] { DrawAuroraThinLine(graphics, dc, points, count, first); };

  std::vector<_FPOINT> input;
  input.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) input.push_back(_FPOINT(points[i].x, points[i].y));
  std::vector<_FPOINT> kept(input.size());
  const int n = QySimplifyToArray(input.data(), count, 0.5, kept.data());
  // Dropping near-collinear points can collapse the input to a single spot, which has no direction
  // to offset from.
  if (n < 2 || (n == 2 && QyDPointEqual(kept[0], kept[1]))) return;
  Line line;
  line.SetSize(n);
  std::copy(kept.begin(), kept.begin() + n, line.GetData());

  const bool closed = points[0].x == points[count - 1].x && points[0].y == points[count - 1].y;
  if (closed) {
    // The seam of the rings goes to a vertex that turns gently.
    line.RemoveAt(line.GetSize() - 1);
    // A cosine above 0.3 is a turn of less than about 72 degrees between the last and the first
    // segment. After ten rotations the current start is accepted, so the loop ends on any shape.
    // The closing point was removed before and is added again afterwards.
    for (int tries = 0; tries < 10 && line.GetSize() >= 2; ++tries) {
      const ptrdiff_t last = line.GetSize() - 1;
      if (QyVectorCosine(line[last], line[0], line[0], line[1]) > 0.3) break;
      QyPointArrayRotate(line);
    }
    line.Add(_FPOINT(line[0]));
  }
  // All edges are measured from the shifted line, so with step 2 they lie about 1, 3, 5 units from
  // the given line rather than 2, 4, 6. If the shift fails, the unshifted line serves.
  if (side == -1) {
    Line shifted;
    if (Parallel(line, -1, &shifted)) line.Copy(shifted);
  }
  double lastArea = 0;
  if (closed) {
    lastArea = QyPolygonAreaOfArray(line);
    // The sign of this area is the reference for the loop below, and a nearly flat shape gives no
    // reliable one.
    if (std::fabs(lastArea) <= 4) {
      thin();
      return;
    }
  }

  Line previous;
  previous.Copy(line);
  // The strip at r reaches from the previous edge to r + step, so the last one ends beyond d. With
  // width 10 and step 2, r runs 0, 2 to 10 and t from 0 to 1.
  for (int r = 0; r <= d; r += step) {
    const double off = static_cast<double>(r + step) * side;
    Line edge;
    bool ok = Parallel(line, -off, &edge);
    if (ok && closed) {
      const double area = QyPolygonAreaOfArray(previous);
      // A closed edge needs three corners and the closing point. A change of area sign means the
      // offset has turned inside out, and the band stops there.
      ok = edge.GetSize() > 3 && area * lastArea > 0;
      if (ok) lastArea = area;
    }
    if (!ok) {
      // A failure on the first strip would leave nothing visible, so the plain line stands in;
      // later failures just keep the strips already painted.
      if (r == 0) thin();
      break;
    }
    std::vector<_FPOINT> ring(previous.GetData(), previous.GetData() + previous.GetSize());
    // Walking back along the new edge makes one outline of both. For a closed line the two joins
    // coincide at the seam, and alternate filling leaves the middle empty.
    for (ptrdiff_t i = edge.GetSize() - 1; i >= 0; --i) ring.push_back(edge[i]);
    ring.push_back(previous[0]);
    if (QyPolygonSignedAreaPts(ring.data(), static_cast<int>(ring.size())) < 0) std::reverse(ring.begin(), ring.end());
    // The next strip starts on this very edge, so neighbours round to the same pixels and leave no
    // gap.
    previous.Copy(edge);
    double t = static_cast<double>(r) / d;
    // The square root moves the blend along faster near the line: a quarter of the way out the
    // colour is already half mixed.
    if (gamma) t = std::sqrt(t);
    FillRing(graphics, dc, Rounded(ring), Mix(first, second, firstAlpha, secondAlpha, t));
  }
}

void DrawAuroraEllipseBand(QyGdiGraphics* graphics, HDC dc, int left, int top, int width, int height, int bandWidth,
                           uint32_t first, uint32_t second, int firstAlpha, int secondAlpha, int gamma) {
  const int d = std::abs(bandWidth);
  if (d <= 1 || width <= 3 || height <= 3) {
    OutlineEllipse(graphics, dc, left, top, width, height, first);
    return;
  }
  int step = graphics != nullptr ? 2 : 3;
  // Keeps very wide bands near 256 strips; below that the step is 2 pixels with GDI+ and 3 with
  // GDI.
  if (d / step > 256) step = d / 256;
  StripState state(graphics, dc, false);
  if (firstAlpha == 0 && secondAlpha == 0) firstAlpha = secondAlpha = 255;
  const int side = bandWidth >= 1 ? 1 : -1;
  std::vector<POINT> outer = EllipsePolygon(left, top, width, height);
  if (outer.size() <= 3) {
    OutlineEllipse(graphics, dc, left, top, width, height, first);
    return;
  }
  // Delayed until here so that the outline fallbacks above keep the caller's smoothing.
  state.SmoothingOff();
  for (int r = 0; r <= d; r += step) {
    // A positive offset shrinks the box, so the band runs inward; a negative one grows it outward.
    // Outward offsets are one less in size: with step 2 they are -1, -3, -5.
    const int off = (r + step) * side + (side == -1 ? 1 : 0);
    std::vector<POINT> inner = EllipsePolygon(left + off, top + off, width - 2.0 * off, height - 2.0 * off);
    // An inward band ends when the ellipse is used up. In a 20 by 20 box with step 2, offsets 2 to
    // 8 work, and at 10 the half axis is 0, so four strips are painted however wide the band.
    if (inner.size() <= 3) {
      if (r == 0) {
        state.RestoreSmoothing();
        OutlineEllipse(graphics, dc, left, top, width, height, first);
      }
      break;
    }
    std::vector<POINT> ring = outer;
    ring.insert(ring.end(), inner.rbegin(), inner.rend());
    double t = static_cast<double>(r) / d;
    if (gamma) t = std::sqrt(t);
    FillRing(graphics, dc, ring, Mix(first, second, firstAlpha, secondAlpha, t));
    outer = std::move(inner);
  }
}

void DrawAuroraArcPen(QyGdiGraphics* graphics, HDC dc, const ArcPen* pen, const POINT* points, int count, int width) {
  if (pen == nullptr) return;
  // Zero asks for the record's own width in millimetres; any other value is taken as pixels, with
  // its sign.
  if (width == 0) width = WidthFromMm(dc, pen->Width);
  FrontEndSmoothing smoothing(graphics, pen->GdiplusFlag);
  ForSides(pen->AuroraFlag & 3, width, [&](int w) {
    DrawAuroraBand(graphics, dc, points, count, w, pen->Color, pen->Color2, pen->Alpha, pen->Alpha2, pen->Gamma);
  });
}

void DrawAuroraPolBrushLine(QyGdiGraphics* graphics, HDC dc, const PolBrush* brush, const POINT* points, int count,
                            int width) {
  if (brush == nullptr) return;
  if (width == 0) width = WidthFromMm(dc, brush->AuroraWidth);
  FrontEndSmoothing smoothing(graphics, brush->GdiplusFlag);
  // Only the low two bits choose the side, and the value 3 draws nothing.
  ForSides(brush->AuroraFlag & 3, width, [&](int w) {
    DrawAuroraBand(graphics, dc, points, count, w, brush->Color, brush->ColorTP, brush->Alpha, brush->Alpha2,
                   brush->Gamma);
  });
}

void DrawAuroraPolBrushEllipse(QyGdiGraphics* graphics, HDC dc, const PolBrush* brush, int left, int top, int width,
                               int height, int bandWidth) {
  if (brush == nullptr) return;
  // The record's width is converted with the horizontal resolution and used for both axes of the
  // ellipse.
  if (bandWidth == 0) bandWidth = WidthFromMm(dc, brush->AuroraWidth);
  FrontEndSmoothing smoothing(graphics, brush->GdiplusFlag);
  ForSides(brush->AuroraFlag, bandWidth, [&](int w) {
    DrawAuroraEllipseBand(graphics, dc, left, top, width, height, w, brush->Color, brush->ColorTP, brush->Alpha,
                          brush->Alpha2, brush->Gamma);
  });
}
