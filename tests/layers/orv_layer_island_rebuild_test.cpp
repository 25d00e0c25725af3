// The island rebuild over existing polygons, and polygon outlines.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "foundation/qy_progress.h"
#include "layer_topology_fixture.h"
#include "layers/orv_layer.h"

namespace {

using List = std::vector<int32_t>;

// A nonzero return asks the running work to stop. This one returns 1 from its first call, so a
// rebuild given it is cancelled at its first progress report.
class StopAtOnce : public QyProgress {
 public:
  int SetProgress(int64_t, int64_t) override { return 1; }
};

// The rebuild may meet the outer ring before or after the inner one, so the same two squares are
// made in both number orders and the tree has to come out the same.
TEST(OrvLayerIslandRebuild, BigAroundSmallGivesOneTreeInEitherNumberOrder) {
  for (bool bigFirst : {true, false}) {
    OrvLayer layer;
    LayerTopologyFixture fx(layer);
    const int first = bigFirst ? fx.Square(0, 0, 10, 10) : fx.Square(4, 4, 6, 6);
    const int second = bigFirst ? fx.Square(4, 4, 6, 6) : fx.Square(0, 0, 10, 10);
    const int big = bigFirst ? first : second, small = bigFirst ? second : first;
    // Both squares start out as top-level children. The rebuild therefore has to take the small
    // one out of the list of polygon 0 as well as put it under the big one.
    fx.Children(0, {first, second});
    layer.GetPolygon(big, 1)->CP[2] = 1;  // label point state, kept
    layer.RebuildIslands(nullptr);
    EXPECT_EQ(fx.ChildrenOf(0), List{big});
    EXPECT_EQ(fx.ChildrenOf(big), List{small});
    EXPECT_EQ(layer.GetPolygon(small, 1)->PAR, big);
    EXPECT_EQ(layer.GetPolygon(big, 1)->PAR, 0);
    EXPECT_EQ(layer.GetPolygon(big, 1)->CP[2], 1);
    EXPECT_EQ(layer.GetPolygon(small, 1)->CP[2], 0);
    // The point (5, 5) lies in both squares. The lookup has to go down the rebuilt tree to the
    // innermost polygon rather than stop at the top-level one.
    EXPECT_EQ(layer.FindPolygonAt({5, 5}, 0, 0), small);
  }
}

// With polygon type 1 the rebuild makes a flat list in ascending order of area. The areas here are
// 9, 1, 4 and 4, so the list is one, four, also4, nine, and the two equal areas keep their number
// order.
TEST(OrvLayerIslandRebuild, FlatLayersListTopLevelPolygonsByArea) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int nine = fx.Square(0, 0, 3, 3), one = fx.Square(10, 0, 11, 1), four = fx.Square(20, 0, 22, 2);
  const int also4 = fx.Square(30, 0, 32, 2);
  const int island = fx.Square(0.5, 0.5, 1, 1);
  // In a flat layer the parent set here by hand decides that the island is not top level. Its area
  // of 0.25 would put it first in the list if PAR were ignored.
  layer.GetPolygon(island, 1)->PAR = nine;
  layer.SetPolType(1);
  layer.RebuildIslands(nullptr);
  // The lists are compared as vectors, so the order counts here and not just the membership.
  EXPECT_EQ(fx.ChildrenOf(0), (List{one, four, also4, nine}));
}

// Rings that enclose no area must lose their Valid mark and appear in no child list, while the two
// squares made after them still nest. The second half cancels a rebuild of the same layer.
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
  // The first rebuild left both lists filled, so finding them empty now shows that a cancelled run
  // clears the old lists instead of leaving them, or a half-built tree, behind.
  layer.RebuildIslands(&stop);
  EXPECT_EQ(fx.ChildrenOf(0), List{});
  EXPECT_EQ(fx.ChildrenOf(square), List{});

  OrvLayer empty;
  // A layer without polygons has no lists to compare. The two calls only have to return, once for
  // each way of building the lists.
  empty.RebuildIslands(nullptr);
  empty.SetPolType(1);
  empty.RebuildIslands(nullptr);
}

// A polygon names its arcs with a sign, and a negative number means the arc is walked from its end
// to its start. Here top runs (0,0), (5,5), (10,0) and -bottom runs (10,0), (5,-5), (0,0).
TEST(OrvLayerOutline, ArcsJoinOnceAndReverse) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int a = fx.Node(0, 0), b = fx.Node(10, 0);
  const int top = fx.Arc(a, b, {{5, 5}}), bottom = fx.Arc(a, b, {{5, -5}});
  const int lens = fx.Polygon({top, -bottom});
  QyArray<_FPOINT, const _FPOINT&> points;
  ASSERT_EQ(layer.GetPolygonOutline(lens, points, 0, 0), 1);
  // Two arcs of three points give six, less the one at the join (10, 0), which is written once.
  // The start point stays in as the fifth, so the outline is closed.
  ASSERT_EQ(points.GetSize(), 5);  // back at the start
  EXPECT_EQ(points[1].y, 5);
  EXPECT_EQ(points[2].x, 10);
  EXPECT_EQ(points[3].y, -5);
  EXPECT_EQ(points[4].x, 0);
  points.RemoveAll();
  // The last argument turns the walk round. It still starts at (0, 0) but goes through (5, -5)
  // first, which is why points[1].y changes sign.
  ASSERT_EQ(layer.GetPolygonOutline(lens, points, 0, 1), 1);
  ASSERT_EQ(points.GetSize(), 5);
  EXPECT_EQ(points[1].y, -5);
  // A polygon number that does not exist gives 0, and so does a boundary that names an arc that
  // does not exist, as with arc 77 below.
  EXPECT_EQ(layer.GetPolygonOutline(99, points, 0, 0), 0);
  const int broken = fx.Polygon({top, 77});
  EXPECT_EQ(layer.GetPolygonOutline(broken, points, 0, 0), 0);
}

}  // namespace

// Cells 0 to 399 have cell % 4 squares each, 600 in all, which is enough to try the search for
// parents among many neighbours and not just within one pair.
TEST(OrvLayerIslandRebuild, ManyNestedAndSideBySideSquaresFindTheirParents) {
  // A grid of cells, each with up to three concentric squares made in a
  // shuffled order; a square's parent is the next larger one of its cell.
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  struct Made {
    int cell, depth;
  };
  std::vector<Made> order;
  for (int cell = 0; cell < 400; ++cell)
    for (int depth = 0; depth < cell % 4; ++depth) order.push_back({cell, depth});
  // The swap partner comes from a fixed formula, so the order is mixed but the same on every run,
  // and a failure can be repeated.
  for (size_t i = 0; i < order.size(); ++i) std::swap(order[i], order[(i * 7919 + 13) % order.size()]);
  std::map<std::pair<int, int>, int> polygon;
  for (const Made& m : order) {
    // Cells stand 20 apart and are 10 wide, so squares of different cells never touch. Cell 7
    // starts at x = 140 and its three squares span 140 to 150, 142 to 148 and 144 to 146.
    const double x = (m.cell % 20) * 20.0, y = (m.cell / 20) * 20.0, inset = 2.0 * m.depth;
    polygon[{m.cell, m.depth}] = fx.Square(x + inset, y + inset, x + 10 - inset, y + 10 - inset);
  }
  layer.RebuildIslands(nullptr);
  std::map<int, std::set<int32_t>> expected;
  for (const auto& [key, id] : polygon) {
    // The outermost square has depth 0, and a search for depth -1 finds nothing, so its expected
    // parent is polygon 0.
    const auto outer = polygon.find({key.first, key.second - 1});
    expected[outer == polygon.end() ? 0 : outer->second].insert(id);
  }
  for (const auto& [parent, children] : expected) {
    const List got = fx.ChildrenOf(parent);
    // The sets leave the order of the children open. The comparison of sizes after it catches a
    // child listed twice, which a set would hide.
    EXPECT_EQ(children, std::set<int32_t>(got.begin(), got.end())) << parent;
    EXPECT_EQ(children.size(), got.size()) << parent;
  }
}

namespace {

// A closed ring as one arc and its polygon.
int RingPolygon(LayerTopologyFixture& fx, std::vector<_FPOINT> ring) {
  // The cases give their rings open, so the first point is repeated to close the arc. The ring is
  // a copy, which leaves the case as it was for its second run.
  ring.push_back(ring.front());
  return fx.Polygon({fx.Polyline(ring)});
}

}  // namespace

TEST(OrvLayerIslandRebuild, AwkwardRingsFindTheRingsAroundThem) {
  // Each case: rings and, per ring, the ring it lies in directly (-1: none),
  // as GEOS finds them (the smallest ring that covers it).
  // Concave rings whose box holds rings that are outside them, slivers,
  // islands touching their shell or each other, and nesting three deep.
  struct Case {
    const char* name;
    std::vector<std::vector<_FPOINT>> rings;
    // These are indices into rings, not polygon numbers. The numbers depend on the order of making
    // and are looked up through id.
    std::vector<int> parent;
  };
  // The notch is the strip from x = 1 to 2 above y = 1. It is inside the bounding box of the U but
  // outside the ring.
  const std::vector<_FPOINT> u{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  // The teeth stand at x = 0 to 1, 2 to 3 and so on up to 8 to 9, on a spine from y = 0 to 1, with
  // open gaps between them.
  const std::vector<_FPOINT> comb{{0, 0}, {9, 0}, {9, 5}, {8, 5}, {8, 1}, {7, 1}, {7, 5}, {6, 5}, {6, 1}, {5, 1},
                                  {5, 5}, {4, 5}, {4, 1}, {3, 1}, {3, 5}, {2, 5}, {2, 1}, {1, 1}, {1, 5}, {0, 5}};
  // The corridor is open to the outside through the strip x = 1 to 2 at the top, so a ring around
  // (5, 7) is outside the spiral although the band winds round it.
  const std::vector<_FPOINT> spiral{{0, 0}, {10, 0}, {10, 10}, {2, 10}, {2, 4}, {6, 4}, {6, 6},
                                    {4, 6}, {4, 8}, {8, 8}, {8, 2}, {1, 2}, {1, 10}, {0, 10}};
  auto box = [](double x1, double y1, double x2, double y2) {
    return std::vector<_FPOINT>{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  };
  // A test on bounding boxes alone would fail several of these. In the last case the box from 40
  // to 90 overlaps the bounding box of the L-shaped ring but lies in none of its arms, so its
  // parent is the big square.
  const std::vector<Case> cases = {
      {"a U with a ring in its notch and one in its arm",
       {u, box(1.2, 1.5, 1.8, 2.5), box(0.2, 0.5, 0.8, 2.5)},
       {-1, -1, 0}},
      {"a comb with rings between its teeth and in them",
       {comb, box(1.2, 2, 1.8, 4.5), box(3.2, 2, 3.8, 4.5), box(0.2, 2, 0.8, 4.5), box(6.2, 0.2, 6.8, 4.8)},
       {-1, -1, -1, 0, 0}},
      {"a spiral with a ring in its corridor and two in its band",
       {spiral, box(4.5, 6.5, 5.5, 7.5), box(8.5, 3, 9.5, 9), box(2.5, 8.5, 3.5, 9.5)},
       {-1, -1, 0, 0}},
      {"slanted slivers inside a square and beside it",
       {box(0, 0, 100, 100), {{10, 10}, {90, 50}, {90, 50.01}, {10, 10.01}}, {{110, 10}, {190, 50}, {190, 50.01}}},
       {-1, 0, -1}},
      {"islands touching the shell at a corner and along a side",
       {box(0, 0, 10, 10), {{0, 0}, {5, 2}, {2, 5}}, box(0, 6, 3, 8)},
       {-1, 0, 0}},
      {"islands side by side sharing a side",
       {box(0, 0, 10, 10), box(2, 2, 5, 5), box(5, 2, 8, 5), box(5, 5, 8, 8)},
       {-1, 0, 0, 0}},
      {"three deep through a concave ring",
       {box(0, 0, 100, 100), {{10, 10}, {60, 10}, {60, 30}, {30, 30}, {30, 80}, {10, 80}}, box(15, 15, 25, 70),
        box(40, 40, 90, 90)},
       {-1, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    for (bool reversed : {false, true}) {
      // Number order matters for adoption against descent: both orders.
      OrvLayer layer;
      LayerTopologyFixture fx(layer);
      std::vector<int> id(c.rings.size());
      for (size_t k = 0; k < c.rings.size(); ++k) {
        // Reversed, three rings are made in the order 2, 1, 0. The number still goes to id[r], so
        // the expectations can be looked up by ring in both orders.
        const size_t r = reversed ? c.rings.size() - 1 - k : k;
        id[r] = RingPolygon(fx, c.rings[r]);
      }
      layer.RebuildIslands(nullptr);
      std::map<int, std::set<int32_t>> expected;
      for (size_t r = 0; r < c.rings.size(); ++r) {
        const int parent = c.parent[r] < 0 ? 0 : id[static_cast<size_t>(c.parent[r])];
        expected[parent].insert(id[r]);
        EXPECT_EQ(layer.GetPolygon(id[r], 1)->PAR, parent) << c.name << " ring " << r << (reversed ? " reversed" : "");
      }
      // The loop runs one past the ring count to take in polygon 0 as well. Looking up a ring
      // without islands in expected creates an empty set, so such a ring has to have an empty
      // child list.
      for (size_t r = 0; r <= c.rings.size(); ++r) {
        const int polygon = r == 0 ? 0 : id[r - 1];
        const List got = fx.ChildrenOf(polygon);
        EXPECT_EQ(std::set<int32_t>(got.begin(), got.end()), expected[polygon]) << c.name << " polygon " << polygon;
        EXPECT_EQ(got.size(), expected[polygon].size()) << c.name << " polygon " << polygon;
      }
    }
  }
}
