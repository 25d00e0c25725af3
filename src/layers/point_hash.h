// PointHash: a set of 2D points with a tolerance, found through buckets keyed
// by the snapped coordinates. Points within the tolerance of each other may
// snap to neighbouring keys; a lookup looks at those too.
#pragma once
#include <cstdint>
#include <vector>

#include "geometry/qy_geom_base.h"

class PointHash {
 public:
  PointHash() = default;
  virtual ~PointHash() = default;
  PointHash(const PointHash&) = delete;
  PointHash& operator=(const PointHash&) = delete;

  // Degree mode (tolerance 1e-10, else 0.0001), the bucket count (a power
  // of two) and points to enter at once; answers the number of points.
  int Init(int degrees, int buckets, const _FPOINT* points, int count);
  // The index plus 1 of an earlier point equal to this one, else 0 with the
  // point added.
  int FindOrAdd2D(const _FPOINT& point);

  double Tolerance() const { return tolerance_; }

 private:
  int64_t KeyOf(const _FPOINT& point) const;

  std::vector<_FPOINT> points_;
  int32_t degrees_ = 0;
  double tolerance_ = 1e-10;
  std::vector<std::vector<int32_t>> buckets_;
};
