// Record packing: the deleted records of every kind of a layer removed for
// good, the survivors numbered from 1 in their old order, every reference
// and attribute table following; and the deferred-source tests that keep a
// layer loaded on demand from being packed.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"

namespace {

// The n-th valid record gets number n; 0 for a removed one and for index 0.
template <class Record>
std::vector<int32_t> SurvivorMap(const Record* records, int count, int* survivors) {
  // The map has count + 1 entries so that it can be read with a record number directly; entry 0
  // stays 0. Four records with number 2 removed give {0, 1, 0, 2, 3} and 3 survivors, and a null
  // array gives zeros throughout.
  std::vector<int32_t> map(static_cast<size_t>(count) + 1, 0);
  int next = 0;
  for (int n = 1; records != nullptr && n <= count; ++n)
    if (records[n].Valid == 1) map[static_cast<size_t>(n)] = ++next;
  *survivors = next;
  return map;
}

// Moves the survivors down to their new numbers, in place.
template <class Record>
void MoveDown(Record* records, int count, const std::vector<int32_t>& map) {
  // A new number is at most the old one, so walking upwards overwrites slots that were read
  // before. With the map {0, 1, 0, 2} record 1 stays and record 3 is copied into slot 2.
  for (int n = 1; records != nullptr && n <= count; ++n) {
    const int32_t to = map[static_cast<size_t>(n)];
    if (to != 0 && to != n) records[to] = records[n];
  }
  int survivors = 0;
  for (int n = 1; n <= count; ++n) survivors += map[static_cast<size_t>(n)] != 0 ? 1 : 0;
  // The slots behind the last survivor still hold the old copies, for nodes and arcs with the same
  // buffer pointers as the moved records. Zeroing them leaves one holder for each buffer and takes
  // Valid away from the stale copies.
  for (int n = survivors + 1; records != nullptr && n <= count; ++n)
    std::memset(static_cast<void*>(&records[n]), 0, sizeof(Record));
}

}  // namespace

int OrvLayer::IsDeferredSourceReady() const {
  // A state without a path name does not count as ready, since there is nothing to load from.
  // PackRecords is stricter and refuses as soon as m_stateInt is set, path or not.
  if (m_stateInt == 0) return 0;
  return const_cast<OrvLayer*>(this)->GetPathName().empty() ? 0 : 1;
}

int32_t OrvLayer::HasDeferredRecord() const { return m_recordPresent; }

int OrvLayer::HasRecordTracking() const { return HasDeferredSource(); }

int OrvLayer::HasDeferredSource() const {
  // One of the three signs is enough: the state byte, a state with a path name, or a record marked
  // present.
  return m_stateByte != 0 || IsDeferredSourceReady() || HasDeferredRecord() != 0 ? 1 : 0;
}

// Drops the members that IsValidObject refuses, then the unions this leaves empty. It looks
// members up by their present numbers, so it has to run before the records of that kind are
// renumbered. With compact 0 the unions keep their own numbers and emptied ones stay behind as
// invalid slots.
void OrvLayer::CleanUnions(int memberKind, int compact) {
  const int slot = memberKind >= 1 && memberKind <= 4 ? OrvLayerKindSlot(memberKind) : -1;
  if (slot < 0 || m_unions[slot] == nullptr || m_unionCount[slot] < 1) return;
  OrvUnionRecord* records = m_unions[slot];
  bool anyGone = false;
  for (int u = 1; u <= m_unionCount[slot]; ++u) {
    OrvUnionRecord& onion = records[u];
    if (onion.Valid != 1) {
      anyGone = true;
      continue;
    }
    // Members are closed up in place. With members {4, 7, 9}, Pilot 3 and object 7 gone, the list
    // becomes {4, 9} and Pilot becomes 2, because Pilot counts from 1. If the pilot itself is
    // gone, Pilot becomes 0.
    int kept = 0, pilot = 0;
    for (int m = 0; onion.Members != nullptr && m < onion.MemberCount; ++m) {
      if (!IsValidObject(memberKind, onion.Members[m], 0)) continue;
      // The pilot follows its member to the member's new place.
      if (m + 1 == onion.Pilot) pilot = kept + 1;
      onion.Members[kept++] = onion.Members[m];
    }
    // Nothing was dropped, so the pilot still holds. A valid union that had no members to begin
    // with also leaves here and is kept.
    if (kept == onion.MemberCount) continue;
    onion.MemberCount = kept;
    onion.Pilot = pilot;
    if (kept == 0) {
      FreeVertexBuffer(onion.Members);
      onion.Members = nullptr;
      onion.Valid = 0;
      anyGone = true;
    }
  }
  if (!compact || !anyGone) return;
  int next = 0;
  // The number advances for valid unions alone, because the && skips the increment for the others.
  // As next never exceeds u, the copy overwrites slots already passed.
  for (int u = 1; u <= m_unionCount[slot]; ++u)
    if (records[u].Valid == 1 && ++next != u) records[next] = records[u];
  // The moved unions left their Members pointers behind in these slots; clearing them keeps a list
  // from being reachable through two records.
  for (int u = next + 1; u <= m_unionCount[slot]; ++u) std::memset(static_cast<void*>(&records[u]), 0, sizeof records[u]);
  m_unionCount[slot] = next;
}

// Returns 0 with nothing changed while any deferred state is set, otherwise 1. References are
// rewritten through maps from old to new numbers, so each map has to be built before the records
// it describes are moved.
int OrvLayer::PackRecords() {
  if (m_stateInt != 0 || m_stateByte != 0 || m_recordPresent != 0) return 0;
  LoadDeferred(0, nullptr);
  bool rangeError = false;
  // This comes first because the members are still old numbers here and the removed records can
  // still be recognised in their old places.
  for (int kind : {kOrvKindNode, kOrvKindArc, kOrvKindPolygon, kOrvKindPoint}) CleanUnions(kind, 1);

  // The table of a kind keeps the records of the survivors only.
  auto packTable = [&](int kind, const std::vector<int32_t>& map) {
    OrvDb* table = GetKindDb(kind);
    if (table == nullptr) return;
    table->SetOwnerLayer(nullptr, kind);
    table->ResetSelection();
    const int count = static_cast<int>(map.size()) - 1;
    // Runs of removed records are deleted from the end, so that the numbers still to be visited
    // agree with the map. For {0, 1, 0, 0, 2} row 4 is passed over, rows 2 and 3 go in one call,
    // and the walk resumes at 1.
    for (int n = count; n >= 1;) {
      if (map[static_cast<size_t>(n)] != 0) {
        --n;
        continue;
      }
      int start = n;
      while (start > 1 && map[static_cast<size_t>(start - 1)] == 0) --start;
      table->DeleteRecords(start, n - start + 1, 0);
      n = start - 1;
    }
    table->SetOwnerLayer(this, kind);
    table->ClearModified();
  };
  auto renumberUnions = [&](int kind, const std::vector<int32_t>& map) {
    const int slot = OrvLayerKindSlot(kind);
    for (int u = 1; m_unions[slot] != nullptr && u <= m_unionCount[slot]; ++u) {
      OrvUnionRecord& onion = m_unions[slot][u];
      for (int m = 0; onion.Members != nullptr && m < onion.MemberCount; ++m) {
        const int32_t member = onion.Members[m];
        // A number outside the map becomes 0, so the lookup cannot read past its end.
        onion.Members[m] = member >= 0 && member < static_cast<int32_t>(map.size()) ? map[static_cast<size_t>(member)] : 0;
      }
    }
  };

  if (m_pointCount > 0) {
    int survivors = 0;
    const std::vector<int32_t> map = SurvivorMap(m_points, m_pointCount, &survivors);
    if (survivors != m_pointCount) {
      packTable(kOrvKindPoint, map);
      MoveDown(m_points, m_pointCount, map);
      m_pointCount = survivors;
    }
    renumberUnions(kOrvKindPoint, map);
  }
  if (m_normalCount > 0) {
    int survivors = 0;
    const std::vector<int32_t> map = SurvivorMap(m_normalPoints, m_normalCount, &survivors);
    // The survivors go into a new array of their exact number plus slot 0. If the allocation
    // fails, the old array, its count and its capacity stay as they were.
    auto* fresh = static_cast<OrvNormalPointRecord*>(std::calloc(static_cast<size_t>(survivors) + 1, sizeof(OrvNormalPointRecord)));
    if (fresh != nullptr) {
      for (int n = 1; n <= m_normalCount; ++n)
        if (map[static_cast<size_t>(n)] != 0) fresh[map[static_cast<size_t>(n)]] = m_normalPoints[n];
      FreeRecords(m_normalPoints, m_normalCapacity, sizeof(OrvNormalPointRecord));
      m_normalPoints = fresh;
      m_normalCapacity = survivors + 1;
      m_normalCount = survivors;
    }
  }

  int nodeSurvivors = 0, arcSurvivors = 0;
  // Both maps are needed before either kind is touched, since nodes list arc numbers and arcs name
  // their end nodes.
  const std::vector<int32_t> nodeMap = SurvivorMap(m_nodes, m_nodeCount, &nodeSurvivors);
  const std::vector<int32_t> arcMap = SurvivorMap(m_arcs, m_arcCount, &arcSurvivors);
  packTable(kOrvKindNode, nodeMap);
  packTable(kOrvKindArc, arcMap);
  // The old counts bound every number read from the records below; m_arcCount and m_nodeCount
  // themselves are lowered near the end.
  const int oldArcs = m_arcCount, oldNodes = m_nodeCount;
  for (int n = 1; n <= oldNodes; ++n) {
    OrvNodeRecord& node = m_nodes[n];
    if (nodeMap[static_cast<size_t>(n)] == 0) {
      if (node.Valid != 1) FreeVertexBuffer(node.Arcs);
      continue;
    }
    for (int i = 0; node.Arcs != nullptr && i < node.ArcCount; ++i) {
      const int32_t e = node.Arcs[i];
      // An entry carries a sign besides the arc number, and the sign must survive: if arc 5
      // becomes 3, then -5 becomes -3. A number beyond the old arcs is left alone and leads to
      // CheckArcs at the end.
      if (e >= 1 && e <= oldArcs) node.Arcs[i] = arcMap[static_cast<size_t>(e)];
      else if (e <= 0 && e >= -oldArcs) node.Arcs[i] = -arcMap[static_cast<size_t>(-e)];
      else rangeError = true;
    }
  }
  for (int a = 1; a <= oldArcs; ++a) {
    OrvArcRecord& arc = m_arcs[a];
    if (arcMap[static_cast<size_t>(a)] == 0) {
      if (arc.Valid != 1) FreeVertexBuffer(arc.AP);
      continue;
    }
    // An end of 0 is an arc without a node there (a layer drawn without
    // topology): it stays 0. Only numbers outside the nodes are errors, or
    // every load of such a layer would rebuild its topology and renumber
    // its arcs away from their attribute records.
    for (int32_t* end : {&arc.N1, &arc.N2}) {
      if (*end >= 1 && *end <= oldNodes) *end = nodeMap[static_cast<size_t>(*end)];
      else if (*end != 0) rangeError = true;
    }
  }
  MoveDown(m_nodes, oldNodes, nodeMap);
  MoveDown(m_arcs, oldArcs, arcMap);

  // Polygons whose boundary names a removed arc go too.
  int polygonSurvivors = 0;
  for (int p = 1; p <= m_polygonCount; ++p) {
    OrvPolygonRecord& polygon = m_polygons[p];
    if (polygon.Valid != 1) continue;
    for (int i = 0; polygon.PBA != nullptr && i < polygon.BoundaryCount; ++i) {
      // The boundary is signed like the arc list of a node, but here 0 is no valid entry and
      // removes the polygon, as does a number out of range.
      const int32_t e = polygon.PBA[i], a = std::abs(e);
      if (a < 1 || a > oldArcs || arcMap[static_cast<size_t>(a)] == 0) {
        polygon.Valid = 0;
        break;
      }
      polygon.PBA[i] = e < 0 ? -arcMap[static_cast<size_t>(a)] : arcMap[static_cast<size_t>(a)];
    }
    polygonSurvivors += polygon.Valid == 1 ? 1 : 0;
  }
  std::vector<int32_t> polygonMap;
  // With no polygon lost the numbers stand and polygonMap stays empty, which later tells that the
  // polygon unions need no renumbering.
  if (polygonSurvivors != m_polygonCount) {
    int survivors = 0;
    polygonMap = SurvivorMap(m_polygons, m_polygonCount, &survivors);
    auto* fresh = static_cast<OrvPolygonRecord*>(std::calloc(static_cast<size_t>(survivors) + 1, sizeof(OrvPolygonRecord)));
    if (fresh != nullptr) {
      fresh[0] = m_polygons[0];
      for (int p = 1; p <= m_polygonCount; ++p) {
        // This is a plain copy, so a survivor's PBA and PCH buffers pass to the new array. Just
        // the buffers of removed polygons are freed, and the old array is later released without
        // them.
        if (polygonMap[static_cast<size_t>(p)] != 0) fresh[polygonMap[static_cast<size_t>(p)]] = m_polygons[p];
        else {
          FreeVertexBuffer(m_polygons[p].PBA);
          FreeVertexBuffer(m_polygons[p].PCH);
        }
      }
      const int oldPolygons = m_polygonCount;
      auto mapped = [&](int32_t p) {
        return p >= 1 && p <= oldPolygons ? polygonMap[static_cast<size_t>(p)] : 0;
      };
      std::vector<int32_t> orphans;
      // The pass starts at 0 because the universe polygon has a child list to renumber too.
      for (int p = 0; p <= survivors; ++p) {
        OrvPolygonRecord& polygon = fresh[p];
        const int32_t parent = polygon.PAR;
        polygon.PAR = mapped(parent);
        // A polygon whose parent went becomes a top-level polygon, listed by
        // the universe polygon so that the island tree still finds it.
        if (p != 0 && parent >= 1 && polygon.PAR == 0) orphans.push_back(p);
        int kept = 0;
        for (int i = 0; polygon.PCH != nullptr && i < polygon.ChildCount; ++i)
          if (const int32_t child = mapped(polygon.PCH[i]); child > 0) polygon.PCH[kept++] = child;
        polygon.ChildCount = kept;
      }
      if (!orphans.empty()) {
        OrvPolygonRecord& universe = fresh[0];
        // The size is taken after the child list was closed up, so the orphans follow the kept
        // children directly: 2 children and 3 orphans give 5 entries, the orphans at 2 to 4.
        const size_t old = sizeof(int32_t) * static_cast<size_t>(universe.ChildCount);
        auto* list = static_cast<int32_t*>(ReallocVertexBuffer(universe.PCH, old, old + sizeof(int32_t) * orphans.size()));
        if (list != nullptr) {
          for (int32_t orphan : orphans) list[universe.ChildCount++] = orphan;
          universe.PCH = list;
        }
      }
      // The old array is released with its old capacity, so m_polygonCapacity may change only
      // afterwards. LinkArcsToPolygons comes last, when the boundaries, the arcs and the polygons
      // all carry their new numbers.
      FreeRecords(m_polygons, m_polygonCapacity, sizeof(OrvPolygonRecord));
      m_polygons = fresh;
      packTable(kOrvKindPolygon, polygonMap);
      m_polygonCapacity = survivors + 1;
      m_polygonCount = survivors;
      LinkArcsToPolygons(0);
    }
  }
  renumberUnions(kOrvKindArc, arcMap);
  renumberUnions(kOrvKindNode, nodeMap);
  if (!polygonMap.empty()) renumberUnions(kOrvKindPolygon, polygonMap);

  // Curve records follow their arcs; those of removed arcs go.
  std::vector<OrvArcCurve> curves;
  // The curves are copied out before the store is cleared. Renaming them one by one in the store
  // could meet an entry still filed under the new number, as when arc 5 becomes 3 and the old 3 is
  // still there.
  for (const auto& [arc, curve] : m_curveDefinitions.All())
    if (arc >= 1 && arc <= oldArcs && arcMap[static_cast<size_t>(arc)] != 0) {
      curves.push_back(curve);
      curves.back().arc = arcMap[static_cast<size_t>(arc)];
    }
  m_curveDefinitions.Clear();
  for (const OrvArcCurve& curve : curves) {
    m_curveDefinitions.Set(curve.arc, curve.points.data(), static_cast<int>(curve.points.size()), curve.kind,
                           curve.time);
    // Set takes no flag, so it is put back on the stored entry afterwards.
    if (const OrvArcCurve* kept = m_curveDefinitions.Find(curve.arc)) const_cast<OrvArcCurve*>(kept)->flag = curve.flag;
  }
  m_arcCount = arcSurvivors;
  m_nodeCount = nodeSurvivors;
  PackCells(nullptr);
  const int kinds[] = {kOrvKindArc, kOrvKindNode, kOrvKindPolygon, kOrvKindPoint, kOrvKindGridCell};
  for (int kind : kinds) {
    OrvDb* table = GetKindDb(kind);
    if (table == nullptr) continue;
    bool any = false;
    // One valid object is enough to keep the table; a kind without any gets its table emptied.
    // This follows PackCells so that the grid cells are judged in their packed state.
    for (int n = 1; n <= GetCount(kind, 1) && !any; ++n) any = IsValidObject(kind, n, 0) != 0;
    if (!any) table->SetRecordCount(0);
  }
  if (rangeError) CheckArcs(0xFFFFFFFF, nullptr, nullptr);
  SetModified(1);
  // Old object numbers may now name other objects, so earlier undo steps cannot be replayed.
  ClearUndoHistory();
  return 1;
}
