#include "app/velunor_app.h"
#include "app/plane_zone_layer.h"

#include <cstdio>

#include "app/admin_access_code.h"
#include "app/module_update.h"
#include "app/app_services.h"
#include "app/app_file_path.h"
#include "app/app_instance_guard.h"
#include "app/app_message_box.h"
#include "foundation/qy_thread_pool.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_screen_dpi.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_system_info.h"
#include "foundation/qy_trace.h"
#include "foundation/qy_win_api.h"
#include "graphics/qy_gdi_lib.h"
#include "layers/orv_layer.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "platform/plat_lock_file.h"
#include "platform/plat_shell_open.h"
#include "platform/plat_utf8.h"
#include "platform/plat_wformat.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "mapview/map_view_tips.h"
#include "render/symbology/line_symbol.h"
#include "tools/project_def_template.h"
#include "ui/qy_script_runner.h"
#include "webmap/tile_cache_trim.h"

namespace {

CVelunorApp* g_app = nullptr;

constexpr int kAllLevels = 9999;

struct ModeGuard {
  AppMode mode;
  const char16_t* name;
  const char16_t* message;
  const char16_t* tool;  // how the not-yet-available message names the mode
};

constexpr ModeGuard kModeGuards[] = {
    {AppMode::kManagement, u"Velunor V20 Kanri", u"既に Velunor管理ツールが起動しています", u"管理ツール"},
    {AppMode::kNewProject, u"Velunor V20 NewPrj", u"既にVelunorプロジェクト生成ツールが起動しています",
     u"プロジェクト生成ツール"},
    {AppMode::kUpdateProject, u"Velunor V20 UpdatePrj", u"既にVelunorプロジェクト更新ツールが起動しています",
     u"プロジェクト更新ツール"},
    {AppMode::kMergeProjects, u"Velunor V20 MrgPrj", u"既にVelunorプロジェクトマージツールが起動しています",
     u"プロジェクトマージツール"},
    {AppMode::kNo11Tool, u"Velunor JacicOp11", u"既にVelunorツールが起動しています", u"No.11ツール"},
};

const ModeGuard* GuardOf(AppMode mode) {
  for (const ModeGuard& guard : kModeGuards)
    if (guard.mode == mode) return &guard;
  return nullptr;
}

// Reads the three numbers of a "a.b.c" version text.
void ParseVersion(const char* text, int numbers[3]) {
  numbers[0] = numbers[1] = numbers[2] = 0;
  std::sscanf(text, "%d.%d.%d", &numbers[0], &numbers[1], &numbers[2]);
}

std::u16string Format(const char16_t* format, const std::u16string& a, const std::u16string& b = {}) {
  return plat::Format(format, a.c_str(), b.c_str());
}

}  // namespace

CVelunorApp& GetVelunorApp() {
  if (g_app) return *g_app;
  // Before and after the program's own application object (tests, tools):
  // one that answers the defaults and is never the registered one.
  static CVelunorApp* fallback = [] {
    CVelunorApp* previous = g_app;
    auto* app = new CVelunorApp();
    g_app = previous;
    return app;
  }();
  return *fallback;
}

CVelunorApp::CVelunorApp() {
  int numbers[3];
#ifdef VELUNOR_VERSION
  ParseVersion(VELUNOR_VERSION, numbers);
#else
  ParseVersion("0.0.0", numbers);
#endif
  versionText_ = plat::Format(u"Version %d.%d%d", numbers[0], numbers[1], numbers[2]);
  shortVersion_ = plat::Format(u"%d.%d", numbers[0], numbers[1]);
  g_app = this;
}

CVelunorApp::~CVelunorApp() {
  if (lineSymbols_ && CLineSymbol::Instance() == lineSymbols_.get()) CLineSymbol::SetInstance(nullptr);
  if (systemProject_ && OrvGetActiveProject() == systemProject_.get()) OrvSetActiveProject(nullptr);
  if (g_app == this) g_app = nullptr;
}

void CVelunorApp::ChooseSettingsStore() {
  settingsFile_ = settingsFolder_ + fileTitle_ + u".ini";
  QySetProfileFile(settingsFile_.c_str());
  const int counter = QyGetProfileInt(u"App", u"InitInstance", 0) + 1;
  QyWriteProfileInt(u"App", u"InitInstance", counter);
  settingsWritable_ = QyPathExists(settingsFile_) && QyGetProfileInt(u"App", u"InitInstance", 0) == counter;
  if (!settingsWritable_) QySetProfileFile(u"@Reg");
}

int CVelunorApp::InitInstance(std::u16string_view commandLine, AppShell& shell, const std::u16string& programPath) {
  // The executable's path is the home of the path helpers; its folder is the
  // settings folder and its title names the settings, log and system project.
  // Every service a lower module reaches through a hook, first of all.
  VelunorInstallServices();
  programPath_ = programPath.empty() ? plat::GetModuleFileName() : programPath;
  QySetHomeFolder(programPath_.c_str());
  QyCollectSystemInfo();
  QyWinApi::Get().Load();
  QyUpdateScreenDpi();
  const QySplitPath split(programPath_);
  programFolder_ = settingsFolder_ = split.GetFolder();
  // A project's scripts run in the script runner beside the program.
  QySetScriptRunnerPath(programFolder_ + kScriptRunnerProgram);
  fileTitle_ = split.Name();

  commandLine_ = commandLine;
  options_ = ParseCommandLine(commandLine);
  if (options_.pause) VelunorMessageBox(u"Pause", mb::kOk);
  if (options_.endAtOnce) return 0;
  if (!options_.settingsFolder.empty()) settingsFolder_ = options_.settingsFolder;
  jop_ = options_.jop;
  editable_ = !options_.readOnly;

  ChooseSettingsStore();
  // The line-symbol library reads its settings when it is made, so it is
  // made once the settings store is chosen; it starts with the built-in set.
  lineSymbols_ = std::make_unique<CLineSymbol>();
  CLineSymbol::SetInstance(lineSymbols_.get());
  lineSymbols_->LoadBuiltInSet();
  QyWriteProfileInt(u"SystemEnvMgr", u"DlgPosMode", 1);
  staffId_ = QyGetProfileInt(u"App", u"StaffID", 0);
  if (!settingsWritable_ && !options_.RunsWithoutSettingsFile()) {
    VelunorMessageBox(Format(u"%s に書き込みできません\r\nフォルダー(%s)への書き込み権限がない可能性があります",
                             settingsFile_, settingsFolder_),
                      mb::kOk | mb::kIconExclamation);
    return 0;
  }

  const std::u16string logFile = !options_.logFile.empty() ? options_.logFile : settingsFolder_ + fileTitle_ + u".log";
  logOpen_ = QyTraceOpen(logFile.c_str(), 0) != 0;
  std::u16string seen;
  for (const std::u16string& name : options_.seen) seen += u" " + name;
  QyTrace(u"start: %s %s, options:%s", kAppName, versionText_.c_str(), seen.c_str());
  QyTrace(u"start: settings %s%s", QyGetProfileFile(0).c_str(), settingsWritable_ ? u"" : u" (registry profile)");

  // The code itself never reaches the log; only whether it matched.
  admin_ = AdminCodeMatches(OfferedAdminCode(options_.adminGiven, options_.adminCode));
  if (admin_) QyTrace(u"start: administrator");

  // A new executable staged beside this one replaces it: the updater waits
  // for this run to end and starts the program again. One run at a time
  // starts it, under the update guard.
  std::u16string refusal;
  if (UpdateStagedModules(programPath_, commandLine_, true, &refusal)) {
    const std::unique_ptr<plat::LockFile> updateGuard = TakeInstanceGuard(kUpdateGuardName);
    if (!updateGuard) {
      QyTrace(u"start: update guard held by another instance");
      VelunorMessageBox(u"既に Velunor Ver2 が起動しています", mb::kOk | mb::kIconInformation);
      return 0;
    }
    if (UpdateStagedModules(programPath_, commandLine_, false, &refusal)) {
      QyTrace(u"start: ended for the module update");
      return 0;
    }
  }
  if (!refusal.empty()) VelunorMessageBox(refusal, mb::kOk | mb::kIconExclamation);

  const AppMode mode = options_.Mode();
  if (options_.ShowsSplash()) {
    std::u16string image = settingsFolder_ + u"res/" + fileTitle_ + u".png";
    if (!QyPathExists(image)) image = u"velunor.png";
    shell.ShowSplash(image, std::u16string(kAppName) + u" (Splash)");
  }

  QySetSearchOptions(QyGetProfileInt(u"App", u"RefPathLevel", 255));
  QySetResolveOptions(QyGetProfileInt(u"App", u"RefPathLevelEx", 0));
  OrvBrokenLinkMode = QyGetProfileInt(u"App", u"BrokenLinkMode", 0);
  screenDpi_ = static_cast<int>(shell.LogicalDpi() * QyGetProfileDouble(u"App", u"DpiMul", 1.0) + 0.5);
  if (QyGetProfileInt(u"SystemEnvMgr", u"DupCheckRange", 0) == 0) QyWriteProfileInt(u"SystemEnvMgr", u"DupCheckRange", 16);
  if (QyGetProfileInt(u"SystemEnvMgr", u"CJBKGP", -1) == -1) QyWriteProfileInt(u"SystemEnvMgr", u"CJBKGP", 1);

  if (!LoadSystemProject(mode, shell)) return 0;

  QyGdiLib* gdi = QyGdiLib::Instance();
  gdi->Startup();
  gdi->SetAntiAliasFont(QyGetProfileInt(u"QyGdi", u"AntiAliasFont", 1));
  QyWriteProfileInt(u"SystemEnvMgr", u"DefautlTextAlign", QyGetProfileInt(u"SystemEnvMgr", u"DefautlTextAlign", 4));
  if (QyGetProfileInt(u"SystemEnvMgr", u"LIBTIFF", -1) == -1) QyWriteProfileInt(u"SystemEnvMgr", u"LIBTIFF", 1);

  QyTrace(u"start: mode %s", AppModeName(mode));
  RunMode(mode, shell);
  return 0;
}

bool CVelunorApp::LoadSystemProject(AppMode mode, AppShell& shell) {
  std::u16string path = QyGetModulePath(nullptr, u".orv", 0);
  ResolveAppFilePath(path, path);
  auto project = std::make_unique<OrvMgr>();
  bool loaded = false;
  if (CFile* file = QyOpenMemFile(path)) {
    int code = 0;
    loaded = project->LoadBinary(file, &code, nullptr) > 0;
    delete file;
    if (loaded) project->SetPathName(path.c_str());
  }
  if (!loaded) {
    if (mode == AppMode::kNewProject || mode == AppMode::kUpdateProject) {
      shell.EndSplash();
      shell.PumpMessages();
      QyTrace(u"start: system project %s cannot be read", path.c_str());
      VelunorMessageBox(Format(u"システムプロジェクト(%s)を読み込めませんでした\r\n（正しくインストールされていない可能性があります）", path),
                        mb::kOk | mb::kIconExclamation);
      return false;
    }
    project = std::make_unique<OrvMgr>();
  }
  QyTrace(u"start: system project %s", loaded ? path.c_str() : u"(empty)");
  systemProject_ = std::move(project);
  OrvSetActiveProject(systemProject_.get());
  if (OrvFolder<OrvDb>* folder = systemProject_->GetDbFolder()) folder->SetFlagWord(1, kAllLevels);
  systemProject_->SetTitle(u"システムプロジェクト");
  return true;
}

int CVelunorApp::RunMode(AppMode mode, AppShell& shell) {
  if (mode == AppMode::kMainProgram) return RunMainProgram(shell);
  if (mode == AppMode::kPrint) return RunPrintMode(shell);
  if (mode == AppMode::kInstall || mode == AppMode::kUninstall) {
    const int result = shell.RunSetupDialog(mode == AppMode::kUninstall);
    if (result >= 0) {
      QyTrace(u"start: mode %s ended", AppModeName(mode));
      return result;
    }
  }
  if (const ModeGuard* guard = GuardOf(mode)) {
    guard_ = TakeInstanceGuard(guard->name);
    if (!guard_) {
      QyTrace(u"start: guard %s held by another instance", guard->name);
      VelunorMessageBox(guard->message, mb::kOk | mb::kIconInformation);
      return 0;
    }
  }
  if (mode == AppMode::kNewProject || mode == AppMode::kUpdateProject || mode == AppMode::kMergeProjects ||
      mode == AppMode::kNo11Tool || mode == AppMode::kManagement) {
    // A system project without the survey template gets the built-in one.
    if (mode == AppMode::kNewProject || mode == AppMode::kUpdateProject) AddSurveyTemplate(*systemProject_);
    const int result = shell.RunProjectTool(mode, *systemProject_, systemProject_->GetPathName());
    if (result >= 0) {
      QyTrace(u"start: mode %s ended (%d)", AppModeName(mode), result);
      guard_.reset();
      return result;
    }
  }
  // A mode whose dialog the shell lacks ends with this message.
  const ModeGuard* named = GuardOf(mode);
  const std::u16string tool = named ? named->tool : AppModeName(mode);
  QyTrace(u"start: mode %s is not available", AppModeName(mode));
  VelunorMessageBox(Format(u"%s を起動できませんでした", tool), mb::kOk | mb::kIconExclamation);
  guard_.reset();
  return 0;
}

int CVelunorApp::RunPrintMode(AppShell& shell) {
  // The file was made for this run alone: it goes whether it opened or not.
  const std::u16string& path = options_.printFile;
  {
    OrvImage image;
    int code = 0;
    if (image.OpenFile(path, &code, nullptr) > 0) {
      QyTrace(u"start: printing %s", path.c_str());
      shell.RunPrintDialog(image);
    } else {
      QyTrace(u"start: %s does not open as an image (%d)", path.c_str(), code);
    }
  }
  plat::DeleteFile(path);
  return 0;
}

bool CVelunorApp::Restart() {
  std::vector<std::string> arguments{"-wait"};
  for (const std::u16string& token : CutCommandLine(commandLine_)) arguments.push_back(plat::ToUtf8(token));
  const bool started = plat::StartDetached(plat::ToUtf8(programPath_), arguments);
  QyTrace(u"start: restart %s", started ? u"started" : u"failed");
  return started;
}

int CVelunorApp::RunMainProgram(AppShell& shell) {
  if (!options_.wait) {
    const std::u16string name = MainProgramGuardName(settingsFolder_);
    guard_ = TakeInstanceGuard(name);
    if (!guard_) {
      shell.EndSplash();
      QyTrace(u"start: main program guard held by another instance");
      VelunorMessageBox(u"既に Velunor2が起動しています", mb::kOk | mb::kIconInformation);
      return 0;
    }
  }
  // The symbol file beside the program replaces the built-in line symbols.
  if (lineSymbols_) lineSymbols_->LoadStartupSymbolFile();
  QyTrace(u"start: main dialog");
  const int result = shell.RunMainDialog();
  QyTrace(u"start: main dialog ended (%d)", result);
  guard_.reset();
  return result;
}

int CVelunorApp::ExitInstance() {
  FreePlaneZoneLayer();
  QyGdiLib::DestroyInstance();
  QyTrace(u"exit: drawing library deleted");
  // The tile layers went with their projects, cancelling their downloads:
  // the workers that ran them are ended now.
  QyThreadPool::Destroy();
  QyTrace(u"exit: worker threads ended");
  // The tile cache stays within its limit (a tenth of the free space unless
  // "MaxCacheKB" says otherwise), least recently used tiles going first.
  TileCacheEnsureSpace(u"", -1);
  QyTrace(u"exit: tile cache trimmed");
  int removed = 0;
  // Files extracted from attribute packages for tips and links, then their folders.
  AddTempFiles(ExtractedBlobFiles());
  ExtractedBlobFiles().clear();
  for (const std::u16string& path : tempFiles_) removed += std::remove(plat::ToOsPath(path).c_str()) == 0;
  QyTrace(u"exit: temporary files deleted (%d of %d)", removed, static_cast<int>(tempFiles_.size()));
  tempFiles_.clear();
  QyTrace(u"exit: log closed");
  QyTraceClose();
  logOpen_ = false;
  if (systemProject_ && systemProject_->GetObjectId() != 0) {
    int code = 0;
    systemProject_->SaveFile(systemProject_->GetPathName(), &code, nullptr);
  }
  guard_.reset();
  return 0;
}

void CVelunorApp::SetStaffId(int id) {
  staffId_ = id;
  QyWriteProfileInt(u"App", u"StaffID", id);
}

void CVelunorApp::AddTempFiles(const std::vector<std::u16string>& paths) {
  tempFiles_.insert(tempFiles_.end(), paths.begin(), paths.end());
}

int CVelunorApp::CollectSurveyLayers(OrvMgr* project, std::vector<int>& ids) const {
  if (!project) return 0;
  for (int i = 0; i < project->GetLayerCount(); ++i) {
    OrvLayer* layer = project->GetLayerAt(i);
    if (!layer) continue;
    const std::u16string title = layer->GetTitle();
    if (!title.empty() && title[0] == u'@') continue;
    if (layer->GetParamInt(u"@SurveyLayer", 0) > 0) ids.push_back(layer->GetObjectId());
  }
  return static_cast<int>(ids.size());
}

OrvLayer* CVelunorApp::GetSurveyLayer(OrvMgr* project) {
  if (!project) return nullptr;
  std::vector<int> ids;
  CollectSurveyLayers(project, ids);
  if (surveyLayerIndex_ >= 0 && surveyLayerIndex_ < static_cast<int>(ids.size()))
    return OrvFindLayerById(ids[surveyLayerIndex_]);
  if (ids.empty()) return project->FindLayer(u"Survey");
  surveyLayerIndex_ = 0;
  return OrvFindLayerById(ids.front());
}

int CVelunorApp::SetSurveyLayerIndex(OrvMgr* project, int index) {
  surveyLayerIndex_ = index;
  if (!project || project->GetParamInt(u"@SurveyLayerIndex", 0) == index) return 0;
  project->SetParamInt(u"@SurveyLayerIndex", index);
  return 1;
}
