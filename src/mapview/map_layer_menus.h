// The map window's small choice menus: which layers are shown ("LayerDisp",
// "SurveyDisp" for the survey layers), which survey layer the record pane
// works on ("SurveyChange") and who is surveying ("StaffChange").
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mapview/map_command_services.h"

class MapRecordPane;

// Menu ids of the choice menus.
constexpr int kMenuFirstEntry = 10000;
constexpr int kMenuEndEntry = 10999;
// More entries than this open the list-choice dialog instead of a menu.
constexpr size_t kMenuMaxEntries = 10;

class MapLayerMenus {
 public:
  MapLayerMenus(MapCommandView& view, MapCommandWindow& window, MapCommandShell& shell, MapRecordPane* records)
      : view_(view), window_(window), shell_(shell), records_(records) {}
  void SetRecordPane(MapRecordPane* records) { records_ = records; }

  // The layer display menu: a chosen layer other than the current one is
  // shown or hidden; with "-multi" the menu opens again until "終  了" is
  // chosen or it is dismissed. Answers 1 (-3 without a project).
  int OnLayerDisp(const std::vector<std::u16string>& args);
  // The staff choice menu: the chosen member becomes the current staff and
  // is named in the status bar. 1 after a choice, 9 when nothing was chosen,
  // -1 without staff.
  int OnStaffChange();
  // The survey-layer display menu, as "LayerDisp" over the survey layers.
  int OnSurveyDisp(const std::vector<std::u16string>& args);
  // The survey-layer choice: a menu of up to 10 layers, else the list-choice
  // dialog "調査対象レイヤー選択". A new choice becomes the record pane's
  // survey layer and the current layer. Answers 1.
  int OnSurveyChange();
  // Makes the survey layer at index (among CollectSurveyLayers) the one
  // surveyed, once the record pane agrees to leave its record: the record
  // pane and the record views show it and it becomes the current layer.
  // False when the index is the current one, out of range or the pane keeps
  // its input.
  bool SwitchSurveyLayer(int index);

 private:
  // The display menu over the entries that list() answers; a chosen entry
  // other than the current one is switched by toggle(entry).
  int DisplayMenu(bool multi, const std::function<std::vector<MapLayerChoice>()>& list,
                  const std::function<void(const MapLayerChoice&)>& toggle);
  // A choice among the titles, by menu up to kMenuMaxEntries entries, else by
  // the list-choice dialog with the title; the position, -1 for none.
  int ChooseEntry(const std::vector<std::u16string>& titles, int current, const char16_t* dialogTitle);

  MapCommandView& view_;
  MapCommandWindow& window_;
  MapCommandShell& shell_;
  MapRecordPane* records_;
};
