// The attribute database dialog's load of a workbook sheet of 100,000 rows
// by 20 columns (VELUNOR_BENCH_SHEET_ROWS or the benchmarks' scale) from
// .xlsx into its table, beside GDAL's ogr2ogr -f CSV of the same sheet, and
// the loaded table sorted by one and by two columns, beside SQLite's ORDER
// BY on the same values, in the same run. Goal: faster than both.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench_scratch.h"
#include "bench_sqlite.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "platform/plat_utf8.h"
#include "tools/excel_driver.h"

namespace {

// One generated sheet feeds all the benchmarks here: it is written once as .xlsx and its cell
// texts stay in memory. The table side reads the file back through ExcelDriver and sorts what it
// loaded, ogr2ogr converts the same file, and SQLite is filled from the kept texts. Whichever
// benchmark runs first builds the sheet, so each one reaches it before its timed loop.
const int kRows = static_cast<int>(BenchSize("VELUNOR_BENCH_SHEET_ROWS", 100000));
constexpr int kColumns = 20;

// Columns alternate between numbers and texts.
std::string CellValue(int row, int column, std::mt19937& random) {
  // Even columns draw from 0 to 99999. Odd ones join six drawn digits to the row modulo 7: a draw
  // of 42 in row 8 gives N000042-1, nine characters, well within the buffer.
  if (column % 2 == 0) return std::to_string(std::uniform_int_distribution<int>(0, 99999)(random));
  char text[24];
  std::snprintf(text, sizeof text, "N%06d-%d", std::uniform_int_distribution<int>(0, 999999)(random), row % 7);
  return text;
}

struct Sheet {
  std::string path = BenchFolder() + "/sheet.xlsx";
  std::vector<std::vector<std::string>> cells;
  Sheet() {
    // The fixed seed makes the same cells on every run with the same library, so timings of
    // separate runs compare.
    std::mt19937 random(11);
    OrvDb table;
    table.SetTitle(u"Sheet");
    for (int c = 0; c < kColumns; ++c)
      table.AddFieldNamed(c % 2 == 0 ? kOrvFieldInteger : kOrvFieldString,
                          plat::FromUtf8("c" + std::to_string(c)).c_str(), 0, 16);
    table.SetRecordCount(kRows);
    // Records count from 1, so one spare row is allotted and cells[r] holds record r; cells[0]
    // stays blank.
    cells.assign(static_cast<size_t>(kRows) + 1, std::vector<std::string>(kColumns));
    for (int r = 1; r <= kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        cells[r][c] = CellValue(r, c, random);
        table.SetCellParsed(c, r, plat::FromUtf8(cells[r][c]).c_str(), 0);
      }
    ExcelDriver driver;
    driver.Connect();
    driver.WriteDbToFile(plat::FromUtf8(path), u"Sheet", u"", &table, 0, 0, nullptr, nullptr);
  }
};

const Sheet& TheSheet() {
  // Built on the first call and kept until the process ends, so the references handed out stay
  // valid.
  static Sheet* sheet = new Sheet;
  return *sheet;
}

std::unique_ptr<OrvDb> Load() {
  ExcelDriver driver;
  driver.Connect();
  return std::unique_ptr<OrvDb>(driver.ReadSheetToDb(plat::FromUtf8(TheSheet().path), u"Sheet", u"", 1, nullptr));
}

void BM_LoadSheetIntoTheTable(benchmark::State& state) {
  // Builds the workbook ahead of the loop; otherwise the first round would also time generating
  // and writing it.
  TheSheet();
  for (auto _ : state) {
    std::unique_ptr<OrvDb> table = Load();
    if (!table || table->GetCount(0) != kRows) state.SkipWithError("the sheet did not load whole");
    benchmark::DoNotOptimize(table.get());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Ogr2ogrCsvOfTheSheet(benchmark::State& state) {
  const std::string out = BenchFolder() + "/sheet.csv";
  const std::string command = "ogr2ogr -f CSV -overwrite '" + out + "' '" + TheSheet().path + "' Sheet > /dev/null 2>&1";
  for (auto _ : state) {
    // The old output is removed before the clock starts, so its deletion is not counted.
    std::remove(out.c_str());
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("ogr2ogr failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The loaded table sorted by its keys, ascending and descending in turn, so
// that every run has a whole order to make.
void SortLoaded(benchmark::State& state, int keys) {
  // Loaded once and shared by both sort benchmarks, so each starts from the order the previous
  // sort left.
  static std::unique_ptr<OrvDb> table = Load();
  // The text column leads and the number breaks its ties. With one key only the text counts. With
  // 100,000 rows over 7 million possible texts, roughly 700 pairs tie.
  const int fields[2] = {1, 0};
  int descending[2] = {0, 0};
  for (auto _ : state) {
    // Both flags flip together: 0 becomes 1, so the first round sorts descending and the second
    // ascending.
    descending[0] = descending[1] = descending[0] ? 0 : 1;
    table->SortRecords(fields, descending, keys);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
void BM_SortTheLoadedTableByOneColumn(benchmark::State& state) { SortLoaded(state, 1); }
void BM_SortTheLoadedTableByTwoColumns(benchmark::State& state) { SortLoaded(state, 2); }

// SQLite on the same values: every row's id read in the order.
void SqliteOrder(benchmark::State& state, const char* order) {
  // Static, so both orderings query one database, which needs only the two key columns.
  static sqlite3* db = BenchSqliteTable("CREATE TABLE t(c0 INTEGER, c1 TEXT)", "INSERT INTO t VALUES(?, ?)", kRows,
                                        [](sqlite3_stmt* insert, int r) {
                                          const auto& row = TheSheet().cells[static_cast<size_t>(r)];
                                          // The kept text goes back to an integer, so c0 sorts by
                                          // value: 99 before 100.
                                          sqlite3_bind_int(insert, 1, std::atoi(row[0].c_str()));
                                          sqlite3_bind_text(insert, 2, row[1].c_str(), -1, SQLITE_TRANSIENT);
                                        });
  const std::string sql = std::string("SELECT rowid FROM t ORDER BY ") + order;
  for (auto _ : state) {
    sqlite3_stmt* select = nullptr;
    // Preparing is inside the loop, so each round pays for parsing and planning as well as
    // sorting.
    sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr);
    int64_t sum = 0;
    while (sqlite3_step(select) == SQLITE_ROW) sum += sqlite3_column_int64(select, 0);
    sqlite3_finalize(select);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
void BM_SqliteOrderByOneColumn(benchmark::State& state) { SqliteOrder(state, "c1"); }
void BM_SqliteOrderByTwoColumns(benchmark::State& state) { SqliteOrder(state, "c1, c0"); }

}  // namespace

BENCHMARK(BM_LoadSheetIntoTheTable)->Unit(benchmark::kMillisecond)->Iterations(3);
// Manual time makes the library report the interval measured around the command alone.
BENCHMARK(BM_Ogr2ogrCsvOfTheSheet)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_SortTheLoadedTableByOneColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteOrderByOneColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTheLoadedTableByTwoColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteOrderByTwoColumns)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
