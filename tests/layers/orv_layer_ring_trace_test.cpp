// Ring tracing over node arc lists in angular order, ring areas and the
// island nesting insert.
#include <gtest/gtest.h>

#include <vector>

#include "layer_topology_fixture.h"
#include "layers/orv_layer.h"

namespace {

using List = std::vector<int32_t>;

TEST(OrvLayerRingTrace, ArrivingFromTheWestTurnsSouth) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int c = fx.Node(0, 0);
  const int east = fx.Arc(c, fx.Node(10, 0));
  const int north = fx.Arc(fx.Node(0, 10), c);
  const int west = fx.Arc(fx.Node(-10, 0), c);
  const int south = fx.Arc(c, fx.Node(0, -10));
  layer.SortNodeArcsByAngle(c);
  EXPECT_EQ(fx.NodeArcs(c), (List{east, -north, -west, south}));
  // Walking the west arc into the centre arrives as -west.
  EXPECT_EQ(layer.NextArcAtNode(c, -west), south);
  EXPECT_EQ(layer.NextArcAtNode(c, south), east);
  EXPECT_EQ(layer.NextArcAtNode(c, 77), 0);
}

TEST(OrvLayerRingTrace, SameFirstDirectionIsOrderedByLaterVertices) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int c = fx.Node(0, 0);
  // Both leave east; the first bends up later, the second down.
  const int up = fx.Arc(c, fx.Node(2, 5), {{1, 0}, {2, 1}});
  const int down = fx.Arc(c, fx.Node(2, -5), {{1, 0}, {2, -1}});
  layer.SortNodeArcsByAngle(c);
  EXPECT_EQ(fx.NodeArcs(c), (List{up, down}));  // 0.46 rad before 5.8 rad
  // Same vertices up to the fourth: the fifth decides.
  OrvLayer other;
  LayerTopologyFixture fy(other);
  const int n = fy.Node(0, 0);
  std::vector<_FPOINT> shared = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
  std::vector<_FPOINT> left = shared, right = shared;
  left.push_back({5, 0.1});
  right.push_back({5, -0.1});
  const int r = fy.Arc(n, fy.Node(9, -3), right);
  const int l = fy.Arc(n, fy.Node(9, 3), left);
  other.SortNodeArcsByAngle(n);
  // Vertex 5 differs: angles 0.02 and 2pi - 0.02.
  EXPECT_EQ(fy.NodeArcs(n), (List{l, r}));
}

TEST(OrvLayerRingTrace, ALensGivesItsTwoRingsAndTheirAreas) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int a = fx.Node(0, 0), b = fx.Node(10, 0);
  const int top = fx.Arc(a, b, {{5, 5}});
  const int bottom = fx.Arc(a, b, {{5, -5}});
  layer.SortAllNodeArcsByAngle();
  List ring;
  ASSERT_EQ(layer.TraceRing(top, a, ring), 1);
  EXPECT_EQ(ring, (List{top, -bottom}));
  double area = 0;
  EXPECT_EQ(layer.ComputeRingArea(ring.data(), static_cast<int>(ring.size()), &area, 0), 1);
  EXPECT_DOUBLE_EQ(area, 50);  // clockwise: positive
  ASSERT_EQ(layer.TraceRing(bottom, a, ring), 1);
  EXPECT_EQ(ring, (List{bottom, -top}));
  layer.ComputeRingArea(ring.data(), 2, &area, 0);
  EXPECT_DOUBLE_EQ(area, -50);
  const int32_t broken[] = {top, 99};
  EXPECT_EQ(layer.ComputeRingArea(broken, 2, &area, 0), 0);
}

TEST(OrvLayerRingTrace, DeadEndsOutAndBackAndDegenerateLoops) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int a = fx.Node(0, 0), b = fx.Node(10, 0), c = fx.Node(20, 0);
  const int ab = fx.Arc(a, b);
  const int bc = fx.Arc(b, c);
  layer.SortAllNodeArcsByAngle();
  List ring;
  EXPECT_EQ(layer.TraceRing(ab, a, ring), 3);  // c has one arc
  EXPECT_EQ(layer.GetArc(ab, 1)->Flag, 0u);
  // A node that lists the arc twice sends the walk straight back: [a, -a].
  const int d = fx.Node(0, 50), e = fx.Node(10, 50);
  const int de = fx.Arc(d, e);
  fx.Arc(d, fx.Node(-10, 50));
  layer.GetNode(e, 1)->Arcs = static_cast<int32_t*>(layer.ReallocVertexBuffer(layer.GetNode(e, 1)->Arcs, 4, 8));
  layer.GetNode(e, 1)->Arcs[1] = -de;
  layer.GetNode(e, 1)->ArcCount = 2;
  EXPECT_EQ(layer.TraceRing(de, d, ring), 5);
  EXPECT_EQ(layer.GetArc(de, 1)->Flag & kOrvFlagError, kOrvFlagError);
  // A loop arc of three vertices.
  const int f = fx.Node(0, 100);
  const int loop = fx.Arc(f, f, {{5, 105}});
  EXPECT_EQ(layer.TraceRing(loop, f, ring), 2);
  EXPECT_EQ(layer.GetArc(loop, 1)->Flag & kOrvFlagError, kOrvFlagError);
  // An invalid arc on the path.
  layer.GetArc(bc, 1)->Valid = 0;
  EXPECT_EQ(layer.TraceRing(-bc, c, ring), 4);
}

// Two triangles that meet at one vertex m. The walk round the outside of
// the left triangle passes m, runs round the right triangle, comes back to
// m and cuts that loop off; the ring holds only the left triangle's arcs.
TEST(OrvLayerRingTrace, AWalkBackToANodeItLeftCutsTheLoop) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int p = fx.Node(-10, 0), q = fx.Node(-5, 8), m = fx.Node(0, 0);
  const int r = fx.Node(5, 8), s = fx.Node(10, 0);
  const int pq = fx.Arc(p, q), qm = fx.Arc(q, m), mp = fx.Arc(m, p);
  const int mr = fx.Arc(m, r), rs = fx.Arc(r, s), sm = fx.Arc(s, m);
  layer.SortAllNodeArcsByAngle();
  List ring;
  // Start on the outside of the left triangle: -pq from q walks q -> p.
  ASSERT_EQ(layer.TraceRing(-pq, q, ring), 1);
  EXPECT_EQ(ring, (List{-pq, -mp, -qm}));
  double area = 0;
  layer.ComputeRingArea(ring.data(), 3, &area, 0);
  EXPECT_DOUBLE_EQ(area, -40);
  // Inside faces are clockwise with positive area.
  ASSERT_EQ(layer.TraceRing(mr, m, ring), 1);
  EXPECT_EQ(ring, (List{mr, rs, sm}));
  layer.ComputeRingArea(ring.data(), 3, &area, 0);
  EXPECT_DOUBLE_EQ(area, 40);
}

class Nesting : public ::testing::Test {
 protected:
  // A square polygon with its area in CP[2] and its centre as interior point.
  int Square(double x1, double y1, double x2, double y2) {
    const int n = fx.Square(x1, y1, x2, y2);
    OrvPolygonRecord* r = layer.GetPolygon(n, 1);
    layer.ComputeRingArea(r->PBA, r->BoundaryCount, &r->CP[2], 0);
    points.resize(static_cast<size_t>(n) + 1);
    points[static_cast<size_t>(n)] = _FPOINT((x1 + x2) / 2, (y1 + y2) / 2);
    return n;
  }
  void Insert(int row) {
    std::vector<uint8_t> mask(static_cast<size_t>(layer.GetCount(kOrvKindPolygon, 1)) + 1, 1);
    layer.NestPolygon(row, 0, points.data(), rootCapacity, mask.data());
  }
  OrvLayer layer;
  LayerTopologyFixture fx{layer};
  std::vector<_FPOINT> points{_FPOINT()};
  int rootCapacity = 0;
};

TEST_F(Nesting, ASmallerPolygonIsAdoptedOrDescendsAndGivesTheSameTree) {
  const int a = Square(4, 4, 6, 6);    // area 4
  const int b = Square(0, 0, 10, 10);  // area 100
  for (bool smallFirst : {true, false}) {
    for (int n : {0, a, b}) {
      layer.GetPolygon(n, 1)->ChildCount = 0;
      layer.GetPolygon(n, 1)->PAR = -1;
    }
    rootCapacity = 0;
    Insert(smallFirst ? a : b);
    Insert(smallFirst ? b : a);
    EXPECT_EQ(fx.ChildrenOf(0), List{b});
    EXPECT_EQ(fx.ChildrenOf(b), List{a});
    EXPECT_EQ(layer.GetPolygon(a, 1)->PAR, b);
    EXPECT_EQ(layer.GetPolygon(b, 1)->PAR, 0);
  }
  EXPECT_GE(rootCapacity, 256);
}

TEST_F(Nesting, EqualAreasAndNeighboursStaySideBySide) {
  const int a = Square(0, 0, 10, 10);
  const int b = Square(10, 0, 20, 10);   // shares the side x = 10
  const int c = Square(0, 0, 10, 10);    // same square, same area
  for (int n : {a, b, c}) Insert(n);
  EXPECT_EQ(fx.ChildrenOf(0), (List{a, b, c}));
}

TEST_F(Nesting, ElevenIslandsAdoptedAtOnceKeepTheOrderOfTheOthers) {
  std::vector<int> small;
  const int outsider1 = Square(100, 100, 101, 101);
  for (int i = 0; i < 11; ++i) small.push_back(Square(1 + 2 * i, 1, 2 + 2 * i, 2));
  const int outsider2 = Square(200, 100, 201, 101);
  const int big = Square(0, 0, 30, 30);
  for (int n = 1; n < big; ++n) Insert(n);
  Insert(big);
  EXPECT_EQ(fx.ChildrenOf(0), (List{outsider1, outsider2, big}));
  // Adopted from the parent's last entry to its first.
  const List expected(small.rbegin(), small.rend());
  EXPECT_EQ(fx.ChildrenOf(big), expected);
  // Only marked polygons count.
  const int huge = Square(-10, -10, 300, 300);
  std::vector<uint8_t> mask(static_cast<size_t>(huge) + 1, 0);
  mask[outsider1] = 1;
  layer.NestPolygon(huge, 0, points.data(), rootCapacity, mask.data());
  EXPECT_EQ(fx.ChildrenOf(huge), List{outsider1});
  EXPECT_EQ(fx.ChildrenOf(0), (List{outsider2, big, huge}));
}

}  // namespace
