// The memory tile cache, the tile image loader and the tile adjustments.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <fstream>
#include <limits>

#include "../support/test_scratch.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_image_png.h"
#include "webmap/orv_cjbk.h"
#include "webmap/tile_adjust.h"
#include "webmap/tile_image_loader.h"
#include "webmap/tile_memory_cache.h"
#include "webmap/tile_painting.h"

namespace {

PackedDib* Solid24(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  PackedDib* dib = OrvAllocDib(w, h, 24, 0);
  const uint32_t stride = QyDibStride(static_cast<uint64_t>(w) * 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = QyDibBits(dib) + y * stride + 3 * x;
      p[0] = b, p[1] = g, p[2] = r;
    }
  return dib;
}

// A 4 x 1 palette PNG: entries red, green, blue and green again; the file
// marks entry 1 transparent.
std::u16string WritePalettePng(const std::string& path) {
  OrvImage image;
  PackedDib* dib = OrvAllocDib(4, 1, 8, 4);
  uint8_t* t = QyDibColorTable(dib);
  const uint8_t colours[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 0}};
  for (int i = 0; i < 4; ++i) std::memcpy(t + 4 * i, colours[i], 3);
  for (int x = 0; x < 4; ++x) QyDibBits(dib)[x] = static_cast<uint8_t>(x);
  image.SetDib(dib);
  image.SetTransparent(1);
  image.SetTransparentColor(0x00FF00);  // green
  const std::u16string name = plat::FromUtf8(path);
  EXPECT_EQ(1, PngWriteImage(name, image));
  return name;
}

void SetWriteTime(const std::string& path, int64_t seconds) {
  utimbuf times{static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
  utime(path.c_str(), &times);
}

}  // namespace

TEST(TileMemoryCache, ReleasesTheLeastRecentlyUsedImagesBeyondItsCapacity) {
  TileMemoryCache cache(4000);
  for (int i = 0; i < 4001; ++i) cache.Put(u"k" + plat::FromUtf8(std::to_string(i)), Solid24(1, 1, 0, 0, 0), 0);
  for (int i = 0; i < 4001; ++i)
    ASSERT_NE(nullptr, cache.Get(u"k" + plat::FromUtf8(std::to_string(i)))) << i;
  // The look-ups restamped every entry in order; one more key releases all
  // but the newest.
  cache.Put(u"k4001", Solid24(1, 1, 0, 0, 0), 0);
  int live = 0;
  for (int i = 0; i < 4002; ++i) live += cache.Get(u"k" + plat::FromUtf8(std::to_string(i))) != nullptr;
  EXPECT_EQ(2, live);
  EXPECT_EQ(4002u, cache.EntryCount());
  // A released entry answers none and takes a new image in place.
  EXPECT_EQ(nullptr, cache.Get(u"k0"));
  cache.Put(u"k0", Solid24(1, 1, 0, 0, 0), 7);
  int32_t colour = 0;
  EXPECT_NE(nullptr, cache.Get(u"k0", &colour));
  EXPECT_EQ(7, colour);
  EXPECT_EQ(4002u, cache.EntryCount());
}

TEST(TileMemoryCache, FirstReleaseComesWithTheSecondKeyBeyondCapacity) {
  TileMemoryCache cache(3);
  for (int i = 0; i < 4; ++i) cache.Put(u"k" + plat::FromUtf8(std::to_string(i)), Solid24(1, 1, 0, 0, 0), 0);
  int live = 0;
  for (int i = 0; i < 4; ++i) live += cache.Get(u"k" + plat::FromUtf8(std::to_string(i))) != nullptr;
  EXPECT_EQ(4, live);
  TileMemoryCache second(3);
  for (int i = 0; i < 5; ++i) second.Put(u"k" + plat::FromUtf8(std::to_string(i)), Solid24(1, 1, 0, 0, 0), 0);
  live = 0;
  for (int i = 0; i < 5; ++i) live += second.Get(u"k" + plat::FromUtf8(std::to_string(i))) != nullptr;
  EXPECT_EQ(2, live);  // the one inserted last before the fifth, and the fifth
  second.Put(u"missing", kTileMissingMarker, 0);
  second.Clear();  // the marker is not freed (a free of it would crash)
  EXPECT_EQ(0u, second.EntryCount());
}

class TileLoader : public ::testing::Test {
 protected:
  void SetUp() override { TileMemoryCache::Instance()->Clear(); }
  void TearDown() override { TileMemoryCache::Instance()->Clear(); }
  TestScratch scratch;
  OrvCJBK background;
};

TEST_F(TileLoader, CachedFilesOlderThanTheLimitAreStaleAndUndecodableOnesAreDeleted) {
  OrvImage image;
  image.SetDib(Solid24(4, 4, 10, 20, 30));
  const std::string fresh = scratch.Path("fresh.png"), stale = scratch.Path("stale.png");
  ASSERT_EQ(1, PngWriteImage(plat::FromUtf8(fresh), image));
  ASSERT_EQ(1, PngWriteImage(plat::FromUtf8(stale), image));
  ASSERT_EQ(30, background.CacheDays);
  SetWriteTime(fresh, background.CreatedAt - 30 * 86400 - 3600);
  SetWriteTime(stale, background.CreatedAt - 31 * 86400);
  EXPECT_NE(nullptr, background.LoadTileImage(plat::FromUtf8(fresh), OrvCJBK::kLoadCacheFile, 0, nullptr));
  EXPECT_EQ(nullptr, background.LoadTileImage(plat::FromUtf8(stale), OrvCJBK::kLoadCacheFile, 0, nullptr));
  EXPECT_TRUE(std::ifstream(stale).good());  // stale is left for the download to overwrite
  // Without the cache-file flag the age does not count.
  EXPECT_NE(nullptr, background.LoadTileImage(plat::FromUtf8(stale), 0, 0, nullptr));

  const std::string webp = scratch.Path("tile.webp"), junk = scratch.Path("junk.png");
  std::ofstream(webp) << "RIFF....WEBP";
  std::ofstream(junk) << "not a png";
  EXPECT_EQ(nullptr, background.LoadTileImage(plat::FromUtf8(webp), OrvCJBK::kLoadCacheFile,
                                               OrvCJBK::kFormatWebP, nullptr));
  EXPECT_FALSE(std::ifstream(webp).good());
  EXPECT_EQ(nullptr, background.LoadTileImage(plat::FromUtf8(junk), OrvCJBK::kLoadCacheFile, 0, nullptr));
  EXPECT_FALSE(std::ifstream(junk).good());
  // The user's own tile folder is never cleaned.
  std::ofstream(junk) << "not a png";
  background.TileFolderMode = 1;
  EXPECT_EQ(nullptr, background.LoadTileImage(plat::FromUtf8(junk), OrvCJBK::kLoadCacheFile, 0, nullptr));
  EXPECT_TRUE(std::ifstream(junk).good());
}

TEST_F(TileLoader, ExactlyThePixelsOfTheTransparentPaletteEntryBecomeTransparent) {
  const std::u16string path = WritePalettePng(scratch.Path("palette.png"));
  int32_t colour = 0;
  PackedDib* tile = background.LoadTileImage(path, 0, OrvCJBK::kFormatPng, &colour);
  ASSERT_NE(nullptr, tile);
  EXPECT_EQ(static_cast<int32_t>(0x8000FF00u), colour);  // the entry's colour, top bit set
  ASSERT_EQ(32, tile->biBitCount);
  const uint8_t* p = QyDibBits(tile);
  EXPECT_EQ(255, p[3]);       // red
  EXPECT_EQ(0, p[4 + 3]);     // entry 1, the transparent green
  EXPECT_EQ(255, p[8 + 3]);   // blue
  EXPECT_EQ(255, p[12 + 1]);  // entry 3 is green too
  // The memory cache now answers the same image and colour.
  int32_t again = 0;
  EXPECT_EQ(tile, background.LoadTileImage(path, 0, OrvCJBK::kFormatPng, &again));
  EXPECT_EQ(colour, again);
}

TEST(TileConvert, TwentyFourBitKeyAndUnchangedImages) {
  PackedDib* keyed = ConvertTileImage(Solid24(2, 2, 1, 2, 3), nullptr, nullptr,
                                      static_cast<int32_t>(0x80030201u));  // red 1, green 2, blue 3
  ASSERT_EQ(32, keyed->biBitCount);
  EXPECT_EQ(255, QyDibBits(keyed)[3]);  // blue 1 green 2 red 3 is not the key (red 1, blue 3)
  QyDibFree(keyed);
  PackedDib* same = Solid24(2, 2, 3, 2, 1);
  EXPECT_EQ(same, ConvertTileImage(same, nullptr, nullptr, 0));
  PackedDib* key = ConvertTileImage(same, nullptr, nullptr, static_cast<int32_t>(0x80030201u));
  EXPECT_EQ(0, QyDibBits(key)[3]);
  QyDibFree(key);
}

TEST(TileAdjust, GreyBrightenFadeTable) {
  struct Case {
    int mono, gamma, alpha, bits;
    uint8_t in[3], out[3];
    int flags;
  } cases[] = {
      {1, 0, 0, 24, {0, 0, 0}, {30, 30, 30}, 1},
      {1, 0, 0, 24, {255, 255, 255}, {255, 255, 255}, 1},
      {1, 0, 0, 32, {0, 0, 0}, {0, 0, 0}, 1},
      {0, 0, 50, 24, {0, 0, 0}, {127, 127, 127}, 4},
      {0, 0, 50, 24, {255, 255, 255}, {255, 255, 255}, 4},
      {0, 0, 100, 24, {10, 200, 0}, {255, 255, 255}, 4},
      {0, 50, 0, 24, {64, 64, 0}, {127, 127, 0}, 2},
      {0, 100, 0, 24, {1, 200, 0}, {255, 255, 0}, 2},
      {0, 150, 0, 24, {1, 200, 0}, {255, 255, 0}, 2},
  };
  for (const Case& c : cases) {
    OrvCJBK b;
    b.Mono = c.mono;
    b.GammaLevel = c.gamma;
    b.Alpha = c.alpha;
    PackedDib* dib = OrvAllocDib(1, 1, c.bits, 0);
    std::memcpy(QyDibBits(dib), c.in, 3);
    if (c.bits == 32) QyDibBits(dib)[3] = 99;
    int flags = 0;
    PackedDib* out = b.AdjustTileImage(dib, &flags);
    ASSERT_NE(dib, out);
    EXPECT_EQ(c.flags, flags);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.out[i], QyDibBits(out)[i]) << c.mono << c.gamma << c.alpha << " " << i;
    EXPECT_EQ(c.in[0], QyDibBits(dib)[0]);  // the given image is untouched
    if (c.bits == 32) { EXPECT_EQ(99, QyDibBits(out)[3]); }
    QyDibFree(out);
    QyDibFree(dib);
  }
  OrvCJBK none;
  PackedDib* dib = OrvAllocDib(1, 1, 24, 0);
  int flags = 0;
  EXPECT_EQ(dib, none.AdjustTileImage(dib, &flags));
  EXPECT_EQ(0, flags);
  QyDibFree(dib);
  OrvCJBK mono;
  mono.Mono = 1;
  PackedDib* sixteen = OrvAllocDib(1, 1, 16, 0);
  QyDibBits(sixteen)[0] = 5;
  PackedDib* copy = mono.AdjustTileImage(sixteen, &flags);
  EXPECT_NE(sixteen, copy);
  EXPECT_EQ(0, flags);
  EXPECT_EQ(5, QyDibBits(copy)[0]);
  QyDibFree(copy);
  QyDibFree(sixteen);
  EXPECT_EQ(127, FadeChannel(0, 50));
}

// A tile pasted into the composite at every kind of offset (inside, over
// each edge, beyond it), in each depth the composite takes, bottom-up and
// top-down: each composite pixel is the tile's pixel over it (white where a
// palette index lies beyond the table or a 32-bit pixel is under half
// alpha), and white elsewhere.
TEST(TileImages, APastedTileCoversOnlyItsPixelsInsideTheComposite) {
  constexpr int kW = 30, kH = 20, kTw = 7, kTh = 5;
  const std::pair<long long, long long> offsets[] = {{0, 0},   {3, 4},     {-2, -1},  {26, 17}, {-6, 16},
                                                     {25, -4}, {-7, 0},    {30, 2},   {5, -5},  {4, 20},
                                                     {-3, 18}, {-100, -100}};
  for (const int bits : {8, 24, 32})
    for (const bool topDown : {false, true})
      for (const auto& [left, top] : offsets) {
        SCOPED_TRACE(::testing::Message() << bits << " bits, " << (topDown ? "top-down" : "bottom-up") << ", at "
                                          << left << ", " << top);
        PackedDib* tile = OrvAllocDib(kTw, kTh, bits, bits == 8 ? 3 : 0);
        ASSERT_NE(tile, nullptr);
        if (bits == 8)
          for (int i = 0; i < 3; ++i) {
            uint8_t* entry = QyDibColorTable(tile) + 4 * i;
            entry[0] = static_cast<uint8_t>(10 + i), entry[1] = static_cast<uint8_t>(20 + i),
            entry[2] = static_cast<uint8_t>(30 + i);
          }
        if (topDown) tile->biHeight = -kTh;
        const uint32_t stride = QyDibStride(static_cast<uint64_t>(kTw) * bits);
        // The expected blue, green and red of the tile's pixel at (x, y)
        // from its top; -1 where it leaves the composite white.
        auto expected = [&](int x, int y, int channel) {
          const int v = x * 11 + y * 37;
          if (bits == 8) return (v % 4) < 3 ? (10 * (channel + 1) + v % 4) : -1;
          if (bits == 32 && v % 3 == 0) return -1;
          return (v + 50 * channel) & 0xFF;
        };
        for (int y = 0; y < kTh; ++y) {
          uint8_t* row = QyDibBits(tile) + static_cast<size_t>(topDown ? y : kTh - 1 - y) * stride;
          for (int x = 0; x < kTw; ++x) {
            const int v = x * 11 + y * 37;
            if (bits == 8) {
              row[x] = static_cast<uint8_t>(v % 4);  // 3: beyond the table
            } else {
              uint8_t* px = row + x * (bits / 8);
              for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>((v + 50 * c) & 0xFF);
              if (bits == 32) px[3] = v % 3 == 0 ? 127 : 128;
            }
          }
        }
        TileComposite composite;
        ASSERT_TRUE(composite.Open(kW, kH));
        composite.Paste(tile, left, top);
        const PackedDib* image = composite.Image();
        const uint32_t outStride = QyDibHeaderStride(*image);
        int wrong = 0;
        for (int cy = 0; cy < kH; ++cy)
          for (int cx = 0; cx < kW; ++cx) {
            const uint8_t* px = QyDibBits(image) + static_cast<size_t>(kH - 1 - cy) * outStride + 3 * cx;
            const long long tx = cx - left, ty = cy - top;
            const bool over = tx >= 0 && tx < kTw && ty >= 0 && ty < kTh;
            for (int c = 0; c < 3; ++c) {
              const int want = over ? expected(static_cast<int>(tx), static_cast<int>(ty), c) : -1;
              wrong += px[c] != (want < 0 ? 255 : want);
            }
          }
        EXPECT_EQ(wrong, 0);
        QyDibFree(tile);
      }
}

// The tiles a box covers at a zoom, against the tile arithmetic: the column
// and row of each corner, both inclusive; a box of n columns is usable up
// to 1000 columns or rows; a box that is no number, or a zoom outside the
// grid, covers no tile.
TEST(TileSpans, ColumnsAndRowsInclusiveUpToAThousand) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The box from the centre of tile (k, r) to the centre of (k + c - 1, r + rows - 1) at zoom 18.
  auto box = [](int k, int r, int columns, int rows) {
    TileLonLatRect first, last;
    TileToLonLatRect(k, r, 18, &first);
    TileToLonLatRect(k + columns - 1, r + rows - 1, 18, &last);
    return TileLonLatRect{(first.x1 + first.x2) / 2, (last.y1 + last.y2) / 2, (last.x1 + last.x2) / 2,
                          (first.y1 + first.y2) / 2};
  };
  struct Row {
    const char* what;
    TileLonLatRect box;
    int z;
    long long columns, rows;
    bool usable;
  };
  const Row rows[] = {
      {"one tile", box(232000, 103000, 1, 1), 18, 1, 1, true},
      {"1000 columns", box(232000, 103000, 1000, 1), 18, 1000, 1, true},
      {"1001 columns", box(232000, 103000, 1001, 1), 18, 1001, 1, false},
      {"1000 rows", box(232000, 103000, 2, 1000), 18, 2, 1000, true},
      {"1001 rows", box(232000, 103000, 2, 1001), 18, 2, 1001, false},
      {"no number", TileLonLatRect{nan, 35, 140, 36}, 18, 0, 0, false},
      {"zoom beyond the grid", box(232000, 103000, 1, 1), kTileMaxZoom + 1, 0, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const TileSpan span = TileSpanOf(row.box, row.z);
    EXPECT_EQ(span.Columns(), row.columns);
    EXPECT_EQ(span.Rows(), row.rows);
    EXPECT_EQ(span.Usable(), row.usable);
  }
}
