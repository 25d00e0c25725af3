#include "foundation/qy_system_info.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plat_process.h"
#include "platform/plat_utf8.h"
#include "../support/run_command.h"

namespace {

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The processors online in the machine, not the ones this process may run
// on: nproc counts only those of the affinity mask (taskset narrows it).
std::string OnlineProcessors() { return Trimmed(RunCommand("getconf _NPROCESSORS_ONLN")); }

TEST(QyCollectSystemInfo, TellsWhatTheSystemToolsTell) {
  QyCollectSystemInfo();
  const QySystemInfo& info = QyGetSystemInfo();
  EXPECT_EQ(std::to_string(info.processorCount), OnlineProcessors());
  const std::string vendor = Trimmed(RunCommand("grep -m1 '^vendor_id' /proc/cpuinfo | sed 's/.*: //'"));
  EXPECT_EQ(plat::ToUtf8(info.vendorIdentifier), vendor);
  const std::string name = Trimmed(RunCommand("grep -m1 '^model name' /proc/cpuinfo | sed 's/.*: //'"));
  EXPECT_EQ(plat::ToUtf8(info.processorName), name);
  EXPECT_EQ(info.isElevated, ::geteuid() == 0 ? 1 : 0);
  EXPECT_EQ(info.isWin10OrLater, 0);  // no Windows here
  EXPECT_EQ(QyGetTokenElevation(), info.isElevated);
}

TEST(QyCollectSystemInfo, CountsTheMachinesProcessorsWhateverTheProcessMayRunOn) {
  cpu_set_t own;
  ASSERT_EQ(::sched_getaffinity(0, sizeof own, &own), 0);
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &own)) ++first;
  ASSERT_LT(first, CPU_SETSIZE);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  QyCollectSystemInfo();
  const unsigned count = QyGetSystemInfo().processorCount;
  ASSERT_EQ(::sched_setaffinity(0, sizeof own, &own), 0);
  EXPECT_EQ(std::to_string(count), OnlineProcessors());
}

TEST(QyMemoryInfo, AgreesWithProcMeminfo) {
  const QyMemoryInfo memory;
  ASSERT_EQ(memory.IsFilled(), 1);
  const uint64_t total = std::strtoull(RunCommand("awk '/^MemTotal/ {print $2}' /proc/meminfo").c_str(), nullptr, 10);
  EXPECT_EQ(memory.GetTotalPhysical() / 1024, total);
  EXPECT_LE(memory.GetAvailPhysical(), memory.GetTotalPhysical());
  EXPECT_GT(memory.GetWorkingSet(), 0u);
  EXPECT_GE(memory.GetPeakWorkingSet(), memory.GetWorkingSet());
  EXPECT_GT(memory.GetAvailVirtual(), 0u);
}

TEST(QyFindProcesses, MatchesTheProgramPathWithoutRegardToCase) {
  char own[4096] = {};
  ASSERT_GT(::readlink("/proc/self/exe", own, sizeof own - 1), 0);
  std::string name = std::strrchr(own, '/') + 1;
  std::transform(name.begin(), name.end(), name.begin(), ::toupper);
  std::vector<uint32_t> ids = {1234567};
  const int count = QyFindProcesses(plat::FromUtf8(name), ids);
  EXPECT_EQ(count, static_cast<int>(ids.size()));
  EXPECT_EQ(ids.front(), 1234567u);  // appended
  EXPECT_NE(std::find(ids.begin(), ids.end(), static_cast<uint32_t>(::getpid())), ids.end());
  std::vector<uint32_t> none;
  EXPECT_EQ(QyFindProcesses(u"velunor-no-such-program-xyz", none), 0);
  EXPECT_EQ(QyFindProcesses(u"", none), 0);
}

TEST(QyGetSystemErrorText, GivesTheSystemsOwnText) {
  EXPECT_EQ(plat::ToUtf8(QyGetSystemErrorText(ENOENT)), plat::ErrorText(ENOENT));
  EXPECT_EQ(plat::ToUtf8(QyGetSystemErrorText(ENOENT)), "指定されたファイルが見つかりません。");
  errno = EACCES;
  EXPECT_EQ(plat::ToUtf8(QyGetSystemErrorText(0)), plat::ErrorText(EACCES));
  errno = 0;
  EXPECT_TRUE(QyGetSystemErrorText(0).empty());
}

TEST(QyMakeRandom64, GivesDifferentValues) {
  const uint64_t a = QyMakeRandom64(), b = QyMakeRandom64();
  EXPECT_NE(a, b);
  EXPECT_NE(a >> 32, 0u);
}

TEST(QyHeapBuffer, AllocatesGrowsZeroFillsAndFrees) {
  QyHeapBuffer buffer;
  EXPECT_EQ(buffer.Alloc(0, 1), nullptr);
  auto* bytes = static_cast<unsigned char*>(buffer.Alloc(16, 1));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::count(bytes, bytes + 16, 0), 16);
  std::memset(bytes, 7, 16);
  bytes = static_cast<unsigned char*>(buffer.Realloc(64, 1));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::count(bytes, bytes + 16, 7), 16);
  EXPECT_EQ(std::count(bytes + 16, bytes + 64, 0), 48);
  EXPECT_EQ(buffer.GetSize(), 64u);
  EXPECT_EQ(buffer.AllocArray(SIZE_MAX / 2, 4), nullptr);  // the product overflows
  EXPECT_EQ(buffer.Get(), nullptr);
  ASSERT_NE(buffer.AllocArray(10, 8), nullptr);
  EXPECT_EQ(buffer.GetSize(), 80u);
  buffer.Free();
  EXPECT_EQ(buffer.Get(), nullptr);
  EXPECT_EQ(QyAcceptAny(&buffer), 1);
  EXPECT_EQ(QyAcceptAny(nullptr), 0);
}

}  // namespace
