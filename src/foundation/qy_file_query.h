// Opening an existing file with a sharing mode, and file-time queries.
#pragma once
#include <cstdint>
#include <string>

class QyFile;

// Opens an existing file: mode 1 for reading with writing denied to others,
// mode 2 for reading and writing with all sharing denied. Mode 0 or a failed
// open gives null; the caller owns the file.
QyFile* QyOpenExisting(const std::u16string& path, int mode);

// The file's last-write time as a 64-bit file time (100 ns units since 1601):
// 1 when the file is found, else 0 and out untouched.
int QyGetFileWriteTime(const std::u16string& path, int64_t* out);

// 1 when the file exists and its last-write time is later than the given one.
int QyIsFileNewerThan(const std::u16string& path, int64_t fileTime);
