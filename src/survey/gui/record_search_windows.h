// The record pane's filter and search windows as Qt shows them: the
// list-filter menu at the pane's button, the attribute and UID search
// dialogs and the file-open dialog of the CSV search.
#pragma once
#include "survey/record_search_ui.h"

class RecordSearchWindows : public RecordSearchUi {
 public:
  int TrackFilterMenu(DbListWnd& pane, int buttonId, int fontHeight, int fontWeight,
                      const std::vector<FilterMenuItem>& items) override;
  int RunAttributeSearch(DbListWnd& pane, AttributeSearchForm& form) override;
  int RunUidFind(DbListWnd& pane, UidFindForm& form) override;
  std::u16string AskCsvFile(DbListWnd& pane, const std::u16string& initial) override;
};
