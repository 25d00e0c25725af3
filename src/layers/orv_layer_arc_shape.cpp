// Arc shape processing: thinning one arc's vertex list in place of its old
// one, keeping the arc's number, nodes and attribute record.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/orv_arc_curve_set.h"
#include "crs/plane_converter.h"
#include "foundation/qy_angles.h"
#include "geometry/qy_curve_fit.h"
#include "geometry/qy_simplify_polyline.h"
#include "geometry/qy_simplify_to_array.h"
#include "geometry/qy_smooth_ring.h"
#include "layers/orv_layer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

enum ArcShapeType : int {
  kShapeSector = 0,
  kShapeCorridor = 1,
  kShapeCorridorThenSector = 2,
  kShapeShortSegments = 3,
  kShapeDouglasPeucker = 4,
  kShapeCollapsingSegments = 5,
  kShapeStraightVertices = 6
};

enum ArcSmoothing : int { kSmoothNone = 0, kSmoothSpline = 1, kSmoothRing = 2 };

constexpr int kSmoothSamplesPerSpan = 20;

}  // namespace

double OrvVertexAngle(const _FPOINT& p0, const _FPOINT& p1, const _FPOINT& p2, uint32_t flags) {
  _FPOINT a = p0, b = p1, c = p2;
  if (flags & 1) {
    // Directions of longitude/latitude differences are not angles on the
    // ground: measure them in a conformal plane whose origin is the corner.
    PlaneConverter converter(PlaneConverter::kToPlane);
    converter.SetOriginToPlane(p1, 1, 1.0);
    converter.ToPlane(p0, &a);
    converter.ToPlane(p1, &b);
    converter.ToPlane(p2, &c);
  }
  const double d1 = QyAngle0To2Pi(a.x - b.x, a.y - b.y);
  const double d2 = QyAngle0To2Pi(c.x - b.x, c.y - b.y);
  if (flags & 2) return d2 - d1;
  double angle = std::fabs(d2 - d1);
  if (angle > kPi) angle = 2 * kPi - angle;
  return angle;
}

namespace {

// A thinning result that leaves the arc without length is refused.
bool KeepsLength(const OrvLayer& layer, const _FPOINT* points, size_t count) {
  return count > 2 || (count == 2 && !layer.IsSamePoint(points[0], points[1]));
}

// The working lists of a thread, kept from shape to shape (a reader thins
// hundreds of thousands of short arcs one after another); a long arc's lists
// are given back when its shape is done rather than kept for the short ones
// after it.
struct ShapeRoom {
  std::vector<_FPOINT> points, thinned;
};
constexpr size_t kKeptRoomPoints = size_t(1) << 16;

class ShapeRoomLease {
 public:
  ShapeRoomLease() : room_(Room()) {}
  ~ShapeRoomLease() {
    if (room_.points.capacity() > kKeptRoomPoints || room_.thinned.capacity() > kKeptRoomPoints) room_ = ShapeRoom();
  }
  ShapeRoomLease(const ShapeRoomLease&) = delete;
  ShapeRoomLease& operator=(const ShapeRoomLease&) = delete;
  ShapeRoom& operator*() const { return room_; }

 private:
  static ShapeRoom& Room() {
    thread_local ShapeRoom room;
    return room;
  }
  ShapeRoom& room_;
};

// The points thinned through `room`; false, with the points as they were,
// when the result would leave the arc without length. The room only grows
// (its points are written by the simplification, never read before).
bool Thin(const OrvLayer& layer, std::vector<_FPOINT>& points, std::vector<_FPOINT>& room, double tolerance,
          int (*simplify)(const _FPOINT*, int, double, _FPOINT*)) {
  if (room.size() < points.size()) room.resize(points.size());
  const int kept = simplify(points.data(), static_cast<int>(points.size()), tolerance, room.data());
  const size_t count = kept < 0 ? 0 : static_cast<size_t>(kept);
  if (!KeepsLength(layer, room.data(), count)) return false;
  points.assign(room.begin(), room.begin() + static_cast<std::ptrdiff_t>(count));
  return true;
}

// The vertex a pass at segment s tests and removes: s itself, the second
// point for the first segment (the first point is a node).
size_t PassVertex(size_t s) { return s == 0 ? 1 : s; }

// With mayCollapse the passes go on below three points: a last segment
// shorter than the tolerance then loses its end, whatever the angle (there is
// no corner left to measure), and the arc may end with one point.
void RemoveShortSegments(std::vector<_FPOINT>& points, double tolerance, double angle, uint32_t angleFlags,
                         bool mayCollapse) {
  if (angle >= kPi) angle = 0;
  const size_t least = mayCollapse ? 2 : 3;
  bool removed = true;
  while (removed && points.size() >= least) {
    removed = false;
    for (size_t s = points.size() - 1; s-- > 0;) {
      if (points.size() < least || s + 1 >= points.size()) break;
      const double length = std::hypot(points[s + 1].x - points[s].x, points[s + 1].y - points[s].y);
      if (!(length < tolerance)) continue;
      const size_t k = PassVertex(s);
      if (points.size() == 2) {
        points.pop_back();
        removed = true;
        continue;
      }
      if (k + 1 >= points.size()) continue;  // the last point stays
      if (angle > 0 && OrvVertexAngle(points[k - 1], points[k], points[k + 1], angleFlags) < angle) continue;
      points.erase(points.begin() + static_cast<std::ptrdiff_t>(k));
      removed = true;
    }
  }
}

void RemoveStraightVertices(std::vector<_FPOINT>& points, double angle, uint32_t angleFlags) {
  const double d = std::fabs(angle - kPi);
  bool removed = true;
  while (removed && points.size() > 2) {
    removed = false;
    for (size_t s = points.size() - 1; s-- > 0;) {
      const size_t k = PassVertex(s);
      if (points.size() < 3 || k + 1 >= points.size()) continue;
      if (std::fabs(OrvVertexAngle(points[k - 1], points[k], points[k + 1], angleFlags) - kPi) <= d) {
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(k));
        removed = true;
      }
    }
  }
}

// The arc's vertices smoothed into a curve (20 samples per span): a ring
// smoothing, or the chord-length spline at half the tolerance. False when
// the routine fails; `points` is then left alone.
bool Smooth(std::vector<_FPOINT>& points, int smoothing, double tolerance) {
  std::vector<_FPOINT> curve;
  if (smoothing == kSmoothRing) {
    if (!QySmoothClosedRing(points, kSmoothSamplesPerSpan, curve) || curve.size() < 2) return false;
  } else {
    // The vertices as the fitted curve they are kept as, interpolated.
    OrvArcCurve fitted;
    fitted.kind = kOrvCurveFitted;
    fitted.points = points;
    QyArray<_FPOINT, const _FPOINT&> out;
    const int made = fitted.Interpolate(out, 0.5 * tolerance, kSmoothSamplesPerSpan);
    if (!made || out.GetSize() < 2) return false;
    curve.assign(out.GetData(), out.GetData() + out.GetSize());
  }
  points.swap(curve);
  return true;
}

}  // namespace

int OrvLayer::ProcessArcShape(int a, int type, double tolerance, double angle, int smoothing) {
  ArcShape shape;
  WorkOutArcShape(a, type, tolerance, angle, smoothing, shape);
  return PlaceArcShape(a, shape);
}

void OrvLayer::WorkOutArcShape(int a, int type, double tolerance, double angle, int smoothing,
                               ArcShape& shape) const {
  // The arc's number runs up to the record count (deleted arcs keep their
  // numbers); counting only the valid arcs would refuse the last arcs of a
  // layer with deletions and scan every arc on each call.
  const OrvArcRecord* arc = a >= 1 && a <= GetCount(kOrvKindArc, 1) ? GetArc(a, 0) : nullptr;
  if (arc == nullptr || arc->Valid != 1 || arc->AP == nullptr) {
    WorkOutShape(nullptr, 0, type, tolerance, angle, smoothing, shape);
    return;
  }
  WorkOutShape(arc->AP, arc->PointCount, type, tolerance, angle, smoothing, shape);
}

void OrvLayer::WorkOutShape(const double* vertices, int count, int type, double tolerance, double angle,
                            int smoothing, ArcShape& shape) const {
  shape.action = 0;
  shape.smoothed = false;
  shape.input.clear();
  shape.list.reset();
  shape.count = 0;
  const int fewest = type == kShapeCollapsingSegments ? 2 : 3;
  if (vertices == nullptr || count < fewest || !(tolerance > 0)) return;
  const ShapeRoomLease lease;
  std::vector<_FPOINT>& points = (*lease).points;
  std::vector<_FPOINT>& room = (*lease).thinned;
  points.clear();
  points.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) points.emplace_back(vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]);
  const _FPOINT first = points.front(), last = points.back();
  // A failed smoothing leaves the arc's own vertices to be thinned.
  if (smoothing != kSmoothNone && count > 3) {
    shape.input = points;
    shape.smoothed = Smooth(points, smoothing, tolerance);
    shape.curveKind = smoothing == kSmoothRing ? kOrvCurveSpline : kOrvCurveFitted;
  }
  const bool smoothed = shape.smoothed;
  const uint32_t angleFlags = IsDegrees() ? 1u : 0u;

  switch (type) {
    case kShapeCorridor:
    case kShapeCorridorThenSector:
      if (!Thin(*this, points, room, 0.6 * tolerance, QySimplifyPolylineCorridor)) return;
      if (type == kShapeCorridorThenSector && !Thin(*this, points, room, tolerance, QySimplifyPolyline)) return;
      break;
    case kShapeSector:
      if (!Thin(*this, points, room, tolerance, QySimplifyPolyline)) return;
      break;
    case kShapeShortSegments:
      RemoveShortSegments(points, tolerance, angle, angleFlags, false);
      break;
    case kShapeCollapsingSegments:
      RemoveShortSegments(points, tolerance, angle, angleFlags, true);
      if (points.size() <= 1) {
        shape.action = 2;
        return;
      }
      break;
    case kShapeDouglasPeucker:
      if (!Thin(*this, points, room, tolerance, QySimplifyToArray)) return;
      break;
    case kShapeStraightVertices:
      RemoveStraightVertices(points, angle, angleFlags);
      if (points.size() < 2) return;
      break;
    default:
      return;
  }
  if (!smoothed && points.size() >= static_cast<size_t>(count)) return;
  if (type == kShapeCorridor || type == kShapeCorridorThenSector) {
    // The ends sit on the arc's nodes whatever the simplification made of them.
    points.front() = first;
    points.back() = last;
  }
  shape.list.reset(static_cast<double*>(std::malloc(points.size() * 3 * sizeof(double))));
  if (!shape.list) return;
  for (size_t i = 0; i < points.size(); ++i) {
    shape.list[3 * i] = points[i].x;
    shape.list[3 * i + 1] = points[i].y;
    shape.list[3 * i + 2] = points[i].z;
  }
  shape.count = static_cast<int32_t>(points.size());
  shape.action = 1;
}

void OrvLayer::ArcShape::FreeList::operator()(double* list) const { std::free(list); }

int OrvLayer::PlaceArcShape(int a, ArcShape& shape) {
  if (shape.action == 0) return 0;
  OrvArcRecord* arc = GetArc(a, 0);
  if (arc == nullptr) return 0;
  if (shape.action == 2) {
    // Shorter than the tolerance as a whole: the arc goes, and the two
    // ends it held apart become one node.
    const int start = arc->N1, end = arc->N2;
    DeleteArc(a);
    const OrvNodeRecord* n1 = GetNode(start, 0);
    const OrvNodeRecord* n2 = GetNode(end, 0);
    if (n1 != nullptr && n2 != nullptr && n1->Valid == 1 && n2->Valid == 1) MergeNodes(start, end);
    return 1;
  }
  if (!shape.list) return 0;
  UndoSaveArc(a);
  // An arc's list that was the last one taken from the layer's blocks of
  // added vertex lists (as when each arc is thinned as soon as it is added)
  // gives its room to the new list there.
  const size_t newBytes = static_cast<size_t>(shape.count) * 3 * sizeof(double);
  void* room = nullptr;
  if (arc->PointCount > 0 &&
      addedVertexLists_.GiveBackLast(arc->AP, static_cast<size_t>(arc->PointCount) * 3 * sizeof(double)))
    room = addedVertexLists_.Take(newBytes);
  if (room != nullptr) {
    std::memcpy(room, shape.list.get(), newBytes);
    shape.list.reset();
    arc->AP = static_cast<double*>(room);
  } else {
    FreeVertexBuffer(arc->AP);
    arc->AP = shape.list.release();
  }
  arc->PointCount = shape.count;
  OnArcChanged(a, 1);
  StampRecord(kOrvKindArc, a, 0);
  if (shape.smoothed)
    m_curveDefinitions.Set(a, std::move(shape.input), shape.curveKind, static_cast<uint32_t>(arc->TM));
  SetModified(1);
  return 1;
}
