// Drawing a city: one 1920 x 1080 view at 1:2,500 over 50,000 buildings,
// 20,000 roads with their names along them and 5,000 named places
// (bench_city_scene.h), through the renderer beside QGIS's map renderer
// (python3-qgis, offscreen; bench/render_city_qgis.py) drawing the same
// features from a GeoPackage the benchmark writes, in the same run, both
// anti-aliased and both without anti-aliasing. Cold (first) and warm
// (fastest further) paints are timed the same way in both; the pictures of
// both are saved (VELUNOR_BENCH_CITY_PNGS names their folder) and compared
// pixel by pixel. QGIS is skipped when it or ogr2ogr is missing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QImage>

#include "bench_city_scene.h"
#include "bench_scratch.h"
#include "bench_timed.h"
#include "bench_wkt_layers.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_gdi.h"
#include "render/paint/orv_paint.h"

namespace {

using namespace city_scene;
using bench_timed::Times;
using bench_timed::Timed;

// Paints one city view with the renderer and with QGIS, in both anti-aliasing modes, then reports
// times and picture differences. main registers the benchmarks at run time, because the QGIS ones
// depend on the tools found. Results travel in two ways: times through the shared Times() table,
// keyed by text such as "QGIS aliased" with " first" added for the cold paint, and pictures
// through PNG files named by Picture(). The words from Mode() are part of both, so writers and
// readers must build them alike. The summary in main has to come after the benchmarks have run.
const char* Mode(bool antialiased) { return antialiased ? "anti-aliased" : "aliased"; }

std::filesystem::path PictureFolder() {
  static const std::filesystem::path folder = [] {
    // A variable that is set but empty counts as unset.
    const char* set = std::getenv("VELUNOR_BENCH_CITY_PNGS");
    std::filesystem::path path = set && *set ? set : std::filesystem::temp_directory_path() / "velunor-bench-city";
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

// Gives names such as "renderer-aliased.png". The benchmarks write to these paths and
// ComparePictures reads them back, so both must pass the same word for who.
std::string Picture(const char* who, bool antialiased) {
  return (PictureFolder() / (std::string(who) + "-" + Mode(antialiased) + ".png")).string();
}

void BM_RendererCity(benchmark::State& state) {
  // Built on the first call and shared by both modes, so the text flag must be set on every call;
  // otherwise the aliased run would keep the setting of the anti-aliased one.
  static CityProject project;
  const bool antialiased = state.range(0) != 0;
  project.SetTextAntialiased(antialiased);
  QyGdiLib* lib = QyGdiLib::Instance();
  if (antialiased) lib->Startup();
  HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
  Timed(state, (std::string("renderer ") + Mode(antialiased)).c_str(), [&] {
    // Anti-aliased drawing goes through a GDI+ graphics over the bitmap, made
    // for each paint as the map view makes it.
    std::unique_ptr<QyGdiGraphics> graphics(antialiased ? lib->CreateGraphics(dc) : nullptr);
    // A null graphics is an error only in anti-aliased mode. In the other mode it is intended, and
    // the paint gets the device context alone.
    if (antialiased && graphics == nullptr) return false;
    OrvPaint paint;
    paint.Setup(graphics.get(), dc, {&project}, QyRotRect{kCx, kCy, kViewWidth, kViewHeight, 0},
                QyDRect(0, 0, kWidth, kHeight), QyDRect(0, 0, kWidth, kHeight), 0, 0, kScale);
    return paint.Paint() == 1;
  });
  // Saved after the timed paints, so PNG encoding is not measured, and before DeleteDC, while the
  // surface can still be read.
  PlatDcSavePng(dc, Picture("renderer", antialiased).c_str());
  DeleteDC(dc);
}

// Writes the city as the GeoPackage's layers "buildings", "roads" and
// "places" (field "name"); not timed. Empty when it cannot be written.
std::string CityGeoPackage() {
  // Both modes read the same file, so it is written once; a failure is kept as an empty path and
  // makes each QGIS run skip.
  static const std::string written = [] {
    const std::filesystem::path dir = BenchFolder(), gpkg = dir / "city.gpkg";
    const City& c = Town();
    // Writes one layer as CSV and has it converted into the shared GeoPackage. vertices(i) returns
    // a pointer and a count, so polygons, lines and single points pass through the same loop.
    auto layer = [&](const char* name, size_t count, BenchWkt kind, auto vertices, auto label) {
      const std::filesystem::path csv = dir / (std::string(name) + ".csv");
      std::ofstream out(csv);
      out << "WKT,name\n";
      std::string line;
      for (size_t i = 0; i < count; ++i) {
        line.clear();
        const auto [v, n] = vertices(i);
        BenchAppendWkt(line, v, n, kind);
        // Labels are numbered from 1 while the shapes are indexed from 0: shape 0 gets the name of
        // number 1.
        const std::u16string text = label(static_cast<int>(i) + 1);
        // Each UTF-16 unit is copied into one char, which keeps ASCII names only.
        out << line << ',' << std::string(text.begin(), text.end()) << '\n';
      }
      // Closed before the test, so that a failed final flush shows in the stream state and the
      // converter finds the whole file.
      out.close();
      return static_cast<bool>(out) && BenchCsvToGeoPackage(csv, gpkg, name, 6677);
    };
    // The returned lambda holds a reference to the shapes, not a copy, so they must outlive the
    // layer call that uses it.
    auto ring = [&](const std::vector<std::vector<_FPOINT>>& shapes) {
      return [&shapes](size_t i) { return std::pair{shapes[i].data(), shapes[i].size()}; };
    };
    auto noName = [](int) { return std::u16string(); };
    // The chain stops at the first layer that fails, and then no path is returned.
    const bool ok = layer("buildings", c.buildings.size(), BenchWkt::kPolygon, ring(c.buildings), noName) &&
                    layer("roads", c.roads.size(), BenchWkt::kLine, ring(c.roads), RoadName) &&
                    layer("places", c.places.size(), BenchWkt::kPoint,
                          [&](size_t i) { return std::pair{&c.places[i], size_t{1}}; }, PlaceName);
    return ok ? gpkg.string() : std::string();
  }();
  return written;
}

// Tests the same interpreter path that BM_QgisCity runs, so a QGIS module installed for another
// Python does not count.
bool HaveQgis() { return std::system("/usr/bin/python3 -c 'import qgis.core' >/dev/null 2>&1") == 0; }

void BM_QgisCity(benchmark::State& state) {
  const bool antialiased = state.range(0) != 0;
  const std::string gpkg = CityGeoPackage();
  if (gpkg.empty()) {
    state.SkipWithError("the GeoPackage could not be written");
    return;
  }
  char view[200];
  // The view goes as positional arguments: the two opposite corners, the picture size in pixels,
  // then 1 or 0 for anti-aliasing. The order must match what the script reads.
  std::snprintf(view, sizeof view, "%.4f %.4f %.4f %.4f %d %d %d", kViewX1, kViewY1, kViewX1 + kViewWidth, kViewY1 + kViewHeight,
                kWidth, kHeight, antialiased ? 1 : 0);
  const std::string command = "/usr/bin/python3 '" + std::string(VELUNOR_BENCH_DIR) + "/render_city_qgis.py' '" +
                              gpkg + "' '" + Picture("qgis", antialiased) + "' " + view;
  for (auto _ : state) {
    const auto lines = BenchRunPeer(command);
    const auto it = lines.find("city");
    // The "city" line must carry exactly two times, the first paint and then the fastest further
    // one. A missing line or a warm time of zero counts as a failed render.
    if (it == lines.end() || it->second.size() != 2 || it->second[1] <= 0) {
      state.SkipWithError("the QGIS render failed");
      return;
    }
    // The benchmark is registered with manual time, so the script's own paint time is reported and
    // not the run of the whole Python process.
    state.SetIterationTime(it->second[1]);
    Times()[std::string("QGIS ") + Mode(antialiased)] = it->second[1];
    Times()[std::string("QGIS ") + Mode(antialiased) + " first"] = it->second[0];
  }
}

// Pixel counts of two pictures of the same size: equal, within 32 of each
// other in every channel, and drawn (not white) in one but white in the other.
void ComparePictures(bool antialiased) {
  QImage ours(QString::fromStdString(Picture("renderer", antialiased)));
  QImage theirs(QString::fromStdString(Picture("qgis", antialiased)));
  // Without two readable pictures of equal size there is nothing to compare, and the function
  // prints nothing.
  if (ours.isNull() || theirs.isNull() || ours.size() != theirs.size()) return;
  // RGB32 stores four bytes a pixel, which is what allows the scan lines to be read as QRgb below.
  ours = ours.convertToFormat(QImage::Format_RGB32);
  theirs = theirs.convertToFormat(QImage::Format_RGB32);
  long equal = 0, near = 0, oursOnly = 0, theirsOnly = 0, inkOurs = 0, inkTheirs = 0;
  for (int y = 0; y < ours.height(); ++y) {
    const QRgb* a = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
    const QRgb* b = reinterpret_cast<const QRgb*>(theirs.constScanLine(y));
    for (int x = 0; x < ours.width(); ++x) {
      // The mask drops the unused top byte, so that only the colours are compared.
      const QRgb p = a[x] & 0xFFFFFFu, q = b[x] & 0xFFFFFFu;
      const bool inkP = p != 0xFFFFFFu, inkQ = q != 0xFFFFFFu;
      // Ink is counted before the equality test, so that pixels equal in both pictures are
      // included in the drawn totals.
      inkOurs += inkP, inkTheirs += inkQ;
      if (p == q) {
        ++equal;
        continue;
      }
      // Closeness is tested before ink, so a pale grey of 230 against white (a difference of 25)
      // counts as near and not as drawn by one side only. Pixels inked in both but further apart
      // fall into no counter; they are the remainder printed as other colours.
      if (std::abs(qRed(p) - qRed(q)) <= 32 && std::abs(qGreen(p) - qGreen(q)) <= 32 &&
          std::abs(qBlue(p) - qBlue(q)) <= 32)
        ++near;
      else if (inkP && !inkQ)
        ++oursOnly;
      else if (inkQ && !inkP)
        ++theirsOnly;
    }
  }
  const double all = static_cast<double>(ours.width()) * ours.height();
  std::printf("%s pictures: %.1f %% of the pixels equal, %.1f %% within 32 a channel; drawn by the renderer only "
              "%.1f %%, by QGIS only %.1f %%, other colours %.1f %%; drawn in all: renderer %.1f %%, QGIS %.1f %%\n",
              Mode(antialiased), 100 * equal / all, 100 * near / all, 100 * oursOnly / all, 100 * theirsOnly / all,
              100 * (all - equal - near - oursOnly - theirsOnly) / all, 100 * inkOurs / all, 100 * inkTheirs / all);
}

}  // namespace

int main(int argc, char** argv) {
  PlatStartDrawing();
  benchmark::Initialize(&argc, argv);
  const bool qgis = BenchHaveTool("ogr2ogr") && HaveQgis();
  for (int antialiased : {1, 0}) {
    // Both modes share one name and are told apart by the argument, 1 for anti-aliased and 0 for
    // aliased.
    benchmark::RegisterBenchmark("BM_RendererCity", BM_RendererCity)
        ->Arg(antialiased)
        ->UseManualTime()
        ->Iterations(4)
        ->Unit(benchmark::kMillisecond);
    if (qgis)
      benchmark::RegisterBenchmark("BM_QgisCity", BM_QgisCity)
          ->Arg(antialiased)
          ->UseManualTime()
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
  }
  if (!qgis) std::printf("python3-qgis or ogr2ogr not found: the QGIS peer is skipped\n");
  benchmark::RunSpecifiedBenchmarks();
  std::printf("city: %d buildings, %d roads, %d places; pictures in %s\n", kBuildings, kRoads, kPlaces,
              PictureFolder().c_str());
  for (bool antialiased : {true, false}) {
    const std::string ours = std::string("renderer ") + Mode(antialiased), theirs = std::string("QGIS ") + Mode(antialiased);
    const double us = Times()[ours], them = Times()[theirs];
    // A mode without a time, for instance one left out by a benchmark filter, prints nothing and
    // is not divided by.
    if (us > 0)
      std::printf("%s: renderer %.4f s warm, %.4f s cold\n", Mode(antialiased), us, Times()[ours + " first"]);
    // Requiring both times also keeps a QGIS picture left in the folder by an earlier run from
    // being compared when QGIS was skipped. The ratio is QGIS over renderer: 0.3 s against 0.1 s
    // prints 3.00.
    if (us > 0 && them > 0) {
      std::printf("%s: QGIS %.4f s warm, %.4f s cold: QGIS takes %.2f times the renderer's time warm, %.2f cold "
                  "(goal at least 3)\n",
                  Mode(antialiased), them, Times()[theirs + " first"], them / us,
                  Times()[theirs + " first"] / Times()[ours + " first"]);
      ComparePictures(antialiased);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(BenchFolder(), ignored);
  return 0;
}
