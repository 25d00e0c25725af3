/*
 * Runs the commands that show, hide or restyle parts of the map display, and works out the tick or
 * disabled state of their menu items. A handler typically checks that a display mode is available,
 * starts from the opposite of the current setting, lets its option words override that, stores the
 * result, marks what changed as modified and asks for a redraw. The matching state function
 * repeats the same availability test and lookup without changing anything, so the two must be kept
 * in step. Switches live in the display mode's block and are reached by offset, while image
 * layers, line slots, pictures and table fields keep their own settings.
 */
#include "mapview/map_display_commands.h"

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_char16.h"
#include "layers/orv_layer.h"
#include "layers/orv_disp_mode.h"
#include "mapview/map_command_codes.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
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
  // Names are matched without regard to case. The -1 lets callers pass their whole argument list
  // through here and skip words such as "on" or "toggle".
  for (const NamedSwitch& entry : kNamedSwitches)
    if (plat::EqualIgnoreCase(word, entry.name)) return entry.offset;
  return -1;
}

// A non-null result also proves that view.Project() is not null, and several callers use the
// project without testing it again.
OrvDispMode* VisibleDispMode(const MapCommandView& view) {
  MapCommandProject* project = view.Project();
  if (project == nullptr || !view.IsWindowVisible()) return nullptr;
  return project->GetDispMode();
}

// True when some layer of the image set holds an image.
bool HasLoadedImages(const OrvWai* wai) {
  // A missing image set counts as one without images, so callers can pass GetWai() straight in.
  if (wai == nullptr) return false;
  for (int i = 0; i < wai->GetLayerCount(); ++i)
    if (const OrvWaiLayer* layer = wai->GetLayer(i); layer != nullptr && layer->GetImageCount() > 0) return true;
  return false;
}

// Blend modes of an image layer.
constexpr int32_t kBlendAlpha = 1;
constexpr int32_t kBlendMultiply = 2;

// The options of the image commands from the argument `first` on: "-on" and
// "-off" (shown starts as given), "-Alpha n" and "-Multi n" a blend mode with
// n percent; the percentage is the next argument, which is then skipped, and
// without one nothing is applied.
struct ImageOptions {
  bool shown = false;
  int32_t blend = 0, percent = 0;
  void ApplyBlend(OrvWaiLayer& layer) const {
    // Without a blend option the layer keeps the blend and alpha it had.
    if (blend == 0) return;
    layer.Blend = blend;
    // Percent becomes 0 to 255 with the fraction cut off: 50 gives 12750 / 100 = 127, and 100
    // gives 255.
    layer.Alpha = percent * 255 / 100;
  }
};
// The caller passes the state to use when neither "-on" nor "-off" is given, usually the opposite
// of the current one. Later words win: "-Alpha 40 -Multi 60" ends as a multiply blend at 60
// percent.
ImageOptions ReadImageOptions(const std::vector<std::u16string>& args, size_t first, bool shown) {
  ImageOptions options;
  options.shown = shown;
  for (size_t i = first; i < args.size(); ++i) {
    const std::u16string& word = args[i];
    if (plat::EqualIgnoreCase(word, u"-on")) {
      options.shown = true;
    } else if (plat::EqualIgnoreCase(word, u"-off")) {
      options.shown = false;
    } else if (plat::EqualIgnoreCase(word, u"-Alpha") || plat::EqualIgnoreCase(word, u"-Multi")) {
      // An option in last place has no percentage to read and is passed over.
      if (i + 1 >= args.size()) continue;
      options.blend = plat::EqualIgnoreCase(word, u"-Alpha") ? kBlendAlpha : kBlendMultiply;
      options.percent = qy_text::ToInt(args[++i].c_str());
    }
  }
  return options;
}

}  // namespace

int MapDisplayCommands::OnDispCJ(const Args& args) {
  MapCommandProject* project = view_.Project();
  if (project == nullptr || !view_.IsWindowVisible()) return kNotAvailableNow;
  OrvDispMode* mode = project->GetDispMode();
  if (mode == nullptr) return kNotAvailableNow;
  OrvWebTileMember* background = project->GetWebTileBackground();
  // The default is a flip, and both the catalogue and the list setting count as on. An on or off
  // option replaces this value; the other options leave it in force.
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
      // The background may be missing. Its options are then accepted without effect, and the mode
      // switch is still set.
      if (background != nullptr) background->Fit = is(word, u"-Fit") ? 1 : 0;
    } else if (is(word, u"-Mono") || is(word, u"-NoMono")) {
      if (background != nullptr) background->Mono = is(word, u"-Mono") ? 1 : 0;
    } else if (is(word, u"-Alpha") || is(word, u"-gammaLevel")) {
      // The value is the next argument, which is then skipped; without one
      // nothing changes.
      if (i + 1 >= args.size()) continue;
      // The number is consumed even without a background, so it is never read as an option word
      // itself.
      const int n = qy_text::ToInt(args[++i].c_str());
      // The conditional yields the member itself, so the assignment goes to either Alpha or
      // GammaLevel.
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
  // Without a mode the project may be null too, so it is not touched in that case.
  OrvWai* wai = mode != nullptr ? view_.Project()->GetWai() : nullptr;
  if (mode == nullptr || !HasLoadedImages(wai)) return kNotAvailableNow;
  OrvDispModeSwitches& switches = mode->GetSwitches();
  // Images that are off are shown by default, and the other way round, unless an option decides.
  const ImageOptions options = ReadImageOptions(args, 0, switches.Get(kDmWai) == 0);
  // A blend option reaches each layer of the set, hidden ones included; OnDispWaiLayer is the way
  // to change a single one.
  for (int i = 0; i < wai->GetLayerCount(); ++i)
    if (OrvWaiLayer* layer = wai->GetLayer(i)) options.ApplyBlend(*layer);
  switches.Set(kDmWai, options.shown ? 1 : 0);
  mode->SetModified(1);
  shell_.SetProjectModified();
  view_.Redraw();
  return kDone;
}

// With the images shown, an item carrying "-off" is unticked and one carrying "-on" is ticked;
// with them hidden the two swap. Without a loaded image the item is disabled, the same condition
// under which OnDispWai refuses to run.
int DispWaiState(const MapCommandView& view, const std::vector<std::u16string>& args) {
  OrvDispMode* mode = VisibleDispMode(view);
  if (mode == nullptr || !HasLoadedImages(view.Project()->GetWai())) return command_state::kDisabled;
  bool shown = mode->GetSwitches().Get(kDmWai) != 0;
  // An item that turns the images off is the ticked one while they are off:
  // a menu of "-on" and "-off" ticks one of them, never both.
  for (const std::u16string& arg : args)
    if (plat::EqualIgnoreCase(arg, u"-off")) shown = !shown;
  return shown ? command_state::kChecked : command_state::kUnchecked;
}

// Offers the background choices as a popup and flips the one picked. The images item is added only
// when an image is loaded, so that switch cannot be changed from here otherwise.
int MapDisplayCommands::OnDispMenu(int32_t commandId) {
  MapCommandProject* project = view_.Project();
  if (project == nullptr || !view_.IsWindowVisible()) return kNotAvailableNow;
  OrvDispMode* mode = project->GetDispMode();
  if (mode == nullptr) return kNotAvailableNow;
  // These ids exist only between the item list and the test of the popup's result; they must
  // differ from each other and from the 0 used for the entry between them.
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
    // The new value is the opposite of the state the menu displayed, which was read before the
    // popup opened.
    switches.Set(kDmWebTileMode, shown ? kWebTileOff : kWebTileCatalogue);
  } else if (chosen == kImagesItem) {
    switches.Set(kDmWai, switches.Get(kDmWai) != 0 ? 0 : 1);
  } else {
    // A result that matches neither item leaves the switches alone and skips the redraw.
    return kCancelled;
  }
  view_.Redraw();
  return kDone;
}

// Needs one action word and at least one switch name; lacking either, it changes nothing. The
// action is found in a first pass and applied in a second, so "Grid on" and "on Grid" do the same.
int MapDisplayCommands::OnDispModeCheck(const Args& args) {
  OrvDispMode* mode = VisibleDispMode(view_);
  if (mode == nullptr) return kNotAvailableNow;
  // kOff and kOn are also the values written to the switches, so they must stay 0 and 1.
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
    // A toggle is worked out for each switch on its own: "toggle Grid Wai" with Grid on and Wai
    // off leaves Grid off and Wai on.
    const uint8_t value = action == kToggle ? (switches.Get(offset) != 0 ? 0 : 1) : static_cast<uint8_t>(action);
    switches.Set(offset, value);
  }
  if (!named) return kNotAvailableNow;
  mode->SetModified(1);
  shell_.SetProjectModified();
  view_.Redraw();
  return kDone;
}

// The first switch named decides the tick, even if the item names several. An item that names none
// is disabled, as its command would refuse to run.
int DispModeCheckState(const MapCommandView& view, const std::vector<std::u16string>& args) {
  OrvDispMode* mode = VisibleDispMode(view);
  if (mode == nullptr) return command_state::kDisabled;
  for (const std::u16string& word : args) {
    const int offset = SwitchNamed(word);
    if (offset >= 0) return mode->GetSwitches().Get(offset) != 0 ? command_state::kChecked : command_state::kUnchecked;
  }
  return command_state::kDisabled;
}

// Ticked for the catalogue and the list setting alike, matching the flip in OnDispCJ.
int DispCJState(const MapCommandView& view) {
  MapCommandProject* project = view.Project();
  if (project == nullptr || !view.IsWindowVisible() || project->GetDispMode() == nullptr)
    return command_state::kDisabled;
  return project->GetDispMode()->GetSwitches().Get(kDmWebTileMode) != kWebTileOff ? command_state::kChecked
                                                                                    : command_state::kUnchecked;
}

namespace {

// The image layer a "DispWaiLayer" names and where its options start; null
// when there is none or it holds no image.
OrvWaiLayer* NamedWaiLayer(const MapCommandView& view, const std::vector<std::u16string>& args, size_t* options) {
  // The layer is given either as "-byName" and a title, with options from argument 2, or as a
  // zero-based index, with options from argument 1. An early null return leaves *options unset, so
  // callers must test the layer first; callers that need no options pass null.
  MapCommandProject* project = view.Project();
  OrvWai* wai = project != nullptr && view.IsWindowVisible() ? project->GetWai() : nullptr;
  if (wai == nullptr || args.empty()) return nullptr;
  OrvWaiLayer* layer = nullptr;
  if (plat::EqualIgnoreCase(args[0], u"-byName")) {
    if (args.size() < 2) return nullptr;
    // The search stops at the first layer with the title, compared without regard to case. If that
    // layer holds no image the result is null, even when a later layer shares the title.
    for (int i = 0; i < wai->GetLayerCount() && layer == nullptr; ++i)
      if (OrvWaiLayer* candidate = wai->GetLayer(i); candidate && plat::EqualIgnoreCase(candidate->GetTitle(), args[1]))
        layer = candidate;
    if (options) *options = 2;
  } else {
    const int index = qy_text::ToInt(args[0].c_str());
    // An index outside the set gives null here instead of reaching GetLayer.
    layer = index >= 0 && index < wai->GetLayerCount() ? wai->GetLayer(index) : nullptr;
    if (options) *options = 1;
  }
  return layer != nullptr && layer->GetImageCount() > 0 ? layer : nullptr;
}

bool HasLineData(const std::vector<MapLineSlot>& slots) {
  for (const MapLineSlot& slot : slots)
    if (slot.dataCount > 0) return true;
  return false;
}

// The slot of the exact title, -1 for none or an empty one.
int NamedLineSlot(const std::vector<MapLineSlot>& slots, const std::vector<std::u16string>& args) {
  // Titles must match exactly, including case, unlike those of image layers. The first match
  // decides, so an empty slot hides a later one of the same title.
  if (args.empty()) return -1;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].title == args[0]) return slots[i].dataCount > 0 ? static_cast<int>(i) : -1;
  return -1;
}

// The attribute-label switch of points in a side record of the display mode.
constexpr int kPointLabelSwitch = 11;
// The sum of a side record's start and the switch's place within it is an offset into the whole
// switch block, ready for Get and Set.
constexpr int kForegroundLabels = kDmForeground + kPointLabelSwitch;
constexpr int kBackgroundLabels = kDmBackground + kPointLabelSwitch;

// The table parameter that keeps a switched-off label setting of a field.
std::u16string KeptLabelKey(int field, int kind) {
  // Field 3 on the background side (kind 1) gives "@Disp@3@1@". The key is built from the field's
  // position, not its name, so OnAttrDisp must use the same numbering when it saves and when it
  // restores.
  return plat::FromUtf8("@Disp@" + std::to_string(field) + "@" + std::to_string(kind) + "@");
}

}  // namespace

int MapDisplayCommands::OnDispWaiLayer(const Args& args) {
  OrvDispMode* mode = VisibleDispMode(view_);
  if (mode == nullptr || args.empty()) return kNotAvailableNow;
  size_t first = 0;
  OrvWaiLayer* layer = NamedWaiLayer(view_, args, &first);
  if (layer == nullptr) return kNotAvailableNow;
  // Flipped unless an option says.
  const ImageOptions options = ReadImageOptions(args, first, layer->Hide != 0);
  options.ApplyBlend(*layer);
  layer->Hide = options.shown ? 0 : 1;
  layer->SetModified(1);
  // The images switch governs the whole set, so showing one layer turns it on too. Hiding a layer
  // leaves it as it is, since other layers may still be showing.
  if (options.shown) mode->GetSwitches().Set(kDmWai, 1);
  mode->SetModified(1);
  shell_.SetProjectModified();
  view_.Redraw();
  return kDone;
}

int DispWaiLayerState(const MapCommandView& view, const std::vector<std::u16string>& args) {
  const OrvWaiLayer* layer = NamedWaiLayer(view, args, nullptr);
  if (layer == nullptr) return command_state::kDisabled;
  // This reports the layer's own Hide flag, whatever the switch for the whole image set says.
  return layer->Hide != 0 ? command_state::kUnchecked : command_state::kChecked;
}

// Refuses to run while no line slot holds data. This is the switch for line data as a whole;
// OnDispWaLineSlot sets the visibility of a single slot.
int MapDisplayCommands::OnDispWaLine(const Args& args) {
  OrvDispMode* mode = VisibleDispMode(view_);
  if (mode == nullptr || !HasLineData(view_.Project()->LineSlots())) return kNotAvailableNow;
  OrvDispModeSwitches& switches = mode->GetSwitches();
  uint8_t value = switches.Get(kDmWaLine) != 0 ? 0 : 1;
  for (const std::u16string& word : args) {
    if (plat::EqualIgnoreCase(word, u"-on")) value = 1;
    else if (plat::EqualIgnoreCase(word, u"-off")) value = 0;
  }
  switches.Set(kDmWaLine, value);
  mode->SetModified(1);
  shell_.SetProjectModified();
  view_.Redraw();
  return kDone;
}

int DispWaLineState(const MapCommandView& view) {
  OrvDispMode* mode = VisibleDispMode(view);
  if (mode == nullptr || !HasLineData(view.Project()->LineSlots())) return command_state::kDisabled;
  return mode->GetSwitches().Get(kDmWaLine) != 0 ? command_state::kChecked : command_state::kUnchecked;
}

int MapDisplayCommands::OnDispWaLineSlot(const Args& args) {
  MapCommandProject* project = view_.Project();
  if (project == nullptr || !view_.IsWindowVisible()) return kNotAvailableNow;
  const std::vector<MapLineSlot> slots = project->LineSlots();
  // The index found in this list is handed back to the project below, so it must refer to the same
  // slot order. Missing arguments, an unknown title and an empty slot all come back as -1.
  const int index = NamedLineSlot(slots, args);
  if (index < 0) return kEmptyOrOutOfRange;
  bool visible = !slots[static_cast<size_t>(index)].visible;
  // Argument 0 is the slot's title, so the options start at 1.
  for (size_t i = 1; i < args.size(); ++i) {
    if (plat::EqualIgnoreCase(args[i], u"-on")) visible = true;
    else if (plat::EqualIgnoreCase(args[i], u"-off")) visible = false;
  }
  project->SetLineSlotVisible(index, visible);
  shell_.SetProjectModified();
  view_.Redraw();
  return kDone;
}

int DispWaLineSlotState(const MapCommandView& view, const std::vector<std::u16string>& args) {
  MapCommandProject* project = view.Project();
  if (project == nullptr || !view.IsWindowVisible()) return command_state::kDisabled;
  const std::vector<MapLineSlot> slots = project->LineSlots();
  const int index = NamedLineSlot(slots, args);
  if (index < 0) return command_state::kDisabled;
  return slots[static_cast<size_t>(index)].visible ? command_state::kChecked : command_state::kUnchecked;
}

int MapDisplayCommands::OnDispBkPic(const Args& args) {
  MapCommandProject* project = view_.Project();
  if (project == nullptr || args.empty()) return kNotAvailableNow;
  // The words are read as a running script: a selector picks the current picture, and "-on" or
  // "-off" acts on it. "-byIndex 0 -on -byIndex 2 -off" shows picture 0 and hides picture 2. While
  // nothing valid is selected, "-on" and "-off" are ignored.
  int current = -1;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::u16string& word = args[i];
    if (plat::EqualIgnoreCase(word, u"-byName") && i + 1 < args.size()) {
      current = project->FindPictureByName(args[++i]);
    } else if (plat::EqualIgnoreCase(word, u"-byIndex") && i + 1 < args.size()) {
      const int index = qy_text::ToInt(args[++i].c_str());
      // An index out of range clears the selection, so a following "-on" cannot hit the picture
      // chosen before it.
      current = index >= 0 && index < project->GetPictureCount() ? index : -1;
    } else if ((plat::EqualIgnoreCase(word, u"-on") || plat::EqualIgnoreCase(word, u"-off")) && current >= 0) {
      project->SetPictureShown(current, plat::EqualIgnoreCase(word, u"-on"));
    }
  }
  shell_.SetProjectModified();
  view_.Redraw();
  return kDone;
}

int MapDisplayCommands::OnDispMode(const Args& args) {
  MapCommandProject* project = view_.Project();
  if (project == nullptr || !view_.IsWindowVisible() || args.empty()) return kNotAvailableNow;
  // Choosing the mode already in force is reported as such, without marking the project modified
  // or redrawing.
  if (project->GetDispModeTitle() == args[0]) return kNothingToDo;
  if (!project->ApplyDisplayModeByName(args[0])) return kNotAvailableNow;
  shell_.SetProjectModified();
  view_.Redraw();
  return kDone;
}

int DispModeState(const MapCommandView& view, const std::vector<std::u16string>& args) {
  MapCommandProject* project = view.Project();
  if (project == nullptr || !view.IsWindowVisible() || args.empty()) return command_state::kDisabled;
  return project->GetDispModeTitle() == args[0] ? command_state::kChecked : command_state::kUnchecked;
}

// Turns the attribute labels of points on or off for the foreground, the background or both.
// Turning off saves each field's label setting in its table and clears it; turning on puts the
// saved one back.
int MapDisplayCommands::OnAttrDisp(const Args& args) {
  OrvDispMode* mode = VisibleDispMode(view_);
  if (mode == nullptr) return kNotAvailableNow;
  enum Scope { kAllLayers, kSurveyLayers, kCurrentSurveyLayer, kOtherSurveyLayers };
  bool foreground = false, background = false;
  int state = -1;  // -1: flip
  Scope scope = kAllLayers;
  for (const std::u16string& word : args) {
    if (plat::EqualIgnoreCase(word, u"-f")) foreground = true;
    else if (plat::EqualIgnoreCase(word, u"-b")) background = true;
    else if (plat::EqualIgnoreCase(word, u"-on")) state = 1;
    else if (plat::EqualIgnoreCase(word, u"-off")) state = 0;
    else if (plat::EqualIgnoreCase(word, u"-SurveyLayer")) scope = kSurveyLayers;
    else if (plat::EqualIgnoreCase(word, u"-SurveyLayer1")) scope = kCurrentSurveyLayer;
    else if (plat::EqualIgnoreCase(word, u"-SurveyLayer0")) scope = kOtherSurveyLayers;
  }
  if (!foreground && !background) foreground = background = true;
  OrvDispModeSwitches& switches = mode->GetSwitches();
  // One side decides the flip for both: the foreground if it is included, otherwise the
  // background. With foreground labels on and background labels off, a plain flip turns both off.
  if (state < 0) state = switches.Get(foreground ? kForegroundLabels : kBackgroundLabels) != 0 ? 0 : 1;

  std::vector<OrvLayer*> layers;
  if (scope == kAllLayers) {
    layers = view_.Project()->LayersInOrder();
  } else {
    const OrvLayer* current = shell_.GetSurveyLayer();
    for (OrvLayer* layer : shell_.CollectSurveyLayers())
      if (scope == kSurveyLayers || (scope == kCurrentSurveyLayer) == (layer == current)) layers.push_back(layer);
  }
  for (int kind = 0; kind < 2; ++kind) {
    if (!(kind == 0 ? foreground : background)) continue;
    // The mode's own label switch changes only when the command covers all layers. Narrower scopes
    // touch just the fields of their layers.
    if (scope == kAllLayers) switches.Set(kind == 0 ? kForegroundLabels : kBackgroundLabels, static_cast<uint8_t>(state));
    for (OrvLayer* layer : layers) {
      OrvDb* table = layer != nullptr ? layer->GetKindDb(kOrvKindPoint) : nullptr;
      if (table == nullptr) continue;
      for (int field = 0; field < table->GetFieldCount(); ++field) {
        OrvDbField* column = table->GetField(field);
        if (column == nullptr) continue;
        // A reference to the column's own byte, so the assignments below change the field
        // directly.
        uint8_t& label = kind == 0 ? column->DispKeyF : column->DispKeyB;
        const std::u16string key = KeptLabelKey(field, kind);
        if (state != 0) {
          const int kept = table->GetParamInt(key.c_str(), 0);
          // A field with nothing saved keeps its present label, so turning labels on does not
          // invent settings for fields that never had one.
          if (kept != 0) label = static_cast<uint8_t>(kept);
        } else {
          // A label of 5 in field 3 of the foreground is saved under "@Disp@3@0@" before being
          // cleared. The test matters when labels are turned off twice: the second time the label
          // is already 0, and saving it would overwrite the 5.
          if (label != 0) table->SetParamInt(key.c_str(), label);
          label = 0;
        }
      }
      table->SetModified(1);
    }
  }
  mode->SetModified(1);
  view_.Redraw();
  shell_.SetProjectModified();
  return kDone;
}

int AttrDispState(const MapCommandView& view) {
  OrvDispMode* mode = VisibleDispMode(view);
  if (mode == nullptr) return command_state::kDisabled;
  return mode->GetSwitches().Get(kBackgroundLabels);
}

namespace {

// The title of the survey layer's point symbol table, empty without one.
std::u16string PointSymbolTable(const MapCommandView& view, const MapCommandShell& shell) {
  // An empty result covers each way of having no usable table: no project, no survey layer, no
  // title for its points, or no render parameters under that title. Callers need to test only for
  // empty.
  MapCommandProject* project = view.Project();
  const OrvLayer* survey = shell.GetSurveyLayer();
  if (project == nullptr || survey == nullptr) return {};
  const std::u16string* title = survey->GetKindTitle(kOrvKindPoint);
  if (title == nullptr || title->empty() || !project->HasRenderParams(*title)) return {};
  return *title;
}

}  // namespace

// Works as a toggle: an open palette for the table is closed and the command is done, otherwise
// one is opened and the command counts as started. A palette that fails to open is reported as not
// available.
int MapDisplayCommands::OnPalWnd() {
  const std::u16string table = PointSymbolTable(view_, shell_);
  if (table.empty()) return kNotAvailableNow;
  if (shell_.IsPaletteOpen(table)) {
    shell_.ClosePalettes(table);
    return kDone;
  }
  return shell_.OpenPalette(table) ? kStarted : kNotAvailableNow;
}

int PalWndState(const MapCommandView& view, const MapCommandShell& shell) {
  const std::u16string table = PointSymbolTable(view, shell);
  // Without a symbol table the item is unticked rather than disabled; the empty test also keeps
  // IsPaletteOpen from being asked about an empty title.
  return !table.empty() && shell.IsPaletteOpen(table) ? command_state::kChecked : command_state::kUnchecked;
}
