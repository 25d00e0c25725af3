// CDbTextDlg: the text of a field, typed in a large multi-line edit, with
// the on-screen keyboard on request, paste, the voice-input program and,
// for relation fields, a file choice that starts in the record's folder.
#pragma once
#include <string>

#include "ui/gui/qy_dialog_base.h"

class DbListShell;

class CDbTextDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1009;
  static constexpr int kEditId = 3101;
  static constexpr int kKeyboardCheckId = 3301;
  static constexpr int kFileButtonId = 3302;
  static constexpr int kVoiceButtonId = 3303;
  static constexpr int kPasteButtonId = 3304;

  CDbTextDlg(DbListShell& shell, QWidget* parent);

  std::u16string title;
  std::u16string recordFolder;
  std::u16string text;
  int fileChoiceAllowed = 0;

  void OnKeyboardCheck();
  void OnChooseFile();
  void OnVoiceInput();
  void OnPaste();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(QyDataExchange* pDX) override;
  bool OnCommand(int commandId) override;
  void OnOK() override;
  void OnDestroy() override;

 private:
  // Registers the template (once); its id.
  static unsigned RegisterTemplate();
  DbListShell& shell_;
  int keyboardCheck_ = 0;
  int keyboardShown_ = 0;
  int alreadyPlaced_ = 0;
};
