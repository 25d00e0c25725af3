// Shape repairs of traced networks: short-arc clusters collapsed into one
// node, T-junctions straightened, Y-junctions left alone, three arms pulled
// together, corners squared, and the line meeting helper.
#include <gtest/gtest.h>

#include <vector>

#include "layer_test_network.h"
#include "layers/orv_layer.h"
#include "layers/trace_cleanup_geometry.h"

namespace {

void Network(OrvLayer& layer, const std::vector<std::vector<_FPOINT>>& lines) {
  SetPlaneTolerance(layer, 1e-9);
  for (const auto& line : lines) layer.AddArc(line.data(), static_cast<int>(line.size()), 0, 0);
  layer.RebuildNodes(0, nullptr);
}

int NodeAt(OrvLayer& layer, double x, double y) {
  for (int n = 1; n <= layer.GetCount(kOrvKindNode, 1); ++n) {
    const OrvNodeRecord* node = layer.GetNode(n, 1);
    if (node->Valid == 1 && node->P[0] == x && node->P[1] == y) return n;
  }
  return 0;
}

std::vector<std::pair<double, double>> Vertices(OrvLayer& layer, int a) {
  const OrvArcRecord* arc = layer.GetArc(a, 1);
  std::vector<std::pair<double, double>> out;
  for (int i = 0; i < arc->PointCount; ++i) out.emplace_back(arc->AP[3 * i], arc->AP[3 * i + 1]);
  return out;
}

using Path = std::vector<std::pair<double, double>>;

}  // namespace

TEST(TraceCleanup, ShortArcClusterBecomesOneNodeAtItsCentre) {
  // A cross of four arcs of length 1 round (2, 3), with long arcs going on
  // from the cross's four outer ends.
  const std::vector<std::vector<_FPOINT>> lines = {
      {{2, 3}, {3, 3}},  {{2, 3}, {1, 3}},  {{2, 3}, {2, 4}},  {{2, 3}, {2, 2}},
      {{3, 3}, {13, 3}}, {{1, 3}, {-9, 3}}, {{2, 4}, {2, 14}}, {{2, 2}, {2, -8}},
  };
  {
    OrvLayer layer;
    Network(layer, lines);
    EXPECT_EQ(layer.CollapseShortArcClusters(1.5), 0);  // below 2 nothing goes
  }
  OrvLayer layer;
  Network(layer, lines);
  const int nodesBefore = layer.GetCount(kOrvKindNode, 1);
  EXPECT_EQ(layer.CollapseShortArcClusters(3), 1);
  for (int a = 1; a <= 4; ++a) EXPECT_NE(layer.GetArc(a, 1)->Valid, 1) << a;
  EXPECT_EQ(layer.GetCount(kOrvKindNode, 1), nodesBefore + 1);
  const int centre = layer.GetCount(kOrvKindNode, 1);
  EXPECT_EQ(NodeAt(layer, 2, 3), centre);
  const OrvNodeRecord* node = layer.GetNode(centre, 1);
  EXPECT_EQ(node->ArcCount, 4);
  for (int a = 5; a <= 8; ++a) {
    const OrvArcRecord* arc = layer.GetArc(a, 1);
    EXPECT_EQ(arc->N1, centre) << a;
    EXPECT_EQ(Vertices(layer, a).front(), std::make_pair(2.0, 3.0)) << a;
  }
  for (int n = 1; n < centre; ++n) {
    const OrvNodeRecord* gone = layer.GetNode(n, 1);
    const bool outer = (gone->P[0] == 13 || gone->P[0] == -9 || gone->P[1] == 14 || gone->P[1] == -8);
    EXPECT_EQ(gone->Valid == 1, outer) << n;
  }
}

TEST(TraceCleanup, LongChainsOfTinyArcsCollapseWithinTheDepthLimit) {
  // 300 arcs of length 0.5 in a row: one cluster takes 101 arcs, as deep as
  // the nesting may go; the next arc, moved onto the cluster's centre, is
  // long enough to stay, and the next cluster starts after it.
  std::vector<std::vector<_FPOINT>> lines;
  for (int i = 0; i < 300; ++i) lines.push_back({{i * 0.5, 0}, {(i + 1) * 0.5, 0}});
  lines.push_back({{150, 0}, {200, 0}});
  OrvLayer layer;
  Network(layer, lines);
  EXPECT_EQ(layer.CollapseShortArcClusters(3), 1);
  std::vector<int> live;
  for (int a = 1; a <= 301; ++a)
    if (layer.GetArc(a, 1)->Valid == 1) live.push_back(a);
  EXPECT_EQ(live, (std::vector<int>{102, 204, 301}));
  for (int a : live) {
    const OrvArcRecord* arc = layer.GetArc(a, 1);
    const OrvNodeRecord* start = layer.GetNode(arc->N1, 1);
    EXPECT_EQ(start->Valid, 1) << a;
    EXPECT_EQ(start->P[0], arc->AP[0]) << a;
    EXPECT_EQ(arc->N1, NodeAt(layer, arc->AP[0], 0)) << a;
  }
  // The second run starts its nesting afresh: the two arcs left are long.
  EXPECT_EQ(layer.CollapseShortArcClusters(3), 0);
}

TEST(TraceCleanup, TJunctionStraightenedAndYJunctionLeft) {
  OrvLayer layer;
  Network(layer, {{{0, 0.4}, {-5, 0}, {-10, 0}}, {{0, 0.4}, {5, 0}, {10, 0}}, {{0, 0.4}, {0, 5.4}, {0, 10}}});
  const int node = NodeAt(layer, 0, 0.4);
  ASSERT_NE(node, 0);
  EXPECT_EQ(layer.StraightenTJunction(node, 1), 1);
  EXPECT_EQ(layer.GetNode(node, 1)->P[0], 0);
  EXPECT_NEAR(layer.GetNode(node, 1)->P[1], 0, 1e-15);
  for (int a = 1; a <= 3; ++a) {
    EXPECT_EQ(Vertices(layer, a).front().first, 0) << a;
    EXPECT_NEAR(Vertices(layer, a).front().second, 0, 1e-15) << a;
    EXPECT_EQ(Vertices(layer, a).size(), 3u) << a;
  }

  OrvLayer y;
  Network(y, {{{0, 0}, {0, 5}, {0, 10}}, {{0, 0}, {4.33, -2.5}, {8.66, -5}}, {{0, 0}, {-4.33, -2.5}, {-8.66, -5}}});
  const int centre = NodeAt(y, 0, 0);
  EXPECT_EQ(y.StraightenTJunction(centre, 1), 0);
  EXPECT_EQ(y.TidyJunctions(1, 0), 0);
  EXPECT_EQ(NodeAt(y, 0, 0), centre);
}

TEST(TraceCleanup, CentreJunctionPullsTheArmsTogether) {
  // Three arms whose second vertices lie close to the node: the node moves
  // to their mean and those vertices go.
  OrvLayer layer;
  Network(layer, {{{0, 0}, {0.4, 0}, {10, 0}}, {{0, 0}, {0, 0.4}, {0, 10}}, {{0, 0}, {-0.4, -0.4}, {-10, -10}}});
  const int node = NodeAt(layer, 0, 0);
  EXPECT_EQ(layer.CentreJunction(node, 1), 1);
  const OrvNodeRecord* moved = layer.GetNode(node, 1);
  EXPECT_NEAR(moved->P[0], 0, 1e-15);
  EXPECT_NEAR(moved->P[1], 0, 1e-15);
  for (int a = 1; a <= 3; ++a) EXPECT_EQ(Vertices(layer, a).size(), 2u) << a;

  OrvLayer pulled;
  Network(pulled, {{{0, 0}, {0.9, 0}, {10, 0}}, {{0, 0}, {0, 0.3}, {0, 10}}, {{0, 0}, {-3, -3}, {-10, -10}}});
  EXPECT_EQ(pulled.CentreJunction(NodeAt(pulled, 0, 0), 1), 1);
  EXPECT_NE(NodeAt(pulled, 0.45, 0.15), 0);
  EXPECT_EQ(Vertices(pulled, 1), (Path{{0.45, 0.15}, {10, 0}}));
  EXPECT_EQ(Vertices(pulled, 2), (Path{{0.45, 0.15}, {0, 10}}));
  EXPECT_EQ(Vertices(pulled, 3), (Path{{0.45, 0.15}, {-3, -3}, {-10, -10}}));
}

TEST(TraceCleanup, SquareCornersReplacesTheShortCut) {
  OrvLayer layer;
  Network(layer, {{{0, 0}, {10, 0}, {10.5, 0.5}, {10.5, 10}}, {{0, 20}, {5, 20}, {5.5, 25}, {9, 60}}});
  layer.SquareCorners(1);
  EXPECT_EQ(Vertices(layer, 1), (Path{{0, 0}, {10.5, 0}, {10.5, 10}}));
  // A cut that is not short enough stays.
  EXPECT_EQ(Vertices(layer, 2).size(), 4u);
}

TEST(TraceCleanup, LineIntersectionOrMidpoint) {
  struct Case {
    _FPOINT a, b, c, d, expected;
  } cases[] = {
      {{0, 0}, {10, 0}, {10.5, 0.5}, {10.5, 10}, {10.5, 0}},  // the corner
      {{0, 0}, {10, 0}, {0, 1}, {10, 1}, {10, 0.5}},          // parallel: midpoint of b and d
      {{0, 0}, {1, 0}, {100, -1}, {100, 1}, {50.5, 0.5}},     // too far along a-b
      {{0, 0}, {1, 1}, {0, 1}, {1, 0}, {0.5, 0.5}},
  };
  for (const Case& c : cases) {
    const _FPOINT f = LineIntersectionOrMidpoint(c.a, c.b, c.c, c.d);
    EXPECT_DOUBLE_EQ(f.x, c.expected.x);
    EXPECT_DOUBLE_EQ(f.y, c.expected.y);
  }
}
