// The part functions of point and polygon symbols: strokes, circles,
// triangles, boxes, arcs, spokes and ellipses around the base point plus the
// current offset.
#include <cmath>

#include "render/symbology/line_symbol_engine.h"
#include "render/symbology/line_symbol_geometry.h"

namespace {
// Builds the elements of point-symbol parts around the base point moved by the current offset. The
// functions refuse unusable sizes, find their origin with OriginOf, build the shape in symbol
// units and scale it per axis while placing it; angles are in degrees and are counted from
// baseAngle. Triangles and boxes reuse the corner builders and AddShape of the arc symbols. Arcs
// differ: they are computed in map units at once and carry the offset in their centre.
constexpr double kDegToRad = M_PI / 180;
// The spokes of a CLN part: a step of 0 or below draws the first spoke only.
constexpr int kMaxSpokes = 3600;
}  // namespace

// One unit is converted for each axis and then multiplied, so signs are kept and the two axes may
// have different scales.
void LineSymbolEngine::ConvertOffset(double x, double y, double* ox, double* oy) const {
  double sx, sy;
  ConvertLengthXY(1, &sx, &sy);
  *ox = x * sx;
  *oy = y * sy;
}

namespace {
_FPOINT OriginOf(const LineSymbolEngine& e, const _FPOINT& base, const _FPOINT& offset) {
  double ox, oy;
  e.ConvertOffset(offset.x, offset.y, &ox, &oy);
  return _FPOINT(base.x + ox, base.y + oy);
}

// AddShape expects a walk position but reads only its coordinates, so the other fields keep their
// defaults.
LinePosition PositionOf(const LineSymbolEngine& e, const _FPOINT& base, const _FPOINT& offset) {
  const _FPOINT origin = OriginOf(e, base, offset);
  LinePosition pos;
  pos.x = origin.x, pos.y = origin.y;
  return pos;
}
}  // namespace

void LineSymbolEngine::PointLIN(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex,
                                int tag) {
  if (part.p2 == 0 || part.p1 == 0) return;
  const _FPOINT origin = OriginOf(*this, base, offset);
  const double a = part.p3 * kDegToRad + baseAngle;
  double dx, dy;
  // The direction is applied before the scaling, so with unequal axis scales the stroke on the map
  // leans away from the nominal angle. A negative p2 draws it the opposite way.
  ConvertOffset(part.p2 * std::cos(a), part.p2 * std::sin(a), &dx, &dy);
  _FPOINT* points = NewLineElementPoints(&part, part.p1, 2, 0, partIndex, tag);
  if (points == nullptr) return;
  points[0] = origin;
  points[1] = _FPOINT(origin.x + dx, origin.y + dy);
}

void LineSymbolEngine::PointCIR(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex,
                                int tag) {
  if (!(part.p1 > 0) || part.p2 == 0) return;
  if (_FPOINT* c = NewCircleElementPoints(&part, part.p2, part.p1, part.p1, 1, partIndex, tag))
    c[0] = OriginOf(*this, base, offset);
}

void LineSymbolEngine::PointTRI(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex,
                                int tag) {
  const double hl = part.p1, vl = part.p2, w = part.p3;
  if (!(hl > 0) || !(vl > 0) || w == 0) return;
  const bool ring = w > 0 && hl > w && vl > w;
  _FPOINT outer[4], inner[4];
  // Without a ring the bare size is filled, with no half pen added as LineTRI does: hl 4, vl 4 and
  // w 5 give a triangle of 4 by 4.
  TriangleCorners(hl, vl, ring ? w / 2 : 0, 0, outer);
  if (ring) TriangleCorners(hl, vl, -w / 2, 0, inner);
  AddShape(part, outer, inner, 4, ring, PositionOf(*this, base, offset), part.p4 * kDegToRad + baseAngle, partIndex,
           tag);
}

void LineSymbolEngine::PointBOX(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex,
                                int tag) {
  const double hl = part.p1, vl = part.p2, w = part.p3;
  if (!(hl > 0) || !(vl > 0) || w == 0) return;
  const bool ring = w > 0 && hl > w && vl > w;
  _FPOINT outer[5], inner[5];
  // With hl 4, vl 2 and w 1 the outer box is 5 by 3 and the hole 3 by 1.
  BoxCorners(hl, vl, ring ? w / 2 : 0, 0, outer);
  if (ring) BoxCorners(hl, vl, -w / 2, 0, inner);
  AddShape(part, outer, inner, 5, ring, PositionOf(*this, base, offset), part.p4 * kDegToRad + baseAngle, partIndex,
           tag);
}

void LineSymbolEngine::PointARC(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex,
                                int tag) {
  if (!(part.p1 > 0)) return;
  const _FPOINT centre(MmToMap(offset.x), MmToMap(offset.y));
  const double radius = MmToMap(part.p1), a0 = part.p3 * kDegToRad, a1 = part.p4 * kDegToRad;
  std::vector<_FPOINT> arc;
  // A start above the end means an arc running through zero: 300 to 60 is made of 300 to 360 and 0
  // to 60. Both pieces go into the same vector so that they form one element.
  if (a0 > a1) {
    CircleArcPoints(centre, radius, 0, a0, 2 * M_PI, arc);
    CircleArcPoints(centre, radius, 0, 0, a1, arc);
  } else {
    CircleArcPoints(centre, radius, 0, a0, a1, arc);
  }
  AddArcElement(part, arc, base, baseAngle, partIndex, tag);
}

void LineSymbolEngine::AddSpoke(const _SYMPART& part, const _FPOINT& a, const _FPOINT& b, const _FPOINT& origin,
                                double angle, int partIndex, int tag) {
  double sx, sy;
  ConvertLengthXY(1, &sx, &sy);
  // CLN keeps its pen width in p2, while TLN and BLN keep it in p3, because their p2 is a height.
  // A further kind of part calling this must fit one of the two.
  _FPOINT* points = NewLineElementPoints(&part, part.func == kPntCln ? part.p2 : part.p3, 2,
                                         kSymPenGeometric, partIndex, tag);
  if (points == nullptr) return;
  RotateScaleTranslate(points[0], a, origin, angle, sx, sy);
  RotateScaleTranslate(points[1], b, origin, angle, sx, sy);
}

void LineSymbolEngine::PointCLN(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex,
                                int tag) {
  const double rl = part.p1, l = part.p3;
  if (!(l > 0) || part.p2 == 0) return;
  const _FPOINT origin = OriginOf(*this, base, offset);
  const double step = part.p4 * kDegToRad;
  int spokes = 0;
  // A step of 30 degrees gives 12 spokes. The cap bounds the loop for tiny steps: at 0.05 degrees
  // it stops after 3600 spokes, half way round.
  for (double a = 0; a < 2 * M_PI && spokes < kMaxSpokes; a += step) {
    // Each spoke runs from radius rl to rl + l, so rl leaves a gap in the middle. p5 turns the
    // whole star.
    AddSpoke(part, _FPOINT(rl, 0), _FPOINT(rl + l, 0), origin, part.p5 * kDegToRad + a + baseAngle, partIndex, tag);
    ++spokes;
    if (!(step > 0)) break;
  }
}

void LineSymbolEngine::PointTLN(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex,
                                int tag) {
  const double hl = part.p1, vl = part.p2, l = part.p4;
  if (!(hl > 0) || !(vl > 0) || !(l > 0) || part.p3 == 0) return;
  const _FPOINT origin = OriginOf(*this, base, offset);
  // The centroid lies on the origin: with vl 3 the base is at -1 and the apex at 2.
  const _FPOINT corners[3] = {_FPOINT(-hl / 2, -vl / 3), _FPOINT(hl / 2, -vl / 3), _FPOINT(0, 2 * vl / 3)};
  for (const _FPOINT& c : corners) {
    const double e = std::atan2(c.y, c.x);
    AddSpoke(part, c, _FPOINT(c.x + l * std::cos(e), c.y + l * std::sin(e)), origin,
             part.p5 * kDegToRad + baseAngle, partIndex, tag);
  }
}

void LineSymbolEngine::PointBLN(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex,
                                int tag) {
  const double hl = part.p1, vl = part.p2, l = part.p4;
  if (!(hl > 0) || !(vl > 0) || !(l > 0) || part.p3 == 0) return;
  const _FPOINT origin = OriginOf(*this, base, offset);
  const _FPOINT corners[4] = {_FPOINT(hl / 2, vl / 2), _FPOINT(-hl / 2, vl / 2), _FPOINT(hl / 2, -vl / 2),
                              _FPOINT(-hl / 2, -vl / 2)};
  for (const _FPOINT& c : corners) {
    // The spoke continues the line from the centre through the corner. With hl 6 and vl 8 the
    // corner (3, 4) and an l of 5 give an end at (6, 8).
    const double e = std::atan2(c.y, c.x);
    AddSpoke(part, c, _FPOINT(c.x + l * std::cos(e), c.y + l * std::sin(e)), origin,
             part.p5 * kDegToRad + baseAngle, partIndex, tag);
  }
}

void LineSymbolEngine::PointELP(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex,
                                int tag) {
  const double vl = part.p1, l = part.p2, w = part.p3, ang = part.p6 * kDegToRad;
  double sang = part.p4, eang = part.p5;
  if (!(vl > 0) || !(l > 0) || w == 0) return;
  // An end of 0 with a start of 0 or more stands for 360, so 0 to 0 is the full ellipse and 90 to
  // 0 three quarters of it. A negative start with an end of 0 stays as it is.
  if (eang == 0 && eang <= sang) eang = 360;
  // Half the length l along the direction p6; the other half axis follows from the ratio vl / l.
  // With l 4 and vl 2 they are 2 and 1.
  const _FPOINT axis(l / 2 * std::cos(ang), l / 2 * std::sin(ang));
  std::vector<_FPOINT> local;
  // An arc through zero is built in two pieces, as in PointARC, but still becomes one element.
  if (sang > eang) {
    EllipseArcPoints(_FPOINT(0, 0), axis, vl / l, 0, sang * kDegToRad, 2 * M_PI, local);
    EllipseArcPoints(_FPOINT(0, 0), axis, vl / l, 0, 0, eang * kDegToRad, local);
  } else {
    EllipseArcPoints(_FPOINT(0, 0), axis, vl / l, 0, sang * kDegToRad, eang * kDegToRad, local);
  }
  if (local.empty()) return;
  double sx, sy;
  // Converting (1, 1) yields the bare scales of the two axes.
  ConvertOffset(1, 1, &sx, &sy);
  const _FPOINT origin = OriginOf(*this, base, offset);
  // A w of exactly -1 fills the shape and other values draw it as a stroke. Both constructors give
  // an array of the same length, so one loop fills either.
  _FPOINT* points = w == -1 ? NewPolygonElementPoints(&part, static_cast<int>(local.size()), partIndex, tag)
                            : NewLineElementPoints(&part, w, static_cast<int>(local.size()), 0, partIndex, tag);
  if (points == nullptr) return;
  for (size_t i = 0; i < local.size(); ++i) RotateScaleTranslate(points[i], local[i], origin, baseAngle, sx, sy);
}

void LineSymbolEngine::PointSWV(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex,
                                int tag, int sinDev) {
  if (!(part.p3 > 0) || !(part.p4 > 0)) return;
  std::vector<_FPOINT> local;
  // The wave is built in symbol units first, and nothing is created when the builder answers no
  // points. sinDev comes from the library and is merely passed on.
  if (BuildSineWavePoints(part, sinDev, local) < 1) return;
  AddPlacedWave(part, local, OriginOf(*this, base, offset), part.p6 * kDegToRad + baseAngle, partIndex, tag);
}

void LineSymbolEngine::PointVWV(const _SYMPART& part, const _FPOINT& base, const _FPOINT& offset, int partIndex,
                                int tag) {
  if (!(part.p3 > 0) || !(part.p4 > 0)) return;
  std::vector<_FPOINT> local;
  // Same path as the sine wave, but a zigzag needs no sinDev.
  if (BuildZigzagPoints(part, local) < 1) return;
  AddPlacedWave(part, local, OriginOf(*this, base, offset), part.p6 * kDegToRad + baseAngle, partIndex, tag);
}
