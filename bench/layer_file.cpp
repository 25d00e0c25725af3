// Saving and loading the block file of a layer with 1 million points and a
// point table of one integer field (goal: under one second each), with the
// plain copy of the same bytes through a memory file as the reference.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_scratch.h"
#include "attrdb/orv_db.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"

namespace {

const int kPoints = static_cast<int>(BenchSize("VELUNOR_BENCH_LAYER_POINTS", 1000000));

// Record numbers start at 1. Room is reserved first because the records are written through
// GetPoint before SetCount gives the layer its point count; the table is sized afterwards to the
// same number, one record per point.
void FillLayer(OrvLayer& layer) {
  layer.ReservePoints(kPoints);
  for (int n = 1; n <= kPoints; ++n) {
    OrvPointRecord* point = layer.GetPoint(n, 1);
    point->Valid = 1;
    point->TM = n;
    // Steps of a quarter and a half are exact in binary, so the coordinates carry no rounding:
    // point 4 lies at 1001, 1998 with a third value of 4.
    point->P[0] = 1000.0 + n * 0.25;
    point->P[1] = 2000.0 - n * 0.5;
    point->P[2] = n % 100;
  }
  layer.SetCount(kOrvKindPoint, kPoints);
  OrvDb* table = layer.GetKindDb(kOrvKindPoint);
  table->AddFieldNamed(1, u"code", 0, 16);
  // The new field is addressed as the last one, whatever number of fields the table had before.
  const int field = table->GetFieldCount() - 1;
  table->SetRecordCount(kPoints);
  for (int n = 1; n <= kPoints; ++n) table->SetCellInt(field, n, n % 1000);
}

// Built on the first call and then shared, so the load and copy benchmarks work on identical
// bytes. Both call it ahead of their loops, which keeps the filling and saving out of their times.
const std::vector<uint8_t>& Image() {
  static const std::vector<uint8_t> image = [] {
    OrvLayer layer;
    FillLayer(layer);
    QyMemFile file;
    int code = 0;
    layer.SaveBinary(&file, &code, nullptr);
    const size_t length = static_cast<size_t>(file.GetLength());
    // The detached buffer now belongs to this function, which copies it and then releases it with
    // free.
    uint8_t* bytes = file.Detach();
    std::vector<uint8_t> out(bytes, bytes + length);
    std::free(bytes);
    return out;
  }();
  return image;
}

void BM_SaveLayer(benchmark::State& state) {
  OrvLayer layer;
  // Filled once outside the loop, so that just the saving is timed.
  FillLayer(layer);
  for (auto _ : state) {
    QyMemFile out;
    int code = 0;
    if (!layer.SaveBinary(&out, &code, nullptr)) state.SkipWithError("save failed");
    benchmark::DoNotOptimize(out.GetLength());
  }
}
BENCHMARK(BM_SaveLayer)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadLayer(benchmark::State& state) {
  const std::vector<uint8_t>& image = Image();
  for (auto _ : state) {
    OrvLayer layer;
    // The file works directly on the shared image, hence the const_cast; loading must leave these
    // bytes unchanged, since later iterations read them again.
    QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
    int code = 0;
    if (!layer.LoadBinary(&file, &code, nullptr)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(layer.GetCount(kOrvKindPoint, 1));
  }
  state.counters["MB"] = static_cast<double>(image.size()) / 1e6;
}
BENCHMARK(BM_LoadLayer)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: the same bytes copied into a growing memory file.
void BM_CopyImage(benchmark::State& state) {
  const std::vector<uint8_t>& image = Image();
  for (auto _ : state) {
    QyMemFile out;
    // The length is narrowed to unsigned, so the image has to stay below 4 GiB.
    out.Write(image.data(), static_cast<unsigned>(image.size()));
    benchmark::DoNotOptimize(out.GetLength());
  }
}
BENCHMARK(BM_CopyImage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  BenchFreshMemory();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
