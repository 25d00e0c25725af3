// Percent-encoding of a text for a URL, from the system's narrow code page
// (Shift_JIS): digits, ASCII letters and "*", "-", ".", "_" stay, every other
// byte is "%" and two upper-case hexadecimal digits, a double-byte character
// two such groups.
#pragma once
#include <string>

std::string QyUrlEncode(const std::u16string& text);
