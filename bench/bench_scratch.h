// What the file benchmarks share: numbers from the environment, one scratch
// folder per run (the caller removes it at the end) and the peak resident size.
#pragma once
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline long BenchEnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atol(text) : fallback;
}

inline const std::string& BenchFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "velunor-bench-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

inline double BenchPeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// A size line of /proc/self/status ("VmRSS:", "VmHWM:"), in megabytes; 0
// when it cannot be read.
inline double BenchStatusMegabytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == key) {
      double kilobytes = 0;
      status >> kilobytes;
      return kilobytes / 1024.0;
    }
  }
  return 0;
}

// The resident size now.
inline double BenchResidentMegabytes() { return BenchStatusMegabytes("VmRSS:"); }

// Starts the peak resident size (VmHWM) again from the current size, so that
// a later benchmark's peak is its own; false when the system refuses.
inline bool BenchResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return static_cast<bool>(clear.flush());
}

// The peak resident size since the last reset.
inline double BenchPeakSinceResetMegabytes() { return BenchStatusMegabytes("VmHWM:"); }
