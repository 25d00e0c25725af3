// Reading a project's XML form (".orvex") of 100 layers holding 1 million
// point objects in all into a project, beside xmllint's parse of the same
// file (--noout), run as a process and timed in the same run. Goal: the
// project's read is faster than xmllint's parse. The counters say how many
// objects the read project holds and how large the file is, so that a form
// that leaves members out shows as such.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_scratch.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"

namespace {

constexpr int kLayers = 100;
// VELUNOR_BENCH_PROJECT_XML_POINTS (or the benchmarks' scale) sets the points per layer.
const int kPointsPerLayer = static_cast<int>(BenchSize("VELUNOR_BENCH_PROJECT_XML_POINTS", 10000));

std::string FilePath() { return BenchFolder() + "/bench.orvex"; }

void EnsureSaved() {
  static const bool saved = [] {
    OrvMgr project(1);
    for (int i = 0; i < kLayers; ++i) {
      auto* layer = new OrvLayer();
      layer->SetTitle(plat::FromUtf8("layer" + std::to_string(i)).c_str());
      layer->ReservePoints(kPointsPerLayer);
      for (int n = 1; n <= kPointsPerLayer; ++n) {
        OrvPointRecord* point = layer->GetPoint(n, 1);
        point->Valid = 1;
        point->TM = n;
        point->P[0] = 1000.0 + i * 100.0 + n * 0.25;
        point->P[1] = 2000.0 - n * 0.5;
      }
      layer->SetCount(kOrvKindPoint, kPointsPerLayer);
      project.AddLayer(layer);
    }
    int code = 0;
    return project.SaveFile(plat::FromUtf8(FilePath()), &code, nullptr) != 0;
  }();
  (void)saved;
}

double FileBytes() {
  std::error_code ignored;
  return static_cast<double>(std::filesystem::file_size(FilePath(), ignored));
}

void BM_ReadProjectXml(benchmark::State& state) {
  EnsureSaved();
  double objects = 0;
  for (auto _ : state) {
    OrvMgr project(1);
    int code = 0;
    if (!project.OpenFile(plat::FromUtf8(FilePath()), &code, nullptr)) state.SkipWithError("open failed");
    objects = 0;
    for (int i = 0; i < project.GetLayerCount(); ++i)
      objects += project.GetLayerAt(i)->GetCount(kOrvKindPoint, 0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(FileBytes()) * state.iterations());
  state.counters["objects"] = objects;
  state.counters["fileMB"] = FileBytes() / 1e6;
}

void BM_XmllintProjectXml(benchmark::State& state) {
  EnsureSaved();
  const std::string command = "xmllint --noout '" + FilePath() + "' >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("xmllint failed or missing");
  state.SetBytesProcessed(static_cast<int64_t>(FileBytes()) * state.iterations());
  state.counters["fileMB"] = FileBytes() / 1e6;
}

BENCHMARK(BM_ReadProjectXml)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_XmllintProjectXml)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(BenchFolder(), ignored);
  return 0;
}
