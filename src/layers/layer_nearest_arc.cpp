// The nearest-arc search: the arc vertices and the points on arc segments
// nearest to a position within a search radius, with the exclusion rules
// that keep a moving arc end from snapping onto itself.
#include <algorithm>
#include <cmath>

#include "geometry/qy_plane_geom.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_cover_quad.h"

namespace {

constexpr double kFar = 1e10;
// Lower limit of the tie width, so that it stays positive even when the layer's tolerance is zero.
constexpr double kSmallestTie = 1e-12;
// Codes for the type argument of the exclusion tests. Hit stores 0 for a vertex and 1 for a
// segment, so the two sets must not be mixed.
constexpr int kVertexType = 1, kSegmentType = 2;

_FPOINT At(const double* p) { return _FPOINT(p[0], p[1], p[2]); }

// The edge of the ellipse counts as inside. A zero radius admits only a zero offset on that axis.
bool EllipseHolds(double dx, double dy, double rx, double ry) {
  const double ex = rx > 0 ? dx / rx : (dx == 0 ? 0 : HUGE_VAL);
  const double ey = ry > 0 ? dy / ry : (dy == 0 ? 0 : HUGE_VAL);
  return std::sqrt(ex * ex + ey * ey) <= 1;
}

// Step 5 of the search: hits within m of the best stay, the nearest first.
void Record(std::vector<_ITEMIDEx>& list, double& best, double m, const _ITEMIDEx& hit) {
  // The front entry is kept as the one at the best distance, which callers rely on. With m 0.5 and
  // best 10, a hit at 9 replaces the list, one at 9.8 goes to the front as the new best, and one
  // at 10.2 is appended.
  if (hit.distance < best - m) {
    list.clear();
    list.push_back(hit);
    best = hit.distance;
  } else if (hit.distance < best) {
    list.insert(list.begin(), hit);
    best = hit.distance;
  } else {
    list.push_back(hit);
  }
}

// A hit of type 0 (vertex) or 1 (segment).
_ITEMIDEx Hit(int type, int layerId, int arc, int index, const _FPOINT& point, double distance) {
  _ITEMIDEx hit;
  hit.kind = kOrvKindArc;
  hit.type = static_cast<uint16_t>(type);
  hit.layer = static_cast<uint32_t>(layerId);
  hit.number = arc;
  hit.index = index;
  hit.point = point;
  hit.distance = distance;
  return hit;
}

}  // namespace

// a and b are already squared, c is not: offsets 3 and 2 with a factor of 2 come in as 9, 4 and 2
// and give 5.
double OrvScaledDistance(double a, double b, double c) { return std::sqrt(a + b * c * c); }

_FPOINT OrvNearestOnSegmentScaled(const _FPOINT& start, const _FPOINT& end, const QyDRect& rect, double k,
                                  _FPOINT* nearest) {
  const double cx = (rect.x1 + rect.x2) / 2, cy = (rect.y1 + rect.y2) / 2;
  const double dx = end.x - start.x, dy = end.y - start.y;
  // The squared length with y weighted by k. It is zero when both ends coincide, and then t stays
  // 0 and the start is the foot.
  const double length = dx * dx + k * k * dy * dy;
  double t = 0;
  if (length > 0) {
    // Projects the centre onto the line in the weighted metric and clamps to the segment. From (0,
    // 0) to (10, 0) with centre (4, 3) and k 1, t is 0.4, the foot (4, 0) and the answer (0, 3).
    t = ((cx - start.x) * dx + (cy - start.y) * k * k * dy) / length;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
  }
  const _FPOINT foot(start.x + t * dx, start.y + t * dy, start.z + t * (end.z - start.z));
  if (nearest != nullptr) *nearest = foot;
  return _FPOINT(std::fabs(foot.x - cx), std::fabs(foot.y - cy), 0);
}

double OrvLayer::AspectFactor(const _FPOINT& position, double rx) const {
  // Outside degrees both axes have the same unit. In degrees the factor makes up for the shorter
  // degree of longitude: near latitude 60 it is about 2.
  if (!IsDegrees()) return 1;
  double eastWest = 0, northSouth = 0;
  // A zero radius would give a zero span and no ratio, so a tiny one stands in for it.
  const_cast<OrvLayer*>(this)->DegreeSpanToMetres(rx > 0 ? rx : 1e-6, &eastWest, &northSouth, &position);
  return eastWest > 0 ? northSouth / eastWest : 1;
}

OrvVertexExclusion OrvLayer::MakeVertexExclusion(int arc, int vertex) const {
  OrvVertexExclusion exclusion{arc, vertex, 0};
  if (const OrvArcRecord* a = GetArc(arc, 0); a != nullptr && a->Valid == 1) {
    // Only the first and last vertex sit on a node. For an inner vertex, or -1 for the whole arc,
    // Node stays 0 and the node rules of IsVertexExcluded do not apply.
    if (vertex == 0) exclusion.Node = a->N1;
    else if (vertex == a->PointCount - 1) exclusion.Node = a->N2;
  }
  return exclusion;
}

int OrvLayer::IsVertexExcluded(const OrvVertexExclusion& x, int arc, int index, int type) const {
  if (arc == x.Arc) {
    if (x.Vertex == -1 || index == x.Vertex) return 1;
    // A segment is numbered by its first vertex. Leaving out vertex 5 also leaves out segments 4,
    // 5 and 6.
    if (type == kSegmentType && std::abs(index - x.Vertex) <= 1) return 1;
  }
  const OrvArcRecord* a = GetArc(arc, 0);
  if (a == nullptr || x.Node == 0) return 0;
  // From here on other arcs are covered too: their ends at the excluded node count as that same
  // vertex. The last segment, number PointCount - 2, is left out as well when it runs into the
  // node.
  if (index == 0 && a->N1 == x.Node) return 1;
  if (index == a->PointCount - 1 && a->N2 == x.Node) return 1;
  if (type == kSegmentType && index >= a->PointCount - 2 && a->N2 == x.Node) return 1;
  return 0;
}

int OrvLayer::IsSnapExcluded(const OrvSnapExclusion& x, int arc, int index, int type) const {
  if (x.Mode == 0) return 0;
  if (x.Mode == -1) return arc == x.Arc ? 1 : 0;
  const OrvArcRecord* y = GetArc(arc, 0);
  // An index past the end is not excluded. FindNearestArcPoints depends on this, as it also asks
  // about the vertex after the last one.
  if (y == nullptr || index < 0 || index >= y->PointCount) return 0;
  const int n = y->PointCount;
  const int e = x.Node;
  if (e < 1 || e > GetCount(kOrvKindNode, 1)) return 0;
  // c is the node at this index, or 0 for an inner vertex.
  const int c = index == 0 ? y->N1 : (index == n - 1 ? y->N2 : 0);
  const bool vertex = type == kVertexType;
  if (c == 0) {
    // Inner vertices close to the moving end's node are left out as well. With 8 vertices and N2
    // at the node, vertices 5 and 6 and segment 6 are excluded; with N1 there, vertices 1 and 2.
    if (index >= n - 2 && y->N2 == e) return 1;
    if (vertex && index <= 2 && y->N1 == e) return 1;
    if (vertex && index >= n - 3 && y->N2 == e) return 1;
    return 0;
  }
  const OrvArcRecord* own = GetArc(x.Arc, 0);
  if (n == 2) {
    if (c == e) return 1;
    if (index == 0 && y->N2 == e) return 1;
    if (own != nullptr) {
      // When N1 is the moving node, the index must be 1 here, since index 0 has already returned
      // above.
      if (y->N1 == e && (e == own->N2 || (vertex && y->N2 == own->N2))) return 1;
      // Neither end of this arc is at the moving node now. It is still excluded if the moving arc
      // also has just two vertices and the two share that arc's N1.
      if (y->N1 != e && own->PointCount == 2 && (y->N1 == own->N1 || (vertex && y->N2 == own->N1))) return 1;
    }
    return 0;
  }
  if (c == e) return 1;
  // c is the far end of a short arc (at most two vertices) at E.
  if (const OrvNodeRecord* node = GetNode(e, 0); node != nullptr && node->Arcs != nullptr) {
    for (int i = 0; i < node->ArcCount; ++i) {
      const int entry = node->Arcs[i];
      const OrvArcRecord* other = GetArc(std::abs(entry), 0);
      if (other == nullptr || other->PointCount > 2) continue;
      // The sign of an entry tells which end of the arc is at this node: a positive one starts
      // here, so its far end is N2; a negative one ends here and its far end is N1.
      if ((entry > 0 ? other->N2 : other->N1) == c) return 1;
    }
  }
  return 0;
}

int OrvLayer::FindNearestArcPoints(const _FPOINT& position, uint32_t flags, const _FPOINT& radius,
                                   std::vector<_ITEMIDEx>& hits, int ellipse, const OrvSnapExclusion* snap,
                                   const OrvVertexExclusion* vertexExclusion, int flagFilter) const {
  hits.clear();
  const double rx = radius.x, ry = radius.y;
  // radius.z is no height: a positive value sets the tie width, otherwise the layer's tolerance
  // does.
  const double m = radius.z > 0 ? radius.z : std::max(GetTolerance(), kSmallestTie);
  const QyDRect rect(position.x - rx, position.y - ry, position.x + rx, position.y + ry);
  const double k = AspectFactor(position, rx);
  // With both radii zero the ellipse test is switched off and the rectangle, shrunk to the
  // position itself, decides.
  if (rx * rx <= 0 && ry * ry <= 0) ellipse = 0;
  double bestVertex = kFar, bestSegment = kFar;
  std::vector<_ITEMIDEx> vertices, segments;
  const int id = GetObjectId();

  auto offered = [&](double dx, double dy, const _FPOINT& p) {
    if (ellipse && (rx > 0 || ry > 0)) return EllipseHolds(dx, dy, rx, ry);
    return QyOutcodePoint(p, rect) == 0;
  };
  auto examine = [&](int a) {
    const OrvArcRecord* arc = GetArc(a, 1);
    if (arc == nullptr || arc->Valid != 1 || arc->AP == nullptr) return;
    // With flagFilter set, only arcs that have bit 0 of Flag take part.
    if (flagFilter && (arc->Flag & 1) == 0) return;
    if (QyRectOutside(QyDRect(arc->Bounds[0], arc->Bounds[1], arc->Bounds[2], arc->Bounds[3]), rect)) return;
    const int n = arc->PointCount;
    for (int w = 0; w < n; ++w) {
      const _FPOINT v = At(arc->AP + 3 * w);
      if (flags & kNearArcVertices) {
        // A vertex is also skipped when the one after it is excluded, which widens the snap rules
        // by one vertex on that side.
        bool skip = snap != nullptr && (IsSnapExcluded(*snap, a, w, kVertexType) ||
                                        IsSnapExcluded(*snap, a, w + 1, kVertexType));
        skip = skip || (vertexExclusion != nullptr && IsVertexExcluded(*vertexExclusion, a, w, kVertexType));
        const double dx = v.x - position.x, dy = v.y - position.y;
        if (!skip && QyOutcodePoint(v, rect) == 0 && (!ellipse || EllipseHolds(dx, dy, rx, ry))) {
          // The search area is tested with plain offsets, while the ranking uses the distance with
          // y scaled by k.
          const double d = OrvScaledDistance(dx * dx, dy * dy, k);
          if (d <= bestVertex + m) Record(vertices, bestVertex, m, Hit(0, id, a, w, v, d));
        }
      }
      if ((flags & kNearArcSegments) && w < n - 1) {
        // continue drops only the segment; the vertex with the same index has been dealt with
        // above.
        if (snap != nullptr && IsSnapExcluded(*snap, a, w, kSegmentType)) continue;
        if (vertexExclusion != nullptr && IsVertexExcluded(*vertexExclusion, a, w, kSegmentType)) continue;
        _FPOINT foot;
        const _FPOINT offset = OrvNearestOnSegmentScaled(v, At(arc->AP + 3 * w + 3), rect, k, &foot);
        if (!offered(offset.x, offset.y, foot)) continue;
        const double d = OrvScaledDistance(offset.x * offset.x, offset.y * offset.y, k);
        if (d <= bestSegment + m) Record(segments, bestSegment, m, Hit(1, id, a, w, foot, d));
      }
    }
  };

  // With a cover of the arcs only the arcs whose rectangles meet the search
  // rectangle are examined, in number order as without one.
  if (const OrvLayerCoverQuad* cover = GetCover(kOrvKindArc)) {
    std::vector<int32_t> candidates;
    cover->QueryRect(rect, candidates);
    // Number order matters because Record appends ties in the order they are examined. Repeated
    // candidates are removed, or an arc would be recorded twice.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (int32_t a : candidates) examine(a);
  } else {
    const int count = GetCount(kOrvKindArc, 1);
    for (int a = 1; a <= count; ++a) examine(a);
  }

  // Hits at a node shared by several arcs stand for the node once.
  auto thin = [&](std::vector<_ITEMIDEx>& list) {
    std::vector<int> seen;
    // Runs from the back, so erasing an entry does not shift those still to be looked at. Of
    // several hits at one node the one furthest back stays. Hits at inner vertices have node 0 and
    // are all kept.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
      const OrvArcRecord* arc = GetArc(list[i].number, 0);
      if (arc == nullptr) continue;
      int node = 0;
      if (list[i].index == 0) node = arc->N1;
      else if (list[i].index == arc->PointCount - 1) node = arc->N2;
      if (node == 0) continue;
      if (std::find(seen.begin(), seen.end(), node) != seen.end()) list.erase(list.begin() + i);
      else seen.push_back(node);
    }
  };
  thin(vertices);
  thin(segments);

  if (!vertices.empty() && !segments.empty()) {
    const double dv = vertices.front().distance, ds = segments.front().distance;
    bool dropSegments;
    if (flags & kNearArcNearerWins) {
      dropSegments = ds >= dv || IsSamePoint(vertices.front().point, segments.front().point);
    } else {
      const double R = std::sqrt(rx * rx + ry * ry);
      // Favours vertices unless a segment is clearly nearer. With radii 3 and 4, R is 5: a vertex
      // at 1.5 beats a segment at 0.5 because it is under R / 3, but a vertex at 2 loses to that
      // segment.
      dropSegments = dv <= 2 * ds || (dv < R && ds > R) || dv < R / 3;
    }
    (dropSegments ? segments : vertices).clear();
  }
  // At most one list still has entries here, so the hits are of one type: 1 answers for vertices,
  // 2 for segments.
  if (!vertices.empty()) {
    hits.swap(vertices);
    return 1;
  }
  if (!segments.empty()) {
    hits.swap(segments);
    return 2;
  }
  return 0;
}

int OrvLayer::FindNearestArcPointsList(const _FPOINT& position, uint32_t flags, const _FPOINT& radius,
                                       std::vector<_ITEMID>& hits, int ellipse, const OrvSnapExclusion* snap,
                                       const OrvVertexExclusion* vertexExclusion, int flagFilter, _FPOINT* point,
                                       double* distance) const {
  std::vector<_ITEMIDEx> found;
  const int result = FindNearestArcPoints(position, flags, radius, found, ellipse, snap, vertexExclusion, flagFilter);
  hits.clear();
  for (const _ITEMIDEx& hit : found) {
    _ITEMID item;
    item.kind = hit.kind;
    // The hit type travels in slot and the vertex or segment index in fourth, as _ITEMID has no
    // fields of its own for them.
    item.slot = static_cast<int16_t>(hit.type);
    item.layer = hit.layer;
    item.number = static_cast<uint32_t>(hit.number);
    item.fourth = static_cast<uint32_t>(hit.index);
    hits.push_back(item);
  }
  // Without a hit, point and distance keep the caller's values, although hits has been emptied.
  if (!found.empty()) {
    if (point != nullptr) *point = found.front().point;
    if (distance != nullptr) *distance = found.front().distance;
  }
  return result;
}

int OrvLayer::FindNearestArcPoint(const _FPOINT& position, uint32_t flags, const _FPOINT& radius, int* arc,
                                  int* index, int ellipse, _FPOINT* point, double* distance,
                                  const OrvSnapExclusion* snap, const OrvVertexExclusion* vertexExclusion,
                                  int flagFilter) const {
  std::vector<_ITEMIDEx> found;
  const int result = FindNearestArcPoints(position, flags, radius, found, ellipse, snap, vertexExclusion, flagFilter);
  // Answers 0 before any output is written, so the caller's variables stay as they were. Otherwise
  // the front entry is returned, and any ties behind it are dropped.
  if (result == 0 || found.empty()) return 0;
  if (arc != nullptr) *arc = found.front().number;
  if (index != nullptr) *index = found.front().index;
  if (point != nullptr) *point = found.front().point;
  if (distance != nullptr) *distance = found.front().distance;
  return result;
}
