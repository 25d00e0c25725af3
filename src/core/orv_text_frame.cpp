/*
 * Draws the frame around a text box given as four pixel corners, or builds the matching region
 * instead when regionMode is set. A style is set first, either from single values or from a text
 * box record, and Draw then splits on kind: built-in shapes are drawn here, while other kinds go
 * to the symbology callbacks. Built-in shapes share the ring helpers between drawing and region
 * building, so both follow the same outline. Output goes through GDI+ when graphics is set and
 * through plain GDI otherwise. A region is left in the object, which owns it until DetachRegion
 * hands it over.
 */
#include "core/orv_text_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/orv_le.h"
#include "core/orv_offset_polyline.h"
#include "foundation/qy_angles.h"
#include "foundation/qy_array.h"
#include "foundation/qy_color.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_styles.h"
#include "geometry/qy_circle_arcs.h"

namespace {

// The pen record's style word, colour and width (mm, float).
constexpr int kPenStyleAt = 524 + 8;
// Byte offsets into linePen; SetStyleValues writes these fields and Draw reads them back, so both
// depend on the same layout.
constexpr int kPenColorAt = 524 + 16;
constexpr int kPenWidthAt = 524 + 20;
constexpr int kNullPenStyle = 5;
constexpr uint32_t kNoFill = 0x80000000u;
constexpr int kArcSegments = 16;
// Points of a round end closer than this to the last one kept are dropped.
constexpr double kRoundEndMinStep = 2.0;

// The resolution given, or the context's horizontal dots per inch for 0.
double Resolution(HDC dc, double dotsPerInch) {
  return dotsPerInch != 0 ? dotsPerInch : (dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96.0);
}

double Distance(const POINT& a, const POINT& b) { return std::hypot(double(b.x) - a.x, double(b.y) - a.y); }

// Drops the fraction towards zero: 10.7 gives 10 and -10.7 gives -10. Arc points use Rounded
// instead, which goes to the nearest pixel.
POINT Truncated(double x, double y) { return POINT{static_cast<int32_t>(x), static_cast<int32_t>(y)}; }

POINT Rounded(double x, double y) { return POINT{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))}; }

// The apexes beyond the end sides: L/2 along the text direction.
void Apexes(const POINT p[4], POINT* left, POINT* right) {
  // Corners run from p[0] along the text to p[1], then p[2] and p[3] on the opposite side. For
  // (0,0), (100,0), (100,20), (0,20), L is 20 and the apexes are (-10,10) and (110,10). A box of
  // zero width has no direction of its own and is taken as running along x, which avoids a
  // division by zero.
  const double a = Distance(p[0], p[1]);
  const double L = Distance(p[0], p[3]);
  const double ux = a > 0 ? (p[1].x - p[0].x) / a : 1, uy = a > 0 ? (p[1].y - p[0].y) / a : 0;
  *left = Truncated((p[0].x + p[3].x - L * ux) / 2, (p[0].y + p[3].y - L * uy) / 2);
  *right = Truncated((p[1].x + p[2].x + L * ux) / 2, (p[1].y + p[2].y + L * uy) / 2);
}

// Adds the arc from one point through a second to a third as short segments. The distance test is
// made against the last point kept, not the last one computed, so with (100,0) kept, (101,1) is
// dropped at 1.4 pixels, and later points are still measured from (100,0). This keeps tiny steps
// out of the outline.
void AppendArc(std::vector<POINT>& ring, const POINT& from, const POINT& through, const POINT& to) {
  std::vector<_FPOINT> arc;
  int orientation = kQyArcFollowPoints;
  QyArcThrough3Points(_FPOINT(from.x, from.y), _FPOINT(through.x, through.y), _FPOINT(to.x, to.y), kArcSegments, arc,
                      orientation);
  for (const _FPOINT& q : arc) {
    const POINT r = Rounded(q.x, q.y);
    if (!ring.empty() && Distance(ring.back(), r) <= kRoundEndMinStep) continue;
    ring.push_back(r);
  }
}

// A closed ring offset outward by d pixels with the polyline offset.
std::vector<POINT> Outer(const std::vector<POINT>& ring, int d) {
  // The ring must not be empty, as its first point is read. It is closed only when its ends
  // differ, because round ends may already finish on the starting corner and a repeated point
  // would add a side of no length.
  std::vector<tagPOINT> closed(ring.begin(), ring.end());
  if (closed.front().x != closed.back().x || closed.front().y != closed.back().y) closed.push_back(closed.front());
  QyArray<tagPOINT> out;
  // The corners run clockwise on the screen (y down), so a positive offset
  // moves each side outward.
  if (OrvOffsetPolyline(closed.data(), static_cast<int>(closed.size()), d, d, &out, 0) < 3) return ring;
  return std::vector<POINT>(out.GetData(), out.GetData() + out.GetSize());
}

// The box with its end sides lengthened by d at both ends.
void Lengthened(const POINT p[4], double d, POINT q[4]) {
  // Moves both ends of a side apart by d. With the 100 by 20 box and d = 5, the sides run from y =
  // -5 to y = 25; the new height of 30 puts the apexes 15 pixels out instead of 10, so round ends
  // also gain exactly 5 pixels and the gap is even all round.
  auto along = [d](const POINT& from, const POINT& to, POINT* moveFrom, POINT* moveTo) {
    const double length = Distance(from, to);
    const double ux = length > 0 ? (to.x - from.x) / length : 0, uy = length > 0 ? (to.y - from.y) / length : 0;
    *moveFrom = Truncated(from.x - d * ux, from.y - d * uy);
    *moveTo = Truncated(to.x + d * ux, to.y + d * uy);
  };
  along(p[0], p[3], &q[0], &q[3]);
  along(p[1], p[2], &q[1], &q[2]);
}

}  // namespace

// Returns the outline clockwise on the screen, which Outer relies on for the side it offsets to.
// Shapes without a polygon, such as the underline and the circle, give an empty ring, so Draw
// handles them before it gets here.
std::vector<POINT> OrvTextFrameRing(int32_t shape, const POINT p[4]) {
  std::vector<POINT> ring;
  if (shape == kOrvFrameRectangle) {
    ring.assign(p, p + 4);
  } else if (shape == kOrvFramePointedEnds) {
    POINT left, right;
    Apexes(p, &left, &right);
    ring = {left, p[0], p[1], right, p[2], p[3]};
  } else if (shape == kOrvFrameRoundEnds) {
    POINT left, right;
    Apexes(p, &left, &right);
    ring.push_back(p[0]);
    AppendArc(ring, p[1], right, p[2]);
    AppendArc(ring, p[3], left, p[0]);
  }
  return ring;
}

OrvTextFrame::OrvTextFrame() = default;

OrvTextFrame::~OrvTextFrame() { ReleaseRegion(); }

// Keeps the line as a pen record for Draw. A line style with a nonzero top byte means no line and
// is stored as the null pen style. The style record that DrawSymbolFrame reads is not filled here,
// only by SetStyle.
void OrvTextFrame::SetStyleValues(int32_t newKind, uint32_t lineStyle, float lineWidth, uint32_t lineColor,
                                  uint32_t newFill, uint8_t newAlpha, double newGap) {
  kind = newKind;
  std::memset(linePen, 0, sizeof linePen);
  orv_le::PutU32(linePen + kPenStyleAt, (lineStyle >> 24) != 0 ? kNullPenStyle : lineStyle);
  orv_le::PutU32(linePen + kPenColorAt, lineColor);
  std::memcpy(linePen + kPenWidthAt, &lineWidth, 4);
  fillColor = newFill;
  fillAlpha = newAlpha;
  gap = newGap;
}

// A null record or one whose first word is not the expected size leaves the previous style
// untouched. The colour at byte 12 precedes the width at byte 16 in the record, the reverse of the
// argument order.
void OrvTextFrame::SetStyle(const uint8_t* record) {
  if (record == nullptr || orv_le::GetI32(record) != kOrvTextBoxRecordSize) return;
  std::memcpy(style, record, sizeof style);
  SetStyleValues(orv_le::GetI32(record + 4), orv_le::GetU32(record + 8), orv_le::GetF32(record + 16),
                 orv_le::GetU32(record + 12), orv_le::GetU32(record + 20), record[84], orv_le::GetF32(record + 24));
}

// Repeats the check of SetStyle, which reports no failure, so that a rejected record cannot pair
// new params with the old style. The pointer is stored as given and must stay valid until the
// frame is drawn.
void OrvTextFrame::SetStyleWithParams(const uint8_t* record, const void* params) {
  if (record == nullptr || orv_le::GetI32(record) != kOrvTextBoxRecordSize) return;
  renderParams = params;
  SetStyle(record);
}

void OrvTextFrame::ReleaseRegion() {
  if (region != nullptr) DeleteObject(region);
  region = nullptr;
}

// Ownership passes to the caller, who has to delete the region; the destructor no longer sees it.
// Null when no region was built.
HRGN OrvTextFrame::DetachRegion() {
  HRGN held = region;
  region = nullptr;
  return held;
}

// Draws a frame whose kind is a symbol, not a built-in shape. It does nothing without symbology,
// params, a valid style record or a text box found for the kind.
void OrvTextFrame::DrawSymbolFrame(HDC dc, const POINT p[4], double dotsPerInch) {
  if (symbology == nullptr || symbology->findVectorTextBox == nullptr || renderParams == nullptr ||
      orv_le::GetI32(style) != kOrvTextBoxRecordSize)
    return;
  OrvSymbolFrameCall call;
  call.textBox = symbology->findVectorTextBox(renderParams, kind);
  if (call.textBox == nullptr) return;
  const double R = Resolution(dc, dotsPerInch);
  resolution = R;
  call.graphics = graphics;
  call.dc = dc;
  call.dpi = R;
  const uint32_t lineStyle = orv_le::GetU32(style + 8);
  if ((lineStyle >> 24) == 0) {
    call.lineOverride = true;
    call.line = OrvFrameLine{lineStyle & 0xFFFFFFu, orv_le::GetU32(style + 12),
                             static_cast<float>(orv_le::GetF32(style + 16) * scale)};
  }
  if ((fillColor >> 24) == 0) {
    call.fillOverride = true;
    call.fillColor = fillColor;
    call.fillAlpha = fillAlpha;
  }
  call.centre = POINT{(p[0].x + p[2].x) / 2, (p[0].y + p[2].y) / 2};
  // Pixels become millimetres, so 192 pixels at 96 dpi give 50.8. The box is already at its final
  // size, which is why scale is applied to the line width and margin but not here.
  call.widthMm = Distance(p[0], p[1]) * 25.4 / R;
  call.heightMm = Distance(p[0], p[3]) * 25.4 / R;
  // A nonzero byte 78 makes the frame as wide as it is high, using the larger side so that the
  // text still fits.
  if (style[78] != 0) call.widthMm = call.heightMm = std::max(call.widthMm, call.heightMm);
  call.marginMm = orv_le::GetF32(style + 24) * scale;
  // Screen y runs downwards, so the sign is turned to give the angle in the usual sense with y up.
  call.angle = -QyDirectionAngle(double(p[1].x) - p[0].x, double(p[1].y) - p[0].y);
  // A region needs no device context, whereas drawing is skipped without one.
  if (regionMode) {
    if (symbology->symbolFrameRegion != nullptr) region = symbology->symbolFrameRegion(call);
  } else if (symbology->drawSymbolFrame != nullptr && dc != nullptr) {
    symbology->drawSymbolFrame(call);
  }
}

void OrvTextFrame::Draw(HDC dc, const POINT p[4], double dotsPerInch) {
  if (kind < kOrvFrameNone || kind > kOrvFrameLastShape) {
    DrawSymbolFrame(dc, p, dotsPerInch);
    return;
  }
  const double R = Resolution(dc, dotsPerInch);
  resolution = R;
  // The gap is in millimetres: 2 at 96 dpi gives d = 7.56 pixels. Casts to int further down make
  // that 7 for offset rings.
  const double d = gap / 25.4 * R;
  // Kinds above the pointed ends are the double versions of the basic shapes; taking off the
  // offset gives the basic shape, and twice records that a second outline lies d pixels outside.
  const int shape = kind > kOrvFramePointedEnds ? kind - kOrvFrameDoubleOffset : kind;
  const bool twice = kind > kOrvFramePointedEnds;
  if (shape == kOrvFrameNone) return;

  if (regionMode) {
    if (shape == kOrvFrameUnderline) return;
    if (shape == kOrvFrameCircle) {
      const POINT c{(p[0].x + p[2].x) / 2, (p[0].y + p[2].y) / 2};
      // The circle passes just outside the corners: half the diagonal plus 1, cut to whole pixels.
      // A 100 by 20 box gives 51, and with d = 7.56 the outer radius is 59. The drawing code below
      // uses the same sums, so the region matches the outermost circle.
      int e = static_cast<int>(Distance(p[0], p[2]) / 2 + 1);
      if (twice) e = static_cast<int>(e + d + 0.5);
      region = CreateEllipticRgn(c.x - e, c.y - e, c.x + e, c.y + e);
      return;
    }
    std::vector<POINT> ring;
    if (shape == kOrvFrameRoundEnds && twice) {
      POINT q[4];
      Lengthened(p, d, q);
      ring = OrvTextFrameRing(shape, q);
    } else {
      ring = OrvTextFrameRing(shape, p);
      if (twice) ring = Outer(ring, static_cast<int>(d));
    }
    region = CreatePolygonRgn(ring.data(), static_cast<int>(ring.size()), WINDING);
    return;
  }

  // The pen and brush of this drawing, released before returning: GDI+
  // ones current in the context when there is one, else GDI ones selected.
  float width;
  std::memcpy(&width, linePen + kPenWidthAt, 4);
  const OrvFrameLine line{orv_le::GetU32(linePen + kPenStyleAt), orv_le::GetU32(linePen + kPenColorAt),
                          static_cast<float>(width * scale)};
  const bool filled = (fillColor & kNoFill) == 0;
  GpPen* gpPen = nullptr;
  GpBrush* gpBrush = nullptr;
  GpPen* heldPen = nullptr;
  GpBrush* heldBrush = nullptr;
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HGDIOBJ oldPen = nullptr, oldBrush = nullptr;
  if (graphics != nullptr) {
    // A null pen style leaves gpPen null, and the outline calls below test for that.
    if ((line.style & 0x0F) != kNullPenStyle) {
      QyGdiLineStyle lineStyle;
      lineStyle.PenStyle = line.style;
      lineStyle.Color = line.color;
      lineStyle.Width = line.widthMm;
      gpPen = QyGdiCreatePenFromLineStyle(lineStyle, R, 0);
    }
    if (filled) gpBrush = QyGdiCreateSolidBrush(QyColorToArgb(fillColor & 0xFFFFFFu, fillAlpha));
    heldPen = graphics->SwapPen(gpPen);
    heldBrush = graphics->SwapBrush(gpBrush);
  } else {
    // The pen from createArcPen is deleted at the end of this method, so the callback must hand
    // over a handle of its own. Without symbology there is no outline.
    pen = symbology != nullptr && symbology->createArcPen != nullptr ? symbology->createArcPen(line, R) : nullptr;
    brush = filled ? CreateSolidBrush(fillColor & 0xFFFFFFu) : nullptr;
    // Stock null objects stand in for a missing pen or brush; otherwise GDI would draw with
    // whatever was selected in the context before.
    oldPen = SelectObject(dc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
    oldBrush = SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
  }
  QyGdiGraphics* g = graphics;
  // A ring filled (when asked and a brush is current) and outlined, closed.
  auto polygon = [&](const std::vector<POINT>& ring, bool fill) {
    if (ring.size() < 2) return;
    if (g == nullptr) {
      Polygon(dc, ring.data(), static_cast<int>(ring.size()));
      return;
    }
    if (fill && gpBrush != nullptr) g->FillPolygonCurrent(ring.data(), static_cast<int>(ring.size()));
    if (gpPen == nullptr) return;
    std::vector<POINT> closed(ring);
    closed.push_back(ring.front());
    g->DrawLinesCurrent(closed.data(), static_cast<int>(closed.size()));
  };
  auto circle = [&](const POINT& c, int e, bool fill) {
    if (g == nullptr) {
      Ellipse(dc, c.x - e, c.y - e, c.x + e, c.y + e);
      return;
    }
    // GDI+ takes a width and height where GDI's Ellipse takes the right and bottom edges, hence 2
    // * e.
    if (fill && gpBrush != nullptr) g->FillEllipseCurrent(c.x - e, c.y - e, 2 * e, 2 * e);
    if (gpPen != nullptr) g->DrawEllipseCurrent(c.x - e, c.y - e, 2 * e, 2 * e);
  };
  auto polyline = [&](const tagPOINT* points, int count) {
    if (g == nullptr) {
      Polyline(dc, points, count);
    } else if (gpPen != nullptr) {
      g->DrawLinesCurrent(points, count);
    }
  };

  if (shape == kOrvFrameUnderline) {
    const tagPOINT under[2] = {p[3], p[2]};
    polyline(under, 2);
    if (twice) {
      QyArray<tagPOINT> shifted;
      // The underline runs from p[3] to p[2], against the clockwise direction of the rings, so the
      // offset is negative to put the second line on the outer side, away from the text.
      if (OrvOffsetPolyline(under, 2, -static_cast<int>(d), -static_cast<int>(d), &shifted, 0) >= 2)
        polyline(shifted.GetData(), static_cast<int>(shifted.GetSize()));
    }
  } else if (shape == kOrvFrameCircle) {
    const POINT c{(p[0].x + p[2].x) / 2, (p[0].y + p[2].y) / 2};
    const int e = static_cast<int>(Distance(p[0], p[2]) / 2 + 1);
    // The outer figure is drawn first and takes the fill, so the inner outline lands on top of it.
    // The double rings below follow the same order.
    if (twice) circle(c, static_cast<int>(e + d + 0.5), true);
    circle(c, e, !twice);
  } else if (shape == kOrvFrameRoundEnds && twice) {
    POINT q[4];
    Lengthened(p, d, q);
    polygon(OrvTextFrameRing(shape, q), true);
    polygon(OrvTextFrameRing(shape, p), false);
  } else {
    const std::vector<POINT> ring = OrvTextFrameRing(shape, p);
    if (twice) polygon(Outer(ring, static_cast<int>(d)), true);
    polygon(ring, !twice);
  }

  if (g != nullptr) {
    // The previous pen and brush go back before ours are deleted, so the context never holds a
    // deleted object. The same order matters for GDI, where an object must not be deleted while it
    // is selected.
    g->SwapPen(heldPen);
    g->SwapBrush(heldBrush);
    QyGdiDeletePen(gpPen);
    QyGdiDeleteBrush(gpBrush);
  } else {
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    if (pen) DeleteObject(pen);
    if (brush) DeleteObject(brush);
  }
}

