#include "mapview/map_display_commands.h"

#include "foundation/qy_char16.h"
#include "layers/orv_disp_mode.h"
#include "mapview/map_command_codes.h"
#include "platform/plat_fs.h"
#include "project/orv_web_tile_member.h"

using namespace command_result;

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

int MapDisplayCommands::OnDispMenu(int32_t commandId) {
  MapCommandProject* project = view_.Project();
  if (project == nullptr || !view_.IsWindowVisible()) return kNotAvailableNow;
  OrvDispMode* mode = project->GetDispMode();
  if (mode == nullptr) return kNotAvailableNow;
  constexpr int kWebTileItem = 10001;
  const bool shown = mode->GetSwitches().Get(kDmWebTileMode) != kWebTileOff;
  const int chosen = window_.PopupMenu({{kWebTileItem, u"地理院地図を背景に表示", shown}}, commandId);
  if (chosen != kWebTileItem) return kCancelled;
  mode->GetSwitches().Set(kDmWebTileMode, shown ? kWebTileOff : kWebTileCatalogue);
  view_.Redraw();
  return kDone;
}

int DispCJState(const MapCommandView& view) {
  MapCommandProject* project = view.Project();
  if (project == nullptr || !view.IsWindowVisible() || project->GetDispMode() == nullptr)
    return command_state::kDisabled;
  return project->GetDispMode()->GetSwitches().Get(kDmWebTileMode) != kWebTileOff ? command_state::kChecked
                                                                                    : command_state::kUnchecked;
}
