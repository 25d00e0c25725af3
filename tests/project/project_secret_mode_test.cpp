// A server project keeps its server password in its files (scrambled under
// a built-in key, which hides nothing): every form of its save is written for
// the user alone, mode 0600, also where it replaces a file others could read.
// A project without a password keeps the mode of the file it replaces.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "core/orv_split_save.h"
#include "foundation/qy_numbered_name.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_links.h"
#include "net/net_connect_params.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "raster/waline/wvec_sql_source.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"

namespace {

unsigned ModeOf(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 01000;
  return info.st_mode & 0777;
}

// A readable file of another save at the path, mode 0644.
void PlantReadable(const std::string& path) {
  std::ofstream(path) << "old";
  ::chmod(path.c_str(), 0644);
}

void AddPointLayer(OrvMgr& project) {
  auto* layer = new OrvLayer();
  layer->SetTitle(u"points");
  const _FPOINT at(1, 2);
  layer->AddPoint(1, &at, 0);
  project.AddLayer(layer);
}

void MakeServerProject(OrvMgr& project, const char16_t* password) {
  auto* params = new NetConnectParams();
  params->Url = u"http://127.0.0.1:1/p.orv";
  params->UserName = u"alice";
  params->Password = password;
  project.SetNetConnectParams(params);
  project.SetTitle(u"server project");
  AddPointLayer(project);
}

}  // namespace

TEST(ProjectSecretMode, ServerPasswordFilesAreTheUsersAlone) {
  TestScratch scratch;
  OrvMgr project;
  MakeServerProject(project, u"s3cret");
  EXPECT_EQ(project.HoldsSecrets(), 1);
  for (const char* name : {"full.orv", "linked.orvl", "xmlform.orvex", "zipped.orvzz", "fresh.orv"}) {
    const std::string path = scratch.Path(name);
    if (std::string(name) != "fresh.orv") PlantReadable(path);
    int code = 0;
    ASSERT_TRUE(project.SaveFile(plat::FromUtf8(path), &code, nullptr)) << name << " " << code;
    EXPECT_EQ(ModeOf(path), 0600u) << name;
  }
  // The private files are whole: the full and the zipped form open again
  // with the server's password.
  for (const char* name : {"full.orv", "zipped.orvzz"}) {
    OrvMgr again;
    int code = 0;
    ASSERT_TRUE(again.OpenFile(plat::FromUtf8(scratch.Path(name)), &code, nullptr)) << name << " " << code;
    ASSERT_NE(again.GetNetConnectParams(), nullptr) << name;
    EXPECT_EQ(again.GetNetConnectParams()->Password, u"s3cret") << name;
  }
  // The split save (a file image written later) too.
  const std::string split = scratch.Path("split.orv");
  PlantReadable(split);
  OrvFileImage image;
  int code = 0;
  ASSERT_TRUE(OrvMakeFileImage(project, 0, &image, &code, nullptr, 0));
  EXPECT_TRUE(image.secret);
  ASSERT_TRUE(OrvWriteImageSafely(plat::FromUtf8(split), image, &code));
  EXPECT_EQ(ModeOf(split), 0600u);
}

TEST(ProjectSecretMode, ProjectsWithoutAPasswordKeepTheirMode) {
  TestScratch scratch;
  OrvMgr local;
  local.SetTitle(u"local");
  OrvMgr named;
  MakeServerProject(named, u"");
  for (OrvMgr* project : {&local, &named}) {
    EXPECT_EQ(project->HoldsSecrets(), 0);
    const std::string path = scratch.Path("kept.orv");
    PlantReadable(path);
    int code = 0;
    ASSERT_TRUE(project->SaveFile(plat::FromUtf8(path), &code, nullptr)) << code;
    EXPECT_EQ(ModeOf(path), 0644u);
  }
}

TEST(ProjectSecretMode, ABackgroundProjectsPasswordCountsForItsHost) {
  OrvMgr host;
  host.SetTitle(u"host");
  EXPECT_EQ(host.HoldsSecrets(), 0);
  auto* background = new OrvMgr();
  MakeServerProject(*background, u"bg-secret");
  host.AddBackgroundProject(background);
  EXPECT_EQ(host.HoldsSecrets(), 1);
}

// A database link's password (the ADO link's own, or a Password= or PWD=
// item of either link's connection text) is kept in the project too: the
// project is then saved for the user alone in every form, and so is a table
// saved as a file of its own. An empty password item is no secret.
TEST(ProjectSecretMode, ADatabaseLinksPasswordMakesTheProjectTheUsersAlone) {
  struct Case {
    const char* what;
    const char16_t* adoConnect;
    const char16_t* adoPassword;
    const char16_t* daoConnect;
    bool secret;
  };
  const Case cases[] = {
      {"the ADO link's password", u"Driver={PostgreSQL Unicode};Server=db;", u"pw", u"", true},
      {"PWD= in the ADO text", u"Driver={PostgreSQL Unicode};Server=db;UID=a;PWD=pw;", u"", u"", true},
      {"Password= in the ADO text", u"Provider=SQLOLEDB;Data Source=db;User ID=a;Password=pw", u"", u"", true},
      {"password in another case, spaced", u"Driver=x; password = pw ;", u"", u"", true},
      {"PWD= in a DAO ODBC; text", u"", u"", u"ODBC;DSN=survey;UID=a;PWD=pw", true},
      {"an empty PWD=", u"Driver={PostgreSQL Unicode};Server=db;UID=a;PWD=;", u"", u"", false},
      {"no password", u"Driver=SQLite3;Database=/tmp/x.db;", u"", u"ODBC;DSN=survey", false},
  };
  for (const Case& c : cases) {
    TestScratch scratch;
    OrvMgr project(1);  // owns the table it is given, and frees it with itself
    project.SetTitle(u"linked");
    AddPointLayer(project);
    auto* table = new OrvDb();
    table->SetTitle(u"杭");
    table->AddFieldNamed(1, u"id", 0, 16);
    if (*c.adoConnect) {
      OrvAdoLink link;
      link.Mode = 1;
      link.Connect = c.adoConnect;
      link.Password = c.adoPassword;
      link.TableName = u"pts";
      table->SetAdoLink(link, 0, 1);
    } else {
      OrvDaoLink link;
      link.Mode = 1;
      link.Connect = c.daoConnect;
      link.TableName = u"pts";
      table->SetDaoLink(link, 0, 1);
    }
    project.AddDb(table);
    EXPECT_EQ(project.HoldsSecrets(), c.secret ? 1 : 0) << c.what;
    EXPECT_EQ(table->HoldsSecrets(), c.secret ? 1 : 0) << c.what;
    const unsigned expected = c.secret ? 0600u : 0644u;
    for (const char* name : {"full.orv", "xmlform.orvex", "zipped.orvzz"}) {
      const std::string path = scratch.Path(name);
      PlantReadable(path);
      int code = 0;
      ASSERT_TRUE(project.SaveFile(plat::FromUtf8(path), &code, nullptr)) << c.what << " " << name << " " << code;
      EXPECT_EQ(ModeOf(path), expected) << c.what << " " << name;
    }
    // A saved copy with a numbered backup of the file it replaces.
    const std::string kept = scratch.Path("kept.orv");
    int code = 0;
    ASSERT_TRUE(project.SaveFile(plat::FromUtf8(kept), &code, nullptr)) << code;
    int backup = 0;
    ASSERT_TRUE(project.SaveFileSafely(plat::FromUtf8(kept), &backup, 0, &code, nullptr)) << code;
    EXPECT_EQ(ModeOf(kept), expected) << c.what;
    ASSERT_GT(backup, 0);
    EXPECT_EQ(ModeOf(plat::ToUtf8(QyMakeNumberedName(plat::FromUtf8(kept), static_cast<unsigned>(backup)))), expected)
        << c.what << ": the backup";
    const std::string table_file = scratch.Path("table.ndv");
    PlantReadable(table_file);
    ASSERT_TRUE(table->SaveFile(plat::FromUtf8(table_file), &code, nullptr)) << code;
    EXPECT_EQ(ModeOf(table_file), expected) << c.what;
  }
}

// A wide-area line set's spatial-database entry keeps its password in the
// project too; one without a password does not make it private.
TEST(ProjectSecretMode, ALineSetEntrysDatabasePasswordMakesTheProjectTheUsersAlone) {
  for (const char16_t* password : {u"pw", u""}) {
    TestScratch scratch;
    OrvMgr project(1);
    project.SetTitle(u"lines");
    AddPointLayer(project);
    ASSERT_NE(project.GetWaLine(), nullptr);
    const int count = project.GetWaLine()->AddSlot(u"db");  // the new slot is the last
    OrvWvecSlot* slot = project.GetWaLine()->GetSlot(count - 1);
    ASSERT_NE(slot, nullptr);
    OrvSqlSpatialSource source;
    source.driver = u"PostgreSQL Unicode";
    source.server = u"db.example";
    source.database = u"gis";
    source.user = u"reader";
    source.password = password;
    source.table = u"区画";
    _OrvLayerInfoSt entry;
    std::memset(&entry, 0, sizeof entry);
    entry.Status = 1;
    entry.Path = static_cast<int32_t>(slot->InternText(OrvMakeSqlSpatialEntry(source).c_str()));
    entry.title = static_cast<int32_t>(slot->InternText(u"区画"));
    slot->AddOrReplaceLayerInfo(entry);
    const bool secret = *password != 0;
    EXPECT_EQ(project.HoldsSecrets(), secret ? 1 : 0);
    const std::string path = scratch.Path("lines.orv");
    PlantReadable(path);
    int code = 0;
    ASSERT_TRUE(project.SaveFile(plat::FromUtf8(path), &code, nullptr)) << code;
    EXPECT_EQ(ModeOf(path), secret ? 0600u : 0644u);
  }
}
