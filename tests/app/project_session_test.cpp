// Opening and saving the main dialog's project over a recording host:
// damaged, truncated and password-protected project files and projects that
// are no usable survey project are refused with their messages and leave the
// file on disk as it was; the password is asked at most three times; a
// project moved to another folder brings its slave project and road network
// from its new folder; saving writes only a changed project unless forced,
// keeps a file-backed network out of the project file, saves survey layers
// apart, and reports a failed write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "app/app_message_box.h"
#include "app/project_session.h"
#include "app/project_sketch_files.h"
#include "core/orv_split_save.h"
#include "foundation/qy_unzip.h"
#include "foundation/qy_zip_single_file.h"
#include "foundation/qy_trace.h"
#include "layers/orv_layer.h"
#include "platform/plat_crypto.h"
#include "project/orv_mgr.h"
#include "shapes/zq_shape.h"
#include "survey_project_fixture.h"

namespace {

class RecordingHost : public ProjectSessionHost {
 public:
  bool AskPassword(const std::u16string& path, std::u16string& password) override {
    asked.push_back(path);
    if (passwords.empty()) return false;
    password = passwords.front();
    passwords.pop_front();
    return true;
  }
  void AttachProject(OrvMgr* project, OrvMgr* slaveProject) override {
    attached = project;
    slave = slaveProject;
  }
  void SetProjectTitle(const std::u16string& text) override { title = text; }
  void StoreGroupStates() override { ++groupStores; }

  std::deque<std::u16string> passwords;
  std::vector<std::u16string> asked;
  OrvMgr* attached = nullptr;
  OrvMgr* slave = nullptr;
  std::u16string title;
  int groupStores = 0;
};

plat::Sha1Digest HashOf(const std::string& path) {
  const std::vector<uint8_t> bytes = TestScratch::ReadBytes(path);
  return plat::Sha1Of(bytes.data(), bytes.size());
}

class ProjectSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetMessageBoxPresenter([this](const MessageBoxRequest& r) {
      messages.push_back(r.text);
      return answer;
    });
  }
  void TearDown() override { SetMessageBoxPresenter(previous_); }

  std::u16string Wide(const std::string& name) const { return scratch.Wide(name); }

  TestScratch scratch;
  RecordingHost host;
  std::vector<std::u16string> messages;
  int answer = mb::kIdNo;
  MessageBoxPresenter previous_;
};

TEST_F(ProjectSessionTest, OpensAUsableProjectAndAttachesIt) {
  ASSERT_EQ(survey_fixture::SaveSurveyProject(Wide("field.orv")), 1);
  ProjectSession session(host);
  std::u16string error;
  ASSERT_EQ(session.OpenProject(Wide("field.orv"), error), 1) << std::string(error.begin(), error.end());
  EXPECT_TRUE(error.empty());
  ASSERT_NE(session.GetProject(), nullptr);
  EXPECT_EQ(host.attached, session.GetProject());
  EXPECT_EQ(host.slave, nullptr);
  EXPECT_EQ(host.title, u"Field 7");
  ASSERT_NE(session.GetProject()->GetCurrentLayer(), nullptr);
  EXPECT_EQ(session.GetProject()->GetCurrentLayer()->GetTitle(), u"Survey");
  EXPECT_FALSE(session.IsProjectModified());
}

// Every refusal: the message, no project, the file on disk untouched.
TEST_F(ProjectSessionTest, RefusedFilesGiveTheirMessagesAndStayAsTheyWere) {
  ASSERT_EQ(survey_fixture::SaveSurveyProject(Wide("good.orv")), 1);
  const std::vector<uint8_t> good = TestScratch::ReadBytes(scratch.Path("good.orv"));
  ASSERT_GT(good.size(), 2000u);
  std::vector<uint8_t> damaged = good;
  for (size_t i = 16; i < 400; ++i) damaged[i] ^= 0x5A;
  TestScratch::WriteBytes(scratch.Path("damaged.orv"), damaged);
  TestScratch::WriteBytes(scratch.Path("truncated.orv"), std::vector<uint8_t>(good.begin(), good.begin() + 1200));
  {
    // No survey layer.
    OrvMgr project;
    survey_fixture::AddSurveyLayer(project, u"Other");
    survey_fixture::AddSurveyParams(project);
    project.RebuildLayerList();
    int code = 0;
    ASSERT_EQ(project.SaveFile(Wide("nosurvey.orv"), &code, nullptr), 1);
  }
  {
    // A survey layer without fields for the record pane.
    OrvMgr project;
    survey_fixture::AddSurveyLayer(project, u"Survey", 0);
    survey_fixture::AddSurveyParams(project);
    project.RebuildLayerList();
    int code = 0;
    ASSERT_EQ(project.SaveFile(Wide("nofields.orv"), &code, nullptr), 1);
  }
  {
    // No "Survey" rendering parameters.
    OrvMgr project;
    survey_fixture::AddSurveyLayer(project);
    project.RebuildLayerList();
    int code = 0;
    ASSERT_EQ(project.SaveFile(Wide("noparams.orv"), &code, nullptr), 1);
  }
  struct Case {
    std::string file;
    std::u16string message;  // "%s" is the path
  };
  const Case cases[] = {
      {"damaged.orv", u"プロジェクトファイル(%s)を開くことができませんでした。"},
      {"truncated.orv", u"プロジェクトファイル(%s)を開くことができませんでした。"},
      {"missing.orv", u"プロジェクトファイル(%s)を開くことができませんでした。"},
      {"nosurvey.orv", u"プロジェクト(%s)にSurveyレイヤーがありませんでした"},
      {"nofields.orv", u"プロジェクト(%s)\r\nSurvey: 有効な属性フィールドがありません\r\n"},
      {"noparams.orv", u"プロジェクト(%s)描画パラメーターにSurveyレイヤー対応のものがありませんでした"},
  };
  ProjectSession session(host);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const bool exists = std::filesystem::exists(scratch.Path(c.file));
    const plat::Sha1Digest before = HashOf(scratch.Path(c.file));
    std::u16string error;
    EXPECT_EQ(session.OpenProject(Wide(c.file), error), 0);
    std::u16string expected = c.message;
    expected.replace(expected.find(u"%s"), 2, Wide(c.file));
    EXPECT_EQ(error, expected);
    EXPECT_EQ(session.GetProject(), nullptr);
    EXPECT_EQ(host.attached, nullptr);
    EXPECT_EQ(std::filesystem::exists(scratch.Path(c.file)), exists);
    if (exists) EXPECT_EQ(HashOf(scratch.Path(c.file)), before);
  }
}

TEST_F(ProjectSessionTest, APasswordIsAskedAtMostThreeTimes) {
  {
    OrvMgr project;
    survey_fixture::BuildSurveyProject(project);
    project.SetPassword(u"s3cret", 0);
    int code = 0;
    ASSERT_EQ(project.SaveFile(Wide("locked.orvs"), &code, nullptr), 1) << code;
  }
  const plat::Sha1Digest before = HashOf(scratch.Path("locked.orvs"));
  struct Case {
    const char* name;
    std::deque<std::u16string> passwords;  // answers; running out means Cancel
    int opened;
    size_t asked;
  };
  const Case cases[] = {
      {"right at once", {u"s3cret"}, 1, 1},
      {"right the third time", {u"a", u"b", u"s3cret"}, 1, 3},
      {"three wrong", {u"a", u"b", u"c", u"s3cret"}, 0, 3},
      {"cancelled", {}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost caseHost;
    caseHost.passwords = c.passwords;
    ProjectSession session(caseHost);
    std::u16string error = u"untouched";
    EXPECT_EQ(session.OpenProject(Wide("locked.orvs"), error), c.opened);
    EXPECT_EQ(caseHost.asked.size(), c.asked);
    if (!c.asked) continue;
    EXPECT_EQ(caseHost.asked[0], Wide("locked.orvs"));
    // Giving up at the password leaves the error text empty: no question.
    EXPECT_TRUE(error.empty());
    if (c.opened) EXPECT_EQ(session.GetProject()->GetPassword(), u"s3cret");
  }
  EXPECT_EQ(HashOf(scratch.Path("locked.orvs")), before);
}

TEST_F(ProjectSessionTest, AProjectInAnotherFolderBringsItsSideFilesFromThere) {
  const std::string from = "office/2026/";
  std::filesystem::create_directories(scratch.Path(from));
  ASSERT_EQ(survey_fixture::SaveSurveyProject(Wide(from + "site.orv")), 1);
  ASSERT_EQ(survey_fixture::SaveSurveyProject(Wide(from + "site_slave.orv"), u"Slave"), 1);
  {
    // The network is kept in degrees; the survey layer is in zone IX.
    OrvLayer network;
    CoordBlock block = network.GetBlock();
    block.Type = kCoordDegrees;
    block.JGD = 2;
    network.SetBlock(block);
    AddArcToLayer(network, {P(139.76, 35.68), P(139.77, 35.69)});
    int code = 0;
    ASSERT_EQ(network.SaveFileSafely(Wide(from + "@RNet.nav"), nullptr, 0, &code, nullptr), 1) << code;
  }
  // The whole folder moves to another layout, one level deeper.
  std::filesystem::create_directories(scratch.Path("field/tablet/a"));
  for (const char* name : {"site.orv", "site_slave.orv", "@RNet.nav"})
    std::filesystem::copy_file(scratch.Path(from + name), scratch.Path(std::string("field/tablet/a/") + name));
  std::filesystem::remove_all(scratch.Path("office"));

  EXPECT_EQ(ProjectSession::SlaveProjectPath(u"/d/x/site.orv"), u"/d/x/site_slave.orv");
  EXPECT_EQ(ProjectSession::RoadNetworkPath(u"C:\\work\\site.orv"), u"C:\\work\\@RNet.nav");
  EXPECT_EQ(ProjectSession::SeparateLayerPath(u"/d/x/site.orv", u"A.b/c\\d\te"), u"/d/x/site_Abcde.nav");

  ProjectSession session(host);
  std::u16string error;
  QyTraceOpen(scratch.Wide("trace.log").c_str(), 0);
  ASSERT_EQ(session.OpenProject(Wide("field/tablet/a/site.orv"), error), 1);
  QyTraceClose();
  ASSERT_NE(session.GetSlaveProject(), nullptr);
  EXPECT_EQ(host.slave, session.GetSlaveProject());
  EXPECT_EQ(session.GetSlaveProject()->GetTitle(), u"Slave");
  const std::string log = TestScratch::ReadFile(scratch.Path("trace.log"));
  EXPECT_NE(log.find("スレーブプロジェクト(" + scratch.Path("field/tablet/a/site_slave.orv") + ")読み込みOK"),
            std::string::npos)
      << log;
  OrvLayer* network = session.GetProject()->FindLayer(ProjectSession::kNetworkTitle);
  ASSERT_NE(network, nullptr);
  EXPECT_EQ(network->GetPathName(), Wide("field/tablet/a/@RNet.nav"));
  // Brought into the survey layer's plane zone and written back to its file.
  EXPECT_FALSE(network->IsDegrees());
  EXPECT_EQ(network->GetBlock().RectKei, 9);
  {
    OrvLayer written;
    int code = 0;
    ASSERT_EQ(written.OpenFile(Wide("field/tablet/a/@RNet.nav"), &code, nullptr), 1);
    EXPECT_FALSE(written.IsDegrees());
    const OrvArcRecord* arc = written.GetArc(1, 1);
    ASSERT_NE(arc, nullptr);
    // "echo 35.68 139.76 | cs2cs EPSG:6668 EPSG:6677" answers northing
    // -35499.90, easting -6637.95.
    EXPECT_NEAR(arc->AP[0], -6637.95, 0.01);
    EXPECT_NEAR(arc->AP[1], -35499.90, 0.01);
  }

  // The network lives in its own file: a forced save leaves it out of the
  // project file.
  ASSERT_EQ(session.SaveProject(nullptr, 1, 0), 1);
  OrvMgr reread(1);
  int code = 0;
  ASSERT_EQ(reread.OpenFile(Wide("field/tablet/a/site.orv"), &code, nullptr), 1);
  EXPECT_EQ(reread.FindLayer(ProjectSession::kNetworkTitle), nullptr);
  EXPECT_NE(reread.FindLayer(u"Survey"), nullptr);
}

TEST_F(ProjectSessionTest, SavesOnlyAChangedProjectUnlessForced) {
  ASSERT_EQ(survey_fixture::SaveSurveyProject(Wide("field.orv")), 1);
  ProjectSession session(host);
  std::u16string error;
  ASSERT_EQ(session.OpenProject(Wide("field.orv"), error), 1);
  std::filesystem::remove(scratch.Path("field.orv"));
  struct Case {
    const char* name;
    bool modified;
    int force, flags;
    bool written;
  };
  const Case cases[] = {
      {"unchanged", false, 0, 0, false},
      {"forced", false, 1, 0, true},
      {"changed", true, 0, 0, true},
      {"changed, project file skipped", true, 0, ProjectSession::kSkipProjectFile, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(scratch.Path("field.orv"));
    session.SetProjectModified(c.modified);
    EXPECT_EQ(session.SaveProject(nullptr, c.force, c.flags), 1);
    EXPECT_EQ(std::filesystem::exists(scratch.Path("field.orv")), c.written);
  }
  EXPECT_EQ(host.groupStores, 4);
  ProjectSession empty(host);
  EXPECT_EQ(empty.SaveProject(nullptr, 1, 0), 0);
}

TEST_F(ProjectSessionTest, AChangedSurveyLayerIsSavedApartBesideTheTarget) {
  ASSERT_EQ(survey_fixture::SaveSurveyProject(Wide("field.orv")), 1);
  ProjectSession session(host);
  std::u16string error;
  ASSERT_EQ(session.OpenProject(Wide("field.orv"), error), 1);
  OrvLayer* survey = session.GetProject()->FindLayer(u"Survey");
  ASSERT_NE(survey, nullptr);
  survey->SetParamInt(u"@SurveyLayer", 1);
  survey->SetModified(1);
  // Another "@" layer that is no survey layer of the display is not saved.
  OrvLayer* hidden = survey_fixture::AddSurveyLayer(*session.GetProject(), u"@Work");
  hidden->SetParamInt(u"@SurveyLayer", 1);
  hidden->SetModified(1);
  ASSERT_EQ(session.SaveProject(nullptr, 0, ProjectSession::kSkipProjectFile), 1);
  EXPECT_TRUE(std::filesystem::exists(scratch.Path("field_Survey.nav")));
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("field_@Work.nav")));
  EXPECT_EQ(survey->GetPathName(), Wide("field_Survey.nav"));
  EXPECT_TRUE(session.IsProjectModified());
  OrvLayer reread;
  int code = 0;
  ASSERT_EQ(reread.OpenFile(Wide("field_Survey.nav"), &code, nullptr), 1) << code;
  EXPECT_EQ(reread.GetKindDb(kOrvKindPoint)->GetFieldCount(), 2);
}

TEST_F(ProjectSessionTest, AFailedSaveIsReportedAndReopeningAsksBeforeLosingIt) {
  std::filesystem::create_directories(scratch.Path("ro"));
  ASSERT_EQ(survey_fixture::SaveSurveyProject(Wide("ro/field.orv")), 1);
  ProjectSession session(host);
  std::u16string error;
  ASSERT_EQ(session.OpenProject(Wide("ro/field.orv"), error), 1);
  OrvMgr* before = session.GetProject();
  // The save's working file beside the target cannot be written: a folder
  // holds its name.
  std::filesystem::create_directories(scratch.Path("ro/field-.orv/in-the-way"));
  session.SetProjectModified(true);
  EXPECT_EQ(session.SaveProject(nullptr, 0, 0), 0);
  EXPECT_NE(session.LastSaveError().find(Wide("ro/field.orv")), std::u16string::npos);
  // Reopening after the failed save asks; No keeps the unsaved project open.
  answer = mb::kIdNo;
  EXPECT_EQ(session.ReopenProject(ProjectSession::kReopenSaveAll), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind(u"プロジェクトを保存できませんでした\r\n", 0), 0u);
  EXPECT_EQ(session.GetProject(), before);
  EXPECT_TRUE(session.IsProjectModified());
  // Yes opens it again from the file, without the changes.
  session.GetProject()->SetTitle(u"Unsaved");
  answer = mb::kIdYes;
  EXPECT_EQ(session.ReopenProject(ProjectSession::kReopenSaveAll), 1);
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(session.GetProject()->GetTitle(), u"Field 7");
  EXPECT_FALSE(session.IsProjectModified());
}

TEST_F(ProjectSessionTest, ReopeningWithoutSavingReadsTheFileAgain) {
  ASSERT_EQ(survey_fixture::SaveSurveyProject(Wide("field.orv")), 1);
  ProjectSession session(host);
  std::u16string error;
  ASSERT_EQ(session.OpenProject(Wide("field.orv"), error), 1);
  session.GetProject()->SetTitle(u"Renamed");
  EXPECT_EQ(session.ReopenProject(ProjectSession::kReopenNoSave), 1);
  EXPECT_EQ(session.GetProject()->GetTitle(), u"Field 7");
  session.GetProject()->SetTitle(u"Renamed");
  session.SetProjectModified(true);
  EXPECT_EQ(session.ReopenProject(ProjectSession::kReopenSaveAll), 1);
  EXPECT_EQ(session.GetProject()->GetTitle(), u"Renamed");
}

}  // namespace

namespace {

// A layer kept in a file of its own that is gone when the project opens: the
// project opens without it and the user is told which file did not load.
TEST_F(ProjectSessionTest, AMemberFileThatDoesNotLoadIsNamedInAWarning) {
  ASSERT_EQ(survey_fixture::SaveSurveyProject(Wide("field.orv")), 1);
  {
    OrvMgr project;
    int code = 0;
    ASSERT_EQ(project.OpenFile(Wide("field.orv"), &code, nullptr), 1) << code;
    OrvLayer* roads = survey_fixture::AddSurveyLayer(project, u"Roads");
    ASSERT_EQ(roads->SaveFile(Wide("roads.nav"), &code, nullptr), 1) << code;
    project.RebuildLayerList();
    ASSERT_EQ(project.SaveFile(Wide("field.orv"), &code, nullptr), 1) << code;
  }
  {
    ProjectSession whole(host);
    std::u16string error;
    ASSERT_EQ(whole.OpenProject(Wide("field.orv"), error), 1);
    EXPECT_NE(whole.GetProject()->FindLayer(u"Roads"), nullptr);
    EXPECT_TRUE(messages.empty());
  }
  std::filesystem::remove(scratch.Path("roads.nav"));
  ProjectSession session(host);
  std::u16string error;
  ASSERT_EQ(session.OpenProject(Wide("field.orv"), error), 1);
  EXPECT_EQ(session.GetProject()->FindLayer(u"Roads"), nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(u"読み込めませんでした"), std::u16string::npos);
  EXPECT_NE(messages[0].find(Wide("roads.nav")), std::u16string::npos);
}

TEST(UnloadedMembersWarning, ListsTenPathsAndSaysWhatBecameOfThem) {
  EXPECT_TRUE(ProjectSession::UnloadedMembersWarning({}, 0).empty());
  std::vector<std::u16string> paths;
  for (int i = 0; i < 12; ++i) paths.push_back(u"/p/layer" + std::u16string(1, u'a' + i) + u".nav");
  const std::u16string dropped = ProjectSession::UnloadedMembersWarning(paths, 0);
  EXPECT_NE(dropped.find(u"/p/layerj.nav"), std::u16string::npos);
  EXPECT_EQ(dropped.find(u"/p/layerk.nav"), std::u16string::npos);
  EXPECT_NE(dropped.find(u"ほか 2 件"), std::u16string::npos);
  EXPECT_NE(dropped.find(u"このまま保存すると"), std::u16string::npos);
  const std::u16string kept = ProjectSession::UnloadedMembersWarning({u"/p/x.nav"}, 1);
  EXPECT_NE(kept.find(u"読み取り専用"), std::u16string::npos);
  EXPECT_EQ(kept.find(u"ほか"), std::u16string::npos);
}

TEST(UnloadedMembersWarning, NamesTheDamagedMembersOfAnOlderProject) {
  EXPECT_TRUE(ProjectSession::DamagedMembersWarning({}).empty());
  const std::u16string text =
      ProjectSession::DamagedMembersWarning({u"属性テーブル 2 番目", u"背景プロジェクト すべて"});
  EXPECT_NE(text.find(u"壊れているため読み込めませんでした"), std::u16string::npos);
  EXPECT_NE(text.find(u"属性テーブル 2 番目"), std::u16string::npos);
  EXPECT_NE(text.find(u"背景プロジェクト すべて"), std::u16string::npos);
  EXPECT_NE(text.find(u"このまま保存すると"), std::u16string::npos);
}

}  // namespace

namespace {

// Saving writes the changed sketch layers beside the project as KML that
// xmllint accepts and the sketch reader reads back; a project with a
// password keeps them inside.
TEST_F(ProjectSessionTest, SavingWritesTheChangedSketchLayersBesideTheProjectAsKml) {
  ASSERT_EQ(survey_fixture::SaveSurveyProject(Wide("field.orv")), 1);
  ProjectSession session(host);
  std::u16string error;
  ASSERT_EQ(session.OpenProject(Wide("field.orv"), error), 1);
  // Opening gave the project its ten sketch layers, empty without side files.
  ASSERT_EQ(session.GetProject()->GetZQShapeCount(), 10);
  EXPECT_EQ(ZQGetProjectShape(*session.GetProject(), 0)->GetTitle(), u"メモ作図情報");
  EXPECT_EQ(ZQGetProjectShape(*session.GetProject(), 2)->GetTitle(), u"作図情報3");
  ZQShape* memo = ZQGetProjectShape(*session.GetProject(), 0);
  auto point = std::make_unique<ZQShape::ZQPoint>();
  point->Position = {139.5, 35.5};
  point->Url = u"icons/1.png";
  point->Name = u"杭";
  memo->AddElement(std::move(point));
  ZQShape* unchanged = ZQGetProjectShape(*session.GetProject(), 1);
  unchanged->AddElement(std::make_unique<ZQShape::ZQLine>());
  unchanged->SetModified(0);
  ZQGetProjectShape(*session.GetProject(), 2)->SetModified(1);  // changed but empty
  ASSERT_EQ(session.SaveProject(nullptr, 0, ProjectSession::kSkipProjectFile), 1);
  const std::string kml = scratch.Path("field_shp.kml");
  ASSERT_TRUE(std::filesystem::exists(kml));
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("field_shp_2.kml")));
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("field_shp_3.kml")));
  EXPECT_EQ(std::system(("xmllint --noout '" + kml + "'").c_str()), 0);
  ZQShape back;
  ASSERT_EQ(back.ReadKmlFile(Wide("field_shp.kml")), 1);
  ASSERT_EQ(back.GetCount(), 1);
  EXPECT_EQ(back.GetElement(1)->Name, u"杭");
  EXPECT_EQ(memo->GetCount(), 1);
  // Skipped by the flag, and never for a protected project.
  std::filesystem::remove(kml);
  ASSERT_EQ(session.SaveProject(nullptr, 0, ProjectSession::kSkipSketches | ProjectSession::kSkipProjectFile), 1);
  EXPECT_FALSE(std::filesystem::exists(kml));
  session.GetProject()->SetPassword(u"secret", 0);
  ASSERT_EQ(session.SaveProject(nullptr, 0, ProjectSession::kSkipProjectFile), 1);
  EXPECT_FALSE(std::filesystem::exists(kml));
  session.GetProject()->SetPassword(u"", 0);
}

// Opening reads the sketch layers from the files beside the project: the
// KMZ of a name before its KML, an image reference back to its symbol
// number; a layer without a side file is left empty.
TEST_F(ProjectSessionTest, OpeningLoadsTheSketchLayersFromTheFilesBesideTheProject) {
  ASSERT_EQ(survey_fixture::SaveSurveyProject(Wide("field.orv")), 1);
  {
    ZQShape memo;
    auto line = std::make_unique<ZQShape::ZQLine>();
    line->Name = u"境界";
    line->Points = {{139.5, 35.5}, {139.6, 35.6}};
    memo.AddElement(std::move(line));
    ASSERT_EQ(memo.SaveKmlFile(Wide("field_shp.kml")), 1);
    ZQShape second;
    auto point = std::make_unique<ZQShape::ZQPoint>();
    point->Name = u"杭";
    point->Url = u"files/12.png";
    point->Position = {139.5, 35.5};
    second.AddElement(std::move(point));
    ASSERT_EQ(second.SaveKmlFile(Wide("second.kml")), 1);
    ASSERT_EQ(QyZipFiles({{Wide("second.kml"), "shp.kml"}}, Wide("field_shp_2.kmz")), 1);
    ZQShape stale;  // a KML beside the KMZ of the same name is not read
    stale.AddElement(std::make_unique<ZQShape::ZQLine>());
    ASSERT_EQ(stale.SaveKmlFile(Wide("field_shp_2.kml")), 1);
  }
  ProjectSession session(host);
  std::u16string error;
  ASSERT_EQ(session.OpenProject(Wide("field.orv"), error), 1) << std::string(error.begin(), error.end());
  OrvMgr& project = *session.GetProject();
  ASSERT_EQ(project.GetZQShapeCount(), 10);
  ZQShape* first = ZQGetProjectShape(project, 0);
  ASSERT_EQ(first->GetCount(), 1);
  EXPECT_EQ(first->GetElement(1)->Name, u"境界");
  EXPECT_EQ(first->GetStatus(), 1);
  EXPECT_EQ(first->IsModified(), 0);
  ZQShape* second = ZQGetProjectShape(project, 1);
  ASSERT_EQ(second->GetCount(), 1);
  EXPECT_EQ(second->GetElement(1)->Name, u"杭");
  EXPECT_EQ(static_cast<ZQShape::ZQPoint*>(second->GetElement(1))->Url, u"12");
  EXPECT_EQ(ZQGetProjectShape(project, 2)->GetCount(), 0);
  EXPECT_EQ(SketchKmzPath(u"/a/b_shp.kml"), u"/a/b_shp.kmz");
}

// A sketch written as KMZ holds "shp.kml" and leaves no KML; a KML written
// over an older KMZ removes it, so the loader reads what was written last.
TEST_F(ProjectSessionTest, SketchSideFilesAsKmzAndKml) {
  ZQShape sketch;
  auto line = std::make_unique<ZQShape::ZQLine>();
  line->Name = u"水路";
  line->Points = {{139.5, 35.5}, {139.6, 35.6}};
  sketch.AddElement(std::move(line));
  OrvFileImage image;
  ASSERT_EQ(MakeSketchKmlImage(sketch, &image), 1);
  ASSERT_EQ(WriteSketchKml(image, Wide("p_shp.kml"), true), 1);
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("p_shp.kml")));
  ASSERT_TRUE(std::filesystem::exists(scratch.Path("p_shp.kmz")));
  QyUnzip unzip;
  ASSERT_EQ(unzip.Open(Wide("p_shp.kmz")), 1);
  std::vector<std::u16string> names;
  unzip.GetEntryNames(names);
  EXPECT_EQ(names, std::vector<std::u16string>{u"shp.kml"});
  unzip.Close();
  ZQShape back;
  ASSERT_EQ(LoadSketchKml(back, Wide("p_shp.kml")), 1);
  ASSERT_EQ(back.GetCount(), 1);
  EXPECT_EQ(back.GetElement(1)->Name, u"水路");
  ASSERT_EQ(WriteSketchKml(image, Wide("p_shp.kml"), false), 1);
  EXPECT_TRUE(std::filesystem::exists(scratch.Path("p_shp.kml")));
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("p_shp.kmz")));
  // Neither form leaves a temporary file beside it.
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
    EXPECT_EQ(entry.path().filename().string().find("-."), std::string::npos) << entry.path();
}

}  // namespace
