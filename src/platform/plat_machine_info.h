// What the system tells about the machine and its processes: the processor
// (from /proc/cpuinfo), the product and maker names of the firmware tables,
// memory figures, and the programs that run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct ProcessorInfo {
  unsigned count = 0;       // processors online
  std::string identifier;   // family, model and stepping
  std::string vendor;       // "GenuineIntel", "AuthenticAMD", ...
  std::string name;         // the model name
  unsigned mhz = 0;
};
ProcessorInfo ReadProcessorInfo();
// The processors this process may run on (its affinity; at least 1): a
// process pinned to fewer than the machine has gains nothing from more
// threads than these.
unsigned UsableProcessorCount();

// The firmware's product and maker names; empty where the system does not
// show them.
std::string ReadSystemProductName();
std::string ReadSystemManufacturer();

struct MemoryFigures {
  bool valid = false;
  uint64_t totalPhysical = 0, availablePhysical = 0;
  uint64_t totalVirtual = 0, availableVirtual = 0;  // the address space the process may still use
  uint64_t workingSet = 0, peakWorkingSet = 0;      // resident bytes of this process
};
MemoryFigures ReadMemoryFigures();

struct RunningProgram {
  uint32_t pid = 0;
  std::string path;  // the program file, or its first argument where the file cannot be read
};
std::vector<RunningProgram> ListRunningPrograms();

}  // namespace plat
