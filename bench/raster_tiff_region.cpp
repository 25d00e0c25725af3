// The region a wide-area image layer reads to draw one 1920 x 1080 view of a
// 20,000 x 20,000 RGB tiled pyramid (256 x 256 tiles, levels 2 to 32): at
// 1:1 a view-sized region of the full level, and zoomed out until the whole
// image fits the view's width, the image at a sixteenth from its reduced
// level. Beside it, gdal_translate -srcwin -outsize of the same region in
// the same run; the peak memory of both (the point: neither loads the
// image). The same pyramid converted to a tiled image store (".wnai", the
// same 256 x 256 deflate tiles and levels) is read the same way beside them.
// VELUNOR_BENCH_RASTER_SIZE sets another side length.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <tiffio.h>
#include <zlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/raster/wimage_test_writer.h"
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

// The pyramid's directories as the levels of a tiled image store: each
// 256 x 256 tile turned from RGB to BGR and deflated again. Made once.
bool MakeStore() {
  static const bool made = [] {
    if (!MakePyramid()) return false;
    TIFF* tiff = TIFFOpen(PathOf("pyramid.tif").c_str(), "r");
    if (tiff == nullptr) return false;
    constexpr int kTile = 256, kLevels = 6;
    wimage_test::Store store;
    store.width = store.height = Side();
    store.bits = 24;
    store.tileWidth = store.tileHeight = kTile;
    std::vector<std::vector<int64_t>> entries(kLevels);  // stored, raw, offset from the first tile
    std::ofstream tiles(PathOf("store-tiles.bin"), std::ios::binary);
    std::vector<uint8_t> tile(static_cast<size_t>(TIFFTileSize(tiff))), coded(compressBound(kTile * kTile * 3));
    int64_t at = 0, indexBytes = 0;
    bool ok = true;
    for (int level = 0; level < kLevels && ok; ++level) {
      ok = TIFFSetDirectory(tiff, static_cast<tdir_t>(level)) != 0;
      uint32_t width = 0, length = 0;
      TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
      TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &length);
      ok = ok && width == static_cast<uint32_t>(((store.width - 1) >> level) + 1);
      const uint32_t across = (width - 1) / kTile + 1, down = (length - 1) / kTile + 1;
      indexBytes += 4 + 16 * static_cast<int64_t>(across) * down;
      for (uint32_t tr = 0; tr < down && ok; ++tr)
        for (uint32_t tc = 0; tc < across && ok; ++tc) {
          ok = TIFFReadTile(tiff, tile.data(), tc * kTile, tr * kTile, 0, 0) > 0;
          for (size_t i = 0; i + 2 < static_cast<size_t>(kTile) * kTile * 3; i += 3) std::swap(tile[i], tile[i + 2]);
          uLongf size = static_cast<uLongf>(coded.size());
          ok = ok && compress2(coded.data(), &size, tile.data(), kTile * kTile * 3, 6) == Z_OK;
          tiles.write(reinterpret_cast<const char*>(coded.data()), static_cast<std::streamsize>(size));
          entries[level].insert(entries[level].end(), {static_cast<int64_t>(size), kTile * kTile * 3, at});
          at += static_cast<int64_t>(size);
        }
    }
    TIFFClose(tiff);
    tiles.close();
    if (!ok) return false;
    const int64_t titleAt = 3324, indexAt = titleAt + 4;
    std::vector<uint8_t> head = wimage_test::HeaderBytes(store, kLevels, 4, 0, titleAt, indexBytes, indexAt);
    head.resize(static_cast<size_t>(indexAt + indexBytes), 0);
    size_t put = static_cast<size_t>(indexAt);
    for (const std::vector<int64_t>& level : entries) {
      wimage_test::Put32(head, put, static_cast<int64_t>(level.size() / 3));
      put += 4;
      for (size_t i = 0; i < level.size(); i += 3, put += 16) {
        wimage_test::Put32(head, put, level[i]);
        wimage_test::Put32(head, put + 4, level[i + 1]);
        wimage_test::Put64(head, put + 8, indexAt + indexBytes + level[i + 2]);
      }
    }
    std::ofstream out(PathOf("pyramid.wnai"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    std::ifstream in(PathOf("store-tiles.bin"), std::ios::binary);
    out << in.rdbuf();
    std::remove(PathOf("store-tiles.bin").c_str());
    return static_cast<bool>(out);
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

// The region read through a fresh wide-area set's layer entry of the file.
void ReadLayerRegion(benchmark::State& state, const std::string& file) {
  const View view = ViewOf(static_cast<int>(state.range(0)));
  double peakMb = 0;
  int width = 0;
  for (auto _ : state) {
    bool read = false;
    const long addedKb = PeakAddedKb([&] {
      // A fresh set each time: its reader or store opens the file and nothing
      // is cached.
      OrvWai set;
      OrvWaiLayer* layer = set.GetLayer(0);
      if (layer->AddImageFile(plat::FromUtf8(file).c_str(), nullptr, 0, 0) != 1) return;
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

void BM_LayerRegion(benchmark::State& state) {
  if (!MakePyramid()) {
    state.SkipWithError("the pyramid could not be made");
    return;
  }
  ReadLayerRegion(state, PathOf("pyramid.tif"));
}

void BM_StoreRegion(benchmark::State& state) {
  if (!MakeStore()) {
    state.SkipWithError("the store could not be made");
    return;
  }
  ReadLayerRegion(state, PathOf("pyramid.wnai"));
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
BENCHMARK(BM_StoreRegion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
