// The record pane's KML, Shapefile and CSV exports: the file name from the
// project, the layer title and the local time, what GDAL and Python read from
// the written files, the '@' names hidden for the export only, the CSV
// options and field-definition file, and the notices and failures.
#include "survey/survey_export.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "../exchange/ogr_table.h"
#include "../support/scoped_env.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_codepage.h"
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
  // Tables a test hands the project, which does not own them: they go after
  // it.
  std::vector<std::unique_ptr<OrvDb>> tables;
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

// A layer in paper millimetres has no longitudes and latitudes: its KML is
// refused with the reason and no file, and its Shapefile holds the
// millimetres without a .prj, so that no reader takes them for a system.
TEST_F(SurveyExportTest, APaperLayerWritesNoKmlAndAShapefileWithoutSystem) {
  CoordBlock& block = layer->Block();
  block.Type = kCoordPaper;
  block.PaperScaleDenomi = 1000;
  layer->Recompute();
  for (const char16_t* command : {u"SaveKml", u"SaveCsvKml"}) {
    shell.messages.clear();
    EXPECT_EQ(Run({command}), command_result::kNotAvailableNow) << plat::ToUtf8(command);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_NE(shell.messages[0].find(u"用紙座標（mm）のため経緯度がなく、KML に出力できません\r\n"), std::u16string::npos)
        << plat::ToUtf8(shell.messages[0]);
    EXPECT_NE(shell.messages[0].find(plat::FromUtf8(Expected(".kml")) + u" への保存に失敗しました\r\n"),
              std::u16string::npos);
    EXPECT_FALSE(std::filesystem::exists(Expected(".kml")));
  }
  ASSERT_EQ(Run({u"_SaveShp_"}), command_result::kDone);
  EXPECT_TRUE(std::filesystem::exists(Expected(".shp")));
  EXPECT_FALSE(std::filesystem::exists(Expected(".prj")));
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL tools are not installed";
  const OgrTable read = ReadWithOgr(Expected(".shp"), scratch.Path("paper.csv"));
  ASSERT_TRUE(read.ok);
  ASSERT_EQ(read.rows.size(), 2u);
  EXPECT_EQ(read.rows[1].at("WKT"), "POINT (100 50)");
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

// The layer file: a copy that reads back with its points and values, while
// the layer keeps its own file and its unsaved changes.
TEST_F(SurveyExportTest, SaveNavWritesACopyAndLeavesTheLayerAsItWas) {
  const std::u16string ownPath = scratch.Wide("own.nav");
  int code = 0;
  ASSERT_EQ(layer->SaveFile(ownPath, &code, nullptr), 1) << code;
  ASSERT_EQ(layer->LockFile(2), 1);
  layer->SetModified(1);
  ASSERT_EQ(Run({u"savenav"}), command_result::kDone);
  const std::string path = Expected(".nav");
  ASSERT_TRUE(std::filesystem::exists(path));
  ASSERT_EQ(shell.notices.size(), 1u);
  EXPECT_EQ(shell.notices[0], plat::FromUtf8(path) + u" に保存しました\r\n");
  EXPECT_EQ(layer->GetPathName(), ownPath);
  EXPECT_EQ(layer->IsModified(), 1);
  // The layer holds its own file again, not the copy.
  EXPECT_EQ(layer->GetLockMode(0), 2);
  OrvLayer read;
  ASSERT_EQ(read.OpenFile(plat::FromUtf8(path), &code, nullptr), 1) << code;
  ASSERT_EQ(read.GetCount(kOrvKindPoint, 1), 2);
  OrvDb* table = read.GetKindDb(kOrvKindPoint);
  EXPECT_EQ(table->CellText(table->FindField(u"@Memo"), 1), u"a<b & \"c\" ]]>");
  EXPECT_EQ(table->CellText(table->FindField(u"UID"), 2), u"u2");
  // Another save may replace the copy but not the layer's own file.
  OrvLayer other;
  EXPECT_EQ(other.SaveFile(plat::FromUtf8(path), &code, nullptr), 1) << code;
  EXPECT_EQ(other.SaveFile(ownPath, &code, nullptr), 0);
}

// The point table file: a calculated field becomes a plain stored field of
// the values it showed; the layer's own field stays calculated.
TEST_F(SurveyExportTest, SaveNdvStoresCalculatedValuesAsPlainFields) {
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  const int count = table->GetFieldCount();
  table->AddFieldNamed(kOrvFieldInteger, u"n", 0, 16);
  table->SetCellInt(count, 1, 3);
  table->SetCellInt(count, 2, 4);
  auto* twice = new OrvDbField(kOrvFieldInteger);
  twice->CalcMode = 3;
  twice->SetFieldCalc(u"[n]*2");
  std::memcpy(twice->Name, u"twice", 12);
  table->AttachField(twice);
  const int calculated = table->FindField(u"twice");
  ASSERT_GE(calculated, 0);
  ASSERT_TRUE(table->GetField(calculated)->IsCalcReady());
  ASSERT_EQ(table->CellText(calculated, 2), u"8");
  ASSERT_EQ(Run({u"SaveNdv"}), command_result::kDone);
  const std::string path = Expected(".ndv");
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(shell.notices.at(0), plat::FromUtf8(path) + u" に保存しました\r\n");
  OrvDb read;
  int code = 0;
  ASSERT_EQ(read.OpenFile(plat::FromUtf8(path), &code, nullptr), 1) << code;
  EXPECT_EQ(read.GetCount(0), 2);
  const int field = read.FindField(u"twice");
  ASSERT_GE(field, 0);
  EXPECT_EQ(read.GetField(field)->CalcMode, 0);
  EXPECT_EQ(read.CellText(field, 1), u"6");
  EXPECT_EQ(read.CellText(field, 2), u"8");
  EXPECT_EQ(read.CellText(read.FindField(u"@Memo"), 2), u"二番");
  EXPECT_TRUE(table->GetField(calculated)->IsCalcReady());
}

TEST_F(SurveyExportTest, FailuresAnswerMinusThreeWithTheirLine) {
  // A project "folder" that is a file: nothing can be written beside the
  // project, and the message box names the file.
  scratch.Write("gone", "a file");
  project.SetPathName(scratch.Wide("gone/P1.orv").c_str());
  for (const char16_t* command : {u"SaveKml", u"_SaveShp_", u"SaveNav", u"SaveNdv"}) {
    shell.messages.clear();
    EXPECT_EQ(Run({command}), command_result::kNotAvailableNow);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_NE(shell.messages[0].find(u" への保存に失敗しました\r\n"), std::u16string::npos);
  }
  EXPECT_TRUE(shell.notices.empty());
  // A survey layer without points: the Shapefile is refused with the reason.
  project.SetPathName(scratch.Wide("P1.orv").c_str());
  for (int n = layer->GetCount(kOrvKindPoint, 1); n >= 1; --n) layer->DeletePoint(n);
  shell.messages.clear();
  EXPECT_EQ(Run({u"_SaveShp_"}), command_result::kNotAvailableNow);
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_NE(shell.messages[0].find(u"調査点が１つもないため"), std::u16string::npos) << plat::ToUtf8(shell.messages[0]);
  EXPECT_NE(shell.messages[0].find(u".shp への保存に失敗しました\r\n"), std::u16string::npos);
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

namespace {

// The rows of a CSV file as Python's csv module reads them in the encoding,
// one JSON array of rows.
std::string PythonCsvRows(const std::string& path, const std::string& encoding) {
  return RunCommand("/usr/bin/python3 -c 'import csv, json, sys; "
                    "print(json.dumps(list(csv.reader(open(sys.argv[1], newline=\"\", encoding=sys.argv[2]))), "
                    "ensure_ascii=False))' '" +
                    path + "' '" + encoding + "' 2>&1");
}

bool PythonAvailable() { return std::system("/usr/bin/python3 -c 'import csv' > /dev/null 2>&1") == 0; }

}  // namespace

TEST_F(SurveyExportTest, SaveCsvWritesShiftJisThatPythonReads) {
  ASSERT_EQ(Run({u"SaveCSV"}), command_result::kDone);
  const std::string path = Expected(".csv");
  ASSERT_EQ(shell.notices.size(), 1u);
  EXPECT_EQ(shell.notices[0], plat::FromUtf8(path) + u" に保存しました\r\n");
  const std::string bytes = ReadText(path);
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(bytes.find("\x93\xF1\x94\xD4"), std::string::npos);  // 二番 in Shift_JIS
  EXPECT_FALSE(std::filesystem::exists(path + "~"));
  if (!PythonAvailable()) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(PythonCsvRows(path, "cp932"),
            "[[\"name\", \"UID\", \"@Memo\"], [\"point A\", \"u1\", \"a<b & \\\"c\\\" ]]>\"], "
            "[\"point B\", \"u2\", \"二番\"]]\n");
}

TEST_F(SurveyExportTest, SaveCsvOptionsChooseColumnsRowsAndEncoding) {
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  table->SetCellParsed(memoField, 2, u"二番, 😀\n次", 0);
  struct Case {
    std::vector<std::u16string> command;
    std::string expected;
  };
  const Case cases[] = {
      {{u"SaveCSV", u"-UTF8", u"-Field", u"UID", u"-field", u"@Memo", u"-Field", u"nothing"},
       "\xEF\xBB\xBFUID,@Memo\r\nu1,\"a<b & \"\"c\"\" ]]>\"\r\nu2,\"二番, 😀\n次\"\r\n"},
      {{u"SaveCSV", u"-utf8", u"-asis", u"-Field", u"UID"}, "\xEF\xBB\xBF\"UID\"\r\n\"u1\"\r\n\"u2\"\r\n"},
      {{u"SaveCSV", u"-utf8", u"-sel", u"-Field", u"name"}, "\xEF\xBB\xBFname\r\npoint B\r\n"},
  };
  // The record filter hides the first point; -sel leaves it out.
  layer->SetRecordFlags(kOrvKindPoint, 1, 0, 2);
  layer->SetRecordFlags(kOrvKindPoint, 2, 0, 1);
  for (const Case& c : cases) {
    ASSERT_EQ(Run(c.command), command_result::kDone);
    EXPECT_EQ(ReadText(Expected(".csv")), c.expected);
  }
  // The flags the export chose are cleared again, the filter's stay.
  EXPECT_FALSE(layer->IsRecordFlagged(kOrvKindPoint, 2, 1));
  EXPECT_TRUE(layer->IsRecordFlagged(kOrvKindPoint, 1, 2));
  std::vector<int32_t> selection{-1};
  table->GetSelectionVector(&selection);
  EXPECT_TRUE(selection.empty());
  EXPECT_FALSE(std::filesystem::exists(Expected(".csvt")));
  EXPECT_FALSE(std::filesystem::exists(Expected(".csv.def")));
}

TEST_F(SurveyExportTest, SaveCsvWithTypesOpensInGdal) {
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  table->AddFieldNamed(kOrvFieldReal, u"Height", 0, 16);
  const int height = table->FindField(u"Height");
  table->GetField(height)->Disp1 = 10;
  table->GetField(height)->Disp2 = 2;
  table->SetCellDouble(height, 1, 12.5);
  table->SetCellDouble(height, 2, -3.25);
  ASSERT_EQ(Run({u"SaveCSV", u"-utf8", u"-csvt"}), command_result::kDone);
  EXPECT_EQ(ReadText(Expected(".csvt")), "\"String\",\"String\",\"String\",\"Real(10.2)\"\r\n");
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL tools are not installed";
  const std::string info = RunCommand("ogrinfo -ro -al '" + Expected(".csv") + "' 2>&1");
  EXPECT_NE(info.find("Feature Count: 2"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: Real (10.2)"), std::string::npos) << info;
  EXPECT_NE(info.find("@Memo (String) = a<b & \"c\" ]]>"), std::string::npos) << info;
  EXPECT_NE(info.find("@Memo (String) = 二番"), std::string::npos) << info;
  EXPECT_NE(info.find("Height (Real) = -3.25"), std::string::npos) << info;
}

// The UID number (64-bit) and the dates of a definition file's fields (the
// second format byte 0) are typed so that GDAL reads numbers and dates.
TEST_F(SurveyExportTest, SaveCsvTypesLongNumbersAndDatesAsGdalReadsThem) {
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  table->AddFieldNamed(kOrvFieldInteger64, u"UIDNo", 0, 16);
  const int number = table->FindField(u"UIDNo");
  struct DateField {
    const char16_t* name;
    uint8_t format;
    const char16_t* value;
  } const dates[] = {{u"点検日", 0x10, u"2024/05/06"}, {u"記録日時", 0x12, u"2024/05/06 07:08:09"}};
  for (const DateField& d : dates) {
    table->AddFieldNamed(kOrvFieldDateTime, d.name, 0, 16);
    const int field = table->FindField(d.name);
    table->GetField(field)->DateTimeType = d.format;
    table->GetField(field)->DateTimeTypeEx = 0;
    ASSERT_EQ(table->SetCellParsed(field, 1, d.value, 0), 1) << plat::ToUtf8(d.name);
  }
  table->SetCellParsed(number, 1, u"3000000000", 0);
  table->SetCellParsed(number, 2, u"7", 0);
  ASSERT_EQ(Run({u"SaveCSV", u"-utf8", u"-csvt"}), command_result::kDone);
  EXPECT_EQ(ReadText(Expected(".csvt")), "\"String\",\"String\",\"String\",\"Integer64\",\"Date\",\"DateTime\"\r\n");
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL tools are not installed";
  const std::string info = RunCommand("ogrinfo -ro -al '" + Expected(".csv") + "' 2>&1");
  EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
  for (const char* expected : {"UIDNo: Integer64", "点検日: Date", "記録日時: DateTime", "UIDNo (Integer64) = 3000000000",
                               "UIDNo (Integer64) = 7", "点検日 (Date) = 2024/05/06",
                               "記録日時 (DateTime) = 2024/05/06 07:08:09"})
    EXPECT_NE(info.find(expected), std::string::npos) << expected << "\n" << info;
}

// A code-list field stores codes and the CSV holds the list's texts: the
// column-type file types that column by its texts, so that GDAL reads the
// texts without a warning.
TEST_F(SurveyExportTest, SaveCsvTypesACodeListColumnByItsTexts) {
  OrvDb* codes = tables.emplace_back(std::make_unique<OrvDb>()).get();
  codes->SetTitle(u"種別@dic");
  codes->AddFieldNamed(kOrvFieldInteger, u"Code", 0, 4);
  codes->AddFieldNamed(kOrvFieldString, u"Value", 0, 32);
  project.AddDb(codes);
  const std::pair<const char16_t*, const char16_t*> entries[] = {{u"1", u"確認"}, {u"2", u"未確認"}};
  for (const auto& [code, text] : entries) {
    codes->AppendRecords(1, 0);
    const int n = codes->GetCount(0);
    codes->SetCellParsed(0, n, code, 0);
    codes->SetCellParsed(1, n, text, 0);
  }
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  table->AddFieldNamed(kOrvFieldInteger, u"@確認", 0, 4);
  const int kind = table->FindField(u"@確認");
  OrvDbField* f = table->GetField(kind);
  f->DbLinkStatus = 1;
  std::char_traits<char16_t>::copy(f->DbName, u"種別@dic", 7);
  std::char_traits<char16_t>::copy(f->KeyField, u"Code", 5);
  std::char_traits<char16_t>::copy(f->MapField, u"Value", 6);
  ASSERT_EQ(table->ResolveLinkAgainst(codes, kind), 2);
  table->SetCellInt(kind, 1, 2);
  table->SetCellInt(kind, 2, 1);

  ASSERT_EQ(Run({u"SaveCSV", u"-utf8", u"-csvt"}), command_result::kDone);
  EXPECT_EQ(ReadText(Expected(".csvt")), "\"String\",\"String\",\"String\",\"String\"\r\n");
  EXPECT_NE(ReadText(Expected(".csv")).find(",未確認\r\n"), std::string::npos) << ReadText(Expected(".csv"));
  if (!OgrAvailable()) GTEST_SKIP() << "GDAL tools are not installed";
  const std::string info = RunCommand("ogrinfo -ro -al '" + Expected(".csv") + "' 2>&1");
  EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
  EXPECT_NE(info.find("@確認 (String) = 未確認"), std::string::npos) << info;
  EXPECT_NE(info.find("@確認 (String) = 確認"), std::string::npos) << info;
}

TEST_F(SurveyExportTest, DefinitionFileListsEveryField) {
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  table->AddFieldNamed(kOrvFieldDateTime, u"#When", 0, 16);
  const int when = table->FindField(u"#When");
  table->GetField(when)->DateTimeType = 0x10;
  ASSERT_EQ(Run({u"SaveCSV", u"-def", u"-Field", u"UID"}), command_result::kDone);
  EXPECT_EQ(ReadText(Expected(".csv")), "UID\r\nu1\r\nu2\r\n");
  const std::string expected = plat::ToUtf8(u"name,UID,@Memo,#When\r\n文字型,文字型,文字型,日付型\r\n,,,\r\n"
                                            u"SYSTEM,SYSTEM,SYSTEM,参照項目#\r\n");
  EXPECT_EQ(ReadText(Expected(".csv.def")), QyWideToMultiByteStr(plat::FromUtf8(expected), 932));
}

TEST(CsvDefinition, InputKindsFollowTheGroups) {
  OrvDb table;
  const std::pair<const char16_t*, const char16_t*> fields[] = {
      {u"#Ref", u"参照項目#"},       {u"@@@Choice", u"択一項目"},   {u"@one", u"択一項目A"},
      {u"*one", u"択一項目X"},       {u"@@Many", u"複数選択項目"},  {u"@photo", u"複数選択項目PHOTO"},
      {u"@two", u"複数選択項目A"},   {u"*two", u"複数選択項目X"},   {u"$Shown", u"参照項目"},
      {u"$three", u"参照項目$"},     {u"*three", u"参照項目*"},     {u"plain", u"SYSTEM"},
      {u"*alone", u"参照項目*"},     {u"@@@Next", u"択一項目"},     {u"@@Again", u"複数選択項目"},
      {u"#Ends", u"参照項目#"},      {u"@loose", u"SYSTEM"},
  };
  for (const auto& [name, kind] : fields) table.AddFieldNamed(kOrvFieldString, name, 0, 16);
  table.GetField(5)->Options = u"@PHOTO@";
  const std::vector<std::u16string> kinds = CsvDefinitionInputKinds(&table);
  ASSERT_EQ(kinds.size(), std::size(fields));
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(kinds[i], fields[i].second) << i;
}

TEST(CsvDefinition, TypeNamesByCodeAndDateTimeType) {
  struct Case {
    int type;
    uint8_t dateTimeType;
    std::u16string name;
  };
  const Case cases[] = {
      {kOrvFieldString, 0x12, u"文字型"},       {kOrvFieldIntegerZeroForward, 0x12, u"整数型(先行ゼロ）"},
      {kOrvFieldReal, 0x12, u"実数型"},         {kOrvFieldDateTime, 0x12, u"日付時刻型"},
      {kOrvFieldDateTime, 0x10, u"日付型"},     {kOrvFieldDateTime, 0x02, u"時刻型"},
      {kOrvFieldFraction, 0x12, u""},           {kOrvFieldEnum, 0x12, u"列挙型"},
      {kOrvFieldTextAttribB, 0x12, u"注記属性B"},
  };
  for (const Case& c : cases) {
    OrvDb table;
    table.AddFieldNamed(c.type, u"F", 0, 16);
    table.GetField(0)->DateTimeType = c.dateTimeType;
    EXPECT_EQ(CsvDefinitionTypeName(&table, 0, 0), c.name) << c.type;
    EXPECT_EQ(CsvDefinitionTypeName(&table, 0, 1), u"") << c.type;
  }
}

TEST_F(SurveyExportTest, ReportWritesTheDefinitionAndStartsTheProgram) {
  EXPECT_EQ(ReportProgramArguments(u"/w/a b.csv", u"/w/P1/Survey"),
            (std::vector<std::u16string>{u"VelunorReport.exe", u"-FileCSVFormatHeaderTypeSystem", u"/w/a b.csv",
                                         u"-dirimg", u"/w/P1/Survey"}));
  {
    // No such program on the search path: a message, the export still counts.
    ScopedEnv path("PATH", scratch.Path("nothing-here"));
    ASSERT_EQ(Run({u"SaveCSV", u"-report"}), command_result::kDone);
    EXPECT_TRUE(std::filesystem::exists(Expected(".csv.def")));
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0], u"VelunorReport を起動できませんでした");
    EXPECT_TRUE(shell.notices.empty());
  }
  std::filesystem::remove(Expected(".csv.def"));
  shell.messages.clear();
  scratch.Write("bin/VelunorReport.exe", "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(scratch.Path("bin/VelunorReport.exe"), std::filesystem::perms::owner_all);
  ScopedEnv path("PATH", scratch.Path("bin"));
  ASSERT_EQ(Run({u"SaveCSV", u"-report"}), command_result::kDone);
  EXPECT_TRUE(std::filesystem::exists(Expected(".csv.def")));
  EXPECT_TRUE(shell.messages.empty());
  EXPECT_TRUE(shell.notices.empty());
}

TEST_F(SurveyExportTest, SaveCsvKmlAnswersForBothFiles) {
  ASSERT_EQ(Run({u"SaveCsvKml", u"-utf8", u"-3D"}), command_result::kDone);
  ASSERT_EQ(shell.notices.size(), 1u);
  EXPECT_EQ(shell.notices[0], plat::FromUtf8(Expected(".csv")) + u" に保存しました\r\n" +
                                  plat::FromUtf8(Expected(".kml")) + u" に保存しました\r\n");
  EXPECT_EQ(ReadText(Expected(".csv")).substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(ReadText(Expected(".kml")).find("<altitudeMode>absolute</altitudeMode>"), std::string::npos);
  // A KML that cannot be written fails the command although the CSV was.
  std::filesystem::remove(Expected(".kml"));
  std::filesystem::create_directories(Expected(".kml") + "/taken");
  std::filesystem::remove(Expected(".csv"));
  EXPECT_EQ(Run({u"SaveCsvKml"}), command_result::kNotAvailableNow);
  EXPECT_TRUE(std::filesystem::exists(Expected(".csv")));
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_EQ(shell.messages[0], plat::FromUtf8(Expected(".csv")) + u" に保存しました\r\n" +
                                   plat::FromUtf8(Expected(".kml")) + u" への保存に失敗しました\r\n");
  // Without a survey layer: -1, and SaveCSV -3.
  shell.messages.clear();
  shell.surveyLayer = nullptr;
  pane->SetProject(&project);
  EXPECT_EQ(Run({u"SaveCsvKml"}), command_result::kEmptyOrOutOfRange);
  EXPECT_EQ(Run({u"SaveCSV"}), command_result::kNotAvailableNow);
  EXPECT_TRUE(shell.messages.empty());
}

// Points made from photos tagged in each UTM zone over Japan (51 to 56), on
// each datum a UTM layer holds (Tokyo on Bessel's ellipsoid, JGD2000,
// JGD2011, WGS 84), at three places of the zone, exported as the pane's
// Shapefile: each written point lies where cs2cs projects the photo's
// position (WGS 84, as a camera's GPS gives it) in the layer's zone, and
// GDAL, reading the .prj, takes it back to that position, each within a
// millimetre. On the Tokyo datum the position is shifted to it first (the
// geocentric shift, EPSG:15484, given to cs2cs as its parameters) and GDAL
// takes the point back to the Tokyo longitude and latitude; within 1 cm, as
// the shift keeps the point on the Tokyo ellipsoid where cs2cs keeps its
// height above the world one (5-8 mm at the zones' far places).
TEST_F(SurveyExportTest, PhotoPointsOfUtmLayersAreWrittenWhereCs2csPutsThem) {
  if (!OgrAvailable() || RunCommand("cs2cs 2>&1").empty()) GTEST_SKIP() << "GDAL or PROJ tools are not installed";
  const struct {
    int jgd, wgs84;
    const char* ellipsoid;
  } datums[] = {{0, 0, "bessel"}, {1, 0, "GRS80"}, {2, 0, "GRS80"}, {1, 1, "WGS84"}};
  // Offsets from the zone's central meridian and latitudes.
  const _FPOINT places[] = {{-2.6, 26.2}, {0.4, 35.7}, {2.3, 44.1}};
  std::vector<_FPOINT> photos;
  shell.photoReader = [&photos](const std::u16string& path, PhotoGps* gps) {
    const size_t n = static_cast<size_t>(std::stoi(plat::ToUtf8(path.substr(path.rfind(u'p') + 1))));
    if (n >= photos.size()) return false;
    *gps = {photos[n].y, photos[n].x, 0, false, 0};
    return true;
  };
  int cases = 0, misplaced = 0, misread = 0;
  for (int zone = 51; zone <= 56; ++zone) {
    for (const auto& datum : datums) {
      SCOPED_TRACE(testing::Message() << "zone " << zone << " datum " << datum.jgd << " wgs84 " << datum.wgs84);
      for (int n = layer->GetCount(kOrvKindPoint, 1); n >= 1; --n) layer->DeletePoint(n);
      layer->PackRecords();
      CoordBlock& block = layer->Block();
      block.Type = kCoordPlane;
      block.JGD = static_cast<uint8_t>(datum.jgd);
      block.Wgs84 = static_cast<uint8_t>(datum.wgs84);
      block.RectKei = 0;
      block.UtmZone = zone;
      block.RectQP[0] = _FPOINT(200000, 2900000);
      block.RectQP[1] = _FPOINT(200000, 4900000);
      block.RectQP[2] = _FPOINT(800000, 4900000);
      block.RectQP[3] = _FPOINT(800000, 2900000);
      layer->Recompute();
      const double meridian = 6 * zone - 183;
      photos.clear();
      shell.chosenFiles.clear();
      std::string input;
      for (const _FPOINT& place : places) {
        shell.chosenFiles.push_back(u"/no/such/photo/p" + plat::FromUtf8(std::to_string(photos.size())));
        photos.emplace_back(meridian + place.x, place.y);
        input += std::to_string(photos.back().x) + " " + std::to_string(photos.back().y) + "\n";
      }
      ASSERT_EQ(pane->RunCommandString(306, u"JpegPnt"), command_result::kDone);
      ASSERT_EQ(layer->GetCount(kOrvKindPoint, 1), 3);
      for (const char* extension : {".shp", ".shx", ".dbf", ".prj"}) std::filesystem::remove(Expected(extension));
      shell.notices.clear();
      ASSERT_EQ(Run({u"_SaveShp_"}), command_result::kDone);
      const bool tokyo = datum.jgd == 0;
      const std::string ellipsoid = std::string(" +ellps=") + datum.ellipsoid;
      const std::string photoSystem = tokyo ? std::string(" +datum=WGS84") : ellipsoid;
      const std::string layerSystem = ellipsoid + (tokyo ? " +towgs84=-146.414,507.337,680.507" : "");
      std::istringstream projected(RunCommand("printf '" + input + "' | cs2cs -f %.6f +proj=longlat" + photoSystem +
                                              " +to +proj=utm +zone=" + std::to_string(zone) + layerSystem));
      // The photos' positions on the layer's datum, where GDAL should take
      // the points back.
      std::istringstream onDatum(RunCommand("printf '" + input + "' | cs2cs -f %.9f +proj=longlat" + photoSystem +
                                            " +to +proj=longlat" + layerSystem));
      const OgrTable written = ReadWithOgr(Expected(".shp"), scratch.Path("utm.csv"));
      ASSERT_TRUE(written.ok);
      ASSERT_EQ(written.rows.size(), photos.size());
      // GDAL takes the points back through the .prj onto the datum's
      // longitudes and latitudes.
      const std::string back = scratch.Path("back.csv");
      std::filesystem::remove(back);
      RunCommand("ogr2ogr -f CSV -lco GEOMETRY=AS_WKT -t_srs '+proj=longlat" + ellipsoid + " +no_defs' '" + back +
                 "' '" + Expected(".shp") + "' 2>&1");
      const std::vector<std::vector<std::string>> lonLat = ParseCsv(ReadText(back));
      ASSERT_EQ(lonLat.size(), photos.size() + 1);
      for (size_t i = 0; i < photos.size(); ++i) {
        ++cases;
        double e = 0, n = 0, z = 0, x = 0, y = 0, lon = 0, lat = 0;
        double datumLon = 0, datumLat = 0;
        projected >> e >> n >> z;
        onDatum >> datumLon >> datumLat >> z;
        ASSERT_EQ(std::sscanf(written.rows[i].at("WKT").c_str(), "POINT (%lf %lf", &x, &y), 2);
        ASSERT_EQ(std::sscanf(lonLat[i + 1][0].c_str(), "POINT (%lf %lf", &lon, &lat), 2);
        const double apart = std::hypot(x - e, y - n);
        const double metresBack = std::hypot((lon - datumLon) * std::cos(lat * M_PI / 180), lat - datumLat) * 111320;
        const double within = tokyo ? 1e-2 : 1e-3;
        misplaced += apart > within;
        misread += metresBack > within;
        EXPECT_LE(apart, within) << photos[i].x << " " << photos[i].y << ": " << x << " " << y << " for " << e << " " << n;
        EXPECT_LE(metresBack, within) << datumLon << " " << datumLat << " read back " << lon << " " << lat;
      }
    }
  }
  EXPECT_EQ(cases, 72);
  EXPECT_EQ(misplaced, 0);
  EXPECT_EQ(misread, 0);
}
