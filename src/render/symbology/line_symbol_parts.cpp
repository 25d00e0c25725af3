// The part functions of arc symbols: strokes, crosses, circles, triangles,
// boxes, arcs and user phases laid at the walk position.
#include <cmath>

#include "foundation/qy_tidy_round.h"
#include "render/symbology/line_symbol_engine.h"
#include "render/symbology/line_symbol_geometry.h"

namespace {
// Turns single part records of an arc symbol into line, circle and polygon elements at the walk
// position. A part function checks its parameters, takes the direction of the line there, adds the
// part's own angle in degrees and places its shape with the scales of ScaledUnitLengths. The
// element constructors hand back a point array that the function must fill, or null, in which case
// nothing is drawn. Triangles and boxes run through a corner builder and AddShape, which point
// symbols use as well. LineLIN is the one function here that takes the position by changeable
// reference; the others leave the walk where it is.
constexpr double kDegToRad = M_PI / 180;
// A LIN part collects at most this many points of the walked line.
constexpr int kLinPointCapacity = 1000;

_FPOINT AtPosition(const LinePosition& pos) { return _FPOINT(pos.x, pos.y); }
}  // namespace

void LineSymbolEngine::LineLIN(const _SYMPART& part, LinePosition& pos, const SymLineElem& line, int partIndex,
                               int tag) {
  // Leaving here also leaves the position unmoved, so such a part takes up no length of the walk.
  if (part.p1 == 0 || part.p2 == 0) return;
  _FPOINT buffer[kLinPointCapacity];
  int collected = 0;
  // The points go through a buffer because the element has to be created with its final number of
  // points.
  AdvanceAlongLine(line, pos, ScaledLength(part.p2), buffer, kLinPointCapacity, &collected);
  if (collected < 1) return;
  _FPOINT* points = NewLineElementPoints(&part, part.p1, collected, 0, partIndex, tag);
  if (points == nullptr) return;
  for (int i = 0; i < collected; ++i) points[i] = buffer[i];
}

// Draws the strand in one stroke, shortened by stpLen at its start and edpLen at its end.
void LineSymbolEngine::LineLINWhole(const _SLINE& strand, const _SYMPART& part, const LinePosition&,
                                    const SymLineElem& line, int partIndex, int tag) {
  if (part.p1 == 0 || line.count < 2) return;
  const double s = ScaledLength(strand.stpLen), e = ScaledLength(strand.edpLen);
  // The cuts must leave something over: a line of length 10 with cuts of 4 and 6 draws nothing.
  if (!(LineElemLength(line) > s + e)) return;
  const _FPOINT* p = line.Points();
  _FPOINT q, r;
  // q and r are the ends of the shortened stroke, i1 and i2 the first and last vertex kept between
  // them. When i1 is greater than i2 the loop below adds no vertex and the stroke is the straight
  // piece from q to r.
  const int i1 = CutPointFromEnd(q, p, line.count, s, 1);
  const int i2 = CutPointFromEnd(r, p, line.count, e, 2);
  std::vector<_FPOINT> out{q};
  auto add = [&](const _FPOINT& v) {
    // A cut that falls exactly on a vertex would otherwise give the same point twice and a segment
    // without length.
    if (out.back().x != v.x || out.back().y != v.y) out.emplace_back(v.x, v.y);
  };
  for (int i = i1; i <= i2; ++i) add(p[i]);
  add(r);
  if (out.size() < 2) return;
  _FPOINT* points = NewLineElementPoints(&part, part.p1, static_cast<int>(out.size()), 0, partIndex, tag);
  if (points == nullptr) return;
  for (size_t i = 0; i < out.size(); ++i) points[i] = out[i];
}

void LineSymbolEngine::LineVLN(const _SYMPART& part, const LinePosition& pos, const SymLineElem& line,
                               int partIndex, int tag) {
  if (!(part.p2 > 0) || part.p1 == 0) return;
  double sx, sy;
  ScaledUnitLengths(1, &sx, &sy);
  // p3 is measured from the line, so 0 runs along it and 90 stands across it.
  const double d = DirectionAtPosition(line, pos) + part.p3 * kDegToRad;
  _FPOINT* points = NewLineElementPoints(&part, part.p1, 2, 0, partIndex, tag);
  if (points != nullptr) SegmentAlongAngle(points[0], points[1], pos, d, part.p2, part.p4, sx, sy);
}

int LineSymbolEngine::IsNearVertex(const SymLineElem& line, const LinePosition& pos) {
  for (int i = 0; i < line.count; ++i)
    if (std::fabs(line.points[i].x - pos.x) < 1 && std::fabs(line.points[i].y - pos.y) < 1) return 1;
  return 0;
}

// Draws a stroke from the position to one side. On a plain stretch it stands a quarter turn from
// the line; near a vertex it follows the bisector of the corner instead, and only there does a p3
// of 1 or more, or -1 or less, turn it to the opposite side.
void LineSymbolEngine::LineNLN(const _SYMPART& part, const LinePosition& pos, const SymLineElem& line,
                               int partIndex, int tag) {
  if (!(part.p2 > 0) || !(part.p1 > 0)) return;
  double sx, sy;
  ScaledUnitLengths(1, &sx, &sy);
  double d = DirectionAtPosition(line, pos) + M_PI / 2;
  for (int i = 0; i < line.count; ++i) {
    if (std::fabs(line.points[i].x - pos.x) < 1 && std::fabs(line.points[i].y - pos.y) < 1) {
      // The bisector is wanted at the vertex just found, whose index may differ from the segment
      // of the walk. The copy keeps the caller's position unchanged, and the first matching vertex
      // wins.
      LinePosition at = pos;
      at.segment = i;
      d = VertexBisector(line, at);
      if (static_cast<int>(part.p3) != 0) d += M_PI;
      break;
    }
  }
  _FPOINT* points = NewLineElementPoints(&part, part.p1, 2, 0, partIndex, tag);
  if (points == nullptr) return;
  points[0] = AtPosition(pos);
  points[1] = _FPOINT(pos.x + part.p2 * std::cos(d) * sx, pos.y + part.p2 * std::sin(d) * sy);
}

void LineSymbolEngine::LineCRS(const _SYMPART& part, const LinePosition& pos, const SymLineElem& line,
                               int partIndex, int tag) {
  const double hl = part.p1, vl = part.p2, w = part.p3;
  // A pen wider than the shorter arm is refused, since that arm would be broader than long.
  if (!(hl > 0) || !(vl > 0) || !(w > 0) || w > std::min(hl, vl)) return;
  double sx, sy;
  ScaledUnitLengths(1, &sx, &sy);
  const double d = DirectionAtPosition(line, pos) + part.p4 * kDegToRad;
  if (_FPOINT* a = NewLineElementPoints(&part, w, 2, 0, partIndex, tag))
    SegmentAlongAngle(a[0], a[1], pos, d, hl, hl / 2, sx, sy);
  // The second arm is tried even when the first got no element, so half a cross is possible.
  if (_FPOINT* b = NewLineElementPoints(&part, w, 2, 0, partIndex, tag))
    SegmentAlongAngle(b[0], b[1], pos, d + M_PI / 2, vl, vl / 2, sx, sy);
}

void LineSymbolEngine::LineCIR(const _SYMPART& part, const LinePosition& pos, const SymLineElem&, int partIndex,
                               int tag) {
  if (!(part.p1 > 0) || part.p2 == 0) return;
  if (_FPOINT* c = NewCircleElementPoints(&part, part.p2, part.p1, part.p1, 1, partIndex, tag)) c[0] = AtPosition(pos);
}

// Corners of an isosceles triangle with every side moved outward by c, or inward when c is
// negative. With hl 6, vl 4 and c 0.5 the base angle e is about 53.13 degrees, so the half base
// grows from 3 to 4 and the height from 4 to about 5.33, which keeps the proportions.
void LineSymbolEngine::TriangleCorners(double hl, double vl, double c, double mode, _FPOINT* p) {
  const double e = std::atan2(vl, hl / 2);
  const double w = hl / 2 + c * std::cos(e / 2) / std::sin(e / 2);
  const double h = vl + c + c / std::sin(M_PI / 2 - e);
  double y0, apex;
  if (mode == 0) {
    // Modes 0 and 1 put the centroid of the bare triangle on the origin, pointing up and down;
    // mode 2 and the rest put its base there instead. In the example mode 0 runs from about -1.83
    // to 3.5.
    y0 = -vl / 3 - c;
    apex = y0 + h;
  } else if (mode == 1) {
    y0 = vl / 3 + c;
    apex = y0 - h;
  } else if (mode == 2) {
    y0 = -c;
    apex = y0 + h;
  } else {
    y0 = c;
    apex = y0 - h;
  }
  p[0] = _FPOINT(-w, y0);
  p[1] = _FPOINT(w, y0);
  p[2] = _FPOINT(0, apex);
  // The first corner is repeated to close the outline, so p needs room for four points.
  p[3] = p[0];
}

// Corners of a box widened by c on all sides; p needs room for five points as the first is
// repeated. Mode 1 stands the box on the origin, mode 2 hangs it below, and other values centre
// it. With hl 4, vl 2 and c 0.5 the width is 5, and the height runs from -1.5 to 1.5 centred or
// from -0.5 to 2.5 in mode 1.
void LineSymbolEngine::BoxCorners(double hl, double vl, double c, double mode, _FPOINT* p) {
  const double xh = hl / 2 + c;
  double ya, yb;
  if (mode == 1) {
    ya = -c;
    yb = vl + c;
  } else if (mode == 2) {
    ya = c;
    yb = -(vl + c);
  } else {
    ya = -(vl / 2 + c);
    yb = vl / 2 + c;
  }
  p[0] = _FPOINT(-xh, ya);
  p[1] = _FPOINT(xh, ya);
  p[2] = _FPOINT(xh, yb);
  p[3] = _FPOINT(-xh, yb);
  p[4] = p[0];
}

// Places a closed outline as one polygon; inner is read only for a ring, so it may stay unset
// otherwise.
void LineSymbolEngine::AddShape(const _SYMPART& part, const _FPOINT* outer, const _FPOINT* inner, int n, bool ring,
                                const LinePosition& pos, double angle, int partIndex, int tag) {
  double sx, sy;
  ScaledUnitLengths(1, &sx, &sy);
  const _FPOINT origin = AtPosition(pos);
  std::vector<_FPOINT> local;
  if (ring) {
    // A ring becomes a single path of 2n + 1 points: from inner[0] out to the outer outline, once
    // round it, and back along the inner one in reverse. The joining edge is passed once each way
    // and encloses no area, and the opposite turns leave the middle open. A box with n 5 gives 11
    // points.
    local.push_back(inner[0]);
    for (int i = 0; i < n; ++i) local.push_back(outer[i]);
    for (int i = n - 1; i >= 0; --i) local.push_back(inner[i]);
  } else {
    local.assign(outer, outer + n);
  }
  _FPOINT* points = NewPolygonElementPoints(&part, static_cast<int>(local.size()), partIndex, tag);
  if (points == nullptr) return;
  for (size_t i = 0; i < local.size(); ++i) RotateScaleTranslate(points[i], local[i], origin, angle, sx, sy);
}

void LineSymbolEngine::LineTRI(const _SLINE& strand, const _SYMPART& part, const LinePosition& pos,
                               const SymLineElem& line, int partIndex, int tag) {
  const double hl = part.p1, w = part.p3, mode = part.p5;
  double vl = part.p2;
  if (!(hl > 0) || vl == 0 || w == 0 || line.count < 1) return;
  double angle = DirectionAtPosition(line, pos) + part.p4 * kDegToRad;
  _FPOINT outer[4], inner[4];
  // A height of exactly -1 stretches the triangle over the straight distance between the two ends
  // of the line.
  if (vl == -1) {
    const _FPOINT& first = line.points[0];
    const _FPOINT& last = line.points[static_cast<size_t>(line.count - 1)];
    const double unit = ScaledLength(1);
    if (unit == 0) return;
    // The distance is brought back to symbol units, because the strand's cuts are in those units
    // and AddShape scales the result again. Ends 1000 apart with a unit of 100 and cuts of 1 and 2
    // give a height of 7.
    vl = DistancePoints(first, last) / unit - (strand.stpLen + strand.edpLen);
    angle = DirectionBetweenXY(last.x, last.y, first.x, first.y) + part.p4 * kDegToRad;
    const bool ring = w > 0 && hl > w && vl > w;
    TriangleCorners(hl, vl, 0, mode, outer);
    // Here the border lies wholly inside the outline, so the triangle keeps the measured height;
    // the fixed-size case below centres it on the outline.
    if (ring) TriangleCorners(hl, vl, -w, mode, inner);
    AddShape(part, outer, inner, 4, ring, pos, angle, partIndex, tag);
    return;
  }
  const bool ring = w > 0 && hl > w && vl > w;
  // A positive w pushes the outline out by half of it, ring or not, while a negative one fills the
  // bare triangle.
  TriangleCorners(hl, vl, ring ? w / 2 : (w > 0 ? w / 2 : 0), mode, outer);
  if (ring) TriangleCorners(hl, vl, -w / 2, mode, inner);
  AddShape(part, outer, inner, 4, ring, pos, angle, partIndex, tag);
}

void LineSymbolEngine::LineBOX(const _SYMPART& part, const LinePosition& pos, const SymLineElem& line,
                               int partIndex, int tag) {
  const double hl = part.p1, vl = part.p2, w = part.p3, mode = part.p5;
  if (!(hl > 0) || !(vl > 0) || w == 0) return;
  const double angle = DirectionAtPosition(line, pos) + part.p4 * kDegToRad;
  _FPOINT outer[5], inner[5];
  // A border as thick as the box leaves no hole. With hl 4, vl 0.5 and w 1 the result is a filled
  // box of 5 by 1.5.
  const bool ring = w > 0 && hl > w && vl > w;
  BoxCorners(hl, vl, w > 0 ? w / 2 : 0, mode, outer);
  if (ring) BoxCorners(hl, vl, -w / 2, mode, inner);
  AddShape(part, outer, inner, 5, ring, pos, angle, partIndex, tag);
}

void LineSymbolEngine::LineARC(const _SYMPART& part, const LinePosition& pos, const SymLineElem& line,
                               int partIndex, int tag) {
  if (!(part.p1 > 0)) return;
  std::vector<_FPOINT> arc;
  // The radius is already converted to map units here, unlike the corners of triangles and boxes,
  // which are scaled when they are placed.
  CircleArcPoints(_FPOINT(0, 0), MmToMap(part.p1), 0, part.p3 * kDegToRad, part.p4 * kDegToRad, arc);
  AddArcElement(part, arc, AtPosition(pos), DirectionAtPosition(line, pos), partIndex, tag);
}

// Lays a stored drawing of the list at the position. Point symbols come here too, without a line,
// and then the drawing is not turned.
void LineSymbolEngine::PartUSR(const _SYMPART& part, const LinePosition& pos, const SymLineElem* line,
                               int partIndex, int tag) {
  if (symList == nullptr) return;
  const _USRPHASE* phase =
      FindUserPhaseIn(static_cast<int>(symList->phases.size()), symList->phases.data(), QyRoundToLong(part.p1));
  if (phase == nullptr) return;
  const double angle = line != nullptr ? DirectionAtPosition(*line, pos) : 0;
  const int cap = static_cast<int>(part.p2);
  const uint32_t style = cap != 0 ? (static_cast<uint32_t>(cap) | kSymPenGeometric) : kSymPenGeometric;
  double sx, sy;
  ScaledUnitLengths(1, &sx, &sy);
  const _FPOINT origin = AtPosition(pos);
  for (const _USRLINE& l : phase->lines) {
    // The stored count may disagree with the array, for instance when it is negative, so the
    // smaller of the two is used.
    const int n = std::min(l.n, static_cast<int32_t>(l.points.size()));
    if (!(l.w > 0) || n < 2) continue;
    _FPOINT* points = NewLineElementPoints(&part, l.w, n, style, partIndex, tag);
    // Running out of elements ends the whole phase; what was laid before remains.
    if (points == nullptr) return;
    for (int i = 0; i < n; ++i)
      RotateScaleTranslate(points[i], _FPOINT(l.points[i].x, l.points[i].y), origin, angle, sx, sy);
  }
  for (const _USRCIRCLE& c : phase->circles) {
    const int n = std::min(c.n, static_cast<int32_t>(c.points.size()));
    if (!(c.w > 0) || n < 1) continue;
    _FPOINT* points = NewCircleElementPoints(&part, c.w, c.l, c.l, n, partIndex, tag);
    if (points == nullptr) return;
    for (int i = 0; i < n; ++i)
      RotateScaleTranslate(points[i], _FPOINT(c.points[i].x, c.points[i].y), origin, angle, sx, sy);
  }
}
