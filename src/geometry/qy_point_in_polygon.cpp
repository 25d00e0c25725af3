#include "geometry/qy_point_in_polygon.h"

#include <utility>
#include <vector>

#include "geometry/qy_segment_relations.h"

int PointInPolygon(const _FPOINT& p, const _FPOINT* points, int n) {
  auto SameXY = [](const _FPOINT& a, const _FPOINT& b) { return a.x == b.x && a.y == b.y; };
  if (points == nullptr || n <= 0) return 0;
  std::vector<_FPOINT> ring(points, points + n);
  for (size_t i = ring.size() - 1; i-- > 0;)
    if (SameXY(ring[i], ring[i + 1])) ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  if (!SameXY(ring.front(), ring.back())) ring.push_back(ring.front());
  int count = 0;
  for (size_t i = 0; i + 1 < ring.size(); ++i) {
    _FPOINT a = ring[i], b = ring[i + 1];
    if (SameXY(p, a) || SameXY(p, b)) return 0;
    if (a.x > b.x) std::swap(a, b);
    if (a.x == b.x) {
      if (p.x != a.x) continue;
      return QyRayParityPts(p.x, p.y, 0, 1, ring.data(), static_cast<int>(ring.size()));
    }
    if (p.x < a.x || p.x >= b.x) continue;
    if (p.y > a.y && p.y > b.y) continue;
    if (p.y < a.y && p.y < b.y) {
      ++count;
      continue;
    }
    const double y = (b.y - a.y) * (p.x - a.x) / (b.x - a.x) + a.y;
    if (y > p.y) ++count;
  }
  return count % 2;
}
