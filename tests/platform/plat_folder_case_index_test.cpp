// The kept folder listings of the case-insensitive look-up: a name added,
// removed or renamed is seen at once, whether the folder changed long after
// its listing was read or within the same tick of the file system's clock.
#include "platform/plat_folder_case_index.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "../support/test_scratch.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace {

// Sets the folder's modification time an hour back, so that its listing
// counts as settled and is kept.
void Settle(const std::string& folder) {
  timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

TEST(FolderCaseIndex, SeesEveryChangeOfAKeptListing) {
  TestScratch scratch;
  plat::ForgetFolderCaseIndexes();
  scratch.Write("Alpha.TXT");
  Settle(scratch.Path());
  EXPECT_EQ(plat::FindNameInFolderIgnoreCase(scratch.Path(), u"alpha.txt"), "Alpha.TXT");
  EXPECT_FALSE(plat::FindNameInFolderIgnoreCase(scratch.Path(), u"beta.txt"));

  // Added, renamed and removed, each immediately after the last look-up.
  scratch.Write("BETA.txt");
  EXPECT_EQ(plat::FindNameInFolderIgnoreCase(scratch.Path(), u"beta.TXT"), "BETA.txt");
  ASSERT_EQ(std::rename(scratch.Path("Alpha.TXT").c_str(), scratch.Path("gamma.txt").c_str()), 0);
  EXPECT_FALSE(plat::FindNameInFolderIgnoreCase(scratch.Path(), u"ALPHA.txt"));
  EXPECT_EQ(plat::FindNameInFolderIgnoreCase(scratch.Path(), u"Gamma.Txt"), "gamma.txt");
  ASSERT_EQ(std::remove(scratch.Path("gamma.txt").c_str()), 0);
  EXPECT_FALSE(plat::FindNameInFolderIgnoreCase(scratch.Path(), u"gamma.txt"));
}

TEST(FolderCaseIndex, AChangeThatKeepsTheFolderTimeIsStillSeen) {
  // Changes a moment apart can share one tick of the file system's clock and
  // leave the folder's modification time unchanged; the listing read between
  // them must not be kept.
  TestScratch scratch;
  plat::ForgetFolderCaseIndexes();
  for (int i = 0; i < 50; ++i) {
    const std::string name = "file" + std::to_string(i) + ".DAT";
    scratch.Write(name);
    EXPECT_EQ(plat::FindNameInFolderIgnoreCase(scratch.Path(), plat::FromUtf8("FILE" + std::to_string(i) + ".dat")),
              name);
  }
}

TEST(FolderCaseIndex, TheFirstNameInOrderWinsAndAFolderReplacedIsReadAgain) {
  TestScratch scratch;
  plat::ForgetFolderCaseIndexes();
  const std::string folder = scratch.Path("data");
  scratch.Write("data/readme.txt");
  scratch.Write("data/README.txt");
  Settle(folder);
  EXPECT_EQ(plat::FindNameInFolderIgnoreCase(folder, u"ReadMe.txt"), "README.txt");

  // Another folder put in its place with the same time: its own entries count.
  std::filesystem::rename(folder, scratch.Path("old"));
  scratch.Write("data/Other.txt");
  Settle(folder);
  EXPECT_FALSE(plat::FindNameInFolderIgnoreCase(folder, u"readme.txt"));
  EXPECT_EQ(plat::FindNameInFolderIgnoreCase(folder, u"other.TXT"), "Other.txt");
  EXPECT_FALSE(plat::FindNameInFolderIgnoreCase(scratch.Path("missing"), u"x"));
}

TEST(FolderCaseIndex, FindPathIgnoreCaseGoesThroughKeptListings) {
  TestScratch scratch;
  plat::ForgetFolderCaseIndexes();
  scratch.Write("Maps/Sheet1.TIF");
  Settle(scratch.Path());
  Settle(scratch.Path("Maps"));
  const std::u16string wanted = scratch.Wide("maps/sheet1.tif");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(plat::FindPathIgnoreCase(wanted), scratch.Wide("Maps/Sheet1.TIF"));
  EXPECT_FALSE(plat::FindPathIgnoreCase(scratch.Wide("maps/sheet2.tif")));
  scratch.Write("Maps/SHEET2.tif");
  EXPECT_EQ(plat::FindPathIgnoreCase(scratch.Wide("maps/sheet2.tif")), scratch.Wide("Maps/SHEET2.tif"));
}

}  // namespace
