// Percent-encoding of a text for a URL, from the system's narrow code page
// (Shift_JIS): digits, ASCII letters and "*", "-", ".", "_" stay, every other
// byte is "%" and two upper-case hexadecimal digits, a double-byte character
// two such groups.
#pragma once
#include <string>

std::string QyUrlEncode(const std::u16string& text);

// Percent-encoding of the UTF-8 bytes of a text, each byte by itself: the
// same bytes stay, every other byte is "%" and two upper-case hexadecimal
// digits (a space "%20"). The form encoding of the file service.
std::string QyUrlEncodeUtf8(const std::u16string& text);

// The text when it is a plain host name or address with an optional port
// ("name", "name:port", "[::1]:port"; letters, digits, ".", "-", ":", "[" and
// "]" only, at most 255 characters); empty otherwise, so that a setting cannot
// bring a path, a query or credentials into an address.
std::u16string QyPlainHost(const std::u16string& text);
