#include "app/about_build_number.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>

long long AboutBuildNumber(long long writeTimeSeconds) {
  // Both ends are wall-clock times of the local zone: the write time is
  // broken down locally and both are counted as if they were UTC, so a
  // summer-time offset does not shift the number.
  const std::time_t written = static_cast<std::time_t>(writeTimeSeconds);
  std::tm local{};
  localtime_r(&written, &local);
  std::tm origin{};
  origin.tm_year = 2006 - 1900;
  origin.tm_mday = 1;
  const long long seconds = static_cast<long long>(timegm(&local)) - static_cast<long long>(timegm(&origin));
  return seconds / 60 / 15;
}

long long AboutBuildNumberOf(const std::u16string& executablePath) {
  struct stat info {};
  const std::string path = std::filesystem::path(executablePath).string();
  if (stat(path.c_str(), &info) != 0) return -1;
  return AboutBuildNumber(static_cast<long long>(info.st_mtime));
}
