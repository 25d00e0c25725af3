// The peak resident memory that a piece of work adds, from the kernel's
// high-water mark (reset by writing "5" to /proc/self/clear_refs); freed
// memory is given back first so that the baseline holds none of it.
#pragma once
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

inline long ProcessStatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  }
  return -1;
}

// Kilobytes added at the peak while `run` runs; -1 where the kernel offers no reset.
template <class Run>
long PeakAddedKb(Run run) {
  malloc_trim(0);
  {
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";
    if (!reset) return -1;
  }
  const long before = ProcessStatusKb("VmRSS:");
  run();
  const long peak = ProcessStatusKb("VmHWM:");
  return before < 0 || peak < 0 ? -1 : peak - before;
}
