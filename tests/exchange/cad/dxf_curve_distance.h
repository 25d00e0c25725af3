// Distances between drawn lines for the DXF sweeps: how far a point lies
// from a set of polylines, and how far the farthest vertex of one set lies
// from another.
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

namespace dxf_curve_distance {

struct Pt {
  double x = 0, y = 0;
};

inline double SegmentDistance(const Pt& p, const Pt& a, const Pt& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, ll = dx * dx + dy * dy;
  double t = ll > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / ll : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The distance from a point to the nearest of the lines.
inline double Distance(const Pt& p, const std::vector<std::vector<Pt>>& lines) {
  double best = 1e300;
  for (const auto& line : lines) {
    if (line.size() == 1) best = std::min(best, std::hypot(p.x - line[0].x, p.y - line[0].y));
    for (size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, SegmentDistance(p, line[i], line[i + 1]));
  }
  return best;
}

// The farthest any vertex of `from` lies from the lines of `to`.
inline double Farthest(const std::vector<std::vector<Pt>>& from, const std::vector<std::vector<Pt>>& to) {
  double worst = 0;
  for (const auto& line : from)
    for (const Pt& p : line) worst = std::max(worst, Distance(p, to));
  return worst;
}

}  // namespace dxf_curve_distance
