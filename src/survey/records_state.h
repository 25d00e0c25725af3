// The record pane's own lists and field groups (the pane's records state),
// shared by the files that hold the record list, field list and navigation
// operations of DbListWnd.
#pragma once
#include <vector>

#include "survey/db_list_box.h"
#include "survey/db_list_wnd.h"
#include "survey/field_groups.h"
#include "survey/uid_list_box.h"

class OrvDb;

struct DbListWnd::RecordsState {
  explicit RecordsState(const DbListWnd* pane) : recordList(pane), fieldList(pane, 0), pinnedList(pane, 1) {}
  UIDListBox recordList;
  DBListBox fieldList;
  DBListBox pinnedList;
  std::vector<FieldGroup> groups;
};

// The survey layer's point table, or null.
OrvDb* SurveyPointTable(const DbListWnd& pane);
