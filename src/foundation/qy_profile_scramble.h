// The scrambled form of multi-line settings texts: the escaped text's
// UTF-16LE bytes, scrambled under the store's scramble key, in letter code.
#pragma once
#include <string>

// The escaped text read back (empty when nothing was stored or it is longer
// than 8,191 characters).
std::u16string QyReadScrambledProfileText(const char16_t* section, const char16_t* key,
                                          const char16_t* profile);
int QyWriteScrambledProfileText(const char16_t* section, const char16_t* key,
                                const std::u16string& escaped, const char16_t* profile);
