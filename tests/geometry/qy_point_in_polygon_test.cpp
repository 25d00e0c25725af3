// PointInPolygon: the unit square's vertices, edges and repeats, and points
// off the boundary of star-shaped rings against shapely's contains.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/qy_point_in_polygon.h"
#include "python_check.h"

namespace {

int In(double x, double y, const std::vector<_FPOINT>& ring) {
  return PointInPolygon(_FPOINT(x, y), ring.data(), static_cast<int>(ring.size()));
}

TEST(PointInPolygon, TheUnitSquaresVerticesEdgesAndRepeats) {
  const std::vector<_FPOINT> open = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<_FPOINT> closed = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  const std::vector<_FPOINT> repeated = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 1}, {0, 1}, {0, 0}};
  struct Case {
    double x, y;
    int inside;
    const char* why;
  } cases[] = {
      {0.5, 0.5, 1, "the middle"},
      {0, 0, 0, "a vertex"},
      {1, 1, 0, "another vertex"},
      {0.5, 1, 0, "on the top edge: the top edge does not count"},
      {0.5, 0, 1, "on the bottom edge: only the top edge counts"},
      {1, 0.5, 0, "at the x of the right edge: the ray parity decides"},
      {0, 0.5, 1, "at the x of the left edge: the ray parity decides"},
      {2, 0.5, 0, "right of the square"},
      {0.5, -1, 0, "below it, the ray crossing both edges"},
      {0.25, 0.999, 1, "just under the top"},
  };
  for (const auto* ring : {&open, &closed, &repeated})
    for (const Case& c : cases) EXPECT_EQ(In(c.x, c.y, *ring), c.inside) << c.why << " in a ring of " << ring->size();
  // The caller's list stays as it was.
  std::vector<_FPOINT> kept = repeated;
  In(0.5, 0.5, kept);
  ASSERT_EQ(kept.size(), repeated.size());
  // Fewer than three distinct points: nothing is inside.
  EXPECT_EQ(In(0.5, 0.5, {{0, 0}, {1, 1}}), 0);
  EXPECT_EQ(In(0.5, 0.5, {{0, 0}}), 0);
  EXPECT_EQ(PointInPolygon(_FPOINT(0, 0), nullptr, 0), 0);
}

// For every ring: points of a grid, each "ring index x y" to shapely.
constexpr char kShapely[] = R"(
import sys
from shapely.geometry import Point, Polygon
rings = {}
for line in open(sys.argv[1]):
    kind, *rest = line.split()
    if kind == 'R':
        rings[int(rest[0])] = Polygon([(float(rest[i]), float(rest[i + 1])) for i in range(1, len(rest), 2)])
    else:
        ring = rings[int(rest[0])]
        p = Point(float(rest[1]), float(rest[2]))
        print('B' if ring.exterior.distance(p) < 1e-9 else ('1' if ring.contains(p) else '0'))
)";

TEST(PointInPolygon, PointsOffTheBoundaryAgreeWithShapely) {
  std::vector<std::vector<_FPOINT>> rings;
  for (int k = 0; k < 4; ++k) {
    std::vector<_FPOINT> ring;
    const int spikes = 5 + k;
    for (int i = 0; i < 2 * spikes; ++i) {
      const double angle = M_PI * i / spikes + 0.1 * k, radius = i % 2 ? 3.0 + k : 9.0;
      ring.emplace_back(std::round(radius * std::cos(angle) * 8) / 8, std::round(radius * std::sin(angle) * 8) / 8);
    }
    rings.push_back(ring);
  }
  std::ostringstream input;
  struct Query {
    int ring;
    double x, y;
  };
  std::vector<Query> queries;
  for (size_t r = 0; r < rings.size(); ++r) {
    input << "R " << r;
    for (const _FPOINT& p : rings[r]) input << ' ' << ExactText(p.x) << ' ' << ExactText(p.y);
    input << '\n';
    for (double x = -10; x <= 10; x += 0.625)
      for (double y = -10; y <= 10; y += 0.5) {
        queries.push_back({static_cast<int>(r), x, y});
        input << "P " << r << ' ' << ExactText(x) << ' ' << ExactText(y) << '\n';
      }
  }
  const auto answers = RunPythonCheck(kShapely, input.str());
  ASSERT_EQ(answers.size(), queries.size());
  int compared = 0, wrong = 0;
  for (size_t i = 0; i < queries.size(); ++i) {
    if (answers[i] == "B") continue;  // the boundary has rules of its own
    ++compared;
    const Query& q = queries[i];
    if (In(q.x, q.y, rings[static_cast<size_t>(q.ring)]) != std::stoi(answers[i])) {
      ++wrong;
      ADD_FAILURE() << "ring " << q.ring << " at " << q.x << "," << q.y << ": shapely " << answers[i];
    }
  }
  EXPECT_GT(compared, 1000);
  EXPECT_EQ(wrong, 0);
}

}  // namespace
