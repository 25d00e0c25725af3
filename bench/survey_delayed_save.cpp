// The delayed save of a survey layer of 10,000 points with ten text fields
// (the save runs on the user-interface thread: goal under 50 ms), beside the
// reference: the same bytes written, synced and renamed by the C library.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "survey/delayed_save.h"

namespace {

const int kPoints = static_cast<int>(BenchSize("VELUNOR_BENCH_SURVEY_POINTS", 10000));
constexpr int kFields = 10;

struct SurveyFixture {
  std::filesystem::path folder;
  OrvMgr project;
  OrvLayer* layer = nullptr;
  SurveyFixture() {
    folder = std::filesystem::temp_directory_path() / ("velunor-bench-save-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    OrvInstallProjectFinder();
    project.SetTitle(u"bench");
    project.SetPathName(plat::FromUtf8((folder / "bench.orv").string()).c_str());
    layer = new OrvLayer;
    layer->SetTitle(u"pts");
    auto* table = new OrvDb;
    for (int f = 0; f < kFields; ++f)
      table->AddFieldNamed(kOrvFieldString, plat::FromUtf8("field" + std::to_string(f)).c_str(), 0, 64);
    layer->SetKindDb(kOrvKindPoint, table, 1);
    for (int n = 1; n <= kPoints; ++n) {
      const _FPOINT at(1000.0 + n, 2000.0 - n);
      layer->AddPoint(1, &at, 0);
      table->SetRecordCount(n);
      for (int f = 0; f < kFields; ++f)
        table->SetCellParsed(f, n, plat::FromUtf8("value " + std::to_string(n * kFields + f)).c_str(), 0);
    }
    project.AddLayer(layer);
  }
  ~SurveyFixture() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

SurveyFixture& Fixture() {
  static SurveyFixture fixture;
  return fixture;
}

void BM_DelayedSave(benchmark::State& state) {
  SurveyFixture& f = Fixture();
  WriteSurveyLayer(&f.project, f.layer, nullptr);  // the first save moves the layer beside the project
  for (auto _ : state) {
    const SurveyLayerWrite outcome = WriteSurveyLayer(&f.project, f.layer, nullptr);
    if (!outcome.written) state.SkipWithError("not written");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(plat::ToUtf8(f.layer->GetPathName())));
}
BENCHMARK(BM_DelayedSave)->Unit(benchmark::kMillisecond);

// The reference: the layer's bytes, made once, written by stdio, synced and
// renamed into place.
void BM_ReferenceWriteSyncRename(benchmark::State& state) {
  SurveyFixture& f = Fixture();
  QyMemFile image;
  int code = 0;
  f.layer->SaveBinary(&image, &code, nullptr);
  std::vector<uint8_t> bytes(static_cast<size_t>(image.GetLength()));
  image.SeekToBegin();
  image.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  const std::string target = (f.folder / "reference.nav").string();
  const std::string temp = target + "-";
  for (auto _ : state) {
    FILE* out = std::fopen(temp.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fflush(out);
    fsync(fileno(out));
    std::fclose(out);
    std::rename(temp.c_str(), target.c_str());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReferenceWriteSyncRename)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
