// The map window's help texts by control or drop-down item id: button
// tooltips and the help of drop-down items.
#pragma once
#include <map>
#include <string>

class MapHelpTexts {
 public:
  // An empty text removes the id's text.
  void Set(int id, const std::u16string& text);
  void Remove(int id) { texts_.erase(id); }
  // Empty when the id has none.
  std::u16string Find(int id) const;
  // The tooltip of a control: none while a mouse tool is current, else its
  // text cut to 79 characters.
  std::u16string ToolTipText(int id, bool mouseToolCurrent) const;

 private:
  std::map<int, std::u16string> texts_;
};
