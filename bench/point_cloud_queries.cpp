// Point-cloud queries over 10 million random coloured points beside numpy
// in the same run, on the same points: the layer is built by insertion,
// written by the tree writer and loaded from its files as a project opens
// it (the point file mapped); then the rectangle query (OrvWClp::QueryRect)
// beside numpy's filter of the same rectangle, and the view-volume query
// (OrvWClp::Query) for a plain and a turned view beside numpy carrying every
// point through the same matrix and keeping those in the clip box. Both
// sides deliver float32 coordinates and colours. The rectangle counts must
// agree; the view query delivers whole leaves, at least numpy's points.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "../tests/project/point_cloud_index_writer.h"
#include "bench_scratch.h"
#include "platform/plat_utf8.h"
#include "project/orv_wclp.h"

namespace {

// Builds a cloud, saves it, opens it again and puts three queries to it, then hands the same
// rectangle and matrices to a numpy script. The built tree lives in an inner block, so it is gone
// before the load and the queries meet only the reloaded layer. The script's answers come back
// keyed by query, time first and count second, and feed both the printout and the agreement test
// that sets the exit code.
const long kPoints = BenchSize("VELUNOR_BENCH_CLOUD_POINTS", 10000000);
constexpr int kRepeats = 3;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Keeps the shortest of kRepeats runs, which is the one least disturbed by other work; the count
// is that of the last run.
template <class Job>
double Best(Job job, int64_t* count) {
  double best = 1e300;
  for (int i = 0; i < kRepeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    *count = job();
    best = std::min(best, Seconds(start));
  }
  return best;
}

// Seventeen significant digits bring a double back unchanged, so both sides compute with the same
// numbers. Commas without spaces keep the list a single shell argument: 1 and 0.5 give "1,0.5".
std::string Numbers(const double* values, int n) {
  std::string text;
  char piece[64];
  for (int i = 0; i < n; ++i) {
    std::snprintf(piece, sizeof piece, "%s%.17g", i ? "," : "", values[i]);
    text += piece;
  }
  return text;
}

}  // namespace

int main() {
  const std::string folder = BenchFolder();
  const double bounds[6] = {0, 0, 10000, 10000, 0, 0};
  bool agree = true;
  {
    OrvWClp built;
    built.MakeEmptyPointStore();
    built.MakeMainRoot(bounds);
    // The fixed seed gives the same cloud on each run of the same build, so counts can be compared
    // between runs.
    std::mt19937_64 rng(20261230);
    std::uniform_real_distribution<double> across(0, 10000), up(0, 300);
    std::vector<OrvWClp::Point> points(static_cast<size_t>(kPoints));
    for (auto& p : points) {
      p.x = across(rng);
      p.y = across(rng);
      p.z = up(rng);
      // One draw supplies all three colours from its low 24 bits: an ending of 0x030201 gives red
      // 1, green 2, blue 3.
      const uint64_t c = rng();
      p.red = static_cast<uint8_t>(c);
      p.green = static_cast<uint8_t>(c >> 8);
      p.blue = static_cast<uint8_t>(c >> 16);
    }
    auto start = std::chrono::steady_clock::now();
    built.AddPoints(points);
    std::printf("insertion of %ld points: %.3f s\n", kPoints, Seconds(start));
    start = std::chrono::steady_clock::now();
    project_test::WritePointCloudFiles(plat::FromUtf8(folder + "/cloud.pcl"), u"bench", bounds, built.GetMainRoot());
    std::printf("tree writer: %.3f s\n", Seconds(start));
  }
  OrvWClp layer;
  auto start = std::chrono::steady_clock::now();
  if (layer.LoadIndex(plat::FromUtf8(folder + "/cloud.pcl"), 0) != 1) {
    std::printf("the written cloud does not load\n");
    return 1;
  }
  std::printf("load: %.3f s\n", Seconds(start));

  std::vector<OrvWClp::Vertex> vertices;
  std::vector<OrvWClp::Colour> colours;
  // The sides are 3086.5 each in a square of 10,000, so about 9.5 % of the points fall inside,
  // some 953,000 of 10 million.
  const OrvWClp::Rect rect{2345.6, 3456.7, 5432.1, 6543.2};
  int64_t inRect = 0;
  const double rectSeconds = Best(
      [&] { return layer.QueryRect(layer.GetMainRoot(), rect, &vertices, &colours, 1); }, &inRect);
  BenchRecordTime("point_cloud_query_rect", rectSeconds, static_cast<double>(kPoints));

  QyTransform3D::Matrix4 plain;
  // Scale and shift are chosen together: x from 4000 to 7000 maps to -1.1 to 1.1, and y from 5000
  // to 7500 likewise. The range from -1 to 1 therefore holds x from about 4136 to 6864, and the
  // edges cut through the data.
  plain.m[0][0] = 2.2 / 3000;
  plain.m[0][3] = -1.1 - 4000 * plain.m[0][0];
  plain.m[1][1] = 2.2 / 2500;
  plain.m[1][3] = -1.1 - 5000 * plain.m[1][1];
  plain.m[2][2] = 0.03;
  plain.m[2][3] = 0.5;
  QyTransform3D::Matrix4 turned;
  // The rows below turn by a about the vertical axis (about 29 degrees) and then tilt by t about
  // the horizontal one (about 20 degrees). With s, 1800 units from the centre reach 1 in the first
  // two rows.
  const double a = 0.5, t = 0.35, s = 1.0 / 1800;
  const double rows[3][3] = {{std::cos(a), -std::sin(a), 0},
                             {std::sin(a) * std::cos(t), std::cos(a) * std::cos(t), -std::sin(t)},
                             {std::sin(a) * std::sin(t), std::cos(a) * std::sin(t), std::cos(t)}};
  const double centre[3] = {6000, 4000, 150};
  for (int r = 0; r < 3; ++r) {
    // shift gathers where the scaled row sends the centre; subtracting it puts the centre at 0, 0
    // and 4 in the three rows, whatever the angles.
    double shift = 0;
    for (int c = 0; c < 3; ++c) {
      turned.m[r][c] = rows[r][c] * (r < 2 ? s : 0.004);
      shift += turned.m[r][c] * centre[c];
    }
    turned.m[r][3] = (r < 2 ? 0.0 : 4.0) - shift;
  }
  const QyTransform3D::Matrix4* views[] = {&plain, &turned};
  int64_t inView[2] = {};
  double viewSeconds[2] = {};
  for (int k = 0; k < 2; ++k) {
    viewSeconds[k] = Best([&] { return layer.Query(*views[k], 0, &vertices, &colours, 1); }, &inView[k]);
    BenchRecordTime(k == 0 ? "point_cloud_query_view" : "point_cloud_query_view_turned", viewSeconds[k],
                    static_cast<double>(kPoints));
  }

  const double rectNumbers[4] = {rect.minX, rect.minY, rect.maxX, rect.maxY};
  // The arguments are positional: point file, rectangle as minimum then maximum corner, the two
  // matrices row by row, and the repeat count, so numpy gets as many runs as our side.
  const auto peer = BenchRunPeer("/usr/bin/python3 '" + std::string(VELUNOR_BENCH_DIR) +
                                 "/point_cloud_queries_numpy.py' '" + folder + "/cloud.pcl.cps' " +
                                 Numbers(rectNumbers, 4) + " " + Numbers(&plain.m[0][0], 16) + " " +
                                 Numbers(&turned.m[0][0], 16) + " " + std::to_string(kRepeats));
  std::printf("%ld points, best of %d runs:\n", kPoints, kRepeats);
  auto line = [&](const char* what, const char* key, double ours, int64_t count) {
    std::printf("  %-22s ours %8.4f s (%lld points)", what, ours, static_cast<long long>(count));
    // The numpy half is printed only when its key came back, so our own figures appear without the
    // peer too. A ratio of 0.25 means a quarter of numpy's time.
    if (peer.count(key)) {
      const double theirs = peer.at(key)[0];
      std::printf("   numpy %8.4f s (%.0f points)   ours take %.3f of numpy's time (goal below 1)", theirs,
                  peer.at(key)[1], ours / theirs);
    }
    std::printf("\n");
  };
  line("rectangle", "rect", rectSeconds, inRect);
  line("view volume, plain", "view0", viewSeconds[0], inView[0]);
  line("view volume, turned", "view1", viewSeconds[1], inView[1]);
  if (peer.empty()) {
    std::printf("  numpy not available: the peer is skipped\n");
  } else {
    // The rectangle must match to the point, while a view may only exceed: against 100 points from
    // numpy, 130 pass and 99 fail. Without the peer, agree stays true and the run succeeds.
    agree = static_cast<int64_t>(peer.at("rect")[1]) == inRect &&
            inView[0] >= static_cast<int64_t>(peer.at("view0")[1]) &&
            inView[1] >= static_cast<int64_t>(peer.at("view1")[1]);
  }
  std::printf("peak resident size %.0f MB\n", BenchPeakMegabytes());
  // With an error code, a failed removal does not throw and leaves the exit code to the
  // comparison.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (!agree) std::printf("the two sides disagree\n");
  return agree ? 0 : 1;
}
