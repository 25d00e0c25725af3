// The triangulation kernel against Qhull (scipy.spatial.Delaunay) and
// shapely's triangulate on the same points, with the empty-circle test,
// Euler's formula and the two-triangles-per-edge rule checked on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/run_command.h"
#include "../../support/test_scratch.h"
#include "tin_fixture.h"

namespace {

using Triple = std::array<int, 3>;

std::set<Triple> TrianglesOf(const OrvTin& tin) {
  std::set<Triple> out;
  for (int i = 1; i <= tin.GetTriangleCount(); ++i) {
    const TinTriangle& t = tin.GetTriangles()[i];
    Triple k = {t.P[0], t.P[1], t.P[2]};
    std::sort(k.begin(), k.end());
    out.insert(k);
  }
  return out;
}

std::set<Triple> ParseTriples(const std::string& text) {
  std::set<Triple> out;
  std::istringstream in(text);
  Triple t;
  while (in >> t[0] >> t[1] >> t[2]) {
    std::sort(t.begin(), t.end());
    out.insert(t);
  }
  return out;
}

// The tin's points (1..n) as "x y" lines, in the tin's order.
std::string WritePoints(const TestScratch& scratch, const OrvTin& tin) {
  std::string text;
  char line[96];
  for (int k = 1; k <= tin.GetPointCount(); ++k) {
    std::snprintf(line, sizeof line, "%.17g %.17g\n", tin.GetPoints()[k].x, tin.GetPoints()[k].y);
    text += line;
  }
  return scratch.Write("points.txt", text);
}

std::string Python(const std::string& body, const std::string& pointsPath) {
  const std::string script = "import sys, numpy as np\n"
                             "p = np.loadtxt(sys.argv[1], ndmin=2)\n" +
                             body;
  TestScratch scratch;
  const std::string file = scratch.Write("run.py", script);
  return RunCommand("/usr/bin/python3 '" + file + "' '" + pointsPath + "'");
}

std::set<Triple> ScipyTriangles(const std::string& pointsPath) {
  return ParseTriples(Python("from scipy.spatial import Delaunay\n"
                             "for s in Delaunay(p).simplices: print(s[0] + 1, s[1] + 1, s[2] + 1)\n",
                             pointsPath));
}

// Squared circumradius test in long double: the number of points strictly
// inside a triangle's circumcircle (by more than a relative margin), found
// through buckets of the test's own.
class EmptyCircleCheck {
 public:
  explicit EmptyCircleCheck(const OrvTin& tin) : tin_(tin) {
    const _FPOINT* p = tin.GetPoints();
    const int n = tin.GetPointCount();
    x0_ = x1_ = p[1].x, y0_ = y1_ = p[1].y;
    for (int k = 2; k <= n; ++k) {
      x0_ = std::min(x0_, p[k].x), x1_ = std::max(x1_, p[k].x);
      y0_ = std::min(y0_, p[k].y), y1_ = std::max(y1_, p[k].y);
    }
    side_ = std::max(1, static_cast<int>(std::sqrt(n / 2.0)));
    buckets_.resize(static_cast<size_t>(side_) * side_);
    for (int k = 1; k <= n; ++k) buckets_[Bucket(p[k].x, p[k].y)].push_back(k);
  }
  // Points strictly inside some triangle's circle, summed over all triangles.
  long Violations() const {
    long bad = 0;
    for (int i = 1; i <= tin_.GetTriangleCount(); ++i) {
      const TinTriangle& t = tin_.GetTriangles()[i];
      bad += Count({t.P[0], t.P[1], t.P[2]}, false);
    }
    return bad;
  }
  // Whether a fourth point lies on the triangle's circle (a tie).
  bool CoCircular(const Triple& t) const { return Count(t, true) > 0; }

 private:
  // Points strictly inside the circle through the triangle's corners, or
  // with onCircle those on it within a relative margin.
  long Count(const Triple& t, bool onCircle) const {
    long found = 0;
    const _FPOINT* p = tin_.GetPoints();
    const _FPOINT &a = p[t[0]], &b = p[t[1]], &c = p[t[2]];
    const long double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
    const long double d = 2 * (bx * cy - by * cx);
    const long double ux = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / d;
    const long double uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / d;
    const long double ox = a.x + ux, oy = a.y + uy, r2 = ux * ux + uy * uy;
    const long double r = std::sqrt(r2);
    const int i0 = Column(static_cast<double>(ox - r)), i1 = Column(static_cast<double>(ox + r));
    const int j0 = Row(static_cast<double>(oy - r)), j1 = Row(static_cast<double>(oy + r));
    for (int j = j0; j <= j1; ++j)
      for (int ii = i0; ii <= i1; ++ii)
        for (int k : buckets_[static_cast<size_t>(j) * side_ + ii]) {
          if (k == t[0] || k == t[1] || k == t[2]) continue;
          const long double dx = p[k].x - ox, dy = p[k].y - oy, d2 = dx * dx + dy * dy;
          if (onCircle ? std::fabs(d2 - r2) <= r2 * 1e-12L : d2 < r2 * (1 - 1e-12L)) ++found;
        }
    return found;
  }
  int Column(double x) const { return std::clamp(static_cast<int>((x - x0_) / (x1_ - x0_ + 1e-300) * side_), 0, side_ - 1); }
  int Row(double y) const { return std::clamp(static_cast<int>((y - y0_) / (y1_ - y0_ + 1e-300) * side_), 0, side_ - 1); }
  size_t Bucket(double x, double y) const { return static_cast<size_t>(Row(y)) * side_ + Column(x); }
  const OrvTin& tin_;
  double x0_, x1_, y0_, y1_;
  int side_;
  std::vector<std::vector<int>> buckets_;
};

// Euler's formula for a triangulated convex region using every point, and
// no edge with a third triangle.
void ExpectWellFormed(const OrvTin& tin) {
  std::map<std::pair<int, int>, int> edges;
  for (int i = 1; i <= tin.GetTriangleCount(); ++i) {
    const TinTriangle& t = tin.GetTriangles()[i];
    for (int k = 0; k < 3; ++k) {
      const int a = t.P[k], b = t.P[(k + 1) % 3];
      ++edges[{std::min(a, b), std::max(a, b)}];
    }
    EXPECT_GE(t.Normal[2], 0) << i;
  }
  int most = 0;
  for (const auto& e : edges) most = std::max(most, e.second);
  EXPECT_LE(most, 2);
  const long v = tin.GetPointCount(), e = static_cast<long>(edges.size()), f = tin.GetTriangleCount();
  EXPECT_EQ(v - e + f, 1);
}

TEST(TinDelaunay, SmallHandMadeSets) {
  EXPECT_EQ(TriangulatedTin({{0, 0}, {10, 0}, {5, 8}})->GetTriangleCount(), 1);
  auto square = TriangulatedTin({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_EQ(square->GetTriangleCount(), 2);
  ExpectWellFormed(*square);
  EXPECT_EQ(TriangulatedTin({{0, 0}, {1, 1}, {2, 2}, {3, 3}})->GetTriangleCount(), 0);
  // Five co-circular points and their centre.
  std::vector<_FPOINT> ring;
  for (int k = 0; k < 8; ++k) ring.emplace_back(std::round(1000 * std::cos(k * M_PI / 4)), std::round(1000 * std::sin(k * M_PI / 4)));
  ring.emplace_back(0, 0);
  auto wheel = TriangulatedTin(ring);
  ExpectWellFormed(*wheel);
  EXPECT_EQ(EmptyCircleCheck(*wheel).Violations(), 0);
}

TEST(TinDelaunay, GridOfOneHundredAndOnePoints) {
  std::vector<_FPOINT> points;
  for (int k = 0; k < 100; ++k) points.emplace_back((k % 10) * 10.0, (k / 10) * 10.0);
  points.emplace_back(90.0, 0.5);
  auto tin = MakeTin(points, {});
  tin->SortAndMergePoints();
  ASSERT_EQ(tin->BuildPointGrid(), 1);
  ASSERT_EQ(tin->Triangulate(), 1);
  ExpectWellFormed(*tin);
}

TEST(TinDelaunay, PointsAreSortedByXYZAndMergedInOrderOrNot) {
  const struct {
    const char* what;
    std::vector<_FPOINT> points;
    std::vector<_FPOINT> sorted;
  } cases[] = {
      {"in order", {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}},
      {"reversed", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}},
      {"one point twice in order", {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, {{0, 0, 0}, {1, 1, 1}}},
      {"heights apart at one place", {{2, 2, 1}, {2, 2, 0}, {3, 0, 0}}, {{2, 2, 0}, {3, 0, 0}}},
      {"within the tolerance", {{0, 0, 0}, {1e-12, 0, 5}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}},
      {"minus and plus zero", {{-0.0, 5, 0}, {0.0, 5, 0}, {1, 0, 0}}, {{0, 5, 0}, {1, 0, 0}}},
  };
  for (const auto& k : cases) {
    auto tin = MakeTin(k.points, {});
    ASSERT_EQ(tin->SortAndMergePoints(), 1) << k.what;
    ASSERT_EQ(tin->GetPointCount(), static_cast<int>(k.sorted.size())) << k.what;
    for (size_t i = 0; i < k.sorted.size(); ++i) {
      const _FPOINT& p = tin->GetPoints()[i + 1];
      EXPECT_EQ(p.x, k.sorted[i].x) << k.what << ", point " << i + 1;
      EXPECT_EQ(p.y, k.sorted[i].y) << k.what << ", point " << i + 1;
      EXPECT_EQ(p.z, k.sorted[i].z) << k.what << ", point " << i + 1;
    }
  }
}

// The triangulation step hands its triangles through a vector layer and
// back: the read-back stamps the TIN and links each triangle to the ones
// across its sides.
TEST(TinDelaunay, TheTrianglesComeBackThroughALayerStampedAndLinked) {
  auto tin = MakeTin({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {});
  tin->SetTimeStamp(1);
  tin->SortAndMergePoints();
  ASSERT_EQ(tin->BuildPointGrid(), 1);
  ASSERT_EQ(tin->Triangulate(), 1);
  ASSERT_EQ(tin->GetTriangleCount(), 2);
  EXPECT_GT(tin->GetTimeStamp(), 1);
  for (int i = 1; i <= 2; ++i) {
    const TinTriangle& t = tin->GetTriangles()[i];
    EXPECT_EQ(std::count(t.Neighbor, t.Neighbor + 3, 3 - i), 1) << "triangle " << i;
  }
}

struct ScipyCase {
  const char* what;
  PointSetKind kind;
  int n;
  bool ties;
  double side = 10000;
};

class TinAgainstScipy : public ::testing::TestWithParam<ScipyCase> {};

TEST_P(TinAgainstScipy, SameTrianglesEmptyCirclesAndEuler) {
  const ScipyCase& c = GetParam();
  auto tin = TriangulatedTin(RandomPoints(c.kind, c.n, 7u + static_cast<unsigned>(c.n), c.side));
  ASSERT_GT(tin->GetTriangleCount(), 0);
  ExpectWellFormed(*tin);
  EXPECT_EQ(EmptyCircleCheck(*tin).Violations(), 0);
  TestScratch scratch;
  const std::set<Triple> ours = TrianglesOf(*tin);
  const std::set<Triple> qhull = ScipyTriangles(WritePoints(scratch, *tin));
  ASSERT_FALSE(qhull.empty());
  EXPECT_EQ(ours.size(), qhull.size());
  std::vector<Triple> differ;
  std::set_symmetric_difference(ours.begin(), ours.end(), qhull.begin(), qhull.end(), std::back_inserter(differ));
  if (!c.ties) {
    EXPECT_TRUE(differ.empty()) << differ.size() << " triangles differ";
  } else {
    // Ties aside: every triangle that differs shares its circle with a
    // fourth point, where either diagonal is Delaunay.
    const EmptyCircleCheck circles(*tin);
    long untied = 0;
    for (const Triple& t : differ) untied += circles.CoCircular(t) ? 0 : 1;
    EXPECT_EQ(untied, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    PointSets, TinAgainstScipy,
    ::testing::Values(ScipyCase{"uniform10", PointSetKind::kUniform, 10, false},
                      ScipyCase{"uniform1000", PointSetKind::kUniform, 1000, false},
                      ScipyCase{"uniform20000", PointSetKind::kUniform, 20000, false},
                      // Cells of 0.83 units: circles whose square reaches
                      // into cells beyond the circle are still found empty.
                      ScipyCase{"uniform20000in100", PointSetKind::kUniform, 20000, false, 100},
                      ScipyCase{"clustered20000", PointSetKind::kClustered, 20000, false},
                      ScipyCase{"ring5000", PointSetKind::kRing, 5000, false},
                      ScipyCase{"grid10000", PointSetKind::kGrid, 10000, true},
                      ScipyCase{"strip5000", PointSetKind::kStrip, 5000, false}),
    [](const ::testing::TestParamInfo<ScipyCase>& info) { return std::string(info.param.what); });

TEST(TinDelaunay, SmallSetsEqualShapelyTriangulate) {
  for (int n : {10, 60}) {
    auto tin = TriangulatedTin(RandomPoints(PointSetKind::kUniform, n, 99u + static_cast<unsigned>(n)));
    TestScratch scratch;
    const std::string text = Python(
        "from shapely.geometry import MultiPoint\n"
        "from shapely.ops import triangulate\n"
        "idx = {(float(x), float(y)): i + 1 for i, (x, y) in enumerate(p)}\n"
        "for t in triangulate(MultiPoint([tuple(q) for q in p])):\n"
        "    c = list(t.exterior.coords)[:3]\n"
        "    print(*[idx[(float(x), float(y))] for x, y in c])\n",
        WritePoints(scratch, *tin));
    EXPECT_EQ(TrianglesOf(*tin), ParseTriples(text)) << n;
  }
}

}  // namespace

// Long hull edges over rows of points nearly on their line: Qhull merges
// such nearly flat facets and splits them its own way, so the check here is
// the empty circle of every triangle, the edges' two triangles at most and
// Euler's count.
TEST(TinDelaunay, LongHullEdgesOverNearlyStraightSidesKeepEveryCircleEmpty) {
  auto tin = TriangulatedTin(RandomPoints(PointSetKind::kSides, 20000, 20007));
  ASSERT_GT(tin->GetTriangleCount(), 0);
  ExpectWellFormed(*tin);
  EXPECT_EQ(EmptyCircleCheck(*tin).Violations(), 0);
}

// Across an edge with one triangle, the candidates may lie nearly on one
// circle through the edge (a grid not shaken at all, shaken by about the
// coordinate tolerance and well beyond it; within the tolerance a point
// counts as on the circle), or the circles may be far larger than the
// spacing (a ring): every circle still holds no point and no edge has a
// third triangle.
TEST(TinDelaunay, CandidatesNearlyOnOneCircleAcrossAnEdgeKeepEveryCircleEmpty) {
  std::mt19937_64 random(424242);
  for (const double shake : {0.0, 1e-3, 2e-3, 0.1, 1.0}) {
    SCOPED_TRACE(shake);
    std::uniform_real_distribution<double> jitter(-shake, shake);
    std::vector<_FPOINT> points;
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 40; ++j) points.emplace_back(10.0 * i + jitter(random), 10.0 * j + jitter(random));
    auto tin = TriangulatedTin(points);
    ASSERT_GT(tin->GetTriangleCount(), 0);
    ExpectWellFormed(*tin);
    EXPECT_EQ(EmptyCircleCheck(*tin).Violations(), 0);
  }
  for (const PointSetKind kind : {PointSetKind::kRing, PointSetKind::kUniform, PointSetKind::kClustered}) {
    auto tin = TriangulatedTin(RandomPoints(kind, 5000, 4243));
    ASSERT_GT(tin->GetTriangleCount(), 0);
    ExpectWellFormed(*tin);
    EXPECT_EQ(EmptyCircleCheck(*tin).Violations(), 0);
  }
}
