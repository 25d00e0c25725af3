// CFindByAttrMDlg: the attribute search dialog ("属性検索", template 1039)
// over an AttributeSearchForm: up to ten condition rows (field, match mode,
// value), all or any of them, narrowing among marked points, and the
// keyboard check box. OK ("検索") writes the controls back into the form.
#pragma once
#include <string>

#include "ui/gui/qy_dialog_base.h"

class AttributeSearchForm;
class DbListShell;
class QComboBox;

class CFindByAttrMDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1039;
  enum ControlId {
    kValueCombo = 3201,  // + row
    kFieldCombo = 3211,  // + row
    kModeCombo = 3221,   // + row
    kKeyboard = 3301,
    kAllRows = 3401,
    kAnyRow = 3402,
    kNarrow = 3601,
    kRegEx = 3602,
    kNarrowCandidates = 3603,
  };

  // The shell finds the button images; form and shell stay the caller's.
  CFindByAttrMDlg(QWidget* parent, AttributeSearchForm& form, DbListShell& shell);

  // Row r's field combo changed: its value and mode combos follow, and the
  // value list is filled again.
  void OnRowFieldChanged(int row);
  // Row r's value changed: the value lists of the rows below are refilled.
  void OnRowValueChanged(int row);
  void OnKeyboardCheck();
  QComboBox* Combo(int id) const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(QyDataExchange* pDX) override;
  // Closes the keyboard this dialog showed.
  void OnDestroy() override;

 private:
  void FitToRows();
  AttributeSearchForm& form_;
  DbListShell& shell_;
  bool refilling_ = false;
  bool placedAboveKeyboard_ = false;
};
