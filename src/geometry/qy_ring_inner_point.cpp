#include "geometry/qy_ring_inner_point.h"

#include <algorithm>
#include <cmath>

namespace {

// Squared distance from (px, py) to the segment a-b.
double SegmentDistance2(double px, double py, const _FPOINT& a, const _FPOINT& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - px, ey = a.y + t * dy - py;
  return ex * ex + ey * ey;
}

}  // namespace

int QyRingInnerPoint(const _FPOINT* ring, int n, double clearance, std::vector<double>& crossings, _FPOINT* out) {
  if (ring == nullptr || n < 3 || out == nullptr) return 0;
  double miny = ring[0].y, maxy = ring[0].y;
  for (int i = 1; i < n; ++i) {
    miny = std::min(miny, ring[i].y);
    maxy = std::max(maxy, ring[i].y);
  }
  if (!(maxy > miny) || !std::isfinite(miny) || !std::isfinite(maxy)) return 0;
  // The nearest vertex heights at or below and above the middle.
  const double middle = miny + (maxy - miny) / 2;
  double below = miny, above = maxy;
  for (int i = 0; i < n; ++i) {
    const double y = ring[i].y;
    if (y <= middle) below = std::max(below, y);
    else above = std::min(above, y);
  }
  const double y = below + (above - below) / 2;
  if (!(y > below && y < above)) return 0;

  // No vertex lies on the line, so every edge either crosses it or not.
  crossings.clear();
  for (int i = 0; i < n; ++i) {
    const _FPOINT& a = ring[i];
    const _FPOINT& b = ring[i + 1 < n ? i + 1 : 0];
    if ((a.y < y) == (b.y < y)) continue;
    const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
    if (!std::isfinite(x)) return 0;
    crossings.push_back(x);
  }
  if (crossings.empty() || crossings.size() % 2 != 0) return 0;
  std::sort(crossings.begin(), crossings.end());
  size_t widest = 0;
  for (size_t k = 2; k + 1 < crossings.size(); k += 2)
    if (crossings[k + 1] - crossings[k] > crossings[widest + 1] - crossings[widest]) widest = k;
  const double half = (crossings[widest + 1] - crossings[widest]) / 2;
  if (!(half > 0) || !std::isfinite(half)) return 0;
  const double x = crossings[widest] + half;

  const double needed = std::max(clearance, half / 10);
  const double needed2 = needed * needed;
  for (int i = 0; i < n; ++i)
    if (!(SegmentDistance2(x, y, ring[i], ring[i + 1 < n ? i + 1 : 0]) >= needed2)) return 0;
  *out = _FPOINT(x, y);
  return 1;
}
