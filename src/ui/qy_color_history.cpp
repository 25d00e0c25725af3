/*
 * Keeps the colour history in numbered keys of one settings section and reads it back together
 * with the custom colours. QyAddColorHistory reads the stored list, moves the new colour to its
 * front and rewrites the keys; QyLoadCustomColors appends both groups to the caller's list. Both
 * take the profile lock before their first read, and ReadHistory relies on that.
 */
#include "ui/qy_color_history.h"

#include <algorithm>

#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"

namespace {

constexpr char16_t kSection[] = u"ColorCustom";
constexpr uint32_t kNoColour = 0xFFFFFFFFu;
constexpr int kCustomKeys = 1000;
// Gaps are skipped up to this key; after it the first gap ends the list.
constexpr int kGapsAllowedTo = 101;

std::u16string NumberedKey(const char16_t* stem, int n) {
  std::u16string key = stem;
  for (char c : std::to_string(n)) key += static_cast<char16_t>(c);
  return key;
}

std::vector<uint32_t> ReadHistory(int length) {
  std::vector<uint32_t> colours;
  for (int k = 1; k <= length; ++k) {
    const uint32_t c = QyGetProfileColor(kSection, NumberedKey(u"History", k).c_str(), kNoColour);
    if (c != kNoColour) colours.push_back(c);
  }
  return colours;
}

}  // namespace

void QyAddColorHistory(uint32_t colour) {
  QyProfileLock lock;
  const int length = QyGetProfileInt(kSection, u"AutoHistory", 20);
  if (length <= 0) return;
  std::vector<uint32_t> colours = ReadHistory(length);
  // Removing the colour before inserting it keeps it single: with A, B, C and room for three,
  // adding B gives B, A, C and adding D gives D, A, B.
  colours.erase(std::remove(colours.begin(), colours.end(), colour), colours.end());
  colours.insert(colours.begin(), colour);
  if (colours.size() > static_cast<size_t>(length)) colours.resize(static_cast<size_t>(length));
  // All slots are rewritten, since gaps that ReadHistory skipped have closed up and moved later
  // colours to lower numbers.
  for (int k = 1; k <= length; ++k) {
    const std::u16string key = NumberedKey(u"History", k);
    if (static_cast<size_t>(k) <= colours.size())
      QyWriteProfileColor(kSection, key.c_str(), colours[static_cast<size_t>(k - 1)]);
    else
      QyWriteProfileString(kSection, key.c_str(), nullptr);
  }
}

int QyLoadCustomColors(std::u16string& outCaption, std::vector<uint32_t>& outList) {
  QyProfileLock lock;
  const size_t before = outList.size();
  for (int i = 1; i <= kCustomKeys; ++i) {
    const uint32_t c = QyGetProfileColor(kSection, NumberedKey(u"Color", i).c_str(), kNoColour);
    if (c != kNoColour)
      outList.push_back(c);
    else if (i > kGapsAllowedTo)
      break;
  }
  // With no custom colour found the caller's caption is kept, and the history label below is
  // appended to it.
  if (outList.size() > before) outCaption = QyGetProfileString(kSection, u"Title", u"");
  const int length = QyGetProfileInt(kSection, u"AutoHistory", 20);
  if (length > 0) {
    const std::vector<uint32_t> history = ReadHistory(length);
    if (!history.empty()) {
      if (!outCaption.empty()) outCaption += u" と ";
      outCaption += u"最近使ったカラー";
      outList.insert(outList.end(), history.begin(), history.end());
    }
  }
  return outList.empty() ? 0 : 1;
}
