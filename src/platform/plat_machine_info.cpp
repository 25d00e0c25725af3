#include "platform/plat_machine_info.h"

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace plat {

namespace {

std::string FirstLineOf(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\n')) line.pop_back();
  return line;
}

// The value of a "key : value" line.
bool ValueOf(const std::string& line, const char* key, std::string* value) {
  if (line.rfind(key, 0) != 0) return false;
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  const size_t start = line.find_first_not_of(" \t", colon + 1);
  *value = start == std::string::npos ? std::string() : line.substr(start);
  return true;
}

uint64_t StatusKilobytes(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line, value;
  while (std::getline(in, line))
    if (ValueOf(line, key, &value)) return std::strtoull(value.c_str(), nullptr, 10) * 1024;
  return 0;
}

}  // namespace

unsigned UsableProcessorCount() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

ProcessorInfo ReadProcessorInfo() {
  ProcessorInfo info;
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  info.count = online > 0 ? static_cast<unsigned>(online) : 1;
  std::ifstream in("/proc/cpuinfo");
  std::string line, value, family, model, stepping;
  while (std::getline(in, line)) {
    if (line.empty()) break;  // the first processor tells enough
    if (ValueOf(line, "vendor_id", &value)) info.vendor = value;
    else if (ValueOf(line, "model name", &value)) info.name = value;
    else if (ValueOf(line, "cpu family", &value)) family = value;
    else if (ValueOf(line, "model\t", &value)) model = value;
    else if (ValueOf(line, "stepping", &value)) stepping = value;
    else if (ValueOf(line, "cpu MHz", &value)) info.mhz = static_cast<unsigned>(std::atof(value.c_str()) + 0.5);
  }
  if (!family.empty()) info.identifier = "Family " + family + " Model " + model + " Stepping " + stepping;
  return info;
}

std::string ReadSystemProductName() { return FirstLineOf("/sys/class/dmi/id/product_name"); }
std::string ReadSystemManufacturer() { return FirstLineOf("/sys/class/dmi/id/sys_vendor"); }

MemoryFigures ReadMemoryFigures() {
  MemoryFigures figures;
  struct sysinfo system {};
  if (::sysinfo(&system) != 0) return figures;
  figures.totalPhysical = static_cast<uint64_t>(system.totalram) * system.mem_unit;
  figures.availablePhysical = static_cast<uint64_t>(system.freeram + system.bufferram) * system.mem_unit;
  rlimit limit{};
  const uint64_t space = ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                             ? static_cast<uint64_t>(limit.rlim_cur)
                             : (uint64_t{1} << 47);  // the user half of a 48-bit address space
  const uint64_t used = StatusKilobytes("VmSize");
  figures.totalVirtual = space;
  figures.availableVirtual = space > used ? space - used : 0;
  figures.workingSet = StatusKilobytes("VmRSS");
  figures.peakWorkingSet = StatusKilobytes("VmHWM");
  figures.valid = true;
  return figures;
}

std::vector<RunningProgram> ListRunningPrograms() {
  std::vector<RunningProgram> programs;
  DIR* proc = ::opendir("/proc");
  if (!proc) return programs;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
    if (pid == 0 || *end != '\0') continue;
    const std::string folder = std::string("/proc/") + entry->d_name;
    RunningProgram program;
    program.pid = static_cast<uint32_t>(pid);
    char target[4096];
    const ssize_t length = ::readlink((folder + "/exe").c_str(), target, sizeof target - 1);
    if (length > 0) {
      program.path.assign(target, static_cast<size_t>(length));
    } else {
      std::ifstream in(folder + "/cmdline");
      std::getline(in, program.path, '\0');
    }
    if (!program.path.empty()) programs.push_back(std::move(program));
  }
  ::closedir(proc);
  return programs;
}

}  // namespace plat
