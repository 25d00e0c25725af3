// The pane's record list view switch: the grid of all records in place of
// the field list, and back.
#include "survey/db_list_host.h"
#include "survey/db_list_wnd.h"

int DbListWnd::ShowRecordListView(bool on) {
  host_.ShowRecordListView(on);
  host_.UpdateButtonStates();
  return 1;
}

int DbListWnd::IsRecordListViewShown() const { return host_.IsRecordListViewShown() ? 1 : 0; }
