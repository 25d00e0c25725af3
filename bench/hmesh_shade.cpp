// Hill-shaded drawing of a 10,000 x 10,000 elevation mesh into a 1920 x 1080
// view and importing the same GeoTIFF, beside gdaldem hillshade and gdaldem
// color-relief of that grid in the same run (goal: faster than gdaldem).
// VELUNOR_BENCH_MESH_SIDE sets the side of the grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bench_scratch.h"
#include "platform/plat_utf8.h"
#include "raster/mesh/hcolor_map.h"
#include "raster/mesh/mesh_bird_view.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/orv_image.h"

namespace {

const int kSide = static_cast<int>(BenchSize("VELUNOR_BENCH_MESH_SIDE", 10000));

// Hills over a plane zone, 1 m cells, written once as a GeoTIFF.
const std::string& GridPath() {
  static const std::string path = [] {
    OrvHMesh mesh;
    mesh.Allocate(kSide, kSide, 0);
    mesh.SetExtent(QyDRect(0, 0, kSide, kSide), kHMeshPlane);
    mesh.KEI = 9, mesh.JGD = 2;
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c)
        mesh.Cells[static_cast<size_t>(r) * kSide + c] =
            static_cast<int32_t>(800 + 600 * std::sin(c / 700.0) * std::cos(r / 900.0) + 30 * std::sin(c / 37.0));
    const std::string tif = BenchFolder() + "/hills.tif";
    mesh.ExportFile(plat::FromUtf8(tif));
    std::ofstream ramp(BenchFolder() + "/ramp.txt");
    ramp << "0 128 192 255\n1000 255 92 64\n2000 255 92 64\n";
    return tif;
  }();
  return path;
}

OrvHMesh& Mesh() {
  static OrvHMesh mesh;
  if (mesh.Cells.empty()) mesh.ImportFile(plat::FromUtf8(GridPath()));
  return mesh;
}

void BM_MeshDrawShaded1920x1080(benchmark::State& state) {
  OrvHMesh& mesh = Mesh();
  HColorMap ramp;
  MeshBirdView model;
  std::unique_ptr<PackedDib, decltype(&QyDibFree)> view(OrvAllocDib(1920, 1080, 24, 0), &QyDibFree);
  // The whole mesh in view: the square grid fills the view's height.
  const double left = 0.5 - 1080.0 / 1920 / 2, right = 0.5 + 1080.0 / 1920 / 2;
  for (auto _ : state) benchmark::DoNotOptimize(mesh.DrawShaded(view.get(), left, 0, right, 1, &model, &ramp, nullptr));
}
BENCHMARK(BM_MeshDrawShaded1920x1080)->Unit(benchmark::kMillisecond);

void BM_MeshImportGeoTiff(benchmark::State& state) {
  const std::u16string path = plat::FromUtf8(GridPath());
  for (auto _ : state) {
    OrvHMesh mesh;
    benchmark::DoNotOptimize(mesh.ImportFile(path));
  }
}
BENCHMARK(BM_MeshImportGeoTiff)->Unit(benchmark::kMillisecond);

void RunGdaldem(benchmark::State& state, const std::string& mode) {
  if (std::system("command -v gdaldem >/dev/null 2>&1") != 0) {
    state.SkipWithError("gdaldem is not installed");
    return;
  }
  const std::string out = BenchFolder() + "/" + mode + ".tif";
  const std::string ramp = mode == "color-relief" ? " '" + BenchFolder() + "/ramp.txt'" : "";
  const std::string command = "gdaldem " + mode + " -q '" + GridPath() + "'" + ramp + " '" + out + "'";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}

void BM_GdaldemHillshade(benchmark::State& state) { RunGdaldem(state, "hillshade"); }
BENCHMARK(BM_GdaldemHillshade)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GdaldemColorRelief(benchmark::State& state) { RunGdaldem(state, "color-relief"); }
BENCHMARK(BM_GdaldemColorRelief)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
