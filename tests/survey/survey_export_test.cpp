// The record pane's KML and Shapefile exports: the file name from the project,
// the layer title and the local time, what GDAL reads from the written files,
// the '@' names hidden for the export only, and the notices and failures.
#include "survey/survey_export.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../exchange/ogr_table.h"
#include "crs/coord_info.h"
#include "mapview/map_command_codes.h"
#include "support/pane_fixture.h"

using namespace pane_fixture;

namespace {

// 2024-05-06 07:08:30 UTC.
constexpr int64_t kExportTime = 1714979310000;

// The notices the pane shows, beside the fake shell's message boxes.
class NoticeShell : public FakeShell {
 public:
  void ShowPopupNotice(const std::u16string& text, unsigned, int seconds) override {
    notices.push_back(text);
    noticeSeconds = seconds;
  }
  std::vector<std::u16string> notices;
  int noticeSeconds = 0;
};

// Local time is UTC while a test runs, so that the stamp in the names is fixed.
class UtcClock {
 public:
  UtcClock() {
    const char* tz = std::getenv("TZ");
    if (tz) saved_ = tz, hadTz_ = true;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~UtcClock() {
    if (hadTz_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool hadTz_ = false;
};

class SurveyExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project.SetPathName(scratch.Wide("P1.orv").c_str());
    layer = AddSurveyLayer(project, {u"u1", u"u2"});
    layer->SetTitle(u"Su:r.vey");
    CoordBlock& block = layer->Block();
    block.Type = kCoordPlane;
    block.JGD = 2;
    block.RectKei = 9;
    layer->Recompute();
    OrvDb* table = layer->GetKindDb(kOrvKindPoint);
    table->AddFieldNamed(kOrvFieldString, u"@Memo", 0, 64);
    memoField = table->FindField(u"@Memo");
    table->SetCellParsed(memoField, 1, u"a<b & \"c\" ]]>", 0);
    table->SetCellParsed(memoField, 2, u"二番", 0);
    shell.surveyProject = &project;
    shell.surveyLayer = layer;
    host.now = kExportTime;
    pane = std::make_unique<TestPane>(defs, host, shell);
    pane->SetProject(&project);
  }
  int Run(std::vector<std::u16string> tokens) { return pane->ExecuteCommand(305, tokens); }
  std::string Expected(const std::string& extension) const {
    return scratch.Path("P1Survey-20240506-0708" + extension);
  }

  UtcClock clock;
  TestScratch scratch;
  OrvMgr project;
  OrvLayer* layer = nullptr;
  int memoField = -1;
  FakeHost host;
  NoticeShell shell;
  CommandDefs defs;
  std::unique_ptr<TestPane> pane;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace

TEST_F(SurveyExportTest, BaseNameJoinsProjectLayerAndLocalTime) {
  EXPECT_EQ(MakeExportBaseName(layer, kExportTime), scratch.Wide("P1Survey-20240506-0708"));
  EXPECT_EQ(MakeExportBaseName(layer, kExportTime + 29'000), scratch.Wide("P1Survey-20240506-0708"));
  EXPECT_EQ(MakeExportBaseName(layer, kExportTime + 30'000), scratch.Wide("P1Survey-20240506-0709"));
  EXPECT_EQ(MakeExportBaseName(nullptr, kExportTime), u"");
}

TEST_F(SurveyExportTest, SaveKmlWritesThePointsThatGdalReads) {
  ASSERT_EQ(Run({u"savekml"}), command_result::kDone);
  const std::string path = Expected(".kml");
  ASSERT_TRUE(std::filesystem::exists(path));
  ASSERT_EQ(shell.notices.size(), 1u);
  EXPECT_EQ(shell.notices[0], plat::FromUtf8(path) + u" に保存しました\r\n");
  EXPECT_EQ(shell.noticeSeconds, 7);
  EXPECT_TRUE(shell.messages.empty());
  // The description table names the field without its '@'; the table keeps it.
  const std::string kml = ReadText(path);
  EXPECT_NE(kml.find("Memo"), std::string::npos);
  EXPECT_EQ(kml.find("@Memo"), std::string::npos);
  EXPECT_EQ(std::u16string(layer->GetKindDb(kOrvKindPoint)->GetFieldName(memoField)), u"@Memo");
  if (std::system("xmllint --version > /dev/null 2>&1") == 0) {
    int status = 0;
    RunCommand("xmllint --noout '" + path + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
  }
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL tools are not installed";
  const OgrTable read = ReadWithOgr(path, scratch.Path("kml.csv"), "Su:r.vey");
  ASSERT_TRUE(read.ok);
  ASSERT_EQ(read.rows.size(), 2u);
  // The description table shows the field names and values, escaped once.
  const std::string& description = read.rows[0].at("description");
  EXPECT_NE(description.find("<td>Memo</td><td>a&lt;b &amp; &quot;c&quot; ]]&gt;</td>"), std::string::npos)
      << description;
  EXPECT_NE(description.find("<td>UID</td><td>u1</td>"), std::string::npos) << description;
  EXPECT_EQ(read.rows[0].at("WKT").rfind("POINT", 0), 0u);
}

TEST_F(SurveyExportTest, SaveKmlWithHeightsWritesThemAbsolute) {
  ASSERT_EQ(Run({u"SaveKml", u"-3d"}), command_result::kDone);
  const std::string kml = ReadText(Expected(".kml"));
  EXPECT_NE(kml.find("<altitudeMode>absolute</altitudeMode>"), std::string::npos) << kml;
  ASSERT_EQ(Run({u"SaveKml"}), command_result::kDone);
  EXPECT_EQ(ReadText(Expected(".kml")).find("<altitudeMode>absolute</altitudeMode>"), std::string::npos);
}

TEST_F(SurveyExportTest, SaveShpWritesThePointSetWithPlainFieldNames) {
  ASSERT_EQ(Run({u"_saveshp_", u"-3D"}), command_result::kDone);
  const std::string path = Expected(".shp");
  for (const char* extension : {".shp", ".shx", ".dbf", ".prj"}) {
    EXPECT_TRUE(std::filesystem::exists(Expected(extension))) << extension;
  }
  ASSERT_EQ(shell.notices.size(), 1u);
  EXPECT_EQ(shell.notices[0], plat::FromUtf8(path) + u" に保存しました\r\n");
  EXPECT_EQ(std::u16string(layer->GetKindDb(kOrvKindPoint)->GetFieldName(memoField)), u"@Memo");
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL tools are not installed";
  const OgrTable read = ReadWithOgr(path, scratch.Path("shp.csv"));
  ASSERT_TRUE(read.ok);
  ASSERT_EQ(read.rows.size(), 2u);
  EXPECT_EQ(read.rows[0].at("UID"), "u1");
  EXPECT_EQ(read.rows[0].at("Memo"), "a<b & \"c\" ]]>");
  EXPECT_EQ(read.rows[1].at("Memo"), "二番");
  EXPECT_EQ(read.rows[1].at("WKT"), "POINT (100 50)");
}

TEST_F(SurveyExportTest, FailuresAnswerMinusThreeWithTheirLine) {
  // A project "folder" that is a file: nothing can be written beside the
  // project, and the message box names the file.
  scratch.Write("gone", "a file");
  project.SetPathName(scratch.Wide("gone/P1.orv").c_str());
  for (const char16_t* command : {u"SaveKml", u"_SaveShp_"}) {
    shell.messages.clear();
    EXPECT_EQ(Run({command}), command_result::kNotAvailableNow);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_NE(shell.messages[0].find(u" への保存に失敗しました\r\n"), std::u16string::npos);
  }
  EXPECT_TRUE(shell.notices.empty());
  // Without a survey layer nothing is written or said.
  shell.messages.clear();
  shell.surveyLayer = nullptr;
  pane->SetProject(&project);
  EXPECT_EQ(Run({u"SaveKml"}), command_result::kNotAvailableNow);
  EXPECT_EQ(Run({u"_SaveShp_"}), command_result::kNotAvailableNow);
  EXPECT_TRUE(shell.messages.empty());
  // Read-only mode refuses both before they run.
  shell.surveyLayer = layer;
  pane->SetProject(&project);
  shell.editable = false;
  EXPECT_EQ(Run({u"SaveKml"}), command_result::kNotAvailableNow);
  EXPECT_TRUE(shell.messages.empty());
}
