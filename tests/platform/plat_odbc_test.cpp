// The ODBC wrapper against SQLite files written by the sqlite3 program:
// bound values, column descriptions, array fetches, read-only snapshots,
// diagnostics, and the one-statement test of a link's SQL text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plat_machine_info.h"
#include "platform/plat_odbc.h"
#include "../support/one_processor_scope.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace {

bool HaveSqlite() {
  return std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") == 0 &&
         std::system("command -v sqlite3 > /dev/null 2>&1") == 0;
}

// A database file made by sqlite3 from the script.
std::string MakeDatabase(TestScratch& scratch, const std::string& script) {
  const std::string sql = scratch.Write("make.sql", script);
  const std::string db = scratch.Path("data.sqlite");
  EXPECT_EQ(std::system(("sqlite3 '" + db + "' < '" + sql + "'").c_str()), 0);
  return db;
}

// What sqlite3 itself reads.
std::string Sqlite3Csv(const std::string& db, const std::string& sql) {
  return RunCommand("sqlite3 -csv '" + db + "' \"" + sql + "\"");
}

TEST(PlatOdbc, BoundValuesKeepQuotesTabsAndNulls) {
  if (!HaveSqlite()) GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) or sqlite3 is not installed";
  TestScratch scratch;
  const std::string db = MakeDatabase(scratch, "CREATE TABLE t (id INTEGER, name TEXT, x REAL);\n");
  plat::OdbcConnection c;
  plat::OdbcError error;
  ASSERT_TRUE(c.Connect("Driver=SQLite3;Database=" + db + ";", &error)) << error.message;
  EXPECT_NE(c.DbmsName().find("SQLite"), std::string::npos);
  const std::vector<plat::OdbcValues> rows = {
      {"1", "O'Neil", "1.5"}, {"2", std::nullopt, std::nullopt}, {"3", "tab\there\x1b", "-2"}};
  for (const auto& row : rows) ASSERT_TRUE(c.Execute("INSERT INTO t VALUES (?, ?, ?)", row, &error)) << error.message;
  EXPECT_EQ(c.LastRowCount(), 1);
  EXPECT_EQ(Sqlite3Csv(db, "SELECT id, name, x IS NULL FROM t ORDER BY id"),
            "1,\"O'Neil\",0\n2,,1\n3,\"tab\there\x1b\",0\n");
  plat::OdbcRows got;
  ASSERT_TRUE(c.Query("SELECT name FROM t WHERE name = ?", {"O'Neil"}, &got, &error)) << error.message;
  ASSERT_EQ(got.rows.size(), 1u);
  EXPECT_EQ(*got.rows[0][0], "O'Neil");
  // A value that would end a literal built into the text is only a value.
  ASSERT_TRUE(c.Query("SELECT COUNT(*) FROM t WHERE name = ?", {"x' OR '1'='1"}, &got, &error));
  EXPECT_EQ(*got.rows[0][0], "0");
}

TEST(PlatOdbc, ArrayFetchesEqualRowFetchesAndLongColumnsTakeTheRowPath) {
  if (!HaveSqlite()) GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) or sqlite3 is not installed";
  TestScratch scratch;
  std::string script = "CREATE TABLE t (id INTEGER, name VARCHAR(20), x DOUBLE, b BLOB);\nBEGIN;\n";
  for (int i = 1; i <= 250; ++i)
    script += "INSERT INTO t VALUES (" + std::to_string(i) + ", " + (i % 7 == 0 ? "NULL" : "'n" + std::to_string(i) + "\t'") +
              ", " + std::to_string(i) + ".25, x'00ff" + (i % 2 ? "10" : "") + "');\n";
  script += "COMMIT;\n";
  const std::string db = MakeDatabase(scratch, script);
  plat::OdbcConnection c;
  plat::OdbcError error;
  ASSERT_TRUE(c.Connect("Driver=SQLite3;Database=" + db + ";", &error)) << error.message;

  plat::OdbcRows whole;
  ASSERT_TRUE(c.Query("SELECT id, name, x FROM t ORDER BY id", &whole, &error)) << error.message;
  ASSERT_EQ(whole.rows.size(), 250u);
  plat::OdbcCursor cursor;
  ASSERT_TRUE(cursor.Open(c, "SELECT id, name, x FROM t ORDER BY id", {}, &error)) << error.message;
  EXPECT_TRUE(cursor.CanFetchArrays());
  std::vector<plat::OdbcRow> blocks;
  std::vector<long long> sizes;
  for (;;) {
    const long long got = cursor.NextBlock(100, &blocks, &error);
    ASSERT_GE(got, 0) << error.message;
    if (got == 0) break;
    sizes.push_back(got);
  }
  EXPECT_EQ(sizes, (std::vector<long long>{100, 100, 50}));
  EXPECT_EQ(blocks, whole.rows);
  EXPECT_FALSE(blocks[6][1].has_value());
  EXPECT_EQ(*blocks[0][1], "n1\t");

  // A binary column: the row path, the bytes as they are.
  ASSERT_TRUE(cursor.Open(c, "SELECT id, b FROM t ORDER BY id", {}, &error)) << error.message;
  EXPECT_FALSE(cursor.CanFetchArrays());
  EXPECT_EQ(cursor.Columns()[1].type, plat::OdbcColumnClass::kBinary);
  blocks.clear();
  ASSERT_EQ(cursor.NextBlock(100, &blocks, &error), 100);
  EXPECT_EQ(*blocks[0][1], std::string("\x00\xff\x10", 3));
  EXPECT_EQ(*blocks[1][1], std::string("\x00\xff", 2));
}

// The rows of the statement read block by block into bound buffers.
std::vector<plat::OdbcRow> ReadBoundRows(plat::OdbcConnection& c, const std::string& sql, size_t count,
                                         std::vector<long long>* sizes) {
  plat::OdbcCursor cursor;
  plat::OdbcError error;
  std::vector<plat::OdbcRow> rows;
  EXPECT_TRUE(cursor.Open(c, sql, {}, &error)) << error.message;
  EXPECT_TRUE(cursor.CanReadBound());
  for (;;) {
    const long long got = cursor.ReadBound(count, &error);
    EXPECT_GE(got, 0) << error.message;
    if (got <= 0) break;
    sizes->push_back(got);
    for (size_t r = 0; r < static_cast<size_t>(got); ++r) {
      plat::OdbcRow row(cursor.Columns().size());
      std::string_view value;
      for (size_t k = 0; k < row.size(); ++k)
        if (cursor.BoundValue(r, k, &value)) row[k] = std::string(value);
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

// Rows read into bound buffers on one processor (each read where the
// driver put it, the buffers widened after values cut in them) and on
// several (fetched ahead on a worker): both the rows of the plain row
// path, with the short, empty, NULL and long values (longer than any
// buffer, longer as the rows go on) of a column of unbounded texts and of
// one of ten characters, as sqlite3 counts them.
TEST(PlatOdbc, BoundRowsOnOneProcessorEqualTheRowPath) {
  if (!HaveSqlite()) GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) or sqlite3 is not installed";
  TestScratch scratch;
  const std::string db = MakeDatabase(
      scratch,
      "CREATE TABLE t (id INTEGER, body TEXT, short VARCHAR(10), x REAL);\n"
      "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < 6000)\n"
      "INSERT INTO t SELECT g, CASE WHEN g % 997 = 0 THEN replace(hex(zeroblob(20 + g / 2)), '00', '測')"
      " WHEN g % 11 = 0 THEN NULL WHEN g % 13 = 0 THEN '' ELSE 'b' || g || '  ' END,"
      " CASE WHEN g % 7 = 0 THEN printf('%.*c', 40 + g % 30, 'w') ELSE 's' || g END,"
      " g * 0.5 FROM s;\n");
  plat::OdbcConnection c;
  plat::OdbcError error;
  ASSERT_TRUE(c.Connect("Driver=SQLite3;Database=" + db + ";", &error)) << error.message;
  const std::string sql = "SELECT id, body, short, x FROM t ORDER BY id";
  plat::OdbcRows whole;
  ASSERT_TRUE(c.Query(sql, &whole, &error)) << error.message;
  ASSERT_EQ(whole.rows.size(), 6000u);
  // The texts' bytes as sqlite3 counts them.
  size_t bytes = 0;
  for (const plat::OdbcRow& row : whole.rows)
    for (size_t k = 1; k <= 2; ++k)
      if (row[k]) bytes += row[k]->size();
  EXPECT_EQ(Sqlite3Csv(db, "SELECT sum(length(CAST(body AS BLOB))) + sum(length(CAST(short AS BLOB))) FROM t"),
            std::to_string(bytes) + "\n");
  EXPECT_EQ(whole.rows[996][1]->size(), (20u + 997 / 2) * 3);

  std::vector<long long> sizes;
  EXPECT_EQ(ReadBoundRows(c, sql, 1000, &sizes), whole.rows);
  EXPECT_EQ(sizes.front(), 1000);
  std::vector<long long> oneSizes;
  {
    OneProcessorScope one;
    ASSERT_TRUE(one.Pinned());
    ASSERT_EQ(plat::UsableProcessors(), 1u);
    EXPECT_EQ(ReadBoundRows(c, sql, 1000, &oneSizes), whole.rows);
    // Single rows too.
    std::vector<long long> singles;
    EXPECT_EQ(ReadBoundRows(c, "SELECT id, body FROM t WHERE id <= 30 ORDER BY id", 1, &singles).size(), 30u);
    EXPECT_EQ(singles, std::vector<long long>(30, 1));
  }
  long long total = 0;
  for (long long n : oneSizes) {
    EXPECT_LE(n, 1000);
    total += n;
  }
  EXPECT_EQ(total, 6000);
}

TEST(PlatOdbc, ColumnsAreDescribedByTheirSqlTypes) {
  if (!HaveSqlite()) GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) or sqlite3 is not installed";
  TestScratch scratch;
  const std::string db = MakeDatabase(
      scratch, "CREATE TABLE t (i INTEGER NOT NULL, big BIGINT, r REAL, d DOUBLE, day DATE, stamp TIMESTAMP,"
               " v VARCHAR(12), b BLOB);\n");
  plat::OdbcConnection c;
  plat::OdbcError error;
  ASSERT_TRUE(c.Connect("Driver=SQLite3;Database=" + db + ";", &error)) << error.message;
  plat::OdbcRows rows;
  ASSERT_TRUE(c.Query("SELECT * FROM t", &rows, &error)) << error.message;
  ASSERT_EQ(rows.columns.size(), 8u);
  using K = plat::OdbcColumnClass;
  const std::vector<K> classes = {K::kInteger, K::kBigInteger, K::kReal, K::kReal,
                                  K::kDate,    K::kTimestamp,  K::kText, K::kBinary};
  for (size_t i = 0; i < classes.size(); ++i) EXPECT_EQ(rows.columns[i].type, classes[i]) << rows.columns[i].name;
  EXPECT_EQ(rows.columns[6].size, 12u);
  EXPECT_EQ(rows.columns[0].name, "i");
}

TEST(PlatOdbc, AReadOnlySnapshotRefusesWritesAndErrorsCarryTheirRecords) {
  if (!HaveSqlite()) GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) or sqlite3 is not installed";
  TestScratch scratch;
  const std::string db = MakeDatabase(scratch, "CREATE TABLE t (id INTEGER);\nINSERT INTO t VALUES (1);\n");
  plat::OdbcConnection c;
  plat::OdbcError error;
  c.SetLoginTimeout(5);
  c.SetQueryTimeout(5);
  EXPECT_EQ(c.QueryTimeout(), 5);
  ASSERT_TRUE(c.Connect("Driver=SQLite3;Database=" + db + ";", &error)) << error.message;
  ASSERT_TRUE(c.BeginReadOnlySnapshot(&error)) << error.message;
  EXPECT_TRUE(c.InTransaction());
  EXPECT_FALSE(c.Execute("DELETE FROM t", {}, &error));
  EXPECT_FALSE(error.records.empty());
  EXPECT_FALSE(error.message.empty());
  c.Rollback();
  c.Disconnect();
  EXPECT_EQ(Sqlite3Csv(db, "SELECT COUNT(*) FROM t"), "1\n");

  plat::OdbcConnection d;
  ASSERT_TRUE(d.Connect("Driver=SQLite3;Database=" + db + ";", &error));
  plat::OdbcRows rows;
  EXPECT_FALSE(d.Query("SELECT * FROM no_such_table", &rows, &error));
  ASSERT_FALSE(error.records.empty());
  EXPECT_EQ(error.records.front().state, error.state);
  EXPECT_NE(error.message.find("no_such_table"), std::string::npos) << error.message;
  EXPECT_EQ(d.QuoteIdentifier("a\"b"), "\"a\"\"b\"");
}

TEST(PlatOdbc, ALinksSqlTextMustBeOneQuery) {
  struct Case {
    const char* sql;
    bool single;
  };
  const Case cases[] = {
      {"SELECT * FROM t", true},
      {"  select a from t;  ", true},
      {"WITH x AS (SELECT 1) SELECT * FROM x", true},
      {"(SELECT 1) UNION (SELECT 2)", true},
      {"SELECT ';' AS a, \"b;c\" FROM t -- ; DROP TABLE t\n", true},
      // (To SQLite, which has no dollar quoting, these are two statements.)
      {"SELECT $tag$ ; DELETE $tag$", false},
      {"SELECT $tag$ it's $tag$ FROM t", false},
      {"SELECT $tag$ text $tag$ FROM t", true},
      {"SELECT 1; DELETE FROM t", false},
      {"SELECT 1;;", false},
      {"DELETE FROM t", false},
      {"INSERT INTO t SELECT 1", false},
      {"/* SELECT */ UPDATE t SET a = 1", false},
      {"SELECT 'open", false},
      {"SELECT 1 /* ; */; DROP TABLE t", false},
      {"SELECT 'a'';DROP TABLE t;--'", true},
      {"", false},
      // A second statement hidden from one set of quoting rules: SQLite and
      // standard PostgreSQL strings take no backslash escapes, PostgreSQL
      // nests block comments and SQLite does not.
      {"SELECT '\\'; COPY (SELECT 1) TO PROGRAM 'id'; --'", false},
      {"SELECT E'\\''; DELETE FROM t; --'", false},
      {"SELECT 1 /* /* */; DELETE FROM t; /* */", false},
      {"SELECT [a;b] FROM t", false},
      {"SELECT E'a\\nb' FROM t", true},
      // (A quote escaped by a backslash reads otherwise by SQLite's rules.)
      {"SELECT E'it\\'s' FROM t", false},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::IsSingleQueryStatement(c.sql), c.single) << c.sql;
}

TEST(PlatOdbc, ALinksSqlTextCallsOnlyPlainFunctions) {
  struct Case {
    const char* sql;
    const char* call;  // the first call refused, "" for none
  };
  const Case cases[] = {
      {"SELECT * FROM t", ""},
      {"SELECT upper(name), count(*), coalesce(a, b), substr(x, 1, 2) FROM t GROUP BY name", ""},
      {"WITH x(a, b) AS (SELECT 1, 2), y AS NOT MATERIALIZED (SELECT 3) SELECT * FROM x, y", ""},
      {"SELECT CAST(a AS VARCHAR(20)), a::numeric(10, 2), b AS \"label\" FROM t", ""},
      {"SELECT * FROM t WHERE a IN (1, 2) AND EXISTS (SELECT 1) OR b NOT IN (SELECT c FROM u)", ""},
      {"SELECT row_number() OVER (PARTITION BY a ORDER BY b), sum(c) FILTER (WHERE d) FROM t", ""},
      {"SELECT ST_AsText(ST_Transform(geom, 4326)), pg_catalog.lower(n) FROM t", ""},
      {"SELECT 'load_extension(x)', \"a(b\" FROM t -- load_extension('x')", ""},
      {"SELECT load_extension('x.so')", "load_extension"},
      {"SELECT Load_Extension ('x.so')", "Load_Extension"},
      {"select/**/load_extension('x')", "load_extension"},
      {"SELECT \"load_extension\"('x')", "load_extension"},
      {"SELECT [load_extension]('x')", "load_extension"},
      {"SELECT `load_extension`('x')", "load_extension"},
      {"SELECT '\\', load_extension('x'), '\\'", "load_extension"},
      {"SELECT $$ $$, pg_read_file('/etc/passwd')", "pg_read_file"},
      {"SELECT x[pg_read_file('/etc/passwd')] FROM t", "pg_read_file"},
      {"SELECT blob_export(x'41', '/tmp/f')", "blob_export"},
      {"SELECT * FROM t WHERE a = (SELECT lo_import('/etc/passwd'))", "lo_import"},
      {"SELECT public.upper(a) FROM t", "public.upper"},
      {"SELECT query_to_xml('select 1', true, true, '')", "query_to_xml"},
      {"SELECT load_extension('x') AS a", "load_extension"},
      {"SELECT 'open", "?"},
      // A call of an empty name does not hide the calls after it.
      {"SELECT \"\"('x'), load_extension('y')", "\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::FirstUnlistedSqlCall(c.sql), c.call) << c.sql;
}

}  // namespace
