// QyUrlUnescape: percent escapes of an address or a page's message turned
// back into the characters they stand for.
#pragma once
#include <string>

// Each "%" followed by two characters becomes the character whose code those
// two give as a hexadecimal number (QyParseHexInt); a "%" with fewer than two
// characters after it is copied as it is. "%00" puts a 0 character in the text
// and does not end it.
std::u16string QyUrlUnescape(const std::u16string& text);
