// Reading a large DXF drawing into a project beside "ogr2ogr -f Memory" of
// the same file, in the same run. Goal: faster than GDAL.
//
// The drawing holds lines, light-weight polylines (some with bulges),
// circles, points and texts on twelve layers. VELUNOR_BENCH_DXF_KB sets its
// size in kilobytes (default 200,000). The counters give what the layers
// hold (arcs, their vertices, nodes, points) beside the layer's megabytes. Memory: the read's peak growth beside the project it
// delivers (what stays resident with the project alone once the reader is
// gone): read_peak_over_layer, goal at most 1.5. The vertex digest after
// the run covers the arcs' vertices; VELUNOR_BENCH_DXF_LAYER_DIGEST=1 prints
// besides one digest a layer of everything it holds (arcs with their nodes
// and extents, nodes with their positions and arc lists, points, polygons
// and every cell of the attribute tables), untimed.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "bench_main.h"
#include "bench_scratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "attrdb/orv_db.h"
#include "exchange/cad/dxf_import.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"

namespace {

namespace fs = std::filesystem;

const std::string& DxfPath() {
  static const std::string path = [] {
    const std::string file = BenchFolder() + "/large.dxf";
    const long long target = BenchSize("VELUNOR_BENCH_DXF_KB", 200000) * 1000LL;
    FILE* out = std::fopen(file.c_str(), "wb");
    std::mt19937 random(29);
    auto coordinate = [&](double base) { return base + (random() % 10000000) / 1000.0; };
    std::fprintf(out, "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n");
    std::fprintf(out, "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n");
    for (int l = 0; l < 12; ++l) std::fprintf(out, "  0\nLAYER\n  2\nL%02d\n 70\n0\n 62\n%d\n  6\nCONTINUOUS\n", l, l + 1);
    std::fprintf(out, "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n");
    long long written = 300;
    long handle = 0x100;
    while (written < target) {
      const int layer = static_cast<int>(random() % 12);
      const double x = coordinate(-50000), y = coordinate(-50000);
      int n = 0;
      switch (random() % 5) {
        case 0:
          n = std::fprintf(out, "  0\nLINE\n  5\n%lX\n  8\nL%02d\n 10\n%.3f\n 20\n%.3f\n 30\n0.0\n 11\n%.3f\n 21\n%.3f\n 31\n0.0\n",
                           handle++, layer, x, y, x + 12.5, y + 7.25);
          break;
        case 1: {
          n = std::fprintf(out, "  0\nLWPOLYLINE\n  5\n%lX\n  8\nL%02d\n 90\n8\n 70\n0\n 43\n0.0\n", handle++, layer);
          for (int k = 0; k < 8; ++k) {
            n += std::fprintf(out, " 10\n%.3f\n 20\n%.3f\n", x + k * 3.0, y + (k % 2) * 2.0);
            if (k == 3) n += std::fprintf(out, " 42\n0.5\n");
          }
          break;
        }
        case 2:
          n = std::fprintf(out, "  0\nCIRCLE\n  5\n%lX\n  8\nL%02d\n 10\n%.3f\n 20\n%.3f\n 30\n0.0\n 40\n%.3f\n", handle++,
                           layer, x, y, 1.0 + (random() % 100) / 10.0);
          break;
        case 3:
          n = std::fprintf(out, "  0\nPOINT\n  5\n%lX\n  8\nL%02d\n 10\n%.3f\n 20\n%.3f\n 30\n%.3f\n", handle++, layer, x,
                           y, (random() % 10000) / 100.0);
          break;
        default: {
          // The text numbers the point after its own handle.
          const long textHandle = handle++;
          n = std::fprintf(out, "  0\nTEXT\n  5\n%lX\n  8\nL%02d\n 10\n%.3f\n 20\n%.3f\n 30\n0.0\n 40\n2.5\n  1\nNo.%ld\n",
                           textHandle, layer, x, y, handle);
          break;
        }
      }
      written += n;
    }
    std::fprintf(out, "  0\nENDSEC\n  0\nEOF\n");
    std::fclose(out);
    return file;
  }();
  return path;
}

// A digest of the arcs' vertex bytes in order (FNV-1a), printed after the
// run: a change to the reader that is meant to keep its results keeps it.
struct VertexDigest {
  uint64_t hash = 1469598103934665603ULL;
  void Add(const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ULL;
  }
};

// One digest of everything a layer holds, record by record.
uint64_t LayerDigest(OrvLayer& layer) {
  VertexDigest digest;
  auto add = [&digest](const auto& value) { digest.Add(&value, sizeof value); };
  for (int n = 1; n <= layer.GetCount(kOrvKindArc, 1); ++n)
    if (const OrvArcRecord* arc = layer.GetArc(n, 1)) {
      add(arc->Valid), add(arc->N1), add(arc->N2), add(arc->RA), add(arc->LA), add(arc->PointCount);
      digest.Add(arc->Bounds, sizeof arc->Bounds);
      if (arc->AP) digest.Add(arc->AP, sizeof(double) * 3 * static_cast<size_t>(arc->PointCount));
    }
  for (int n = 1; n <= layer.GetCount(kOrvKindNode, 1); ++n)
    if (const OrvNodeRecord* node = layer.GetNode(n, 1)) {
      add(node->Valid), add(node->ArcCount);
      digest.Add(node->P, sizeof node->P);
      if (node->Arcs && node->ArcCount > 0) digest.Add(node->Arcs, sizeof(int32_t) * static_cast<size_t>(node->ArcCount));
    }
  for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n)
    if (const OrvPointRecord* point = layer.GetPoint(n, 1)) {
      add(point->Valid);
      digest.Add(point->P, sizeof point->P);
    }
  for (int n = 1; n <= layer.GetCount(kOrvKindPolygon, 1); ++n)
    if (const OrvPolygonRecord* polygon = layer.GetPolygon(n, 1)) add(polygon->Valid);
  for (const int kind : {kOrvKindNode, kOrvKindArc, kOrvKindPolygon, kOrvKindPoint}) {
    OrvDb* table = layer.GetKindDb(kind);
    if (!table) continue;
    const int records = layer.GetCount(kind, 1);
    for (int f = 0; f < table->GetFieldCount(); ++f)
      for (int r = 0; r <= records; ++r) {
        char16_t text[1024] = {};
        const int length = table->GetCellText(f, r, text, 1023, 0);
        add(length);
        digest.Add(text, sizeof(char16_t) * std::char_traits<char16_t>::length(text));
      }
  }
  return digest.hash;
}

void ReadDxf(benchmark::State& state) {
  const std::string& path = DxfPath();
  double layerMegabytes = 0, readPeak = 0;
  for (auto _ : state) {
    malloc_trim(0);
    BenchResetPeak();
    const double before = BenchResidentMegabytes();
    std::unique_ptr<OrvMgr> project;
    {
      DxfImport reader;
      reader.SetCoordinateSystem(0, 9, 2, 1000.0);
      reader.SetScale(1.0, 1.0);
      reader.SetKeepCurveDefinitions(0);
      if (!reader.Read(plat::FromUtf8(path), nullptr, nullptr)) state.SkipWithError("read failed");
      project.reset(reader.BuildProject(0, nullptr));
    }
    benchmark::DoNotOptimize(project.get());
    state.PauseTiming();
    double arcs = 0, vertices = 0, nodes = 0, points = 0;
    VertexDigest digest;
    for (int i = 0; project && i < project->GetLayerCount(); ++i) {
      OrvLayer* layer = project->GetLayerAt(i);
      if (!layer) continue;
      const int arcCount = layer->GetCount(kOrvKindArc, 1);
      arcs += arcCount;
      nodes += layer->GetCount(kOrvKindNode, 1);
      points += layer->GetCount(kOrvKindPoint, 1);
      for (int n = 1; n <= arcCount; ++n)
        if (const OrvArcRecord* arc = layer->GetArc(n, 1)) {
          vertices += arc->PointCount;
          digest.Add(arc->AP, sizeof(double) * 3 * static_cast<size_t>(arc->PointCount));
        }
    }
    state.counters["arcs"] = arcs;
    state.counters["arc_vertices"] = vertices;
    state.counters["nodes"] = nodes;
    state.counters["points"] = points;
    std::fprintf(stderr, "vertex digest %016llx\n", static_cast<unsigned long long>(digest.hash));
    if (BenchEnvNumber("VELUNOR_BENCH_DXF_LAYER_DIGEST", 0) > 0)
      for (int i = 0; project && i < project->GetLayerCount(); ++i)
        if (OrvLayer* layer = project->GetLayerAt(i))
          std::fprintf(stderr, "layer digest %d %016llx\n", i, static_cast<unsigned long long>(LayerDigest(*layer)));
    state.ResumeTiming();
    malloc_trim(0);
    layerMegabytes = BenchResidentMegabytes() - before;
    readPeak = BenchPeakSinceResetMegabytes() - before;
  }
  state.counters["file_MB"] = fs::file_size(path) / 1e6;
  state.counters["peak_RSS_MB"] = BenchPeakMegabytes();
  state.counters["layer_MB"] = layerMegabytes;
  state.counters["read_peak_over_layer"] = layerMegabytes > 0 ? readPeak / layerMegabytes : 0;
}

void GdalDxfToMemory(benchmark::State& state) {
  const std::string& path = DxfPath();
  for (auto _ : state) {
    const std::string command = "ogr2ogr -f Memory mem '" + path + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
  }
}

BENCHMARK(ReadDxf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(GdalDxfToMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return BenchMainInScratch(argc, argv); }
