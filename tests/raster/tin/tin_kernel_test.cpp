// The operations of the triangulation kernel one by one: the point grid's
// size, the candidates of a pair, the circle test with points on the circle,
// an edge's two-triangle rule, and regular grids whose cells are split along
// the diagonal the first candidate gives.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "raster/tin/tin_grid.h"
#include "tin_fixture.h"

namespace {

// The TIN of the points, sorted and merged, with its point grid built.
std::unique_ptr<OrvTin> GriddedTin(const std::vector<_FPOINT>& points) {
  auto tin = MakeTin(points, {});
  tin->SortAndMergePoints();
  EXPECT_EQ(tin->BuildPointGrid(), 1);
  return tin;
}

// The points of a k x k grid from (x0, y0).
std::vector<_FPOINT> RegularGrid(int k, double x0, double y0, double spacing = 10) {
  std::vector<_FPOINT> points;
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) points.emplace_back(x0 + spacing * i, y0 + spacing * j);
  return points;
}

int TriangleCount(OrvTin& tin) {
  EXPECT_EQ(tin.Triangulate(), 1);
  return tin.GetTriangleCount();
}

TEST(TinKernel, TheGridIsOneCellUpToOneHundredPointsAndFourteenByThirteenAbove) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> unit(1.0, 99.0);
  const struct {
    int n;
    int nx, ny;
    double dx, dy;
  } cases[] = {
      {100, 1, 1, INFINITY, INFINITY},
      // The corners make the widened box 120 x 120: s = 11, b = 13.
      {101, 14, 13, 120.0 / 13, 120.0 / 12},
  };
  for (const auto& c : cases) {
    std::vector<_FPOINT> points = {{0, 0}, {100, 0}, {0, 100}, {100, 100}};
    while (static_cast<int>(points.size()) < c.n) points.emplace_back(unit(random), unit(random));
    auto tin = GriddedTin(points);
    ASSERT_EQ(tin->GetPointCount(), c.n);
    const TinPointGrid* grid = tin->GetPointGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->nx, c.nx) << c.n;
    EXPECT_EQ(grid->ny, c.ny) << c.n;
    EXPECT_DOUBLE_EQ(grid->dx, c.dx) << c.n;
    EXPECT_DOUBLE_EQ(grid->dy, c.dy) << c.n;
    EXPECT_EQ(grid->x0, -10);
    EXPECT_EQ(grid->width, 120);
  }
}

TEST(TinKernel, ThreePointsGiveOneTriangleAndASquareTwoOnTheFirstCandidatesDiagonal) {
  auto three = GriddedTin({{0, 0}, {10, 0}, {5, 8}});
  EXPECT_EQ(TriangleCount(*three), 1);
  // Points 1 (0,0), 2 (0,10), 3 (10,0), 4 (10,10): the pair 1-2 seeds
  // first, its one candidate is 3, and the triangle 1-2-3 then keeps 4 out
  // of 1-2 (its circle holds 4 only on its border, but 1-4 would cross 2-3).
  auto square = GriddedTin({{0, 0}, {0, 10}, {10, 0}, {10, 10}});
  std::vector<TinCandidate> candidates;
  ASSERT_EQ(square->FindEdgeCandidates(1, 2, candidates, 10), 1);
  EXPECT_EQ(candidates[0].point, 3);
  ASSERT_EQ(TriangleCount(*square), 2);
  EXPECT_TRUE(TinHasEdge(*square, {0, 10}, {10, 0}));
  EXPECT_FALSE(TinHasEdge(*square, {0, 0}, {10, 10}));
}

TEST(TinKernel, APairWithTenPointsInItsRectangleSeedsNothingAndIsStillReached) {
  // The close pair p, q and ten points beside it, all within the reach of
  // its search rectangle (3.6 times its length to either side).
  std::vector<_FPOINT> points = {{0, 0}, {1, 0}};
  for (int k = 0; k < 5; ++k) {
    points.emplace_back(0.15 + 0.17 * k, 1.0 + 0.5 * k);
    points.emplace_back(0.2 + 0.15 * k, -1.2 - 0.45 * k);
  }
  points.emplace_back(-6, 9);
  points.emplace_back(7, -8);
  auto tin = GriddedTin(points);
  const int p = tin->FindPointXYZ({0, 0}), q = tin->FindPointXYZ({1, 0});
  ASSERT_GT(p, 0);
  ASSERT_GT(q, 0);
  std::vector<TinCandidate> candidates;
  EXPECT_EQ(tin->FindEdgeCandidates(p, q, candidates, 10), 0);
  EXPECT_TRUE(candidates.empty());
  ASSERT_EQ(tin->FindEdgeCandidates(p, q, candidates, 0), 10);
  for (size_t k = 1; k < candidates.size(); ++k) EXPECT_LE(candidates[k - 1].distance2, candidates[k].distance2);
  // p-q bounds the empty circle on it as diameter: an edge with a triangle
  // on either side, reached by the expansion.
  ASSERT_GT(TriangleCount(*tin), 0);
  int sides = 0;
  for (int i = 1; i <= tin->GetTriangleCount(); ++i) {
    const TinTriangle& t = tin->GetTriangles()[i];
    int ends = 0;
    for (int k = 0; k < 3; ++k) {
      const _FPOINT& c = tin->GetPoints()[t.P[k]];
      ends += (c.x == 0 && c.y == 0) || (c.x == 1 && c.y == 0);
    }
    sides += ends == 2;
  }
  EXPECT_EQ(sides, 2);
}

TEST(TinKernel, APointOnTheCircleKeepsATriangleOutOnlyAcrossAnEdge) {
  // The triangle 1 (0,0), 2 (0,10), 3 (10,0) and a fourth point about
  // (10,10), on the circle of centre (5,5) or off it; the tolerance is
  // 2e-7 here.
  const struct {
    const char* what;
    _FPOINT fourth;
    bool crossingEdge;  // the other diagonal, 1-4, already in the table
    int empty;
  } cases[] = {
      {"exactly on the circle", {10, 10}, false, 1},
      {"inside by less than the tolerance", {10, 10 - 1e-7}, false, 1},
      {"inside beyond the tolerance", {10, 10 - 1e-5}, false, 0},
      {"outside", {10, 10.5}, false, 1},
      {"on the circle across the edge 1-4", {10, 10}, true, 0},
      {"inside by less than the tolerance across 1-4", {10, 10 - 1e-7}, true, 0},
  };
  for (const auto& c : cases) {
    auto tin = GriddedTin({{0, 0}, {0, 10}, {10, 0}, c.fourth});
    ASSERT_EQ(tin->GetPoints()[4].x, 10) << c.what;
    if (c.crossingEdge) {
      ASSERT_GT(tin->AddTriangle(1, 4, 3, 1), 0);
      EXPECT_EQ(tin->CrossesExistingEdge(1, 2, 3), 1) << c.what;
    } else {
      EXPECT_EQ(tin->CrossesExistingEdge(1, 2, 3), 0) << c.what;
    }
    EXPECT_EQ(tin->IsCircleEmpty(1, 2, 3, {5, 5}, std::sqrt(50.0)), c.empty) << c.what;
  }
}

TEST(TinKernel, AnEdgeWithTwoTrianglesGetsNoThird) {
  // 1 (0,0), 2 (0,10), 3 (10,0), 4 (10,10): 2-3 takes 2-3-4 beside 1-2-3,
  // and then nothing more, though 1 lies on that circle too.
  auto tin = GriddedTin({{0, 0}, {0, 10}, {10, 0}, {10, 10}});
  ASSERT_GT(tin->AddTriangle(1, 2, 3, 1), 0);
  std::vector<int32_t> thirds;
  EXPECT_EQ(tin->TryEdge(2, 3, nullptr, 0, &thirds), 1);
  EXPECT_EQ(thirds, std::vector<int32_t>{4});
  EXPECT_EQ(tin->TryEdge(2, 3, nullptr, 0, &thirds), 0);
  EXPECT_EQ(tin->GetTriangleCount(), 2);
  const int edge = tin->FindEdge(3, 2);
  ASSERT_LT(edge, 0);
  EXPECT_EQ(tin->GetEdges()[-edge].count, 2);
  // The hull edge 1-2 has nothing on its other side.
  EXPECT_EQ(tin->TryEdge(1, 2, nullptr, 0, &thirds), 0);
  std::vector<TinEdge> open;
  EXPECT_EQ(tin->CollectOpenEdges(open), 4);
  for (const TinEdge& e : open) EXPECT_EQ(e.count, 1);
}

// Every cell of a regular grid holds four points on one circle, and is split
// by one diagonal. In a grid of one cell, each runs from the cell's upper
// left to its lower right corner: the first seeded pair (0,0)-(0,10) takes
// (10,0) first, and the expansion follows from there.
TEST(TinKernel, RegularGridsSplitEveryCellOnOneDiagonal) {
  const struct {
    const char* what;
    int k;
    double x0, y0, spacing;
    bool firstCandidatesDiagonal;
  } cases[] = {
      {"3 x 3", 3, 0, 0, 10, true},
      {"4 x 4", 4, 0, 0, 10, true},
      // Plane coordinates of a survey, a metre or a decimetre apart, whose
      // squares lose the centimetres: the circle is worked out about a
      // corner, and the exact in-circle sign tells a point on it.
      {"5 x 5, 1 m apart at 500 km, 1000 km", 5, 500000.3, 1000000.6, 1, false},
      {"10 x 10, 0.1 m apart at 4000 km, 8000 km", 10, 4000000.7, 8000001.4, 0.1, false},
  };
  for (const auto& c : cases) {
    auto tin = GriddedTin(RegularGrid(c.k, c.x0, c.y0, c.spacing));
    std::vector<TinCandidate> candidates;
    ASSERT_GT(tin->FindEdgeCandidates(1, 2, candidates, 10), 0) << c.what;
    const _FPOINT first = tin->GetPoints()[candidates[0].point];
    EXPECT_EQ(first.x, c.x0 + c.spacing) << c.what;
    EXPECT_EQ(first.y, c.y0) << c.what;
    ASSERT_EQ(TriangleCount(*tin), 2 * (c.k - 1) * (c.k - 1)) << c.what;
    for (int i = 0; i + 1 < c.k; ++i)
      for (int j = 0; j + 1 < c.k; ++j) {
        const double x = c.x0 + c.spacing * i, y = c.y0 + c.spacing * j;
        const double x1 = c.x0 + c.spacing * (i + 1), y1 = c.y0 + c.spacing * (j + 1);
        const bool falling = TinHasEdge(*tin, {x, y1}, {x1, y});
        const bool rising = TinHasEdge(*tin, {x, y}, {x1, y1});
        EXPECT_NE(falling, rising) << c.what << " cell " << i << "," << j;
        if (c.firstCandidatesDiagonal) EXPECT_TRUE(falling) << c.what << " cell " << i << "," << j;
      }
  }
}

// Spaced wider than the grid's cells, no two points share a cell and no pair
// seeds; the first point and its nearest neighbour seed instead.
TEST(TinKernel, PointsThatShareNoCellAreStillTriangulated) {
  auto tin = GriddedTin(RegularGrid(11, 0, 0));
  const TinPointGrid* grid = tin->GetPointGrid();
  ASSERT_NE(grid, nullptr);
  for (int32_t i = 0; i < grid->nx; ++i)
    for (int32_t j = 0; j < grid->ny; ++j) ASSERT_LE(grid->CellCount(i, j), 1);
  EXPECT_EQ(TriangleCount(*tin), 200);
}

// While the kernel runs its tables take their records at their end; once it
// ends both stand in key order and agree with each other, and the sorted
// searches find every record (the edge table is sorted when first read).
// So too after the whole triangulation step.
TEST(TinKernel, AfterTheKernelBothTablesStandInKeyOrderAndAgree) {
  for (const bool whole : {false, true})
  for (const PointSetKind kind : {PointSetKind::kUniform, PointSetKind::kGrid, PointSetKind::kStrip}) {
    SCOPED_TRACE(whole ? "whole step" : "kernel");
    auto tin = GriddedTin(RandomPoints(kind, 3000, 11));
    ASSERT_EQ(whole ? tin->Triangulate() : tin->TriangulateByEdgeExpansion(), 1);
    const int m = tin->GetTriangleCount(), e = tin->GetEdgeCount();
    ASSERT_GT(m, 0);
    const TinTriangle* t = tin->GetTriangles();
    // The edge table is first read here through FindEdge, which sorts it.
    std::vector<int> numbers;
    for (int i = 1; i <= m; ++i) {
      // The step's read-back turns its triangles' corners round.
      if (!whole) {
        EXPECT_TRUE(t[i].P[0] < t[i].P[1] && t[i].P[1] < t[i].P[2]) << i;
        if (i > 1) EXPECT_TRUE(std::lexicographical_compare(t[i - 1].P, t[i - 1].P + 3, t[i].P, t[i].P + 3)) << i;
        EXPECT_EQ(tin->FindTriangle(&t[i]), -i);
      }
      numbers.push_back(t[i].Number);
      for (const auto& side : {std::pair{t[i].P[0], t[i].P[1]}, {t[i].P[0], t[i].P[2]}, {t[i].P[1], t[i].P[2]}}) {
        const int at = tin->FindEdge(side.second, side.first);
        ASSERT_LT(at, 0) << i;
        const TinEdge& edge = tin->GetEdges()[-at];
        EXPECT_NE(std::find(edge.tri, edge.tri + edge.count, t[i].Number), edge.tri + edge.count) << i;
      }
    }
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < m; ++i) EXPECT_EQ(numbers[static_cast<size_t>(i)], i + 1);
    const TinEdge* edges = tin->GetEdges();
    for (int k = 1; k <= e; ++k) {
      if (k > 1) EXPECT_TRUE(edges[k - 1].a < edges[k].a || (edges[k - 1].a == edges[k].a && edges[k - 1].b < edges[k].b)) << k;
      EXPECT_EQ(tin->FindEdge(edges[k].a, edges[k].b), -k);
      EXPECT_TRUE(edges[k].count >= 1 && edges[k].count <= 2) << k;
    }
    EXPECT_EQ(static_cast<long>(tin->GetPointCount()) - e + m, 1);
  }
}

}  // namespace
