// Point in polygon over the layer's topology: a polygon's boundary is the
// ring of arcs in its PBA, its islands are the polygons in its PCH, and the
// answer is the deepest island that also holds the point. A point within
// the layer's coordinate tolerance of a boundary lies in no polygon.
#include <cmath>

#include "layers/orv_layer.h"

namespace {

constexpr int kHoleOwnNumber = 0x8000;

}  // namespace

int OrvLayer::FindPolygonAt(const _FPOINT& point, int polygon, int flags) const {
  if (m_polygonCount <= 0) return 0;
  if (polygon != 0) {
    const int answer = PolygonContainsPoint(point, polygon, flags);
    return answer > 0 ? answer : 0;
  }
  const OrvPolygonRecord& universe = m_polygons[0];
  for (int i = 0; i < universe.ChildCount; ++i) {
    const int answer = PolygonContainsPoint(point, universe.PCH[i], flags);
    if (answer > 0) return answer;
  }
  return 0;
}

int OrvLayer::PolygonContainsPoint(const _FPOINT& point, int polygon, int flags) const {
  return PolygonContainsPointMasked(point, polygon, flags, nullptr);
}

// Without a mask every island is visited.
int OrvLayer::PolygonContainsPointMasked(const _FPOINT& point, int polygon, int flags, const uint8_t* mask) const {
  if (m_polygonCount <= 0 || !PolygonBoxTest(point, polygon, flags)) return 0;
  const OrvPolygonRecord& record = m_polygons[polygon];
  int hole = 0;
  for (int i = 0; i < record.ChildCount; ++i) {
    const int child = record.PCH[i];
    if (mask != nullptr && (child < 0 || child > m_polygonCount || mask[child] == 0)) continue;
    const int answer = PolygonContainsPointMasked(point, child, flags, mask);
    if (answer > 0) return answer;
    if (answer < 0) hole = answer;
  }
  if (record.Flag & kOrvFlagHole) return (flags & kHoleOwnNumber) ? polygon : -polygon;
  return hole == 0 ? polygon : hole;
}

int OrvLayer::PolygonBoxTest(const _FPOINT& point, int polygon, int /*flags*/) const {
  const OrvPolygonRecord* record = GetPolygon(polygon, 0);
  if (record == nullptr) return 0;
  const double* box = record->Bounds;
  if (point.x < box[0] || point.x > box[2] || point.y < box[1] || point.y > box[3]) return 0;
  return RingCrossingTest(point, record->PBA, record->BoundaryCount);
}

int OrvLayer::RingCrossingTest(const _FPOINT& point, const int32_t* arcs, int count) const {
  const double tol = GetLayerTolerance();
  const double x = point.x, y = point.y;
  int crossings = 0;
  for (int k = 0; k < count; ++k) {
    const int n = arcs[k] < 0 ? -arcs[k] : arcs[k];
    if (n == 0 || n > m_arcCount || m_arcs[n].Valid != 1) return 0;
    const OrvArcRecord& arc = m_arcs[n];
    if (arc.Bounds[0] > x || x > arc.Bounds[2] || y > arc.Bounds[3]) continue;
    const double* v = arc.AP;
    for (int i = 0; i + 1 < arc.PointCount; ++i) {
      const double x0 = v[3 * i], y0 = v[3 * i + 1];
      const double x1 = v[3 * i + 3], y1 = v[3 * i + 4];
      if ((std::fabs(x - x0) < tol && std::fabs(y - y0) < tol) || (std::fabs(x - x1) < tol && std::fabs(y - y1) < tol))
        return 0;
      const double xlo = x0 < x1 ? x0 : x1, xhi = x0 < x1 ? x1 : x0;
      const double ylo = y0 < y1 ? y0 : y1, yhi = y0 < y1 ? y1 : y0;
      if (std::fabs(x0 - x1) < tol && std::fabs(x - x0) < tol && ylo <= y && y <= yhi) return 0;
      if (std::fabs(y0 - y1) < tol && std::fabs(y - y0) < tol && xlo <= x && x <= xhi) return 0;
      if (!(xlo <= x && x < xhi)) continue;
      if (y > y0 && y > y1) continue;
      if (y0 > y && y1 > y) {
        ++crossings;
        continue;
      }
      const double yy = (y1 - y0) * (x - x0) / (x1 - x0) + y0;
      if (std::fabs(yy - y) < tol) return 0;
      if (yy > y) ++crossings;
    }
  }
  return crossings & 1;
}
