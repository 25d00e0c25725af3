// Loading the block form of a 1-million-record, 20-field attribute table from
// a memory file (goal: under one second), and saving it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_mem_file.h"

namespace {

const int kRecords = static_cast<int>(BenchSize("VELUNOR_BENCH_BLOCK_RECORDS", 1000000));
// Survey-like columns: codes, counts, measures, dates, flags and names.
constexpr int kTypes[20] = {1, 1, 1, 3, 4, 4, 4, 4, 23, 23, 5, 5, 12, 15, 16, 0, 0, 0, 0, 9};

const std::vector<uint8_t>& Image() {
  static const std::vector<uint8_t> image = [] {
    OrvDb db;
    for (int type : kTypes) {
      auto* f = new OrvDbField(type);
      f->fieldFlags = type == 4 ? 1 : 0;
      db.AttachField(f);
    }
    db.SetRecordCount(kRecords);
    std::mt19937 random(2026);
    const char16_t* names[] = {u"電柱", u"マンホール", u"街灯", u"消火栓", u"標識"};
    for (int r = 1; r <= kRecords; ++r) {
      for (int i = 0; i < 20; ++i) {
        switch (kTypes[i]) {
          case 0: case 9: db.GetField(i)->SetText(r, names[random() % 5]); break;
          case 4: case 16: case 23: db.SetCellDouble(i, r, (random() % 1000000) / 100.0); break;
          default: db.SetCellInt(i, r, static_cast<int32_t>(random() % 1000)); break;
        }
      }
    }
    QyMemFile file;
    int code = 0;
    db.SaveBinary(&file, &code, nullptr);
    size_t length = static_cast<size_t>(file.GetLength());
    uint8_t* bytes = file.Detach();
    std::vector<uint8_t> out(bytes, bytes + length);
    std::free(bytes);
    return out;
  }();
  return image;
}

void BM_LoadBlock(benchmark::State& state) {
  const std::vector<uint8_t>& image = Image();
  for (auto _ : state) {
    OrvDb db;
    QyMemFile file(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
    int code = 0;
    if (!db.LoadBinary(&file, &code, nullptr)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(db.GetCount(0));
  }
  state.counters["MB"] = static_cast<double>(image.size()) / 1e6;
}
BENCHMARK(BM_LoadBlock)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveBlock(benchmark::State& state) {
  const std::vector<uint8_t>& image = Image();
  OrvDb db;
  QyMemFile in(const_cast<uint8_t*>(image.data()), image.size(), 0, false);
  int code = 0;
  db.LoadBinary(&in, &code, nullptr);
  for (auto _ : state) {
    QyMemFile out;
    db.SaveBinary(&out, &code, nullptr);
    benchmark::DoNotOptimize(out.GetLength());
  }
}
BENCHMARK(BM_SaveBlock)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Every block past 64 KB comes from a fresh mapping, as a program's first
// load of a file gets it, at every size: otherwise the C library hands the
// small sizes' blocks back from pages an earlier round touched, and only the
// largest size pays for new pages.
int main(int argc, char** argv) {
  BenchFreshMemory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
