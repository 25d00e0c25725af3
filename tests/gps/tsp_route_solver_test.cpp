// Patrol tours over a road network: the layer's route lengths against
// networkx's shortest paths, tours of 8 stops against the genetic
// algorithm's best tour, stops snapped onto the middle of arcs, the
// leg lengths, and the refusals (too many or too few stops, a stop far from
// any road, a stop cut off from the rest), with the layer left as it was.
#include "gps/tsp_route_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "foundation/qy_progress.h"
#include "geometry/qy_segment_relations.h"
#include "geometry/qy_tsp_ga.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"

namespace {

// A 6 x 6 grid of streets 100 m apart with a few missing blocks and a
// diagonal, each street between two crossings one arc (some bent).
void BuildStreets(OrvLayer& roads) {
  roads.Block().Type = kCoordPlane;
  roads.Block().Tolerance = 1e-6;
  roads.Block().ToleranceFixed = 1;
  auto line = [&](std::vector<_FPOINT> points) { roads.AddArc(points.data(), static_cast<int>(points.size()), 0, 0); };
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 5; ++j) {
      const double a = i * 100.0, b = j * 100.0;
      if (!(i == 2 && j == 2)) line({{b, a}, {b + 100, a}});                   // east-west
      if (!(i == 3 && j == 1)) line({{a, b}, {a + 10, b + 50}, {a, b + 100}});  // north-south, bent
    }
  line({{0, 0}, {250, 250}, {500, 500}});
  roads.RebuildNodes(0, nullptr);
}

std::vector<_FPOINT> StopPlaces() {
  return {{130, 5}, {420, 260}, {55, 480}, {300, 300}, {260, 120}, {480, 30}, {150, 350}, {20, 210}};
}

void AddStops(OrvLayer& points, const std::vector<_FPOINT>& places, std::vector<int>& numbers) {
  for (const _FPOINT& p : places) numbers.push_back(points.AddPoint(1, &p, 0));
}

double TourLength(const std::vector<double>& m, int size, const std::vector<int>& tour) {
  double total = m[0 * size + tour[0] + 1];
  for (std::size_t k = 0; k + 1 < tour.size(); ++k) total += m[(tour[k] + 1) * size + tour[k + 1] + 1];
  return total + m[(tour.back() + 1) * size + 0];
}

TEST(TspRouteSolver, RouteLengthsEqualNetworkxShortestPaths) {
  OrvLayer roads;
  BuildStreets(roads);
  TestScratch scratch;
  std::ofstream edges(scratch.Path("edges.txt"));
  edges.precision(17);
  for (int a = 1; a <= roads.GetCount(kOrvKindArc, 1); ++a) {
    const OrvArcRecord* arc = roads.GetArc(a, 0);
    if (arc == nullptr) continue;
    double length = 0;
    roads.GetArcLength(a, &length);
    edges << arc->N1 << ' ' << arc->N2 << ' ' << length << '\n';
  }
  edges.close();
  const int source = roads.GetArc(1, 0)->N1;
  const std::string script =
      "import networkx as nx, sys\n"
      "g = nx.Graph()\n"
      "for line in open(sys.argv[1]):\n"
      "    a, b, w = line.split(); a, b, w = int(a), int(b), float(w)\n"
      "    if not g.has_edge(a, b) or g[a][b]['weight'] > w: g.add_edge(a, b, weight=w)\n"
      "for node, d in sorted(nx.single_source_dijkstra_path_length(g, int(sys.argv[2])).items()):\n"
      "    print(node, repr(d))\n";
  std::ofstream(scratch.Path("paths.py")) << script;
  const std::string out = RunCommand("/usr/bin/python3 '" + scratch.Path("paths.py") + "' '" +
                                     scratch.Path("edges.txt") + "' " + std::to_string(source));
  ASSERT_FALSE(out.empty()) << "networkx gave nothing";
  std::istringstream lines(out);
  int node = 0, compared = 0;
  double expected = 0;
  while (lines >> node >> expected) {
    ASSERT_LE(node, roads.GetCount(kOrvKindNode, 1));
    std::vector<int32_t> nodes;
    double cost = -1;
    ASSERT_EQ(roads.FindRoute(source, node, nodes, &cost, -1, 0, 0, 0, 0, 0), 1) << "node " << node;
    EXPECT_NEAR(cost, expected, 1e-6) << "node " << node;
    ++compared;
  }
  // Every node of the grid is reached.
  EXPECT_EQ(compared, 36);
}

// A stop in the middle of a street splits that street (in the solver's
// copy): its node lies on the street, and the two halves add up to the
// street's length.
TEST(TspRouteSolver, AStopOnTheMiddleOfAStreetSplitsIt) {
  OrvLayer roads;
  BuildStreets(roads);
  const int arcs = roads.GetCount(kOrvKindArc, 1);
  TspRouteSolver solver;
  int node = 0;
  ASSERT_EQ(solver.SnapToNetwork({130, 5, 0}, roads, &node), 1);
  EXPECT_EQ(roads.GetCount(kOrvKindArc, 1), arcs + 1);
  const OrvNodeRecord* made = roads.GetNode(node, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_NEAR(made->P[0], 130, 1e-9);
  EXPECT_NEAR(made->P[1], 0, 1e-9);
  std::vector<int32_t> nodes;
  double west = 0, east = 0;
  const int corner = [&] {
    int found = 0;
    EXPECT_EQ(solver.NearestNode(roads, {100, 0, 0}, 1, &found), 1);
    return found;
  }();
  const int next = [&] {
    int found = 0;
    EXPECT_EQ(solver.NearestNode(roads, {200, 0, 0}, 1, &found), 1);
    return found;
  }();
  EXPECT_EQ(roads.GetCount(kOrvKindArc, 1), arcs + 1) << "street ends split nothing";
  ASSERT_EQ(roads.FindRoute(corner, node, nodes, &west, -1, 0, 0, 0, 0, 0), 1);
  ASSERT_EQ(roads.FindRoute(node, next, nodes, &east, -1, 0, 0, 0, 0, 0), 1);
  EXPECT_NEAR(west, 30, 1e-9);
  EXPECT_NEAR(east, 70, 1e-9);
  // Nothing within reach of a place far from every street.
  EXPECT_EQ(solver.SnapToNetwork({9000, 9000, 0}, roads, &node), 0);
}

// The genetic algorithm as the tour is defined: over the matrix of road
// distances (row 0 the start, the stops, the start again), exchanging two
// legs only where they cross on the map.
class MatrixTspGa : public QyTspGa {
 public:
  MatrixTspGa(const std::vector<double>& m, int size, std::vector<_FPOINT> places)
      : m_(m), size_(size), places_(std::move(places)) {}
  double CityDistance(int a, int b) override { return m_[(a + 1) * size_ + b + 1]; }
  int OnGeneration(int) override { return 1; }
  int AcceptExchange(int a, int b, int c, int d) override {
    double t = 0, u = 0;
    if (!QySegmentIntersectParams(places_[a + 1], places_[b + 1], places_[c + 1], places_[d + 1], &t, &u)) return 0;
    return t > 0 && t < 1 && u > 0 && u < 1 ? 1 : 0;
  }

 private:
  const std::vector<double>& m_;
  int size_;
  std::vector<_FPOINT> places_;
};

// The route visits the stops in the genetic algorithm's best tour, as it
// comes out of the algorithm; the legs are the road distances along it and
// the drawn route is as long as they are together.
TEST(TspRouteSolver, EightStopsFollowTheBestTourOfTheGeneticAlgorithm) {
  OrvLayer roads, points;
  BuildStreets(roads);
  const int arcsBefore = roads.GetCount(kOrvKindArc, 1);
  roads.SetModified(0);
  std::vector<int> stops;
  AddStops(points, StopPlaces(), stops);
  const _FPOINT start(240, 410, 0);

  // The distance matrix by the same snapping (on streets of their own): one
  // route search a pair, the roads running both ways.
  OrvLayer network;
  BuildStreets(network);
  TspRouteSolver snapper;
  std::vector<int> nodes(1);
  ASSERT_EQ(snapper.SnapToNetwork(start, network, &nodes[0]), 1);
  for (const _FPOINT& p : StopPlaces()) {
    nodes.push_back(0);
    ASSERT_EQ(snapper.SnapToNetwork(p, network, &nodes.back()), 1);
  }
  const int size = static_cast<int>(nodes.size()) + 1;
  nodes.push_back(nodes[0]);
  std::vector<double> m(static_cast<std::size_t>(size * size));
  for (int i = 0; i < size; ++i)
    for (int j = i; j < size; ++j) {
      std::vector<int32_t> route;
      ASSERT_EQ(network.FindRoute(nodes[i], nodes[j], route, &m[i * size + j], -1, 0, 0, 0, 0, 0), 1);
      m[j * size + i] = m[i * size + j];
    }

  // A small search, whose best tour need not be the shortest one.
  TspRouteSolver solver;
  solver.seed = 7;
  solver.generations = 1;
  solver.population = 6;
  solver.elite = 2;
  solver.mutants = 1;
  std::vector<int> order;
  std::vector<double> legs;
  std::vector<_FPOINT> route;
  ASSERT_EQ(1, solver.SolveOnNetwork(start, points, stops, roads, order, legs, &route));
  ASSERT_EQ(order.size(), 8u);

  std::vector<_FPOINT> places{start};
  for (const _FPOINT& p : StopPlaces()) places.push_back(p);
  places.push_back(start);
  MatrixTspGa ga(m, size, places);
  ga.SetParameters(solver.population, solver.elite, solver.mutants);
  ga.SetSeed(7);
  ASSERT_EQ(ga.Init(8), 1);
  ga.Run(solver.generations);
  std::vector<int32_t> best(8);
  const double bestLength = ga.GetBestTour(best.data());
  EXPECT_EQ(order, std::vector<int>(best.begin(), best.end()));

  ASSERT_EQ(legs.size(), 9u);
  EXPECT_NEAR(std::accumulate(legs.begin(), legs.end(), 0.0), bestLength, 1e-6);
  EXPECT_NEAR(TourLength(m, size, order), bestLength, 1e-6);
  for (std::size_t k = 0; k < legs.size(); ++k) {
    const int from = k == 0 ? 0 : order[k - 1] + 1;
    const int to = k < order.size() ? order[k] + 1 : size - 1;
    EXPECT_NEAR(legs[k], m[from * size + to], 1e-9) << k;
  }
  // The route runs from the start along the roads and back.
  ASSERT_GT(route.size(), 10u);
  EXPECT_NEAR(route.front().x, 240, 1e-9);
  EXPECT_NEAR(route.front().y, 400, 1e-9);  // the start snapped onto the street at y = 400
  EXPECT_NEAR(route.back().x, route.front().x, 1e-9);
  double drawn = 0;
  for (std::size_t k = 1; k < route.size(); ++k) drawn += std::hypot(route[k].x - route[k - 1].x, route[k].y - route[k - 1].y);
  EXPECT_NEAR(drawn, bestLength, 1e-6);
  // The layer is as it was.
  EXPECT_EQ(roads.GetCount(kOrvKindArc, 1), arcsBefore);
  EXPECT_FALSE(roads.IsModified());
}

// Records the texts and the progress of the stages; cancels in the stage
// whose text it is told.
class StageProgress : public QyProgress {
 public:
  void SetText(const char16_t* text) override {
    texts.push_back(text ? text : u"");
    current = texts.back();
  }
  int SetProgress(int64_t done, int64_t total) override {
    if (current == u"TSP/GA 初期化中(2)...") secondStage.emplace_back(done, total);
    return !cancelIn.empty() && current == cancelIn ? 1 : 0;
  }
  int IsCancelled() override { return !cancelIn.empty() && current == cancelIn ? 1 : 0; }
  std::vector<std::u16string> texts;
  std::u16string current, cancelIn;
  std::vector<std::pair<int64_t, int64_t>> secondStage;
};

TEST(TspRouteSolver, TheStagesAreNamedAndTheSecondMeasuresThePopulation) {
  OrvLayer roads, points;
  BuildStreets(roads);
  std::vector<int> stops;
  AddStops(points, StopPlaces(), stops);
  StageProgress progress;
  TspRouteSolver solver;
  solver.seed = 7;
  solver.progress = &progress;
  std::vector<int> order;
  std::vector<double> legs;
  ASSERT_EQ(1, solver.SolveOnNetwork(_FPOINT(240, 410, 0), points, stops, roads, order, legs, nullptr));
  EXPECT_EQ((std::vector<std::u16string>{u"TSP/GA 初期化中(1)...", u"TSP/GA 初期化中(2)...", u"TSP/GA 解析中...", u""}),
            progress.texts);
  // One step a tour of the population (100 by default), int(j^0.6 x 100) of int(100^0.6 x 100).
  ASSERT_EQ(100u, progress.secondStage.size());
  EXPECT_EQ(std::make_pair(int64_t{0}, int64_t{1584}), progress.secondStage.front());
  EXPECT_EQ(std::make_pair(int64_t{1575}, int64_t{1584}), progress.secondStage.back());
  // A cancel in that stage ends the solve without a tour.
  StageProgress cancelling;
  cancelling.cancelIn = u"TSP/GA 初期化中(2)...";
  solver.progress = &cancelling;
  order.clear();
  legs.clear();
  EXPECT_EQ(0, solver.SolveOnNetwork(_FPOINT(240, 410, 0), points, stops, roads, order, legs, nullptr));
  EXPECT_TRUE(order.empty());
}

TEST(TspRouteSolver, RefusalsNameTheirReason) {
  OrvLayer roads, points;
  BuildStreets(roads);
  std::vector<std::u16string> told;
  TspRouteSolver solver;
  solver.warn = [&](const std::u16string& text) { told.push_back(text); };
  solver.generations = 2;
  solver.population = 8;
  solver.elite = 2;
  solver.mutants = 1;
  std::vector<int> order;
  std::vector<double> legs;
  const _FPOINT start(250, 250, 0);

  std::vector<int> many;
  std::vector<_FPOINT> places;
  for (int k = 0; k < 257; ++k) places.push_back({static_cast<double>(k % 500), 0.0, 0.0});
  AddStops(points, places, many);
  EXPECT_EQ(0, solver.SolveOnNetwork(start, points, many, roads, order, legs));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told.back(), u"巡回点数 257 は大きすぎて処理できません（最大256点まで）");
  many.pop_back();
  EXPECT_EQ(1, solver.SolveOnNetwork(start, points, many, roads, order, legs));  // 256 are taken
  EXPECT_EQ(order.size(), 256u);

  EXPECT_EQ(0, solver.SolveOnNetwork(start, points, {many[0], many[1]}, roads, order, legs));
  EXPECT_EQ(told.back(), kTspTooFewStops);

  std::vector<int> far;
  AddStops(points, {{100, 100}, {5000, 5000}, {300, 100}}, far);
  EXPECT_EQ(0, solver.SolveOnNetwork(start, points, far, roads, order, legs));
  EXPECT_EQ(told.back(), kTspNoRoadNearby);
  EXPECT_EQ(0, solver.SolveOnNetwork({9000, 9000, 0}, points, {many[0], many[1], many[2]}, roads, order, legs));
  EXPECT_EQ(told.back(), kTspNoRoadNearby);

  // A street of its own, not joined to the grid.
  std::vector<_FPOINT> island = {{700, 700}, {800, 700}};
  roads.AddArc(island.data(), 2, 0, 0);
  roads.RebuildNodes(0, nullptr);
  std::vector<int> cut;
  AddStops(points, {{100, 100}, {750, 702}, {300, 100}}, cut);
  EXPECT_EQ(0, solver.SolveOnNetwork(start, points, cut, roads, order, legs));
  EXPECT_EQ(told.back(), kTspIsolatedStop);
}

TEST(TspRouteSolver, StopsOnOneNodeGiveALegOfNothing) {
  OrvLayer roads, points;
  BuildStreets(roads);
  std::vector<int> stops;
  AddStops(points, {{100, 100}, {300, 300}, {100, 100}, {400, 0}}, stops);
  TspRouteSolver solver;
  solver.seed = 3;
  std::vector<int> order;
  std::vector<double> legs;
  std::vector<_FPOINT> route;
  ASSERT_EQ(1, solver.SolveOnNetwork({0, 0, 0}, points, stops, roads, order, legs, &route));
  EXPECT_NE(std::find(legs.begin(), legs.end(), 0.0), legs.end());
  for (std::size_t k = 1; k < route.size(); ++k)
    EXPECT_FALSE(route[k].x == route[k - 1].x && route[k].y == route[k - 1].y) << "a repeated vertex at " << k;
}

}  // namespace

// The route between two points as the survey point tool measures it: each
// point snapped to the streets, the length along them, the route's vertices
// from the first snapped place to the last without doubled joints; points
// that find no street or no way between them give none, and the network is
// left as it was.
TEST(TspRouteSolver, RouteBetweenTwoPointsAlongTheStreets) {
  OrvLayer roads;
  BuildStreets(roads);
  // A street of its own, joined to nothing.
  std::vector<_FPOINT> apart = {{2000, 2000}, {2100, 2000}};
  roads.AddArc(apart.data(), 2, 0, 0);
  roads.RebuildNodes(0, nullptr);
  roads.SetModified(0);
  const int arcs = roads.GetCount(kOrvKindArc, 1), nodes = roads.GetCount(kOrvKindNode, 1);
  const struct {
    _FPOINT a, b;
    int found;
    double length;
    std::vector<_FPOINT> route;
  } cases[] = {
      {{0, 0}, {500, 500}, 1, 500 * std::sqrt(2.0), {{0, 0}, {250, 250}, {500, 500}}},
      {{130, 5}, {200, 0}, 1, 70, {{130, 0}, {200, 0}}},
      {{130, 5}, {330, 5}, 1, 200, {{130, 0}, {200, 0}, {300, 0}, {330, 0}}},
      {{130, 5}, {130, 5}, 1, 0, {}},
      {{2050, 2001}, {0, 0}, 0, 0, {}},
      {{0, 0}, {90000, 90000}, 0, 0, {}},
  };
  TspRouteSolver solver;
  for (const auto& c : cases) {
    double length = -1;
    std::vector<_FPOINT> route;
    ASSERT_EQ(solver.RouteBetween(c.a, c.b, roads, &length, &route), c.found) << c.a.x << "," << c.b.x;
    if (!c.found) continue;
    EXPECT_NEAR(length, c.length, 1e-9) << c.a.x << "," << c.b.x;
    ASSERT_EQ(route.size(), c.route.size()) << c.a.x << "," << c.b.x;
    for (std::size_t k = 0; k < route.size(); ++k) {
      EXPECT_NEAR(route[k].x, c.route[k].x, 1e-9) << k;
      EXPECT_NEAR(route[k].y, c.route[k].y, 1e-9) << k;
    }
  }
  EXPECT_EQ(roads.GetCount(kOrvKindArc, 1), arcs);
  EXPECT_EQ(roads.GetCount(kOrvKindNode, 1), nodes);
  EXPECT_FALSE(roads.IsModified());
}
