// Tables linked to PostgreSQL (a server of the test's own on a private
// socket) and to SQLite files: the column types, the ways of reading rows,
// paging in one snapshot, SQL texts and procedures, refused passwords, and
// the texts and names that never reach the database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "attrdb/odbc_access.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_db_odbc_link.h"
#include "attrdb/orv_db_odbc_link_dialect.h"
#include "attrdb/orv_db_odbc_link_import.h"
#include "attrdb/orv_db_store_team.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "platform/plat_utf8.h"
#include "../support/fake_db_link_asker.h"
#include "../support/pg_test_server.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace {

// One server for the whole suite: starting one takes seconds.
PgTestServer* server = nullptr;

// Settings of "SystemEnvMgr" for one test, removed again after it.
class Settings {
 public:
  ~Settings() {
    for (const std::u16string& key : keys_) QyWriteProfileString(u"SystemEnvMgr", key.c_str(), nullptr);
  }
  void Set(const std::u16string& key, int value) {
    keys_.push_back(key);
    QyWriteProfileInt(u"SystemEnvMgr", key.c_str(), value);
  }
  void Set(const std::u16string& key, const std::u16string& value) {
    keys_.push_back(key);
    QyWriteProfileString(u"SystemEnvMgr", key.c_str(), value.c_str());
  }

 private:
  std::vector<std::u16string> keys_;
};

// A progress object that calls back at each page report and answers cancel
// when told to.
class PageWatch : public QyProgress {
 public:
  std::function<int(int64_t done)> onPage;
  int cancelAfterCalls = -1;  // CheckCancel answers 1 from this call on
  int SetProgress(int64_t done, int64_t total) override {
    pages.push_back(done);
    (void)total;
    return onPage ? onPage(done) : 0;
  }
  int CheckCancel() override { return cancelAfterCalls >= 0 && ++calls > cancelAfterCalls ? 1 : 0; }
  void SetConfirmCancel(int confirm) override { confirmCancel = confirm; }
  std::vector<int64_t> pages;
  int confirmCancel = 0;
  int calls = 0;
};

std::u16string LoadedCell(OrvDb& table, int field, int record) {
  char16_t buffer[512];
  table.GetCellText(field, record, buffer, 512, 0);
  return buffer;
}

// Lines of a text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

OrvAdoLink PgLink(const std::u16string& table) {
  OrvAdoLink link;
  link.Mode = 1;
  link.Connect = plat::FromUtf8(server->Connect());
  // (A role that is no superuser, with every right on the tables: a text
  // from a link never runs as a superuser, and what holds it from writing
  // is the read-only transaction, not the role.)
  link.User = u"fieldwork";
  link.Password = u"field-word";
  link.TableName = table;
  return link;
}

class OrvDbOdbcLinkLoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new PgTestServer;
    if (server->Up())
      server->Sql(
          "CREATE TABLE kinds (b boolean, s smallint, i integer, g bigint, r real, d double precision,"
          " n numeric(10,2), day date, tm time, ts timestamp, bin bytea, t text, v varchar(20));\n"
          "INSERT INTO kinds VALUES (true, -3, 70000, 9000000000, 1.5, -2.25, 12.34, '2026-12-17', '10:20:30',"
          " '2026-12-17 10:20:30', '\\x00ff10', 'テキスト', 'vc');\n"
          "INSERT INTO kinds VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);\n"
          "CREATE TABLE big (id integer PRIMARY KEY, v integer, name text);\n"
          "INSERT INTO big SELECT g, g, 'row ' || g FROM generate_series(1, 25000) g;\n"
          "CREATE TABLE exact (id integer);\n"
          "INSERT INTO exact SELECT g FROM generate_series(1, 10000) g;\n"
          "CREATE SCHEMA \"測量 s\";\n"
          "CREATE TABLE \"測量 s\".\"杭\" (id integer, name text);\n"
          "INSERT INTO \"測量 s\".\"杭\" VALUES (1, 'a'), (2, 'b');\n"
          "CREATE TABLE keep (id integer);\nINSERT INTO keep VALUES (1), (2), (3);\n"
          "CREATE FUNCTION near_points(lim integer DEFAULT 2) RETURNS TABLE (id integer, name text)"
          " LANGUAGE sql AS 'SELECT id, name FROM big ORDER BY id LIMIT 2';\n"
          "CREATE FUNCTION wipe() RETURNS TABLE (id integer) LANGUAGE sql AS"
          " 'DELETE FROM keep RETURNING id';\n"
          "CREATE ROLE surveyor LOGIN PASSWORD 'right-word';\n"
          "GRANT SELECT ON ALL TABLES IN SCHEMA public TO surveyor;\n"
          "CREATE ROLE fieldwork LOGIN PASSWORD 'field-word';\n"
          "GRANT ALL ON ALL TABLES IN SCHEMA public TO fieldwork;\n"
          "ALTER DEFAULT PRIVILEGES FOR ROLE postgres IN SCHEMA public GRANT ALL ON TABLES TO fieldwork;\n"
          "GRANT USAGE ON SCHEMA \"測量 s\" TO fieldwork;\n"
          "GRANT ALL ON ALL TABLES IN SCHEMA \"測量 s\" TO fieldwork;\n");
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    if (!server->Up()) GTEST_SKIP() << server->Why();
  }
  FakeDbLinkAsker asker{true};
  Settings settings;
};

TEST_F(OrvDbOdbcLinkLoad, EveryColumnTypeGetsItsFieldType) {
  struct Case {
    const char* column;
    int32_t type;
    bool nullFlags;
    uint8_t dateForm;
    const char16_t* first;  // the first row's value as the table shows it
  };
  const Case cases[] = {
      // psqlODBC hands booleans over as characters unless its connection
      // text says otherwise (a key links may not carry).
      {"b", kOrvFieldString, false, 0, u"1"},
      {"s", kOrvFieldInteger, true, 0, u"-3"},
      {"i", kOrvFieldInteger, true, 0, u"70000"},
      {"g", kOrvFieldInteger64, true, 0, u"9000000000"},
      {"r", kOrvFieldReal, true, 0, nullptr},
      {"d", kOrvFieldReal, true, 0, nullptr},
      {"n", kOrvFieldNumeric, false, 0, nullptr},
      {"day", kOrvFieldDateTime, true, 0x10, nullptr},
      {"tm", kOrvFieldDateTime, true, 0x02, nullptr},
      {"ts", kOrvFieldDateTime, true, 0x12, nullptr},
      {"bin", kOrvFieldBlob, false, 0, nullptr},
      {"t", kOrvFieldString, false, 0, u"テキスト"},
      {"v", kOrvFieldString, false, 0, u"vc"},
  };
  OrvDb table;
  OrvDbErrorInfo error;
  ASSERT_EQ(OrvDbSelectPaged(&table, PgLink(u"kinds"), nullptr, &error), 1) << plat::ToUtf8(error.message);
  ASSERT_EQ(table.GetFieldCount(), static_cast<int>(std::size(cases)));
  ASSERT_EQ(table.GetCount(0), 2);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const OrvDbField* f = table.GetField(static_cast<int>(i));
    SCOPED_TRACE(c.column);
    EXPECT_EQ(plat::ToUtf8(table.GetFieldName(static_cast<int>(i))), c.column);
    EXPECT_EQ(f->Type, c.type);
    EXPECT_EQ(f->HasNullFlags(), c.nullFlags);
    if (c.dateForm) EXPECT_EQ(f->DateTimeType, c.dateForm);
    if (c.first) EXPECT_EQ(LoadedCell(table, static_cast<int>(i), 1), c.first);
    if (c.nullFlags) EXPECT_TRUE(table.GetField(static_cast<int>(i))->IsNull(2));
  }
  // Real fields show 3 decimals of 12 digits; a text field is as wide as its
  // first value ("テキスト": 4 characters).
  EXPECT_EQ(table.GetField(4)->Disp1, 12);
  EXPECT_EQ(table.GetField(4)->Disp2, 3);
  EXPECT_EQ(table.GetField(11)->CharSize, 4);
  EXPECT_EQ(table.GetField(12)->CharSize, 2);
  EXPECT_DOUBLE_EQ(table.GetCellDouble(5, 1, 1), -2.25);
  EXPECT_EQ(table.GetCellInt64(3, 1, 1), 9000000000LL);
  // The bytes of the binary column as psql shows them.
  EXPECT_EQ(server->Psql("SELECT encode(bin, 'hex') FROM kinds WHERE bin IS NOT NULL"), "00ff10\n");
}

TEST_F(OrvDbOdbcLinkLoad, NumericColumnsFollowBothSwitches) {
  struct Case {
    int asDecimal, noDecimal;
    int32_t type;
    int disp2;
    bool nullFlags;
  };
  const Case cases[] = {{0, 0, kOrvFieldNumeric, -1, false},
                        {1, 0, kOrvFieldDecimal, -1, true},
                        {1, 1, kOrvFieldReal, 0, true},
                        {0, 1, kOrvFieldNumeric, -1, false}};
  for (const Case& c : cases) {
    Settings local;
    local.Set(u"NumericAsDecimal", c.asDecimal);
    local.Set(u"NoDecimal", c.noDecimal);
    OrvAdoLink link = PgLink(u"");
    link.Mode = 2;
    link.SQL = u"SELECT n FROM kinds";
    OrvDb table;
    OrvDbErrorInfo error;
    ASSERT_EQ(OrvDbSelectPaged(&table, link, nullptr, &error), 1) << plat::ToUtf8(error.message);
    SCOPED_TRACE(std::to_string(c.asDecimal) + "/" + std::to_string(c.noDecimal));
    EXPECT_EQ(table.GetField(0)->Type, c.type);
    EXPECT_EQ(table.GetField(0)->HasNullFlags(), c.nullFlags);
    if (c.disp2 >= 0) {
      EXPECT_EQ(table.GetField(0)->Disp1, 12);
      EXPECT_EQ(table.GetField(0)->Disp2, c.disp2);
    }
  }
}

TEST_F(OrvDbOdbcLinkLoad, BlocksOfRowsKeepEmptyCellsAndBinaryColumnsReadRowByRow) {
  settings.Set(u"ADOBulk", 100);
  ASSERT_TRUE(server->Sql("CREATE TABLE gaps (a integer, b text, c text);\n"
                          "INSERT INTO gaps SELECT g, CASE WHEN g % 3 = 0 THEN NULL ELSE 'b' || g END,"
                          " E'c\\t' || g || E'\\x1b' FROM generate_series(1, 250) g;\n"));
  OrvDb table;
  OrvDbErrorInfo error;
  ASSERT_EQ(OrvDbSelectPaged(&table, PgLink(u"gaps"), nullptr, &error), 1) << plat::ToUtf8(error.message);
  ASSERT_EQ(table.GetCount(0), 250);
  const std::vector<std::string> rows = Lines(server->Psql("SELECT a, coalesce(b, ''), c FROM gaps ORDER BY a"));
  ASSERT_EQ(rows.size(), 250u);
  for (int r = 1; r <= 250; ++r) {
    const int32_t a = table.GetCellInt(0, r, 1);
    ASSERT_GE(a, 1);
    const std::string expected = std::to_string(a) + "|" + plat::ToUtf8(LoadedCell(table, 1, r)) + "|" + plat::ToUtf8(LoadedCell(table, 2, r));
    EXPECT_EQ(rows[static_cast<size_t>(a - 1)], expected);
  }
  // The same with a binary column: every row, the bytes whole.
  OrvDb kinds;
  ASSERT_EQ(OrvDbSelectPaged(&kinds, PgLink(u"kinds"), nullptr, &error), 1);
  EXPECT_EQ(kinds.GetCount(0), 2);
  EXPECT_EQ(kinds.GetField(10)->Type, kOrvFieldBlob);
}

// Texts longer than any buffer a row is read into, among short ones and
// NULLs, over more rows than one read takes, with and without "ADOBulk":
// each whole as psql prints it (trailing blanks cut row by row, kept in
// blocks).
TEST_F(OrvDbOdbcLinkLoad, LongTextsAmongManyRowsArriveWhole) {
  ASSERT_TRUE(server->Sql("CREATE TABLE long_texts (id integer, body text, v varchar(3000));\n"
                          "INSERT INTO long_texts SELECT g, CASE WHEN g % 700 = 0 THEN repeat('測量', 1500 + g)"
                          " WHEN g % 5 = 0 THEN NULL ELSE 'b' || g || '  ' END, repeat('v', g % 3000) || ' '"
                          " FROM generate_series(1, 3000) g;\n"));
  for (const int bulk : {0, 500}) {
    Settings local;
    if (bulk) local.Set(u"ADOBulk", bulk);
    OrvDb table;
    OrvDbErrorInfo error;
    ASSERT_EQ(OrvDbSelectPaged(&table, PgLink(u"long_texts"), nullptr, &error), 1) << plat::ToUtf8(error.message);
    ASSERT_EQ(table.GetCount(0), 3000);
    const std::string trim = bulk ? "" : "rtrim";
    const std::vector<std::string> rows = Lines(server->Psql(
        "SELECT id, " + trim + "(coalesce(body, '')), " + trim + "(v) FROM long_texts ORDER BY id"));
    ASSERT_EQ(rows.size(), 3000u);
    // The rows come in the table's own order; they are compared by id.
    std::vector<char16_t> buffer(16384);
    std::set<int32_t> seen;
    for (int r = 1; r <= 3000; ++r) {
      const int32_t id = table.GetCellInt(0, r, 1);
      ASSERT_TRUE(id >= 1 && id <= 3000 && seen.insert(id).second) << id;
      std::string mine = std::to_string(id) + "|";
      table.GetCellText(1, r, buffer.data(), static_cast<int>(buffer.size()), 0);
      mine += plat::ToUtf8(buffer.data()) + "|";
      table.GetCellText(2, r, buffer.data(), static_cast<int>(buffer.size()), 0);
      mine += plat::ToUtf8(buffer.data());
      ASSERT_EQ(mine, rows[static_cast<size_t>(id - 1)]) << "ADOBulk " << bulk << " id " << id;
    }
  }
}

TEST_F(OrvDbOdbcLinkLoad, SkippedRowsNameTheFieldsAndAppendingKeepsTheRecords) {
  ASSERT_TRUE(server->Sql("CREATE TABLE sheetlike (c1 text, c2 text);\n"
                          "INSERT INTO sheetlike VALUES ('title', ''), ('名前', '値 '), ('a', '1'), ('b', '2');\n"));
  OrvDb table;
  table.SetParamInt(u"@ADOSkipRecNum", 2);
  table.SetParamInt(u"@ADOSkipRecFieldName", 1);
  OrvAdoLink link = PgLink(u"");
  link.Mode = 2;
  link.SQL = u"SELECT * FROM sheetlike ORDER BY c1 = 'title' DESC, c1 = '名前' DESC, c1";
  OrvDbErrorInfo error;
  ASSERT_EQ(OrvDbSelectPaged(&table, link, nullptr, &error), 1) << plat::ToUtf8(error.message);
  ASSERT_EQ(table.GetCount(0), 2);
  EXPECT_EQ(std::u16string(table.GetFieldName(0)), u"名前");
  EXPECT_EQ(std::u16string(table.GetFieldName(1)), u"値");
  EXPECT_EQ(LoadedCell(table, 0, 1), u"a");
  EXPECT_EQ(table.GetParamInt(u"@ADOSkipRecNum", 0), 2);
  EXPECT_EQ(table.GetParamInt(u"@ADOSkipRecFieldName", 0), 1);
}

// The pages of a load: the first defines field i from column i and empties
// the table; every later one keeps the records read so far, matches its
// columns to the fields by name whatever their order, appends a field for a
// column without one and appends its rows after the others.
TEST_F(OrvDbOdbcLinkLoad, LaterPagesAppendTheirRowsByColumnName) {
  OrvAdoConnection connection;
  ASSERT_TRUE(connection.db.Connect(server->Connect() + "UID=postgres;", &connection.last))
      << connection.last.message;
  OrvDb table;
  OrvDbErrorInfo error;
  struct Page {
    const char* query;
    int mode;
    int32_t records;
    std::vector<std::u16string> fields;
  };
  const Page pages[] = {
      {"SELECT id, name FROM big WHERE id <= 2 ORDER BY id", 1, 2, {u"id", u"name"}},
      {"SELECT name, name || '!' AS shout, id FROM big WHERE id BETWEEN 3 AND 5 ORDER BY id", 2, 5,
       {u"id", u"name", u"shout"}},
      {"SELECT id FROM big WHERE id = 6", 2, 6, {u"id", u"name", u"shout"}},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.query);
    auto recordset = OrvDbOpenAdoQuery(connection, page.query, &error);
    ASSERT_TRUE(recordset) << plat::ToUtf8(error.message);
    ASSERT_EQ(OrvDbImportAdo(&table, connection, u"big", *recordset, nullptr, &error, page.mode), 1)
        << plat::ToUtf8(error.message);
    ASSERT_EQ(table.GetCount(0), page.records);
    std::vector<std::u16string> names;
    for (int f = 0; f < table.GetFieldCount(); ++f) names.push_back(table.GetFieldName(f));
    EXPECT_EQ(names, page.fields);
  }
  // The records as psql reads the same rows, empty where a page had no
  // such column.
  std::string shown;
  for (int r = 1; r <= 6; ++r)
    shown += plat::ToUtf8(LoadedCell(table, table.FindField(u"id"), r)) + "|" +
             plat::ToUtf8(LoadedCell(table, table.FindField(u"name"), r)) + "|" +
             plat::ToUtf8(LoadedCell(table, table.FindField(u"shout"), r)) + "\n";
  EXPECT_EQ(shown, server->Psql("SELECT id, CASE WHEN id <= 5 THEN name ELSE '' END,"
                                " CASE WHEN id BETWEEN 3 AND 5 THEN name || '!' ELSE '' END"
                                " FROM big WHERE id <= 6 ORDER BY id"));

  // A table with fields of its own (a project's table) keeps them on the
  // first page: the columns are matched by name whatever their place, and a
  // column without a field gets one after them.
  OrvDb own;
  own.AddFieldNamed(kOrvFieldString, u"name", 0, 16);
  own.AddFieldNamed(kOrvFieldReal, u"id", 0, 8);
  own.SetRecordCount(3);
  auto first = OrvDbOpenAdoQuery(connection, "SELECT id, v FROM big WHERE id <= 2 ORDER BY id", &error);
  ASSERT_TRUE(first) << plat::ToUtf8(error.message);
  ASSERT_EQ(OrvDbImportAdo(&own, connection, u"big", *first, nullptr, &error, 1), 1) << plat::ToUtf8(error.message);
  ASSERT_EQ(own.GetCount(0), 2);
  ASSERT_EQ(own.GetFieldCount(), 3);
  EXPECT_EQ(own.GetField(1)->Type, kOrvFieldReal);
  EXPECT_EQ(std::u16string(own.GetFieldName(2)), u"v");
  EXPECT_DOUBLE_EQ(own.GetCellDouble(1, 2, 1), 2.0);
  EXPECT_EQ(LoadedCell(own, 0, 2), u"");
}

// A table whose link was loaded is not read again unless the load is
// forced: the server sees no connection for it.
TEST_F(OrvDbOdbcLinkLoad, ALoadedTableIsReadAgainOnlyWhenForced) {
  ASSERT_TRUE(server->Sql("CREATE TABLE again (id integer);\nINSERT INTO again VALUES (1), (2);\n"));
  OrvDb table;
  table.SetAdoLink(PgLink(u"again"), 1, 1);
  QyMemFile file;
  int code = 0;
  ASSERT_EQ(table.SaveBinary(&file, &code, nullptr), 1);
  file.SeekToBegin();
  // Opening the table loads it.
  OrvDb opened;
  ASSERT_EQ(opened.LoadBinary(&file, &code, nullptr), 1) << code;
  ASSERT_EQ(opened.GetCount(0), 2);
  ASSERT_TRUE(server->Sql("INSERT INTO again VALUES (3);\n"));
  OrvDbErrorInfo error;
  const size_t before = server->Log().size();
  EXPECT_EQ(OrvDbLoadAdoLink(&opened, 0, nullptr, &error), 1);
  EXPECT_EQ(opened.GetCount(0), 2);
  EXPECT_EQ(server->Log().find("connection received", before), std::string::npos);
  EXPECT_EQ(OrvDbLoadAdoLink(&opened, 1, nullptr, &error), 1) << plat::ToUtf8(error.message);
  EXPECT_EQ(opened.GetCount(0), 3);
  // A table never loaded is read without force; one whose link is off is not.
  OrvDb fresh;
  fresh.SetAdoLink(PgLink(u"again"), 1, 1);
  EXPECT_EQ(OrvDbLoadAdoLink(&fresh, 0, nullptr, &error), 1);
  EXPECT_EQ(fresh.GetCount(0), 3);
  OrvDb off;
  off.SetAdoLink(PgLink(u"again"), 0, 1);
  EXPECT_EQ(OrvDbLoadAdoLink(&off, 1, nullptr, &error), 0);
  EXPECT_EQ(off.GetCount(0), 0);
}

TEST_F(OrvDbOdbcLinkLoad, LargeTablesAreReadInPagesOfOneSnapshot) {
  settings.Set(u"ADOBigData", 1);
  settings.Set(u"ADOBigDataStep", 10000);
  const size_t before = server->Log().size();
  PageWatch watch;
  // Between the pages another session moves the first rows to the end of
  // the heap (an update writes a new row version): a load outside one
  // snapshot would read them twice.
  watch.onPage = [](int64_t done) {
    if (done == 10000) server->Sql("UPDATE big SET v = v + 1 WHERE id <= 5000;\n");
    return 0;
  };
  OrvDb table;
  OrvDbErrorInfo error;
  ASSERT_EQ(OrvDbSelectPaged(&table, PgLink(u"big"), &watch, &error), 1) << plat::ToUtf8(error.message);
  ASSERT_EQ(table.GetCount(0), 25000);
  EXPECT_EQ(watch.pages, (std::vector<int64_t>{0, 10000, 20000}));
  std::set<int32_t> ids;
  for (int r = 1; r <= 25000; ++r) ids.insert(table.GetCellInt(0, r, 1));
  EXPECT_EQ(ids.size(), 25000u);
  // The rows as before the update.
  EXPECT_EQ(table.GetCellInt(1, 1, 1), table.GetCellInt(0, 1, 1));
  const std::string log = server->Log().substr(before);
  EXPECT_EQ(Count(log, "SELECT COUNT(*) AS RowCount FROM \"big\""), 1u);
  EXPECT_EQ(Count(log, "SELECT * FROM \"big\" ORDER BY \"tableoid\", \"ctid\" LIMIT 10000\n"), 1u) << log;
  EXPECT_EQ(Count(log, "LIMIT 10000 OFFSET 10000"), 1u);
  EXPECT_EQ(Count(log, "LIMIT 10000 OFFSET 20000"), 1u);
  EXPECT_EQ(Count(log, "OFFSET 30000"), 0u);
  server->Sql("UPDATE big SET v = id;\n");
}

TEST_F(OrvDbOdbcLinkLoad, PageSizesAndCancels) {
  settings.Set(u"ADOBigData", 1);
  struct Case {
    const char* what;
    int step;
    std::u16string table;
    int cancelAfter;  // CheckCancel answers 1 after this many calls (-1 never)
    int result;
    int32_t records;
    const char* logged;  // a page query the log must hold ("" for none)
  };
  const Case cases[] = {
      {"a step below 10,000 reads 10,000", 5000, u"big", -1, 1, 25000, "LIMIT 10000 OFFSET 20000"},
      {"exactly one page is read unpaged", 10000, u"exact", -1, 1, 10000, ""},
      {"a schema and a table", 10000, u"測量 s.杭", -1, 1, 2, ""},
      {"a cancel before the first page", 10000, u"big", 0, 0, 0, ""},
      {"a cancel after the first page", 10000, u"big", 1, -1, 10000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings local;
    local.Set(u"ADOBigDataStep", c.step);
    const size_t before = server->Log().size();
    PageWatch watch;
    watch.cancelAfterCalls = c.cancelAfter;
    OrvDb table;
    OrvDbErrorInfo error;
    EXPECT_EQ(OrvDbSelectPaged(&table, PgLink(c.table), &watch, &error), c.result) << plat::ToUtf8(error.message);
    EXPECT_EQ(table.GetCount(0), c.records);
    // Reading rows, the load asks the user to confirm a cancel.
    if (c.records > 0) EXPECT_EQ(watch.confirmCancel, 1);
    const std::string log = server->Log().substr(before);
    if (*c.logged) EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    if (c.table == u"exact") EXPECT_EQ(log.find("LIMIT"), std::string::npos) << log;
    if (c.table == u"測量 s.杭") EXPECT_NE(log.find("FROM \"測量 s\".\"杭\""), std::string::npos) << log;
  }
}

TEST_F(OrvDbOdbcLinkLoad, SqlTextsAndProceduresReadAndNeverWrite) {
  OrvAdoLink text = PgLink(u"");
  text.Mode = 2;
  text.SQL = u"SELECT id, name FROM big WHERE id <= 3 ORDER BY id";
  OrvDb table;
  OrvDbErrorInfo error;
  ASSERT_EQ(OrvDbSelectPaged(&table, text, nullptr, &error), 1) << plat::ToUtf8(error.message);
  ASSERT_EQ(table.GetCount(0), 3);
  EXPECT_EQ(LoadedCell(table, 1, 3), u"row 3");

  OrvAdoLink procedure = PgLink(u"");
  procedure.Mode = 3;
  procedure.ProcName = u"near_points";
  OrvDb called;
  ASSERT_EQ(OrvDbSelectPaged(&called, procedure, nullptr, &error), 1) << plat::ToUtf8(error.message);
  ASSERT_EQ(called.GetCount(0), 2);
  EXPECT_EQ(LoadedCell(called, 1, 2), u"row 2");

  // With paging on, an SQL text is read in one piece, also when its link
  // names a large table: pages of that table would bring in rows the text
  // does not select.
  settings.Set(u"ADOBigData", 1);
  settings.Set(u"ADOBigDataStep", 10000);
  OrvAdoLink even = PgLink(u"big");
  even.Mode = 2;
  even.SQL = u"SELECT id FROM big WHERE id % 2 = 0 ORDER BY id";
  const size_t before = server->Log().size();
  OrvDb halves;
  ASSERT_EQ(OrvDbSelectPaged(&halves, even, nullptr, &error), 1) << plat::ToUtf8(error.message);
  ASSERT_EQ(halves.GetCount(0), 12500);
  for (int32_t r : {1, 5000, 12500}) EXPECT_EQ(halves.GetCellInt(0, r, 1), 2 * r);
  EXPECT_EQ(server->Log().find("OFFSET", before), std::string::npos);
}

TEST_F(OrvDbOdbcLinkLoad, RefusedTextsNamesAndStatementsNeverReachTheDatabase) {
  struct Case {
    const char* what;
    int mode;
    std::string connect;  // empty: the server's own
    std::u16string table, sql, procedure;
    const char* absent;   // what the server's log must not show run
  };
  const std::string own = server->Connect();
  const Case cases[] = {
      {"a driver given as a path", 1, "Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;Server=" + server->Socket() + ";Database=postgres;", u"keep", u"", u"", "FROM \"keep\""},
      {"a driver nobody registered", 1, "Driver={No Such Driver};Server=" + server->Socket() + ";Database=postgres;", u"keep", u"", u"", "FROM \"keep\""},
      {"a connection read from a file", 1, "FILEDSN=/tmp/x.dsn;" + own, u"keep", u"", u"", "FROM \"keep\""},
      {"a connection written to a file", 1, own + "SAVEFILE=/tmp/x.dsn;", u"keep", u"", u"", "FROM \"keep\""},
      {"a second statement after a SELECT", 2, "", u"", u"SELECT 1; DELETE FROM keep", u"", "DELETE FROM keep"},
      {"a write that is no SELECT", 2, "", u"", u"DELETE FROM keep", u"", "DELETE FROM keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = server->Log().size();
    OrvAdoLink link = PgLink(c.table);
    link.Mode = c.mode;
    if (!c.connect.empty()) link.Connect = plat::FromUtf8(c.connect);
    link.SQL = c.sql;
    OrvDb table;
    OrvDbErrorInfo error;
    EXPECT_EQ(OrvDbSelectPaged(&table, link, nullptr, &error), 0);
    EXPECT_FALSE(error.message.empty());
    const std::string log = server->Log().substr(before);
    EXPECT_EQ(log.find(c.absent), std::string::npos) << log;
    EXPECT_EQ(log.find("connection received"), std::string::npos) << log;
  }

  // Names from a file are names: quoted, they run nothing.
  struct Named {
    const char* what;
    std::u16string table;
    const char* quoted;
  };
  const Named named[] = {
      {"a table-name injection", u"keep; DROP TABLE keep; --.t", "FROM \"keep; DROP TABLE keep; --\".\"t\""},
      {"a quoted-name injection", u"keep\" ; DROP TABLE keep; --", "FROM \"keep\"\" ; DROP TABLE keep; --\""},
  };
  for (const Named& n : named) {
    SCOPED_TRACE(n.what);
    const size_t before = server->Log().size();
    OrvDb table;
    OrvDbErrorInfo error;
    EXPECT_EQ(OrvDbSelectPaged(&table, PgLink(n.table), nullptr, &error), 0);
    const std::string log = server->Log().substr(before);
    EXPECT_NE(log.find(n.quoted), std::string::npos) << log;
    EXPECT_EQ(log.find("statement: DROP"), std::string::npos) << log;
  }

  // A write inside a link's SQL or procedure reaches the server only inside
  // a read-only transaction, which refuses it.
  struct Write {
    const char* what;
    int mode;
    std::u16string sql, procedure;
  };
  const Write writes[] = {
      {"a write inside a WITH", 2, u"WITH d AS (DELETE FROM keep RETURNING id) SELECT * FROM d", u""},
      {"a procedure that writes", 3, u"", u"wipe"},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(w.what);
    OrvAdoLink link = PgLink(u"");
    link.Mode = w.mode;
    link.SQL = w.sql;
    link.ProcName = w.procedure;
    OrvDb table;
    OrvDbErrorInfo error;
    EXPECT_EQ(OrvDbSelectPaged(&table, link, nullptr, &error), 0);
    // (The server's plan of a text shows the write before it runs; a
    // procedure meets the read-only transaction.)
    const std::string message = plat::ToUtf8(error.message);
    EXPECT_TRUE(message.find("read-only") != std::string::npos ||
                message.find("1つのSELECT文ではない") != std::string::npos)
        << message;
  }
  EXPECT_EQ(server->Psql("SELECT count(*) FROM keep"), "3\n");
}

TEST_F(OrvDbOdbcLinkLoad, AWrongPasswordIsRefusedWith1005AndNoFallback) {
  OrvDaoLink dao;
  dao.Mode = 1;
  dao.TableName = u"big";
  dao.Connect = plat::FromUtf8("ODBC;" + server->Connect() + "UID=surveyor;PWD=wrong-word;");
  OrvDb direct;
  OrvDbErrorInfo error;
  EXPECT_EQ(OrvDbOdbcRefreshDao(&direct, dao, &error), 0);
  EXPECT_EQ(error.code, kOrvDaoErrorBadPassword) << plat::ToUtf8(error.message);
  EXPECT_EQ(plat::ToUtf8(error.message).find("wrong-word"), std::string::npos);
  OrvDb table;
  table.SetDaoLink(dao, 1, 1);
  QyMemFile file;
  int code = 0;
  ASSERT_EQ(table.SaveBinary(&file, &code, nullptr), 1);
  file.SeekToBegin();
  OrvDb loaded;
  EXPECT_EQ(loaded.LoadBinary(&file, &code, nullptr), 0);
  EXPECT_EQ(code, 1005);
  EXPECT_TRUE(loaded.IsDaoLinked());

  // The right password loads.
  dao.Connect = plat::FromUtf8("ODBC;" + server->Connect() + "UID=surveyor;PWD=right-word;");
  dao.TableName = u"exact";
  OrvDb right;
  right.SetDaoLink(dao, 1, 1);
  QyMemFile again;
  ASSERT_EQ(right.SaveBinary(&again, &code, nullptr), 1);
  again.SeekToBegin();
  OrvDb reopened;
  ASSERT_EQ(reopened.LoadBinary(&again, &code, nullptr), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(reopened.GetCount(0), 10000);
}

TEST_F(OrvDbOdbcLinkLoad, AFailedCommitIsRolledBack) {
  ASSERT_TRUE(server->Sql("CREATE TABLE once (id integer UNIQUE DEFERRABLE INITIALLY DEFERRED);\n"));
  CODBCAccess access;
  ASSERT_EQ(access.Open(plat::FromUtf8(server->Connect() + "UID=postgres;")), 1) << plat::ToUtf8(access.message);
  ASSERT_EQ(access.BeginTrans(), 1);
  ASSERT_TRUE(access.Database().Execute("INSERT INTO once VALUES (?), (?)", {"1", "1"}, nullptr));
  // The deferred check fails at the commit.
  EXPECT_EQ(access.CommitTrans(), 0);
  EXPECT_EQ(access.outcome, 2);
  EXPECT_EQ(access.message, u"Rollback succeeded when CommitTrans failed!");
  EXPECT_NE(plat::ToUtf8(access.errorText).find("duplicate"), std::string::npos) << plat::ToUtf8(access.errorText);
  EXPECT_FALSE(access.InTransaction());
  EXPECT_EQ(server->Psql("SELECT count(*) FROM once"), "0\n");
}

TEST_F(OrvDbOdbcLinkLoad, TimeOutsComeFromTheSettings) {
  {
    // Without the settings nothing is set.
    OrvAdoConnection connection;
    EXPECT_EQ(OrvDbSetAdoCommandTimeout(connection, 0), 0);
    EXPECT_EQ(OrvDbSetAdoConnectionTimeout(connection, 0), 0);
    EXPECT_EQ(OrvDbSetPostgreSqlTimeout(connection, -1), 0);
    EXPECT_EQ(connection.db.QueryTimeout(), 0);
    EXPECT_EQ(OrvDbSetAdoCommandTimeout(connection, 12), 12);
    EXPECT_EQ(connection.db.QueryTimeout(), 12);
  }
  settings.Set(u"ADOTimeOut", 30);
  settings.Set(u"PostgreSQLTimeout", 30);
  OrvAdoConnection connection;
  EXPECT_EQ(OrvDbSetAdoCommandTimeout(connection, 0), 30);
  EXPECT_EQ(connection.db.QueryTimeout(), 30);
  EXPECT_EQ(OrvDbSetAdoConnectionTimeout(connection, -5), 1);
  const size_t before = server->Log().size();
  OrvDb table;
  OrvDbErrorInfo error;
  ASSERT_EQ(OrvDbSelectPaged(&table, PgLink(u"exact"), nullptr, &error), 1) << plat::ToUtf8(error.message);
  // (psqlODBC sends it without its ";".)
  EXPECT_NE(server->Log().substr(before).find("statement: SET statement_timeout = 30000"), std::string::npos)
      << server->Log().substr(before);
  // A statement that runs longer than the server's time-out fails. (psqlODBC
  // keeps a command time-out of its own in the same server setting, so
  // "ADOTimeOut" is left at its default here.)
  settings.Set(u"ADOTimeOut", -1);
  settings.Set(u"PostgreSQLTimeout", 1);
  OrvAdoLink slow = PgLink(u"");
  slow.Mode = 2;
  // (A query's columns are of real types: the server writes it out as a
  // view's definition before it runs.)
  slow.SQL = u"SELECT 1 AS waited FROM pg_sleep(3)";
  OrvDb none;
  EXPECT_EQ(OrvDbSelectPaged(&none, slow, nullptr, &error), 0);
  EXPECT_NE(plat::ToUtf8(error.message).find("statement timeout"), std::string::npos) << plat::ToUtf8(error.message);
}

TEST_F(OrvDbOdbcLinkLoad, ADaoLinkGivesDaosFieldTypes) {
  struct Case {
    const char* column;
    int32_t type;
    uint8_t dateForm;
  };
  const Case cases[] = {{"s", kOrvFieldInteger, 0},   {"g", kOrvFieldInteger64, 0}, {"d", kOrvFieldReal, 0},
                        {"n", kOrvFieldDecimal, 0},   {"day", kOrvFieldDateTime, 0x11},
                        {"tm", kOrvFieldDateTime, 0x01}, {"ts", kOrvFieldDateTime, 0x11},
                        {"v", kOrvFieldString, 0}};
  OrvDaoLink dao;
  dao.Mode = 1;
  dao.TableName = u"kinds";
  dao.Connect = plat::FromUtf8("ODBC;" + server->Connect() + "UID=postgres;");
  OrvDb table;
  OrvDbErrorInfo error;
  ASSERT_EQ(OrvDbOdbcRefreshDao(&table, dao, &error), 1) << plat::ToUtf8(error.message);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    const int f = table.FindField(plat::FromUtf8(c.column).c_str());
    ASSERT_GE(f, 0);
    EXPECT_EQ(table.GetField(f)->Type, c.type);
    EXPECT_FALSE(table.GetField(f)->HasNullFlags());
    if (c.dateForm) EXPECT_EQ(table.GetField(f)->DateTimeType, c.dateForm);
  }
  // A field as wide as its column: varchar(20).
  EXPECT_EQ(table.GetField(table.FindField(u"v"))->CharSize, 20);
}

// The same column types, blocks of rows and appended pages from an SQLite
// file: the SQLite driver reports each column by its declared type.
TEST(OrvDbOdbcLinkLoadSqlite, ColumnTypesBlocksAndAppendedPages) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0 ||
      std::system("command -v sqlite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) or sqlite3 is not installed";
  FakeDbLinkAsker asker(true);
  TestScratch scratch;
  const std::string db = scratch.Path("kinds.db");
  const std::string script = scratch.Write(
      "make.sql",
      "CREATE TABLE kinds (b BIT, s SMALLINT, i INTEGER, g BIGINT, d DOUBLE, day DATE, tm TIME, ts TIMESTAMP,"
      " bin BLOB, t TEXT, v VARCHAR(20));\n"
      "INSERT INTO kinds VALUES (1, -3, 70000, 9000000000, -2.25, '2026-12-17', '10:20:30', '2026-12-17 10:20:30',"
      " x'00ff10', 'テキスト', 'vc');\n"
      "INSERT INTO kinds VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);\n"
      "CREATE TABLE gaps (a INTEGER, b TEXT, c TEXT);\n"
      "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 250)"
      " INSERT INTO gaps SELECT n, CASE WHEN n % 3 = 0 THEN NULL ELSE 'b' || n END, 'c ' || n FROM g;\n");
  ASSERT_EQ(std::system(("sqlite3 '" + db + "' < '" + script + "'").c_str()), 0);
  OrvAdoLink link;
  link.Mode = 1;
  link.Connect = plat::FromUtf8("Driver=SQLite3;Database=" + db + ";");
  link.TableName = u"kinds";
  struct Case {
    const char* column;
    int32_t type;
    bool nullFlags;
    uint8_t dateForm;
    const char16_t* first;  // the first row's value as the table shows it
  };
  const Case cases[] = {
      {"b", kOrvFieldBool, false, 0, u"1"},
      {"s", kOrvFieldInteger, true, 0, u"-3"},
      {"i", kOrvFieldInteger, true, 0, u"70000"},
      {"g", kOrvFieldInteger64, true, 0, u"9000000000"},
      {"d", kOrvFieldReal, true, 0, nullptr},
      {"day", kOrvFieldDateTime, true, 0x10, nullptr},
      {"tm", kOrvFieldDateTime, true, 0x02, nullptr},
      {"ts", kOrvFieldDateTime, true, 0x12, nullptr},
      {"bin", kOrvFieldBlob, false, 0, nullptr},
      {"t", kOrvFieldString, false, 0, u"テキスト"},
      {"v", kOrvFieldString, false, 0, u"vc"},
  };
  OrvDb table;
  OrvDbErrorInfo error;
  ASSERT_EQ(OrvDbSelectPaged(&table, link, nullptr, &error), 1) << plat::ToUtf8(error.message);
  ASSERT_EQ(table.GetFieldCount(), static_cast<int>(std::size(cases)));
  ASSERT_EQ(table.GetCount(0), 2);
  EXPECT_EQ(table.GetCount(6), 0) << "the load leaves no record marked as changed";
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const OrvDbField* f = table.GetField(static_cast<int>(i));
    SCOPED_TRACE(c.column);
    EXPECT_EQ(f->Type, c.type);
    EXPECT_EQ(f->HasNullFlags(), c.nullFlags);
    if (c.dateForm) EXPECT_EQ(f->DateTimeType, c.dateForm);
    if (c.first) EXPECT_EQ(LoadedCell(table, static_cast<int>(i), 1), c.first);
    if (c.nullFlags) EXPECT_TRUE(f->IsNull(2));
  }
  EXPECT_DOUBLE_EQ(table.GetCellDouble(4, 1, 1), -2.25);
  EXPECT_EQ(table.GetField(9)->CharSize, 4);

  // Blocks of 100 rows keep the empty cells; every row equals what sqlite3
  // reads.
  QyWriteProfileInt(u"SystemEnvMgr", u"ADOBulk", 100);
  link.TableName = u"gaps";
  OrvDb gaps;
  const int loaded = OrvDbSelectPaged(&gaps, link, nullptr, &error);
  QyWriteProfileString(u"SystemEnvMgr", u"ADOBulk", nullptr);
  ASSERT_EQ(loaded, 1) << plat::ToUtf8(error.message);
  std::string shown;
  for (int r = 1; r <= gaps.GetCount(0); ++r)
    shown += plat::ToUtf8(LoadedCell(gaps, 0, r)) + "|" + plat::ToUtf8(LoadedCell(gaps, 1, r)) + "|" +
             plat::ToUtf8(LoadedCell(gaps, 2, r)) + "\n";
  EXPECT_EQ(shown, RunCommand("sqlite3 -list '" + db + "' 'SELECT a, b, c FROM gaps ORDER BY rowid'"));

  // A later page keeps the records and matches its columns by name.
  OrvAdoConnection connection;
  ASSERT_TRUE(connection.db.Connect("Driver=SQLite3;Database=" + db + ";", &connection.last))
      << connection.last.message;
  auto page = OrvDbOpenAdoQuery(connection, "SELECT c, a FROM gaps WHERE a > 248 ORDER BY a", &error);
  ASSERT_TRUE(page) << plat::ToUtf8(error.message);
  ASSERT_EQ(OrvDbImportAdo(&gaps, connection, u"gaps", *page, nullptr, &error, 2), 1) << plat::ToUtf8(error.message);
  ASSERT_EQ(gaps.GetCount(0), 252);
  EXPECT_EQ(gaps.GetFieldCount(), 3);
  EXPECT_EQ(LoadedCell(gaps, 0, 250), u"250");
  EXPECT_EQ(LoadedCell(gaps, 0, 252), u"250");
  EXPECT_EQ(LoadedCell(gaps, 2, 251), u"c 249");
  EXPECT_EQ(LoadedCell(gaps, 1, 251), u"");
}

// Rows stored on three threads give every cell, null flag and record mark
// that storing them on one gives: rows of empty values (which change no
// cell, so mark no record) among rows of texts, numbers, "NULL" reals,
// yes/no values and dates.
TEST(OrvDbStoreTeamRows, ThreeThreadsStoreWhatOneThreadStores) {
  struct Kind {
    int32_t type;
    bool nullFlags;
    uint8_t dateForm;
  };
  const Kind kinds[] = {{kOrvFieldString, false, 0},   {kOrvFieldInteger, true, 0}, {kOrvFieldReal, true, 0},
                        {kOrvFieldInteger64, true, 0}, {kOrvFieldBool, false, 0},   {kOrvFieldDateTime, true, 0x10},
                        {kOrvFieldString, false, 0}};
  auto make = [&](OrvDb* table) {
    for (const Kind& k : kinds) {
      auto* field = new OrvDbField(k.type);
      if (k.nullFlags) field->fieldFlags |= 1;
      if (k.dateForm) field->DateTimeType = field->DateTimeTypeEx = k.dateForm;
      ASSERT_TRUE(table->AttachField(field));
    }
  };
  const int kRows = 5000;
  auto value = [](int row, size_t column) -> std::u16string {
    if (row % 7 == 0) return u"";
    switch (column) {
      case 0: return plat::FromUtf8("地点" + std::to_string(row % 311));
      case 1: return plat::FromUtf8(std::to_string(row * 37 % 1000 - 500));
      case 2: return row % 11 == 0 ? u"NULL" : plat::FromUtf8(std::to_string(row) + ".125");
      case 3: return plat::FromUtf8(std::to_string(9000000000LL + row));
      case 4: return row % 2 ? u"1" : u"0";
      case 5: return plat::FromUtf8("2026-" + std::to_string(row % 12 + 1) + "-" + std::to_string(row % 28 + 1));
      default: return row % 3 ? u"" : plat::FromUtf8(std::string(static_cast<size_t>(row % 50), 'x'));
    }
  };
  const std::vector<int> fieldOf = {0, 1, 2, 3, 4, 5, 6};
  OrvDb together, alone;
  make(&together);
  make(&alone);
  auto store = [&](OrvDb* table, int threads) {
    OrvDbStoreTeam team(table, fieldOf, threads,
                        [&](const std::vector<size_t>& share, size_t from, size_t to, int32_t record) {
                          for (size_t r = from; r < to; ++r, ++record)
                            for (size_t c : share)
                              table->SetCellParsed(fieldOf[c], record, value(static_cast<int>(r), c).c_str(), 0);
                        });
    for (int from = 0; from < kRows; from += 1000) {
      const int32_t first = table->GetCount(0) + 1;
      table->AppendRecords(1000, -9999);
      EXPECT_TRUE(team.StoreBlock(static_cast<size_t>(from), static_cast<size_t>(from + 1000), first));
    }
    return team.Threads();
  };
  EXPECT_EQ(store(&together, 3), 3u);
  EXPECT_EQ(store(&alone, 1), 1u);
  ASSERT_EQ(together.GetCount(0), kRows);
  ASSERT_EQ(alone.GetCount(0), kRows);
  const uint8_t* marksTogether = together.GetMarks();
  const uint8_t* marksAlone = alone.GetMarks();
  int marked = 0;
  for (int r = 1; r <= kRows; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(marksTogether[r], marksAlone[r]);
    marked += marksAlone[r] & 1;
    for (int f = 0; f < static_cast<int>(std::size(kinds)); ++f) {
      EXPECT_EQ(LoadedCell(together, f, r), LoadedCell(alone, f, r)) << f;
      EXPECT_EQ(together.GetField(f)->IsNull(r), alone.GetField(f)->IsNull(r)) << f;
    }
  }
  EXPECT_GT(marked, 0);

  // Without text and date fields the rows of empty values change no cell:
  // those records alone are left unmarked.
  const std::vector<int> numbers = {-1, 1, 2, 3, 4, -1, -1};
  OrvDb numbersTogether, numbersAlone;
  make(&numbersTogether);
  make(&numbersAlone);
  for (auto [table, threads] : {std::pair{&numbersTogether, 3}, std::pair{&numbersAlone, 1}}) {
    OrvDb* t = table;
    OrvDbStoreTeam team(t, numbers, threads,
                        [&](const std::vector<size_t>& share, size_t from, size_t to, int32_t record) {
                          for (size_t r = from; r < to; ++r, ++record)
                            for (size_t c : share)
                              t->SetCellParsed(numbers[c], record, value(static_cast<int>(r), c).c_str(), 0);
                        });
    EXPECT_EQ(team.Threads(), static_cast<size_t>(threads));
    table->AppendRecords(kRows, -9999);
    EXPECT_TRUE(team.StoreBlock(0, kRows, 1));
  }
  int unmarked = 0;
  for (int r = 1; r <= kRows; ++r) {
    EXPECT_EQ(numbersTogether.GetMarks()[r], numbersAlone.GetMarks()[r]) << r;
    unmarked += (numbersAlone.GetMarks()[r] & 1) == 0;
  }
  EXPECT_EQ(unmarked, kRows / 7 + 1);

  // A field of degree-minute-second texts is stored on the caller's thread.
  OrvDb dms;
  make(&dms);
  dms.GetField(2)->DispFlags |= 8;
  EXPECT_FALSE(OrvDbStoreTeam::Serves(&dms, fieldOf));
  EXPECT_EQ(store(&dms, 3), 1u);
}

// The values of a line of sqlite3 -list.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == '|') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// A linked SQLite table of more rows than one block holds, with NULLs,
// empty texts, texts longer than their column's buffer and rows of NULLs
// only: the load equals what sqlite3 reads.
TEST(OrvDbOdbcLinkLoadSqlite, ManyRowsInBlocksEqualWhatSqlite3Reads) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0 ||
      std::system("command -v sqlite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) or sqlite3 is not installed";
  FakeDbLinkAsker asker(true);
  TestScratch scratch;
  const std::string db = scratch.Path("many.db");
  const std::string script = scratch.Write(
      "make.sql",
      "CREATE TABLE many (id INTEGER, name VARCHAR(20), body TEXT, x DOUBLE, n INTEGER);\n"
      "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 9000)"
      " INSERT INTO many SELECT CASE WHEN n % 1000 = 0 THEN NULL ELSE n END,"
      " CASE WHEN n % 1000 = 0 THEN NULL WHEN n % 9 = 0 THEN '' ELSE '地点' || n || '  ' END,"
      " CASE WHEN n % 1000 = 0 THEN NULL WHEN n % 777 = 0 THEN replace(hex(zeroblob(900 + n)), '00', '測')"
      " ELSE 'note ' || (n % 97) END,"
      " CASE WHEN n % 1000 = 0 OR n % 13 = 0 THEN NULL ELSE n * 0.25 END,"
      " CASE WHEN n % 1000 = 0 THEN NULL ELSE n % 17 END FROM g;\n");
  ASSERT_EQ(std::system(("sqlite3 '" + db + "' < '" + script + "'").c_str()), 0);
  OrvAdoLink link;
  link.Mode = 1;
  link.Connect = plat::FromUtf8("Driver=SQLite3;Database=" + db + ";");
  link.TableName = u"many";
  OrvDb table;
  OrvDbErrorInfo error;
  ASSERT_EQ(OrvDbSelectPaged(&table, link, nullptr, &error), 1) << plat::ToUtf8(error.message);
  ASSERT_EQ(table.GetCount(0), 9000);
  const std::vector<std::string> rows = Lines(RunCommand(
      "sqlite3 -list '" + db + "' \"SELECT coalesce(id, ''), rtrim(coalesce(name, '')), coalesce(body, ''),"
      " coalesce(x, ''), coalesce(n, '') FROM many ORDER BY rowid\""));
  ASSERT_EQ(rows.size(), 9000u);
  std::vector<char16_t> buffer(16384);
  for (int r = 1; r <= 9000; ++r) {
    // The texts as sqlite3 gives them, the double by its value.
    std::string mine;
    for (int f : {0, 1, 2, 4}) {
      buffer[0] = 0;
      table.GetCellText(f, r, buffer.data(), static_cast<int>(buffer.size()), 0);
      mine += (f ? "|" : "") + plat::ToUtf8(buffer.data());
    }
    std::vector<std::string> expected = Fields(rows[static_cast<size_t>(r - 1)]);
    ASSERT_EQ(expected.size(), 5u);
    ASSERT_EQ(mine, expected[0] + "|" + expected[1] + "|" + expected[2] + "|" + expected[4]) << "row " << r;
    const bool none = r % 1000 == 0 || r % 13 == 0;
    EXPECT_EQ(table.GetField(3)->IsNull(r) != 0, none) << r;
    if (!none) EXPECT_DOUBLE_EQ(table.GetCellDouble(3, r, 1), std::stod(expected[3])) << r;
  }
}

}  // namespace
