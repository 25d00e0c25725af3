// Drawing a 20,000 x 20,000 RGB image into a turned 1920 x 1080 view beside
// gdalwarp making the same view picture (nearest sample) in the same run.
// Goal: faster than gdalwarp. VELUNOR_BENCH_RASTER_SIZE sets another side.
// The image is one 500 x 500 tile repeated: the renderer holds it whole in
// memory, gdalwarp reads it as a mosaic of that tile from a VRT.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"
#include "platform/plat_process.h"
#include "render/paint/orv_paint.h"
#include "bench_tile_mosaic.h"

namespace {

constexpr int kTile = kBenchTile, kViewW = 1920, kViewH = 1080;
constexpr double kAngle = 0.5;  // the view turned about 29 degrees

int Side() {
  const long side = BenchEnvNumber("VELUNOR_BENCH_RASTER_SIZE", 0);
  return side > 0 ? static_cast<int>(side) : std::max(kTile, static_cast<int>(std::lround(20000 * std::sqrt(BenchScale()))));
}

const std::string& Folder() {
  static const std::string folder = [] {
    const std::string path = (std::filesystem::temp_directory_path() / "velunor-bench-warp").string();
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

// The image in memory and, for gdalwarp, the tile and the VRT mosaic; the
// image spans map x 0..side, y 0..side (one unit a pixel, y up).
PackedDib* Image() {
  static PackedDib* image = [] {
    const int side = Side();
    BenchWriteMosaic(Folder(), "image.vrt", side, "<GeoTransform>0, 1, 0, " + std::to_string(side) + ", 0, -1</GeoTransform>\n");
    return BenchMosaicPicture(side);
  }();
  return image;
}

// The view: centred on the image, 0.9 of its side wide, turned.
QyRotRect View() {
  const double side = Side();
  return QyRotRect{side / 2, side / 2, side * 0.9, side * 0.9 * kViewH / kViewW, kAngle};
}

void BM_RendererTurnedView(benchmark::State& state) {
  PackedDib* image = Image();
  const double side = Side();
  const _FPOINT corners[4] = {_FPOINT(0, 0), _FPOINT(0, side), _FPOINT(side, side), _FPOINT(side, 0)};
  HDC dc = PlatCreateSurfaceDC(kViewW, kViewH, 96);
  OrvPaint paint;
  paint.dc = dc;
  paint.viewArea = View();
  paint.clientRect = QyDRect(0, 0, kViewW, kViewH);
  paint.drawRect = paint.clientRect;
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, kAngle, 1);
  for (auto _ : state) benchmark::DoNotOptimize(paint.DrawRasterImage(image, corners, 0, 0, 0, 255));
  DeleteDC(dc);
}

// The same picture from the image placed by its centre, size and angle,
// turned the other way in an upright view.
void BM_RendererPlacedImage(benchmark::State& state) {
  PackedDib* image = Image();
  const double side = Side();
  const QyRotRect placement{side / 2, side / 2, side, side, -kAngle};
  HDC dc = PlatCreateSurfaceDC(kViewW, kViewH, 96);
  OrvPaint paint;
  paint.dc = dc;
  QyRotRect view = View();
  view.angle = 0;
  paint.viewArea = view;
  paint.clientRect = QyDRect(0, 0, kViewW, kViewH);
  paint.drawRect = paint.clientRect;
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(paint.DrawRotatedRasterImage(image, &placement, 0, 0, 0, 255, 0, -kAngle));
  DeleteDC(dc);
}

// gdalwarp cannot turn its output grid: the same picture comes from the
// image georeferenced turned the other way into an upright view of the
// same size.
void BM_GdalwarpTurnedView(benchmark::State& state) {
  Image();
  const double side = Side();
  const double c = std::cos(-kAngle), s = std::sin(-kAngle), cx = side / 2, cy = side / 2;
  // Pixel (u, v) lands at the centre + R(-angle) (u - cx, cy - v).
  const double gt0 = cx + c * (-cx) - s * (cy), gt3 = cy + s * (-cx) + c * (cy);
  char geo[256];
  std::snprintf(geo, sizeof geo, "%.9f, %.9f, %.9f, %.9f, %.9f, %.9f", gt0, c, s, gt3, s, -c);
  std::ifstream in(Folder() + "/image.vrt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = text.find("<GeoTransform>"), end = text.find("</GeoTransform>");
  text.replace(at + 14, end - at - 14, geo);
  std::ofstream(Folder() + "/turned.vrt") << text;
  const QyRotRect v = View();
  plat::ProcessRun run;
  run.argv = {"gdalwarp", "-q", "-overwrite", "-r", "near", "-te", std::to_string(v.cx - v.width / 2),
              std::to_string(v.cy - v.height / 2), std::to_string(v.cx + v.width / 2), std::to_string(v.cy + v.height / 2),
              "-ts", std::to_string(kViewW), std::to_string(kViewH), "-of", "ENVI", Folder() + "/turned.vrt",
              Folder() + "/view.bin"};
  run.capture = true;
  for (auto _ : state) {
    const plat::ProcessResult result = plat::RunProcess(run);
    if (!result.started || result.exitCode != 0) state.SkipWithError("gdalwarp failed");
  }
}

}  // namespace

BENCHMARK(BM_RendererTurnedView)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RendererPlacedImage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GdalwarpTurnedView)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
