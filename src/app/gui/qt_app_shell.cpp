#include "app/gui/qt_app_shell.h"

#include <QApplication>
#include <QScreen>

#include "app/gui/app_print_keys.h"
#include "app/gui/app_snapshot_print.h"
#include "app/gui/kanri_sheet.h"
#include "app/gui/project_tool_host.h"
#include "app/gui/setup_dlg.h"
#include "app/gui/unsetup_dlg.h"
#include "app/gui/velunor_dlg.h"
#include "app/gui/velunor_splash.h"
#include "platform/gui/plat_controls.h"
#include "tools/gui/project_def_window.h"
#include "tools/no11_forms.h"

namespace {
// The command the splash posts to the main dialog when it ends.
constexpr int kSplashCommand = 39999;
}  // namespace

void QtAppShell::ShowSplash(const std::u16string& image, const std::u16string& title) {
  StartSplash(image, title, kSplashCommand);
}

void QtAppShell::EndSplash() { ::EndSplash(); }

void QtAppShell::PumpMessages() { PumpStartupMessages(); }

int QtAppShell::LogicalDpi() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? static_cast<int>(screen->logicalDotsPerInchX()) : 96;
}

int QtAppShell::RunProjectTool(AppMode mode, OrvMgr& systemProject, const std::u16string& systemProjectPath) {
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

void QtAppShell::RunPrintDialog(OrvImage& image) { RunSnapshotPrintDialog(image); }

int QtAppShell::RunSetupDialog(bool uninstall) {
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

int QtAppShell::RunMainDialog() {
  // The snapshot keys work while the main dialog runs, in its modal loops too.
  AppPrintKeyFilter printKeys;
  qApp->installEventFilter(&printKeys);
  CVelunorDlg dialog;
  const int result = dialog.Run();
  ::EndSplash();
  return result;
}
