// Regions of a wide-area set's tiled TIFF entries: the scale a region is
// read at, the set's region cache (the same region twice reads the file
// once, a smaller region inside is served with the cached rectangle), the
// readers the set keeps open, an entry's region through its layer, and a
// striped picture beyond the picture cap read by region.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../support/scoped_profile_file.h"
#include "../support/test_scratch.h"
#include "core/orv_error_codes.h"
#include "foundation/qy_profile_values.h"
#include "raster/orv_image.h"
#include "raster/orv_wai.h"
#include "raster/orv_wtiff.h"
#include "raster_test_util.h"

namespace {

class WaiRegion : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v gdal_translate >/dev/null 2>&1 && command -v gdaladdo >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "GDAL's tools are not installed";
    OrvImage picture;
    picture.SetDib(raster_test::SampleDib(1200, 900, 24));
    const std::string striped = dir.Path("src.tif");
    ASSERT_EQ(picture.SaveFile(plat::FromUtf8(striped), nullptr, nullptr), 1);
    pyramid = dir.Path("p.tif");
    ASSERT_EQ(std::system(("gdal_translate -q -co TILED=YES -co BLOCKXSIZE=256 -co BLOCKYSIZE=256 '" + striped +
                           "' '" + pyramid + "' && gdaladdo -q -r nearest '" + pyramid + "' 2 4 8")
                              .c_str()),
              0);
  }
  TestScratch dir;
  std::string pyramid;
};

}  // namespace

TEST(WaiRegionScale, ScalesBecomePowersOfTwo) {
  const struct {
    double asked, read;
  } cases[] = {{3, 4}, {0.3, 0.25}, {0.7, 1}, {2, 2}, {1.99, 1}, {0.5, 0.5}, {0.51, 1}, {9, 16}, {0.1, 0.0625}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(WaiTiffRegionScale(c.asked), c.read) << c.asked;
  EXPECT_GT(WaiTiffRegionScale(0), 0) << "a scale of 0 still ends";
}

TEST_F(WaiRegion, TheSameRegionTwiceReadsTheFileOnceAndASmallerOneComesFromTheCache) {
  OrvWai set;
  const std::u16string path = plat::FromUtf8(pyramid);
  int32_t rect[4] = {100, 100, 700, 500};
  PackedDib* first = set.GetTiffRegion(path, rect, 0.3);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->biWidth, 150) << "read at 0.25";
  EXPECT_EQ(rect[2], 699);
  EXPECT_EQ(rect[3], 499);
  OrvWTiff* reader = set.GetTiffReader(path);
  ASSERT_NE(reader, nullptr);
  const uint64_t decoded = reader->GetDecodedBlockCount();
  EXPECT_GT(decoded, 0u);
  ASSERT_EQ(set.GetCache().size(), 1u);

  int32_t again[4] = {100, 100, 700, 500};
  EXPECT_EQ(set.GetTiffRegion(path, again, 0.26), first);
  int32_t inside[4] = {200, 150, 600, 400};
  EXPECT_EQ(set.GetTiffRegion(path, inside, 0.25), first);
  EXPECT_EQ(inside[0], 100);
  EXPECT_EQ(inside[1], 100);
  EXPECT_EQ(inside[2], 699);
  EXPECT_EQ(inside[3], 499);
  EXPECT_EQ(reader->GetDecodedBlockCount(), decoded) << "served without reading the file";
  EXPECT_EQ(set.GetCache().size(), 1u);

  // Another scale, or a region reaching outside, is read again.
  int32_t other[4] = {100, 100, 700, 500};
  PackedDib* full = set.GetTiffRegion(path, other, 1);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->biWidth, 600);
  int32_t wider[4] = {100, 100, 701, 500};
  EXPECT_NE(set.GetTiffRegion(path, wider, 0.25), first);
  EXPECT_GT(reader->GetDecodedBlockCount(), decoded);
  EXPECT_EQ(set.GetCache().size(), 3u);
  EXPECT_EQ(set.GetTiffReader(path), reader) << "one reader a path";
  int32_t none[4] = {0, 0, 10, 10};
  EXPECT_EQ(set.GetTiffRegion(dir.Wide("none.tif"), none, 1), nullptr);
}

TEST_F(WaiRegion, AnEntrysRegionThroughItsLayerAndTheReaderGoesWithTheEntry) {
  OrvWai set;
  OrvWaiLayer* layer = set.GetLayer(0);
  ASSERT_EQ(layer->AddImageFile(plat::FromUtf8(pyramid).c_str(), nullptr, 0, 0), 1);
  ASSERT_EQ(layer->GetLoadKind(0), 2);
  EXPECT_EQ(layer->GetImage(0)->f.state & kWaiImageLoaded, 0);
  int32_t rect[4] = {0, 0, 599, 449};  // right and bottom inclusive
  const PackedDib* region = layer->LoadRegion(0, rect, 0.5);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->biWidth, 300);
  EXPECT_EQ(std::abs(region->biHeight), 225);
  EXPECT_EQ(rect[2], 599);
  EXPECT_EQ(rect[3], 449);
  EXPECT_NE(layer->GetImage(0)->f.state & kWaiImageLoaded, 0);
  OrvWTiff* reader = set.GetTiffReader(plat::FromUtf8(pyramid));
  const uint64_t decoded = reader->GetDecodedBlockCount();
  int32_t same[4] = {0, 0, 599, 449};
  EXPECT_EQ(layer->LoadRegion(0, same, 0.5), region) << "the same block again comes from the cache";
  EXPECT_EQ(reader->GetDecodedBlockCount(), decoded);

  ASSERT_EQ(layer->RemoveImage(0), 1);
  EXPECT_TRUE(set.GetCache().empty());
  OrvWTiff* fresh = set.GetTiffReader(plat::FromUtf8(pyramid));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetDecodedBlockCount(), 0u) << "a fresh reader after the entry went";
}

// A striped TIFF larger than one whole read may take (a pixel cap of one
// million here) is refused as a whole picture but listed and read by
// region: what one read decodes is capped, not the picture.
TEST_F(WaiRegion, AStripedTiffBeyondThePictureCapIsReadByRegion) {
  ScopedProfileFile profile;
  ASSERT_EQ(QyWriteProfileInt(u"SystemEnvMgr", u"PictureMaxMegaPixels", 1), 1);
  const std::string striped = dir.Path("src.tif");
  OrvImage whole;
  int code = 0;
  EXPECT_EQ(whole.OpenFile(plat::FromUtf8(striped), &code, nullptr), 0);
  EXPECT_EQ(code, kOrvErrorNoMemory);
  OrvWai set;
  OrvWaiLayer* layer = set.GetLayer(0);
  ASSERT_EQ(layer->AddImageFile(plat::FromUtf8(striped).c_str(), nullptr, 0, 0), 1);
  EXPECT_EQ(layer->GetLoadKind(0), 2);
  OrvImage source;
  ASSERT_EQ(QyWriteProfileInt(u"SystemEnvMgr", u"PictureMaxMegaPixels", 2), 1);
  ASSERT_EQ(source.OpenFile(plat::FromUtf8(striped), &code, nullptr), 1);
  ASSERT_EQ(QyWriteProfileInt(u"SystemEnvMgr", u"PictureMaxMegaPixels", 1), 1);
  for (double scale : {1.0, 0.25}) {
    SCOPED_TRACE(scale);
    int32_t rect[4] = {200, 100, 999, 799};
    const PackedDib* region = layer->LoadRegion(0, rect, scale);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->biWidth, static_cast<int>(800 * scale));
    // Nearest samples of the picture's own pixels (rows counted from the
    // top; at a quarter the first row and every fourth column).
    const PackedDib* full = source.GetDib();
    const int height = std::abs(region->biHeight), rows = scale == 1.0 ? height : 1;
    const int step = static_cast<int>(1 / scale);
    for (int y = 0; y < rows; y += 7)
      for (int x = 0; x < region->biWidth; x += 13)
        EXPECT_EQ(raster_test::PixelColour(region, x, height - 1 - y),
                  raster_test::PixelColour(full, 200 + x * step, std::abs(full->biHeight) - 1 - (100 + y)))
            << x << "," << y;
  }
}
