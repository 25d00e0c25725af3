// The delayed save of a survey layer of 10,000 points with ten text fields,
// beside the reference: the same bytes written, synced and renamed by the C
// library. The whole save (image, write, sync, rename) is timed, and apart
// the share of the user-interface thread: the image, made in slices between
// events (goal: no slice over 16 ms), then the hand-over to the background
// writer. The image made whole is timed beside it. Beside them the project's
// delayed save on a copy of the sample project with what a field day adds
// (sketches of four kinds, an hour's GPS trace, sticky notes, the GSI
// background switched on): the window thread's hold while the project's and
// the sketches' images are made and handed over (goal: under 50 ms).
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
#include "app/app_services.h"
#include "app/project_delayed_save.h"
#include "app/project_session.h"
#include "layers/orv_disp_mode.h"
#include "mapview/husen_exchange.h"
#include "mapview/map_gps_log_import.h"
#include "mapview/map_view_commands.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "shapes/zq_shape.h"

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

// ---- the project's delayed save ----

const int kTracePoints = static_cast<int>(BenchSize("VELUNOR_BENCH_TRACE_POINTS", 3600));
constexpr int kNotes = 3;

class QuietHost : public ProjectSessionHost {
 public:
  bool AskPassword(const std::u16string&, std::u16string&) override { return false; }
};

struct FieldDayProject {
  std::filesystem::path folder;
  QuietHost host;
  ProjectSession session{host};
  bool opened = false;
  FieldDayProject() {
    VelunorInstallServices();
    folder = std::filesystem::temp_directory_path() / ("velunor-bench-project-" + std::to_string(getpid()));
    std::filesystem::copy(VELUNOR_BENCH_BUILD_DIR "/sample", folder, std::filesystem::copy_options::recursive);
    std::u16string error;
    opened = session.OpenProject(plat::FromUtf8((folder / "sample.orv").string()), error) == 1;
    if (!opened) return;
    OrvMgr& project = *session.GetProject();
    ZQShape* memo = ZQGetProjectShape(project, 0);
    for (int n = 0; n < 25; ++n) {
      auto point = std::make_unique<ZQShape::ZQPoint>();
      point->Position = {139.76 + n * 1e-4, 35.68};
      point->Name = u"杭";
      memo->AddElement(std::move(point));
      auto line = std::make_unique<ZQShape::ZQLine>();
      line->Points = {{139.76, 35.68 + n * 1e-4}, {139.761, 35.681}, {139.762, 35.68}};
      memo->AddElement(std::move(line));
      auto polygon = std::make_unique<ZQShape::ZQPolygon>();
      polygon->Ring = {{139.76, 35.68}, {139.761, 35.68 + n * 1e-4}, {139.761, 35.681}, {139.76, 35.68}};
      memo->AddElement(std::move(polygon));
    }
    std::vector<GpsTracePoint> trace(static_cast<size_t>(kTracePoints));
    for (int n = 0; n < kTracePoints; ++n) {
      trace[static_cast<size_t>(n)].lon = 139.76 + n * 1e-5;
      trace[static_cast<size_t>(n)].lat = 35.68 + (n % 60) * 1e-5;
      trace[static_cast<size_t>(n)].time = 45000 + n / 86400.0;
    }
    OrvMgrCommandProject commands(&project);
    commands.AppendGpsTrace(trace, nullptr, nullptr);
    for (int n = 0; n < kNotes; ++n) {
      auto* image = new OrvImage();
      image->CreateDibFilled(200, 150, 24, 0, nullptr, 1, 0x30C0F0);
      auto* picture = new OrvPicture();
      picture->SetImage(image, kOrvPictureReleaseOld);
      picture->SetTitle(u"付箋");
      HusenAdoptPicture(project, picture);
    }
    project.GetDispMode()->GetSwitches().Set(kDmWebTileMode, 20);
    project.GetDispMode()->SetModified(1);
  }
  ~FieldDayProject() {
    session.CloseProjects();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

// The window thread's share of the project's delayed save after one more
// sketch: the images of the changed sketch layer's KML and of the project
// made and handed to the writer. The writes are waited for outside the timing.
void BM_ProjectDelayedSaveInterfaceThread(benchmark::State& state) {
  static FieldDayProject f;
  if (!f.opened) {
    state.SkipWithError("the sample project did not open");
    return;
  }
  ProjectDelayedSave save(f.session);
  ZQShape* memo = ZQGetProjectShape(*f.session.GetProject(), 0);
  std::vector<double> holds;
  for (auto _ : state) {
    state.PauseTiming();
    auto point = std::make_unique<ZQShape::ZQPoint>();
    point->Position = {139.77, 35.69};
    point->Name = u"追加";
    memo->AddElement(std::move(point));
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const bool made = save.SaveNow();
    holds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    if (!made || !save.WaitForWrites(60000)) state.SkipWithError("not written");
    state.ResumeTiming();
  }
  std::sort(holds.begin(), holds.end());
  state.counters["hold_min_ms"] = holds.empty() ? 0 : holds.front();
  state.counters["hold_median_ms"] = holds.empty() ? 0 : holds[holds.size() / 2];
  state.counters["hold_max_ms"] = holds.empty() ? 0 : holds.back();
  state.counters["project_bytes"] =
      static_cast<double>(std::filesystem::file_size(f.folder / "sample.orv"));
}
BENCHMARK(BM_ProjectDelayedSaveInterfaceThread)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
