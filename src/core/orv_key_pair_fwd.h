// The key/value parameter list by name, for headers that hold one without
// reading its pairs (OrvBase keeps every object's list); the pair itself and
// the list's operations are in orv_key_pair.h.
#pragma once
#include <vector>

struct OrvKeyPair;
using OrvKeyList = std::vector<OrvKeyPair>;
