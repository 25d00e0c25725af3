// Path compaction for display: a path too long for a number of characters
// keeps its beginning and its last element, with "..." in place of the middle.
#pragma once
#include <string>

namespace plat {

// The path shortened to fit a buffer of maxChars units, its terminator
// included (so at most maxChars - 1 characters). A path that fits is returned
// unchanged. Otherwise the last element (from its '\' or '/' on) is kept and
// as much of the beginning as fits goes before "..."; when even the last
// element with "..." does not fit, the element alone is cut and "..." ends
// it. Both separators are recognised. maxChars of 1 or less gives an empty
// text.
std::u16string PathCompactPathEx(const std::u16string& path, int maxChars);

}  // namespace plat
