// The map commands that switch what the renderer draws: the web-map tile
// background ("DispCJ") with its display options, the background menu
// ("DispMenu"), the pre-imported images and their layers ("DispWai",
// "DispWaiLayer"), the background line data and its slots ("DispWaLine",
// "DispWaLineSlot"), pictures ("DispBkPic"), whole display modes
// ("DispMode"), single switches of the display mode ("DispModeCheck"), the
// attribute labels of points ("AttrDisp") and the palette of the survey
// layer's point symbols ("PalWnd"). Each handler takes its command's
// arguments (the name removed) and answers a command_result code.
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
  // One image layer (index, or "-byName" title without regard to case):
  // flipped, or "-on"/"-off", with "-Alpha n"/"-Multi n" blending; showing it
  // turns "Wai" on. -3 without such a layer or when it holds no image.
  int OnDispWaiLayer(const Args& args);
  // Switches the background line data ("WaLine"): toggles, or "-on"/"-off";
  // -3 while no slot holds data.
  int OnDispWaLine(const Args& args);
  // One slot by its exact title: flipped, or "-on"/"-off"; -1 without
  // argument, without such a slot or for an empty slot.
  int OnDispWaLineSlot(const Args& args);
  // "-byName t"/"-byIndex n" choose a picture, "-on"/"-off" set its display
  // flag. 1 whether or not a picture was found; -3 without arguments.
  int OnDispBkPic(const Args& args);
  // Copies the named display mode into the current one: -4 when it is the
  // current one's title already, -3 when there is no such mode.
  int OnDispMode(const Args& args);
  // Switches the attribute labels of points: "-f"/"-b" (both without
  // either), "-on"/"-off" (flipped without), "-SurveyLayer", "-SurveyLayer1",
  // "-SurveyLayer0" (all layers and the display-mode switches without).
  // Switched-off label settings are kept in table parameters and come back.
  int OnAttrDisp(const Args& args);
  // Opens the palette of the survey layer's point symbols, or closes it when
  // open: 4 opened, 1 closed, -3 without survey layer or symbol table.
  int OnPalWnd();

 private:
  MapCommandView& view_;
  MapCommandWindow& window_;
  MapCommandShell& shell_;
};

// The state rule of "DispCJ": 1 while the web-tile value is not 0, else 0;
// -1 without a visible project.
int DispCJState(const MapCommandView& view);
// The state rule of "DispWai": the "Wai" switch (0 or 1), the other way
// round for an item with "-off"; -1 while no image layer holds an image or
// without a visible project.
int DispWaiState(const MapCommandView& view, const std::vector<std::u16string>& args);
// The state rule of "DispModeCheck": 1 when the first named switch is on, 0
// when it is off; -1 without a switch name or a visible project.
int DispModeCheckState(const MapCommandView& view, const std::vector<std::u16string>& args);
// The state rule of "DispWaiLayer": 1 shown, 0 hidden; -1 without such a
// layer or when it holds no image.
int DispWaiLayerState(const MapCommandView& view, const std::vector<std::u16string>& args);
// The state rule of "DispWaLine": the "WaLine" switch; -1 while no slot
// holds data.
int DispWaLineState(const MapCommandView& view);
// The state rule of "DispWaLineSlot": the slot's visible flag; -1 without
// such a slot or for an empty one.
int DispWaLineSlotState(const MapCommandView& view, const std::vector<std::u16string>& args);
// The state rule of "DispMode": 1 when the current mode has the argument's
// title, else 0; -1 without argument.
int DispModeState(const MapCommandView& view, const std::vector<std::u16string>& args);
// The state rule of "AttrDisp": the background point-attribute switch.
int AttrDispState(const MapCommandView& view);
// The state rule of "PalWnd": 1 while the palette of the survey layer's
// point symbols is open, else 0.
int PalWndState(const MapCommandView& view, const MapCommandShell& shell);
