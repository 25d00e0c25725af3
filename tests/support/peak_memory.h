// The resident memory a piece of work takes at its peak, above what the
// process held when it began: the kernel's high-water mark (VmHWM), reset
// to the current size before the work runs.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>

class PeakMemory {
 public:
  // Resets the high-water mark and notes the current resident size.
  PeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = Field("VmRSS:");
  }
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
};
