// The temporary folder and the platform's unique temporary file names.
#pragma once
#include <string>

namespace plat {

// $TMPDIR when it names a folder, else /tmp; always with a trailing slash.
std::u16string GetTempPath();

// Creates a new empty file <folder><first three characters of prefix><hex
// number>.tmp and returns its name in out, like the platform's unique
// temporary-file function; unique 0 lets it pick a free number, any other
// value names the number and creates nothing. Returns the number, 0 on failure
// (error in GetLastError()).
unsigned GetTempFileName(const std::u16string& folder, const std::u16string& prefix, unsigned unique,
                         std::u16string* out);

}  // namespace plat
