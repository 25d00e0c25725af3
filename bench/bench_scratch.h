// What the benchmarks share: numbers and sizes from the environment, one
// scratch folder per run (the caller removes it at the end) and the peak
// resident size.
#pragma once
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

inline long BenchEnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atol(text) : fallback;
}

// The factor VELUNOR_BENCH_SCALE gives every benchmark's default input size
// (1 when unset), so that scripts/bench --scale can run each at sizes ten
// times apart.
inline double BenchScale() {
  const char* text = std::getenv("VELUNOR_BENCH_SCALE");
  const double scale = text && *text ? std::atof(text) : 1.0;
  return scale > 0 ? scale : 1.0;
}

// An input size: the variable `name` when set, else the default times the
// scale (at least 1).
inline long BenchSize(const char* name, long fallback) {
  const long set = BenchEnvNumber(name, 0);
  if (set > 0) return set;
  const double scaled = static_cast<double>(fallback) * BenchScale() + 0.5;
  return scaled < 1 ? 1 : static_cast<long>(scaled);
}

// Adds a timing of a benchmark that runs without Google Benchmark to the file
// VELUNOR_BENCH_TIMES names (one "name<TAB>seconds<TAB>work" line), where
// scripts/bench --scale reads it; nothing when unset.
inline void BenchRecordTime(const char* name, double seconds, double work) {
  const char* path = std::getenv("VELUNOR_BENCH_TIMES");
  if (!path || !*path) return;
  if (FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s\t%.9g\t%.9g\n", name, seconds, work);
    std::fclose(file);
  }
}

// Runs a peer command and reads what it prints: per line a key and numbers.
// Empty when the command cannot run or ends with a failure.
inline std::map<std::string, std::vector<double>> BenchRunPeer(const std::string& command) {
  std::map<std::string, std::vector<double>> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return lines;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    for (double v; in >> v;) lines[key].push_back(v);
  }
  if (pclose(pipe) != 0) lines.clear();
  return lines;
}

// Makes blocks of every size past 64 KB come from fresh mappings, as the
// first load of a file into a program gets them. Otherwise the C library
// serves blocks up to 32 MB again from pages the last iteration touched, and
// only the largest sizes pay for new pages: their growth would show that
// switch, not the work.
inline void BenchFreshMemory() { mallopt(M_MMAP_THRESHOLD, 64 << 10); }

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

// Processor seconds (user and system) of this process, and of its ended
// children, so far: beside wall times on a loaded machine, what the work
// itself took, for ours and for a peer run as a command.
inline double BenchCpuSeconds(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
inline double BenchChildCpuSeconds() { return BenchCpuSeconds(RUSAGE_CHILDREN); }

// The process's minor page faults so far (first touches of memory).
inline long BenchMinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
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
