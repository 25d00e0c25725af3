// Two jobs of the geometry core beside GEOS (python3-shapely) in the same
// run, on the same inputs:
// - Douglas-Peucker simplification of 10 million vertices (100 random-walk
//   lines of 100,000) by QySimplifyToArray, beside LineString.simplify with
//   preserve_topology=False; the kept vertex counts must agree.
// - Matching 1 million offered segments (the edges of a triangulated
//   jittered grid, each inner edge offered twice, in random order and
//   direction) to one record per distinct segment by
//   LINEQuadTree::FindOrAddSegment, then listing the segments at every
//   point by LINEQuadTree::FindSegmentsAt; beside an STRtree over the
//   offers, queried offer by offer and point by point with the exact end
//   test vectorised by numpy. The distinct and found counts must agree.
// The STRtree side pays Python's loop around each query; its tree build is
// timed apart and the geometry construction is left out.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "geometry/line_quad_tree.h"
#include "geometry/qy_simplify_to_array.h"

namespace {

const long kVertices = BenchSize("VELUNOR_BENCH_SIMPLIFY_VERTICES", 10000000);
const long kOffers = BenchSize("VELUNOR_BENCH_SEGMENT_OFFERS", 1000000);
constexpr long kLineLength = 100000;
constexpr double kTolerance = 2.0;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Writes the bare elements in the machine's byte order, without a count or type, so the reader
// must know the element type: int64 for line lengths, double for coordinates, int32 for offers.
template <class T>
void WriteRaw(const std::string& path, const std::vector<T>& values) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(T)));
}

std::map<std::string, std::vector<double>> RunPeer(const std::string& arguments) {
  return BenchRunPeer("/usr/bin/python3 '" + std::string(VELUNOR_BENCH_DIR) + "/geometry_simplify_segments_geos.py' " +
                      arguments);
}

// The place of the seconds in the peer's figures differs by job, 2 for simplify and 1 for the
// segment steps, hence secondsAt. A key the peer did not report prints nothing.
void Ratio(const char* what, double ours, const std::map<std::string, std::vector<double>>& peer,
           const char* key, int secondsAt) {
  if (!peer.count(key)) return;
  const double theirs = peer.at(key)[static_cast<size_t>(secondsAt)];
  std::printf("  %-26s ours %9.3f s   GEOS %9.3f s   ours take %.3f of GEOS's time (goal below 1)\n", what, ours,
              theirs, ours / theirs);
}

bool Simplify(const std::string& folder) {
  std::mt19937_64 rng(20261217);
  std::normal_distribution<double> turn(0, 0.35), step(1, 0.2);
  const long lineCount = std::max(1L, kVertices / kLineLength);
  std::vector<_FPOINT> points;
  points.reserve(static_cast<size_t>(kVertices));
  std::vector<int64_t> counts;
  for (long l = 0; l < lineCount; ++l) {
    // The last line takes whatever is left over. With 250,000 vertices there are two lines, of
    // 100,000 and 150,000; with 40,000 there is one line of 40,000.
    const long n = l + 1 < lineCount ? kLineLength : kVertices - kLineLength * (lineCount - 1);
    double x = 0, y = 1000.0 * l, heading = 0;
    for (long i = 0; i < n; ++i) {
      // The turn is added to the running heading and not drawn afresh, so the line bends gradually
      // and neighbouring vertices stay correlated.
      heading += turn(rng);
      const double s = step(rng);
      x += s * std::cos(heading);
      y += s * std::sin(heading);
      points.emplace_back(x, y);
    }
    counts.push_back(n);
  }
  std::vector<double> xy;
  xy.reserve(points.size() * 2);
  // The coordinates are flattened to x, y pairs so that the file does not depend on the layout of
  // _FPOINT.
  for (const _FPOINT& p : points) xy.insert(xy.end(), {p.x, p.y});
  WriteRaw(folder + "/lines.bin", counts);
  WriteRaw(folder + "/points.bin", xy);
  xy = {};

  // Room for the longest line, the last one with its remainder: 100,000 + 50,000 + 1 for 250,000
  // vertices. It is allocated before the clock starts, which keeps that cost out of the timing.
  std::vector<_FPOINT> out(static_cast<size_t>(kLineLength) + static_cast<size_t>(kVertices % kLineLength) + 1);
  long kept = 0;
  const auto start = std::chrono::steady_clock::now();
  size_t at = 0;
  for (int64_t n : counts) {
    if (out.size() < static_cast<size_t>(n)) out.resize(static_cast<size_t>(n));
    // Every line overwrites the same output, since only the number of kept vertices is compared.
    // The offset at steps through the one shared point array by each line's length.
    kept += QySimplifyToArray(points.data() + at, static_cast<int>(n), kTolerance, out.data());
    at += static_cast<size_t>(n);
  }
  const double ours = Seconds(start);
  BenchRecordTime("geometry_simplify_dp", ours, static_cast<double>(kVertices));
  // std::to_string writes six decimals, so 2.0 arrives as 2.000000; a tolerance needing more
  // digits would reach the peer rounded and the kept counts could differ.
  const auto peer = RunPeer("simplify '" + folder + "/lines.bin' '" + folder + "/points.bin' " +
                            std::to_string(kTolerance));
  std::printf("simplify: %ld lines, %ld vertices, tolerance %.1f: %ld kept", lineCount, kVertices, kTolerance, kept);
  if (peer.count("simplify")) std::printf(", GEOS kept %.0f", peer.at("simplify")[3]);
  std::printf("\n");
  Ratio("Douglas-Peucker", ours, peer, "simplify", 2);
  if (peer.empty()) std::printf("  python3-shapely not available: the GEOS peer is skipped\n");
  // An absent peer counts as agreement, so the benchmark still succeeds without shapely. The count
  // comes back as a double, which holds whole numbers of this size exactly.
  return peer.empty() || static_cast<long>(peer.at("simplify")[3]) == kept;
}

// With 1,000,000 offers asked for, the root of 166,666.7 is 408.2, so side is 409 and there are
// 408 x 408 cells. That gives 998,784 offers, over 333,744 grid edges and 166,464 diagonals:
// 500,208 distinct segments.
bool Segments(const std::string& folder) {
  // A jittered grid whose cells are cut into two triangles: 6 offers a cell.
  const int side = static_cast<int>(std::sqrt(static_cast<double>(kOffers) / 6)) + 1;
  std::mt19937_64 rng(4132);
  // Points move by at most 3 on a spacing of 10, so neighbours stay at least 4 apart and no two
  // grid points coincide. Different index pairs thus always mean different segments.
  std::uniform_real_distribution<double> jitter(-0.3, 0.3);
  std::vector<_FPOINT> points;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) points.emplace_back(10.0 * (i + jitter(rng)), 10.0 * (j + jitter(rng)));
  std::vector<int32_t> offers;
  auto id = [side](int i, int j) { return i * side + j; };
  for (int i = 0; i + 1 < side; ++i)
    for (int j = 0; j + 1 < side; ++j) {
      const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
      // Both triangles contain the diagonal, once as c to a and once as a to c. The outer sides
      // are shared with the neighbouring cells in the same way, except along the rim, where an
      // edge is offered once.
      const int triangles[2][3] = {{a, b, c}, {a, c, d}};
      for (const auto& t : triangles)
        for (int e = 0; e < 3; ++e) offers.insert(offers.end(), {t[e], t[(e + 1) % 3]});
    }
  const size_t offerCount = offers.size() / 2;
  // A Fisher-Yates shuffle from the back. An offer is two consecutive indices, so both are swapped
  // together; swapping one alone would create segments that are not in the grid.
  for (size_t i = offerCount - 1; i > 0; --i) {
    const size_t k = rng() % (i + 1);
    std::swap(offers[2 * i], offers[2 * k]);
    std::swap(offers[2 * i + 1], offers[2 * k + 1]);
    // Turning about half of the offers round means a match must hold whichever end comes first.
    if (rng() & 1) std::swap(offers[2 * i], offers[2 * i + 1]);
  }
  std::vector<double> xy;
  for (const _FPOINT& p : points) xy.insert(xy.end(), {p.x, p.y});
  WriteRaw(folder + "/grid.bin", xy);
  WriteRaw(folder + "/offers.bin", offers);

  auto start = std::chrono::steady_clock::now();
  LINEQuadTree tree;
  // The set-up is timed apart from the matching because the peer's tree build is reported apart
  // too.
  tree.Init(static_cast<int>(points.size()), points.data(), static_cast<int>(offerCount), nullptr, 50);
  const double build = Seconds(start);
  start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < offerCount; ++i)
    tree.FindOrAddSegment(points[static_cast<size_t>(offers[2 * i])], points[static_cast<size_t>(offers[2 * i + 1])]);
  const double match = Seconds(start);
  long found = 0;
  start = std::chrono::steady_clock::now();
  for (const _FPOINT& p : points) {
    // A new list for each point keeps results from piling up across points; making and freeing it
    // is part of the measured time. A segment listed at both of its ends adds two to found.
    QuadTreeResultList list;
    found += tree.FindSegmentsAt(nullptr, p, 0, &list, 1e-10);
  }
  const double at = Seconds(start);
  BenchRecordTime("geometry_segment_match", match, static_cast<double>(offerCount));
  BenchRecordTime("geometry_segments_at", at, static_cast<double>(points.size()));

  const auto peer = RunPeer("segments '" + folder + "/grid.bin' '" + folder + "/offers.bin'");
  std::printf("segments: %zu offers over %zu points: %d distinct, %ld found at the points", offerCount,
              points.size(), tree.SegmentCount(), found);
  if (peer.count("match")) std::printf("; GEOS %.0f distinct, %.0f found", peer.at("match")[2], peer.at("at")[2]);
  std::printf("\n");
  Ratio("set-up (tree)", build, peer, "build", 1);
  Ratio("matching the offers", match, peer, "match", 1);
  Ratio("segments at each point", at, peer, "at", 1);
  // Ratio looks its figure up in a map, so the peer's three times are summed into a one-entry map
  // with a filler 0 in front, which puts the sum at index 1 like the others.
  if (peer.count("match"))
    Ratio("all of it", build + match + at,
          {{"all", {0, peer.at("build")[1] + peer.at("match")[1] + peer.at("at")[1]}}}, "all", 1);
  if (peer.empty()) std::printf("  python3-shapely not available: the STRtree peer is skipped\n");
  return peer.empty() || (static_cast<long>(peer.at("match")[2]) == tree.SegmentCount() &&
                          static_cast<long>(peer.at("at")[2]) == found);
}

}  // namespace

int main() {
  const std::string folder = BenchFolder();
  // Both jobs run before either result is looked at, so a disagreement in the first does not hide
  // the second.
  const bool simplified = Simplify(folder);
  const bool matched = Segments(folder);
  std::printf("peak resident size %.0f MB\n", BenchPeakMegabytes());
  std::error_code ignored;
  // With the error_code overload, a failed removal does not throw and cannot change the exit code.
  std::filesystem::remove_all(folder, ignored);
  if (!simplified || !matched) std::printf("the two sides disagree\n");
  return simplified && matched ? 0 : 1;
}
