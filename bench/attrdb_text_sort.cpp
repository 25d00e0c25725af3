// Sorting 1 million records (VELUNOR_BENCH_RECORDS or the benchmarks'
// scale) by one and by two text keys in the en_US locale collation, beside
// GNU sort of the same texts in the same run under an en_US.UTF-8 locale
// made with localedef into the run's scratch folder (LOCPATH), and beside
// SQLite (in memory) ordering the same rows by the same columns (its own
// byte order: Debian's SQLite has no locale collation). The texts are
// mixed-case words with accented letters, many sharing long prefixes.
// The table's first key order is checked to be non-decreasing by the
// collation. Goals: faster than sort, and at most half SQLite's time.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "bench_scratch.h"
#include "bench_sqlite.h"
#include "bench_timed.h"
#include "platform/plat_collate.h"
#include "platform/plat_utf8.h"

namespace {

// Sorts the same random texts with OrvDb, GNU sort and SQLite, by one key and by two, and prints
// the times side by side. TheTexts holds the one copy of the data, from which MakeTable, InputFile
// and Database each build their form of it. Times meet in bench_timed::Times() under the names in
// the three arrays below, which main uses again to read them, so a name must be the same on both
// sides. The key count, 1 or 2, is the benchmark argument and the index into those arrays.
const int kRecords = static_cast<int>(BenchSize("VELUNOR_BENCH_RECORDS", 1000000));

// Entries run from 1 to kRecords to match the table's record numbers; entry 0 stays empty. The
// fixed seed gives the same texts in each run.
struct Texts {
  std::vector<std::string> first, second;
  Texts() : first(kRecords + 1), second(kRecords + 1) {
    std::mt19937 random(98);
    const char* stems[] = {"Tokyo", "tokyo", "Écluse", "ecluse", "Zürich", "zurich", "Ångström", "Straße",
                           "strasse", "Kanda", "kanda-", "résumé", "Resume", "東京", "とうきょう", "トウキョウ"};
    // The upper bound 15 must follow the number of stems. There are 1.6 million possible first
    // texts, so a million records contain many ties, and the second key has work to do.
    std::uniform_int_distribution<int> stem(0, 15), number(0, 99999);
    char tail[16];
    for (int r = 1; r <= kRecords; ++r) {
      std::snprintf(tail, sizeof tail, " %05d", number(random));
      first[r] = std::string(stems[stem(random)]) + " Block " + tail;
      // Uses the same number as the first text but draws its own stem, so records that tie on the
      // first key differ in the second by stem alone.
      second[r] = std::string(stems[stem(random)]) + tail;
    }
  }
};

const Texts& TheTexts() {
  // Never freed: Database binds pointers into these strings without having SQLite copy them.
  static Texts* texts = new Texts;
  return *texts;
}

// The caller owns the table. Undo is switched off before the records are appended and filled.
OrvDb* MakeTable() {
  auto* db = new OrvDb;
  db->AddFieldNamed(0, u"first", 0, 16);
  db->AddFieldNamed(0, u"second", 0, 16);
  db->undoEnabled = false;
  const Texts& texts = TheTexts();
  db->AppendRecords(kRecords, -99);
  for (int r = 1; r <= kRecords; ++r) {
    db->SetCellParsed(0, r, plat::FromUtf8(texts.first[r]).c_str(), 0);
    db->SetCellParsed(1, r, plat::FromUtf8(texts.second[r]).c_str(), 0);
  }
  return db;
}

// Returns an empty string if localedef fails; that result is kept as well, so the command is not
// tried again.
const std::string& LocaleFolder() {
  static const std::string folder = [] {
    const std::string path = BenchFolder() + "/locales";
    std::filesystem::create_directories(path);
    const std::string command = "localedef -i en_US -f UTF-8 '" + path + "/en_US.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return std::string();
    return path;
  }();
  return folder;
}

// Tab and newline can separate the texts because no stem or number contains either.
const std::string& InputFile() {
  static const std::string path = [] {
    const std::string file = BenchFolder() + "/texts.tsv";
    std::ofstream out(file);
    const Texts& texts = TheTexts();
    for (int r = 1; r <= kRecords; ++r) out << texts.first[r] << '\t' << texts.second[r] << '\n';
    return file;
  }();
  return path;
}

// Index 0 is a filler, so that a key count of 1 or 2 can be used as the index directly.
const char* const kTableNames[] = {"", "table, one text key", "table, two text keys"};
const char* const kSortNames[] = {"", "sort, one text key", "sort, two text keys"};
const char* const kSqliteNames[] = {"", "SQLite, one text key", "SQLite, two text keys"};

// Each iteration sorts a fresh table in its filled order; only the sort is timed.
void BM_TableTextSort(benchmark::State& state) {
  ::setenv("LC_ALL", "en_US.UTF-8", 1);
  // The reload comes after LC_ALL is set, so it runs with the new locale in the environment.
  plat::ReloadCollationLocale();
  const int keys = static_cast<int>(state.range(0));
  const std::string name = kTableNames[keys];
  bool first = true;
  for (auto _ : state) {
    state.PauseTiming();
    OrvDb* db = MakeTable();
    state.ResumeTiming();
    const int fields[] = {0, 1};
    // This clock brackets the sort alone and supplies the reported time through SetIterationTime;
    // filling, checking and deleting the table fall outside it.
    const auto start = std::chrono::steady_clock::now();
    const int ok = db->SortRecords(fields, nullptr, keys);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    // Neighbours are compared from record 2 on and the loop stops at the first pair out of order.
    // Equal texts pass, and field 1 is not examined.
    bool ordered = ok == 1;
    for (int r = 2; ordered && r <= kRecords; ++r)
      ordered = plat::CollateCompare(static_cast<const char16_t*>(db->GetCellString(0, r - 1, 1, nullptr)),
                                     static_cast<const char16_t*>(db->GetCellString(0, r, 1, nullptr))) <= 0;
    // Deleted before the result is tested, so the early return below leaks nothing.
    delete db;
    if (!ordered) {
      state.SkipWithError("the records are not in collation order");
      return;
    }
    // Keeps the fastest iteration. The first one is stored unconditionally, since there is no
    // earlier time of this run to compare it with.
    if (first || seconds < bench_timed::Times()[name]) bench_timed::Times()[name] = seconds;
    first = false;
  }
}

void BM_GnuSort(benchmark::State& state) {
  if (LocaleFolder().empty()) {
    state.SkipWithError("localedef could not make en_US.UTF-8");
    return;
  }
  const int keys = static_cast<int>(state.range(0));
  // The -s option drops sort's last-resort comparison of whole lines, so only the named keys
  // decide. -k1,1 ends the key at the first field; a plain -k1 would run on to the end of the
  // line.
  const std::string command = "LOCPATH='" + LocaleFolder() + "' LC_ALL=en_US.UTF-8 sort -s -t '\t' " +
                              (keys == 1 ? "-k1,1" : "-k1,1 -k2,2") + " '" + InputFile() + "' > /dev/null";
  bench_timed::Timed(state, kSortNames[keys], [&command] { return std::system(command.c_str()) == 0; });
}

// Filled once, on the first call, which BM_SqliteSort makes while preparing its statement and so
// ahead of the timed part.
sqlite3* Database() {
  static sqlite3* db = BenchSqliteTable("CREATE TABLE t (first TEXT, second TEXT)", "INSERT INTO t VALUES (?, ?)",
                                        kRecords, [](sqlite3_stmt* insert, int r) {
                                          const Texts& texts = TheTexts();
                                          sqlite3_bind_text(insert, 1, texts.first[r].c_str(), -1, SQLITE_STATIC);
                                          sqlite3_bind_text(insert, 2, texts.second[r].c_str(), -1, SQLITE_STATIC);
                                        });
  return db;
}

// Each iteration orders the rows and steps through all of them.
void BM_SqliteSort(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(Database(),
                     keys == 1 ? "SELECT first, second FROM t ORDER BY first"
                               : "SELECT first, second FROM t ORDER BY first, second",
                     -1, &select, nullptr);
  bench_timed::Timed(state, kSqliteNames[keys], [select] {
    int rows = 0;
    // An error ends the loop just as the last row does, so it shows up as a row count below
    // kRecords.
    while (sqlite3_step(select) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
      ++rows;
    }
    // Rewinds the statement so that the next iteration can run it again without preparing it anew.
    sqlite3_reset(select);
    return rows == kRecords;
  });
  sqlite3_finalize(select);
}

}  // namespace

BENCHMARK(BM_TableTextSort)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_GnuSort)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_SqliteSort)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  auto& t = bench_timed::Times();
  std::printf("%d records                 table s    sort s  sort / table  SQLite s  table / SQLite\n", kRecords);
  for (int keys = 1; keys <= 2; ++keys) {
    // In the printed ratios, sort / table above 1 means the table was faster, and table / SQLite
    // should be 0.50 or less. Times of 0.8, 2.0 and 1.6 s for table, sort and SQLite give 2.50 and
    // 0.50.
    const double table = t[kTableNames[keys]], gnu = t[kSortNames[keys]], sqlite = t[kSqliteNames[keys]];
    std::printf("%-24s %9.3f %9.3f %13.2f %9.3f %15.2f\n", keys == 1 ? "one text key" : "two text keys", table, gnu,
                table > 0 ? gnu / table : 0, sqlite, sqlite > 0 ? table / sqlite : 0);
  }
  std::filesystem::remove_all(BenchFolder());
  return 0;
}
