// The outline of a polygon as a point list, from its boundary arcs.
#include "layers/orv_layer.h"

int OrvLayer::GetPolygonOutline(int polygon, QyArray<_FPOINT, const _FPOINT&>& points, int /*holes*/,
                                int reverse) const {
  const OrvPolygonRecord* record = GetPolygon(polygon, 0);
  if (record == nullptr) return 0;
  const ptrdiff_t start = points.GetSize();
  for (int k = 0; k < record->BoundaryCount; ++k) {
    const int32_t entry = reverse ? -record->PBA[record->BoundaryCount - 1 - k] : record->PBA[k];
    const int n = entry < 0 ? -entry : entry;
    const OrvArcRecord* arc = n >= 1 ? GetArc(n, 0) : nullptr;
    if (arc == nullptr || arc->AP == nullptr || arc->PointCount < 2) return 0;
    const int count = arc->PointCount;
    for (int i = 0; i < count; ++i) {
      const double* v = arc->AP + 3 * (entry > 0 ? i : count - 1 - i);
      const _FPOINT p(v[0], v[1], v[2]);
      if (points.GetSize() > start) {
        const _FPOINT& last = points[points.GetSize() - 1];
        if (i == 0 && last.x == p.x && last.y == p.y) continue;
      }
      points.Add(p);
    }
  }
  // The ring closes on itself; its first point is not repeated.
  if (points.GetSize() - start >= 2) {
    const _FPOINT& first = points[start];
    const _FPOINT& last = points[points.GetSize() - 1];
    if (first.x == last.x && first.y == last.y) points.RemoveAt(points.GetSize() - 1);
  }
  return 1;
}
