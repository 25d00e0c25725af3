#include "platform/plat_file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>

namespace plat {

namespace {

constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
constexpr int64_t kTicksPerSecond = 10000000LL;

timespec ToSpec(const FileTime& time) {
  const int64_t ticks = static_cast<int64_t>(FileTimeTicks(time));
  const int64_t sinceEpoch = ticks - kSecondsFrom1601To1970 * kTicksPerSecond;
  int64_t seconds = sinceEpoch / kTicksPerSecond, rest = sinceEpoch % kTicksPerSecond;
  if (rest < 0) rest += kTicksPerSecond, --seconds;
  timespec spec{};
  spec.tv_sec = static_cast<time_t>(seconds);
  spec.tv_nsec = static_cast<long>(rest * 100);
  return spec;
}

}  // namespace

FileTime FileTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
  return FileTimeFromTicks(static_cast<uint64_t>((seconds + kSecondsFrom1601To1970) * kTicksPerSecond + nanoseconds / 100));
}

uint64_t FileTimeTicks(const FileTime& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FileTime FileTimeFromTicks(uint64_t ticks) {
  FileTime time;
  time.dwLowDateTime = static_cast<uint32_t>(ticks & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<uint32_t>(ticks >> 32);
  return time;
}

FileTime CurrentFileTime() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  return FileTimeFromUnix(ns / 1000000000LL, ns % 1000000000LL);
}

bool GetFileTimes(const std::string& osPath, FileTime* creation, FileTime* access, FileTime* write) {
  struct statx st {};
  if (osPath.empty() || ::statx(AT_FDCWD, osPath.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return false;
  if (creation) {
    const statx_timestamp& born = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime;
    *creation = FileTimeFromUnix(born.tv_sec, born.tv_nsec);
  }
  if (access) *access = FileTimeFromUnix(st.stx_atime.tv_sec, st.stx_atime.tv_nsec);
  if (write) *write = FileTimeFromUnix(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
  return true;
}

bool SetFileTimes(const std::string& osPath, const FileTime* access, const FileTime* write) {
  if (osPath.empty()) return false;
  timespec times[2];
  times[0] = access ? ToSpec(*access) : timespec{0, UTIME_OMIT};
  times[1] = write ? ToSpec(*write) : timespec{0, UTIME_OMIT};
  return ::utimensat(AT_FDCWD, osPath.c_str(), times, 0) == 0;
}

}  // namespace plat
