// The program: reads the command line, starts the run and ends it.
#include <QApplication>
#include <QScreen>

#include "app/app_command_line.h"
#include "app/gui/kanri_sheet.h"
#include "app/gui/app_snapshot_print.h"
#include "app/gui/one_button_dlg.h"
#include "app/gui/project_tool_host.h"
#include "app/gui/qt_message_box.h"
#include "app/gui/setup_dlg.h"
#include "app/gui/unsetup_dlg.h"
#include "app/gui/velunor_dlg.h"
#include "app/gui/velunor_splash.h"
#include "platform/gui/plat_controls.h"
#include "app/velunor_app.h"
#include "tools/gui/project_def_window.h"
#include "tools/no11_forms.h"

namespace {

class QtAppShell : public AppShell {
 public:
  void ShowSplash(const std::u16string& /*image*/, const std::u16string& title) override {
    ShowStartupWindow(title, GetVelunorApp().GetVersionText());
  }
  void EndSplash() override { ::EndSplash(); }
  void PumpMessages() override { PumpStartupMessages(); }
  int LogicalDpi() const override {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(screen->logicalDotsPerInchX()) : 96;
  }
  int RunProjectTool(AppMode mode, OrvMgr& systemProject, const std::u16string& systemProjectPath) override {
    ::EndSplash();
    AppProjectToolHost host;
    switch (mode) {
      case AppMode::kNewProject: return RunNewProjectWindow(systemProject, systemProjectPath, host);
      case AppMode::kUpdateProject: return RunUpdateProjectWindow(systemProject, host);
      case AppMode::kMergeProjects: return RunMergeProjectWindow(host);
      case AppMode::kNo11Tool: return No11TemplateToDefinition(host);
      case AppMode::kManagement: return RunKanriSheet() == plat::IDOK ? 1 : 0;
      default: return -1;
    }
  }
  void RunPrintDialog(OrvImage& image) override { RunSnapshotPrintDialog(image); }
  int RunSetupDialog(bool uninstall) override {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int result = 0;
    if (uninstall) {
      CUnsetupDlg::RegisterTemplate();
      CUnsetupDlg dialog;
      QApplication::restoreOverrideCursor();
      result = dialog.DoModal();
    } else {
      CSetupDlg::RegisterTemplate();
      CSetupDlg dialog;
      QApplication::restoreOverrideCursor();
      result = dialog.DoModal();
    }
    return result;
  }
  int RunMainDialog() override {
    CVelunorDlg dialog;
    const int result = dialog.Run();
    ::EndSplash();
    return result;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  InstallQtMessagePresenters();
  InstallCancelButtonWindow();
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(QString::fromLocal8Bit(argv[i]).toStdU16String());
  CVelunorApp app;
  QtAppShell shell;
  app.InitInstance(JoinCommandLine(arguments), shell);
  return app.ExitInstance();
}
