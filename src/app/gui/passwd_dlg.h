// CPasswdDlg: "パスワードの入力", the large dialog that asks for the password
// of a protected project on tablets: the name of what is opened, shortened
// in its middle on one line, the password edit, the on-screen keyboard
// switch ("キーボード", kept under "PasswdDlg") and big image buttons.
#pragma once
#include <string>

#include "app/gui/keyboard_entry_dlg.h"

class CPasswdDlg : public CKeyboardEntryDlg {
 public:
  static constexpr unsigned kTemplateId = 1025;
  static constexpr int kNameStatic = 3751;
  static constexpr char16_t kSection[] = u"PasswdDlg";

  explicit CPasswdDlg(QWidget* parent = nullptr);
  static void RegisterTemplate();

  std::u16string name;
  // The password typed, after a run that ended with OK.
  const std::u16string& Password() const { return EnteredText(); }

 protected:
  bool OnInitDialog() override;
};
