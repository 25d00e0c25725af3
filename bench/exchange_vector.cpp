// Vector exchange beside GDAL in the same run: reading a large GeoJSON file
// into a layer against "ogr2ogr -f GPKG" of the same file, and writing one
// million points with ten fields as a Shapefile set against ogr2ogr writing
// the same points from CSV. Goal: faster than GDAL in both, with memory
// within twice the layer's own size (layer_MB beside read_peak_over_layer
// and writer_peak_MB). A 200-byte file read 10,000 times in the same run
// shows what one small read costs: its time per read, and its peak within
// 64 KiB of the layer it builds (small_peak_over_layer_KiB).
//
// VELUNOR_BENCH_GEOJSON_KB sets the GeoJSON size (default 500,000 times the
// benchmarks' scale);
// VELUNOR_BENCH_POINTS the point count (default 1000000).
#include <benchmark/benchmark.h>

#include "bench_geojson_features.h"
#include "bench_main.h"
#include "bench_scratch.h"

#include <malloc.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "attrdb/orv_db.h"
#include "exchange/geojson_import.h"
#include "exchange/shp_export.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"

namespace {

namespace fs = std::filesystem;

// Survey-like features: points with five properties, some lines and polygons.
const std::string& GeoJsonPath() {
  static const std::string path = [] {
    const std::string file = BenchFolder() + "/large.geojson";
    const long long target = BenchSize("VELUNOR_BENCH_GEOJSON_KB", 500000) * 1000LL;
    std::ofstream out(file, std::ios::binary);
    std::mt19937 random(28);
    out << R"({"type":"FeatureCollection","features":[)";
    long long written = 40;
    char buffer[512];
    for (long i = 0; written < target; ++i) {
      const int n = BenchGeoJsonFeature(buffer, sizeof buffer, i, random);
      out.write(buffer, n);
      written += n;
    }
    out << "]}\n";
    return file;
  }();
  return path;
}

// The layer's own size is what stays resident with the layer alone once the
// reader and its buffer are gone; the goal is a peak of the read within
// twice that.
void ReadGeoJson(benchmark::State& state) {
  const std::string& path = GeoJsonPath();
  double layerMegabytes = 0, readPeak = 0;
  for (auto _ : state) {
    malloc_trim(0);
    BenchResetPeak();
    const double before = BenchResidentMegabytes();
    std::unique_ptr<OrvLayer> layer;
    {
      GeoJsonImport importer;
      if (!importer.ImportFile(plat::FromUtf8(path), nullptr)) state.SkipWithError("import failed");
      layer.reset(importer.DetachLayer());
    }
    benchmark::DoNotOptimize(layer.get());
    malloc_trim(0);
    layerMegabytes = BenchResidentMegabytes() - before;
    readPeak = BenchPeakSinceResetMegabytes() - before;
  }
  state.counters["file_MB"] = fs::file_size(path) / 1e6;
  state.counters["peak_RSS_MB"] = BenchPeakMegabytes();
  state.counters["layer_MB"] = layerMegabytes;
  state.counters["read_peak_over_layer"] = layerMegabytes > 0 ? readPeak / layerMegabytes : 0;
}

void GdalGeoJsonToGpkg(benchmark::State& state) {
  const std::string& path = GeoJsonPath();
  const std::string out = BenchFolder() + "/large.gpkg";
  for (auto _ : state) {
    fs::remove(out);
    const std::string command = "ogr2ogr -f GPKG '" + out + "' '" + path + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
  }
}

// A feature collection of one point with two properties, padded with
// spaces to 200 bytes.
const std::string& SmallGeoJsonPath() {
  static const std::string path = [] {
    const std::string file = BenchFolder() + "/small.geojson";
    std::string text =
        R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"測点1","h":12.5},)"
        R"("geometry":{"type":"Point","coordinates":[139.767125,35.681236]}}]})";
    text.resize(200, ' ');
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }();
  return path;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

// The small file read 10,000 times, each layer dropped before the next read.
// The layer's size is the heap it holds once its reader is gone; the peak is
// the resident growth over all reads, which a buffer sized for large files
// or memory kept between reads would raise.
void ReadSmallGeoJson(benchmark::State& state) {
  const std::string& path = SmallGeoJsonPath();
  const std::u16string wide = plat::FromUtf8(path);
  constexpr int kReads = 10000;
  double layerKiB = 0, peakKiB = 0, microseconds = 0;
  for (auto _ : state) {
    {
      GeoJsonImport warm;
      warm.ImportFile(wide, nullptr);
      delete warm.DetachLayer();
    }
    malloc_trim(0);
    BenchResetPeak();
    const double before = BenchResidentMegabytes();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kReads; ++i) {
      const size_t heapBefore = HeapInUse();
      std::unique_ptr<OrvLayer> layer;
      {
        GeoJsonImport importer;
        if (!importer.ImportFile(wide, nullptr)) {
          state.SkipWithError("import failed");
          break;
        }
        layer.reset(importer.DetachLayer());
      }
      if (i == 0) layerKiB = (static_cast<double>(HeapInUse()) - static_cast<double>(heapBefore)) / 1024.0;
      benchmark::DoNotOptimize(layer.get());
    }
    microseconds = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kReads;
    peakKiB = (BenchPeakSinceResetMegabytes() - before) * 1024.0;
  }
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(path));
  state.counters["reads"] = kReads;
  state.counters["us_per_read"] = microseconds;
  state.counters["small_layer_KiB"] = layerKiB;
  state.counters["small_peak_KiB"] = peakKiB;
  state.counters["small_peak_over_layer_KiB"] = peakKiB - layerKiB;
}

// One million points with ten fields (codes, counts, measures, names).
OrvLayer& PointLayer() {
  static OrvLayer* layer = [] {
    auto* l = new OrvLayer();
    l->SetCoordType(kCoordDegrees);
    const long count = BenchSize("VELUNOR_BENCH_POINTS", 1000000);
    l->ReservePoints(static_cast<int>(count));
    OrvDb* db = l->GetKindDb(kOrvKindPoint);
    const int types[10] = {1, 1, 1, 4, 4, 4, 0, 0, 0, 5};
    const char16_t* names[10] = {u"code", u"count", u"rank", u"height", u"width", u"depth",
                                 u"name", u"kind", u"note", u"checked"};
    for (int i = 0; i < 10; ++i) db->AddFieldNamed(types[i], names[i], 0, 16);
    std::mt19937 random(28);
    const char16_t* words[] = {u"電柱", u"マンホール", u"街灯", u"消火栓", u"標識"};
    for (long n = 1; n <= count; ++n) {
      _FPOINT p(139 + (random() % 1000000) / 1e6, 35 + (random() % 1000000) / 1e6);
      const int point = l->AddPoint(1, &p, 0);
      for (int i = 0; i < 3; ++i) db->SetCellInt(i, point, static_cast<int32_t>(random() % 100000));
      for (int i = 3; i < 6; ++i) db->SetCellDouble(i, point, (random() % 100000) / 10.0);
      for (int i = 6; i < 9; ++i) db->SetCellParsed(i, point, words[random() % 5], 0);
      db->SetCellInt(9, point, static_cast<int32_t>(random() % 2));
    }
    return l;
  }();
  return *layer;
}

// The layer's own size is the resident growth while it is built; the goal
// is a writer whose own peak stays within twice that.
void WriteShapefile(benchmark::State& state) {
  malloc_trim(0);  // what earlier benchmarks freed does not count as the layer's
  const double empty = BenchResidentMegabytes();
  OrvLayer& layer = PointLayer();
  const double before = BenchResidentMegabytes();
  BenchResetPeak();
  for (auto _ : state) {
    ShpExport writer;
    if (!writer.Export(plat::FromUtf8(BenchFolder() + "/points.shp"), &layer, 0x1701))
      state.SkipWithError("export failed");
  }
  state.counters["points"] = layer.GetCount(kOrvKindPoint, 1);
  state.counters["work"] = layer.GetCount(kOrvKindPoint, 1);
  state.counters["layer_MB"] = before - empty;
  state.counters["writer_peak_MB"] = BenchPeakSinceResetMegabytes() - before;
}

void GdalCsvToShapefile(benchmark::State& state) {
  OrvLayer& layer = PointLayer();
  const std::string csv = BenchFolder() + "/points.csv";
  if (!fs::exists(csv)) {
    // The same points and values, written once as CSV for GDAL to read.
    std::ofstream out(csv, std::ios::binary);
    out << "x,y,code,count,rank,height,width,depth,name,kind,note,checked\n";
    OrvDb* db = layer.GetKindDb(kOrvKindPoint);
    for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n) {
      const OrvPointRecord* p = layer.GetPoint(n, 0);
      out << p->P[0] << ',' << p->P[1];
      for (int i = 0; i < 10; ++i) out << ',' << plat::ToUtf8(db->CellText(i, n));
      out << '\n';
    }
  }
  const std::string shp = BenchFolder() + "/gdal_points.shp";
  for (auto _ : state) {
    const std::string command = "ogr2ogr -overwrite -f 'ESRI Shapefile' -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y "
                                "-oo AUTODETECT_TYPE=YES -lco ENCODING=CP932 '" + shp + "' '" + csv +
                                "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
  }
}

BENCHMARK(ReadGeoJson)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(GdalGeoJsonToGpkg)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ReadSmallGeoJson)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// The writer runs in this process: its CPU time over three rounds is what the
// growth table reads (one round's wall time followed the machine's load and
// the page cache's write-back more than the points).
BENCHMARK(WriteShapefile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GdalCsvToShapefile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return BenchMainInScratch(argc, argv); }
