// Loading a linked table of 1,000,000 rows and 10 columns (an integer key,
// three texts with Japanese, three doubles, two integers and a date) over
// ODBC: from PostgreSQL (a server of the run's own, on a private socket)
// unpaged and in pages of 100,000, and from SQLite, beside psql's \copy of
// the same rows to /dev/null as CSV and sqlite3 -csv of them, in one run.
// Beside them, each driver alone: the same rows fetched in blocks into bound
// buffers and dropped, which is as fast as a load through that driver can be. VELUNOR_BENCH_LINK_ROWS sets the row count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_link_consent.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_db_odbc_link.h"
#include "bench_scratch.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "../tests/support/pg_test_server.h"

namespace {

long Rows() { return BenchSize("VELUNOR_BENCH_LINK_ROWS", 1000000); }

// The rows as SQL over a series: the same values in both engines.
std::string RowSelect(const std::string& n) {
  return "SELECT " + n + " AS id, '地点' || (" + n + " % 5000) AS name, 'note ' || (" + n +
         " % 977) AS note, '測量班' || (" + n + " % 13) AS team, 30000.0 + (" + n + " % 100000) * 0.125 AS x, " +
         "-12000.0 + (" + n + " % 70000) * 0.25 AS y, (" + n + " % 9000) * 0.01 AS h, " + n + " % 1000 AS cls, (" +
         n + " % 100000) * 7919 % 100000 AS code";
}

class YesAsker : public OrvDbLinkAsker {
 public:
  bool AskYesNo(const std::u16string&) override { return true; }
  void Tell(const std::u16string&) override {}
};

PgTestServer* g_server = nullptr;
std::string g_sqlite;

OrvAdoLink PgLink() {
  OrvAdoLink link;
  link.Mode = 1;
  link.Connect = plat::FromUtf8(g_server->Connect());
  link.User = u"postgres";
  link.TableName = u"t";
  return link;
}

void LoadLink(benchmark::State& state, const OrvAdoLink& link, int pageStep) {
  QyWriteProfileInt(u"SystemEnvMgr", u"ADOBigData", pageStep > 0 ? 1 : 0);
  QyWriteProfileInt(u"SystemEnvMgr", u"ADOBigDataStep", pageStep > 0 ? pageStep : 1000000);
  for (auto _ : state) {
    OrvDb table;
    OrvDbErrorInfo error;
    if (!OrvDbOdbcRefreshAdo(&table, link, &error) || table.GetCount(0) != Rows()) {
      state.SkipWithError(("the load failed: " + plat::ToUtf8(error.description)).c_str());
      return;
    }
    benchmark::DoNotOptimize(table.GetCount(0));
  }
  state.counters["rows"] = static_cast<double>(Rows());
}

void RunPeer(benchmark::State& state, const std::string& command) {
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
  state.counters["rows"] = static_cast<double>(Rows());
}

// The rows of the table through the driver alone, as lean as a reader of
// it can be: one statement, every column bound as text in arrays of 1,024
// rows, each block fetched and dropped (only the value lengths summed). No
// load through the driver can be faster than this.
void DriverOnly(benchmark::State& state, const std::string& connect) {
  constexpr SQLULEN kRows = 1024;
  constexpr SQLLEN kWidth = 1024;
  for (auto _ : state) {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string text = connect;
    long long rows = 0;
    size_t bytes = 0;
    bool ok = SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                             static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr,
                                             SQL_DRIVER_NOPROMPT));
    ok = ok && SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement));
    SQLULEN fetched = 0;
    SQLSMALLINT columns = 0;
    std::vector<char> values;
    std::vector<SQLLEN> lengths;
    if (ok) {
      SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
      SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRows), 0);
      SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
      ok = SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT * FROM t")),
                                       SQL_NTS)) &&
           SQL_SUCCEEDED(SQLNumResultCols(statement, &columns));
    }
    if (ok) {
      values.resize(static_cast<size_t>(columns) * kRows * kWidth);
      lengths.resize(static_cast<size_t>(columns) * kRows);
      for (SQLSMALLINT c = 0; c < columns; ++c)
        SQLBindCol(statement, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, &values[static_cast<size_t>(c) * kRows * kWidth],
                   kWidth, &lengths[static_cast<size_t>(c) * kRows]);
      SQLRETURN r = SQL_SUCCESS;
      while (SQL_SUCCEEDED(r = SQLFetch(statement))) {
        for (size_t k = 0; k < static_cast<size_t>(columns) * kRows; ++k)
          if (k % kRows < fetched && lengths[k] > 0) bytes += static_cast<size_t>(lengths[k]);
        rows += static_cast<long long>(fetched);
      }
      ok = r == SQL_NO_DATA;
    }
    if (statement != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, statement);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (!ok || rows != Rows()) {
      state.SkipWithError("the driver's fetch failed");
      return;
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["rows"] = static_cast<double>(Rows());
}

void PostgresqlUnpaged(benchmark::State& state) { LoadLink(state, PgLink(), 0); }
void PostgresqlPaged(benchmark::State& state) { LoadLink(state, PgLink(), 100000); }
void PsqlCopy(benchmark::State& state) {
  RunPeer(state, "psql -X -q -h '" + g_server->Socket() +
                     "' -U postgres -d postgres -c \"\\copy (SELECT * FROM t) TO '/dev/null' CSV\"");
}
void PsqlodbcAlone(benchmark::State& state) { DriverOnly(state, g_server->Connect() + "UID=postgres;"); }
void Sqlite(benchmark::State& state) {
  OrvAdoLink link;
  link.Mode = 1;
  link.Connect = plat::FromUtf8("Driver={SQLite3};Database=" + g_sqlite + ";");
  link.TableName = u"t";
  LoadLink(state, link, 0);
}
void SqliteOdbcAlone(benchmark::State& state) { DriverOnly(state, "Driver={SQLite3};Database=" + g_sqlite + ";"); }
void Sqlite3Csv(benchmark::State& state) {
  RunPeer(state, "sqlite3 -csv '" + g_sqlite + "' 'SELECT * FROM t' > /dev/null");
}

BENCHMARK(PostgresqlUnpaged)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PostgresqlPaged)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PsqlCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PsqlodbcAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(SqliteOdbcAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Sqlite3Csv)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The run's own settings, never the user's.
  const std::string config = BenchFolder() + "/config";
  std::filesystem::create_directories(config);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  YesAsker asker;
  OrvDbLinkAskerScope scope(&asker);
  PgTestServer server;
  if (!server.Up()) {
    std::fprintf(stderr, "%s\n", server.Why().c_str());
    return 1;
  }
  g_server = &server;
  const std::string n = std::to_string(Rows());
  if (!server.Sql("CREATE TABLE t AS " + RowSelect("g") + ", DATE '2000-01-01' + (g % 9000) AS day" +
                  " FROM generate_series(1, " + n + ") AS g;\n")) {
    std::fprintf(stderr, "the PostgreSQL table could not be made\n");
    return 1;
  }
  g_sqlite = BenchFolder() + "/t.sqlite";
  const std::string sqliteMake = "sqlite3 '" + g_sqlite + "' \"CREATE TABLE t AS WITH RECURSIVE s(g) AS (SELECT 1"
                                 " UNION ALL SELECT g + 1 FROM s WHERE g < " + n + ") " + RowSelect("g") +
                                 ", date('2000-01-01', '+' || (g % 9000) || ' days') AS day FROM s;\"";
  if (std::system(sqliteMake.c_str()) != 0) {
    std::fprintf(stderr, "the SQLite table could not be made\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_server = nullptr;
  std::filesystem::remove_all(BenchFolder());
  return 0;
}
