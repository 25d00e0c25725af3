// Points at one place: the point hash and the removal of duplicate points.
#include "layers/point_hash.h"

#include <cmath>

#include "foundation/qy_tidy_round.h"
#include "layers/orv_layer.h"

namespace {

// Both tolerances are far below one key step, which is 1/36000 degree or 0.01 plane units, so
// points that count as equal never lie more than one step apart on an axis.
constexpr double kDegreeTolerance = 1e-10;
constexpr double kPlaneTolerance = 0.0001;
constexpr double kDegreeKeyScale = 36000;
constexpr double kPlaneKeyScale = 100;
constexpr int kBuckets = 0x40000;

int64_t RoundAway(double x) { return static_cast<int64_t>(x < 0 ? x - 0.5 : x + 0.5); }

}  // namespace

int PointHash::Init(int degrees, int buckets, const _FPOINT* points, int count) {
  degrees_ = degrees;
  tolerance_ = degrees ? kDegreeTolerance : kPlaneTolerance;
  buckets_.assign(static_cast<size_t>(buckets > 0 ? buckets : 1), {});
  for (int i = 0; points != nullptr && i < count; ++i) points_.push_back(points[i]);
  for (size_t i = 0; i < points_.size(); ++i)
    buckets_[static_cast<size_t>(KeyOf(points_[i]))].push_back(static_cast<int32_t>(i));
  return static_cast<int>(points_.size());
}

// Snaps each coordinate to the tolerance, scales it and adds the two: the plane point (1.234, 2)
// gives 123 + 200 = 323. The mask keeps negative sums in range too, but reaches every bucket only
// when their number is a power of two.
int64_t PointHash::KeyOf(const _FPOINT& point) const {
  const double scale = degrees_ ? kDegreeKeyScale : kPlaneKeyScale;
  auto part = [&](double v) {
    const double snapped = QyTidyDouble(static_cast<double>(RoundAway(v / tolerance_)) * tolerance_);
    return RoundAway(snapped * scale);
  };
  return (part(point.x) + part(point.y)) & static_cast<int64_t>(buckets_.size() - 1);
}

int PointHash::FindOrAdd2D(const _FPOINT& point) {
  if (buckets_.empty()) Init(degrees_, kBuckets, nullptr, 0);
  const int64_t key = KeyOf(point);
  const int64_t mask = static_cast<int64_t>(buckets_.size() - 1);
  // A point within the tolerance lies at most one key step away in x and in
  // y, so its key differs by at most two.
  for (int64_t step = -2; step <= 2; ++step) {
    for (int32_t i : buckets_[static_cast<size_t>((key + step) & mask)]) {
      const _FPOINT& other = points_[static_cast<size_t>(i)];
      // The answer is the index plus 1, so that 0 stays free to mean "added".
      if (std::fabs(other.x - point.x) <= tolerance_ && std::fabs(other.y - point.y) <= tolerance_) return i + 1;
    }
  }
  points_.push_back(point);
  buckets_[static_cast<size_t>(key)].push_back(static_cast<int32_t>(points_.size() - 1));
  return 0;
}

int OrvLayer::RemoveDuplicatePoints(int /*options*/, std::vector<int32_t>* /*duplicates*/, QyProgress* /*progress*/) {
  PointHash hash;
  hash.Init(IsDegrees(), kBuckets, nullptr, 0);
  for (int j = 1; j <= m_pointCount; ++j) {
    const OrvPointRecord& point = m_points[j];
    if (point.Valid != 1) continue;
    // Going upwards keeps the lowest-numbered point of each place. The third coordinate is not
    // compared, so points that differ only there count as duplicates.
    if (hash.FindOrAdd2D(_FPOINT(point.P[0], point.P[1], point.P[2]))) DeletePoint(j);
  }
  return 0;
}
