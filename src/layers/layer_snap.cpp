// The snap target search of the map tools: the point, node, arc vertex,
// segment midpoint, label anchor, curve point, polygon label point or arc
// crossing nearest to the mouse position, or the nearest point on an arc
// segment or on an edge of the layer's extent.
#include <algorithm>
#include <cmath>

#include "geometry/qy_plane_geom.h"
#include "layers/layer_view_service.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_cover_quad.h"

namespace {

// Both classes start at this distance, so the first accepted candidate wins the `d < best` test.
// The caller also gets it in *distance when nothing is found.
constexpr double kNoTarget = 1e30;
// These targets share one pass over the arcs. kSnapCrossing is left out because it needs a pass of
// its own that first gathers the arcs in reach and then pairs them.
constexpr uint32_t kAnyArcTarget = kSnapVertex | kSnapMidpoint | kSnapSegment | kSnapCurvePoint | kSnapLabelAnchor;

_FPOINT At(const double* p) { return _FPOINT(p[0], p[1], p[2]); }

// The best target of one class (points or lines).
struct SnapClass {
  // 0 means that nothing has been taken yet; the end of FindSnapTarget tests this field, not
  // `best`.
  uint32_t code = 0;
  double best = kNoTarget;
  _FPOINT where;
  _ITEMID info;
  // Replaces the target without comparing, so callers test `d < best` first. That test is strict:
  // of two candidates at the same distance the one visited earlier stays, which makes the order of
  // the searches below part of the result.
  void Take(uint32_t targetCode, double d, const _FPOINT& p, int kind, int derived, int number, int index) {
    code = targetCode;
    best = d;
    where = p;
    info = _ITEMID();
    info.kind = static_cast<uint8_t>(kind);
    info.background = static_cast<uint8_t>(derived);
    info.number = static_cast<uint32_t>(number);
    info.fourth = static_cast<uint32_t>(index);
  }
};

// Calls visit for the numbers of the kind to examine, in ascending order:
// those whose rectangles the kind's cover finds meeting the search
// rectangle when the layer keeps a cover, else every number.
template <class Visit>
void ForEachCandidate(const OrvLayer& layer, int kind, const QyDRect& rect, Visit visit) {
  // Sorting and removing repeats gives each number once and in ascending order, so ties fall the
  // same way with a cover as in the plain loop below.
  if (const OrvLayerCoverQuad* cover = layer.GetCover(kind)) {
    std::vector<int32_t> candidates;
    cover->QueryRect(rect, candidates);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (int32_t n : candidates) visit(n);
    return;
  }
  const int count = layer.GetCount(kind, 1);
  for (int n = 1; n <= count; ++n) visit(n);
}

}  // namespace

// Answers the code of the target found, or 0. `info` is input as well as output: when its layer
// field holds kOrvSnapMovingTag, its kind, number and index name the object being moved, which
// must not snap to itself. Point-like and line-like targets compete separately, and the two
// winners are weighed against each other at the end.
int OrvLayer::FindSnapTarget(uint32_t flags, const _FPOINT& position, double rx, double ry, int ellipse,
                             _FPOINT* target, double* distance, _ITEMID* info, double scale) {
  const QyDRect rect(position.x - rx, position.y - ry, position.x + rx, position.y + ry);
  const double k = AspectFactor(position, rx);
  int movingKind = 0, movingNumber = 0, movingIndex = -1;
  if (info != nullptr && info->layer == kOrvSnapMovingTag) {
    movingKind = info->kind;
    movingNumber = static_cast<int>(info->number);
    movingIndex = static_cast<int>(info->fourth);
  }
  // A radius of 0 accepts only an offset of exactly 0 on that axis, without dividing 0 by 0. With
  // rx 10 and ry 5, the offset (6, 3) gives 0.36 + 0.36 = 0.72 and passes, while (8, 4) gives 1.28
  // and fails although it lies in the rectangle.
  auto inEllipse = [&](double dx, double dy) {
    const double ex = rx > 0 ? dx / rx : (dx == 0 ? 0 : HUGE_VAL);
    const double ey = ry > 0 ? dy / ry : (dy == 0 ? 0 : HUGE_VAL);
    return std::sqrt(ex * ex + ey * ey) <= 1;
  };
  // A point candidate: in the rectangle and, with the switch, the ellipse.
  auto holds = [&](const _FPOINT& p) {
    if (QyOutcodePoint(p, rect) != 0) return false;
    return !ellipse || inEllipse(p.x - position.x, p.y - position.y);
  };
  auto distanceTo = [&](const _FPOINT& p) { return std::hypot(p.x - position.x, p.y - position.y); };
  // The nearest point of a segment, tested as the segment step says.
  auto segmentFoot = [&](const _FPOINT& a, const _FPOINT& b, _FPOINT* foot) {
    // The ellipse test uses the offset the helper returns, the rectangle test the foot itself.
    // Callers then rank the foot by its plain distance from the position.
    const _FPOINT offset = OrvNearestOnSegmentScaled(a, b, rect, k, foot);
    return ellipse ? inEllipse(offset.x, offset.y) : QyOutcodePoint(*foot, rect) == 0;
  };
  // The scale filter of a kind, when it has symbology and a class field.
  struct Filter {
    OrvDb* table = nullptr;
    RenderParams* params = nullptr;
    int32_t keys[4] = {-1, -1, -1, -1};
  };
  // With a scale of 0 or less the filter keeps its null parameters, and `passes` then accepts
  // every record.
  auto filterOf = [&](int kind) {
    Filter f;
    if (scale > 0) {
      f.table = GetKindDb(kind);
      f.params = FindKindNamedItem(kind);
      if (f.params != nullptr) GetRenderKeyFields(kind, f.keys);
    }
    return f;
  };
  // Only arcs are asked about their pen; points and nodes both go through the point pattern query.
  auto passes = [&](const Filter& f, int kind, int n) {
    if (f.params == nullptr || f.keys[0] < 0) return true;
    return (kind == kOrvKindArc ? OrvArcPenShownAtScale(f.table, n, f.keys[0], f.params, scale)
                                : OrvPntPatShownAtScale(f.table, n, f.keys[0], f.params, scale)) != 0;
  };

  SnapClass point, line;
  // Points (0x40) and nodes (0x1): each valid one in the rectangle, not the
  // one left out, passing the ellipse and the scale filter.
  auto searchPositions = [&](int kind, uint32_t code) {
    const Filter filter = filterOf(kind);
    ForEachCandidate(*this, kind, rect, [&](int n) {
      const double* p = nullptr;
      if (kind == kOrvKindPoint) {
        if (const OrvPointRecord* record = GetPoint(n, 1); record != nullptr && record->Valid == 1) p = record->P;
      } else if (const OrvNodeRecord* record = GetNode(n, 1); record != nullptr && record->Valid == 1) {
        p = record->P;
      }
      // A null p stands for a missing or invalid record. The moving point or node is recognised by
      // kind and number alone; its index plays no part.
      if (p == nullptr || (movingKind == kind && movingNumber == n)) return;
      const _FPOINT at = At(p);
      if (!holds(at) || !passes(filter, kind, n)) return;
      const double d = distanceTo(at);
      if (d < point.best) point.Take(code, d, at, kind, 0, n, 0);
    });
  };
  if (flags & kSnapPoint) searchPositions(kOrvKindPoint, kSnapPoint);
  if (flags & kSnapNode) searchPositions(kOrvKindNode, kSnapNode);
  // Looked up once here because the arc pass and the crossing pass both use it.
  const Filter arcFilter = (flags & (kAnyArcTarget | kSnapCrossing)) ? filterOf(kOrvKindArc) : Filter();
  if (flags & kAnyArcTarget) {
    ForEachCandidate(*this, kOrvKindArc, rect, [&](int a) {
      const OrvArcRecord* arc = GetArc(a, 1);
      if (arc == nullptr || arc->Valid != 1 || arc->AP == nullptr) return;
      // Needed even after the cover query: without a cover ForEachCandidate hands over every arc
      // of the layer, and this test spares their vertices.
      if (QyRectOutside(QyDRect(arc->Bounds[0], arc->Bounds[1], arc->Bounds[2], arc->Bounds[3]), rect)) return;
      if (!passes(arcFilter, kOrvKindArc, a)) return;
      const int n = arc->PointCount;
      if (flags & kSnapVertex) {
        // The two end points are not offered as vertices: five points give the indices 1, 2 and 3,
        // two points give none. A moving arc loses only the vertex being dragged, so it can still
        // snap to its own other vertices.
        for (int i = 1; i + 1 < n; ++i) {
          if (movingKind == kOrvKindArc && movingNumber == a && movingIndex == i) continue;
          const _FPOINT at = At(arc->AP + 3 * i);
          if (!holds(at)) continue;
          const double d = distanceTo(at);
          if (d < point.best) point.Take(kSnapVertex, d, at, kOrvKindArc, 0, a, i);
        }
      }
      // A foot on a segment goes to the line class, unlike the other arc targets; the stored index
      // is that of the segment's first vertex.
      if (flags & kSnapSegment) {
        for (int i = 0; i + 1 < n; ++i) {
          _FPOINT foot;
          if (!segmentFoot(At(arc->AP + 3 * i), At(arc->AP + 3 * i + 3), &foot)) continue;
          const double d = distanceTo(foot);
          if (d < line.best) line.Take(kSnapSegment, d, foot, kOrvKindArc, 0, a, i);
        }
      }
      if (flags & kSnapMidpoint) {
        for (int i = 0; i + 1 < n; ++i) {
          const double* p = arc->AP + 3 * i;
          const _FPOINT mid((p[0] + p[3]) / 2, (p[1] + p[4]) / 2, 0);
          if (!holds(mid)) continue;
          const double d = distanceTo(mid);
          if (d < point.best) point.Take(kSnapMidpoint, d, mid, kOrvKindArc, 1, a, i);
        }
      }
      if (flags & kSnapLabelAnchor) {
        _FPOINT anchor;
        // A third value above 0 means the arc has a stored anchor, which is used as it stands;
        // otherwise the position is worked out by GetArcLabelPoint.
        if (arc->CP[2] > 0) anchor = At(arc->CP);
        else if (!GetArcLabelPoint(a, &anchor, nullptr, nullptr, 0)) return;
        if (holds(anchor)) {
          const double d = distanceTo(anchor);
          if (d < point.best) point.Take(kSnapLabelAnchor, d, anchor, kOrvKindArc, 1, a, 0);
        }
      }
      if (flags & kSnapCurvePoint) {
        if (const OrvArcCurve* curve = m_curveDefinitions.Find(a)) {
          for (size_t i = 0; i < curve->points.size(); ++i) {
            const _FPOINT& at = curve->points[i];
            if (!holds(at)) continue;
            const double d = distanceTo(at);
            // The index counts within the curve's own point list, not among the arc's vertices.
            if (d < point.best) point.Take(kSnapCurvePoint, d, at, kOrvKindArc, 1, a, static_cast<int>(i));
          }
        }
      }
    });
  }
  if (flags & kSnapPolygonLabel) {
    const int count = GetCount(kOrvKindPolygon, 1);
    // Polygons are walked from first to last without a cover and without the scale filter; one
    // whose third label value is not above 0 is passed over.
    for (int p = 1; p <= count; ++p) {
      const OrvPolygonRecord* polygon = GetPolygon(p, 1);
      if (polygon == nullptr || polygon->Valid != 1 || !(polygon->CP[2] > 0)) continue;
      const _FPOINT at = At(polygon->CP);
      if (!holds(at)) continue;
      const double d = distanceTo(at);
      if (d < point.best) point.Take(kSnapMidpoint, d, at, kOrvKindPolygon, 0, p, 0);
    }
  }
  if (flags & kSnapCrossing) {
    std::vector<int> near;
    ForEachCandidate(*this, kOrvKindArc, rect, [&](int a) {
      const OrvArcRecord* arc = GetArc(a, 1);
      if (arc == nullptr || arc->Valid != 1 || arc->AP == nullptr) return;
      if (QyRectOutside(QyDRect(arc->Bounds[0], arc->Bounds[1], arc->Bounds[2], arc->Bounds[3]), rect)) return;
      bool comes = false;
      // One segment in reach is enough to make the arc a partner, so the loop stops at the first.
      for (int i = 0; i + 1 < arc->PointCount && !comes; ++i) {
        _FPOINT foot;
        comes = segmentFoot(At(arc->AP + 3 * i), At(arc->AP + 3 * i + 3), &foot);
      }
      if (comes && passes(arcFilter, kOrvKindArc, a)) near.push_back(a);
    });
    std::vector<_FPOINT> meetings;
    for (size_t i = 0; i < near.size(); ++i) {
      // Starting at i pairs each arc with itself too, which lets an arc's crossings with itself
      // count. Three arcs make six calls: 0-0, 0-1, 0-2, 1-1, 1-2 and 2-2.
      for (size_t j = i; j < near.size(); ++j) {
        // Emptied for each pair so that the meetings of an earlier pair are not measured again
        // under another arc's number.
        meetings.clear();
        SplitArcsAtCrossings(near[i], near[j], kSplitCrossings | kSplitMarkOnly | kSplitNoMarks, nullptr, &meetings);
        for (const _FPOINT& m : meetings) {
          if (ellipse && !inEllipse(m.x - position.x, m.y - position.y)) continue;
          const double d = distanceTo(m);
          if (d < point.best) point.Take(kSnapCrossing, d, _FPOINT(m.x, m.y, 0), kOrvKindArc, 0, near[i], 0);
        }
      }
    }
  }
  if (flags & kSnapExtentEdge) {
    _FPOINT corners[4];
    if (GetCornerPoints(corners)) {
      // The modulus closes the outline: edge 3 runs from corner 3 back to corner 0. The target has
      // kind 0 and number 0, and its index is the edge.
      for (int i = 0; i < 4; ++i) {
        _FPOINT foot;
        if (!segmentFoot(corners[i], corners[(i + 1) % 4], &foot)) continue;
        const double d = distanceTo(foot);
        if (d < line.best) line.Take(kSnapExtentEdge, d, foot, 0, 0, 0, i);
      }
    }
  }

  // A point is preferred unless the line is clearly nearer. With rx and ry 30, R is about 42.4: a
  // point at 20 against a line at 5 fails all three tests (20 > 10, 5 < R, 20 > 14.1), so the line
  // wins. A point at 12 still wins, because 12 is below R / 3.
  if (point.code != 0 && line.code != 0) {
    const double J = point.best, K = line.best, R = std::sqrt(rx * rx + ry * ry);
    if (J <= 2 * K || (R > J && K > R) || J < R / 3) line.code = 0;
    else point.code = 0;
  }
  const SnapClass* found = point.code != 0 ? &point : (line.code != 0 ? &line : nullptr);
  if (found == nullptr) {
    // On a miss the target keeps its x and y, and `info` is not touched, so a moving tag in it
    // survives.
    if (distance != nullptr) *distance = kNoTarget;
    if (target != nullptr && !(flags & kSnapKeepZ)) target->z = 0;
    return 0;
  }
  if (target != nullptr) {
    *target = found->where;
    if (!(flags & kSnapKeepZ)) target->z = 0;
  }
  if (distance != nullptr) *distance = found->best;
  // Overwrites the moving tag with this layer's id; a caller that goes on dragging has to set the
  // tag again before its next search.
  if (info != nullptr) {
    *info = found->info;
    info->layer = static_cast<uint32_t>(GetObjectId());
  }
  return static_cast<int>(found->code);
}
