// Writes what the build ships beside the program, from the descriptions in
// resources/:
// - the system project, named after the program (velunor.orv), from
//   system_project.txt;
// - the point symbols that definition files may name, in resources/res/;
// - the sample survey project, sample/sample.orv, built by the new-project
//   tool from sample/sample_definition.txt over a DXF base drawing and a
//   background GeoTIFF written here, with survey records added as the point
//   tool adds them, the survey table's script from sample/sample_script.js
//   (its CopyPic fills the information sheet) and a photo in the record
//   folder of the first surveyed record;
// - the built-in system palette, resources/RenderParams/SystemPalette, from
//   palette/system_palette.txt.
// Usage: make_shipped_projects RESOURCES-FOLDER PROGRAM
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/app_services.h"
#include "app/shipped/sample_base.h"
#include "app/shipped/sample_survey_records.h"
#include "app/velunor_app.h"
#include "attrdb/orv_db.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "render/symbology/system_palette_text.h"
#include "survey/record_folders.h"
#include "raster/orv_image.h"
#include "tools/background_images.h"
#include "tools/new_project.h"
#include "tools/project_def_template.h"
#include "tools/project_def_host.h"
#include "tools/system_project_description.h"

namespace {

constexpr int kAllLevels = 9999;
constexpr int kZoneIX = 9;

// What the tools would show goes to the build's output.
class PrintingHost : public ProjectToolHost {
 public:
  void Inform(const std::u16string& text) override { std::fprintf(stderr, "%s\n", plat::ToUtf8(text).c_str()); }
};

int Fail(const std::string& why) {
  std::fprintf(stderr, "make_shipped_projects: %s\n", why.c_str());
  return 1;
}

bool ReadText(const std::u16string& path, std::string* text) {
  std::ifstream in(plat::ToUtf8(path), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  *text = all.str();
  return static_cast<bool>(in);
}

// The settings of this run alone, in a folder of its own that goes at the end.
class ScratchSettings {
 public:
  ScratchSettings() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velunor-shipped-XXXXXX").string();
    if (mkdtemp(pattern.data())) folder_ = pattern;
    QySetProfileFile(plat::FromUtf8(folder_ + "/settings.ini").c_str());
  }
  ~ScratchSettings() {
    QyResetProfileStore();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  bool Made() const { return !folder_.empty(); }

 private:
  std::string folder_;
};

int WriteSymbolFiles(const SystemProjectDescription& description, const std::u16string& folder) {
  QyCreateFolderTree(folder);
  for (const DescribedSymbols& set : description.symbolSets)
    for (const DescribedSymbol& symbol : set.symbols) {
      if (symbol.file.empty()) continue;
      OrvImage image;
      image.SetDib(DrawDescribedSymbol(symbol));
      int code = 0;
      if (!image.GetDib() || !image.SaveFile(folder + symbol.file, &code, nullptr)) return 0;
    }
  return 1;
}

// The system project read back as start-up reads it.
std::unique_ptr<OrvMgr> OpenSystemProject(const std::u16string& path) {
  auto project = std::make_unique<OrvMgr>();
  int code = 0;
  if (!project->OpenFile(path, &code, nullptr)) return nullptr;
  if (OrvFolder<OrvDb>* tables = project->GetDbFolder()) tables->SetFlagWord(1, kAllLevels);
  return project;
}

// The first record whose status is "surveyed" gets a photo in its record
// folder, named as a photo taken then: the attachment strip offers it for
// the information sheet.
int AddSamplePhoto(OrvLayer& survey) {
  OrvDb* table = survey.GetKindDb(kOrvKindPoint);
  if (!table) return 0;
  const int status = table->FindField(u"EndFlg"), uidField = table->FindField(kSurveyUidField);
  if (status < 0 || uidField < 0) return 0;
  for (int record = 1; record <= table->GetCount(0); ++record) {
    if (table->GetCellInt(status, record, 0) != 1) continue;
    char16_t uid[256] = {};
    if (!table->GetCellText(uidField, record, uid, 256, 0) || !uid[0]) return 0;
    const std::u16string folder = MakeRecordFolder(&survey, uid, record, -1);
    if (folder.empty()) return 0;
    return sample_base::WriteSitePhoto(folder + u"/" + uid + u"-20240610-103000.jpg");
  }
  return 0;
}

int MakeSample(OrvMgr& system, const std::u16string& definition, const std::u16string& script,
               const std::u16string& folder) {
  std::filesystem::remove_all(plat::ToUtf8(folder));
  const std::u16string source = folder + u"source/";
  QyCreateFolderTree(source);
  const std::u16string drawing = source + u"base.dxf", background = source + u"background.tif";
  if (!sample_base::WriteDrawing(drawing)) return Fail("the base drawing was not written");
  if (!sample_base::WriteBackground(background)) return Fail("the background picture was not written");

  ScratchSettings settings;
  if (!settings.Made()) return Fail("no scratch folder for the settings");
  BkImageList images;
  std::u16string message;
  images.AddImages({background}, &message);
  if (images.entries.size() != 1) return Fail("the background picture has no georeference " + plat::ToUtf8(message));
  images.Store();

  CNewPrjDlg tool;
  tool.defPath = definition;
  tool.targetPath = folder + u"sample.orv";
  tool.radio = CNewPrjDlg::kAreaFromBase;
  tool.dxf = drawing;
  tool.kei = kZoneIX;
  tool.bkImg = 1;
  PrintingHost host;
  std::u16string messages;
  const int built = tool.BuildProject(system, host, messages);
  std::printf("%s", plat::ToUtf8(messages).c_str());
  if (built != 1) return Fail("the new-project tool did not build the sample");

  OrvMgr sample(1);
  int code = 0;
  if (!sample.OpenFile(tool.targetPath, &code, nullptr)) return Fail("the sample does not open");
  OrvLayer* survey = GetVelunorApp().GetSurveyLayer(&sample);
  if (!survey) return Fail("the sample has no survey layer");
  const int records = AddSampleSurveyRecords(sample, *survey);
  std::u16string scriptText;
  if (QyLoadFileBytes(script, scriptText) <= 0) return Fail("no survey table script " + plat::ToUtf8(script));
  survey->GetKindDb(kOrvKindPoint)->SetScriptText(scriptText.c_str(), 0);
  if (!AddSamplePhoto(*survey)) return Fail("the sample's photo was not written");
  if (AddSampleCompanionPolygons(sample, *survey) <= 0) return Fail("the sample's lots have no polygons");
  if (!sample.SaveFile(tool.targetPath, &code, nullptr)) return Fail("the sample was not saved");
  std::printf("%s: %d survey records in %s\n", plat::ToUtf8(tool.targetPath).c_str(), records,
              plat::ToUtf8(survey->GetTitle()).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_shipped_projects RESOURCES-FOLDER PROGRAM\n");
    return 2;
  }
  const std::u16string resources = plat::FromUtf8(argv[1]) + u"/";
  // The program's services, and its folders those of the program the files
  // go beside, so that symbol files resolve as the program resolves them.
  VelunorInstallServices();
  QySetHomeFolder(plat::FromUtf8(argv[2]).c_str());
  const std::u16string folder = QySplitPath(plat::FromUtf8(argv[2])).GetFolder();

  std::string text;
  if (!ReadText(resources + u"system_project.txt", &text)) return Fail("no system_project.txt in " + std::string(argv[1]));
  std::u16string errors;
  const SystemProjectDescription description = ReadSystemProjectDescription(text, &errors);
  if (!errors.empty()) return Fail("system_project.txt:\n" + plat::ToUtf8(errors));
  // The symbol files and the palette first: the system project takes its
  // palette from the built-in one beside the program, and written before it
  // the project would carry none (and the sample no control-point marks).
  if (!WriteSymbolFiles(description, folder + u"resources/res/")) return Fail("the symbol files were not written");
  {
    const std::filesystem::path palette = plat::ToUtf8(folder + u"resources/RenderParams/SystemPalette");
    std::filesystem::create_directories(palette.parent_path());
    std::string why;
    if (!WriteSystemPaletteResource(plat::ToUtf8(resources + u"palette/system_palette.txt"), palette.string(), &why))
      return Fail("the system palette was not written: " + why);
  }
  const std::u16string systemPath = QyGetModulePath(nullptr, u".orv", 0);
  {
    OrvMgr system(1);
    system.SetTitle(description.title.c_str());
    AddDescribedObjects(description, system);
    int code = 0;
    if (!system.SaveFile(systemPath, &code, nullptr)) return Fail("the system project was not saved");
  }

  std::unique_ptr<OrvMgr> system = OpenSystemProject(systemPath);
  if (!system) return Fail("the system project does not open");
  OrvSetActiveProject(system.get());
  const int result = MakeSample(*system, resources + u"sample/sample_definition.txt", resources + u"sample/sample_script.js",
                                folder + u"sample/");
  OrvSetActiveProject(nullptr);
  return result;
}
