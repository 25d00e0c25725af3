#include "foundation/qy_semaphore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/test_scratch.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

TEST(QySemaphore, EmptyPathHoldsNothing) {
  QySemaphore lock(u"");
  EXPECT_EQ(lock.IsLocked(), 0);
}

TEST(QySemaphore, TakesTwoLockFilesAndRemovesThem) {
  TestScratch dir;
  const std::string ini = dir.Path() + "/a.ini";
  {
    QySemaphore lock(dir.Wide("a.ini"));
    ASSERT_EQ(lock.IsLocked(), 1);
    EXPECT_EQ(ReadAll(ini + ".sem1"), "_semaphore\r\n");
    EXPECT_EQ(ReadAll(ini + ".sem2"), "_semaphore\r\n");
    // A second object, in this process, is refused and leaves the files alone.
    {
      QySemaphore other(dir.Wide("a.ini"));
      EXPECT_EQ(other.IsLocked(), 0);
    }
    EXPECT_TRUE(Exists(ini + ".sem1"));
    EXPECT_TRUE(Exists(ini + ".sem2"));
  }
  EXPECT_FALSE(Exists(ini + ".sem1"));
  EXPECT_FALSE(Exists(ini + ".sem2"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()), 0);
}

TEST(QySemaphore, LivingHolderInAnotherProcessBlocks) {
  TestScratch dir;
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    QySemaphore* lock = new QySemaphore(dir.Wide("shared.ini"));
    const char state = lock->IsLocked() ? 'L' : 'F';
    (void)!::write(ready[1], &state, 1);
    char go;
    (void)!::read(release[0], &go, 1);
    delete lock;
    ::_exit(0);
  }
  char state = 0;
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  ASSERT_EQ(state, 'L');
  {
    QySemaphore second(dir.Wide("shared.ini"));
    EXPECT_EQ(second.IsLocked(), 0);
  }
  EXPECT_TRUE(Exists(dir.Path() + "/shared.ini.sem1"));  // the holder's files stay
  (void)!::write(release[1], "x", 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  QySemaphore third(dir.Wide("shared.ini"));
  EXPECT_EQ(third.IsLocked(), 1);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

TEST(QySemaphore, StaleFilesOfAnEndedHolderAreTakenOver) {
  TestScratch dir;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    QySemaphore* lock = new QySemaphore(dir.Wide("a.ini"));
    ::_exit(lock->IsLocked() ? 0 : 1);  // ends without releasing
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(Exists(dir.Path() + "/a.ini.sem1"));
  dir.Write("b.ini.sem1", "left over");
  QySemaphore a(dir.Wide("a.ini"));
  EXPECT_EQ(a.IsLocked(), 1);
  QySemaphore b(dir.Wide("b.ini"));
  EXPECT_EQ(b.IsLocked(), 1);
  EXPECT_EQ(ReadAll(dir.Path() + "/b.ini.sem1"), "_semaphore\r\n");
}

TEST(QySemaphore, FailureOfTheSecondFileGivesTheFirstBack) {
  TestScratch dir;
  std::filesystem::create_directory(dir.Path() + "/a.ini.sem2");
  QySemaphore lock(dir.Wide("a.ini"));
  EXPECT_EQ(lock.IsLocked(), 0);
  EXPECT_FALSE(Exists(dir.Path() + "/a.ini.sem1"));
  QySemaphore missing(dir.Wide("no/such/folder/a.ini"));
  EXPECT_EQ(missing.IsLocked(), 0);
}

TEST(QySemaphore, ContendingProcessesHoldItOneAtATime) {
  TestScratch dir;
  const std::string marker = dir.Path() + "/inside";
  constexpr int kProcesses = 5;
  pid_t children[kProcesses];
  for (pid_t& child : children) {
    child = ::fork();
    ASSERT_GE(child, 0);
    if (child != 0) continue;
    for (int attempt = 0; attempt < 2000; ++attempt) {
      QySemaphore lock(dir.Wide("shared.ini"));
      if (!lock.IsLocked()) {
        ::usleep(1000);
        continue;
      }
      // Nobody else may be inside while this process holds the lock.
      std::FILE* f = std::fopen(marker.c_str(), "wx");
      if (!f) ::_exit(2);
      std::fclose(f);
      ::usleep(3000);
      std::remove(marker.c_str());
      ::_exit(0);
    }
    ::_exit(3);
  }
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

TEST(QySemaphore, PauseStaysWithinItsRange) {
  unsigned low = 1000, high = 0;
  for (uint32_t tick : {0u, 63u, 64u, 12799u, 12800u, 4294967295u}) {
    const unsigned p = QySemaphore::PauseMilliseconds(tick);
    low = std::min(low, p);
    high = std::max(high, p);
  }
  EXPECT_EQ(QySemaphore::PauseMilliseconds(0), 50u);
  EXPECT_EQ(QySemaphore::PauseMilliseconds(64), 51u);
  EXPECT_EQ(QySemaphore::PauseMilliseconds(12799), 249u);
  EXPECT_EQ(QySemaphore::PauseMilliseconds(12800), 50u);
  EXPECT_GE(low, 50u);
  EXPECT_LE(high, 249u);
}

}  // namespace
