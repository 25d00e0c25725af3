// The map window's small choice menus: which layers are shown ("LayerDisp")
// and who is surveying ("StaffChange").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mapview/map_command_services.h"

class MapRecordPane;

// Menu ids of the choice menus.
constexpr int kMenuFirstEntry = 10000;
constexpr int kMenuEndEntry = 10999;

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

 private:
  MapCommandView& view_;
  MapCommandWindow& window_;
  MapCommandShell& shell_;
  MapRecordPane* records_;
};
