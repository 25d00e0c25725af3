// The nearest-object search, the in-shape query and the node move over the
// two squares of the layer test network.
#include <gtest/gtest.h>

#include <cmath>

#include "layer_test_network.h"
#include "layers/orv_layer.h"

namespace {

class OrvLayerNearest : public ::testing::Test {
 protected:
  OrvLayerNearest() {
    BuildTwoSquares(layer);
    const _FPOINT points[] = {{5, 5}, {15, 5}, {3, 3}};  // the third inside the island
    for (const _FPOINT& p : points) layer.AddPoint(1, &p, -999);
  }
  OrvLayer layer;
};

TEST_F(OrvLayerNearest, FindsTheNearestObjectOfTheAskedKinds) {
  struct Case {
    uint32_t kinds;
    _FPOINT click;
    int found;
    uint32_t kind;
    _FPOINT where;
  } cases[] = {
      {kOrvNearNode, {9.5, 0.4}, 1, kOrvNearNode, {10, 0}},
      {kOrvNearNode, {5, 5}, 0, 0, {}},                                  // nodes out of tolerance
      {kOrvNearSegment, {5, 0.5}, 1, kOrvNearSegment, {5, 0}},
      {kOrvNearMidpoint, {4.5, 0.5}, 1, kOrvNearMidpoint, {5, 0}},
      {kOrvNearVertex, {2.2, 3.9}, 1, kOrvNearVertex, {2, 4}},           // inner vertex of the ring arc
      {kOrvNearPoint, {14.5, 5.2}, 1, kOrvNearPoint, {15, 5}},
      // A node within a third of the search radius beats a nearer segment
      // point; a far node gives way to it.
      {kOrvNearNode | kOrvNearSegment, {9.7, 0.05}, 1, kOrvNearNode, {10, 0}},
      {kOrvNearNode | kOrvNearSegment, {9.2, 0.05}, 1, kOrvNearSegment, {9.2, 0}},
  };
  for (const Case& c : cases) {
    _FPOINT out;
    double distance = -1;
    OrvNearestRecord record;
    EXPECT_EQ(layer.FindNearestObject(c.kinds, c.click, 1, 1, 0, &out, &distance, &record), c.found) << c.click.x;
    if (!c.found) continue;
    EXPECT_EQ(record.kind, c.kind);
    EXPECT_EQ(record.magic, kOrvNearRecordMagic);
    EXPECT_NEAR(out.x, c.where.x, 1e-12);
    EXPECT_NEAR(out.y, c.where.y, 1e-12);
    EXPECT_NEAR(distance, std::hypot(c.click.x - c.where.x, c.click.y - c.where.y), 1e-12);
  }
}

TEST_F(OrvLayerNearest, ValidRecordLeavesItsObjectOutAndTheEllipseIsTighterThanTheBox) {
  OrvNearestRecord record;
  _FPOINT out;
  ASSERT_EQ(layer.FindNearestObject(kOrvNearPoint, {3.8, 3.8}, 2, 2, 0, &out, nullptr, &record), 1);
  EXPECT_EQ(record.number, 3);  // (3, 3) is nearer than (5, 5)
  ASSERT_EQ(layer.FindNearestObject(kOrvNearPoint, {3.8, 3.8}, 2, 2, 0, &out, nullptr, &record), 1);
  EXPECT_EQ(record.number, 1);
  // (5, 5) from (6.8, 6.8): inside the 2 x 2 box, outside its ellipse.
  EXPECT_EQ(layer.FindNearestPoint({6.8, 6.8}, 2, 2, 0, 0, nullptr), 1);
  EXPECT_EQ(layer.FindNearestPoint({6.8, 6.8}, 2, 2, 1, 0, nullptr), 0);
  // Only flagged points, when asked.
  layer.SetRecordFlags(kOrvKindPoint, 3, 0, 0x20000);
  EXPECT_EQ(layer.FindNearestPoint({4.5, 4.5}, 2, 2, 0, 0x20000, nullptr), 3);
  EXPECT_EQ(layer.FindNearestPoint({5.2, 5.2}, 1, 1, 1, 0x20000, nullptr), 0);
}

TEST_F(OrvLayerNearest, QueryInsideAnOutlineLeavesOutItsHoles) {
  QyArray<_FPOINT, const _FPOINT&> outline;
  QyArray<int> partEnds;
  ASSERT_EQ(layer.BuildPolygonOutline(1, outline, &partEnds, 1, 0), 1);
  std::vector<int> ends;
  for (int i = 0; i < partEnds.GetSize(); ++i) ends.push_back(partEnds[i]);
  std::vector<_ITEMID> inside;
  EXPECT_EQ(layer.QueryObjects(outline, ends, kOrvKindPoint, inside, 0), 1);
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_EQ(inside[0].number, 1u);  // (3, 3) lies in the island
}

TEST_F(OrvLayerNearest, MovingANodeDragsTheEndsOfItsArcs) {
  double x = 0;
  int node = 0;
  for (int n = 1; n <= layer.GetCount(kOrvKindNode, 1); ++n)
    if (const OrvNodeRecord* record = layer.GetNode(n, 0); record && record->P[0] == 10 && record->P[1] == 0) node = n;
  ASSERT_GT(node, 0);
  ASSERT_EQ(layer.MoveNode(node, {11, -1}, 0), 1);
  // Arc 1 ends there, arcs 2 and 7 start there.
  EXPECT_EQ(layer.GetArc(1, 0)->AP[3], 11);
  EXPECT_EQ(layer.GetArc(1, 0)->AP[4], -1);
  EXPECT_EQ(layer.GetArc(2, 0)->AP[0], 11);
  EXPECT_EQ(layer.GetArc(7, 0)->AP[1], -1);
  EXPECT_EQ(layer.GetArc(1, 0)->Bounds[2], 11);
  x = layer.GetArc(2, 0)->AP[3];
  EXPECT_EQ(x, 20);  // the far end stays
  EXPECT_EQ(layer.MoveNode(999, {0, 0}, 0), 0);
}

}  // namespace
