// Where the record pane places its children: the row of command buttons, the
// record list, the navigation column, the pinned-field list above the field
// list, the attachment strip and its buttons, and the record list view. All
// integer arithmetic on the client size and the screen resolution.
#pragma once
#include <array>
#include <vector>

struct PaneRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PaneRect&) const = default;
};

struct DbListLayoutInput {
  int width = 0, height = 0;  // the client area
  int dpi = 96;
  int buttonWidth = 60, buttonHeight = 40;  // @ButtonSize
  int uidWidth = 0;                         // @UidWidth; 0 or less: the button width
  bool hideRecordList = false;              // App/HideUIDList
  // The command buttons that exist, in id order: true for a separator.
  std::vector<bool> separators;
  // The summed row heights of the pinned-field list; 0 while it has no rows.
  int pinnedHeight = 0;
};

struct DbListLayout {
  bool placed = false;  // false for an empty client area: nothing moves
  std::vector<PaneRect> commandButtons;
  PaneRect recordList;
  int recordRowHeight = 0;
  std::array<PaneRect, 6> navigationButtons{};
  bool pinnedShown = false;
  PaneRect pinnedList;
  PaneRect fieldList;
  PaneRect attachmentStrip;
  std::array<PaneRect, 5> attachmentButtons{};
  PaneRect listView;
};

DbListLayout LayoutDbListPane(const DbListLayoutInput& in);
