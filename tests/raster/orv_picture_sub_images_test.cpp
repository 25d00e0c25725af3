// Reduced copies of image pictures: every f-th pixel against numpy, the
// factor a drawing scale picks, the memory budget, and the disk cache with
// its expiry and the files it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/scoped_profile_file.h"
#include "foundation/qy_profile_values.h"
#include "graphics/packed_dib.h"
#include "platform/plat_utf8.h"
#include "raster/orv_dib_subsample.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "raster/orv_picture_cache_files.h"
#include "raster_test_util.h"

namespace {

// A picture of the size and depth whose stored row bytes are random.
PackedDib* RandomDib(int width, int height, int bits, unsigned seed) {
  // SampleDib supplies the header and colour table, and only the stored rows are overwritten,
  // padding bytes included. The same seed gives the same rows on each run, because the output of
  // std::mt19937 is fixed by the standard. The caller frees the block.
  PackedDib* dib = raster_test::SampleDib(width, height, bits);
  std::mt19937 random(seed);
  uint8_t* rows = QyDibBits(dib);
  const size_t bytes = size_t{QyDibHeaderStride(*dib)} * height;
  for (size_t i = 0; i < bytes; ++i) rows[i] = static_cast<uint8_t>(random());
  return dib;
}

// The pixel values of a block as the numpy helper writes them: one byte per
// pixel for indexed depths, else the pixel's bytes.
std::string PixelValues(const PackedDib* dib) {
  const int bits = dib->biBitCount;
  // Rows are found by the stride, not by the width, so the random padding at the end of a row
  // never enters the comparison.
  const uint32_t stride = QyDibHeaderStride(*dib);
  const uint8_t* rows = QyDibBits(dib);
  std::string out;
  for (int y = 0; y < dib->biHeight; ++y) {
    const uint8_t* row = rows + size_t{stride} * y;
    for (int x = 0; x < dib->biWidth; ++x) {
      if (bits <= 8) {
        // The leftmost pixel sits in the highest bits of its byte. At 4 bits two pixels share a
        // byte: x = 0 is shifted by 4, x = 1 by 0. At 1 bit, x = 10 is in byte 1 with shift 8 - (1
        // + 2) = 5.
        const int per = 8 / bits, shift = 8 - bits * (1 + x % per);
        out += static_cast<char>((row[x / per] >> shift) & ((1 << bits) - 1));
      } else {
        out.append(reinterpret_cast<const char*>(row + x * (bits / 8)), bits / 8);
      }
    }
  }
  return out;
}

// numpy's [::f, ::f] of the stored rows of each block, in one run.
std::vector<std::string> NumpySubsample(const TestScratch& scratch, const std::vector<const PackedDib*>& dibs,
                                        const std::vector<int>& factors) {
  // The command grows by six arguments for each block: the file of rows, width, height, bits,
  // factor and the file to write. The interpreter is thus started once for all blocks.
  std::string command = "/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/raster/dib_subsample_numpy.py'";
  for (size_t i = 0; i < dibs.size(); ++i) {
    const PackedDib* dib = dibs[i];
    const std::string n = std::to_string(i);
    // Files are numbered by the block's index, which ties result i to dibs[i] and factors[i]. The
    // two vectors must therefore be equally long.
    const std::string rowsPath = scratch.Path("rows" + n + ".bin"), outPath = scratch.Path("numpy" + n + ".bin");
    TestScratch::WriteBytes(rowsPath, std::string(reinterpret_cast<const char*>(QyDibBits(dib)),
                                                  size_t{QyDibHeaderStride(*dib)} * dib->biHeight));
    // A later call in the same scratch folder uses the same names. Without the removal, a run that
    // failed would leave the earlier result to be read as its own.
    std::remove(outPath.c_str());
    command += " '" + rowsPath + "' " + std::to_string(dib->biWidth) + " " + std::to_string(dib->biHeight) + " " +
               std::to_string(dib->biBitCount) + " " + std::to_string(factors[i]) + " '" + outPath + "'";
  }
  RunCommand(command);
  std::vector<std::string> out;
  for (size_t i = 0; i < dibs.size(); ++i) out.push_back(TestScratch::ReadFile(scratch.Path("numpy" + std::to_string(i) + ".bin")));
  return out;
}

// A single block is always number 0, so each call writes over the files of the call before.
std::string NumpySubsample(const TestScratch& scratch, const PackedDib* dib, int factor) {
  return NumpySubsample(scratch, std::vector<const PackedDib*>{dib}, std::vector<int>{factor})[0];
}

// A missing interpreter and a missing numpy both give some other output than the line with 1, and
// the tests that need numpy are then skipped instead of failing.
bool HaveNumpy() { return RunCommand("/usr/bin/python3 -c 'import numpy; print(1)' 2>/dev/null") == "1\n"; }

// The digest file sha256sum gives for a cache file of the picture's path.
std::string Sum(const std::string& cache, const std::u16string& picturePath) {
  // The text has two lines: the 64 hex digits, whose line end comes from cut, and then the
  // picture's path in UTF-8. Because of the path, equal bytes stored for two pictures still have
  // different digest files.
  return RunCommand("sha256sum '" + cache + "' | cut -c1-64") + plat::ToUtf8(picturePath) + "\n";
}

// Sets the file's times from a phrase such as "31 days ago", which touch works out from the
// present moment.
void Touch(const std::string& path, const std::string& when) {
  RunCommand("touch -d '" + when + "' '" + path + "'");
}

// A sample picture reduced by the factor; the sample itself is freed.
PackedDib* ReducedSample(int width, int height, int bits, int factor) {
  PackedDib* sample = raster_test::SampleDib(width, height, bits);
  // The reduced block is a separate one that outlives the sample, and whoever calls this has to
  // free it or hand it on.
  PackedDib* reduced = OrvDibSubsample(sample, factor);
  QyDibFree(sample);
  return reduced;
}

// Settings of the test's own, the cache in its scratch folder.
class SubImages : public ::testing::Test {
 protected:
  // The cache folder is written first and the settings are read afterwards. Both the pictures and
  // the cache lie in this test's scratch folder, so no copy made by another test can be found.
  void SetUp() override {
    QyWriteProfileString(u"OrvPicture", u"CacheFolder", profile.scratch.Wide("cache").c_str());
    OrvPictureReadSubImageSettings();
  }
  // Writes null for the three keys that tests change through Set and reads the settings again, so
  // that a level of 0 or a budget of 1 does not reach the next test. The profile member still
  // exists at this point, since it is destroyed after TearDown.
  void TearDown() override {
    QyWriteProfileString(u"OrvPicture", u"SubImageCache", nullptr);
    QyWriteProfileString(u"OrvPicture", u"SubImageCacheMB", nullptr);
    QyWriteProfileString(u"OrvPicture", u"SubImageCacheDay", nullptr);
    OrvPictureReadSubImageSettings();
  }
  // Writing the profile and reading the settings again belong together here: a test that calls Set
  // works with the new value from the next line on.
  void Set(const char16_t* key, int value) {
    QyWriteProfileInt(u"OrvPicture", key, value);
    OrvPictureReadSubImageSettings();
  }
  // A picture of a BMP file of the given size and depth.
  std::u16string WriteImage(const std::string& name, int width, int height, int bits, unsigned seed = 1) {
    // The seed decides the pixels. Two files with the same size and depth but different seeds
    // differ only in content, which the test of refused cache files relies on. A failed save is
    // reported, but the path is returned all the same.
    OrvImage image;
    image.SetDib(RandomDib(width, height, bits, seed));
    const std::u16string path = profile.scratch.Wide(name);
    EXPECT_EQ(1, image.SaveFile(path, nullptr, nullptr));
    return path;
  }
  // Gives the picture its kind and path only. Nothing is loaded by it, and several tests check
  // through GetContent that the file has stayed unread.
  static void Open(OrvPicture& picture, const std::u16string& path) {
    picture.SetType(kOrvPictureImage, kOrvPictureReleaseOld);
    picture.SetPathName(path.c_str());
  }
  std::string CacheFile(const std::u16string& path, int factor) {
    return plat::ToUtf8(OrvPictureCacheFilePath(path, factor));
  }
  ScopedProfileFile profile;
};

}  // namespace

// Six depths by six factors make 36 cases. None of the factors divides 331 or 245, so each case
// has pixels left over at the right and at the end of the rows.
TEST(OrvDibSubsample, EveryFthPixelOfEveryFthStoredRowAsNumpyTakesThem) {
  if (!HaveNumpy()) GTEST_SKIP() << "numpy is not installed";
  TestScratch scratch;
  struct Case {
    int bits, factor;
    PackedDib *source, *reduced;
  };
  std::vector<Case> cases;
  for (int bits : {1, 4, 8, 16, 24, 32})
    for (int factor : {2, 3, 4, 16, 40, 80}) {
      // Bits times 100 plus the factor gives each case a seed of its own, for example 2480 for 24
      // bits and factor 80.
      PackedDib* source = RandomDib(331, 245, bits, static_cast<unsigned>(bits * 100 + factor));
      cases.push_back({bits, factor, source, OrvDibSubsample(source, factor)});
    }
  std::vector<const PackedDib*> sources;
  std::vector<int> factors;
  // Sources and factors are pushed in the order of the cases, so expected[i] belongs to cases[i].
  for (const Case& c : cases) sources.push_back(c.source), factors.push_back(c.factor);
  const std::vector<std::string> expected = NumpySubsample(scratch, sources, factors);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::to_string(c.bits) + " bits, factor " + std::to_string(c.factor));
    const PackedDib* reduced = c.reduced;
    ASSERT_NE(nullptr, reduced);
    // Sizes are rounded down. With factor 80 the width is 331 / 80 = 4, so pixels 0, 80, 160 and
    // 240 are kept and pixel 320 is dropped, although it is a multiple too.
    EXPECT_EQ(331 / c.factor, reduced->biWidth);
    EXPECT_EQ(245 / c.factor, reduced->biHeight);
    EXPECT_EQ(c.bits, reduced->biBitCount);
    EXPECT_EQ(QyDibHeaderStride(*reduced) * static_cast<uint32_t>(reduced->biHeight), reduced->biSizeImage);
    // Entries are 4 bytes each. For a depth whose header counts no colours, the length is 0 and
    // nothing is compared.
    EXPECT_EQ(0, std::memcmp(QyDibColorTable(c.source), QyDibColorTable(reduced), 4 * c.source->biClrUsed));
    // Tells a helper run that wrote nothing apart from one whose pixels differ.
    EXPECT_FALSE(expected[i].empty());
    EXPECT_EQ(expected[i], PixelValues(reduced));
  }
  // The blocks are needed until the last comparison, as the cases hold plain pointers to both the
  // source and the reduced copy.
  for (Case& c : cases) QyDibFree(c.source), QyDibFree(c.reduced);
}

TEST(OrvDibSubsample, AFourBitImageOfWidthNineKeepsSourcePixelsZeroTwoFourAndSix) {
  // Nine pixels at 4 bits fill four bytes and a half. Half of nine is 4, so pixel 8, alone in its
  // byte, has no place in the reduced row.
  PackedDib* source = raster_test::SampleDib(9, 4, 4);
  uint8_t* rows = QyDibBits(source);
  // Pixel x of memory row y holds (x + 3 y) mod 16.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x) {
      // Two pixels share the byte, so setting one must keep the other. For x = 3 and y = 1, v is 6
      // and goes into the low half of byte 1, while pixel 2 stays in the high half.
      uint8_t& b = rows[y * QyDibHeaderStride(*source) + x / 2];
      const int v = (x + 3 * y) % 16;
      b = static_cast<uint8_t>(x % 2 == 0 ? (b & 0x0F) | (v << 4) : (b & 0xF0) | v);
    }
  PackedDib* reduced = OrvDibSubsample(source, 2);
  ASSERT_NE(nullptr, reduced);
  EXPECT_EQ(4, reduced->biWidth);
  EXPECT_EQ(2, reduced->biHeight);
  const uint8_t* out = QyDibBits(reduced);
  for (int y = 0; y < 2; ++y) {
    const uint8_t* row = out + y * QyDibHeaderStride(*reduced);
    // Reduced row 1 comes from stored row 2, where the values are x + 6. Pixels 0, 2, 4 and 6 give
    // 6, 8, 10 and 12, that is the bytes 0x68 and 0xAC.
    const int source_row = 2 * y;
    EXPECT_EQ((0 + 3 * source_row) % 16, row[0] >> 4);
    EXPECT_EQ((2 + 3 * source_row) % 16, row[0] & 15);
    EXPECT_EQ((4 + 3 * source_row) % 16, row[1] >> 4);
    EXPECT_EQ((6 + 3 * source_row) % 16, row[1] & 15);
  }
  QyDibFree(reduced);
  // Factors of 1 and less make nothing, nor does a factor wider than the image.
  EXPECT_EQ(nullptr, OrvDibSubsample(source, 1));
  EXPECT_EQ(nullptr, OrvDibSubsample(source, 0));
  EXPECT_EQ(nullptr, OrvDibSubsample(source, 10));
  QyDibFree(source);
}

TEST(OrvPictureCacheNames, TheFolderPartAndNameMakeTheBaseAndLongOnesAreCutWithAHash) {
  struct Case {
    // Separators of either kind become underscores, and a drive letter with its colon is dropped.
    // The double underscore is the folder's last separator followed by the one that joins the
    // name. Files at the same place on drives C and D share a base, so the name alone does not
    // tell whose copy a cache file is.
    std::u16string path, base, extension;
  } cases[] = {
      {u"/data/maps/photo.jpg", u"_data_maps__photo", u".jpg"},
      {u"C:\\data\\maps\\photo.jpg", u"_data_maps__photo", u".jpg"},
      {u"D:\\data\\maps\\photo.jpg", u"_data_maps__photo", u".jpg"},
      {u"/data/other/photo.jpg", u"_data_other__photo", u".jpg"},
      {u"photo.tif", u"_photo", u".tif"},
  };
  for (const Case& c : cases) {
    std::u16string base, extension;
    ASSERT_TRUE(OrvPictureCacheBaseName(c.path, &base, &extension));
    EXPECT_EQ(c.base, base);
    EXPECT_EQ(c.extension, extension);
  }
  // Long paths that end alike get names of their own, each short enough
  // for a file name, Japanese ones too.
  const std::u16string tail = std::u16string(240, u'x') + u"/sheet.png";
  std::vector<std::u16string> bases;
  // The first two paths are over 250 characters long and differ in a single letter. The third is
  // shorter in characters, but each of its 200 repeated signs takes 3 bytes in UTF-8, so it is far
  // too long when counted in bytes.
  for (const std::u16string& head : {u"/a/" + tail, u"/b/" + tail, u"/地図/" + std::u16string(200, u'図') + u"/sheet.png"}) {
    std::u16string base, extension;
    ASSERT_TRUE(OrvPictureCacheBaseName(head, &base, &extension));
    EXPECT_LE(base.size(), 251u);
    // The limit of a file name is counted in bytes, with suffix and extension included. The suffix
    // _80 stands for the longest one, as no factor has more than two digits.
    EXPECT_LE(plat::ToUtf8(base + u"_80" + extension).size(), 255u);
    EXPECT_EQ(u'_', base[0]);
    // Cutting takes from the folder part, so the end of the name still shows which file the copy
    // belongs to.
    EXPECT_EQ(u"sheet", base.substr(base.size() - 5));
    bases.push_back(base);
  }
  EXPECT_NE(bases[0], bases[1]);
}

TEST(OrvPictureCacheNames, TheCacheLivesInTheUsersCacheFolderUnlessSetOtherwise) {
  ScopedProfileFile profile;
  const char* saved = std::getenv("XDG_CACHE_HOME");
  // The value is copied because the text getenv points to may change with the next setenv. The
  // pointer itself is used later only to tell whether the variable was set at all.
  const std::string keep = saved ? saved : "";
  setenv("XDG_CACHE_HOME", profile.scratch.Path("xdg").c_str(), 1);
  EXPECT_EQ(profile.scratch.Wide("xdg/velunor/piccache/"), OrvPictureCacheFolder(1));
  // With 0 the folder is the one above, without the part for picture copies.
  EXPECT_EQ(profile.scratch.Wide("xdg/velunor/"), OrvPictureCacheFolder(0));
  // The folder from the profile stands in for the whole of xdg/velunor, and the part for picture
  // copies is still added below it.
  QyWriteProfileString(u"OrvPicture", u"CacheFolder", profile.scratch.Wide("mine").c_str());
  EXPECT_EQ(profile.scratch.Wide("mine/piccache/"), OrvPictureCacheFolder(1));
  EXPECT_EQ(profile.scratch.Wide("mine/piccache/") + u"_data_maps__photo_16.jpg",
            OrvPictureCacheFilePath(u"C:\\data\\maps\\photo.jpg", 16));
  if (saved) setenv("XDG_CACHE_HOME", keep.c_str(), 1);
  else unsetenv("XDG_CACHE_HOME");
}

TEST(OrvPictureCacheNames, AgeIsCountedInWholeDays) {
  const int64_t now = 1700000000;
  EXPECT_EQ(0, OrvPictureCacheAgeDays(now, now));
  // A file time that lies in the future counts as age 0, not as a negative number of days.
  EXPECT_EQ(0, OrvPictureCacheAgeDays(now + 5000, now));
  // One second short of 30 days is still 29. The count moves up only when another 86400 seconds
  // are complete.
  EXPECT_EQ(29, OrvPictureCacheAgeDays(now - 30 * 86400 + 1, now));
  EXPECT_EQ(30, OrvPictureCacheAgeDays(now - 30 * 86400, now));
  EXPECT_EQ(30, OrvPictureCacheAgeDays(now - 31 * 86400 + 1, now));
  EXPECT_EQ(31, OrvPictureCacheAgeDays(now - 31 * 86400, now));
}

TEST_F(SubImages, TheDrawingScalePicksTheFactor) {
  // Both sides are above 1024, the size up to which no copy is made, and 80 still leaves 13 by 13
  // pixels.
  const std::u16string path = WriteImage("wide.bmp", 1100, 1040, 8);
  struct Case {
    double scale;
    // Each limit belongs to the finer side: 0.4 itself needs no copy, 0.2 still takes factor 2 and
    // 0.05 still takes factor 4. Below 0.01 the factor stays at 80 however small the scale gets.
    int factor;  // 0: no reduced image
  } cases[] = {{0.4, 0}, {0.399, 2}, {0.2, 2}, {0.1999, 4}, {0.05, 4}, {0.0499, 16}, {0.02, 16},
               {0.0199, 40}, {0.01, 40}, {0.0099, 80}, {0.0001, 80}};
  OrvPicture picture;
  Open(picture, path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    // Starts as true so that the check below proves GetSubImage has set it, also when it returns
    // null.
    bool callerFrees = true;
    PackedDib* reduced = picture.GetSubImage(c.scale, &callerFrees);
    EXPECT_FALSE(callerFrees);
    if (c.factor == 0) {
      EXPECT_EQ(nullptr, reduced);
      continue;
    }
    ASSERT_NE(nullptr, reduced);
    EXPECT_EQ(1100 / c.factor, reduced->biWidth);
    EXPECT_EQ(1040 / c.factor, reduced->biHeight);
    // The block returned is the very one the picture holds, not a duplicate, and freeing it here
    // would leave the picture with a dangling pointer.
    EXPECT_EQ(reduced, picture.FindSubImage(c.factor));
    EXPECT_TRUE(TestScratch::Exists(CacheFile(path, c.factor)));
  }
  // Ten of the scales gave a copy, but two scales share each factor, and the second found the
  // block of the first.
  EXPECT_EQ(5u, picture.GetSubImageCount());
  // A picture without a file, and a picture of another kind, get none.
  OrvPicture none;
  none.SetType(kOrvPictureImage, kOrvPictureReleaseOld);
  bool callerFrees = false;
  EXPECT_EQ(nullptr, none.GetSubImage(0.1, &callerFrees));
  OrvPicture metafile;
  metafile.SetType(kOrvPictureMetafile, kOrvPictureReleaseOld);
  // The path names a readable image with room for a copy, so only the kind of the picture can be
  // the reason for the null.
  metafile.SetPathName(path.c_str());
  EXPECT_EQ(nullptr, metafile.GetSubImage(0.1, &callerFrees));
}

TEST_F(SubImages, ReducedCopiesHoldTheStoredRowsNumpyTakes) {
  if (!HaveNumpy()) GTEST_SKIP() << "numpy is not installed";
  for (int bits : {4, 8, 24}) {
    SCOPED_TRACE(bits);
    // Neither 1031 nor 1029 is a multiple of 4, and a row of 1031 pixels needs padding at each of
    // these depths.
    const std::u16string path = WriteImage("depth" + std::to_string(bits) + ".bmp", 1031, 1029, bits, bits);
    OrvPicture picture;
    Open(picture, path);
    // The full image has to be loaded here because numpy takes its rows from it. The picture can
    // answer GetSubImage without this call.
    OrvImage* image = picture.GetImage();
    ASSERT_NE(nullptr, image);
    bool callerFrees = false;
    PackedDib* reduced = picture.GetSubImage(0.1, &callerFrees);
    ASSERT_NE(nullptr, reduced);
    EXPECT_EQ(NumpySubsample(profile.scratch, image->GetDib(), 4), PixelValues(reduced));
    // Read back from the disk cache by another picture, the same pixels.
    OrvPicture again;
    Open(again, path);
    // This picture has nothing in memory, so its answer comes from the file the first one wrote.
    // Scale 0.1 had picked factor 4.
    PackedDib* cached = again.FindSubImage(4);
    ASSERT_NE(nullptr, cached);
    EXPECT_EQ(PixelValues(reduced), PixelValues(cached));
    // The content is still null: the pixels were not reduced a second time from the BMP.
    EXPECT_EQ(nullptr, again.GetContent());
  }
}

TEST_F(SubImages, ImagesOf1024PixelsOrFewerEitherWayAreNeverReduced) {
  // One side at 1024 is enough to rule out a copy, even when the other is 4000. The five scales
  // would pick the factors 2, 4, 16, 40 and 80 for a larger image.
  for (const auto& [w, h] : {std::pair{1024, 4000}, std::pair{4000, 1024}, std::pair{1024, 1024}}) {
    const std::u16string path = WriteImage("narrow" + std::to_string(w) + ".bmp", w, h, 8);
    OrvPicture picture;
    Open(picture, path);
    for (double scale : {0.3, 0.1, 0.03, 0.015, 0.001}) {
      bool callerFrees = false;
      EXPECT_EQ(nullptr, picture.GetSubImage(scale, &callerFrees)) << w << " x " << h << " at " << scale;
    }
    EXPECT_EQ(0u, picture.GetSubImageCount());
    // The size is found out without loading the picture's content.
    EXPECT_EQ(nullptr, picture.GetContent());
  }
}

TEST_F(SubImages, LevelOneOnlyLooksInMemoryAndLevelZeroIsOff) {
  const std::u16string path = WriteImage("level.bmp", 1100, 1100, 8);
  {
    // A copy on disk from an earlier run.
    OrvPicture earlier;
    Open(earlier, path);
    bool callerFrees = false;
    ASSERT_NE(nullptr, earlier.GetSubImage(0.3, &callerFrees));
  }
  ASSERT_TRUE(TestScratch::Exists(CacheFile(path, 2)));
  // Scale 0.3 has a copy waiting on disk and 0.1 has none. At both levels the first must not be
  // read and the second must not be made or written.
  for (int level : {1, 0}) {
    Set(u"SubImageCache", level);
    OrvPicture picture;
    Open(picture, path);
    bool callerFrees = false;
    EXPECT_EQ(nullptr, picture.GetSubImage(0.3, &callerFrees)) << level;
    EXPECT_EQ(nullptr, picture.GetSubImage(0.1, &callerFrees)) << level;
    EXPECT_EQ(nullptr, picture.FindSubImage(2)) << level;
    EXPECT_EQ(0u, picture.GetSubImageCount());
    EXPECT_FALSE(TestScratch::Exists(CacheFile(path, 4)));
  }
  // At level 1 a copy kept in memory is found; at 0 not even that.
  Set(u"SubImageCache", 1);
  OrvPicture picture;
  Open(picture, path);
  PackedDib* block = ReducedSample(1100, 1100, 8, 2);
  // After the store returns 1 the picture holds the block, and the test does not free it. Its
  // address is what the next checks compare.
  ASSERT_EQ(1, picture.StoreSubImage(2, block, 1));
  EXPECT_EQ(block, picture.FindSubImage(2));
  bool callerFrees = false;
  EXPECT_EQ(block, picture.GetSubImage(0.3, &callerFrees));
  Set(u"SubImageCache", 0);
  // The block is still stored in the picture, yet at level 0 it is not handed out.
  EXPECT_EQ(nullptr, picture.FindSubImage(2));
}

TEST_F(SubImages, ACopyBeyondTheBudgetIsDrawnAndWrittenButNotKept) {
  Set(u"SubImageCacheMB", 1);
  // The total counts the copies of all pictures in the process, so the checks compare with the
  // value found here and not with 0.
  const uint64_t before = OrvPictureSubImageBytes();
  // 2100 x 2100 at 24 bits: by 2 about 3.2 MiB, by 4 about 0.8 MiB.
  const std::u16string path = WriteImage("budget.bmp", 2100, 2100, 24);
  {
    OrvPicture picture;
    Open(picture, path);
    bool callerFrees = false;
    PackedDib* big = picture.GetSubImage(0.3, &callerFrees);
    ASSERT_NE(nullptr, big);
    // The copy does not fit into the budget, so the picture keeps no pointer to it and the caller
    // has to free it after drawing.
    EXPECT_TRUE(callerFrees);
    EXPECT_EQ(1050, big->biWidth);
    EXPECT_EQ(0u, picture.GetSubImageCount());
    EXPECT_EQ(before, OrvPictureSubImageBytes());
    EXPECT_TRUE(TestScratch::Exists(CacheFile(path, 2)));
    QyDibFree(big);
    // Found on disk, it still cannot be held, and so is not answered.
    EXPECT_EQ(nullptr, picture.FindSubImage(2));
    // A new picture of the file draws the disk copy, its own for the
    // drawing, without reading the file.
    {
      OrvPicture fresh;
      Open(fresh, path);
      bool freshFrees = false;
      PackedDib* fromDisk = fresh.GetSubImage(0.3, &freshFrees);
      ASSERT_NE(nullptr, fromDisk);
      EXPECT_TRUE(freshFrees);
      EXPECT_EQ(1050, fromDisk->biWidth);
      EXPECT_EQ(nullptr, fresh.GetContent());
      EXPECT_EQ(0u, fresh.GetSubImageCount());
      QyDibFree(fromDisk);
    }
    PackedDib* small = picture.GetSubImage(0.1, &callerFrees);
    ASSERT_NE(nullptr, small);
    EXPECT_FALSE(callerFrees);
    EXPECT_EQ(1u, picture.GetSubImageCount());
    // The total counts whole blocks, header included. By 4 the rows alone are 1576 bytes times
    // 525, or 827,400 bytes, which fits into the budget.
    EXPECT_EQ(before + DibTotalSize(small), OrvPictureSubImageBytes());
    // Replacing the copy of a factor: the total follows the blocks.
    PackedDib* other = ReducedSample(1000, 1000, 24, 4);
    ASSERT_EQ(1, picture.StoreSubImage(4, other, 0));
    EXPECT_EQ(before + DibTotalSize(other), OrvPictureSubImageBytes());
  }
  // The picture gives its bytes back when it goes.
  EXPECT_EQ(before, OrvPictureSubImageBytes());
}

TEST_F(SubImages, ADiskCopyIsUsedUpToThirtyWholeDaysAndOnlyWhenNewerThanThePicturesFile) {
  const std::u16string path = WriteImage("aged.bmp", 1100, 1100, 8);
  {
    OrvPicture earlier;
    Open(earlier, path);
    bool callerFrees = false;
    ASSERT_NE(nullptr, earlier.GetSubImage(0.1, &callerFrees));
  }
  const std::string cache = CacheFile(path, 4);
  ASSERT_TRUE(TestScratch::Exists(cache));
  // The picture's file is made older than every age tried below, so only the age of the copy can
  // decide.
  Touch(plat::ToUtf8(path), "60 days ago");
  struct Case {
    const char* age;
    // The limit is counted in whole days: 30 days and a few seconds is still 30 and passes, 31
    // does not.
    bool used;
  } cases[] = {{"1 hour ago", true}, {"30 days ago", true}, {"31 days ago", false}, {"45 days ago", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    Touch(cache, c.age);
    // A new picture for each age has nothing in memory, so it depends on the file just touched.
    OrvPicture picture;
    Open(picture, path);
    EXPECT_EQ(c.used, picture.FindSubImage(4) != nullptr);
  }
  // A longer expiry takes the older copy.
  Set(u"SubImageCacheDay", 50);
  {
    // The copy still has the 45 days of the last case, which were refused under the usual limit
    // and are below 50.
    OrvPicture picture;
    Open(picture, path);
    EXPECT_NE(nullptr, picture.FindSubImage(4));
  }
  // A picture's file written after the copy was made shows another picture.
  Touch(cache, "2 days ago");
  // Both ages are well inside the limit of 50 days, so the refusal comes from the order of the two
  // times alone.
  Touch(plat::ToUtf8(path), "1 day ago");
  OrvPicture picture;
  Open(picture, path);
  EXPECT_EQ(nullptr, picture.FindSubImage(4));
  // Made again, the copy replaces the stale file.
  bool callerFrees = false;
  // With the stale file refused, the copy is made from the picture's file again and written with
  // the present time.
  ASSERT_NE(nullptr, picture.GetSubImage(0.1, &callerFrees));
  OrvPicture again;
  Open(again, path);
  EXPECT_NE(nullptr, again.FindSubImage(4));
}

TEST_F(SubImages, ACacheFileThatIsNotWhatWasWrittenIsNotTrusted) {
  const std::u16string path = WriteImage("hostile.bmp", 1100, 1100, 8);
  // Same size and depth as the first picture but other pixels, so its cache file cannot be told
  // apart by its header.
  const std::u16string other = WriteImage("other.bmp", 1100, 1100, 8, 7);
  for (const std::u16string& p : {path, other}) {
    OrvPicture picture;
    Open(picture, p);
    bool callerFrees = false;
    ASSERT_NE(nullptr, picture.GetSubImage(0.1, &callerFrees));
  }
  const std::string cache = CacheFile(path, 4), otherCache = CacheFile(other, 4);
  const std::string good = TestScratch::ReadFile(cache), goodSum = TestScratch::ReadFile(cache + ".sum");
  ASSERT_FALSE(good.empty());
  // Each check opens a new picture, so no copy from an earlier step can be found in memory.
  auto refused = [&](const char* what) {
    OrvPicture picture;
    Open(picture, path);
    EXPECT_EQ(nullptr, picture.FindSubImage(4)) << what;
  };
  auto restore = [&] {
    // The cache file may be a link at this point. Writing without removing it first would go
    // through the link and change the target instead.
    std::remove(cache.c_str());
    TestScratch::WriteBytes(cache, good);
    TestScratch::WriteBytes(cache + ".sum", goodSum);
  };
  // The digest file written is what sha256sum gives.
  EXPECT_EQ(Sum(cache, path), goodSum);
  {
    OrvPicture picture;
    Open(picture, path);
    ASSERT_NE(nullptr, picture.FindSubImage(4));
  }
  // Cut.
  TestScratch::WriteBytes(cache, good.substr(0, good.size() / 2));
  refused("a cut file");
  // One pixel byte altered, the size kept.
  std::string altered = good;
  // The byte lies in the last stored row. Exclusive or with a value other than 0 always changes
  // it, while the header and the file size stay as they were.
  altered[altered.size() - 10] = static_cast<char>(altered[altered.size() - 10] ^ 0x5A);
  TestScratch::WriteBytes(cache, altered);
  refused("an altered file");
  // Another picture's copy of the same size, with its digest file.
  TestScratch::WriteBytes(cache, TestScratch::ReadFile(otherCache));
  // The digest is right for these bytes, and the size is right as well. What gives the copy away
  // is the path in the second line, which names the other picture.
  TestScratch::WriteBytes(cache + ".sum", TestScratch::ReadFile(otherCache + ".sum"));
  refused("another picture's copy");
  restore();
  std::remove((cache + ".sum").c_str());
  refused("no digest file");
  restore();
  TestScratch::WriteBytes(cache + ".sum", std::string(64, '0') + "\n");
  refused("a wrong digest");
  restore();
  TestScratch::WriteBytes(cache + ".sum", std::string(4096, 'a'));
  refused("a digest file too long");
  // A link planted in the cache's place, to a whole copy with its digest.
  restore();
  const std::string elsewhere = profile.scratch.Path("elsewhere.bmp");
  TestScratch::WriteBytes(elsewhere, good);
  std::remove(cache.c_str());
  ASSERT_EQ(0, symlink(elsewhere.c_str(), cache.c_str()));
  refused("a link");
  // A copy of another size with a digest that holds.
  restore();
  {
    OrvImage wrongSize;
    // A copy of 1100 x 1100 by 4 has to be 275 x 275. The digest file is made anew for this one,
    // so its size is the only thing wrong.
    wrongSize.SetDib(raster_test::SampleDib(300, 275, 8));
    ASSERT_EQ(1, wrongSize.SaveFile(plat::FromUtf8(cache), nullptr, nullptr));
    TestScratch::WriteBytes(cache + ".sum", Sum(cache, path));
  }
  refused("a copy of another size");
  // A file far larger than the copy could be.
  restore();
  {
    // Adds 8 MiB behind a whole copy whose rows take only 276 times 275 bytes. The digest covers
    // the addition too, so it does not give the file away.
    std::string huge = good + std::string(8 << 20, '\0');
    TestScratch::WriteBytes(cache, huge);
    TestScratch::WriteBytes(cache + ".sum", Sum(cache, path));
  }
  refused("a file too large");
  // Made again over a planted link, the link is replaced, its target kept.
  restore();
  std::remove(cache.c_str());
  ASSERT_EQ(0, symlink(elsewhere.c_str(), cache.c_str()));
  {
    OrvPicture picture;
    Open(picture, path);
    bool callerFrees = false;
    ASSERT_NE(nullptr, picture.GetSubImage(0.1, &callerFrees));
  }
  struct stat st {};
  // lstat looks at the name itself, where stat would follow a link and report a regular file in
  // either case.
  ASSERT_EQ(0, lstat(cache.c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(good, TestScratch::ReadFile(elsewhere));
  OrvPicture picture;
  Open(picture, path);
  EXPECT_NE(nullptr, picture.FindSubImage(4));
}
