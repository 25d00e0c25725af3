// Picking drawing elements: insides, vertices and edges against the pick
// rectangle (or the tolerance ellipse), the nearest hit kept.
#include <cmath>

#include "geometry/qy_plane_geom.h"
#include "geometry/qy_point_in_polygon.h"
#include "geometry/qy_segment_relations.h"
#include "shapes/orv_eshape.h"

namespace {

bool Inside(const _FPOINT& p, const QyDRect& r) { return QyOutcodePoint(p, r) == 0; }

double Distance(const _FPOINT& a, const _FPOINT& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The nearest of the points as a vertex hit (the last of equal distances).
int HitVertices(EShapeHitTest& c, const _FPOINT* points, int count) {
  int best = -1;
  for (int i = 0; i < count; ++i) {
    const double d = Distance(points[i], c.testPoint);
    // Both tests let an equal distance through, which is why a later point replaces an earlier
    // one. The bestDistance in the context carries over between calls, so a point also has to be
    // no farther than what earlier steps found.
    if (!Inside(points[i], c.pickRect) || d > c.bestDistance) continue;
    if (c.ellipseMode && d > c.vertexTolerance) continue;
    c.bestDistance = d;
    best = i;
  }
  if (best < 0) return 0;
  c.AddHit(best, EShapeHit::kVertex, c.bestDistance, points[best]);
  return 1;
}

}  // namespace

// Inside hits stay out of the ranking. A vertex or edge hit is dropped when a strictly nearer one
// is held; otherwise it removes the farther ones, and equal ones stay side by side. With two hits
// held at 3, a new 4 is dropped, a new 3 makes three, and a new 2 replaces both.
void EShapeHitTest::AddHit(int32_t index, int32_t kind, double distance, const _FPOINT& point) {
  if (kind != EShapeHit::kInside) {
    for (const EShapeHit& h : hits)
      if (h.kind != EShapeHit::kInside && h.distance < distance) return;
    // Walks backwards so that an erase does not shift the indexes still to be visited.
    for (size_t i = hits.size(); i-- > 0;)
      if (hits[i].kind != EShapeHit::kInside && hits[i].distance > distance) hits.erase(hits.begin() + i);
  }
  hits.push_back({elementIndex, index, kind, distance, point});
}

int OrvEShapeCurveElm::HitInside(EShapeHitTest& c) {
  std::vector<_FPOINT> area;
  // A vertex is not inside; the vertex and edge steps pick the boundary.
  if (!GetArea(&area) || !PointInPolygon(c.testPoint, area.data(), static_cast<int>(area.size()))) return 0;
  c.AddHit(0, EShapeHit::kInside, 0, _FPOINT());
  return EShapeHit::kInside;
}

int OrvEShapeCurveElm::HitEdges(EShapeHitTest& c) {
  std::vector<_FPOINT> line;
  GetOutline(&line);
  int best = -1;
  _FPOINT bestPoint;
  for (size_t i = 1; i < line.size(); ++i) {
    const _FPOINT& p = line[i - 1];
    const _FPOINT& q = line[i];
    if (QySegmentOutside(p, q, c.pickRect)) continue;
    _FPOINT nearest;
    const _FPOINT offset = QyNearestPointOnSegment(p, q, c.pickRect, &nearest);
    if (c.ellipseMode) {
      // The ellipse only decides acceptance: with both squared radii 25, an offset of (3, 4) gives
      // exactly 1 and passes. Ranking below uses the plain length of the offset, here 5, in both
      // modes.
      if (std::sqrt(offset.x * offset.x / c.ellipseRx2 + offset.y * offset.y / c.ellipseRy2) > 1) continue;
    } else if (!Inside(nearest, c.pickRect)) {
      continue;
    }
    const double d = std::hypot(offset.x, offset.y);
    if (d > c.bestDistance) continue;
    c.bestDistance = d;
    // An edge is numbered by its start point in the outline, so the edge from point 2 to point 3
    // is reported as 2.
    best = static_cast<int>(i - 1);
    bestPoint = nearest;
  }
  if (best < 0) return 0;
  c.AddHit(best, EShapeHit::kEdge, c.bestDistance, bestPoint);
  return EShapeHit::kEdge;
}

// The first step that hits ends the test, so the order is the priority: inside before or after
// vertices as InsideFirst() says, edges last. EnsureCache() has to succeed before Bounds is read.
int OrvEShapeCurveElm::HitTest(EShapeHitTest& c) {
  if (!EnsureCache() || QyRectOutside(c.pickRect, Bounds)) return 0;
  // A circle by centre and rim offers its centre only as a vertex.
  const int vertices = Type == kCirCR ? 1 : static_cast<int>(Points.size());
  if (InsideFirst() && c.WantsArea())
    if (const int hit = HitInside(c)) return hit;
  if (c.WantsVertex())
    if (HitVertices(c, Points.data(), vertices)) return EShapeHit::kVertex;
  if (!InsideFirst() && c.WantsArea())
    if (const int hit = HitInside(c)) return hit;
  if (c.WantsEdge()) return HitEdges(c);
  return 0;
}

int OrvEShapeCirCR::HitInside(EShapeHitTest& c) {
  // The rim counts as inside: with Radius 5, a test point at distance 5 passes.
  if (Distance(c.testPoint, Centre) > Radius) return 0;
  c.AddHit(0, EShapeHit::kInside, 0, _FPOINT());
  return EShapeHit::kInside;
}

int OrvEShapeCirCR::HitEdges(EShapeHitTest& c) {
  // The distance to the rim is the same from either side: with Radius 10, test points 8 and 12
  // from the centre both give 2.
  const double off = std::fabs(Radius - Distance(c.testPoint, Centre));
  if (off > c.vertexTolerance || off > c.bestDistance) return 0;
  c.bestDistance = off;
  c.AddHit(0, EShapeHit::kEdge, off, _FPOINT());
  return EShapeHit::kEdge;
}

int OrvEShapeArcP3::HitEdges(EShapeHitTest& c) {
  const double off = std::fabs(Radius - Distance(c.testPoint, Centre));
  // A cheap rejection against the full circle. A point near the circle but away from the arc can
  // pass, so the outline walk decides and is also what updates bestDistance.
  if (off > c.vertexTolerance || off > c.bestDistance) return 0;
  return OrvEShapeCurveElm::HitEdges(c);
}

namespace {

// An inside pick of a device box: the device test point inside the box's
// ring; an inside hit with no point.
int HitBox(EShapeHitTest& c, bool haveBox, const _FPOINT corners[5]) {
  // haveBox is tested first, so the corners are not read when no box was filled in.
  if (!haveBox || !PointInPolygon(c.deviceTestPoint, corners, 5)) return 0;
  c.AddHit(0, EShapeHit::kInside, 0, _FPOINT());
  return EShapeHit::kInside;
}

}  // namespace

int OrvEShapeText::HitTest(EShapeHitTest& c) {
  _FPOINT box[5];
  if (c.WantsArea() && HitBox(c, GetTextBox(c, box) != 0, box)) return EShapeHit::kInside;
  return c.WantsVertex() && HitVertices(c, &Position, 1) ? EShapeHit::kVertex : 0;
}

int OrvEShapePoint::HitTest(EShapeHitTest& c) {
  _FPOINT box[5];
  if (c.WantsArea() && HitBox(c, GetSymbolBox(c, box) != 0, box)) return EShapeHit::kInside;
  return c.WantsVertex() && HitVertices(c, &Position, 1) ? EShapeHit::kVertex : 0;
}
