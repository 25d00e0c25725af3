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
#include <string>

#include "bench_scratch.h"
#include "graphics/packed_dib.h"
#include "platform/plat_process.h"
#include "raster/orv_image.h"
#include "../tests/support/test_dib.h"

namespace {

constexpr int kTile = 500;

int Side() {
  const long side = BenchEnvNumber("VELUNOR_BENCH_RASTER_SIZE", 0);
  return side > 0 ? static_cast<int>(side) : std::max(kTile, static_cast<int>(std::lround(20000 * std::sqrt(BenchScale()))));
}
int OutWidth() { return Side() * 7 / 10; }
int OutHeight() { return Side() * 6 / 10; }

uint8_t TileValue(int x, int y, int channel) { return static_cast<uint8_t>((x * (channel + 1) + y * (3 - channel)) & 0xFF); }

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
    auto* made = new OrvImage;
    QyDibFree(made->SetDib(test_support::MakeDib24(side, side, [](int x, int top) {
      return (static_cast<uint32_t>(TileValue(x % kTile, top % kTile, 0)) << 16) |
             (static_cast<uint32_t>(TileValue(x % kTile, top % kTile, 1)) << 8) | TileValue(x % kTile, top % kTile, 2);
    })));
    const std::string folder = BenchFolder();
    std::ofstream ppm(folder + "/tile.ppm", std::ios::binary);
    ppm << "P6\n" << kTile << " " << kTile << "\n255\n";
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x)
        for (int c = 0; c < 3; ++c) ppm.put(static_cast<char>(TileValue(x, y, c)));
    ppm.close();
    // The mosaic with the four corners as control points onto an output
    // grid of one unit a pixel, y up.
    _FPOINT corners[4];
    Corners(corners);
    const double map[4][2] = {{0, 0}, {double(OutWidth()), 0}, {double(OutWidth()), -double(OutHeight())}, {0, -double(OutHeight())}};
    std::ofstream vrt(folder + "/image.vrt");
    vrt.precision(17);
    vrt << "<VRTDataset rasterXSize=\"" << side << "\" rasterYSize=\"" << side << "\">\n<GCPList>\n";
    for (int k = 0; k < 4; ++k)
      vrt << "<GCP Id=\"" << k << "\" Pixel=\"" << corners[k].x << "\" Line=\"" << corners[k].y << "\" X=\"" << map[k][0]
          << "\" Y=\"" << map[k][1] << "\"/>\n";
    vrt << "</GCPList>\n";
    for (int band = 1; band <= 3; ++band) {
      vrt << "<VRTRasterBand dataType=\"Byte\" band=\"" << band << "\">\n";
      for (int ty = 0; ty * kTile < side; ++ty)
        for (int tx = 0; tx * kTile < side; ++tx)
          vrt << "<SimpleSource><SourceFilename relativeToVRT=\"1\">tile.ppm</SourceFilename><SourceBand>" << band
              << "</SourceBand><SrcRect xOff=\"0\" yOff=\"0\" xSize=\"" << kTile << "\" ySize=\"" << kTile
              << "\"/><DstRect xOff=\"" << tx * kTile << "\" yOff=\"" << ty * kTile << "\" xSize=\"" << kTile
              << "\" ySize=\"" << kTile << "\"/></SimpleSource>\n";
      vrt << "</VRTRasterBand>\n";
    }
    vrt << "</VRTDataset>\n";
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
