// How the search over all layers compares one cell text with the key, built
// once per search: contains and starts with ignore case as the text matcher
// folds it, equal keeps case. A key none of whose characters has a case
// partner is compared unit by unit without folding.
#pragma once
#include <cstddef>
#include <string>

class SearchAllMatcher {
 public:
  SearchAllMatcher(const std::u16string& key, int mode);
  // Compares a zero-terminated text over at most its first `limit` units,
  // reading no further than the comparison needs.
  bool Matches(const char16_t* text, size_t limit) const;

 private:
  // The key's units from the first on equal the text's (folded or not);
  // the text's terminator ends it unequal.
  bool EqualFrom(const char16_t* text, size_t first) const;

  std::u16string key_;
  std::u16string folded_;
  int mode_ = 0;
  // No character of the key has another that folds to the same.
  bool caseless_ = false;
  // A key that starts inside a surrogate pair goes through the text matcher.
  bool general_ = false;
};
