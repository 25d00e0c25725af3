// Ordering 256 stops into a round trip over a road network of about 100,000
// arcs (a jittered street grid), beside networkx (python3-networkx) in the
// same run on the same network: our solver (snapping, one shortest-path
// search per stop, the genetic ordering) against networkx's distance matrix
// plus its simulated_annealing_tsp. The goal: faster, with a tour no longer.
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "gps/tsp_route_solver.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"

namespace {

const long kArcs = BenchSize("VELUNOR_BENCH_TSP_ARCS", 100000);
constexpr int kStops = 256;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::map<std::string, std::vector<double>> RunPeer(const std::string& folder) {
  return BenchRunPeer("/usr/bin/python3 '" + std::string(VELUNOR_BENCH_DIR) + "/gps_tsp_route_networkx.py' '" + folder +
                      "/edges.txt' '" + folder + "/stops.txt'");
}

}  // namespace

// Builds the grid, writes it and the stops out for the peer, solves, then runs the peer on those
// files. The order matters: node numbers exist only after RebuildNodes, and both files must be
// closed before networkx reads them.
int main() {
  const std::string folder = BenchFolder();
  // A grid of side x side crossings: 2 side (side - 1) arcs.
  int side = 2;
  while (2L * (side + 1) * side < kArcs) ++side;
  std::mt19937_64 rng(20261217);
  std::uniform_real_distribution<double> jitter(-20, 20);
  // For 100,000 arcs side ends at 224, giving 50,176 crossings and 99,904 arcs. Crossings are
  // stored row by row, so crossing (i, j) is at i * side + j, the same index that the stops are
  // drawn from.
  std::vector<_FPOINT> crossings;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) crossings.emplace_back(100.0 * j + jitter(rng), 100.0 * i + jitter(rng));
  OrvLayer roads;
  roads.Block().Type = kCoordPlane;
  roads.Block().Tolerance = 1e-6;
  roads.Block().ToleranceFixed = 1;
  auto at = [&](int i, int j) { return crossings[static_cast<std::size_t>(i) * side + j]; };
  const auto buildStart = std::chrono::steady_clock::now();
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      // Each crossing adds only the arcs towards the next column and the next row, so every street
      // is added once; the last column and row have no such neighbour.
      if (j + 1 < side) {
        const _FPOINT line[2] = {at(i, j), at(i, j + 1)};
        roads.AddArc(line, 2, 0, 0);
      }
      if (i + 1 < side) {
        const _FPOINT line[2] = {at(i, j), at(i + 1, j)};
        roads.AddArc(line, 2, 0, 0);
      }
    }
  roads.RebuildNodes(0, nullptr);
  const double buildSeconds = Seconds(buildStart);

  // The stops lie on crossings, so that both sides use the same graph.
  std::ofstream edges(folder + "/edges.txt");
  // Seventeen significant digits bring a double back unchanged, so both sides add up the same arc
  // lengths.
  edges.precision(17);
  // Arc and node numbers start at 1 and run up to and including the count.
  for (int a = 1; a <= roads.GetCount(kOrvKindArc, 1); ++a) {
    double length = 0;
    roads.GetArcLength(a, &length);
    const OrvArcRecord* arc = roads.GetArc(a, 0);
    edges << arc->N1 << ' ' << arc->N2 << ' ' << length << '\n';
  }
  edges.close();
  // Looks nodes up by exact coordinates, which works as long as a node's position equals its
  // crossing bit for bit. A miss would yield 0, which is below the first node number.
  std::map<std::pair<double, double>, int> nodeAt;
  for (int n = 1; n <= roads.GetCount(kOrvKindNode, 1); ++n)
    if (const OrvNodeRecord* node = roads.GetNode(n, 0)) nodeAt[{node->P[0], node->P[1]}] = n;
  OrvLayer points;
  std::vector<int> cities;
  std::set<int> used;
  std::uniform_int_distribution<int> pick(0, side * side - 1);
  const _FPOINT start = crossings[static_cast<std::size_t>(side / 2) * side + side / 2];
  // The start, the middle crossing, is marked as used so that it is not drawn again as a stop. It
  // goes first in stops.txt, ahead of the 256 others.
  used.insert(side / 2 * side + side / 2);
  std::ofstream stops(folder + "/stops.txt");
  stops << nodeAt[{start.x, start.y}];
  // Repeated draws are thrown away, so the loop needs at least 257 crossings to finish: a side of
  // 17 or more, which takes an arc setting above 544.
  while (static_cast<int>(cities.size()) < kStops) {
    const int k = pick(rng);
    if (!used.insert(k).second) continue;
    cities.push_back(points.AddPoint(1, &crossings[k], 0));
    stops << ' ' << nodeAt[{crossings[k].x, crossings[k].y}];
  }
  stops.close();

  TspRouteSolver solver;
  // A fixed seed keeps the genetic ordering's random choices the same from run to run.
  solver.seed = 7;
  std::vector<int> order;
  std::vector<double> legs;
  const auto solveStart = std::chrono::steady_clock::now();
  const int solved = solver.SolveOnNetwork(start, points, cities, roads, order, legs);
  const double ours = Seconds(solveStart);
  const double length = std::accumulate(legs.begin(), legs.end(), 0.0);
  BenchRecordTime("gps_tsp_route", ours, static_cast<double>(kStops));
  std::printf("tour: %d stops on %d arcs (grid built in %.2f s): solved %d in %.3f s, length %.0f m\n", kStops,
              roads.GetCount(kOrvKindArc, 1), buildSeconds, solved, ours, length);
  const auto peer = RunPeer(folder);
  std::error_code ignored;
  // The files are removed only after the peer has read them, and before the early return, so the
  // skipped case cleans up as well.
  std::filesystem::remove_all(folder, ignored);
  if (!peer.count("matrix") || !peer.count("tour")) {
    std::printf("  python3-networkx not available: the peer is skipped\n");
    return solved ? 0 : 1;
  }
  const double theirs = peer.at("matrix")[0] + peer.at("tour")[0];
  const double theirLength = peer.at("tour")[1];
  std::printf("  networkx: matrix %.3f s + simulated annealing %.3f s = %.3f s, length %.0f m\n", peer.at("matrix")[0],
              peer.at("tour")[0], theirs, theirLength);
  std::printf("  ours take %.3f of networkx's time (goal below 1); our tour is %.3f of its length (goal at most 1)\n",
              ours / theirs, length / theirLength);
  // The exit code reports only whether the route was solved; missing the goals for time or length
  // shows in the printed ratios alone.
  return solved ? 0 : 1;
}
