// Loading and saving a 20,000 x 20,000 RGB GeoTIFF, striped and tiled, beside
// gdal_translate copying the same files in the same run, with the peak
// memory each adds (goal: faster than gdal_translate, memory within 1.2 x the
// picture's own size). VELUNOR_BENCH_RASTER_SIZE sets another side length.
#include <benchmark/benchmark.h>
#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench_scratch.h"
#include "platform/plat_process.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "../tests/support/peak_memory.h"

namespace {

int Side() {
  // The pixels grow with the side's square: the scale sets their factor.
  const long side = BenchEnvNumber("VELUNOR_BENCH_RASTER_SIZE", 0);
  return side > 0 ? static_cast<int>(side) : std::max(16, static_cast<int>(std::lround(20000 * std::sqrt(BenchScale()))));
}

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string path = (std::filesystem::temp_directory_path() / "velunor-bench-raster").string();
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

std::string PathOf(const char* name) { return Folder() + "/" + name; }

bool RunTool(std::vector<std::string> argv) {
  plat::ProcessRun run;
  run.argv = std::move(argv);
  run.capture = true;
  const plat::ProcessResult result = plat::RunProcess(run);
  return result.started && result.exitCode == 0;
}

// The two inputs, made once: a striped GeoTIFF written here and its tiled
// copy made by gdal_translate.
void MakeInputs() {
  static bool made = false;
  if (made) return;
  made = true;
  OrvImage image;
  const int side = Side();
  image.CreateDibFilled(side, side, 24, 0, nullptr, 1, 0);
  uint8_t* rows = image.GetBits();
  const size_t stride = static_cast<size_t>(image.GetRowBytes());
  for (int y = 0; y < side; ++y) {
    uint8_t* row = rows + stride * y;
    for (int x = 0; x < side; ++x) {
      row[3 * x] = static_cast<uint8_t>(x), row[3 * x + 1] = static_cast<uint8_t>(y),
      row[3 * x + 2] = static_cast<uint8_t>((x ^ y) >> 3);
    }
  }
  CoordBlock block = image.GetBlock();
  block.Type = kCoordPlane, block.JGD = 2, block.RectKei = 9, block.UtmZone = 0, block.Rotated = 0;
  block.RectQP[0] = _FPOINT(-20000, 30000);
  block.RectQP[2] = _FPOINT(-20000 + side * 0.5, 30000 + side * 0.5);
  image.SetBlock(block);
  image.SaveFile(plat::FromUtf8(PathOf("striped.tif")), nullptr, nullptr);
  RunTool({"gdal_translate", "-q", "-co", "TILED=YES", PathOf("striped.tif"), PathOf("tiled.tif")});
}

// Before each timed copy, untimed, the last copy's output is removed and
// dirty pages of earlier writes (the inputs, the last copy) go to the disk,
// so that no side pays for another's writeback or for freeing an old file's
// blocks: both write a new file.
void FlushEarlierWrites(benchmark::State& state, const char* output) {
  state.PauseTiming();
  std::filesystem::remove(PathOf(output));
  sync();
  state.ResumeTiming();
}

double PictureMb() { return 3.0 * Side() * Side() / (1024.0 * 1024.0); }

// Loads the file (and saves it when asked) with the peak memory it adds.
void LoadAndMaybeSave(benchmark::State& state, const char* name, bool save) {
  MakeInputs();
  double peakMb = 0;
  for (auto _ : state) {
    FlushEarlierWrites(state, "ours-out.tif");
    bool done = false;
    const long addedKb = PeakAddedKb([&] {
      OrvImage image;
      done = image.OpenFile(plat::FromUtf8(PathOf(name)), nullptr, nullptr) &&
             (!save || image.SaveFile(plat::FromUtf8(PathOf("ours-out.tif")), nullptr, nullptr));
    });
    if (!done) state.SkipWithError("load or save failed");
    peakMb = std::max(peakMb, addedKb / 1024.0);
  }
  state.counters["peak_MB"] = peakMb;
  state.counters["picture_MB"] = PictureMb();
  state.counters["peak_ratio"] = peakMb / PictureMb();
}

void BM_LoadStriped(benchmark::State& state) { LoadAndMaybeSave(state, "striped.tif", false); }
void BM_LoadTiled(benchmark::State& state) { LoadAndMaybeSave(state, "tiled.tif", false); }
void BM_LoadAndSave(benchmark::State& state) {
  LoadAndMaybeSave(state, state.range(0) ? "tiled.tif" : "striped.tif", true);
}

// gdal_translate doing the same copy in a process of its own; its peak is
// the child's own maximum resident size.
void BM_GdalTranslate(benchmark::State& state) {
  MakeInputs();
  double peak = 0;
  for (auto _ : state) {
    FlushEarlierWrites(state, "gdal-out.tif");
    const std::string source = PathOf(state.range(0) ? "tiled.tif" : "striped.tif");
    const std::string command = "gdal_translate -q '" + source + "' '" + PathOf("gdal-out.tif") + "'";
    if (std::system(command.c_str()) != 0) state.SkipWithError("gdal_translate failed");
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    peak = std::max(peak, usage.ru_maxrss / 1024.0);
  }
  state.counters["peak_MB"] = peak;
}

BENCHMARK(BM_LoadStriped)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LoadTiled)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LoadAndSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GdalTranslate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
