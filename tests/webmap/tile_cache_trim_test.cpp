// The disk cache: names, measuring and trimming by last access.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>

#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "webmap/tile_cache_trim.h"

namespace fs = std::filesystem;

namespace {

uint64_t g_free = 0;
bool g_freeKnown = true;
bool FakeFree(const std::u16string&, uint64_t* bytes) {
  *bytes = g_free;
  return g_freeKnown;
}

class CacheTrim : public ::testing::Test {
 protected:
  void SetUp() override {
    QySetProfileFile(plat::FromUtf8(scratch.Path("velunor.ini")).c_str());
    previous = SetTileFreeSpaceQuery(&FakeFree);
    g_freeKnown = true;
    g_free = 10ull << 30;
    root = scratch.Path("cache") + "/";
  }
  void TearDown() override {
    SetTileFreeSpaceQuery(previous);
    QyResetProfileStore();
  }
  // A file of the size whose last access is `age` seconds before a base time.
  void File(const std::string& relative, size_t size, int age) {
    const std::string path = root + relative;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    utimbuf t{static_cast<time_t>(1700000000 - age), static_cast<time_t>(1700000000)};
    utime(path.c_str(), &t);
  }
  bool Exists(const std::string& relative) { return fs::exists(root + relative); }
  int64_t Kb(const std::string& folder) {
    return MeasureTileCacheFolder(plat::FromUtf8(root + folder), nullptr, nullptr);
  }
  TestScratch scratch;
  TileFreeSpaceQuery previous = nullptr;
  std::string root;
};

}  // namespace

TEST(CacheNames, HashNamesAndSetFolders) {
  EXPECT_EQ(u"B5C21D44BB7A1A8CD6E35020161485841AF4049F", HashNameOfText(u"abc"));
  EXPECT_EQ(u"std", TileSetFolderName(u"std-1"));
  EXPECT_EQ(u"toho1", TileSetFolderName(u"toho1-1"));
  EXPECT_EQ(u"anaglyphmap_color", TileSetFolderName(u"anaglyphmap_color"));
  EXPECT_EQ(u"a-0", TileSetFolderName(u"a-0"));
  EXPECT_EQ(u"a-b", TileSetFolderName(u"a-b"));
  // Names from project files never leave the cache folder.
  EXPECT_EQ(u"_.._x", SafeCacheComponent(u"/../x"));
  EXPECT_EQ(u"_..", SafeCacheComponent(u".."));
  EXPECT_EQ(u"_", SafeCacheComponent(u""));
  EXPECT_EQ(u"C__tiles_a_b", SafeCacheComponent(u"C:\\tiles\\a?b"));
}

TEST_F(CacheTrim, SizesCountInWholeKilobytesAndDotNamesAreSkipped) {
  File("CJ4/a/1.png", 1, 10);
  File("CJ4/a/2.png", 1025, 10);
  File("CJ4/.hidden/3.png", 5000, 10);
  File("CJ4/a/.4.png", 5000, 10);
  int64_t kb = 0, count = 0;
  MeasureTileCacheFolder(plat::FromUtf8(root + "CJ4/"), &kb, &count);
  EXPECT_EQ(3, kb);
  EXPECT_EQ(2, count);
}

TEST_F(CacheTrim, OldestAccessGoesFirstUntilMoreThanTheExcessIsGone) {
  for (int i = 0; i < 10; ++i) File("CJ4/s/" + std::to_string(i) + ".png", 1024, 100 - i);  // 0 is oldest
  EXPECT_EQ(0, TrimTileCacheByAge(plat::FromUtf8(root + "CJ4/"), 11));  // 1 KB under the limit
  EXPECT_EQ(0, TrimTileCacheByAge(plat::FromUtf8(root + "CJ4/"), 10));
  EXPECT_EQ(4, TrimTileCacheByAge(plat::FromUtf8(root + "CJ4/"), 7));  // 3 KB over: 4 go
  for (int i = 0; i < 10; ++i) EXPECT_EQ(i >= 4, Exists("CJ4/s/" + std::to_string(i) + ".png")) << i;
}

TEST_F(CacheTrim, ExitTrimFollowsTheSettingAndTheFreeSpace) {
  struct Case {
    int setting;  // 0 for no setting (the exit default -1)
    uint64_t freeBytes;
    bool known;
    int64_t expectKb;  // per folder after trimming
  } cases[] = {
      {-2, 10ull << 30, true, 20},  // nothing is trimmed
      {12, 10ull << 30, true, 12},
      {0, 150ull * 1024, true, 15},  // a tenth of 150 KB free
      {0, 0, false, 20},                  // the free space is unknown: nothing is deleted
  };
  for (const Case& c : cases) {
    fs::remove_all(root);
    for (int i = 0; i < 20; ++i) {
      File("CJ4/s/" + std::to_string(i), 1000, 100 - i);
      File("CJ3/m/" + std::to_string(i), 1000, 100 - i);
    }
    if (c.setting != 0)
      QyWriteProfileInt(u"CJBK", u"MaxCacheKB", c.setting);
    else
      QyWriteProfileString(u"CJBK", u"MaxCacheKB", nullptr);
    g_free = c.freeBytes;
    g_freeKnown = c.known;
    TileCacheEnsureSpace(plat::FromUtf8(root), -1);
    EXPECT_LE(Kb("CJ4/"), c.expectKb) << c.setting;
    EXPECT_GE(Kb("CJ4/"), c.expectKb - 1) << c.setting;
    EXPECT_LE(Kb("CJ3/"), c.expectKb) << c.setting;
  }
}

TEST_F(CacheTrim, AZeroLimitDeletesTheFolderWhole) {
  File("CJ4/s/1.png", 10, 1);
  TrimTileCacheFolder(plat::FromUtf8(root + "CJ4/"), 0);
  EXPECT_FALSE(Exists("CJ4"));
  EXPECT_TRUE(fs::exists(root));
}
