/*
 * Checks the calls that test, find, create and move a single path. Paths go in as UTF-16 with
 * either kind of slash, and the results are compared with what the file system itself reports. The
 * calls answer 1 or 0, and an empty path gives 0 wherever it is tried. A folder that already
 * exists is a success when a whole tree is asked for, but a failure when just that one folder is.
 */
#include "foundation/qy_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"

namespace {

TEST(QyIsDirectory, AcceptsOneTrailingSeparatorOfEitherKind) {
  TestScratch dir;
  dir.Write("sub/a.txt");
  EXPECT_EQ(QyIsDirectory(dir.Wide("sub")), 1);
  EXPECT_EQ(QyIsDirectory(dir.Wide("sub") + u"/"), 1);
  EXPECT_EQ(QyIsDirectory(dir.Wide("sub") + u"\\"), 1);
  EXPECT_EQ(QyIsDirectory(dir.Wide("sub/a.txt")), 0);
  EXPECT_EQ(QyIsDirectory(dir.Wide("missing")), 0);
  EXPECT_EQ(QyIsDirectory(u""), 0);
}

TEST(QyFindFile, FillsTheFindRecord) {
  TestScratch dir;
  dir.Write("data/Map.tif", std::string(1234, 'z'));
  plat::FindData record;
  ASSERT_EQ(QyFindFile(dir.Wide("data/Map.tif"), &record), 1);
  EXPECT_EQ(std::u16string(record.cFileName), u"Map.tif");
  EXPECT_EQ(record.nFileSizeLow, 1234u);
  EXPECT_EQ(record.nFileSizeHigh, 0u);
  EXPECT_EQ(record.dwFileAttributes & plat::kFileAttributeDirectory, 0u);
  struct stat st;
  ASSERT_EQ(::stat((dir.Path() + "/data/Map.tif").c_str(), &st), 0);
  // The high half is widened to 64 bits before the shift, because shifting a 32-bit value by 32 is
  // undefined.
  const uint64_t ticks = (uint64_t{record.ftLastWriteTime.dwHighDateTime} << 32) |
                         record.ftLastWriteTime.dwLowDateTime;
  // Dividing by 10000000 turns ticks into seconds and drops the fraction; 11644473600 is the
  // number of seconds from 1601 to 1970, where st_mtime starts counting.
  EXPECT_EQ(ticks / 10000000ULL - 11644473600ULL, static_cast<uint64_t>(st.st_mtime));

  ASSERT_EQ(QyFindFile(dir.Wide("data/*.TIF"), &record), 1);  // wildcards ignore case
  EXPECT_EQ(std::u16string(record.cFileName), u"Map.tif");
  // Without a wildcard, a folder's path finds the folder itself and not its contents.
  ASSERT_EQ(QyFindFile(dir.Wide("data"), &record), 1);
  EXPECT_NE(record.dwFileAttributes & plat::kFileAttributeDirectory, 0u);
  EXPECT_EQ(QyFindFile(dir.Wide("data/none.*"), &record), 0);
  EXPECT_EQ(QyFindFile(dir.Wide("data\\Map.tif")), 1);
  EXPECT_EQ(QyFindFile(u""), 0);
}

TEST(QyCreateFolderTree, CreatesEveryMissingFolder) {
  TestScratch dir;
  EXPECT_EQ(QyCreateFolderTree(dir.Wide("a/b\\c")), 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "/a/b/c"));
  EXPECT_EQ(QyCreateFolderTree(dir.Wide("a/b/c/")), 1);  // already there
  EXPECT_EQ(QyCreateFolderTree(u""), 0);
  dir.Write("file");
  EXPECT_EQ(QyCreateFolderTree(dir.Wide("file/sub")), 0);
  // A name of 5000 characters is over the 255-byte limit of common Linux file systems, so the
  // system refuses it.
  EXPECT_EQ(QyCreateFolderTree(dir.Wide(std::string(5000, 'x'))), 0);
  EXPECT_EQ(QyCreateDirectory(dir.Wide("one")), 1);
  EXPECT_EQ(QyCreateDirectory(dir.Wide("one")), 0);
}

TEST(QyMoveFile, RenamesAndReplacesTheTarget) {
  TestScratch dir;
  dir.Write("a.txt", "new");
  dir.Write("b.txt", "old");
  EXPECT_EQ(QyMoveFile(dir.Wide("a.txt"), dir.Wide("b.txt")), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/a.txt"));
  std::ifstream in(dir.Path() + "/b.txt");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "new");
  EXPECT_EQ(QyMoveFile(dir.Wide("a.txt"), dir.Wide("c.txt")), 0);
  EXPECT_EQ(QyMoveFile(u"", dir.Wide("c.txt")), 0);
  // An empty target is refused here, while QyMoveFileAtReboot takes it as a request to delete.
  EXPECT_EQ(QyMoveFile(dir.Wide("b.txt"), u""), 0);
}

TEST(QyMoveFile, CopiesAcrossFileSystems) {
  TestScratch dir;
  struct stat here, shm;
  // A rename can't cross file systems, so only two different device numbers force the move to copy
  // and then delete.
  if (::stat(dir.Path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
      here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  // The process id keeps runs going on at the same time from sharing a target.
  const std::string target = "/dev/shm/velunor-move-" + std::to_string(::getpid());
  dir.Write("a.bin", std::string(100000, 'm'));
  ASSERT_EQ(QyMoveFile(dir.Wide("a.bin"), plat::FromUtf8(target)), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/a.bin"));
  EXPECT_EQ(std::filesystem::file_size(target), 100000u);
  std::filesystem::remove(target);
}

}  // namespace
