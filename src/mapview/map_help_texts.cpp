/*
 * Keeps one text per id and never stores an empty one, so a cleared id and an unknown id read
 * alike.
 */
#include "mapview/map_help_texts.h"

namespace {
constexpr size_t kToolTipMaxChars = 79;  // the notification's buffer less its terminator
}

void MapHelpTexts::Set(int id, const std::u16string& text) {
  if (text.empty())
    texts_.erase(id);
  else
    texts_[id] = text;
}

std::u16string MapHelpTexts::Find(int id) const {
  const auto found = texts_.find(id);
  return found == texts_.end() ? std::u16string() : found->second;
}

std::u16string MapHelpTexts::ToolTipText(int id, bool mouseToolCurrent) const {
  if (mouseToolCurrent) return {};
  // The cut counts UTF-16 units; an empty text passes through unchanged.
  return Find(id).substr(0, kToolTipMaxChars);
}
