#include "survey/db_list_state_query.h"

#include "mapview/map_command_codes.h"
#include "platform/plat_fs.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"

namespace {
// The commands whose buttons are disabled in read-only mode. DoUpdate is
// not among them: its button stays enabled.
constexpr const char16_t* kDisabledReadOnly[] = {
    u"ClearRec", u"DelPnt",  u"DelUndo", u"AttachAttr", u"ToPattern",  u"FromPattern",
    u"SaveCSV",  u"SaveKml", u"_SaveShp_", u"SaveNdv",  u"SaveNav",    u"SaveCsvKml",
};

bool IsOneOf(const std::u16string& name, std::initializer_list<const char16_t*> names) {
  for (const char16_t* candidate : names) {
    if (plat::EqualIgnoreCase(name, candidate)) return true;
  }
  return false;
}
}  // namespace

int DbListStateQuery::QueryCommandState(int32_t id, std::vector<std::u16string>& tokens) {
  if (tokens.empty()) return command_state::kDisabled;
  const int32_t ownId = WithoutHandedOver(id);
  std::u16string name = tokens.front();
  tokens.erase(tokens.begin());
  int state = command_state::kUnknown;
  if (!pane_.Shell().IsEditable()) {
    for (const char16_t* refused : kDisabledReadOnly) {
      if (plat::EqualIgnoreCase(name, refused)) state = command_state::kDisabled;
    }
  }
  if (state == command_state::kUnknown) {
    if (IsOneOf(name, {u"DbView2"})) {
      state = pane_.Host().IsRecordListViewShown() ? command_state::kChecked : command_state::kUnchecked;
    } else if (IsOneOf(name, {u"VoidRecog"})) {
      state = pane_.Shell().RunRecorderProgram(1, {}) != 0 ? command_state::kUnchecked : command_state::kDisabled;
    } else if (IsOneOf(name, {u"AutoCameraBoard"})) {
      state = pane_.IsAutoCameraBoardOn() ? command_state::kChecked : command_state::kUnchecked;
    }
  }
  if (state == command_state::kUnknown && !IsHandedOver(id)) {
    tokens.insert(tokens.begin(), std::move(name));
    state = pane_.Shell().QueryMapCommandState(WithHandedOver(ownId), tokens);
  }
  return state;
}
