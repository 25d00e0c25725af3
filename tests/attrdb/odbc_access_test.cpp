// CODBCAccess against a scratch odbc.ini (ODBCSYSINI and ODBCINI point at
// the test's own files): the outcome messages, a data source registered,
// configured and removed for an Access file, one opened by name, and
// transactions on an SQLite file that sqlite3 reads back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include "attrdb/odbc_access.h"
#include "platform/plat_odbc_registry.h"
#include "platform/plat_utf8.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace {


std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The driver manager's configuration moved into a scratch folder for one
// test: the system's drivers copied, an empty user odbc.ini.
class ScratchOdbcIni {
 public:
  ScratchOdbcIni() {
    std::filesystem::copy_file("/etc/odbcinst.ini", scratch.Path("odbcinst.ini"));
    scratch.Write("odbc.ini", "");
    // The driver manager keeps what it read of a file until the file's time
    // changes: an hour back, the first write is seen.
    const struct timeval past[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimes(scratch.Path("odbc.ini").c_str(), past);
    Keep("ODBCSYSINI", scratch.Path());
    Keep("ODBCINI", scratch.Path("odbc.ini"));
  }
  ~ScratchOdbcIni() {
    for (const auto& [name, value] : saved_)
      if (value.empty()) unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
  }
  std::string Ini() const { return Read(scratch.Path("odbc.ini")); }
  std::string Env() const { return "ODBCSYSINI='" + scratch.Path() + "' ODBCINI='" + scratch.Path("odbc.ini") + "' "; }
  TestScratch scratch;

 private:
  void Keep(const char* name, const std::string& value) {
    const char* old = getenv(name);
    saved_.push_back({name, old ? old : ""});
    setenv(name, value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::string>> saved_;
};

// Runs the body in a child process, so that the moved configuration and
// what the driver manager read of it end with the child.
void InChild(const std::function<void()>& body) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    std::fflush(stdout);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the checks in the child failed (above)";
}

TEST(CODBCAccess, OutcomesOfOperationsOnAClosedConnectionAndBadArguments) {
  CODBCAccess access;
  EXPECT_EQ(access.loginTimeout, 60);
  EXPECT_EQ(access.queryTimeout, 60);
  struct Case {
    const char* what;
    std::function<int(CODBCAccess&)> run;
    int kind;
    std::u16string message;
  };
  const Case cases[] = {
      {"begin without a connection", [](CODBCAccess& a) { return a.BeginTrans(); }, 3, u"Database Not Opened!"},
      {"commit without a connection", [](CODBCAccess& a) { return a.CommitTrans(); }, 3, u"Database Not Opened!"},
      {"rollback without a connection", [](CODBCAccess& a) { return a.Rollback(); }, 3, u"Database Not Opened!"},
      {"request 3", [](CODBCAccess& a) { return a.ConfigureDataSource(3, u"", u"/x.mdb", false, u"", false, false); },
       1, u"Argument Invalid!"},
      {"no file", [](CODBCAccess& a) { return a.ConfigureDataSource(0, u"", u"", false, u"", false, false); }, 1,
       u"Argument Invalid!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.run(access), 0);
    EXPECT_EQ(access.outcome, c.kind);
    EXPECT_EQ(access.message, c.message);
  }
}

TEST(CODBCAccess, AnAccessFileIsRegisteredConfiguredAndRemovedAndAWorkbookIsNot) {
  if (std::system("odbcinst -q -d -n MDBTools > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the MDBTools ODBC driver (odbc-mdbtools) is not installed";
  InChild([] {
  ScratchOdbcIni ini;
  const std::string mdb = ini.scratch.Write("調査.MDB", "not opened by the registration");
  CODBCAccess access;
  ASSERT_EQ(access.ConfigureDataSource(0, u"", plat::FromUtf8(mdb), false, u"", true, false), 1) << plat::ToUtf8(access.message);
  EXPECT_EQ(access.outcome, 0);
  // What unixODBC's own tool reads back.
  const std::string listed = RunCommand(ini.Env() + "odbcinst -q -s -n 'MS Access Database'");
  EXPECT_NE(listed.find("Driver=MDBTools"), std::string::npos) << listed;
  EXPECT_NE(listed.find("DBQ=" + mdb), std::string::npos) << listed;
  EXPECT_NE(listed.find("ReadOnly=TRUE"), std::string::npos) << listed;
  EXPECT_NE(listed.find("Exclusive=FALSE"), std::string::npos) << listed;

  ASSERT_EQ(access.ConfigureDataSource(1, u"MS Access Database", plat::FromUtf8(mdb), false, u"測量 台帳", false, false), 1);
  const std::string changed = RunCommand(ini.Env() + "odbcinst -q -s -n 'MS Access Database'");
  EXPECT_NE(changed.find("Description=測量 台帳"), std::string::npos) << changed;
  EXPECT_NE(changed.find("ReadOnly=FALSE"), std::string::npos) << changed;

  // Removing with the open-after flag opens nothing.
  ASSERT_EQ(access.ConfigureDataSource(2, u"MS Access Database", plat::FromUtf8(mdb), true, u"", false, false), 1);
  EXPECT_FALSE(access.IsOpen());
  EXPECT_EQ(ini.Ini().find("MS Access Database"), std::string::npos) << ini.Ini();

  // No driver reads workbooks here: the registration fails.
  const std::string book = ini.scratch.Write("book.XLSX", "x");
  EXPECT_EQ(access.ConfigureDataSource(0, u"", plat::FromUtf8(book), false, u"", false, false), 0);
  EXPECT_EQ(access.outcome, 1);
  EXPECT_EQ(access.message, u"SQLConfigDataSource failed!  Check arguments...");
  EXPECT_EQ(ini.Ini().find("Excel Files"), std::string::npos);
  });
}

TEST(CODBCAccess, ADataSourceOpensByNameAndRunsTransactions) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0 ||
      std::system("command -v sqlite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) or sqlite3 is not installed";
  InChild([] {
  ScratchOdbcIni ini;
  const std::string db = ini.scratch.Path("survey.db");
  ASSERT_EQ(std::system(("sqlite3 '" + db + "' 'CREATE TABLE t (id INTEGER)'").c_str()), 0);
  std::string why;
  ASSERT_TRUE(plat::WriteOdbcDataSource("調査", "SQLite3", {{"Database", db}}, &why)) << why;

  CODBCAccess access;
  EXPECT_EQ(access.OpenDsn(u"未登録", u"", u"", false, false), 0);
  EXPECT_EQ(access.outcome, 2);
  ASSERT_EQ(access.OpenDsn(u"調査", u"", u"", false, false), 1) << plat::ToUtf8(access.errorText);
  EXPECT_EQ(access.message, u"Success!");

  EXPECT_EQ(access.CommitTrans(), 0);
  EXPECT_EQ(access.outcome, 2);
  EXPECT_EQ(access.message, u"Not in a transaction or database does not support transactions!");

  ASSERT_EQ(access.BeginTrans(), 1);
  EXPECT_EQ(access.BeginTrans(), 0);
  EXPECT_EQ(access.message, u"You are already in a transaction!");
  ASSERT_TRUE(access.Database().Execute("INSERT INTO t VALUES (?)", {"1"}, nullptr));
  ASSERT_EQ(access.Rollback(), 1);
  EXPECT_EQ(RunCommand("sqlite3 '" + db + "' 'SELECT count(*) FROM t'"), "0\n");

  ASSERT_EQ(access.BeginTrans(), 1);
  ASSERT_TRUE(access.Database().Execute("INSERT INTO t VALUES (?)", {"2"}, nullptr));
  ASSERT_EQ(access.CommitTrans(), 1);
  EXPECT_EQ(access.message, u"Success!");
  EXPECT_EQ(RunCommand("sqlite3 '" + db + "' 'SELECT id FROM t'"), "2\n");

  // Closing rolls back what is still open.
  ASSERT_EQ(access.BeginTrans(), 1);
  ASSERT_TRUE(access.Database().Execute("INSERT INTO t VALUES (?)", {"3"}, nullptr));
  access.Close();
  EXPECT_FALSE(access.IsOpen());
  EXPECT_EQ(RunCommand("sqlite3 '" + db + "' 'SELECT count(*) FROM t'"), "1\n");
  });
}

}  // namespace
