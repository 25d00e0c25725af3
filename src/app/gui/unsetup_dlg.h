// CUnsetupDlg: the uninstaller's dialog. It names the program folder that
// goes and, on OK, removes the folder's files, the shortcuts and the
// registry entries, and leaves a script that removes what is left once the
// program has ended (app/app_install.h).
#pragma once
#include <string>

#include "ui/gui/qy_dialog_base.h"

class CUnsetupDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1017;
  static constexpr int kFolder = 3101, kWarning = 3752, kListFolder = 3301;

  explicit CUnsetupDlg(QWidget* parent = nullptr);

  // The folder removed (the running program's by default).
  void SetFolder(const std::u16string& folder) { folder_ = folder; }
  void Uninstall();

  static void RegisterTemplate();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int commandId) override;

 private:
  std::u16string folder_;
};
