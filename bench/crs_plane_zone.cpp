// Ten million points between JGD2011 plane rectangular zone IX and JGD2011
// longitude/latitude through CoordInfo::ConvertPoints, against PROJ's C API
// (proj_trans_generic over the same arrays, EPSG:6677 and EPSG:6668 with
// longitude-first axes) in the same process. After the runs the program
// prints PROJ's time divided by ours for each direction (above 1: ours is
// faster) and the largest difference between the two results.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "crs/coord_info.h"

namespace {

const int kPoints = static_cast<int>(BenchSize("VELUNOR_BENCH_CRS_POINTS", 10000000));

CoordInfo MakeSystem(int type) {
  CoordInfo ci;
  CoordBlock b = ci.GetBlock();
  b.Type = static_cast<uint8_t>(type);
  b.JGD = 2;
  b.RectKei = 9;
  ci.SetBlock(b);
  return ci;
}

// Plane points of zone IX on a 100 km x 100 km square about its origin.
const std::vector<_FPOINT>& PlanePoints() {
  static std::vector<_FPOINT> points;
  if (points.empty()) {
    points.resize(kPoints);
    for (int i = 0; i < kPoints; ++i)
      points[i] = _FPOINT(-50000 + (i % 3163) * 31.6, -50000 + (i / 3163) * 31.6, 0);
  }
  return points;
}

const std::vector<_FPOINT>& LonLatPoints() {
  static std::vector<_FPOINT> points;
  if (points.empty()) {
    CoordInfo zone9 = MakeSystem(kCoordPlane), degrees = MakeSystem(kCoordDegrees);
    points.resize(kPoints);
    CoordInfo::ConvertPoints(zone9, PlanePoints().data(), degrees, points.data(), kPoints);
  }
  return points;
}

PJ* MakeProj(const char* from, const char* to) {
  PJ* raw = proj_create_crs_to_crs(PJ_DEFAULT_CTX, from, to, nullptr);
  if (!raw) return nullptr;
  PJ* norm = proj_normalize_for_visualization(PJ_DEFAULT_CTX, raw);
  proj_destroy(raw);
  return norm;
}

std::vector<_FPOINT> g_ours[2], g_proj[2];

void OursPlaneToLonLat(benchmark::State& state) {
  CoordInfo zone9 = MakeSystem(kCoordPlane), degrees = MakeSystem(kCoordDegrees);
  const auto& in = PlanePoints();
  g_ours[0].resize(kPoints);
  for (auto _ : state) {
    CoordInfo::ConvertPoints(zone9, in.data(), degrees, g_ours[0].data(), kPoints);
    benchmark::DoNotOptimize(g_ours[0].data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void OursLonLatToPlane(benchmark::State& state) {
  CoordInfo zone9 = MakeSystem(kCoordPlane), degrees = MakeSystem(kCoordDegrees);
  const auto& in = LonLatPoints();
  g_ours[1].resize(kPoints);
  for (auto _ : state) {
    CoordInfo::ConvertPoints(degrees, in.data(), zone9, g_ours[1].data(), kPoints);
    benchmark::DoNotOptimize(g_ours[1].data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void RunProj(benchmark::State& state, const char* from, const char* to,
             const std::vector<_FPOINT>& in, std::vector<_FPOINT>& out) {
  PJ* pj = MakeProj(from, to);
  if (!pj) {
    state.SkipWithError("PROJ could not set up the conversion");
    return;
  }
  out.resize(kPoints);
  for (auto _ : state) {
    std::copy(in.begin(), in.end(), out.begin());
    proj_trans_generic(pj, PJ_FWD, &out[0].x, sizeof(_FPOINT), kPoints, &out[0].y,
                       sizeof(_FPOINT), kPoints, nullptr, 0, 0, nullptr, 0, 0);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  proj_destroy(pj);
}

void ProjPlaneToLonLat(benchmark::State& state) {
  RunProj(state, "EPSG:6677", "EPSG:6668", PlanePoints(), g_proj[0]);
}

void ProjLonLatToPlane(benchmark::State& state) {
  RunProj(state, "EPSG:6668", "EPSG:6677", LonLatPoints(), g_proj[1]);
}

BENCHMARK(OursPlaneToLonLat)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ProjPlaneToLonLat)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OursLonLatToPlane)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ProjLonLatToPlane)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps each run's time per iteration for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

double MaxDifference(const std::vector<_FPOINT>& a, const std::vector<_FPOINT>& b) {
  double worst = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    worst = std::max({worst, std::fabs(a[i].x - b[i].x), std::fabs(a[i].y - b[i].y)});
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* ours, const char* proj) {
    auto o = reporter.times.find(std::string(ours) + "/iterations:3");
    auto p = reporter.times.find(std::string(proj) + "/iterations:3");
    if (o == reporter.times.end() || p == reporter.times.end() || o->second <= 0) return 0.0;
    return p->second / o->second;
  };
  std::printf("PROJ time / ours, plane IX to longitude/latitude: %.2f\n",
              ratio("OursPlaneToLonLat", "ProjPlaneToLonLat"));
  std::printf("PROJ time / ours, longitude/latitude to plane IX: %.2f\n",
              ratio("OursLonLatToPlane", "ProjLonLatToPlane"));
  if (!g_proj[0].empty())
    std::printf("largest difference to PROJ: %.3g degrees, %.3g m\n",
                MaxDifference(g_ours[0], g_proj[0]), MaxDifference(g_ours[1], g_proj[1]));
  benchmark::Shutdown();
  return 0;
}
