// Reading a 20,000 x 20,000 RGB LZW tiled GeoTIFF through the codec's
// TiffLoadImage beside `tiffcp -c none` decoding the same file in the same
// run, with the peak memory each adds (goal: faster than libtiff's tiffcp,
// memory within 1.2 x the picture). VELUNOR_BENCH_TIFF_SIZE sets another
// side length.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "crs/geotiff_read_info.h"
#include "platform/plat_utf8.h"
#include "raster/tiff_codec.h"
#include "../tests/support/peak_memory.h"

namespace {

int Side() {
  const long side = BenchEnvNumber("VELUNOR_BENCH_TIFF_SIZE", 0);
  return side > 0 ? static_cast<int>(side) : std::max(16, static_cast<int>(std::lround(20000 * std::sqrt(BenchScale()))));
}

std::string PathOf(const char* name) {
  static const std::string folder = [] {
    const std::string path = (std::filesystem::temp_directory_path() / "velunor-bench-tiffcodec").string();
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder + "/" + name;
}

// The input, made once: a PPM of a pattern that compresses like a scanned
// plan (runs and gradients), turned into an LZW tiled GeoTIFF of JGD2011
// zone 9 by gdal_translate.
const std::string& Input() {
  static const std::string input = [] {
    const int side = Side();
    const std::string ppm = PathOf("source.ppm"),
                      tif = PathOf(("lzw-tiled-" + std::to_string(side) + ".tif").c_str());
    if (std::filesystem::exists(tif)) return tif;  // made by an earlier run
    {
      std::ofstream out(ppm, std::ios::binary);
      out << "P6 " << side << " " << side << " 255\n";
      std::vector<char> row(static_cast<size_t>(side) * 3);
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
          row[3 * x] = static_cast<char>((x / 7) & 0xFF);
          row[3 * x + 1] = static_cast<char>((y / 5) & 0xFF);
          row[3 * x + 2] = static_cast<char>(((x ^ y) >> 4) & 0xFF);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
      }
    }
    const std::string command = "gdal_translate -q -co TILED=YES -co COMPRESS=LZW -a_srs EPSG:6677 -a_ullr -20000 " +
                                std::to_string(30000 + side / 2) + " " + std::to_string(-20000 + side / 2) +
                                " 30000 '" + ppm + "' '" + tif + "'";
    if (std::system(command.c_str()) != 0) return std::string();
    std::filesystem::remove(ppm);
    return tif;
  }();
  return input;
}

double PictureMb() { return 3.0 * Side() * Side() / (1024.0 * 1024.0); }

void BM_TiffLoadImage(benchmark::State& state) {
  if (Input().empty()) {
    state.SkipWithError("gdal_translate could not make the input");
    return;
  }
  double peakMb = 0;
  for (auto _ : state) {
    int code = -1;
    const long addedKb = PeakAddedKb([&] {
      ImageKitDesc desc;
      GeoTiffReadInfo geo;
      int kind = 0;
      code = TiffLoadImage(plat::FromUtf8(Input()), &desc, nullptr, &kind, nullptr, kTiffFirstPage, &geo);
      if (desc.Dib) QyDibFree(desc.Dib);
    });
    if (code != kTiffOk) state.SkipWithError("TiffLoadImage failed");
    peakMb = std::max(peakMb, addedKb / 1024.0);
  }
  state.counters["peak_MB"] = peakMb;
  state.counters["picture_MB"] = PictureMb();
  state.counters["peak_ratio"] = peakMb / PictureMb();
}

// libtiff's own tool decoding every tile and writing it uncompressed; its
// peak is the child's maximum resident size.
void BM_TiffcpNone(benchmark::State& state) {
  if (Input().empty()) {
    state.SkipWithError("gdal_translate could not make the input");
    return;
  }
  double peak = 0;
  for (auto _ : state) {
    // -m 0: no memory limit, which tiffcp otherwise puts at 256 MiB.
    const std::string command = "tiffcp -m 0 -c none '" + Input() + "' '" + PathOf("tiffcp-out.tif") + "'";
    if (std::system(command.c_str()) != 0) state.SkipWithError("tiffcp failed");
    struct rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    peak = std::max(peak, usage.ru_maxrss / 1024.0);
  }
  std::filesystem::remove(PathOf("tiffcp-out.tif"));
  state.counters["peak_MB"] = peak;
  state.counters["picture_MB"] = PictureMb();
}

BENCHMARK(BM_TiffLoadImage)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TiffcpNone)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
