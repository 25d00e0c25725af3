// Connection texts read from files, rebuilt from their allowed parts: crafted
// texts that would load a library, read or write a file, create a database
// or smuggle a second attribute through a value are refused; the texts of
// real links come out in one form every reader splits alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/plat_odbc.h"
#include "platform/plat_odbc_connect_text.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"

namespace {

using plat::OdbcTextRefusal;

// Two registered drivers (one keeping its database in a file) and one data
// source of each kind; files exist where the set says.
class FakeOdbcCatalog : public plat::OdbcCatalog {
 public:
  bool FindDriver(const std::string& name, plat::OdbcSourceInfo* info) override {
    if (Upper(name) == "SQLITE3") *info = {"SQLite3", true};
    else if (Upper(name) == "POSTGRESQL UNICODE") *info = {"PostgreSQL Unicode", false};
    else return false;
    return true;
  }
  bool FindDataSource(const std::string& name, plat::OdbcSourceInfo* info) override {
    if (Upper(name) == "SURVEY") *info = {"survey", false};
    else if (Upper(name) == "LOCAL") *info = {"local", true};
    else return false;
    return true;
  }
  bool FileExists(const std::string& path) override { return files.count(path) != 0; }
  std::set<std::string> files = {"/data/a.db", "/data/b.xls", "/data/a=b.db", "/data/x}y.db"};

 private:
  static std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }
};

struct ConnectTextCase {
  const char* input;
  const char* rebuilt;  // null: refused
  OdbcTextRefusal refusal;
  const char* subject;
};

TEST(OdbcConnectText, CraftedTextsAreRefusedAndLinksComeOutRebuilt) {
  const ConnectTextCase cases[] = {
      // Links of the program's own forms.
      {"Driver=SQLite3;Database=/data/a.db;", "Driver={SQLite3};Database=/data/a.db;NoCreat=1;StepAPI=1;", OdbcTextRefusal::kNone, ""},
      {"ODBC;driver={sqlite3};database=/data/a.db", "Driver={SQLite3};Database=/data/a.db;NoCreat=1;StepAPI=1;", OdbcTextRefusal::kNone, ""},
      {"odbc;DSN=Survey;UID=me;PWD=secret", "DSN=survey;UID=me;PWD=secret;", OdbcTextRefusal::kNone, ""},
      {"Driver={PostgreSQL Unicode};Server=db.local;Port=5432;Database=gis;Uid=u;Pwd=p;",
       "Driver={PostgreSQL Unicode};Server=db.local;Port=5432;Database=gis;UID=u;PWD=p;", OdbcTextRefusal::kNone, ""},
      {"Driver={PostgreSQL Unicode};Server=s;Database=d;Trusted_Connection=yes;",
       "Driver={PostgreSQL Unicode};Server=s;Database=d;Trusted_Connection=yes;", OdbcTextRefusal::kNone, ""},
      {"Driver={PostgreSQL Unicode};dbq=/data/b.xls;ReadOnly=false;",
       "Driver={PostgreSQL Unicode};DBQ=/data/b.xls;ReadOnly=false;", OdbcTextRefusal::kNone, ""},
      // Braces: a brace doubled inside stands for one; "=" inside is plain.
      {"Driver={SQLite3};Database={/data/x}}y.db}", "Driver={SQLite3};Database=/data/x}y.db;NoCreat=1;StepAPI=1;", OdbcTextRefusal::kNone, ""},
      {"Driver={SQLite3};Database={/data/a=b.db}  ;", "Driver={SQLite3};Database=/data/a=b.db;NoCreat=1;StepAPI=1;", OdbcTextRefusal::kNone, ""},
      {" ; DSN = survey ;; ", "DSN=survey;", OdbcTextRefusal::kNone, ""},
      // The database stays a file that exists: no creation.
      {"DSN=local;NoCreat=0", "DSN=local;NoCreat=1;StepAPI=1;", OdbcTextRefusal::kNone, ""},
      // Rows are stepped through as they are fetched, never all read when
      // the statement runs.
      {"Driver=SQLite3;Database=/data/a.db;StepAPI=0;", "Driver={SQLite3};Database=/data/a.db;NoCreat=1;StepAPI=1;",
       OdbcTextRefusal::kNone, ""},
      {"Driver=SQLite3;Database=/data/new.db", nullptr, OdbcTextRefusal::kMissingFile, "/data/new.db"},
      {"Driver=SQLite3;Database=", nullptr, OdbcTextRefusal::kMissingFile, ""},
      {"DSN=local;Database=/home/u/.bashrc.db", nullptr, OdbcTextRefusal::kMissingFile, "/home/u/.bashrc.db"},
      {"Driver={PostgreSQL Unicode};DBQ=/data/none.xls", nullptr, OdbcTextRefusal::kMissingFile, "/data/none.xls"},
      // A driver given as a file, or by a name nobody registered.
      {"DRIVER=/tmp/x/libmarker.so;", nullptr, OdbcTextRefusal::kDriverPath, "/tmp/x/libmarker.so"},
      {"Driver={./libmarker.so}", nullptr, OdbcTextRefusal::kDriverPath, "./libmarker.so"},
      {"Driver=..\\lib\\marker.dll", nullptr, OdbcTextRefusal::kDriverPath, "..\\lib\\marker.dll"},
      {"Driver=C:marker.dll", nullptr, OdbcTextRefusal::kDriverPath, "C:marker.dll"},
      {"Driver=libmarker.so;Database=/data/a.db", nullptr, OdbcTextRefusal::kUnknownDriver, "libmarker.so"},
      {"Driver=;Database=/data/a.db", nullptr, OdbcTextRefusal::kUnknownDriver, ""},
      {"DSN=elsewhere", nullptr, OdbcTextRefusal::kUnknownDataSource, "elsewhere"},
      // What loads a library or reads or writes a file.
      {"Driver=SQLite3;Database=/data/a.db;LoadExt=/tmp/x/libmarker.so", nullptr, OdbcTextRefusal::kLoadExt, "LoadExt"},
      {"FILEDSN=/tmp/x/link.dsn", nullptr, OdbcTextRefusal::kFileDsn, "FILEDSN"},
      {"DSN=survey;SaveFile=/home/u/.profile", nullptr, OdbcTextRefusal::kSaveFile, "SaveFile"},
      {"Driver={PostgreSQL Unicode};Server=s;pqopt={sslrootcert=/x}", nullptr, OdbcTextRefusal::kUnknownKey, "pqopt"},
      {"Driver=SQLite3;Database=/data/a.db;JournalMode=WAL", nullptr, OdbcTextRefusal::kUnknownKey, "JournalMode"},
      // A value cannot smuggle a second attribute past a reader that splits
      // at every ";" whatever the braces.
      {"Driver=SQLite3;Database={/data/a.db;LoadExt=/tmp/x/libmarker.so}", nullptr, OdbcTextRefusal::kSeparatorInValue, "Database"},
      {"DSN=survey;PWD={a;b}}c}", nullptr, OdbcTextRefusal::kSeparatorInValue, "PWD"},
      {"DSN=survey;UID={{x}", nullptr, OdbcTextRefusal::kBadValue, "UID"},
      {"DSN=survey;UID= {x", nullptr, OdbcTextRefusal::kBadValue, "UID"},
      {"DSN=survey;Server=a\nb", nullptr, OdbcTextRefusal::kControlCharacter, "Server"},
      {"DSN=survey;dsn=local", nullptr, OdbcTextRefusal::kRepeatedKey, "dsn"},
      {"DSN=survey;Driver=SQLite3", nullptr, OdbcTextRefusal::kTwoSources, ""},
      {"Server=db.local;Database=gis", nullptr, OdbcTextRefusal::kNoSource, ""},
      {"", nullptr, OdbcTextRefusal::kNoSource, ""},
      {"Driver={PostgreSQL Unicode};Port=54x", nullptr, OdbcTextRefusal::kBadValue, "Port"},
      // Syntax.
      {"Driver={SQLite3;Database=/data/a.db", nullptr, OdbcTextRefusal::kSyntax, ""},
      {"Driver={SQLite3}x;Database=/data/a.db", nullptr, OdbcTextRefusal::kSyntax, ""},
      {"DSN=survey;garbage", nullptr, OdbcTextRefusal::kSyntax, ""},
      {"=survey", nullptr, OdbcTextRefusal::kSyntax, ""},
  };
  FakeOdbcCatalog catalog;
  for (const ConnectTextCase& c : cases) {
    const plat::OdbcTextCheck check = plat::RebuildOdbcConnectText(c.input, catalog);
    EXPECT_EQ(check.refusal, c.refusal) << c.input;
    EXPECT_EQ(check.subject, c.subject) << c.input;
    EXPECT_EQ(check.text, c.rebuilt ? c.rebuilt : "") << c.input;
    if (!c.rebuilt) continue;
    // The rebuilt text is taken again as it stands, and its parts split the
    // same way with or without regard to braces.
    const plat::OdbcTextCheck again = plat::RebuildOdbcConnectText(check.text, catalog);
    EXPECT_EQ(again.text, check.text) << c.input;
    std::vector<plat::OdbcAttribute> parts;
    ASSERT_TRUE(plat::SplitOdbcConnectText(check.text, &parts));
    size_t plainParts = 0;
    for (char ch : check.text) plainParts += ch == ';';
    EXPECT_EQ(parts.size(), plainParts) << check.text;
  }
  FakeOdbcCatalog noFiles;
  noFiles.files.clear();
  EXPECT_EQ(plat::RebuildOdbcConnectText("DSN=survey;Database=anything", noFiles).refusal, OdbcTextRefusal::kNone)
      << "a server's database is a name, not a file";
}

TEST(OdbcConnectText, TheShownTextLeavesThePasswordOut) {
  FakeOdbcCatalog catalog;
  const plat::OdbcTextCheck check =
      plat::RebuildOdbcConnectText("Driver={PostgreSQL Unicode};Server=s;UID=u;PWD=secret;", catalog);
  ASSERT_TRUE(check.ok());
  EXPECT_EQ(check.shown, "Driver={PostgreSQL Unicode};Server=s;UID=u;");
  EXPECT_EQ(plat::RebuildOdbcConnectText("Driver=SQLite3;Database=/data/a.db;PWD=x", catalog).shown,
            "Driver={SQLite3};Database=/data/a.db;");
}

TEST(OdbcConnectText, LongTextsAreRefusedWholeAndSplittingTakesBracesAsTheyStand) {
  FakeOdbcCatalog catalog;
  const std::string longText = "DSN=survey;Server=" + std::string(plat::kOdbcConnectTextLimit, 'a');
  EXPECT_EQ(plat::RebuildOdbcConnectText(longText, catalog).refusal, OdbcTextRefusal::kTooLong);
  std::vector<plat::OdbcAttribute> parts;
  ASSERT_TRUE(plat::SplitOdbcConnectText("A={x;y=}}z};B=2;C={}", &parts));
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].key, "A");
  EXPECT_EQ(parts[0].value, "x;y=}z");
  EXPECT_EQ(parts[1].value, "2");
  EXPECT_EQ(parts[2].value, "");
}

// The driver manager's own configuration: the SQLite ODBC drivers as
// odbcinst.ini registers them.
TEST(OdbcConnectText, TheDriverManagerKnowsItsRegisteredDriversByName) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
  TestScratch scratch;
  const std::string database = scratch.Write("a.db", "");
  plat::OdbcCatalog& system = plat::SystemOdbcCatalog();
  plat::OdbcSourceInfo info;
  ASSERT_TRUE(system.FindDriver("sqlite3", &info));
  EXPECT_EQ(info.name, "SQLite3");
  EXPECT_TRUE(info.fileDatabase);
  EXPECT_FALSE(system.FindDriver("libsqlite3odbc.so", &info));
  EXPECT_FALSE(system.FindDataSource("velunor-no-such-source", &info));
  EXPECT_EQ(plat::RebuildOdbcConnectText("Driver=sqlite3;Database=" + database, system).text,
            "Driver={SQLite3};Database=" + database + ";NoCreat=1;StepAPI=1;");
  EXPECT_EQ(plat::RebuildOdbcConnectText("Driver=SQLite3;Database=" + scratch.Path("none.db"), system).refusal,
            OdbcTextRefusal::kMissingFile);
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("none.db")));
}

// The user's data sources (an odbc.ini of the test's own): known by name,
// a SQLite one keeps its database in a file, and connecting through it works.
TEST(OdbcConnectText, DataSourcesAreKnownByNameAndTheirDriversKind) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
  TestScratch scratch;
  const std::string database = scratch.Path("a.db");
  ASSERT_EQ(std::system(("sqlite3 '" + database + "' 'CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (5);'").c_str()), 0);
  const std::string ini = scratch.Write("odbc.ini", "[velunor-probe]\nDriver=SQLite3\nDatabase=" + database +
                                                        "\n\n[velunor-pg]\nDriver=PostgreSQL Unicode\nServername=localhost\n");
  const ScopedEnv userSources("ODBCINI", ini);
  plat::OdbcCatalog& system = plat::SystemOdbcCatalog();
  plat::OdbcSourceInfo info;
  ASSERT_TRUE(system.FindDataSource("VELUNOR-PROBE", &info));
  EXPECT_EQ(info.name, "velunor-probe");
  EXPECT_TRUE(info.fileDatabase);
  if (std::system("odbcinst -q -d -n 'PostgreSQL Unicode' > /dev/null 2>&1") == 0) {
    ASSERT_TRUE(system.FindDataSource("velunor-pg", &info));
    EXPECT_FALSE(info.fileDatabase);
  }
  const plat::OdbcTextCheck check = plat::RebuildOdbcConnectText("dsn=velunor-probe", system);
  EXPECT_EQ(check.text, "DSN=velunor-probe;NoCreat=1;StepAPI=1;");
  plat::OdbcConnection connection;
  plat::OdbcError error;
  ASSERT_TRUE(connection.Connect(check.text, &error)) << error.message;
  plat::OdbcRows rows;
  ASSERT_TRUE(connection.Query("SELECT x FROM t", &rows, &error)) << error.message;
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(rows.rows[0][0].value_or(""), "5");
  EXPECT_EQ(plat::RebuildOdbcConnectText("DSN=velunor-probe;Database=" + scratch.Path("none.db"), system).refusal,
            OdbcTextRefusal::kMissingFile);
}

// The connection itself takes no text that was refused: the driver manager
// never sees it.
TEST(OdbcConnectText, AConnectionRefusesWhatTheRebuildingRefuses) {
  TestScratch scratch;
  plat::OdbcConnection connection;
  plat::OdbcError error;
  EXPECT_FALSE(connection.Connect("DRIVER=" + scratch.Path("libmarker.so") + ";", &error));
  EXPECT_EQ(error.refusal, OdbcTextRefusal::kDriverPath);
  EXPECT_EQ(error.refused, scratch.Path("libmarker.so"));
  EXPECT_FALSE(connection.IsOpen());
}

}  // namespace
