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

// Keys of our own for texts of ASCII characters alone, in the order of
// CollateCompare, when the collation orders such texts by single weights a
// character (no contraction, expansion or prefix rule takes an ASCII
// character, punctuation is not ignorable, letter case is the third level's
// and digits are not read as numbers): the characters' first-level ranks
// (2 and up, completely ignorable characters left out), a byte 1, their
// third-level ranks seven bits a byte (high bit set), and a terminating 0.
// Two such keys compare as unsigned bytes as their texts collate; they are
// not comparable with CollationKeyPrefix's. Whether this thread's collation
// has them:
bool CollationHasAsciiKeys();
// The first `size` bytes of the text's own key, zero after its end, and the
// whole key's length (terminator included); 0 when the text holds a
// character outside ASCII or the collation has no such keys.
size_t CollationAsciiKey(const char16_t* text, uint8_t* out, size_t size);

// The locale name the collation uses ("" for the root collation).
std::string CollationLocale();

// A number that changes whenever the collation may (ReloadCollationLocale),
// so that keys kept from it can be told stale.
unsigned CollationGeneration();

// Takes the locale from the environment again (the next comparison on each
// thread opens the new collator).
void ReloadCollationLocale();

}  // namespace plat
