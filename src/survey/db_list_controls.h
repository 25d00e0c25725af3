// What the record pane's buttons are, from the command definitions: the
// command buttons 301-350 (captions, toggles, separators, colours, fonts,
// tooltips), the popup menu of a button with several entries, the navigation
// buttons 1010-1015 and the attachment buttons 1030-1034. The window makes
// its buttons from these plans.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CommandDefs;
class DbListWnd;

// The range of the command buttons.
constexpr int kFirstCommandButton = 301;
constexpr int kLastCommandButton = 350;
// Ids of the other children.
constexpr int kRecordListId = 1001;
constexpr int kFieldListId = 1002;
constexpr int kPinnedListId = 1003;
constexpr int kFirstNavigationButton = 1010;
constexpr int kAttachmentStripId = 1020;
constexpr int kFirstAttachmentButton = 1030;
constexpr int kPhotoButton = kFirstAttachmentButton;  // the first: take a photo
constexpr int kRecordListViewId = 1300;
// Popup-menu item ids are this plus the entry's index.
constexpr int kPopupItemBase = 10000;

// The six colour slots of a shaded button, reduced to what differs.
struct PaneButtonColors {
  uint32_t pressedBack = 0xDCDCDC;  // pressed and focused background
  uint32_t normalBack = 0xDCDCDC;
  uint32_t pressedText = 0;         // pressed and focused caption
  uint32_t normalText = 0;
};

struct PaneButtonSpec {
  int slot = 0;  // 301-350: where the button stands
  int id = 0;    // the command id; -1 for a separator
  bool separator = false;
  bool toggle = false;  // stays pressed (check-box style)
  bool enabled = true;
  bool visible = true;
  std::u16string caption, image, tooltip;
  bool hasColors = false;
  PaneButtonColors colors;
  std::u16string fontFace;  // empty: the pane's face
  int fontPixelHeight = 0;  // 0: the pane's height
};

// The command buttons that exist, in id order.
std::vector<PaneButtonSpec> PlanCommandButtons(const CommandDefs& defs);
// The six navigation buttons, 1010-1015, with their pictures and colours.
std::vector<PaneButtonSpec> PlanNavigationButtons(const CommandDefs& defs);
// The five attachment buttons, 1030-1034: hidden without picture, with
// "off" as colour text, and all of them in read-only mode.
std::vector<PaneButtonSpec> PlanAttachmentButtons(const CommandDefs& defs, bool editable,
                                                  const std::function<bool(const std::u16string&)>& imageExists);

struct PanePopupItem {
  int itemId = 0;  // kPopupItemBase + entry index
  bool separator = false;
  bool checked = false;
  std::u16string caption, image, command, tooltip;
};
// The menu of a button with two or more entries: from the second entry on,
// each asked of the pane's state query; a disabled command is left out.
std::vector<PanePopupItem> PlanPopupMenu(DbListWnd& pane, int buttonId);

// The tooltip of a control or menu item; none while a map tool runs. At
// most 80 characters.
std::u16string PaneToolTipText(const std::map<int, std::u16string>& tips, int id, bool mapToolActive);
