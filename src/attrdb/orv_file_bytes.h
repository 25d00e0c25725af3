// The bytes of a file for the table readers, and the bound of a count
// read from one.
#pragma once
#include <cstdint>
#include <string>

class CFile;

// The rest of the file from its position; false when it cannot be read.
bool OrvReadRestOfFile(CFile* file, std::string* bytes);
// The whole file of a local path or an address; false when it cannot be
// opened or read.
bool OrvLoadFileBytes(const std::u16string& path, std::string* bytes);
// Whether count items of bytesEach bytes can lie in a file of fileLength
// bytes: a count read from a file is refused before anything is allocated
// for it when the file cannot hold it.
bool OrvCountFits(int64_t fileLength, int64_t count, int64_t bytesEach);
