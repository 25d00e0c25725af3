// The four-corner warp of a 20,000 x 20,000 RGB image (a turned, sheared
// quadrilateral into a 14,000 x 12,000 picture, nearest samples) beside
// gdalwarp doing the same warp through the four corners as control points
// (-order 1 -r near) in the same run, with the peak memory of each.
// Goal: faster than gdalwarp. VELUNOR_BENCH_RASTER_SIZE sets another side.
// The image is one 500 x 500 tile repeated: the warp holds it whole in
// memory, gdalwarp reads it as a mosaic of that tile from a VRT.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench_scratch.h"
#include "graphics/packed_dib.h"
#include "platform/plat_process.h"
#include "raster/orv_image.h"
#include "bench_tile_mosaic.h"

namespace {

constexpr int kTile = kBenchTile;

int Side() {
  const long side = BenchEnvNumber("VELUNOR_BENCH_RASTER_SIZE", 0);
  return side > 0 ? static_cast<int>(side) : std::max(kTile, static_cast<int>(std::lround(20000 * std::sqrt(BenchScale()))));
}
int OutWidth() { return Side() * 7 / 10; }
int OutHeight() { return Side() * 6 / 10; }

// The corners in source pixels: top-left, top-right, bottom-right, bottom-left.
void Corners(_FPOINT corners[4]) {
  const double s = Side();
  corners[0] = _FPOINT(0.21 * s, 0.05 * s);
  corners[1] = _FPOINT(0.93 * s, 0.27 * s);
  corners[2] = _FPOINT(0.79 * s, 0.96 * s);
  corners[3] = _FPOINT(0.07 * s, 0.74 * s);
}

OrvImage* Image() {
  static OrvImage* image = [] {
    const int side = Side();
    // The four corners as control points onto an output grid of one unit
    // a pixel, y up.
    _FPOINT corners[4];
    Corners(corners);
    const double map[4][2] = {{0, 0}, {double(OutWidth()), 0}, {double(OutWidth()), -double(OutHeight())}, {0, -double(OutHeight())}};
    std::ostringstream gcps;
    gcps.precision(17);
    gcps << "<GCPList>\n";
    for (int k = 0; k < 4; ++k)
      gcps << "<GCP Id=\"" << k << "\" Pixel=\"" << corners[k].x << "\" Line=\"" << corners[k].y << "\" X=\"" << map[k][0]
           << "\" Y=\"" << map[k][1] << "\"/>\n";
    gcps << "</GCPList>\n";
    BenchWriteMosaic(BenchFolder(), "image.vrt", side, gcps.str());
    auto* made = new OrvImage;
    QyDibFree(made->SetDib(BenchMosaicPicture(side)));
    return made;
  }();
  return image;
}

void BM_WarpCopy(benchmark::State& state) {
  OrvImage* image = Image();
  _FPOINT corners[4];
  Corners(corners);
  BenchResetPeak();
  const double before = BenchResidentMegabytes();
  for (auto _ : state) {
    std::unique_ptr<OrvImage> warped(image->WarpCopy(OutWidth(), OutHeight(), corners, nullptr));
    if (!warped) state.SkipWithError("the warp failed");
    benchmark::DoNotOptimize(warped.get());
  }
  state.counters["peak_MB_above_source"] = BenchStatusMegabytes("VmHWM:") - before;
  state.counters["pixels"] = static_cast<double>(OutWidth()) * OutHeight();
}

void BM_GdalwarpSameWarp(benchmark::State& state) {
  Image();
  plat::ProcessRun run;
  run.argv = {"gdalwarp", "-q", "-overwrite", "-order", "1", "-r", "near", "-wo", "INIT_DEST=255", "-te", "0",
              std::to_string(-OutHeight()), std::to_string(OutWidth()), "0", "-ts", std::to_string(OutWidth()),
              std::to_string(OutHeight()), "-of", "ENVI", "-co", "INTERLEAVE=BIP", BenchFolder() + "/image.vrt",
              BenchFolder() + "/warped.bin"};
  run.capture = true;
  for (auto _ : state) {
    const plat::ProcessResult result = plat::RunProcess(run);
    if (!result.started || result.exitCode != 0) state.SkipWithError("gdalwarp failed");
  }
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  state.counters["peak_MB"] = children.ru_maxrss / 1024.0;
  std::filesystem::remove(BenchFolder() + "/warped.bin");
}

}  // namespace

BENCHMARK(BM_WarpCopy)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GdalwarpSameWarp)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(BenchFolder());
  return 0;
}
