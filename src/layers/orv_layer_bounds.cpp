// Bounding rectangles of the objects of a layer.
#include "layers/orv_layer.h"

namespace {

// Joins (x1, y1, x2, y2) to rect; the first one sets it.
void Join(QyDRect& rect, int& count, double x1, double y1, double x2, double y2) {
  if (count == 0) {
    rect = QyDRect(x1, y1, x2, y2);
  } else {
    if (x1 < rect.x1) rect.x1 = x1;
    if (y1 < rect.y1) rect.y1 = y1;
    if (x2 > rect.x2) rect.x2 = x2;
    if (y2 > rect.y2) rect.y2 = y2;
  }
  ++count;
}

bool Taken(uint8_t valid, uint32_t flag, int selectedOnly) {
  return valid == 1 && (!selectedOnly || (flag & kOrvFlagSelected));
}

}  // namespace

int OrvLayer::GetBoundingRect(int kind, int selectedOnly, int count, QyDRect& rect) const {
  if (count > 0 && rect.x1 == 0 && rect.y1 == 0 && rect.x2 == 0 && rect.y2 == 0) count = 0;
  if (count < 0) count = 0;
  switch (kind) {
    case 0:
      for (int k : {kOrvKindArc, kOrvKindNode, kOrvKindPolygon, kOrvKindPoint})
        count = GetBoundingRect(k, selectedOnly, count, rect);
      return count;
    case kOrvKindArc:
      for (int n = 1; n <= m_arcCount; ++n) {
        const OrvArcRecord& a = m_arcs[n];
        if (Taken(a.Valid, a.Flag, selectedOnly)) Join(rect, count, a.Bounds[0], a.Bounds[1], a.Bounds[2], a.Bounds[3]);
      }
      return count;
    case kOrvKindNode:
      for (int n = 1; n <= m_nodeCount; ++n) {
        const OrvNodeRecord& r = m_nodes[n];
        if (Taken(r.Valid, r.Flag, selectedOnly)) Join(rect, count, r.P[0], r.P[1], r.P[0], r.P[1]);
      }
      return count;
    case kOrvKindPolygon:
      for (int n = 1; n <= m_polygonCount; ++n) {
        const OrvPolygonRecord& p = m_polygons[n];
        if (Taken(p.Valid, p.Flag, selectedOnly)) Join(rect, count, p.Bounds[0], p.Bounds[1], p.Bounds[2], p.Bounds[3]);
      }
      return count;
    case kOrvKindPoint:
      for (int n = 1; n <= m_pointCount; ++n) {
        const OrvPointRecord& r = m_points[n];
        if (Taken(r.Valid, r.Flag, selectedOnly)) Join(rect, count, r.P[0], r.P[1], r.P[0], r.P[1]);
      }
      return count;
    default:
      return count;
  }
}
