// Copying the selected objects of a layer into a new layer of the same
// settings and fields: selected polygons bring their boundary arcs and their
// islands' arcs, selected arcs their end nodes; the copy's topology is
// renumbered, nested again and checked.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"

namespace {

constexpr int kNoAttributeLink = -999;

void CopyAttributes(OrvLayer& from, OrvLayer& to, int kind, int source, int target) {
  OrvDb* a = from.GetKindDb(kind);
  OrvDb* b = to.GetKindDb(kind);
  if (a == nullptr || b == nullptr) return;
  b->EnsureCapacity(target);
  if (b->GetCount(0) < target) b->SetRecordCount(target);
  b->CopyRecordFrom(target, source, a);
}

}  // namespace

OrvLayer* OrvLayer::CopySelectedToNewLayer() {
  std::unique_ptr<OrvLayer> copy(Dup(0));
  if (!copy) return nullptr;
  std::vector<int> selectedArcs, selectedNodes;
  CollectByFlag(kOrvKindArc, kOrvFlagSelected, selectedArcs);
  CollectByFlag(kOrvKindNode, kOrvFlagSelected, selectedNodes);

  // The islands that come along with a selected polygon.
  auto islandCopied = [this](const OrvPolygonRecord& island) {
    return island.Valid == 1 && (m_polType != 0 || (island.Flag & kOrvFlagHole));
  };
  auto copiedPolygon = [this](int p) {
    const OrvPolygonRecord& r = m_polygons[p];
    return r.Valid == 1 && (r.Flag & kOrvFlagSelected) && (!(r.Flag & kOrvFlagHole) || r.PAR == 0);
  };
  // Selected polygons bring every arc of their rings, so that no ring of the
  // copy names an arc that is not there.
  MarkPolygonArcs(kOrvFlagSelected);
  auto selectRing = [this](const OrvPolygonRecord& r) {
    for (int i = 0; r.PBA != nullptr && i < r.BoundaryCount; ++i) {
      const int a = std::abs(r.PBA[i]);
      if (a >= 1 && a <= m_arcCount) m_arcs[a].Flag |= kOrvFlagSelected;
    }
  };
  for (int p = 1; p <= m_polygonCount; ++p) {
    if (!copiedPolygon(p)) continue;
    selectRing(m_polygons[p]);
    for (int c = 0; m_polygons[p].PCH != nullptr && c < m_polygons[p].ChildCount; ++c) {
      const int h = m_polygons[p].PCH[c];
      if (h >= 1 && h <= m_polygonCount && islandCopied(m_polygons[h])) selectRing(m_polygons[h]);
    }
  }
  for (int n = 1; n <= m_nodeCount; ++n) m_nodes[n].Flag &= ~kOrvFlagSelected;
  for (int a = 1; a <= m_arcCount; ++a) {
    const OrvArcRecord& arc = m_arcs[a];
    if (arc.Valid != 1 || !(arc.Flag & kOrvFlagSelected)) continue;
    for (int n : {arc.N1, arc.N2})
      if (n >= 1 && n <= m_nodeCount) m_nodes[n].Flag |= kOrvFlagSelected;
  }

  std::vector<int32_t> nodeMap(static_cast<size_t>(m_nodeCount) + 1, 0);
  for (int n = 1; n <= m_nodeCount; ++n) {
    const OrvNodeRecord& node = m_nodes[n];
    if (node.Valid != 1 || !(node.Flag & kOrvFlagSelected)) continue;
    const _FPOINT at(node.P[0], node.P[1], node.P[2]);
    const int m = copy->AddNode(1, node.ArcCount, &at, kNoAttributeLink);
    if (m == 0) continue;
    OrvNodeRecord* added = copy->GetNode(m, 1);
    if (node.Arcs != nullptr && added->Arcs != nullptr)
      std::memcpy(added->Arcs, node.Arcs, sizeof(int32_t) * static_cast<size_t>(node.ArcCount));
    nodeMap[static_cast<size_t>(n)] = m;
    CopyAttributes(*this, *copy, kOrvKindNode, n, m);
  }
  // Only a curve still current for its arc travels with it.
  RemoveStaleColorMaps();
  std::vector<int32_t> arcMap(static_cast<size_t>(m_arcCount) + 1, 0);
  for (int a = 1; a <= m_arcCount; ++a) {
    const OrvArcRecord& arc = m_arcs[a];
    if (arc.Valid != 1 || !(arc.Flag & kOrvFlagSelected)) continue;
    auto mapped = [&](int n) { return n >= 1 && n <= m_nodeCount ? nodeMap[static_cast<size_t>(n)] : 0; };
    const int b = copy->AddArcBuffer(1, arc.PointCount, mapped(arc.N1), mapped(arc.N2), kNoAttributeLink);
    if (b == 0) continue;
    OrvArcRecord* added = copy->GetArc(b, 1);
    if (arc.AP != nullptr && added->AP != nullptr)
      std::memcpy(added->AP, arc.AP, sizeof(double) * 3 * static_cast<size_t>(arc.PointCount));
    std::copy(arc.CP, arc.CP + 3, added->CP);
    copy->UpdateArcBounds(added);
    arcMap[static_cast<size_t>(a)] = b;
    CopyAttributes(*this, *copy, kOrvKindArc, a, b);
    if (const OrvArcCurve* curve = m_curveDefinitions.Find(a))
      copy->GetColorMap()->Set(b, curve->points.data(), static_cast<int>(curve->points.size()), curve->kind,
                               static_cast<uint32_t>(added->TM));
  }
  auto mapArc = [&](int32_t e) -> int32_t {
    const int a = std::abs(e);
    const int32_t m = a >= 1 && a <= m_arcCount ? arcMap[static_cast<size_t>(a)] : 0;
    return e < 0 ? -m : m;
  };
  const int newArcs = copy->GetCount(kOrvKindArc, 1);
  for (int n = 1; n <= copy->GetCount(kOrvKindNode, 1); ++n) {
    OrvNodeRecord* node = copy->GetNode(n, 1);
    int kept = 0;
    for (int i = 0; node->Arcs != nullptr && i < node->ArcCount; ++i) {
      const int32_t e = mapArc(node->Arcs[i]);
      if (e != 0 && std::abs(e) <= newArcs) node->Arcs[kept++] = e;
    }
    node->ArcCount = kept;
  }

  // The nesting of the source, repaired where a PAR disagrees with a list.
  for (int p = 1; p <= m_polygonCount; ++p) {
    const OrvPolygonRecord& r = m_polygons[p];
    if (r.Valid != 1) continue;
    for (int c = 0; r.PCH != nullptr && c < r.ChildCount; ++c) {
      const int h = r.PCH[c];
      if (h >= 1 && h <= m_polygonCount && m_polygons[h].Valid == 1) m_polygons[h].PAR = p;
    }
  }
  auto mappedRing = [&](const OrvPolygonRecord& r) {
    std::vector<int32_t> ring;
    for (int i = 0; r.PBA != nullptr && i < r.BoundaryCount; ++i) ring.push_back(mapArc(r.PBA[i]));
    return ring;
  };
  bool holesAdded = false;
  for (int p = 1; p <= m_polygonCount; ++p) {
    if (!copiedPolygon(p)) continue;
    const OrvPolygonRecord& r = m_polygons[p];
    const std::vector<int32_t> ring = mappedRing(r);
    const int q = copy->AddPolygon(ring.data(), static_cast<int>(ring.size()), kNoAttributeLink, -1, 1);
    if (q == 0) continue;
    OrvPolygonRecord* added = copy->GetPolygon(q, 1);
    std::copy(r.CP, r.CP + 3, added->CP);
    added->PAR = 0;
    if (r.Flag & kOrvFlagHole) {
      added->Flag |= kOrvFlagHole;
      holesAdded = true;
    }
    CopyAttributes(*this, *copy, kOrvKindPolygon, p, q);
    for (int c = 0; r.PCH != nullptr && c < r.ChildCount; ++c) {
      const int h = r.PCH[c];
      if (h < 1 || h > m_polygonCount || !islandCopied(m_polygons[h])) continue;
      const std::vector<int32_t> hole = mappedRing(m_polygons[h]);
      const int k = copy->AddPolygon(hole.data(), static_cast<int>(hole.size()), kNoAttributeLink, q, 1);
      if (k == 0) continue;
      OrvPolygonRecord* island = copy->GetPolygon(k, 1);
      std::copy(m_polygons[h].CP, m_polygons[h].CP + 3, island->CP);
      island->Flag = kOrvFlagHole;
      island->PAR = q;
      holesAdded = true;
    }
  }
  if (copy->GetCount(kOrvKindPolygon, 1) > 0) {
    OrvPolygonRecord* universe = copy->GetPolygon(0, 1);
    if (m_polType == 0 && !holesAdded)
      for (int p = 1; p <= copy->GetCount(kOrvKindPolygon, 1); ++p) {
        OrvPolygonRecord* r = copy->GetPolygon(p, 1);
        copy->FreeVertexBuffer(r->PCH);
        r->PCH = nullptr;
        r->ChildCount = 0;
      }
    copy->FreeVertexBuffer(universe->PCH);
    copy->FreeVertexBuffer(universe->PBA);
    std::memset(static_cast<void*>(universe), 0, sizeof *universe);
    copy->UpdateBounds();
    copy->SetPolType(holesAdded ? 1 : m_polType);
    copy->RebuildIslands(nullptr);
    copy->SetPolType(m_polType);
  }
  copy->LinkArcsToPolygons(0);
  copy->UpdateBounds();

  for (int p = 1; p <= m_pointCount; ++p) {
    const OrvPointRecord& point = m_points[p];
    if (point.Valid != 1 || !(point.Flag & kOrvFlagSelected)) continue;
    const _FPOINT at(point.P[0], point.P[1], point.P[2]);
    const int q = copy->AddPoint(1, &at, kNoAttributeLink);
    if (q != 0) CopyAttributes(*this, *copy, kOrvKindPoint, p, q);
  }

  CheckArcsResult check;
  copy->CheckArcs(1, &check, nullptr);
  copy->SetFlagsAllKinds(~static_cast<uint32_t>(kOrvFlagHole | kOrvFlagForbidden), 0);

  for (int a = 1; a <= m_arcCount; ++a) m_arcs[a].Flag &= ~kOrvFlagSelected;
  for (int n = 1; n <= m_nodeCount; ++n) m_nodes[n].Flag &= ~kOrvFlagSelected;
  for (int a : selectedArcs) m_arcs[a].Flag |= kOrvFlagSelected;
  for (int n : selectedNodes) m_nodes[n].Flag |= kOrvFlagSelected;
  return copy.release();
}
