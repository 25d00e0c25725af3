/*
 * Forwards each command to the shell or the view; the address search alone passes the shell's own
 * answer on, while the others answer 1 whatever happens.
 */
#include "mapview/map_app_commands.h"

#include "mapview/map_command_codes.h"

using namespace command_result;

int MapAppCommands::OnSearchAll() {
  // An open search window takes precedence, so the search tool is not started again.
  if (shell_.IsSearchWindowOpen())
    shell_.ShowSearchWindow();
  else if (view_.Project() != nullptr)
    view_.StartZoomTool(kZoomToolSearchMode, {});
  return kDone;
}

int MapAppCommands::OnCheckUpdate() {
  shell_.RunUpdateCheck();
  return kDone;
}

int MapAppCommands::OnMCompass() {
  shell_.ShowMagnetCompass();
  return kDone;
}

int MapAppCommands::OnAddrJump() { return shell_.ShowAddressSearch(); }

int MapAppCommands::OnTest() {
  shell_.ShowWaitWindow(u"属性検索", u"検索中...");
  return kDone;
}
