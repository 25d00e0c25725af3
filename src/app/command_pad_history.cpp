/*
 * Keeps the list in memory and in the settings store in step: loading reads all keys, and each
 * push rewrites all of them.
 */
#include "app/command_pad_history.h"

#include <algorithm>

#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"

namespace {

constexpr char16_t kSection[] = u"CommandPadDlg";

// Position 0 gives "Text", 1 gives "Text1" and 99 gives "Text99".
std::u16string KeyAt(int position) {
  std::u16string key = u"Text";
  if (position > 0)
    for (char c : std::to_string(position)) key += static_cast<char16_t>(c);
  return key;
}

}  // namespace

void CommandPadHistory::Load() {
  entries_.clear();
  for (int position = 0; position < kMaxEntries; ++position) {
    std::u16string text = QyGetProfileString(kSection, KeyAt(position).c_str(), u"");
    // Skipping an empty key closes the gap, so later entries move up and match their key numbers
    // again only after the next Push.
    if (!text.empty()) entries_.push_back(std::move(text));
  }
}

bool CommandPadHistory::Push(const std::u16string& text) {
  if (text.empty()) return false;
  entries_.insert(entries_.begin(), text);
  // Every later entry equal to an earlier one goes.
  std::vector<std::u16string> unique;
  for (std::u16string& entry : entries_)
    if (std::find(unique.begin(), unique.end(), entry) == unique.end()) unique.push_back(std::move(entry));
  entries_ = std::move(unique);
  // A new text on a full list makes 101 entries, and the oldest is dropped here.
  if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
  const QyProfileLock batch;  // one hold of the store for the hundred keys
  for (int position = 0; position < kMaxEntries; ++position) {
    const bool used = position < static_cast<int>(entries_.size());
    QyWriteProfileString(kSection, KeyAt(position).c_str(), used ? entries_[position].c_str() : nullptr);
  }
  return true;
}
