// CUidFindDlg: the UID search dialog ("UID 検索", template 1005) over a
// UidFindForm: the UID combo with its history and a numeric keypad for
// tablets. OK ("検索") writes the text back into the form.
#pragma once
#include "ui/gui/qy_dialog_base.h"

class DbListShell;
class UidFindForm;
class QComboBox;

class CUidFindDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1005;
  static constexpr int kUidCombo = 3201;

  // The shell finds the button images and the font; both stay the caller's.
  CUidFindDlg(QWidget* parent, UidFindForm& form, DbListShell& shell);
  // A keypad button (3301-3312) was clicked: its edit at the end of the text.
  void OnKeypad(int buttonId);
  QComboBox* Combo() const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(QyDataExchange* pDX) override;
  bool OnCommand(int commandId) override;

 private:
  UidFindForm& form_;
  DbListShell& shell_;
};
