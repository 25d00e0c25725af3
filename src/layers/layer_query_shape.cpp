// The layer's object queries by shape: the objects of one kind inside a
// polygon with holes (or touching it), the points in an inscribed ellipse,
// and the visibility test of a kind under the project's display mode.
#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/qy_plane_geom.h"
#include "geometry/qy_segment_relations.h"
#include "layers/layer_view_service.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"

namespace {

// Bits of the flags argument of QueryObjects. The touching bit matters for arcs and polygons; the
// visible bit is looked at for points alone.
constexpr uint32_t kQueryTouching = 0x1;
constexpr uint32_t kQueryVisibleOnly = 0x2;

// Offsets of the kind switches inside a Foreground or Background record.
constexpr int kArcLine = 0, kArcVertex = 1, kArcAttrib = 3;
constexpr int kTNode = 4, kJNode = 5, kNodeAttrib = 7;
constexpr int kPnt = 8, kPntAttrib = 11;

// The caller gives the count, since each kind uses a different number of leading switches in the
// same arrays.
bool AnyOn(const uint8_t* values, int count) {
  for (int i = 0; i < count; ++i)
    if (values[i] != 0) return true;
  return false;
}

_FPOINT At(const double* p) { return _FPOINT(p[0], p[1], p[2]); }

_ITEMID Item(int kind, int layerId, int number) {
  _ITEMID item;
  item.kind = static_cast<uint8_t>(kind);
  item.layer = static_cast<uint32_t>(layerId);
  item.number = static_cast<uint32_t>(number);
  return item;
}

// The rings of a shape: ring k from the previous end + 1 up to its own end.
using PointArray = QyArray<_FPOINT, const _FPOINT&>;
using RingList = std::vector<std::unique_ptr<PointArray>>;

RingList CutRings(const PointArray& shape, const QyArray<int, int>& ends) {
  RingList rings;
  for (int j = 0; j < ends.GetSize(); ++j) {
    auto ring = std::make_unique<PointArray>();
    // A ring that cannot be cut or has fewer than 3 points encloses nothing and is left out, so
    // the result may be shorter than ends, or empty.
    if (QyPolygonRingAt(shape, ends, j, *ring) && ring->GetSize() >= 3) rings.push_back(std::move(ring));
  }
  return rings;
}

void ToArray(const std::vector<_FPOINT>& points, PointArray& out) {
  out.SetSize(static_cast<int>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) out[static_cast<int>(i)] = points[i];
}

// Strictly inside ring 0 and strictly outside every later ring.
bool InsideRings(const _FPOINT& p, const RingList& rings) {
  // Without rings there is no inside. The loop below would otherwise refuse nothing and accept
  // every point.
  if (rings.empty()) return false;
  for (size_t r = 0; r < rings.size(); ++r) {
    const int where = QyPointInPolygon(p, *rings[r]);
    // QyPointInPolygon gives 1 for inside and -1 for outside; a point on an edge meets neither
    // demand and is refused, at the outline as well as at a hole.
    if (r == 0 ? where != 1 : where != -1) return false;
  }
  return true;
}

}  // namespace

// A kind is visible when a project switch and a matching switch of this layer are both on, either
// for the shape or for the attributes. Without a project or a display mode there is nothing to
// hide it, and the answer is 1.
int OrvLayer::IsKindVisible(int kind) const {
  OrvBase* project = GetOwnerProject();
  const OrvLayerViewService& view = OrvGetLayerViewService();
  OrvDispMode* mode = project != nullptr && view.dispMode != nullptr ? view.dispMode(project) : nullptr;
  if (mode == nullptr) return 1;
  // The current layer reads the foreground switches, others the background ones. When nobody can
  // say which layer is current, the background side is taken.
  const int side = view.isCurrentLayer != nullptr && view.isCurrentLayer(project, this) ? 0 : 1;
  const uint8_t* on = mode->GetSwitches().bytes + (side == 0 ? kDmForeground : kDmBackground);
  const int slot = OrvLayerKindSlot(kind);
  if (slot < 0) return 0;
  // m_disp keeps two records per kind, foreground then background: slot 2 on the background side
  // is entry 5.
  const LayerDisp& disp = m_disp[slot * 2 + side];
  switch (kind) {
    case kOrvKindNode:
      // With the node switch on but the first three LDShape values 0, the shape half fails, and
      // the nodes are visible only if both attribute switches agree.
      return ((on[kTNode] || on[kJNode]) && AnyOn(disp.LDShape, 3)) || (on[kNodeAttrib] && AnyOn(disp.LDAttrib, 2));
    case kOrvKindArc:
      return ((on[kArcLine] || on[kArcVertex]) && AnyOn(disp.LDShape, 4)) ||
             (on[kArcAttrib] && AnyOn(disp.LDAttrib, 5));
    case kOrvKindPoint:
      return (on[kPnt] && AnyOn(disp.LDShape, 2)) || (on[kPntAttrib] && AnyOn(disp.LDAttrib, 2));
    default:
      return 0;
  }
}

// Appends to result without clearing it and returns its full size, so earlier entries count too. A
// shape of fewer than 3 points, or hidden points under the visible flag, returns 0 at once.
int OrvLayer::QueryObjects(const QyArray<_FPOINT, const _FPOINT&>& shape, const std::vector<int>& ringEnds, int kind,
                           std::vector<_ITEMID>& result, uint32_t flags) const {
  const int total = shape.GetSize();
  if (total < 3) return 0;
  QyDRect box;
  QyPointsBoundingRect(shape, &box);
  QyArray<int, int> ends;
  for (int end : ringEnds) ends.Add(end);
  // No ring ends means that the whole shape is one ring.
  if (ends.GetSize() == 0) ends.Add(total);
  if (kind == kOrvKindPoint && (flags & kQueryVisibleOnly) && !IsKindVisible(kOrvKindPoint)) return 0;
  const RingList rings = CutRings(shape, ends);
  const bool touching = (flags & kQueryTouching) != 0;
  const int id = GetObjectId();
  const int count = GetCount(kind, 1);

  if (kind == kOrvKindPoint) {
    // The point records in number order, read in place, each first against
    // the shape box; the rings are closed once for the exact tests (the
    // answers of QyPointInPolygon without a copy of the ring per point).
    std::vector<std::vector<_FPOINT>> closed(rings.size());
    for (size_t r = 0; r < rings.size(); ++r) {
      const std::vector<_FPOINT> open(rings[r]->GetData(), rings[r]->GetData() + rings[r]->GetSize());
      QyClosedRing(open, closed[r]);
    }
    // The array is read directly, so the count is also held below the capacity; slot 0 takes one
    // place, which makes capacity - 1 the last usable number.
    const int points = m_points != nullptr ? std::min(count, m_pointCapacity - 1) : 0;
    // With no ring left, inside would keep its starting value of true and every valid point in the
    // box would be returned; the empty test prevents that.
    for (int n = 1; n <= points && !closed.empty(); ++n) {
      const OrvPointRecord& p = m_points[n];
      if (p.Valid != 1 || QyOutcodeXY(p.P[0], p.P[1], box) != 0) continue;
      const _FPOINT at(p.P[0], p.P[1]);
      bool inside = true;
      for (size_t r = 0; r < closed.size() && inside; ++r) {
        const int where = QyPointInClosedRing(at, closed[r].data(), static_cast<int>(closed[r].size()));
        // As in InsideRings, a point on an edge is not inside.
        inside = r == 0 ? where == 1 : where == -1;
      }
      if (inside) result.push_back(Item(kind, id, n));
    }
  } else if (kind == kOrvKindArc) {
    for (int a = 1; a <= count; ++a) {
      const OrvArcRecord* arc = GetArc(a, 1);
      if (arc == nullptr || arc->Valid != 1 || arc->AP == nullptr || arc->PointCount < 1) continue;
      const QyDRect bounds(arc->Bounds[0], arc->Bounds[1], arc->Bounds[2], arc->Bounds[3]);
      if (QyRectOutside(bounds, box)) continue;
      const int n = arc->PointCount;
      bool counts;
      if (touching) {
        counts = false;
        for (int i = 0; i + 1 < n && !counts; ++i) counts = QyPointInPolygon(At(arc->AP + 3 * i), shape) >= 0;
        // An arc can cross the shape without having a vertex in it, so the segments are tried
        // against the rings as well. This also covers the last vertex, which the loop above leaves
        // out: if it alone lies inside, its segment has to cross a ring.
        for (int i = 0; i + 1 < n && !counts; ++i)
          for (const auto& ring : rings)
            if (QySegmentRingContact(At(arc->AP + 3 * i), At(arc->AP + 3 * i + 3), *ring) != 0) {
              counts = true;
              break;
            }
        // An arc of one point enters neither loop and is tested here by that point.
        if (n == 1 && !counts) counts = QyPointInPolygon(At(arc->AP), shape) >= 0;
      } else {
        // Vertices inside are not enough, as a segment between two of them can leave a concave
        // shape or cross a hole, so no segment may meet a ring. The last vertex needs no test of
        // its own: its segment starts inside and meets no ring. An arc of one point never counts.
        counts = !rings.empty() && n >= 2;
        for (int i = 0; i + 1 < n && counts; ++i) counts = InsideRings(At(arc->AP + 3 * i), rings);
        for (int i = 0; i + 1 < n && counts; ++i)
          for (const auto& ring : rings)
            if (QySegmentRingContact(At(arc->AP + 3 * i), At(arc->AP + 3 * i + 3), *ring) != 0) {
              counts = false;
              break;
            }
      }
      if (counts) result.push_back(Item(kind, id, a));
    }
  } else if (kind == kOrvKindPolygon) {
    std::vector<_FPOINT> outer;
    for (int k = 1; k <= count; ++k) {
      const OrvPolygonRecord* polygon = GetPolygon(k, 1);
      if (polygon == nullptr || polygon->Valid != 1) continue;
      const QyDRect bounds(polygon->Bounds[0], polygon->Bounds[1], polygon->Bounds[2], polygon->Bounds[3]);
      if (QyRectOutside(bounds, box)) continue;
      outer.clear();
      if (!GetOuterRing(k, outer, 0)) continue;
      PointArray outline;
      ToArray(outer, outline);
      bool counts;
      if (touching) {
        counts = QyPolylinePolygonRelation(outline, shape, ends, 1, 0) != 0;
        // The relation is asked the other way round as well, to find a shape that lies wholly
        // within the polygon's outline.
        if (!counts && QyPolylinePolygonRelationSimple(shape, outline, 0, 0) != 0) {
          counts = true;
          // The shape inside one of the polygon's islands does not touch it.
          for (int c = 0; c < polygon->ChildCount && counts && polygon->PCH != nullptr; ++c) {
            std::vector<_FPOINT> island;
            // An island whose ring cannot be had is passed over and does not exclude the polygon.
            if (!GetOuterRing(polygon->PCH[c], island, 0)) continue;
            PointArray ring;
            ToArray(island, ring);
            if (QyPolylinePolygonRelationSimple(shape, ring, 0, 0) != 0) counts = false;
          }
        }
      } else {
        counts = QyPolylinePolygonRelation(outline, shape, ends, 0, 0) != 0;
      }
      if (counts) result.push_back(Item(kind, id, k));
    }
  }
  return static_cast<int>(result.size());
}

int OrvLayer::QueryObjectsSimple(const QyArray<_FPOINT, const _FPOINT&>& shape, const std::vector<int>& ringEnds,
                                 int kind, std::vector<_ITEMID>& result, int touching, int visibleOnly) const {
  const uint32_t flags = (touching ? kQueryTouching : 0) | (visibleOnly ? kQueryVisibleOnly : 0);
  return QueryObjects(shape, ringEnds, kind, result, flags);
}

int OrvLayer::QueryObjectsInRing(const QyArray<_FPOINT, const _FPOINT&>& shape, int kind,
                                 std::vector<_ITEMID>& result, int touching, int visibleOnly) const {
  // The single ring ends at the point count, the same end QueryObjects assumes when it gets no
  // ends.
  return QueryObjectsSimple(shape, std::vector<int>{static_cast<int>(shape.GetSize())}, kind, result, touching,
                            visibleOnly);
}

// Hidden points are never returned here, whereas QueryObjects asks for visibility only under its
// flag. The corners of the rectangle may come in any order, as the half axes and the box are built
// from absolute differences and minima.
int OrvLayer::QueryObjectsInEllipse(const QyDRect& rect, std::vector<_ITEMID>& result) const {
  if (!IsKindVisible(kOrvKindPoint)) return 0;
  const double cx = (rect.x1 + rect.x2) / 2, cy = (rect.y1 + rect.y2) / 2;
  const double a = std::fabs(rect.x2 - rect.x1) / 2, b = std::fabs(rect.y2 - rect.y1) / 2;
  const QyDRect box(std::fmin(rect.x1, rect.x2), std::fmin(rect.y1, rect.y2), std::fmax(rect.x1, rect.x2),
                    std::fmax(rect.y1, rect.y2));
  const int id = GetObjectId();
  // The point records in number order, read in place: the one pass over
  // a large layer is the cost of a circle selection.
  const int count = m_points != nullptr ? std::min(GetCount(kOrvKindPoint, 1), m_pointCapacity - 1) : 0;
  for (int n = 1; n <= count; ++n) {
    const OrvPointRecord* p = &m_points[n];
    if (p->Valid != 1) continue;
    // The box test spares most distant points the ellipse measure; it cannot replace it, because
    // the corners of the box lie outside the ellipse.
    if (QyOutcodeXY(p->P[0], p->P[1], box) != 0) continue;
    const double dx = p->P[0] - cx, dy = p->P[1] - cy;
    // A flat rectangle holds only the points on its one line: along the
    // axis without extent the offset must be 0, and the measure is taken
    // over the other axis alone.
    double measure = 0;
    // For the rectangle (0, 0) to (4, 2) the half axes are 2 and 1 around (2, 1). Point (3, 1.5)
    // measures 0.25 + 0.25 and is taken; the corner (4, 2) measures 1 + 1 and is not.
    if (a > 0) measure += dx * dx / (a * a);
    else if (dx != 0) continue;
    if (b > 0) measure += dy * dy / (b * b);
    else if (dy != 0) continue;
    // A point exactly on the ellipse belongs to the result.
    if (std::sqrt(measure) <= 1) result.push_back(Item(kOrvKindPoint, id, n));
  }
  return static_cast<int>(result.size());
}

void OrvLayer::QueryObjectsInEllipseSimple(const QyDRect& rect, std::vector<_ITEMID>& result) const {
  // The count is dropped; a caller reads it from the size of result, which also holds any earlier
  // entries.
  QueryObjectsInEllipse(rect, result);
}
