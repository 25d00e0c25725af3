// The map commands that switch what the renderer draws beneath the layers:
// the web-map tile background ("DispCJ") with its display options, and the
// background menu ("DispMenu"). Each
// handler takes its command's arguments (the name removed) and answers a
// command_result code.
#pragma once
#include <string>
#include <vector>

#include "mapview/map_command_services.h"

class MapDisplayCommands {
 public:
  using Args = std::vector<std::u16string>;
  MapDisplayCommands(MapCommandView& view, MapCommandWindow& window, MapCommandShell& shell)
      : view_(view), window_(window), shell_(shell) {}

  // Toggles the web-tile value of the current display mode between 0 and 20;
  // "-on", "-on30" and "-off" set 20, 30 and 0; "-Fit"/"-NoFit",
  // "-Mono"/"-NoMono", "-Alpha n" and "-gammaLevel n" set the background's
  // options. Redraws and marks the project changed.
  int OnDispCJ(const Args& args);
  // The background menu: "地理院地図を背景に表示" (checked while the web-tile
  // value is not 0) switches the value between 0 and 20 and redraws; no
  // choice answers 9. The pre-imported images' item comes only with loaded
  // wide-area images, which this build does not hold.
  int OnDispMenu(int32_t commandId);

 private:
  MapCommandView& view_;
  MapCommandWindow& window_;
  MapCommandShell& shell_;
};

// The state rule of "DispCJ": 1 while the web-tile value is not 0, else 0;
// -1 without a visible project.
int DispCJState(const MapCommandView& view);
