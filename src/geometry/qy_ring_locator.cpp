#include "geometry/qy_ring_locator.h"

#include <algorithm>
#include <cmath>

#include "geometry/qy_point_ring_edge.h"

namespace {

// Widening of an edge's x-extent: comfortably more than the 1e-10 within which
// a point counts as on a vertex or on a vertical edge.
double Margin(double x) { return 1e-9 + std::fabs(x) * 1e-12; }

}  // namespace

QyRingLocator::QyRingLocator(const _FPOINT* ring, int n) {
  if (ring == nullptr || n <= 0) return;
  ring_.assign(ring, ring + n);
  if (ring_.front().x != ring_.back().x || ring_.front().y != ring_.back().y) ring_.push_back(ring_.front());
  int edges = static_cast<int>(ring_.size()) - 1;
  x0_ = x1_ = ring_[0].x;
  for (const _FPOINT& p : ring_) {
    x0_ = std::min(x0_, p.x);
    x1_ = std::max(x1_, p.x);
  }
  x0_ -= Margin(x0_);
  x1_ += Margin(x1_);
  slabs_ = std::clamp(edges, 1, 1 << 20);
  slabWidth_ = (x1_ - x0_) / slabs_;
  if (!(slabWidth_ > 0)) slabWidth_ = 1;
  // Count, then fill (counting sort keeps the edges ascending per slab).
  std::vector<int32_t> counts(static_cast<size_t>(slabs_) + 1, 0);
  auto range = [this](int i, int32_t* first, int32_t* last) {
    double lo = std::min(ring_[i].x, ring_[i + 1].x), hi = std::max(ring_[i].x, ring_[i + 1].x);
    *first = SlabOf(lo - Margin(lo));
    *last = SlabOf(hi + Margin(hi));
  };
  for (int i = 0; i < edges; ++i) {
    int32_t first, last;
    range(i, &first, &last);
    for (int32_t s = first; s <= last; ++s) ++counts[static_cast<size_t>(s) + 1];
  }
  for (int32_t s = 0; s < slabs_; ++s) counts[static_cast<size_t>(s) + 1] += counts[static_cast<size_t>(s)];
  slabStart_ = counts;
  slabEdges_.resize(static_cast<size_t>(counts.back()));
  std::vector<int32_t> cursor(counts.begin(), counts.end() - 1);
  for (int i = 0; i < edges; ++i) {
    int32_t first, last;
    range(i, &first, &last);
    for (int32_t s = first; s <= last; ++s) slabEdges_[static_cast<size_t>(cursor[static_cast<size_t>(s)]++)] = i;
  }
}

int32_t QyRingLocator::SlabOf(double x) const {
  double s = std::floor((x - x0_) / slabWidth_);
  if (!(s >= 0)) return 0;
  if (s >= slabs_) return slabs_ - 1;
  return static_cast<int32_t>(s);
}

int QyRingLocator::Locate(double x, double y) const {
  if (ring_.empty()) return -1;
  // Beyond the ring's x-extent no edge can count, touch or settle the point.
  if (!(x >= x0_ && x <= x1_)) return -1;
  const int32_t s = SlabOf(x);
  const _FPOINT* p = ring_.data();
  const int n = static_cast<int>(ring_.size());
  int count = 0;
  for (int32_t k = slabStart_[static_cast<size_t>(s)]; k < slabStart_[static_cast<size_t>(s) + 1]; ++k) {
    int outcome = QyPointRingEdgeTest(x, y, p, n, slabEdges_[static_cast<size_t>(k)], false);
    if (outcome == kQyEdgeCrossed) {
      ++count;
    } else if (outcome != kQyEdgeNothing) {
      return outcome;
    }
  }
  return (count & 1) ? 1 : -1;
}
