#include "mapview/map_display_commands.h"

#include "foundation/qy_char16.h"
#include "layers/orv_disp_mode.h"
#include "mapview/map_command_codes.h"
#include "platform/plat_fs.h"
#include "project/orv_web_tile_member.h"
#include "raster/orv_wai.h"

using namespace command_result;

namespace {

// The display-mode switches "DispModeCheck" names, by their switch-block offsets.
struct NamedSwitch {
  const char16_t* name;
  int offset;
};
constexpr NamedSwitch kNamedSwitches[] = {{u"Grid", kDmGrid},       {u"ScaleBar", kDmScaleBar2},
                                          {u"D2Scale", kDmD2Scale}, {u"Wai", kDmWai},
                                          {u"WaLine", kDmWaLine},   {u"BkPicture", kDmBkPicture}};

// The switch offset an argument names, or -1.
int SwitchNamed(const std::u16string& word) {
  for (const NamedSwitch& entry : kNamedSwitches)
    if (plat::EqualIgnoreCase(word, entry.name)) return entry.offset;
  return -1;
}

OrvDispMode* VisibleDispMode(const MapCommandView& view) {
  MapCommandProject* project = view.Project();
  if (project == nullptr || !view.IsWindowVisible()) return nullptr;
  return project->GetDispMode();
}

// True when some layer of the image set holds an image.
bool HasLoadedImages(const OrvWai* wai) {
  if (wai == nullptr) return false;
  for (int i = 0; i < wai->GetLayerCount(); ++i)
    if (const OrvWaiLayer* layer = wai->GetLayer(i); layer != nullptr && layer->GetImageCount() > 0) return true;
  return false;
}

// Blend modes of an image layer.
constexpr int32_t kBlendAlpha = 1;
constexpr int32_t kBlendMultiply = 2;

}  // namespace

int MapDisplayCommands::OnDispCJ(const Args& args) {
  MapCommandProject* project = view_.Project();
  if (project == nullptr || !view_.IsWindowVisible()) return kNotAvailableNow;
  OrvDispMode* mode = project->GetDispMode();
  if (mode == nullptr) return kNotAvailableNow;
  OrvWebTileMember* background = project->GetWebTileBackground();
  uint8_t value = mode->GetSwitches().Get(kDmWebTileMode) == kWebTileOff ? kWebTileCatalogue : kWebTileOff;
  auto is = [](const std::u16string& word, const char16_t* option) { return plat::EqualIgnoreCase(word, option); };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::u16string& word = args[i];
    if (is(word, u"-on")) {
      value = kWebTileCatalogue;
    } else if (is(word, u"-on30")) {
      value = kWebTileList;
    } else if (is(word, u"-off")) {
      value = kWebTileOff;
    } else if (is(word, u"-Fit") || is(word, u"-NoFit")) {
      if (background != nullptr) background->Fit = is(word, u"-Fit") ? 1 : 0;
    } else if (is(word, u"-Mono") || is(word, u"-NoMono")) {
      if (background != nullptr) background->Mono = is(word, u"-Mono") ? 1 : 0;
    } else if (is(word, u"-Alpha") || is(word, u"-gammaLevel")) {
      // The value is the next argument, which is then skipped; without one
      // nothing changes.
      if (i + 1 >= args.size()) continue;
      const int n = qy_text::ToInt(args[++i].c_str());
      if (background != nullptr) (is(word, u"-Alpha") ? background->Alpha : background->GammaLevel) = n;
    }
  }
  mode->GetSwitches().Set(kDmWebTileMode, value);
  mode->SetModified(1);
  if (background != nullptr) background->SetModified(1);
  view_.Redraw();
  shell_.SetProjectModified();
  return kDone;
}

int MapDisplayCommands::OnDispWai(const Args& args) {
  OrvDispMode* mode = VisibleDispMode(view_);
  OrvWai* wai = mode != nullptr ? view_.Project()->GetWai() : nullptr;
  if (mode == nullptr || !HasLoadedImages(wai)) return kNotAvailableNow;
  OrvDispModeSwitches& switches = mode->GetSwitches();
  uint8_t value = switches.Get(kDmWai) != 0 ? 0 : 1;
  int32_t blend = 0, percent = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::u16string& word = args[i];
    if (plat::EqualIgnoreCase(word, u"-on")) {
      value = 1;
    } else if (plat::EqualIgnoreCase(word, u"-off")) {
      value = 0;
    } else if (plat::EqualIgnoreCase(word, u"-Alpha") || plat::EqualIgnoreCase(word, u"-Multi")) {
      // The percentage is the next argument, which is then skipped; without
      // one nothing is applied.
      if (i + 1 >= args.size()) continue;
      blend = plat::EqualIgnoreCase(word, u"-Alpha") ? kBlendAlpha : kBlendMultiply;
      percent = qy_text::ToInt(args[++i].c_str());
    }
  }
  if (blend != 0) {
    for (int i = 0; i < wai->GetLayerCount(); ++i) {
      if (OrvWaiLayer* layer = wai->GetLayer(i)) {
        layer->Blend = blend;
        layer->Alpha = percent * 255 / 100;
      }
    }
  }
  switches.Set(kDmWai, value);
  mode->SetModified(1);
  shell_.SetProjectModified();
  view_.Redraw();
  return kDone;
}

int DispWaiState(const MapCommandView& view) {
  OrvDispMode* mode = VisibleDispMode(view);
  if (mode == nullptr || !HasLoadedImages(view.Project()->GetWai())) return command_state::kDisabled;
  return mode->GetSwitches().Get(kDmWai) != 0 ? command_state::kChecked : command_state::kUnchecked;
}

int MapDisplayCommands::OnDispMenu(int32_t commandId) {
  MapCommandProject* project = view_.Project();
  if (project == nullptr || !view_.IsWindowVisible()) return kNotAvailableNow;
  OrvDispMode* mode = project->GetDispMode();
  if (mode == nullptr) return kNotAvailableNow;
  constexpr int kWebTileItem = 10001, kImagesItem = 10002;
  OrvDispModeSwitches& switches = mode->GetSwitches();
  const bool shown = switches.Get(kDmWebTileMode) != kWebTileOff;
  std::vector<MapMenuItem> items = {{kWebTileItem, u"地理院地図を背景に表示", shown}};
  if (HasLoadedImages(project->GetWai())) {
    items.push_back({0, u""});
    items.push_back({kImagesItem, u"事前取り込み済画像を背景に表示", switches.Get(kDmWai) != 0});
  }
  const int chosen = window_.PopupMenu(items, commandId);
  if (chosen == kWebTileItem) {
    switches.Set(kDmWebTileMode, shown ? kWebTileOff : kWebTileCatalogue);
  } else if (chosen == kImagesItem) {
    switches.Set(kDmWai, switches.Get(kDmWai) != 0 ? 0 : 1);
  } else {
    return kCancelled;
  }
  view_.Redraw();
  return kDone;
}

int MapDisplayCommands::OnDispModeCheck(const Args& args) {
  OrvDispMode* mode = VisibleDispMode(view_);
  if (mode == nullptr) return kNotAvailableNow;
  constexpr int kOff = 0, kOn = 1, kToggle = 2, kNoWord = -1;
  int action = kNoWord;
  for (const std::u16string& word : args) {
    if (plat::EqualIgnoreCase(word, u"on")) action = kOn;
    else if (plat::EqualIgnoreCase(word, u"off")) action = kOff;
    else if (plat::EqualIgnoreCase(word, u"toggle")) action = kToggle;
  }
  if (action == kNoWord) return kNotAvailableNow;
  OrvDispModeSwitches& switches = mode->GetSwitches();
  bool named = false;
  for (const std::u16string& word : args) {
    const int offset = SwitchNamed(word);
    if (offset < 0) continue;
    named = true;
    const uint8_t value = action == kToggle ? (switches.Get(offset) != 0 ? 0 : 1) : static_cast<uint8_t>(action);
    switches.Set(offset, value);
  }
  if (!named) return kNotAvailableNow;
  mode->SetModified(1);
  shell_.SetProjectModified();
  view_.Redraw();
  return kDone;
}

int DispModeCheckState(const MapCommandView& view, const std::vector<std::u16string>& args) {
  OrvDispMode* mode = VisibleDispMode(view);
  if (mode == nullptr) return command_state::kDisabled;
  for (const std::u16string& word : args) {
    const int offset = SwitchNamed(word);
    if (offset >= 0) return mode->GetSwitches().Get(offset) != 0 ? command_state::kChecked : command_state::kUnchecked;
  }
  return command_state::kDisabled;
}

int DispCJState(const MapCommandView& view) {
  MapCommandProject* project = view.Project();
  if (project == nullptr || !view.IsWindowVisible() || project->GetDispMode() == nullptr)
    return command_state::kDisabled;
  return project->GetDispMode()->GetSwitches().Get(kDmWebTileMode) != kWebTileOff ? command_state::kChecked
                                                                                    : command_state::kUnchecked;
}
