// The scan-line interior point: on awkward rings (concave, combs, spirals,
// slivers, collinear runs, closing duplicates) and on random star-shaped and
// comb rings with a fixed seed, every point given is checked with GEOS
// (python3-shapely, a separate process) to lie inside the ring and at least
// the asked clearance from its boundary; rings where no such point exists on
// the line are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "geometry/qy_ring_inner_point.h"

namespace {

using Ring = std::vector<_FPOINT>;

constexpr const char* kScript = R"PY(
import sys
from shapely.geometry import Polygon, Point
for line in open(sys.argv[1]):
    v = [float(t) for t in line.split()]
    p = Point(v[0], v[1])
    ring = Polygon(list(zip(v[2::2], v[3::2])))
    print('%d %.17g' % (ring.contains(p), ring.exterior.distance(p)))
)PY";

struct Case {
  const char* name;
  Ring ring;
  double clearance;
  bool found = true;  // whether the middle line has a stretch wide enough
};

std::vector<Case> AwkwardRings() {
  return {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0},
      {"closed square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1e-9},
      {"U: the middle line crosses both arms", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, 0},
      {"comb", {{0, 0}, {9, 0}, {9, 5}, {8, 5}, {8, 1}, {7, 1}, {7, 5}, {6, 5}, {6, 1}, {5, 1}, {5, 5}, {4, 5},
                {4, 1}, {3, 1}, {3, 5}, {2, 5}, {2, 1}, {1, 1}, {1, 5}, {0, 5}},
       0},
      {"spiral", {{0, 0}, {10, 0}, {10, 10}, {2, 10}, {2, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 8}, {8, 8}, {8, 2},
                  {1, 2}, {1, 10}, {0, 10}},
       0},
      // Wide across the line but thin across itself: refused.
      {"thin sliver", {{0, 0}, {1000, 0.5}, {1000, 0.501}, {0, 0.001}}, 1e-7, false},
      {"thin diagonal band", {{0, 0}, {1, 0}, {101, 100}, {100, 100}}, 0},
      {"middle height on vertices", {{0, 0}, {4, 0}, {4, 2}, {3, 2}, {3, 4}, {1, 4}, {1, 2}, {0, 2}}, 0},
      {"collinear runs", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {0, 3}, {0, 2}, {0, 1}},
       0},
      {"clockwise star", {{0, 10}, {2, 2}, {10, 0}, {2, -2}, {0, -10}, {-2, -2}, {-10, 0}, {-2, 2}}, 0},
      {"needle spike", {{0, 0}, {10, 0}, {10, 4}, {5.0001, 4}, {5, 1000}, {4.9999, 4}, {0, 4}}, 0},
      {"tiny coordinates", {{1e-9, 1e-9}, {3e-9, 1e-9}, {3e-9, 2e-9}, {1e-9, 2e-9}}, 0},
      {"far from the origin", {{5e6, -4e6}, {5e6 + 30, -4e6}, {5e6 + 30, -4e6 + 20}, {5e6, -4e6 + 20}}, 1e-3},
  };
}

// Star-shaped rings around the origin and combs of random teeth.
std::vector<Case> RandomRings() {
  std::mt19937_64 rng(32);
  std::uniform_real_distribution<double> radius(0.05, 10), unit(0, 1);
  std::vector<Case> cases;
  for (int k = 0; k < 150; ++k) {
    Ring ring;
    const int n = 3 + static_cast<int>(unit(rng) * 40);
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * (i + 0.8 * unit(rng)) / n, r = radius(rng);
      ring.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    cases.push_back({"random star", ring, k % 3 == 0 ? 1e-3 : 0});
  }
  for (int k = 0; k < 50; ++k) {
    Ring ring{{0, 0}};
    const int teeth = 1 + static_cast<int>(unit(rng) * 12);
    double x = 0;
    for (int t = 0; t < teeth; ++t) {
      const double w = 0.01 + unit(rng), gap = 0.01 + unit(rng), h = 1 + 5 * unit(rng);
      ring.emplace_back(x, h);
      ring.emplace_back(x + w, h);
      ring.emplace_back(x + w, 0.5);
      ring.emplace_back(x + w + gap, 0.5);
      x += w + gap;
    }
    ring.emplace_back(x, 6);
    ring.emplace_back(x + 1, 6);
    ring.emplace_back(x + 1, 0);
    cases.push_back({"random comb", ring, 0});
  }
  return cases;
}

// Runs every found point through GEOS; one line per found point: inside (0 or
// 1) and the distance to the ring.
void CheckWithGeos(const std::vector<Case>& cases) {
  TestScratch scratch;
  std::ofstream(scratch.Path("check.py")) << kScript;
  std::ofstream in(scratch.Path("in.txt"));
  in.precision(17);
  std::vector<size_t> found;
  std::vector<_FPOINT> points;
  std::vector<double> crossings;
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    _FPOINT p(-1, -1, 7);
    if (!QyRingInnerPoint(c.ring.data(), static_cast<int>(c.ring.size()), c.clearance, crossings, &p)) {
      EXPECT_EQ(p.z, 7) << c.name << ": a refusal writes nothing";
      continue;
    }
    EXPECT_EQ(p.z, 0) << c.name;
    found.push_back(k);
    points.push_back(p);
    in << p.x << ' ' << p.y;
    for (const _FPOINT& v : c.ring) in << ' ' << v.x << ' ' << v.y;
    in << '\n';
  }
  in.close();
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  std::istringstream answers(RunCommand(python + " '" + scratch.Path("check.py") + "' '" + scratch.Path("in.txt") + "'"));
  for (size_t i = 0; i < found.size(); ++i) {
    const Case& c = cases[found[i]];
    int inside = -1;
    double distance = -1;
    ASSERT_TRUE(answers >> inside >> distance) << "no answer from GEOS for " << c.name;
    EXPECT_EQ(inside, 1) << c.name << " at " << points[i].x << ' ' << points[i].y;
    EXPECT_GE(distance, c.clearance * (1 - 1e-9)) << c.name;
  }
}

TEST(QyRingInnerPoint, AwkwardRingsGetPointsInsideWithTheirClearance) {
  const std::vector<Case> cases = AwkwardRings();
  CheckWithGeos(cases);
  std::vector<double> crossings;
  for (const Case& c : cases) {
    _FPOINT p;
    EXPECT_EQ(QyRingInnerPoint(c.ring.data(), static_cast<int>(c.ring.size()), c.clearance, crossings, &p), c.found)
        << c.name;
  }
}

TEST(QyRingInnerPoint, RandomRingsGetPointsInsideWithTheirClearance) { CheckWithGeos(RandomRings()); }

TEST(QyRingInnerPoint, ChosenPointsAndRefusals) {
  std::vector<double> crossings;
  _FPOINT p;
  // The U's middle line is at height 2 (between the vertex heights 1 and 3);
  // both arms are as wide, the first wins.
  const Ring u{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  ASSERT_EQ(QyRingInnerPoint(u.data(), 8, 0, crossings, &p), 1);
  EXPECT_DOUBLE_EQ(p.x, 0.5);
  EXPECT_DOUBLE_EQ(p.y, 2);
  // The widest stretch, not the first.
  const Ring wide{{0, 0}, {10, 0}, {10, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {0, 3}};
  ASSERT_EQ(QyRingInnerPoint(wide.data(), 8, 0, crossings, &p), 1);
  EXPECT_DOUBLE_EQ(p.x, 7);

  // A ring crossing itself: inside by the even-odd rule.
  const Ring eight{{0, 0}, {4, 4}, {4, 0}, {0, 4}};
  ASSERT_EQ(QyRingInnerPoint(eight.data(), 4, 0, crossings, &p), 1);
  EXPECT_DOUBLE_EQ(p.x, 1);
  EXPECT_DOUBLE_EQ(p.y, 2);

  const Ring flat{{0, 1}, {5, 1}, {9, 1}};
  const Ring square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Ring needle{{0, 0}, {100, 0.5}, {0, 1}};  // the point would be nearer the long edges than a tenth
  struct Refusal {
    const char* name;
    const _FPOINT* ring;
    int n;
    double clearance;
  } refusals[] = {
      {"no ring", nullptr, 4, 0},
      {"two points", square.data(), 2, 0},
      {"no height", flat.data(), 3, 0},
      {"clearance larger than the ring allows", square.data(), 4, 5.5},
      {"needle", needle.data(), 3, 0},
  };
  for (const Refusal& r : refusals) {
    _FPOINT q(-1, -1, 7);
    EXPECT_EQ(QyRingInnerPoint(r.ring, r.n, r.clearance, crossings, &q), 0) << r.name;
    EXPECT_EQ(q.z, 7) << r.name;
  }
  EXPECT_EQ(QyRingInnerPoint(square.data(), 4, 0, crossings, nullptr), 0);
  const double nan = std::nan("");
  const Ring broken{{0, 0}, {10, nan}, {10, 10}, {0, 10}};
  EXPECT_EQ(QyRingInnerPoint(broken.data(), 4, 0, crossings, &p), 0);
}

}  // namespace
