// Queries by shape and in an ellipse: the edge cases of the rules, the
// visibility test under a display mode, and random layers of 100,000
// objects with holes and islands checked against brute force and shapely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "layer_random_scene.h"
#include "layer_test_project.h"
#include "layers/layer_view_service.h"
#include "layers/orv_disp_mode.h"
#include "geometry/qy_segment_relations.h"
#include "layers/orv_layer.h"

namespace {

using layers_test::QueryShape;

// A shape's point list.
struct Ring {
  Ring(std::initializer_list<_FPOINT> list) {
    for (const _FPOINT& p : list) points.Add(p);
  }
  operator const QyArray<_FPOINT, const _FPOINT&>&() const { return points; }
  QyArray<_FPOINT, const _FPOINT&> points;
};

std::vector<int> Numbers(const std::vector<_ITEMID>& items) {
  std::vector<int> numbers;
  for (const _ITEMID& item : items) numbers.push_back(static_cast<int>(item.number));
  return numbers;
}

// A display mode and a project stand-in for the visibility rules.
OrvDispMode g_mode;
// The project the layers belong to in a test (found through its finder).
OrvBase* g_project = nullptr;
bool g_current = true;
int g_aperture = 0;
OrvDispMode* ModeOf(OrvBase* project) { return project != nullptr && project == g_project ? &g_mode : nullptr; }
int IsCurrent(OrvBase*, const OrvLayer*) { return g_current ? 1 : 0; }
int Aperture(OrvBase*) { return g_aperture; }

TEST(OrvLayerQueryShape, AShapeOfTwoPointsFindsNothingAndKeepsTheList) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  const _FPOINT p(1, 1);
  layer.AddPoint(1, &p, 0);
  std::vector<_ITEMID> result(3);
  EXPECT_EQ(0, layer.QueryObjectsInRing(Ring({{0, 0}, {5, 5}}), kOrvKindPoint, result, 0, 0));
  EXPECT_EQ(3u, result.size());
}

TEST(OrvLayerQueryShape, PointsOnTheBoundaryOrInAHoleAreNotFound) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  for (const _FPOINT& p : {_FPOINT(5, 5), _FPOINT(0, 5), _FPOINT(1, 1), _FPOINT(8, 8)}) layer.AddPoint(1, &p, 0);
  // Outer square 0..10 with a hole 7..9, each ring closed and followed by
  // the connector back to the first point.
  const Ring shape({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 0},
                                                 {7, 7}, {7, 9}, {9, 9}, {9, 7}, {7, 7}, {0, 0}});
  std::vector<_ITEMID> result;
  EXPECT_EQ(2, layer.QueryObjects(shape, {5, 11}, kOrvKindPoint, result, 0));
  EXPECT_EQ((std::vector<int>{1, 3}), Numbers(result));
  EXPECT_EQ(kOrvKindPoint, result[0].kind);
  EXPECT_EQ(static_cast<uint32_t>(layer.GetObjectId()), result[0].layer);
  EXPECT_EQ(0u, result[0].fourth);
}

TEST(OrvLayerQueryShape, AnArcTouchingAtOneVertexCountsOnlyWhenTouching) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  AddLine(layer, {{10, 5}, {15, 5}});  // touches the right side at (10, 5)
  AddLine(layer, {{2, 2}, {3, 3}});    // inside
  AddLine(layer, {{8, 8}, {12, 12}});  // crosses
  const Ring square({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  std::vector<_ITEMID> touching, inside;
  layer.QueryObjectsInRing(square, kOrvKindArc, touching, 1, 0);
  layer.QueryObjectsInRing(square, kOrvKindArc, inside, 0, 0);
  EXPECT_EQ((std::vector<int>{1, 2, 3}), Numbers(touching));
  EXPECT_EQ((std::vector<int>{2}), Numbers(inside));
}

TEST(OrvLayerQueryShape, APolygonHoldingTheShapeIsFoundUnlessTheShapeLiesInItsIsland) {
  OrvLayer layer;
  BuildTwoSquares(layer);  // polygon 1 the left square with island 3 (2..4)
  std::vector<_ITEMID> result;
  layer.QueryObjectsInRing(Ring({{6, 6}, {6, 7}, {7, 7}, {7, 6}}), kOrvKindPolygon, result, 1, 0);
  EXPECT_EQ((std::vector<int>{1}), Numbers(result));
  result.clear();
  layer.QueryObjectsInRing(Ring({{2.5, 2.5}, {2.5, 3.5}, {3.5, 3.5}, {3.5, 2.5}}), kOrvKindPolygon, result, 1, 0);
  EXPECT_EQ((std::vector<int>{3}), Numbers(result));
  result.clear();
  // Without touching only polygons wholly inside the shape.
  layer.QueryObjectsInRing(Ring({{-1, -1}, {-1, 11}, {11, 11}, {11, -1}}), kOrvKindPolygon, result, 0, 0);
  EXPECT_EQ((std::vector<int>{1, 3}), Numbers(result));
}

TEST(OrvLayerQueryShape, PointsSwitchedOffInTheDisplayModeAreNotFoundWithTheVisibleSwitch) {
  OrvLayerViewServiceScope scope({&ModeOf, &IsCurrent, &Aperture, nullptr, nullptr});
  TestUndoProject project;
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  const _FPOINT p(1, 1);
  layer.AddPoint(1, &p, 0);
  const Ring square({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  std::vector<_ITEMID> result;
  // Without an owner project there is no display mode: visible.
  EXPECT_EQ(1, layer.QueryObjectsInRing(square, kOrvKindPoint, result, 0, 1));
  layer.SetOwnerProject(&project);
  g_project = &project;
  g_current = true;
  g_mode.GetSwitches().Set(kDmForeground + 8, 0);  // Pnt off
  g_mode.GetSwitches().Set(kDmForeground + 11, 0);  // PntAttrib off
  result.clear();
  EXPECT_EQ(0, layer.QueryObjectsInRing(square, kOrvKindPoint, result, 0, 1));
  EXPECT_EQ(1, layer.QueryObjectsInRing(square, kOrvKindPoint, result, 0, 0));
  // Pnt on needs a shape switch of the layer's own side.
  g_mode.GetSwitches().Set(kDmForeground + 8, 1);
  LayerDisp disp = *layer.GetDispFields(kOrvKindPoint, 0);
  disp.LDShape[0] = disp.LDShape[1] = 0;
  layer.SetDispFields(kOrvKindPoint, 0, disp);
  EXPECT_EQ(0, layer.IsKindVisible(kOrvKindPoint));
  disp.LDShape[1] = 1;
  layer.SetDispFields(kOrvKindPoint, 0, disp);
  EXPECT_EQ(1, layer.IsKindVisible(kOrvKindPoint));
  // Another layer is current: the Background switches count.
  g_current = false;
  g_mode.GetSwitches().Set(kDmBackground + 8, 0);
  g_mode.GetSwitches().Set(kDmBackground + 11, 0);
  EXPECT_EQ(0, layer.IsKindVisible(kOrvKindPoint));
  layer.SetOwnerProject(nullptr);
}

// The visibility table of the kinds, one switch at a time.
TEST(OrvLayerQueryShape, KindVisibilityFollowsTheSwitchTable) {
  OrvLayerViewServiceScope scope({&ModeOf, &IsCurrent, &Aperture, nullptr, nullptr});
  TestUndoProject project;
  OrvLayer layer;
  layer.SetOwnerProject(&project);
  g_project = &project;
  g_current = true;
  struct Case {
    int kind, kindSwitch, shapeIndex, attribIndex;
    bool attrib;
    int expected;
  } cases[] = {
      {kOrvKindNode, 4, 2, -1, false, 1},   {kOrvKindNode, 5, 0, -1, false, 1}, {kOrvKindNode, 4, 3, -1, false, 0},
      {kOrvKindNode, 7, -1, 1, true, 1},    {kOrvKindNode, 7, -1, 2, true, 0},  {kOrvKindArc, 0, 3, -1, false, 1},
      {kOrvKindArc, 1, 4, -1, false, 0},    {kOrvKindArc, 3, -1, 4, true, 1},   {kOrvKindArc, 3, -1, 5, true, 0},
      {kOrvKindPoint, 8, 1, -1, false, 1},  {kOrvKindPoint, 8, 2, -1, false, 0}, {kOrvKindPoint, 11, -1, 1, true, 1},
      {kOrvKindPolygon, 12, 0, -1, false, 0},
  };
  for (const Case& c : cases) {
    for (int s = 0; s < kDmKindFlagsSize; ++s) g_mode.GetSwitches().Set(kDmForeground + s, 0);
    g_mode.GetSwitches().Set(kDmForeground + c.kindSwitch, 1);
    if (layer.GetDispFields(c.kind, 0) == nullptr) {
      EXPECT_EQ(c.expected, layer.IsKindVisible(c.kind));
      continue;
    }
    LayerDisp disp;
    if (c.shapeIndex >= 0) disp.LDShape[c.shapeIndex] = 1;
    if (c.attribIndex >= 0) disp.LDAttrib[c.attribIndex] = 1;
    layer.SetDispFields(c.kind, 0, disp);
    EXPECT_EQ(c.expected, layer.IsKindVisible(c.kind)) << "kind " << c.kind << " switch " << c.kindSwitch;
  }
  layer.SetOwnerProject(nullptr);
}

TEST(OrvLayerQueryEllipse, PointsOnTheEllipseCountAndCornersDoNot) {
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  // Rectangle 0..4 x 0..2: centre (2, 1), a = 2, b = 1.
  for (const _FPOINT& p : {_FPOINT(4, 1), _FPOINT(2, 2), _FPOINT(3.9, 1.9), _FPOINT(2, 1), _FPOINT(5, 1)})
    layer.AddPoint(1, &p, 0);
  std::vector<_ITEMID> result;
  EXPECT_EQ(3, layer.QueryObjectsInEllipse(QyDRect(0, 0, 4, 2), result));
  EXPECT_EQ((std::vector<int>{1, 2, 4}), Numbers(result));
  // A flat rectangle (b 0) takes the points on its line, without dividing by 0.
  result.clear();
  EXPECT_EQ(2, layer.QueryObjectsInEllipse(QyDRect(0, 1, 4, 1), result));
  EXPECT_EQ((std::vector<int>{1, 4}), Numbers(result));
  result.clear();
  EXPECT_EQ(0, layer.QueryObjectsInEllipse(QyDRect(2, 0, 2, 0), result));
}

TEST(OrvLayerQueryEllipse, HiddenPointsAreNotFound) {
  OrvLayerViewServiceScope scope({&ModeOf, &IsCurrent, &Aperture, nullptr, nullptr});
  TestUndoProject project;
  OrvLayer layer;
  SetPlaneTolerance(layer, 1e-9);
  const _FPOINT p(1, 1);
  layer.AddPoint(1, &p, 0);
  layer.SetOwnerProject(&project);
  g_project = &project;
  for (int s = 0; s < kDmKindFlagsSize; ++s) g_mode.GetSwitches().Set(kDmForeground + s, 0);
  std::vector<_ITEMID> result;
  EXPECT_EQ(0, layer.QueryObjectsInEllipse(QyDRect(0, 0, 2, 2), result));
  layer.SetOwnerProject(nullptr);
  EXPECT_EQ(1, layer.QueryObjectsInEllipse(QyDRect(0, 0, 2, 2), result));
}

// The queries of random shapes over a random layer of 100,000 objects:
// points strictly inside (shapely `within`), arcs touching (`intersects`)
// and inside (`within`), polygons touching (`intersects` of the polygon
// with its islands as holes) and inside (`within` of its outer ring). The
// one place where the rule differs from GEOS: a polygon without touching is
// tested by its outer ring, so a polygon whose island holds one of the
// shape's holes is not found, though GEOS finds the polygon with its hole
// within the shape; the test reads the polygon's outer ring as the rule does.
TEST(OrvLayerQueryShape, RandomLayersAgreeWithShapely) {
  TestScratch scratch;
  OrvLayer layer;
  const auto scene = layers_test::BuildRandomScene(layer, 2026, 80000, 19000, 500);
  ASSERT_GE(scene.points + scene.arcs + 2 * scene.polygons, 100000);
  layers_test::WriteScene(layer, scratch.Path("scene.txt"));
  std::mt19937 random(7);
  std::ostringstream expected;
  FILE* shapes = std::fopen(scratch.Path("shapes.txt").c_str(), "w");
  ASSERT_TRUE(shapes);
  for (int s = 0; s < 4; ++s) {
    QueryShape shape;
    std::uniform_real_distribution<double> at(200, 800);
    layers_test::MakeShape(random, at(random), at(random), 150 + 40 * s, shape);
    for (size_t r = 0; r < shape.rings.size(); ++r) layers_test::WriteRing(shapes, r == 0 ? "S" : "T", s, shape.rings[r]);
    const int kinds[] = {kOrvKindPoint, kOrvKindArc, kOrvKindArc, kOrvKindPolygon, kOrvKindPolygon};
    const int touchingOf[] = {0, 1, 0, 1, 0};
    for (int q = 0; q < 5; ++q) {
      std::vector<_ITEMID> result;
      layer.QueryObjectsSimple(shape.points, shape.ends, kinds[q], result, touchingOf[q], 0);
      std::vector<int> numbers = Numbers(result);
      std::sort(numbers.begin(), numbers.end());
      expected << s << ' ' << q << ' ' << numbers.size();
      for (int n : numbers) expected << ' ' << n;
      expected << '\n';
      if (kinds[q] == kOrvKindPoint) {
        // Brute force: inside the outer ring and outside every hole.
        int count = 0;
        for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n) {
          const OrvPointRecord* p = layer.GetPoint(n, 0);
          const _FPOINT at2(p->P[0], p->P[1]);
          bool in = QyPointInRing(at2, shape.rings[0]) == 1;
          for (size_t r = 1; r < shape.rings.size() && in; ++r) in = QyPointInRing(at2, shape.rings[r]) == -1;
          count += in ? 1 : 0;
        }
        EXPECT_EQ(count, static_cast<int>(numbers.size()));
        EXPECT_GT(count, 100);
      }
    }
  }
  std::fclose(shapes);
  const std::string script = std::string(layers_test::kSceneReader) + R"PY(
from shapely.prepared import prep
points, arcs, polygons, rings = read_scene(sys.argv[1])
shapes = {}
for line in open(sys.argv[2]):
    t = line.split(); s = int(t[1]); v = pairs([float(x) for x in t[2:]])
    shapes.setdefault(s, []).append(v)
for s in sorted(shapes):
    shape = Polygon(shapes[s][0], shapes[s][1:]); p = prep(shape)
    found = [
        [n for n, g in points.items() if p.contains(g)],
        [n for n, g in arcs.items() if p.intersects(g)],
        [n for n, g in arcs.items() if p.contains(g)],
        [n for n, g in polygons.items() if p.intersects(g)],
        [n for n, g in rings.items() if p.contains(g)],
    ]
    for q, numbers in enumerate(found):
        print(s, q, len(numbers), *sorted(numbers))
)PY";
  {
    std::ofstream file(scratch.Path("check.py"));
    file << script;
  }
  const std::string got = RunCommand("/usr/bin/python3 '" + scratch.Path("check.py") + "' '" +
                                     scratch.Path("scene.txt") + "' '" + scratch.Path("shapes.txt") + "' 2>&1");
  EXPECT_EQ(expected.str(), got);
}

}  // namespace
