// The bytes of a file for the table readers.
#pragma once
#include <string>

class CFile;

// The rest of the file from its position; false when it cannot be read.
bool OrvReadRestOfFile(CFile* file, std::string* bytes);
// The whole file of a local path or an address; false when it cannot be
// opened or read.
bool OrvLoadFileBytes(const std::u16string& path, std::string* bytes);
