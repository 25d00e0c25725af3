// Tables whose stored link runs a crafted SQL text: over the SQLite driver a
// query that loads a library (load_extension, however it is spelled, quoted
// or hidden) or reaches files (the driver's blob_import and blob_export), over
// PostgreSQL one that reads files, runs programs or runs another statement,
// is refused with the link and the function named before anything connects;
// SQLite in this process loads no library even for a query that is never
// checked. The consent question shows the link's query, and a yes holds for
// that link only: a file saved anew at the same path with another query, or
// another database, asks again. The answers live in a file of the user's alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_link_consent.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_db_odbc_link.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_odbc.h"
#include "platform/plat_utf8.h"
#include "../support/fake_db_link_asker.h"
#include "../support/pg_test_server.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"
#include "sqlite_link_scratch.h"

namespace {

bool SqliteDriverForQueries() { return std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") == 0; }

bool NoticeHas(const std::u16string& text, const std::u16string& part) { return text.find(part) != std::u16string::npos; }

std::string WithMarks(std::string text, const std::string& mark, const std::string& by) {
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
    text.replace(at, mark.size(), by);
  return text;
}

// A table titled 調査点 whose link reads the SQL text, saved as a table
// file of its own at the path (replacing what was there).
void SaveQueryTable(const std::string& path, const std::string& connect, const std::string& sql, int mode = 2) {
  OrvAdoLink link;
  link.Mode = mode;
  link.Connect = plat::FromUtf8(connect);
  if (mode == 2) link.SQL = plat::FromUtf8(sql);
  if (mode == 3) link.ProcName = plat::FromUtf8(sql);
  OrvDb table;
  table.SetTitle(u"調査点");
  table.AddFieldNamed(1, u"id", 0, 16);
  table.SetAdoLink(link, 1, 1);
  std::filesystem::remove(path);
  int code = 0;
  EXPECT_EQ(table.SaveFileSafely(plat::FromUtf8(path), nullptr, 0, &code, nullptr), 1) << code;
}

class OrvDbOdbcHostileQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SqliteDriverForQueries()) GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
    SqliteLinkScratch made;
    ASSERT_TRUE(made.Make(scratch));
    library = made.library;
    marker = made.marker;
    database = made.database;
    connect = "Driver=SQLite3;Database=" + database + ";";
  }

  TestScratch scratch;
  std::string library, marker, database, connect;
};

TEST_F(OrvDbOdbcHostileQuery, ASqliteQueryThatLoadsCodeOrReachesFilesIsRefusedWithTheLinkNamed) {
  const ScopedEnv markerFile("VELUNOR_MARKER_FILE", marker.c_str());
  const std::string written = scratch.Path("exported.bin");
  struct Case {
    const char* sql;  // LIB: the library, OUT: a file to write
    const char16_t* call;
  };
  const Case cases[] = {
      {"SELECT load_extension('LIB')", u"load_extension"},
      {"SELECT load_extension('LIB', 'sqlite3_extension_init')", u"load_extension"},
      {"WITH x AS (SELECT load_extension('LIB') AS v) SELECT * FROM x", u"load_extension"},
      {"SELECT * FROM pts WHERE id IN (SELECT load_extension('LIB'))", u"load_extension"},
      {"select/**/load_extension('LIB')", u"load_extension"},
      {"SELECT LOAD_EXTENSION /* a comment */ ('LIB')", u"LOAD_EXTENSION"},
      {"SELECT load_extension\n\t('LIB')", u"load_extension"},
      {"SELECT \"load_extension\"('LIB')", u"load_extension"},
      {"SELECT [load_extension]('LIB')", u"load_extension"},
      {"SELECT `load_extension`('LIB')", u"load_extension"},
      {"SELECT main.load_extension('LIB')", u"main.load_extension"},
      // Hidden from a reader that takes backslash escapes or nests comments.
      {"SELECT '\\', load_extension('LIB'), '\\'", u"load_extension"},
      // (By PostgreSQL's rules the comment never ends: not one query.)
      {"SELECT 1 /* /* */, load_extension('LIB') /* */", nullptr},
      {"SELECT (SELECT id FROM pts LIMIT 1) AS a, CAST(load_extension('LIB') AS TEXT) AS b", u"load_extension"},
      // The driver's own functions that read and write files.
      {"SELECT blob_import('/etc/hostname')", u"blob_import"},
      {"SELECT blob_export(x'41', 'OUT')", u"blob_export"},
      {"SELECT * FROM pts, pragma_table_info('pts')", u"pragma_table_info"},
  };
  FakeDbLinkAsker asker(true);
  const std::string path = scratch.Path("crafted.ndv");
  for (const Case& c : cases) {
    const std::string sql = WithMarks(WithMarks(c.sql, "LIB", library), "OUT", written);
    asker.notices.clear();
    asker.questions.clear();
    SaveQueryTable(path, connect, sql);
    OrvDb table;
    int code = 0;
    EXPECT_EQ(table.OpenFile(plat::FromUtf8(path), &code, nullptr), 0) << sql;
    EXPECT_EQ(code, 1012) << sql;
    EXPECT_EQ(table.GetCount(0), 0) << sql;
    EXPECT_FALSE(std::filesystem::exists(marker)) << sql << ": the library was loaded";
    EXPECT_FALSE(std::filesystem::exists(written)) << sql << ": a file was written";
    ASSERT_EQ(asker.notices.size(), 1u) << sql;
    EXPECT_TRUE(NoticeHas(asker.notices[0], u"「調査点」のデータベースリンクのSQL")) << plat::ToUtf8(asker.notices[0]);
    const std::u16string why = c.call ? std::u16string(u"(") + c.call + u")" : u"1つのSELECT文ではない";
    EXPECT_TRUE(NoticeHas(asker.notices[0], why)) << plat::ToUtf8(asker.notices[0]);
    EXPECT_TRUE(asker.questions.empty()) << sql << ": asked before refusing";
  }

  // A DAO link's "ODBC;" text with the same query, through its refresh and
  // through the table's load (which would hand a failed link to the import
  // program): refused, and not handed on.
  OrvDaoLink dao;
  dao.Mode = 2;
  dao.Connect = plat::FromUtf8("ODBC;" + connect);
  dao.SQL = plat::FromUtf8("SELECT load_extension('" + library + "')");
  OrvDb daoTable;
  daoTable.SetTitle(u"DAO調査点");
  OrvDbErrorInfo error;
  EXPECT_EQ(OrvDbOdbcRefreshDao(&daoTable, dao, &error), 0);
  EXPECT_TRUE(NoticeHas(error.description, u"(load_extension)")) << plat::ToUtf8(error.description);
  EXPECT_TRUE(error.refused);
  QyWriteProfileString(u"Zadar", u"Path", plat::FromUtf8(VELUNOR_IMPORT_PROGRAM).c_str());
  daoTable.AddFieldNamed(1, u"id", 0, 16);
  daoTable.SetDaoLink(dao, 1, 1);
  const std::string daoPath = scratch.Path("dao.ndv");
  int code = 0;
  ASSERT_EQ(daoTable.SaveFileSafely(plat::FromUtf8(daoPath), nullptr, 0, &code, nullptr), 1) << code;
  OrvDb daoRead;
  EXPECT_EQ(daoRead.OpenFile(plat::FromUtf8(daoPath), &code, nullptr), 0);
  EXPECT_EQ(code, 1012);
  EXPECT_FALSE(std::filesystem::exists(marker));
  QyWriteProfileString(u"Zadar", u"Path", u"");

  // The same table with a plain query loads.
  SaveQueryTable(path, connect,
                 "WITH t(n, label) AS (SELECT id, name FROM pts) SELECT n, upper(label) AS u, "
                 "CAST(n AS VARCHAR(10)) AS s, count(*) OVER (PARTITION BY n) AS c, coalesce(label, '') "
                 "FROM t WHERE n IN (1, 2) ORDER BY n");
  OrvDb plain;
  ASSERT_EQ(plain.OpenFile(plat::FromUtf8(path), &code, nullptr), 1) << code;
  EXPECT_EQ(plain.GetCount(0), 2);
}

// SQLite in this process loads no library, even for a query no check saw:
// every database the driver opens has extension loading off.
TEST_F(OrvDbOdbcHostileQuery, TheSqliteDriverLoadsNoLibraryEvenForAnUncheckedQuery) {
  const ScopedEnv markerFile("VELUNOR_MARKER_FILE", marker.c_str());
  plat::OdbcConnection db;
  plat::OdbcError error;
  ASSERT_TRUE(db.Connect(connect, &error)) << error.message;
  plat::OdbcRows rows;
  EXPECT_FALSE(db.Query("SELECT load_extension('" + library + "')", &rows, &error));
  EXPECT_NE(error.message.find("not authorized"), std::string::npos) << error.message;
  EXPECT_FALSE(db.Query("SELECT load_extension('" + library + "', 'sqlite3_extension_init')", &rows, &error));
  EXPECT_FALSE(std::filesystem::exists(marker));
  // The driver's file functions neither.
  const std::string written = scratch.Path("exported.bin");
  EXPECT_FALSE(db.Query("SELECT blob_export(x'41', '" + written + "')", &rows, &error));
  EXPECT_FALSE(db.Query("SELECT blob_import('/etc/hostname')", &rows, &error));
  EXPECT_FALSE(std::filesystem::exists(written));
  // The connection is otherwise whole.
  ASSERT_TRUE(db.Query("SELECT count(*) FROM pts", &rows, &error)) << error.message;
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(*rows.rows[0][0], "2");
}

// A crafted database file whose views call those functions: a link that
// reads the view as a table (its text shows nothing of it) loads no library
// and writes no file, through the running program's load of the table file.
TEST_F(OrvDbOdbcHostileQuery, AViewOfACraftedDatabaseLoadsNoLibraryAndWritesNoFile) {
  const ScopedEnv markerFile("VELUNOR_MARKER_FILE", marker.c_str());
  const std::string written = scratch.Path("exported.bin");
  ASSERT_EQ(std::system(("sqlite3 '" + database + "' \"CREATE VIEW loads AS SELECT load_extension('" + library +
                         "') AS id; CREATE VIEW writes AS SELECT blob_export(x'41', '" + written + "') AS id;\"")
                            .c_str()),
            0);
  FakeDbLinkAsker asker(true);
  for (const char16_t* view : {u"loads", u"writes"}) {
    OrvAdoLink link;
    link.Mode = 1;
    link.Connect = plat::FromUtf8(connect);
    link.TableName = view;
    OrvDb table;
    table.SetTitle(u"調査点");
    table.AddFieldNamed(1, u"id", 0, 16);
    table.SetAdoLink(link, 1, 1);
    const std::string path = scratch.Path("view.ndv");
    std::filesystem::remove(path);
    int code = 0;
    ASSERT_EQ(table.SaveFileSafely(plat::FromUtf8(path), nullptr, 0, &code, nullptr), 1) << code;
    OrvDb read;
    EXPECT_EQ(read.OpenFile(plat::FromUtf8(path), &code, nullptr), 0) << plat::ToUtf8(view);
    EXPECT_EQ(read.GetCount(0), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(marker)) << "the view loaded the library";
  EXPECT_FALSE(std::filesystem::exists(written)) << "the view wrote a file";
}

TEST_F(OrvDbOdbcHostileQuery, TheQuestionShowsTheQueryAndAYesHoldsForThatLinkOnly) {
  const std::string path = scratch.Path("job.ndv");
  const std::string first = "SELECT id, name FROM pts WHERE id = 1";
  SaveQueryTable(path, connect, first);
  FakeDbLinkAsker asker(true);
  int code = 0;
  for (int round = 0; round < 2; ++round) {
    OrvDb table;
    ASSERT_EQ(table.OpenFile(plat::FromUtf8(path), &code, nullptr), 1) << code;
    EXPECT_EQ(table.GetCount(0), 1);
  }
  ASSERT_EQ(asker.questions.size(), 1u);
  EXPECT_TRUE(NoticeHas(asker.questions[0], u"SQL: " + plat::FromUtf8(first))) << plat::ToUtf8(asker.questions[0]);
  EXPECT_TRUE(NoticeHas(asker.questions[0], plat::FromUtf8(database)));
  EXPECT_TRUE(NoticeHas(asker.questions[0], u"接続しますか？"));

  // Another file saved at the same path: another query, then another
  // database, each asks again; the first file's link is still known.
  const std::string other = scratch.Path("other.db");
  std::filesystem::copy_file(database, other);
  struct Replacement {
    std::string connect, sql;
  };
  const Replacement replacements[] = {
      {connect, "SELECT id, name FROM pts"},
      {"Driver=SQLite3;Database=" + other + ";", first},
      {connect, first},
  };
  const size_t asked[] = {2, 3, 3};
  for (size_t i = 0; i < 3; ++i) {
    SaveQueryTable(path, replacements[i].connect, replacements[i].sql);
    OrvDb table;
    ASSERT_EQ(table.OpenFile(plat::FromUtf8(path), &code, nullptr), 1) << code;
    EXPECT_EQ(asker.questions.size(), asked[i]) << i;
  }
  EXPECT_TRUE(NoticeHas(asker.questions[1], u"SQL: SELECT id, name FROM pts")) << plat::ToUtf8(asker.questions[1]);

  // The answers are in a file of the user's alone.
  const std::string answers = plat::ToUtf8(OrvConsentFileName());
  struct stat status {};
  ASSERT_EQ(::stat(answers.c_str(), &status), 0) << answers;
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // One that others may write is not believed (and is narrowed when the
  // next answer is kept).
  ASSERT_EQ(::chmod(answers.c_str(), 0666), 0);
  {
    OrvDb table;
    ASSERT_EQ(table.OpenFile(plat::FromUtf8(path), &code, nullptr), 1) << code;
    EXPECT_EQ(asker.questions.size(), 4u);
  }
  ASSERT_EQ(::stat(answers.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  OrvDb again;
  ASSERT_EQ(again.OpenFile(plat::FromUtf8(path), &code, nullptr), 1) << code;
  EXPECT_EQ(asker.questions.size(), 4u);
}

// Over PostgreSQL: functions that read the server's files, import them as
// large objects, run another statement or change the transaction, and a
// second statement hidden behind a backslash, never reach the server.
TEST(OrvDbOdbcHostilePostgresQuery, AQueryThatReadsFilesOrRunsProgramsNeverReachesTheServer) {
  PgTestServer server;
  if (!server.Up()) GTEST_SKIP() << server.Why();
  ASSERT_TRUE(server.Sql("CREATE TABLE pts (id integer, name text);\nINSERT INTO pts VALUES (1, 'a'), (2, 'b');\n"));
  const std::string ran = server.Scratch().Path("program.marker");
  struct Case {
    const char* sql;  // RAN: a file a program would make
    int mode;
    const char16_t* shown;  // a part of the notice
  };
  const Case cases[] = {
      {"SELECT pg_read_file('/etc/hostname')", 2, u"(pg_read_file)"},
      {"SELECT pg_catalog.pg_read_binary_file('/etc/hostname')", 2, u"(pg_catalog.pg_read_binary_file)"},
      {"SELECT lo_import('/etc/hostname')", 2, u"(lo_import)"},
      {"SELECT * FROM pg_ls_dir('.')", 2, u"(pg_ls_dir)"},
      {"SELECT query_to_xml('COPY (SELECT 1) TO PROGRAM ''touch RAN''', true, true, '')", 2, u"(query_to_xml)"},
      {"SELECT set_config('transaction_read_only', 'off', true)", 2, u"(set_config)"},
      {"SELECT * FROM dblink('dbname=postgres', 'SELECT 1') AS t(a int)", 2, u"(dblink)"},
      {"SELECT $$x$$, \"pg_read_file\"('/etc/hostname')", 2, u"(pg_read_file)"},
      {"SELECT E'\\'', pg_read_file('/etc/hostname'), E'\\''", 2, u"(pg_read_file)"},
      {"SELECT '\\'; COPY (SELECT 1) TO PROGRAM 'touch RAN'; --'", 2, u"1つのSELECT文ではない"},
      {"COPY (SELECT 1) TO PROGRAM 'touch RAN'", 2, u"1つのSELECT文ではない"},
      {"pg_read_file", 3, u"(pg_read_file)"},
      {"pg_catalog.lo_import", 3, u"(pg_catalog.lo_import)"},
  };
  FakeDbLinkAsker asker(true);
  TestScratch scratch;
  const std::string path = scratch.Path("crafted.ndv");
  const std::string connect = server.Connect() + "UID=postgres;";
  for (const Case& c : cases) {
    const std::string sql = WithMarks(c.sql, "RAN", ran);
    asker.notices.clear();
    asker.questions.clear();
    SaveQueryTable(path, connect, sql, c.mode);
    OrvDb table;
    int code = 0;
    EXPECT_EQ(table.OpenFile(plat::FromUtf8(path), &code, nullptr), 0) << sql;
    EXPECT_EQ(code, 1012) << sql;
    EXPECT_FALSE(std::filesystem::exists(ran)) << sql << ": a program ran";
    ASSERT_EQ(asker.notices.size(), 1u) << sql;
    EXPECT_TRUE(NoticeHas(asker.notices[0], u"「調査点」のデータベースリンクの")) << plat::ToUtf8(asker.notices[0]);
    EXPECT_TRUE(NoticeHas(asker.notices[0], c.shown)) << plat::ToUtf8(asker.notices[0]);
    EXPECT_TRUE(asker.questions.empty()) << sql;
  }
  const std::string log = server.Log();
  for (const char* word : {"pg_read_file", "lo_import", "PROGRAM", "query_to_xml", "set_config", "pg_ls_dir"})
    EXPECT_EQ(log.find(word), std::string::npos) << word << " reached the server";

  // A query of plain functions and casts loads, over a role that is no
  // superuser (a superuser's is refused).
  ASSERT_TRUE(server.Sql("CREATE ROLE surveyor LOGIN PASSWORD 'pw';\nGRANT SELECT ON pts TO surveyor;\n"));
  SaveQueryTable(path, server.Connect() + "UID=surveyor;PWD=pw;",
                 "SELECT id, upper(name) AS u, to_char(id, 'FM00') AS t, id::varchar(10) AS s, "
                 "CAST(id AS double precision) AS d FROM pts ORDER BY id");
  OrvDb plain;
  int code = 0;
  ASSERT_EQ(plain.OpenFile(plat::FromUtf8(path), &code, nullptr), 1)
      << code << (asker.notices.empty() ? std::string() : plat::ToUtf8(asker.notices.back()));
  EXPECT_EQ(plain.GetCount(0), 2);
}

}  // namespace
