// The program's shell over Qt: the splash window, the main dialog, the
// windows of the tool modes, the print dialog and the installer, as the
// start-up runs them.
#pragma once
#include "app/velunor_app.h"

class QtAppShell : public AppShell {
 public:
  void ShowSplash(const std::u16string& image, const std::u16string& title) override;
  void EndSplash() override;
  void PumpMessages() override;
  int LogicalDpi() const override;
  int RunProjectTool(AppMode mode, OrvMgr& systemProject, const std::u16string& systemProjectPath) override;
  void RunPrintDialog(OrvImage& image) override;
  int RunSetupDialog(bool uninstall) override;
  int RunMainDialog() override;
};
