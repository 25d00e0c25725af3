// Regions of tiled TIFF pyramids made by GDAL (gdal_translate, gdaladdo):
// the level chosen for a scale, the rectangle mapped into it, the output
// size, and pixels equal to gdal_translate's nearest-neighbour cut of the
// same level where both sample alike; palette, grey, RGB, RGBA, YCbCr JPEG
// and band-interleaved pages; a damaged tile; striped pyramids.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "raster/orv_image.h"
#include "raster/orv_image_tiff.h"
#include "raster/orv_wtiff.h"
#include "raster_test_util.h"

namespace {

constexpr int kWidth = 2000, kHeight = 1500;

bool HaveGdal() {
  return std::system("command -v gdal_translate >/dev/null 2>&1 && command -v gdaladdo >/dev/null 2>&1") == 0;
}

int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

std::string Q(const std::string& path) { return "'" + path + "'"; }

// A picture of `bits` (8 palette, 8 grey, 24, 32) whose pixels differ by
// row and column, written as a striped TIFF.
std::string WriteSource(const TestScratch& dir, const std::string& name, int bits, bool grey = false) {
  PackedDib* dib = grey ? OrvAllocDib(kWidth, kHeight, 8, 0) : raster_test::SampleDib(kWidth, kHeight, bits);
  if (grey) {
    const uint32_t stride = QyDibHeaderStride(*dib);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) QyDibBits(dib)[y * stride + x] = static_cast<uint8_t>(x * 3 + y * 7);
  }
  OrvImage image;
  image.SetDib(dib);
  const std::string path = dir.Path(name);
  EXPECT_EQ(TiffWriteImage(plat::FromUtf8(path), image), 1);
  return path;
}

// gdal_translate with the options, then overviews 2, 4 and 8 (nearest).
std::string MakePyramid(const TestScratch& dir, const std::string& source, const std::string& name,
                        const std::string& options) {
  const std::string path = dir.Path(name);
  EXPECT_EQ(Run("gdal_translate -q " + options + " " + Q(source) + " " + Q(path)), 0);
  EXPECT_EQ(Run("gdaladdo -q -r nearest " + Q(path) + " 2 4 8"), 0);
  return path;
}

// gdal_translate's nearest-neighbour cut of one level (overview index, -1
// the full image), opened as its own TIFF directory.
PackedDib* GdalCut(const TestScratch& dir, const std::string& file, int level, int x, int y, int w, int h, int outW,
                   int outH) {
  const std::string out = dir.Path("cut.png");
  std::remove(out.c_str());
  std::string command = "gdal_translate -q -of PNG -r nearest";
  command += " -srcwin " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
             std::to_string(h) + " -outsize " + std::to_string(outW) + " " + std::to_string(outH);
  const std::string source = level >= 0 ? "GTIFF_DIR:" + std::to_string(level + 2) + ":" + file : file;
  EXPECT_EQ(Run(command + " " + Q(source) + " " + Q(out)), 0);
  OrvImage image;
  if (!image.OpenFile(plat::FromUtf8(out), nullptr, nullptr)) return nullptr;
  return image.DetachDib();
}

// Every pixel's colour (and alpha at 32 bits) within the tolerance.
void ExpectSameColours(const PackedDib* got, const PackedDib* want, int tolerance) {
  ASSERT_NE(got, nullptr);
  ASSERT_NE(want, nullptr);
  ASSERT_EQ(got->biWidth, want->biWidth);
  ASSERT_EQ(std::abs(got->biHeight), std::abs(want->biHeight));
  int bad = 0;
  for (int y = 0; y < std::abs(got->biHeight) && bad < 5; ++y)
    for (int x = 0; x < got->biWidth && bad < 5; ++x) {
      const uint32_t a = raster_test::PixelColour(got, x, y), b = raster_test::PixelColour(want, x, y);
      const int bytes = got->biBitCount == 32 && want->biBitCount == 32 ? 4 : 3;
      for (int k = 0; k < bytes; ++k) {
        const int da = static_cast<int>((a >> (8 * k)) & 0xFF), db = static_cast<int>((b >> (8 * k)) & 0xFF);
        if (std::abs(da - db) > tolerance) {
          ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " got " << a << " want " << b;
          ++bad;
          break;
        }
      }
    }
}

// Reads rect at scale and compares with GDAL's cut of `level` (the
// rectangle mapped into it by the caller) at the same output size.
void ExpectRegionMatchesGdal(const TestScratch& dir, const std::string& file, int32_t left, int32_t top,
                             int32_t right, int32_t bottom, double scale, int level, const int32_t* mapped,
                             int tolerance) {
  OrvWTiff reader;
  ASSERT_EQ(reader.Open(plat::FromUtf8(file)), 4);
  int32_t rect[4] = {left, top, right, bottom};
  PackedDib* got = reader.ReadRegion(rect, scale);
  ASSERT_NE(got, nullptr);
  const int w = got->biWidth, h = std::abs(got->biHeight);
  PackedDib* want = GdalCut(dir, file, level, mapped[0], mapped[1], mapped[2] - mapped[0], mapped[3] - mapped[1], w, h);
  ExpectSameColours(got, want, tolerance);
  QyDibFree(got);
  QyDibFree(want);
}

class WTiffRegion : public ::testing::Test {
 protected:
  // The RGB pyramid of 256 x 256 tiles that most cases read, made once.
  static void SetUpTestSuite() {
    if (!HaveGdal()) return;
    shared = new TestScratch;
    rgbPyramid = MakePyramid(*shared, WriteSource(*shared, "rgb.tif", 24), "p.tif",
                             "-co TILED=YES -co BLOCKXSIZE=256 -co BLOCKYSIZE=256");
  }
  static void TearDownTestSuite() {
    delete shared;
    shared = nullptr;
  }
  void SetUp() override {
    if (!HaveGdal()) GTEST_SKIP() << "GDAL's tools are not installed";
  }
  void ExpectMatchesGdal(const std::string& file, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         double scale, int level, const int32_t* mapped, int tolerance) {
    ExpectRegionMatchesGdal(dir, file, left, top, right, bottom, scale, level, mapped, tolerance);
  }
  TestScratch dir;
  static TestScratch* shared;
  static std::string rgbPyramid;
};

TestScratch* WTiffRegion::shared = nullptr;
std::string WTiffRegion::rgbPyramid;

}  // namespace

TEST_F(WTiffRegion, OpenReportsTheLevelsTilesAndFullHeader) {
  const std::string& pyramid = rgbPyramid;
  OrvWTiff reader;
  ASSERT_EQ(reader.Open(plat::FromUtf8(pyramid)), 4);
  EXPECT_EQ(reader.IsTiled(), 1);
  const std::vector<OrvWTiffDirectory>& dirs = reader.GetDirectories();
  const uint32_t widths[] = {2000, 1000, 500, 250}, lengths[] = {1500, 750, 375, 188};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dirs[i].width, widths[i]) << i;
    EXPECT_EQ(dirs[i].length, lengths[i]) << i;
    EXPECT_EQ(dirs[i].tileWidth, 256u) << i;
    EXPECT_EQ(dirs[i].tileLength, 256u) << i;
  }
  BITMAPINFOHEADER header{};
  ASSERT_EQ(reader.GetBitmapInfoHeader(&header), 1);
  EXPECT_EQ(header.biWidth, 2000);
  EXPECT_EQ(header.biHeight, 1500);
  EXPECT_EQ(header.biBitCount, 24);
  EXPECT_EQ(reader.IsCmyk(), 0);
  EXPECT_EQ(reader.GetTitle(), u"p.tif");
  OrvWTiff missing;
  EXPECT_EQ(missing.Open(plat::FromUtf8(dir.Path("none.tif"))), 0);
  EXPECT_EQ(missing.ReadRegion(std::vector<int32_t>{0, 0, 10, 10}.data(), 1), nullptr);
}

TEST_F(WTiffRegion, TheLevelFollowsTheScaleAndThePixelsAreGdalsCut) {
  const std::string& pyramid = rgbPyramid;
  struct Case {
    double scale;
    int level;  // GDAL's overview index, -1 the full image
    int32_t rect[4];
    int32_t mapped[4];
  };
  const Case cases[] = {
      {1, -1, {300, 200, 1100, 700}, {300, 200, 1100, 700}},
      // From the left edge, where a column map in floating point takes
      // column 1000 again for 1001.
      {1, -1, {0, 0, 2000, 1500}, {0, 0, 2000, 1500}},
      {0.5, 0, {300, 200, 1100, 700}, {150, 100, 550, 350}},
      {0.25, 1, {0, 0, 2000, 1500}, {0, 0, 500, 375}},
      {0.125, 2, {800, 400, 1600, 1200}, {100, 50, 200, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    ExpectMatchesGdal(pyramid, c.rect[0], c.rect[1], c.rect[2], c.rect[3], c.scale, c.level, c.mapped, 0);
  }
}

TEST_F(WTiffRegion, OutputSizesAndTheRectangleHandedBack) {
  const std::string& pyramid = rgbPyramid;
  OrvWTiff reader;
  ASSERT_EQ(reader.Open(plat::FromUtf8(pyramid)), 4);
  struct Case {
    double scale;
    int32_t rect[4];
    int width, height;
  };
  const Case cases[] = {
      {1, {0, 0, 1000, 1000}, 1000, 1000},
      {2, {10, 10, 110, 60}, 100, 50},  // never more than the level's pixels
      {0.5, {0, 0, 1001, 999}, 501, 500},
      {0.25, {0, 0, 2000, 1500}, 500, 375},
      {0.05, {0, 0, 2000, 1500}, 100, 75},  // from the last level, 250 x 188
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    int32_t rect[4] = {c.rect[0], c.rect[1], c.rect[2], c.rect[3]};
    PackedDib* got = reader.ReadRegion(rect, c.scale);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->biWidth, c.width);
    EXPECT_EQ(std::abs(got->biHeight), c.height);
    EXPECT_EQ(rect[0], c.rect[0]);
    EXPECT_EQ(rect[1], c.rect[1]);
    EXPECT_EQ(rect[2], c.rect[2] - 1);
    EXPECT_EQ(rect[3], c.rect[3] - 1);
    QyDibFree(got);
  }
  // A rectangle reaching past the right edge repeats the last column there.
  int32_t edge[4] = {1900, 0, 2100, 100};
  PackedDib* past = reader.ReadRegion(edge, 1);
  ASSERT_NE(past, nullptr);
  ASSERT_EQ(past->biWidth, 200);
  PackedDib* inside = GdalCut(dir, pyramid, -1, 1900, 0, 100, 100, 100, 100);
  ASSERT_NE(inside, nullptr);
  for (int y = 0; y < 100; y += 9) {
    EXPECT_EQ(raster_test::PixelColour(past, 50, y), raster_test::PixelColour(inside, 50, y));
    EXPECT_EQ(raster_test::PixelColour(past, 150, y), raster_test::PixelColour(inside, 99, y));
  }
  QyDibFree(past);
  QyDibFree(inside);
  // A rectangle smaller than the output asked of the level gives nothing.
  TIFF* none = nullptr;
  const int32_t small[4] = {0, 0, 10, 10};
  EXPECT_EQ(reader.ReadRegionScaled(none, small, 5, 5), nullptr);
}

TEST_F(WTiffRegion, BelowTheLastLevelItsPixelsAreSampledByTheReadersOwnRule) {
  // At 0.05 no level is small enough; the last (250 x 188) is sampled to
  // 100 x 75. The reader takes column trunc(i / w x width + left) and row
  // o from the first source row with trunc(h x (y - top) / height + 0.5) = o,
  // where gdal_translate takes the pixel centres: both are checked against
  // the level read whole.
  const std::string& pyramid = rgbPyramid;
  OrvWTiff reader;
  ASSERT_EQ(reader.Open(plat::FromUtf8(pyramid)), 4);
  int32_t rect[4] = {0, 0, 2000, 1500};
  PackedDib* got = reader.ReadRegion(rect, 0.05);
  ASSERT_NE(got, nullptr);
  PackedDib* level = GdalCut(dir, pyramid, 2, 0, 0, 250, 188, 250, 188);
  ASSERT_NE(level, nullptr);
  const int w = 100, h = 75;
  std::vector<int> sourceRow(h, -1);
  for (int y = 0; y < 188; ++y) {
    const int o = static_cast<int>(std::trunc(h * (y / 188.0) + 0.5));
    if (o >= 0 && o < h && sourceRow[o] < 0) sourceRow[o] = y;
  }
  for (int o = 0; o < h; ++o)
    for (int i = 0; i < w; ++i) {
      const int c = static_cast<int>(std::trunc(static_cast<double>(i) / w * 250));
      ASSERT_EQ(raster_test::PixelColour(got, i, h - 1 - o), raster_test::PixelColour(level, c, 188 - 1 - sourceRow[o]))
          << i << "," << o;
    }
  QyDibFree(got);
  QyDibFree(level);
}

namespace {

struct PageKind {
  const char* name;
  int bits;
  bool grey;
  const char* options;
  int depth;
};

class WTiffPages : public ::testing::TestWithParam<PageKind> {
 protected:
  void SetUp() override {
    if (!HaveGdal()) GTEST_SKIP() << "GDAL's tools are not installed";
  }
  TestScratch dir;
};

}  // namespace

TEST_P(WTiffPages, RegionsAtOneAndAtAHalfAreGdalsCut) {
  const PageKind& c = GetParam();
  const std::string source = WriteSource(dir, "src.tif", c.bits, c.grey);
  const std::string pyramid =
      MakePyramid(dir, source, "p.tif", std::string("-co TILED=YES -co BLOCKXSIZE=256 -co BLOCKYSIZE=256 ") + c.options);
  OrvWTiff reader;
  ASSERT_EQ(reader.Open(plat::FromUtf8(pyramid)), 4);
  BITMAPINFOHEADER header{};
  reader.GetBitmapInfoHeader(&header);
  EXPECT_EQ(header.biBitCount, c.depth);
  const int32_t full[4] = {700, 300, 1500, 900}, half[4] = {350, 150, 750, 450};
  ExpectRegionMatchesGdal(dir, pyramid, 700, 300, 1500, 900, 1, -1, full, 0);
  ExpectRegionMatchesGdal(dir, pyramid, 700, 300, 1500, 900, 0.5, 0, half, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WTiffPages,
                         ::testing::Values(PageKind{"palette", 8, false, "", 8}, PageKind{"grey", 8, true, "", 8},
                                           PageKind{"rgba", 32, false, "", 32},
                                           PageKind{"jpeg", 24, false,
                                                    "-co COMPRESS=JPEG -co PHOTOMETRIC=YCBCR -co JPEG_QUALITY=90", 24},
                                           PageKind{"bands", 24, false, "-co INTERLEAVE=BAND", 24}),
                         [](const ::testing::TestParamInfo<PageKind>& info) { return std::string(info.param.name); });

TEST_F(WTiffRegion, OnlyTheTilesAndStripsThatMeetTheRectangleAreDecoded) {
  const std::string& pyramid = rgbPyramid;
  OrvWTiff reader;
  ASSERT_EQ(reader.Open(plat::FromUtf8(pyramid)), 4);
  int32_t inside[4] = {300, 300, 400, 400};  // within the tile at 256, 256
  QyDibFree(reader.ReadRegion(inside, 1));
  EXPECT_EQ(reader.GetDecodedBlockCount(), 1u);
  int32_t across[4] = {600, 100, 1100, 300};  // tiles 2 to 4 of rows 0 and 1
  QyDibFree(reader.ReadRegion(across, 1));
  EXPECT_EQ(reader.GetDecodedBlockCount(), 1u + 6u);

  const std::string striped = MakePyramid(dir, WriteSource(dir, "s.tif", 24), "striped.tif", "-co BLOCKYSIZE=100");
  OrvWTiff strips;
  ASSERT_EQ(strips.Open(plat::FromUtf8(striped)), 4);
  EXPECT_EQ(strips.IsTiled(), 0);
  const int32_t mapped[4] = {200, 250, 800, 620};
  ExpectMatchesGdal(striped, 200, 250, 800, 620, 1, -1, mapped, 0);
  int32_t rows[4] = {200, 250, 800, 620};  // strips 2 to 6 of 100 rows
  QyDibFree(strips.ReadRegion(rows, 1));
  EXPECT_EQ(strips.GetDecodedBlockCount(), 5u);
}

TEST_F(WTiffRegion, ADamagedTileReadsWhiteAndTheRestAsStored) {
  const std::string pyramid = MakePyramid(dir, WriteSource(dir, "rgb.tif", 24), "p.tif",
                                          "-co TILED=YES -co BLOCKXSIZE=256 -co BLOCKYSIZE=256 -co COMPRESS=DEFLATE");
  PackedDib* before = GdalCut(dir, pyramid, -1, 0, 0, 768, 512, 768, 512);
  ASSERT_NE(before, nullptr);
  // Tile 1 of row 0 (columns 256 to 511, rows 0 to 255) gets zeros over its data.
  uint64_t offset = 0, size = 0;
  {
    TIFF* tiff = TIFFOpen(pyramid.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint64_t *offsets = nullptr, *sizes = nullptr;
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_TILEOFFSETS, &offsets));
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_TILEBYTECOUNTS, &sizes));
    offset = offsets[1], size = sizes[1];
    TIFFClose(tiff);
  }
  {
    std::fstream file(pyramid, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    const std::vector<char> zeros(size, 0);
    file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }
  OrvWTiff reader;
  ASSERT_EQ(reader.Open(plat::FromUtf8(pyramid)), 4);
  int32_t rect[4] = {0, 0, 768, 512};
  PackedDib* got = reader.ReadRegion(rect, 1);
  ASSERT_NE(got, nullptr);
  for (int y = 0; y < 512; y += 7)
    for (int x = 0; x < 768; x += 5) {
      const bool damaged = x >= 256 && x < 512 && y < 256;
      const uint32_t want = damaged ? 0xFFFFFFu : raster_test::PixelColour(before, x, 511 - y);
      ASSERT_EQ(raster_test::PixelColour(got, x, 511 - y), want) << x << "," << y;
    }
  QyDibFree(got);
  QyDibFree(before);
}
