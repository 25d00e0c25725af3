// Sorting, searching and record operations on an attribute table of 1
// million records (VELUNOR_BENCH_RECORDS or the benchmarks' scale), beside
// SQLite (in memory) doing the same on the same data in the same run: the
// same sort keys, the same search predicates, the same records appended,
// inserted and deleted. The text search runs on the records as filled and
// again after the sorts. Every sorted order is checked against SQLite's
// whole (the key sequences and the rows' contents) and every found set
// against SQLite's rows. Two text sorts: by names that share their first
// letter ("P" and seven digits) and by varied labels (three capital letters
// and seven digits), whose collation order is SQLite's byte order.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench_scratch.h"
#include "bench_sqlite.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"

namespace {

const int kRecords = static_cast<int>(BenchSize("VELUNOR_BENCH_RECORDS", 1000000));
const int kAppended = std::max(1, kRecords / 10);
constexpr int kInserted = 1000;
constexpr char16_t kNeedle[] = u"1234";
constexpr int kCodeSought = 4242;

struct Data {
  std::vector<int32_t> code;
  std::vector<double> height;
  std::vector<std::string> name, label;
  Data() : code(kRecords + 1), height(kRecords + 1), name(kRecords + 1), label(kRecords + 1) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> codes(0, 99999), cents(0, 999999), numbers(0, 9999999), letters(0, 25);
    char text[32];
    for (int r = 1; r <= kRecords; ++r) {
      code[r] = codes(random);
      height[r] = cents(random) / 100.0;
      std::snprintf(text, sizeof text, "P%07d", numbers(random));
      name[r] = text;
      std::snprintf(text, sizeof text, "%c%c%c%07d", 'A' + letters(random), 'A' + letters(random),
                    'A' + letters(random), numbers(random));
      label[r] = text;
    }
  }
};

const Data& TheData() {
  static Data* data = new Data;
  return *data;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Fields: code (integer), height (real), name (text), label (text).
OrvDb& Table() {
  static OrvDb* table = [] {
    auto* db = new OrvDb;
    db->AddFieldNamed(1, u"code", 0, 16);
    db->AddFieldNamed(4, u"height", 0, 16);
    db->AddFieldNamed(0, u"name", 0, 16);
    db->AddFieldNamed(0, u"label", 0, 16);
    db->undoEnabled = false;
    const Data& data = TheData();
    db->AppendRecords(kRecords, -99);
    for (int r = 1; r <= kRecords; ++r) {
      db->SetCellInt(0, r, data.code[r]);
      db->SetCellDouble(1, r, data.height[r]);
      db->SetCellParsed(2, r, Wide(data.name[r]).c_str(), 0);
      db->SetCellParsed(3, r, Wide(data.label[r]).c_str(), 0);
    }
    return db;
  }();
  return *table;
}

sqlite3* Database() {
  static sqlite3* db = BenchSqliteTable(
      "CREATE TABLE t (code INTEGER, height REAL, name TEXT, label TEXT)", "INSERT INTO t VALUES (?, ?, ?, ?)",
      kRecords,
      [](sqlite3_stmt* insert, int r) {
        const Data& data = TheData();
        sqlite3_bind_int(insert, 1, data.code[r]);
        sqlite3_bind_double(insert, 2, data.height[r]);
        sqlite3_bind_text(insert, 3, data.name[r].c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, data.label[r].c_str(), -1, SQLITE_STATIC);
      });
  return db;
}

// Best times in seconds by operation: [0] the table, [1] SQLite.
enum Op {
  kSortNumbers,
  kSortText,
  kSortLabel,
  kSearchTextBefore,
  kSearchText,
  kSearchCode,
  kAppendDelete,
  kInsertDelete,
  kOps
};
const char* const kOpNames[kOps] = {"sort by code, height desc",
                                    "sort by name",
                                    "sort by label",
                                    "search name contains 1234, before sorts",
                                    "search name contains 1234, after sorts",
                                    "search code = 4242",
                                    "append a tenth and delete them",
                                    "insert 1000 at the front and delete them"};
// Best wall and CPU times apart: on a busy machine a process waits for the
// processor, and the CPU times still compare the work.
double g_best[kOps][2] = {};
double g_bestCpu[kOps][2] = {};
// What each side's result was, to be compared whole: a hash of the key
// sequence (and of the rows) of a sort, the sorted rows of a found set, the
// record count after the record operations.
struct Result {
  uint64_t sequence = 0;
  uint64_t rows = 0;
  std::vector<std::string> found;
  bool operator==(const Result& o) const { return sequence == o.sequence && rows == o.rows && found == o.found; }
};
Result g_result[kOps][2];

// The process's CPU time in seconds.
double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// One timing: the wall clock's start and the CPU clock's.
struct Timer {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = CpuNow();
};

void Keep(Op op, int side, const Timer& timer) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - timer.wall).count();
  const double cpu = CpuNow() - timer.cpu;
  if (g_best[op][side] == 0 || seconds < g_best[op][side]) g_best[op][side] = seconds;
  if (g_bestCpu[op][side] == 0 || cpu < g_bestCpu[op][side]) g_bestCpu[op][side] = cpu;
}

uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001B3ull + (h >> 29); }
uint64_t RowHash(int code, double height, const std::string& name) {
  return std::hash<std::string>()(name) * 31 + static_cast<uint64_t>(code) * 1000003 +
         static_cast<uint64_t>(std::llround(height * 100));
}
std::string RowText(int code, double height, const std::string& name) {
  char text[80];
  std::snprintf(text, sizeof text, "%d|%.2f|%s", code, height, name.c_str());
  return text;
}
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The key of a sort's sequence: the code and height, or a text column.
enum class SortBy { kNumbers, kName, kLabel };
uint64_t SequenceWord(SortBy by, int code, double height, const std::string& name, const std::string& label) {
  if (by == SortBy::kName) return std::hash<std::string>()(name);
  if (by == SortBy::kLabel) return std::hash<std::string>()(label);
  return static_cast<uint64_t>(code) * 100000007 + static_cast<uint64_t>(std::llround(height * 100));
}

// The key sequence and the rows of the table as it stands.
Result TableOrder(OrvDb& db, SortBy by) {
  Result result;
  for (int r = 1; r <= kRecords; ++r) {
    const int code = db.GetCellInt(0, r, 1);
    const double height = db.GetCellDouble(1, r, 1);
    const std::string name = Narrow(db.CellText(2, r)), label = Narrow(db.CellText(3, r));
    result.sequence = Mix(result.sequence, SequenceWord(by, code, height, name, label));
    result.rows += RowHash(code, height, name) * 7 + std::hash<std::string>()(label);
  }
  return result;
}

// The same of SQLite's rows in the order of a query (of code, height, name
// and label).
Result SqliteOrder(sqlite3* db, const char* sql, SortBy by) {
  Result result;
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &select, nullptr);
  while (sqlite3_step(select) == SQLITE_ROW) {
    const int code = sqlite3_column_int(select, 0);
    const double height = sqlite3_column_double(select, 1);
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
    const std::string label = reinterpret_cast<const char*>(sqlite3_column_text(select, 3));
    result.sequence = Mix(result.sequence, SequenceWord(by, code, height, name, label));
    result.rows += RowHash(code, height, name) * 7 + std::hash<std::string>()(label);
    result.found.push_back(RowText(code, height, name));
  }
  sqlite3_finalize(select);
  return result;
}

// A random order of the records, applied before each sort so that every
// sort starts from unsorted records.
void Shuffle(OrvDb& db, std::mt19937& random) {
  std::vector<int32_t> order(kRecords);
  for (int i = 0; i < kRecords; ++i) order[i] = i + 1;
  std::shuffle(order.begin(), order.end(), random);
  db.ApplyRecordOrder(1, kRecords, order.data());
}

// Arg 0: by code and height descending, 1: by name, 2: by label.
Op SortOp(int arg) { return arg == 0 ? kSortNumbers : arg == 1 ? kSortText : kSortLabel; }
SortBy SortKind(int arg) { return arg == 0 ? SortBy::kNumbers : arg == 1 ? SortBy::kName : SortBy::kLabel; }
const char* SortSql(int arg) {
  return arg == 0   ? "SELECT code, height, name, label FROM t ORDER BY code, height DESC"
         : arg == 1 ? "SELECT code, height, name, label FROM t ORDER BY name"
                    : "SELECT code, height, name, label FROM t ORDER BY label";
}

void BM_TableSort(benchmark::State& state) {
  OrvDb& db = Table();
  std::mt19937 random(11);
  const int arg = static_cast<int>(state.range(0));
  const int numberKeys[] = {0, 1};
  const int numberDescending[] = {0, 1};
  const int textKeys[] = {arg == 2 ? 3 : 2};
  for (auto _ : state) {
    state.PauseTiming();
    Shuffle(db, random);
    state.ResumeTiming();
    const Timer start;
    if (arg != 0)
      db.SortRecords(textKeys, nullptr, 1);
    else
      db.SortRecords(numberKeys, numberDescending, 2);
    Keep(SortOp(arg), 0, start);
  }
  g_result[SortOp(arg)][0] = TableOrder(db, SortKind(arg));
  state.counters["work"] = kRecords * std::log2(static_cast<double>(kRecords));
}

void BM_SqliteSort(benchmark::State& state) {
  sqlite3* db = Database();
  const int arg = static_cast<int>(state.range(0));
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, SortSql(arg), -1, &select, nullptr);
  for (auto _ : state) {
    const Timer start;
    long long codes = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      codes += sqlite3_column_int(select, 0);
      benchmark::DoNotOptimize(sqlite3_column_double(select, 1));
      benchmark::DoNotOptimize(sqlite3_column_text(select, 2));
      benchmark::DoNotOptimize(sqlite3_column_text(select, 3));
    }
    sqlite3_reset(select);
    benchmark::DoNotOptimize(codes);
    Keep(SortOp(arg), 1, start);
  }
  sqlite3_finalize(select);
  Result order = SqliteOrder(db, SortSql(arg), SortKind(arg));
  order.found.clear();
  g_result[SortOp(arg)][1] = order;
  state.counters["work"] = kRecords * std::log2(static_cast<double>(kRecords));
}

// Arg 0: the name search, 1: the code search; the op tells before or after the sorts.
void TableSearch(benchmark::State& state, Op op) {
  OrvDb& db = Table();
  const bool code = op == kSearchCode;
  const std::u16string sought = code ? Wide(std::to_string(kCodeSought)) : std::u16string(kNeedle);
  std::vector<int32_t> records;
  const long faultsBefore = BenchMinorFaults();
  for (auto _ : state) {
    const Timer start;
    records.clear();
    int32_t record = 1;
    while (db.FindRecord(&record, code ? 0 : 2, 1, sought.c_str(), 0)) {
      records.push_back(record);
      ++record;
    }
    Keep(op, 0, start);
  }
  Result result;
  for (int32_t r : records)
    result.found.push_back(RowText(db.GetCellInt(0, r, 1), db.GetCellDouble(1, r, 1), Narrow(db.CellText(2, r))));
  std::sort(result.found.begin(), result.found.end());
  g_result[op][0] = result;
  // Page faults of a scan that only reads would show memory handed out lazily.
  state.counters["faults"] =
      benchmark::Counter(static_cast<double>(BenchMinorFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
  state.counters["work"] = kRecords;
}
void BM_TableSearchBeforeSorts(benchmark::State& state) { TableSearch(state, kSearchTextBefore); }
void BM_TableSearch(benchmark::State& state) { TableSearch(state, state.range(0) == 1 ? kSearchCode : kSearchText); }

void SqliteSearch(benchmark::State& state, Op op) {
  sqlite3* db = Database();
  const bool code = op == kSearchCode;
  const char* where = code ? " WHERE code = 4242" : " WHERE name LIKE '%1234%'";
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, (std::string("SELECT rowid FROM t") + where).c_str(), -1, &select, nullptr);
  for (auto _ : state) {
    const Timer start;
    long long found = 0;
    while (sqlite3_step(select) == SQLITE_ROW) ++found;
    sqlite3_reset(select);
    benchmark::DoNotOptimize(found);
    Keep(op, 1, start);
  }
  sqlite3_finalize(select);
  Result result =
      SqliteOrder(db, (std::string("SELECT code, height, name, label FROM t") + where).c_str(), SortBy::kNumbers);
  result.sequence = result.rows = 0;
  std::sort(result.found.begin(), result.found.end());
  g_result[op][1] = result;
  state.counters["work"] = kRecords;
}
void BM_SqliteSearchBeforeSorts(benchmark::State& state) { SqliteSearch(state, kSearchTextBefore); }
void BM_SqliteSearch(benchmark::State& state) { SqliteSearch(state, state.range(0) == 1 ? kSearchCode : kSearchText); }

// The first round of the record operations is timed on its own (CPU time,
// a line of the growth table), and the benchmark's rounds after it: the first
// append grows the columns and the first insert at the front makes room
// before row 1 once, both a pass over every row that later rounds reuse.
template <class Round>
void RunRounds(benchmark::State& state, Op op, int side, const char* firstName, const Round& round) {
  const double first = CpuNow();
  round();
  BenchRecordTime(firstName, CpuNow() - first, kRecords);
  for (auto _ : state) {
    const Timer start;
    round();
    Keep(op, side, start);
  }
}

void BM_TableRecords(benchmark::State& state) {
  OrvDb& db = Table();
  const bool insert = state.range(0) == 1;
  const Data& data = TheData();
  auto round = [&] {
    if (insert) {
      db.InsertRecords(1, kInserted, -99);
      for (int i = 1; i <= kInserted; ++i) {
        db.SetCellInt(0, i, data.code[i]);
        db.SetCellDouble(1, i, data.height[i]);
        db.SetCellParsed(2, i, Wide(data.name[i]).c_str(), 0);
        db.SetCellParsed(3, i, Wide(data.label[i]).c_str(), 0);
      }
      db.DeleteRecords(1, kInserted, 0);
    } else {
      db.AppendRecords(kAppended, -99);
      for (int i = 1; i <= kAppended; ++i) {
        const int32_t r = kRecords + i;
        db.SetCellInt(0, r, data.code[i]);
        db.SetCellDouble(1, r, data.height[i]);
        db.SetCellParsed(2, r, Wide(data.name[i]).c_str(), 0);
        db.SetCellParsed(3, r, Wide(data.label[i]).c_str(), 0);
      }
      db.DeleteRecords(kRecords + 1, kAppended, 0);
    }
  };
  RunRounds(state, insert ? kInsertDelete : kAppendDelete, 0,
            insert ? "TableFirstInsertRound" : "TableFirstAppendRound", round);
  g_result[insert ? kInsertDelete : kAppendDelete][0].rows = static_cast<uint64_t>(db.GetCount(0));
  state.counters["work"] = insert ? kInserted : kAppended;
}

void BM_SqliteRecords(benchmark::State& state) {
  sqlite3* db = Database();
  const bool insert = state.range(0) == 1;
  const int count = insert ? kInserted : kAppended;
  const Data& data = TheData();
  sqlite3_stmt* add = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?)", -1, &add, nullptr);
  sqlite3_stmt* remove = nullptr;
  sqlite3_prepare_v2(db, "DELETE FROM t WHERE rowid > ?", -1, &remove, nullptr);
  sqlite3_stmt* counter = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &counter, nullptr);
  auto round = [&] {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 1; i <= count; ++i) {
      sqlite3_bind_int(add, 1, data.code[i]);
      sqlite3_bind_double(add, 2, data.height[i]);
      sqlite3_bind_text(add, 3, data.name[i].c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(add, 4, data.label[i].c_str(), -1, SQLITE_STATIC);
      sqlite3_step(add);
      sqlite3_reset(add);
    }
    sqlite3_bind_int(remove, 1, kRecords);
    sqlite3_step(remove);
    sqlite3_reset(remove);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  };
  RunRounds(state, insert ? kInsertDelete : kAppendDelete, 1,
            insert ? "SqliteFirstInsertRound" : "SqliteFirstAppendRound", round);
  sqlite3_step(counter);
  g_result[insert ? kInsertDelete : kAppendDelete][1].rows = static_cast<uint64_t>(sqlite3_column_int64(counter, 0));
  sqlite3_reset(counter);
  state.counters["work"] = count;
  sqlite3_finalize(add);
  sqlite3_finalize(remove);
  sqlite3_finalize(counter);
}

// The searches keep their best of several rounds (at least three at 10
// million records), so that a busy machine decides less of the comparison
// of before and after the sorts.
BENCHMARK(BM_TableSearchBeforeSorts)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SqliteSearchBeforeSorts)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TableSort)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_SqliteSort)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_TableSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SqliteSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Three rounds after the first one (which is timed apart): at the front
// and at the end, the later rounds cost the same at every table size.
BENCHMARK(BM_TableRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  Table();
  Database();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  char title[64];
  std::snprintf(title, sizeof title, "operation (%d records)", kRecords);
  std::printf("%-44s %10s %10s %7s %10s %10s %7s  %s\n", title, "table ms", "SQLite ms", "ratio", "table CPU",
              "SQLite CPU", "ratio", "same result");
  for (int op = 0; op < kOps; ++op) {
    if (g_best[op][0] == 0 || g_best[op][1] == 0) continue;
    const double cpuRatio = g_bestCpu[op][0] > 0 ? g_bestCpu[op][1] / g_bestCpu[op][0] : 0;
    std::printf("%-44s %10.1f %10.1f %7.2f %10.1f %10.1f %7.2f  %s\n", kOpNames[op], g_best[op][0] * 1e3,
                g_best[op][1] * 1e3, g_best[op][1] / g_best[op][0], g_bestCpu[op][0] * 1e3, g_bestCpu[op][1] * 1e3,
                cpuRatio, g_result[op][0] == g_result[op][1] ? "yes" : "NO");
  }
  std::printf("ratio: SQLite time / table time (1 or more: the table is no slower); CPU: the same in CPU time\n");
  return 0;
}
