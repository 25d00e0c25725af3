// Edits of the island tree (PAR and PCH) one polygon at a time, and adding a
// polygon from a ring of arcs into the tree with its attributes and label
// point.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"

namespace {

// Tries each rotation of list against ring, so the starting arc does not matter, while direction
// and signs do: {2, 3, 1} matches {1, 2, 3} at shift 2, but {-3, -2, -1} never does. Only the
// length of ring is known here, so the caller must make sure that list holds at least that many
// entries. An empty ring gives false.
bool SameCyclicRing(const int32_t* list, const std::vector<int32_t>& ring) {
  const size_t n = ring.size();
  for (size_t shift = 0; shift < n; ++shift) {
    bool same = true;
    for (size_t i = 0; i < n && same; ++i) same = list[(i + shift) % n] == ring[i];
    if (same) return true;
  }
  return false;
}

}  // namespace

// Decides by a single point, the first stored vertex of the first boundary arc of a. The answer
// holds for the whole of a only while the two outlines do not cross. Entries of PBA carry the
// walking direction in their sign, hence the abs before the arc is fetched.
int OrvLayer::IsPolygonInside(int a, int b) const {
  if (a < 1 || a > m_polygonCount || b < 1 || b > m_polygonCount || m_polygons[a].Valid != 1) return 0;
  const OrvPolygonRecord& inner = m_polygons[a];
  if (inner.PBA == nullptr || inner.BoundaryCount < 1) return 0;
  const OrvArcRecord* arc = GetArc(std::abs(inner.PBA[0]), 0);
  if (arc == nullptr || arc->AP == nullptr || arc->PointCount < 1) return 0;
  return PolygonBoxTest(_FPOINT(arc->AP[0], arc->AP[1]), b, 0) ? 1 : 0;
}

// Walks down from parent: when p lies in one of its children, the same work is done again one
// level lower, and otherwise p becomes a child here and takes over the children that lie inside
// it. Parent 0 is the universe, whose record holds the top-level list.
void OrvLayer::InsertPolygonInTree(int p, int parent) {
  if (p < 1 || p > m_polygonCount || parent < 0 || parent > m_polygonCount) return;
  OrvPolygonRecord& above = m_polygons[parent];
  std::vector<int32_t> adopted;
  for (int i = above.ChildCount - 1; i >= 0 && above.PCH != nullptr; --i) {
    const int c = above.PCH[i];
    if (c == parent || c == p) continue;
    if (IsPolygonInside(p, c)) {
      InsertPolygonInTree(p, c);
      return;
    }
    if (IsPolygonInside(c, p)) {
      // PAR changes at once, but the entry stays in above.PCH until the loop has ended, so the
      // list is not altered while it is being walked.
      m_polygons[c].PAR = p;
      adopted.push_back(c);
    }
  }
  OrvPolygonRecord& inserted = m_polygons[p];
  inserted.PAR = parent;
  FreeVertexBuffer(inserted.PCH);
  inserted.PCH = nullptr;
  inserted.ChildCount = 0;
  if (!adopted.empty()) {
    for (int32_t c : adopted) {
      for (int i = 0; i < above.ChildCount; ++i) {
        if (above.PCH[i] != c) continue;
        // Closes the gap: taking 7 out of {4, 7, 9} moves one entry and leaves {4, 9}.
        std::memmove(above.PCH + i, above.PCH + i + 1, sizeof(int32_t) * static_cast<size_t>(above.ChildCount - i - 1));
        --above.ChildCount;
        break;
      }
    }
    inserted.PCH = static_cast<int32_t*>(std::malloc(adopted.size() * sizeof(int32_t)));
    if (inserted.PCH != nullptr) {
      std::memcpy(inserted.PCH, adopted.data(), adopted.size() * sizeof(int32_t));
      inserted.ChildCount = static_cast<int32_t>(adopted.size());
    }
  }
  const int children = std::max(0, above.ChildCount);
  void* grown = ReallocVertexBuffer(above.PCH, sizeof(int32_t) * children, sizeof(int32_t) * (children + 1));
  if (grown == nullptr) return;
  above.PCH = static_cast<int32_t*>(grown);
  above.PCH[children] = p;
  above.ChildCount = children + 1;
}

// Takes p out of its parent's list and hands its islands to that parent. The record of p itself
// stays valid and keeps its boundary. Gives 0 when the parent does not list p.
int OrvLayer::DetachPolygon(int p) {
  if (p < 1 || p > m_polygonCount || m_polygons[p].Valid != 1) return 0;
  OrvPolygonRecord& polygon = m_polygons[p];
  const int q = polygon.PAR;
  if (q < 0 || q > m_polygonCount || (q != 0 && m_polygons[q].Valid != 1)) return 0;
  OrvPolygonRecord& parent = m_polygons[q];
  int at = -1;
  for (int i = parent.ChildCount - 1; i >= 0 && parent.PCH != nullptr; --i)
    if (parent.PCH[i] == p) {
      at = i;
      break;
    }
  if (at < 0) return 0;
  std::memmove(parent.PCH + at, parent.PCH + at + 1, sizeof(int32_t) * static_cast<size_t>(parent.ChildCount - at - 1));
  --parent.ChildCount;
  if (polygon.ChildCount > 0 && polygon.PCH != nullptr) {
    const int before = parent.ChildCount;
    // The islands go behind the remaining children: detaching 5 with islands {11, 12} from {3, 5,
    // 8} leaves {3, 8, 11, 12}.
    void* grown =
        ReallocVertexBuffer(parent.PCH, sizeof(int32_t) * before, sizeof(int32_t) * (before + polygon.ChildCount));
    if (grown == nullptr) return 0;
    parent.PCH = static_cast<int32_t*>(grown);
    std::copy(polygon.PCH, polygon.PCH + polygon.ChildCount, parent.PCH + before);
    parent.ChildCount = before + polygon.ChildCount;
    // PAR of each island has to follow the move, or the upward and downward links of the tree
    // would disagree.
    for (int c = 0; c < polygon.ChildCount; ++c)
      if (polygon.PCH[c] >= 1 && polygon.PCH[c] <= m_polygonCount) m_polygons[polygon.PCH[c]].PAR = q;
    FreeVertexBuffer(polygon.PCH);
    polygon.PCH = nullptr;
    polygon.ChildCount = 0;
  }
  return 1;
}

int OrvLayer::AddPolygonFromArcRing(const std::vector<int32_t>& ring) {
  if (ring.empty()) return 0;
  // Record 0 has to exist and be blank before anything is hung under the universe. Its buffers are
  // freed first because the memset wipes the pointers to them.
  if (m_polygonCount == 0) {
    if (!ReservePolygons(1)) return 0;
    FreeVertexBuffer(m_polygons[0].PBA);
    FreeVertexBuffer(m_polygons[0].PCH);
    std::memset(static_cast<void*>(&m_polygons[0]), 0, sizeof m_polygons[0]);
  }
  double area = 0;
  if (!ComputeRingArea(ring.data(), static_cast<int>(ring.size()), &area, 0)) return 0;
  // A counter-clockwise ring is walked the other way round.
  std::vector<int32_t> list = ring;
  // Reversing the order and flipping the signs keeps the ring closed: {1, 2, -3} becomes {3, -2,
  // -1}. The duplicate test and the choice of sides below both rely on this one direction.
  if (!(area > 0)) {
    std::reverse(list.begin(), list.end());
    for (int32_t& e : list) e = -e;
  }
  for (int p = 1; p <= m_polygonCount; ++p) {
    OrvPolygonRecord& other = m_polygons[p];
    // Equal counts are required before the ring comparison, which reads ring.size() entries from
    // PBA.
    if (other.Valid != 1 || other.BoundaryCount != static_cast<int32_t>(ring.size())) continue;
    if (other.PAR > 0 && (other.PAR > m_polygonCount || m_polygons[other.PAR].Valid != 1)) {
      // A polygon under a parent that is gone: it leaves the layer, recorded
      // for undo, and its islands move up to the universe.
      UndoSavePolygon(p);
      other.PAR = 0;
      DeletePolygon(p);
      continue;
    }
    if (other.PBA != nullptr && SameCyclicRing(other.PBA, list)) return 0;
  }
  // The former polygon on the new polygon's side of most arcs gives the
  // attributes.
  std::map<int32_t, int> sides;
  std::vector<int32_t> firstSeen;
  for (int32_t e : list) {
    const OrvArcRecord* arc = GetArc(std::abs(e), 0);
    if (arc == nullptr) continue;
    // The side the new polygon will fill is RA for an arc walked forwards and LA for one walked
    // backwards.
    const int32_t side = e > 0 ? arc->RA : arc->LA;
    if (sides[side]++ == 0) firstSeen.push_back(side);
  }
  int32_t source = 0, best = 0;
  // Going through the sides in the order they were met makes ties repeatable: with 4, 7, 7, 4 both
  // have two arcs and 4 wins, as a later side must have strictly more. Sides that are no polygon
  // number do not count, and source stays 0 when none is left.
  for (int32_t side : firstSeen)
    if (side >= 1 && side <= m_polygonCount && sides[side] > best) {
      source = side;
      best = sides[side];
    }
  const int p = AddPolygon(list.data(), static_cast<int>(list.size()), source, -1, 1);
  if (p == 0) return 0;
  InsertPolygonInTree(p, 0);
  _FPOINT label;
  if (ComputeLabelPoint(p, &label, 0, 0)) {
    m_polygons[p].CP[0] = label.x;
    m_polygons[p].CP[1] = label.y;
    m_polygons[p].CP[2] = 1;
  }
  // Read back from the record, since the insertion may have gone down from the universe to a
  // deeper parent.
  const int parent = m_polygons[p].PAR;
  // The new island may now cover the parent's label point, so a parent that has one gets a fresh
  // point when the old one no longer tests as inside.
  if (parent > 0 && m_polygons[parent].CP[2] > 0 &&
      !PolygonBoxTest(_FPOINT(m_polygons[parent].CP[0], m_polygons[parent].CP[1]), parent, 0)) {
    _FPOINT again;
    if (ComputeLabelPoint(parent, &again, 0, 0)) {
      m_polygons[parent].CP[0] = again.x;
      m_polygons[parent].CP[1] = again.y;
    }
  }
  SetModified(1);
  return p;
}
