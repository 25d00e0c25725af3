// Bounding rectangles of the objects of a layer: of whole kinds, and of
// objects given by number, by list, by (kind, number) pairs or by union.
#include <cstdlib>

#include "layers/orv_layer.h"

namespace {

// Joins (x1, y1, x2, y2) to rect; the first one (count 0) sets it.
void Join(QyDRect& rect, int count, double x1, double y1, double x2, double y2) {
  // Plain comparisons are enough here because both corners of the incoming box are expected in
  // order, the smaller coordinates first. For a single position the callers pass the same pair
  // twice.
  if (count == 0) {
    rect = QyDRect(x1, y1, x2, y2);
    return;
  }
  if (x1 < rect.x1) rect.x1 = x1;
  if (y1 < rect.y1) rect.y1 = y1;
  if (x2 > rect.x2) rect.x2 = x2;
  if (y2 > rect.y2) rect.y2 = y2;
}

// With selectedOnly zero, Valid equal to 1 is the whole test; otherwise the record must also carry
// the selected flag.
bool Taken(uint8_t valid, uint32_t flag, int selectedOnly) {
  return valid == 1 && (!selectedOnly || (flag & kOrvFlagSelected));
}

}  // namespace

// The count works as a running total: a caller passes 0 to start a new rectangle, or the previous
// answer to go on extending the same one. If no object is taken, rect stays as it came and the
// cleaned-up count is returned.
int OrvLayer::GetBoundingRect(int kind, int selectedOnly, int count, QyDRect& rect) const {
  // A positive count with an all-zero rectangle is treated as nothing collected yet. Otherwise the
  // point (0, 0) would be joined in and stretch the result to the origin.
  if (count > 0 && rect.x1 == 0 && rect.y1 == 0 && rect.x2 == 0 && rect.y2 == 0) count = 0;
  if (count < 0) count = 0;
  switch (kind) {
    case 0:
      // The total is handed from kind to kind, so nodes extend what the arcs gave instead of
      // replacing it. Grid cells and unions are left out of kind 0.
      for (int k : {kOrvKindArc, kOrvKindNode, kOrvKindPolygon, kOrvKindPoint})
        count = GetBoundingRect(k, selectedOnly, count, rect);
      return count;
    case kOrvKindArc:
      for (int n = 1; n <= m_arcCount; ++n) {
        const OrvArcRecord& a = m_arcs[n];
        if (!Taken(a.Valid, a.Flag, selectedOnly)) continue;
        Join(rect, count, a.Bounds[0], a.Bounds[1], a.Bounds[2], a.Bounds[3]);
        // Arcs add their vertex count, not one: two arcs of 3 and 5 vertices raise the total by 8.
        // The answer is therefore no object count when arcs take part.
        count += a.PointCount;
      }
      return count;
    case kOrvKindNode:
      for (int n = 1; n <= m_nodeCount; ++n) {
        const OrvNodeRecord& r = m_nodes[n];
        if (Taken(r.Valid, r.Flag, selectedOnly)) Join(rect, count++, r.P[0], r.P[1], r.P[0], r.P[1]);
      }
      return count;
    case kOrvKindPolygon:
      for (int n = 1; n <= m_polygonCount; ++n) {
        const OrvPolygonRecord& p = m_polygons[n];
        if (Taken(p.Valid, p.Flag, selectedOnly))
          Join(rect, count++, p.Bounds[0], p.Bounds[1], p.Bounds[2], p.Bounds[3]);
      }
      return count;
    case kOrvKindPoint:
      for (int n = 1; n <= m_pointCount; ++n) {
        const OrvPointRecord& r = m_points[n];
        if (Taken(r.Valid, r.Flag, selectedOnly)) Join(rect, count++, r.P[0], r.P[1], r.P[0], r.P[1]);
      }
      return count;
    case kOrvKindGridCell:
      // Every cell record, deleted ones included, without a selection test.
      for (int n = 1; n <= m_gridCount; ++n) {
        QyDRect cell;
        if (!CellRect(m_gridCells[n].Column, m_gridCells[n].Row, &cell)) continue;
        Join(rect, count++, cell.x1, cell.y1, cell.x2, cell.y2);
      }
      return count;
    case kOrvKindArcUnion:
    case kOrvKindNodeUnion:
    case kOrvKindPolygonUnion:
    case kOrvKindPointUnion:
    {
      // The four union kinds are consecutive, so the subtraction maps them to member kinds 1 to 4,
      // the range ExtendBoundsByUnion accepts.
      const int memberKind = kind - kOrvKindArcUnion + 1;
      for (int u = 1; u <= m_unionCount[OrvLayerKindSlot(memberKind)]; ++u)
        ExtendBoundsByUnion(memberKind, u, rect, count);
      return count;
    }
    default:
      return count;
  }
}

// Answers 1 when something was joined and 0 otherwise, leaving rect and count alone in that case.
// A union also answers 1, while count grows by each member joined.
int OrvLayer::ExtendBounds(int kind, int number, QyDRect& rect, int& count) const {
  if (kind >= kOrvKindArcUnion && kind <= kOrvKindPointUnion)
    return ExtendBoundsByUnion(kind - kOrvKindArcUnion + 1, number, rect, count) > 0 ? 1 : 0;
  if (number < 1) return 0;
  switch (kind) {
    case kOrvKindArc: {
      const OrvArcRecord* a = GetArc(number, 0);
      if (a == nullptr) return 0;
      Join(rect, count, a->Bounds[0], a->Bounds[1], a->Bounds[2], a->Bounds[3]);
      break;
    }
    case kOrvKindPolygon: {
      const OrvPolygonRecord* p = GetPolygon(number, 0);
      if (p == nullptr) return 0;
      Join(rect, count, p->Bounds[0], p->Bounds[1], p->Bounds[2], p->Bounds[3]);
      break;
    }
    case kOrvKindNode: {
      const OrvNodeRecord* r = GetNode(number, 0);
      if (r == nullptr) return 0;
      Join(rect, count, r->P[0], r->P[1], r->P[0], r->P[1]);
      break;
    }
    case kOrvKindPoint: {
      const OrvPointRecord* r = GetPoint(number, 0);
      if (r == nullptr) return 0;
      Join(rect, count, r->P[0], r->P[1], r->P[0], r->P[1]);
      break;
    }
    case kOrvKindGridCell: {
      const OrvGridCellRecord* cell = GetGridCell(number, 0);
      QyDRect box;
      // A column below 0 marks a deleted cell, which has no place in the grid.
      if (cell == nullptr || cell->Column < 0 || !CellRect(cell->Column, cell->Row, &box)) return 0;
      Join(rect, count, box.x1, box.y1, box.x2, box.y2);
      break;
    }
    default:
      return 0;
  }
  // Every object counts as one here, arcs included, unlike in GetBoundingRect.
  ++count;
  return 1;
}

int OrvLayer::ExtendBoundsByUnion(int memberKind, int number, QyDRect& rect, int& count) const {
  if (memberKind < 1 || memberKind > 4) return 0;
  const OrvUnionRecord* onion = number >= 1 ? GetAuxRecord(memberKind, number, 0) : nullptr;
  if (onion == nullptr || onion->Members == nullptr) return 0;
  int taken = 0;
  for (int i = 0; i < onion->MemberCount; ++i) taken += ExtendBounds(memberKind, onion->Members[i], rect, count);
  return taken;
}

int OrvLayer::ExtendBoundsByList(int kind, const std::vector<int>& numbers, QyDRect& rect) const {
  // Starting from 0 makes the first object found overwrite whatever rect held. If none of the
  // numbers is found, the answer is 0 and rect is unchanged.
  int count = 0;
  for (int n : numbers) ExtendBounds(kind, n, rect, count);
  return count;
}

int OrvLayer::ExtendBoundsByPairs(const std::vector<std::pair<int, int>>& pairs, QyDRect& rect) const {
  // Kinds may be mixed freely. A pair naming a union of three usable members adds 3.
  int count = 0;
  for (const auto& [kind, number] : pairs) ExtendBounds(kind, number, rect, count);
  return count;
}
