#include "mapview/search_all_matcher.h"

#include <vector>

#include "foundation/qy_text_search.h"
#include "mapview/search_all_layers.h"
#include "platform/plat_compare_string.h"

namespace {

char16_t Fold(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  return plat::FoldCase(c);
}

// Characters that case folding joins with another one (either side).
const std::vector<bool>& CaseJoined() {
  static const std::vector<bool> joined = [] {
    std::vector<bool> marks(0x10000, false);
    for (unsigned c = 0; c < 0x10000; ++c) {
      const char16_t f = plat::FoldCase(static_cast<char16_t>(c));
      if (f != c) marks[c] = marks[f] = true;
    }
    return marks;
  }();
  return joined;
}

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

SearchAllMatcher::SearchAllMatcher(const std::u16string& key, int mode) : key_(key), mode_(mode) {
  folded_.reserve(key.size());
  for (char16_t c : key) folded_.push_back(Fold(c));
  const std::vector<bool>& joined = CaseJoined();
  caseless_ = true;
  for (char16_t c : key) caseless_ = caseless_ && !joined[c];
  general_ = key.empty() || IsLowSurrogate(key[0]) ||
             (mode != kSearchAllContains && mode != kSearchAllStartsWith && mode != kSearchAllExact);
}

bool SearchAllMatcher::FoldedEqual(const char16_t* text) const {
  for (size_t j = 0; j < folded_.size(); ++j)
    if (Fold(text[j]) != folded_[j]) return false;
  return true;
}

bool SearchAllMatcher::Matches(std::u16string_view text) const {
  if (general_) return QyMatchText(nullptr, key_.c_str(), std::u16string(text).c_str(), mode_) != 0;
  if (mode_ == kSearchAllExact) return text == key_;
  const size_t n = key_.size();
  if (text.size() < n) return false;
  if (mode_ == kSearchAllStartsWith) return caseless_ ? text.compare(0, n, key_) == 0 : FoldedEqual(text.data());
  if (caseless_) return text.find(key_) != std::u16string_view::npos;
  const char16_t first = folded_[0];
  const size_t last = text.size() - n;
  for (size_t i = 0; i <= last; ++i)
    if (Fold(text[i]) == first && FoldedEqual(text.data() + i)) return true;
  return false;
}
