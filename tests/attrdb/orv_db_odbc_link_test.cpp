// Tables linked to a database table over ODBC (SQLite ODBC driver): the block
// form keeps the link and no records, loading fetches the rows, a refresh
// takes the database's changes, and failures keep the table as read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_db_odbc_link.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_utf8.h"
#include "../support/fake_db_link_asker.h"
#include "../support/one_processor_scope.h"
#include "../support/test_scratch.h"

namespace {

// The exit status of odbcinst alone decides, and its output is thrown away, so a run without the
// driver skips the fixture's tests instead of failing them.
bool HaveSqliteDriver() { return std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") == 0; }

// Runs SQL through sqlite3's own shell on the database file.
void Sqlite(const TestScratch& scratch, const std::string& database, const std::string& sql) {
  // The SQL goes in through a file, so the quotes it holds never meet the shell's own; only the
  // two paths are quoted on the command line.
  const std::string script = scratch.Write("script.sql", sql);
  // A failed ASSERT returns from this helper only, which must be void for it; the calling test
  // carries on.
  ASSERT_EQ(std::system(("sqlite3 '" + database + "' < '" + script + "'").c_str()), 0);
}

// Fields count from 0 and records from 1. The buffer suits the fixture's short texts; the
// long-text test brings a larger one.
std::u16string Text(OrvDb& table, int field, int record) {
  char16_t buffer[256];
  table.GetCellText(field, record, buffer, 256, 0);
  return buffer;
}

// Writes the table in its binary form to memory and hands back the bytes, which LoadImage can read
// into another table.
std::vector<uint8_t> SaveImage(OrvDb& table) {
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(table.SaveBinary(&file, &code, nullptr), 1);
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  // Saving leaves the position behind the last byte written, so the read has to start over from
  // the front.
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

int LoadImage(OrvDb& table, std::vector<uint8_t>& image, int* code) {
  QyMemFile file(image.data(), image.size(), 0, false);
  return table.LoadBinary(&file, code, nullptr);
}

// Each test gets its own database with one table of three rows, and a link to it. The rows hold
// the awkward cases: a table name with a blank and non-ASCII letters, a text with quotes and a
// comma, NULL in a text and in a date column, and a real written as 1e3.
class OrvDbOdbcLink : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveSqliteDriver()) GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
    database = scratch.Path("survey.db");
    Sqlite(scratch, database,
           "CREATE TABLE \"調査 点\" (id INTEGER, name TEXT, x REAL, day DATE);\n"
           "INSERT INTO \"調査 点\" VALUES (1, '杭 \"北\", 1', 12.5, '2026-12-17');\n"
           "INSERT INTO \"調査 点\" VALUES (2, NULL, -0.25, NULL);\n"
           "INSERT INTO \"調査 点\" VALUES (3, 'plain', 1e3, '2027-01-02');\n");
    // Mode 1 goes with a table name; the failure test below uses mode 2 for a link that carries
    // SQL text.
    link.Mode = 1;
    link.Connect = plat::FromUtf8("Driver=SQLite3;Database=" + database + ";");
    link.TableName = u"調査 点";
  }
  TestScratch scratch;
  std::string database;
  OrvAdoLink link;
  // The user says yes to every link's first connection.
  FakeDbLinkAsker asker{true};
};

// The schema an applier was handed and the fields it then saw.
std::string g_schemaSeen;
// Starts at -1 so that an applier that never ran differs from one that saw a table without fields.
int g_fieldsSeen = -1;
// Stands in for the real schema applier. It is a plain function with nowhere to keep results, so
// it leaves them in the globals above. It reads from the position the file is handed over at, so a
// file not at its start would give a shortened schema. The rename shows that changes made here
// outlast the load.
int RenameSecondField(CFile* file, OrvDb* table) {
  char buffer[256];
  g_schemaSeen.clear();
  for (unsigned got; (got = file->Read(buffer, sizeof buffer)) > 0;) g_schemaSeen.append(buffer, got);
  g_fieldsSeen = table->GetFieldCount();
  return table->SetFieldName(1, u"名称");
}

// A linked table that holds an import schema drops its fields before the
// load, which defines them again from the columns, and has the schema
// applied from its start after it.
TEST_F(OrvDbOdbcLink, AStoredImportSchemaMapsTheColumnsOfEveryLoad) {
  OrvDb table;
  // A field that matches no column: were it kept, the load would end with five fields instead of
  // four.
  table.AddFieldNamed(0, u"古い欄", 0, 0);
  const std::string schema = "<FieldDef><OrgName>name</OrgName><OrvName>名称</OrvName></FieldDef>";
  table.memoryBlock.assign(schema.begin(), schema.end());
  const OrvImportSchemaApplier previous = OrvSetImportSchemaApplier(&RenameSecondField);
  OrvDbErrorInfo error;
  const int loaded = OrvDbSelectPaged(&table, link, nullptr, &error);
  // The applier is shared by the whole process, so the previous one goes back before the first
  // ASSERT that could leave the test early.
  OrvSetImportSchemaApplier(previous);
  ASSERT_EQ(loaded, 1) << plat::ToUtf8(error.description);
  EXPECT_EQ(g_schemaSeen, schema);
  // Four fields already present means the applier ran after the columns had been defined.
  EXPECT_EQ(g_fieldsSeen, 4);
  ASSERT_EQ(table.GetFieldCount(), 4);
  EXPECT_EQ(std::u16string(table.GetFieldName(0)), u"id");
  EXPECT_EQ(std::u16string(table.GetFieldName(1)), u"名称");
  EXPECT_EQ(table.GetCount(0), 3);
}

TEST_F(OrvDbOdbcLink, ALinkedTableLoadsItsRowsAndARefreshTakesTheDatabasesChanges) {
  OrvDb table;
  OrvDbErrorInfo error;
  ASSERT_EQ(OrvDbOdbcRefreshAdo(&table, link, &error), 1) << plat::ToUtf8(error.description);
  ASSERT_EQ(table.GetFieldCount(), 4);
  EXPECT_EQ(std::u16string(table.GetFieldName(1)), u"name");
  EXPECT_EQ(table.GetField(0)->Type, 1);  // integer
  EXPECT_EQ(table.GetField(2)->Type, 4);  // real
  ASSERT_EQ(table.GetCount(0), 3);
  EXPECT_EQ(table.GetCellInt(0, 3, 1), 3);
  EXPECT_EQ(Text(table, 1, 1), u"杭 \"北\", 1");
  EXPECT_EQ(Text(table, 1, 2), u"");
  EXPECT_DOUBLE_EQ(table.GetCellDouble(2, 2, 1), -0.25);
  EXPECT_DOUBLE_EQ(table.GetCellDouble(2, 3, 1), 1000);
  EXPECT_TRUE(table.GetField(3)->IsNull(2));

  // The block form keeps the link and no records; loading fetches them.
  table.SetAdoLink(link, 1, 1);
  std::vector<uint8_t> image = SaveImage(table);
  // Added after the image was saved: the image was made from three records, so a count of four
  // after loading can only come from the database.
  Sqlite(scratch, database, "INSERT INTO \"調査 点\" VALUES (4, '追加', 7, '2027-02-03');\n");
  OrvDb loaded;
  // Starts at -1 so that the 0 expected below proves the load set it.
  int code = -1;
  ASSERT_EQ(LoadImage(loaded, image, &code), 1);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(loaded.GetCount(0), 4);
  EXPECT_EQ(Text(loaded, 1, 4), u"追加");
  // Fetching the rows during a load does not count as an edit.
  EXPECT_FALSE(loaded.IsModified());

  // A refresh replaces the records with what the database holds now.
  Sqlite(scratch, database, "DELETE FROM \"調査 点\" WHERE id < 3;\n");
  ASSERT_EQ(OrvDbOdbcRefreshAdo(&loaded, loaded.GetAdoLink(), &error), 1);
  ASSERT_EQ(loaded.GetCount(0), 2);
  // With ids 1 and 2 deleted, the row with id 3 moves up to record 1. The field count stays at
  // four because the refresh fills the existing fields rather than adding new ones.
  EXPECT_EQ(loaded.GetCellInt(0, 1, 1), 3);
  EXPECT_EQ(loaded.GetFieldCount(), 4);

  // Saving again keeps the link for the next load.
  std::vector<uint8_t> again = SaveImage(loaded);
  OrvDb reopened;
  ASSERT_EQ(LoadImage(reopened, again, &code), 1);
  EXPECT_EQ(reopened.GetCount(0), 2);
}

// Columns are matched by name, not by position: the table's order is name, memo, id, the
// database's id, name, x, day. Three fields plus the two unmatched columns make five, and memo,
// which has no column, stays empty.
TEST_F(OrvDbOdbcLink, ATableWithFieldsTakesTheColumnsOfItsFieldNames) {
  OrvDb table;
  table.AddFieldNamed(0, u"name", 0, 16);
  table.AddFieldNamed(0, u"memo", 0, 16);
  table.AddFieldNamed(1, u"id", 0, 16);
  OrvDbErrorInfo error;
  ASSERT_EQ(OrvDbOdbcRefreshAdo(&table, link, &error), 1);
  // The columns without a field of their name (x, day) get fields after.
  ASSERT_EQ(table.GetFieldCount(), 5);
  EXPECT_EQ(std::u16string(table.GetFieldName(3)), u"x");
  EXPECT_EQ(std::u16string(table.GetFieldName(4)), u"day");
  ASSERT_EQ(table.GetCount(0), 3);
  EXPECT_EQ(Text(table, 0, 3), u"plain");
  EXPECT_EQ(Text(table, 1, 3), u"");
  EXPECT_EQ(table.GetCellInt(2, 1, 1), 1);
}

TEST_F(OrvDbOdbcLink, FailuresKeepTheTableAndNeverRunAStoredSqlText) {
  struct Case {
    const char* what;
    int32_t mode;
    std::u16string tableName, sql;
  };
  const Case cases[] = {
      {"a table the database lacks", 1, u"missing", u""},
      {"a link by SQL text", 2, u"", u"DROP TABLE \"調査 点\""},
      {"a link without a table name", 1, u"", u""},
  };
  for (const Case& c : cases) {
    OrvDb table;
    table.AddFieldNamed(1, u"id", 0, 16);
    OrvAdoLink bad = link;
    bad.Mode = c.mode;
    bad.TableName = c.tableName;
    bad.SQL = c.sql;
    table.SetAdoLink(bad, 1, 1);
    // Saving does not try the link; the failure comes when the image is loaded.
    std::vector<uint8_t> image = SaveImage(table);
    OrvDb back;
    int code = 0;
    EXPECT_EQ(LoadImage(back, image, &code), 0) << c.what;
    EXPECT_EQ(code, 1012) << c.what;
    // The field stored in the image survives the failed fetch, with no records under it.
    EXPECT_EQ(back.GetFieldCount(), 1) << c.what;
    EXPECT_EQ(back.GetCount(0), 0) << c.what;
  }
  // The database is untouched.
  OrvDb table;
  OrvDbErrorInfo error;
  // Uses the fixture's good link: had the DROP TABLE text been run, this refresh would find no
  // table.
  EXPECT_EQ(OrvDbOdbcRefreshAdo(&table, link, &error), 1);
  EXPECT_EQ(table.GetCount(0), 3);
}

TEST_F(OrvDbOdbcLink, ADaoLinkWithAnOdbcConnectTextLoadsToo) {
  OrvDaoLink dao;
  dao.Mode = 1;
  dao.Connect = u"ODBC;" + link.Connect;
  dao.TableName = link.TableName;
  OrvDb table;
  table.SetDaoLink(dao, 1, 1);
  std::vector<uint8_t> image = SaveImage(table);
  OrvDb back;
  int code = -1;
  ASSERT_EQ(LoadImage(back, image, &code), 1);
  EXPECT_EQ(back.GetCount(0), 3);
  // Only the connect text changes, so the missing "ODBC;" prefix is what makes this load fail with
  // 1012.
  dao.Connect = u"MS Access;PWD=x";
  OrvDb access;
  access.SetDaoLink(dao, 1, 1);
  image = SaveImage(access);
  OrvDb accessBack;
  EXPECT_EQ(LoadImage(accessBack, image, &code), 0);
  EXPECT_EQ(code, 1012);
}

}  // namespace

// Texts longer than any buffer a row is read into, among short ones and
// empty cells, over more rows than one read takes: each whole, trailing
// blanks cut, as sqlite3 prints them, read on several processors and on one.
TEST_F(OrvDbOdbcLink, LongTextsAmongManyRowsArriveWhole) {
  // Rows 700, 1400, 2100 and 2800 get the long texts: each zero byte becomes "00" in hex and then
  // two characters, so row 700 has (1500 + 700) * 2 = 4400. They are multiples of 5 as well, but
  // the first WHEN wins over the NULL. The column is declared VARCHAR(10), far below what it
  // holds.
  Sqlite(scratch, database,
         "CREATE TABLE long_texts (id INTEGER, body VARCHAR(10), note TEXT);\n"
         "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < 3000)\n"
         "INSERT INTO long_texts SELECT g, CASE WHEN g % 700 = 0 THEN replace(hex(zeroblob(1500 + g)), '00', '測量')"
         " WHEN g % 5 = 0 THEN NULL ELSE 'b' || g || '  ' END, 'n' || g FROM s;\n");
  OrvAdoLink longLink = link;
  longLink.TableName = u"long_texts";
  const std::string listing = scratch.Path("listing.txt");
  // rtrim and coalesce bring sqlite3's listing to the form the table gives: trailing blanks cut,
  // NULL as empty text.
  ASSERT_EQ(std::system(("sqlite3 -list '" + database + "' \"SELECT id, rtrim(coalesce(body, '')), note FROM long_texts"
                         " ORDER BY id\" > '" + listing + "'").c_str()), 0);
  FILE* file = std::fopen(listing.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::string expected;
  char chunk[65536];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) expected.append(chunk, got);
  std::fclose(file);
  for (const bool oneProcessor : {false, true}) {
    SCOPED_TRACE(oneProcessor ? "one processor" : "all processors");
    OrvDb table;
    OrvDbErrorInfo error;
    ASSERT_EQ(RunOnProcessors(oneProcessor, [&] { return OrvDbOdbcRefreshAdo(&table, longLink, &error); }), 1)
        << plat::ToUtf8(error.description);
    ASSERT_EQ(table.GetCount(0), 3000);
    std::string mine;
    // Must hold the longest text, row 2800 with (1500 + 2800) * 2 = 8600 characters, and its
    // terminator.
    std::vector<char16_t> buffer(16384);
    for (int r = 1; r <= 3000; ++r) {
      // Builds the same layout as sqlite3's list mode, with "|" between columns and a newline
      // after each row, so that one comparison covers all 3000 rows.
      mine += std::to_string(table.GetCellInt(0, r, 1)) + "|";
      table.GetCellText(1, r, buffer.data(), static_cast<int>(buffer.size()), 0);
      mine += plat::ToUtf8(buffer.data()) + "|";
      table.GetCellText(2, r, buffer.data(), static_cast<int>(buffer.size()), 0);
      mine += plat::ToUtf8(buffer.data()) + "\n";
    }
    EXPECT_EQ(mine, expected);
    table.GetCellText(1, 700, buffer.data(), static_cast<int>(buffer.size()), 0);
    EXPECT_EQ(std::char_traits<char16_t>::length(buffer.data()), 2200u * 2);
  }
}

// The "ODBC;" prefix is dropped and the account is appended as UID and PWD. A password with
// special characters goes in braces with its closing brace doubled, so a;b}c becomes {a;b}}c}.
TEST(OrvOdbcConnectText, UserAndPasswordAreAddedUnlessTheTextNamesThem) {
  OrvAdoLink link;
  link.Connect = u"ODBC;Driver={PostgreSQL Unicode};Server=localhost";
  link.User = u"surveyor";
  link.Password = u"a;b}c";
  EXPECT_EQ(OrvOdbcConnectText(link), "Driver={PostgreSQL Unicode};Server=localhost;UID=surveyor;PWD={a;b}}c};");
  // User and Password are still set on the link, but the text names both, in other letter case,
  // and comes back unchanged.
  link.Connect = u"Driver=X;uid=me;Pwd=secret;";
  EXPECT_EQ(OrvOdbcConnectText(link), "Driver=X;uid=me;Pwd=secret;");
  // With no user and no password nothing is appended, not even a closing semicolon.
  link.Connect = u"DSN=survey";
  link.User.clear();
  link.Password.clear();
  EXPECT_EQ(OrvOdbcConnectText(link), "DSN=survey");
}
