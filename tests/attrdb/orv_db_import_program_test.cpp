// Linked tables read through the import program (velunor-import, built with
// the program): from PostgreSQL (a server of the test's own) and SQLite, by
// the ADO and the DAO forms; the parameter file's lines; a failing source
// leaves the table as it was with the program's error text; the parameter
// file is readable by the user alone while it exists and gone afterwards; a
// link whose connection fails is read through the program.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_import_program.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_db_odbc_link.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_temp_name.h"
#include "platform/plat_process.h"
#include "platform/plat_utf8.h"
#include "foundation/qy_mem_file.h"
#include "legacy_table_fixture.h"
#include "../support/fake_db_link_asker.h"
#include "../support/pg_test_server.h"
#include "../support/test_scratch.h"

namespace {

OrvImportProgram BuiltProgram() {
  OrvImportProgram program;
  program.path = plat::FromUtf8(VELUNOR_IMPORT_PROGRAM);
  program.exists = std::filesystem::exists(VELUNOR_IMPORT_PROGRAM);
  return program;
}

std::string Cell(OrvDb& table, int field, int record) {
  char16_t buffer[256] = {};
  table.GetCellText(field, record, buffer, 256, 0);
  return plat::ToUtf8(buffer);
}

// The rows of the table as "a|b|..." lines.
std::string Rows(OrvDb& table) {
  std::string out;
  for (int r = 1; r <= table.GetCount(0); ++r) {
    for (int f = 0; f < table.GetFieldCount(); ++f) out += (f ? "|" : "") + Cell(table, f, r);
    out += "\n";
  }
  return out;
}

// The files of the temporary folder whose names begin with "ORV".
std::vector<std::string> ScratchFiles() {
  std::vector<std::string> names;
  const std::string folder = plat::ToUtf8(QyGetTempFolder());
  std::error_code ignored;
  for (const auto& item : std::filesystem::directory_iterator(folder, ignored))
    if (item.path().filename().string().rfind("ORV", 0) == 0) names.push_back(item.path().string());
  return names;
}

}  // namespace

TEST(OrvDbImportProgram, TheParameterFilesHoldTheLinesOfTheirForms) {
  OrvDaoLink dao;
  dao.Mode = 1;
  dao.Title = u"t";
  dao.Path = u"/data/a.mdb";
  dao.Connect = u"ODBC;DSN=x";
  dao.SQL = u"SELECT 1";
  dao.TableName = u"roads";
  dao.QueryName = u"q";
  EXPECT_EQ(OrvImportParameterLines(dao, u"/tmp/r.ndv", u""),
            (std::vector<std::u16string>{u"1", u"t", u"/data/a.mdb", u"ODBC;DSN=x", u"SELECT 1", u"roads", u"q",
                                         u"/tmp/r.ndv"}));
  EXPECT_EQ(OrvImportParameterLines(dao, u"/tmp/r.ndv", u"/tmp/i.ndv").size(), 9u);
  OrvAdoLink ado;
  ado.Connect = u"Driver={SQLite3};Database=/a.sqlite;";
  ado.User = u"u";
  ado.Password = u"p";
  ado.TableName = u"roads";
  ado.SQL = u"SELECT * FROM roads";
  ado.ProcName = u"proc";
  struct Case {
    int mode;
    std::u16string table, sql;
  };
  const Case cases[] = {{1, u"roads", u""}, {2, u"", u"SELECT * FROM roads"}, {3, u"", u""}};
  for (const Case& c : cases) {
    ado.Mode = c.mode;
    const std::vector<std::u16string> lines = OrvImportParameterLines(ado, u"/tmp/r.ndv", u"");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], ado.Connect);
    EXPECT_EQ(lines[1], u"u");
    EXPECT_EQ(lines[2], u"p");
    EXPECT_EQ(lines[3], c.table) << c.mode;
    EXPECT_EQ(lines[4], c.sql) << c.mode;
    EXPECT_EQ(lines[5], u"/tmp/r.ndv");
    EXPECT_EQ(OrvImportParameterLines(ado, u"/tmp/r.ndv", u"/tmp/i.ndv").back(), u"/tmp/i.ndv");
  }
}

TEST(OrvDbImportProgram, PostgresqlAndSqliteTablesComeThroughTheProgram) {
  const OrvImportProgram program = BuiltProgram();
  ASSERT_TRUE(program.exists) << VELUNOR_IMPORT_PROGRAM;
  FakeDbLinkAsker asker(true);
  TestScratch scratch;
  // SQLite, by the ADO form and by the DAO form's "ODBC;" connection.
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") == 0) {
    const std::string file = scratch.Path("a.sqlite");
    ASSERT_EQ(std::system(("sqlite3 '" + file + "' \"CREATE TABLE roads (id INTEGER, name TEXT);"
                           " INSERT INTO roads VALUES (1, '国道 1号'), (2, 'O''Neil');\"").c_str()),
              0);
    OrvAdoLink ado;
    ado.Mode = 1;
    ado.Connect = plat::FromUtf8("Driver={SQLite3};Database=" + file + ";");
    ado.TableName = u"roads";
    OrvDb table;
    std::u16string message;
    ASSERT_NE(ImportThroughAdo(program, ado, &table, &message), 0) << plat::ToUtf8(message);
    EXPECT_EQ(Rows(table), "1|国道 1号\n2|O'Neil\n");
    EXPECT_TRUE(table.IsAdoLinked());
    EXPECT_TRUE(table.GetPathName().empty());
    // Again, into the table that now has fields: its template goes along.
    ASSERT_NE(ImportThroughAdo(program, ado, &table, &message), 0) << plat::ToUtf8(message);
    EXPECT_EQ(Rows(table), "1|国道 1号\n2|O'Neil\n");
    OrvDaoLink dao;
    dao.Mode = 1;
    dao.Connect = plat::FromUtf8("ODBC;Driver={SQLite3};Database=" + file + ";");
    dao.TableName = u"roads";
    OrvDb viaDao;
    ASSERT_NE(ImportThroughDao(program, dao, &viaDao, &message), 0) << plat::ToUtf8(message);
    EXPECT_EQ(Rows(viaDao), "1|国道 1号\n2|O'Neil\n");
    EXPECT_TRUE(viaDao.IsDaoLinked());
  }
  PgTestServer server;
  if (!server.Up()) GTEST_SKIP() << server.Why();
  ASSERT_TRUE(server.Sql("CREATE TABLE pts (id integer, name text, x double precision);\n"
                         "INSERT INTO pts VALUES (1, '杭', 12.5), (2, NULL, -0.25);\n"));
  OrvAdoLink ado;
  ado.Mode = 1;
  ado.Connect = plat::FromUtf8(server.Connect());
  ado.User = u"postgres";
  ado.TableName = u"pts";
  OrvDb table;
  std::u16string message;
  ASSERT_NE(ImportThroughAdo(program, ado, &table, &message), 0) << plat::ToUtf8(message);
  ASSERT_EQ(table.GetCount(0), 2);
  const std::string psql = server.Psql("SELECT id, coalesce(name, ''), x FROM pts ORDER BY id;");
  EXPECT_EQ(Cell(table, 0, 1) + "|" + Cell(table, 1, 1), psql.substr(0, psql.find('|', psql.find('|') + 1)));
  EXPECT_DOUBLE_EQ(std::stod(Cell(table, 2, 2)), -0.25);
  // A table the server does not have: the program's error comes back, the
  // table keeps its rows.
  ado.TableName = u"missing";
  message.clear();
  EXPECT_EQ(ImportThroughAdo(program, ado, &table, &message), 0);
  EXPECT_NE(message.find(u"missing"), std::u16string::npos) << plat::ToUtf8(message);
  EXPECT_EQ(table.GetCount(0), 2);
  EXPECT_TRUE(ScratchFiles().empty());
}

// A stand-in program that reports its parameter file's mode and keeps a copy
// of it: the file is the user's alone while it exists, and after the import
// no file of it is left; a program that cannot start, or is missing, loads
// nothing.
TEST(OrvDbImportProgram, TheParameterFileIsPrivateAndAlwaysRemoved) {
  TestScratch scratch;
  const std::string copy = scratch.Path("copy.txt");
  const std::string script = scratch.Write("fake-import",
                                           "#!/bin/sh\n"
                                           "cp \"$3\" '" + copy + "'\n"
                                           "stat -c %a \"$3\" >&2\n"
                                           "exit 0\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  OrvImportProgram program;
  program.path = plat::FromUtf8(script);
  program.exists = true;
  OrvAdoLink ado;
  ado.Mode = 3;
  ado.Connect = u"Driver={SQLite3};Database=/none.sqlite;";
  ado.Password = u"secret";
  ado.ProcName = u"p";
  OrvDb table;
  table.AddFieldNamed(1, u"id", 0, 16);
  table.AppendRecords(1, -99);
  std::u16string message;
  EXPECT_EQ(ImportThroughAdo(program, ado, &table, &message), 0);
  EXPECT_EQ(plat::ToUtf8(message), "600\r\n");
  std::ifstream in(copy, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // Seven lines: mode 3 leaves lines 4 and 5 empty, the template is last.
  EXPECT_EQ(text.substr(0, text.find("\r\n\r\n\r\n") + 6),
            "Driver={SQLite3};Database=/none.sqlite;\r\n\r\nsecret\r\n\r\n\r\n");
  size_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 7u);
  EXPECT_EQ(table.GetCount(0), 1);
  EXPECT_TRUE(ScratchFiles().empty());
  program.exists = false;
  EXPECT_EQ(ImportThroughAdo(program, ado, &table, &message), 0);
  program.path = plat::FromUtf8(scratch.Path("none"));
  program.exists = true;
  message.clear();
  EXPECT_EQ(ImportThroughAdo(program, ado, &table, &message), 0);
  EXPECT_FALSE(message.empty());
  EXPECT_TRUE(ScratchFiles().empty());
}

// A program whose end cannot be read (its exit collected by nobody while
// SIGCHLD is ignored) fails with the system's text of the wait's error,
// even though it wrote no error text.
TEST(OrvDbImportProgram, AProgramWhoseEndCannotBeReadFailsWithTheSystemsText) {
  TestScratch scratch;
  const std::string script = scratch.Write("quiet-import", "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  struct Case {
    const char* what;
    bool ignoreChildren;
    int result, exitCode;
    std::u16string message;
  };
  const Case cases[] = {
      {"its end read", false, 1, 0, u"before"},
      {"its end not read", true, 0, -1, plat::FromUtf8(plat::ErrorText(ECHILD))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct sigaction ignore {}, kept {};
    ignore.sa_handler = SIG_IGN;
    if (c.ignoreChildren) ASSERT_EQ(sigaction(SIGCHLD, &ignore, &kept), 0);
    int exitCode = 7;
    std::u16string message = u"before";
    const int result = OrvRunHelperProgram({plat::FromUtf8(script)}, &exitCode, &message);
    if (c.ignoreChildren) sigaction(SIGCHLD, &kept, nullptr);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(message, c.message);
  }
}

// A link whose direct connection fails (a PostgreSQL socket folder that does
// not exist) goes to the import program of the "Zadar" "Path" setting, here
// a stand-in that hands back a table written beforehand: the table takes
// its rows and keeps its own link and title. When the program fails too,
// the error record holds kind 3 and the program's text, and the table is
// as it was.
TEST(OrvDbImportProgram, ALinkWhoseConnectionFailsIsReadThroughTheProgram) {
  if (std::system("odbcinst -q -d -n 'PostgreSQL Unicode' > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "no PostgreSQL Unicode driver (odbc-postgresql)";
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  FakeDbLinkAsker asker(true);
  {
    OrvDb handed;
    handed.AddFieldNamed(1, u"id", 0, 16);
    handed.AppendRecords(2, -99);
    handed.SetCellInt(0, 1, 7);
    handed.SetCellInt(0, 2, 8);
    CFile file(scratch.Wide("handed.ndv"), CFile::modeCreate | CFile::modeWrite);
    int code = 0;
    ASSERT_TRUE(handed.SaveBinary(&file, &code, nullptr));
  }
  // The result file is line 6 of the ADO form's parameter file ($3).
  const std::string good = scratch.Write("good-import",
                                         "#!/bin/sh\n"
                                         "result=$(sed -n 6p \"$3\" | tr -d '\\r')\n"
                                         "cp '" + scratch.Path("handed.ndv") + "' \"$result\"\n");
  const std::string bad = scratch.Write("bad-import", "#!/bin/sh\necho 'no such driver here' >&2\nexit 1\n");
  for (const std::string& script : {good, bad})
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

  OrvAdoLink link;
  link.Mode = 1;
  link.Connect = plat::FromUtf8("Driver={PostgreSQL Unicode};Server=" + scratch.Path("no-socket") +
                                ";Port=5432;Database=none;");
  link.User = u"postgres";
  link.TableName = u"pts";
  OrvDb table;
  table.SetTitle(u"杭");
  table.AddFieldNamed(1, u"id", 0, 16);
  table.AppendRecords(1, -99);

  QyWriteProfileString(u"Zadar", u"Path", plat::FromUtf8(bad).c_str());
  OrvDbErrorInfo error;
  EXPECT_EQ(OrvDbSelectPaged(&table, link, nullptr, &error), 0);
  EXPECT_EQ(error.kind, 3);
  EXPECT_EQ(plat::ToUtf8(error.description), "no such driver here");
  EXPECT_EQ(table.GetCount(0), 1);

  QyWriteProfileString(u"Zadar", u"Path", plat::FromUtf8(good).c_str());
  ASSERT_EQ(OrvDbSelectPaged(&table, link, nullptr, &error), 1) << plat::ToUtf8(error.description);
  EXPECT_EQ(Rows(table), "7\n8\n");
  EXPECT_EQ(table.GetTitle(), u"杭");
  EXPECT_TRUE(table.IsAdoLinked());
  EXPECT_EQ(table.GetAdoLink().Connect, link.Connect);
  EXPECT_TRUE(ScratchFiles().empty());

  // The import program itself never hands a link on: the connection's own
  // error stands.
  QyWriteProfileString(u"Zadar", u"Path", plat::FromUtf8(bad).c_str());
  OrvDbSetImportProgramFallback(false);
  EXPECT_EQ(OrvDbSelectPaged(&table, link, nullptr, &error), 0);
  EXPECT_NE(plat::ToUtf8(error.description), "no such driver here");
  OrvDbSetImportProgramFallback(true);
  QyResetProfileStore();
}

// An import program that answers every DAO import with a table of `rows`
// records (ids 41, 42, ...) of its own; its path.
std::string WriteDaoImportProgram(TestScratch& scratch, int rows) {
  OrvDb handed;
  handed.AddFieldNamed(1, u"id", 0, 16);
  handed.AppendRecords(rows, -99);
  for (int r = 1; r <= rows; ++r) handed.SetCellInt(0, r, 40 + r);
  {
    CFile file(scratch.Wide("handed.ndv"), CFile::modeCreate | CFile::modeWrite);
    int code = 0;
    EXPECT_TRUE(handed.SaveBinary(&file, &code, nullptr));
  }
  return scratch.Write("good-dao-import",
                       "#!/bin/sh\n"
                       "[ \"$1\" = -DaoImport ] || exit 2\n"
                       "result=$(sed -n 8p \"$3\" | tr -d '\\r')\n"
                       "cp '" + scratch.Path("handed.ndv") + "' \"$result\"\n");
}

// The schema text an applier was handed, and what it does to the table: the
// first field renamed and the title changed (which the load puts back).
std::string g_appliedSchema;
int RenameFirstField(CFile* file, OrvDb* table) {
  g_appliedSchema.clear();
  char buffer[256];
  for (unsigned got; (got = file->Read(buffer, sizeof buffer)) > 0;) g_appliedSchema.append(buffer, got);
  table->SetFieldName(0, u"番号");
  table->SetTitle(u"schema");
  return 1;
}

// A table holding an import schema has it applied again, from its start,
// after the import program has read its DAO link; the table keeps its
// title. Without an applier the schema is kept and nothing is mapped.
TEST(OrvDbImportProgram, AStoredImportSchemaMapsTheFieldsTheProgramRead) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  const std::string good = WriteDaoImportProgram(scratch, 2);
  std::filesystem::permissions(good, std::filesystem::perms::owner_all);
  QyWriteProfileString(u"Zadar", u"Path", plat::FromUtf8(good).c_str());
  OrvDaoLink link;
  link.Mode = 1;
  link.Path = plat::FromUtf8(scratch.Path("gone.mdb"));
  link.TableName = u"pts";
  const std::string schema = "<FieldDef><OrgName>id</OrgName><OrvName>番号</OrvName></FieldDef>";
  for (bool installed : {true, false}) {
    SCOPED_TRACE(installed);
    OrvDb table;
    table.SetTitle(u"杭");
    table.SetDaoLink(link, 1, 1);
    table.memoryBlock.assign(schema.begin(), schema.end());
    g_appliedSchema.clear();
    const OrvImportSchemaApplier previous = OrvSetImportSchemaApplier(installed ? &RenameFirstField : nullptr);
    OrvDbErrorInfo error;
    ASSERT_EQ(OrvDbLoadDaoLink(&table, &error), 1) << plat::ToUtf8(error.description);
    OrvSetImportSchemaApplier(previous);
    ASSERT_EQ(table.GetCount(0), 2);
    EXPECT_EQ(plat::ToUtf8(table.GetField(0)->Name), installed ? "番号" : "id");
    EXPECT_EQ(g_appliedSchema, installed ? schema : "");
    EXPECT_EQ(table.GetTitle(), u"杭");
    EXPECT_EQ(std::string(table.memoryBlock.begin(), table.memoryBlock.end()), schema);
  }
  QyResetProfileStore();
}

// A DAO link whose database cannot be opened here (the file is gone) is read
// through the import program, whose parameter file names the result on its
// eighth line; when the program fails too the error record holds kind 3 and
// its text, and the table is as it was. An older table body with such a link
// is loaded the same way when it is read.
TEST(OrvDbImportProgram, ADaoLinkThatCannotBeOpenedIsReadThroughTheProgram) {
  TestScratch scratch;
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  const std::string good = WriteDaoImportProgram(scratch, 3);
  const std::string bad = scratch.Write("bad-dao-import", "#!/bin/sh\necho 'cannot open the database' >&2\nexit 1\n");
  for (const std::string& script : {good, bad})
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

  OrvDaoLink link;
  link.Mode = 1;
  link.Path = plat::FromUtf8(scratch.Path("gone.mdb"));
  link.TableName = u"pts";
  OrvDb table;
  table.SetTitle(u"杭");
  table.AddFieldNamed(1, u"id", 0, 16);
  table.AppendRecords(1, -99);
  table.SetDaoLink(link, 1, 1);

  QyWriteProfileString(u"Zadar", u"Path", plat::FromUtf8(bad).c_str());
  OrvDbErrorInfo error;
  EXPECT_EQ(OrvDbLoadDaoLink(&table, &error), 0);
  EXPECT_EQ(error.kind, 3);
  EXPECT_EQ(plat::ToUtf8(error.description), "cannot open the database");
  EXPECT_EQ(table.GetCount(0), 1);

  QyWriteProfileString(u"Zadar", u"Path", plat::FromUtf8(good).c_str());
  ASSERT_EQ(OrvDbLoadDaoLink(&table, &error), 1) << plat::ToUtf8(error.description);
  EXPECT_EQ(Rows(table), "41\n42\n43\n");
  EXPECT_EQ(table.GetTitle(), u"杭");
  EXPECT_TRUE(table.IsDaoLinked());
  EXPECT_EQ(table.GetDaoLink().Path, link.Path);
  EXPECT_TRUE(table.IsDaoLinkLoaded(0));
  EXPECT_TRUE(ScratchFiles().empty());

  // A link that names nothing is not handed on.
  OrvDb empty;
  empty.AddFieldNamed(1, u"id", 0, 16);
  empty.SetDaoLink(OrvDaoLink{}, 1, 1);
  EXPECT_EQ(OrvDbLoadDaoLink(&empty, &error), 0);
  EXPECT_EQ(empty.GetCount(0), 0);

  // The import program itself never hands a link on.
  OrvDb again;
  again.AddFieldNamed(1, u"id", 0, 16);
  again.SetDaoLink(link, 1, 1);
  OrvDbSetImportProgramFallback(false);
  EXPECT_EQ(OrvDbLoadDaoLink(&again, &error), 0);
  OrvDbSetImportProgramFallback(true);
  EXPECT_EQ(again.GetCount(0), 0);

  // An older table body linked to the gone database takes the program's rows.
  legacy_fixture::Body body;
  body.title = u"旧い属性表";
  body.fields = {{u"id", 1, 16}};
  body.recordCount = 0;
  body.columns.push_back(legacy_fixture::PlainColumn<int32_t>({0}));
  body.dao = legacy_fixture::DaoBlock(28, 1, {u"", link.Path, u"", u"", u"pts", u""});
  body.linked = 1;
  std::vector<uint8_t> bytes = body.Bytes();
  QyMemFile file(bytes.data(), bytes.size(), 0, false);
  OrvDb older;
  int code = -1;
  ASSERT_EQ(older.ReadLegacyBody(&file, &code, nullptr, 0xFFFFFFFFu), 1);
  EXPECT_EQ(Rows(older), "41\n42\n43\n");
  EXPECT_EQ(older.GetTitle(), u"旧い属性表");
  QyResetProfileStore();
}
