// The measuring balloon over a 100,000-vertex polyline in a degree layer: the
// length and area recomputed on every cursor move, beside pyproj's geodesic
// Geod.polygon_area_perimeter over the same vertices in the same run.
//
// Ours is timed two ways: the tool's way (the picked points converted into
// UTM and summed once as they are picked, each move adding only the cursor's
// leg and triangle) and a full recomputation of every vertex on every move.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "crs/coord_info.h"
#include "mapview/map_measure.h"

namespace {

const int kVertices = static_cast<int>(BenchSize("VELUNOR_BENCH_MEASURE_VERTICES", 100000));
constexpr double kCentreLon = 139.75, kCentreLat = 35.68;

void MakeDegreeSystem(CoordInfo& info) {
  CoordBlock& b = info.Block();
  b.Type = kCoordDegrees;
  b.JGD = 1;
  const _FPOINT corners[4] = {{kCentreLon - 0.5, kCentreLat - 0.5},
                              {kCentreLon - 0.5, kCentreLat + 0.5},
                              {kCentreLon + 0.5, kCentreLat + 0.5},
                              {kCentreLon + 0.5, kCentreLat - 0.5}};
  for (int i = 0; i < 4; ++i) b.RectQP[i] = b.DegQP[i] = corners[i];
  info.Recompute();
}

// A walk around a district: a wavy ring of about 10 km across.
const std::vector<_FPOINT>& Vertices() {
  static const std::vector<_FPOINT> points = [] {
    std::mt19937_64 rng(2026);
    std::uniform_real_distribution<double> noise(-0.00002, 0.00002);
    std::vector<_FPOINT> v;
    for (int i = 0; i < kVertices; ++i) {
      const double a = i * 2 * M_PI / kVertices;
      const double r = 0.05 + 0.01 * std::sin(7 * a) + 0.004 * std::sin(31 * a);
      v.push_back(_FPOINT(kCentreLon + r * std::cos(a) + noise(rng), kCentreLat + 0.8 * r * std::sin(a) + noise(rng)));
    }
    return v;
  }();
  return points;
}

// Cursor positions of successive moves near the last vertex.
_FPOINT CursorAt(int move) { return _FPOINT(kCentreLon + 0.05 + 0.00001 * (move % 100), kCentreLat - 0.001); }

void BM_BalloonIncremental(benchmark::State& state) {
  CoordInfo system;
  MakeDegreeSystem(system);
  RangeMeasurer measurer(&system);
  for (const _FPOINT& p : Vertices()) measurer.Append(p);
  int move = 0;
  for (auto _ : state) {
    const RangeMeasurement m = measurer.Measure(CursorAt(move++));
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_BalloonIncremental);

void BM_BalloonFullRecompute(benchmark::State& state) {
  CoordInfo system;
  MakeDegreeSystem(system);
  int move = 0;
  for (auto _ : state) {
    const RangeMeasurement m = MeasureRange(&system, Vertices(), CursorAt(move++));
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_BalloonFullRecompute)->Unit(benchmark::kMillisecond);

double SecondsPer(const std::function<void()>& work, int repeats) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / repeats;
}

// pyproj's geodesic area and perimeter of the same ring, per call, timed
// inside the interpreter (the reading of the vertices left out).
double PyprojSeconds(double* area, double* perimeter) {
  const std::string folder = BenchFolder();
  const std::string lons = folder + "/lons.txt", lats = folder + "/lats.txt", script = folder + "/peer.py";
  {
    std::ofstream x(lons), y(lats);
    x.precision(12);
    y.precision(12);
    for (const _FPOINT& p : Vertices()) x << p.x << "\n", y << p.y << "\n";
    const _FPOINT c = CursorAt(0);
    x << c.x << "\n";
    y << c.y << "\n";
  }
  std::ofstream(script) << "import sys, time\n"
                           "from pyproj import Geod\n"
                           "lons=[float(v) for v in open(sys.argv[1])]\n"
                           "lats=[float(v) for v in open(sys.argv[2])]\n"
                           "g=Geod(ellps='GRS80')\n"
                           "n=5\n"
                           "t=time.perf_counter()\n"
                           "for i in range(n): a,p=g.polygon_area_perimeter(lons,lats)\n"
                           "print((time.perf_counter()-t)/n, abs(a), p)\n";
  const std::string command = "/usr/bin/python3 '" + script + "' '" + lons + "' '" + lats + "'";
  FILE* pipe = popen(command.c_str(), "r");
  double seconds = -1;
  if (pipe) {
    if (std::fscanf(pipe, "%lf %lf %lf", &seconds, area, perimeter) != 3) seconds = -1;
    pclose(pipe);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  CoordInfo system;
  MakeDegreeSystem(system);
  RangeMeasurer measurer(&system);
  const double picking = SecondsPer([&] {
    measurer.Clear();
    for (const _FPOINT& p : Vertices()) measurer.Append(p);
  }, 3);
  int move = 0;
  RangeMeasurement m;
  const double incremental = SecondsPer([&] { m = measurer.Measure(CursorAt(move++)); }, 100000);
  const double full = SecondsPer([&] { m = MeasureRange(&system, Vertices(), CursorAt(move++)); }, 10);
  m = measurer.Measure(CursorAt(0));
  double area = 0, perimeter = 0;
  const double peer = PyprojSeconds(&area, &perimeter);
  BenchRecordTime("measure_balloon_full", full, kVertices);
  std::printf("Measuring balloon over %d vertices in degrees, per cursor move: ours %.3g s (points picked once: "
              "%.3f s for all), ours recomputing every vertex %.4f s; pyproj Geod.polygon_area_perimeter %.4f s\n",
              kVertices, incremental, picking, full, peer);
  if (peer > 0) {
    std::printf("  faster than pyproj: %.0f times per move, %.1f times recomputing every vertex (goal: faster)\n",
                peer / incremental, peer / full);
    // The area in UTM of the extent's central zone against the geodesic one.
    std::printf("  area UTM %.1f m2, geodesic %.1f m2 (ratio %.6f); geodesic perimeter %.1f m\n", m.area, area,
                m.area / area, perimeter);
  }
  std::filesystem::remove_all(BenchFolder());
  return 0;
}
