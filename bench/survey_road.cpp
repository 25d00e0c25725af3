// The surveyor's road at speed: registering the 10,000 points of a survey
// layer one after another while the delayed save writes the layer, and
// moving between records of a 100,000-record layer. Goals: each
// registration and each move under 5 ms at the median; no save blocks the
// user-interface thread for more than 50 ms (the thread makes the layer's
// image and later takes in the outcome; the disk work runs on the writer's
// thread). The peer in the same run is the floor of both: copying one record
// into the edit row and back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "../tests/survey/support/pane_fixture.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "survey/db_list_wnd.h"
#include "survey/delayed_save.h"

namespace {

using Clock = std::chrono::steady_clock;

// Processor time of the calling thread.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The value below which the fraction q of the values lie.
double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  const size_t at = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(at), v.end());
  return v[at];
}
double Median(const std::vector<double>& v) { return Quantile(v, 0.5); }

// A survey project on disk ("road.orv", survey layer "pts") with n records
// whose point table has No, UID, EndFlg, note and count, bound to a pane over
// the pane's fakes.
struct Road {
  TestScratch scratch;
  OrvMgr project;
  OrvLayer* layer = nullptr;
  OrvDb* table = nullptr;
  pane_fixture::PaneRig rig;
  static constexpr int note = 3, count = 4;
  explicit Road(int records) {
    OrvSetProjectFinder(&OrvFindRegisteredProject);
    project.SetTitle(u"road");
    project.SetPathName(plat::FromUtf8(scratch.Path("road.orv")).c_str());
    layer = new OrvLayer;
    layer->SetTitle(u"pts");
    layer->SetParamInt(u"@SurveyLayer", 1);
    table = new OrvDb;
    table->AddFieldNamed(kOrvFieldInteger64, u"No", 0, 0);
    table->AddFieldNamed(kOrvFieldString, u"UID", 0, 32);
    table->AddFieldNamed(kOrvFieldInteger, u"EndFlg", 0, 0);
    table->AddFieldNamed(kOrvFieldString, u"note", 0, 32);
    table->AddFieldNamed(kOrvFieldInteger, u"count", 0, 0);
    layer->SetKindDb(kOrvKindPoint, table, 1);
    for (int n = 1; n <= records; ++n) {
      const _FPOINT at(1000.0 + n % 300, 2000.0 + n / 300.0);
      layer->AddPoint(1, &at, 0);
      table->SetRecordCount(n);
      table->SetCellInt64(0, n, n);
      table->SetCellParsed(1, n, plat::FromUtf8("P" + std::to_string(n)).c_str(), 0);
    }
    project.AddLayer(layer);
    project.RebuildLayerList();
    rig.shell.surveyProject = &project;
    rig.shell.surveyLayer = layer;
    rig.Make().SetProject(&project);
  }
  DbListWnd& Pane() { return *rig.pane; }
};

// Registers every point in turn: move to it, type two values, AttachAttr.
// The surveyor pauses after every fifth point, long enough for the delayed
// save's timer to fire: the save runs then, timed apart.
void BM_RegisterPoints(benchmark::State& state) {
  const int kPoints = static_cast<int>(BenchSize("VELUNOR_BENCH_SURVEY_POINTS", 10000));
  constexpr int kBurst = 5;
  Road road(kPoints);
  DbListWnd& pane = road.Pane();
  std::vector<double> registrations, saves, saveCpu, collects;
  int record = 0;
  for (auto _ : state) {
    state.PauseTiming();
    record = record % kPoints + 1;
    pane.GoToRecord(record);
    road.table->SetCellParsed(Road::note, -3, u"checked", 0);
    road.table->SetCellInt(Road::count, -3, record);
    pane.SetEditFlag(1);
    std::vector<std::u16string> tokens{u"AttachAttr", u"-NoValidate"};
    state.ResumeTiming();
    const auto start = Clock::now();
    const int result = pane.ExecuteCommand(302, tokens);
    registrations.push_back(Ms(Clock::now() - start));
    state.PauseTiming();
    if (result != 1) state.SkipWithError("registration refused");
    if (record % kBurst == 0 && road.rig.host.timers.count(delayed_save::kEditedTimer)) {
      // The save's share of the interface thread: the layer's image made and
      // handed to the writer.
      const double cpuStart = ThreadCpuMs();
      const auto saveStart = Clock::now();
      pane.OnTimer(delayed_save::kEditedTimer);
      saves.push_back(Ms(Clock::now() - saveStart));
      saveCpu.push_back(ThreadCpuMs() - cpuStart);
    }
    if (road.rig.host.timers.count(delayed_save::kWriteDoneTimer)) {
      // The write-done timer's tick: the outcomes taken in (the first also
      // writes the project, which learns the layer's new file).
      const auto collectStart = Clock::now();
      pane.OnTimer(delayed_save::kWriteDoneTimer);
      collects.push_back(Ms(Clock::now() - collectStart));
    }
    state.ResumeTiming();
  }
  if (!pane.WaitForBackgroundSaves(60000) || !pane.GetEditedQueue().empty()) state.SkipWithError("save failed");
  const auto Max = [](const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); };
  state.counters["register_median_ms"] = Median(registrations);
  state.counters["save_median_ms"] = Median(saves);
  state.counters["save_p99_ms"] = Quantile(saves, 0.99);
  state.counters["save_max_ms"] = Max(saves);
  // The processor time of the slowest save: far below its wall time, the
  // thread waited for a processor rather than worked.
  if (!saves.empty())
    state.counters["save_slowest_cpu_ms"] =
        saveCpu[static_cast<size_t>(std::max_element(saves.begin(), saves.end()) - saves.begin())];
  state.counters["collect_median_ms"] = Median(collects);
  state.counters["collect_p99_ms"] = Quantile(collects, 0.99);
  state.counters["collect_max_ms"] = Max(collects);
  state.counters["saves"] = static_cast<double>(saves.size());
  // One registration a timing whatever the layer's size: the work is constant.
  state.counters["work"] = 1;
}
BENCHMARK(BM_RegisterPoints)->Iterations(10000)->Unit(benchmark::kMillisecond);

Road& BigRoad() {
  static Road road(100000);
  return road;
}

// Moves between records of a 100,000-record layer (a stride through the
// layer, so that every move lands far from the last).
void BM_MoveBetweenRecords(benchmark::State& state) {
  Road& road = BigRoad();
  DbListWnd& pane = road.Pane();
  std::vector<double> moves;
  int record = 1;
  for (auto _ : state) {
    record = (record + 7919) % 100000 + 1;
    const auto start = Clock::now();
    pane.GoToRecord(record);
    moves.push_back(Ms(Clock::now() - start));
    if (pane.GetCurrentRecord() != record) state.SkipWithError("move missed");
  }
  state.counters["move_median_ms"] = Median(moves);
  // One move a timing whatever the layer's size: the work is constant.
  state.counters["work"] = 1;
}
BENCHMARK(BM_MoveBetweenRecords)->Iterations(2000)->Unit(benchmark::kMillisecond);

// The peer: the bare copy of a record into the edit row and back.
void BM_ReferenceRecordCopy(benchmark::State& state) {
  Road& road = BigRoad();
  int record = 1;
  for (auto _ : state) {
    record = (record + 7919) % 100000 + 1;
    road.table->CopyRecordWithin(-3, record, 0);
    road.table->CopyRecordWithin(record, -3, 0);
  }
  state.counters["work"] = 1;  // one record a timing
}
BENCHMARK(BM_ReferenceRecordCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
