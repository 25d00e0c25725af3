// Key/value parameter lists of framework objects. Keys compare exactly; the
// first pair with a key wins; keys beginning with "@" are options. Values may
// refer to other keys of the same list as %%name%%, expanded when read.
#pragma once
#include <string>
#include <vector>

#include "core/orv_key_pair_fwd.h"

struct OrvKeyPair {
  std::u16string key;
  std::u16string value;
};

// A null key, or an empty key with a null value, empties the list (1); an
// empty key with a value changes nothing (0). Otherwise the first pair with
// the key takes the value, or is removed for a null value; a new key with a
// value is appended. 1.
int OrvSetKeyPairValue(const char16_t* key, const char16_t* value, OrvKeyList* list);
// The first pair's value with its references expanded; else the default
// (empty for null). A null or empty key gives an empty text.
std::u16string OrvGetKeyPairValue(const char16_t* key, const OrvKeyList& list,
                                  const char16_t* defaultValue);
