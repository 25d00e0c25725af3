/*
 * Builds the two-level tree in one pass, comparing each item's group with the last node only.
 */
#include "app/menu_tree_groups.h"

std::vector<MenuTreeGroup> GroupMenuItems(const std::vector<std::u16string>& items) {
  std::vector<MenuTreeGroup> groups;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::u16string& item = items[i];
    // Starting at 1 ignores a leading underscore: "A_B_C" gives group "A_B" and entry "C", while
    // "_A_B" is skipped.
    const size_t first = item.find(u'_', 1);
    if (first == std::u16string::npos) continue;
    const size_t second = item.find(u'_', first + 1);
    if (second == std::u16string::npos) continue;
    const std::u16string group = item.substr(0, second);
    if (groups.empty() || groups.back().text != group) groups.push_back({group, {}});
    groups.back().entries.push_back({item.substr(second + 1), static_cast<int>(i)});
  }
  return groups;
}
