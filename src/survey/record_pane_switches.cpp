// The record pane's switches: the record list shown or hidden, a picture of
// the window printed, and the program closed.
#include <cstdlib>

#include "mapview/map_command_codes.h"
#include "platform/plat_utf8.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "survey/record_edit_commands.h"

namespace {
// The snapshot areas of the main dialog's window pictures.
constexpr int kMainWindowArea = 2, kActiveWindowArea = 3;
}  // namespace

int RunHideUidList(DbListWnd& pane, int32_t, RecordCommandArgs& args) {
  const int n = args.empty() ? -1 : std::atoi(plat::ToUtf8(args.front()).c_str());
  pane.SetHideRecordList(n < 0 ? (pane.GetHideRecordList() ? 0 : 1) : n);
  pane.Shell().WriteProfileInt(u"App", u"HideUIDList", pane.GetHideRecordList());
  pane.Host().LayoutControls();
  return command_result::kDone;
}

int RunPrint(DbListWnd& pane, int32_t, RecordCommandArgs&) {
  pane.Shell().PrintSnapshot(pane.Shell().IsShiftDown() ? kMainWindowArea : kActiveWindowArea);
  return command_result::kDone;
}

int RunClose(DbListWnd& pane, int32_t, RecordCommandArgs&) {
  pane.Shell().CloseMainDialog();
  return command_result::kDone;
}
