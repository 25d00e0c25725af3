// Nearby points and arcs of a layer within an ellipse around a position,
// nearest first, and the nearest point or points.
#include <algorithm>
#include <cmath>

#include "geometry/qy_plane_geom.h"
#include "layers/orv_layer.h"

namespace {

// Start value for the best distance, so that the first real hit replaces it.
constexpr double kNoneYet = 1e10;

_FPOINT At(const double* p) { return _FPOINT(p[0], p[1], p[2]); }

// The rectangle gives a quick first test and the ellipse the exact one. R is the rectangle's half
// diagonal: radii 3 and 4 give 5. It is zero only when both radii are.
struct NearbyArea {
  _FPOINT centre;
  double rx, ry, R;
  QyDRect rect;
  NearbyArea(const _FPOINT& position, const _FPOINT& radius)
      : centre(position),
        rx(radius.x),
        ry(radius.y),
        R(std::sqrt(radius.x * radius.x + radius.y * radius.y)),
        rect(position.x - radius.x, position.y - radius.y, position.x + radius.x, position.y + radius.y) {}
  // In the rectangle and the ellipse; with a zero radius only the centre.
  bool Holds(const _FPOINT& p, double* distance) const {
    if (QyOutcodePoint(p, rect) != 0) return false;
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    if (R == 0) {
      *distance = 0;
      return dx == 0 && dy == 0;
    }
    // A zero radius on one axis admits only an exact match on that axis; HUGE_VAL pushes every
    // other offset out of the ellipse without dividing by zero.
    const double ex = rx > 0 ? dx / rx : (dx == 0 ? 0 : HUGE_VAL);
    const double ey = ry > 0 ? dy / ry : (dy == 0 ? 0 : HUGE_VAL);
    // With radii 4 and 2, the offset (2, 1) gives 0.71 and stays, at distance 2.24. The offset
    // (3.5, 1.5) lies in the rectangle but gives 1.15 and is refused.
    if (std::sqrt(ex * ex + ey * ey) > 1) return false;
    *distance = std::sqrt(dx * dx + dy * dy);
    return *distance <= R;
  }
};

}  // namespace

// The number breaks ties, so equal distances sort the same way on every run.
int OrvCompareScanEntries(const _MSCAN_LIST_& a, const _MSCAN_LIST_& b) {
  if (a.distance < b.distance) return -1;
  if (a.distance > b.distance) return 1;
  if (a.number < b.number) return -1;
  if (a.number > b.number) return 1;
  return 0;
}

int OrvSortScanList(std::vector<_MSCAN_LIST_>& entries, std::vector<int>& numbers, std::vector<double>& distances,
                    std::vector<_FPOINT>& positions) {
  numbers.clear();
  distances.clear();
  positions.clear();
  if (entries.size() > 1)
    std::sort(entries.begin(), entries.end(),
              [](const _MSCAN_LIST_& a, const _MSCAN_LIST_& b) { return OrvCompareScanEntries(a, b) < 0; });
  std::vector<int> written;
  for (const _MSCAN_LIST_& e : entries) {
    // written is kept in ascending order for the binary search. As the entries are already sorted
    // by distance, the first one met for a number is its nearest: (7, 2.0), (3, 1.0), (7, 1.5)
    // becomes 3 at 1.0 and 7 at 1.5, and the answer is 2.
    auto at = std::lower_bound(written.begin(), written.end(), e.number);
    if (at != written.end() && *at == e.number) continue;
    written.insert(at, e.number);
    numbers.push_back(e.number);
    distances.push_back(e.distance);
    positions.push_back(e.position);
  }
  return static_cast<int>(numbers.size());
}

int OrvLayer::PointsNear(const _FPOINT& position, const _FPOINT& radius, std::vector<int>& numbers,
                         std::vector<double>& distances, std::vector<_FPOINT>& positions) const {
  const NearbyArea area(position, radius);
  std::vector<_MSCAN_LIST_> entries;
  const int count = GetCount(kOrvKindPoint, 1);
  // Object numbers start at 1, which leaves 0 free to mean none in NearestPoint.
  for (int n = 1; n <= count; ++n) {
    const OrvPointRecord* p = GetPoint(n, 1);
    if (p == nullptr || p->Valid != 1) continue;
    double d = 0;
    if (area.Holds(At(p->P), &d)) entries.push_back(_MSCAN_LIST_{n, d, At(p->P)});
  }
  return OrvSortScanList(entries, numbers, distances, positions);
}

int OrvLayer::ArcsNear(const _FPOINT& position, const _FPOINT& radius, std::vector<int>& numbers,
                       std::vector<double>& distances, std::vector<_FPOINT>& positions) const {
  const NearbyArea area(position, radius);
  // Weighs y against x when the foot on a segment is sought. The ellipse test and the distance
  // returned use the unscaled offsets.
  const double k = AspectFactor(position, radius.x);
  std::vector<_MSCAN_LIST_> entries;
  const int count = GetCount(kOrvKindArc, 1);
  for (int a = 1; a <= count; ++a) {
    const OrvArcRecord* arc = GetArc(a, 1);
    if (arc == nullptr || arc->Valid != 1 || arc->AP == nullptr) continue;
    // Skips an arc whose stored bounds miss the search rectangle, before its segments are looked
    // at. This relies on the bounds being up to date.
    if (QyRectOutside(QyDRect(arc->Bounds[0], arc->Bounds[1], arc->Bounds[2], arc->Bounds[3]), area.rect)) continue;
    // Each segment within reach adds an entry of its own, so one arc can appear many times;
    // OrvSortScanList later keeps the nearest. An arc with fewer than two vertices has no segment
    // and is not found.
    for (int i = 0; i + 1 < arc->PointCount; ++i) {
      _FPOINT foot;
      const _FPOINT offset = OrvNearestOnSegmentScaled(At(arc->AP + 3 * i), At(arc->AP + 3 * i + 3), area.rect, k, &foot);
      double d = 0;
      // With both radii zero the position must lie exactly on the segment, and the distance stays
      // 0.
      if (area.R == 0) {
        if (offset.x != 0 || offset.y != 0) continue;
      } else {
        const double ex = area.rx > 0 ? offset.x / area.rx : (offset.x == 0 ? 0 : HUGE_VAL);
        const double ey = area.ry > 0 ? offset.y / area.ry : (offset.y == 0 ? 0 : HUGE_VAL);
        if (std::sqrt(ex * ex + ey * ey) > 1) continue;
        d = std::sqrt(offset.x * offset.x + offset.y * offset.y);
        if (d > area.R) continue;
      }
      entries.push_back(_MSCAN_LIST_{a, d, foot});
    }
  }
  return OrvSortScanList(entries, numbers, distances, positions);
}

int OrvLayer::NearestPoints(const _FPOINT& position, const _FPOINT& radius, std::vector<int>& numbers) const {
  const NearbyArea area(position, radius);
  double best = kNoneYet;
  bool found = false;
  const int count = GetCount(kOrvKindPoint, 1);
  for (int n = 1; n <= count; ++n) {
    const OrvPointRecord* p = GetPoint(n, 1);
    if (p == nullptr || p->Valid != 1) continue;
    double d = 0;
    // A distance equal to the best passes, which is how ties are collected.
    if (!area.Holds(At(p->P), &d) || d > best) continue;
    // A nearer point discards the ties gathered so far, and the first hit discards what the caller
    // left in the list. Distances 5, 3, 3, 4 for points 1 to 4 leave 2 and 3, and the answer is 2.
    if (d < best || !found) numbers.clear();
    numbers.push_back(n);
    best = d;
    found = true;
  }
  // Nothing found answers 0, whatever the caller's list holds.
  return found ? static_cast<int>(numbers.size()) : 0;
}

int OrvLayer::NearestPoint(const _FPOINT& position, const _FPOINT& radius) const {
  const NearbyArea area(position, radius);
  double best = kNoneYet;
  int nearest = 0;
  const int count = GetCount(kOrvKindPoint, 1);
  for (int n = 1; n <= count; ++n) {
    const OrvPointRecord* p = GetPoint(n, 1);
    if (p == nullptr || p->Valid != 1) continue;
    double d = 0;
    // The strict comparison keeps the lowest number among equally near points.
    if (area.Holds(At(p->P), &d) && d < best) {
      best = d;
      nearest = n;
    }
  }
  return nearest;
}
