// Calculated fields over 1 million records, beside SQLite computing the same
// expressions in a SELECT over the same values, in one run: one of ten
// arithmetic terms, and one of rounding, text, date and math functions. The
// records are five real columns held as doubles, as a table keeps them.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench_scratch.h"
#include "bench_sqlite.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "attrdb/expr_compiler.h"
#include "attrdb/expr_evaluator.h"
#include "attrdb/expr_table.h"
#include "attrdb/expr_token.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_number_format.h"

namespace {

// The record count sizes the columns, the SQLite table and both timed loops, so every sum covers
// the same records.
const int kRecords = static_cast<int>(BenchSize("VELUNOR_BENCH_EXPRESSION_RECORDS", 1000000));
constexpr int kColumns = 5;
const char16_t* const kNames[kColumns] = {u"A", u"B", u"C", u"D", u"E"};
// Ten terms, matched one for one by kSelect; a change to either must be made in both or the
// printed sums stop being comparable. With A=10, B=3, C=4, D=2, E=6 both give 10 + 6 - 1 + 12 - 5
// + 1 - 4 + 3 + 3 + 7 = 32.
constexpr char16_t kExpression[] =
    u"[A] + [B] * 2 - [C] / 4 + [D] * [E] - [A] * 0.5 + [B] / 3 - [C] + [D] * 1.5 + [E] / 2 + 7";
constexpr char kSelect[] =
    "SELECT A + B * 2 - C / 4.0 + D * E - A * 0.5 + B / 3.0 - C + D * 1.5 + E / 2.0 + 7 FROM t";
// The functions: rounding, the length of a number's fixed text with its
// point removed, the year of a day serial, a square root and a floor.
constexpr char16_t kFunctions[] =
    u"round([A] * 1.5) + len(Replace(ftostrfix([B], 2), '.', '')) + year([C] * 30 + 36526) + sqrt([D]) + "
    u"floor([E] / 7)";
// The day serial counts from 1899-12-30, so the SQL adds that date's Julian day before taking the
// year: C=10 gives serial 36826, in October 2000. With A=10, B=3, D=4 and E=14 the terms are 15 +
// 3 ("3.00" becomes "300") + 2000 + 2 + 2 = 2022. SQLite's own sqrt and floor exist only in builds
// with its math functions.
constexpr char kFunctionsSelect[] =
    "SELECT round(A * 1.5) + length(replace(printf('%.2f', B), '.', '')) + "
    "CAST(strftime('%Y', julianday('1899-12-30') + C * 30 + 36526) AS INTEGER) + sqrt(D) + floor(E / 7.0) FROM t";

// The five columns, 1.00 to 999.99 in cents.
const std::vector<std::vector<double>>& Columns() {
  // Filled once with a fixed seed, so both engines and every run see the same values. Records
  // count from 1; slot 0 stays 0, hence the extra element.
  static const std::vector<std::vector<double>> columns = [] {
    std::vector<std::vector<double>> values(kColumns, std::vector<double>(kRecords + 1));
    std::mt19937 random(42);
    std::uniform_int_distribution<int> cents(100, 99999);
    for (auto& column : values)
      for (int r = 1; r <= kRecords; ++r) column[r] = cents(random) / 100.0;
    return values;
  }();
  return columns;
}

// Five real columns and one calculated field (index 5).
class ColumnTable : public OrvCalcTable {
 public:
  // Tables share the one static set of columns by reference; only the calculation block and the
  // buffer pool belong to each table.
  explicit ColumnTable(const char16_t* expression) : columns_(Columns()) { calc_.fieldCalc = expression; }
  const std::vector<double>& Column(int i) const { return columns_[i]; }

  int GetFieldCount() const override { return kColumns + 1; }
  // Matches the exact name, case included. The calculated field has no name here, so an expression
  // cannot refer to itself.
  int FindField(const char16_t* name) const override {
    for (int i = 0; i < kColumns; ++i)
      if (std::u16string_view(name) == kNames[i]) return i;
    return -1;
  }
  // Index 5 is the calculated field and the last one accepted. info.calc points into this table,
  // so it must not be used after the table is gone.
  bool GetCalcFieldInfo(int field, OrvCalcFieldInfo& info) override {
    if (field < 0 || field > kColumns) return false;
    info = OrvCalcFieldInfo{};
    if (field == kColumns) {
      info.CalcMode = 3;
      info.calc = &calc_;
    }
    return true;
  }
  // The calculated field and records out of range read as 0. Record 0 passes the check and reads
  // the unused slot, also 0.
  double GetCellDouble(int field, int record, int) override {
    if (field >= kColumns || record < 0 || record > kRecords) return 0;
    return columns_[field][record];
  }
  int GetCellLinkedText(int field, int record, char16_t* out, int size, int, int) override {
    const std::u16string text = QyFormatDouble(GetCellDouble(field, record, 10), 15);
    // Cuts the text to leave room for the terminator: with size 4, "123.45" becomes "123". size
    // must be at least 1.
    const size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size() : size - 1;
    text.copy(out, n);
    out[n] = 0;
    return 1;
  }
  int GetCellType(int field, int, int) override { return field < kColumns ? 4 : -1; }
  int GetRecordOverride() const override { return -9999; }
  OrvCalcBufferPool& GetCalcBufferPool() override { return pool_; }
  bool GetCalcCellValue(int, int, int, OrvCalcCellValue&) override { return false; }
  // Clears the caller's vector so that values from an earlier call do not remain in it.
  void GetCalcLinkedValues(int, int, int, std::vector<OrvCalcCellValue>& values) override { values.clear(); }
  std::u16string GetCalcParameter(int, const char16_t*) override { return {}; }
  std::u16string GetCalcFilePath(int) override { return {}; }

 private:
  const std::vector<std::vector<double>>& columns_;
  OrvCalcBlock calc_;
  OrvCalcBufferPool pool_;
};

// Compiles the calculated field before any evaluation. The table is never deleted, as the static
// pointers below keep it for the whole process.
ColumnTable* Compiled(const char16_t* expression) {
  auto* table = new ColumnTable(expression);
  if (!OrvCalcCompile(*table, kColumns)) std::fprintf(stderr, "the expression did not compile\n");
  return table;
}
ColumnTable& Table() {
  static ColumnTable* table = Compiled(kExpression);
  return *table;
}
ColumnTable& FunctionsTable() {
  static ColumnTable* table = Compiled(kFunctions);
  return *table;
}

// Built on the first call from the same columns that the expressions read. SQLite numbers bound
// parameters from 1, hence c + 1.
sqlite3* Database() {
  static sqlite3* db = BenchSqliteTable(
      "CREATE TABLE t (A REAL, B REAL, C REAL, D REAL, E REAL)", "INSERT INTO t VALUES (?, ?, ?, ?, ?)", kRecords,
      [](sqlite3_stmt* insert, int r) {
        const ColumnTable& table = Table();
        for (int c = 0; c < kColumns; ++c) sqlite3_bind_double(insert, c + 1, table.Column(c)[r]);
      });
  return db;
}

// Per expression (0 arithmetic, 1 functions): the best times and the sums.
double g_best_expression[2][2] = {};
double g_best_sqlite[2] = {};
double g_sum_expression[2] = {};
double g_sum_sqlite[2] = {};

// A best of 0 means nothing has been timed yet, so the first time is always kept; main uses the
// same mark to find cases that did not run.
void Keep(double& best, double seconds) {
  if (best == 0 || seconds < best) best = seconds;
}

// The expression state.range(0), with the result's text (state.range(1) 1)
// or the number alone (0).
void BM_ExpressionEvaluate(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  ColumnTable& table = which == 0 ? Table() : FunctionsTable();
  // Allocated once, outside the timed passes, and overwritten record by record.
  std::u16string text(OrvCalcTextLength(), u'\0');
  char16_t* out = state.range(1) ? text.data() : nullptr;
  for (auto _ : state) {
    // Each pass is timed by hand because the summary wants the fastest pass, which the library's
    // averaged time does not give.
    const auto start = std::chrono::steady_clock::now();
    double sum = 0;
    for (int r = 1; r <= kRecords; ++r) {
      // Starts at 0 for each record, so a value left from the previous record cannot be added
      // twice.
      double number = 0;
      OrvCalcEvaluateNested(table, kColumns, r, &number, out);
      sum += number;
    }
    Keep(g_best_expression[which][state.range(1)],
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // The runs with and without text share this slot, and the last pass stays; the text does not
    // enter the sum.
    g_sum_expression[which] = sum;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SqliteSelect(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  sqlite3* db = Database();
  sqlite3_stmt* select = nullptr;
  // Prepared once before the timed passes, just as the expressions are compiled before theirs.
  sqlite3_prepare_v2(db, which == 0 ? kSelect : kFunctionsSelect, -1, &select, nullptr);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    double sum = 0;
    while (sqlite3_step(select) == SQLITE_ROW) sum += sqlite3_column_double(select, 0);
    // Rewinds the statement so that the next pass starts again at the first row.
    sqlite3_reset(select);
    Keep(g_best_sqlite[which], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    g_sum_sqlite[which] = sum;
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(select);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Gives four runs: each expression with the number alone and with its text.
BENCHMARK(BM_ExpressionEvaluate)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SqliteSelect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  // Builds the tables and the database up front; as statics made on first use, they would
  // otherwise be set up inside the first benchmark that needs them.
  Table();
  FunctionsTable();
  Database();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const char* names[2] = {"arithmetic", "functions"};
  for (int which = 0; which < 2; ++which) {
    const double* best = g_best_expression[which];
    // A benchmark filter can leave a case without times; skipping it also keeps the ratios below
    // from dividing by zero.
    if (best[0] <= 0 || best[1] <= 0 || g_best_sqlite[which] <= 0) continue;
    std::printf("%s, best of runs: expression (number) %.1f ms, expression (number and text) %.1f ms, SQLite %.1f ms\n",
                names[which], best[0] * 1e3, best[1] * 1e3, g_best_sqlite[which] * 1e3);
    // Above 1 the expression is faster: 300 ms for SQLite against 150 ms prints 2.00.
    std::printf("%s, SQLite time / expression time: %.2f (number), %.2f (number and text)\n", names[which],
                g_best_sqlite[which] / best[0], g_best_sqlite[which] / best[1]);
    // The sums are printed for comparison by eye; a difference does not change the exit code.
    std::printf("%s, sums: expression %.6f, SQLite %.6f\n", names[which], g_sum_expression[which],
                g_sum_sqlite[which]);
  }
  return 0;
}
