#include "platform/plat_trash.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/plat_file.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"

namespace {

// Points XDG_DATA_HOME at a folder for the life of the object.
class DataHome : public ScopedEnv {
 public:
  explicit DataHome(const std::string& path) : ScopedEnv("XDG_DATA_HOME", path) {}
};

TEST(PlatTrash, MovesFileWithInfoAndNumbersCollisions) {
  TestScratch scratch;
  DataHome home(scratch.Path("data"));
  EXPECT_EQ(plat::GetTrashFolder(), plat::FromUtf8(scratch.Path("data/Trash")));
  mkdir(scratch.Path("work").c_str(), 0700);
  const std::string trash = scratch.Path("data/Trash");
  const std::string names[] = {"測量 1.txt", "測量 1.txt", "測量 1.txt"};
  const std::string expected[] = {"測量 1.txt", "測量 1.2.txt", "測量 1.3.txt"};
  for (int i = 0; i < 3; ++i) {
    scratch.Write("work/" + names[i], "content " + std::to_string(i));
    ASSERT_TRUE(plat::MoveToTrash(scratch.Wide("work/" + names[i]))) << i;
    EXPECT_FALSE(TestScratch::Exists(scratch.Path("work/" + names[i])));
    EXPECT_EQ(TestScratch::ReadFile(trash + "/files/" + expected[i]), "content " + std::to_string(i));
    const std::string info = TestScratch::ReadFile(trash + "/info/" + expected[i] + ".trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
    // The path is absolute and URI-escaped (the space and the UTF-8 bytes).
    EXPECT_NE(info.find("Path=" + scratch.Path("work") + "/%E6%B8%AC%E9%87%8F%201.txt\n"), std::string::npos)
        << info;
    EXPECT_NE(info.find("\nDeletionDate=20"), std::string::npos) << info;
  }
}

TEST(PlatTrash, FailuresLeaveTheFile) {
  TestScratch scratch;
  scratch.Write("blocker", "not a folder");
  scratch.Write("victim.txt", "stay");
  {
    DataHome home(scratch.Path("blocker/data"));  // the trash cannot be made
    EXPECT_FALSE(plat::MoveToTrash(scratch.Wide("victim.txt")));
    EXPECT_EQ(TestScratch::ReadFile(scratch.Path("victim.txt")), "stay");
  }
  DataHome home(scratch.Path("data"));
  EXPECT_FALSE(plat::MoveToTrash(scratch.Wide("missing.txt")));
  EXPECT_EQ(plat::GetLastError(), ENOENT);
  mkdir(scratch.Path("folder").c_str(), 0700);
  EXPECT_FALSE(plat::MoveToTrash(scratch.Wide("folder")));
  EXPECT_FALSE(plat::MoveToTrash(u""));
}

TEST(PlatTrash, FileOnAnotherFileSystemIsCopiedIn) {
  TestScratch scratch;
  char pattern[] = "/dev/shm/velunor-trash-XXXXXX";
  struct stat shm {}, tmp {};
  if (stat("/dev/shm", &shm) != 0 || stat(scratch.Path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev ||
      !mkdtemp(pattern)) {
    GTEST_SKIP() << "no second file system at hand";
  }
  const std::string home = pattern;
  {
    DataHome data(home + "/data");
    scratch.Write("far.txt", "across");
    EXPECT_TRUE(plat::MoveToTrash(scratch.Wide("far.txt")));
    EXPECT_FALSE(TestScratch::Exists(scratch.Path("far.txt")));
    EXPECT_EQ(TestScratch::ReadFile(home + "/data/Trash/files/far.txt"), "across");
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
}

TEST(PlatTrash, ReadOnlyFileCanBeTrashed) {
  TestScratch scratch;
  DataHome home(scratch.Path("data"));
  scratch.Write("ro.txt", "ro");
  ASSERT_TRUE(plat::SetReadOnly(scratch.Wide("ro.txt")));
  EXPECT_TRUE(plat::MoveToTrash(scratch.Wide("ro.txt")));
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("data/Trash/files/ro.txt")), "ro");
}

}  // namespace
