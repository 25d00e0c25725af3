// Tables whose stored ODBC link is crafted: a link that names a library
// (the driver given as a file, the SQLite driver's LoadExt, either smuggled
// through a braced value) loads none when the table is read, a link to a
// missing SQLite file creates no file, and the links of a file connect only
// after the user said yes for that file, which is asked once.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_link_consent.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_db_odbc_link.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_utf8.h"
#include "../support/fake_db_link_asker.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"
#include "sqlite_link_scratch.h"

namespace {

bool SqliteOdbcInstalled() { return std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") == 0; }

bool HasText(const std::u16string& text, const std::u16string& part) { return text.find(part) != std::u16string::npos; }

class OrvDbOdbcHostileLink : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SqliteOdbcInstalled()) GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
    // The marker library under a name of the crafted file's choosing.
    SqliteLinkScratch made;
    ASSERT_TRUE(made.Make(scratch));
    library = made.library;
    marker = made.marker;
    database = made.database;
  }

  // A table titled 調査点 with the link, saved as a table file of its own.
  std::string SaveLinkedTable(const std::string& name, const OrvAdoLink& link) {
    OrvDb table;
    table.SetTitle(u"調査点");
    table.AddFieldNamed(1, u"id", 0, 16);
    table.SetAdoLink(link, 1, 1);
    const std::string path = scratch.Path(name);
    int code = 0;
    EXPECT_EQ(table.SaveFileSafely(plat::FromUtf8(path), nullptr, 0, &code, nullptr), 1) << code;
    return path;
  }

  OrvAdoLink Link(const std::string& connect) const {
    OrvAdoLink link;
    link.Mode = 1;
    link.Connect = plat::FromUtf8(connect);
    link.TableName = u"pts";
    return link;
  }

  TestScratch scratch;
  std::string library, marker, database;
};

TEST_F(OrvDbOdbcHostileLink, ALinkThatNamesALibraryLoadsNoneWhenTheTableIsRead) {
  const ScopedEnv markerFile("VELUNOR_MARKER_FILE", marker.c_str());
  struct Case {
    const char* what;
    std::string connect;
    std::u16string reason;  // a part of the notice
  };
  const Case cases[] = {
      {"the driver given as the library's path", "DRIVER=" + library + ";", u"ファイルのパス"},
      {"the driver as a path in braces", "Driver={" + library + "};Database=" + database + ";", u"ファイルのパス"},
      {"the driver as a bare library name", "Driver=libmarker.so;", u"登録されていません"},
      {"the SQLite driver's LoadExt", "Driver=SQLite3;Database=" + database + ";LoadExt=" + library + ";",
       u"LoadExt"},
      {"LoadExt smuggled in a braced value",
       "Driver=SQLite3;Database={" + database + ";LoadExt=" + library + "};", u"; は使用できません"},
      {"a file data source", "FILEDSN=" + scratch.Path("link.dsn") + ";", u"FILEDSN"},
  };
  FakeDbLinkAsker asker(true);
  for (const Case& c : cases) {
    asker.notices.clear();
    // The table file as a crafted project would bring it, read back whole.
    const std::string path = SaveLinkedTable("crafted.ndv", Link(c.connect));
    OrvDb table;
    int code = 0;
    EXPECT_EQ(table.OpenFile(plat::FromUtf8(path), &code, nullptr), 0) << c.what;
    EXPECT_EQ(code, 1012) << c.what;
    EXPECT_EQ(table.GetCount(0), 0) << c.what;
    EXPECT_FALSE(std::filesystem::exists(marker)) << c.what << ": the library was loaded";
    ASSERT_EQ(asker.notices.size(), 1u) << c.what;
    EXPECT_TRUE(HasText(asker.notices[0], u"「調査点」のデータベースリンクは接続できません")) << c.what;
    EXPECT_TRUE(HasText(asker.notices[0], c.reason)) << c.what << ": " << plat::ToUtf8(asker.notices[0]);
    // Refused before any question.
    EXPECT_TRUE(asker.questions.empty()) << c.what;
    std::filesystem::remove(path);
  }

  // The same through a DAO link's "ODBC;" text and the refresh itself.
  OrvDaoLink dao;
  dao.Mode = 1;
  dao.Connect = plat::FromUtf8("ODBC;Driver=SQLite3;Database=" + database + ";LoadExt=" + library);
  dao.TableName = u"pts";
  OrvDb table;
  OrvDbErrorInfo error;
  EXPECT_EQ(OrvDbOdbcRefreshDao(&table, dao, &error), 0);
  EXPECT_TRUE(HasText(error.description, u"LoadExt")) << plat::ToUtf8(error.description);
  EXPECT_FALSE(std::filesystem::exists(marker));

  // The marker library does leave its file when something loads it: its
  // absence above means the links loaded nothing.
  void* loaded = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(loaded, nullptr) << dlerror();
  EXPECT_TRUE(std::filesystem::exists(marker));
  dlclose(loaded);
}

TEST_F(OrvDbOdbcHostileLink, ALinkToAMissingSqliteFileCreatesNoFile) {
  FakeDbLinkAsker asker(true);
  for (const std::string& missing :
       {scratch.Path("none.db"), scratch.Path("folder/none.db"), std::string("velunor-link-relative-none.db")}) {
    const std::string path = SaveLinkedTable("missing.ndv", Link("Driver=SQLite3;Database=" + missing + ";"));
    OrvDb table;
    int code = 0;
    EXPECT_EQ(table.OpenFile(plat::FromUtf8(path), &code, nullptr), 0) << missing;
    EXPECT_EQ(code, 1012) << missing;
    EXPECT_FALSE(std::filesystem::exists(missing)) << missing << " was created";
    ASSERT_FALSE(asker.notices.empty());
    EXPECT_TRUE(HasText(asker.notices.back(), u"データベースファイル(" + plat::FromUtf8(missing) + u")がありません"))
        << plat::ToUtf8(asker.notices.back());
  }
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("folder")));
}

TEST_F(OrvDbOdbcHostileLink, TheLinksOfAFileConnectOnlyAfterTheUserSaidYesForIt) {
  const OrvAdoLink link = Link("Driver=SQLite3;Database=" + database + ";");
  const std::string declined = SaveLinkedTable("declined.ndv", link);
  const std::string accepted = SaveLinkedTable("accepted.ndv", link);
  int code = 0;
  {
    // No: nothing connects, and the file is not asked about again in this run.
    FakeDbLinkAsker asker(false);
    for (int round = 0; round < 2; ++round) {
      OrvDb table;
      EXPECT_EQ(table.OpenFile(plat::FromUtf8(declined), &code, nullptr), 0);
      EXPECT_EQ(code, 1012);
      EXPECT_EQ(table.GetCount(0), 0);
    }
    ASSERT_EQ(asker.questions.size(), 1u);
    const std::u16string& question = asker.questions[0];
    EXPECT_TRUE(HasText(question, plat::FromUtf8(std::filesystem::canonical(declined).string()))) << plat::ToUtf8(question);
    EXPECT_TRUE(HasText(question, u"「調査点」")) << plat::ToUtf8(question);
    EXPECT_TRUE(HasText(question, plat::FromUtf8(database))) << plat::ToUtf8(question);
    EXPECT_TRUE(HasText(question, u"接続しますか？"));
    EXPECT_TRUE(asker.notices.empty());
  }
  {
    // Yes for the other file: its records load, and from then on without a
    // question; the declined file is still not connected.
    FakeDbLinkAsker asker(true);
    for (int round = 0; round < 2; ++round) {
      OrvDb table;
      ASSERT_EQ(table.OpenFile(plat::FromUtf8(accepted), &code, nullptr), 1) << code;
      EXPECT_EQ(table.GetCount(0), 2);
      EXPECT_EQ(table.GetCellInt(0, 2, 1), 2);
    }
    EXPECT_EQ(asker.questions.size(), 1u);
    OrvDb again;
    EXPECT_EQ(again.OpenFile(plat::FromUtf8(declined), &code, nullptr), 0);
    EXPECT_EQ(asker.questions.size(), 1u);
  }
  {
    // Without an asker nothing is asked and nothing of an unanswered file
    // connects; the file the user said yes for keeps its answer.
    OrvDbLinkAskerScope none(nullptr);
    const std::string other = SaveLinkedTable("unasked.ndv", link);
    OrvDb unasked;
    EXPECT_EQ(unasked.OpenFile(plat::FromUtf8(other), &code, nullptr), 0);
    OrvDb kept;
    EXPECT_EQ(kept.OpenFile(plat::FromUtf8(accepted), &code, nullptr), 1);
    EXPECT_EQ(kept.GetCount(0), 2);
  }
}

TEST_F(OrvDbOdbcHostileLink, ALinkOfNoFileAsksEachTime) {
  OrvDb table;
  table.SetTitle(u"貼り付け");
  OrvDbErrorInfo error;
  FakeDbLinkAsker asker(false);
  const OrvAdoLink link = Link("Driver=SQLite3;Database=" + database + ";");
  EXPECT_EQ(OrvDbOdbcRefreshAdo(&table, link, &error), 0);
  EXPECT_TRUE(HasText(error.description, u"接続しませんでした")) << plat::ToUtf8(error.description);
  asker.answer = true;
  EXPECT_EQ(OrvDbOdbcRefreshAdo(&table, link, &error), 1);
  EXPECT_EQ(table.GetCount(0), 2);
  EXPECT_EQ(asker.questions.size(), 2u);
}

}  // namespace
