// Douglas-Peucker simplification of polylines of doubles.
#include "geometry/qy_simplify_to_array.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<_FPOINT> Simplify(const std::vector<_FPOINT>& in, double tolerance) {
  std::vector<_FPOINT> out(in.size());
  const int n = QySimplifyToArray(in.data(), static_cast<int>(in.size()), tolerance, out.data());
  out.resize(static_cast<size_t>(n));
  return out;
}

TEST(QySimplifyToArray, KeepsThePointsFartherThanTheTolerance) {
  struct Case {
    std::vector<_FPOINT> in;
    double tolerance;
    std::vector<_FPOINT> want;
  } cases[] = {
      {{{0, 0}, {5, 0.4}, {10, 0}}, 0.5, {{0, 0}, {10, 0}}},
      {{{0, 0}, {5, 0.6}, {10, 0}}, 0.5, {{0, 0}, {5, 0.6}, {10, 0}}},
      {{{0, 0}, {5, 0.5}, {10, 0}}, 0.5, {{0, 0}, {10, 0}}},  // exactly the tolerance: dropped
      // The farthest point (4, 3) splits first; the halves are simplified on
      // their own: (2, 0.1) lies 1.12 off the chord to (4, 3), (6, 0.2) 1.61
      // off the chord from (4, 3) to (10, 0), and (8, 0) then only 0.1 off.
      {{{0, 0}, {2, 0.1}, {4, 3}, {6, 0.2}, {8, 0}, {10, 0}}, 0.5, {{0, 0}, {2, 0.1}, {4, 3}, {6, 0.2}, {10, 0}}},
      // A closed ring: distances to the first point.
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 0.5, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
      {{{3, 4}, {3, 4}}, 0.5, {{3, 4}, {3, 4}}},
      {{{3, 4}}, 0.5, {}},
  };
  for (const Case& c : cases) {
    const std::vector<_FPOINT> got = Simplify(c.in, c.tolerance);
    ASSERT_EQ(got.size(), c.want.size()) << c.in.size();
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, c.want[i].x) << i;
      EXPECT_EQ(got[i].y, c.want[i].y) << i;
    }
  }
}

TEST(QySimplifyToArray, CarriesHeightsAndMeasuresToTheSegment) {
  const std::vector<_FPOINT> in = {{0, 0, 1}, {5, 3, 2}, {10, 0, 3}};
  const std::vector<_FPOINT> got = Simplify(in, 1);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].z, 2);
  // Beyond the ends the distance is to the nearer end point.
  EXPECT_DOUBLE_EQ(QySegmentDist2(_FPOINT(-3, 4), _FPOINT(0, 0), _FPOINT(10, 0)), 25);
  EXPECT_DOUBLE_EQ(QySegmentDist2(_FPOINT(13, 4), _FPOINT(0, 0), _FPOINT(10, 0)), 25);
  EXPECT_DOUBLE_EQ(QySegmentDist2(_FPOINT(5, 4), _FPOINT(0, 0), _FPOINT(10, 0)), 16);
  EXPECT_DOUBLE_EQ(QySegmentDist2(_FPOINT(3, 4), _FPOINT(0, 0), _FPOINT(0, 0)), 25);
}

}  // namespace
