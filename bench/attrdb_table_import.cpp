// Importing a table of 1,000,000 records and 10 fields (an integer key,
// three texts with Japanese, quotes and commas, three reals, two integers
// and a date) from CSV with its column-type file and from DBF, beside
// SQLite's shell (.import of the CSV into a memory database) and GDAL
// (ogr2ogr -f SQLite of the CSV and of the DBF), all in one run.
// VELUNOR_BENCH_TABLE_RECORDS sets the record count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_csv.h"
#include "bench_scratch.h"
#include "platform/plat_utf8.h"

namespace {

// Writes one generated set of records into the scratch folder as a CSV with its column-type file
// and as a DBF, then times OrvDb's two imports beside three shell commands reading the same files.
// MakeRow is the single source of the values, so both formats carry the same data. CsvPath and
// DbfPath build their files on the first call and afterwards just return the path. main calls both
// before the benchmarks run, which keeps file generation out of the timings, and removes the
// folder at the end.
long Records() { return BenchSize("VELUNOR_BENCH_TABLE_RECORDS", 1000000); }

// Cells are UTF-8 text in the column order shared by kNames, the column-type line and the DBF
// field list; a change to one needs the same change in the others.
struct Row {
  std::string cells[10];
};

// Depends on r alone, so two calls give equal rows. For r = 7 the cells are 7, 地点7, the quoted
// note, 測量班7, 30000.875, -11998.250, 0.07, 7, 55433 and 2007/08/08.
Row MakeRow(long r) {
  Row row;
  char buffer[64];
  row.cells[0] = std::to_string(r);
  row.cells[1] = "地点" + std::to_string(r % 5000);
  // One record in seven gets a comma and quotes, which makes CsvCell take its quoting path.
  row.cells[2] = r % 7 == 0 ? "杭, \"北\"" : "plain text " + std::to_string(r % 977);
  row.cells[3] = "測量班" + std::to_string(r % 13);
  std::snprintf(buffer, sizeof buffer, "%.3f", 30000.0 + (r % 100000) * 0.125);
  row.cells[4] = buffer;
  std::snprintf(buffer, sizeof buffer, "%.3f", -12000.0 + (r % 70000) * 0.25);
  row.cells[5] = buffer;
  std::snprintf(buffer, sizeof buffer, "%.2f", (r % 9000) * 0.01);
  row.cells[6] = buffer;
  row.cells[7] = std::to_string(r % 1000);
  // At r = 1,000,000 the product is 7,919,000,000, so this relies on a 64-bit long.
  row.cells[8] = std::to_string((r * 7919) % 100000);
  // Days stop at 28, so the date is valid in any month.
  std::snprintf(buffer, sizeof buffer, "%04ld/%02ld/%02ld", 2000 + r % 25, 1 + r % 12, 1 + r % 28);
  row.cells[9] = buffer;
  return row;
}

const char* kNames[10] = {"id", "name", "note", "team", "x", "y", "h", "cls", "code", "day"};

// Quotes a cell only when it holds a quote, comma or line break, and doubles the inner quotes: 杭,
// "北" is written as "杭, ""北""".
std::string CsvCell(const std::string& text) {
  if (text.find_first_of("\",\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The stream closes as the lambda returns, before a caller gets the path, so readers find the
// whole file.
const std::string& CsvPath() {
  static const std::string path = [] {
    const std::string p = BenchFolder() + "/table.csv";
    std::ofstream out(p, std::ios::binary);
    // The header line is what kCsvReadHeader refers to, and SQLite's .import takes the column
    // names of its new table t from it.
    for (int c = 0; c < 10; ++c) out << (c ? "," : "") << kNames[c];
    out << "\r\n";
    for (long r = 1; r <= Records(); ++r) {
      const Row row = MakeRow(r);
      for (int c = 0; c < 10; ++c) out << (c ? "," : "") << CsvCell(row.cells[c]);
      out << "\r\n";
    }
    // Appending "t" gives table.csvt, the name under which GDAL looks for column types beside
    // table.csv.
    std::ofstream(p + "t", std::ios::binary)
        << "\"Integer\",\"String\",\"String\",\"String\",\"Real(12.3)\",\"Real(12.3)\",\"Real(8.2)\",\"Integer\","
           "\"Integer\",\"Date\"\r\n";
    return p;
  }();
  return path;
}

// The same records as a dBASE III file with a UTF-8 code-page file.
const std::string& DbfPath() {
  static const std::string path = [] {
    const std::string p = BenchFolder() + "/table.dbf";
    struct Field {
      char type;
      uint8_t length, decimals;
    } const fields[10] = {{'N', 9, 0},  {'C', 40, 0}, {'C', 40, 0}, {'C', 40, 0}, {'N', 12, 3},
                          {'N', 12, 3}, {'N', 8, 2},  {'N', 6, 0},  {'N', 9, 0},  {'D', 8, 0}};
    // Starts at 1 for the flag byte in front of the fields; with the widths above, a record takes
    // 185 bytes.
    int recordLength = 1;
    for (const Field& f : fields) recordLength += f.length;
    std::string head(32, '\0');
    head[0] = 3;
    const int32_t count = static_cast<int32_t>(Records());
    // Main header, ten 32-byte descriptors and the closing 0x0D: 353 bytes, the offset of the
    // first record.
    const uint16_t headerLength = 32 + 32 * 10 + 1, length = static_cast<uint16_t>(recordLength);
    // The numbers are copied in the machine's byte order, which is the format's own on a
    // little-endian machine.
    std::memcpy(&head[4], &count, 4);
    std::memcpy(&head[8], &headerLength, 2);
    std::memcpy(&head[10], &length, 2);
    for (int c = 0; c < 10; ++c) {
      std::string fd(32, '\0');
      std::memcpy(&fd[0], kNames[c], std::strlen(kNames[c]));
      fd[11] = fields[c].type;
      fd[16] = static_cast<char>(fields[c].length);
      fd[17] = static_cast<char>(fields[c].decimals);
      head += fd;
    }
    head.push_back(0x0D);
    std::ofstream out(p, std::ios::binary);
    out << head;
    std::string record;
    for (long r = 1; r <= Records(); ++r) {
      const Row row = MakeRow(r);
      // A space marks the record as not deleted.
      record.assign(1, ' ');
      for (int c = 0; c < 10; ++c) {
        std::string v = row.cells[c];
        // DBF dates are eight digits without separators: 2007/08/08 becomes 20070808.
        if (fields[c].type == 'D') v.erase(std::remove(v.begin(), v.end(), '/'), v.end());
        // The cut also protects the next line, where a value longer than its field would make the
        // unsigned subtraction wrap to a huge pad.
        if (v.size() > fields[c].length) v.resize(fields[c].length);
        const std::string pad(fields[c].length - v.size(), ' ');
        // Text is padded on the right; numbers are right-aligned, and dates already fill their
        // field.
        record += fields[c].type == 'C' ? v + pad : pad + v;
      }
      out << record;
    }
    out.put(0x1A);
    std::ofstream(BenchFolder() + "/table.cpg", std::ios::binary) << "UTF-8";
    return p;
  }();
  return path;
}

// The table is built and destroyed inside the timed loop, so its cleanup counts too. A wrong
// record count is reported as a failure even if the import returned success.
void ImportCsv(benchmark::State& state) {
  const std::u16string path = plat::FromUtf8(CsvPath());
  for (auto _ : state) {
    OrvDb table;
    int code = 0;
    if (!table.ImportCsv(path.c_str(), kCsvReadHeader, &code, nullptr) || table.GetCount(0) != Records())
      state.SkipWithError("the import failed");
    benchmark::DoNotOptimize(table.GetCount(0));
  }
  state.counters["records"] = static_cast<double>(Records());
}

void ImportDbf(benchmark::State& state) {
  const std::u16string path = plat::FromUtf8(DbfPath());
  for (auto _ : state) {
    OrvDb table;
    int code = 0;
    if (!table.ImportDbf(path.c_str(), &code) || table.GetCount(0) != Records())
      state.SkipWithError("the import failed");
    benchmark::DoNotOptimize(table.GetCount(0));
  }
  state.counters["records"] = static_cast<double>(Records());
}

// A peer program, timed on the wall clock.
void RunPeer(benchmark::State& state, const std::string& command, const std::string& output) {
  for (auto _ : state) {
    // ogr2ogr does not write over an existing data source by default, so the previous iteration's
    // file has to go first.
    if (!output.empty()) std::filesystem::remove(output);
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
  }
  if (!output.empty()) std::filesystem::remove(output);
  state.counters["records"] = static_cast<double>(Records());
}

// The -cmd option sets CSV mode before .import runs; in the shell's default mode the commas would
// not separate columns. With nothing written to disk, the output name is empty.
void SqliteImportCsv(benchmark::State& state) {
  RunPeer(state, "sqlite3 :memory: -cmd '.mode csv' '.import " + CsvPath() + " t' > /dev/null", "");
}

// The -gt option groups 100,000 features in a transaction, which keeps commits from dominating the
// time.
void GdalCsvToSqlite(benchmark::State& state) {
  const std::string out = BenchFolder() + "/from-csv.sqlite";
  RunPeer(state, "ogr2ogr -f SQLite -gt 100000 '" + out + "' '" + CsvPath() + "' > /dev/null 2>&1", out);
}

void GdalDbfToSqlite(benchmark::State& state) {
  const std::string out = BenchFolder() + "/from-dbf.sqlite";
  RunPeer(state, "ogr2ogr -f SQLite -gt 100000 '" + out + "' '" + DbfPath() + "' > /dev/null 2>&1", out);
}

// Real time is needed for the peers, whose work is done in child processes and does not show in
// this process's CPU time.
BENCHMARK(ImportCsv)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(SqliteImportCsv)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(GdalCsvToSqlite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ImportDbf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(GdalDbfToSqlite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CsvPath();
  DbfPath();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(BenchFolder());
  return 0;
}
