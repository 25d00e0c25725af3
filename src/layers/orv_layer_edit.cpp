// The editing primitives of OrvLayer: adding nodes, arcs and points, moving
// and deleting them, and the upkeep each needs (node arc lists, attribute
// records, change stamps, the modified flag and the undo items).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "attrdb/orv_db.h"
#include "foundation/qy_file.h"
#include "layers/arc_side_polygons.h"
#include "layers/orv_layer.h"

namespace {

int32_t NowStamp() { return static_cast<int32_t>(static_cast<uint32_t>(QyGetCurrentTime())); }

_FPOINT VertexAt(const OrvArcRecord& arc, int i) {
  return _FPOINT(arc.AP[3 * i], arc.AP[3 * i + 1], arc.AP[3 * i + 2]);
}

}  // namespace

// A time of 0 or less means now. The stamp is returned even for a null arc, so a caller can fetch
// one value and give it to several arcs.
int32_t OrvLayer::StampArc(OrvArcRecord* arc, int32_t time) {
  const int32_t value = time > 0 ? time : NowStamp();
  if (arc != nullptr) arc->TM = value;
  return value;
}

// Returns the new node's number, or 0 on failure. The arc list is allocated with zero entries for
// the caller to fill, and no undo item is recorded here, unlike for the nodes that AddArc makes.
int OrvLayer::AddNode(uint8_t state, int arcCount, const _FPOINT* position, int templateRecord) {
  // Everything that can fail comes before the count grows, so a return of 0 leaves the node count
  // as it was.
  if (!ReserveNodes(1)) return 0;
  int32_t* list = nullptr;
  if (arcCount > 0) {
    list = static_cast<int32_t*>(std::calloc(static_cast<size_t>(arcCount), sizeof(int32_t)));
    if (list == nullptr) return 0;
  }
  // Record numbers start at 1: with 7 nodes the new one is number 8 and lies in m_nodes[8].
  const int n = m_nodeCount + 1;
  m_nodeCount = n;
  OrvDb* table = m_tables[0];
  if (table != nullptr) {
    table->SetRecordCount(n);
    // A templateRecord below -998 skips this step and leaves the attribute record as
    // SetRecordCount made it.
    if (templateRecord >= -998) table->InitRecordFrom(n, templateRecord, 1);
  }
  OrvNodeRecord& node = m_nodes[n];
  // Clears whatever the slot held, so that without a list or a position the node has no arcs and
  // lies at 0, 0, 0.
  std::memset(static_cast<void*>(&node), 0, sizeof node);
  node.Valid = state;
  if (list != nullptr) {
    node.ArcCount = arcCount;
    node.Arcs = list;
  }
  if (position != nullptr) {
    node.P[0] = position->x;
    node.P[1] = position->y;
    node.P[2] = position->z;
  }
  node.TM = NowStamp();
  SetModified(1);
  return n;
}

// Creates an arc together with its end nodes: one shared node when the ends meet, otherwise two.
// Returns the arc's number, or 0 with the arc and node counts unchanged.
int OrvLayer::AddArc(const _FPOINT* vertices, int count, int templateRecord, uint32_t flags) {
  if (vertices == nullptr || count < 2) return 0;
  // Room for two nodes is reserved even though a closed arc uses one, because makeNode below has
  // no way to fail.
  if (!ReserveArcs(1) || !ReserveNodes(2)) return 0;
  // The vertex list from the layer's blocks of added vertex lists, an
  // allocation of its own when no block can hold it.
  const size_t listBytes = static_cast<size_t>(count) * 3 * sizeof(double);
  auto* list = static_cast<double*>(addedVertexLists_.Take(listBytes));
  if (list == nullptr) list = static_cast<double*>(std::malloc(listBytes));
  // The two nodes' lists (the start's with room for both ends of a closed
  // arc) from the layer's blocks of added lists; allocations of their own
  // when no block can be had.
  int32_t* const lists = list != nullptr ? TakeAddedNodeList(3) : nullptr;
  // The three entries of a block list are split two and one: startList gets entries 0 and 1,
  // endList entry 2.
  auto* startList = lists != nullptr ? lists : static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t)));
  auto* endList = lists != nullptr ? lists + 2 : static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
  if (list == nullptr || startList == nullptr || endList == nullptr) {
    // These pointers may lie inside a shared block, as lists + 2 does, so a plain free would be
    // wrong for them.
    FreeVertexBuffer(list);
    FreeVertexBuffer(startList);
    FreeVertexBuffer(endList);
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    list[3 * i] = vertices[i].x;
    list[3 * i + 1] = vertices[i].y;
    list[3 * i + 2] = vertices[i].z;
  }

  const int a = m_arcCount + 1;
  m_arcCount = a;
  if (OrvDb* table = m_tables[1]) {
    table->SetRecordCount(a);
    // Runs for any templateRecord; the limit of -998 in AddNode does not apply here.
    table->InitRecordFrom(a, templateRecord, 1);
  }
  OrvArcRecord& arc = m_arcs[a];
  std::memset(static_cast<void*>(&arc), 0, sizeof arc);
  arc.Valid = 1;
  arc.AP = list;
  arc.PointCount = count;
  OnArcChanged(a, 1);
  UndoMarkArcAdded(a);
  StampRecord(kOrvKindArc, a, 0);

  auto makeNode = [this](int32_t* arcList, int entries, const _FPOINT& position) {
    const int n = m_nodeCount + 1;
    m_nodeCount = n;
    if (OrvDb* table = m_tables[0]) {
      table->SetRecordCount(n);
      table->InitRecordFrom(n, 0, 1);
    }
    OrvNodeRecord& node = m_nodes[n];
    std::memset(static_cast<void*>(&node), 0, sizeof node);
    node.Valid = 1;
    node.ArcCount = entries;
    node.Arcs = arcList;
    node.P[0] = position.x;
    node.P[1] = position.y;
    node.P[2] = position.z;
    UndoMarkNodeAdded(n);
    StampRecord(kOrvKindNode, n, 0);
    return n;
  };

  // Bit 1 of flags selects which comparison decides whether the ends meet, and so whether one node
  // or two are made.
  const bool closed = (flags & 1) ? IsSamePoint3D(vertices[0], vertices[count - 1])
                                  : IsSamePoint(vertices[0], vertices[count - 1]);
  // A node lists an arc by its number where the arc starts and by the negated number where it
  // ends. Arc 12 gives {12} and {-12} on two nodes when open, or {12, -12} on one when closed. For
  // an open arc the second entry is written but lies outside the count of 1.
  startList[0] = a;
  startList[1] = -a;
  const int start = makeNode(startList, closed ? 2 : 1, vertices[0]);
  m_arcs[a].N1 = start;
  if (closed) {
    // The start node carries both ends, so the second list is given back.
    FreeVertexBuffer(endList);
    m_arcs[a].N2 = start;
  } else {
    endList[0] = -a;
    m_arcs[a].N2 = makeNode(endList, 1, vertices[count - 1]);
  }
  SetModified(1);
  return a;
}

int OrvLayer::AddArcFromArray(const QyArray<_FPOINT>& points, int templateRecord, uint32_t flags) {
  return AddArc(points.GetData(), static_cast<int>(points.GetSize()), templateRecord, flags);
}

// Adds an arc with zeroed vertices for the caller to fill. The node numbers are stored unchecked
// and the nodes' arc lists are not touched, so linking them is up to the caller; no undo item is
// recorded and OnArcChanged is not called.
int OrvLayer::AddArcBuffer(uint8_t state, int vertexCount, int startNode, int endNode, int templateRecord) {
  if (!ReserveArcs(1)) return 0;
  double* list = nullptr;
  if (vertexCount > 0) {
    list = static_cast<double*>(std::calloc(static_cast<size_t>(vertexCount) * 3, sizeof(double)));
    if (list == nullptr) return 0;
  }
  const int a = m_arcCount + 1;
  m_arcCount = a;
  if (OrvDb* table = m_tables[1]) {
    table->SetRecordCount(a);
    if (templateRecord >= -998) table->InitRecordFrom(a, templateRecord, 1);
  }
  OrvArcRecord& arc = m_arcs[a];
  std::memset(static_cast<void*>(&arc), 0, sizeof arc);
  arc.Valid = state;
  if (list != nullptr) {
    arc.PointCount = vertexCount;
    arc.AP = list;
  }
  arc.N1 = startNode;
  arc.N2 = endNode;
  arc.TM = NowStamp();
  SetModified(1);
  return a;
}

int OrvLayer::AddPoint(uint8_t state, const _FPOINT* position, int templateRecord) {
  if (!ReservePoints(1)) return 0;
  const int n = m_pointCount + 1;
  m_pointCount = n;
  if (OrvDb* table = m_tables[3]) {
    table->SetRecordCount(n);
    if (templateRecord >= -998) table->InitRecordFrom(n, templateRecord, 1);
  }
  OrvPointRecord& point = m_points[n];
  std::memset(static_cast<void*>(&point), 0, sizeof point);
  point.Valid = state;
  if (position != nullptr) {
    point.P[0] = position->x;
    point.P[1] = position->y;
    point.P[2] = position->z;
  }
  point.TM = NowStamp();
  SetModified(1);
  return n;
}

int OrvLayer::MovePoint(int n, const _FPOINT& position) {
  OrvPointRecord* point = GetPoint(n, 0);
  if (point == nullptr || n < 1) return 0;
  // Saved before the write, so that the undo item can hold the old position.
  UndoSavePoint(n);
  point->P[0] = position.x;
  point->P[1] = position.y;
  point->P[2] = position.z;
  point->TM = NowStamp();
  SetModified(1);
  return 1;
}

// Flags 4 compare and move in three dimensions; 8 (with 4) moves the arc ends
// in x and y only. A node already at the position, with every arc end there
// too, is left alone and nothing is recorded.
int OrvLayer::MoveNode(int n, const _FPOINT& position, int flags) {
  OrvNodeRecord* node = GetNode(n, 0);
  if (node == nullptr || n < 1) return 0;
  const int32_t stamp = NowStamp();
  const bool threeD = (flags & 4) != 0;
  // With flags 12 the node takes the new z while the arc ends keep theirs; 8 without 4 changes
  // nothing.
  const bool endsThreeD = threeD && (flags & 8) == 0;
  const double target[3] = {position.x, position.y, position.z};
  // The comparison is exact, so even the smallest difference counts as a move.
  const auto differs = [&target](const double* p, bool withZ) {
    return p[0] != target[0] || p[1] != target[1] || (withZ && p[2] != target[2]);
  };
  int moved = 0;
  if (differs(node->P, threeD)) {
    UndoSaveNode(n);
    // Fetched again after the undo save, so the write goes to the record as it stands now; the arc
    // below is treated the same way.
    node = GetNode(n, 0);
    for (int k = 0; k < (threeD ? 3 : 2); ++k) node->P[k] = target[k];
    node->TM = stamp;
    moved = 1;
  }
  // Each arc that starts here moves its first vertex, each that ends here its last.
  for (int i = 0; i < node->ArcCount && node->Arcs != nullptr; ++i) {
    // A closed arc is listed here twice, as a and as -a, so both its first and its last vertex
    // follow the node.
    const int signedArc = node->Arcs[i];
    const int a = signedArc < 0 ? -signedArc : signedArc;
    OrvArcRecord* arc = GetArc(a, 0);
    if (arc == nullptr || arc->PointCount < 1 || arc->AP == nullptr) continue;
    // Each end is tested by itself, because an arc end can be off the target even when the node is
    // already there.
    if (!differs(arc->AP + 3 * (signedArc > 0 ? 0 : arc->PointCount - 1), threeD)) continue;
    UndoSaveArc(a);
    // The polygons beside the arc go into the undo step as well, before the vertex moves and
    // OnArcChanged runs.
    OrvUndoSaveSidePolygons(*this, a);
    arc = GetArc(a, 0);
    double* vertex = arc->AP + 3 * (signedArc > 0 ? 0 : arc->PointCount - 1);
    for (int k = 0; k < (endsThreeD ? 3 : 2); ++k) vertex[k] = target[k];
    arc->TM = stamp;
    OnArcChanged(a, 1);
    moved = 1;
  }
  if (moved) SetModified(1);
  return moved;
}

int OrvLayer::DeletePoint(int n) {
  OrvPointRecord* point = GetPoint(n, 0);
  if (point == nullptr || n < 1) return 0;
  UndoSavePoint(n);
  point->TM = NowStamp();
  // Only the state is cleared; the record keeps its slot, so the numbers of the other points do
  // not shift.
  point->Valid = 0;
  SetModified(1);
  return 1;
}

void OrvLayer::RemoveNodeArc(int n, int signedArc) {
  if (n < 1) return;
  OrvNodeRecord* node = GetNode(n, 1);
  if (node == nullptr || node->ArcCount < 1 || node->Arcs == nullptr) return;
  int at = 0;
  if (node->ArcCount > 1) {
    while (at < node->ArcCount && node->Arcs[at] != signedArc) ++at;
    // A list that does not hold the entry is left as it is.
    if (at == node->ArcCount) return;
  }
  UndoSaveNode(n);
  // Closes the gap and keeps the order: removing -7 from {4, -7, 9} leaves {4, 9}.
  for (int i = at; i + 1 < node->ArcCount; ++i) node->Arcs[i] = node->Arcs[i + 1];
  --node->ArcCount;
  node->TM = NowStamp();
  // A node that loses its last arc is deleted with it; the pointer is cleared so that the freed
  // list cannot be reached again.
  if (node->ArcCount == 0) {
    FreeVertexBuffer(node->Arcs);
    node->Arcs = nullptr;
    node->Valid = 0;
  }
}

int OrvLayer::DeleteArc(int a) {
  OrvArcRecord* arc = GetArc(a, 0);
  if (arc == nullptr || a < 1) return 0;
  // The signs match the way AddArc enters the ends, so for a closed arc the two calls take both
  // entries off the same node.
  RemoveNodeArc(arc->N1, a);
  RemoveNodeArc(arc->N2, -a);
  // Has to run while AP still points at the vertices, which are released just below.
  UndoSaveArc(a);
  arc->TM = NowStamp();
  arc->Valid = 0;
  FreeVertexBuffer(arc->AP);
  arc->AP = nullptr;
  m_curveDefinitions.Remove(a);

  int bordered = 0;
  // An arc has two sides, so the search stops once two valid polygons that use it have been
  // deleted.
  for (int p = 1; p <= m_polygonCount && bordered < 2; ++p) {
    OrvPolygonRecord& polygon = m_polygons[p];
    if (polygon.Valid != 1 || polygon.PBA == nullptr) continue;
    bool holds = false;
    // Boundary entries carry a sign, so both 7 and -7 stand for arc 7.
    for (int i = 0; i < polygon.BoundaryCount && !holds; ++i) holds = std::abs(polygon.PBA[i]) == a;
    if (!holds) continue;
    ++bordered;
    // Deleting the polygon also changes its parent's child list and its
    // children's parent: those records go into the undo step as well, so
    // that undoing the edit gives back the island tree as it was.
    UndoSavePolygon(p);
    // A PAR of 0 is included: polygon 0 holds the list of top-level polygons, and that list
    // changes too.
    if (polygon.PAR >= 0 && polygon.PAR <= m_polygonCount) UndoSavePolygon(polygon.PAR);
    for (int c = 0; polygon.PCH != nullptr && c < polygon.ChildCount; ++c)
      if (polygon.PCH[c] >= 1 && polygon.PCH[c] <= m_polygonCount) UndoSavePolygon(polygon.PCH[c]);
    DeletePolygon(p);
  }
  SetModified(1);
  return 1;
}

// Returns 1 whenever a vertex was dropped, even if the arc became invalid and lost its vertices,
// so a caller has to check Valid before using AP.
int OrvLayer::RemoveDuplicateVertices(int a) {
  OrvArcRecord* arc = GetArc(a, 0);
  if (arc == nullptr || a < 1) return 0;
  bool removed = false;
  for (int i = 0; i < arc->PointCount - 1 && arc->AP != nullptr; ++i) {
    if (!IsSamePoint(VertexAt(*arc, i), VertexAt(*arc, i + 1))) continue;
    // Of a matching pair the earlier vertex goes, except at the start, where vertex 1 goes
    // instead. The first and last vertices therefore keep their exact coordinates, which the end
    // nodes share.
    const int drop = i == 0 ? 1 : i;
    // The ranges overlap, hence memmove. With 5 vertices and drop 1, the 3 vertices from index 2
    // on move down by one.
    std::memmove(arc->AP + 3 * drop, arc->AP + 3 * (drop + 1),
                 static_cast<size_t>(arc->PointCount - drop - 1) * 3 * sizeof(double));
    --arc->PointCount;
    removed = true;
  }
  if (!removed) {
    RefreshArcLabelAnchor(a);
    return 0;
  }
  // One vertex, or two that coincide, no longer make a line, so the arc is marked as deleted.
  if (arc->PointCount < 2 || (arc->PointCount == 2 && IsSamePoint(VertexAt(*arc, 0), VertexAt(*arc, 1))))
    arc->Valid = 0;
  StampRecord(kOrvKindArc, a, 0);
  if (arc->Valid == 1) {
    OnArcChanged(a, 1);
    SetModified(1);
    RefreshArcLabelAnchor(a);
  } else {
    FreeVertexBuffer(arc->AP);
    arc->AP = nullptr;
    arc->PointCount = 0;
  }
  return 1;
}
