// A linked SQLite table whose read fails part-way: the rows are read again
// from the first, a cell the driver cannot read is left empty and named in
// the error record, and a row that cannot be fetched fails the load. The
// failures are the SQLite ODBC driver's own: a BLOB column holding a text
// it cannot decode, and a view whose row takes the absolute value of the
// smallest 64-bit integer (an integer overflow).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_db_odbc_link.h"
#include "attrdb/orv_db_odbc_link_dialect.h"
#include "attrdb/orv_db_odbc_link_import.h"
#include "platform/plat_utf8.h"
#include "../support/fake_db_link_asker.h"
#include "../support/test_scratch.h"

namespace {

bool HasSqliteOdbc() {
  return std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") == 0 &&
         std::system("command -v sqlite3 > /dev/null 2>&1") == 0;
}

// pics: three rows of an id, a picture and a name; the second row's
// picture is the text X'zz', which the driver fails to read as bytes.
// broken: the names of pics, the second row's an integer overflow, so that
// fetching that row fails.
std::string MakeFailingDatabase(const TestScratch& scratch) {
  const std::string db = scratch.Path("failing.db");
  const std::string script = scratch.Write(
      "make.sql",
      "CREATE TABLE pics (id INTEGER, pic BLOB, name TEXT);\n"
      "INSERT INTO pics VALUES (1, x'0102', 'one');\n"
      "INSERT INTO pics VALUES (2, 'X''zz''', 'two');\n"
      "INSERT INTO pics VALUES (3, x'03', 'three');\n"
      "CREATE VIEW broken AS SELECT id,"
      " CASE WHEN id = 2 THEN abs(-9223372036854775807 - 1) ELSE name END AS name FROM pics;\n");
  if (std::system(("sqlite3 '" + db + "' < '" + script + "'").c_str()) != 0) return {};
  return db;
}

std::string Names(OrvDb& table, int field) {
  std::string names;
  char16_t buffer[256];
  for (int32_t r = 1; r <= table.GetCount(0); ++r) {
    buffer[0] = 0;
    table.GetCellText(field, r, buffer, 256, 0);
    names += (r > 1 ? "|" : "") + plat::ToUtf8(buffer);
  }
  return names;
}

std::vector<uint8_t> Picture(OrvDb& table, int32_t record) {
  std::vector<uint8_t> bytes;
  table.GetCellBytes(1, record, &bytes, 1);
  return bytes;
}

TEST(OrvDbOdbcLinkReread, AFailedReadIsReadAgainPastTheCellsThatCannotBeRead) {
  if (!HasSqliteOdbc()) GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) or sqlite3 is not installed";
  FakeDbLinkAsker asker(true);
  TestScratch scratch;
  const std::string db = MakeFailingDatabase(scratch);
  ASSERT_FALSE(db.empty());
  struct Case {
    const char* what;
    const char16_t* source;
    int skip;
    int result;
    const char* names;  // of the records read, field "name"
    const char* error;  // in the error record's description
  };
  const Case cases[] = {
      {"a picture that cannot be read", u"pics", 0, 1, "one|two|three", "conversion error"},
      {"the rows to skip are skipped again", u"pics", 1, 1, "two|three", "conversion error"},
      {"a row that cannot be fetched", u"broken", 0, 0, nullptr, "integer overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrvAdoLink link;
    link.Mode = 1;
    link.Connect = plat::FromUtf8("Driver=SQLite3;Database=" + db + ";");
    link.TableName = c.source;
    OrvDb table;
    if (c.skip) table.SetParamInt(u"@ADOSkipRecNum", c.skip);
    OrvDbErrorInfo error;
    EXPECT_EQ(OrvDbSelectPaged(&table, link, nullptr, &error), c.result);
    EXPECT_NE(plat::ToUtf8(error.description).find(c.error), std::string::npos) << plat::ToUtf8(error.description);
    if (!c.names) continue;
    const int name = table.FindField(u"name");
    ASSERT_GE(name, 0);
    EXPECT_EQ(Names(table, name), c.names);
    const int32_t failed = 2 - c.skip;
    EXPECT_TRUE(Picture(table, failed).empty()) << "the cell that cannot be read is empty";
    EXPECT_EQ(Picture(table, failed + 1), std::vector<uint8_t>{3});
    if (c.skip == 0) {
      EXPECT_EQ(Picture(table, 1), (std::vector<uint8_t>{1, 2}));
    }
  }
}

TEST(OrvDbOdbcLinkReread, ALaterPageReadAgainKeepsTheRecordsBeforeIt) {
  if (!HasSqliteOdbc()) GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) or sqlite3 is not installed";
  FakeDbLinkAsker asker(true);
  TestScratch scratch;
  const std::string db = MakeFailingDatabase(scratch);
  ASSERT_FALSE(db.empty());
  OrvAdoConnection connection;
  ASSERT_TRUE(connection.db.Connect("Driver=SQLite3;Database=" + db + ";", &connection.last))
      << connection.last.message;
  OrvDb table;
  OrvDbErrorInfo error;
  auto first = OrvDbOpenAdoQuery(connection, "SELECT id, pic, name FROM pics WHERE id <> 2", &error);
  ASSERT_TRUE(first) << plat::ToUtf8(error.message);
  ASSERT_EQ(OrvDbImportAdo(&table, connection, u"pics", *first, nullptr, &error, 1), 1);
  ASSERT_EQ(table.GetCount(0), 2);
  auto page = OrvDbOpenAdoQuery(connection, "SELECT id, pic, name FROM pics WHERE id >= 2 ORDER BY id", &error);
  ASSERT_TRUE(page) << plat::ToUtf8(error.message);
  EXPECT_EQ(OrvDbImportAdo(&table, connection, u"pics", *page, nullptr, &error, 2), 1);
  EXPECT_EQ(Names(table, 2), "one|three|two|three");
  EXPECT_EQ(Picture(table, 1), (std::vector<uint8_t>{1, 2}));
  EXPECT_TRUE(Picture(table, 3).empty());
  EXPECT_EQ(Picture(table, 4), std::vector<uint8_t>{3});
}

}  // namespace
