// Merging two nodes of the arc network: the arcs of the removed node are
// re-linked to the kept one, and arcs that ran straight between the two
// collapse and are dropped.
#include <cstdlib>

#include "layers/arc_side_polygons.h"
#include "layers/orv_layer.h"

int OrvLayer::MergeNodes(int keep, int remove) {
  const int nodeCount = GetCount(kOrvKindNode, 1);
  if (keep == remove || keep < 1 || remove < 1 || keep > nodeCount || remove > nodeCount) return -1;
  OrvNodeRecord* k = GetNode(keep, 1);
  OrvNodeRecord* r = GetNode(remove, 1);
  // A refused merge records nothing for undo.
  if (k == nullptr || r == nullptr || k->Valid != 1 || r->Valid != 1) return -1;
  UndoSaveNode(keep);
  UndoSaveNode(remove);

  const int32_t now = StampArc(nullptr, 0);  // one time for every stamp of the merge
  const int total = k->ArcCount + r->ArcCount;
  int32_t* list = total > 0 ? static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(total))) : nullptr;
  if (total > 0 && list == nullptr) return -1;
  int at = 0;
  for (int i = 0; i < k->ArcCount; ++i) list[at++] = k->Arcs[i];
  for (int i = 0; i < r->ArcCount; ++i) {
    const int32_t e = r->Arcs[i];
    list[at++] = e;
    OrvArcRecord* arc = GetArc(e < 0 ? -e : e, 0);
    if (arc == nullptr || arc->Valid != 1 || arc->AP == nullptr || arc->PointCount < 1) continue;
    UndoSaveArc(e < 0 ? -e : e);
    OrvUndoSaveSidePolygons(*this, e < 0 ? -e : e);
    double* vertex = e > 0 ? arc->AP : arc->AP + 3 * (arc->PointCount - 1);
    vertex[0] = k->P[0];
    vertex[1] = k->P[1];
    vertex[2] = k->P[2];
    (e > 0 ? arc->N1 : arc->N2) = keep;
    OnArcChanged(e < 0 ? -e : e, 1);
    arc->TM = now;
  }
  FreeVertexBuffer(k->Arcs);
  FreeVertexBuffer(r->Arcs);
  k->Arcs = list;
  k->ArcCount = total;
  r->Arcs = nullptr;
  r->ArcCount = 0;
  r->Valid = 0;
  k->TM = now;
  r->TM = now;

  // An arc of two vertices that joined the two nodes now starts and ends on
  // the kept node without length: drop it from the list and the layer.
  for (bool found = true; found;) {
    found = false;
    for (int i = 0; i < k->ArcCount && !found; ++i) {
      const int a = k->Arcs[i] < 0 ? -k->Arcs[i] : k->Arcs[i];
      OrvArcRecord* arc = GetArc(a, 0);
      if (arc == nullptr || arc->Valid != 1 || arc->PointCount != 2 || arc->N1 != arc->N2) continue;
      found = true;
      RemoveNodeArc(keep, a);
      RemoveNodeArc(keep, -a);
      UndoSaveArc(a);
      arc->Valid = 0;
      FreeVertexBuffer(arc->AP);
      arc->AP = nullptr;
      arc->TM = now;
      if (k->Valid != 1) break;  // the list went with its last entry
    }
  }
  if (k->ArcCount == 0 && k->Valid == 1) {
    FreeVertexBuffer(k->Arcs);
    k->Arcs = nullptr;
    k->Valid = 0;
  }
  SetModified(1);
  return 0;
}
