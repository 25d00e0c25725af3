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

}  // namespace
