// The TIN object: identity, derived triangle data, the height query and its
// geometry helpers, and the sorted triangle and edge tables.
#include "raster/tin/orv_tin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tin_fixture.h"
#include "raster/tin/tin_geometry.h"

namespace {

TEST(OrvTin, FreshTinIsTitledByItsIdAndEmpty) {
  OrvTin tin;
  EXPECT_EQ(tin.GetTitle(), u"ORVTIN-" + [&] {
    const std::string d = std::to_string(tin.GetObjectId());
    return std::u16string(d.begin(), d.end());
  }());
  EXPECT_EQ(tin.GetDisp(), 1);
  double z = 7, lo = 5, hi = 6;
  const _FPOINT p(1, 1);
  EXPECT_EQ(tin.HeightAt(&p, &z), 0);
  EXPECT_EQ(z, 0);
  EXPECT_EQ(tin.GetHeightRange(&lo, &hi), 0);
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(tin.OrientTriangles(), 0);
  EXPECT_EQ(tin.LinkTriangleNeighbours(), 0);
}

TEST(OrvTin, CounterClockwiseTriangleIsTurnedClockwise) {
  // (0,0) (10,0) (0,10) runs counter-clockwise: P1 and P2 and neighbour
  // fields 0 and 2 change places.
  auto tin = MakeTin({{0, 0, 1}, {10, 0, 2}, {0, 10, 3}}, {});
  tin->AppendTriangle(1, 2, 3);
  tin->Triangles()[1].Neighbor[0] = 7;
  tin->Triangles()[1].Neighbor[2] = 9;
  ASSERT_EQ(tin->OrientTriangles(), 1);
  const TinTriangle& t = tin->GetTriangles()[1];
  EXPECT_EQ(t.P[0], 1);
  EXPECT_EQ(t.P[1], 3);
  EXPECT_EQ(t.P[2], 2);
  EXPECT_EQ(t.Neighbor[0], 9);
  EXPECT_EQ(t.Neighbor[2], 7);
  EXPECT_GT(t.Normal[2], 0);
  EXPECT_NEAR(t.Normal[0] * t.Normal[0] + t.Normal[1] * t.Normal[1] + t.Normal[2] * t.Normal[2], 1.0, 1e-12);
}

TEST(TinGeometry, ANormalSaidToPointDownDoesAndOnlyNearTheNumberRangesEndsIsLeftUntold) {
  // Corners in both turns, from everyday sizes to the ends of the number
  // range: where the cross product tells, it tells what the unit normal's z
  // says; it never claims a z the unit normal does not have.
  const struct {
    const char* what;
    _FPOINT a, b, c;
    bool told;  // whether the cross product alone may tell (in the turn it points down)
  } cases[] = {
      {"a metre triangle", {0, 0, 1}, {1, 0, 2}, {0, 1, 3}, true},
      {"survey coordinates", {-39500.25, 100200.5, 12}, {-39490.75, 100201, 13}, {-39495, 100210.125, 11}, true},
      {"a sliver", {0, 0, 0}, {1e6, 0, 0}, {5e5, 1e-6, 0}, true},
      {"a steep face", {0, 0, 0}, {1, 0, 1e9}, {0, 1e-3, -1e9}, true},
      {"a flat triangle", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, false},
      {"one point thrice", {3, 4, 5}, {3, 4, 5}, {3, 4, 5}, false},
      {"products beyond the range", {0, 0, 0}, {1e160, 0, 0}, {0, 1e160, 0}, false},
      {"a z that rounds to zero beside a long normal", {0, 0, 0}, {0, 1e-160, 0}, {-1e-160, 1e-160, -1e200}, false},
      {"tiny corners", {0, 0, 0}, {1e-200, 0, 0}, {0, 1e-200, 0}, false},
      {"no number", {std::nan(""), 0, 0}, {1, 0, 0}, {0, 1, 0}, false},
  };
  for (const auto& k : cases)
    for (const bool turned : {false, true}) {
      const _FPOINT& b = turned ? k.c : k.b;
      const _FPOINT& c = turned ? k.b : k.c;
      double normal[3];
      TinUnitNormal(nullptr, k.a, b, c, normal);
      const bool down = TinNormalPointsDown(nullptr, k.a, b, c);
      if (down) EXPECT_LT(normal[2], 0) << k.what << (turned ? ", turned" : "");
      if (k.told) EXPECT_EQ(down, normal[2] < 0) << k.what << (turned ? ", turned" : "");
    }
  // A degree system converts the corners first: the cross product of the
  // degrees does not tell.
  OrvTin degrees;
  CoordBlock block = degrees.GetBlock();
  block.Type = kCoordDegrees;
  degrees.SetBlock(block);
  degrees.Recompute();
  EXPECT_FALSE(TinNormalPointsDown(&degrees, {135, 35, 0}, {135, 35.001, 0}, {135.001, 35, 0}));
}

// Two triangles over the square (0,0)-(10,10) split along (0,0)-(10,10):
// z = x + 2y on the lower one, flat 5 on the upper one where it can be.
struct HeightCase {
  const char* what;
  _FPOINT p;
  int found;
  double z;
};

TEST(OrvTin, HeightAtSharedEdgesCornersAndOutside) {
  auto tin = MakeTin({{0, 0, 0}, {10, 0, 10}, {10, 10, 30}, {0, 10, 20}}, {{1, 2, 3}, {1, 3, 4}});
  const HeightCase cases[] = {
      {"inside the lower triangle", {8, 2}, 1, 12},
      {"inside the upper triangle", {2, 8}, 1, 18},
      {"on the shared diagonal", {5, 5}, 1, 15},
      {"on a corner", {10, 10}, 1, 30},
      {"on a vertical border edge", {10, 4}, 1, 18},
      {"on a horizontal border edge", {3, 10}, 1, 23},
      {"outside beyond a corner", {10.5, 10.5}, 0, 0},
      {"outside left", {-1, 5}, 0, 0},
      {"within tolerance of a vertical edge but past its end", {10, 11}, 0, 0},
  };
  for (const HeightCase& c : cases) {
    double z = -1;
    EXPECT_EQ(tin->HeightAt(&c.p, &z), c.found) << c.what;
    EXPECT_NEAR(z, c.z, 1e-9) << c.what;
  }
}

TEST(OrvTin, HeightAtSkipsDeletedTrianglesButUsesTheCache) {
  auto tin = MakeTin({{0, 0, 0}, {10, 0, 10}, {10, 10, 30}, {0, 10, 20}}, {{1, 2, 3}, {1, 3, 4}});
  const _FPOINT lower(8, 2);
  double z = 0;
  ASSERT_EQ(tin->HeightAt(&lower, &z), 1);  // caches triangle 1
  tin->Triangles()[1].Number = -1;
  EXPECT_EQ(tin->HeightAt(&lower, &z), 1);  // the cached position answers whatever its number
  const _FPOINT upper(2, 8);
  EXPECT_EQ(tin->HeightAt(&upper, &z), 1);  // the scan moves the cache to triangle 2
  EXPECT_EQ(tin->HeightAt(&lower, &z), 0);  // triangle 1 is deleted for the scan
}

TEST(TinGeometry, SegmentsIntersectCases) {
  OrvTin tin;
  struct Case {
    const char* what;
    _FPOINT a, b, c, d;
    int result;
  } cases[] = {
      {"proper crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, -1},
      {"shared end point", {0, 0}, {10, 0}, {10, 0}, {10, 10}, 1},
      {"T-junction inside A-B", {0, 0}, {10, 0}, {5, 0}, {5, 5}, 1},
      {"collinear inside", {0, 0}, {10, 0}, {2, 0}, {8, 0}, -1},
      {"collinear reaching beyond", {0, 0}, {10, 0}, {5, 0}, {15, 0}, 0},
      {"end to end on one line", {0, 0}, {10, 0}, {10, 0}, {20, 0}, 1},
      {"parallel apart", {0, 0}, {10, 0}, {0, 1}, {10, 1}, 0},
      {"apart", {0, 0}, {1, 1}, {5, 0}, {6, -1}, 0},
      {"zero length", {0, 0}, {0, 0}, {0, 0}, {1, 1}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(tin.SegmentsIntersect(c.a, c.b, c.c, c.d, nullptr), c.result) << c.what;
}

TEST(TinGeometry, CentreRoundsToWholeUnitsAndHeightsInterpolate) {
  _FPOINT centre;
  TinTriangleCentre({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &centre);
  EXPECT_EQ(centre.x, 0);
  EXPECT_EQ(centre.y, 0);
  TinTriangleCentre({0, 0, 0}, {3, 0, 3}, {0, -4.5, 6}, &centre);
  EXPECT_EQ(centre.x, 1);
  EXPECT_EQ(centre.y, -2);  // -1.5 rounds away from zero
  EXPECT_EQ(centre.z, 3);
  OrvTin tin;
  double z = 0;
  // A point on a vertical edge takes the height along that edge by y.
  tin.HeightInTriangle({0, 2.5}, {0, 0, 0}, {0, 10, 100}, {5, 0, 7}, &z);
  EXPECT_DOUBLE_EQ(z, 25);
  // A query outside still answers, extrapolated or weighted.
  EXPECT_EQ(tin.HeightInTriangle({50, 50}, {0, 0, 0}, {0, 10, 100}, {5, 0, 7}, &z), 1);
  EXPECT_EQ(TinGrowCapacity(0, 1), 257);
  EXPECT_EQ(TinGrowCapacity(1000, 5), 2000);
  EXPECT_EQ(TinGrowCapacity(500000, 5), 600000);
}

// A table grows from a few records to tens of megabytes: every record
// written stays and every record added reads zero. A new table made from the
// memory the freed one gave back reads zero too.
TEST(TinGrowTable, GrownTablesKeepTheirRecordsAndClearTheNewOnes) {
  int32_t capacity = 0;
  void* table = nullptr;
  int32_t written = 0;
  for (const int32_t request : {1, 300, 120000, 150000, 100000, 400000}) {
    const int32_t old = capacity;
    void* grown = TinGrowTable(table, &capacity, request, sizeof(TinEdge));
    ASSERT_NE(grown, nullptr);
    table = grown;
    EXPECT_EQ(capacity, TinGrowCapacity(old, request));
    auto* edges = static_cast<TinEdge*>(table);
    for (int32_t k = 0; k < written; ++k) ASSERT_EQ(edges[k].a, k + 1) << "record " << k << " at request " << request;
    for (int32_t k = old; k < capacity; ++k) {
      const TinEdge& e = edges[k];
      ASSERT_TRUE(e.a == 0 && e.b == 0 && e.count == 0 && e.tri[3] == 0 && e.box[3] == 0) << "record " << k;
    }
    for (int32_t k = written; k < capacity; ++k) edges[k].a = k + 1;
    written = capacity;
  }
  TinFreeTable(table, capacity, sizeof(TinEdge));
  void* fresh = TinNewTable(300000, sizeof(TinTriangle));
  ASSERT_NE(fresh, nullptr);
  const auto* triangles = static_cast<const TinTriangle*>(fresh);
  for (int32_t k = 0; k < 300000; ++k)
    ASSERT_TRUE(triangles[k].Number == 0 && triangles[k].P[0] == 0 && triangles[k].ZMax == 0) << "record " << k;
  TinFreeTable(fresh, 300000, sizeof(TinTriangle));
}

TEST(TinPointInTriangle, BorderCountsAsInside) {
  const _FPOINT a(0, 0), b(10, 0), c(0, 10);
  const struct {
    _FPOINT p;
    int inside;
  } cases[] = {{{1, 1}, 1}, {{5, 5}, 1}, {{0, 0}, 1}, {{0, 4}, 1}, {{4, 0}, 1}, {{6, 6}, 0}, {{-0.1, 1}, 0}, {{0, 11}, 0}};
  for (const auto& k : cases) EXPECT_EQ(TinPointInTriangle(&k.p, &a, &b, &c, 1e-9), k.inside) << k.p.x << "," << k.p.y;
}

TEST(TinTables, AddFindDeleteAndRenumber) {
  auto tin = MakeTin({{0, 0}, {10, 0}, {0, 10}, {10, 10}, {20, 0}}, {});
  EXPECT_EQ(tin->AddTriangle(3, 1, 2, 1), 1);
  const TinTriangle& first = tin->GetTriangles()[1];
  EXPECT_EQ(first.P[0], 1);
  EXPECT_EQ(first.P[1], 2);
  EXPECT_EQ(first.P[2], 3);
  EXPECT_EQ(tin->AddTriangle(2, 3, 1, 1), -1);
  EXPECT_EQ(tin->AddTriangle(2, 4, 3, 1), 2);
  EXPECT_EQ(tin->AddTriangle(2, 5, 4, 1), 3);
  EXPECT_EQ(tin->GetTriangleCount(), 3);
  EXPECT_EQ(tin->GetEdgeCount(), 7);
  EXPECT_LT(tin->FindEdge(3, 2), 0);
  // A deleted triangle is overwritten in place and the count stays.
  ASSERT_EQ(tin->DeleteTriangle(2), 1);
  EXPECT_EQ(tin->GetTriangles()[2].Number, -2);
  EXPECT_EQ(tin->AddTriangle(4, 3, 2, 1), 4);
  EXPECT_EQ(tin->GetTriangleCount(), 3);
  // Renumbering 1, -2, 3: two remain numbered 1 and 2; a link to 2 becomes 0.
  tin->Triangles()[2].Number = -2;
  tin->Triangles()[1].Neighbor[1] = 2;
  tin->Triangles()[1].Neighbor[2] = 3;
  ASSERT_EQ(tin->RenumberTriangles(), 1);
  EXPECT_EQ(tin->GetTriangleCount(), 2);
  EXPECT_EQ(tin->GetTriangles()[2].Number, 2);
  EXPECT_EQ(tin->GetTriangles()[1].Neighbor[1], 0);
  EXPECT_EQ(tin->GetTriangles()[1].Neighbor[2], 2);
}

TEST(TinTables, AnEdgeKeepsItsFirstFourTriangles) {
  auto tin = MakeTin({{0, 0}, {10, 0}}, {});
  for (int t = 1; t <= 5; ++t) ASSERT_EQ(tin->LinkEdge(2, 1, t), 1);
  const TinEdge& e = tin->GetEdges()[1];
  EXPECT_EQ(e.count, 4);
  EXPECT_EQ(e.tri[3], 4);
  EXPECT_EQ(e.a, 1);
}

TEST(TinTables, NeighboursAreLinkedAcrossSharedEdges) {
  auto tin = MakeTin({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {});
  tin->AddTriangle(1, 2, 3, 1);
  tin->AddTriangle(1, 3, 4, 1);
  ASSERT_EQ(tin->LinkTriangleNeighbours(), 1);
  const TinTriangle* t = tin->GetTriangles();
  // (1,2,3): edge P0-P2 = (1,3) borders triangle 2; (1,3,4): P0-P1 = (1,3).
  EXPECT_EQ(t[1].Neighbor[2], 2);
  EXPECT_EQ(t[1].Neighbor[0], -1);
  EXPECT_EQ(t[2].Neighbor[0], 1);
}

TEST(TinTables, NeighboursAreLinkedByNumberWhereNumbersAreNotPositions) {
  // Added (1,3,4) then (1,2,3): number 2 stands at position 1 and number 1
  // at position 2, and a third triangle deleted leaves a negative number.
  auto tin = MakeTin({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 5}}, {});
  ASSERT_EQ(tin->AddTriangle(1, 3, 4, 1), 1);
  ASSERT_EQ(tin->AddTriangle(1, 2, 3, 1), 2);
  ASSERT_EQ(tin->AddTriangle(2, 3, 5, 1), 3);
  ASSERT_EQ(tin->DeleteTriangle(3), 1);
  ASSERT_EQ(tin->LinkTriangleNeighbours(), 1);
  const TinTriangle* t = tin->GetTriangles();
  ASSERT_EQ(t[1].Number, 2);
  ASSERT_EQ(t[2].Number, 1);
  EXPECT_EQ(t[1].Neighbor[2], 1);   // (1,2,3) across P0-P2 = (1,3)
  EXPECT_EQ(t[1].Neighbor[1], -1);  // (2,3): its other triangle is deleted
  EXPECT_EQ(t[2].Neighbor[0], 2);   // (1,3,4) across P0-P1 = (1,3)
}

TEST(TinTables, ALoadedTriangleSetHasTheTablesOfItsTrianglesAddedInOrder) {
  // The tables LoadTriangleSet makes are those that adding its triangles in
  // their sorted order makes: the same records, numbers, edges and edge
  // triangle lists. Each set is given with its corners in turns and
  // reversed, in another order and with a triangle twice.
  struct Set {
    const char* what;
    std::vector<_FPOINT> points;
    std::vector<std::array<int32_t, 3>> triangles;
  };
  std::vector<Set> sets;
  {
    auto tin = TriangulatedTin(RandomPoints(PointSetKind::kUniform, 400, 7));
    Set set{"a triangulation", {}, {}};
    for (int k = 1; k <= tin->GetPointCount(); ++k) set.points.push_back(tin->GetPoints()[k]);
    for (int i = 1; i <= tin->GetTriangleCount(); ++i) {
      const int32_t* p = tin->GetTriangles()[i].P;
      set.triangles.push_back({p[0], p[1], p[2]});
    }
    sets.push_back(set);
  }
  {
    // Forty triangles round point 21 of a ring of forty: the hub is the
    // first, middle and last corner of one or another of them.
    Set set{"a fan of forty triangles", {}, {}};
    for (int k = 0; k < 41; ++k) {
      const double angle = 2 * 3.141592653589793 * k / 40;
      set.points.emplace_back(k == 20 ? 0 : 100 * std::cos(angle), k == 20 ? 0 : 100 * std::sin(angle), k);
    }
    std::vector<int32_t> ring;
    for (int k = 1; k <= 41; ++k)
      if (k != 21) ring.push_back(k);
    for (size_t k = 0; k < ring.size(); ++k) set.triangles.push_back({ring[k], 21, ring[(k + 1) % ring.size()]});
    sets.push_back(set);
  }
  {
    // Six triangles on the side 1-2: its edge lists the first four.
    Set set{"a side of six triangles", {{0, 0}, {10, 0}}, {}};
    for (int k = 0; k < 6; ++k) set.points.emplace_back(5, k % 2 ? 3.0 + k : -3.0 - k, k);
    for (int32_t c = 3; c <= 8; ++c) set.triangles.push_back({c, 1, 2});
    sets.push_back(set);
  }
  // Corners naming record 0, which is no point: the sides then go through
  // one sort of them all.
  sets.push_back({"corners naming record 0", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 1, 2}, {1, 2, 3}, {4, 0, 3}}});
  for (const Set& set : sets) {
    std::vector<std::array<int32_t, 3>> order = set.triangles;
    for (auto& t : order) std::sort(t.begin(), t.end());
    std::sort(order.begin(), order.end());
    auto added = MakeTin(set.points, {});
    for (const auto& t : order) ASSERT_GT(added->AddTriangle(t[0], t[1], t[2], 1), 0) << set.what;
    std::vector<int32_t> triples;
    for (size_t i = set.triangles.size(); i-- > 0;) {
      const auto& t = set.triangles[i];
      if (i % 2)
        triples.insert(triples.end(), {t[1], t[2], t[0]});
      else
        triples.insert(triples.end(), {t[2], t[1], t[0]});
    }
    triples.insert(triples.end(), {set.triangles[0][2], set.triangles[0][0], set.triangles[0][1]});
    auto loaded = MakeTin(set.points, {});
    ASSERT_EQ(loaded->LoadTriangleSet(triples.data(), static_cast<int>(triples.size() / 3)), 1) << set.what;
    ASSERT_EQ(loaded->GetTriangleCount(), added->GetTriangleCount()) << set.what;
    for (int i = 1; i <= added->GetTriangleCount(); ++i)
      EXPECT_EQ(std::memcmp(&loaded->GetTriangles()[i], &added->GetTriangles()[i], sizeof(TinTriangle)), 0)
          << set.what << ", triangle " << i;
    ASSERT_EQ(loaded->GetEdgeCount(), added->GetEdgeCount()) << set.what;
    for (int e = 1; e <= added->GetEdgeCount(); ++e) {
      const TinEdge& u = loaded->GetEdges()[e];
      const TinEdge& v = added->GetEdges()[e];
      EXPECT_EQ(std::make_pair(u.a, u.b), std::make_pair(v.a, v.b)) << set.what << ", edge " << e;
      ASSERT_EQ(u.count, v.count) << set.what << ", edge " << e;
      EXPECT_TRUE(std::equal(u.tri, u.tri + u.count, v.tri)) << set.what << ", edge " << e;
      EXPECT_TRUE(std::equal(u.box, u.box + 4, v.box)) << set.what << ", edge " << e;
    }
  }
}

}  // namespace
