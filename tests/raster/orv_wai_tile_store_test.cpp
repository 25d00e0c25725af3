// Tiled image stores in a wide-area image set: entries made from a store's
// header, block and CMYK mark; regions read through one open store per
// canonical path with the layer's ink and a tile cache of half the set's;
// the set's reset emptying the stores' caches and an entry's removal closing
// its store. Codec regions: the scale they are read at and the set's cache.
#include <gtest/gtest.h>

#include <string>

#include "../support/test_scratch.h"
#include "raster/orv_image.h"
#include "raster/orv_wai.h"
#include "raster/orv_wimage.h"
#include "raster_test_util.h"
#include "wimage_test_writer.h"

namespace {

class WaiTileStore : public ::testing::Test {
 protected:
  void SetUp() override {
    picture = raster_test::SampleDib(400, 300, 8);
    half = raster_test::SampleDib(200, 150, 4);
    wimage_test::Store s;
    s.width = 400, s.height = 300, s.bits = 8, s.colorsUsed = 256;
    std::memcpy(s.palette, QyDibColorTable(picture), 1024);
    s.cmyk = 0;
    s.coord.Type = kCoordPlane;
    s.coord.RectKei = 9;
    s.coord.RectQP[0] = _FPOINT(-1000, 2000, 0);
    s.coord.RectQP[2] = _FPOINT(-600, 2300, 0);
    s.levels = {picture, half};
    s.descriptors[1] = 0x84;  // a 4-bit grey ramp at half size
    s.scratch = dir.Path();
    path = dir.Path("ortho.wnai");
    wimage_test::Save(path, wimage_test::Build(s).bytes);
    set.SetCacheSize(3);
    layer = new OrvWaiLayer;
    set.AddLayer(layer);
  }
  void TearDown() override {
    QyDibFree(picture);
    QyDibFree(half);
  }
  TestScratch dir;
  PackedDib* picture = nullptr;
  PackedDib* half = nullptr;
  std::string path;
  OrvWai set;
  OrvWaiLayer* layer = nullptr;
};

}  // namespace

TEST_F(WaiTileStore, AnEntryTakesTheStoresHeaderBlockAndCmykMark) {
  ASSERT_EQ(layer->AddImageFile(plat::FromUtf8(path).c_str(), nullptr, 7, 0), 1);
  const _OrvWaiImage* entry = layer->GetImage(0);
  EXPECT_EQ(entry->f.header.biSize, 40u);
  EXPECT_EQ(entry->f.header.biWidth, 400);
  EXPECT_EQ(entry->f.header.biHeight, 300);
  EXPECT_EQ(entry->f.header.biBitCount, 8);
  EXPECT_EQ(entry->f.header.biClrUsed, 256u);
  EXPECT_EQ(entry->f.coord.RectKei, 9);
  EXPECT_EQ(double(entry->f.coord.RectQP[2].x), -600);
  EXPECT_EQ(entry->f.cmyk, 0);
  EXPECT_EQ(entry->f.WE, 7);
  EXPECT_EQ(layer->GetLoadKind(0), 3);
  // A store that does not open is listed from the given block only when
  // missing files are allowed, with a zero header.
  const std::u16string gone = plat::FromUtf8(dir.Path("gone.wnai"));
  EXPECT_EQ(layer->AddImageFile(gone.c_str(), &entry->f.coord, 0, 0), -1);
  ASSERT_EQ(layer->AddImageFile(gone.c_str(), &entry->f.coord, 0, 1), 2);
  EXPECT_EQ(layer->GetImage(1)->f.header.biSize, 0u);
  EXPECT_EQ(layer->GetImage(1)->f.coord.RectKei, 9);
  EXPECT_EQ(layer->GetTileStoreOfImage(1), nullptr);
}

TEST_F(WaiTileStore, RegionsComeFromOneStorePerCanonicalPath) {
  ASSERT_EQ(layer->AddImageFile(plat::FromUtf8(path).c_str(), nullptr, 0, 0), 1);
  int32_t rect[4] = {-10, 20, 129, 99};
  PackedDib* got = layer->LoadRegion(0, rect, 1);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(rect[0], 0) << "the rectangle handed back is the clipped one";
  ASSERT_EQ(got->biWidth, 130);
  ASSERT_EQ(got->biHeight, 80);
  for (int y = 0; y < 80; y += 9)
    for (int x = 0; x < 130; x += 7)
      EXPECT_EQ(raster_test::PixelColour(got, x, 79 - y), raster_test::PixelColour(picture, x, 299 - (20 + y)));
  EXPECT_TRUE(set.GetCache().empty()) << "store regions are not in the set's cache";
  EXPECT_NE(layer->GetImage(0)->f.state & kWaiImageLoaded, 0);
  ASSERT_EQ(set.GetTileStores().size(), 1u);
  OrvWImage* store = set.GetTileStores()[0];
  EXPECT_EQ(store->GetCacheLimit(), 3u * 1048576 / 2);
  EXPECT_GT(store->GetCachedTileCount(), 0u);
  // The same file by another spelling is the same store.
  const std::string other = dir.Path("./sub/../ortho.wnai");
  EXPECT_EQ(set.GetTileStore(plat::FromUtf8(other)), store);
  EXPECT_EQ(layer->GetTileStoreOfImage(0), store);
  EXPECT_EQ(set.GetTileStores().size(), 1u);
  // At half scale the grey ramp starts at the layer's ink.
  layer->Color = 0x0000FF;
  int32_t all[4] = {0, 0, 399, 299};
  PackedDib* ramp = layer->LoadRegion(0, all, 0.5);
  ASSERT_NE(ramp, nullptr);
  ASSERT_EQ(ramp->biBitCount, 4);
  const uint8_t* table = QyDibColorTable(ramp);
  EXPECT_EQ(table[0] | table[1] << 8 | table[2] << 16, 0xFF0000) << "red first (blue, green, red bytes)";
  // The set's reset empties the store's cache; removing the entry closes it.
  set.DropCache(nullptr);
  EXPECT_EQ(store->GetCachedTileCount(), 0u);
  EXPECT_EQ(store->GetCacheBytes(), 0u);
  ASSERT_EQ(layer->RemoveImage(0), 1);
  EXPECT_TRUE(set.GetTileStores().empty());
}

TEST(WaiCanonicalPath, DotFoldersGo) {
  const struct {
    const char16_t* path;
    const char16_t* canonical;
  } cases[] = {{u"/a/b/c.wnai", u"/a/b/c.wnai"},     {u"/a/./b/../c.wnai", u"/a/c.wnai"},
               {u"/a//b/c.wnai", u"/a/b/c.wnai"},     {u"D:\\p\\img\\..\\x.wnai", u"D:\\p\\x.wnai"},
               {u"\\\\srv\\share\\.\\x.wnai", u"\\\\srv\\share\\x.wnai"}, {u"/../x.wnai", u"/x.wnai"},
               {u"a/../../x.wnai", u"../x.wnai"}};
  for (const auto& c : cases) EXPECT_EQ(WaiCanonicalPath(c.path), c.canonical);
}

TEST(WaiCodecRegion, ScalesAreRoundedForCodecs) {
  const struct {
    double asked, read;
  } cases[] = {{0.3, 1}, {0.1, 0.128}, {0.0005, 0.001}, {3, 4}, {0.7, 1}, {1.5, 1}, {2, 2}, {0.2, 0.256}, {0.5, 1}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(WaiCodecRegionScale(c.asked), c.read) << c.asked;
}

TEST(WaiCodecRegion, ACachedRegionIsServedAndOthersTrimTheCache) {
  OrvWai set;
  set.SetCacheSize(1);
  int32_t held[4] = {0, 0, 299, 199};
  PackedDib* cached = raster_test::SampleDib(300, 200, 24);
  set.AddCacheEntry(cached, u"/d/x.ecw", held, 1);
  int32_t rect[4] = {10, 20, 100, 150};
  EXPECT_EQ(set.GetCodecRegion(u"/d/x.ecw", rect, 0.8), cached);
  EXPECT_EQ(rect[2], 299);
  EXPECT_EQ(rect[3], 199);
  // No decoder here: an uncached region is null, after the cache (180 KB and
  // two of 600 KB) is trimmed to its 1 MiB, oldest first.
  for (int i = 0; i < 2; ++i) set.AddCacheEntry(raster_test::SampleDib(500, 400, 24), u"/d/y.sid", nullptr, 0);
  int32_t other[4] = {0, 0, 10, 10};
  EXPECT_EQ(set.GetCodecRegion(u"/d/z.jp2", other, 1), nullptr);
  EXPECT_EQ(set.GetCache().size(), 1u);
}
