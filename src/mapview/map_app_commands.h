// The map commands that enter application functions: the search over all
// layers ("SearchAll"), the program update check ("CheckUpdate"), the
// magnetic compass ("MCompass"), the address search ("AddrJump") and the
// diagnostic wait window ("Test").
#pragma once
#include <string>
#include <vector>

#include "mapview/map_command_services.h"

// The view tool's mode of the search over all layers.
constexpr int kZoomToolSearchMode = 101;

class MapAppCommands {
 public:
  MapAppCommands(MapCommandView& view, MapCommandShell& shell) : view_(view), shell_(shell) {}

  // Starts the search mode of the view tool when the search window is not
  // open and the view has a project; shows a hidden search window. 1.
  int OnSearchAll();
  int OnCheckUpdate();
  // Shows the compass dialog, creating it on first use. 1.
  int OnMCompass();
  // 4 when the address search opened, 1 when it was open, -3 without the
  // address database.
  int OnAddrJump();
  // The wait window "属性検索" / "検索中..." left open. 1.
  int OnTest();

 private:
  MapCommandView& view_;
  MapCommandShell& shell_;
};
