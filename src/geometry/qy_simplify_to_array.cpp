#include "geometry/qy_simplify_to_array.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace {

// The squared distance to one segment, its differences taken once for the
// many points measured against it.
struct SegmentFrame {
  SegmentFrame(const _FPOINT& from, const _FPOINT& to)
      : a(from), b(to), dx(to.x - from.x), dy(to.y - from.y), length2(dx * dx + dy * dy),
        point(dx == 0 && dy == 0) {}
  double Dist2(const _FPOINT& p) const {
    double nx = a.x, ny = a.y;
    if (!point) {
      const double t = (dx * (p.x - a.x) + dy * (p.y - a.y)) / length2;
      if (t >= 1) {
        nx = b.x;
        ny = b.y;
      } else if (t > 0) {
        nx = a.x + t * dx;
        ny = a.y + t * dy;
      }
    }
    return (p.x - nx) * (p.x - nx) + (p.y - ny) * (p.y - ny);
  }
  _FPOINT a, b;
  double dx, dy, length2;
  bool point;
};

}  // namespace

double QySegmentDist2(const _FPOINT& p, const _FPOINT& a, const _FPOINT& b) { return SegmentFrame(a, b).Dist2(p); }

int QySimplifyToArray(const _FPOINT* points, int count, double tolerance, _FPOINT* out) {
  if (points == nullptr || out == nullptr || count < 2) return 0;
  const double q = tolerance * tolerance;
  // keep[i]: point i survives. The spans still to split are kept on a stack
  // instead of recursing, so long lines cannot exhaust the call stack; the
  // first of equal maxima splits, as in the recursive form.
  std::vector<char> keep(static_cast<size_t>(count), 0);
  keep.front() = keep.back() = 1;
  std::vector<std::pair<int, int>> spans = {{0, count - 1}};
  while (!spans.empty()) {
    const auto [first, last] = spans.back();
    spans.pop_back();
    int index = 0;
    double farthest = 0;
    const SegmentFrame chord(points[first], points[last]);
    for (int i = first + 1; i < last; ++i) {
      const double d = chord.Dist2(points[i]);
      if (d > farthest) {
        farthest = d;
        index = i;
      }
    }
    if (index == 0 || !(q < farthest)) continue;
    keep[static_cast<size_t>(index)] = 1;
    spans.push_back({index, last});
    spans.push_back({first, index});
  }
  int n = 0;
  for (int i = 0; i < count; ++i) {
    if (keep[static_cast<size_t>(i)]) out[n++] = points[i];
  }
  return n;
}
