// How the search over all layers compares one cell text with the key, built
// once per search: contains and starts with ignore case as the text matcher
// folds it, equal keeps case. A key none of whose characters has a case
// partner is compared unit by unit without folding.
#pragma once
#include <string>
#include <string_view>

class SearchAllMatcher {
 public:
  SearchAllMatcher(const std::u16string& key, int mode);
  bool Matches(std::u16string_view text) const;

 private:
  bool FoldedEqual(const char16_t* text) const;

  std::u16string key_;
  std::u16string folded_;
  int mode_ = 0;
  // No character of the key has another that folds to the same.
  bool caseless_ = false;
  // A key that starts inside a surrogate pair goes through the text matcher.
  bool general_ = false;
};
