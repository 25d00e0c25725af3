// Saving and opening a project file of 50 layers holding 1 million point
// objects and 1 million attribute records in all (goal: under 2 s each, peak
// memory under three times the file size), with the plain copy of the same
// file's bytes as the reference.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "bench_scratch.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"

namespace {

constexpr int kLayers = 50;
// VELUNOR_BENCH_PROJECT_POINTS (or the benchmarks' scale) sets the points per layer.
const int kPointsPerLayer = static_cast<int>(BenchSize("VELUNOR_BENCH_PROJECT_POINTS", 20000));

void FillLayer(OrvLayer& layer, int index) {
  layer.SetTitle(plat::FromUtf8("layer" + std::to_string(index)).c_str());
  layer.ReservePoints(kPointsPerLayer);
  for (int n = 1; n <= kPointsPerLayer; ++n) {
    OrvPointRecord* point = layer.GetPoint(n, 1);
    point->Valid = 1;
    point->TM = n;
    point->P[0] = 1000.0 + index * 100.0 + n * 0.25;
    point->P[1] = 2000.0 - n * 0.5;
    point->P[2] = n % 100;
  }
  layer.SetCount(kOrvKindPoint, kPointsPerLayer);
  OrvDb* table = layer.GetKindDb(kOrvKindPoint);
  table->AddFieldNamed(1, u"code", 0, 16);
  table->AddFieldNamed(4, u"height", 0, 16);
  const int field = table->GetFieldCount() - 2;
  table->SetRecordCount(kPointsPerLayer);
  for (int n = 1; n <= kPointsPerLayer; ++n) {
    table->SetCellInt(field, n, n % 1000);
    table->SetCellDouble(field + 1, n, n * 0.01);
  }
}

void FillProject(OrvMgr& project) {
  for (int i = 0; i < kLayers; ++i) {
    OrvLayer* layer = new OrvLayer();
    FillLayer(*layer, i);
    project.AddLayer(layer);
  }
}

// The scratch folder of this run, removed by main when the benchmarks end
// (a static object's destructor could run after the folder's name is gone).
const std::string& Folder() { return BenchFolder(); }

std::u16string ProjectPath() { return plat::FromUtf8(Folder() + "/bench.orv"); }

// Peak resident memory since the last reset, and the reset (Linux).
long ReadKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return 0;
}
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

void EnsureSaved() {
  static const bool saved = [] {
    OrvMgr project;
    FillProject(project);
    int code = 0;
    return project.SaveFile(ProjectPath(), &code, nullptr) != 0;
  }();
  (void)saved;
}

double FileMb() {
  std::error_code ignored;
  return static_cast<double>(std::filesystem::file_size(plat::ToUtf8(ProjectPath()), ignored)) / 1e6;
}

void BM_SaveProject(benchmark::State& state) {
  OrvMgr project;
  FillProject(project);
  long peak = 0;
  for (auto _ : state) {
    const long before = ReadKb("VmRSS:");
    ResetPeak();
    int code = 0;
    if (!project.SaveFile(ProjectPath(), &code, nullptr)) state.SkipWithError("save failed");
    peak = std::max(peak, ReadKb("VmHWM:") - before);
  }
  state.counters["fileMB"] = FileMb();
  state.counters["peakMB"] = peak / 1024.0;
  state.counters["peak/file"] = FileMb() > 0 ? (peak / 1024.0 * 1.048576) / FileMb() : 0;
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenProject(benchmark::State& state) {
  EnsureSaved();
  long peak = 0;
  for (auto _ : state) {
    const long before = ReadKb("VmRSS:");
    ResetPeak();
    {
      OrvMgr project(1);
      int code = 0;
      if (!project.OpenFile(ProjectPath(), &code, nullptr)) state.SkipWithError("open failed");
      benchmark::DoNotOptimize(project.GetLayerCount());
      peak = std::max(peak, ReadKb("VmHWM:") - before);
    }
  }
  state.counters["fileMB"] = FileMb();
  state.counters["peakMB"] = peak / 1024.0;
  state.counters["peak/file"] = FileMb() > 0 ? (peak / 1024.0 * 1.048576) / FileMb() : 0;
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: the file's bytes read and written once.
void BM_CopyFile(benchmark::State& state) {
  EnsureSaved();
  const std::string from = plat::ToUtf8(ProjectPath());
  const std::string to = Folder() + "/copy.orv";
  for (auto _ : state) {
    std::error_code ignored;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ignored);
  }
  state.counters["fileMB"] = FileMb();
}
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
  return 0;
}
