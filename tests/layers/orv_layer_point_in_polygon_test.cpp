// Point in polygon over the island tree, and the polygon cover's answers.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "layer_topology_fixture.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_cover_quad.h"

namespace {

// Polygons 1 to 4 are fillers; 5 = (0,0)-(100,100) holds the island
// 9 = (10,10)-(40,40), and 9 holds the hole 10 = (20,20)-(30,30). 11 is a
// separate square (200,0)-(300,100) whose box overlaps no other.
class NestedLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 4; ++i) fx.Square(500 + 10 * i, 500, 505 + 10 * i, 505);
    fx.Square(0, 0, 100, 100);                     // 5
    for (int i = 0; i < 3; ++i) fx.Square(-50 - 10 * i, -50, -45 - 10 * i, -45);
    fx.Square(10, 10, 40, 40);                     // 9
    fx.Square(20, 20, 30, 30, kOrvFlagHole);       // 10
    fx.Square(200, 0, 300, 100);                   // 11
    fx.Children(0, {1, 2, 3, 4, 5, 6, 7, 8, 11});
    fx.Children(5, {9});
    fx.Children(9, {10});
  }
  OrvLayer layer;
  LayerTopologyFixture fx{layer};
};

TEST_F(NestedLayer, TheDeepestPolygonAnswers) {
  OrvLayerCoverQuad cover;
  cover.Build(&layer, kOrvKindPolygon, 0);
  struct Case {
    _FPOINT p;
    int layerAnswer;
    int withHoleFlag;
  };
  const Case cases[] = {
      {{50, 60}, 5, 5},    {{15, 15}, 9, 9},     {{25, 25}, 0, 10},  {{250, 50}, 11, 11},
      {{100, 50}, 0, 0},   // on a boundary
      {{100, 100}, 0, 0},  // on a vertex
      {{100 - 1e-10, 25}, 0, 0},  // within the tolerance of an edge
      {{40, 40}, 5, 5},    // on the island's vertex: in the outer polygon only
      {{10 + 1e-10, 25}, 5, 5},
      {{150, 50}, 0, 0},   // between polygons
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layer.FindPolygonAt(c.p, 0, 0), c.layerAnswer) << c.p.x << "," << c.p.y;
    EXPECT_EQ(layer.FindPolygonAt(c.p, 0, 0x8000), c.withHoleFlag) << c.p.x << "," << c.p.y;
    EXPECT_EQ(cover.FindPolygonAt(c.p, nullptr, 0), c.layerAnswer) << c.p.x << "," << c.p.y;
    EXPECT_EQ(cover.FindPolygonAt(c.p, nullptr, 0x8000), c.withHoleFlag) << c.p.x << "," << c.p.y;
  }
  // A hole makes its enclosing polygons answer its negative number.
  EXPECT_EQ(layer.PolygonContainsPoint({25, 25}, 5, 0), -10);
  EXPECT_EQ(layer.FindPolygonAt({25, 25}, 5, 0), 0);
  EXPECT_EQ(layer.FindPolygonAt({15, 15}, 5, 0), 9);
  EXPECT_EQ(layer.FindPolygonAt({15, 15}, 11, 0), 0);
  // The box test ignores islands.
  EXPECT_EQ(layer.PolygonBoxTest({15, 15}, 5, 0), 1);
  // Candidate 5 answers 9, so only candidate 9 answers with itself.
  EXPECT_EQ(cover.FindInnermostAt({15, 15}, 0), 9);
  EXPECT_EQ(cover.FindInnermostAt({50, 60}, 0), 5);
  EXPECT_EQ(cover.FindInnermostAt({150, 50}, 0), 0);
}

TEST_F(NestedLayer, ACallersMaskHoldsTheMarksOfTheQuery) {
  OrvLayerCoverQuad cover;
  cover.BuildPolygons(&layer);
  std::vector<uint8_t> mask(layer.GetCount(kOrvKindPolygon, 1) + 1, 7);
  EXPECT_EQ(cover.FindPolygonAt({15, 15}, mask.data(), 0), 9);
  const std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0};
  EXPECT_EQ(mask, expected);
  // A mask of the cover's own, handed out and scribbled on, does not leak
  // into the next query.
  uint8_t* own = cover.GetMask(11);
  ASSERT_NE(own, nullptr);
  std::fill(own, own + 12, 1);
  EXPECT_EQ(cover.FindPolygonAt({25, 25}, nullptr, 0), 0);
  EXPECT_EQ(cover.FindPolygonAt({15, 15}, nullptr, 0), 9);
  EXPECT_EQ(cover.GetMask(11 + 255), nullptr);
  EXPECT_NE(cover.GetMask(11 + 254), nullptr);
}

TEST_F(NestedLayer, SelectedOnlyEntersIslandsOfSelectedParentsButAnswersSelectedPolygons) {
  layer.GetPolygon(5, 1)->Flag |= kOrvFlagSelected;
  OrvLayerCoverQuad cover;
  cover.Build(&layer, kOrvKindPolygon, 1);
  EXPECT_EQ(cover.SelectedOnly, 1);
  std::vector<int32_t> ids;
  cover.QueryPoint(15, 15, ids);
  EXPECT_NE(std::find(ids.begin(), ids.end(), 9), ids.end());
  // 9 is found but not selected: 0 at once.
  EXPECT_EQ(cover.FindPolygonAt({15, 15}, nullptr, 0), 0);
  EXPECT_EQ(cover.FindInnermostAt({15, 15}, 0), 0);
  EXPECT_EQ(cover.FindPolygonAt({50, 60}, nullptr, 0), 5);
  layer.GetPolygon(9, 1)->Flag |= kOrvFlagSelected;
  EXPECT_EQ(cover.FindPolygonAt({15, 15}, nullptr, 0), 9);
}

TEST(OrvLayerPointInPolygon, EmptyLayersAndOtherKindsAnswerNothing) {
  OrvLayer layer;
  EXPECT_EQ(layer.FindPolygonAt({1, 1}, 0, 0), 0);
  OrvLayerCoverQuad cover;
  EXPECT_EQ(cover.FindPolygonAt({1, 1}, nullptr, 0), 0);
  EXPECT_EQ(cover.IsKind(0), 1);
  cover.Build(&layer, kOrvKindPolygon, 0);
  uint8_t mask[2] = {9, 9};
  EXPECT_EQ(cover.FindPolygonAt({1, 1}, mask, 0), 0);
  EXPECT_EQ(mask[0], 9);  // not touched
  cover.Build(&layer, 7, 0);
  EXPECT_EQ(cover.IsKind(kOrvKindPolygon), 1);
}

TEST(OrvLayerPointInPolygon, RayThroughAVertexCountsItOnceAndOverlapsFollowTheListOrder) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  // A diamond: the ray from (0, -5) upward leaves through the top vertex
  // (0, 10), shared by two edges, and is counted once.
  const int diamondArc = fx.Polyline({{0, -10}, {-10, 0}, {0, 10}, {10, 0}, {0, -10}});
  const int diamond = fx.Polygon({diamondArc});
  const int square = fx.Square(-2, -2, 20, 2);
  fx.Children(0, {square, diamond});
  EXPECT_EQ(layer.PolygonBoxTest({0, -5}, diamond, 0), 1);
  EXPECT_EQ(layer.PolygonBoxTest({0, -15}, diamond, 0), 0);
  EXPECT_EQ(layer.PolygonBoxTest({10, -5}, diamond, 0), 0);
  EXPECT_EQ(layer.FindPolygonAt({1, 0}, 0, 0), square);
  fx.Children(0, {diamond, square});
  EXPECT_EQ(layer.FindPolygonAt({1, 0}, 0, 0), diamond);
  // An invalid boundary arc makes the point count as outside.
  const int broken = fx.Polygon({diamondArc, 99});
  OrvPolygonRecord* record = layer.GetPolygon(broken, 1);
  record->Valid = 1;
  std::memcpy(record->Bounds, layer.GetPolygon(diamond, 1)->Bounds, sizeof(record->Bounds));
  EXPECT_EQ(layer.PolygonBoxTest({1, 0}, broken, 0), 0);
}

TEST(OrvLayerPointInPolygon, ArcBoundaryAcrossSeveralArcs) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int a = fx.Node(0, 0), b = fx.Node(10, 0), c = fx.Node(5, 8);
  const int ab = fx.Arc(a, b), bc = fx.Arc(b, c, {{9, 5}}), ca = fx.Arc(c, a);
  const int triangle = fx.Polygon({-ca, -bc, -ab});
  fx.Children(0, {triangle});
  EXPECT_EQ(layer.FindPolygonAt({5, 3}, 0, 0), triangle);
  EXPECT_EQ(layer.FindPolygonAt({8.9, 5}, 0, 0), triangle);
  EXPECT_EQ(layer.FindPolygonAt({9.1, 5}, 0, 0), 0);
  EXPECT_EQ(layer.FindPolygonAt({5, 0}, 0, 0), 0);
}

// The cover gives the answers of the walk over every top-level polygon.
TEST(OrvLayerPointInPolygon, CoverAgreesWithTheFullWalkOnRandomPoints) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> pos(0, 1000), size(1, 60);
  std::vector<int32_t> top;
  for (int i = 0; i < 400; ++i) {
    const double x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
    const int outer = fx.Square(x, y, x + w, y + h, i % 17 == 0 ? kOrvFlagHole : 0);
    top.push_back(outer);
    if (i % 3 == 0) {
      const int island = fx.Square(x + w / 4, y + h / 4, x + w / 2, y + h / 2, i % 2 ? kOrvFlagHole : 0);
      fx.Children(outer, {island});
    }
  }
  std::shuffle(top.begin(), top.end(), rng);
  fx.Children(0, top);
  OrvLayerCoverQuad cover;
  cover.BuildPolygons(&layer);
  int hits = 0;
  for (int q = 0; q < 20000; ++q) {
    const _FPOINT p(pos(rng), pos(rng));
    for (int flags : {0, 0x8000}) {
      const int expected = layer.FindPolygonAt(p, 0, flags);
      ASSERT_EQ(cover.FindPolygonAt(p, nullptr, flags), expected) << p.x << "," << p.y;
      hits += expected != 0;
    }
  }
  EXPECT_GT(hits, 1000);
}

}  // namespace
