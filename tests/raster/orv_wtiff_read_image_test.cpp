// Reading TIFF pages into images through OrvWTiff: pages reworked by tiffcp
// and gdal_translate (palettes, 1- and 4-bit grey, tiles, separate planes,
// YCbCr JPEG, float, several pages) against what Pillow decodes from the
// same files; damaged tiles and strips read white; cut and altered files
// answer without a crash.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qy_profile_values.h"
#include "graphics/packed_dib.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_wtiff.h"
#include "raster_test_util.h"
#include "../support/run_command.h"
#include "../support/scoped_profile_file.h"

namespace {

std::string Shell(const std::string& command) { return RunCommand(command + " 2>&1"); }

const std::string kPillow = "/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/raster/tiff_pages_pillow.py'";

struct PillowPage {
  std::string mode;
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;  // RGBA, or float32 samples, rows from the top
};

class WTiffPageRead : public ::testing::Test {
 protected:
  void SetUp() override { Shell(kPillow + " make '" + Folder() + "'"); }
  std::string Folder() const { return profile_.scratch.Path(""); }
  std::string Path(const std::string& name) const { return profile_.scratch.Path(name); }
  PillowPage Pillow(const std::string& name, int page = 0) const {
    PillowPage p;
    std::istringstream head(Shell(kPillow + " dump '" + Path(name) + "' " + std::to_string(page) + " '" +
                                Path("pillow.raw") + "'"));
    head >> p.mode >> p.width >> p.height;
    std::ifstream in(Path("pillow.raw"), std::ios::binary);
    p.bytes.assign(std::istreambuf_iterator<char>(in), {});
    return p;
  }
  // Our picture's colours against Pillow's: the count of channels further
  // apart than `tolerance`, outside the rectangle `skip` (x0, y0, x1, y1 from the top).
  int Differences(const OrvImage& image, const PillowPage& p, int tolerance, const int* skip = nullptr) const {
    const PackedDib* dib = image.GetDib();
    if (!dib || dib->biWidth != p.width || dib->biHeight != p.height) return -1;
    int wrong = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        if (skip && x >= skip[0] && x < skip[2] && y >= skip[1] && y < skip[3]) continue;
        const uint32_t c = raster_test::PixelColour(dib, x, p.height - 1 - y);
        const uint8_t* q = &p.bytes[(static_cast<size_t>(y) * p.width + x) * 4];
        const int ours[3] = {static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255),
                             static_cast<int>(c & 255)};
        for (int k = 0; k < 3; ++k) wrong += std::abs(ours[k] - q[k]) > tolerance;
      }
    return wrong;
  }
  int Load(const std::string& name, OrvImage* image, int page = 0) const {
    return OrvWTiffLoadImage(plat::FromUtf8(Path(name)), image, nullptr, page, nullptr);
  }
  // Overwrites the first bytes of strip or tile `index` with 0xFF, which
  // no LZW stream starts with.
  void Damage(const std::string& name, int index, bool tiled) const {
    TIFF* t = TIFFOpen(Path(name).c_str(), "r");
    ASSERT_NE(t, nullptr);
    uint64_t* offsets = nullptr;
    ASSERT_EQ(TIFFGetField(t, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets), 1);
    const uint64_t at = offsets[index];
    TIFFClose(t);
    std::fstream f(Path(name), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    const char junk[8] = {'\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF'};
    f.write(junk, sizeof junk);
  }
  ScopedProfileFile profile_;
};

TEST_F(WTiffPageRead, ReworkedPagesReadAsPillowReadsThem) {
  struct Case {
    const char* name;
    std::string make;  // the command that makes the page from the sources
    int depth;         // our picture's depth
    int tolerance;
  } cases[] = {
      {"palette LZW", "tiffcp -c lzw pal.tif out.tif", 8, 0},
      {"1-bit grey Group 4", "tiffcp -c g4 bw.tif out.tif", 1, 0},
      {"4-bit grey", "gdal_translate -q -scale 0 255 0 15 -co NBITS=4 grey.tif out.tif", 4, 0},
      {"8-bit grey tiles", "tiffcp -c zip -t -w 16 -l 16 grey.tif out.tif", 8, 0},
      {"RGB tiles", "tiffcp -c lzw -t -w 32 -l 16 rgb.tif out.tif", 24, 0},
      {"planar RGB", "tiffcp -p separate rgb.tif out.tif", 24, 0},
      {"YCbCr JPEG", "gdal_translate -q -co COMPRESS=JPEG -co PHOTOMETRIC=YCBCR rgb.tif out.tif", 24, 2},
      {"RGB packbits strips", "tiffcp -c packbits -r 7 rgb.tif out.tif", 24, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shell("cd '" + Folder() + "' && " + c.make);
    const PillowPage pillow = Pillow("out.tif");
    ASSERT_GT(pillow.width, 0) << c.make;
    OrvImage image;
    ASSERT_EQ(Load("out.tif", &image), 1);
    EXPECT_EQ(image.GetBitCount(), c.depth);
    EXPECT_EQ(Differences(image, pillow, c.tolerance), 0);
    EXPECT_EQ(image.GetTitle(), u"out.tif");
  }
  // The 4-bit grey page's palette is the ramp 0, 17, ..., 255.
  Shell("cd '" + Folder() + "' && gdal_translate -q -scale 0 255 0 15 -co NBITS=4 grey.tif out.tif");
  OrvImage grey4;
  ASSERT_EQ(Load("out.tif", &grey4), 1);
  const uint8_t* table = QyDibColorTable(grey4.GetDib());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(table[4 * i], 17 * i);
}

// A float page is a picture of grey levels stretched from its darkest to
// its brightest sample, as GDAL renders it to 8 bits (gdal_translate -ot
// Byte -scale with gdalinfo's range), its no-data text kept.
TEST_F(WTiffPageRead, FloatSixteenBitAndOpenLayouts) {
  Shell("cd '" + Folder() + "' && gdal_translate -q -ot Float32 -scale 0 255 -40.5 1200.25 -a_nodata -9999 grey.tif float.tif");
  ASSERT_EQ(Pillow("float.tif").mode, "F");
  double lo = 0, hi = 0;
  const std::string info = Shell("gdalinfo -mm '" + Path("float.tif") + "'");
  const size_t at = info.find("Computed Min/Max=");
  ASSERT_NE(at, std::string::npos) << info;
  ASSERT_EQ(std::sscanf(info.c_str() + at + 17, "%lf,%lf", &lo, &hi), 2);
  char render[160];
  std::snprintf(render, sizeof render, " && gdal_translate -q -ot Byte -scale %.9g %.9g 0 255 float.tif float8.tif", lo, hi);
  Shell("cd '" + Folder() + "'" + render);
  OrvImage image;
  ASSERT_EQ(Load("float.tif", &image), 1);
  ASSERT_EQ(image.GetBitCount(), 8);
  EXPECT_EQ(image.GetParam(u"@NoDataValue", u""), u"-9999");
  EXPECT_EQ(Differences(image, Pillow("float8.tif"), 1), 0);
  // 16-bit samples stay as they are; a 2-bit grey page reads through
  // libtiff's colours as 24 bits.
  Shell("cd '" + Folder() + "' && gdal_translate -q -ot UInt16 grey.tif g16.tif && "
      "gdal_translate -q -scale 0 255 0 3 -co NBITS=2 grey.tif g2.tif && gdal_translate -q -scale 0 255 0 3 grey.tif g2ref.tif");
  OrvImage g16;
  ASSERT_EQ(Load("g16.tif", &g16), 1);
  ASSERT_EQ(g16.GetBitCount(), 16);
  const PillowPage grey = Pillow("grey.tif");
  uint16_t sample = 0;
  std::memcpy(&sample, QyDibBits(g16.GetDib()) + (grey.height - 1) * QyDibHeaderStride(*g16.GetDib()) + 2 * 5, 2);
  EXPECT_EQ(sample, grey.bytes[5 * 4]);
  OrvImage g2;
  ASSERT_EQ(Load("g2.tif", &g2), 1);
  EXPECT_EQ(g2.GetBitCount(), 24);
  const PillowPage ref = Pillow("g2ref.tif");
  int off = 0;
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x)
      off += static_cast<int>(raster_test::PixelColour(g2.GetDib(), x, ref.height - 1 - y) & 255) !=
             ref.bytes[(static_cast<size_t>(y) * ref.width + x) * 4] * 85;
  EXPECT_EQ(off, 0);
}

// Signed, float and 12-bit pages opened by path, through the page reader
// (LibTIFF 1) and through the image kit first (LibTIFF 0): the same grey
// picture, GDAL's min/max stretch to 8 bits within a level.
TEST_F(WTiffPageRead, DeepSampleFormatsOpenAsGdalStretchesThemWhicheverReaderComesFirst) {
  struct Case {
    const char* name;
    const char* make;
  } cases[] = {{"int16.tif", "-ot Int16 -scale 0 255 -900 700"},
               {"float.tif", "-ot Float32 -scale 0 255 -3.5 1234.25"},
               {"twelve.tif", "-ot UInt16 -scale 0 255 10 4000 -co NBITS=12"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shell("cd '" + Folder() + "' && gdal_translate -q " + c.make + " grey.tif " + c.name);
    double lo = 0, hi = 0;
    const std::string info = Shell("gdalinfo -mm '" + Path(c.name) + "'");
    const size_t at = info.find("Computed Min/Max=");
    ASSERT_NE(at, std::string::npos) << info;
    ASSERT_EQ(std::sscanf(info.c_str() + at + 17, "%lf,%lf", &lo, &hi), 2);
    char render[200];
    std::snprintf(render, sizeof render, " && gdal_translate -q -ot Byte -scale %.9g %.9g 0 255 %s rendered.tif", lo, hi,
                  c.name);
    Shell("cd '" + Folder() + "'" + render);
    const PillowPage gdal = Pillow("rendered.tif");
    for (int libtiff : {1, 0}) {
      SCOPED_TRACE(libtiff);
      ASSERT_EQ(QyWriteProfileInt(u"SystemEnvMgr", u"LibTIFF", libtiff), 1);
      OrvImage image;
      int code = 0;
      ASSERT_EQ(image.OpenFile(plat::FromUtf8(Path(c.name)), &code, nullptr), 1) << code;
      EXPECT_EQ(image.GetBitCount(), 8);
      EXPECT_EQ(Differences(image, gdal, 1), 0);
    }
  }
  QyWriteProfileString(u"SystemEnvMgr", u"LibTIFF", nullptr);
}

// The colour tables the page rules give, written by libtiff and checked
// against libtiff's own RGBA decoding of the same pages: a ColorMap holding
// only values up to 255 taken as 8-bit colours, 1-bit pages white-is-zero
// and black-is-zero, and the 4-bit grey ramp.
TEST_F(WTiffPageRead, PalettesFollowThePhotometricRules) {
  struct Case {
    const char* name;
    uint16_t bits, photometric;
    std::vector<uint32_t> table;  // 0xRRGGBB of the first entries
  };
  const std::vector<Case> cases = {
      {"map8.tif", 8, PHOTOMETRIC_PALETTE, {0x00FF00, 0x01FE00, 0x02FD01, 0x03FC01}},
      {"white0.tif", 1, PHOTOMETRIC_MINISWHITE, {0xFFFFFF, 0x000000}},
      {"black0.tif", 1, PHOTOMETRIC_MINISBLACK, {0x000000, 0xFFFFFF}},
      {"ramp4.tif", 4, PHOTOMETRIC_MINISBLACK, {0x000000, 0x111111, 0x222222, 0x333333}},
  };
  constexpr uint32_t kWidth = 16, kHeight = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIFF* out = TIFFOpen(Path(c.name).c_str(), "w");
    ASSERT_NE(out, nullptr);
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, c.bits);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, c.photometric);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, kHeight);
    std::vector<uint16_t> red(256), green(256), blue(256);
    for (int i = 0; i < 256; ++i) red[i] = i, green[i] = 255 - i, blue[i] = i / 2;
    if (c.photometric == PHOTOMETRIC_PALETTE) TIFFSetField(out, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    // Row y holds the indices y * 16 + x, cut to the depth.
    const uint32_t rowBytes = (kWidth * c.bits + 7) / 8;
    std::vector<uint8_t> row(rowBytes);
    for (uint32_t y = 0; y < kHeight; ++y) {
      std::fill(row.begin(), row.end(), 0);
      for (uint32_t x = 0; x < kWidth; ++x) {
        const uint32_t v = (y * kWidth + x) & ((1u << c.bits) - 1);
        const uint32_t bit = x * c.bits;
        row[bit / 8] |= static_cast<uint8_t>(v << (8 - c.bits - bit % 8));
      }
      ASSERT_GE(TIFFWriteScanline(out, row.data(), y, 0), 0);
    }
    TIFFClose(out);

    OrvImage image;
    ASSERT_EQ(Load(c.name, &image), 1);
    const PackedDib* dib = image.GetDib();
    ASSERT_EQ(dib->biBitCount, c.bits);
    const uint8_t* table = QyDibColorTable(dib);
    for (size_t i = 0; i < c.table.size(); ++i) {
      const uint32_t entry = uint32_t{table[4 * i + 2]} << 16 | uint32_t{table[4 * i + 1]} << 8 | table[4 * i];
      EXPECT_EQ(entry, c.table[i]) << "entry " << i;
    }
    TIFF* in = TIFFOpen(Path(c.name).c_str(), "r");
    ASSERT_NE(in, nullptr);
    std::vector<uint32_t> rgba(kWidth * kHeight);
    ASSERT_EQ(TIFFReadRGBAImageOriented(in, kWidth, kHeight, rgba.data(), ORIENTATION_TOPLEFT, 0), 1);
    TIFFClose(in);
    int wrong = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x) {
        const uint32_t v = rgba[y * kWidth + x];
        const uint32_t theirs = TIFFGetR(v) << 16 | TIFFGetG(v) << 8 | TIFFGetB(v);
        wrong += (raster_test::PixelColour(dib, static_cast<int>(x), static_cast<int>(kHeight - 1 - y)) & 0xFFFFFF) !=
                 theirs;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(WTiffPageRead, DamagedTilesAndStripsReadWhite) {
  // A damaged tile or strip reads white; the rest as the undamaged file,
  // never with the rows of the band before.
  struct Case {
    const char* make;
    bool tiled;
    int white[4];  // x0, y0, x1, y1 from the top
  } cases[] = {
      {"tiffcp -c lzw -t -w 16 -l 16 rgb.tif whole.tif", true, {16, 0, 32, 16}},
      {"tiffcp -c lzw -r 8 rgb.tif whole.tif", false, {0, 8, 70, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.make);
    Shell("cd '" + Folder() + "' && " + c.make + " && cp whole.tif damaged.tif");
    const PillowPage whole = Pillow("whole.tif");
    Damage("damaged.tif", 1, c.tiled);
    OrvImage image;
    ASSERT_EQ(Load("damaged.tif", &image), 1);
    EXPECT_EQ(Differences(image, whole, 0, c.white), 0);
    int coloured = 0;
    for (int y = c.white[1]; y < c.white[3]; ++y)
      for (int x = c.white[0]; x < c.white[2]; ++x)
        coloured += (raster_test::PixelColour(image.GetDib(), x, whole.height - 1 - y) & 0xFFFFFF) != 0xFFFFFFu;
    EXPECT_EQ(coloured, 0);
  }
}

TEST_F(WTiffPageRead, PagesOneToThreeAndCutFiles) {
  Shell("cd '" + Folder() + "' && tiffcp rgb.tif grey.tif pal.tif pages.tif");
  const char* sources[3] = {"rgb.tif", "grey.tif", "pal.tif"};
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    OrvImage image;
    ASSERT_EQ(Load("pages.tif", &image, page), 1);
    EXPECT_EQ(Differences(image, Pillow(sources[page - 1]), 0), 0);
  }
  OrvImage none;
  EXPECT_EQ(Load("pages.tif", &none, 4), 0);
  // Cut and altered copies answer without a crash.
  std::ifstream in(Path("pages.tif"), std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  uint32_t seed = 12345;
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<char> copy = bytes;
    if (trial % 2 == 0) {
      copy.resize(copy.size() * (trial + 1) / 42);
    } else {
      for (int k = 0; k < 20; ++k) {
        seed = seed * 1103515245u + 12345u;
        copy[(seed >> 8) % copy.size()] = static_cast<char>(seed >> 24);
      }
    }
    std::ofstream(Path("cut.tif"), std::ios::binary).write(copy.data(), static_cast<std::streamsize>(copy.size()));
    for (int page = 0; page <= 3; ++page) {
      OrvImage image;
      const int result = Load("cut.tif", &image, page);
      EXPECT_TRUE(result == 0 || result == 1);
      if (result == 1) EXPECT_NE(image.GetDib(), nullptr);
    }
  }
}

}  // namespace
