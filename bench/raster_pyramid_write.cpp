// Writing a 20,000 x 20,000 RGB tiled pyramid GeoTIFF from a striped one:
// OrvWTiff's pyramid writer (bands of the source pasted into the level
// store, every level built as 256 x 256 tiles, 2 x 2 means) beside
// gdal_translate -co TILED=YES followed by gdaladdo, in the same run.
// Both write without compression; the writer's default LZW is timed too.
// Before each timed run, untimed, the last run's output is removed and dirty
// pages go to the disk, so that neither side pays for freeing the old file's
// blocks or for another run's writeback (both start from no output file).
// VELUNOR_BENCH_PYRAMID_SIZE sets another side length.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "bench_scratch.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_wtiff.h"

namespace {

int Side() { return static_cast<int>(BenchSize("VELUNOR_BENCH_PYRAMID_SIZE", 20000)); }

std::string Scratch(const char* name) {
  static const std::string folder = [] {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "velunor-bench-pyramid";
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return folder + "/" + name;
}

CoordBlock Zone9(int side) {
  CoordBlock block{};
  GetDefaultCoordBlock(&block);
  block.Type = kCoordPlane, block.JGD = 2, block.RectKei = 9;
  block.RectQP[0] = _FPOINT(-20000, 30000);
  block.RectQP[1] = _FPOINT(-20000, 30000 + side * 0.5);
  block.RectQP[2] = _FPOINT(-20000 + side * 0.5, 30000 + side * 0.5);
  block.RectQP[3] = _FPOINT(-20000 + side * 0.5, 30000);
  return block;
}

void StartWithoutOutput(benchmark::State& state, const std::string& output) {
  state.PauseTiming();
  std::filesystem::remove(output);
  sync();
  state.ResumeTiming();
}

// The striped source, written once through the page writer.
void MakeSource() {
  static bool made = false;
  if (made) return;
  made = true;
  const int side = Side();
  OrvImage image;
  image.CreateDibFilled(side, side, 24, 0, nullptr, 1, 0);
  uint8_t* rows = image.GetBits();
  const size_t stride = static_cast<size_t>(image.GetRowBytes());
  for (int y = 0; y < side; ++y) {
    uint8_t* row = rows + stride * y;
    for (int x = 0; x < side; ++x)
      row[3 * x] = static_cast<uint8_t>(x), row[3 * x + 1] = static_cast<uint8_t>(y),
      row[3 * x + 2] = static_cast<uint8_t>((x ^ y) >> 3);
  }
  image.SetBlock(Zone9(side));
  image.SetTiffCompression(0);
  OrvWTiff writer;
  writer.OpenForWrite(plat::FromUtf8(Scratch("source.tif")), OrvWTiff::kWriteBigTiff);
  writer.WriteGeoTiff(&image, 0, 0, 0);
  writer.Close();
}

void Ours(benchmark::State& state, bool compressed) {
  MakeSource();
  const int side = Side();
  for (auto _ : state) {
    StartWithoutOutput(state, Scratch("ours.tif"));
    OrvWTiff source;
    if (source.Open(plat::FromUtf8(Scratch("source.tif"))) < 1) {
      state.SkipWithError("source does not open");
      return;
    }
    OrvWTiff pyramid;
    pyramid.SetTitle(u"bench");
    if (pyramid.CreatePyramid(plat::FromUtf8(Scratch("ours.tif")), source.GetBlock(), side, side, 24, 0, nullptr, 5,
                              OrvWTiff::kPyramidOpaque | OrvWTiff::kWriteBigTiff) != 1) {
      state.SkipWithError("pyramid not created");
      return;
    }
    constexpr int kBand = 512;
    for (int top = 0; top < side; top += kBand) {
      int32_t rect[4] = {0, top, side, std::min(side, top + kBand)};
      PackedDib* band = source.ReadRegion(rect, 1.0);
      if (!band) {
        state.SkipWithError("source band not read");
        return;
      }
      pyramid.PasteImage(band, 0, side - top - band->biHeight, 0);
      QyDibFree(band);
    }
    std::map<int, int> none;
    for (int k = 0; k < 16; ++k) none[k] = 1;
    if (pyramid.BuildPyramid(compressed ? nullptr : &none, nullptr, nullptr) != 1) state.SkipWithError("build failed");
    pyramid.Close();
  }
  state.counters["side"] = side;
}

void BM_OursPyramid(benchmark::State& state) { Ours(state, false); }
void BM_OursPyramidLzw(benchmark::State& state) { Ours(state, true); }

void BM_GdalTranslateAndAddo(benchmark::State& state) {
  MakeSource();
  for (auto _ : state) {
    const std::string out = Scratch("gdal.tif");
    StartWithoutOutput(state, out);
    const std::string command = "gdal_translate -q -co TILED=YES -co BIGTIFF=YES '" + Scratch("source.tif") + "' '" +
                                out + "' && gdaladdo -q '" + out + "'";
    if (std::system(command.c_str()) != 0) state.SkipWithError("gdal failed");
  }
  state.counters["side"] = Side();
}

BENCHMARK(BM_OursPyramid)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GdalTranslateAndAddo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OursPyramidLzw)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
