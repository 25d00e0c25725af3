// The processors a thread may run on, as the system's affinity mask gives
// them.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <thread>

#include "platform/plat_machine_info.h"

namespace {

TEST(PlatMachineInfo, UsableProcessorsFollowTheAffinityOfTheCallingThread) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(0, ::sched_getaffinity(0, sizeof allowed, &allowed));
  EXPECT_EQ(static_cast<unsigned>(CPU_COUNT(&allowed)), plat::UsableProcessors());
  EXPECT_LE(plat::UsableProcessors(), plat::ReadProcessorInfo().count);
  // A thread pinned to the first processor it may use sees that one alone.
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  unsigned pinned = 0;
  std::thread thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (::pthread_setaffinity_np(::pthread_self(), sizeof one, &one) == 0) pinned = plat::UsableProcessors();
  });
  thread.join();
  EXPECT_EQ(1u, pinned);
}

}  // namespace
