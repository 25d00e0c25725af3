// Vertex lists of arcs and polygons: arc vertices in either direction, arc
// chains, polygon outlines with their holes, and the rings of touching holes
// merged through the ring collector.
#include <algorithm>
#include <cstdlib>
#include <set>

#include "geometry/qy_plane_geom.h"
#include "layers/orv_layer.h"

namespace {

template <typename List>
void AppendArc(const OrvArcRecord& arc, int signedArc, List& points) {
  const int count = arc.PointCount;
  for (int i = 0; i < count; ++i) {
    const double* v = arc.AP + 3 * (signedArc > 0 ? i : count - 1 - i);
    points.push_back(_FPOINT(v[0], v[1], v[2]));
  }
}

}  // namespace

int OrvLayer::GetArcVertices(int signedArc, std::vector<_FPOINT>& points) const {
  const int n = std::abs(signedArc);
  const OrvArcRecord* arc = n >= 1 ? GetArc(n, 0) : nullptr;
  if (arc == nullptr) return 0;
  if (arc->AP != nullptr) AppendArc(*arc, signedArc, points);
  return points.size() > 1 ? 1 : 0;
}

int OrvLayer::GetArcVertices(int signedArc, QyArray<_FPOINT, const _FPOINT&>& points) const {
  const int n = std::abs(signedArc);
  const OrvArcRecord* arc = n >= 1 ? GetArc(n, 0) : nullptr;
  if (arc == nullptr) return 0;
  if (arc->AP != nullptr && arc->PointCount > 0) {
    // Grown once, then written in place (adding point by point checks the
    // room for every point).
    const ptrdiff_t old = points.GetSize();
    points.SetSize(old + arc->PointCount);
    _FPOINT* out = points.GetData() + old;
    const int count = arc->PointCount;
    for (int i = 0; i < count; ++i) {
      const double* v = arc->AP + 3 * (signedArc > 0 ? i : count - 1 - i);
      out[i] = _FPOINT(v[0], v[1], v[2]);
    }
  }
  return points.GetSize() > 1 ? 1 : 0;
}

int OrvLayer::CollectArcVertices(const std::vector<int32_t>& signedArcs, std::vector<_FPOINT>& points) const {
  for (size_t k = 0; k < signedArcs.size(); ++k) {
    if (!GetArcVertices(signedArcs[k], points)) return 0;
    if (k + 1 < signedArcs.size() && !points.empty()) points.pop_back();
  }
  return 1;
}

int OrvLayer::CollectArcVertices(const QyArray<int>& signedArcs, QyArray<_FPOINT, const _FPOINT&>& points) const {
  for (ptrdiff_t k = 0; k < signedArcs.GetSize(); ++k) {
    if (!GetArcVertices(signedArcs[k], points)) return 0;
    if (k + 1 < signedArcs.GetSize() && points.GetSize() > 0) points.RemoveAt(points.GetSize() - 1);
  }
  return 1;
}

int OrvLayer::BuildPolygonOutline(int polygon, QyArray<_FPOINT, const _FPOINT&>& points, QyArray<int>* partEnds,
                                  int withHoles, int reversed) {
  const OrvPolygonRecord* record = polygon >= 1 ? GetPolygon(polygon, 0) : nullptr;
  if (record == nullptr) return 0;
  const ptrdiff_t start = points.GetSize();
  for (int k = 0; k < record->BoundaryCount; ++k) {
    const int32_t entry = reversed ? -record->PBA[record->BoundaryCount - 1 - k] : record->PBA[k];
    if (k > 0 && points.GetSize() > start) points.RemoveAt(points.GetSize() - 1);
    const ptrdiff_t before = points.GetSize();
    const int n = std::abs(entry);
    if (n < 1 || GetArc(n, 0) == nullptr || !GetArcVertices(entry, points) || points.GetSize() - before < 2) {
      // A boundary that names an unreadable arc cannot stand.
      points.SetSize(start);
      DeletePolygon(polygon);
      return 0;
    }
  }
  if (partEnds) partEnds->Add(static_cast<int>(points.GetSize()));
  if (withHoles && record->ChildCount > 0 && points.GetSize() > start) {
    const _FPOINT first = points[start];
    const int room = record->ChildCount + 2;
    std::vector<QyArray<_FPOINT, const _FPOINT&>> rings(static_cast<size_t>(room));
    const int filled = CollectHoleRings(polygon, rings.data(), room);
    for (int r = 0; r < filled; ++r) {
      const QyArray<_FPOINT, const _FPOINT&>& ring = rings[static_cast<size_t>(r)];
      for (ptrdiff_t i = 0; i < ring.GetSize(); ++i) points.Add(ring[reversed ? i : ring.GetSize() - 1 - i]);
      if (partEnds) partEnds->Add(static_cast<int>(points.GetSize()));
      points.Add(first);
    }
  }
  return points.GetSize() >= 3 ? 1 : 0;
}

int OrvLayer::GetPolygonOutline(int polygon, QyArray<_FPOINT, const _FPOINT&>& points, int withHoles,
                                int reversed) {
  return BuildPolygonOutline(polygon, points, nullptr, withHoles, reversed);
}

int OrvLayer::GetOuterRing(int polygon, std::vector<_FPOINT>& points, int reversed) const {
  const OrvPolygonRecord* record = polygon >= 1 ? GetPolygon(polygon, 0) : nullptr;
  if (record == nullptr || record->PBA == nullptr) return 0;
  const size_t start = points.size();
  for (int k = 0; k < record->BoundaryCount; ++k) {
    const int32_t entry = reversed ? -record->PBA[record->BoundaryCount - 1 - k] : record->PBA[k];
    if (k > 0 && points.size() > start) points.pop_back();
    if (!GetArcVertices(entry, points)) {
      points.resize(start);
      return 0;
    }
  }
  return points.size() - start >= 3 ? 1 : 0;
}

int OrvLayer::GetPolygonOutlineMarked(int polygon, std::vector<_FPOINT>& points, int holes, int reversed,
                                      std::vector<uint8_t>* marks) {
  QyArray<_FPOINT, const _FPOINT&> ring;
  const int result = GetPolygonOutline(polygon, ring, 0, reversed);
  if (ring.GetSize() == 0) return result;
  for (ptrdiff_t i = 0; i < ring.GetSize(); ++i) points.push_back(ring[i]);
  if (marks) marks->insert(marks->end(), static_cast<size_t>(ring.GetSize()), 0);
  const _FPOINT first = ring[0];
  const OrvPolygonRecord* record = holes ? GetPolygon(polygon, 0) : nullptr;
  for (int c = 0; record != nullptr && record->PCH != nullptr && c < record->ChildCount; ++c) {
    QyArray<_FPOINT, const _FPOINT&> hole;
    GetPolygonOutline(record->PCH[c], hole, 0, reversed);
    record = GetPolygon(polygon, 0);  // a broken hole is deleted on the way
    if (hole.GetSize() == 0) continue;
    for (ptrdiff_t i = hole.GetSize() - 1; i >= 0; --i) {
      points.push_back(hole[i]);
      if (marks) marks->push_back(i == hole.GetSize() - 1 ? 1 : 0);
    }
    points.push_back(first);
    if (marks) marks->push_back(1);
  }
  return result;
}

int OrvLayer::CollectHoleRings(int polygon, QyArray<_FPOINT, const _FPOINT&>* rings, int maxRings) {
  const OrvPolygonRecord* record = polygon >= 1 ? GetPolygon(polygon, 0) : nullptr;
  if (record == nullptr || rings == nullptr || maxRings <= 0) return 0;
  const std::vector<int32_t> children(record->PCH, record->PCH + (record->PCH ? record->ChildCount : 0));
  int filled = 0;
  // Arcs of holes of several arcs; one pooled with the opposite sign cancels.
  std::vector<int32_t> pool;
  for (int32_t child : children) {
    const OrvPolygonRecord* hole = child >= 1 ? GetPolygon(child, 0) : nullptr;
    if (hole == nullptr) continue;
    if (hole->BoundaryCount <= 1) {
      if (filled >= maxRings) break;
      rings[filled].RemoveAll();
      if (GetPolygonOutline(child, rings[filled], 0, 0)) ++filled;
      continue;
    }
    for (int i = 0; hole->PBA != nullptr && i < hole->BoundaryCount; ++i) {
      const int32_t entry = hole->PBA[i];
      auto opposite = std::find(pool.begin(), pool.end(), -entry);
      if (opposite != pool.end())
        pool.erase(opposite);
      else
        pool.push_back(entry);
    }
  }
  while (!pool.empty() && filled < maxRings) {
    std::map<int, int> uses;
    for (int32_t entry : pool) uses[std::abs(entry)] = 1;
    std::vector<int32_t> chain;
    if (!CollectPolygonArcs(uses, chain) || chain.empty()) break;
    const size_t before = pool.size();
    for (int32_t entry : chain)
      pool.erase(std::remove_if(pool.begin(), pool.end(), [&](int32_t e) { return std::abs(e) == std::abs(entry); }),
                 pool.end());
    if (pool.size() == before) break;
    QyArray<int> arcs;
    for (int32_t entry : chain) arcs.Add(entry);
    rings[filled].RemoveAll();
    if (CollectArcVertices(arcs, rings[filled])) ++filled;
  }
  return filled;
}

int OrvLayer::GetPolygonRings(int polygon, std::vector<std::vector<_FPOINT>>& rings, int reversed) {
  const OrvPolygonRecord* record = polygon >= 1 ? GetPolygon(polygon, 0) : nullptr;
  if (record == nullptr) return 0;
  std::map<int, int> uses;
  for (int c = 0; record->PCH != nullptr && c < record->ChildCount; ++c) {
    const OrvPolygonRecord* hole = record->PCH[c] >= 1 ? GetPolygon(record->PCH[c], 0) : nullptr;
    if (hole == nullptr) continue;
    if (hole->BoundaryCount <= 1) {
      std::vector<_FPOINT> ring;
      if (GetOuterRing(record->PCH[c], ring, reversed)) rings.push_back(std::move(ring));
      continue;
    }
    for (int i = 0; hole->PBA != nullptr && i < hole->BoundaryCount; ++i) ++uses[std::abs(hole->PBA[i])];
  }
  while (!uses.empty()) {
    std::vector<int32_t> chain;
    if (!CollectPolygonArcs(uses, chain) || chain.empty()) break;
    size_t removed = 0;
    for (int32_t entry : chain) removed += uses.erase(std::abs(entry));
    if (removed == 0) break;
    std::vector<_FPOINT> ring;
    if (!CollectArcVertices(chain, ring)) continue;
    if (reversed) std::reverse(ring.begin(), ring.end());
    rings.push_back(std::move(ring));
  }
  return static_cast<int>(rings.size());
}

int OrvLayer::CollectPolygonArcs(std::map<int, int>& arcUses, std::vector<int32_t>& ring) const {
  for (auto it = arcUses.end(); it != arcUses.begin();) {
    --it;
    if (it->second > 1) it->second %= 2;
    if (it->second != 1) it = arcUses.erase(it);
  }
  const int arcCount = GetCount(kOrvKindArc, 1);
  const int nodeCount = GetCount(kOrvKindNode, 1);
  auto endNode = [&](int32_t entry) {
    const OrvArcRecord& arc = *GetArc(std::abs(entry), 1);
    return entry > 0 ? arc.N2 : arc.N1;
  };
  auto liveArc = [&](int n) { return n >= 1 && n <= arcCount && GetArc(n, 1)->Valid == 1; };
  auto liveNode = [&](int n) { return n >= 1 && n <= nodeCount && GetNode(n, 1)->Valid == 1; };
  auto listHas = [&](const OrvNodeRecord& node, int32_t entry) {
    return node.Arcs != nullptr && std::find(node.Arcs, node.Arcs + node.ArcCount, entry) != node.Arcs + node.ArcCount;
  };
  for (const auto& [arcNumber, uses] : arcUses) {
    (void)uses;
    for (int32_t start : {arcNumber, -arcNumber}) {
      ring.assign(1, start);
      std::set<int> visited;
      for (;;) {
        const int32_t q = ring.back();
        const int c = std::abs(q);
        if (!visited.insert(c).second) break;
        if (!liveArc(c)) return 0;
        const OrvArcRecord& arc = *GetArc(c, 1);
        if (ring.size() == 1 && arc.N1 == arc.N2) return 1;
        const int g = endNode(q);
        if (!liveNode(g)) return 0;
        const OrvNodeRecord& node = *GetNode(g, 1);
        int32_t next = 0;
        for (int i = 0; node.Arcs != nullptr && i < node.ArcCount; ++i) {
          const int a = std::abs(node.Arcs[i]);
          if (a != c && arcUses.count(a)) {
            next = node.Arcs[i];
            break;
          }
        }
        if (next == 0) break;
        ring.push_back(next);
        if (!liveArc(std::abs(next))) break;
        const int w = endNode(next);
        if (!liveNode(w)) break;
        if (listHas(*GetNode(w, 1), ring.front())) {
          std::vector<_FPOINT> outline;
          CollectArcVertices(ring, outline);
          if (QyPolygonSignedArea(outline) < 0) {
            std::reverse(ring.begin(), ring.end());
            for (int32_t& entry : ring) entry = -entry;
          }
          return 1;
        }
      }
    }
  }
  return 0;
}
