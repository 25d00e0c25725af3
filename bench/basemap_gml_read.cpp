// Importing a large basic-map road centre-line GML document into a layer
// beside "ogr2ogr -f GPKG" of the same file, in the same run. Goal: faster
// than GDAL.
//
// The document holds RdCL features in the published form, each with its
// record attributes, six coded class attributes and a curve of eight
// positions. VELUNOR_BENCH_GML_KB sets its size (default 200000).
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_scratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "exchange/basemap/ntxgml_import.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"

namespace {

namespace fs = std::filesystem;

// Generates a road document of a chosen size in the scratch folder, then times NtxgmlImport
// turning it into a layer and ogr2ogr turning it into a GeoPackage. Both benchmarks take the file
// from GmlPath, which writes it on the first call, ahead of the timed loops. GfsPath adds the
// schema that only the GDAL command uses. The importer's result is an OrvLayer whose arc count is
// reported beside the time.
const char* const kRoadClasses[] = {"国道", "都道府県道", "市区町村道", "高速自動車国道等", "その他"};
// GmlPath picks from these arrays with the fixed moduli 5 and 4, which must follow their lengths.
const char* const kWidths[] = {"3m未満", "3m-5.5m未満", "5.5m-13m未満", "13m-19.5m未満"};

const std::string& GmlPath() {
  static const std::string path = [] {
    const std::string file = BenchFolder() + "/FG-GML-5339-RdCL-large.xml";
    // A unit is 1,000 bytes, so the default of 200000 asks for 200,000,000 bytes.
    const long long target = BenchSize("VELUNOR_BENCH_GML_KB", 200000) * 1000LL;
    FILE* out = std::fopen(file.c_str(), "wb");
    // A fixed seed, so runs of the same size read the same roads.
    std::mt19937 random(31);
    std::fprintf(out,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dataset "
                 "xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\" "
                 "gml:id=\"Dataset1\">\n<description>bench</description>\n");
    // The head's length is not measured but entered as a round figure, so the target size is met
    // approximately. The loop stops after the feature that reaches it, and the closing tag comes
    // on top.
    long long written = 300;
    for (long n = 1; written < target; ++n) {
      // Start points fall between 35.0 and 35.1 degrees north and 139.0 and 139.1 degrees east.
      double lat = 35.0 + (random() % 1000000) / 1e7, lon = 139.0 + (random() % 1000000) / 1e7;
      int w = std::fprintf(out,
                           "<RdCL gml:id=\"K%ld\">\n<fid>fgoid:10-00100-%ld</fid>\n<rID>%ld</rID>\n"
                           "<lfSpanFr gml:id=\"K%ld-1\"><gml:timePosition>2016-11-01</gml:timePosition></lfSpanFr>\n"
                           "<tmpFlg>0</tmpFlg>\n<orgGILvl>2500</orgGILvl>\n<ftCode>2701</ftCode>\n<admCode>13101</admCode>\n"
                           "<devDate gml:id=\"K%ld-2\"><gml:timePosition>2016-11-01</gml:timePosition></devDate>\n"
                           "<loc><gml:Curve gml:id=\"K%ld-3\" srsName=\"fguuid:jgd2011.bl\"><gml:segments>"
                           "<gml:LineStringSegment><gml:posList>\n",
                           n, n, n, n, n, n);
      for (int k = 0; k < 8; ++k) {
        // Latitude comes first. The position is written before it moves, so the start point is the
        // first of the eight; later ones drift north and east by less than 0.0002 degrees a step.
        w += std::fprintf(out, "%.11f %.11f\n", lat, lon);
        lat += (random() % 2000) / 1e7;
        lon += (random() % 2000) / 1e7;
      }
      w += std::fprintf(out,
                        "</gml:posList></gml:LineStringSegment></gml:segments></gml:Curve></loc>\n<type>通常部</type>\n"
                        "<rdCtg>%s</rdCtg>\n<state>通常部</state>\n<lvOrder>0</lvOrder>\n<name>道</name>\n"
                        "<rnkWidth>%s</rnkWidth>\n<tollSect>無料</tollSect>\n<motorway>0</motorway>\n</RdCL>\n",
                        kRoadClasses[random() % 5], kWidths[random() % 4]);
      // fprintf returns bytes, not characters, so the Japanese values count at their full UTF-8
      // size.
      written += w;
    }
    std::fprintf(out, "</Dataset>\n");
    // Closed before the path is handed out, because both readers open the file by name and need
    // the buffered end of it on disk.
    std::fclose(out);
    return file;
  }();
  return path;
}

// GDAL's feature-class template of the document, so that it does not scan
// the file first to learn its schema.
const std::string& GfsPath() {
  static const std::string path = [] {
    const std::string file = BenchFolder() + "/RdCL.gfs";
    FILE* out = std::fopen(file.c_str(), "wb");
    std::fprintf(out, "<GMLFeatureClassList><GMLFeatureClass><Name>RdCL</Name><ElementPath>RdCL</ElementPath>"
                      "<GeometryElementPath>loc</GeometryElementPath><GeometryType>2</GeometryType>");
    // Each name serves as both the column name and the element path, so it must match the tag
    // written by GmlPath exactly. fid, tmpFlg, lvOrder, motorway and the two dates are not among
    // the ten.
    for (const char* name : {"rID", "orgGILvl", "ftCode", "admCode", "type", "rdCtg", "state", "name", "rnkWidth",
                             "tollSect"})
      std::fprintf(out, "<PropertyDefn><Name>%s</Name><ElementPath>%s</ElementPath><Type>String</Type></PropertyDefn>",
                   name, name);
    std::fprintf(out, "</GMLFeatureClass></GMLFeatureClassList>");
    std::fclose(out);
    return file;
  }();
  return path;
}

// The unique_ptr takes over the detached layer and frees it at the end of the iteration, so the
// time covers building and destroying the layer. A null layer is reported as 0 arcs.
void ImportGml(benchmark::State& state) {
  const std::string& path = GmlPath();
  int arcs = 0;
  for (auto _ : state) {
    NtxgmlImport importer;
    if (!importer.Import(plat::FromUtf8(path), nullptr)) state.SkipWithError("import failed");
    std::unique_ptr<OrvLayer> layer(importer.DetachLayer());
    arcs = layer ? layer->GetCount(kOrvKindArc, 0) : 0;
    benchmark::DoNotOptimize(layer.get());
  }
  // Bytes divided by 1e6, so the default document shows as about 200.
  state.counters["file_MB"] = fs::file_size(path) / 1e6;
  state.counters["arcs"] = arcs;
  state.counters["peak_RSS_MB"] = BenchPeakMegabytes();
}

void GdalGmlToGpkg(benchmark::State& state) {
  const std::string& path = GmlPath();
  const std::string out = BenchFolder() + "/large.gpkg";
  for (auto _ : state) {
    // A file left by an earlier iteration would make ogr2ogr refuse to create its output.
    fs::remove(out);
    const std::string command =
        "ogr2ogr -oo GFS_TEMPLATE='" + GfsPath() + "' -f GPKG '" + out + "' '" + path + "' > /dev/null 2>&1";
    // The command's messages are discarded, which leaves the exit status as the one sign of
    // failure.
    if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
  }
}

// A single iteration, on the wall clock: ogr2ogr works in a child process, whose effort this
// process's CPU time would miss.
BENCHMARK(ImportGml)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(GdalGmlToGpkg)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return BenchMainInScratch(argc, argv); }
