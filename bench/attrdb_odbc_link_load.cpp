// Loading a linked table of 1,000,000 rows and 10 columns (an integer key,
// three texts with Japanese, three doubles, two integers and a date) over
// ODBC: from PostgreSQL (a server of the run's own, on a private socket)
// unpaged and in pages of 100,000, and from SQLite, beside psql's \copy of
// the same rows to /dev/null as CSV and sqlite3 -csv of them, in one run.
// VELUNOR_BENCH_LINK_ROWS sets the row count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

void PostgresqlUnpaged(benchmark::State& state) { LoadLink(state, PgLink(), 0); }
void PostgresqlPaged(benchmark::State& state) { LoadLink(state, PgLink(), 100000); }
void PsqlCopy(benchmark::State& state) {
  RunPeer(state, "psql -X -q -h '" + g_server->Socket() +
                     "' -U postgres -d postgres -c \"\\copy (SELECT * FROM t) TO '/dev/null' CSV\"");
}
void Sqlite(benchmark::State& state) {
  OrvAdoLink link;
  link.Mode = 1;
  link.Connect = plat::FromUtf8("Driver={SQLite3};Database=" + g_sqlite + ";");
  link.TableName = u"t";
  LoadLink(state, link, 0);
}
void Sqlite3Csv(benchmark::State& state) {
  RunPeer(state, "sqlite3 -csv '" + g_sqlite + "' 'SELECT * FROM t' > /dev/null");
}

BENCHMARK(PostgresqlUnpaged)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PostgresqlPaged)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PsqlCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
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
