// CVelunorApp: one run of the program. InitInstance reads the command line,
// proves the settings store, opens the log, loads the system project and runs
// one mode; ExitInstance cleans up in a fixed order. What needs a window is
// asked of the AppShell, so that a run can be driven headless.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_command_line.h"

class CLineSymbol;
class OrvImage;
class OrvLayer;
class OrvMgr;
namespace plat {
class LockFile;
}

// What start-up asks of the user interface.
class AppShell {
 public:
  virtual ~AppShell() = default;
  virtual void ShowSplash(const std::u16string& /*image*/, const std::u16string& /*title*/) {}
  virtual void EndSplash() {}
  virtual void PumpMessages() {}
  // Logical pixels per inch of the screen.
  virtual int LogicalDpi() const { return 96; }
  // Runs the main dialog modally; its result.
  virtual int RunMainDialog() { return 0; }
  // Runs the dialog of a project tool mode (new, update or merge) or the
  // No.11 template tool as the program's window; -1 when the shell has none.
  virtual int RunProjectTool(AppMode /*mode*/, OrvMgr& /*systemProject*/, const std::u16string& /*systemProjectPath*/) {
    return -1;
  }
  // Shows the opened image of the print mode for printing or saving.
  virtual void RunPrintDialog(OrvImage& /*image*/) {}
  // Runs the installer (or the uninstaller) dialog modally under a wait
  // cursor; -1 when the shell has none.
  virtual int RunSetupDialog(bool /*uninstall*/) { return -1; }
};

class CVelunorApp {
 public:
  static constexpr char16_t kAppName[] = u"Velunor2";
  // The guard under which a run starts the update of a staged executable.
  static constexpr char16_t kUpdateGuardName[] = u"Velunor V20";
  static constexpr char16_t kRegistryKey[] = u"Brevix";

  // The newest application object becomes the one GetVelunorApp returns.
  CVelunorApp();
  ~CVelunorApp();
  CVelunorApp(const CVelunorApp&) = delete;
  CVelunorApp& operator=(const CVelunorApp&) = delete;

  // Always 0. The program path stands in for the executable's path (tests).
  int InitInstance(std::u16string_view commandLine, AppShell& shell, const std::u16string& programPath = {});
  int ExitInstance();

  bool IsEditable() const { return editable_; }
  bool IsAdmin() const { return admin_; }
  bool IsJopMode() const { return jop_; }
  int GetScreenDpi() const { return screenDpi_; }
  void SetScreenDpi(int dpi) { screenDpi_ = dpi; }
  const std::u16string& GetProgramPath() const { return programPath_; }
  const std::u16string& GetCommandLine() const { return commandLine_; }
  const std::u16string& GetProgramFolder() const { return programFolder_; }
  // Starts the program again with "-wait" before this run's command line, so
  // that the new process starts while this one is still closing; the caller
  // then ends this run. False when the program could not be started.
  bool Restart();
  const std::u16string& GetVersionText() const { return versionText_; }
  const std::u16string& GetShortVersion() const { return shortVersion_; }
  const std::u16string& GetSettingsFolder() const { return settingsFolder_; }
  const std::u16string& GetFileTitle() const { return fileTitle_; }
  const std::u16string& GetSettingsFile() const { return settingsFile_; }
  bool SettingsWritable() const { return settingsWritable_; }
  OrvMgr* GetSystemProject() const { return systemProject_.get(); }
  const AppOptions& Options() const { return options_; }

  int GetStaffId() const { return staffId_; }
  void SetStaffId(int id);
  void AddTempFile(const std::u16string& path) { tempFiles_.push_back(path); }
  void AddTempFiles(const std::vector<std::u16string>& paths);
  // The manual beside the program (its file title with ".pdf", ".doc" or
  // ".html", the first that exists and opens) opened by the desktop's
  // opener. 1 when one was opened; nothing is shown when none opens.
  int OpenHelpDocument();

  // Survey layers of a project: layers whose @SurveyLayer is above 0, those
  // whose title begins with "@" aside.
  int CollectSurveyLayers(OrvMgr* project, std::vector<int>& ids) const;
  OrvLayer* GetSurveyLayer(OrvMgr* project);
  int SetSurveyLayerIndex(OrvMgr* project, int index);
  int GetSurveyLayerIndex() const { return surveyLayerIndex_; }
  // The main dialog's open project (not owned), or null.
  OrvMgr* GetMainProject() const { return mainProject_; }
  void SetMainProject(OrvMgr* project) { mainProject_ = project; }

 private:
  void ChooseSettingsStore();
  bool LoadSystemProject(AppMode mode, AppShell& shell);
  int RunMode(AppMode mode, AppShell& shell);
  int RunMainProgram(AppShell& shell);
  int RunPrintMode(AppShell& shell);

  AppOptions options_;
  std::u16string commandLine_;
  std::unique_ptr<OrvMgr> systemProject_;
  std::u16string versionText_, shortVersion_;
  std::u16string programPath_, programFolder_, settingsFolder_, fileTitle_, settingsFile_;
  bool settingsWritable_ = true;
  int screenDpi_ = 96;
  bool admin_ = false;
  bool jop_ = false;
  bool editable_ = true;
  std::vector<std::u16string> tempFiles_;
  int staffId_ = 0;
  int surveyLayerIndex_ = 0;
  OrvMgr* mainProject_ = nullptr;
  bool logOpen_ = false;
  std::unique_ptr<plat::LockFile> guard_;
  // The program's line-symbol library.
  std::unique_ptr<CLineSymbol> lineSymbols_;
};

CVelunorApp& GetVelunorApp();

