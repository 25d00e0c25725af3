// The "explode" decompression of the PKWARE Data Compression Library's
// format (older image files' compressed blocks), through Debian's
// libdynamite.
#pragma once
#include <cstdint>

class CFile;
class QyProgress;

// Decompresses at most `stored` bytes (0: up to the end of the file) from
// the file's current position into the buffer: the bytes produced, or 0
// when the data is not in the format, the output does not fit the capacity,
// the stream ends before its end code or reading fails. Status (may be
// null): 0 done, else the decoder's failure code (1 format not implemented,
// 2 bad format, 3 unexpected, 4 a read failure or input cut short, 5 the
// output did not fit). No progress is reported.
std::int64_t QyExplodeFileToBuffer(CFile* source, std::int64_t stored, void* dest, std::int64_t capacity,
                                   QyProgress* progress, int* status);
