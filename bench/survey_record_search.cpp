// The record pane's attribute search and sort over a survey layer of 1
// million points (VELUNOR_BENCH_RECORDS or the benchmarks' scale), beside
// SQLite (in memory) running the same query on the same values in the same
// run: a text search (contains, ignoring case) and a number search with
// WHERE, a sort by one field and by two with ORDER BY. Each found set and
// each sorted key sequence is compared with SQLite's; the end prints the
// best times side by side.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "bench_scratch.h"
#include "bench_sqlite.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "survey/attribute_search.h"
#include "survey/db_list_shell.h"

namespace {

const int kRecords = static_cast<int>(BenchSize("VELUNOR_BENCH_RECORDS", 1000000));
// Column numbers in the point table, so the order has to match the AddFieldNamed calls in Layer().
enum Field { kUid, kEndFlg, kName, kHeight };

// The values both sides are filled from. Index 0 is left unused, so that index r is record r in
// the layer and the r of the SQLite insert.
struct Data {
  std::vector<std::string> uid, name;
  std::vector<int> status;
  std::vector<double> height;
  Data() : uid(kRecords + 1), name(kRecords + 1), status(kRecords + 1), height(kRecords + 1) {
    std::mt19937 random(5);
    std::vector<int> numbers(kRecords);
    for (int i = 0; i < kRecords; ++i) numbers[i] = i + 1;
    // A permutation of 1 to kRecords makes every UID unique, so the sort by UID has exactly one
    // right sequence.
    std::shuffle(numbers.begin(), numbers.end(), random);
    // Hundredths from 0 to 1000000 give heights from 0.00 to 10000.00, so the search for more than
    // 9000 finds about one record in ten. 900000 gives 9000.00, which is no hit; 900001 gives
    // 9000.01, which is.
    std::uniform_int_distribution<int> names(0, 9999999), statuses(0, 2), cents(0, 1000000);
    char text[32];
    for (int r = 1; r <= kRecords; ++r) {
      // Zero padding to seven digits makes text order equal number order: 42 becomes P0000042 and
      // sorts before P0000100.
      std::snprintf(text, sizeof text, "P%07d", numbers[r - 1]);
      uid[r] = text;
      std::snprintf(text, sizeof text, "n%07dx", names(random));
      name[r] = text;
      status[r] = statuses(random);
      height[r] = cents(random) / 100.0;
    }
  }
};
const Data& TheData() {
  // Never freed: Database() binds pointers into these strings.
  static Data* data = new Data;
  return *data;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The survey layer: one point per record, the fields UID, EndFlg, #Name and
// #Height.
OrvLayer& Layer() {
  static OrvLayer* layer = [] {
    auto* made = new OrvLayer;
    OrvDb* table = made->GetKindDb(kOrvKindPoint);
    table->undoEnabled = false;
    table->AddFieldNamed(kOrvFieldString, u"UID", 0, 16);
    table->AddFieldNamed(kOrvFieldInteger, u"EndFlg", 0, 0);
    table->AddFieldNamed(kOrvFieldString, u"#Name", 0, 16);
    table->AddFieldNamed(kOrvFieldReal, u"#Height", 0, 0);
    made->ReservePoints(kRecords);
    const Data& data = TheData();
    for (int r = 1; r <= kRecords; ++r) {
      // A grid of 1000 points to a row by integer division: record 2345 lies at (345, 2).
      const _FPOINT at(r % 1000, r / 1000);
      made->AddPoint(1, &at, -999);
      table->SetCellParsed(kUid, r, Wide(data.uid[r]).c_str(), 0);
      table->SetCellInt(kEndFlg, r, data.status[r]);
      table->SetCellParsed(kName, r, Wide(data.name[r]).c_str(), 0);
      table->SetCellDouble(kHeight, r, data.height[r]);
    }
    return made;
  }();
  return *layer;
}

sqlite3* Database() {
  static sqlite3* db = BenchSqliteTable(
      "CREATE TABLE t (uid TEXT, endflg INTEGER, name TEXT, height REAL)", "INSERT INTO t VALUES (?, ?, ?, ?)",
      kRecords, [](sqlite3_stmt* insert, int r) {
        const Data& data = TheData();
        // SQLITE_STATIC tells SQLite that the text outlives the statement's use of it, so it takes
        // no copy; TheData() keeps the strings in place. The parameter numbers start at 1, the
        // Field numbers at 0.
        sqlite3_bind_text(insert, 1, data.uid[r].c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, data.status[r]);
        sqlite3_bind_text(insert, 3, data.name[r].c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 4, data.height[r]);
      });
  return db;
}

// The settings the search form reads: none, every key at its default.
class NoSettings : public DbListShell {
 public:
  OrvLayer* GetSurveyLayer(OrvMgr*) override { return nullptr; }
  bool IsEditable() const override { return true; }
  int MessageBox(const std::u16string&, unsigned, const std::u16string&) override { return 1; }
  // The reads hand back the caller's default and the writes drop their value, so no stored setting
  // can change the search and a run leaves nothing behind.
  int GetProfileInt(const std::u16string&, const std::u16string&, int value) override { return value; }
  void WriteProfileInt(const std::u16string&, const std::u16string&, int) override {}
  std::u16string GetProfileString(const std::u16string&, const std::u16string&, const std::u16string& value) override {
    return value;
  }
  void WriteProfileString(const std::u16string&, const std::u16string&, const std::u16string&) override {}
  std::vector<std::u16string> SplitCommandString(const std::u16string&) override { return {}; }
  std::vector<std::u16string> TokenizeCommand(const std::u16string&) override { return {}; }
  int ExecuteMapCommand(int32_t, std::vector<std::u16string>&) override { return 0; }
  int QueryMapCommandState(int32_t, std::vector<std::u16string>&) override { return 0; }
  MapCtrlView* GetMapView() override { return nullptr; }
};

// Indexes kOpNames, g_best and g_result, which therefore keep this order.
enum Op { kSearchText, kSearchNumber, kSortOne, kSortTwo, kOps };
const char* const kOpNames[kOps] = {"search #Name contains 1234", "search #Height > 9000", "sort by UID",
                                    "sort by EndFlg, #Height"};
// Picked by the benchmark's argument, 0 or 1, as kOrder is. LIKE ignores case for ASCII letters by
// default.
const char* const kWhere[2] = {" WHERE name LIKE '%1234%'", " WHERE height > 9000"};
const char* const kOrder[2] = {" ORDER BY uid", " ORDER BY endflg, height"};
// The second index is the side: 0 the layer, 1 SQLite. A time of 0 means not measured.
double g_best[kOps][2] = {};
std::vector<std::string> g_result[kOps][2];

struct Timer {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  void Keep(Op op, int side) const {
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (g_best[op][side] == 0 || s < g_best[op][side]) g_best[op][side] = s;
  }
};

void BM_SurveySearch(benchmark::State& state) {
  const Op op = state.range(0) == 0 ? kSearchText : kSearchNumber;
  OrvLayer& layer = Layer();
  NoSettings settings;
  AttributeSearchForm form(settings, layer.GetKindDb(kOrvKindPoint), 1, 0, 0, 0);
  form.Load();
  // The candidates are #Name and #Height, in that order.
  form.row[0].field = op == kSearchText ? 1 : 2;
  form.row[0].mode = op == kSearchText ? kMatchContains : kMatchGreater;
  form.row[0].text = op == kSearchText ? u"1234" : u"9000";
  std::vector<int> hits;
  for (auto _ : state) {
    const Timer timer;
    hits = form.Search(layer, nullptr);
    timer.Keep(op, 0);
  }
  // Emptied first, so a repeated run does not append to the hits of the one before.
  g_result[op][0].clear();
  // main compares the lists position by position, so the order of the record numbers counts as
  // well as the set.
  for (int r : hits) g_result[op][0].push_back(std::to_string(r));
  state.counters["hits"] = static_cast<double>(hits.size());
}

void BM_SqliteSearch(benchmark::State& state) {
  const Op op = state.range(0) == 0 ? kSearchText : kSearchNumber;
  sqlite3* db = Database();
  sqlite3_stmt* select = nullptr;
  // Prepared once, outside the timing. The comparison relies on rowid r being record r of the
  // layer.
  sqlite3_prepare_v2(db, (std::string("SELECT rowid FROM t") + kWhere[state.range(0)]).c_str(), -1, &select, nullptr);
  std::vector<std::string> rows;
  for (auto _ : state) {
    const Timer timer;
    rows.clear();
    while (sqlite3_step(select) == SQLITE_ROW) rows.push_back(std::to_string(sqlite3_column_int(select, 0)));
    // Rewinds the statement, so the next pass steps through the result from its first row.
    sqlite3_reset(select);
    timer.Keep(op, 1);
  }
  sqlite3_finalize(select);
  g_result[op][1] = rows;
}

// The key sequence of the layer's records: UID, or EndFlg and #Height.
std::vector<std::string> Keys(OrvDb& table, bool two) {
  std::vector<std::string> keys;
  char text[64];
  for (int r = 1; r <= kRecords; ++r) {
    if (!two) {
      keys.push_back(Narrow(table.CellText(kUid, r)));
      continue;
    }
    // Text such as 2|9000.01. Records with equal EndFlg and #Height give equal keys, so the two
    // sides may order such ties differently and still agree.
    std::snprintf(text, sizeof text, "%d|%.2f", table.GetCellInt(kEndFlg, r, 1), table.GetCellDouble(kHeight, r, 1));
    keys.push_back(text);
  }
  return keys;
}

void BM_SurveySort(benchmark::State& state) {
  const bool two = state.range(0) == 1;
  OrvLayer& layer = Layer();
  OrvDb* table = layer.GetKindDb(kOrvKindPoint);
  std::mt19937 random(3);
  std::vector<int32_t> order(kRecords);
  const int oneKey[] = {kUid};
  const int twoKeys[] = {kEndFlg, kHeight};
  const int ascending[] = {0, 0};
  for (auto _ : state) {
    // Every sort starts from points in a random order.
    state.PauseTiming();
    // Refilled with 1 to kRecords each pass, then shuffled by a generator that runs on between
    // passes: the passes differ, but runs repeat them.
    for (int i = 0; i < kRecords; ++i) order[i] = i + 1;
    std::shuffle(order.begin(), order.end(), random);
    layer.ReorderPoints(1, kRecords, order.data());
    state.ResumeTiming();
    const Timer timer;
    table->SortRecords(two ? twoKeys : oneKey, ascending, two ? 2 : 1);
    timer.Keep(two ? kSortTwo : kSortOne, 0);
  }
  g_result[two ? kSortTwo : kSortOne][0] = Keys(*table, two);
}

void BM_SqliteSort(benchmark::State& state) {
  const bool two = state.range(0) == 1;
  sqlite3* db = Database();
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, (std::string("SELECT uid, endflg, height FROM t") + kOrder[two ? 1 : 0]).c_str(), -1,
                     &select, nullptr);
  std::vector<std::string> keys;
  char text[64];
  for (auto _ : state) {
    const Timer timer;
    keys.clear();
    while (sqlite3_step(select) == SQLITE_ROW) {
      if (two) {
        // The same format as in Keys(), or equal values would compare as different.
        std::snprintf(text, sizeof text, "%d|%.2f", sqlite3_column_int(select, 1), sqlite3_column_double(select, 2));
        keys.emplace_back(text);
      } else {
        // The string copies the text at once, as SQLite's pointer lasts only until the next step.
        keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
      }
    }
    sqlite3_reset(select);
    timer.Keep(two ? kSortTwo : kSortOne, 1);
  }
  sqlite3_finalize(select);
  g_result[two ? kSortTwo : kSortOne][1] = keys;
}

// The searches come before the sorts, and the library runs benchmarks in this order. BM_SurveySort
// rearranges the shared layer, after which its record numbers no longer match SQLite's rowids and
// the found sets would differ.
BENCHMARK(BM_SurveySearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SqliteSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SurveySort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n%d survey records, best times\n%-30s %12s %12s %8s  %s\n", kRecords, "operation", "survey s",
              "SQLite s", "ratio", "same result");
  bool allSame = true;
  for (int op = 0; op < kOps; ++op) {
    // An operation with one side not run, as under a benchmark filter, is left out of the table
    // and of the exit code.
    if (g_best[op][0] == 0 || g_best[op][1] == 0) continue;
    const bool same = g_result[op][0] == g_result[op][1];
    allSame = allSame && same;
    // The ratio is SQLite's time over the layer's, so above 1 the layer is faster: 0.5 s against
    // 0.2 s prints 2.50.
    std::printf("%-30s %12.4f %12.4f %8.2f  %s (%zu)\n", kOpNames[op], g_best[op][0], g_best[op][1],
                g_best[op][1] / g_best[op][0], same ? "yes" : "NO", g_result[op][0].size());
  }
  return allSame ? 0 : 1;
}
