// CKeyboardEntryDlg: the base of the tablet dialogs that ask for a secret
// text in a large edit (the exit key, a project's password): big image
// buttons "決定" and "キャンセル", and a push-like check box "キーボード"
// that brings up the on-screen keyboard and moves the dialog, the first
// time, to the top of its monitor's work area. Its settings section keeps
// "OSKCheck" (the check) and "OSK" (the keyboard was shown).
#pragma once
#include <QFont>

#include <string>

#include "ui/gui/qy_dialog_base.h"

class CKeyboardEntryDlg : public QyDialogBase {
 public:
  static constexpr int kKeyEdit = 3101, kKeyboardCheck = 3301;

  CKeyboardEntryDlg(unsigned templateId, const char16_t* section, QWidget* parent);
  bool KeyboardShown() const { return keyboardShown_; }
  // The text of the edit, after a run that ended with OK.
  const std::u16string& EnteredText() const { return enteredText_; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int commandId) override;
  void OnOK() override;
  void OnDestroy() override;
  const QFont& ButtonFont() const { return buttonFont_; }

 private:
  void HandleKeyboard();
  bool KeyboardChecked() const;

  std::u16string section_;
  std::u16string enteredText_;
  bool keyboardCheck_ = false;
  bool keyboardShown_ = false;
  bool keyboardShownBefore_ = false;
  QFont buttonFont_, editFont_;
};
