// The executor's entry to the record pane's filter, sort and search
// commands: the handler of the pane that the row names, with the id of the
// button that ran it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "survey/db_list_wnd.h"

template <int (DbListWnd::*kHandler)(int32_t, const std::vector<std::u16string>&)>
int RunRecordSearch(DbListWnd& pane, int32_t id, std::vector<std::u16string>& args) {
  return (pane.*kHandler)(id, args);
}
