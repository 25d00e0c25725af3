// The area selections over a survey layer, checked against shapely's
// predicates on the same points and figures; the rectangle and the polygon
// take the points strictly inside, and only while the display mode shows
// points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "core/orv_base.h"
#include "layers/layer_view_service.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "mapview/map_selection_commands.h"

namespace {

struct Figure {
  const char* name;
  int kind;  // kAreaRect, kAreaCircle, kAreaPolygon
  std::vector<_FPOINT> points;
};

// Scattered points over 1000 x 600 with a dense cluster and a few far away.
std::vector<_FPOINT> SamplePoints() {
  std::mt19937 random(20261216);
  std::uniform_real_distribution<double> x(0, 1000), y(0, 600), cluster(0, 20);
  std::vector<_FPOINT> points;
  for (int i = 0; i < 3000; ++i) points.emplace_back(x(random), y(random));
  for (int i = 0; i < 1000; ++i) points.emplace_back(400 + cluster(random), 300 + cluster(random));
  points.emplace_back(-5000.5, 7000.25);
  points.emplace_back(12000.125, -3000.75);
  return points;
}

const std::vector<Figure>& Figures() {
  static const std::vector<Figure> figures = {
      {"rectangle", kAreaRect, {{120.5, 80.25}, {610.75, 420.5}}},
      {"rectangle drawn from its lower right", kAreaRect, {{705.3, 590.1}, {330.2, 10.7}}},
      {"thin rectangle over the cluster", kAreaRect, {{405.01, 250}, {406.37, 350}}},
      {"rectangle beside every point", kAreaRect, {{2000, 2000}, {2100, 2100}}},
      {"circle", kAreaCircle, {{500.5, 300.5}, {640.25, 380.75}}},
      {"circle around the cluster", kAreaCircle, {{410.1, 310.2}, {414.3, 312.9}}},
      {"circle reaching past the extent", kAreaCircle, {{990.3, 590.7}, {1090.4, 590.7}}},
      {"concave star", kAreaPolygon,
       {{500, 80}, {560, 240}, {730, 250}, {590, 350}, {640, 520}, {500, 420}, {360, 520}, {410, 350},
        {270, 250}, {440, 240}}},
      {"clockwise triangle, closed", kAreaPolygon, {{100.3, 500.2}, {900.7, 550.9}, {300.1, 20.4}, {100.3, 500.2}}},
      {"U over the cluster", kAreaPolygon,
       {{395.1, 295.3}, {425.7, 295.3}, {425.7, 325.9}, {415.2, 325.9}, {415.2, 305.4}, {405.6, 305.4},
        {405.6, 325.9}, {395.1, 325.9}}},
      {"polygon round the far points", kAreaPolygon, {{-6000, -4000}, {13000, -4000}, {13000, 8000}, {-6000, 8000}}},
  };
  return figures;
}

// The answers of shapely for every figure, in the figures' order.
std::vector<std::vector<int>> ShapelyAnswers(const std::vector<_FPOINT>& points, const TestScratch& scratch) {
  const std::string input = scratch.Path("figures.txt");
  {
    std::ofstream out(input);
    out.precision(17);
    out << "points " << points.size() << "\n";
    for (size_t i = 0; i < points.size(); ++i) out << i + 1 << " " << points[i].x << " " << points[i].y << "\n";
    for (const Figure& f : Figures()) {
      if (f.kind == kAreaRect) {
        out << "rect " << f.points[0].x << " " << f.points[0].y << " " << f.points[1].x << " " << f.points[1].y;
      } else if (f.kind == kAreaCircle) {
        out << "circle " << f.points[0].x << " " << f.points[0].y << " "
            << std::hypot(f.points[1].x - f.points[0].x, f.points[1].y - f.points[0].y);
      } else {
        out << "polygon";
        for (const _FPOINT& p : f.points) out << " " << p.x << " " << p.y;
      }
      out << "\n";
    }
  }
  const std::string command =
      "/usr/bin/python3 '" + std::string(VELUNOR_SOURCE_DIR) + "/tests/mapview/shapely_select.py' '" + input + "'";
  std::vector<std::vector<int>> answers;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return answers;
  std::string text;
  char buffer[65536];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  if (pclose(pipe) != 0) return {};
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream numbers(line);
    answers.emplace_back();
    for (int n; numbers >> n;) answers.back().push_back(n);
  }
  return answers;
}

class AreaSelectionTest : public ::testing::Test {
 protected:
  AreaSelectionTest() : points(SamplePoints()) {
    for (const _FPOINT& p : points) layer.AddPoint(1, &p, -999);
  }
  std::vector<_FPOINT> points;
  OrvLayer layer;
  TestScratch scratch;
};

TEST_F(AreaSelectionTest, SelectionsAgreeWithShapely) {
  const std::vector<std::vector<int>> expected = ShapelyAnswers(points, scratch);
  ASSERT_EQ(expected.size(), Figures().size()) << "python3-shapely did not answer";
  size_t total = 0;
  for (size_t i = 0; i < Figures().size(); ++i) {
    const Figure& f = Figures()[i];
    EXPECT_EQ(SurveyPointsInFigure(layer, f.kind, f.points), expected[i]) << f.name;
    total += expected[i].size();
  }
  // The figures select something, not only empty sets.
  EXPECT_GT(total, 1000u);
}

TEST_F(AreaSelectionTest, TooFewFigurePointsSelectNothing) {
  const struct {
    int kind;
    std::vector<_FPOINT> figure;
  } cases[] = {
      {kAreaRect, {{0, 0}}},
      {kAreaCircle, {{500, 300}}},
      {kAreaPolygon, {{0, 0}, {1000, 600}}},
      {kAreaRect, {}},
      {7, {{0, 0}, {1000, 600}, {0, 600}}},
  };
  for (const auto& c : cases) EXPECT_TRUE(SurveyPointsInFigure(layer, c.kind, c.figure).empty()) << c.kind;
  // A rectangle of no area has no inside: a point lying on it is on its edge.
  EXPECT_TRUE(SurveyPointsInFigure(layer, kAreaRect, {points[5], points[5]}).empty());
}

// A point on the edge of the rectangle or the polygon, or on a corner, is not
// inside; a point a hair within is.
TEST(AreaSelectionEdges, PointsOnTheFiguresEdgeAreNotInside) {
  OrvLayer layer;
  const _FPOINT places[] = {{10, 5}, {0, 0}, {5, 10}, {5, 5}, {9.999, 5}, {20, 20}};
  for (const _FPOINT& p : places) layer.AddPoint(1, &p, -999);
  EXPECT_EQ(SurveyPointsInFigure(layer, kAreaRect, {{0, 0}, {10, 10}}), (std::vector<int>{4, 5}));
  EXPECT_EQ(SurveyPointsInFigure(layer, kAreaRect, {{10, 10}, {0, 0}}), (std::vector<int>{4, 5}));
  EXPECT_EQ(SurveyPointsInFigure(layer, kAreaPolygon, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}), (std::vector<int>{4, 5}));
}

// The display mode and the project of the visibility rules; the layer finds
// its project through the project finder.
OrvDispMode g_mode;
OrvBase* g_project = nullptr;
OrvBase* FindProject(int id) { return g_project != nullptr && g_project->GetObjectId() == id ? g_project : nullptr; }
OrvDispMode* ModeOf(OrvBase* project) { return project != nullptr && project == g_project ? &g_mode : nullptr; }
int IsCurrent(OrvBase*, const OrvLayer*) { return 1; }
int Aperture(OrvBase*) { return 0; }

// While the current display mode shows no points, the rectangle and the
// polygon select nothing; the circle, the layer's ellipse query, neither.
TEST_F(AreaSelectionTest, NothingIsSelectedWhileTheDisplayModeShowsNoPoints) {
  OrvLayerViewServiceScope scope({&ModeOf, &IsCurrent, &Aperture, nullptr, nullptr});
  const OrvProjectFinder previous = OrvSetProjectFinder(&FindProject);
  OrvBase project;
  project.SetObjectId(971234);
  g_project = &project;
  layer.SetOwnerProject(&project);
  const std::vector<_FPOINT> rect = {{120.5, 80.25}, {610.75, 420.5}};
  const std::vector<_FPOINT> polygon = {{100.3, 500.2}, {900.7, 550.9}, {300.1, 20.4}};
  const std::vector<_FPOINT> circle = {{500.5, 300.5}, {640.25, 380.75}};
  const size_t shownRect = SurveyPointsInFigure(layer, kAreaRect, rect).size();
  EXPECT_GT(shownRect, 100u);
  g_mode.GetSwitches().Set(kDmForeground + 8, 0);   // the points' shapes off
  g_mode.GetSwitches().Set(kDmForeground + 11, 0);  // their attributes off
  EXPECT_TRUE(SurveyPointsInFigure(layer, kAreaRect, rect).empty());
  EXPECT_TRUE(SurveyPointsInFigure(layer, kAreaPolygon, polygon).empty());
  EXPECT_TRUE(SurveyPointsInFigure(layer, kAreaCircle, circle).empty());
  g_mode.GetSwitches().Set(kDmForeground + 8, 1);
  EXPECT_EQ(SurveyPointsInFigure(layer, kAreaRect, rect).size(), shownRect);
  layer.SetOwnerProject(nullptr);
  g_project = nullptr;
  OrvSetProjectFinder(previous);
}

TEST(AreaSelectionEdges, EmptyLayersAndStackedPoints) {
  OrvLayer none;
  EXPECT_TRUE(SurveyPointsInFigure(none, kAreaCircle, {{0, 0}, {10, 0}}).empty());
  EXPECT_TRUE(SurveyPointsInFigure(none, kAreaRect, {{0, 0}, {10, 10}}).empty());
  // Every point at one place: a circle of radius 0 there takes them all.
  OrvLayer stacked;
  const _FPOINT at(5, 5);
  for (int i = 0; i < 3; ++i) stacked.AddPoint(1, &at, -999);
  EXPECT_EQ(SurveyPointsInFigure(stacked, kAreaCircle, {at, at}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(SurveyPointsInFigure(stacked, kAreaRect, {{0, 0}, {10, 10}}), (std::vector<int>{1, 2, 3}));
}

// The circle selection takes the points within the radius of the centre,
// the ones on the rim included, as a plain scan over the layer finds them;
// a deleted point is not among them.
TEST_F(AreaSelectionTest, CircleSelectionIsEveryPointWithinTheRadius) {
  layer.DeletePoint(7);
  const struct {
    _FPOINT centre;
    double radius;
  } cases[] = {{{500.5, 300.5}, 160.3}, {{410.1, 310.2}, 5.1}, {{990.3, 590.7}, 100.1}, {{-5000.5, 7000.25}, 0},
               {{0, 0}, 20000}, {{2050, 2050}, 50}};
  for (const auto& c : cases) {
    std::vector<int> scan;
    for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n) {
      const OrvPointRecord* p = layer.GetPoint(n, 0);
      if (p != nullptr && p->Valid == 1 && std::hypot(p->P[0] - c.centre.x, p->P[1] - c.centre.y) <= c.radius)
        scan.push_back(n);
    }
    const _FPOINT rim(c.centre.x + c.radius, c.centre.y);
    EXPECT_EQ(SurveyPointsInFigure(layer, kAreaCircle, {c.centre, rim}), scan) << c.centre.x << "," << c.radius;
  }
  // A point exactly on the rim, straight above the centre, counts.
  const _FPOINT top(700, 100 + 37.5);
  const int added = layer.AddPoint(1, &top, -999);
  const std::vector<int> found = SurveyPointsInFigure(layer, kAreaCircle, {{700, 100}, {700 + 37.5, 100}});
  EXPECT_NE(std::find(found.begin(), found.end(), added), found.end());
}

}  // namespace
