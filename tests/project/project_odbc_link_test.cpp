// A project sent from elsewhere whose tables are linked over ODBC: opening
// it loads no library that a crafted link names (the driver given as a
// file, the SQLite driver's LoadExt), tells the user which links were
// refused, asks once whether the project's links may connect, and loads the
// sound link's records after a yes, without asking again next time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_link_consent.h"
#include "attrdb/orv_db_links.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "../support/fake_db_link_asker.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"

namespace {

OrvDb* LinkedTable(const std::u16string& title, const std::string& connect) {
  auto* table = new OrvDb();
  table->SetTitle(title.c_str());
  table->AttachField(new OrvDbField(1));
  table->SetFieldName(0, u"id");
  OrvAdoLink link;
  link.Mode = 1;
  link.Connect = plat::FromUtf8(connect);
  link.TableName = u"pts";
  table->SetAdoLink(link, 1, 1);
  return table;
}

bool HasText(const std::u16string& text, const std::u16string& part) { return text.find(part) != std::u16string::npos; }

TEST(ProjectOdbcLink, ACraftedProjectLoadsNoLibraryAndAsksOnceForItsLinks) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
  TestScratch scratch;
  const std::string library = scratch.Path("libmarker.so");
  std::filesystem::copy_file(VELUNOR_MARKER_MODULE, library);
  const std::string marker = scratch.Path("loaded.marker");
  const ScopedEnv markerFile("VELUNOR_MARKER_FILE", marker);
  const std::string database = scratch.Path("survey.db");
  ASSERT_EQ(std::system(("sqlite3 '" + database + "' \"CREATE TABLE pts (id INTEGER);"
                         "INSERT INTO pts VALUES (7); INSERT INTO pts VALUES (8);\"")
                            .c_str()),
            0);
  const std::string path = scratch.Path("client.orv");
  {
    OrvMgr project(1);
    // A layer whose point table is linked too: read before it knows its
    // project, it still counts as the project's.
    auto* layer = new OrvLayer();
    layer->SetTitle(u"現況");
    OrvAdoLink pointLink;
    pointLink.Mode = 1;
    pointLink.Connect = plat::FromUtf8("Driver=SQLite3;Database=" + database + ";");
    pointLink.TableName = u"pts";
    layer->GetKindDb(kOrvKindPoint)->SetAdoLink(pointLink, 1, 1);
    project.AddLayer(layer);
    project.AddDb(LinkedTable(u"台帳", "Driver=SQLite3;Database=" + database + ";"));
    project.AddDb(LinkedTable(u"細工1", "DRIVER=" + library + ";"));
    project.AddDb(LinkedTable(u"細工2", "Driver=SQLite3;Database=" + database + ";LoadExt=" + library + ";"));
    project.AddDb(LinkedTable(u"台帳2", "Driver=sqlite3;Database=" + database));
    int code = 0;
    ASSERT_EQ(project.SaveFile(plat::FromUtf8(path), &code, nullptr), 1) << code;
  }
  const std::u16string fullPath = plat::FromUtf8(std::filesystem::canonical(path).string());
  FakeDbLinkAsker asker(true);
  for (int round = 0; round < 2; ++round) {
    OrvMgr project(1);
    int code = 0;
    ASSERT_EQ(project.OpenFile(plat::FromUtf8(path), &code, nullptr), 1) << code;
    EXPECT_FALSE(std::filesystem::exists(marker)) << "opening the project loaded the library";
    OrvDb* ledger = project.FindDb(u"台帳");
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(ledger->GetCount(0), 2);
    EXPECT_EQ(ledger->GetCellInt(0, 2, 1), 8);
    OrvDb* second = project.FindDb(u"台帳2");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetCount(0), 2);
    for (const char16_t* crafted : {u"細工1", u"細工2"}) {
      OrvDb* table = project.FindDb(crafted);
      ASSERT_NE(table, nullptr) << plat::ToUtf8(crafted);
      EXPECT_EQ(table->GetCount(0), 0) << plat::ToUtf8(crafted);
    }
  }
  // One question for the project (asked by the layer's table, read first),
  // naming it and the database; the refused links are told each time the
  // project opens.
  ASSERT_EQ(asker.questions.size(), 1u);
  EXPECT_TRUE(HasText(asker.questions[0], u"ファイル(" + fullPath + u")")) << plat::ToUtf8(asker.questions[0]);
  EXPECT_TRUE(HasText(asker.questions[0], u"接続先: Driver={SQLite3};Database=" + plat::FromUtf8(database)))
      << plat::ToUtf8(asker.questions[0]);
  ASSERT_EQ(asker.notices.size(), 4u);
  EXPECT_TRUE(HasText(asker.notices[0], u"「細工1」のデータベースリンクは接続できません")) << plat::ToUtf8(asker.notices[0]);
  EXPECT_TRUE(HasText(asker.notices[1], u"「細工2」のデータベースリンクは接続できません")) << plat::ToUtf8(asker.notices[1]);
  EXPECT_TRUE(HasText(asker.notices[1], u"LoadExt"));

  // The same project under another name is another file: it asks again.
  const std::string copy = scratch.Path("copy.orv");
  std::filesystem::copy_file(path, copy);
  OrvMgr other(1);
  int code = 0;
  ASSERT_EQ(other.OpenFile(plat::FromUtf8(copy), &code, nullptr), 1) << code;
  EXPECT_EQ(asker.questions.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// A project saved in place is still the file it was opened from: its
// links keep their yes and name that file, not the temporary name the safe
// save wrote before it moved the file onto the path.
TEST(ProjectOdbcLink, ASavedProjectKeepsTheYesOfItsFile) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
  TestScratch scratch;
  ASSERT_EQ(std::system(("sqlite3 '" + scratch.Path("survey.db") + "' \"CREATE TABLE pts (id INTEGER);\"").c_str()), 0);
  const std::string path = scratch.Path("kept.orv");
  const std::string shown = "Driver={SQLite3};Database=" + scratch.Path("survey.db") + ";";
  {
    OrvMgr project(1);
    auto* layer = new OrvLayer();
    layer->SetTitle(u"現況");
    project.AddLayer(layer);  // (a project without a layer does not open)
    project.AddDb(LinkedTable(u"台帳", "Driver=SQLite3;Database=" + scratch.Path("survey.db") + ";"));
    int code = 0;
    ASSERT_EQ(project.SaveFile(plat::FromUtf8(path), &code, nullptr), 1) << code;
  }
  const std::u16string fullPath = plat::FromUtf8(std::filesystem::canonical(path).string());
  FakeDbLinkAsker asker(true);
  OrvMgr project(1);
  int code = 0;
  ASSERT_EQ(project.OpenFile(plat::FromUtf8(path), &code, nullptr), 1) << code;
  OrvDb* ledger = project.FindDb(u"台帳");
  ASSERT_NE(ledger, nullptr);
  EXPECT_EQ(OrvDbMayConnectLink(OrvDbLinkOrigin(ledger), u"台帳", shown, u""), 1);
  for (int save = 0; save < 2; ++save) {
    ASSERT_EQ(project.SaveFile(plat::FromUtf8(path), &code, nullptr), 1) << code;
    for (OrvBase* linked : {static_cast<OrvBase*>(ledger), static_cast<OrvBase*>(&project)}) {
      EXPECT_EQ(OrvDbLinkOrigin(linked), plat::FromUtf8(path)) << save;
      EXPECT_EQ(OrvDbMayConnectLink(OrvDbLinkOrigin(linked), u"台帳", shown, u""), 1) << save;
    }
  }
  ASSERT_EQ(asker.questions.size(), 1u) << "asked again after a save";
  EXPECT_TRUE(HasText(asker.questions[0], u"ファイル(" + fullPath + u")")) << plat::ToUtf8(asker.questions[0]);
}

}  // namespace

namespace {

// Opening a project whose table is linked to dates as SQLite holds them
// reads the ISO dates and times as they are written and leaves the cells
// of the other texts empty, naming them to the user with the table.
TEST(ProjectOdbcLink, OpeningAProjectNamesTheLinkedCellsThatAreNoDate) {
  if (std::system("odbcinst -q -d -n SQLite3 > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the SQLite3 ODBC driver (libsqliteodbc) is not installed";
  TestScratch scratch;
  const std::string database = scratch.Path("dates.db");
  ASSERT_EQ(std::system(("sqlite3 '" + database + "' \"CREATE TABLE pts (id INTEGER, seen DATETIME, at TIME);"
                         "INSERT INTO pts VALUES (1, '2024-02-29 23:59:59.5', '00:00:00');"
                         "INSERT INTO pts VALUES (2, 'yesterday', '23:59:59');"
                         "INSERT INTO pts VALUES (3, '2024-13-45', '25:00:00');\"")
                            .c_str()),
            0);
  const std::string path = scratch.Path("dates.orv");
  {
    OrvMgr project(1);
    auto* layer = new OrvLayer();
    layer->SetTitle(u"現況");
    project.AddLayer(layer);
    project.AddDb(LinkedTable(u"観測", "Driver=SQLite3;Database=" + database + ";"));
    int code = 0;
    ASSERT_EQ(project.SaveFile(plat::FromUtf8(path), &code, nullptr), 1) << code;
  }
  FakeDbLinkAsker asker(true);
  OrvMgr project(1);
  int code = 0;
  ASSERT_EQ(project.OpenFile(plat::FromUtf8(path), &code, nullptr), 1) << code;
  OrvDb* table = project.FindDb(u"観測");
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->GetCount(0), 3);
  const int seen = table->FindField(u"seen"), at = table->FindField(u"at");
  ASSERT_GE(seen, 0);
  ASSERT_GE(at, 0);
  auto shown = [&](int field, int record) {
    char16_t buffer[128];
    table->GetCellText(field, record, buffer, 128, 0);
    return std::u16string(buffer);
  };
  // (Fractions of a second stay in the value; the text shows whole seconds,
  // ':' between them.)
  EXPECT_NEAR(table->GetCellDouble(seen, 1, 1), 45351.0 + 86399.5 / 86400, 1e-9);
  EXPECT_EQ(shown(at, 1), u" 0:00:00");
  EXPECT_EQ(shown(at, 2), u"23:59:59");
  for (const auto& [field, record] : {std::pair{seen, 2}, std::pair{seen, 3}, std::pair{at, 3}}) {
    EXPECT_TRUE(table->GetField(field)->IsNull(record)) << field << " " << record;
    EXPECT_EQ(shown(field, record), u"");
  }
  ASSERT_EQ(asker.notices.size(), 1u);
  const std::u16string& notice = asker.notices[0];
  EXPECT_TRUE(HasText(notice, u"「観測」のデータベースリンク")) << plat::ToUtf8(notice);
  EXPECT_TRUE(HasText(notice, u"3件")) << plat::ToUtf8(notice);
  EXPECT_TRUE(HasText(notice, u"列「seen」2行目: 「yesterday」")) << plat::ToUtf8(notice);
  EXPECT_TRUE(HasText(notice, u"列「seen」3行目: 「2024-13-45」")) << plat::ToUtf8(notice);
  EXPECT_TRUE(HasText(notice, u"列「at」3行目: 「25:00:00」")) << plat::ToUtf8(notice);
}

}  // namespace
