// The about box's build number, from the executable's last write.
#pragma once
#include <string>

// Whole quarter hours from 2006-01-01 00:00 local time to the executable's
// last write (local time); negative when the write time cannot be read.
long long AboutBuildNumber(long long writeTimeSeconds);
long long AboutBuildNumberOf(const std::u16string& executablePath);
