#include "platform/plat_memory.h"

#include <malloc.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace plat {

namespace {
// The largest block the C library lets come from the heap (its own limit on
// 64-bit systems).
constexpr std::size_t kHeapBlockLimit = std::size_t{32} << 20;
}  // namespace

bool KeepFreedMemory(std::size_t keepBytes) {
  const int keep = static_cast<int>(std::min<std::size_t>(keepBytes, INT_MAX));
  const bool mapped = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlockLimit)) == 1;
  const bool trimmed = mallopt(M_TRIM_THRESHOLD, keep) == 1;
  return mapped && trimmed;
}

std::size_t HeldFreeBytes() { return mallinfo2().fordblks; }

std::uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  return pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) : 0;
}

std::uint64_t AvailableMemoryBytes() {
  if (FILE* info = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    unsigned long long kilobytes = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, info)) found = std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1;
    std::fclose(info);
    if (found) return static_cast<std::uint64_t>(kilobytes) * 1024;
  }
  struct sysinfo system {};
  if (::sysinfo(&system) != 0) return 0;
  return static_cast<std::uint64_t>(system.freeram) * system.mem_unit;
}

}  // namespace plat
