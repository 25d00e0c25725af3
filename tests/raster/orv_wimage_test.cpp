// Tiled image stores written by the test-side writer: the header queries,
// regions at every depth and level against the pictures the store was made
// from (and against gdal_translate's cut of the same picture saved as a
// TIFF), the level a scale reads, clipping, each tile coding, missing,
// damaged and undecodable tiles, truncated files and sizes or offsets that
// point outside the file, the grey-ramp palette, the region flags, and the
// tile cache's bound, hits and prefetch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "core/orv_base.h"
#include "foundation/qy_mem_file.h"
#include "raster/orv_image.h"
#include "raster/orv_image_tiff.h"
#include "raster/orv_wai.h"
#include "raster/orv_wimage.h"
#include "raster_test_util.h"
#include "wimage_test_writer.h"

namespace {

using wimage_test::TileMode;

// The value of picture pixel (x, y), y counted from the top: the index at
// up to 8 bits, else the pixel's bytes.
uint32_t RawPixel(const PackedDib* dib, int x, int y) {
  const int bits = dib->biBitCount;
  // Rows are stored bottom-up, so y from the top is turned round: in a 200-row picture, y = 0
  // reads stored row 199. Callers must keep x and y inside the picture, as nothing is checked
  // here.
  const uint8_t* row = QyDibBits(dib) + static_cast<size_t>(std::abs(dib->biHeight) - 1 - y) * QyDibHeaderStride(*dib);
  if (bits < 8) return static_cast<uint32_t>(wimage_test::Pixel(row, x, bits));
  uint32_t v = 0;
  // The loop runs from the last byte down, so byte k ends up at bits 8k to 8k + 7. Blue, the first
  // byte of a 24-bit pixel, is the lowest. Reduce relies on this order when it writes the value
  // back.
  for (int k = bits / 8 - 1; k >= 0; --k) v = v << 8 | row[x * (bits / 8) + k];
  return v;
}

// Every second^level pixel of the picture, as the level's picture.
PackedDib* Reduce(const PackedDib* full, int level) {
  // Subtracting 1 before the shift and adding it after rounds the size up. A 301 x 203 picture
  // becomes 151 x 102 at level 1 and 76 x 51 at level 2. The last column sampled at level 2 is 75
  // << 2 = 300, still inside the source.
  const int w = ((full->biWidth - 1) >> level) + 1, h = ((full->biHeight - 1) >> level) + 1, bits = full->biBitCount;
  PackedDib* out = OrvAllocDib(w, h, bits, static_cast<int>(full->biClrUsed));
  std::memcpy(QyDibColorTable(out), QyDibColorTable(full), 4u * full->biClrUsed);
  const uint32_t stride = QyDibHeaderStride(*out);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = QyDibBits(out) + static_cast<size_t>(h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      const uint32_t v = RawPixel(full, x << level, y << level);
      if (bits >= 8) {
        for (int k = 0; k < bits / 8; ++k) row[x * (bits / 8) + k] = static_cast<uint8_t>(v >> (8 * k));
      } else {
        const int bit = x * bits;
        // Pixels are packed from the high bits down. At 4 bits, x = 2 gives bit 8, so byte 1 with
        // a shift of 4 (high half), and x = 3 gives bit 12, so byte 1 with no shift (low half).
        // The value is ORed in, so the row has to start out zeroed.
        row[bit >> 3] |= static_cast<uint8_t>(v << (8 - bits - (bit & 7)));
      }
    }
  }
  // The caller owns the returned block; Make puts it in the fixture's list to be freed.
  return out;
}

// The region's pixels equal the level picture's from (left, top), and its
// palette the expected entries.
void ExpectRegion(const PackedDib* got, const PackedDib* level, int left, int top, int width, int height) {
  // A fatal assertion here leaves only this helper, not the test that called it. A test that goes
  // on to use the region's pointer itself needs its own null check.
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(got->biSize, 40u);
  ASSERT_EQ(got->biWidth, width);
  ASSERT_EQ(got->biHeight, height);
  ASSERT_EQ(got->biBitCount, level->biBitCount);
  EXPECT_EQ(got->biPlanes, 1);
  EXPECT_EQ(got->biSizeImage, QyDibHeaderStride(*got) * static_cast<uint32_t>(height));
  int bad = 0;
  for (int y = 0; y < height && bad < 5; ++y)
    for (int x = 0; x < width && bad < 5; ++x)
      if (RawPixel(got, x, y) != RawPixel(level, left + x, top + y)) {
        // The loops stop after five wrong pixels, so a region that is wrong throughout does not
        // flood the log.
        ADD_FAILURE() << "pixel " << x << "," << y << " got " << RawPixel(got, x, y) << " want "
                      << RawPixel(level, left + x, top + y);
        ++bad;
      }
}

class WImageStore : public ::testing::Test {
 protected:
  // Frees what Make and the tests put in the list, once the test body is done. The stores' level
  // lists hold the same pointers without owning them, so tests can go on comparing against
  // s.levels until they end.
  ~WImageStore() override {
    for (PackedDib* dib : owned) QyDibFree(dib);
  }
  // A store of the picture with `levels` levels each reduced from it.
  wimage_test::Store Make(PackedDib* full, int levels, int tile = 64) {
    // Make takes over the picture: the caller may still read it but must not free it.
    owned.push_back(full);
    wimage_test::Store s;
    s.width = full->biWidth;
    s.height = full->biHeight;
    s.bits = full->biBitCount;
    s.colorsUsed = static_cast<int>(full->biClrUsed);
    // The copy is sized by the colours in use: 1024 bytes for 256 entries, and nothing for a
    // picture without a palette.
    std::memcpy(s.palette, QyDibColorTable(full), 4u * full->biClrUsed);
    s.tileWidth = s.tileHeight = tile;
    s.levels.push_back(full);
    for (int level = 1; level < levels; ++level) {
      // Each level is taken straight from the full picture, so pixel x of level 2 is pixel 4x of
      // level 0. Tests work out their expected regions from that.
      owned.push_back(Reduce(full, level));
      s.levels.push_back(owned.back());
    }
    s.scratch = dir.Path();
    return s;
  }
  std::string Save(const wimage_test::Store& s, const std::string& name = "s.wnai") {
    // The built bytes are kept together with the offsets the writer reports, so a test can damage
    // a chosen field afterwards. A second Save under the same name replaces the first file, so
    // loops that reuse the default name let the previous store go out of scope first.
    written = wimage_test::Build(s);
    const std::string path = dir.Path(name);
    wimage_test::Save(path, written.bytes);
    return path;
  }
  // Writes whatever bytes are held now, without building again; the damage test replaces them and
  // calls this.
  std::string SaveBytes(const std::string& name = "s.wnai") {
    const std::string path = dir.Path(name);
    wimage_test::Save(path, written.bytes);
    return path;
  }
  TestScratch dir;
  std::vector<PackedDib*> owned;
  wimage_test::Written written;
};

TEST_F(WImageStore, OpensAndAnswersItsHeader) {
  wimage_test::Store s = Make(raster_test::SampleDib(300, 200, 8), 3);
  s.title = u"航空写真";
  s.cmyk = 0;
  s.coord.Type = kCoordPlane;
  s.coord.RectKei = 9;
  s.coord.RectQP[0] = _FPOINT(-1000.5, 2000.25, 0);
  s.coord.RectQP[2] = _FPOINT(-500.5, 2300.25, 0);
  OrvWImage store;
  ASSERT_EQ(store.Open(plat::FromUtf8(Save(s))), 1);
  EXPECT_EQ(store.GetWidth(), 300);
  EXPECT_EQ(store.GetHeight(), 200);
  EXPECT_EQ(store.GetBitCount(), 8);
  EXPECT_EQ(store.GetColorCount(), 256);
  EXPECT_EQ(store.IsCmyk(), 0);
  // The title is outside ASCII, so it shows the text surviving the trip through the file
  // unchanged.
  EXPECT_EQ(store.GetTitle(), u"航空写真");
  EXPECT_EQ(store.GetPathName(), plat::FromUtf8(dir.Path("s.wnai")));
  EXPECT_EQ(store.GetUsableLevels(), 3);
  EXPECT_EQ(store.GetBlock().RectKei, 9);
  EXPECT_EQ(double(store.GetBlock().RectQP[2].x), -500.5);
  EXPECT_EQ(std::memcmp(store.GetPalette(), s.palette, 1024), 0);
  BITMAPINFOHEADER header;
  ASSERT_EQ(store.GetInfoHeader(&header), 1);
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 300);
  EXPECT_EQ(header.biHeight, 200);
  EXPECT_EQ(header.biPlanes, 1);
  EXPECT_EQ(header.biBitCount, 8);
  EXPECT_EQ(header.biClrUsed, 256u);
  EXPECT_EQ(header.biCompression, 0u);
  EXPECT_EQ(header.biSizeImage, 0u);
}

// An image placed from a store without its pixels: the store's header,
// place and CMYK flag, all three georeference flags, no side files.
TEST_F(WImageStore, AnImageReadsTheStoresHeaderAndPlaceWithoutPixels) {
  wimage_test::Store s = Make(raster_test::SampleDib(300, 200, 24), 2);
  s.cmyk = 1;
  s.coord.Type = kCoordPlane;
  s.coord.RectKei = 9;
  s.coord.RectQP[0] = _FPOINT(-1000.5, 2000.25, 0);
  s.coord.RectQP[2] = _FPOINT(-500.5, 2300.25, 0);
  const std::string path = Save(s, "t.wnai");
  OrvImage image;
  BITMAPINFOHEADER header{};
  int status = 0;
  ASSERT_EQ(image.ReadGeoInfo(plat::FromUtf8(path), &header, &status), 1);
  EXPECT_EQ(status, 0x7000);
  EXPECT_EQ(header.biWidth, 300);
  EXPECT_EQ(header.biHeight, 200);
  EXPECT_EQ(header.biBitCount, 24);
  EXPECT_EQ(header.biXPelsPerMeter, 0);
  EXPECT_EQ(image.GetDib(), nullptr);
  EXPECT_EQ(image.IsCmyk(), 1);
  EXPECT_EQ(image.GetBlock().RectKei, 9);
  EXPECT_EQ(double(image.GetBlock().RectQP[2].x), -500.5);
  // Both output pointers may be null, at least when the file is not there and the answer is 0.
  EXPECT_EQ(image.ReadGeoInfo(plat::FromUtf8(dir.Path("missing.wnai")), nullptr, nullptr), 0);
}

TEST_F(WImageStore, RegionsOfEveryDepthAndLevelAreTheStoredPixels) {
  struct Case {
    int bits;
    TileMode mode;
  };
  for (const Case c : {Case{1, TileMode::kRaw}, Case{4, TileMode::kRaw}, Case{8, TileMode::kRaw},
                       Case{16, TileMode::kRaw}, Case{24, TileMode::kRaw}, Case{32, TileMode::kRaw},
                       Case{1, TileMode::kCoded}, Case{4, TileMode::kCoded}, Case{8, TileMode::kCoded},
                       Case{16, TileMode::kCoded}, Case{24, TileMode::kCoded}, Case{32, TileMode::kCoded}}) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << (c.mode == TileMode::kRaw ? "raw" : "zlib"));
    // 301 x 203 in tiles of 48 x 40: edge tiles and odd level sizes.
    wimage_test::Store s = Make(raster_test::SampleDib(301, 203, c.bits), 3);
    // 301 = 6 x 48 + 13 and 203 = 5 x 40 + 3, so level 0 has 7 columns by 6 rows, with a last
    // column 13 pixels wide and a last row 3 pixels high. Unequal tile sides also show up any swap
    // of width and height.
    s.tileWidth = 48, s.tileHeight = 40;
    s.compression = 0;
    s.compression1Bit = 9;
    // The lambda holds c by reference, so it must not be called after this pass. Save calls it
    // while c is alive, and s ends with the pass.
    s.modeOf = [&](int, int) { return c.mode; };
    OrvWImage store;
    ASSERT_EQ(store.Open(plat::FromUtf8(Save(s, "d" + std::to_string(c.bits) + ".wnai"))), 1);
    // Full resolution, a rectangle across tile borders.
    int32_t rect[4] = {37, 29, 250, 170};
    // Both corners belong to the rectangle, so the width is 250 - 37 + 1 = 214 and the height 170
    // - 29 + 1 = 142. The pointer returned belongs to the store and is not freed here.
    ExpectRegion(store.ReadRegion(rect, 1, 0, 0), s.levels[0], 37, 29, 214, 142);
    // Level 1 (scale 0.5) and level 2 (0.25), the whole image.
    int32_t half[4] = {0, 0, 300, 202};
    // The rectangle is given in full-resolution pixels at every scale. The far corner 300, 202
    // shifts down to 150, 101, which makes 151 x 102 pixels.
    ExpectRegion(store.ReadRegion(half, 0.5, 0, 0), s.levels[1], 0, 0, 151, 102);
    int32_t quarter[4] = {5, 9, 299, 201};
    // Each corner is shifted by two: 5, 9 becomes 1, 2 and 299, 201 becomes 74, 50. The result is
    // 74 x 49 pixels.
    ExpectRegion(store.ReadRegion(quarter, 0.25, 0, 0), s.levels[2], 1, 2, 74 - 1 + 1, 50 - 2 + 1);
    const PackedDib* got = store.ReadRegion(quarter, 0.25, 0, 0);
    ASSERT_NE(got, nullptr);
    // Up to 8 bits the region carries a full palette, 16 entries for 4 bits. Deeper pictures have
    // none, and the comparison below then covers zero bytes.
    const int entries = c.bits <= 8 ? 1 << c.bits : 0;
    ASSERT_EQ(got->biClrUsed, static_cast<uint32_t>(entries));
    EXPECT_EQ(std::memcmp(QyDibColorTable(got), s.palette, 4u * entries), 0);
  }
}

TEST_F(WImageStore, ScalesChooseTheirLevel) {
  wimage_test::Store s = Make(raster_test::SampleDib(512, 512, 8), 4);
  OrvWImage store;
  ASSERT_EQ(store.Open(plat::FromUtf8(Save(s))), 1);
  struct Case {
    double scale;
    unsigned flags;
    int level;
  };
  // Without flags, the coarsest level whose own scale is not below the asked one is chosen: 0.26
  // stays at level 1 (0.5), while 0.25 moves to level 2. Scales above 1 stop at level 0 and tiny
  // ones at the last level. With 0x20 the rows expect an even level, so 0.125 gives 2 rather than
  // 3 and 0.5 gives 0 rather than 1. With 0x10 the low bits name the level and the scale is
  // ignored.
  for (const Case c : {Case{2, 0, 0}, Case{0.6, 0, 0}, Case{0.5, 0, 1}, Case{0.26, 0, 1}, Case{0.25, 0, 2},
                       Case{0.2, 0, 2}, Case{0.125, 0, 3}, Case{0.001, 0, 3}, Case{0, 0, 3}, Case{0.25, 0x20, 2},
                       Case{0.2, 0x20, 2}, Case{0.125, 0x20, 2}, Case{0.5, 0x20, 0}, Case{1, 0x12, 2}}) {
    EXPECT_EQ(store.ChooseLevel(c.scale, c.flags), c.level) << c.scale << " flags " << c.flags;
    int32_t rect[4] = {0, 0, 511, 511};
    const PackedDib* got = store.ReadRegion(rect, c.scale, c.flags, 0);
    ASSERT_NE(got, nullptr);
    // 512 halves exactly at each level, so the width alone tells which level was read: 64 means
    // level 3. This ties ReadRegion to the answer ChooseLevel gave.
    EXPECT_EQ(got->biWidth, 512 >> c.level);
  }
  // The level count in the header limits the usable levels too.
  s.headerLevelCount = 2;
  OrvWImage fewer;
  ASSERT_EQ(fewer.Open(plat::FromUtf8(Save(s, "fewer.wnai"))), 1);
  // Four level pictures are still handed to the writer, but the header says two, and the smaller
  // number wins. A tiny scale then stops at level 1.
  EXPECT_EQ(fewer.GetUsableLevels(), 2);
  EXPECT_EQ(fewer.ChooseLevel(0.01, 0), 1);
  // A level fixed beyond the index reads nothing.
  int32_t rect[4] = {0, 0, 511, 511};
  // A level named by flag is not pulled back to the last usable one, unlike a level chosen by
  // scale; the read gives null instead.
  EXPECT_EQ(fewer.ReadRegion(rect, 1, 0x10 | 5, 0), nullptr);
}

TEST_F(WImageStore, RectanglesAreClippedInPlace) {
  wimage_test::Store s = Make(raster_test::SampleDib(200, 100, 24), 1);
  OrvWImage store;
  ASSERT_EQ(store.Open(plat::FromUtf8(Save(s))), 1);
  int32_t rect[4] = {-20, -5, 500, 60};
  // The right edge 500 is cut to 199, while the bottom 60 is already inside and stays, so rows 0
  // to 60 make 61. The array is changed by the call, so anyone reusing it starts from the clipped
  // corners.
  ExpectRegion(store.ReadRegion(rect, 1, 0, 0), s.levels[0], 0, 0, 200, 61);
  EXPECT_EQ(rect[0], 0);
  EXPECT_EQ(rect[1], 0);
  EXPECT_EQ(rect[2], 199);
  EXPECT_EQ(rect[3], 60);
  struct Case {
    int32_t r[4];
  };
  // One pixel wide or high, outside on the right or below, or left of 0.
  for (Case c : {Case{{10, 10, 10, 50}}, Case{{10, 10, 50, 10}}, Case{{200, 0, 300, 50}}, Case{{0, 100, 50, 150}},
                 Case{{-30, 0, -10, 50}}})
    EXPECT_EQ(store.ReadRegion(c.r, 1, 0, 0), nullptr) << c.r[0] << "," << c.r[1] << "," << c.r[2] << "," << c.r[3];
}

TEST_F(WImageStore, EachTileCodingDecodes) {
  struct Case {
    int bits;
    int code;
    int tolerance;
    bool grey;
  };
  for (const Case c : {Case{24, 0, 0, false}, Case{24, 9, 0, false}, Case{1, 5, 0, false}, Case{24, 1, 6, false},
                       Case{24, 7, 6, false}, Case{8, 7, 6, true}, Case{24, 8, 0, false}, Case{8, 8, 0, false},
                       Case{1, 8, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, code " << c.code);
    // The sample's pixels are rewritten for some codings, which has to happen before Save encodes
    // them. The comparison at the end reads the same picture.
    PackedDib* full = raster_test::SampleDib(150, 130, c.bits);
    const uint32_t stride = QyDibHeaderStride(*full);
    if (c.code == 1 || c.code == 7) {
      // Smooth pictures, which JPEG keeps within a few levels.
      for (int y = 0; y < 130; ++y)
        for (uint32_t x = 0; x < stride; ++x) QyDibBits(full)[y * stride + x] = static_cast<uint8_t>(x / 3 + y);
    } else if (c.bits == 1) {
      // Runs and blocks, which the 1-bit codings shrink.
      for (int y = 0; y < 130; ++y)
        for (uint32_t x = 0; x < stride; ++x) QyDibBits(full)[y * stride + x] = (x / 2 + y / 9) % 3 ? 0xFF : 0x0F;
    }
    wimage_test::Store s = Make(full, 1);
    // Descriptor 0x88 marks level 0 as an 8-bit grey ramp, as 0x84 does for 4 bits elsewhere, so
    // the store needs no palette entries. The comparison is made on indexes, so the ramp's colours
    // play no part in it.
    if (c.grey) {
      s.descriptors[0] = 0x88;
      s.colorsUsed = 0;
    }
    // One-bit pictures take their coding from a field of their own. Setting only the general one
    // would leave the 1-bit rows at the writer's default and the wanted decoder untried.
    if (c.bits == 1) s.compression1Bit = static_cast<uint8_t>(c.code);
    else s.compression = static_cast<uint8_t>(c.code);
    s.modeOf = [](int, int) { return TileMode::kCoded; };
    OrvWImage store;
    ASSERT_EQ(store.Open(plat::FromUtf8(Save(s))), 1);
    // Shows that every tile really was stored smaller than its pixels. Without this, a tile stored
    // raw would pass the comparison with its decoder never having run.
    for (const auto& tile : store.GetLevelTiles(0)) EXPECT_LT(tile.storedLength, tile.rawLength);
    int32_t rect[4] = {0, 0, 149, 129};
    const PackedDib* got = store.ReadRegion(rect, 1, 0, 0xFF);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->biBitCount, c.bits);
    int worst = 0;
    for (int y = 0; y < 130; ++y)
      for (int x = 0; x < 150; ++x) {
        const uint32_t a = RawPixel(got, x, y), b = RawPixel(full, x, y);
        // The largest difference over the three low bytes is kept and compared once. For an index
        // of 8 bits or fewer the upper two bytes are zero on both sides and add nothing.
        for (int k = 0; k < 3; ++k)
          worst = std::max(worst, std::abs(static_cast<int>((a >> (8 * k)) & 0xFF) - static_cast<int>((b >> (8 * k)) & 0xFF)));
      }
    EXPECT_LE(worst, c.tolerance);
  }
}

TEST_F(WImageStore, MissingDamagedAndUndecodableTilesReadAsFill) {
  struct Case {
    int bits;
    uint8_t cmyk;
    uint8_t compression;
    TileMode mode;
    std::vector<uint8_t> pixel;  // the bytes of every pixel of the tile (1 bit: its byte)
  };
  // The store's fill byte shows only at 1 and 8 bits; the deeper rows expect 255 in the colour
  // bytes even though the fill is 0x7B. The fourth byte of a missing 32-bit tile is 0, or 255 in a
  // CMYK store, while the tile that cannot be decoded expects 255 there even without the CMYK
  // mark.
  const std::vector<Case> cases = {
      {1, 0, 0, TileMode::kMissing, {0xFF}},           // fill byte 0xFF: all bits set
      {8, 0, 0, TileMode::kMissing, {0x7B}},           // the fill byte
      {8, 0, 0, TileMode::kGarbage, {0x7B}},           // a damaged zlib stream
      {32, 0, 0, TileMode::kMissing, {255, 255, 255, 0}},
      {32, 1, 0, TileMode::kMissing, {255, 255, 255, 255}},
      {32, 0, 2, TileMode::kCoded, {255, 255, 255, 255}},  // code 2 never decodes
      {24, 0, 0, TileMode::kGarbage, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, mode " << static_cast<int>(c.mode));
    wimage_test::Store s = Make(raster_test::SampleDib(128, 64, c.bits), 1);
    s.cmyk = c.cmyk;
    s.fill = c.bits == 1 ? 0xFF : 0x7B;
    s.compression = c.compression;
    s.compression1Bit = 0;
    // The second tile of two is the odd one.
    s.modeOf = [&](int, int index) { return index == 1 ? c.mode : TileMode::kRaw; };
    OrvWImage store;
    ASSERT_EQ(store.Open(plat::FromUtf8(Save(s))), 1);
    int32_t rect[4] = {0, 0, 127, 63};
    const PackedDib* got = store.ReadRegion(rect, 1, 0, 0);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->biWidth, 128);
    const uint32_t stride = QyDibHeaderStride(*got);
    int bad = 0;
    for (int y = 0; y < 64; ++y) {
      const uint8_t* row = QyDibBits(got) + static_cast<size_t>(63 - y) * stride;
      // The left tile is stored raw and must come through untouched, so a failed neighbour may
      // neither spoil the region nor spill across column 64.
      for (int x = 0; x < 64; ++x) bad += RawPixel(got, x, y) != RawPixel(s.levels[0], x, y);
      if (c.bits == 1) {
        // At 1 bit, pixels 64 to 127 are bytes 8 to 15 of the row, so the right-hand tile can be
        // checked by whole bytes.
        for (int b = 8; b < 16; ++b) bad += row[b] != c.pixel[0];
      } else {
        const int bytes = c.bits / 8;
        for (int x = 64; x < 128; ++x)
          for (int k = 0; k < bytes; ++k) bad += row[x * bytes + k] != c.pixel[static_cast<size_t>(k)];
      }
    }
    EXPECT_EQ(bad, 0);
  }
}

TEST_F(WImageStore, AGreyRampLevelBuildsItsPaletteFromTheInk) {
  // Level 0 of 8-bit colour, level 1 a 4-bit grey ramp.
  wimage_test::Store s = Make(raster_test::SampleDib(128, 128, 8), 1);
  PackedDib* ramp = raster_test::SampleDib(64, 64, 4);
  owned.push_back(ramp);
  // The level 1 picture is a separate sample, not a reduction of level 0, and has the size
  // expected there: 128 >> 1 = 64.
  s.levels.push_back(ramp);
  s.descriptors[1] = 0x84;
  OrvWImage store;
  ASSERT_EQ(store.Open(plat::FromUtf8(Save(s))), 1);
  EXPECT_TRUE(store.IsGreyLevel(1));
  EXPECT_EQ(store.GetLevelBits(1), 4);
  int32_t rect[4] = {0, 0, 127, 127};
  const PackedDib* got = store.ReadRegion(rect, 0.5, 0, 0x000000FF);
  ExpectRegion(got, ramp, 0, 0, 64, 64);
  ASSERT_EQ(got->biClrUsed, 16u);
  const uint8_t* table = QyDibColorTable(got);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    // The ramp runs from the ink at index 0 to white at index 15 in steps of 17. With red ink,
    // entry 5 has blue and green at 85 and red at 255. Table entries are in blue, green, red
    // order, while the ink passed in has red in its low byte.
    const int rising = i * 255 / 15;
    EXPECT_EQ(table[4 * i], i == 15 ? 255 : rising);  // blue
    EXPECT_EQ(table[4 * i + 1], i == 15 ? 255 : rising);
    EXPECT_EQ(table[4 * i + 2], 255);  // red throughout
    EXPECT_EQ(table[4 * i + 3], 0);
  }
  EXPECT_EQ(table[0] | table[1] << 8 | table[2] << 16, 0xFF0000) << "pure red first";
}

TEST_F(WImageStore, FlagsGiveACallersBlockOrAnUnclippedBackground) {
  wimage_test::Store s = Make(raster_test::SampleDib(100, 80, 8), 2);
  // Entry 200 is the brightest of the palette.
  s.palette[4 * 200] = s.palette[4 * 200 + 1] = s.palette[4 * 200 + 2] = 255;
  OrvWImage store;
  ASSERT_EQ(store.Open(plat::FromUtf8(Save(s))), 1);
  int32_t rect[4] = {10, 10, 49, 39};
  // With 0x100 the block belongs to the caller, so it outlives the next ReadRegion on the same
  // store and is freed below. The region read without the flag stays the store's and must not be
  // freed.
  PackedDib* own = store.ReadRegion(rect, 1, 0x100, 0);
  ASSERT_NE(own, nullptr);
  const PackedDib* shared = store.ReadRegion(rect, 1, 0, 0);
  EXPECT_NE(own, shared);
  ExpectRegion(own, s.levels[0], 10, 10, 40, 30);
  QyDibFree(own);
  // Unclipped at level 1: corners divided by 2, the part outside the image
  // left at the brightest entry.
  int32_t outside[4] = {-40, 20, 139, 59};
  const PackedDib* wide = store.ReadRegion(outside, 0.5, 0x200, 0);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(outside[0], -40) << "not clipped";
  // The left edge -40 halves to -20 and the right edge 139 to 69, giving 90 columns; rows 10 to 29
  // give 20. Level 1 is 50 pixels wide, so its columns 0 to 49 land in output columns 20 to 69,
  // and both sides of that are background. The checks below look at each border from both sides.
  ASSERT_EQ(wide->biWidth, 69 - (-20) + 1);
  ASSERT_EQ(wide->biHeight, 29 - 10 + 1);
  for (int y = 0; y < 20; ++y) {
    EXPECT_EQ(RawPixel(wide, 0, y), 200u);
    EXPECT_EQ(RawPixel(wide, 19, y), 200u);
    EXPECT_EQ(RawPixel(wide, 20, y), RawPixel(s.levels[1], 0, 10 + y));
    EXPECT_EQ(RawPixel(wide, 69, y), RawPixel(s.levels[1], 49, 10 + y));
    EXPECT_EQ(RawPixel(wide, 70, y), 200u);
  }
}

TEST_F(WImageStore, TheSameRegionTwiceReadsTheStoreOnce) {
  wimage_test::Store s = Make(raster_test::SampleDib(256, 256, 24), 1);
  s.modeOf = [](int, int) { return TileMode::kCoded; };
  OrvWImage store;
  ASSERT_EQ(store.Open(plat::FromUtf8(Save(s))), 1);
  int32_t rect[4] = {30, 30, 150, 100};
  // Opening the store reads from it too, so the count is taken afterwards and only differences are
  // compared.
  const uint64_t before = store.GetReadCount();
  const PackedDib* first = store.ReadRegion(rect, 1, 0, 0);
  const uint64_t reads = store.GetReadCount() - before;
  // Columns 30 to 150 touch tile columns 0, 1 and 2, and rows 30 to 100 touch tile rows 0 and 1.
  // Each of the six tiles costs one read.
  EXPECT_EQ(reads, 6u) << "three columns by two rows of tiles";
  EXPECT_EQ(store.GetCachedTileCount(), 6u);
  // The tiles are stored coded, so this shows the cache counting decoded bytes: 6 x 64 x 64 x 3 =
  // 73,728.
  EXPECT_EQ(store.GetCacheBytes(), 6u * 64 * 64 * 3);
  const PackedDib* second = store.ReadRegion(rect, 1, 0, 0);
  EXPECT_EQ(store.GetReadCount() - before, reads) << "the second read hits the cache";
  // The store reuses one output buffer, so a pointer from an earlier read shows the newest region.
  // Callers who need to keep a region ask for their own block with 0x100.
  EXPECT_EQ(first, second) << "the same output buffer";
  ExpectRegion(second, s.levels[0], 30, 30, 121, 71);
  store.ClearCache();
  EXPECT_EQ(store.GetCachedTileCount(), 0u);
  EXPECT_EQ(store.GetCacheBytes(), 0u);
  store.ReadRegion(rect, 1, 0, 0);
  EXPECT_EQ(store.GetReadCount() - before, 2 * reads);
}

TEST_F(WImageStore, TheCacheStaysWithinItsLimit) {
  wimage_test::Store s = Make(raster_test::SampleDib(640, 640, 8), 1);
  OrvWImage store;
  ASSERT_EQ(store.Open(plat::FromUtf8(Save(s))), 1);
  constexpr uint32_t kTile = 64 * 64;
  // Each region adds three new tiles, as it shares a corner tile with the one before. The first
  // three regions hold 4, 7 and then 10 tiles, which just fits, and the fourth is the first to
  // force tiles out.
  store.SetCacheLimit(10 * kTile);
  // Regions of four tiles each, walking across the image.
  for (int i = 0; i < 9; ++i) {
    // The image is ten tiles wide, so a tile's number is row x 10 + column. Region 2 covers tiles
    // 22, 23, 32 and 33, which is what the list below works out.
    int32_t rect[4] = {i * 64, i * 64, i * 64 + 127, i * 64 + 127};
    ExpectRegion(store.ReadRegion(rect, 1, 0, 0), s.levels[0], i * 64, i * 64, 128, 128);
    EXPECT_LE(store.GetCacheBytes(), 10u * kTile) << "after region " << i;
    // The tiles just read are kept.
    for (int t : {i * 10 + i, i * 10 + i + 1, (i + 1) * 10 + i, (i + 1) * 10 + i + 1})
      EXPECT_TRUE(store.IsTileCached(t, 0)) << "tile " << t << " after region " << i;
  }
  // A region larger than the limit keeps its tiles while it runs, then is
  // trimmed below the limit.
  int32_t big[4] = {0, 0, 639, 639};
  ExpectRegion(store.ReadRegion(big, 1, 0, 0), s.levels[0], 0, 0, 640, 640);
  EXPECT_LE(store.GetCacheBytes(), 100u * kTile);
}

TEST_F(WImageStore, WithALimitOfZeroOnlyAPrefetchFillsTheCache) {
  wimage_test::Store s = Make(raster_test::SampleDib(256, 256, 8), 2);
  OrvWImage store;
  ASSERT_EQ(store.Open(plat::FromUtf8(Save(s))), 1);
  store.SetCacheLimit(0);
  int32_t rect[4] = {0, 0, 100, 100};
  ASSERT_NE(store.ReadRegion(rect, 1, 0, 0), nullptr);
  // With a limit of 0 the tiles serve the region being read and are dropped by the time the call
  // returns.
  EXPECT_EQ(store.GetCachedTileCount(), 0u);
  // The whole image at full resolution: 16 tiles, none of level 1.
  const int32_t all[4] = {0, 0, 255, 255};
  // Prefetch ignores the limit, and its tiles stay until the next region read trims the cache.
  store.Prefetch(all, 1, 0);
  EXPECT_EQ(store.GetCachedTileCount(), 16u);
  EXPECT_FALSE(store.IsTileCached(0, 1));
  const uint64_t reads = store.GetReadCount();
  int32_t corner[4] = {0, 0, 100, 100};
  ExpectRegion(store.ReadRegion(corner, 1, 0, 0), s.levels[0], 0, 0, 101, 101);
  EXPECT_EQ(store.GetReadCount(), reads) << "served from the prefetched tiles";
  // The corner reaches pixel 100, so it needs tile columns and rows 0 and 1, which are tiles 0, 1,
  // 4 and 5 in an image four tiles wide. The other twelve are dropped at the end of the read,
  // though the four in use go over the limit of 0.
  EXPECT_EQ(store.GetCachedTileCount(), 4u) << "trimmed to the tiles that read used";
  for (int t : {0, 1, 4, 5}) EXPECT_TRUE(store.IsTileCached(t, 0));
  // A prefetch at half scale loads level 1.
  store.Prefetch(all, 0.5, 0);
  EXPECT_TRUE(store.IsTileCached(0, 1));
}

TEST_F(WImageStore, BrokenFilesAreRefusedOrReadAsFill) {
  wimage_test::Store s = Make(raster_test::SampleDib(128, 128, 8), 1);
  s.fill = 0x11;
  const std::string good = Save(s);
  // The good bytes are copied because open() below overwrites the held ones each time. The offsets
  // the writer reported are not touched and stay valid for every damaged copy.
  const std::vector<uint8_t> bytes = written.bytes;
  auto open = [&](const std::vector<uint8_t>& b, OrvWImage* store) {
    written.bytes = b;
    return store->Open(plat::FromUtf8(SaveBytes("broken.wnai")));
  };
  // Returns a changed copy with one field overwritten, four bytes wide unless 8 is passed, so
  // damage never adds up from one case to the next.
  auto with = [&](size_t at, int64_t value, int width = 4) {
    std::vector<uint8_t> b = bytes;
    if (width == 8) wimage_test::Put64(b, at, value);
    else wimage_test::Put32(b, at, value);
    return b;
  };
  {  // Short header, wrong size or signature, no file, empty path.
    OrvWImage a, b, c, d, e;
    // The header is 0xCFC = 3324 bytes long, so 3000 bytes cannot hold it. The next case states a
    // header size of 3323, one byte short, and is refused as well.
    EXPECT_EQ(open(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 3000), &a), 0);
    EXPECT_EQ(open(with(0, 3323), &b), 0);
    EXPECT_EQ(open(with(4, 0x024B19BE), &c), 0);
    EXPECT_EQ(d.Open(plat::FromUtf8(dir.Path("none.wnai"))), 0);
    EXPECT_EQ(e.Open(u""), 0);
  }
  {  // Tile sizes of 0, negative or too large to hold.
    OrvWImage a, b, c;
    EXPECT_EQ(open(with(40, 0), &a), 0);
    EXPECT_EQ(open(with(44, -64), &b), 0);
    EXPECT_EQ(open(with(40, 0x7FFFFFFF), &c), 0);
  }
  {  // A file cut inside the index still opens, with no level.
    OrvWImage store;
    // The header is whole, so Open succeeds even though the index is not. Callers therefore cannot
    // take a successful Open to mean that regions can be read; here ReadRegion gives null.
    EXPECT_EQ(open(std::vector<uint8_t>(bytes.begin(), bytes.begin() + written.indexOffset + 40), &store), 1);
    EXPECT_EQ(store.GetIndexLevelCount(), 0);
    int32_t rect[4] = {0, 0, 10, 10};
    EXPECT_EQ(store.ReadRegion(rect, 1, 0, 0), nullptr);
  }
  {  // A tile count far beyond the file is not allocated for.
    OrvWImage store;
    EXPECT_EQ(open(with(static_cast<size_t>(written.indexOffset), 99999999), &store), 1);
    EXPECT_EQ(store.GetIndexLevelCount(), 0);
  }
  // Where the index entry of tile 1 at level 0 starts in the file. The table below damages its two
  // 4-byte lengths at +0 and +4 and its 8-byte offset at +8.
  const size_t tile1 = static_cast<size_t>(written.entryAt[0][1]);
  struct Damage {
    const char* what;
    size_t at;
    int64_t value;
    int width;
  };
  for (const Damage d : {Damage{"offset past the end", tile1 + 8, 1 << 30, 8},
                         Damage{"negative offset", tile1 + 8, -4096, 8},
                         Damage{"stored length past the end", tile1, 0x7FFFFFF0, 4},
                         Damage{"compressed length above the tile", tile1 + 4, 0x7FFFFFFF, 4},
                         Damage{"file cut inside the tile", 0, 0, 0}}) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> b = d.width ? with(d.at, d.value, d.width) : bytes;
    // 64 x 64 x 2 = 8192 bytes are two uncompressed 8-bit tiles. Their index entries stay whole,
    // so the loss is met only when the tiles are read.
    if (!d.width) b.resize(b.size() - 64 * 64 * 2);  // the last two tiles lose their bytes
    OrvWImage store;
    // Damage to one tile's entry does not stop the store from opening; it costs that tile alone,
    // and the others still have to read correctly.
    ASSERT_EQ(open(b, &store), 1);
    int32_t rect[4] = {0, 0, 127, 127};
    const PackedDib* got = store.ReadRegion(rect, 1, 0, 0);
    ASSERT_NE(got, nullptr);
    const int odd = d.width ? 1 : 3;  // the tile whose bytes are wrong
    for (int y = 0; y < 128; y += 7)
      for (int x = 0; x < 128; x += 5) {
        // Tiles are numbered along the rows, two to a row: x = 70, y = 10 is tile 1 and x = 10, y
        // = 70 is tile 2. A damaged entry turns tile 1 into fill, and the cut file turns tiles 2
        // and 3.
        const int t = (y / 64) * 2 + x / 64;
        const bool fill = t == odd || (!d.width && t == 2);
        EXPECT_EQ(RawPixel(got, x, y), fill ? 0x11u : RawPixel(s.levels[0], x, y)) << x << "," << y;
      }
  }
}

bool HaveGdal() { return std::system("command -v gdal_translate >/dev/null 2>&1") == 0; }

int RunQuiet(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

PackedDib* OpenPicture(const std::string& path) {
  OrvImage image;
  if (!image.OpenFile(plat::FromUtf8(path), nullptr, nullptr)) return nullptr;
  // The picture is taken out of the local image before that goes away, and the caller has to free
  // it.
  return image.DetachDib();
}

TEST_F(WImageStore, RegionsEqualGdalsCutOfTheSamePictureAsATiff) {
  if (!HaveGdal()) GTEST_SKIP() << "GDAL's tools are not installed";
  for (const int bits : {8, 24}) {
    SCOPED_TRACE(bits);
    // The picture as a TIFF; its half-size level made by GDAL from it.
    PackedDib* full = raster_test::SampleDib(900, 700, bits);
    OrvImage image;
    image.SetDib(DibDuplicate(full));
    const std::string tif = dir.Path("full.tif"), half = dir.Path("half.tif");
    ASSERT_EQ(TiffWriteImage(plat::FromUtf8(tif), image), 1);
    ASSERT_EQ(RunQuiet("gdal_translate -q -r nearest -outsize 450 350 '" + tif + "' '" + half + "'"), 0);
    PackedDib* level1 = OpenPicture(half);
    ASSERT_NE(level1, nullptr);
    wimage_test::Store s = Make(full, 1, 128);
    owned.push_back(level1);
    // Level 1 is GDAL's own reduction, not Reduce's. The half-scale cut below is made from the
    // same file, so the two are compared without depending on which pixel a reduction picks. The
    // fixture frees it through the list.
    s.levels.push_back(level1);
    // Coded and raw tiles alternate, so a region across tile borders joins pixels from both ways
    // of reading.
    s.modeOf = [](int, int index) { return index % 2 ? TileMode::kCoded : TileMode::kRaw; };
    OrvWImage store;
    ASSERT_EQ(store.Open(plat::FromUtf8(Save(s))), 1);
    struct Case {
      int32_t r[4];
      double scale;
      const std::string* source;
      int shift;
    };
    for (Case c : {Case{{100, 50, 612, 433}, 1, &tif, 0}, Case{{0, 0, 899, 699}, 1, &tif, 0},
                   Case{{250, 130, 861, 611}, 0.5, &half, 1}}) {
      // The cut is worked out before ReadRegion, which may change the corners. At half scale 250,
      // 130, 861, 611 becomes 125, 65, 430, 305, so GDAL is asked for 306 x 241 pixels from 125,
      // 65.
      const int x = c.r[0] >> c.shift, y = c.r[1] >> c.shift;
      const int w = (c.r[2] >> c.shift) - x + 1, h = (c.r[3] >> c.shift) - y + 1;
      const PackedDib* got = store.ReadRegion(c.r, c.scale, 0, 0);
      const std::string cut = dir.Path("cut.png");
      ASSERT_EQ(RunQuiet("gdal_translate -q -of PNG -srcwin " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(w) + " " + std::to_string(h) + " '" + *c.source + "' '" + cut + "'"),
                0);
      PackedDib* want = OpenPicture(cut);
      raster_test::ExpectSamePicture(got, want);
      QyDibFree(want);
    }
  }
}

}  // namespace

namespace {

// A server that answers an entry "name$offset$length.ext" with exactly those
// bytes of the store "name.ext" in its folder, and remembers what it was
// asked, with which flags.
struct RangeServer {
  // The hooks are plain functions with no object of their own, so what they need is kept in
  // statics. These last from test to test, and a test has to clear the lists before counting
  // requests.
  inline static std::string store;
  inline static std::vector<std::string> asked;
  inline static std::vector<uint32_t> flags;
  static int IsNetwork(OrvBase*) { return 1; }
  static CFile* Open(OrvBase*, const std::u16string& entry, uint32_t how) {
    const std::string name = plat::ToUtf8(entry);
    asked.push_back(name.substr(name.find_last_of('/') + 1));
    flags.push_back(how);
    // The two marks are looked for from the end, so a '$' earlier in the path does no harm. In
    // "area$0$CFC.wnai" the text between them gives offset 0, and the text up to the dot gives
    // length 0xCFC = 3324.
    const size_t second = name.rfind('$'), first = name.rfind('$', second - 1);
    if (first == std::string::npos || second == std::string::npos) return nullptr;
    const uint64_t offset = std::stoull(name.substr(first + 1, second - first - 1), nullptr, 16);
    const size_t dot = name.find('.', second);
    const uint64_t length = std::stoull(name.substr(second + 1, dot - second - 1), nullptr, 16);
    std::ifstream in(store, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // A store file that does not exist reads as no bytes, so a request of any length above zero is
    // refused here. The test of a store the server does not hold depends on this.
    if (offset + length > bytes.size()) return nullptr;
    auto* file = new QyMemFile(true);
    file->Write(bytes.data() + offset, static_cast<unsigned>(length));
    return file;
  }
  static OrvBase* Find(int id);
  inline static OrvBase* project = nullptr;
};
// Answers only for the project set by the running test, matched by its id, and gives null when
// none is set.
OrvBase* RangeServer::Find(int id) { return project != nullptr && project->GetObjectId() == id ? project : nullptr; }

}  // namespace

TEST(WImageServerEntries, NamesCarryTheRangeInUpperCaseHexadecimal) {
  struct Row {
    const char16_t* path;
    uint64_t offset;
    uint32_t length;
    const char16_t* name;
  };
  // The range goes before the extension, which keeps its case, or at the end when there is none.
  // Length 16 is written as 10 and offset 255 as FF, without a prefix or leading zeros.
  const Row rows[] = {
      {u"maps/area.wnai", 0, 0xCFC, u"maps/area$0$CFC.wnai"},
      {u"/data/big.WNAI", 0x1234ABCDEF0ull, 16, u"/data/big$1234ABCDEF0$10.WNAI"},
      {u"plain", 255, 1, u"plain$FF$1"},
  };
  for (const Row& row : rows) EXPECT_EQ(std::u16string(row.name), OrvWImageServerEntryName(row.path, row.offset, row.length));
}

// A store beside a server-linked project is read range by range from the
// server, plain and uncompressed, and gives the pixels of the local store;
// its missing tiles draw with index 255.
TEST_F(WImageStore, AStoreOfAServerProjectIsReadRangeByRangeFromItsServer) {
  wimage_test::Store s = Make(raster_test::SampleDib(301, 203, 24), 2);
  s.tileWidth = 48, s.tileHeight = 40;
  RangeServer::store = Save(s, "area.wnai");
  RangeServer::asked.clear();
  RangeServer::flags.clear();
  OrvWaiProjectQueries queries;
  queries.isNetwork = &RangeServer::IsNetwork;
  queries.openNetworkFile = &RangeServer::Open;
  // The queries and the finder apply to the whole process, so the previous ones are kept and put
  // back at the end for the tests that follow.
  const OrvWaiProjectQueries previous = OrvSetWaiProjectQueries(queries);
  OrvImage project;  // stands for the owner project
  project.SetObjectId(5151);
  RangeServer::project = &project;
  const OrvProjectFinder previousFinder = OrvSetProjectFinder(&RangeServer::Find);
  {
    OrvWImage store;
    // The owner has to be set before Open. The path given does not lead to the scratch folder
    // where the file really lies, so the bytes can come only through the project's server.
    store.SetOwnerProject(&project);
    ASSERT_EQ(1, store.Open(u"pictures/area.wnai"));
    EXPECT_EQ(1, store.IsOpen());
    ASSERT_GE(RangeServer::asked.size(), 2u);
    // The first request is for the whole 3324-byte header at offset 0, and at least one more has
    // to follow before Open returns.
    EXPECT_EQ("area$0$CFC.wnai", RangeServer::asked[0]);
    for (uint32_t how : RangeServer::flags) EXPECT_EQ(0x30u, how) << "plain and uncompressed";
    EXPECT_EQ(301, store.GetWidth());
    int32_t rect[4] = {37, 29, 250, 170};
    ExpectRegion(store.ReadRegion(rect, 1, 0, 0), s.levels[0], 37, 29, 214, 142);
    int32_t half[4] = {0, 0, 300, 202};
    ExpectRegion(store.ReadRegion(half, 0.5, 0, 0), s.levels[1], 0, 0, 151, 102);
    // A search from the end that may start only at position 0 tests for a prefix: every request
    // has to name a range, never the plain store file.
    for (const std::string& name : RangeServer::asked) EXPECT_EQ(0u, name.rfind("area$", 0)) << name;
  }
  // A store the server does not hold does not open.
  {
    RangeServer::store = dir.Path("gone.wnai");
    OrvWImage store;
    store.SetOwnerProject(&project);
    EXPECT_EQ(0, store.Open(u"pictures/gone.wnai"));
    EXPECT_EQ(0, store.IsOpen());
  }
  OrvSetProjectFinder(previousFinder);
  OrvSetWaiProjectQueries(previous);
  // The project is a local of this test, so the static pointer is cleared before it goes out of
  // scope; otherwise Find could follow it afterwards.
  RangeServer::project = nullptr;
}
