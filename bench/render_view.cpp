// Drawing one 1920 x 1080 view of 1,000,000 arcs and 200,000 polygons (three
// class codes each, plane zone IX; VELUNOR_BENCH_SCENE_ARCS or the
// benchmarks' scale sets the count) into a memory bitmap through the
// renderer, beside two peers drawing the same features, written as a
// GeoPackage by the benchmark (through ogr2ogr), in the same run: QGIS's map
// renderer (python3-qgis, offscreen, in its own process but timing only the
// render of the loaded layers, with the same class colours and line widths;
// bench/render_view_qgis.py) and GDAL's gdal_rasterize burning them into a
// raster of the same size (process start, GeoPackage read and GeoTIFF write
// included). A peer whose tools are missing is skipped. Prints the times and
// ratios; VELUNOR_BENCH_PNG saves the renderer's picture and
// VELUNOR_BENCH_QGIS_PNG QGIS's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "platform/plat_gdi.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"
#include "render/symbology/render_params.h"
#include "bench_render_scene.h"
#include "bench_wkt_layers.h"

namespace {

using namespace render_scene;

void BM_OrvPaintView(benchmark::State& state) {
  static BenchProject project;
  HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
  const double scale = 1.0 / (0.0254 / 96);  // 1 m a pixel
  Timed(state, "renderer", [&] {
    OrvPaint paint;
    paint.Setup(nullptr, dc, {&project}, QyRotRect{kCx, kCy, kWidth, kHeight, 0}, QyDRect(0, 0, kWidth, kHeight),
                QyDRect(0, 0, kWidth, kHeight), 0, 0, scale);
    return paint.Paint() == 1;
  });
  if (const char* keep = std::getenv("VELUNOR_BENCH_PNG")) PlatDcSavePng(dc, keep);
  DeleteDC(dc);
}

struct GdalFiles {
  std::filesystem::path dir, gpkg, tif;
  ~GdalFiles() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

// Writes the features as CSV files of WKT and turns them into one GeoPackage
// (layers "arcs" and "polygons") with ogr2ogr; not timed.
bool WriteGeoPackage(GdalFiles& f) {
  std::string pattern = (std::filesystem::temp_directory_path() / "velunor-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return false;
  f.dir = pattern;
  f.gpkg = f.dir / "view.gpkg";
  f.tif = f.dir / "view.tif";
  const Features& d = Data();
  auto write = [&](const char* name, const std::vector<std::vector<_FPOINT>>& shapes, const std::vector<int>& codes,
                   bool polygon) {
    const std::filesystem::path csv = f.dir / (std::string(name) + ".csv");
    std::ofstream out(csv);
    out << "WKT,code\n";
    std::string line;
    for (size_t i = 0; i < shapes.size(); ++i) {
      line.clear();
      BenchAppendWkt(line, shapes[i].data(), shapes[i].size(), polygon ? BenchWkt::kPolygon : BenchWkt::kLine);
      out << line << ',' << codes[i] << '\n';
    }
    out.close();
    return static_cast<bool>(out) && BenchCsvToGeoPackage(csv, f.gpkg, name, 6677);
  };
  if (!write("polygons", d.polygons, d.polygonCodes, true) || !write("arcs", d.arcs, d.arcCodes, false)) return false;
  return true;
}

// The features' GeoPackage, written once; null, with the benchmark skipped,
// when it cannot be written.
GdalFiles* Files(benchmark::State& state) {
  static GdalFiles files;
  static const bool written = WriteGeoPackage(files);
  if (!written) state.SkipWithError("the GeoPackage could not be written");
  return written ? &files : nullptr;
}

void BM_GdalRasterize(benchmark::State& state) {
  const GdalFiles* files = Files(state);
  if (files == nullptr) return;
  char extent[160];
  std::snprintf(extent, sizeof extent, "-te %.3f %.3f %.3f %.3f", kX1, kY1, kX1 + kWidth, kY1 + kHeight);
  const std::string command = "gdal_rasterize -q -burn 255 -init 255 -ot Byte -ts " + std::to_string(kWidth) + " " +
                              std::to_string(kHeight) + " " + extent + " -l polygons -l arcs '" +
                              files->gpkg.string() + "' '" + files->tif.string() + "'";
  Timed(state, "gdal_rasterize", [&] {
    std::error_code ignored;
    std::filesystem::remove(files->tif, ignored);
    return std::system(command.c_str()) == 0;
  });
}

// The script beside this benchmark's source.
std::string QgisScript() { return std::string(VELUNOR_BENCH_DIR) + "/render_view_qgis.py"; }

bool HaveQgis() { return std::system("/usr/bin/python3 -c 'import qgis.core' >/dev/null 2>&1") == 0; }

void BM_QgisRender(benchmark::State& state) {
  const GdalFiles* files = Files(state);
  if (files == nullptr) return;
  const char* keep = std::getenv("VELUNOR_BENCH_QGIS_PNG");
  const std::string png = keep ? keep : (files->dir / "qgis.png").string();
  char view[160];
  std::snprintf(view, sizeof view, "%.3f %.3f %d %d", kX1, kY1, kWidth, kHeight);
  const std::string command = "/usr/bin/python3 '" + QgisScript() + "' '" + files->gpkg.string() + "' '" + png + "' " + view;
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    double first = 0, best = 0;
    const bool read = pipe && std::fscanf(pipe, "%lf %lf", &first, &best) == 2;
    const bool ended = pipe && pclose(pipe) == 0;
    if (!read || !ended || best <= 0) {
      state.SkipWithError("the QGIS render failed");
      return;
    }
    state.SetIterationTime(best);
    Times()["QGIS"] = best;
    Times()["QGIS first"] = first;
  }
}

}  // namespace

int main(int argc, char** argv) {
  PlatStartDrawing();
  benchmark::Initialize(&argc, argv);
  // Cold (the first paint) and warm (the fastest of the further ones), as the
  // QGIS peer is timed.
  benchmark::RegisterBenchmark("BM_OrvPaintView", BM_OrvPaintView)
      ->UseManualTime()
      ->Iterations(5)
      ->Unit(benchmark::kMillisecond);
  const bool gdal = BenchHaveTool("gdal_rasterize") && BenchHaveTool("ogr2ogr");
  if (gdal)
    benchmark::RegisterBenchmark("BM_GdalRasterize", BM_GdalRasterize)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  else
    std::printf("gdal_rasterize or ogr2ogr not found: the GDAL half is skipped\n");
  if (gdal && HaveQgis())
    benchmark::RegisterBenchmark("BM_QgisRender", BM_QgisRender)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  else
    std::printf("python3-qgis or ogr2ogr not found: the QGIS peer is skipped\n");
  benchmark::RunSpecifiedBenchmarks();
  const double ours = Times()["renderer"], theirs = Times()["gdal_rasterize"], qgis = Times()["QGIS"];
  if (ours > 0) std::printf("renderer %.4f s (first paint %.4f s)\n", ours, Times()["renderer first"]);
  if (ours > 0 && qgis > 0)
    std::printf("QGIS map renderer %.4f s (first render %.4f s): the renderer takes %.2f of QGIS's time warm, %.2f cold "
                "(goal below 1)\n",
                qgis, Times()["QGIS first"], ours / qgis, Times()["renderer first"] / Times()["QGIS first"]);
  if (ours > 0 && theirs > 0)
    std::printf("gdal_rasterize %.3f s: the renderer takes %.2f of GDAL's time (goal below 1)\n", theirs,
                ours / theirs);
  return 0;
}
