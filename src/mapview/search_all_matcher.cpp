/*
 * Compares texts with a search key that the constructor prepares once: it folds the key and
 * settles whether the general text matcher, a folded comparison or a plain one will be used.
 * Matches then follows that choice, reading the text in place except for the general matcher,
 * which gets a copy. The table of characters affected by folding is built on first use and shared
 * by all matchers.
 */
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
      // Both sides are marked, because a key holding either the folded or the unfolded form can
      // match the other.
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

bool SearchAllMatcher::EqualFrom(const char16_t* text, size_t first) const {
  if (caseless_) {
    for (size_t j = first; j < key_.size(); ++j)
      if (text[j] != key_[j]) return false;
    return true;
  }
  for (size_t j = first; j < folded_.size(); ++j)
    if (Fold(text[j]) != folded_[j]) return false;
  return true;
}

bool SearchAllMatcher::Matches(const char16_t* text, size_t limit) const {
  const size_t n = key_.size();
  if (general_) {
    size_t length = 0;
    while (length < limit && text[length] != 0) ++length;
    return QyMatchText(nullptr, key_.c_str(), std::u16string(text, length).c_str(), mode_) != 0;
  }
  if (n > limit) return false;
  if (mode_ == kSearchAllExact) {
    for (size_t j = 0; j < n; ++j)
      if (text[j] != key_[j]) return false;
    // The text must end where the key does: for the key "ab", "abc" fails here because text[2] is
    // not 0. A text that reaches the limit counts as ended.
    return n == limit || text[n] == 0;
  }
  if (mode_ == kSearchAllStartsWith) return EqualFrom(text, 0);
  // Contains: candidates are the positions whose unit is the key's first.
  const char16_t first = caseless_ ? key_[0] : folded_[0];
  // The bound i + n <= limit keeps the units EqualFrom reads within the limit.
  for (size_t i = 0; i + n <= limit && text[i] != 0; ++i) {
    const char16_t unit = caseless_ ? text[i] : Fold(text[i]);
    if (unit == first && EqualFrom(text + i, 1)) return true;
  }
  return false;
}
