// The map commands that switch what the renderer draws beneath the layers:
// the web-map tile background ("DispCJ") with its display options, and the
// background menu ("DispMenu"), and single switches of the display mode
// ("DispModeCheck"). Each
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
  // Switches the pre-imported background images ("Wai" of the current
  // display mode): toggles, or "-on"/"-off"; "-Alpha n" and "-Multi n" give
  // every image layer alpha or multiply blending at n percent. Redraws and
  // marks the project changed; -3 while no image layer holds an image.
  int OnDispWai(const Args& args);
  // The background menu: "地理院地図を背景に表示" (checked while the web-tile
  // value is not 0) switches the value between 0 and 20; with loaded
  // background images, "事前取り込み済画像を背景に表示" (checked while "Wai"
  // is on) flips "Wai". Redraws; no choice answers 9.
  int OnDispMenu(int32_t commandId);
  // Sets ("on", "off") or flips ("toggle"; the last of the three words wins)
  // each named switch of the current display mode: "Grid", "ScaleBar",
  // "D2Scale", "Wai", "WaLine", "BkPicture". Redraws and marks the project
  // changed; -3 without a mode word or without a switch name.
  int OnDispModeCheck(const Args& args);

 private:
  MapCommandView& view_;
  MapCommandWindow& window_;
  MapCommandShell& shell_;
};

// The state rule of "DispCJ": 1 while the web-tile value is not 0, else 0;
// -1 without a visible project.
int DispCJState(const MapCommandView& view);
// The state rule of "DispWai": the "Wai" switch (0 or 1); -1 while no image
// layer holds an image or without a visible project.
int DispWaiState(const MapCommandView& view);
// The state rule of "DispModeCheck": 1 when the first named switch is on, 0
// when it is off; -1 without a switch name or a visible project.
int DispModeCheckState(const MapCommandView& view, const std::vector<std::u16string>& args);
