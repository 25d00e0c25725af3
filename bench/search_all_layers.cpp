// The search over all layers of a project of 10 point layers holding 5
// million records together (VELUNOR_BENCH_RECORDS or the benchmarks' scale),
// beside SQLite (in memory) answering the same search over an indexed copy
// of the same cell texts in the same run: contains (LIKE '%key%'), starts
// with (LIKE 'key%' over a NOCASE index) and equal (= over a binary index).
// The search runs without a result limit; each found set is compared with
// SQLite's and the end prints the best times side by side.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "bench_scratch.h"
#include "layers/orv_layer.h"
#include "mapview/search_all_layers.h"
#include "project/orv_mgr.h"

namespace {

constexpr int kLayers = 10;
const int kRecords = static_cast<int>(BenchSize("VELUNOR_BENCH_RECORDS", 5000000));
const int kPerLayer = std::max(1, kRecords / kLayers);

// The cell text of a record: a survey code, a running number and a name part.
std::string CellText(int layer, int record, std::mt19937& random) {
  static const char* const kParts[] = {"Kui", "BM", "Tp", "Road", "Kijun", "Sokuten"};
  char text[48];
  std::snprintf(text, sizeof text, "%s-%02d-%07u", kParts[random() % 6], layer, static_cast<unsigned>(random() % 10000000));
  (void)record;
  return text;
}

struct Data {
  std::vector<std::vector<std::string>> cells;  // [layer][record - 1]
  Data() : cells(kLayers) {
    std::mt19937 random(11);
    for (int l = 0; l < kLayers; ++l) {
      cells[l].reserve(kPerLayer);
      for (int r = 1; r <= kPerLayer; ++r) cells[l].push_back(CellText(l, r, random));
    }
  }
};
const Data& TheData() {
  static Data* data = new Data;
  return *data;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct Project {
  OrvMgr* project = new OrvMgr(1);
  std::vector<uint32_t> ids;
  Project() {
    const Data& data = TheData();
    for (int l = 0; l < kLayers; ++l) {
      auto* layer = new OrvLayer;
      layer->SetTitle(Wide("layer" + std::to_string(l)).c_str());
      OrvDb* table = new OrvDb;
      table->undoEnabled = false;
      table->AddFieldNamed(kOrvFieldString, u"名称", 0, 24);
      layer->SetKindDb(kOrvKindPoint, table, 1);
      layer->ReservePoints(kPerLayer);
      for (int r = 1; r <= kPerLayer; ++r) {
        const _FPOINT at(r % 1000, r / 1000);
        const int n = layer->AddPoint(1, &at, -999);
        table->SetCellParsed(0, n, Wide(data.cells[l][r - 1]).c_str(), 0);
      }
      project->AddLayer(layer);
      ids.push_back(static_cast<uint32_t>(layer->GetObjectId()));
    }
    project->RebuildLayerList();
    project->SetCurrentLayer(ids[0], 0);
  }
};
Project& TheProject() {
  static Project* p = new Project;
  return *p;
}

sqlite3* Database() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open(":memory:", &d);
    sqlite3_exec(d, "CREATE TABLE cells (layer INTEGER, record INTEGER, value TEXT)", nullptr, nullptr, nullptr);
    sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO cells VALUES (?, ?, ?)", -1, &insert, nullptr);
    const Data& data = TheData();
    for (int l = 0; l < kLayers; ++l)
      for (int r = 1; r <= kPerLayer; ++r) {
        sqlite3_bind_int(insert, 1, TheProject().ids[l]);
        sqlite3_bind_int(insert, 2, r);
        sqlite3_bind_text(insert, 3, data.cells[l][r - 1].c_str(), -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
      }
    sqlite3_finalize(insert);
    sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
    // Starts-with runs on the case-free index, equality on the binary one.
    sqlite3_exec(d, "CREATE INDEX cells_nocase ON cells (value COLLATE NOCASE)", nullptr, nullptr, nullptr);
    sqlite3_exec(d, "CREATE INDEX cells_binary ON cells (value)", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

// Keys: a digit run in the middle of the numbers, a prefix in other case,
// and one whole cell text.
const char* const kModeNames[3] = {"contains 4321", "starts with kijun-0", "equals one text"};
std::string Key(int mode) {
  if (mode == 0) return "4321";
  if (mode == 1) return "kijun-0";
  return TheData().cells[kLayers / 2][kPerLayer / 2];
}
const char* const kQueries[3] = {
    "SELECT layer, record FROM cells WHERE value LIKE '%' || ? || '%'",
    "SELECT layer, record FROM cells WHERE value LIKE ? || '%'",
    "SELECT layer, record FROM cells WHERE value = ?",
};

using Found = std::set<std::pair<uint32_t, uint32_t>>;
double g_best[3][2] = {};
Found g_found[3][2];

struct Timer {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  void Keep(int mode, int side) const {
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (g_best[mode][side] == 0 || s < g_best[mode][side]) g_best[mode][side] = s;
  }
};

void BM_SearchAllLayers(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  OrvMgr* project = TheProject().project;
  SearchAllLayers search;
  search.key = Wide(Key(mode));
  search.mode = mode;
  search.limit = INT_MAX - 1;
  for (auto _ : state) {
    const Timer timer;
    search.SearchAll(project);
    timer.Keep(mode, 0);
  }
  g_found[mode][0].clear();
  for (const SearchAllHit& hit : search.Results()) g_found[mode][0].insert({hit.item.layer, hit.item.number});
  state.counters["hits"] = static_cast<double>(search.Results().size());
}

void BM_SqliteSearch(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  sqlite3* db = Database();
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, kQueries[mode], -1, &select, nullptr);
  const std::string key = Key(mode);
  Found found;
  for (auto _ : state) {
    const Timer timer;
    found.clear();
    sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(select) == SQLITE_ROW)
      found.insert({static_cast<uint32_t>(sqlite3_column_int(select, 0)),
                    static_cast<uint32_t>(sqlite3_column_int(select, 1))});
    sqlite3_reset(select);
    timer.Keep(mode, 1);
  }
  sqlite3_finalize(select);
  g_found[mode][1] = found;
}

BENCHMARK(BM_SearchAllLayers)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n%d records in %d layers, best times\n%-22s %12s %12s %8s  %s\n", kPerLayer * kLayers, kLayers,
              "search", "layers s", "SQLite s", "ratio", "same records");
  bool allSame = true;
  for (int mode = 0; mode < 3; ++mode) {
    if (g_best[mode][0] == 0 || g_best[mode][1] == 0) continue;
    const bool same = g_found[mode][0] == g_found[mode][1];
    allSame = allSame && same;
    std::printf("%-22s %12.4f %12.4f %8.2f  %s (%zu)\n", kModeNames[mode], g_best[mode][0], g_best[mode][1],
                g_best[mode][1] / g_best[mode][0], same ? "yes" : "NO", g_found[mode][0].size());
  }
  return allSame ? 0 : 1;
}
