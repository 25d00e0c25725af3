// The whole content of an elevation file read from its start, and its lines
// and tokens, for the text grid readers: 8-bit text (a UTF-8 byte-order
// mark skipped, UTF-16 with a byte-order mark narrowed, since the values are
// ASCII numbers).
#pragma once
#include <string>
#include <string_view>
#include <vector>

class CFile;

namespace hmesh_text {

// The file's bytes from its start; empty when nothing can be read.
std::string ReadAll(CFile* file);
// The lines of the text, split at CR and LF (a CR LF pair ends one line).
std::vector<std::string_view> Lines(std::string_view text);
// The tokens of a line separated by any of the characters, empty ones left
// out; at most `limit` tokens.
std::vector<std::string_view> Tokens(std::string_view line, std::string_view separators, size_t limit = SIZE_MAX);
// The number at the start of the token (decimal, whatever the process
// locale; integers as strtol reads them), 0 when none.
double ToDouble(std::string_view token);
long long ToInteger(std::string_view token);

}  // namespace hmesh_text
