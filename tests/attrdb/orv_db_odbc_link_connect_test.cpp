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
#include "attrdb/orv_db_odbc_link_dialect.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_scoped_hook.h"
#include "platform/plat_utf8.h"
#include "../support/fake_db_link_asker.h"
#include "../support/test_scratch.h"

namespace {

OrvBase* g_project = nullptr;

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

// The data files a text names are looked for beside the table's file, then
// its project's, then the folder given; each of "Data Source=" and "Dbq=" on
// its own, and a name found nowhere stays as the text wrote it.
TEST(OrvDbLinkConnectText, EachDataFileIsLookedForBesideTheTableItsProjectAndTheFolder) {
  TestScratch scratch;
  const std::string projectFile = scratch.Write("proj/survey.orv", "x");
  const std::string besideProject = scratch.Write("proj/台帳.mdb", "x");
  const std::string inFolder = scratch.Write("dir/b.db", "x");
  OrvBase project;
  project.SetPathName(plat::FromUtf8(projectFile).c_str());
  project.SetObjectId(4712);
  QyScopedHook<OrvProjectFinder> finder{&OrvSetProjectFinder, [](int) { return g_project; }};
  g_project = &project;
  OrvDb table;
  table.SetPathName(u"/nowhere/points.ndv");
  table.SetOwnerProject(&project);
  setenv("VELUNOR_TEST_GONE", "/gone", 1);
  struct Case {
    const char* what;
    std::u16string text, resolved;
  };
  const Case cases[] = {
      {"beside the project's file", u"DBQ=台帳.mdb;", u"DBQ=" + plat::FromUtf8(besideProject) + u";"},
      {"both keys", u"Data Source=b.db;Dbq=台帳.mdb;",
       u"Data Source=" + plat::FromUtf8(inFolder) + u";Dbq=" + plat::FromUtf8(besideProject) + u";"},
      {"found nowhere: unchanged, unexpanded", u"DBQ=%VELUNOR_TEST_GONE%/x.mdb;", u"DBQ=%VELUNOR_TEST_GONE%/x.mdb;"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OrvResolveConnectFile(c.text, &table, plat::FromUtf8(scratch.Path("dir"))), c.resolved) << c.what;
  unsetenv("VELUNOR_TEST_GONE");
  g_project = nullptr;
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
  // An Access file named bare is looked for beside the table's file; a
  // file that is nowhere is no error to report.
  if (std::system("odbcinst -q -d -n MDBTools > /dev/null 2>&1") == 0) {
    struct Access {
      const char* what;
      std::u16string path;
      int32_t kind;
      bool openedFrom;  // only the file the table was opened from lies beside the database
    };
    OrvBase project;
    project.SetPathName(u"/elsewhere/survey.orv");
    project.SetObjectId(4711);
    QyScopedHook<OrvProjectFinder> finder{&OrvSetProjectFinder, [](int) { return g_project; }};
    g_project = &project;
    const Access access[] = {{"found beside the table, unreadable", u"broken.mdb", 3, false},
                             {"found beside the file the table was opened from", u"broken.mdb", 3, true},
                             {"nowhere", u"missing.mdb", 0, false}};
    for (const Access& a : access) {
      SCOPED_TRACE(a.what);
      OrvDb linked;
      if (a.openedFrom) {
        // The table and its project name other folders.
        linked.SetPathName(u"/nowhere/points.ndv");
        linked.SetOwnerProject(&project);
        linked.SetOpenedFileName(plat::FromUtf8(scratch.Path("points-.ndv")));
      } else {
        linked.SetPathName(plat::FromUtf8(scratch.Path("points.ndv")).c_str());
      }
      OrvDbErrorInfo error;
      EXPECT_EQ(OrvDbOdbcRefreshDao(&linked, dao(1, ";PWD=x", a.path, u"t", u"", u""), &error), 0);
      EXPECT_EQ(error.kind, a.kind) << plat::ToUtf8(error.message);
    }
  }

  // A BIT column becomes a boolean field.
  OrvDb table;
  table.SetDaoLink(cases[0].link, 1, 1);
  OrvDb loaded;
  ASSERT_EQ(Reload(table, &loaded), 0);
  EXPECT_EQ(loaded.GetField(1)->Type, kOrvFieldBool);

  // Once loaded, a second open without force answers at once and leaves the
  // records as they are; with force it reads the database again, and a
  // selection that reaches past the records read is dropped.
  {
    auto sqlite = [&](const std::string& sql) {
      return std::system(("sqlite3 '" + db + "' \"" + sql + "\"").c_str());
    };
    ASSERT_EQ(sqlite("INSERT INTO pts VALUES (3, 0, 'c');"), 0);
    OrvDbErrorInfo error;
    EXPECT_EQ(OrvDbOpenDaoLink(&loaded, 0, &error), 1);
    EXPECT_EQ(loaded.GetCount(0), 2);
    EXPECT_EQ(OrvDbOpenDaoLink(&loaded, 1, &error), 1) << plat::ToUtf8(error.message);
    EXPECT_EQ(loaded.GetCount(0), 3);
    loaded.SetSelection({1, 3});
    ASSERT_EQ(sqlite("DELETE FROM pts WHERE id = 3;"), 0);
    EXPECT_EQ(OrvDbOpenDaoLink(&loaded, 1, &error), 1) << plat::ToUtf8(error.message);
    EXPECT_EQ(loaded.GetCount(0), 2);
    EXPECT_EQ(loaded.IsRecordSelected(1), 0);
    // A selection within the records stays.
    loaded.SetSelection({2});
    EXPECT_EQ(OrvDbOpenDaoLink(&loaded, 1, &error), 1);
    EXPECT_EQ(loaded.IsRecordSelected(2), 1);
    // A table that was never loaded reads the database without force; one
    // whose link is off or which has an ADO link never opens the DAO link.
    OrvDb fresh;
    fresh.SetDaoLink(cases[0].link, 1, 1);
    EXPECT_EQ(OrvDbOpenDaoLink(&fresh, 0, &error), 1);
    EXPECT_EQ(fresh.GetCount(0), 2);
    OrvDb off;
    off.SetDaoLink(cases[0].link, 0, 1);
    EXPECT_EQ(OrvDbOpenDaoLink(&off, 1, &error), 0);
    OrvDb both;
    both.SetDaoLink(cases[0].link, 1, 1);
    OrvAdoLink ado;
    ado.Mode = 1;
    ado.Connect = u"Driver=SQLite3;Database=" + plat::FromUtf8(db) + u";";
    ado.TableName = u"pts";
    both.SetAdoLink(ado, 1, 1);
    EXPECT_EQ(OrvDbOpenDaoLink(&both, 1, &error), 0);
    EXPECT_EQ(both.GetCount(0), 0);
  }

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

// The workbook reader of the test: a table of two text fields, the path it
// was asked for kept.
std::u16string askedPath, askedSheet;
OrvDb* FakeSheet(const std::u16string& path, const std::u16string& sheet, const std::u16string&) {
  askedPath = path;
  askedSheet = sheet;
  if (!QyFileExists(path)) return nullptr;
  auto* read = new OrvDb;
  read->AddFieldNamed(kOrvFieldString, u"名称", 0, 16);
  read->AddFieldNamed(kOrvFieldString, u"値", 0, 16);
  read->SetRecordCount(2);
  read->SetCellParsed(0, 1, u"北", 0);
  read->SetCellParsed(1, 1, u"1", 0);
  read->SetCellParsed(0, 2, u"南", 0);
  read->SetCellParsed(1, 2, u"2", 0);
  return read;
}

TEST(OrvDbLinkConnectText, AWorkbookThatMovedBesideTheTableIsReadDirectly) {
  TestScratch scratch;
  const std::string book = scratch.Write("台帳.xlsx", "x");
  const OrvWorkbookSheetReader previous = OrvSetWorkbookSheetReader(&FakeSheet);
  struct Case {
    const char* what;
    int mode;
    std::u16string path;
    int code;
    int32_t records;
  };
  const Case cases[] = {
      {"a sheet link whose workbook moved", 0, u"/old/place/台帳.xlsx", 0, 2},
      {"a table link to a workbook", 1, u"/old/place/台帳.XLSX", 0, 2},
      {"a workbook nowhere", 0, u"/old/place/ない.xlsx", 1012, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrvDb table;
    table.AddFieldNamed(kOrvFieldString, u"名称", 0, 16);
    table.AddFieldNamed(kOrvFieldString, u"値", 0, 16);
    OrvDaoLink dao;
    dao.Mode = c.mode;
    dao.Path = c.path;
    dao.TableName = u"Sheet1$";
    table.SetDaoLink(dao, 1, 1);
    QyMemFile file;
    int code = 0;
    ASSERT_EQ(table.SaveBinary(&file, &code, nullptr), 1);
    file.SeekToBegin();
    OrvDb loaded;
    loaded.SetPathName(plat::FromUtf8(scratch.Path("points.ndv")).c_str());
    loaded.LoadBinary(&file, &code, nullptr);
    EXPECT_EQ(code, c.code);
    ASSERT_EQ(loaded.GetCount(0), c.records);
    EXPECT_EQ(askedSheet, u"Sheet1$");
    if (c.records) {
      EXPECT_EQ(askedPath, plat::FromUtf8(book));
      char16_t text[32];
      loaded.GetCellText(0, 2, text, 32, 0);
      EXPECT_EQ(std::u16string(text), u"南");
      EXPECT_FALSE(loaded.IsModified());
    }
  }
  OrvSetWorkbookSheetReader(previous);
}

TEST(OrvDbLinkConnectText, EnginesAreFoundInTheConnectionTextInOrder) {
  struct Case {
    std::u16string text;
    int engine;
  };
  const Case cases[] = {{u"Driver={PostgreSQL Unicode};", 2},
                        {u"Provider=Microsoft.ACE.OLEDB.12.0;Access", 3},
                        {u"Driver={SQL Server};Access", 3},
                        {u"Driver={Microsoft Excel Driver}", 0},
                        {u"Driver={SQL Server};", 4},
                        {u"Driver=SQLite3;", 0}};
  for (const Case& c : cases) EXPECT_EQ(OrvAdoEngineCode(c.text), c.engine) << plat::ToUtf8(c.text);
  QyWriteProfileInt(u"SystemEnvMgr", u"ADONoQuot", 7);
  EXPECT_EQ(OrvAdoEngineCode(u"Driver=SQLite3;"), 7);
  QyWriteProfileString(u"SystemEnvMgr", u"ADONoQuot", nullptr);
}

TEST(OrvDbLinkConnectText, ColumnDefinitionsOfATable) {
  OrvDb table;
  const int text = (table.AddFieldNamed(kOrvFieldString, u"名称", 0, 16), table.GetFieldCount() - 1);
  const int quoted = (table.AddFieldNamed(kOrvFieldString, u"a\"b", 0, 16), table.GetFieldCount() - 1);
  const int whole = (table.AddFieldNamed(kOrvFieldInteger, u"番号", 0, 16), table.GetFieldCount() - 1);
  const int big = (table.AddFieldNamed(kOrvFieldInteger64, u"大", 0, 16), table.GetFieldCount() - 1);
  const int real = (table.AddFieldNamed(kOrvFieldReal, u"実", 0, 16), table.GetFieldCount() - 1);
  const int money = (table.AddFieldNamed(kOrvFieldReal, u"金額", 0, 16), table.GetFieldCount() - 1);
  const int day = (table.AddFieldNamed(kOrvFieldDateTime, u"日", 0, 16), table.GetFieldCount() - 1);
  const int stamp = (table.AddFieldNamed(kOrvFieldDateTime, u"時刻", 0, 16), table.GetFieldCount() - 1);
  const int clock = (table.AddFieldNamed(kOrvFieldDateTime, u"時", 0, 16), table.GetFieldCount() - 1);
  const int hidden = (table.AddFieldNamed(kOrvFieldString, u"隠", 0, 16), table.GetFieldCount() - 1);
  table.GetField(text)->FieldSize = 100;
  table.GetField(quoted)->FieldSize = 8;
  table.GetField(money)->DispFlags |= kOrvDispCurrency;
  table.GetField(day)->DateTimeType = 0x10;
  table.GetField(stamp)->DateTimeType = 0x12;
  table.GetField(clock)->DateTimeType = 0x02;
  table.GetField(hidden)->FieldSize = 8;
  table.GetField(hidden)->Hide[0] = 1;
  table.SetRecordCount(1);
  table.SetCellParsed(text, 1, u"abcde", 0);
  table.SetCellParsed(quoted, 1, u"twelve chars", 0);
  table.SetCellParsed(money, 1, u"1", 0);
  (void)whole;
  (void)big;
  (void)real;
  const std::u16string all = OrvDbSqlTypeOfWidth(&table, 0, 0, nullptr, 8);
  EXPECT_EQ(all, u"\"名称\" VARCHAR(13),\r\n\"a\"\"b\" VARCHAR(12),\r\n\"番号\" INTEGER,\r\n\"大\" bigint,\r\n"
                 u"\"実\" FLOAT,\r\n\"金額\" VARCHAR(" + plat::FromUtf8(std::to_string(64 / 8 + 1)) +
                 u"),\r\n\"日\" DATE,\r\n\"時刻\" TIMESTAMP,\r\n\"時\" TIME,\r\n\"隠\" VARCHAR(2)");
  // Hidden fields left out, 64-bit integers as FLOAT, a list of fields.
  const std::vector<int> some = {big, hidden, 99, text};
  EXPECT_EQ(OrvDbSqlTypeOfWidth(&table, 0, 2 | 0x80000000u, &some, 8), u"\"大\" FLOAT,\r\n\"名称\" VARCHAR(13)");
  QyWriteProfileInt(u"SystemEnvMgr", u"NoAddLSize", 1);
  const std::vector<int> one = {text};
  EXPECT_EQ(OrvDbSqlTypeOfWidth(&table, 0, 0, &one, 8), u"\"名称\" VARCHAR(12)");
  QyWriteProfileString(u"SystemEnvMgr", u"NoAddLSize", nullptr);
}

}  // namespace
