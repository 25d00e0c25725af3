// Point against one ring for many points: the edges are bucketed into
// vertical slabs so that a query looks only at the edges whose x-extent
// reaches the point. The answers are those of QyPointInRing (1 inside,
// 0 on the boundary, -1 outside), edge for edge and in the same order.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/qy_geom_base.h"

class QyRingLocator {
 public:
  // The ring is copied and closed as QyPointInRing closes it.
  QyRingLocator(const _FPOINT* ring, int n);

  int Locate(double x, double y) const;
  int Locate(const _FPOINT& p) const { return Locate(p.x, p.y); }

 private:
  int32_t SlabOf(double x) const;

  std::vector<_FPOINT> ring_;        // closed copy
  std::vector<int32_t> slabStart_;   // slab s holds edges slabEdges_[slabStart_[s] .. slabStart_[s + 1])
  std::vector<int32_t> slabEdges_;   // edge indices, ascending within a slab
  double x0_ = 0, x1_ = 0, slabWidth_ = 1;
  int32_t slabs_ = 0;
};
