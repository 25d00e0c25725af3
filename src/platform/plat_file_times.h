// The three time stamps of a file as the platform's 100-nanosecond file
// times: the creation time is the birth time where the file system keeps one
// (else the time of the last status change) and cannot be set here; the
// access and modification times are read and set to the 100 ns.
#pragma once
#include <cstdint>
#include <string>

#include "platform/plat_find_data.h"

namespace plat {

// 100 ns units since 1601-01-01 UTC, both halves joined.
uint64_t FileTimeTicks(const FileTime& time);
FileTime FileTimeFromTicks(uint64_t ticks);
// The file time of a Unix time (seconds and nanoseconds since 1970).
FileTime FileTimeFromUnix(int64_t seconds, int64_t nanoseconds);
// The current UTC time as a file time.
FileTime CurrentFileTime();

// False when the file cannot be looked up; a null output is skipped. Links
// are followed.
bool GetFileTimes(const std::string& osPath, FileTime* creation, FileTime* access, FileTime* write);
// A null time is left unchanged; the creation time is not kept by the
// system and is ignored. False when the file is missing or cannot be changed.
bool SetFileTimes(const std::string& osPath, const FileTime* access, const FileTime* write);

}  // namespace plat
