// Text order by the user's locale collation (ICU's collator). The locale is
// taken from LC_ALL, LC_COLLATE and LANG, in that order; "C", "POSIX" or
// none give the root collation. ICU carries its own locale data, so no
// generated system locale is needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// -1, 0 or 1 as `a` sorts before, with or after `b` (zero-terminated; a
// null text sorts as the empty one).
int CollateCompare(const char16_t* a, const char16_t* b);

// The first `size` bytes of the text's sort key, zero after its end: two
// keys compare as unsigned bytes in the order of CollateCompare, so texts
// of different prefixes are ordered by them, and equal prefixes that hold a
// zero byte belong to equal texts. Answers the whole key's length
// (terminator included), 0 on failure.
size_t CollationKeyPrefix(const char16_t* text, uint8_t* out, size_t size);

// The locale name the collation uses ("" for the root collation).
std::string CollationLocale();

// A number that changes whenever the collation may (ReloadCollationLocale),
// so that keys kept from it can be told stale.
unsigned CollationGeneration();

// Takes the locale from the environment again (the next comparison on each
// thread opens the new collator).
void ReloadCollationLocale();

}  // namespace plat
