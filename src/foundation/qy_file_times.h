// File times, moves at the next start, and large reads and writes through a
// file object in bounded pieces with progress.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/plat_find_data.h"

class CFile;
class QyProgress;

// The three times of the file (a null output skipped); 0 when it cannot be
// looked up.
int QyGetFileTime(std::u16string_view path, plat::FileTime* creation, plat::FileTime* lastAccess,
                  plat::FileTime* lastWrite);
// Sets the access and write times (a null time left unchanged; the creation
// time is kept by the system alone); 0 when the file is missing or cannot be
// changed.
int QySetFileTime(std::u16string_view path, const plat::FileTime* creation, const plat::FileTime* lastAccess,
                  const plat::FileTime* lastWrite);
// Every time to the current UTC time.
int QyTouchFile(std::u16string_view path);
// The file's last-write time with 1; 0 when it is not found.
int QyGetLastWriteTime(std::u16string_view path, plat::FileTime* time);
// 1 when the file exists and was last written after the time (unsigned
// 64-bit comparison).
int QyIsFileNewer(std::u16string_view path, const plat::FileTime& time);

// Renames the file, or deletes it (a folder: when it is empty) when the new
// path is empty. Nothing holds a file here against renaming or deletion
// until a restart, so it is done at once; 1 on success.
int QyMoveFileAtReboot(std::u16string_view oldPath, std::u16string_view newPath);

// size x count bytes (64-bit) in pieces of at most 64 MiB, SetProgress
// (done, total) after each; the bytes moved. The read stops early at the end
// of the file; the write lets the file object's exceptions through.
uint64_t QyReadFileProgress(CFile& file, void* buffer, uint64_t size, uint64_t count, QyProgress* progress);
uint64_t QyWriteFileProgress(CFile& file, const void* buffer, uint64_t size, uint64_t count, QyProgress* progress);
