// Reordering the arcs, nodes and polygons of a layer, moving one record to
// another number, reordering the union records with their members, and
// moving a polygon among its siblings: the records, their table rows and
// every reference to them move in one step.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "attrdb/orv_db.h"
#include "layers/layer_record_order.h"
#include "layers/orv_layer.h"

namespace {

// The kind's table can take the run (or the kind has none).
bool TableTakes(OrvDb* table, int32_t last) { return table == nullptr || last < table->GetCapacity(); }

// Numbers outside the map, such as 0 for no reference, come back unchanged. Signed references must
// have their sign taken off first, as a negative number would pass through unmapped.
int32_t Mapped(const std::vector<int32_t>& map, int32_t n) {
  return n >= 1 && n < static_cast<int32_t>(map.size()) ? map[static_cast<size_t>(n)] : n;
}

}  // namespace

// Gives the arc numbered order[j] the new number first + j. With first 2, last 4 and order {4, 2,
// 3}, arc 4 becomes 2, arc 2 becomes 3 and arc 3 becomes 4. All checks come before the first
// change, so a return of 0 leaves the layer untouched.
int OrvLayer::ReorderArcs(int32_t first, int32_t last, const int32_t* order) {
  if (first < 1 || last > m_arcCount || m_arcs == nullptr || !OrvIsRunPermutation(first, last, order)) return 0;
  OrvDb* table = GetKindDb(kOrvKindArc);
  if (!TableTakes(table, last)) return 0;
  const std::vector<int32_t> map = OrvRunMap(m_arcCount, first, last, order);
  // Curve records that are current for their arcs follow them; stale ones go.
  std::vector<OrvArcCurve> moved;
  // This must run before the records move, because order[j] and its time stamp still refer to the
  // old places. Every curve of the run is removed before any is set again; otherwise removing an
  // old number could delete a curve just stored under it.
  for (int32_t j = 0; j <= last - first; ++j) {
    const int32_t v = order[j];
    if (const OrvArcCurve* curve = m_curveDefinitions.FindCurrent(v, static_cast<uint32_t>(m_arcs[v].TM))) {
      moved.push_back(*curve);
      moved.back().arc = first + j;
    }
    m_curveDefinitions.Remove(v);
  }
  OrvMoveRun(m_arcs, first, last, order);
  for (const OrvArcCurve& curve : moved) {
    // Passing the curve's own time keeps it in step with its arc, whose time stamp moved along
    // unchanged.
    m_curveDefinitions.Set(curve.arc, curve.points.data(), static_cast<int>(curve.points.size()), curve.kind,
                           curve.time);
    // Set is not given the flag, so it is restored afterwards.
    if (const OrvArcCurve* kept = m_curveDefinitions.Find(curve.arc)) const_cast<OrvArcCurve*>(kept)->flag = curve.flag;
  }
  if (table != nullptr) table->ApplyRecordOrder(first, last, order);
  RenumberUnionMembers(kOrvKindArc, map);
  for (int n = 1; n <= m_nodeCount; ++n) {
    OrvNodeRecord& node = m_nodes[n];
    if (node.Valid != 1 || node.Arcs == nullptr) continue;
    for (int i = 0; i < node.ArcCount; ++i) {
      const int32_t e = node.Arcs[i];
      // The sign tells the direction of the arc at the node and must survive: in the example
      // above, -4 becomes -2.
      node.Arcs[i] = e < 0 ? -Mapped(map, -e) : Mapped(map, e);
    }
  }
  for (int p = 1; p <= m_polygonCount; ++p) {
    OrvPolygonRecord& polygon = m_polygons[p];
    if (polygon.Valid != 1 || polygon.PBA == nullptr) continue;
    for (int i = 0; i < polygon.BoundaryCount; ++i) {
      const int32_t e = polygon.PBA[i];
      polygon.PBA[i] = e < 0 ? -Mapped(map, -e) : Mapped(map, e);
    }
  }
  // The links are made only after the boundary lists hold the new arc numbers.
  LinkArcsToPolygons(0);
  SetModified(1);
  ClearUndoHistory();
  return 1;
}

// Works as ReorderArcs does, but the references to nodes sit in the two ends of each arc.
int OrvLayer::ReorderNodes(int32_t first, int32_t last, const int32_t* order) {
  if (first < 1 || last > m_nodeCount || m_nodes == nullptr || !OrvIsRunPermutation(first, last, order)) return 0;
  OrvDb* table = GetKindDb(kOrvKindNode);
  if (!TableTakes(table, last)) return 0;
  const std::vector<int32_t> map = OrvRunMap(m_nodeCount, first, last, order);
  OrvMoveRun(m_nodes, first, last, order);
  if (table != nullptr) table->ApplyRecordOrder(first, last, order);
  RenumberUnionMembers(kOrvKindNode, map);
  for (int a = 1; a <= m_arcCount; ++a) {
    OrvArcRecord& arc = m_arcs[a];
    if (arc.Valid != 1) continue;
    arc.N1 = Mapped(map, arc.N1);
    arc.N2 = Mapped(map, arc.N2);
  }
  SetModified(1);
  ClearUndoHistory();
  return 1;
}

// Besides the records and the union members, the parent and child numbers inside the polygons
// themselves have to follow the new order.
int OrvLayer::ReorderPolygons(int32_t first, int32_t last, const int32_t* order) {
  if (first < 1 || last > m_polygonCount || m_polygons == nullptr || !OrvIsRunPermutation(first, last, order))
    return 0;
  OrvDb* table = GetKindDb(kOrvKindPolygon);
  if (!TableTakes(table, last)) return 0;
  const std::vector<int32_t> map = OrvRunMap(m_polygonCount, first, last, order);
  OrvMoveRun(m_polygons, first, last, order);
  if (table != nullptr) table->ApplyRecordOrder(first, last, order);
  RenumberUnionMembers(kOrvKindPolygon, map);
  // Record 0 takes part whatever its Valid value, because its child list holds polygon numbers
  // too.
  for (int p = 0; p <= m_polygonCount; ++p) {
    OrvPolygonRecord& polygon = m_polygons[p];
    if (p != 0 && polygon.Valid != 1) continue;
    polygon.PAR = Mapped(map, polygon.PAR);
    for (int i = 0; polygon.PCH != nullptr && i < polygon.ChildCount; ++i)
      polygon.PCH[i] = Mapped(map, polygon.PCH[i]);
  }
  LinkArcsToPolygons(0);
  SetModified(1);
  ClearUndoHistory();
  return 1;
}

// Reorders the unions and then their members, so that the objects end up numbered in union order.
// With unions {1, 2} and {3} and order {2, 1}, the member list is 3, 1, 2: object 3 becomes 1,
// object 1 becomes 2 and object 2 becomes 3, and the unions then hold {1} and {2, 3}.
int OrvLayer::ReorderUnions(int memberKind, int32_t first, int32_t last, const int32_t* order) {
  const int slot = memberKind >= 1 && memberKind <= 4 ? OrvLayerKindSlot(memberKind) : -1;
  if (slot < 0 || m_unions[slot] == nullptr || m_unionCount[slot] < 1) return 0;
  if (first < 1 || last > m_unionCount[slot] || !OrvIsRunPermutation(first, last, order)) return 0;
  // The members in the new union order must name every object once.
  const int32_t objects = RawCount(memberKind);
  // The order is tried on a copy, so a member list that fails the test below leaves the layer's
  // unions in place. The copy includes entry 0, which lets union numbers serve as indexes.
  std::vector<OrvUnionRecord> records(m_unions[slot], m_unions[slot] + m_unionCount[slot] + 1);
  OrvMoveRun(records.data(), first, last, order);
  std::vector<int32_t> list;
  for (int u = 1; u <= m_unionCount[slot]; ++u)
    for (int m = 0; records[u].Members != nullptr && m < records[u].MemberCount; ++m)
      list.push_back(records[u].Members[m]);
  // Both tests are needed: the count finds objects that belong to no union or to several, and it
  // also guarantees that the permutation test reads no further than the list.
  if (static_cast<int32_t>(list.size()) != objects || !OrvIsRunPermutation(1, objects, list.data())) return 0;
  std::copy(records.begin(), records.end(), m_unions[slot]);
  int moved = 1;
  switch (memberKind) {
    case kOrvKindArc: moved = ReorderArcs(1, objects, list.data()); break;
    case kOrvKindNode: moved = ReorderNodes(1, objects, list.data()); break;
    case kOrvKindPolygon: moved = ReorderPolygons(1, objects, list.data()); break;
    default: moved = ReorderPoints(1, objects, list.data()); break;
  }
  // The members are now the objects in union order: 1, 2, ... throughout.
  int32_t next = 1;
  for (int u = 1; u <= m_unionCount[slot]; ++u)
    for (int m = 0; m_unions[slot][u].Members != nullptr && m < m_unions[slot][u].MemberCount; ++m)
      m_unions[slot][u].Members[m] = next++;
  SetModified(1);
  ClearUndoHistory();
  return moved;
}

// Changes only the order of the parent's child list; no polygon gets a new number. Both polygons
// must be children of the same parent.
int OrvLayer::MovePolygonAmongSiblings(int a, int b) {
  const OrvPolygonRecord* moving = GetPolygon(a, 0);
  if (a == b || moving == nullptr) return 0;
  OrvPolygonRecord* parent = GetPolygon(moving->PAR, 1);
  if (parent == nullptr || parent->PCH == nullptr) return 0;
  int from = -1, to = -1;
  for (int i = 0; i < parent->ChildCount; ++i) {
    if (parent->PCH[i] == a) from = i;
    if (parent->PCH[i] == b) to = i;
  }
  if (from < 0 || to < 0) return 0;
  int32_t* list = parent->PCH;
  // The polygon takes the other's place and those between close up by one. In {5, 6, 7, 8}, moving
  // 5 to 7 gives {6, 7, 5, 8}, and moving 8 to 6 gives {5, 8, 6, 7}.
  if (from < to) std::rotate(list + from, list + from + 1, list + to + 1);
  else std::rotate(list + to, list + from, list + from + 1);
  return 1;
}

// Turns a single move into an order for the run between the two numbers, so records outside that
// run keep theirs.
int OrvLayer::MoveRecord(int kind, int from, int to) {
  int count;
  switch (kind) {
    case kOrvKindArc: count = m_arcCount; break;
    case kOrvKindNode: count = m_nodeCount; break;
    case kOrvKindPolygon: count = m_polygonCount; break;
    case kOrvKindPoint: count = m_pointCount; break;
    case kOrvKindArcUnion: case kOrvKindNodeUnion: case kOrvKindPolygonUnion: case kOrvKindPointUnion:
      count = RawCount(kind);
      if (count <= 1) return 0;
      break;
    default: return 0;
  }
  // A negative or too large target means the last place, and 0 means the first.
  if (to < 0 || to > count) to = count;
  if (to == 0) to = 1;
  if (from == to) return 0;
  const int lo = std::min(from, to), hi = std::max(from, to);
  std::vector<int32_t> order;
  // Moving 2 to 5 gives the order {3, 4, 5, 2} for the run 2 to 5, while moving 5 to 2 gives {5,
  // 2, 3, 4}.
  if (from < to) {
    for (int k = from + 1; k <= to; ++k) order.push_back(k);
    order.push_back(from);
  } else {
    order.push_back(from);
    for (int k = to; k < from; ++k) order.push_back(k);
  }
  switch (kind) {
    case kOrvKindArc: return ReorderArcs(lo, hi, order.data());
    case kOrvKindNode: return ReorderNodes(lo, hi, order.data());
    case kOrvKindPoint: return ReorderPoints(lo, hi, order.data());
    case kOrvKindPolygon: return MovePolygonAmongSiblings(lo, hi);
    // Taking 20 from a union kind gives the kind of its members, which is what ReorderUnions
    // expects.
    default: return ReorderUnions(kind - 20, lo, hi, order.data());
  }
}
