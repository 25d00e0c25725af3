// The delayed save of a survey layer of 10,000 points with ten text fields,
// beside the reference: the same bytes written, synced and renamed by the C
// library. The whole save (image, write, sync, rename) is timed, and apart
// the share of the user-interface thread: the image, made in slices between
// events (goal: no slice over 16 ms), then the hand-over to the background
// writer. The image made whole is timed beside it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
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
#include "survey/background_file_writer.h"
#include "survey/delayed_save.h"
#include "survey/sliced_layer_image.h"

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
    OrvSetProjectFinder(&OrvFindRegisteredProject);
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

// Processor time of the calling thread.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The interface thread's share of a save: the layer's image made (in slices,
// or whole) and handed to the writer. The write runs meanwhile on its thread
// and is waited for outside the timing. A slice is the time the thread is
// held at once; the longest is what a user would feel.
void DelayedSaveInterfaceThread(benchmark::State& state, int sliceMs) {
  SurveyFixture& f = Fixture();
  WriteSurveyLayer(&f.project, f.layer, nullptr);
  BackgroundFileWriter writer;
  SlicedLayerImage maker(sliceMs);
  std::vector<double> slices, sliceCpu, handovers, images;
  for (auto _ : state) {
    double imageMs = 0;
    bool done = false;
    for (bool first = true; !done; first = false) {
      const double cpuStart = ThreadCpuMs();
      const auto start = std::chrono::steady_clock::now();
      done = first ? maker.Start(&f.project, f.layer) : maker.Step();
      const auto end = std::chrono::steady_clock::now();
      slices.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      sliceCpu.push_back(ThreadCpuMs() - cpuStart);
      imageMs += slices.back();
    }
    SurveyLayerImage image = maker.Take();
    const auto made = std::chrono::steady_clock::now();
    writer.Write(std::move(image.targets), std::move(image.bytes), nullptr);
    const auto handed = std::chrono::steady_clock::now();
    images.push_back(imageMs);
    handovers.push_back(std::chrono::duration<double, std::milli>(handed - made).count());
    state.PauseTiming();
    if (!image.split || !writer.WaitIdle(60000)) state.SkipWithError("not written");
    for (const BackgroundFileWriter::Result& result : writer.TakeResults())
      if (result.target < 0) state.SkipWithError("not written");
    state.ResumeTiming();
  }
  // The processor time of the longest slice: far below its wall time, the
  // thread waited for a processor rather than worked.
  const size_t slowest = static_cast<size_t>(std::max_element(slices.begin(), slices.end()) - slices.begin());
  state.counters["slice_slowest_cpu_ms"] = slices.empty() ? 0 : sliceCpu[slowest];
  state.counters["slices_per_image"] =
      images.empty() ? 0 : static_cast<double>(slices.size()) / static_cast<double>(images.size());
  std::sort(slices.begin(), slices.end());
  std::sort(images.begin(), images.end());
  std::sort(handovers.begin(), handovers.end());
  const auto at = [](const std::vector<double>& v, double q) {
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
  };
  state.counters["slice_median_ms"] = at(slices, 0.5);
  state.counters["slice_p99_ms"] = at(slices, 0.99);
  state.counters["slice_max_ms"] = slices.empty() ? 0 : slices.back();
  state.counters["image_median_ms"] = at(images, 0.5);
  state.counters["handover_max_ms"] = handovers.empty() ? 0 : handovers.back();
}

void BM_DelayedSaveInterfaceThread(benchmark::State& state) {
  DelayedSaveInterfaceThread(state, SlicedLayerImage::kSliceMs);
}
BENCHMARK(BM_DelayedSaveInterfaceThread)->Iterations(200)->Unit(benchmark::kMillisecond);

// The same giving way at every progress point: the longest slice is the
// longest stretch of the save between two of them.
void BM_DelayedSaveInterfaceThreadEvery(benchmark::State& state) { DelayedSaveInterfaceThread(state, 0); }
BENCHMARK(BM_DelayedSaveInterfaceThreadEvery)->Iterations(20)->Unit(benchmark::kMillisecond);

// The same with the image made whole in one slice.
void BM_DelayedSaveInterfaceThreadWhole(benchmark::State& state) { DelayedSaveInterfaceThread(state, -1); }
BENCHMARK(BM_DelayedSaveInterfaceThreadWhole)->Iterations(200)->Unit(benchmark::kMillisecond);

// Where the image's time goes: the layer's block file written into memory.
void BM_LayerIntoMemory(benchmark::State& state) {
  SurveyFixture& f = Fixture();
  for (auto _ : state) {
    QyMemFile image;
    int code = 0;
    if (!f.layer->SaveBinary(&image, &code, nullptr)) state.SkipWithError("not serialised");
  }
}
BENCHMARK(BM_LayerIntoMemory)->Unit(benchmark::kMillisecond);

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
