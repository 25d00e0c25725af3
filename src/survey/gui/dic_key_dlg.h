// CDicKeyDlg: the list dialog of a long dictionary, one entry per line in a
// large font; it keeps its position and size.
#pragma once
#include <string>
#include <vector>

#include "ui/gui/qy_dialog_base.h"

class DbListShell;

class CDicKeyDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1021;
  static constexpr int kListId = 3501;

  CDicKeyDlg(DbListShell& shell, QWidget* parent);

  std::vector<std::u16string> entries;
  // In: the entry to preselect (-1 none); out: the chosen entry (-1 none).
  int selection = -1;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  // Registers the template (once); its id.
  static unsigned RegisterTemplate();
  DbListShell& shell_;
};
