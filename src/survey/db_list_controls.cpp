/*
 * Turns command definitions into plain descriptions of buttons and menu items, without creating a
 * window control. The command, navigation and attachment plans start from PaneButtonSpec defaults
 * and overwrite what a definition supplies, so a missing definition leaves the pane's own look.
 * The popup plan also needs the live pane, because the shell tokenizes each command and the pane's
 * state query decides whether it appears or is checked. Tooltip lookup is separate and works on a
 * map of texts by id.
 */
#include "survey/db_list_controls.h"

#include <cmath>

#include "mapview/map_command_codes.h"
#include "platform/plat_fs.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "ui/command_defs.h"

namespace {
// The id whose @ButtonColor line sets the font of every command button.
constexpr int kButtonFontId = 999;
// Both limits count UTF-16 units, as substr does on a u16string.
constexpr size_t kMaxFaceLength = 32;
constexpr size_t kMaxToolTipLength = 80;
// A toggle button whose pressed caption would vanish in its background
// shows it in blue (0x00BBGGRR).
constexpr uint32_t kToggleFallbackText = 0xFF0000;

// Points at a fixed 96 DPI, rounded half away from zero.
int PixelHeight(double points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

// The values are matched to the members of PaneButtonColors by position: pressed back, normal
// back, pressed text, normal text. Reordering that struct would swap colours without a compile
// error.
PaneButtonColors ColorsOf(const CommandButtonEntry& entry) {
  return {entry.color1, entry.color2, entry.color3, entry.color4};
}

struct SideButton {
  int id;
  const char16_t* image;
  int colorId;
  const char16_t* tooltip;
};

// Colours and face of a side button from its colour entry; "off" disables.
void ApplySideColors(const CommandDefs& defs, int colorId, PaneButtonSpec& spec, bool offHides) {
  // The face field doubles as a switch here: "off" in any case disables the button and returns
  // before colours are taken. With offHides the button disappears as well; without it the button
  // stays in view, disabled.
  const CommandButtonEntry* entry = defs.FindFirst(colorId);
  if (!entry) return;
  if (plat::EqualIgnoreCase(entry->fontFace, u"off")) {
    spec.enabled = false;
    if (offHides) spec.visible = false;
    return;
  }
  if (!entry->fontFace.empty()) spec.fontFace = entry->fontFace;
  spec.hasColors = true;
  spec.colors = ColorsOf(*entry);
}
}  // namespace

std::vector<PaneButtonSpec> PlanCommandButtons(const CommandDefs& defs) {
  std::u16string baseFace;
  int baseHeight = 0;
  // The defaults for face and size come from the first entry of id 999. A size of 9 points gives 9
  // * 96 / 72 = 12 pixels; without a positive size the height stays 0, which means the pane's
  // height.
  if (const CommandButtonEntry* font = defs.FindFirst(kButtonFontId)) {
    baseFace = font->fontFace.substr(0, kMaxFaceLength);
    if (font->fontSize > 0) baseHeight = PixelHeight(font->fontSize);
  }
  std::vector<PaneButtonSpec> plan;
  for (int slot = kFirstCommandButton; slot <= kLastCommandButton; ++slot) {
    const CommandButtonEntry* entry = defs.FindFirst(slot);
    if (!entry || entry->caption == kCaptionNone) continue;
    PaneButtonSpec spec;
    spec.slot = slot;
    if (entry->caption == kCaptionSeparator) {
      // A separator keeps its slot for placement but gets id -1, so it cannot be taken for a
      // command.
      spec.id = -1;
      spec.separator = true;
      spec.enabled = false;
      plan.push_back(spec);
      continue;
    }
    spec.id = slot;
    spec.toggle = entry->check != 0;
    spec.caption = entry->caption;
    spec.image = entry->image;
    spec.tooltip = entry->help;
    spec.hasColors = true;
    spec.colors = ColorsOf(*entry);
    if (spec.toggle && spec.colors.pressedText == spec.colors.normalBack) spec.colors.pressedText = kToggleFallbackText;
    // Face and size fall back independently: an entry with a face but no size keeps its face and
    // takes the height of id 999.
    spec.fontFace = entry->fontFace.empty() ? baseFace : entry->fontFace;
    spec.fontPixelHeight = entry->fontSize > 0 ? PixelHeight(entry->fontSize) : baseHeight;
    plan.push_back(spec);
  }
  return plan;
}

// The colour ids do not follow the button ids: 1012 and 1013 use 510 and 511, then 1014 continues
// with 503. The pairs therefore have to stay in the table and cannot be computed from the id.
std::vector<PaneButtonSpec> PlanNavigationButtons(const CommandDefs& defs) {
  static const SideButton kButtons[] = {
      {1010, u"05.png", 501, nullptr}, {1011, u"04.png", 502, nullptr}, {1012, u"84.png", 510, nullptr},
      {1013, u"83.png", 511, nullptr}, {1014, u"06.png", 503, nullptr}, {1015, u"07.png", 504, nullptr},
  };
  std::vector<PaneButtonSpec> plan;
  for (const SideButton& button : kButtons) {
    PaneButtonSpec spec;
    spec.slot = spec.id = button.id;
    spec.image = button.image;
    ApplySideColors(defs, button.colorId, spec, false);
    plan.push_back(spec);
  }
  return plan;
}

std::vector<PaneButtonSpec> PlanAttachmentButtons(const CommandDefs& defs, bool editable,
                                                  const std::function<bool(const std::u16string&)>& imageExists) {
  static const SideButton kButtons[] = {
      {1030, u"camera.png", 505, u"写真を撮る"},    {1031, u"rec.png", 506, u"ボイスメモ"},
      {1032, u"camera2.png", 507, u"地図画面をコピー"}, {1033, u"handmemo.png", 508, u"手書きメモ"},
      {1034, nullptr, 509, nullptr},
  };
  std::vector<PaneButtonSpec> plan;
  for (const SideButton& button : kButtons) {
    PaneButtonSpec spec;
    spec.slot = spec.id = button.id;
    // A u16string must not be assigned from a null pointer, and the row of 1034 has neither
    // picture nor tooltip.
    if (button.image) spec.image = button.image;
    if (button.tooltip) spec.tooltip = button.tooltip;
    ApplySideColors(defs, button.colorId, spec, true);
    // The rules from here on only switch things off, so a button hidden by "off" stays hidden even
    // if its picture exists. An empty imageExists hides every button, as calling an empty
    // std::function would throw.
    if (spec.image.empty() || !imageExists || !imageExists(spec.image)) spec.visible = false;
    if (!editable) spec.enabled = spec.visible = false;
    plan.push_back(spec);
  }
  return plan;
}

std::vector<PanePopupItem> PlanPopupMenu(DbListWnd& pane, int buttonId) {
  const auto entries = pane.Defs().EntriesOf(buttonId);
  std::vector<PanePopupItem> items;
  // Entry 0 is the button itself, so a button with one entry or none gives an empty menu.
  for (size_t n = 1; n < entries.size(); ++n) {
    const CommandButtonEntry& entry = *entries[n];
    PanePopupItem item;
    if (entry.caption.empty()) {
      item.separator = true;
      items.push_back(item);
      continue;
    }
    std::vector<std::u16string> tokens = pane.Shell().TokenizeCommand(entry.command);
    const int state = pane.QueryCommandState(buttonId, tokens);
    if (state == command_state::kDisabled) continue;
    // The id keeps the entry's index even when earlier entries were left out: if entry 1 is
    // disabled, entry 2 still gets 10002.
    item.itemId = kPopupItemBase + static_cast<int>(n);
    item.checked = state == command_state::kChecked;
    item.caption = entry.caption;
    item.image = entry.image;
    // The untokenized text is stored; the tokens above served only the state query.
    item.command = entry.command;
    item.tooltip = entry.help;
    items.push_back(item);
  }
  return items;
}

std::u16string PaneToolTipText(const std::map<int, std::u16string>& tips, int id, bool mapToolActive) {
  if (mapToolActive) return {};
  auto found = tips.find(id);
  if (found == tips.end()) return {};
  return found->second.substr(0, kMaxToolTipLength);
}
