// What the main dialog's status-bar panes offer when clicked: the staff of
// the project's "M_Staff" table (pane 1) and its survey layers (pane 2).
#pragma once
#include <string>
#include <vector>

#include "mapview/staff_table.h"

// How a choice among that many entries is offered.
enum class ChoiceWay { kNothing, kPopupMenu, kListDialog };
// Staff: a popup menu for 1 to 10 records, the list dialog for more.
ChoiceWay StaffChoiceWay(int count);
// Survey layers: the list dialog in No.11 mode; else a popup menu for 2 to
// 10 layers, the list dialog for 11 or more, nothing for fewer than 2.
ChoiceWay SurveyLayerChoiceWay(int count, bool jopMode);
