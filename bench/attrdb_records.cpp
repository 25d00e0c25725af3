// Sorting, searching and record operations on an attribute table of 1
// million records, beside SQLite (in memory) doing the same on the same data
// in the same run: the same sort keys, the same search predicates, the same
// records appended, inserted and deleted.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"

namespace {

constexpr int kRecords = 1000000;
constexpr int kAppended = 100000;
constexpr int kInserted = 1000;
constexpr char16_t kNeedle[] = u"1234";
constexpr int kCodeSought = 4242;

struct Data {
  std::vector<int32_t> code;
  std::vector<double> height;
  std::vector<std::string> name;
  Data() : code(kRecords + 1), height(kRecords + 1), name(kRecords + 1) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> codes(0, 99999), cents(0, 999999), numbers(0, 9999999);
    char text[32];
    for (int r = 1; r <= kRecords; ++r) {
      code[r] = codes(random);
      height[r] = cents(random) / 100.0;
      std::snprintf(text, sizeof text, "P%07d", numbers(random));
      name[r] = text;
    }
  }
};

const Data& TheData() {
  static Data* data = new Data;
  return *data;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Fields: code (integer), height (real), name (text).
OrvDb& Table() {
  static OrvDb* table = [] {
    auto* db = new OrvDb;
    db->AddFieldNamed(1, u"code", 0, 16);
    db->AddFieldNamed(4, u"height", 0, 16);
    db->AddFieldNamed(0, u"name", 0, 16);
    db->undoEnabled = false;
    const Data& data = TheData();
    db->AppendRecords(kRecords, -99);
    for (int r = 1; r <= kRecords; ++r) {
      db->SetCellInt(0, r, data.code[r]);
      db->SetCellDouble(1, r, data.height[r]);
      db->SetCellParsed(2, r, Wide(data.name[r]).c_str(), 0);
    }
    return db;
  }();
  return *table;
}

sqlite3* Database() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open(":memory:", &d);
    sqlite3_exec(d, "CREATE TABLE t (code INTEGER, height REAL, name TEXT)", nullptr, nullptr, nullptr);
    sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO t VALUES (?, ?, ?)", -1, &insert, nullptr);
    const Data& data = TheData();
    for (int r = 1; r <= kRecords; ++r) {
      sqlite3_bind_int(insert, 1, data.code[r]);
      sqlite3_bind_double(insert, 2, data.height[r]);
      sqlite3_bind_text(insert, 3, data.name[r].c_str(), -1, SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

// Best times in seconds by operation: [0] the table, [1] SQLite.
enum Op { kSortNumbers, kSortText, kSearchText, kSearchCode, kAppendDelete, kInsertDelete, kOps };
const char* const kOpNames[kOps] = {"sort by code, height desc", "sort by name", "search name contains 1234",
                                    "search code = 4242", "append 100000 and delete them",
                                    "insert 1000 at the front and delete them"};
double g_best[kOps][2] = {};
long long g_check[kOps][2] = {};

void Keep(Op op, int side, double seconds, long long check) {
  if (g_best[op][side] == 0 || seconds < g_best[op][side]) g_best[op][side] = seconds;
  g_check[op][side] = check;
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A random order of the records, applied before each sort so that every
// sort starts from unsorted records.
void Shuffle(OrvDb& db, std::mt19937& random) {
  std::vector<int32_t> order(kRecords);
  for (int i = 0; i < kRecords; ++i) order[i] = i + 1;
  std::shuffle(order.begin(), order.end(), random);
  db.ApplyRecordOrder(1, kRecords, order.data());
}

void BM_TableSort(benchmark::State& state) {
  OrvDb& db = Table();
  std::mt19937 random(11);
  const bool text = state.range(0) == 1;
  const int numberKeys[] = {0, 1};
  const int numberDescending[] = {0, 1};
  const int textKeys[] = {2};
  for (auto _ : state) {
    state.PauseTiming();
    Shuffle(db, random);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    if (text)
      db.SortRecords(textKeys, nullptr, 1);
    else
      db.SortRecords(numberKeys, numberDescending, 2);
    const double seconds = Since(start);
    // The check: codes of the first and last records, or a hash of names.
    long long check = text ? static_cast<long long>(db.CellText(2, 1)[1]) * 1000 + db.CellText(2, kRecords)[7]
                           : static_cast<long long>(db.GetCellInt(0, 1, 1)) * 100000 + db.GetCellInt(0, kRecords, 1);
    Keep(text ? kSortText : kSortNumbers, 0, seconds, check);
  }
}

void BM_SqliteSort(benchmark::State& state) {
  sqlite3* db = Database();
  const bool text = state.range(0) == 1;
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db,
                     text ? "SELECT code, height, name FROM t ORDER BY name"
                          : "SELECT code, height, name FROM t ORDER BY code, height DESC",
                     -1, &select, nullptr);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    long long first = -1, last = 0, firstName = 0, lastName = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      last = sqlite3_column_int(select, 0);
      benchmark::DoNotOptimize(sqlite3_column_double(select, 1));
      const unsigned char* name = sqlite3_column_text(select, 2);
      if (first < 0) {
        first = last;
        firstName = name[1];
      }
      lastName = name[7];
    }
    sqlite3_reset(select);
    const double seconds = Since(start);
    Keep(text ? kSortText : kSortNumbers, 1, seconds, text ? firstName * 1000 + lastName : first * 100000 + last);
  }
  sqlite3_finalize(select);
}

void BM_TableSearch(benchmark::State& state) {
  OrvDb& db = Table();
  const bool code = state.range(0) == 1;
  const std::u16string sought = code ? Wide(std::to_string(kCodeSought)) : std::u16string(kNeedle);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    long long found = 0;
    int32_t record = 1;
    while (db.FindRecord(&record, code ? 0 : 2, 1, sought.c_str(), 0)) {
      ++found;
      ++record;
    }
    Keep(code ? kSearchCode : kSearchText, 0, Since(start), found);
  }
}

void BM_SqliteSearch(benchmark::State& state) {
  sqlite3* db = Database();
  const bool code = state.range(0) == 1;
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, code ? "SELECT rowid FROM t WHERE code = 4242" : "SELECT rowid FROM t WHERE name LIKE '%1234%'",
                     -1, &select, nullptr);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    long long found = 0;
    while (sqlite3_step(select) == SQLITE_ROW) ++found;
    sqlite3_reset(select);
    Keep(code ? kSearchCode : kSearchText, 1, Since(start), found);
  }
  sqlite3_finalize(select);
}

void BM_TableRecords(benchmark::State& state) {
  OrvDb& db = Table();
  const bool insert = state.range(0) == 1;
  const Data& data = TheData();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (insert) {
      db.InsertRecords(1, kInserted, -99);
      for (int i = 1; i <= kInserted; ++i) {
        db.SetCellInt(0, i, data.code[i]);
        db.SetCellDouble(1, i, data.height[i]);
        db.SetCellParsed(2, i, Wide(data.name[i]).c_str(), 0);
      }
      db.DeleteRecords(1, kInserted, 0);
    } else {
      db.AppendRecords(kAppended, -99);
      for (int i = 1; i <= kAppended; ++i) {
        const int32_t r = kRecords + i;
        db.SetCellInt(0, r, data.code[i]);
        db.SetCellDouble(1, r, data.height[i]);
        db.SetCellParsed(2, r, Wide(data.name[i]).c_str(), 0);
      }
      db.DeleteRecords(kRecords + 1, kAppended, 0);
    }
    Keep(insert ? kInsertDelete : kAppendDelete, 0, Since(start), db.GetCount(0));
  }
}

void BM_SqliteRecords(benchmark::State& state) {
  sqlite3* db = Database();
  const bool insert = state.range(0) == 1;
  const int count = insert ? kInserted : kAppended;
  const Data& data = TheData();
  sqlite3_stmt* add = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?)", -1, &add, nullptr);
  sqlite3_stmt* remove = nullptr;
  sqlite3_prepare_v2(db, "DELETE FROM t WHERE rowid > ?", -1, &remove, nullptr);
  sqlite3_stmt* counter = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &counter, nullptr);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 1; i <= count; ++i) {
      sqlite3_bind_int(add, 1, data.code[i]);
      sqlite3_bind_double(add, 2, data.height[i]);
      sqlite3_bind_text(add, 3, data.name[i].c_str(), -1, SQLITE_STATIC);
      sqlite3_step(add);
      sqlite3_reset(add);
    }
    sqlite3_bind_int(remove, 1, kRecords);
    sqlite3_step(remove);
    sqlite3_reset(remove);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = Since(start);
    sqlite3_step(counter);
    const long long rows = sqlite3_column_int64(counter, 0);
    sqlite3_reset(counter);
    Keep(insert ? kInsertDelete : kAppendDelete, 1, seconds, rows);
  }
  sqlite3_finalize(add);
  sqlite3_finalize(remove);
  sqlite3_finalize(counter);
}

BENCHMARK(BM_TableSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_SqliteSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_TableSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_SqliteSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_TableRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_SqliteRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
  Table();
  Database();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("%-44s %12s %12s %8s  %s\n", "operation (1000000 records)", "table ms", "SQLite ms", "ratio",
              "same result");
  for (int op = 0; op < kOps; ++op) {
    if (g_best[op][0] == 0 || g_best[op][1] == 0) continue;
    std::printf("%-44s %12.1f %12.1f %8.2f  %s\n", kOpNames[op], g_best[op][0] * 1e3, g_best[op][1] * 1e3,
                g_best[op][1] / g_best[op][0], g_check[op][0] == g_check[op][1] ? "yes" : "NO");
  }
  std::printf("ratio: SQLite time / table time (1 or more: the table is no slower)\n");
  return 0;
}
