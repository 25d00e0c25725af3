#include "geometry/qy_ring_locator.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "geometry/qy_segment_relations.h"

namespace {

// The locator answers exactly as QyPointInRing, on rings of grid points
// (many vertical and horizontal edges, exact vertex and edge hits) and on
// random rings, for random points, vertices and edge points.
TEST(QyRingLocator, AnswersAsThePlainTest) {
  std::mt19937_64 rng(99);
  for (int trial = 0; trial < 60; ++trial) {
    bool grid = trial % 2 == 0;
    int n = 3 + static_cast<int>(rng() % 200);
    std::uniform_int_distribution<int> cell(0, 20);
    std::uniform_real_distribution<double> coord(-50, 50);
    std::vector<_FPOINT> ring;
    for (int i = 0; i < n; ++i) {
      ring.push_back(grid ? _FPOINT(cell(rng), cell(rng)) : _FPOINT(coord(rng), coord(rng)));
    }
    if (trial % 3 == 0) ring.push_back(ring.front());
    QyRingLocator locator(ring.data(), static_cast<int>(ring.size()));
    std::vector<_FPOINT> queries;
    for (int k = 0; k < 400; ++k) {
      queries.push_back(grid ? _FPOINT(cell(rng) * 0.5, cell(rng) * 0.5) : _FPOINT(coord(rng), coord(rng)));
    }
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
      queries.push_back(ring[i]);
      queries.push_back(_FPOINT((ring[i].x + ring[i + 1].x) / 2, (ring[i].y + ring[i + 1].y) / 2));
      queries.push_back(_FPOINT(ring[i].x, ring[i].y + 0.25));
    }
    queries.push_back(_FPOINT(1e6, 0));
    queries.push_back(_FPOINT(-1e6, 0));
    for (const _FPOINT& q : queries) {
      ASSERT_EQ(locator.Locate(q), QyPointInRing(q, ring)) << "trial " << trial << " at " << q.x << "," << q.y;
    }
  }
}

TEST(QyRingLocator, EmptyAndDegenerateRings) {
  QyRingLocator empty(nullptr, 0);
  EXPECT_EQ(empty.Locate(0, 0), -1);
  std::vector<_FPOINT> vertical = {_FPOINT(1, 0), _FPOINT(1, 5)};
  QyRingLocator line(vertical.data(), 2);
  EXPECT_EQ(line.Locate(1, 2), QyPointInRing(_FPOINT(1, 2), vertical));
  EXPECT_EQ(line.Locate(1, 7), QyPointInRing(_FPOINT(1, 7), vertical));
}

}  // namespace
