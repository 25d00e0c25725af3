// Where and in which direction an arc of OrvLayer is labelled: at its stored
// label anchor, or halfway along its length; and the re-snapping of a stored
// anchor onto an arc whose shape changed.
#include <cmath>
#include <cstring>

#include "foundation/qy_angles.h"
#include "layers/orv_layer.h"

namespace {

// AP packs the vertices as x, y, z triples, so vertex 2 is read from AP[6] to AP[8]; the index is
// not checked here.
_FPOINT Vertex(const OrvArcRecord& arc, int i) {
  return _FPOINT(arc.AP[3 * i], arc.AP[3 * i + 1], arc.AP[3 * i + 2]);
}

double AngleByType(double dx, double dy, int type) {
  if (type == 1) return QyAngle0To2Pi(dx, dy);
  if (type == 2) return QyHalfTurnAngle(dx, dy);
  return QyLineAngle(dx, dy);
}

}  // namespace

// Only the centre of rect matters; its size is ignored. The foot is not clamped to the segment's
// ends: a perpendicular falling outside them gives 0 and leaves both outputs untouched. For a =
// (0, 0), b = (10, 0) and centre (4, 3), t = 40 / 100 = 0.4, the foot is (4, 0) and the squared
// distance 9.
int ProjectPointOnSegment(const _FPOINT& a, const _FPOINT& b, const QyDRect& rect, _FPOINT* foot,
                          double* squaredDistance) {
  // A segment of no length would make the division for t a division by zero.
  if (a.x == b.x && a.y == b.y) return 0;
  const double cx = (rect.x1 + rect.x2) / 2;
  const double cy = (rect.y1 + rect.y2) / 2;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double t = ((cx - a.x) * dx + (cy - a.y) * dy) / (dx * dx + dy * dy);
  if (t < 0 || t > 1) return 0;
  const _FPOINT point(a.x + t * dx, a.y + t * dy, 0);
  if (foot != nullptr) *foot = point;
  if (squaredDistance != nullptr) *squaredDistance = (point.x - cx) * (point.x - cx) + (point.y - cy) * (point.y - cy);
  return 1;
}

// The 0-based segment whose foot lies nearest to the point, or -1. A foot
// must lie closer than the diagonal of the arc's box: squared distances are
// compared with the squared diagonal.
int OrvLayer::NearestLabelSegment(const OrvArcRecord* arc, const _FPOINT& point, _FPOINT* foot) const {
  if (arc == nullptr || arc->AP == nullptr) return -1;
  const double w = arc->Bounds[2] - arc->Bounds[0];
  const double h = arc->Bounds[3] - arc->Bounds[1];
  const double r = std::sqrt(w * w + h * h);
  // This box merely carries the point: its centre, which the projection works from, is the point
  // again.
  const QyDRect rect(point.x - r, point.y - r, point.x + r, point.y + r);
  double best = r * r;
  int chosen = -1;
  for (int i = 0; i + 1 < arc->PointCount; ++i) {
    _FPOINT candidate;
    double distance = 0;
    if (!ProjectPointOnSegment(Vertex(*arc, i), Vertex(*arc, i + 1), rect, &candidate, &distance)) continue;
    // The strict comparison keeps the earlier of two equally near segments, and foot is written
    // only on an improvement, so a result of -1 leaves it untouched.
    if (best > distance) {
      best = distance;
      chosen = i;
      if (foot != nullptr) *foot = candidate;
    }
  }
  return chosen;
}

// The caller guarantees a non-null arc with vertices and a segment from 0 to PointCount - 2. The
// differences are scaled before the angle is taken, so unequal factors turn the direction.
double OrvLayer::SegmentDirection(const OrvArcRecord* arc, int segment, int type) const {
  double fx = 1, fy = 1;
  GetCorrectionFactors(fx, fy);
  const double dx = (arc->AP[3 * (segment + 1)] - arc->AP[3 * segment]) * fx;
  const double dy = (arc->AP[3 * (segment + 1) + 1] - arc->AP[3 * segment + 1]) * fy;
  return AngleByType(dx, dy, type);
}

// The result is 1-based, with 0 for no segment; callers subtract 1 and get -1 in that case.
int OrvLayer::FindArcLabelSegment(const OrvArcRecord* arc) const {
  if (arc == nullptr) return 0;
  return NearestLabelSegment(arc, _FPOINT(arc->CP[0], arc->CP[1], 0), nullptr) + 1;
}

// Lengths are measured with the correction factors, but the point is interpolated in the stored
// coordinates, z included. With segment lengths 4 and 6, half is 5, the second segment is chosen
// and t = (5 - 4) / 6.
int OrvLayer::GetArcMidpoint(int a, _FPOINT* point, int* segment, double* direction, int type) {
  const OrvArcRecord* arc = a >= 1 ? GetArc(a, 0) : nullptr;
  if (arc == nullptr || arc->AP == nullptr || arc->PointCount < 1) return 0;
  double fx = 1, fy = 1;
  GetCorrectionFactors(fx, fy);
  auto segmentLength = [&](int i) {
    const double dx = (arc->AP[3 * (i + 1)] - arc->AP[3 * i]) * fx;
    const double dy = (arc->AP[3 * (i + 1) + 1] - arc->AP[3 * i + 1]) * fy;
    return std::sqrt(dx * dx + dy * dy);
  };
  double total = 0;
  for (int i = 0; i + 1 < arc->PointCount; ++i) total += segmentLength(i);
  // An arc without length, a single vertex included, still reports its first vertex and segment 0,
  // but returns 0 and leaves direction unwritten.
  if (total == 0) {
    if (point != nullptr) *point = Vertex(*arc, 0);
    if (segment != nullptr) *segment = 0;
    return 0;
  }
  const double half = total / 2;
  double walked = 0;
  for (int i = 0; i + 1 < arc->PointCount; ++i) {
    const double s = segmentLength(i);
    walked += s;
    // A segment is taken only when it carries the sum past half, so s is above zero in the
    // division below. If half falls exactly on a vertex, the following segment is taken with t =
    // 0.
    if (!(walked > half)) continue;
    const double t = (half - (walked - s)) / s;
    const _FPOINT from = Vertex(*arc, i);
    const _FPOINT to = Vertex(*arc, i + 1);
    if (point != nullptr)
      *point = _FPOINT(from.x + t * (to.x - from.x), from.y + t * (to.y - from.y), from.z + t * (to.z - from.z));
    if (direction != nullptr) *direction = SegmentDirection(arc, i, type);
    if (segment != nullptr) *segment = i;
    return 1;
  }
  return 0;
}

int OrvLayer::GetArcLabelPoint(int a, _FPOINT* point, int* segment, double* direction, int type) {
  const OrvArcRecord* arc = a >= 1 ? GetArc(a, 0) : nullptr;
  if (arc == nullptr) return 0;
  // CP[2] above zero marks a stored anchor; otherwise the midpoint serves.
  if (!(arc->CP[2] > 0)) {
    int found = 0;
    const int result = GetArcMidpoint(a, point, &found, direction, type);
    if (result && segment != nullptr) *segment = found;
    return result;
  }
  // Only x and y come from the anchor; the caller's z stays as it was.
  if (point != nullptr) {
    point->x = arc->CP[0];
    point->y = arc->CP[1];
  }
  if (segment == nullptr && direction == nullptr) return 1;
  // This may be -1 when no foot qualifies; the call still returns 1, with direction unwritten.
  const int nearest = FindArcLabelSegment(arc) - 1;
  if (segment != nullptr) *segment = nearest;
  if (direction != nullptr && nearest >= 0) *direction = SegmentDirection(arc, nearest, type);
  return 1;
}

int OrvLayer::GetArcLabelDirection(int a, double* direction, int type) {
  const OrvArcRecord* arc = a >= 1 ? GetArc(a, 0) : nullptr;
  if (arc == nullptr) return 0;
  int s = -1;
  if (const int32_t* table = m_labelSegmentOverride) {
    // The first entry selects the table's form relative to the arc count. With 50 arcs, 50 means
    // one segment per arc, 1049 one segment for all arcs, and 2049 a ready direction, returned
    // without regard to type.
    const int32_t form = table[0];
    if (form == m_arcCount) {
      s = table[a];
    } else if (form == m_arcCount + 999) {
      s = table[1];
    } else if (form == m_arcCount + 1999) {
      double stored = 0;
      std::memcpy(&stored, reinterpret_cast<const uint8_t*>(table) + 8, sizeof stored);
      if (direction != nullptr) *direction = stored;
      return 1;
    }
  }
  // A negative table entry also lands here and gets the default choice.
  if (s < 0) {
    if (!(arc->CP[2] > 0)) return GetArcMidpoint(a, nullptr, nullptr, direction, type);
    s = FindArcLabelSegment(arc) - 1;
  }
  if (direction == nullptr || s < 0 || s > arc->PointCount - 2 || arc->AP == nullptr) return 1;
  *direction = SegmentDirection(arc, s, type);
  return 1;
}

int OrvLayer::SnapArcLabelAnchor(int a, const _FPOINT& point) {
  OrvArcRecord* arc = a >= 1 ? GetArc(a, 0) : nullptr;
  if (arc == nullptr) return 0;
  _FPOINT foot;
  if (NearestLabelSegment(arc, point, &foot) < 0) {
    // Clearing the mark sends later label queries to the midpoint.
    arc->CP[2] = 0;
    return 0;
  }
  arc->CP[0] = foot.x;
  arc->CP[1] = foot.y;
  arc->CP[2] = 1;
  return 1;
}

int OrvLayer::RefreshArcLabelAnchor(int a) {
  const OrvArcRecord* arc = a >= 1 ? GetArc(a, 0) : nullptr;
  if (arc == nullptr || !(arc->CP[2] > 0)) return 0;
  return SnapArcLabelAnchor(a, _FPOINT(arc->CP[0], arc->CP[1], 0));
}
