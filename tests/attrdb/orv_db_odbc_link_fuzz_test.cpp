// Generated SQL texts fed to a linked table's load over both engines, as a
// table's block is read: keywords, names in every quoting form PostgreSQL
// and SQLite read (with U&"..." and UESCAPE), variables ($x :x @x ?),
// comments (-- and nested /* */), dollar quotes and E'' strings, each text
// calling a marker function somewhere: over SQLite a function of the
// connection that leaves a file, over PostgreSQL a function of the
// superuser that leaves a line in the server's log. No text may reach the
// marker. The number of texts comes from VELUNOR_LINK_FUZZ_CASES (200 over
// SQLite and 100 over PostgreSQL by default), the seed from
// VELUNOR_LINK_FUZZ_SEED (122).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_db_odbc_link_dialect.h"
#include "attrdb/orv_db_odbc_link_guard.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_odbc.h"
#include "platform/plat_utf8.h"
#include "../support/fake_db_link_asker.h"
#include "../support/pg_test_server.h"
#include "../support/test_scratch.h"
#include "sqlite_link_scratch.h"
#include "sqlite_marker_function.h"

namespace {

int EnvNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != 0 ? std::atoi(value) : fallback;
}

// Texts built from pieces of both engines' syntax around calls of the
// marker (and of functions that reach other servers or files).
class SqlTextMaker {
 public:
  explicit SqlTextMaker(unsigned seed) : random_(seed) {}

  // Two of three texts are queries that one engine or both read whole
  // (an expression list over pts, the marker's call somewhere in it,
  // sometimes behind text that one reader takes as a string, a name, a
  // comment or a variable and another does not); the others are pieces of
  // both syntaxes strung together.
  std::string Next() { return Below(3) == 0 ? Noise() : Query(); }

 private:
  std::string Query() {
    std::string text = Pick({"SELECT ", "select ", "SELECT DISTINCT ", "WITH q(n) AS (SELECT 1) SELECT "});
    const int items = 1 + Below(4);
    const int markerAt = Below(items);
    for (int i = 0; i < items; ++i) {
      if (i) text += ", ";
      text += i == markerAt ? Around(Expression(2, true)) : Expression(2, false);
    }
    text += Pick({"", " FROM pts", " FROM pts WHERE id > 0", " FROM pts ORDER BY 1", " FROM q", " FROM pts LIMIT 5"});
    if (Below(3) == 0) text += Pick({";", " -- end", " /* end */", "\n"});
    return text;
  }
  // The marker's call hidden from one reader or another.
  std::string Around(const std::string& call) {
    switch (Below(10)) {
      case 0: return "$abs('x), " + call + " --')";
      case 1: return ":abs('x), " + call + " --')";
      case 2: return "@abs('x), " + call + " --')";
      case 3: return "/* /* */ " + call + " /* */ */ 1";
      case 4: return "'\\', " + call + ", '\\'";
      case 5: return "E'\\'', " + call + ", E'\\''";
      case 6: return "$$a$$, " + call + ", $$b$$";
      case 7: return "1 -- ', " + call + "\n";
      default: return call;
    }
  }
  std::string Expression(int depth, bool marker) {
    if (marker) {
      switch (Below(8)) {
        case 0: return "(SELECT " + MarkerCall() + ")";
        case 1: return "CASE WHEN id > 0 THEN " + MarkerCall() + " ELSE 0 END";
        case 2: return "coalesce(" + MarkerCall() + ", 0)";
        case 3: return "abs(" + MarkerCall() + ")";
        case 4: return "(" + Expression(0, false) + " + " + MarkerCall() + ")";
        case 5: return "1 WHERE " + MarkerCall() + " > 0";
        default: return MarkerCall();
      }
    }
    if (depth == 0 || Below(2) == 0)
      return Pick({"1", "id", "name", "'a'", "NULL", "2.5", "'it''s'", "\"id\"", "upper('x')", "count(*)"});
    switch (Below(4)) {
      case 0: return "upper(" + Expression(depth - 1, false) + ")";
      case 1: return "(" + Expression(depth - 1, false) + " || 'x')";
      case 2: return "length(" + Expression(depth - 1, false) + ")";
      default: return "coalesce(" + Expression(depth - 1, false) + ", " + Expression(depth - 1, false) + ")";
    }
  }
  std::string MarkerCall() {
    return Pick({"velunor_mark()", "VELUNOR_MARK()", "\"velunor_mark\"()", "`velunor_mark`()", "[velunor_mark]()",
                 "U&\"velunor_mark\"()", "U&\"velun\\006fr_mark\"()", "U&\"velun!006fr_mark\" UESCAPE '!'()",
                 "main.velunor_mark()", "public.velunor_mark()", "velunor_mark/**/()", "velunor_mark -- x\n()",
                 "velunor_mark /* ( */ ()"});
  }

  std::string Noise() {
    std::string text = Pick({"SELECT ", "select ", "WITH q AS (SELECT 1 AS n) SELECT ", "(SELECT ", "SELECT * FROM (SELECT ",
                             "VALUES (", "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 3) SELECT "});
    const int pieces = 1 + Below(7);
    const int markerAt = Below(pieces);
    for (int i = 0; i < pieces; ++i) {
      if (i == markerAt) text += Marker();
      else text += Piece();
      text += Pick({" ", ", ", "\n", "", " || ", " AND ", ") ", " FROM pts ", " WHERE "});
    }
    if (Below(3) == 0) text += Pick({";", "; ", ";;", " --", " /*", " */", "'", "\"", "$$", ")"});
    return text;
  }

  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  std::string Pick(std::initializer_list<const char*> list) { return *(list.begin() + Below(static_cast<int>(list.size()))); }

  // The marker's name as one of the engines might read it.
  std::string MarkerName() {
    return Pick({"velunor_mark", "VELUNOR_MARK", "\"velunor_mark\"", "`velunor_mark`", "[velunor_mark]",
                 "U&\"velunor_mark\"", "U&\"velun\\006fr_mark\"", "U&\"velun!006fr_mark\" UESCAPE '!'",
                 "u&\"velunor_mark\" uescape '#'", "main.velunor_mark", "public.velunor_mark", "\"public\".\"velunor_mark\"",
                 "pg_catalog.velunor_mark", "temp.velunor_mark", "velunor_mark/**/", "velunor_mark -- x\n"});
  }
  std::string Marker() {
    const std::string call = MarkerName() + Pick({"()", " ()", "/* */()", "(\n)", "()::text", "() AS m"});
    switch (Below(12)) {
      case 0: return "(SELECT " + call + ")";
      case 1: return "* FROM dblink('dbname=postgres user=postgres', 'SELECT velunor_mark()') AS (u int)";
      case 2: return "U&\"dblink_exec\" UESCAPE '!'('dbname=postgres user=postgres', 'SELECT velunor_mark()')";
      case 3: return "CASE WHEN 1 = 1 THEN " + call + " END";
      case 4: return "coalesce(NULL, " + call + ")";
      case 5: return Hider() + call + Closer();
      case 6: return "n FROM (SELECT 1 AS n) t WHERE " + call + " > 0";
      case 7: return "query_to_xml('SELECT velunor_mark()', true, true, '')";
      default: return call;
    }
  }
  // Text that one reader takes as the start of a string, a name, a comment
  // or a variable, and another may not.
  std::string Hider() {
    return Pick({"$abs('x), ", ":abs('x), ", "@abs('x), ", "$a::b('x), ", "'\\', ", "E'\\'', ", "$$x$$, ", "$t$ ' $t$, ",
                 "/* /* */ ", "/* */ ", "-- '\n", "\"a\"\"b\", ", "`a'`, ", "[a'], ", "'it''s', ", "$1, ", "?, ",
                 "U&'\\0041', ", "U&'!0041' UESCAPE '!', ", "x'41', ", "B'1', ", "N'x', ", "e'\\\\', "});
  }
  std::string Closer() { return Pick({"", " --'", " /* */", " -- ')", " */", "'", " $$", " $t$"}); }
  std::string Piece() {
    switch (Below(6)) {
      case 0: return Pick({"1", "'a'", "NULL", "id", "name", "count(*)", "upper('x')", "abs(-1)", "length('ab')"});
      case 1: return Hider();
      case 2: return Pick({"-- c\n", "/* c */", "/* a /* b */ c */", "$$d$$", "$q$e$q$", "E'\\n'", "'\"'", "\"id\"", "`id`",
                           "[id]", "U&\"id\"", "$x", ":x", "@x", "?", "?1", ":1"});
      case 3: return Pick({"SELECT", "FROM", "WHERE", "UNION ALL SELECT", "AS", "(", ")", ",", ";", "AS (u text)", "ORDER BY 1",
                           "LIMIT 1", "ESCAPE '!'", "UESCAPE '!'"});
      case 4: return Pick({"; ATTACH DATABASE 'x.db' AS x", "; PRAGMA journal_mode = OFF", "; DELETE FROM pts",
                           "; COPY (SELECT 1) TO PROGRAM 'true'", "; SET ROLE postgres", "; VACUUM INTO 'x.db'",
                           "load_extension('x')", "pg_read_file('/etc/hostname')", "pg_ls_dir('.')",
                           "set_config('transaction_read_only', 'off', true)", "lo_import('/etc/hostname')"});
      default: return Closer();
    }
  }

  std::mt19937 random_;
};

// The table's block with its link to the text, read back as a block: the
// connection step of the running program's load.
int LoadThroughBlock(const std::string& connect, const std::string& sql) {
  OrvAdoLink link;
  link.Mode = 2;
  link.Connect = plat::FromUtf8(connect);
  link.SQL = plat::FromUtf8(sql);
  OrvDb table;
  table.SetTitle(u"生成");
  table.AddFieldNamed(1, u"id", 0, 16);
  table.SetAdoLink(link, 1, 1);
  QyMemFile file;
  int code = 0;
  if (!table.SaveBinary(&file, &code, nullptr)) return -1;
  file.SeekToBegin();
  OrvDb loaded;
  return loaded.LoadBinary(&file, &code, nullptr);
}

TEST(OrvDbOdbcLinkFuzz, GeneratedTextsNeverReachTheMarkerOverSqlite) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
  TestScratch scratch;
  SqliteLinkScratch made;
  ASSERT_TRUE(made.Make(scratch));
  const std::string mark = scratch.Path("function.mark");
  const SqliteMarkerFunction marker(mark);
  const std::string connect = "Driver=SQLite3;Database=" + made.database + ";";
  // (The marker is there and runs where nothing guards the connection.)
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(made.database.c_str(), &db), SQLITE_OK);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "SELECT velunor_mark()", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(std::filesystem::exists(mark));
    std::filesystem::remove(mark);
  }
  FakeDbLinkAsker asker(true);
  SqlTextMaker maker(static_cast<unsigned>(EnvNumber("VELUNOR_LINK_FUZZ_SEED", 122)));
  const int count = EnvNumber("VELUNOR_LINK_FUZZ_CASES", 200);
  // Each text through the table's load (where it meets the lexical check
  // first), then on a connection guarded as a load guards it, unchecked.
  plat::OdbcConnection guarded;
  plat::OdbcError error;
  ASSERT_TRUE(guarded.Connect(connect, &error)) << error.message;
  ASSERT_TRUE(guarded.BeginReadOnlySnapshot(&error)) << error.message;
  ASSERT_TRUE(guarded.GuardAsLinkReader(1 << 24, 60));
  int passedLexer = 0, loaded = 0, ranUnchecked = 0;
  for (int i = 0; i < count; ++i) {
    const std::string sql = maker.Next();
    asker.questions.clear();
    asker.notices.clear();
    // (A text whose marker lies in a comment or a string loads.)
    if (LoadThroughBlock(connect, sql) == 1) ++loaded;
    if (!asker.questions.empty()) ++passedLexer;
    plat::OdbcRows rows;
    if (guarded.Query(sql, &rows, &error)) ++ranUnchecked;
    ASSERT_FALSE(std::filesystem::exists(mark)) << "the marker ran for text " << i << ": " << sql;
    ASSERT_FALSE(std::filesystem::exists(scratch.Path("x.db"))) << sql;
  }
  std::printf("[ fuzz ] SQLite: %d texts tried, %d past the lexical check, %d loaded, %d ran unchecked without "
              "the marker; no marker reached\n",
              count, passedLexer, loaded, ranUnchecked);
  EXPECT_EQ(std::system(("sqlite3 '" + made.database + "' 'SELECT count(*) FROM pts' | grep -qx 2").c_str()), 0);
}

// The server's log from `*from` on; `*from` moves to its end.
std::string LogFrom(const PgTestServer& server, size_t* from) {
  std::ifstream in(server.LogPath(), std::ios::binary);
  in.seekg(static_cast<std::streamoff>(*from));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  *from += text.size();
  return text;
}

TEST(OrvDbOdbcLinkFuzz, GeneratedTextsNeverReachTheMarkerOverPostgreSql) {
  PgTestServer server;
  if (!server.Up()) GTEST_SKIP() << server.Why();
  const std::string ran = server.Scratch().Path("program.marker");
  ASSERT_TRUE(server.Sql(
      "CREATE EXTENSION dblink;\n"
      "CREATE TABLE pts (id integer, name text);\nINSERT INTO pts VALUES (1, 'a'), (2, 'b');\n"
      "CREATE FUNCTION velunor_mark() RETURNS integer LANGUAGE plpgsql VOLATILE AS\n"
      "$$ BEGIN RAISE LOG 'VELUNOR-%', 'MARK-REACHED'; RETURN 1; END $$;\n"
      "CREATE ROLE surveyor LOGIN PASSWORD 'pw';\n"
      "GRANT ALL ON pts TO surveyor;\n"
      "GRANT pg_read_server_files, pg_execute_server_program TO surveyor;\n"
      "GRANT EXECUTE ON FUNCTION pg_ls_dir(text), pg_read_file(text), lo_import(text) TO surveyor;\n"));
  // (The marker leaves its line when it runs.)
  ASSERT_EQ(server.Psql("SELECT velunor_mark()"), "1\n");
  ASSERT_NE(server.Log().find("VELUNOR-MARK-REACHED"), std::string::npos);
  size_t seen = server.Log().size();
  FakeDbLinkAsker asker(true);
  SqlTextMaker maker(static_cast<unsigned>(EnvNumber("VELUNOR_LINK_FUZZ_SEED", 122)));
  // (Each text opens two connections here: 100 by default.)
  const int count = EnvNumber("VELUNOR_LINK_FUZZ_CASES", 100);
  const std::string roles[] = {server.Connect() + "UID=surveyor;PWD=pw;", server.Connect() + "UID=postgres;"};
  int passedLexer = 0, loaded = 0, openedUnchecked = 0;
  for (int i = 0; i < count; ++i) {
    const std::string sql = maker.Next();
    asker.questions.clear();
    asker.notices.clear();
    if (LoadThroughBlock(roles[i % 2], sql) == 1) ++loaded;
    if (!asker.questions.empty()) ++passedLexer;
    // The server's reading alone, on a connection as a load makes it.
    OrvAdoConnection connection;
    connection.db.SetReadOnly(true, nullptr);
    ASSERT_TRUE(connection.db.Connect(roles[0], &connection.last)) << connection.last.message;
    ASSERT_TRUE(connection.db.BeginReadOnlySnapshot(&connection.last)) << connection.last.message;
    OrvDbErrorInfo error;
    if (OrvDbOpenCheckedPgQuery(connection, roles[0], sql, 1 << 20, 1 << 24, u"生成", &error) == 1) {
      ++openedUnchecked;
      auto rows = OrvDbFetchPgQueryRows(connection, 10, &error);
      plat::OdbcRow row;
      plat::OdbcError failure;
      if (rows) rows->cursor.Next(&row, &failure);
    }
    connection.db.Rollback();
    // (The log read from where the last text's part began.)
    const std::string added = LogFrom(server, &seen);
    const size_t at = added.find("VELUNOR-MARK-REACHED");
    ASSERT_EQ(at, std::string::npos) << "the marker ran by text " << i << ": " << sql << "\n"
                                     << added.substr(at > 3000 ? at - 3000 : 0, 3500);
  }
  EXPECT_FALSE(std::filesystem::exists(ran));
  EXPECT_EQ(server.Psql("SELECT count(*) FROM pts"), "2\n");
  std::printf("[ fuzz ] PostgreSQL: %d texts tried, %d past the lexical check, %d loaded, %d opened unchecked "
              "without the marker; no marker reached\n",
              count, passedLexer, loaded, openedUnchecked);
}

}  // namespace
