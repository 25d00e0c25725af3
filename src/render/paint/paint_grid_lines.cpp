// The coordinate line grids: lines at a regular spacing of a plane zone,
// UTM, paper millimetres or longitude/latitude drawn over the view (or small
// crosses where they meet), with the visible ends handed to the edge labels.
// Lines that are curved in the map's system are drawn as chains of pieces.
#include <algorithm>
#include <cmath>
#include <functional>

#include "crs/coord_info.h"
#include "crs/utm_converter.h"
#include "foundation/qy_rect.h"
#include "render/paint/grid_frames.h"
#include "render/paint/grid_steps.h"
#include "render/paint/orv_paint.h"

namespace {

// One member of the family: the grid's system seen from the map's.
struct LineGridFrame {
  // toGrid takes map points into the grid's system and fromGrid takes them back. Both return 0
  // when a point has no counterpart.
  std::function<int(const _FPOINT&, _FPOINT&)> toGrid, fromGrid;
  // Set when a straight grid line can bend on the map, which makes the body draw it in pieces.
  bool curved = false;
  // Fewest device pixels per grid step over the box: a larger value gives up on a dense grid
  // sooner.
  int limitDivisor = 5;
  int labelKind = 1;
  // Paper grids judge their density by the measured spacing, and for each direction separately.
  bool paper = false;
};

// The box of the grid points' coordinates, widened to multiples of the spacing.
struct GridBox {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool valid = false;
  // The first point sets all four sides, so the initial zeros never count as a coordinate.
  void Add(const _FPOINT& p) {
    if (!valid) {
      x1 = x2 = p.x, y1 = y2 = p.y, valid = true;
      return;
    }
    x1 = std::min(x1, p.x), x2 = std::max(x2, p.x), y1 = std::min(y1, p.y), y2 = std::max(y2, p.y);
  }
  // The steps must be above zero and the box valid. With a step of 100 a box from 130 to 370
  // becomes 100 to 400, so the lines fall on round values whatever the view.
  void Widen(double sx, double sy) {
    x1 = std::floor(x1 / sx) * sx, x2 = std::ceil(x2 / sx) * sx;
    y1 = std::floor(y1 / sy) * sy, y2 = std::ceil(y2 / sy) * sy;
  }
};

// Cuts to whole pixels, so 96 dpi gives 37. Callers add 1 to make up for it.
int PixelsPerCm(int dpi) { return static_cast<int>(dpi / 2.54); }

}  // namespace

namespace grid_lines {

// The shared skeleton of the five line grids, once spacing, frame and box
// are known.
void DrawLineGridBody(OrvPaint& p, GridSettings& s, const GridPassStyle& style, const LineGridFrame& frame,
                      GridBox box, double sx, double sy, int degreeVariant) {
  // Half the length of a cross in pixels, from a size in millimetres: 10 mm at 96 dpi gives 18.
  const int crossHalf = static_cast<int>(p.sysEnv.vertexMetric / 25.4 * p.dpi / 2);
  const int width = static_cast<int>(p.clientRect.Width()), height = static_cast<int>(p.clientRect.Height());
  bool drawX = true, drawY = true;
  if (frame.paper) {
    // One grid step from the origin is measured on the device. A direction is drawn if its lines
    // stand at least a centimetre apart, which is 38 pixels at 96 dpi, so one direction can drop
    // out while the other stays.
    _FPOINT m0, m1, d0, d1;
    frame.fromGrid(_FPOINT(0, 0), m0);
    frame.fromGrid(_FPOINT(sx, sy), m1);
    p.MapToDevice(m0, d0);
    p.MapToDevice(m1, d1);
    const int c = PixelsPerCm(p.dpi);
    drawX = std::fabs(d1.x - d0.x) >= c + 1;
    drawY = std::fabs(d1.y - d0.y) >= c + 1;
    if (!drawX && !drawY) return;
  } else {
    const double columns = (box.x2 - box.x1) / sx, rows = (box.y2 - box.y1) / sy;
    // Here both directions stand or fall together. A width of 1000 with a divisor of 5 allows
    // fewer than 200 columns over the box. With both off the code still goes on, so the line lists
    // are emptied and no old labels appear.
    if (!(columns < width / frame.limitDivisor) || !(rows < height / frame.limitDivisor)) drawX = drawY = false;
  }
  auto toDevice = [&](const _FPOINT& g, _FPOINT& d) {
    _FPOINT m;
    if (!frame.fromGrid(g, m)) return false;
    p.MapToDevice(m, d);
    return true;
  };
  // The label calls at the end read these lists, so lines from an earlier grid must go first.
  // Crosses add nothing to them, and the label methods return at once on an empty list.
  p.gridXLines.clear();
  p.gridYLines.clear();
  p.SelectGridPen(*style.pen);
  p.ClearPolyline();
  if (s.GridCross) {
    if (drawX && drawY) {
      const double a = p.rotation, n = crossHalf;
      // Positions are computed from the index instead of adding the step again and again, which
      // would let rounding errors grow.
      for (int i = 0; box.x1 + i * sx < box.x2; ++i)
        for (int j = 0; box.y1 + j * sy < box.y2; ++j) {
          const double x = box.x1 + i * sx, y = box.y1 + j * sy;
          _FPOINT d;
          if (!toDevice(_FPOINT(x, y), d)) continue;
          if (a == 0) {
            p.ClipSegmentToView(_FPOINT(d.x - n, d.y), _FPOINT(d.x + n + 1, d.y), nullptr);
            p.ClipSegmentToView(_FPOINT(d.x, d.y - n), _FPOINT(d.x, d.y + n + 1), nullptr);
          } else {
            // The two arms run along (sin a, cos a) and (cos a, -sin a), which are at right
            // angles, so the cross turns with the view. The rotation is in radians.
            const double sa = std::sin(a), ca = std::cos(a);
            p.ClipSegmentToView(_FPOINT(d.x + n * sa, d.y + n * ca), _FPOINT(d.x - n * sa, d.y - n * ca), nullptr);
            p.ClipSegmentToView(_FPOINT(d.x + n * ca, d.y - n * sa), _FPOINT(d.x - n * ca, d.y + n * sa), nullptr);
          }
        }
    }
  } else {
    // One line from a to b of the grid system; its tick when visible.
    auto line = [&](const _FPOINT& a, const _FPOINT& b, double value, bool alongY, std::vector<__GRIDTICK>& out) {
      _FPOINT da, db;
      // A line is given up as a whole when either of its ends cannot be converted.
      if (!toDevice(a, da) || !toDevice(b, db)) return;
      __GRIDTICK tick;
      tick.value = value;
      if (!frame.curved) {
        _LPOINT ends[2];
        // This call both draws the part in view and returns its ends, which become the places for
        // the edge labels.
        if (!p.ClipSegmentToView(da, db, ends)) return;
        tick.startX = ends[0].x, tick.startY = ends[0].y, tick.endX = ends[1].x, tick.endY = ends[1].y;
        out.push_back(tick);
        return;
      }
      const double length = std::fabs(alongY ? db.y - da.y : db.x - da.x);
      // About one piece per 100 pixels and at least two: 750 pixels give 7 pieces, 150 give 2.
      const int pieces = std::max(2, static_cast<int>(length) / 100);
      _FPOINT previous = da;
      int visible = 0;
      for (int i = 1; i <= pieces; ++i) {
        const double t = static_cast<double>(i) / pieces;
        _FPOINT d;
        // The previous point is kept when one fails, so the next good point is joined to it
        // straight across the gap.
        if (!toDevice(_FPOINT(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t), d)) continue;
        _LPOINT ends[2];
        if (p.ClipSegmentToView(previous, d, ends)) {
          // The tick starts where the first visible piece begins and its end moves on with each
          // further one, so it spans the whole visible stretch.
          if (visible++ == 0) tick.startX = ends[0].x, tick.startY = ends[0].y;
          tick.endX = ends[1].x, tick.endY = ends[1].y;
        }
        previous = d;
      }
      // A bent line seen in just one piece is drawn but gets no tick, and so no label.
      if (visible >= 2) out.push_back(tick);
    };
    if (drawX)
      for (int i = 0; box.x1 + i * sx < box.x2; ++i) {
        const double x = box.x1 + i * sx;
        line(_FPOINT(x, box.y1), _FPOINT(x, box.y2), x, true, p.gridXLines);
      }
    if (drawY)
      for (int j = 0; box.y1 + j * sy < box.y2; ++j) {
        const double y = box.y1 + j * sy;
        line(_FPOINT(box.x1, y), _FPOINT(box.x2, y), y, false, p.gridYLines);
      }
  }
  // The collected pieces are flushed while the grid pen is still selected.
  p.FlushPolyline();
  p.ReleaseGridPen();
  if (!s.GridCoord) return;
  SetTextColor(p.dc, style.labelColour);
  const auto& xs = p.gridXLines;
  const auto& ys = p.gridYLines;
  const int nx = static_cast<int>(xs.size()), ny = static_cast<int>(ys.size());
  // This variant writes both values at the crossings in place of labels at the edges.
  if (degreeVariant == 1) {
    p.DrawGridCrossingLabels(xs.data(), nx, ys.data(), ny, 2, sx, style.font, 0x1000);
    return;
  }
  const int extra = degreeVariant == 2 ? 0x2000 : 0;
  std::vector<GridLabelQuad> placed;
  // The even labels of both families go first and the odd ones after them. All four calls share
  // one list of taken places, so where space runs short it is the later, odd labels that have to
  // move or give way.
  p.DrawGridEdgeLabels(xs.data(), nx, placed, frame.labelKind, sx, 0x10 | extra, style.font);
  p.DrawGridEdgeLabels(ys.data(), ny, placed, frame.labelKind, sy, 0x20 | extra, style.font);
  p.DrawGridEdgeLabels(ys.data(), ny, placed, frame.labelKind, sy, 0x21 | extra, style.font);
  p.DrawGridEdgeLabels(xs.data(), nx, placed, frame.labelKind, sx, 0x11 | extra, style.font);
}

// The doubled view box (centre +- the view's width and height) in the grid's system.
GridBox DoubledBox(OrvPaint& p, const LineGridFrame& frame) {
  GridBox box;
  const QyRotRect& v = p.viewArea;
  const double dx[4] = {-1, 1, 1, -1}, dy[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    _FPOINT g;
    // Corners without a counterpart are skipped. If none converts, the box stays invalid and the
    // callers stop before widening it.
    if (frame.toGrid(_FPOINT(v.cx + dx[i] * v.width, v.cy + dy[i] * v.height), g)) box.Add(g);
  }
  return box;
}

// UsedSpace from the spacing; false when nothing can be drawn.
bool WriteSpacing(GridSettings& s, double sx, double sy, double third) {
  // The spacing is stored even when the result is false. The callers must heed that result,
  // because Widen divides by these steps.
  s.UsedSpace[0] = sx, s.UsedSpace[1] = sy, s.UsedSpace[2] = third;
  return sx > 0 && sy > 0;
}

// The degree and decimal-degree grids: longitude/latitude lines over the
// doubled view box, back to the map with the layer's plane zone.
void DrawLonLatLineGrid(OrvPaint& p, GridSettings& s, const GridPassStyle& style, CoordInfo& crs, int labelKind,
                        double sx, double sy, int degreeVariant) {
  const int zone = crs.GetRectKei();
  LineGridFrame frame;
  frame.toGrid = [&crs](const _FPOINT& in, _FPOINT& out) { return crs.ToLonLat(in, out); };
  frame.fromGrid = [&crs, zone](const _FPOINT& in, _FPOINT& out) {
    // The captured zone cannot be changed inside the function, so a copy is passed and every point
    // starts from the same zone.
    int z = zone;
    return crs.FromLonLat(in, out, z);
  };
  // Longitude and latitude lines are straight on a map that is itself in degrees and may bend on
  // others.
  frame.curved = crs.IsDegrees() == 0;
  // Twice the usual 5, so at most half as many lines are allowed before the grid is dropped.
  frame.limitDivisor = 10;
  frame.labelKind = labelKind;
  GridBox box = DoubledBox(p, frame);
  if (!box.valid) return;
  box.Widen(sx, sy);
  DrawLineGridBody(p, s, style, frame, box, sx, sy, degreeVariant);
}

// The spacing of the plane and UTM grids: the settings', or the round
// length of 4 cm on the device in ground metres (of the plane zone, or of
// the UTM zone with utm set, about the extent's centre); written to
// UsedSpace. False when nothing can be drawn.
bool MetreSpacing(OrvPaint& p, GridSettings& s, double* sx, double* sy, bool utm) {
  *sx = s.GridSpace[0], *sy = s.GridSpace[1];
  // One unusable value is enough to replace both, so an automatic spacing is the same in x and y.
  if (s.GridAuto || *sx <= 0 || *sy <= 0) {
    // Four times a centimetre rounded up to pixels, 4 * 38 = 152 at 96 dpi, turned into a map
    // length. The lower bound of 0.000001 further down keeps the spacing above zero.
    double length = p.PixelsToMapLength(4.0 * (PixelsPerCm(p.dpi) + 1), 1);
    if (utm)
      p.viewCrs->DegreeSpanToUtmLength(length, &length, 1);
    else
      p.viewCrs->DegreeSpanToLength(length, &length, 1);
    *sx = *sy = std::max(NiceStep125Eps(length), 0.000001);
  }
  return WriteSpacing(s, *sx, *sy, s.GridSpace[2]);
}

}  // namespace grid_lines

using namespace grid_lines;

void OrvPaint::DrawPlaneLineGrid(GridSettings& s, const GridPassStyle& style) {
  if (CheckAbort() || !s.Grid || viewCrs == nullptr || style.pen == nullptr) return;
  CoordInfo& crs = *viewCrs;
  const _FPOINT centre(viewArea.cx, viewArea.cy);
  double sx = 0, sy = 0;
  if (!MetreSpacing(*this, s, &sx, &sy, false)) return;
  int zone = 0;
  _FPOINT ignored;
  // The conversion of the centre settles the zone, and the whole grid then keeps to it. Without
  // this, points on either side of a zone border could land in different systems.
  if (!crs.ToZonePoint(centre, ignored, zone)) return;
  LineGridFrame frame;
  frame.toGrid = [&crs, zone](const _FPOINT& in, _FPOINT& out) {
    int z = zone;
    return crs.ToZonePoint(in, out, z);
  };
  frame.fromGrid = [&crs, zone](const _FPOINT& in, _FPOINT& out) { return GridFromPlaneZone(crs, in, out, zone); };
  // The reverse of the longitude/latitude grids: plane lines may bend when the map is in degrees.
  frame.curved = crs.IsDegrees() != 0;
  frame.labelKind = 1;
  GridBox box = DoubledBox(*this, frame);
  if (!box.valid) return;
  box.Widen(sx, sy);
  DrawLineGridBody(*this, s, style, frame, box, sx, sy, -1);
}

void OrvPaint::DrawDegreeLineGrid(GridSettings& s, const GridPassStyle& style, int variant) {
  if (CheckAbort() || !s.Grid || viewCrs == nullptr || style.pen == nullptr) return;
  CoordInfo& crs = *viewCrs;
  crs.Recompute();
  const _FPOINT centre(viewArea.cx, viewArea.cy);
  double sx = s.GridSpace[0], sy = s.GridSpace[1];
  const bool automatic = s.GridAuto || sx <= 0 || sy <= 0;
  if (automatic) {
    // 10 mm in pixels, or 20 mm for the variant that writes blocks at the crossings and needs more
    // room. At 96 dpi this is 37 or 75, which makes a target spacing of 152 or 304 pixels.
    const int e = static_cast<int>((variant == 1 ? 20 : 10) / 25.4 * dpi);
    auto pick = [variant](double g, bool northSouth) {
      // Below one degree this variant keeps to minute steps, no finer than 1/6000 degree or 0.01
      // minute. From one degree up the step is at least a whole degree.
      if (variant == 2) return g < 1 ? std::max(NiceDegreeStepMinutes(g), 1.0 / 6000) : std::max(NiceStep125Eps(g), 1.0);
      if (g < 1) {
        const double step = NiceDegreeStepSeconds(g);
        return northSouth ? std::max(step, 1.0 / 3600) : step;
      }
      return std::max(NiceStep125Eps(g), 1.0);
    };
    double g = 0;
    crs.PlaneLengthToDegreeSpan(PixelsToMapLength(4.0 * (e + 1), 1), &g, 1);
    sx = sy = pick(g, false);
    if (std::fabs(centre.y) > 60) {
      double gy = 0;
      crs.PlaneLengthToDegreeSpan(1.5 * PixelsToMapLength(4.0 * (e + 1), 0), &gy, 0);
      sy = pick(gy, true);
    }
  }
  if (!WriteSpacing(s, sx, sy, s.GridSpace[2])) return;
  if (automatic) {
    // Applies to automatic spacing alone: 100 becomes 60 and 50 becomes 30. Both divide 180
    // evenly, so a line falls on that meridian.
    if (sx > 60) sx = 60;
    else if (sx > 30) sx = 30;
    if (sy > 30) sy = 30;
  }
  DrawLonLatLineGrid(*this, s, style, crs, 2, sx, sy, variant);
}

void OrvPaint::DrawDecimalDegreeLineGrid(GridSettings& s, const GridPassStyle& style) {
  if (CheckAbort() || !s.Grid || viewCrs == nullptr || style.pen == nullptr) return;
  CoordInfo& crs = *viewCrs;
  crs.Recompute();
  const _FPOINT centre(viewArea.cx, viewArea.cy);
  double sx = s.GridSpace[0], sy = s.GridSpace[1];
  const bool automatic = s.GridAuto || sx <= 0 || sy <= 0;
  if (automatic) {
    const int e = static_cast<int>(10 / 25.4 * dpi);
    double g = 0;
    crs.PlaneLengthToDegreeSpan(PixelsToMapLength(4.0 * (e + 1), 1), &g, 1);
    // There is no lower bound here. A step that is not above zero is turned away by WriteSpacing
    // below.
    sx = sy = NiceStep125(g);
  }
  if (!WriteSpacing(s, sx, sy, s.GridSpace[2])) return;
  if (automatic) {
    if (sx > 60) sx = 60;
    else if (sx > 30) sx = 30;
  }
  DrawLonLatLineGrid(*this, s, style, crs, 5, sx, sy, -1);
}

void OrvPaint::DrawUtmLineGrid(GridSettings& s, const GridPassStyle& style) {
  if (CheckAbort() || !s.Grid || viewCrs == nullptr || style.pen == nullptr) return;
  CoordInfo& crs = *viewCrs;
  const _FPOINT centre(viewArea.cx, viewArea.cy);
  double sx = 0, sy = 0;
  if (!MetreSpacing(*this, s, &sx, &sy, true)) return;
  _FPOINT centreLonLat;
  // The longitude of the centre chooses both the central meridian for the way in and the zone for
  // the way back, so the two conversions agree.
  if (!crs.ToLonLat(centre, centreLonLat)) return;
  // A UTM layer keeps its own zone both ways.
  const int cm = crs.IsUtm() ? -1 : CentralMeridianOfLongitude(centreLonLat.x);
  const int zone = UtmZoneOfLongitude(centreLonLat.x);
  LineGridFrame frame;
  frame.toGrid = [&crs, cm](const _FPOINT& in, _FPOINT& out) { return crs.ToUtmZone(in, out, cm); };
  frame.fromGrid = [&crs, zone](const _FPOINT& in, _FPOINT& out) { return crs.FromUtm(in, out, zone); };
  frame.labelKind = 4;
  QyDRect bounds;
  QyRotRectBounds(viewArea, &bounds);
  // The bounds are latitudes just in a degree layer, and there the corners are kept away from the
  // poles before they are converted.
  if (crs.IsDegrees()) bounds.y1 = std::max(bounds.y1, -85.0), bounds.y2 = std::min(bounds.y2, 85.0);
  GridBox box;
  const _FPOINT corners[4] = {_FPOINT(bounds.x1, bounds.y1), _FPOINT(bounds.x2, bounds.y1),
                              _FPOINT(bounds.x2, bounds.y2), _FPOINT(bounds.x1, bounds.y2)};
  for (const _FPOINT& c : corners) {
    _FPOINT g;
    if (frame.toGrid(c, g)) box.Add(g);
  }
  if (!box.valid) return;
  box.Widen(sx, sy);
  DrawLineGridBody(*this, s, style, frame, box, sx, sy, -1);
}

void OrvPaint::DrawPaperLineGrid(GridSettings& s, const GridPassStyle& style) {
  if (CheckAbort() || !s.Grid || viewCrs == nullptr || style.pen == nullptr) return;
  CoordInfo& crs = *viewCrs;
  // The sign of the set spacing is dropped, so a negative value counts as its size and zero alone
  // leads to the automatic choice.
  double sx = std::fabs(s.GridSpace[0]), sy = std::fabs(s.GridSpace[1]);
  if (s.GridAuto || sx <= 0 || sy <= 0) {
    const int c = PixelsPerCm(dpi);
    double kx = 0, ky = 0;
    // Gives the map length of one millimetre on paper, separately for each direction.
    crs.PaperMmToLength(1, &kx, 1);
    crs.PaperMmToLength(1, &ky, 0);
    const double lx = PixelsToMapLength(2.0 * (c + 1), 1), ly = PixelsToMapLength(2.0 * (c + 1), 0);
    // The map length of about 2 cm on the device, divided by that of one paper millimetre, is the
    // spacing in paper millimetres. A factor of zero gives a spacing of zero, which WriteSpacing
    // refuses, so no division by zero can occur.
    sx = kx != 0 ? NiceStep125Eps(lx / kx) : 0;
    sy = ky != 0 ? NiceStep125Eps(ly / ky) : 0;
  }
  if (!WriteSpacing(s, sx, sy, 0)) return;
  LineGridFrame frame;
  frame.toGrid = [&crs](const _FPOINT& in, _FPOINT& out) { return GridCoordToPaperMm(crs, in, out); };
  frame.fromGrid = [&crs](const _FPOINT& in, _FPOINT& out) { return crs.PaperMmToCoord(in, out); };
  frame.curved = crs.IsDegrees() != 0;
  frame.labelKind = 3;
  frame.paper = true;
  GridBox box;
  // Two opposite corners are enough for this box, each a full width and height from the centre.
  const _FPOINT ends[2] = {_FPOINT(viewArea.cx - viewArea.width, viewArea.cy - viewArea.height),
                           _FPOINT(viewArea.cx + viewArea.width, viewArea.cy + viewArea.height)};
  for (const _FPOINT& e : ends) {
    _FPOINT g;
    if (frame.toGrid(e, g)) box.Add(g);
  }
  if (!box.valid) return;
  box.Widen(sx, sy);
  // The drawing loops stop short of x2 and y2. One more step outwards on each side brings the
  // former last lines into the drawing.
  box.x1 -= sx, box.x2 += sx, box.y1 -= sy, box.y2 += sy;
  DrawLineGridBody(*this, s, style, frame, box, sx, sy, -1);
}
