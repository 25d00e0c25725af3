// Reading a Shapefile set into a layer beside "ogr2ogr -f Memory" reading
// the same set in the same run: 1 million points, 200,000 lines and 200,000
// polygons, each with nine attribute fields (integers, reals, texts with
// Japanese words, a date, a flag) as GDAL writes them. The sets are made by
// ogr2ogr from CSV files with WKT geometry, so that the input comes from
// another program. Ours and the peer alternate, three rounds each; the
// summary gives min / median / max of the seconds and ours over the peer's
// (goal below 0.8), the same of the processor seconds (ours in process, the
// peer's as a child: on a loaded machine the wall times mostly show the
// load), and the peak resident growth of our read beside the size of the
// layer it delivered (goal at most 1.3 times the layer).
//
// VELUNOR_BENCH_SHP_POINTS sets the point count (default 1,000,000 times the
// benchmarks' scale), VELUNOR_BENCH_SHP_SHAPES the line and polygon counts
// (default 200,000).
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "exchange/shp_import.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 3;
constexpr int kLineVertices = 8;
constexpr int kRingVertices = 10;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

enum class Shape { kPoint, kLine, kPolygon };

// The CSV (WKT and nine fields) and its .csvt of field types, then the
// Shapefile set ogr2ogr makes of it; the path of the .shp, or empty.
std::string MakeSet(const std::string& name, Shape shape, long count) {
  const std::string csv = BenchFolder() + "/" + name + ".csv";
  {
    std::ofstream out(csv, std::ios::binary);
    out << "wkt,id,code,height,width,name,kind,note,surveyed,checked\n";
    std::mt19937 random(99);
    const char* kinds[] = {"電柱", "マンホール", "街灯", "消火栓", "標識"};
    const char* notes[] = {"", "確認済み", "要再測量 north side", "moved 2019", ""};
    char buffer[1024];
    for (long i = 1; i <= count; ++i) {
      const double x = -30000 + (random() % 6000000) / 100.0, y = -20000 + (random() % 4000000) / 100.0;
      std::string wkt;
      if (shape == Shape::kPoint) {
        std::snprintf(buffer, sizeof buffer, "POINT (%.2f %.2f)", x, y);
        wkt = buffer;
      } else if (shape == Shape::kLine) {
        wkt = "LINESTRING (";
        for (int k = 0; k < kLineVertices; ++k) {
          std::snprintf(buffer, sizeof buffer, "%s%.2f %.2f", k ? "," : "", x + k * 3.5, y + (k % 3) * 2.25);
          wkt += buffer;
        }
        wkt += ")";
      } else {
        wkt = "POLYGON ((";
        for (int k = 0; k <= kRingVertices; ++k) {
          const double a = -2 * M_PI * (k % kRingVertices) / kRingVertices;  // clockwise, as a Shapefile keeps it
          std::snprintf(buffer, sizeof buffer, "%s%.2f %.2f", k ? "," : "", x + 12 * std::cos(a), y + 8 * std::sin(a));
          wkt += buffer;
        }
        wkt += "))";
      }
      const unsigned day = random() % 28 + 1, month = random() % 12 + 1;
      std::snprintf(buffer, sizeof buffer, "\"%s\",%ld,%u,%.3f,%.2f,測点%ld,%s,%s,%s,%u\n", wkt.c_str(), i,
                    static_cast<unsigned>(random() % 100000), (random() % 1000000) / 1000.0,
                    (random() % 100000) / 100.0, i, kinds[random() % 5], notes[random() % 5],
                    random() % 7 ? (std::to_string(2000 + random() % 25) + "/" + std::to_string(month) + "/" +
                                    std::to_string(day)).c_str()
                                 : "",
                    static_cast<unsigned>(random() % 2));
      out << buffer;
    }
  }
  std::ofstream(BenchFolder() + "/" + name + ".csvt", std::ios::binary)
      << "String,Integer(9),Integer(6),Real(12.3),Real(10.2),String(24),String(16),String(40),Date,Integer(1)\n";
  const std::string shp = BenchFolder() + "/" + name + ".shp";
  const std::string command = "ogr2ogr -f 'ESRI Shapefile' -lco ENCODING=UTF-8 -oo GEOM_POSSIBLE_NAMES=wkt "
                              "-oo KEEP_GEOM_COLUMNS=NO '" + shp + "' '" + csv + "' > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0 || !fs::exists(shp)) return {};
  fs::remove(csv);
  return shp;
}

struct Figures {
  std::vector<double> ours, peer, oursCpu, peerCpu;
  double peakGrowth = 0, layerSize = 0;
  int objects = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Figures Measure(const std::string& shp, int kind) {
  Figures figures;
  const std::u16string wide = plat::FromUtf8(shp);
  for (int round = 0; round < kRounds; ++round) {
    malloc_trim(0);
    const double before = BenchResidentMegabytes();
    BenchResetPeak();
    const double cpu = BenchCpuSeconds();
    const auto began = std::chrono::steady_clock::now();
    std::unique_ptr<OrvLayer> layer;
    {
      ShpImport2 reader;
      if (reader.Open(wide, 0, nullptr)) layer.reset(reader.BuildLayer(nullptr));
    }
    figures.ours.push_back(Seconds(began));
    figures.oursCpu.push_back(BenchCpuSeconds() - cpu);
    const double peak = BenchPeakSinceResetMegabytes() - before;
    malloc_trim(0);
    // Memory from the first round, as the program's first read of a file
    // sees it (later rounds reuse what the earlier ones freed).
    if (round == 0) {
      figures.layerSize = BenchResidentMegabytes() - before;
      figures.peakGrowth = peak;
    }
    figures.objects = layer ? layer->GetCount(kind, 1) : 0;
    layer.reset();

    const std::string command = "ogr2ogr -f Memory mem '" + shp + "' > /dev/null 2>&1";
    const double peerCpu = BenchChildCpuSeconds();
    const auto peerBegan = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) std::printf("  ogr2ogr failed\n");
    figures.peer.push_back(Seconds(peerBegan));
    figures.peerCpu.push_back(BenchChildCpuSeconds() - peerCpu);
  }
  return figures;
}

void Report(const char* what, long count, const Figures& f) {
  const auto [oursMin, oursMax] = std::minmax_element(f.ours.begin(), f.ours.end());
  const auto [peerMin, peerMax] = std::minmax_element(f.peer.begin(), f.peer.end());
  std::vector<double> ratios;
  for (size_t i = 0; i < f.ours.size(); ++i) ratios.push_back(f.ours[i] / f.peer[i]);
  const auto [ratioMin, ratioMax] = std::minmax_element(ratios.begin(), ratios.end());
  std::printf("  %-8s %8ld read %8d  ours %.3f / %.3f / %.3f s   ogr2ogr -f Memory %.3f / %.3f / %.3f s   "
              "ours/peer %.2f / %.2f / %.2f (goal below 0.8)\n",
              what, count, f.objects, *oursMin, Median(f.ours), *oursMax, *peerMin, Median(f.peer), *peerMax,
              *ratioMin, Median(ratios), *ratioMax);
  std::vector<double> cpuRatios;
  for (size_t i = 0; i < f.oursCpu.size(); ++i) cpuRatios.push_back(f.oursCpu[i] / f.peerCpu[i]);
  const auto [cpuMin, cpuMax] = std::minmax_element(cpuRatios.begin(), cpuRatios.end());
  std::printf("  %-8s processor seconds: ours %.3f, peer %.3f (medians), ours/peer %.2f / %.2f / %.2f\n", what,
              Median(f.oursCpu), Median(f.peerCpu), *cpuMin, Median(cpuRatios), *cpuMax);
  std::printf("  %-8s memory: the read peaked %.1f MB over the process before it, the layer holds %.1f MB "
              "(%.2f of it)\n",
              what, f.peakGrowth, f.layerSize, f.layerSize > 0 ? f.peakGrowth / f.layerSize : 0);
}

}  // namespace

int main() {
  const long points = BenchSize("VELUNOR_BENCH_SHP_POINTS", 1000000);
  const long shapes = BenchSize("VELUNOR_BENCH_SHP_SHAPES", 200000);
  std::printf("bench_shp_read: Shapefile sets with nine fields, three rounds each (min / median / max)\n");
  struct Case {
    const char* name;
    Shape shape;
    long count;
    int kind;
  };
  const Case cases[] = {{"points", Shape::kPoint, points, kOrvKindPoint},
                        {"lines", Shape::kLine, shapes, kOrvKindArc},
                        {"polygons", Shape::kPolygon, shapes, kOrvKindPolygon}};
  for (const Case& c : cases) {
    const std::string shp = MakeSet(c.name, c.shape, c.count);
    if (shp.empty()) {
      std::printf("  %s: ogr2ogr could not make the set\n", c.name);
      continue;
    }
    const Figures figures = Measure(shp, c.kind);
    Report(c.name, c.count, figures);
    BenchRecordTime(c.name, Median(figures.ours), static_cast<double>(c.count));
  }
  std::error_code ignored;
  fs::remove_all(BenchFolder(), ignored);
  return 0;
}
