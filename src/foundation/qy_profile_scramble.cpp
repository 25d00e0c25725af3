#include "foundation/qy_profile_scramble.h"

// Interim until the scrambler is available: nothing is stored or read.
std::u16string QyReadScrambledProfileText(const char16_t*, const char16_t*, const char16_t*) { return {}; }

int QyWriteScrambledProfileText(const char16_t*, const char16_t*, const std::u16string&, const char16_t*) {
  return 0;
}
