// Opening a web address from the map: a text beginning with "http:" or
// "https:" (any case) is opened with the desktop's default program exactly
// as written, capitals in its path and query kept.
#pragma once
#include <string>

// 1 when the text is a web address and its opening was started; 0 otherwise.
int OpenWebLink(const std::u16string& link);
// True for a text beginning with "http:" or "https:" in any case.
bool IsWebLink(const std::u16string& text);
