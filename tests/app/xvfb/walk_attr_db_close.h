// Closing the attribute database dialog in the walk: a table with records
// makes it ask whether to save the table first; these hands answer that
// question and say what it was.
#pragma once
#include <string>
#include <vector>

#include "app/app_message_box.h"
#include "survey/gui/attr_db_dlg.h"

namespace acceptance_walk {

// Closes the dialog, answering the box it shows on closing (if any) with
// the given button; the texts of the boxes shown come back.
inline std::vector<std::u16string> CloseAnswering(CAttrDbDlg& database, int answer) {
  std::vector<std::u16string> asked;
  MessageBoxPresenter previous = SetMessageBoxPresenter([&](const MessageBoxRequest& request) {
    asked.push_back(request.text);
    return answer;
  });
  database.close();
  SetMessageBoxPresenter(previous);
  return asked;
}

// Closes the dialog without saving its table ("いいえ").
inline void CloseWithoutSaving(CAttrDbDlg& database) { CloseAnswering(database, mb::kIdNo); }

}  // namespace acceptance_walk
