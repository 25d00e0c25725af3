// The grouping of a list of choices as a two-level tree: an item is split at
// its second underscore into its group (the text before) and its entry (the
// text after). It needs an underscore after its first character and another
// one after that; items without both are left out. Adjacent items of one
// group share a group node; a group that comes back later gets a new node.
#pragma once
#include <string>
#include <vector>

struct MenuTreeEntry {
  std::u16string text;
  int index = 0;  // the item's index in the list
};

struct MenuTreeGroup {
  std::u16string text;
  std::vector<MenuTreeEntry> entries;
};

std::vector<MenuTreeGroup> GroupMenuItems(const std::vector<std::u16string>& items);
