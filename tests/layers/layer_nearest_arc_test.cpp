// The nearest-arc search, the nearby searches and the object pick: the
// edge cases of their rules, the exclusion contexts, and random layers
// checked against brute force and shapely's `distance`.
#include <gtest/gtest.h>

#include "core/orv_hit_list.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <iomanip>
#include <random>
#include <sstream>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "layer_random_scene.h"
#include "layer_test_project.h"
#include "layers/layer_view_service.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_cover_quad.h"

namespace {

OrvDispMode g_mode;
// The project the layers belong to in a test (found through its finder).
OrvBase* g_project = nullptr;
int g_aperture = 0;
OrvDispMode* ModeOf(OrvBase* project) { return project != nullptr && project == g_project ? &g_mode : nullptr; }
int IsCurrent(OrvBase*, const OrvLayer*) { return 1; }
int Aperture(OrvBase*) { return g_aperture; }

// Half-widths giving R = 5.
const double kHalf = 5 / std::sqrt(2.0);

TEST(OrvLayerNearestArc, AVertexWithinTwiceTheSegmentDistanceWinsUnlessTheNearerWins) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{-3, 0.6}, {3, 0.6}});
  AddLine(layer, {{1, 0}, {4, 4}});
  std::vector<_ITEMIDEx> hits;
  const _FPOINT radius(kHalf, kHalf, 0);
  EXPECT_EQ(1, layer.FindNearestArcPoints({0, 0}, 0x3, radius, hits, 1, nullptr, nullptr, 0));
  ASSERT_EQ(1u, hits.size());
  EXPECT_EQ(2, hits[0].number);
  EXPECT_EQ(0, hits[0].index);
  EXPECT_DOUBLE_EQ(1.0, hits[0].distance);
  EXPECT_EQ(2, layer.FindNearestArcPoints({0, 0}, 0x8003, radius, hits, 1, nullptr, nullptr, 0));
  ASSERT_EQ(1u, hits.size());
  EXPECT_EQ(1, hits[0].number);
  EXPECT_EQ(1, hits[0].type);
  EXPECT_DOUBLE_EQ(0.6, hits[0].distance);
  EXPECT_DOUBLE_EQ(0.6, hits[0].point.y);
}

TEST(OrvLayerNearestArc, TwoArcsAtOneNodeGiveOneVertexHit) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{0, 0}, {1, 1}});
  AddLine(layer, {{1, 1}, {2, 0}});
  layer.RebuildNodes(0, nullptr);
  std::vector<_ITEMIDEx> hits;
  EXPECT_EQ(1, layer.FindNearestArcPoints({1.1, 1.1}, 0x1, {1, 1, 0}, hits, 1, nullptr, nullptr, 0));
  EXPECT_EQ(1u, hits.size());
}

TEST(OrvLayerNearestArc, AZeroRadiusSearchesThePositionItself) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{0, 0}, {2, 2}, {4, 0}});
  std::vector<_ITEMIDEx> hits;
  EXPECT_EQ(1, layer.FindNearestArcPoints({2, 2}, 0x1, {0, 0, 0}, hits, 1, nullptr, nullptr, 0));
  EXPECT_EQ(1, hits[0].index);
  EXPECT_EQ(0, layer.FindNearestArcPoints({2, 2.1}, 0x1, {0, 0, 0}, hits, 1, nullptr, nullptr, 0));
  EXPECT_TRUE(hits.empty());
}

TEST(OrvLayerNearestArc, TiesWithinTheSmallestToleranceStay) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-15);  // below 1e-12: 1e-12 is the tie tolerance
  AddLine(layer, {{1, 0}, {1, 5}});
  AddLine(layer, {{-1 - 5e-13, 0}, {-1, -5}});
  AddLine(layer, {{0, 1 + 5e-12}, {5, 5}});
  std::vector<_ITEMIDEx> hits;
  EXPECT_EQ(1, layer.FindNearestArcPoints({0, 0}, 0x1, {2, 2, 0}, hits, 0, nullptr, nullptr, 0));
  ASSERT_EQ(2u, hits.size());
  EXPECT_EQ(1, hits[0].number);
  EXPECT_EQ(2, hits[1].number);
  // A tie tolerance in z widens the ties.
  EXPECT_EQ(1, layer.FindNearestArcPoints({0, 0}, 0x1, {2, 2, 1e-10}, hits, 0, nullptr, nullptr, 0));
  EXPECT_EQ(3u, hits.size());
}

TEST(OrvLayerNearestArc, ExclusionsKeepTheMovingEndOffItsOwnArc) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  const int own = AddLine(layer, {{0, 0}, {5, 0}, {10, 0}});
  AddLine(layer, {{0, 0.5}, {10, 0.5}});
  layer.RebuildNodes(0, nullptr);
  const OrvSnapExclusion whole{-1, own, 0, layer.GetArc(own, 0)->N1};
  std::vector<_ITEMIDEx> hits;
  EXPECT_EQ(1, layer.FindNearestArcPoints({0, 0}, 0x3, {1, 1, 0}, hits, 1, &whole, nullptr, 0));
  ASSERT_FALSE(hits.empty());
  for (const _ITEMIDEx& hit : hits) EXPECT_NE(own, hit.number);
  // Without exclusion the moving end finds itself.
  EXPECT_EQ(1, layer.FindNearestArcPoints({0, 0}, 0x3, {1, 1, 0}, hits, 1, nullptr, nullptr, 0));
  EXPECT_EQ(own, hits[0].number);
  // The vertex exclusion of vertex 0 leaves out the vertex, its segment and
  // the node at it.
  const OrvVertexExclusion vertex = layer.MakeVertexExclusion(own, 0);
  EXPECT_EQ(layer.GetArc(own, 0)->N1, vertex.Node);
  EXPECT_EQ(1, layer.IsVertexExcluded(vertex, own, 0, 1));
  EXPECT_EQ(1, layer.IsVertexExcluded(vertex, own, 1, 2));
  EXPECT_EQ(0, layer.IsVertexExcluded(vertex, own, 2, 1));
  EXPECT_EQ(0, layer.IsVertexExcluded(vertex, 2, 0, 1));
  int arc = 0, index = -1;
  double d = 0;
  EXPECT_EQ(1, layer.FindNearestArcPoint({0, 0}, 0x3, {1, 1, 0}, &arc, &index, 1, nullptr, &d, nullptr, &vertex, 0));
  EXPECT_EQ(2, arc);
  EXPECT_DOUBLE_EQ(0.5, d);
}

TEST(OrvLayerNearestArc, NearNodeRulesOfTheSnapExclusion) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  // Arc 1 ends at node E = (10, 0); arc 2 starts there and runs on.
  AddLine(layer, {{0, 0}, {10, 0}});
  AddLine(layer, {{10, 0}, {11, 1}, {12, 0}, {13, 1}, {20, 0}});
  layer.RebuildNodes(0, nullptr);
  const int e = layer.GetArc(1, 0)->N2;
  const OrvSnapExclusion near{1, 1, 1, e};
  struct Case {
    int arc, index, type, excluded;
  } cases[] = {
      {2, 0, 1, 1},  // c is E
      {2, 1, 1, 1},  // a vertex within two of E's end
      {2, 2, 1, 1},
      {2, 3, 1, 0},
      {2, 1, 2, 0},  // a segment away from the far end
      {1, 0, 1, 1},  // the start of a two-vertex arc whose N2 is E
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.excluded, layer.IsSnapExcluded(near, c.arc, c.index, c.type)) << c.arc << ":" << c.index;
  EXPECT_EQ(0, layer.IsSnapExcluded(OrvSnapExclusion{0, 1, 1, e}, 2, 0, 1));
}

TEST(OrvLayerNearby, ZeroRadiusTiesAndCorners) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  for (const _FPOINT& p : {_FPOINT(0, 0), _FPOINT(1, 0), _FPOINT(0, 1), _FPOINT(0.95, 0.95), _FPOINT(-1, 0)})
    layer.AddPoint(1, &p, 0);
  std::vector<int> numbers;
  std::vector<double> distances;
  std::vector<_FPOINT> positions;
  EXPECT_EQ(1, layer.PointsNear({0, 0}, {0, 0}, numbers, distances, positions));
  EXPECT_EQ(1, numbers[0]);
  // Around (0.5, 0.5): point 4 nearest, then 1, 2 and 3 at equal distances
  // by number; point 5 lies outside the rectangle.
  EXPECT_EQ(4, layer.PointsNear({0.5, 0.5}, {1, 1}, numbers, distances, positions));
  EXPECT_EQ((std::vector<int>{4, 1, 2, 3}), numbers);
  EXPECT_EQ(2, layer.PointsNear({0.5, 0}, {1, 1}, numbers, distances, positions));
  EXPECT_EQ((std::vector<int>{1, 2}), numbers);
  // Point 4 lies in the corner of the rectangle around (0, 0), outside the
  // ellipse; points 2, 3 and 5 lie on it.
  EXPECT_EQ(4, layer.PointsNear({0, 0}, {1, 1}, numbers, distances, positions));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 5}), numbers);
  std::vector<int> nearest{99};
  EXPECT_EQ(2, layer.NearestPoints({0.5, 0}, {1, 1}, nearest));
  EXPECT_EQ((std::vector<int>{1, 2}), nearest);
  EXPECT_EQ(1, layer.NearestPoint({0.5, 0}, {1, 1}));
  // Nothing found answers 0, and the caller's list stays.
  nearest = {7, 8};
  EXPECT_EQ(0, layer.NearestPoints({50, 50}, {1, 1}, nearest));
  EXPECT_EQ(2u, nearest.size());
  EXPECT_EQ(0, layer.NearestPoint({50, 50}, {1, 1}));
}

TEST(OrvLayerNearby, AnArcNearWithTwoSegmentsIsListedOnce) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{-1, 0.5}, {0, 0.2}, {1, 0.5}});
  AddLine(layer, {{-1, -0.9}, {1, -0.9}});
  std::vector<int> numbers;
  std::vector<double> distances;
  std::vector<_FPOINT> positions;
  EXPECT_EQ(2, layer.ArcsNear({0, 0}, {1, 1}, numbers, distances, positions));
  EXPECT_EQ((std::vector<int>{1, 2}), numbers);
  EXPECT_DOUBLE_EQ(0.2, distances[0]);
  EXPECT_DOUBLE_EQ(0.9, distances[1]);
  EXPECT_EQ(0, layer.ArcsNear({0, 0}, {0, 0}, numbers, distances, positions));
}

TEST(OrvLayerPick, NearestWithinATenthOfAPercent) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  const _FPOINT nodes[] = {{1.0, 0}, {0, 1.0005}, {-1.01, 0}};
  for (const _FPOINT& p : nodes) layer.AddNode(1, 0, &p, 0);
  OrvHitList list;
  list.SetTolerance(2, 2);
  EXPECT_EQ(2, layer.PickObjects({0, 0}, kOrvKindNode, list, 0));
  EXPECT_EQ(1, list.Entries()[0].number);
  EXPECT_EQ(2, list.Entries()[1].number);
  // A nearer hit by more than 0.1 % clears the list.
  OrvHitList direct;
  direct.SetTolerance(2, 2);
  EXPECT_EQ(1, direct.AddNearest({2, 0, 1}, 1.0, {}, 0));
  EXPECT_EQ(1, direct.AddNearest({2, 0, 2}, 0.5, {}, 0));
  EXPECT_EQ(1, direct.GetCount());
  EXPECT_EQ(0, direct.AddNearest({2, 0, 3}, 0.6, {}, 0));
}

// An arc whose two segments meet nearest the point gives that vertex from
// both: the second, the same object at the same point and distance, is not
// listed again. Two arcs through the vertex are two hits.
TEST(OrvLayerPick, TheSameHitFromTwoSegmentsIsListedOnce) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{-2, 0}, {0, 0}, {0, -2}});
  OrvHitList corner;
  corner.SetTolerance(2, 2);
  EXPECT_EQ(1, layer.PickObjects({1, 1}, kOrvKindArc, corner, 0));
  EXPECT_DOUBLE_EQ(std::sqrt(2.0), corner.Entries()[0].distance);
  EXPECT_EQ(0.0, corner.Entries()[0].point.x);
  EXPECT_EQ(0.0, corner.Entries()[0].point.y);
  AddLine(layer, {{0, 0}, {-2, -2}});
  OrvHitList two;
  two.SetTolerance(2, 2);
  EXPECT_EQ(2, layer.PickObjects({1, 1}, kOrvKindArc, two, 0));
}

TEST(OrvLayerPick, IslandsHiddenObjectsAndTheEllipticalAperture) {
  OrvLayerViewServiceScope scope({&ModeOf, &IsCurrent, &Aperture, nullptr, nullptr});
  TestUndoProject project;
  OrvLayer layer;
  BuildTwoSquares(layer);
  OrvHitList inIsland;
  inIsland.SetTolerance(0.1, 0.1);
  EXPECT_EQ(1, layer.PickObjects({3, 3}, kOrvKindPolygon, inIsland, 0));
  EXPECT_EQ(3, inIsland.Entries()[0].number);
  OrvHitList outside;
  outside.SetTolerance(0.1, 0.1);
  EXPECT_EQ(1, layer.PickObjects({6, 6}, kOrvKindPolygon, outside, 0));
  EXPECT_EQ(1, outside.Entries()[0].number);
  // A node in the corner of the aperture is picked by the rectangle only.
  const _FPOINT corner(30.9, 30.9);
  const int node = layer.AddNode(1, 0, &corner, 0);
  layer.SetOwnerProject(&project);
  g_project = &project;
  for (int s = 0; s < kDmKindFlagsSize; ++s) g_mode.GetSwitches().Set(kDmForeground + s, 1);
  for (int kind : {kOrvKindNode, kOrvKindArc, kOrvKindPoint}) {
    LayerDisp disp;
    disp.LDShape[0] = 1;
    layer.SetDispFields(kind, 0, disp);
  }
  g_aperture = 0;
  OrvHitList box;
  box.SetTolerance(1, 1);
  EXPECT_EQ(1, layer.PickObjects({30, 30}, kOrvKindNode, box, 0));
  g_aperture = 1;
  OrvHitList ellipse;
  ellipse.SetTolerance(1, 1);
  EXPECT_EQ(0, layer.PickObjects({30, 30}, kOrvKindNode, ellipse, 0));
  g_aperture = 0;
  // Hidden (Flag bit 1) while a display mode is current.
  layer.SetRecordFlags(kOrvKindNode, node, 0, 2);
  OrvHitList hidden;
  hidden.SetTolerance(1, 1);
  EXPECT_EQ(0, layer.PickObjects({30, 30}, kOrvKindNode, hidden, 0));
  layer.SetOwnerProject(nullptr);
  OrvHitList shown;
  shown.SetTolerance(1, 1);
  EXPECT_EQ(1, layer.PickObjects({30, 30}, kOrvKindNode, shown, 0));
}

// Random arcs (with a cover, as the map keeps one): the nearest segment point
// of the search, the best pick and the nearest vertex against brute force,
// and the nearest distance against shapely.
TEST(OrvLayerNearestArc, RandomLayersAgreeWithBruteForceAndShapely) {
  TestScratch scratch;
  OrvLayer layer;
  layers_test::BuildRandomScene(layer, 99, 0, 3000, 0);
  OrvLayerCoverQuad* cover = layer.BuildCover(kOrvKindArc, 0);
  ASSERT_TRUE(cover);
  layers_test::WriteScene(layer, scratch.Path("scene.txt"));
  std::mt19937 random(5);
  std::uniform_real_distribution<double> coord(-20, 1020);
  const double r = 25;
  std::map<int, double> ours;
  FILE* cursors = std::fopen(scratch.Path("cursors.txt").c_str(), "w");
  int found = 0;
  for (int c = 0; c < 400; ++c) {
    const _FPOINT at(coord(random), coord(random));
    std::fprintf(cursors, "%.17g %.17g\n", at.x, at.y);
    // Brute force over every segment and vertex.
    double bestSegment = 1e300, bestVertex = 1e300;
    for (int a = 1; a <= layer.GetCount(kOrvKindArc, 1); ++a) {
      const OrvArcRecord* arc = layer.GetArc(a, 0);
      for (int i = 0; i < arc->PointCount; ++i) {
        const double* v = arc->AP + 3 * i;
        bestVertex = std::min(bestVertex, std::hypot(v[0] - at.x, v[1] - at.y));
        if (i + 1 == arc->PointCount) continue;
        const double ux = v[3] - v[0], uy = v[4] - v[1];
        double t = ((at.x - v[0]) * ux + (at.y - v[1]) * uy) / (ux * ux + uy * uy);
        t = std::clamp(t, 0.0, 1.0);
        bestSegment = std::min(bestSegment, std::hypot(v[0] + t * ux - at.x, v[1] + t * uy - at.y));
      }
    }
    std::vector<_ITEMIDEx> hits;
    const int result = layer.FindNearestArcPoints(at, 0x2, {r, r, 0}, hits, 1, nullptr, nullptr, 0);
    if (bestSegment <= r) {
      ASSERT_EQ(2, result) << c;
      EXPECT_NEAR(bestSegment, hits[0].distance, 1e-9);
      ++found;
      ours[c] = hits[0].distance;
    } else {
      EXPECT_EQ(0, result);
    }
    const int vertexResult = layer.FindNearestArcPoints(at, 0x1, {r, r, 0}, hits, 1, nullptr, nullptr, 0);
    if (bestVertex <= r) {
      ASSERT_EQ(1, vertexResult);
      EXPECT_NEAR(bestVertex, hits[0].distance, 1e-9);
    } else {
      EXPECT_EQ(0, vertexResult);
    }
    OrvHitList pick;
    pick.SetTolerance(r, r);
    layer.PickObjects(at, kOrvKindArc, pick, 0);
    pick.Sort();
    if (bestSegment <= r) {
      ASSERT_GT(pick.GetCount(), 0);
      EXPECT_NEAR(bestSegment, pick.Entries()[0].distance, 1e-9);
    } else if (bestSegment > r * std::sqrt(2.0)) {
      EXPECT_EQ(0, pick.GetCount());
    }
  }
  std::fclose(cursors);
  EXPECT_GT(found, 100);
  const std::string script = std::string(layers_test::kSceneReader) + R"PY(
points, arcs, polygons, rings = read_scene(sys.argv[1])
lines = list(arcs.values())
for c, line in enumerate(open(sys.argv[2])):
    x, y = [float(t) for t in line.split()]
    p = Point(x, y)
    d = min(p.distance(g) for g in lines)
    if d <= float(sys.argv[3]):
        print(c, '%.17g' % d)
)PY";
  {
    std::ofstream file(scratch.Path("check.py"));
    file << script;
  }
  const std::string got = RunCommand("/usr/bin/python3 '" + scratch.Path("check.py") + "' '" +
                                     scratch.Path("scene.txt") + "' '" + scratch.Path("cursors.txt") + "' 25 2>&1");
  std::istringstream lines(got);
  std::map<int, double> theirs;
  int c = 0;
  double d = 0;
  while (lines >> c >> d) theirs[c] = d;
  ASSERT_EQ(ours.size(), theirs.size()) << got.substr(0, 400);
  for (const auto& [cursor, distance] : ours) EXPECT_NEAR(theirs[cursor], distance, 1e-9) << cursor;
}

}  // namespace
