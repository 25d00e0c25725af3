// The connection texts of database links: password parts, the data file a
// text names, and the Access link made from a DAO link; and the fallbacks
// of a DAO-linked table's load against SQLite files and Access paths.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_db_odbc_link.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "../support/fake_db_link_asker.h"
#include "../support/test_scratch.h"

namespace {

TEST(OrvDbLinkConnectText, PasswordPartsAndTheirStrip) {
  struct Case {
    std::u16string text, part, stripped;
  };
  const Case cases[] = {
      {u"DRIVER={x};PWD=;UID=a", u";PWD=", u"DRIVER={x};UID=a"},
      {u"DRIVER={x};pwd=s;UID=a", u";", u"DRIVER={x};pwd=s;UID=a"},
      {u"PWD=1;UID=a;PWD=2", u";PWD=2", u"UID=a"},
      {u"ODBC;DSN=d;UID=u;PWD=secret", u";PWD=secret", u"ODBC;DSN=d;UID=u"},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OrvDbPasswordPart(c.text), c.part) << plat::ToUtf8(c.text);
    EXPECT_EQ(OrvStripConnectPassword(c.text), c.stripped) << plat::ToUtf8(c.text);
  }
}

TEST(OrvDbLinkConnectText, TheDataFileIsFoundAndOnlyItsValueExpanded) {
  TestScratch scratch;
  const std::string file = scratch.Write("台帳.mdb", "x");
  setenv("VELUNOR_TEST_DATA", scratch.Path().c_str(), 1);
  setenv("VELUNOR_TEST_HOST", "elsewhere.example", 1);
  struct Case {
    const char* what;
    std::u16string text, file;
  };
  const Case cases[] = {
      {"Dbq with a variable", u"Driver={MDBTools};Dbq=%VELUNOR_TEST_DATA%/台帳.mdb;", plat::FromUtf8(file)},
      {"Data Source first", u"Data Source=/a.db;DBQ=/b.mdb;", u"/a.db"},
      {"no ; after the value", u"Driver={MDBTools};DBQ=/x.mdb", u""},
      {"no file named", u"DSN=d;UID=u;", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(OrvGetConnectFile(c.text), c.file) << c.what;

  // A relative file beside the table's folder; the rest of the text, a
  // server name among it, keeps its variables unexpanded.
  const std::u16string resolved = OrvResolveConnectFile(
      u"Driver={MDBTools};Server=%VELUNOR_TEST_HOST%;DBQ=台帳.mdb;", nullptr, plat::FromUtf8(scratch.Path()));
  EXPECT_EQ(resolved, u"Driver={MDBTools};Server=%VELUNOR_TEST_HOST%;DBQ=" + plat::FromUtf8(file) + u";");
  EXPECT_EQ(OrvGetConnectValue(u"SERVER=db1;DATABASE=survey", u"SERVER="), u"db1");
  EXPECT_EQ(OrvGetConnectValue(u"SERVER=db1;DATABASE=survey", u"DATABASE="), u"survey");
  EXPECT_EQ(OrvGetConnectValue(u"server=db1", u"SERVER="), u"");
  unsetenv("VELUNOR_TEST_DATA");
  unsetenv("VELUNOR_TEST_HOST");
}

TEST(OrvDbLinkConnectText, OnlyAccessFilesGetAnOdbcLink) {
  struct Case {
    int mode;
    std::u16string path;
    int built;
  };
  const Case cases[] = {{1, u"/d/a.MDB", 1}, {1, u"/d/a.accdb", 1}, {1, u"/d/a.xlsx", 0},
                        {1, u"/d/a.xls", 0}, {1, u"/d/a.csv", 0},   {0, u"/d/a.mdb", 0}, {1, u"", 0}};
  for (const Case& c : cases) {
    OrvDaoLink dao;
    dao.Mode = c.mode;
    dao.Path = c.path;
    dao.TableName = u"杭";
    OrvAdoLink ado;
    EXPECT_EQ(OrvDbBuildOdbcConnect(dao, &ado), c.built) << plat::ToUtf8(c.path);
    if (c.built) {
      EXPECT_EQ(ado.Connect, u"Driver={MDBTools};DBQ=" + c.path + u";");
      EXPECT_EQ(ado.Mode, 1);
      EXPECT_EQ(ado.TableName, u"杭");
    }
  }
}

int Reload(OrvDb& table, OrvDb* loaded, uint32_t mask = 0xFFFFFFFF) {
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(table.SaveBinary(&file, &code, nullptr), 1);
  file.SeekToBegin();
  loaded->LoadBinary(&file, &code, nullptr, mask);
  return code;
}

TEST(OrvDbLinkConnectText, ADaoLinkedTablesLoadAndItsFallbacks) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0 ||
      std::system("command -v sqlite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) or sqlite3 is not installed";
  FakeDbLinkAsker asker(true);
  TestScratch scratch;
  const std::string db = scratch.Path("survey.db");
  ASSERT_EQ(std::system(("sqlite3 '" + db +
                         "' \"CREATE TABLE pts (id INTEGER, flag BIT, name TEXT); INSERT INTO pts VALUES (1, 1, 'a'),"
                         " (2, 0, 'b'); CREATE VIEW named AS SELECT name FROM pts WHERE id = 2;\"")
                            .c_str()),
            0);
  const std::string mdb = scratch.Write("broken.mdb", std::string(4096, 'x'));
  struct Case {
    const char* what;
    OrvDaoLink link;
    int code;
    int32_t records;
    bool daoAfter;  // the table is linked through DAO afterwards
  };
  auto dao = [](int mode, const std::string& connect, const std::u16string& path, const std::u16string& table,
                const std::u16string& query, const std::u16string& sql) {
    OrvDaoLink l;
    l.Mode = mode;
    l.Connect = plat::FromUtf8(connect);
    l.Path = path;
    l.TableName = table;
    l.QueryName = query;
    l.SQL = sql;
    return l;
  };
  const std::string odbc = "ODBC;Driver=SQLite3;Database=" + db + ";";
  const Case cases[] = {
      {"a table over ODBC", dao(1, odbc, u"", u"pts", u"", u""), 0, 2, true},
      {"a stored query (a view)", dao(0, odbc, u"", u"", u"named", u""), 0, 1, true},
      {"an SQL text", dao(2, odbc, u"", u"", u"", u"SELECT id FROM pts WHERE id > 1"), 0, 1, true},
      {"a text file", dao(1, "", u"/nowhere/x.csv", u"x", u"", u""), 1012, 0, true},
      {"an Access file MDBTools cannot read: the DAO link is put back", dao(1, "", plat::FromUtf8(mdb), u"t", u"", u""),
       1012, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrvDb table;
    table.SetDaoLink(c.link, 1, 1);
    OrvDb loaded;
    EXPECT_EQ(Reload(table, &loaded), c.code);
    EXPECT_EQ(loaded.GetCount(0), c.records);
    EXPECT_EQ(static_cast<bool>(loaded.IsDaoLinked()), c.daoAfter);
  }
  // A BIT column becomes a boolean field.
  OrvDb table;
  table.SetDaoLink(cases[0].link, 1, 1);
  OrvDb loaded;
  ASSERT_EQ(Reload(table, &loaded), 0);
  EXPECT_EQ(loaded.GetField(1)->Type, kOrvFieldBool);

  // A read without the records (the header-only read) never connects: the
  // database file may even be gone.
  std::remove(db.c_str());
  OrvDb header;
  EXPECT_EQ(Reload(table, &header, 0xFFFFFFFE), 0);
  EXPECT_EQ(header.GetCount(0), 0);
}

TEST(OrvDbLinkConnectText, AnSqliteTableIsReadInPagesByItsRowid) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0 ||
      std::system("command -v sqlite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) or sqlite3 is not installed";
  FakeDbLinkAsker asker(true);
  TestScratch scratch;
  const std::string db = scratch.Path("big.db");
  ASSERT_EQ(std::system(("sqlite3 '" + db +
                         "' \"CREATE TABLE big (id INTEGER, v TEXT); WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT"
                         " n + 1 FROM g WHERE n < 25000) INSERT INTO big SELECT n, 'v' || n FROM g;\"")
                            .c_str()),
            0);
  QyWriteProfileInt(u"SystemEnvMgr", u"ADOBigData", 1);
  QyWriteProfileInt(u"SystemEnvMgr", u"ADOBigDataStep", 10000);
  QyWriteProfileString(u"SystemEnvMgr", u"ADOBigDataUniqKey", u"rowid");
  OrvAdoLink link;
  link.Mode = 1;
  link.Connect = plat::FromUtf8("Driver=SQLite3;Database=" + db + ";");
  link.TableName = u"big";
  OrvDb table;
  OrvDbErrorInfo error;
  EXPECT_EQ(OrvDbSelectPaged(&table, link, nullptr, &error), 1) << plat::ToUtf8(error.message);
  QyWriteProfileString(u"SystemEnvMgr", u"ADOBigData", nullptr);
  QyWriteProfileString(u"SystemEnvMgr", u"ADOBigDataStep", nullptr);
  QyWriteProfileString(u"SystemEnvMgr", u"ADOBigDataUniqKey", nullptr);
  ASSERT_EQ(table.GetCount(0), 25000);
  for (int32_t r : {1, 10000, 10001, 25000}) EXPECT_EQ(table.GetCellInt(0, r, 1), r);
}

}  // namespace
