// The island rebuild over existing polygons, and polygon outlines.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/qy_progress.h"
#include "layer_topology_fixture.h"
#include "layers/orv_layer.h"

namespace {

using List = std::vector<int32_t>;

class StopAtOnce : public QyProgress {
 public:
  int SetProgress(int64_t, int64_t) override { return 1; }
};

TEST(OrvLayerIslandRebuild, BigAroundSmallGivesOneTreeInEitherNumberOrder) {
  for (bool bigFirst : {true, false}) {
    OrvLayer layer;
    LayerTopologyFixture fx(layer);
    const int first = bigFirst ? fx.Square(0, 0, 10, 10) : fx.Square(4, 4, 6, 6);
    const int second = bigFirst ? fx.Square(4, 4, 6, 6) : fx.Square(0, 0, 10, 10);
    const int big = bigFirst ? first : second, small = bigFirst ? second : first;
    fx.Children(0, {first, second});
    layer.GetPolygon(big, 1)->CP[2] = 1;  // label point state, kept
    layer.RebuildIslands(nullptr);
    EXPECT_EQ(fx.ChildrenOf(0), List{big});
    EXPECT_EQ(fx.ChildrenOf(big), List{small});
    EXPECT_EQ(layer.GetPolygon(small, 1)->PAR, big);
    EXPECT_EQ(layer.GetPolygon(big, 1)->PAR, 0);
    EXPECT_EQ(layer.GetPolygon(big, 1)->CP[2], 1);
    EXPECT_EQ(layer.GetPolygon(small, 1)->CP[2], 0);
    EXPECT_EQ(layer.FindPolygonAt({5, 5}, 0, 0), small);
  }
}

TEST(OrvLayerIslandRebuild, FlatLayersListTopLevelPolygonsByArea) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int nine = fx.Square(0, 0, 3, 3), one = fx.Square(10, 0, 11, 1), four = fx.Square(20, 0, 22, 2);
  const int also4 = fx.Square(30, 0, 32, 2);
  const int island = fx.Square(0.5, 0.5, 1, 1);
  layer.GetPolygon(island, 1)->PAR = nine;
  layer.SetPolType(1);
  layer.RebuildIslands(nullptr);
  EXPECT_EQ(fx.ChildrenOf(0), (List{one, four, also4, nine}));
}

TEST(OrvLayerIslandRebuild, DegeneratePolygonsAreDroppedAndCancelsLeaveEveryListEmpty) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int a = fx.Node(0, 0), b = fx.Node(5, 0);
  const int flat = fx.Polygon({fx.Arc(a, b)});
  const int lens = fx.Polygon({fx.Arc(a, b), -fx.Arc(a, b)});  // two points in all
  const int square = fx.Square(0, 0, 10, 10);
  const int inner = fx.Square(1, 1, 2, 2);
  layer.RebuildIslands(nullptr);
  EXPECT_EQ(layer.GetPolygon(flat, 1)->Valid, 0);
  EXPECT_EQ(layer.GetPolygon(lens, 1)->Valid, 0);
  EXPECT_EQ(fx.ChildrenOf(0), List{square});
  EXPECT_EQ(fx.ChildrenOf(square), List{inner});

  StopAtOnce stop;
  layer.RebuildIslands(&stop);
  EXPECT_EQ(fx.ChildrenOf(0), List{});
  EXPECT_EQ(fx.ChildrenOf(square), List{});

  OrvLayer empty;
  empty.RebuildIslands(nullptr);
  empty.SetPolType(1);
  empty.RebuildIslands(nullptr);
}

TEST(OrvLayerOutline, ArcsJoinOnceAndReverse) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int a = fx.Node(0, 0), b = fx.Node(10, 0);
  const int top = fx.Arc(a, b, {{5, 5}}), bottom = fx.Arc(a, b, {{5, -5}});
  const int lens = fx.Polygon({top, -bottom});
  QyArray<_FPOINT, const _FPOINT&> points;
  ASSERT_EQ(layer.GetPolygonOutline(lens, points, 0, 0), 1);
  ASSERT_EQ(points.GetSize(), 5);  // back at the start
  EXPECT_EQ(points[1].y, 5);
  EXPECT_EQ(points[2].x, 10);
  EXPECT_EQ(points[3].y, -5);
  EXPECT_EQ(points[4].x, 0);
  points.RemoveAll();
  ASSERT_EQ(layer.GetPolygonOutline(lens, points, 0, 1), 1);
  ASSERT_EQ(points.GetSize(), 5);
  EXPECT_EQ(points[1].y, -5);
  EXPECT_EQ(layer.GetPolygonOutline(99, points, 0, 0), 0);
  const int broken = fx.Polygon({top, 77});
  EXPECT_EQ(layer.GetPolygonOutline(broken, points, 0, 0), 0);
}

}  // namespace
