// Patrol tours over a road network: network distances against networkx's
// shortest paths, tours of 8 stops against the optimum by brute force, the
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
#include "gps/tsp_road_network.h"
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

TEST(TspRoadNetwork, DistancesEqualNetworkxShortestPaths) {
  OrvLayer roads;
  BuildStreets(roads);
  TspRoadNetwork network(roads);
  network.Build();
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
  std::vector<double> distances;
  network.Distances(source, distances);
  std::istringstream lines(out);
  int node = 0, compared = 0;
  double expected = 0;
  while (lines >> node >> expected) {
    ASSERT_LT(node, network.NodeCount());
    EXPECT_NEAR(distances[node], expected, 1e-6) << "node " << node;
    ++compared;
  }
  EXPECT_EQ(compared, 36);
  // Every node of the grid is reached.
  int reached = 0;
  for (double d : distances) reached += d < TspRoadNetwork::kNoPath;
  EXPECT_EQ(reached, 36);
}

TEST(TspRouteSolver, EightStopsGiveTheOptimalRoundTrip) {
  OrvLayer roads, points;
  BuildStreets(roads);
  const int arcsBefore = roads.GetCount(kOrvKindArc, 1);
  roads.SetModified(0);
  std::vector<int> stops;
  AddStops(points, StopPlaces(), stops);
  const _FPOINT start(240, 410, 0);

  // The distance matrix by the same snapping, and the best tour by trying
  // every order.
  TspRoadNetwork network(roads);
  std::vector<int> nodes{network.Snap(start)};
  for (const _FPOINT& p : StopPlaces()) nodes.push_back(network.Snap(p));
  network.Build();
  const int size = static_cast<int>(nodes.size()) + 1;
  nodes.push_back(nodes[0]);
  std::vector<double> m(static_cast<std::size_t>(size * size));
  for (int i = 0; i < size; ++i)
    for (int j = 0; j < size; ++j) m[i * size + j] = network.Path(nodes[i], nodes[j], nullptr);
  std::vector<int> perm(8);
  std::iota(perm.begin(), perm.end(), 0);
  double best = 1e300;
  do best = std::min(best, TourLength(m, size, perm));
  while (std::next_permutation(perm.begin(), perm.end()));

  TspRouteSolver solver;
  solver.seed = 7;
  std::vector<int> order;
  std::vector<double> legs;
  std::vector<_FPOINT> route;
  ASSERT_EQ(1, solver.SolveOnNetwork(start, points, stops, roads, order, legs, &route));
  ASSERT_EQ(order.size(), 8u);
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(legs.size(), 9u);
  EXPECT_NEAR(std::accumulate(legs.begin(), legs.end(), 0.0), best, 1e-6);
  EXPECT_NEAR(TourLength(m, size, order), best, 1e-6);
  EXPECT_NEAR(legs[0], m[order[0] + 1], 1e-9);
  // The route runs from the start along the roads and back.
  ASSERT_GT(route.size(), 10u);
  EXPECT_NEAR(route.front().x, 240, 1e-9);
  EXPECT_NEAR(route.front().y, 400, 1e-9);  // the start snapped onto the street at y = 400
  EXPECT_NEAR(route.back().x, route.front().x, 1e-9);
  double drawn = 0;
  for (std::size_t k = 1; k < route.size(); ++k) drawn += std::hypot(route[k].x - route[k - 1].x, route[k].y - route[k - 1].y);
  EXPECT_NEAR(drawn, best, 1e-6);
  // The layer is as it was.
  EXPECT_EQ(roads.GetCount(kOrvKindArc, 1), arcsBefore);
  EXPECT_FALSE(roads.IsModified());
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
