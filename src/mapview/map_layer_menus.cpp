#include "mapview/map_layer_menus.h"

#include "mapview/map_command_codes.h"
#include "mapview/map_record_pane.h"
#include "mapview/map_status_panes.h"
#include "platform/plat_fs.h"

using namespace command_result;

int MapLayerMenus::OnLayerDisp(const std::vector<std::u16string>& args) {
  MapCommandProject* project = view_.Project();
  if (project == nullptr) return kNotAvailableNow;
  bool multi = false;
  for (const std::u16string& arg : args) multi = multi || plat::EqualIgnoreCase(arg, u"-multi");
  for (;;) {
    const std::vector<MapLayerChoice> layers = project->DisplayLayers();
    if (layers.size() < 2) return kDone;
    std::vector<MapMenuItem> items;
    for (size_t n = 0; n < layers.size(); ++n) {
      const MapLayerChoice& layer = layers[n];
      items.push_back({kMenuFirstEntry + static_cast<int>(n), layer.title, layer.current || layer.shown, layer.current});
    }
    if (multi) {
      items.push_back({0, u"", false, false});
      items.push_back({kMenuEndEntry, u"終  了", false, false});
    }
    const int chosen = window_.PopupMenuAtCursor(items);
    const int n = chosen - kMenuFirstEntry;
    if (chosen == 0 || chosen == kMenuEndEntry || n < 0 || static_cast<size_t>(n) >= layers.size()) return kDone;
    const MapLayerChoice& layer = layers[static_cast<size_t>(n)];
    if (!layer.current && (records_ == nullptr || records_->ConfirmDiscardEdit() != 0)) {
      project->ToggleLayerShown(layer.index);
      shell_.SetProjectModified();
      view_.Redraw();
    }
    if (!multi) return kDone;
  }
}

int MapLayerMenus::OnStaffChange() {
  MapCommandProject* project = view_.Project();
  const std::vector<StaffEntry> staff = project != nullptr ? project->StaffList() : std::vector<StaffEntry>{};
  if (staff.empty()) return kEmptyOrOutOfRange;
  const int current = shell_.GetStaffId();
  std::vector<MapMenuItem> items;
  for (size_t n = 0; n < staff.size(); ++n)
    items.push_back({kMenuFirstEntry + static_cast<int>(n), staff[n].name, staff[n].id == current, false});
  const int n = window_.PopupMenuAtCursor(items) - kMenuFirstEntry;
  if (n < 0 || static_cast<size_t>(n) >= staff.size()) return kCancelled;
  const StaffEntry& chosen = staff[static_cast<size_t>(n)];
  shell_.SetStaffId(chosen.id);
  if (MapStatusPanes* panes = GetMapStatusPanes()) panes->SetPaneText(kPaneStaff, chosen.name, kPaneNavy);
  return kDone;
}
