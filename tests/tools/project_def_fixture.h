// A system project holding the survey template objects, and a definition
// file written into a scratch folder, for the project tool tests.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../support/raster_layer_images.h"
#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "foundation/qy_profile_store.h"
#include "tools/new_project.h"
#include "tools/project_def.h"
#include "tools/project_def_host.h"
#include "tools/project_def_template.h"

namespace project_def_fixture {

inline std::unique_ptr<OrvMgr> MakeSystemProject() {
  auto project = std::make_unique<OrvMgr>(1);
  project->SetTitle(u"system");
  AddSurveyTemplate(*project);
  return project;
}

// A definition of two layers: a single-choice item, a dictionary item with
// an R entry (the layer's render key), a number, a photo item, staff lines.
inline const char* kTwoLayerDefinition =
    "// survey of the river banks\n"
    "レイヤー名,護岸,1000\n"
    "属性表示色,0,0,255\n"
    "択一項目,状態\n"
    "良好\n"
    "不良@\n"
    "辞書入力項目,区分@\n"
    "確認／未確認@,String\n"
    "辞書項目,,0\n"
    "辞書項目R,確認,1\n"
    "辞書項目,未確認,2\n"
    "数値入力項目,延長,1\n"
    "\t延長m,Real,2,1\n"
    "写真入力項目,写真\n"
    "状況写真1,String\n"
    "\n"
    "レイヤー名,\n"
    "文字入力項目,備考\n"
    "メモ\n"
    "調査員,901,調査員名1\n"
    "調査員,902,調査員名2\n";

inline OrvMgr* Parse(OrvMgr& system, const TestScratch& scratch, const std::string& text, std::u16string& messages,
                     int zone = 9, const char16_t* uidStart = u"0") {
  const std::string path = scratch.Write("def.txt", text);
  return project_def::ParseDefinition(system, plat::FromUtf8(path), uidStart, zone, messages);
}

inline std::u16string FieldName(OrvDb* table, int index) {
  const char16_t* name = table ? table->GetFieldName(index) : nullptr;
  return name ? name : u"";
}

// Records what the tools show and answers their questions as told.
class RecordingHost : public ProjectToolHost {
 public:
  void Inform(const std::u16string& text) override { informed += text; }
  void Notice(const std::u16string& text, int) override { notices += text; }
  bool AskYesNo(const std::u16string& text) override {
    questions += text;
    return yes;
  }
  bool ConfirmPassword(std::u16string* confirmation) override {
    *confirmation = typedAgain;
    return confirm;
  }
  bool AskPassword(const std::u16string&, std::u16string* typed) override {
    ++passwordsAsked;
    *typed = password;
    return true;
  }
  std::u16string informed, notices, questions, typedAgain, password;
  bool yes = true, confirm = true;
  int passwordsAsked = 0;
};

// The project file opened (under the password when one is given), or null.
inline std::unique_ptr<OrvMgr> OpenProject(const std::u16string& path, const std::u16string& password = u"") {
  auto project = std::make_unique<OrvMgr>(1);
  if (!password.empty()) project->SetPassword(password.c_str(), 0);
  int code = 0;
  if (!project->OpenFile(path, &code, nullptr)) return nullptr;
  return project;
}

// The new-project tool over a settings file of the test's own.
class NewProjectFixture : public ::testing::Test {
 protected:
  NewProjectFixture() {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  }
  ~NewProjectFixture() override { QyResetProfileStore(); }
  // The tool's command; the saved project, or null.
  std::unique_ptr<OrvMgr> Create(const std::u16string& password = u"") {
    if (tool.OnCreate(*system, scratch.Wide("velunor.orv"), host) != 1) return nullptr;
    return OpenProject(tool.targetPath, password);
  }

  RasterLayerImagesScope layerImages;  // (first: it outlives every project here)
  TestScratch scratch;
  std::unique_ptr<OrvMgr> system = MakeSystemProject();
  CNewPrjDlg tool;
  RecordingHost host;
};

}  // namespace project_def_fixture
