// FieldInputDialogs: the record pane window's side of the field input, the
// modal dialogs (keypad, colour, text, date, dictionary list) and the
// owner-drawn popup menu, shown over the pane.
#pragma once
#include <functional>

#include "survey/field_input.h"

class DbListShell;
class OrvMgr;
class QMenu;
class QWidget;

class FieldInputDialogs : public FieldInputUi {
 public:
  // project gives the open project (for the custom colours); it may answer
  // null.
  FieldInputDialogs(DbListShell& shell, QWidget* owner, std::function<OrvMgr*()> project);

  int RunTenKey(const std::u16string& title, std::u16string* text, int integerOnly) override;
  int RunColorSel(const std::u16string& title, uint32_t* color) override;
  int RunDbText(const std::u16string& title, std::u16string* text, const std::u16string& folder,
                int fileAllowed) override;
  int RunDbDate(unsigned templateId, const std::u16string& title, double* serial) override;
  int RunDicKey(const std::vector<std::u16string>& entries, int* selection) override;
  int TrackPopupMenu(const std::vector<FieldMenuItem>& items) override;

  // The popup of the items, built and not shown: each item a flat button in
  // its column (column breaks start a new one); a click closes the menu and
  // sets the chosen id.
  QMenu* BuildPopupMenu(const std::vector<FieldMenuItem>& items, int* chosen);

 private:
  DbListShell& shell_;
  QWidget* owner_;
  std::function<OrvMgr*()> project_;
};
