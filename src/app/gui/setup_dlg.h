// CSetupDlg: the installer's dialog. It proposes the user's local data folder
// as the base folder, copies the running program's folder into the base
// folder's "Velunor2" with a progress bar and a cancel button, and creates
// the shortcuts and the uninstall entry (app/app_install.h).
#pragma once
#include <string>

#include "ui/gui/qy_dialog_base.h"

class QProgressBar;

class CSetupDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1016;
  static constexpr int kBaseFolder = 3101, kStartMenu = 3601, kDesktop = 3602, kAllUsers = 3604, kBusyText = 3752,
                       kStatus = 3753, kProgress = 3801, kStop = 3301;

  explicit CSetupDlg(QWidget* parent = nullptr);

  // The folder copied and the executable's name (the running program's by
  // default).
  void SetSource(const std::u16string& folder, const std::u16string& programName);
  const std::u16string& InstallFolder() const { return installFolder_; }

  // 1 installed; 0 stopped (a message was shown or the user cancelled).
  int Install();

  // The progress shown while copying; answers the cancel request.
  void ShowCopyStatus(const std::u16string& text);
  int ShowCopyPosition(int64_t done, int64_t total);
  bool CancelRequested() const { return cancelRequested_; }

  static void RegisterTemplate();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnCommand(int commandId) override;

 private:
  void SaveData();
  void SetBusy(bool busy);
  void AskToStop();

  std::u16string baseFolder_, installFolder_, sourceFolder_, programName_;
  bool startMenu_ = true, desktop_ = true, allUsers_ = false;
  bool cancelRequested_ = false;
  bool busy_ = false;
  QProgressBar* progress_ = nullptr;
};
