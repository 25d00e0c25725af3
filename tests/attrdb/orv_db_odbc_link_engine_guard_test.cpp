// A linked table's SQL text held by the engines themselves, through the
// running program's load of a table file: over PostgreSQL (a server of the
// test's own, with dblink installed and a marker function that leaves a
// mark in the server's log when it runs) texts that reach a function off the
// list past the first lexical check are refused by the server's own reading
// of them, and a superuser role never runs one; over SQLite, variables that
// hide text from that check meet the reader's authorizer, which allows only
// the listed functions and no write or ATTACH. Loads stop at their caps with
// a message naming the link and the cap, within bounded memory.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_link_consent.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_db_odbc_link.h"
#include "attrdb/orv_db_odbc_link_guard.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "../support/fake_db_link_asker.h"
#include "../support/peak_memory.h"
#include "../support/pg_test_server.h"
#include "../support/test_scratch.h"
#include "sqlite_link_scratch.h"
#include "sqlite_marker_function.h"

namespace {

bool Has(const std::u16string& text, const std::u16string& part) { return text.find(part) != std::u16string::npos; }

std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
    text.replace(at, mark.size(), by);
  return text;
}

// A cap set for the test's lifetime ("SystemEnvMgr").
class CapSetting {
 public:
  CapSetting(const char16_t* key, int value) : key_(key) { QyWriteProfileInt(u"SystemEnvMgr", key, value); }
  ~CapSetting() { QyWriteProfileString(u"SystemEnvMgr", key_, nullptr); }
  CapSetting(const CapSetting&) = delete;
  CapSetting& operator=(const CapSetting&) = delete;

 private:
  const char16_t* key_;
};

// A table titled 調査点 whose link runs the SQL text, saved as a table file
// at the path, and opened from there: the result of the open.
int OpenQueryTable(const std::string& path, const std::string& connect, const std::string& sql, OrvDb* read,
                   int* code) {
  OrvAdoLink link;
  link.Mode = 2;
  link.Connect = plat::FromUtf8(connect);
  link.SQL = plat::FromUtf8(sql);
  OrvDb table;
  table.SetTitle(u"調査点");
  table.AddFieldNamed(1, u"id", 0, 16);
  table.SetAdoLink(link, 1, 1);
  std::filesystem::remove(path);
  EXPECT_EQ(table.SaveFileSafely(plat::FromUtf8(path), nullptr, 0, code, nullptr), 1) << *code;
  return read->OpenFile(plat::FromUtf8(path), code, nullptr);
}

// ---- PostgreSQL

// The server of a test: a table, dblink, a marker function owned by the
// superuser that leaves VELUNOR-MARK-REACHED in the log when it runs, and a plain
// role that may read files, run programs, list folders and delete rows on
// the server,
// so that only the program's guard stands between a text and them.
struct PgLinkServer {
  PgTestServer server;
  std::string ran;  // a file a program run on the server would make

  bool Make() {
    if (!server.Up()) return false;
    ran = server.Scratch().Path("program.marker");
    return server.Sql(
        "CREATE EXTENSION dblink;\n"
        "CREATE TABLE pts (id integer, name text);\n"
        "INSERT INTO pts VALUES (1, 'a'), (2, 'b');\n"
        "CREATE FUNCTION velunor_mark() RETURNS integer LANGUAGE plpgsql VOLATILE AS\n"
        "$$ BEGIN RAISE LOG 'VELUNOR-%', 'MARK-REACHED'; RETURN 1; END $$;\n"
        "CREATE ROLE surveyor LOGIN PASSWORD 'pw';\n"
        "GRANT SELECT, DELETE ON pts TO surveyor;\n"
        "GRANT EXECUTE ON FUNCTION pg_read_file(text), pg_read_file(text, bigint, bigint) TO surveyor;\n"
        "GRANT pg_read_server_files, pg_execute_server_program TO surveyor;\n"
        "GRANT EXECUTE ON FUNCTION pg_ls_dir(text) TO surveyor;\n");
  }
  std::string Plain() const { return server.Connect() + "UID=surveyor;PWD=pw;"; }
  std::string Super() const { return server.Connect() + "UID=postgres;"; }
  bool Marked() const { return server.Log().find("VELUNOR-MARK-REACHED") != std::string::npos; }
};

TEST(OrvDbOdbcLinkEngineGuard, PostgreSqlTextsPastTheLexicalCheckAreRefusedByTheServersReadingOfThem) {
  PgLinkServer pg;
  if (!pg.server.Up()) GTEST_SKIP() << pg.server.Why();
  ASSERT_TRUE(pg.Make());
  struct Case {
    const char* sql;   // RAN: the file a program would make
    const char* call;  // the function the refusal names over the plain role
  };
  const Case cases[] = {
      {"SELECT U&\"dblink_exec\" UESCAPE '!'('dbname=postgres user=postgres', 'SELECT velunor_mark()')", "dblink_exec"},
      {"SELECT * FROM dblink('dbname=postgres user=postgres', 'SELECT velunor_mark()::text') AS (u text)", "dblink"},
      {"SELECT U&\"pg_read_file\" UESCAPE '!'('/etc/hostname')", "pg_read_file"},
      {"SELECT U&\"pg_ls_dir\" UESCAPE '!'('.')", "pg_ls_dir"},
      {"SELECT U&\"velunor_mark\" UESCAPE '!'()", "velunor_mark"},
      {"SELECT n FROM (SELECT 1 AS n) AS t WHERE U&\"velunor_mark\" UESCAPE '!'() > 0", "velunor_mark"},
  };
  FakeDbLinkAsker asker(true);
  TestScratch scratch;
  const std::string path = scratch.Path("crafted.ndv");
  for (const Case& c : cases) {
    for (bool super : {true, false}) {
      const std::string sql = Replaced(c.sql, "RAN", pg.ran);
      asker.notices.clear();
      OrvDb table;
      int code = 0;
      EXPECT_EQ(OpenQueryTable(path, super ? pg.Super() : pg.Plain(), sql, &table, &code), 0) << sql;
      EXPECT_EQ(code, 1012) << sql;
      EXPECT_EQ(table.GetCount(0), 0) << sql;
      ASSERT_EQ(asker.notices.size(), 1u) << sql;
      const std::u16string& notice = asker.notices[0];
      EXPECT_TRUE(Has(notice, u"「調査点」のデータベースリンク")) << plat::ToUtf8(notice);
      const std::u16string why = super ? std::u16string(u"スーパーユーザーのロール(postgres)")
                                       : u"使用できない関数(" + plat::FromUtf8(c.call) + u")";
      EXPECT_TRUE(Has(notice, why)) << plat::ToUtf8(notice);
    }
  }
  // COPY to a program, and a second statement behind a first, are not one
  // query for the server: refused before any of it ran (the lexical check
  // refuses them first; the server's reading alone, below, too).
  for (const char* sql : {"COPY (SELECT 1) TO PROGRAM 'touch RAN'", "SELECT 1; COPY (SELECT 1) TO PROGRAM 'touch RAN'"})
    for (const std::string& role : {pg.Super(), pg.Plain()}) {
      OrvDb table;
      int code = 0;
      EXPECT_EQ(OpenQueryTable(path, role, Replaced(sql, "RAN", pg.ran), &table, &code), 0) << sql;
    }
  EXPECT_FALSE(std::filesystem::exists(pg.ran)) << "a program ran on the server";
  EXPECT_FALSE(pg.Marked()) << "the marker function ran";

  // A role that may become a superuser is refused as one.
  ASSERT_TRUE(pg.server.Sql("CREATE ROLE deputy LOGIN PASSWORD 'pw';\nGRANT postgres TO deputy;\n"));
  {
    asker.notices.clear();
    OrvDb table;
    int code = 0;
    EXPECT_EQ(OpenQueryTable(path, pg.server.Connect() + "UID=deputy;PWD=pw;", "SELECT 1 AS n", &table, &code), 0);
    ASSERT_EQ(asker.notices.size(), 1u);
    EXPECT_TRUE(Has(asker.notices[0], u"スーパーユーザーのロール(deputy)")) << plat::ToUtf8(asker.notices[0]);
  }

  // A text of plain functions loads over the plain role.
  OrvDb plain;
  int code = 0;
  ASSERT_EQ(OpenQueryTable(path, pg.Plain(),
                           "SELECT id, upper(name) AS u, to_char(id, 'FM00') AS t, id::varchar(10) AS s, "
                           "CAST(id AS double precision) AS d, count(*) OVER () AS c FROM pts ORDER BY id",
                           &plain, &code),
            1)
      << code << (asker.notices.empty() ? std::string() : plat::ToUtf8(asker.notices.back()));
  EXPECT_EQ(plain.GetCount(0), 2);
  EXPECT_EQ(plain.GetFieldCount(), 6);
}

// The server's reading alone, without the lexical check before it: the
// program's guard of the connection as the load uses it.
TEST(OrvDbOdbcLinkEngineGuard, ThePostgreSqlServerReadsTheTextAsOneQueryAndItsPlanNamesTheCalls) {
  PgLinkServer pg;
  if (!pg.server.Up()) GTEST_SKIP() << pg.server.Why();
  ASSERT_TRUE(pg.Make());
  struct Case {
    const char* sql;
    int opened;            // 1 opened, 0 refused
    const char16_t* why;   // a part of the refusal
  };
  const Case cases[] = {
      {"SELECT 1; COPY (SELECT 1) TO PROGRAM 'touch RAN'", 0, u"1つの問い合わせとして解釈できない"},
      {"SELECT 1 /* /* */ ; COPY (SELECT 1) TO PROGRAM 'touch RAN'; /* */", 0, u"1つの問い合わせとして解釈できない"},
      {"COPY (SELECT 1) TO PROGRAM 'touch RAN'", 0, u"1つの問い合わせとして解釈できない"},
      {"SELECT 1) AS q; COPY (SELECT 1) TO PROGRAM 'touch RAN'; SELECT * FROM (SELECT 1", 0,
       u"1つの問い合わせとして解釈できない"},
      {"WITH d AS (DELETE FROM pts RETURNING id) SELECT * FROM d", 0, u"1つのSELECT文ではない"},
      {"SELECT $x$ a $x$, pg_catalog.pg_read_file('/etc/hostname')", 0, u"(pg_read_file)"},
      {"SELECT id FROM pts WHERE id IN (SELECT velunor_mark())", 0, u"(velunor_mark)"},
      {"SELECT (SELECT max(length(x)) FROM pg_ls_dir('.') AS x)", 0, u"(pg_ls_dir)"},
      // Expressions the plan does not show: the server's parse written out.
      {"VALUES (CASE WHEN 1 = 1 THEN velunor_mark()::text END)", 0, u"(velunor_mark)"},
      {"SELECT * FROM (VALUES (1), (velunor_mark())) AS v(x)", 0, u"(velunor_mark)"},
      {"SELECT id FROM pts LIMIT velunor_mark()", 0, u"(velunor_mark)"},
      {"SELECT id FROM pts OFFSET abs(velunor_mark())", 0, u"(velunor_mark)"},
      {"SELECT count(*) OVER (ORDER BY id ROWS BETWEEN velunor_mark() PRECEDING AND CURRENT ROW) FROM pts", 0,
       u"(velunor_mark)"},
      {"SELECT id FROM pts WHERE id = 1;", 1, nullptr},
      // Columns of one name, and aliases with their column names.
      {"SELECT 1, 1, 2 AS x, 3 AS x", 1, nullptr},
      {"WITH q(n) AS (SELECT 1) SELECT q.n FROM q, pts AS p(a, b) WHERE p.a = q.n", 1, nullptr},
  };
  FakeDbLinkAsker asker(true);
  for (const Case& c : cases) {
    OrvAdoConnection connection;
    connection.db.SetReadOnly(true, nullptr);
    plat::OdbcError failure;
    ASSERT_TRUE(connection.db.Connect(pg.Plain(), &failure)) << failure.message;
    ASSERT_TRUE(connection.db.BeginReadOnlySnapshot(&failure)) << failure.message;
    OrvDbErrorInfo error;
    const std::string sql = Replaced(c.sql, "RAN", pg.ran);
    EXPECT_EQ(OrvDbOpenCheckedPgQuery(connection, pg.Plain(), sql, 1 << 20, 1 << 24, u"調査点", &error), c.opened)
        << sql << ": " << plat::ToUtf8(error.description);
    if (c.why) {
      EXPECT_TRUE(Has(error.description, c.why)) << sql << ": " << plat::ToUtf8(error.description);
    }
    if (c.opened) {
      auto rows = OrvDbFetchPgQueryRows(connection, 10, &error);
      ASSERT_NE(rows, nullptr) << plat::ToUtf8(error.description);
      plat::OdbcRow row;
      ASSERT_EQ(rows->cursor.Next(&row, &failure), 1);
      EXPECT_EQ(*row[0], "1");
    }
    connection.db.Rollback();
  }
  EXPECT_FALSE(std::filesystem::exists(pg.ran)) << "a program ran on the server";
  EXPECT_FALSE(pg.Marked()) << "the marker function ran";
  EXPECT_EQ(pg.server.Psql("SELECT count(*) FROM pts"), "2\n");
}

TEST(OrvDbOdbcLinkEngineGuard, ThePlanOfTheServerIsReadForEveryCall) {
  struct Case {
    const char* plan;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {R"js([{"Plan": {"Node Type": "Result", "Output": ["upper('a'::text)", "(x.n)::character varying(10)"]}}])js",
       {"upper"}},
      {R"js([{"Plan": {"Node Type": "Function Scan", "Function Name": "dblink", "Schema": "public",
          "Function Call": "public.dblink('a'::text, 'b'::text)", "Output": ["u"]}}])js",
       {"dblink", "public.dblink"}},
      {R"js([{"Plan": {"Output": ["\"Mixed\"('it''s'::text)", "CASE WHEN (a > 1) THEN COALESCE(b, 0) END",
          "(a OPERATOR(public.===) b)", "EXTRACT(year FROM d)", "'x('::text", "count(*) OVER (?)"]}}])js",
       {"Mixed", "OPERATOR(public.===)", "count"}},
      {R"js([{"Plan": {"Node Type": "ModifyTable", "Plans": [{"Output": ["lower(\"名前\")"]}]}}])js",
       {"ModifyTable", "lower"}},
      {R"js([{"Plan": {"Output": ["E'\\'' , pg_read_file('x')"]}}])js", {"pg_read_file"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> calls;
    ASSERT_TRUE(OrvPgPlanCalls(c.plan, &calls)) << c.plan;
    EXPECT_EQ(calls, c.calls) << c.plan;
  }
  std::vector<std::string> calls;
  EXPECT_FALSE(OrvPgPlanCalls(R"js([{"Plan": {"Output": ["'open"]}}])js", &calls));
  EXPECT_FALSE(OrvPgPlanCalls(R"js([{"Plan": )js", &calls));
  // A query as the server writes it out: aliases with column names are no
  // calls.
  calls.clear();
  ASSERT_TRUE(OrvPgQueryCalls(
      " WITH q(n) AS (\n SELECT 1 AS \"?column?\"\n ), r(m) AS MATERIALIZED (SELECT 2)\n SELECT g.n, velunor_mark() AS m,\n"
      " count(*) OVER (ORDER BY g.n ROWS BETWEEN lower('x') PRECEDING AND CURRENT ROW) AS count\n"
      " FROM generate_series(1, 3) g(n),\n ( VALUES (upper('a')), (2)) v(x),\n q,\n pts p(a, b)\n"
      " WHERE (g.n = v.x)\n OFFSET abs(1)\n LIMIT length('a');",
      &calls));
  EXPECT_EQ(calls, (std::vector<std::string>{"velunor_mark", "count", "lower", "generate_series", "upper", "abs",
                                             "length"}));
  EXPECT_EQ(OrvPgFirstUnlistedCall({"upper", "pg_catalog.lower", "count"}), "");
  EXPECT_EQ(OrvPgFirstUnlistedCall({"upper", "public.lower"}), "public.lower");
  EXPECT_EQ(OrvPgFirstUnlistedCall({"Upper"}), "Upper");
  EXPECT_EQ(OrvPgFirstUnlistedCall({"dblink"}), "dblink");
}

TEST(OrvDbOdbcLinkEngineGuard, APostgreSqlLoadStopsAtItsCapsNamingTheLinkAndTheCap) {
  PgLinkServer pg;
  if (!pg.server.Up()) GTEST_SKIP() << pg.server.Why();
  ASSERT_TRUE(pg.Make());
  FakeDbLinkAsker asker(true);
  TestScratch scratch;
  const std::string path = scratch.Path("endless.ndv");
  struct Case {
    const char* sql;
    const char16_t* cap;
  };
  const Case cases[] = {
      {"WITH RECURSIVE t(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM t) SELECT n FROM t", u"行数の上限(200000行)"},
      {"WITH RECURSIVE t(n, s) AS (SELECT 1, lpad('', 1000, 'x') UNION ALL SELECT n + 1, s FROM t) SELECT n, s FROM t",
       u"データ量の上限(64MB)"},
      {"WITH RECURSIVE t(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM t) SELECT count(*) FROM t", u"実行時間の上限(1秒)"},
      // (A row over a sixteenth of the byte cap stops on the server.)
      {"SELECT id, lpad('x', 250000000 + id, 'x') AS v FROM pts", u"データ量の上限(64MB)"},
  };
  const CapSetting rows(u"LinkMaxRows", 200000);
  const CapSetting bytes(u"LinkMaxMegabytes", 64);
  const CapSetting seconds(u"LinkTimeLimit", 1);
  for (const Case& c : cases) {
    asker.notices.clear();
    const PeakMemory peak;
    OrvDb table;
    int code = 0;
    EXPECT_EQ(OpenQueryTable(path, pg.Plain(), c.sql, &table, &code), 0) << c.sql;
    EXPECT_EQ(table.GetCount(0), 0);
    ASSERT_EQ(asker.notices.size(), 1u) << c.sql;
    EXPECT_TRUE(Has(asker.notices[0], u"「調査点」のデータベースリンクの読み込みは")) << plat::ToUtf8(asker.notices[0]);
    EXPECT_TRUE(Has(asker.notices[0], c.cap)) << plat::ToUtf8(asker.notices[0]);
    if (peak.Valid()) {
      std::printf("[ peak ] %s: %lld MB above the start\n", c.sql, static_cast<long long>(peak.Above() >> 20));
      EXPECT_LT(peak.Above(), 1024LL << 20) << c.sql;
    }
  }
}

// The yes of a link is kept for its password too (under a digest: the
// password is never written), so that a file whose link changed only its
// password asks again; a text longer than the question shows is refused.
TEST(OrvDbOdbcLinkEngineGuard, AYesHoldsForThePasswordItWasGivenWithAndAQueryLongerThanTheQuestionIsRefused) {
  PgLinkServer pg;
  if (!pg.server.Up()) GTEST_SKIP() << pg.server.Why();
  ASSERT_TRUE(pg.Make());
  ASSERT_TRUE(pg.server.Sql("ALTER ROLE surveyor PASSWORD 'secret-one';\n"));
  FakeDbLinkAsker asker(true);
  TestScratch scratch;
  const std::string path = scratch.Path("job.ndv");
  const std::string sql = "SELECT id FROM pts ORDER BY id";
  const std::string first = pg.server.Connect() + "UID=surveyor;PWD=secret-one;";
  const std::string second = pg.server.Connect() + "UID=surveyor;PWD=secret-two;";
  struct Step {
    const std::string* connect;
    const char* serverPassword;  // set before the step, or null
    size_t asked;                // questions so far
  };
  const Step steps[] = {{&first, nullptr, 1}, {&first, nullptr, 1}, {&second, "secret-two", 2}, {&second, nullptr, 2}};
  for (const Step& step : steps) {
    if (step.serverPassword) {
      ASSERT_TRUE(pg.server.Sql(std::string("ALTER ROLE surveyor PASSWORD '") + step.serverPassword + "';\n"));
    }
    OrvDb table;
    int code = 0;
    ASSERT_EQ(OpenQueryTable(path, *step.connect, sql, &table, &code), 1) << code;
    EXPECT_EQ(table.GetCount(0), 2);
    EXPECT_EQ(asker.questions.size(), step.asked);
  }
  const std::string answers = plat::ToUtf8(OrvConsentFileName());
  std::ifstream in(answers, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(kept.empty());
  EXPECT_EQ(kept.find("secret"), std::string::npos) << kept;

  // 2,000 characters are shown whole; one more is refused unasked.
  for (size_t length : {2000u, 2001u}) {
    std::string longer = "SELECT id FROM pts WHERE id IN (1";
    while (longer.size() < length - 1) longer += ",1";
    longer.resize(length - 1, ' ');
    longer += ")";
    ASSERT_EQ(longer.size(), length);
    asker.questions.clear();
    asker.notices.clear();
    OrvDb table;
    int code = 0;
    const int opened = OpenQueryTable(path, second, longer, &table, &code);
    if (length == 2000) {
      EXPECT_EQ(opened, 1) << code;
      ASSERT_EQ(asker.questions.size(), 1u);
      EXPECT_TRUE(Has(asker.questions[0], u"SQL: " + plat::FromUtf8(longer) + u"\r\n"));
    } else {
      EXPECT_EQ(opened, 0);
      EXPECT_TRUE(asker.questions.empty());
      ASSERT_EQ(asker.notices.size(), 1u);
      EXPECT_TRUE(Has(asker.notices[0], u"「調査点」のデータベースリンクのSQLは長すぎるため(2001文字。確認できるのは2000文字まで)"))
          << plat::ToUtf8(asker.notices[0]);
    }
  }
}

// ---- SQLite

class OrvDbOdbcLinkSqliteGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0)
      GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
    SqliteLinkScratch made;
    ASSERT_TRUE(made.Make(scratch));
    database = made.database;
    connect = "Driver=SQLite3;Database=" + database + ";";
    mark = scratch.Path("function.mark");
    marker = std::make_unique<SqliteMarkerFunction>(mark);
  }

  TestScratch scratch;
  std::string database, connect, mark;
  std::unique_ptr<SqliteMarkerFunction> marker;
};

TEST_F(OrvDbOdbcLinkSqliteGuard, VariablesThatHideTextMeetTheAuthorizersList) {
  const std::string made = scratch.Path("made.db");
  const char* cases[] = {
      "SELECT $abs('x), velunor_mark() AS m --')",
      "SELECT :abs('x), velunor_mark() AS m --')",
      "SELECT @abs('x), velunor_mark() AS m --')",
      "SELECT id FROM pts WHERE $a('x) IS NULL AND velunor_mark() --')",
      "SELECT $abs('x), load_extension('/nowhere/lib.so') --')",
      "SELECT $abs('x), randomblob(16), zeroblob(16) --')",
      "SELECT $abs('x); ATTACH DATABASE 'MADE' AS other; --')",
      "SELECT $abs('x); VACUUM INTO 'MADE'; --')",
      "SELECT $abs('x); DELETE FROM pts; --')",
      "SELECT $abs('x); PRAGMA journal_mode = DELETE; --')",
  };
  FakeDbLinkAsker asker(true);
  const std::string path = scratch.Path("crafted.ndv");
  for (const char* text : cases) {
    const std::string sql = Replaced(text, "MADE", made);
    asker.notices.clear();
    OrvDb table;
    int code = 0;
    const int opened = OpenQueryTable(path, connect, sql, &table, &code);
    // A call the reader's guard refused is named (a text that calls a
    // function off the list by the lexical check, $a(...), is refused
    // there first).
    if (sql.find("abs('x), velunor_mark") != std::string::npos) {
      ASSERT_EQ(asker.notices.size(), 1u) << sql;
      EXPECT_TRUE(Has(asker.notices[0], u"「調査点」のデータベースリンクのSQLは使用できない関数または操作(velunor_mark)"))
          << plat::ToUtf8(asker.notices[0]);
    }
    // (The driver runs the first statement alone; a second one is refused.)
    if (opened) {
      EXPECT_EQ(sql.find("velunor_mark"), std::string::npos) << sql;
    }
    EXPECT_FALSE(std::filesystem::exists(mark)) << sql << ": the marker function ran";
    EXPECT_FALSE(std::filesystem::exists(made)) << sql << ": a database file was made";
  }
  // Over the same connection as a load, without the lexical check: the
  // reader's guard alone.
  plat::OdbcConnection db;
  plat::OdbcError error;
  ASSERT_TRUE(db.Connect(connect, &error)) << error.message;
  ASSERT_TRUE(db.BeginReadOnlySnapshot(&error)) << error.message;
  ASSERT_TRUE(db.GuardAsLinkReader(1 << 20, 60));
  plat::OdbcRows rows;
  for (const std::string& sql : {std::string("SELECT velunor_mark()"), "ATTACH DATABASE '" + made + "' AS other",
                                "VACUUM INTO '" + made + "'", std::string("DELETE FROM pts"),
                                std::string("PRAGMA journal_mode = DELETE"), std::string("SELECT randomblob(4)"),
                                std::string("SELECT load_extension('/nowhere/lib.so')")})
    EXPECT_FALSE(db.Query(sql, &rows, &error)) << sql;
  EXPECT_FALSE(std::filesystem::exists(mark));
  EXPECT_FALSE(std::filesystem::exists(made));
  ASSERT_TRUE(db.Query("SELECT count(*), upper(min(name)), printf('%03d', max(id)) FROM pts", &rows, &error))
      << error.message;
  EXPECT_EQ(*rows.rows[0][0], "2");
  EXPECT_EQ(*rows.rows[0][2], "002");
}

TEST_F(OrvDbOdbcLinkSqliteGuard, ASqliteLoadStopsAtItsCapsNamingTheLinkAndTheCap) {
  FakeDbLinkAsker asker(true);
  const std::string path = scratch.Path("endless.ndv");
  struct Case {
    const char* sql;
    const char16_t* cap;
    long long peakMegabytes;  // the most the load may take above its start
  };
  // (A value may take a sixteenth of the byte cap: 4 MB here.)
  const Case cases[] = {
      {"WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT n FROM c", u"行数の上限(200000行)", 1024},
      {"WITH RECURSIVE c(n, s) AS (SELECT 1, printf('%.*c', 1000, 'x') UNION ALL SELECT n + 1, s FROM c) "
       "SELECT n, s FROM c",
       u"データ量の上限(64MB)", 1024},
      // Values just under what one value may take, row after row: the
      // driver steps through them, and the table, the cursor and the
      // engine hold a few times the cap at most.
      {"WITH RECURSIVE c(n, s) AS (SELECT 1, printf('%.*c', 4000000, 'x') UNION ALL SELECT n + 1, s FROM c) "
       "SELECT n, s FROM c",
       u"データ量の上限(64MB)", 256},
      // Past SQLite's own length limit printf gives NULL, silently; the
      // reader's printf tells it.
      {"SELECT printf('%.*c', 900000000, 'x') AS v", u"データ量の上限(64MB)", 256},
      {"SELECT format('%s%.*c', 'a', 5000000, 'x') AS v", u"データ量の上限(64MB)", 256},
      {"SELECT replace(printf('%.*c', 3000000, 'x'), 'x', 'xy') AS v", u"データ量の上限(64MB)", 1024},
      {"WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT count(*) FROM c", u"実行時間の上限(1秒)",
       1024},
  };
  const CapSetting rows(u"LinkMaxRows", 200000);
  const CapSetting bytes(u"LinkMaxMegabytes", 64);
  for (const Case& c : cases) {
    // The time limit only where it is the cap looked for: on a loaded
    // machine a second can pass before the rows or bytes run out.
    const CapSetting seconds(u"LinkTimeLimit", Has(c.cap, u"実行時間") ? 1 : 120);
    asker.notices.clear();
    const PeakMemory peak;
    OrvDb table;
    int code = 0;
    EXPECT_EQ(OpenQueryTable(path, connect, c.sql, &table, &code), 0) << c.sql;
    EXPECT_EQ(table.GetCount(0), 0);
    ASSERT_EQ(asker.notices.size(), 1u) << c.sql;
    EXPECT_TRUE(Has(asker.notices[0], u"「調査点」のデータベースリンクの読み込みは")) << plat::ToUtf8(asker.notices[0]);
    EXPECT_TRUE(Has(asker.notices[0], c.cap)) << plat::ToUtf8(asker.notices[0]);
    if (peak.Valid()) {
      std::printf("[ peak ] %s: %lld MB above the start\n", c.sql, static_cast<long long>(peak.Above() >> 20));
      EXPECT_LT(peak.Above(), c.peakMegabytes << 20) << c.sql;
    }
  }
  // Within the limit printf and format write what SQLite's own do, and a
  // format that writes nothing still gives NULL.
  asker.notices.clear();
  OrvDb table;
  int code = 0;
  ASSERT_EQ(OpenQueryTable(path, connect,
                           "SELECT printf('') IS NULL AS a, printf('%!') IS NULL AS b, "
                           "length(printf('%.*c', 4000000, 'x')) AS c, format('%s-%03d-%s', 'a', 7, NULL) AS d, "
                           "printf(NULL) IS NULL AS e, printf('%5.2f|%-4s|%q', 3.14159, 'ab', 'it''s') AS f",
                           &table, &code),
            1)
      << code;
  EXPECT_TRUE(asker.notices.empty());
  ASSERT_EQ(table.GetCount(0), 1);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT printf('') IS NULL, printf('%!') IS NULL, length(printf('%.*c', 4000000, 'x')), "
                               "format('%s-%03d-%s', 'a', 7, NULL), printf(NULL) IS NULL, "
                               "printf('%5.2f|%-4s|%q', 3.14159, 'ab', 'it''s')",
                               -1, &statement, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  for (int column = 0; column < 6; ++column) {
    char16_t value[64] = {};
    table.GetCellText(table.FindField(std::u16string(1, static_cast<char16_t>(u'a' + column)).c_str()), 1, value, 64,
                      0);
    EXPECT_EQ(plat::ToUtf8(value), reinterpret_cast<const char*>(sqlite3_column_text(statement, column)))
        << "column " << column;
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

}  // namespace
