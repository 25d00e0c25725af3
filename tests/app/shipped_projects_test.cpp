// The system project and the sample survey project that the build writes
// beside the program: the system project carries the built-in palette;
// start-up reads the system project with its survey template; a
// definition file over it gives survey layers with the standard fields;
// the new-project mode of the built program makes a project that opens
// with its layers; the sample opens with its base drawing, background
// picture and survey records, the drawing and the picture read back by
// ogrinfo and gdalinfo; the sample's CopyPic fills the information sheet
// beside the program (read back by openpyxl).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_file_path.h"
#include "app/velunor_app.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "core/orv_bookmark.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_wai.h"
#include "render/symbology/render_params.h"
#include "survey/field_check_script.h"
#include "survey/record_folders.h"
#include "tools/info_sheet_picture.h"
#include "tools/new_project.h"
#include "tools/project_def.h"
#include "tools/project_def_host.h"
#include "tools/system_project_description.h"
#include "../support/run_command.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"
#include "support/recorded_messages.h"

namespace {

const std::u16string kProgram = u"" VELUNOR_PROGRAM;
constexpr const char16_t* kSampleLayer = u"街区現況調査";

std::unique_ptr<OrvMgr> Open(const std::u16string& path) {
  auto project = std::make_unique<OrvMgr>(1);
  int code = 0;
  if (!project->OpenFile(path, &code, nullptr)) return nullptr;
  return project;
}

std::vector<std::u16string> FieldNames(OrvDb* table) {
  std::vector<std::u16string> names;
  for (int i = 0; table && i < table->GetFieldCount(); ++i) names.push_back(table->GetFieldName(i));
  return names;
}

SystemProjectDescription ShippedDescription() {
  std::ifstream in(VELUNOR_SOURCE_DIR "/resources/system_project.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return ReadSystemProjectDescription(text.str(), nullptr);
}

// The point symbols of a layer's symbology: (code, caption) of each, with
// a bitmap each.
std::vector<std::pair<int, std::u16string>> BitmapSymbols(OrvMgr& project, const char16_t* title) {
  std::vector<std::pair<int, std::u16string>> symbols;
  RenderParams* params = project.FindRenderParams(title);
  for (int i = 0; params && i < params->GetPntPatCount(); ++i) {
    const PntPat& pattern = params->GetPntPatAt(i)->Rec;
    if (GetPntPatKind(&pattern) == 1) symbols.emplace_back(pattern.Range0, pattern.Caption);
  }
  return symbols;
}

// Records what the project tools show.
class RecordingToolHost : public ProjectToolHost {
 public:
  void Inform(const std::u16string& text) override { informed += text; }
  std::u16string informed;
};

// Runs the project tool modes and the main dialog as the test says.
class ScriptedShell : public AppShell {
 public:
  int RunMainDialog() override {
    if (mainDialog) mainDialog();
    return 1;
  }
  int RunProjectTool(AppMode mode, OrvMgr& system, const std::u16string& systemPath) override {
    return projectTool ? projectTool(mode, system, systemPath) : -1;
  }
  std::function<void()> mainDialog;
  std::function<int(AppMode, OrvMgr&, const std::u16string&)> projectTool;
};

class ShippedProjects : public RecordedMessages {
 protected:
  ShippedProjects() : runtime_("XDG_RUNTIME_DIR", scratch.Path()), config_("XDG_CONFIG_HOME", scratch.Path()) {
    std::filesystem::create_directories(scratch.Path("settings"));
  }
  // One run of the built program with its settings in the scratch.
  void Run(const std::u16string& options) {
    CVelunorApp app;
    app.InitInstance(options + u" -prmdir " + scratch.Wide("settings"), shell, kProgram);
    app.ExitInstance();
    QyResetProfileStore();
  }

  TestScratch scratch;
  ScopedEnv runtime_, config_;
  ScriptedShell shell;
};

TEST_F(ShippedProjects, StartUpReadsTheSystemProjectWithTheSurveyTemplate) {
  const SystemProjectDescription description = ShippedDescription();
  ASSERT_EQ(description.layers.size(), 1u);
  bool ran = false;
  shell.mainDialog = [&] {
    ran = true;
    OrvMgr* system = GetVelunorApp().GetSystemProject();
    ASSERT_TRUE(system);
    EXPECT_EQ(system->GetPathName(), u"" VELUNOR_SYSTEM_PROJECT);
    EXPECT_EQ(system->GetTitle(), u"システムプロジェクト");
    // The template layer with every standard field in its place.
    OrvLayer* survey = system->FindLayer(u"Survey");
    ASSERT_TRUE(survey);
    EXPECT_EQ(GetVelunorApp().GetSurveyLayer(system), survey) << "found by its title";
    OrvDb* points = survey->GetKindDb(kOrvKindPoint);
    ASSERT_TRUE(points);
    const std::vector<DescribedField>& fields = description.layers[0].fields;
    ASSERT_EQ(points->GetFieldCount(), static_cast<int>(fields.size()));
    for (int i = 0; i < points->GetFieldCount(); ++i) {
      EXPECT_EQ(std::u16string(points->GetFieldName(i)), fields[i].name);
      EXPECT_EQ(points->GetField(i)->Type, fields[i].type) << i;
      EXPECT_EQ(points->GetField(i)->RenderKey != 0, fields[i].renderKey) << i;
    }
    for (const char16_t* name : {u"UIDNo", u"UID", u"EndFlg", u"StaffID"})
      EXPECT_GE(points->FindField(name), 0) << plat::ToUtf8(name);
    EXPECT_EQ(points->FindField(u"UIDNo"), 0) << "new points get their UID number in field 0";
    EXPECT_EQ(*survey->GetKindTitle(kOrvKindPoint), u"Survey");
    EXPECT_EQ(survey->GetRectKei(), 9);
    // The symbols, each a bitmap, and the staff.
    for (const DescribedSymbols& set : description.symbolSets) {
      std::vector<std::pair<int, std::u16string>> expected;
      for (const DescribedSymbol& symbol : set.symbols) expected.emplace_back(symbol.code, symbol.caption);
      EXPECT_EQ(BitmapSymbols(*system, set.title.c_str()), expected) << plat::ToUtf8(set.title);
    }
    OrvDb* staff = system->FindDb(u"M_Staff");
    ASSERT_TRUE(staff);
    EXPECT_EQ(staff->GetCount(0), 2);
    EXPECT_EQ(staff->GetField(0)->Type, kOrvFieldInteger);
    EXPECT_EQ(staff->GetField(1)->Type, kOrvFieldString);
    // The symbol files that definition files name lie in the resources.
    EXPECT_NE(ResolveAppResourceFile(u"res\\red1.png"), u"");
    EXPECT_NE(ResolveAppResourceFile(u"res/blue1.png"), u"");
  };
  Run(u"-wait");
  EXPECT_TRUE(ran);
  EXPECT_TRUE(messages.empty()) << plat::ToUtf8(messages.empty() ? u"" : messages[0]);
}

TEST_F(ShippedProjects, ADefinitionOverTheSystemProjectGetsTheStandardFields) {
  std::unique_ptr<OrvMgr> system = Open(u"" VELUNOR_SYSTEM_PROJECT);
  ASSERT_TRUE(system);
  const std::string definition = scratch.Write("def.txt",
                                               "レイヤー名,橋梁点検\n"
                                               "択一項目,判定@\n健全\n要注意\n"
                                               "数値入力項目,径間,1\n径間長m,Real,1\n"
                                               "写真入力項目,写真\n全景,String\n"
                                               "調査員,11,点検員A\n");
  std::u16string messages;
  std::unique_ptr<OrvMgr> project(
      project_def::ParseDefinition(*system, plat::FromUtf8(definition), u"100", 9, messages));
  ASSERT_TRUE(project) << plat::ToUtf8(messages);
  EXPECT_EQ(messages, u"");
  OrvLayer* layer = project->FindLayer(u"橋梁点検");
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->GetParamInt(u"@SurveyLayer", 0), 1);
  EXPECT_EQ(layer->GetRectKei(), 9);
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  ASSERT_TRUE(points);
  // The first four standard fields (the staff code among them), the defined
  // ones, then the survey status and the record list's name.
  const std::vector<std::u16string> expected = {
      u"UIDNo", u"UIDSub", u"UID", u"StaffID", u"@@@判定", u"@健全", u"@要注意", u"@@径間", u"@径間長m",
      u"@@写真", u"@全景", u"EndFlg", u"FriendlyName"};
  EXPECT_EQ(FieldNames(points), expected);
  EXPECT_EQ(points->GetField(points->FindField(u"EndFlg"))->RenderKey, 1) << "no coded field took the render key";
  EXPECT_EQ(points->GetField(points->FindField(u"@全景"))->Options, u"@PHOTO@");
  EXPECT_EQ(points->GetParam(u"UIDBase"), u"100");
  OrvDb* staff = project->FindDb(u"M_Staff");
  ASSERT_TRUE(staff);
  ASSERT_EQ(staff->GetCount(0), 1) << "the definition's staff replace the template's";
  EXPECT_EQ(staff->GetCellInt(0, 1, 0), 11);
  EXPECT_EQ(staff->CellText(1, 1), u"点検員A");
  // The shipped three and the offered 81, each a picture.
  EXPECT_EQ(BitmapSymbols(*project, u"@Velunor").size(), 4u) << "the memo symbols come along";
}

TEST_F(ShippedProjects, NewProjectModeOfTheBuiltProgramMakesAProjectThatOpens) {
  // The tool's settings as the dialog keeps them: the shipped sample
  // definition, a target, a map address for the initial area, zone IX.
  std::filesystem::create_directories(scratch.Path("site"));
  const std::u16string target = scratch.Wide("site/現場.orv");
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileString(CNewPrjDlg::kSection, u"DefPath", u"" VELUNOR_SOURCE_DIR "/resources/sample/sample_definition.txt");
  QyWriteProfileString(CNewPrjDlg::kSection, u"TargetPath", target.c_str());
  QyWriteProfileString(CNewPrjDlg::kSection, u"MapURL", u"https://maps.gsi.go.jp/#17/35.701180/139.752660/");
  QyWriteProfileInt(CNewPrjDlg::kSection, u"Radio", CNewPrjDlg::kAreaFromMapUrl);
  QyWriteProfileInt(CNewPrjDlg::kSection, u"Kei", 9);
  QyResetProfileStore();

  RecordingToolHost host;
  int built = -1;
  shell.projectTool = [&](AppMode mode, OrvMgr& system, const std::u16string& systemPath) {
    EXPECT_EQ(mode, AppMode::kNewProject);
    EXPECT_EQ(systemPath, u"" VELUNOR_SYSTEM_PROJECT);
    CNewPrjDlg tool;
    built = tool.OnCreate(system, systemPath, host);
    return built;
  };
  Run(u"-NewPrj");
  EXPECT_TRUE(messages.empty()) << plat::ToUtf8(messages.empty() ? u"" : messages[0]);
  ASSERT_EQ(built, 1) << plat::ToUtf8(host.informed);
  EXPECT_NE(host.informed.find(u"への新規プロジェクトを生成しました"), std::u16string::npos);
  EXPECT_EQ(host.informed.find(u"見つかりません"), std::u16string::npos) << plat::ToUtf8(host.informed);
  EXPECT_EQ(host.informed.find(u"初期表示位置"), std::u16string::npos) << "the map address gave the area";

  std::unique_ptr<OrvMgr> project = Open(target);
  ASSERT_TRUE(project);
  EXPECT_EQ(project->GetTitle(), u"現場");
  EXPECT_FALSE(project->FindLayer(u"Survey")) << "the template layer goes";
  OrvLayer* survey = GetVelunorApp().GetSurveyLayer(project.get());
  ASSERT_TRUE(survey);
  EXPECT_EQ(survey->GetTitle(), kSampleLayer);
  EXPECT_EQ(survey->GetRectKei(), 9);
  const std::vector<std::u16string> names = FieldNames(survey->GetKindDb(kOrvKindPoint));
  for (const char16_t* name : {u"UIDNo", u"@@@現況", u"@種別", u"@状況写真1", u"EndFlg", u"StaffID"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << plat::ToUtf8(name);
  // The definition's three symbol files came from the program's resources.
  const std::vector<std::pair<int, std::u16string>> symbols = {{0, u"未調査"}, {1, u"調査済"}, {2, u"未完了"}};
  EXPECT_EQ(BitmapSymbols(*project, kSampleLayer), symbols);
  OrvDb* staff = project->FindDb(u"M_Staff");
  ASSERT_TRUE(staff);
  ASSERT_EQ(staff->GetCount(0), 2);
  EXPECT_EQ(staff->GetCellInt(0, 2, 0), 902);
  EXPECT_GE(project->GetBookmarkList()->CountAll(1), 1) << "the initial view";
}

// The system project carries the built-in palette, so a fresh build's
// projects draw control points, highlight frames and skew grids.
TEST_F(ShippedProjects, TheSystemProjectCarriesTheBuiltInPalette) {
  std::unique_ptr<OrvMgr> system = Open(u"" VELUNOR_SYSTEM_PROJECT);
  ASSERT_TRUE(system);
  RenderParams* palette = system->GetSystemPaletteCached();
  ASSERT_TRUE(palette);
  const PntPat* mark = palette->FindPntPat(311, 1, nullptr);
  ASSERT_TRUE(mark) << "no control-point symbol in the system project's palette";
  EXPECT_TRUE(GetPntPatKind(mark) == 1 || GetPntPatKind(mark) == 2) << GetPntPatKind(mark);
  EXPECT_TRUE(palette->FindArcPen(101, 1, nullptr)) << "no highlight pen";
}

TEST_F(ShippedProjects, TheSampleOpensWithItsBaseBackgroundAndSurveyRecords) {
  std::unique_ptr<OrvMgr> sample = Open(u"" VELUNOR_SAMPLE_PROJECT);
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->GetTitle(), u"sample");
  EXPECT_FALSE(sample->FindLayer(u"Survey"));
  // The drawing's layers and the survey layer, all in plane zone IX.
  for (const char16_t* title : {u"道路中心線", u"筆界", u"河川", kSampleLayer}) {
    OrvLayer* layer = sample->FindLayer(title);
    ASSERT_TRUE(layer) << plat::ToUtf8(title);
    EXPECT_EQ(layer->GetBlock().Type, kCoordPlane) << plat::ToUtf8(title);
    EXPECT_EQ(layer->GetRectKei(), 9) << plat::ToUtf8(title);
  }
  struct Drawn {
    const char16_t* layer;
    int arcs, polygons;
  };
  for (const Drawn& drawn : {Drawn{u"道路中心線", 6, 0}, Drawn{u"筆界", 16, 0}, Drawn{u"河川", 1, 0}}) {
    OrvLayer* layer = sample->FindLayer(drawn.layer);
    EXPECT_EQ(layer->GetCount(kOrvKindArc, 1), drawn.arcs) << plat::ToUtf8(drawn.layer);
    EXPECT_EQ(layer->GetCount(kOrvKindPolygon, 1), drawn.polygons) << plat::ToUtf8(drawn.layer);
  }

  // The survey records: one UID each, counted from 1, statuses of a survey
  // under way, every point inside the sample's blocks.
  OrvLayer* survey = GetVelunorApp().GetSurveyLayer(sample.get());
  ASSERT_TRUE(survey);
  EXPECT_EQ(survey->GetTitle(), kSampleLayer);
  OrvDb* points = survey->GetKindDb(kOrvKindPoint);
  ASSERT_TRUE(points);
  const int count = survey->GetCount(kOrvKindPoint, 1);
  ASSERT_EQ(count, 36);
  const int status = points->FindField(u"EndFlg"), staff = points->FindField(u"StaffID");
  const int uidText = points->FindField(u"UID");
  ASSERT_TRUE(status >= 0 && staff >= 0 && uidText >= 0);
  std::map<int, int> statuses;
  for (int n = 1; n <= count; ++n) {
    const OrvPointRecord* point = survey->GetPoint(n, 1);
    ASSERT_TRUE(point && point->Valid == 1);
    EXPECT_TRUE(point->P[0] > -7600 && point->P[0] < -7000 && point->P[1] > -33400 && point->P[1] < -32900) << n;
    EXPECT_EQ(points->GetCellInt64(0, n, 1), n);
    EXPECT_EQ(points->CellText(uidText, n), plat::FromUtf8(std::to_string(n)));
    const int s = points->GetCellInt(status, n, 1);
    ++statuses[s];
    if (s != 0) {
      EXPECT_TRUE(points->GetCellInt(staff, n, 1) == 901 || points->GetCellInt(staff, n, 1) == 902) << n;
    }
  }
  EXPECT_EQ(statuses, (std::map<int, int>{{0, 12}, {1, 18}, {2, 6}}));
  EXPECT_EQ(BitmapSymbols(*sample, kSampleLayer).size(), 3u);

  // The background picture, copied beside the project and registered.
  OrvWai* wai = sample->GetWai();
  ASSERT_TRUE(wai);
  ASSERT_GE(wai->GetLayerCount(), 1);
  OrvWaiLayer* images = wai->GetLayer(0);
  EXPECT_EQ(images->GetTitle(), u"Velunor");
  ASSERT_EQ(images->GetImageCount(), 1);
  const std::u16string imagePath = images->GetImagePath(images->GetImage(0));
  EXPECT_NE(imagePath.find(u"background.tif"), std::u16string::npos) << plat::ToUtf8(imagePath);
  const std::string sampleFolder = std::filesystem::path(VELUNOR_SAMPLE_PROJECT).parent_path().string();
  const std::string copied = sampleFolder + "/WAI/Velunor/background.tif";
  ASSERT_TRUE(std::filesystem::exists(copied));

  // GDAL reads the picture in JGD2011 zone IX over the blocks with a margin,
  // and the drawing's layers with their objects.
  const std::string placement = RunCommand(
      "gdalinfo -json '" + copied +
      "' | python3 -c \"import json,sys; d=json.load(sys.stdin); c=d['cornerCoordinates'];"
      " print(d['stac']['proj:epsg'], *c['upperLeft'], *c['lowerRight'])\"");
  EXPECT_EQ(placement, "6677 -7620.0 -32880.0 -6980.0 -33420.0\n");
  // The drawing is of AutoCAD 2007 form, whose texts are UTF-8 (GDAL 3.6
  // still has to be told).
  const std::string ogr = "ogrinfo --config DXF_ENCODING UTF-8 -ro -q -dialect SQLite -sql ";
  const std::string drawing = " '" + sampleFolder + "/source/base.dxf' | grep ' = ' | sed 's/^ *//'";
  EXPECT_EQ(RunCommand(ogr + "'SELECT Layer, COUNT(*) AS n FROM entities GROUP BY Layer ORDER BY n'" + drawing),
            "Layer (String) = 河川\nn (Integer) = 1\n"
            "Layer (String) = 道路中心線\nn (Integer) = 6\n"
            "Layer (String) = 筆界\nn (Integer) = 16\n");
  EXPECT_EQ(RunCommand(ogr + "'SELECT MIN(MbrMinX(GEOMETRY)) AS w, MAX(MbrMaxX(GEOMETRY)) AS e, "
                             "MIN(MbrMinY(GEOMETRY)) AS s, MAX(MbrMaxY(GEOMETRY)) AS n FROM entities'" + drawing),
            "w (Real) = -7580\ne (Real) = -7020\ns (Real) = -33395\nn (Real) = -32905\n");
}

// The information sheet beside the program and the sample's CopyPic: the
// first surveyed record's values, run through the survey table's own script,
// land in the board's cells as openpyxl reads them from the filled copy; the
// record's shipped photo is a JPEG that gdalinfo reads.
TEST_F(ShippedProjects, TheSampleFillsTheShippedInformationSheet) {
  const std::string sheet = std::filesystem::path(VELUNOR_PROGRAM).parent_path().string() + "/情報シート.xlsx";
  ASSERT_TRUE(std::filesystem::exists(sheet)) << "no information sheet beside the program";
  std::unique_ptr<OrvMgr> sample = Open(u"" VELUNOR_SAMPLE_PROJECT);
  ASSERT_TRUE(sample);
  OrvLayer* survey = GetVelunorApp().GetSurveyLayer(sample.get());
  ASSERT_TRUE(survey);
  OrvDb* points = survey->GetKindDb(kOrvKindPoint);
  ASSERT_TRUE(points);
  ASSERT_NE(points->GetScriptText().find(u"function CopyPic("), std::u16string::npos);
  const int record = 1;
  ASSERT_EQ(points->GetCellInt(points->FindField(u"EndFlg"), record, 1), 1) << "the first record is surveyed";
  points->CopyRecordWithin(kEditRowRecord, record, 0);

  const std::u16string workbook = plat::FromUtf8(sheet);
  std::u16string answer, loadError;
  ASSERT_EQ(RunFieldScript(points, u"CopyPic", nullptr, &answer, &workbook, nullptr,
                           [&](const std::u16string& text) { loadError = text; }),
            1)
      << plat::ToUtf8(loadError);
  InfoSheetEnv env;
  std::u16string why;
  ASSERT_TRUE(FillInfoSheetCopy(workbook, ParseInfoSheetAnswer(answer), scratch.Wide("filled.xlsx"), env, &why))
      << plat::ToUtf8(why);
  const std::string read = RunCommand(
      "/usr/bin/python3 -c \"import sys, datetime, openpyxl; ws = openpyxl.load_workbook(sys.argv[1]).active;"
      " print(ws.title, ws['A1'].value);"
      " today = datetime.date.today().strftime('%Y/%m/%d');"
      " [print(ws.cell(r, 1).value, str(ws.cell(r, 2).value).replace(today, 'today')) for r in range(2, 9)]\" '" +
      scratch.Path("filled.xlsx") + "'");
  // The width as the table formats it; the kind and the staff by the names
  // the sample's definition gives their codes.
  char16_t width[64] = {};
  points->GetCellText(points->FindField(u"@幅員m"), record, width, 64, 10);
  ASSERT_EQ(points->GetCellInt(points->FindField(u"@種別"), record, 1), 1);
  ASSERT_EQ(points->GetCellInt(points->FindField(u"StaffID"), record, 1), 901);
  EXPECT_EQ(read, "情報シート 街区現況調査\n"
                  "調査番号 1\n"
                  "種別 道路標識\n"
                  "現況 良好\n"
                  "幅員 " + plat::ToUtf8(width) + " m\n"
                  "所見 異常なし\n"
                  "点検日 today\n"  // no inspection date in the record: the day of the board
                  "調査員 調査員名1\n");

  // The photo of that record, in its record folder.
  const std::string folder = plat::ToUtf8(GetRecordFolderPath(survey, u"1", record, 0));
  const std::string photo = folder + "/1-20240610-103000.jpg";
  ASSERT_TRUE(std::filesystem::exists(photo)) << photo;
  const std::string info = RunCommand("gdalinfo '" + photo + "' 2>/dev/null");
  EXPECT_NE(info.find("Driver: JPEG/JPEG JFIF"), std::string::npos) << info;
  EXPECT_NE(info.find("Size is 1280, 960"), std::string::npos) << info;
}

}  // namespace
