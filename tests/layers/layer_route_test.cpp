// Route search checked against Dijkstra of python3-networkx on random
// networks made here: jittered grids with diagonals and parallel arcs, one
// way arcs by a direction field, and per-direction costs from two fields.
// The costs must agree within 1e-9 relative and every route found must be a
// chain of arcs that may be travelled with exactly that cost.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "layer_topology_fixture.h"
#include "layers/orv_layer.h"

namespace {

constexpr const char* kScript = R"PY(
import sys
import networkx as nx
for name in sys.argv[1:]:
    g = nx.DiGraph()
    for line in open(name + '.edges'):
        u, v, w = line.split()
        u, v, w = int(u), int(v), float(w)
        if not g.has_edge(u, v) or g[u][v]['weight'] > w:
            g.add_edge(u, v, weight=w)
    with open(name + '.costs', 'w') as out:
        for line in open(name + '.queries'):
            s, t = [int(x) for x in line.split()]
            try:
                out.write('%.17g\n' % nx.dijkstra_path_length(g, s, t))
            except (nx.NetworkXNoPath, nx.NodeNotFound):
                out.write('-1\n')
)PY";

constexpr int kDirectionField = 0;
constexpr int kForwardCost = 1;  // and kForwardCost + 1 backwards

struct Network {
  OrvLayer layer;
  std::string edges;      // directed edges as networkx reads them
  std::string queries;
  std::vector<std::pair<int, int>> pairs;
  // The cheapest allowed cost from node u to v over one arc.
  std::map<std::pair<int, int>, double> step;
};

void AddEdge(Network& net, int u, int v, double w) {
  char text[96];
  std::snprintf(text, sizeof text, "%d %d %.17g\n", u, v, w);
  net.edges += text;
  auto [it, fresh] = net.step.insert({{u, v}, w});
  if (!fresh && w < it->second) it->second = w;
}

// fieldCosts: costs from the two cost fields (mode 0x13), else lengths.
void Build(Network& net, unsigned seed, bool fieldCosts) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> jitter(-0.3, 0.3), unit(0, 1), cost(0.5, 20);
  LayerTopologyFixture fx(net.layer);
  OrvDb* table = net.layer.GetKindDb(kOrvKindArc);
  table->AddFieldNamed(1, u"Dir", 0, 16);
  table->AddFieldNamed(4, u"Fwd", 0, 16);
  table->AddFieldNamed(4, u"Bwd", 0, 16);
  const int size = 12;
  std::vector<int> node((size + 1) * (size + 1));
  for (int j = 0; j <= size; ++j)
    for (int i = 0; i <= size; ++i) node[i + j * (size + 1)] = fx.Node(i * 10 + jitter(rng), j * 10 + jitter(rng));
  auto arc = [&](int a, int b) {
    if (unit(rng) < 0.2) std::swap(a, b);
    const int n = fx.Arc(a, b);
    table->SetRecordCount(n);
    const double r = unit(rng);
    const int dir = r < 0.6 ? 0 : (r < 0.8 ? 1 : -1);
    const double fwd = cost(rng), bwd = cost(rng);
    table->SetCellInt(kDirectionField, n, dir);
    table->SetCellDouble(kForwardCost, n, fwd);
    table->SetCellDouble(kForwardCost + 1, n, bwd);
    double length = 0;
    net.layer.GetArcLength(n, &length);
    const OrvNodeRecord* pa = net.layer.GetNode(a, 1);
    const OrvNodeRecord* pb = net.layer.GetNode(b, 1);
    const double euclid = std::hypot(pa->P[0] - pb->P[0], pa->P[1] - pb->P[1]);
    if (dir >= 0) AddEdge(net, a, b, fieldCosts ? fwd : euclid);
    if (dir <= 0) AddEdge(net, b, a, fieldCosts ? bwd : euclid);
  };
  for (int j = 0; j <= size; ++j)
    for (int i = 0; i <= size; ++i) {
      const int here = node[i + j * (size + 1)];
      if (i < size && unit(rng) < 0.9) arc(here, node[i + 1 + j * (size + 1)]);
      if (j < size && unit(rng) < 0.9) arc(here, node[i + (j + 1) * (size + 1)]);
      if (i < size && j < size && unit(rng) < 0.3) arc(here, node[i + 1 + (j + 1) * (size + 1)]);
      if (i < size && unit(rng) < 0.1) arc(here, node[i + 1 + j * (size + 1)]);  // a parallel arc
    }
  std::uniform_int_distribution<int> pick(1, net.layer.GetCount(kOrvKindNode, 1));
  for (int q = 0; q < 40; ++q) {
    const int s = pick(rng), t = pick(rng);
    if (s == t) continue;
    net.pairs.push_back({s, t});
    net.queries += std::to_string(s) + " " + std::to_string(t) + "\n";
  }
}

TEST(LayerRoute, CostsAgreeWithNetworkxDijkstra) {
  TestScratch scratch;
  const std::string script = scratch.Write("route.py", kScript);
  std::vector<std::unique_ptr<Network>> nets;
  std::string command = "/usr/bin/python3 " + script;
  int k = 0;
  for (unsigned seed : {3u, 4u, 5u})
    for (bool fieldCosts : {false, true}) {
      nets.push_back(std::make_unique<Network>());
      Build(*nets.back(), seed, fieldCosts);
      const std::string name = "net" + std::to_string(k++);
      scratch.Write(name + ".edges", nets.back()->edges);
      scratch.Write(name + ".queries", nets.back()->queries);
      command += " " + scratch.Path(name);
    }
  ASSERT_EQ(std::system(command.c_str()), 0);
  int found = 0, unreachable = 0;
  for (size_t n = 0; n < nets.size(); ++n) {
    Network& net = *nets[n];
    const bool fieldCosts = n % 2 == 1;
    std::ifstream costs(scratch.Path("net" + std::to_string(n) + ".costs"));
    for (const auto& [s, t] : net.pairs) {
      double expected = 0;
      costs >> expected;
      std::vector<int32_t> route;
      double cost = -1;
      const int ok = net.layer.FindRoute(s, t, route, &cost, fieldCosts ? kForwardCost : -1, fieldCosts ? 0x13 : 0, 0,
                                         0, 2 + kDirectionField, 0);
      SCOPED_TRACE(std::to_string(n) + ": " + std::to_string(s) + " to " + std::to_string(t));
      if (expected < 0) {
        EXPECT_EQ(ok, 0);
        ++unreachable;
        continue;
      }
      ASSERT_EQ(ok, 1);
      ++found;
      EXPECT_NEAR(cost, expected, 1e-9 * expected);
      ASSERT_GE(route.size(), 2u);
      EXPECT_EQ(route.front(), s);
      EXPECT_EQ(route.back(), t);
      double walked = 0;
      for (size_t i = 0; i + 1 < route.size(); ++i) {
        auto it = net.step.find({route[i], route[i + 1]});
        ASSERT_NE(it, net.step.end()) << "no allowed arc from " << route[i] << " to " << route[i + 1];
        walked += it->second;
      }
      EXPECT_NEAR(walked, cost, 1e-9 * cost);
    }
  }
  EXPECT_GT(found, 100);
  EXPECT_GT(unreachable + found, 200);
}

TEST(LayerRoute, EdgeCasesOfCostsDirectionsAndFilters) {
  OrvLayer layer;
  LayerTopologyFixture fx(layer);
  const int a = fx.Node(0, 0), b = fx.Node(10, 0), c = fx.Node(20, 0);
  const int longArc = fx.Arc(a, b, {{5, 4}});  // length 2 * sqrt(41)
  const int shortArc = fx.Arc(a, b);           // length 10
  const int oneWay = fx.Arc(c, b);             // from c to b only, with direction 1
  std::vector<int32_t> route;
  double cost = -1;
  ASSERT_EQ(layer.FindRoute(a, a, route, &cost, -1, 0, 0, 0, 0, 0), 1);
  EXPECT_TRUE(route.empty());
  EXPECT_EQ(cost, 0);
  ASSERT_EQ(layer.FindRoute(a, b, route, &cost, -1, 0, 0, 0, 0, 0), 1);
  EXPECT_NEAR(cost, 10, 1e-12);
  std::vector<int32_t> arcs;
  ASSERT_EQ(layer.NodePathArcs({a, a, b}, arcs, 0), 1);
  EXPECT_EQ(arcs, (std::vector<int32_t>{shortArc}));
  arcs.clear();
  EXPECT_EQ(layer.NodePathArcs({b, a}, arcs, 0), 1);
  EXPECT_EQ(arcs, (std::vector<int32_t>{-shortArc}));
  (void)longArc;
  // Forwards only: b to c goes against the arc.
  EXPECT_EQ(layer.FindRoute(b, c, route, &cost, -1, 0, 0, 0, 1, 0), 0);
  EXPECT_EQ(layer.FindRoute(c, b, route, &cost, -1, 0, 0, 0, 1, 0), 1);
  // A limit below the cost finds nothing.
  EXPECT_EQ(layer.FindRoute(a, b, route, &cost, -1, 0, 0, 0, 0, 5), 0);
  // The node filter keeps a selected target out.
  layer.GetNode(b, 1)->Flag |= kOrvFlagSelected;
  EXPECT_EQ(layer.FindRoute(a, b, route, &cost, -1, 0, 0, -1, 0, 0), 0);
  layer.GetNode(b, 1)->Flag &= ~kOrvFlagSelected;
  (void)oneWay;

  // Per-direction speeds: forwards 40, backwards 20 on an arc of length 10.
  OrvLayer speeds;
  LayerTopologyFixture sf(speeds);
  const int p = sf.Node(0, 0), q = sf.Node(10, 0);
  sf.Arc(p, q);
  OrvDb* table = speeds.GetKindDb(kOrvKindArc);
  table->AddFieldNamed(4, u"F", 0, 16);
  table->AddFieldNamed(4, u"B", 0, 16);
  table->SetRecordCount(1);
  table->SetCellDouble(0, 1, 40);
  table->SetCellDouble(1, 1, 20);
  ASSERT_EQ(speeds.FindRoute(p, q, route, &cost, 0, 0x11, 0, 0, 0, 0), 1);
  EXPECT_NEAR(cost, 0.25, 1e-12);
  // Each direction keeps its own cost.
  ASSERT_EQ(speeds.FindRoute(q, p, route, &cost, 0, 0x11, 0, 0, 0, 0), 1);
  EXPECT_NEAR(cost, 0.5, 1e-12);
  // Levels: 80 and above costs length x 3, below 60 the length, 0 closed.
  for (const auto& [value, expected] : std::vector<std::pair<int, double>>{{80, 30}, {40, 10}, {0, -1}}) {
    table->SetCellDouble(0, 1, value);
    const int ok = speeds.FindRoute(p, q, route, &cost, 0, 0x103, 0, 0, 0, 0);
    if (expected < 0) {
      EXPECT_EQ(ok, 0);
    } else {
      ASSERT_EQ(ok, 1) << value;
      EXPECT_NEAR(cost, expected, 1e-12);
    }
  }
  // A frontier node whose record is not valid fails the search.
  OrvLayer broken;
  LayerTopologyFixture bf(broken);
  const int x = bf.Node(0, 0), y = bf.Node(10, 0), z = bf.Node(20, 0);
  bf.Arc(x, y);
  bf.Arc(y, z);
  broken.GetNode(y, 1)->Valid = 0;
  EXPECT_EQ(broken.FindRoute(x, z, route, &cost, -1, 0, 0, 0, 0, 0), 0);
  // A neighbour whose record is not valid ends the search under the node
  // filter, and the route found by then is the answer: from y, the arc to x
  // comes first and reaches x before the arc to the broken z ends it.
  broken.GetNode(y, 1)->Valid = 1;
  broken.GetNode(z, 1)->Valid = 0;
  route.clear();
  ASSERT_EQ(broken.FindRoute(y, x, route, &cost, -1, 0, 0, -1, 0, 0), 1);
  EXPECT_EQ(route, (std::vector<int32_t>{y, x}));
  EXPECT_NEAR(cost, 10, 1e-12);
}

}  // namespace
