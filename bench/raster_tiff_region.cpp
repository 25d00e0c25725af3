// The region a wide-area image layer reads to draw one 1920 x 1080 view of a
// 20,000 x 20,000 RGB tiled pyramid (256 x 256 tiles, levels 2 to 32): at
// 1:1 a view-sized region of the full level, and zoomed out until the whole
// image fits the view's width, the image at a sixteenth from its reduced
// level. Beside it, gdal_translate -srcwin -outsize of the same region in
// the same run; the peak memory of both (the point: neither loads the
// image). VELUNOR_BENCH_RASTER_SIZE sets another side length.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/support/peak_memory.h"
#include "bench_scratch.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_wai.h"

namespace {

constexpr int kViewWidth = 1920, kViewHeight = 1080;

int Side() {
  const long side = BenchEnvNumber("VELUNOR_BENCH_RASTER_SIZE", 0);
  return side > 0 ? static_cast<int>(side)
                  : std::max(2048, static_cast<int>(std::lround(20000 * std::sqrt(BenchScale()))));
}

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string path = (std::filesystem::temp_directory_path() / "velunor-bench-tiff-region").string();
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

std::string PathOf(const char* name) { return Folder() + "/" + name; }

// A 2,000 x 2,000 pattern enlarged by GDAL to the side, deflate-compressed in
// 256 x 256 tiles, with nearest-neighbour levels down to a 32nd. Made once.
bool MakePyramid() {
  static const bool made = [] {
    OrvImage image;
    constexpr int kSmall = 2000;
    image.CreateDibFilled(kSmall, kSmall, 24, 0, nullptr, 1, 0);
    uint8_t* rows = image.GetBits();
    const size_t stride = static_cast<size_t>(image.GetRowBytes());
    for (int y = 0; y < kSmall; ++y)
      for (int x = 0; x < kSmall; ++x) {
        uint8_t* p = rows + stride * y + 3 * x;
        p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = static_cast<uint8_t>((x ^ y) >> 3);
      }
    if (!image.SaveFile(plat::FromUtf8(PathOf("small.tif")), nullptr, nullptr)) return false;
    const std::string side = std::to_string(Side());
    const std::string command = "gdal_translate -q -r nearest -outsize " + side + " " + side +
                                " -co TILED=YES -co BLOCKXSIZE=256 -co BLOCKYSIZE=256 -co COMPRESS=DEFLATE '" +
                                PathOf("small.tif") + "' '" + PathOf("pyramid.tif") + "' && gdaladdo -q -r nearest '" +
                                PathOf("pyramid.tif") + "' 2 4 8 16 32";
    return std::system(command.c_str()) == 0;
  }();
  return made;
}

// The views: 0 at 1:1 in the middle, 1 the whole image across the width.
struct View {
  int32_t left, top, right, bottom;  // inclusive
  double scale;
};

View ViewOf(int zoomedOut) {
  const int side = Side();
  if (!zoomedOut) {
    const int x = (side - kViewWidth) / 2, y = (side - kViewHeight) / 2;
    return {x, y, x + kViewWidth - 1, y + kViewHeight - 1, 1};
  }
  return {0, 0, side - 1, side - 1, static_cast<double>(kViewWidth) / side};
}

void BM_LayerRegion(benchmark::State& state) {
  if (!MakePyramid()) {
    state.SkipWithError("the pyramid could not be made");
    return;
  }
  const View view = ViewOf(static_cast<int>(state.range(0)));
  double peakMb = 0;
  int width = 0;
  for (auto _ : state) {
    bool read = false;
    const long addedKb = PeakAddedKb([&] {
      // A fresh set each time: its reader opens the file and nothing is cached.
      OrvWai set;
      OrvWaiLayer* layer = set.GetLayer(0);
      if (layer->AddImageFile(plat::FromUtf8(PathOf("pyramid.tif")).c_str(), nullptr, 0, 0) != 1) return;
      int32_t rect[4] = {view.left, view.top, view.right, view.bottom};
      const PackedDib* image = layer->LoadRegion(0, rect, view.scale);
      read = image != nullptr;
      if (image) width = image->biWidth;
    });
    if (!read) state.SkipWithError("the region was not read");
    peakMb = std::max(peakMb, addedKb / 1024.0);
  }
  state.counters["peak_MB"] = peakMb;
  state.counters["width"] = width;
  state.counters["image_MB"] = 3.0 * Side() * Side() / (1024.0 * 1024.0);
}

// Runs the shell command; its own peak resident size in MiB, or -1 when it
// failed (the children's maximum would include the tools that made the input).
double RunMeasured(const std::string& command) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss / 1024.0;
}

// gdal_translate cutting the same region to the same size in a process of
// its own (it takes the overview that suits the size itself).
void BM_GdalTranslate(benchmark::State& state) {
  if (!MakePyramid()) {
    state.SkipWithError("the pyramid could not be made");
    return;
  }
  const View view = ViewOf(static_cast<int>(state.range(0)));
  const int w = view.right - view.left + 1, h = view.bottom - view.top + 1;
  const double read = view.scale <= 0.5 ? WaiTiffRegionScale(view.scale) : 1;
  const std::string command =
      "gdal_translate -q -r nearest -srcwin " + std::to_string(view.left) + " " + std::to_string(view.top) + " " +
      std::to_string(w) + " " + std::to_string(h) + " -outsize " + std::to_string(std::lround(w * read)) + " " +
      std::to_string(std::lround(h * read)) + " '" + PathOf("pyramid.tif") + "' '" + PathOf("gdal-out.tif") + "'";
  double peak = 0;
  for (auto _ : state) {
    const double mb = RunMeasured(command);
    if (mb < 0) state.SkipWithError("gdal_translate failed");
    peak = std::max(peak, mb);
  }
  state.counters["peak_MB"] = peak;
}

BENCHMARK(BM_LayerRegion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GdalTranslate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
