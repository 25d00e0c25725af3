// Tables written into PostgreSQL (a server of the test's own) and SQLite
// through ODBC statements, read back with psql and sqlite3: names and values
// that would end a literal or an identifier stay what they are, empty
// numbers and dates arrive as NULL, a kept table is emptied (TRUNCATE, or
// DELETE where the engine has none), a failed insert leaves the target as it
// was; the column types of SqlTypeOf; a database path takes the Access
// route instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "attrdb/odbc_access.h"
#include "attrdb/orv_db.h"
#include "foundation/qy_scoped_hook.h"
#include "foundation/qy_wait_cursor.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_export_odbc.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_odbc_link_dialect.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "../support/pg_test_server.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace {

// A field appended to the table (with null flags, so that a cell can be
// empty); its index.
int AddField(OrvDb& table, int32_t type, const char16_t* name, bool nullFlags, uint8_t dateForm = 0) {
  OrvDbField field(type);
  const std::u16string text = name;
  std::copy(text.begin(), text.end(), field.Name);
  if (nullFlags) field.fieldFlags |= 1;
  if (dateForm) field.DateTimeType = dateForm;
  EXPECT_EQ(table.AddFieldCopy(&field), 1);
  return table.GetFieldCount() - 1;
}

// id integer, name text, x real, day date, big 64-bit: four records, the
// third with every non-text cell empty.
void MakeTable(OrvDb& table) {
  AddField(table, 1, u"id", false);
  AddField(table, 0, u"名 \"称\"", false);
  AddField(table, 4, u"x", true);
  AddField(table, 23, u"day", true, 0x10);
  AddField(table, 3, u"big", true);
  const char16_t* rows[][5] = {
      {u"1", u"O'Neil", u"12.5", u"2026/12/17", u"9000000000"},
      {u"2", u"杭; DROP TABLE keep; --", u"-0.25", u"2027/01/02", u"1"},
      {u"3", u"", u"", u"", u""},
      {u"4", u"\"quoted\"", u"1000", u"2026/01/31", u"-5"},
  };
  table.AppendRecords(4, -99);
  for (int r = 0; r < 4; ++r)
    for (int f = 0; f < 5; ++f) table.SetCellParsed(f, r + 1, rows[r][f], 0);
}

// What psql prints for the table exported from MakeTable, NULL written as
// "NULL".
const char kExpected[] =
    "1|O'Neil|12.5|2026-12-17|9000000000\n"
    "2|杭; DROP TABLE keep; --|-0.25|2027-01-02|1\n"
    "3||NULL|NULL|NULL\n"
    "4|\"quoted\"|1000|2026-01-31|-5\n";

// SQLite keeps each value as sent: the dates as the table writes them.
const char kSqliteExpected[] =
    "1|O'Neil|12.5|2026/12/17|9000000000\n"
    "2|杭; DROP TABLE keep; --|-0.25|2027/1/2|1\n"
    "3||NULL|NULL|NULL\n"
    "4|\"quoted\"|1000.0|2026/1/31|-5\n";

}  // namespace

TEST(OrvDbExportOdbc, APostgresqlTableReadsBackAsTheTable) {
  PgTestServer server;
  if (!server.Up()) GTEST_SKIP() << server.Why();
  ASSERT_TRUE(server.Sql("CREATE TABLE keep (id integer);\n"));
  OrvDb table;
  MakeTable(table);
  OrvDbErrorInfo error;
  const std::u16string connect = plat::FromUtf8(server.Connect() + "UID=postgres;");
  // The schema part is cut: the table is the part after the last dot.
  const std::u16string name = u"public.境界 \"杭\"";
  const char query[] =
      "SELECT id, coalesce(\"名 \"\"称\"\"\", 'NULL'), coalesce(x::text, 'NULL'), coalesce(day::text, 'NULL'),"
      " coalesce(big::text, 'NULL') FROM \"境界 \"\"杭\"\"\" ORDER BY id;";
  ASSERT_EQ(table.ExportOdbc(connect, name, 0, 0, nullptr, &error), 1) << plat::ToUtf8(error.description);
  const std::string want = kExpected;
  EXPECT_EQ(server.Psql(query), want);
  EXPECT_EQ(server.Psql("SELECT data_type FROM information_schema.columns WHERE table_name = '境界 \"杭\"' "
                        "ORDER BY ordinal_position;"),
            "integer\ncharacter varying\ndouble precision\ndate\nbigint\n");
  // Again, replacing the table; then kept and emptied by TRUNCATE.
  ASSERT_EQ(table.ExportOdbc(connect, name, 0, 0, nullptr, &error), 1) << plat::ToUtf8(error.description);
  ASSERT_EQ(table.ExportOdbc(connect, name, 0, kOrvExportKeepTable, nullptr, &error), 1)
      << plat::ToUtf8(error.description);
  EXPECT_EQ(server.Psql(query), want);
  EXPECT_NE(server.Log().find("TRUNCATE TABLE \"境界 \"\"杭\"\"\""), std::string::npos);
  EXPECT_EQ(server.Psql("SELECT count(*) FROM keep;"), "0\n");

  // A kept table whose columns do not take the rows: the insert fails, and
  // the rows that were there stay (the TRUNCATE is rolled back).
  ASSERT_TRUE(server.Sql("CREATE TABLE narrow (id integer); INSERT INTO narrow VALUES (42);\n"));
  EXPECT_EQ(table.ExportOdbc(connect, u"narrow", 0, kOrvExportKeepTable, nullptr, &error), 0);
  EXPECT_NE(plat::ToUtf8(error.message).find("INSERT INTO \"narrow\" VALUES (?, ?, ?, ?, ?)"), std::string::npos)
      << plat::ToUtf8(error.message);
  EXPECT_FALSE(error.description.empty());
  EXPECT_EQ(server.Psql("SELECT id FROM narrow;"), "42\n");

  // An empty table: the target is made and holds nothing.
  OrvDb empty;
  empty.AddFieldNamed(1, u"id", 0, 16);
  ASSERT_EQ(empty.ExportOdbc(connect, u"empty", 0, 0, nullptr, &error), 1) << plat::ToUtf8(error.description);
  EXPECT_EQ(server.Psql("SELECT count(*) FROM empty;"), "0\n");
}

TEST(OrvDbExportOdbc, AnSqliteTableReadsBackAsTheTableAndAKeptOneIsEmptiedByDelete) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
  TestScratch scratch;
  const std::string file = scratch.Path("out.sqlite");
  ASSERT_EQ(std::system(("sqlite3 '" + file + "' 'CREATE TABLE t (a);'").c_str()), 0);
  OrvDb table;
  MakeTable(table);
  OrvDbErrorInfo error;
  const std::u16string connect = plat::FromUtf8("Driver={SQLite3};Database=" + file + ";");
  // A new table shows the wait cursor once, while its columns are measured
  // and made; a kept one (below) shows none.
  static int waitBegun = 0, waitEnded = 0;
  QyScopedHook cursor(&QySetWaitCursorService, QyWaitCursorService{[] { ++waitBegun; }, [] { ++waitEnded; }});
  ASSERT_EQ(table.ExportOdbc(connect, u"境界 \"杭\"", 0, 0, nullptr, &error), 1) << plat::ToUtf8(error.description);
  EXPECT_EQ(waitBegun, 1);
  EXPECT_EQ(waitEnded, 1);
  const std::string query = "sqlite3 -separator '|' -nullvalue NULL '" + file +
                            "' 'SELECT * FROM \"境界 \"\"杭\"\"\" ORDER BY id;'";
  EXPECT_EQ(RunCommand(query), kSqliteExpected);
  // Kept: SQLite has no TRUNCATE, the DELETE empties the table.
  ASSERT_EQ(table.ExportOdbc(connect, u"main.境界 \"杭\"", 0, kOrvExportKeepTable, nullptr, &error), 1)
      << plat::ToUtf8(error.description);
  EXPECT_EQ(waitBegun, 1);
  EXPECT_EQ(RunCommand(query), kSqliteExpected);
  // The selected rows only, without the hidden field.
  table.GetField(1)->Hide[0] = 1;
  table.SetSelection({2, 4});
  ASSERT_EQ(table.ExportOdbc(connect, u"part", 0, kOrvExportSelected | kOrvExportNoHidden, nullptr, &error), 1)
      << plat::ToUtf8(error.description);
  EXPECT_EQ(RunCommand("sqlite3 -csv '" + file + "' 'SELECT * FROM part;'"), "2,-0.25,2027/1/2,1\n4,1000.0,2026/1/31,-5\n");
}

// Failures before a statement: a connection refused by the server leaves
// the connection text without its password; a database path goes to the
// Access route, which writes the file, not to ODBC.
TEST(OrvDbExportOdbc, AFailedConnectionShowsTheTextWithoutItsPasswordAndAPathWritesAnAccessFile) {
  TestScratch scratch;
  OrvDb table;
  MakeTable(table);
  OrvDbErrorInfo error;
  const std::u16string missing = plat::FromUtf8("Driver={SQLite3};Database=" + scratch.Path("none.sqlite") +
                                                ";UID=u;PWD=secret;");
  EXPECT_EQ(table.ExportOdbc(missing, u"t", 0, 0, nullptr, &error), 0);
  EXPECT_EQ(error.message.find(u"secret"), std::u16string::npos) << plat::ToUtf8(error.message);
  EXPECT_NE(error.message.find(u"none.sqlite"), std::u16string::npos) << plat::ToUtf8(error.message);
  // The texts are the access object's last error: the ODBC return code, the
  // driver's message and its state text.
  CODBCAccess access;
  ASSERT_EQ(access.Open(missing), 0);
  EXPECT_EQ(error.code, access.returnCode);
  EXPECT_EQ(error.code, -1);
  EXPECT_EQ(error.description, access.errorText);
  EXPECT_EQ(error.source, access.stateText);
  EXPECT_EQ(error.source.rfind(u"State:", 0), 0u) << plat::ToUtf8(error.source);
  // The direct connection of a kept table fails the same way.
  OrvDbErrorInfo kept;
  EXPECT_EQ(table.ExportOdbc(missing, u"t", 0, kOrvExportKeepTable, nullptr, &kept), 0);
  EXPECT_EQ(kept.source, access.stateText);
  EXPECT_EQ(kept.message, error.message);
  const std::string mdb = scratch.Path("out.mdb");
  EXPECT_EQ(table.ExportToDatabase(plat::FromUtf8(mdb), u"", u"t", 0, 0, nullptr, &error), 1);
  EXPECT_TRUE(std::filesystem::exists(mdb));
}

// The column types and widths: a text field 100 wide in a font 8 wide with
// short values is VARCHAR(13), 12 with "NoAddLSize"; a longer value widens
// it; currency reals are text; dates by their form; 64-bit integers FLOAT
// on request.
TEST(OrvDbExportOdbc, SqlTypeOfGivesTheTypesAndWidthsOfTheFields) {
  OrvDb table;
  const int text = AddField(table, 0, u"a\"b", false);
  table.GetField(text)->FieldSize = 100;
  AddField(table, 1, u"i", false);
  AddField(table, 3, u"big", false);
  AddField(table, 4, u"r", false);
  const int money = AddField(table, 4, u"money", false);
  table.GetField(money)->DispFlags |= kOrvDispCurrency;
  table.GetField(money)->FieldSize = 64;
  const uint8_t forms[] = {0x10, 0x12, 0x02};
  for (uint8_t form : forms) AddField(table, 23, (u"d" + std::u16string(1, char16_t(u'0' + form % 10))).c_str(), false, form);
  table.AppendRecords(1, -99);
  table.SetCellParsed(text, 1, u"short", 0);
  EXPECT_EQ(plat::ToUtf8(OrvDbSqlTypeOfWidth(&table, 0, 0, nullptr, 8)),
            "\"a\"\"b\" VARCHAR(13),\r\n\"i\" INTEGER,\r\n\"big\" bigint,\r\n\"r\" FLOAT,\r\n\"money\" VARCHAR(9),\r\n"
            "\"d6\" DATE,\r\n\"d8\" TIMESTAMP,\r\n\"d2\" TIME");
  QyWriteProfileInt(u"SystemEnvMgr", u"NoAddLSize", 1);
  const std::vector<int> some = {0, 2};
  EXPECT_EQ(plat::ToUtf8(OrvDbSqlTypeOfWidth(&table, 0, 0x80000000u, &some, 8)),
            "\"a\"\"b\" VARCHAR(12),\r\n\"big\" FLOAT");
  QyWriteProfileInt(u"SystemEnvMgr", u"NoAddLSize", 0);
  table.SetCellParsed(text, 1, u"a value of twenty-one", 0);
  table.GetField(1)->Hide[0] = 1;
  EXPECT_EQ(plat::ToUtf8(OrvDbSqlTypeOfWidth(&table, 0, kOrvExportNoHidden, &some, 8)), "\"a\"\"b\" VARCHAR(21),\r\n\"big\" bigint");
}
