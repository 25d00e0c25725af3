// The convex hull's corners by the monotone chain over points ordered by x,
// then y, turning only where the exact orientation test says so.
#include "raster/tin/tin_hull.h"

#include <algorithm>

#include "foundation/qy_point.h"
#include "raster/tin/tin_predicates.h"

std::vector<int32_t> TinHullCorners(const _FPOINT* points, int32_t count) {
  std::vector<int32_t> order;
  order.reserve(static_cast<size_t>(count));
  for (int32_t i = 1; i <= count; ++i) order.push_back(i);
  auto before = [&](int32_t u, int32_t v) {
    const _FPOINT& p = points[u];
    const _FPOINT& q = points[v];
    return p.x != q.x ? p.x < q.x : p.y < q.y;
  };
  if (!std::is_sorted(order.begin(), order.end(), before)) std::sort(order.begin(), order.end(), before);
  if (order.size() < 3) return order;
  std::vector<int32_t> hull(order.size() * 2);
  size_t k = 0;
  // Lower chain, then upper chain; a point that does not turn left goes.
  for (const int32_t i : order) {
    while (k >= 2 && TinOrient(points[hull[k - 2]], points[hull[k - 1]], points[i]) <= 0) --k;
    hull[k++] = i;
  }
  const size_t lower = k + 1;
  for (size_t n = order.size() - 1; n-- > 0;) {
    const int32_t i = order[n];
    while (k >= lower && TinOrient(points[hull[k - 2]], points[hull[k - 1]], points[i]) <= 0) --k;
    hull[k++] = i;
  }
  hull.resize(k > 0 ? k - 1 : 0);
  return hull;
}

int TinHullReaches(const std::vector<int32_t>& corners, const _FPOINT* points, const _FPOINT& a, const _FPOINT& b,
                   int side) {
  for (const int32_t c : corners)
    if (TinOrient(a, b, points[c]) == side) return 1;
  return 0;
}
