// The resident memory a piece of work takes at its peak, above what the
// process held when it began: the kernel's high-water mark (VmHWM), reset
// to the current size (by writing "5" to /proc/self/clear_refs) before the
// work runs. Freed memory is given back first so that the baseline holds
// none of it.
#pragma once
#include <malloc.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "own_allocator.h"

class PeakMemory {
 public:
  // Resets the high-water mark and notes the current resident size.
  PeakMemory() {
    malloc_trim(0);
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";
    reset.flush();
    valid_ = static_cast<bool>(reset);
    start_ = Field("VmRSS:");
  }
  // False where the kernel offers no reset, and under the sanitizers' own
  // allocator, whose quarantine keeps freed blocks resident and whose red
  // zones and shadow add to every one: there the peak says nothing of the
  // work.
#ifdef VELUNOR_OWN_ALLOCATOR
  bool Valid() const { return false; }
#else
  bool Valid() const { return valid_; }
#endif
  // Bytes above the start at the highest point since construction.
  int64_t Above() const {
    const int64_t peak = Field("VmHWM:");
    return peak > start_ ? peak - start_ : 0;
  }

 private:
  // A field of /proc/self/status, in bytes.
  static int64_t Field(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
      if (line.compare(0, name.size(), name) == 0) return std::stoll(line.substr(name.size())) * 1024;
    return 0;
  }
  int64_t start_ = 0;
  bool valid_ = false;
};

// Kilobytes added at the peak while `run` runs; -1 where the peak cannot be
// measured (no reset, or a sanitizer's allocator), the work run all the same.
template <class Run>
long PeakAddedKb(Run run) {
  const PeakMemory peak;
  run();
  return peak.Valid() ? static_cast<long>(peak.Above() / 1024) : -1;
}
