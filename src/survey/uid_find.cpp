/*
 * Keeps the UID search text and its recent entries, and edits the text from keypad buttons. Load
 * fills both from the numbered settings keys, and Save puts the current text in front and writes
 * the list back without gaps, because Load stops at the first empty key.
 */
#include "survey/uid_find.h"

#include "platform/plat_wformat.h"
#include "survey/db_list_shell.h"

namespace {
constexpr char16_t kSection[] = u"UidFindDlg";
// The order must follow the button ids, which index this table: 3304 - 3301 = 3 gives "4".
constexpr const char16_t* kDigitCaptions[] = {u"7", u"8", u"9", u"4", u"5", u"6", u"1", u"2", u"3", u"0"};
std::u16string HistoryKey(int entry) { return plat::Format(u"%s%d", u"Key", entry); }
}  // namespace

const char16_t* UidKeypadCaption(int buttonId) {
  if (buttonId >= kUidKeypadFirst && buttonId <= kUidKeypadZero) return kDigitCaptions[buttonId - kUidKeypadFirst];
  if (buttonId == kUidKeypadBackspace) return u"BS";
  if (buttonId == kUidKeypadClear) return u"CLR";
  if (buttonId == kUidKeypadPoint) return u"．";
  return u"";
}

void UidFindForm::Load() {
  history.clear();
  for (int e = 0; e < kHistorySize; ++e) {
    std::u16string entry = settings_.GetProfileString(kSection, HistoryKey(e), u"");
    if (entry.empty()) break;
    history.push_back(std::move(entry));
  }
  text = history.empty() ? u"" : history.front();
}

void UidFindForm::Save() {
  if (text.empty()) return;
  // With text "12" and history "7", "12", "3" the list becomes "12", "7", "3".
  std::vector<std::u16string> kept{text};
  for (const std::u16string& entry : history) {
    if (kept.size() >= static_cast<size_t>(kHistorySize)) break;
    if (!entry.empty() && entry != text) kept.push_back(entry);
  }
  for (int e = 0; e < kHistorySize; ++e) {
    const bool written = e < static_cast<int>(kept.size());
    // Old keys are blanked until one is already empty.
    if (!written && settings_.GetProfileString(kSection, HistoryKey(e), u"").empty()) break;
    settings_.WriteProfileString(kSection, HistoryKey(e), written ? kept[static_cast<size_t>(e)] : u"");
  }
  history = kept;
}

void UidFindForm::OnKeypad(int buttonId) {
  if (buttonId >= kUidKeypadFirst && buttonId <= kUidKeypadZero) {
    text += UidKeypadCaption(buttonId);
  } else if (buttonId == kUidKeypadBackspace) {
    if (!text.empty()) text.pop_back();
  } else if (buttonId == kUidKeypadClear) {
    text.clear();
  }
}
