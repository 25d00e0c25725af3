// Vertex lists of arcs and polygons: arc vertices and chains, outlines with
// holes and part ends, the marked outline, the rings of touching holes and
// the ring collector.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "geometry/qy_plane_geom.h"
#include "layer_topology_fixture.h"
#include "layers/orv_layer.h"

namespace {

using Points = std::vector<_FPOINT>;

// Pairs can be compared with == and are printed by gtest when a check fails.
std::vector<std::pair<double, double>> XY(const Points& points) {
  std::vector<std::pair<double, double>> xy;
  for (const _FPOINT& p : points) xy.emplace_back(p.x, p.y);
  return xy;
}
std::vector<std::pair<double, double>> XY(const QyArray<_FPOINT, const _FPOINT&>& points) {
  return XY(Points(points.GetData(), points.GetData() + points.GetSize()));
}

TEST(OrvLayerArcVertices, DirectionJointsAndInvalidArcs) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int abc = fx.Polyline({{0, 0}, {1, 0}, {2, 0}});
  Points points;
  ASSERT_EQ(1, layer.GetArcVertices(-abc, points));
  EXPECT_EQ((std::vector<std::pair<double, double>>{{2, 0}, {1, 0}, {0, 0}}), XY(points));
  layer.GetArc(abc, 1)->Valid = 0;
  EXPECT_EQ(0, layer.GetArcVertices(abc, points));
  EXPECT_EQ(0, layer.GetArcVertices(99, points));
  // The two failed calls left the list alone; these are still the three vertices of the first
  // call.
  EXPECT_EQ(3u, points.size());

  // A-B and C-B chained as [1, -2]: A, B, C.
  const int ab = fx.Polyline({{0, 0}, {5, 5}});
  const int cb = fx.Polyline({{9, 0}, {5, 5}});
  // The same chain goes through both overloads. The joint (5,5), which ends the first arc and
  // starts the second, must appear once in each result.
  for (bool array : {false, true}) {
    Points chain;
    if (array) {
      QyArray<int> arcs;
      arcs.Add(ab);
      arcs.Add(-cb);
      QyArray<_FPOINT, const _FPOINT&> list;
      ASSERT_EQ(1, layer.CollectArcVertices(arcs, list));
      chain.assign(list.GetData(), list.GetData() + list.GetSize());
    } else {
      ASSERT_EQ(1, layer.CollectArcVertices(std::vector<int32_t>{ab, -cb}, chain));
    }
    EXPECT_EQ((std::vector<std::pair<double, double>>{{0, 0}, {5, 5}, {9, 0}}), XY(chain)) << array;
  }
  Points broken;
  // The second arc was made invalid above, so the chain cannot be completed.
  EXPECT_EQ(0, layer.CollectArcVertices(std::vector<int32_t>{ab, abc}, broken));
}

// A 10 x 10 square with two touching holes sharing the arc x = 5 from y 2
// to 5, and a third hole of one closed arc.
struct HoledSquare {
  // The layer has to be declared before the fixture, which is constructed with a reference to it;
  // members are initialised in the order of declaration.
  OrvLayer layer;
  LayerTopologyFixture fx{layer};
  int outer, left, right, single;
  HoledSquare() {
    const int n1 = fx.Node(5, 2), n2 = fx.Node(5, 5);
    const int shared = fx.Arc(n1, n2);
    const int west = fx.Arc(n1, n2, {{2, 2}, {2, 5}});
    const int east = fx.Arc(n2, n1, {{8, 5}, {8, 2}});
    outer = fx.Square(0, 0, 10, 10);
    // The left hole runs the shared arc backwards and the right hole runs it forwards, so both are
    // clockwise and the arc cancels out when they are merged.
    left = fx.Polygon({west, -shared});
    right = fx.Polygon({shared, east});
    single = fx.Square(1, 7, 2, 8);
    fx.Children(outer, {left, right, single});
  }
};

TEST(OrvLayerHoleRings, TouchingHolesMergeAndTheSharedArcDropsOut) {
  HoledSquare s;
  QyArray<_FPOINT, const _FPOINT&> rings[5];
  ASSERT_EQ(2, s.layer.CollectHoleRings(s.outer, rings, 5));
  EXPECT_EQ(5, rings[0].GetSize());  // the single-arc hole comes first
  EXPECT_EQ((std::vector<std::pair<double, double>>{{5, 2}, {2, 2}, {2, 5}, {5, 5}, {8, 5}, {8, 2}, {5, 2}}),
            XY(rings[1]));
  // The merged hole spans x 2 to 8 and y 2 to 5, so 6 * 3 = 18.
  EXPECT_DOUBLE_EQ(18, QyPolygonAreaOfArray(rings[1]));
  // The last argument limits the number of rings written to the array.
  EXPECT_EQ(1, s.layer.CollectHoleRings(s.outer, rings, 1));

  std::vector<Points> list;
  // Two rings are the merged pair and the single hole; the outer ring is not among them. With 1 as
  // the last argument both come out reversed, with negative areas.
  ASSERT_EQ(2, s.layer.GetPolygonRings(s.outer, list, 0));
  EXPECT_EQ(XY(rings[1]), XY(list[1]));
  list.clear();
  ASSERT_EQ(2, s.layer.GetPolygonRings(s.outer, list, 1));
  EXPECT_LT(QyPolygonSignedArea(list[1]), 0);
  EXPECT_LT(QyPolygonSignedArea(list[0]), 0);
  EXPECT_EQ(0, s.layer.GetPolygonRings(77, list, 0));
}

TEST(OrvLayerOutline, HolesRunAgainstTheRingAndReturnToItsStart) {
  HoledSquare s;
  // This replaces the three children set up by the constructor, so the outline has a single hole.
  s.fx.Children(s.outer, {s.single});
  QyArray<_FPOINT, const _FPOINT&> points;
  QyArray<int> ends;
  ASSERT_EQ(1, s.layer.BuildPolygonOutline(s.outer, points, &ends, 1, 0));
  ASSERT_EQ(2, ends.GetSize());
  // Each entry is the index just past its part: the outer ring takes points 0 to 4 and the hole 5
  // to 9. Point 10, the return to the start, belongs to neither part.
  EXPECT_EQ(5, ends[0]);
  EXPECT_EQ(10, ends[1]);
  ASSERT_EQ(11, points.GetSize());
  // The hole (1,7) (1,8) (2,8) (2,7) (1,7) in reverse order, then back.
  EXPECT_EQ((std::vector<std::pair<double, double>>{{1, 7}, {2, 7}, {2, 8}, {1, 8}, {1, 7}, {0, 0}}),
            XY(Points(points.GetData() + 5, points.GetData() + 11)));
  points.RemoveAll();
  // Here the holes are left out and the ring is reversed, hence five points and a negative area.
  ASSERT_EQ(1, s.layer.GetPolygonOutline(s.outer, points, 0, 1));
  EXPECT_EQ(5, points.GetSize());
  EXPECT_LT(QyPolygonAreaOfArray(points), 0);

  Points marked;
  std::vector<uint8_t> marks;
  ASSERT_EQ(1, s.layer.GetPolygonOutlineMarked(s.outer, marked, 1, 0, &marks));
  ASSERT_EQ(11u, marked.size());
  // The marks sit on the points reached by a connecting line rather than along a ring: index 5,
  // where the hole begins, and index 10, back at the outer start.
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), marks);
  EXPECT_EQ((std::pair<double, double>{1, 7}), XY(marked)[5]);

  Points ring;
  ASSERT_EQ(1, s.layer.GetOuterRing(s.left, ring, 0));
  // The west arc gives four vertices, and the reversed shared arc adds only the closing point
  // (5,2).
  EXPECT_EQ(5u, ring.size());
}

TEST(OrvLayerOutline, AnUnreadableBoundaryArcDeletesThePolygon) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int square = fx.Square(0, 0, 1, 1);
  const int arc = layer.GetPolygon(square, 1)->PBA[0];
  // Arc 55 does not exist, while the other arc is a good one borrowed from the square.
  const int broken = fx.Polygon({arc, 55});
  QyArray<_FPOINT, const _FPOINT&> points;
  EXPECT_EQ(0, layer.GetPolygonOutline(broken, points, 0, 0));
  EXPECT_EQ(0, points.GetSize());
  // Reading an outline can thus change the layer: the failed call clears Valid. The record is
  // fetched with 1 because it is no longer valid.
  EXPECT_EQ(0, layer.GetPolygon(broken, 1)->Valid);
  Points ring;
  EXPECT_EQ(0, layer.GetOuterRing(broken, ring, 0));
}

TEST(OrvLayerCollectPolygonArcs, RingsFromArcMultisets) {
  // Two adjacent squares 0..1 and 1..2 over nodes a-f.
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int a = fx.Node(0, 0), b = fx.Node(1, 0), c = fx.Node(2, 0);
  const int d = fx.Node(0, 1), e = fx.Node(1, 1), f = fx.Node(2, 1);
  const int ab = fx.Arc(a, b), bc = fx.Arc(b, c), cf = fx.Arc(c, f);
  const int fe = fx.Arc(f, e), ed = fx.Arc(e, d), da = fx.Arc(d, a), be = fx.Arc(b, e);
  // The counts say how often an arc occurs in the boundaries to be joined. The arc between the
  // squares occurs twice, so it cancels out and is erased from the map, leaving the six outer
  // arcs.
  std::map<int, int> uses{{ab, 1}, {be, 2}, {ed, 1}, {da, 1}, {bc, 1}, {cf, 1}, {fe, 1}};
  std::vector<int32_t> ring;
  ASSERT_EQ(1, layer.CollectPolygonArcs(uses, ring));
  EXPECT_EQ(0u, uses.count(be));
  EXPECT_EQ(6u, ring.size());
  // Ring entries carry the direction in their sign, so the arc is looked for by absolute value.
  EXPECT_EQ(ring.end(), std::find_if(ring.begin(), ring.end(), [&](int32_t x) { return std::abs(x) == be; }));
  Points outline;
  layer.CollectArcVertices(ring, outline);
  // The outer arcs were created running anticlockwise. The area of +2 shows that the ring is
  // turned clockwise, whatever direction its arcs have.
  EXPECT_DOUBLE_EQ(2, QyPolygonSignedArea(outline));

  // An open chain fails and leaves only the odd counts.
  std::map<int, int> open{{ab, 1}, {bc, 3}, {cf, 2}};
  EXPECT_EQ(0, layer.CollectPolygonArcs(open, ring));
  EXPECT_EQ((std::map<int, int>{{ab, 1}, {bc, 1}}), open);

  // A closed arc on its own, without an orientation check.
  const int loop = fx.Arc(a, a, {{0, -1}, {-1, -1}, {-1, 0}});
  std::map<int, int> single{{loop, 1}};
  ASSERT_EQ(1, layer.CollectPolygonArcs(single, ring));
  EXPECT_EQ(std::vector<int32_t>{loop}, ring);
}

}  // namespace
