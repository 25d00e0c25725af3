// CTenKeyDlg: the numeric keypad of a number field. The keys put their
// digit (or the full stop) at the end of the text; "BS" takes the last
// character, "CLR" everything. The text is handed back unchecked on OK.
#pragma once
#include <string>

#include "ui/gui/qy_dialog_base.h"

class DbListShell;

class CTenKeyDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1006;
  static constexpr int kEditId = 3101;
  static constexpr int kFirstKey = 3301;  // "7" ... "0" are 3301-3310
  static constexpr int kBackSpaceKey = 3311;
  static constexpr int kClearKey = 3312;
  static constexpr int kPointKey = 3313;

  CTenKeyDlg(DbListShell& shell, QWidget* parent);

  int integerOnly = 1;
  std::u16string title;
  std::u16string text;

  // A press of a key (3301-3313).
  void OnKey(int id);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(QyDataExchange* pDX) override;
  bool OnCommand(int commandId) override;

 private:
  // Registers the template (once); its id.
  static unsigned RegisterTemplate();
  DbListShell& shell_;
};
