// Importing a large contour file of the fundamental geospatial data at the
// 1:25,000 level (spooled, with the mesh-cell layer files written) beside
// "ogr2ogr -f GPKG" of the same file through GDAL's FGD templates, in the
// same run, with the peak memory of each. Goal: faster than ogr2ogr.
//
// The file holds Cntr features in the published GML form, each with its
// common attributes, a curve of twenty positions, its kind and height, over
// two by two second-level squares. VELUNOR_BENCH_FGD_KB sets its size
// (default 200000).
//
// SmallImportsInOneRun imports a small 1:2,500 contour file (about 13 KB,
// spread over a wide grid of third-level squares, with the mesh-cell files)
// twenty times in one run: the twentieth should take as long as the first.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_scratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <random>
#include <string>

#include "exchange/fgd/fgd_folder.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"

namespace {

namespace fs = std::filesystem;

// Writes Cntr features of one level until the file reaches `targetBytes`:
// each starts at a random place of the area from (35.5, 139.75) spanning the
// given degrees and walks twenty positions of up to `step` degrees.
void WriteContours(const std::string& file, const char* level, long long targetBytes, double latSpan,
                   double lonSpan, double step, unsigned seed) {
  FILE* out = std::fopen(file.c_str(), "wb");
  std::mt19937 random(seed);
  std::fprintf(out,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dataset "
               "xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\" "
               "gml:id=\"Dataset1\">\n<gml:description>bench</gml:description>\n<gml:name>bench</gml:name>\n");
  long long written = 300;
  for (long n = 1; written < targetBytes; ++n) {
    double lat = 35.5 + (random() % 1000000) / 1e6 * latSpan, lon = 139.75 + (random() % 1000000) / 1e6 * lonSpan;
    int w = std::fprintf(out,
                         "<Cntr gml:id=\"K4_%ld\">\n<fid>fgoid:10-00100-15-%ld</fid>\n"
                         "<lfSpanFr gml:id=\"K4_%ld-1\"><gml:timePosition>2008-03-31</gml:timePosition></lfSpanFr>\n"
                         "<devDate gml:id=\"K4_%ld-2\"><gml:timePosition>2008-03-31</gml:timePosition></devDate>\n"
                         "<orgGILvl>%s</orgGILvl>\n<vis>表示</vis>\n"
                         "<loc><gml:Curve gml:id=\"K4_%ld-3\" srsName=\"fguuid:jgd2011.bl\"><gml:segments>"
                         "<gml:LineStringSegment><gml:posList>\n",
                         n, n, n, n, level, n);
    for (int k = 0; k < 20; ++k) {
      w += std::fprintf(out, "%.9f %.9f\n", lat, lon);
      lat += (random() % 2000) / 2000.0 * step;
      lon += (random() % 2000) / 2000.0 * step;
    }
    w += std::fprintf(out, "</gml:posList></gml:LineStringSegment></gml:segments></gml:Curve></loc>\n"
                           "<type>一般等高線</type>\n<alti>%ld</alti>\n</Cntr>\n",
                      10 * (n % 80));
    written += w;
  }
  std::fprintf(out, "</Dataset>\n");
  std::fclose(out);
}

const std::string& ContourPath() {
  static const std::string path = [] {
    const std::string file = BenchFolder() + "/FG-GML-533946-Cntr-20200101-0001.xml";
    WriteContours(file, "25000", BenchSize("VELUNOR_BENCH_FGD_KB", 200000) * 1000LL, 1 / 6.0, 1 / 4.0, 2e-4, 47);
    return file;
  }();
  return path;
}

// A small third-level contour file: a few lines at scattered places of an
// area about 0.2 by 0.3 degrees.
const std::string& SmallContourPath() {
  static const std::string path = [] {
    const std::string file = BenchFolder() + "/FG-GML-533946-Cntr-20200101-0002.xml";
    WriteContours(file, "2500", 13000, 0.2, 0.3, 2e-4, 11);
    return file;
  }();
  return path;
}

// Imports the file with its mesh-cell files written into `cells`; the
// milliseconds it took, and the contour cell files through `layers`.
double ImportOnce(const std::string& path, const std::string& cells, benchmark::State& state, int* layers) {
  fs::remove_all(cells);
  FgdFolderOptions options;
  options.outputFolder = plat::FromUtf8(cells);
  const auto start = std::chrono::steady_clock::now();
  FgdFolderResult result = FgdReadFiles({plat::FromUtf8(path)}, options);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!result.project) state.SkipWithError("import failed");
  *layers = 0;
  std::error_code error;
  for (const auto& item : fs::directory_iterator(cells + "/CO", error)) *layers += item.is_regular_file() ? 1 : 0;
  return ms;
}

void ImportContours(benchmark::State& state) {
  const std::string& path = ContourPath();
  int layers = 0;
  BenchResetPeak();
  for (auto _ : state) ImportOnce(path, BenchFolder() + "/cells", state, &layers);
  state.counters["file_MB"] = fs::file_size(path) / 1e6;
  state.counters["cell_files"] = layers;
  state.counters["peak_RSS_MB"] = BenchPeakSinceResetMegabytes();
}

void SmallImportsInOneRun(benchmark::State& state) {
  const std::string& path = SmallContourPath();
  double first = 0, last = 0;
  int layers = 0;
  for (auto _ : state) {
    for (int round = 1; round <= 20; ++round) {
      last = ImportOnce(path, BenchFolder() + "/small-cells", state, &layers);
      if (round == 1) first = last;
    }
  }
  state.counters["file_KB"] = fs::file_size(path) / 1e3;
  state.counters["cell_files"] = layers;
  state.counters["first_ms"] = first;
  state.counters["twentieth_ms"] = last;
  state.counters["twentieth_over_first"] = first > 0 ? last / first : 0;
}

void GdalContoursToGpkg(benchmark::State& state) {
  const std::string& path = ContourPath();
  const std::string out = BenchFolder() + "/contours.gpkg";
  const std::string peak = BenchFolder() + "/ogr2ogr.peak";
  for (auto _ : state) {
    fs::remove(out);
    // The peak of ogr2ogr itself, in kilobytes, as time(1) measures it.
    const std::string command =
        "/usr/bin/time -f %M -o '" + peak + "' ogr2ogr -f GPKG '" + out + "' '" + path + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
  }
  long kilobytes = 0;
  if (FILE* in = std::fopen(peak.c_str(), "r")) {
    if (std::fscanf(in, "%ld", &kilobytes) != 1) kilobytes = 0;
    std::fclose(in);
  }
  state.counters["peak_RSS_MB"] = kilobytes / 1024.0;
}

BENCHMARK(SmallImportsInOneRun)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ImportContours)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(GdalContoursToGpkg)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return BenchMainInScratch(argc, argv); }
