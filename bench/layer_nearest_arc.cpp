// Nearest-arc and snap searches of the map tools for 1 million cursor
// positions over a layer of 1 million arcs (the layer's arc and node covers
// built once), beside GEOS's STRtree `nearest` (python3-shapely) answering
// the nearest arc of every cursor on the same arcs in the same run. Both
// sides report their index build and query times; the nearest distances of
// the cursors with an arc within the search radius are compared.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_cover_quad.h"

namespace {

const long kArcs = BenchSize("VELUNOR_BENCH_ARCS", 1000000);
const long kCursors = BenchSize("VELUNOR_BENCH_CURSORS", 1000000);
// A town of 20 km by 20 km; arcs of two to four vertices, steps of up to 30 m.
constexpr double kSide = 20000;
constexpr double kRadius = 15;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BuildArcs(OrvLayer& layer, std::vector<double>& flat, std::vector<int>& counts) {
  layer.Block().Type = kCoordPlane;
  layer.Block().Tolerance = 1e-6;
  layer.Block().ToleranceFixed = 1;
  std::mt19937_64 rng(20261217);
  std::uniform_real_distribution<double> coord(0, kSide), step(-30, 30);
  std::uniform_int_distribution<int> corners(2, 4);
  layer.ReserveArcs(static_cast<int>(kArcs));
  std::vector<_FPOINT> line;
  for (long a = 0; a < kArcs; ++a) {
    line.clear();
    line.emplace_back(coord(rng), coord(rng));
    for (int k = corners(rng) - 1; k > 0; --k) line.emplace_back(line.back().x + step(rng), line.back().y + step(rng));
    layer.AddArc(line.data(), static_cast<int>(line.size()), 0, 0);
    counts.push_back(static_cast<int>(line.size()));
    for (const _FPOINT& p : line) {
      flat.push_back(p.x);
      flat.push_back(p.y);
    }
  }
}

}  // namespace

int main() {
  const std::string folder = BenchFolder();
  OrvLayer layer;
  std::vector<double> flat;
  std::vector<int> counts;
  auto start = std::chrono::steady_clock::now();
  BuildArcs(layer, flat, counts);
  layer.RebuildNodes(0, nullptr);
  const double fill = Seconds(start);
  start = std::chrono::steady_clock::now();
  layer.BuildCover(kOrvKindArc, 0);
  layer.BuildCover(kOrvKindNode, 0);
  const double coverBuild = Seconds(start);

  std::vector<_FPOINT> cursors;
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> coord(0, kSide);
  for (long c = 0; c < kCursors; ++c) cursors.emplace_back(coord(rng), coord(rng));
  {
    std::ofstream arcs(folder + "/arcs.bin", std::ios::binary);
    arcs.write(reinterpret_cast<const char*>(counts.data()), static_cast<std::streamsize>(counts.size() * sizeof(int)));
    std::ofstream vertices(folder + "/vertices.bin", std::ios::binary);
    vertices.write(reinterpret_cast<const char*>(flat.data()), static_cast<std::streamsize>(flat.size() * sizeof(double)));
    std::ofstream out(folder + "/cursors.bin", std::ios::binary);
    for (const _FPOINT& p : cursors) {
      out.write(reinterpret_cast<const char*>(&p.x), sizeof p.x);
      out.write(reinterpret_cast<const char*>(&p.y), sizeof p.y);
    }
  }

  // The nearest arc point (vertices and segments, the nearer winning).
  std::vector<double> nearest(cursors.size(), -1);
  std::vector<_ITEMIDEx> hits;
  long found = 0;
  start = std::chrono::steady_clock::now();
  for (size_t c = 0; c < cursors.size(); ++c) {
    if (layer.FindNearestArcPoints(cursors[c], kNearArcSegments, _FPOINT(kRadius, kRadius, 0), hits, 1, nullptr,
                                   nullptr, 0)) {
      nearest[c] = hits.front().distance;
      ++found;
    }
  }
  const double nearestTime = Seconds(start);

  // The snap target of the editing tools: nodes, inner vertices, segment
  // points and midpoints.
  long snapped = 0;
  start = std::chrono::steady_clock::now();
  for (const _FPOINT& p : cursors) {
    _FPOINT target;
    if (layer.FindSnapTarget(kSnapNode | kSnapVertex | kSnapSegment | kSnapMidpoint, p, kRadius, kRadius, 1, &target,
                             nullptr, nullptr, 0))
      ++snapped;
  }
  const double snapTime = Seconds(start);

  const std::string command = "/usr/bin/python3 '" + std::string(VELUNOR_BENCH_DIR) +
                              "/layer_nearest_arc_strtree.py' '" + folder + "' " + std::to_string(kRadius);
  const auto peer = BenchRunPeer(command);

  std::printf("%ld arcs, %ld cursors, search radius %.0f m\n", kArcs, kCursors, kRadius);
  std::printf("layer filled and noded in %.3f s; arc and node covers built in %.3f s", fill, coverBuild);
  if (peer.count("build")) std::printf("; STRtree built in %.3f s", peer.at("build")[0]);
  std::printf("\n");
  std::printf("nearest arc point: %.3f s (%.2f us/cursor, %ld within the radius)\n", nearestTime,
              nearestTime * 1e6 / static_cast<double>(kCursors), found);
  std::printf("snap target:       %.3f s (%.2f us/cursor, %ld snapped)\n", snapTime,
              snapTime * 1e6 / static_cast<double>(kCursors), snapped);
  BenchRecordTime("layer_nearest_arc_points", nearestTime, static_cast<double>(kCursors));
  BenchRecordTime("layer_snap_target", snapTime, static_cast<double>(kCursors));
  int status = 0;
  if (peer.count("nearest")) {
    const double theirs = peer.at("nearest")[0];
    std::printf("STRtree nearest:   %.3f s (%.2f us/cursor): the nearest-arc search takes %.3f and the snap %.3f of "
                "its time (goal below 1)\n",
                theirs, theirs * 1e6 / static_cast<double>(kCursors), nearestTime / theirs, snapTime / theirs);
    // The distances of the cursors with an arc within the radius.
    std::ifstream in(folder + "/distances.bin", std::ios::binary);
    std::vector<double> distances(cursors.size());
    in.read(reinterpret_cast<char*>(distances.data()), static_cast<std::streamsize>(distances.size() * sizeof(double)));
    long compared = 0, differ = 0;
    for (size_t c = 0; c < cursors.size(); ++c) {
      const bool ours = nearest[c] >= 0, within = distances[c] <= kRadius;
      if (ours != within || (ours && std::fabs(nearest[c] - distances[c]) > 1e-7)) ++differ;
      compared += ours ? 1 : 0;
    }
    std::printf("distances compared: %ld, differing: %ld\n", compared, differ);
    if (differ != 0) status = 1;
  } else {
    std::printf("python3-shapely not available: the STRtree peer is skipped\n");
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
