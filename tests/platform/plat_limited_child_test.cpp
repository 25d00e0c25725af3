// The limited child: the limits reach the program, the socket carries bytes
// both ways, a child that ends or stays silent gives a failed read within
// its deadline, and none is left behind.
#include "platform/plat_limited_child.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

TEST(LimitedChild, TheLimitsReachTheProgram) {
  plat::LimitedChild child;
  plat::ChildLimits limits;
  limits.addressSpaceBytes = 512ull << 20;
  limits.cpuSeconds = 7;
  // The shell's own report of its limits: kilobytes of address space,
  // seconds of processor time, blocks of core file.
  ASSERT_TRUE(child.Start({"/bin/sh", "-c", "ulimit -v; ulimit -t; ulimit -c"}, limits));
  // (A build with AddressSanitizer sets no address-space cap.)
  const std::string expected = std::string(plat::kChildAddressSpaceCapped ? "524288" : "unlimited") + "\n7\n0\n";
  std::string got(expected.size(), '\0');
  ASSERT_TRUE(child.Receive(got.data(), got.size(), Clock::now() + std::chrono::seconds(10)));
  EXPECT_EQ(expected, got);
  // Then it ends: the next read fails and the child is collected.
  char more = 0;
  EXPECT_FALSE(child.Receive(&more, 1, Clock::now() + std::chrono::seconds(10)));
  EXPECT_FALSE(child.IsRunning());
}

TEST(LimitedChild, BytesGoBothWaysAndASilentChildIsKilledAtTheDeadline) {
  plat::LimitedChild child;
  ASSERT_TRUE(child.Start({"/bin/cat"}, {}));
  const int pid = child.Pid();
  const std::string text = "VSR1 both ways";
  ASSERT_TRUE(child.Send(text.data(), text.size(), Clock::now() + std::chrono::seconds(10)));
  std::string back(text.size(), '\0');
  ASSERT_TRUE(child.Receive(back.data(), back.size(), Clock::now() + std::chrono::seconds(10)));
  EXPECT_EQ(text, back);
  // cat waits for more: the read's deadline ends it.
  char none = 0;
  EXPECT_FALSE(child.Receive(&none, 1, Clock::now() + std::chrono::milliseconds(50)));
  EXPECT_FALSE(child.IsRunning());
  EXPECT_EQ(-1, waitpid(pid, nullptr, WNOHANG));
  EXPECT_EQ(ECHILD, errno);
  // Writing to a child that has gone fails without a signal.
  EXPECT_FALSE(child.Send(text.data(), text.size(), Clock::now() + std::chrono::seconds(1)));
}

TEST(LimitedChild, AProgramThatCannotStartEndsAtOnce) {
  plat::LimitedChild child;
  EXPECT_FALSE(child.Start({}, {}));
  ASSERT_TRUE(child.Start({"/nonexistent/program"}, {}));
  char none = 0;
  EXPECT_FALSE(child.Receive(&none, 1, Clock::now() + std::chrono::seconds(10)));
  EXPECT_FALSE(child.IsRunning());
}

}  // namespace
