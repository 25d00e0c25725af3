/*
 * Builds the popup menus that show or hide layers and that pick the survey layer or the staff
 * member. The two display commands share one menu loop and differ only in the list and toggle
 * functions they pass in; the two choice commands share one picker that returns a position. Menu
 * ids are a fixed base plus the position in the list. Before a layer is toggled or the survey
 * layer changes, the record pane, if there is one, may refuse so that its unsaved input is kept.
 */
#include "mapview/map_layer_menus.h"

#include "layers/orv_layer.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_record_pane.h"
#include "mapview/map_status_panes.h"
#include "platform/plat_fs.h"

using namespace command_result;

namespace {

bool HasMulti(const std::vector<std::u16string>& args) {
  for (const std::u16string& arg : args)
    if (plat::EqualIgnoreCase(arg, u"-multi")) return true;
  return false;
}

}  // namespace

int MapLayerMenus::DisplayMenu(bool multi, const std::function<std::vector<MapLayerChoice>()>& list,
                               const std::function<void(const MapLayerChoice&)>& toggle) {
  for (;;) {
    // Fetched anew on each round, so a "-multi" menu shows the effect of the previous choice.
    const std::vector<MapLayerChoice> layers = list();
    // The current layer cannot be switched, so a single entry would leave nothing to choose.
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
    // Id 10002 is position 2. The answer 0 and ids outside the list end the menu, so the index
    // below is within range.
    if (chosen == 0 || chosen == kMenuEndEntry || n < 0 || static_cast<size_t>(n) >= layers.size()) return kDone;
    const MapLayerChoice& layer = layers[static_cast<size_t>(n)];
    // When the pane keeps its input nothing changes, and a "-multi" menu simply opens again.
    if (!layer.current && (records_ == nullptr || records_->ConfirmDiscardEdit() != 0)) {
      toggle(layer);
      shell_.SetProjectModified();
      view_.Redraw();
    }
    if (!multi) return kDone;
  }
}

int MapLayerMenus::OnLayerDisp(const std::vector<std::u16string>& args) {
  MapCommandProject* project = view_.Project();
  if (project == nullptr) return kNotAvailableNow;
  return DisplayMenu(
      HasMulti(args), [project] { return project->DisplayLayers(); },
      [project](const MapLayerChoice& layer) { project->ToggleLayerShown(layer.index); });
}

int MapLayerMenus::OnSurveyDisp(const std::vector<std::u16string>& args) {
  MapCommandProject* project = view_.Project();
  if (project == nullptr) return kNotAvailableNow;
  // Shared by both functions below: list refills it and toggle looks up the choice's index in it,
  // so the position always belongs to the menu just shown. Capturing by reference works because
  // DisplayMenu calls them before it returns.
  std::vector<OrvLayer*> layers;
  auto list = [&] {
    layers = shell_.CollectSurveyLayers();
    const OrvLayer* current = project->GetCurrentLayer();
    std::vector<MapLayerChoice> choices;
    for (size_t n = 0; n < layers.size(); ++n)
      choices.push_back({static_cast<int>(n), layers[n]->GetTitle(), layers[n]->GetStatus() != 0, layers[n] == current});
    return choices;
  };
  auto toggle = [&](const MapLayerChoice& choice) {
    OrvLayer* layer = layers[static_cast<size_t>(choice.index)];
    layer->SetStatus(layer->GetStatus() != 0 ? 0 : 1);
  };
  return DisplayMenu(HasMulti(args), list, toggle);
}

int MapLayerMenus::ChooseEntry(const std::vector<std::u16string>& titles, int current, const char16_t* dialogTitle) {
  // Ten titles still make a menu; eleven open the dialog.
  if (titles.size() > kMenuMaxEntries) return shell_.ChooseFromList(dialogTitle, titles, current);
  std::vector<MapMenuItem> items;
  for (size_t n = 0; n < titles.size(); ++n)
    items.push_back({kMenuFirstEntry + static_cast<int>(n), titles[n], static_cast<int>(n) == current, false});
  const int n = window_.PopupMenuAtCursor(items) - kMenuFirstEntry;
  // A menu answer of 0 becomes -10000 here and so -1, the same as no choice.
  return n >= 0 && static_cast<size_t>(n) < titles.size() ? n : -1;
}

int MapLayerMenus::OnSurveyChange() {
  if (view_.Project() == nullptr) return kNotAvailableNow;
  const std::vector<OrvLayer*> layers = shell_.CollectSurveyLayers();
  if (layers.size() < 2) return kDone;
  std::vector<std::u16string> titles;
  for (const OrvLayer* layer : layers) titles.push_back(layer->GetTitle());
  const int current = shell_.GetSurveyLayerIndex();
  const int chosen = ChooseEntry(titles, current, u"調査対象レイヤー選択");
  // The result is not passed on: the command answers kDone even if the pane refuses the switch.
  if (chosen >= 0) SwitchSurveyLayer(chosen);
  return kDone;
}

bool MapLayerMenus::SwitchSurveyLayer(int index) {
  const std::vector<OrvLayer*> layers = shell_.CollectSurveyLayers();
  if (index < 0 || static_cast<size_t>(index) >= layers.size() || index == shell_.GetSurveyLayerIndex()) return false;
  // Asked before anything is changed, so a refusal leaves the index, the views and the current
  // layer as they were.
  if (records_ != nullptr && records_->ConfirmDiscardEdit() == 0) return false;
  if (shell_.SetSurveyLayerIndex(index)) shell_.SetProjectModified();
  // Comes after the index is set, since the reload is to fetch the newly chosen layer.
  shell_.ReloadSurveyLayer();
  view_.MakeLayerCurrent(layers[static_cast<size_t>(index)]->GetObjectId());
  window_.ReloadRecordList();
  return true;
}

int MapLayerMenus::OnStaffChange() {
  MapCommandProject* project = view_.Project();
  // A missing project is treated like an empty staff list, so both answer kEmptyOrOutOfRange.
  const std::vector<StaffEntry> staff = project != nullptr ? project->StaffList() : std::vector<StaffEntry>{};
  if (staff.empty()) return kEmptyOrOutOfRange;
  const int currentId = shell_.GetStaffId();
  std::vector<std::u16string> names;
  // Stays -1 when the current id is not in the list, and then no entry is marked.
  int current = -1;
  for (size_t n = 0; n < staff.size(); ++n) {
    names.push_back(staff[n].name);
    if (staff[n].id == currentId) current = static_cast<int>(n);
  }
  const int n = ChooseEntry(names, current, u"調査員選択");
  if (n < 0) return kCancelled;
  const StaffEntry& chosen = staff[static_cast<size_t>(n)];
  shell_.SetStaffId(chosen.id);
  // The staff id is already set by now; without status panes only the display is left out.
  if (MapStatusPanes* panes = GetMapStatusPanes()) panes->SetPaneText(kPaneStaff, chosen.name, kPaneNavy);
  return kDone;
}
