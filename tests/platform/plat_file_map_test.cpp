#include "platform/plat_file_map.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "../support/test_scratch.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ReadOnlyFileMap, MapsTheWholeFileAndNothingOfWhatCannotBeMapped) {
  TestScratch scratch;
  // A Japanese name, binary bytes with a NUL among them.
  const std::string whole = std::string("II*\0", 4) + "測量" + std::string(70000, '\x7f') + "end";
  WriteFile(scratch.Path("現場写真.tif"), whole);
  WriteFile(scratch.Path("empty.tif"), "");
  mkdir(scratch.Path("folder.tif").c_str(), 0700);

  const plat::ReadOnlyFileMap map(scratch.Wide("現場写真.tif"));
  ASSERT_TRUE(map.IsMapped());
  ASSERT_EQ(map.size(), whole.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.data()), map.size()), whole);

  for (const char* name : {"empty.tif", "missing.tif", "folder.tif"}) {
    const plat::ReadOnlyFileMap none(scratch.Wide(name));
    EXPECT_FALSE(none.IsMapped()) << name;
    EXPECT_EQ(none.size(), 0u) << name;
    EXPECT_EQ(none.data(), nullptr) << name;
  }
}

// The copy-on-write map takes writes into its own pages: the file keeps its
// bytes, and a second map sees them as they are on disk. An empty file opens
// and maps nothing; a missing file or a folder does not open.
TEST(CopyOnWriteFileMap, WritesChangeTheMappedCopyOnly) {
  TestScratch scratch;
  const std::string whole = std::string("\x01\x00\x00\x00", 4) + std::string(9000, 'p');
  WriteFile(scratch.Path("点群.pcl.cps"), whole);
  WriteFile(scratch.Path("empty.cps"), "");
  mkdir(scratch.Path("folder.cps").c_str(), 0700);
  {
    plat::CopyOnWriteFileMap map(scratch.Wide("点群.pcl.cps"));
    ASSERT_TRUE(map.IsMapped());
    ASSERT_TRUE(map.IsOpened());
    ASSERT_EQ(map.size(), whole.size());
    map.data()[0] = 'X';
    map.data()[8999] = 'Y';
    EXPECT_EQ(map.data()[0], 'X');
    const plat::CopyOnWriteFileMap other(scratch.Wide("点群.pcl.cps"));
    EXPECT_EQ(other.data()[0], 1);
    EXPECT_EQ(other.data()[8999], 'p');
  }
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("点群.pcl.cps")), whole);
  const plat::CopyOnWriteFileMap empty(scratch.Wide("empty.cps"));
  EXPECT_TRUE(empty.IsOpened());
  EXPECT_FALSE(empty.IsMapped());
  for (const char* name : {"missing.cps", "folder.cps"}) {
    const plat::CopyOnWriteFileMap none(scratch.Wide(name));
    EXPECT_FALSE(none.IsOpened()) << name;
    EXPECT_EQ(none.data(), nullptr) << name;
  }
}

}  // namespace
