// Derived geometry of the drawing elements: the caches (centres, radii,
// bounding rectangles), the curves that circles, arcs, fans, ellipses,
// elliptic arcs and splines stand for, and the bounds of every kind.
#include <algorithm>
#include <cmath>

#include "geometry/qy_circle_arcs.h"
#include "geometry/qy_curve_fit.h"
#include "geometry/qy_plane_geom.h"
#include "shapes/orv_eshape.h"

namespace {

// Computes bounds and outlines of drawing elements; the curve kinds keep their bounds in a cache
// filled on demand. GetBounds goes through EnsureCache, which checks the point count, runs the
// kind's ComputeCache and sets the valid bit only on success. Circle and fan outlines also need
// that cache and answer 0 until it is valid, while the other outlines work from the points.
// Nothing here notices a change to Points, so RecomputeCache has to follow one.
constexpr uint32_t kCacheValid = 1;
constexpr int kBoundsArcSegments = 32;
constexpr int kCurveSegments = 64;

bool ExtentOf(const std::vector<_FPOINT>& points, QyDRect* rect) {
  if (points.empty()) return false;
  // Starting from the first point keeps the origin out of the result: (5,5) and (7,3) give x 5 to
  // 7 and y 3 to 5.
  QyDRect r(points[0].x, points[0].y, points[0].x, points[0].y);
  for (const _FPOINT& p : points) {
    r.x1 = std::min(r.x1, p.x), r.y1 = std::min(r.y1, p.y);
    r.x2 = std::max(r.x2, p.x), r.y2 = std::max(r.y2, p.y);
  }
  *rect = r;
  return true;
}

// The comparison is exact, so a ring whose ends differ by a rounding error counts as open.
bool SameXY(const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; }

int CopyPoints(const std::vector<_FPOINT>& points, std::vector<_FPOINT>* out) {
  *out = points;
  return static_cast<int>(out->size());
}

// A polyline or polygon encloses an area only when its first and last
// points meet.
int ClosedRing(const std::vector<_FPOINT>& points, std::vector<_FPOINT>* out) {
  out->clear();
  // (0,0), (4,0), (4,3), (0,0) is copied and answers 4; without the last point out stays empty and
  // the answer is 0.
  if (points.size() >= 3 && SameXY(points.front(), points.back())) *out = points;
  return static_cast<int>(out->size());
}

}  // namespace

int OrvEShapeElm::GetBounds(QyDRect*) { return 0; }

int OrvEShapeCurveElm::EnsureCache() {
  if (CacheFlags & kCacheValid) return 1;
  // The count is tested first because the ComputeCache overrides index Points without checking. A
  // failure leaves the bit clear, so the next call tries again.
  if (static_cast<int>(Points.size()) < m_minPoints || !ComputeCache()) return 0;
  CacheFlags |= kCacheValid;
  return 1;
}

int OrvEShapeCurveElm::RecomputeCache() {
  CacheFlags &= ~kCacheValid;
  return EnsureCache();
}

int OrvEShapeCurveElm::GetBounds(QyDRect* rect) {
  if (Type == 0) return 0;
  // Without a rectangle the answer is 2 before the cache is tried, so it does not promise that
  // bounds can be computed.
  if (!rect) return 2;
  if (!EnsureCache()) return 0;
  *rect = Bounds;
  return 2;
}

int OrvEShapeElmLine::ComputeCache() { return ExtentOf(Points, &Bounds) ? 1 : 0; }
int OrvEShapeElmLine::GetOutline(std::vector<_FPOINT>* out) const { return CopyPoints(Points, out); }
int OrvEShapeElmLine::GetArea(std::vector<_FPOINT>* out) const { return ClosedRing(Points, out); }
int OrvEShapeElmArea::ComputeCache() { return ExtentOf(Points, &Bounds) ? 1 : 0; }
int OrvEShapeElmArea::GetOutline(std::vector<_FPOINT>* out) const { return CopyPoints(Points, out); }
int OrvEShapeElmArea::GetArea(std::vector<_FPOINT>* out) const { return ClosedRing(Points, out); }

int OrvEShapeSpline::GetCurve(std::vector<_FPOINT>* out) const {
  out->clear();
  const int n = static_cast<int>(Points.size());
  if (n < 4 || Type == 0) return 0;
  if (Options == 1) {
    // The last argument is 0.5 up to 65 points and shrinks beyond that: 101 points give 32 / 100 =
    // 0.32.
    QySplineResample(Points, *out, std::min(32.0 / (n - 1), 0.5));
  } else {
    QySmoothPolyline(Points, *out, 0.0, 32, 0);
  }
  return out->size() >= 2 ? 1 : 0;
}
int OrvEShapeSpline::ComputeCache() {
  std::vector<_FPOINT> curve;
  // The extent is taken over the generated curve, since a smoothed curve need not stay within the
  // box of its defining points.
  return GetCurve(&curve) && ExtentOf(curve, &Bounds) ? 1 : 0;
}
int OrvEShapeSpline::GetArea(std::vector<_FPOINT>* out) const {
  out->clear();
  if (IsClosed()) GetCurve(out);
  return static_cast<int>(out->size());
}

int OrvEShapeCirCR::ComputeCache() {
  Centre = Points[0];
  // Centre (1,1) and rim point (4,5) give radius 5 and bounds from (-4,-4) to (6,6). Coinciding
  // points give radius 0 and still succeed.
  Radius = std::hypot(Points[1].x - Points[0].x, Points[1].y - Points[0].y);
  Bounds = QyDRect(Centre.x - Radius, Centre.y - Radius, Centre.x + Radius, Centre.y + Radius);
  return 1;
}
int OrvEShapeCirCR::GetOutline(std::vector<_FPOINT>* out) const {
  out->clear();
  // A const method cannot fill the cache, so EnsureCache must have succeeded before this call.
  if (!(CacheFlags & kCacheValid)) return 0;
  QyArray<_FPOINT, const _FPOINT&> ring;
  QyCircleByCentre(Centre, Radius, 0, kCurveSegments, ring);
  for (int i = 0; i < ring.GetSize(); ++i) out->push_back(ring[i]);
  return static_cast<int>(out->size());
}

// Fills the same Centre and Radius as the base class, which lets the inherited GetOutline serve
// this kind unchanged.
int OrvEShapeCirP3::ComputeCache() {
  if (!QyCircleThrough3Points(Points[0], Points[1], Points[2], &Centre, &Radius)) return 0;
  Bounds = QyDRect(Centre.x - Radius, Centre.y - Radius, Centre.x + Radius, Centre.y + Radius);
  return 1;
}

int OrvEShapeArcP3::ComputeCache() {
  if (!QyCircleThrough3Points(Points[0], Points[1], Points[2], &Centre, &Radius)) return 0;
  std::vector<_FPOINT> arc;
  int orientation = kQyArcFollowPoints;
  QyArcThrough3Points(Points[0], Points[1], Points[2], kBoundsArcSegments, arc, orientation);
  // Only the sampled arc counts, not the full circle, so a short arc gets a small box.
  return ExtentOf(arc, &Bounds) ? 1 : 0;
}
// Needs at least three points but no valid cache.
int OrvEShapeArcP3::GetOutline(std::vector<_FPOINT>* out) const {
  int orientation = kQyArcFollowPoints;
  QyArcThrough3Points(Points[0], Points[1], Points[2], kCurveSegments, *out, orientation);
  return static_cast<int>(out->size());
}

int OrvEShapeFan::ComputeCache() {
  // The base call must come first, as it sets both Centre and the arc's box. The box then grows to
  // the centre: an arc (3,4), (0,5), (-3,4) around (0,0) spans y 4 to 5, the fan y 0 to 5.
  if (!OrvEShapeArcP3::ComputeCache()) return 0;
  Bounds.x1 = std::min(Bounds.x1, Centre.x), Bounds.y1 = std::min(Bounds.y1, Centre.y);
  Bounds.x2 = std::max(Bounds.x2, Centre.x), Bounds.y2 = std::max(Bounds.y2, Centre.y);
  return 1;
}
int OrvEShapeFan::GetOutline(std::vector<_FPOINT>* out) const {
  std::vector<_FPOINT> arc;
  OrvEShapeArcP3::GetOutline(&arc);
  out->clear();
  if (!(CacheFlags & kCacheValid)) return 0;
  // The centre at both ends closes the ring and adds the two straight sides as edges.
  out->push_back(Centre);
  out->insert(out->end(), arc.begin(), arc.end());
  out->push_back(Centre);
  return static_cast<int>(out->size());
}

// The box corners around the centre along the axes, and the bounds of the
// whole ellipse: half-widths sqrt(a²ux² + b²uy²) and sqrt(a²uy² + b²ux²).
int OrvEShapeEllipse::ComputeCache() {
  const _FPOINT& c = Points[0];
  const double a = std::hypot(Points[1].x - c.x, Points[1].y - c.y);
  // Only the distance of point 2 from the centre matters, not its direction.
  const double b = std::hypot(Points[2].x - c.x, Points[2].y - c.y);
  // a divides the axis vector below, so a first axis of zero length must fail here; b may be 0.
  if (a <= 0) return 0;
  const double ux = (Points[1].x - c.x) / a, uy = (Points[1].y - c.y) / a;
  // (f, g) adds the first semi-axis to the second, turned 90 degrees from it. With a = 5 along x
  // and b = 3 it is (5, 3).
  const double f = a * ux - b * uy, g = a * uy + b * ux;
  Corners[0] = _FPOINT(c.x + f, c.y + g), Corners[1] = _FPOINT(c.x - f, c.y + g);
  Corners[2] = _FPOINT(c.x - f, c.y - g), Corners[3] = _FPOINT(c.x + f, c.y - g);
  // With a = 5 along y and b = 3, ux is 0 and uy is 1, so hx is 3 and hy is 5.
  const double hx = std::sqrt(a * a * ux * ux + b * b * uy * uy);
  const double hy = std::sqrt(a * a * uy * uy + b * b * ux * ux);
  Bounds = QyDRect(c.x - hx, c.y - hy, c.x + hx, c.y + hy);
  return 1;
}
int OrvEShapeEllipse::GetOutline(std::vector<_FPOINT>* out) const {
  QyCirclePolyline(Points[0], Points[1], Points[2], Points[3], 1, kCurveSegments, *out);
  return static_cast<int>(out->size());
}

int OrvEShapeEllipseArc::GetOutline(std::vector<_FPOINT>* out) const {
  int orientation = kQyArcFollowPoints;
  QyArcBetweenPoints(Points[0], Points[1], Points[2], Points[3], Points[4], Points[5], kCurveSegments, *out,
                     orientation);
  return static_cast<int>(out->size());
}
int OrvEShapeEllipseArc::ComputeCache() {
  if (std::hypot(Points[1].x - Points[0].x, Points[1].y - Points[0].y) <= 0) return 0;
  std::vector<_FPOINT> arc;
  GetOutline(&arc);
  return ExtentOf(arc, &Bounds) ? 1 : 0;
}

int OrvEShapeText::GetBounds(QyDRect* rect) {
  if (Type == 0) return 0;
  // The rectangle is just the anchor point with no extent; the drawn size depends on the device
  // and comes from GetTextBox.
  if (rect) *rect = QyDRect(Position.x, Position.y, Position.x, Position.y);
  return 1;
}

int OrvEShapePoint::GetBounds(QyDRect* rect) {
  if (Type == 0) return 0;
  if (rect) *rect = QyDRect(Position.x, Position.y, Position.x, Position.y);
  return 1;
}

int OrvEShapeGroup::GetBounds(QyDRect* rect) {
  if (Type == 0 || Members.empty()) return 0;
  if (!rect) return 1;
  // The owner is looked up by id on each call, so the group holds no pointer that could outlive
  // it.
  const OrvEShape* owner = OrvFindEShapeById(OwnerId);
  if (!owner) return 0;
  bool any = false;
  QyDRect all;
  for (int32_t m : Members) {
    QyDRect r;
    if (!owner->GetElementBounds(m, &r)) continue;
    // The first rectangle found is taken as it is, so the default one never enters the union.
    // Members without bounds are skipped.
    if (!any) all = r;
    else all.Union(r);
    any = true;
  }
  // When no member has bounds, the caller's rectangle stays untouched.
  if (!any) return 0;
  *rect = all;
  return 1;
}
