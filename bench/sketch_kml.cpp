// Sketch KML beside GDAL in the same run: writing 200,000 sketch elements
// (points with icons, lines, multi-part lines and polygons) as KML and
// reading them back, against ogr2ogr converting the same elements from
// GeoJSON to KML and the KML back to GeoJSON. Goal: faster than ogr2ogr.
//
// VELUNOR_BENCH_SKETCH_ELEMENTS sets the element count (default 200000
// times the benchmarks' scale).
#include <benchmark/benchmark.h>

#include "bench_scratch.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "platform/plat_utf8.h"
#include "shapes/zq_shape.h"

namespace {

long ElementCount() { return BenchSize("VELUNOR_BENCH_SKETCH_ELEMENTS", 200000); }

// The sketch, and the same elements as a GeoJSON file for ogr2ogr.
ZQShape& Sketch() {
  // Built on the first call, by whichever benchmark runs first, and kept to the end of the
  // process. The sketch and sketch.geojson come from one loop, so an element and its feature share
  // name and coordinates; the icon path and the line width go into the sketch alone.
  static ZQShape* sketch = [] {
    auto* s = new ZQShape();
    std::ofstream geojson(BenchFolder() + "/sketch.geojson", std::ios::binary);
    geojson << R"({"type":"FeatureCollection","features":[)";
    // The fixed seed gives the same elements in every run, so times can be compared between runs.
    std::mt19937 random(60);
    char buffer[1024];
    const long count = ElementCount();
    for (long i = 0; i < count; ++i) {
      // Six decimals inside a one-degree square: a draw of 250000 gives x = 139.25. x is drawn
      // before y.
      const double x = 139 + (random() % 1000000) / 1e6, y = 35 + (random() % 1000000) / 1e6;
      const char* comma = i ? "," : "";
      int n = 0;
      const std::string name = "要素" + std::to_string(i);
      switch (i % 4) {
        case 0: {
          auto p = std::make_unique<ZQShape::ZQPoint>();
          p->Position = {x, y};
          // i is a multiple of 4 here, so i % 20 yields only 0, 4, 8, 12 and 16: the points share
          // five icon paths.
          p->Url = u"icons/" + plat::FromUtf8(std::to_string(i % 20)) + u".png";
          p->Name = plat::FromUtf8(name);
          s->AddElement(std::move(p));
          n = std::snprintf(buffer, sizeof buffer,
                            R"(%s{"type":"Feature","properties":{"name":"%s"},"geometry":{"type":"Point",)"
                            R"("coordinates":[%.12f,%.12f]}})",
                            comma, name.c_str(), x, y);
          break;
        }
        case 1: {
          auto l = std::make_unique<ZQShape::ZQLine>();
          l->Points = {{x, y}, {x + 0.001, y}, {x + 0.001, y + 0.001}, {x + 0.002, y + 0.0015}};
          l->Width = 1 + static_cast<double>(i % 7);
          l->Name = plat::FromUtf8(name);
          s->AddElement(std::move(l));
          n = std::snprintf(buffer, sizeof buffer,
                            R"(%s{"type":"Feature","properties":{"name":"%s"},"geometry":{"type":"LineString",)"
                            R"("coordinates":[[%.12f,%.12f],[%.12f,%.12f],[%.12f,%.12f],[%.12f,%.12f]]}})",
                            comma, name.c_str(), x, y, x + 0.001, y, x + 0.001, y + 0.001, x + 0.002, y + 0.0015);
          break;
        }
        case 2: {
          auto m = std::make_unique<ZQShape::ZQMLine>();
          m->Parts = {{{x, y}, {x + 0.001, y + 0.001}}, {{x + 0.002, y}, {x + 0.003, y + 0.001}}};
          m->Name = plat::FromUtf8(name);
          s->AddElement(std::move(m));
          n = std::snprintf(buffer, sizeof buffer,
                            R"(%s{"type":"Feature","properties":{"name":"%s"},"geometry":{"type":"MultiLineString",)"
                            R"("coordinates":[[[%.12f,%.12f],[%.12f,%.12f]],[[%.12f,%.12f],[%.12f,%.12f]]]}})",
                            comma, name.c_str(), x, y, x + 0.001, y + 0.001, x + 0.002, y, x + 0.003, y + 0.001);
          break;
        }
        default: {
          auto g = std::make_unique<ZQShape::ZQPolygon>();
          // The first position is repeated as the last, since a GeoJSON polygon ring has to be
          // closed; the sketch gets the same five points.
          g->Ring = {{x, y}, {x + 0.001, y}, {x + 0.001, y + 0.001}, {x, y + 0.001}, {x, y}};
          g->Name = plat::FromUtf8(name);
          s->AddElement(std::move(g));
          n = std::snprintf(buffer, sizeof buffer,
                            R"(%s{"type":"Feature","properties":{"name":"%s"},"geometry":{"type":"Polygon",)"
                            R"("coordinates":[[[%.10f,%.10f],[%.10f,%.10f],[%.10f,%.10f],[%.10f,%.10f],[%.10f,%.10f]]]}})",
                            comma, name.c_str(), x, y, x + 0.001, y, x + 0.001, y + 0.001, x, y + 0.001, x, y);
          break;
        }
      }
      // n is the length without the terminating null. A feature of at most ten numbers fits well
      // within the 1024 bytes, so n is also what the buffer holds.
      geojson.write(buffer, n);
    }
    geojson << "]}";
    // The stream closes when the lambda returns, so the file is written out before ogr2ogr is
    // started on it.
    return s;
  }();
  return *sketch;
}

void SketchKmlWriteAndRead(benchmark::State& state) {
  ZQShape& sketch = Sketch();
  const std::u16string path = plat::FromUtf8(BenchFolder() + "/sketch.kml");
  int read = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!sketch.SaveKmlFile(path)) state.SkipWithError("writing failed");
    // A new ZQShape each pass, so the count is that of this file alone. Its destruction falls
    // after the BenchRecordTime call: the library's own timing includes it, the recorded time does
    // not.
    ZQShape back;
    if (!back.ReadKmlFile(path)) state.SkipWithError("reading failed");
    read = back.GetCount();
    BenchRecordTime("sketch_kml_write_read", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                    static_cast<double>(sketch.GetCount()));
  }
  state.counters["elements"] = sketch.GetCount();
  state.counters["read_back"] = read;
  state.counters["kml_MB"] = std::filesystem::file_size(BenchFolder() + "/sketch.kml") / 1e6;
}

void GdalKmlThereAndBack(benchmark::State& state) {
  Sketch();  // the GeoJSON is written with the sketch, outside the timing
  const std::string in = BenchFolder() + "/sketch.geojson", kml = BenchFolder() + "/gdal.kml",
                    back = BenchFolder() + "/gdal_back.geojson";
  for (auto _ : state) {
    // Each pass starts without output files; remove() on a missing file just returns false, which
    // covers the first pass.
    std::filesystem::remove(kml);
    std::filesystem::remove(back);
    const std::string there = "ogr2ogr -f KML '" + kml + "' '" + in + "' > /dev/null 2>&1";
    const std::string again = "ogr2ogr -f GeoJSON '" + back + "' '" + kml + "' > /dev/null 2>&1";
    // The second conversion reads the KML of the first, so it runs only when that one returned 0.
    if (std::system(there.c_str()) != 0 || std::system(again.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
  }
  state.counters["elements"] = ElementCount();
  state.counters["kml_MB"] = std::filesystem::file_size(kml) / 1e6;
}

// Wall time is needed for the GDAL side, whose work happens in child processes that this process's
// CPU time leaves out. One iteration each: a pass handles the full element count.
BENCHMARK(SketchKmlWriteAndRead)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(GdalKmlThereAndBack)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Last, because both benchmarks read and measure files in this folder.
  std::filesystem::remove_all(BenchFolder());
  return 0;
}
