// The TIFF codec's entry points over files made by tiffcp and gdal_translate
// (none, LZW with and without predictor, PackBits, deflate, JPEG, CCITT G3
// and G4; strips, tiles and planar; 1, 8, 16, 24 and 32 bits), compared
// pixel by pixel with tiff2rgba's; GeoTIFF fixtures of every plane zone and
// UTM 51-56 read into the systems projinfo names and the keys listgeo
// lists; damaged, truncated and fuzzed files refused with the codec's codes.
#include "raster/tiff_codec.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "crs/geotiff_read_info.h"
#include "graphics/packed_dib.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster_test_util.h"
#include "../crs/srs_fixture_names.h"

namespace {

namespace fs = std::filesystem;

// Holds the fixtures the TiffGeoKeys test opens, one EPSG_<code>.tif for each entry of the fixture
// list; it lies beside the test data folder, hence the step up.
const std::string kSrsFolder = std::string(VELUNOR_TEST_DATA_DIR) + "/../crs/srs";

// True only when the shell reports exit status 0, so a missing program and a failing one look the
// same to the callers. Paths are pasted in unquoted, so file names used here must hold no spaces
// or shell characters.
bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Writes its source pictures once per suite into a folder of its own, and the tests derive further
// files there under names of their own. A test that needs the command line tools checks available_
// first and skips itself.
class TiffFixtures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process number keeps test processes running side by side out of each other's folder,
    // which matters because TearDownTestSuite deletes it whole.
    dir_ = fs::temp_directory_path() / ("velunor_tiffcodec_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // The trailing true makes the first command succeed whatever tiffcp answers; the decision
    // rests on which, which fails as soon as one of the three names is not found.
    available_ = Shell("tiffcp -h; true") && Shell("which tiff2rgba tiffcp gdal_translate");
    // The folder already exists at this point, so tests that write through libtiff alone still run
    // on a machine without the tools.
    if (!available_) return;
    // An RGB picture of 97 x 61 with a pattern in every channel, and its grey.
    const int w = 97, h = 61;
    std::ofstream ppm(Path("base.ppm"), std::ios::binary), pgm(Path("grey.pgm"), std::ios::binary);
    ppm << "P6 " << w << " " << h << " 255\n";
    pgm << "P5 " << w << " " << h << " 255\n";
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // The casts keep the low eight bits, so the ramps wrap and neighbouring pixels differ: at
        // x = 60, y = 10 red is 310 - 256 = 54, green 40 and blue 600 % 251 = 98. A swapped
        // channel or a shifted row therefore shows up in a pixel comparison.
        const char rgb[3] = {static_cast<char>(x * 5 + y), static_cast<char>(y * 4), static_cast<char>((x * y) % 251)};
        ppm.write(rgb, 3);
        pgm.put(static_cast<char>(x * 2 + y * 3));
      }
    }
    // Both streams must be closed before gdal_translate reads the files, or the tail still in
    // their buffers would be missing.
    ppm.close();
    pgm.close();
    Shell("gdal_translate -q -of GTiff " + Path("base.ppm") + " " + Path("rgb.tif"));
    Shell("gdal_translate -q -of GTiff " + Path("grey.pgm") + " " + Path("grey.tif"));
    // Stretching 0..255 to 0..65535 multiplies each value by 257, so 10 becomes 2570 = 0x0A0A and
    // the high byte is still the 8-bit value.
    Shell("gdal_translate -q -of GTiff -ot UInt16 -scale 0 255 0 65535 -co COMPRESS=LZW " + Path("base.ppm") + " " +
        Path("rgb16lzw.tif"));
    // Band 1 is used a second time as the alpha channel, so alpha varies over the picture and
    // DibPixel's multiplication by it is put to work instead of meeting 255 everywhere.
    Shell("gdal_translate -q -of GTiff -b 1 -b 2 -b 3 -b 1 -co ALPHA=YES -co PHOTOMETRIC=RGB " + Path("base.ppm") + " " +
        Path("rgba.tif"));
    WriteBilevel(Path("bilevel.tif"), w, h);
    // JPEG tiles that each carry their own tables: no JPEGTables tag.
    Shell("gdal_translate -q -of GTiff -co COMPRESS=JPEG -co TILED=YES -co BLOCKXSIZE=32 -co BLOCKYSIZE=32 "
          "-co JPEGTABLESMODE=0 " + Path("base.ppm") + " " + Path("jpeg-tiles-no-tables.tif"));
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static std::string Path(const std::string& name) { return (dir_ / name).string(); }

  // A 1-bit picture, min-is-white, uncompressed, written through libtiff.
  static void WriteBilevel(const std::string& path, int w, int h) {
    // No compression tag is set, so libtiff falls back to none; the g3, g4 and packbits cases get
    // their compression later from tiffcp.
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    // 61 rows make three full strips of 16 and a last one of 13, so the short final strip is
    // covered too.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
    // Rounds up to whole bytes: 97 pixels need 13 bytes, of which the last carries one pixel and
    // seven bits of padding.
    std::vector<uint8_t> row((w + 7) / 8);
    for (int y = 0; y < h; ++y) {
      // The mask changes every third row, which gives the CCITT coders both similar and very
      // different neighbouring rows: byte 1 of row 0 is 37 ^ 0x0F = 0x2A, byte 0 of row 1 is 11 ^
      // 0xF0 = 0xFB.
      for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>((i * 37 + y * 11) ^ (y % 3 ? 0xF0 : 0x0F));
      TIFFWriteScanline(t, row.data(), y, 0);
    }
    // Closing writes the directory; until then the file has no tags that a reader could find.
    TIFFClose(t);
  }

  // tiff2rgba's pixels of the file, bottom row first, as 0xAABBGGRR words.
  static std::vector<uint32_t> Tiff2Rgba(const std::string& file, uint32_t* w, uint32_t* h) {
    const std::string out = file + ".rgba.tif";
    std::vector<uint32_t> pixels;
    // An empty vector is the sign of failure, so callers must test it before they index by w and
    // h, which are not set on this path.
    if (!Shell("tiff2rgba -c none " + file + " " + out)) return pixels;
    TIFF* t = TIFFOpen(out.c_str(), "r");
    if (!t) return pixels;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, h);
    pixels.resize(static_cast<size_t>(*w) * *h);
    // BOTLEFT makes libtiff hand out the bottom row first, the order in which DibPixel counts
    // rows, so both sides can be indexed with the same y.
    TIFFReadRGBAImageOriented(t, *w, *h, pixels.data(), ORIENTATION_BOTLEFT, 0);
    TIFFClose(t);
    return pixels;
  }

  static fs::path dir_;
  static bool available_;
};

fs::path TiffFixtures::dir_;
bool TiffFixtures::available_ = false;

// Gives a pixel in the same 0xAABBGGRR form as Tiff2Rgba so that the two compare with one !=. Row
// 0 is the first one stored, the bottom of the picture. It handles 1, 4, 8, 24, 32 and 48 bits;
// depths of 16 and 64 have no branch, so tests with such DIBs must not call it.
uint32_t DibPixel(const PackedDib* dib, int x, int y) {
  const uint8_t* row = QyDibBits(dib) + static_cast<size_t>(y) * QyDibHeaderStride(*dib);
  const int bits = dib->biBitCount;
  if (bits <= 8) {
    // The leftmost pixel sits in the highest bits of its byte. At 1 bit, x = 10 is byte 1 shifted
    // by 8 - 1 * 3 = 5; at 4 bits, x = 3 is byte 1 shifted by 0, its low half.
    const int perByte = 8 / bits;
    const int index = (row[x / perByte] >> (8 - bits * (x % perByte + 1))) & ((1 << bits) - 1);
    // Colour table entries are four bytes, blue, green, red and a reserved one, so red comes from
    // e[2].
    const uint8_t* e = QyDibColorTable(dib) + 4 * index;
    return 0xFF000000u | e[2] | e[1] << 8 | e[0] << 16;
  }
  // The words are stored low byte first, so the high bytes are the odd ones: 5 for red, 3 for
  // green and 1 for blue.
  if (bits == 48) {
    // Words blue first; tiff2rgba keeps the high byte of each.
    const uint8_t* w = row + x * 6;
    return 0xFF000000u | w[5] | w[3] << 8 | uint32_t{w[1]} << 16;
  }
  const uint8_t* p = row + x * (bits / 8);
  if (bits != 32) return 0xFF000000u | p[2] | p[1] << 8 | p[0] << 16;
  // Straight alpha here; tiff2rgba's pixels carry colours multiplied by it.
  const uint32_t a = p[3];
  // Adding 127 before the division rounds to the nearest value: alpha 128 and colour 201 give
  // 25728 + 127 = 25855, divided by 255 is 101, where plain division would give 100.
  auto times = [a](uint32_t v) { return (a * v + 127) / 255; };
  return a << 24 | times(p[2]) | times(p[1]) << 8 | times(p[0]) << 16;
}

// For each row tiffcp makes a file in one layout, tiff2rgba renders it as the reference, and
// TiffLoadImage must produce the same pixels, size and compression kind. TiffReadInfo is then
// asked about the same file and has to agree on the size.
TEST_F(TiffFixtures, EveryLayoutLoadsAsTiff2RgbaShowsIt) {
  if (!available_) GTEST_SKIP() << "libtiff-tools or gdal-bin missing";
  // Deflate and JPEG are reported as kTiffCompressNone although they are compressed. The sizes are
  // picked to leave remainders: with 32 x 32 tiles the fourth column of tiles carries a single
  // pixel column (97 = 3 * 32 + 1), and strips of 7 rows end in one of 5.
  const struct {
    const char* name;
    const char* source;
    const char* options;  // tiffcp options, empty: the source itself
    int kind;             // the compression kind reported
  } cases[] = {
      {"none", "rgb.tif", "-c none", kTiffCompressNone},
      {"lzw", "rgb.tif", "-c lzw", kTiffCompressLzw},
      {"lzw-predictor", "rgb.tif", "-c lzw:2", kTiffCompressLzw},
      {"packbits", "rgb.tif", "-c packbits", kTiffCompressPackBits},
      {"deflate", "rgb.tif", "-c zip", kTiffCompressNone},
      {"jpeg", "rgb.tif", "-c jpeg -r 16", kTiffCompressNone},
      {"tiled-lzw", "rgb.tif", "-c lzw -t -w 32 -l 32", kTiffCompressLzw},
      {"tiled-jpeg", "rgb.tif", "-c jpeg -t -w 32 -l 32", kTiffCompressNone},
      {"planar-lzw", "rgb.tif", "-c lzw -p separate", kTiffCompressLzw},
      {"strips-of-7", "rgb.tif", "-c packbits -r 7", kTiffCompressPackBits},
      {"grey-lzw", "grey.tif", "-c lzw", kTiffCompressLzw},
      {"grey-tiled", "grey.tif", "-c none -t -w 16 -l 16", kTiffCompressNone},
      {"rgb16-lzw", "rgb16lzw.tif", "", kTiffCompressLzw},
      {"rgb16-big-endian-tiled", "rgb16lzw.tif", "-B -c lzw -t -w 32 -l 32", kTiffCompressLzw},
      {"jpeg-tiles-without-tables", "jpeg-tiles-no-tables.tif", "", kTiffCompressNone},
      {"rgba-lzw", "rgba.tif", "-c lzw", kTiffCompressLzw},
      {"bilevel-g3", "bilevel.tif", "-c g3", kTiffCompressCcittT4},
      {"bilevel-g4", "bilevel.tif", "-c g4", kTiffCompressCcittT6},
      {"bilevel-packbits", "bilevel.tif", "-c packbits", kTiffCompressPackBits},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = Path(c.source);
    // Rows without options use the file from SetUpTestSuite as it is, because gdal_translate
    // already gave it the layout wanted; running tiffcp would rewrite it.
    if (*c.options) {
      file = Path(std::string(c.name) + ".tif");
      ASSERT_TRUE(Shell(std::string("tiffcp ") + c.options + " " + Path(c.source) + " " + file));
    }
    uint32_t w = 0, h = 0;
    const std::vector<uint32_t> expected = Tiff2Rgba(file, &w, &h);
    ASSERT_FALSE(expected.empty());
    ImageKitDesc desc;
    // Starting at -1 makes an output the loader never wrote differ from the kind expected.
    int kind = -1, resolution = -1;
    ASSERT_EQ(TiffLoadImage(plat::FromUtf8(file), &desc, nullptr, &kind, &resolution, kTiffFirstPage, nullptr),
              kTiffOk);
    ASSERT_NE(desc.Dib, nullptr);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(desc.Dib->biWidth, static_cast<int>(w));
    EXPECT_EQ(desc.Dib->biHeight, static_cast<int>(h));
    // Mismatches are counted and checked once, so a wrong decoder gives one failure with its
    // extent and not up to 97 * 61 = 5917 messages.
    int differences = 0;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) differences += DibPixel(desc.Dib, x, y) != expected[y * w + x];
    EXPECT_EQ(differences, 0);
    // The caller owns the bitmap the loader hands out, so every successful load in these tests is
    // paired with a QyDibFree.
    QyDibFree(desc.Dib);
    BITMAPINFOHEADER header{};
    int cmyk = -1;
    ASSERT_EQ(TiffReadInfo(plat::FromUtf8(file), &header, &resolution, kTiffFirstPage, nullptr, &cmyk), kTiffOk);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, static_cast<int>(w));
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(cmyk, 0);
  }
}

// Palettes and grey tables as tiff2rgba shows them: a ColorMap of 16-bit
// values gives its high bytes, one whose values all fit a byte gives them as
// they are; greys run from black to white over every depth; min-is-white
// greys turn the table round.
TEST_F(TiffFixtures, PalettesAndGreyTablesAsTiff2RgbaShowsThem) {
  if (!available_) GTEST_SKIP() << "libtiff-tools or gdal-bin missing";
  // The reference comes from tiff2rgba again, so the table only names depth, photometric and
  // ColorMap range. A colourScale of 0 marks the grey rows, for which no ColorMap is written.
  const struct {
    const char* name;
    int bits;
    int photometric;
    int colourScale;  // ColorMap value per colour step: 257 (16-bit) or 1 (8-bit values)
  } cases[] = {{"palette8-wide", 8, PHOTOMETRIC_PALETTE, 257},  {"palette8-narrow", 8, PHOTOMETRIC_PALETTE, 1},
               {"palette4-wide", 4, PHOTOMETRIC_PALETTE, 257},  {"grey4", 4, PHOTOMETRIC_MINISBLACK, 0},
               {"grey4-white", 4, PHOTOMETRIC_MINISWHITE, 0},   {"grey8-white", 8, PHOTOMETRIC_MINISWHITE, 0},
               {"grey8", 8, PHOTOMETRIC_MINISBLACK, 0}};
  const int w = 40, h = 9;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Path(std::string(c.name) + ".tif");
    TIFF* t = TIFFOpen(file.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, c.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.photometric);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    // libtiff takes the three ColorMap arrays without a length and reads 2^bits entries from each,
    // so they must have exactly this many: 16 at 4 bits, 256 at 8.
    const int n = 1 << c.bits;
    std::vector<uint16_t> red(n), green(n), blue(n);
    for (int i = 0; i < n; ++i) {
      // Entry 10 has the red step 70: the wide map stores 70 * 257 = 17990 = 0x4646, the narrow
      // one plain 70, and both must show as red 70.
      red[i] = static_cast<uint16_t>(((i * 7) % 256) * c.colourScale);
      green[i] = static_cast<uint16_t>((255 - i % 256) * c.colourScale);
      blue[i] = static_cast<uint16_t>(((i * 31 + 5) % 256) * c.colourScale);
    }
    if (c.photometric == PHOTOMETRIC_PALETTE) TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    std::vector<uint8_t> row((w * c.bits + 7) / 8);
    for (int y = 0; y < h; ++y) {
      for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 13 + y * 29);
      TIFFWriteScanline(t, row.data(), y, 0);
    }
    TIFFClose(t);
    uint32_t ew = 0, eh = 0;
    const std::vector<uint32_t> expected = Tiff2Rgba(file, &ew, &eh);
    // Also catches a failed tiff2rgba, whose empty result would otherwise be read out of bounds in
    // the loop below.
    ASSERT_EQ(expected.size(), static_cast<size_t>(w * h));
    ImageKitDesc desc;
    ASSERT_EQ(TiffLoadImage(plat::FromUtf8(file), &desc, nullptr, nullptr, nullptr, kTiffFirstPage, nullptr),
              kTiffOk);
    ASSERT_NE(desc.Dib, nullptr);
    int differences = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) differences += DibPixel(desc.Dib, x, y) != expected[y * w + x];
    EXPECT_EQ(differences, 0);
    QyDibFree(desc.Dib);
  }
}

// The samples of row y (from the top) of a page as libtiff decodes them.
std::vector<uint16_t> LibtiffWords(const std::string& file, uint32_t y) {
  // Any failure, a tiled file included, ends in an empty vector, which the caller notices by its
  // size. libtiff converts to the machine's byte order while reading, so a big-endian file gives
  // the same numbers as a little-endian one.
  TIFF* t = TIFFOpen(file.c_str(), "r");
  std::vector<uint16_t> words;
  if (!t) return words;
  // The scanline size is in bytes: 97 RGB pixels of 16 bits are 582 bytes, hence 291 words.
  words.resize(static_cast<size_t>(TIFFScanlineSize(t)) / 2);
  // Rows in order up to the one asked for, as compressed strips need.
  for (uint32_t r = 0; r <= y && !words.empty(); ++r)
    if (TIFFIsTiled(t) || TIFFReadScanline(t, words.data(), r, 0) < 0) words.clear();
  TIFFClose(t);
  return words;
}

// Compares whole 16-bit words, which the tiff2rgba comparison cannot do because that tool keeps
// only eight bits of each sample. Both loaders run over each file and must agree with libtiff.
TEST_F(TiffFixtures, SixteenBitSamplesComeBackAsTheyAreStored) {
  if (!available_) GTEST_SKIP() << "libtiff-tools or gdal-bin missing";
  ASSERT_TRUE(Shell("gdal_translate -q -of GTiff -ot UInt16 -scale 0 255 0 65535 " + Path("grey.pgm") + " " +
                    Path("grey16.tif")));
  ASSERT_TRUE(Shell("tiffcp -B -c packbits " + Path("rgb16lzw.tif") + " " + Path("rgb16be.tif")));
  const struct {
    const char* file;
    int samples;
    int bits;
  } cases[] = {{"rgb16lzw.tif", 3, 48}, {"rgb16be.tif", 3, 48}, {"grey16.tif", 1, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::u16string path = plat::FromUtf8(Path(c.file));
    for (const bool into : {false, true}) {
      BITMAPINFOHEADER header{};
      ASSERT_EQ(TiffReadInfo(path, &header, nullptr, kTiffFirstPage, nullptr, nullptr), kTiffOk);
      EXPECT_EQ(header.biBitCount, c.bits);
      ImageKitDesc desc;
      int kind = -1;
      const int code = into ? TiffLoadImageInto(path, &desc, nullptr, &kind, nullptr, kTiffFirstPage, nullptr)
                            : TiffLoadImage(path, &desc, nullptr, &kind, nullptr, kTiffFirstPage, nullptr);
      ASSERT_EQ(code, kTiffOk);
      ASSERT_NE(desc.Dib, nullptr);
      EXPECT_EQ(desc.Dib->biBitCount, c.bits);
      // The kind follows how each file was made: tiffcp wrote the big-endian one with PackBits,
      // the other RGB file is LZW, and the grey one was translated without any compression option.
      EXPECT_EQ(kind, std::string(c.file) == "rgb16be.tif" ? kTiffCompressPackBits
                      : c.samples == 3                     ? kTiffCompressLzw
                                                           : kTiffCompressNone);
      // Every sample of a few rows equals libtiff's value (big-endian files
      // included); RGB comes blue first.
      for (const uint32_t y : {0u, 17u, 60u}) {
        const std::vector<uint16_t> expected = LibtiffWords(Path(c.file), y);
        ASSERT_EQ(expected.size(), static_cast<size_t>(97 * c.samples));
        // libtiff counts rows from the top while the bitmap starts at the bottom, so row y of the
        // file is found y rows before EndY.
        const uint8_t* row = desc.Pixels + static_cast<size_t>(desc.EndY - y) * desc.Stride;
        int differences = 0;
        for (int x = 0; x < 97; ++x) {
          for (int k = 0; k < c.samples; ++k) {
            uint16_t word;
            // For RGB, 2 - k turns the file's red, green, blue into the bitmap's blue, green, red:
            // red of pixel 1 is word 3 + 2 = 5, at byte 10. Grey has one sample and stays in
            // place. The copy avoids reading a word through a byte pointer.
            std::memcpy(&word, row + 2 * (x * c.samples + (c.samples == 3 ? 2 - k : k)), 2);
            differences += word != expected[x * c.samples + k];
          }
        }
        EXPECT_EQ(differences, 0) << "row " << y;
      }
      QyDibFree(desc.Dib);
    }
  }
}

// The first loader accepts only the depths its image kit draws (1, 4, 8, 16,
// 24, 32, 48 bits); the raster image's loader keeps the others.
TEST_F(TiffFixtures, TheFirstLoaderRefusesDepthsItsKitCannotHold) {
  if (!available_) GTEST_SKIP() << "libtiff-tools or gdal-bin missing";
  ASSERT_TRUE(Shell("gdal_translate -q -of GTiff -co NBITS=6 -scale 0 255 0 63 " + Path("base.ppm") + " " + Path("rgb6.tif")));
  ASSERT_TRUE(Shell("gdal_translate -q -of GTiff -ot UInt16 -b 1 -b 2 -b 3 -b 1 -co ALPHA=YES " + Path("base.ppm") +
                    " " + Path("rgba16.tif")));
  ASSERT_TRUE(Shell("gdal_translate -q -of GTiff -b 1 -b 2 " + Path("base.ppm") + " " + Path("two.tif")));
  // The depths are samples times bits: 3 * 6 = 18, reported as 24; 4 * 16 = 64; 2 * 8 = 16. The
  // first row shows that the reported depth alone does not tell whether TiffLoadImage will accept
  // a file.
  const struct {
    const char* file;
    int depth;  // as TiffReadInfo reports it (18 bits rounded to 24)
    int first;  // TiffLoadImage's answer (18 bits kept, refused)
  } cases[] = {{"rgb6.tif", 24, kTiffDepthMismatch},
               {"rgba16.tif", 64, kTiffDepthMismatch},
               {"two.tif", 16, kTiffOk},
               {"rgb.tif", 24, kTiffOk}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::u16string path = plat::FromUtf8(Path(c.file));
    BITMAPINFOHEADER header{};
    ASSERT_EQ(TiffReadInfo(path, &header, nullptr, kTiffFirstPage, nullptr, nullptr), kTiffOk);
    EXPECT_EQ(header.biBitCount, c.depth);
    ImageKitDesc desc;
    int rows = 0;
    // The progress callback is a lambda without captures, so it can reach the local counter only
    // through a static pointer. Because a static is initialised once, the pointer is set again in
    // each round; otherwise it would point at a dead variable.
    static int* seen = nullptr;
    seen = &rows;
    EXPECT_EQ(TiffLoadImage(path, &desc, [](int a, int b) { if (a == -1) *seen = b; return 0; }, nullptr, nullptr,
                            kTiffFirstPage, nullptr),
              c.first);
    EXPECT_EQ(rows, 61) << "the progress hears the length before the check";
    // A refused file must leave no bitmap behind. The QyDibFree that follows therefore runs with a
    // null pointer in those rounds.
    if (c.first != kTiffOk) EXPECT_EQ(desc.Dib, nullptr);
    QyDibFree(desc.Dib);
  }
  // The second loader keeps all 64 bits of the file the first one has just refused.
  ImageKitDesc desc;
  ASSERT_EQ(TiffLoadImageInto(plat::FromUtf8(Path("rgba16.tif")), &desc, nullptr, nullptr, nullptr, kTiffFirstPage,
                              nullptr),
            kTiffOk);
  ASSERT_NE(desc.Dib, nullptr);
  EXPECT_EQ(desc.Dib->biBitCount, 64);
  QyDibFree(desc.Dib);
}

TEST_F(TiffFixtures, APageArgumentChoosesTheDirectory) {
  if (!available_) GTEST_SKIP() << "libtiff-tools or gdal-bin missing";
  // Three pages: the RGB picture, its grey and the bilevel one.
  const std::string pages = Path("pages.tif");
  // tiffcp appends its inputs as directories in the order given, so page numbers 0, 1 and 2 stand
  // for these three files.
  ASSERT_TRUE(Shell("tiffcp -c lzw " + Path("rgb.tif") + " " + Path("grey.tif") + " " + Path("bilevel.tif") + " " +
                    pages));
  // kTiffFirstPage and 0 must choose the same directory. The three pages differ in depth (24, 8
  // and 1 bits), so a wrong choice already fails on the header, before pixels are compared.
  const struct {
    int page;
    const char* single;
    int bits;
  } cases[] = {{kTiffFirstPage, "rgb.tif", 24}, {0, "rgb.tif", 24}, {1, "grey.tif", 8}, {2, "bilevel.tif", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    uint32_t w = 0, h = 0;
    const std::vector<uint32_t> expected = Tiff2Rgba(Path(c.single), &w, &h);
    ASSERT_FALSE(expected.empty());
    BITMAPINFOHEADER header{};
    ASSERT_EQ(TiffReadInfo(plat::FromUtf8(pages), &header, nullptr, c.page, nullptr, nullptr), kTiffOk);
    EXPECT_EQ(header.biBitCount, c.bits);
    for (const bool into : {false, true}) {
      ImageKitDesc desc;
      int kind = -1;
      const std::u16string path = plat::FromUtf8(pages);
      const int code = into ? TiffLoadImageInto(path, &desc, nullptr, &kind, nullptr, c.page, nullptr)
                            : TiffLoadImage(path, &desc, nullptr, &kind, nullptr, c.page, nullptr);
      ASSERT_EQ(code, kTiffOk);
      ASSERT_NE(desc.Dib, nullptr);
      EXPECT_EQ(kind, kTiffCompressLzw);
      EXPECT_EQ(desc.Dib->biBitCount, c.bits);
      int differences = 0;
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) differences += DibPixel(desc.Dib, x, y) != expected[y * w + x];
      EXPECT_EQ(differences, 0);
      QyDibFree(desc.Dib);
    }
  }
  // A page past the last one.
  ImageKitDesc desc;
  BITMAPINFOHEADER header{};
  // Pages count from 0, so 3 is the first number past the end; it must be refused as damaged, not
  // fall back to another page.
  EXPECT_EQ(TiffReadInfo(plat::FromUtf8(pages), &header, nullptr, 3, nullptr, nullptr), kTiffDamaged);
  EXPECT_EQ(TiffLoadImage(plat::FromUtf8(pages), &desc, nullptr, nullptr, nullptr, 3, nullptr), kTiffDamaged);
  EXPECT_EQ(desc.Dib, nullptr);
}

TEST_F(TiffFixtures, JpegTilesWithoutTablesCarryTheirOwn) {
  if (!available_) GTEST_SKIP() << "libtiff-tools or gdal-bin missing";
  // The fixture of the layout table above has no JPEGTables tag (347) and
  // tiles that are JPEG streams of their own.
  std::string dump;
  if (FILE* pipe = ::popen(("tiffdump " + Path("jpeg-tiles-no-tables.tif")).c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) dump += line;
    ::pclose(pipe);
  }
  // These checks guard the fixture itself: it has to be tiled, use compression 7 (JPEG) and lack
  // tag 347. Should a newer gdal_translate write the tables after all, the test says so instead of
  // passing without covering the case.
  EXPECT_NE(dump.find("TileOffsets"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Compression (259) SHORT (3) 1<7>"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("(347)"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("JPEGTables"), std::string::npos) << dump;
  // Not blank: the picture's colours, not the white of a fresh image.
  ImageKitDesc desc;
  ASSERT_EQ(TiffLoadImage(plat::FromUtf8(Path("jpeg-tiles-no-tables.tif")), &desc, nullptr, nullptr, nullptr,
                          kTiffFirstPage, nullptr),
            kTiffOk);
  int white = 0;
  for (int y = 0; y < desc.Dib->biHeight; ++y)
    for (int x = 0; x < desc.Dib->biWidth; ++x) white += (DibPixel(desc.Dib, x, y) & 0xFFFFFF) == 0xFFFFFF;
  // The limit is 5917 / 100 = 59 pixels, while a single full 32 x 32 tile left undecoded would add
  // 1024 white ones.
  EXPECT_LT(white, desc.Dib->biWidth * desc.Dib->biHeight / 100);
  QyDibFree(desc.Dib);
}

TEST_F(TiffFixtures, JpegIsLeftToAnotherDecoderByTheSecondLoader) {
  if (!available_) GTEST_SKIP() << "libtiff-tools missing";
  ASSERT_TRUE(Shell("tiffcp -c jpeg -r 16 " + Path("rgb.tif") + " " + Path("into.tif")));
  ImageKitDesc desc;
  EXPECT_EQ(TiffLoadImageInto(plat::FromUtf8(Path("into.tif")), &desc, nullptr, nullptr, nullptr, -1, nullptr),
            kTiffNeedsOtherDecoder);
  EXPECT_EQ(desc.Dib, nullptr);
  // The same descriptor is used again after the refusal, which shows that a refused load leaves it
  // fit for the next one.
  ASSERT_EQ(TiffLoadImageInto(plat::FromUtf8(Path("rgb.tif")), &desc, nullptr, nullptr, nullptr, -1, nullptr), 0);
  QyDibFree(desc.Dib);
}

// listgeo's ProjectedCSType of a file: "Code-6677 (...)" or a symbolic
// "PCS_WGS84_UTM_zone_54S".
int ListgeoProjectedCode(const std::string& file) {
  // Returns 0 when listgeo cannot be run or names no projected system it can parse, a value that
  // equals no code the tests expect.
  FILE* pipe = ::popen(("listgeo " + file + " 2>/dev/null").c_str(), "r");
  if (!pipe) return 0;
  char line[512];
  int code = 0;
  while (std::fgets(line, sizeof line, pipe)) {
    const char* key = std::strstr(line, "ProjectedCSTypeGeoKey");
    if (!key) continue;
    int zone = 0;
    char hemisphere = 0;
    // Two spellings are understood. "Code-6677" is read after its five characters;
    // "PCS_WGS84_UTM_zone_" is 19 characters long, so sscanf starts at "54S" and gives 32700 + 54
    // = 32754, or 32600 + zone for the north. Other symbolic names leave the code at 0.
    if (const char* c = std::strstr(key, "Code-")) code = std::atoi(c + 5);
    else if (const char* p = std::strstr(key, "PCS_WGS84_UTM_zone_"); p && std::sscanf(p + 19, "%d%c", &zone, &hemisphere) == 2)
      code = (hemisphere == 'S' ? 32700 : 32600) + zone;
  }
  ::pclose(pipe);
  return code;
}

TEST(TiffGeoKeys, EveryFixtureReadsAsProjinfoAndListgeoNameIt) {
  const std::vector<SrsFixture> fixtures = ReadSrsFixtures(kSrsFolder);
  // Without this an unreadable fixture folder would give an empty list, and the loop would pass
  // without checking anything.
  ASSERT_FALSE(fixtures.empty());
  // listgeo is optional here: without it the codes are still compared with the fixture list, only
  // the second opinion is left out.
  const bool listgeo = Shell("which listgeo");
  int index = 0;
  for (const SrsFixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    const std::string file = kSrsFolder + "/EPSG_" + std::to_string(f.code) + ".tif";
    GeoTiffReadInfo geo;
    BITMAPINFOHEADER header{};
    ASSERT_EQ(TiffReadInfo(plat::FromUtf8(file), &header, nullptr, -1, &geo, nullptr), kTiffOk);
    // listgeo on every fifth fixture (each run takes a quarter second),
    // a plane zone of each datum and UTM zones of both hemispheres among them.
    if (listgeo && index++ % 5 == 0) {
      EXPECT_EQ(geo.ProjectedCSType, ListgeoProjectedCode(file));
    }
    EXPECT_EQ(geo.ProjectedCSType, f.code);
    CoordInfo info;
    const int flags = geo.ToCoordInfo(info, header.biWidth, header.biHeight);
    // All three bits of the mask must be set; any further flags are left unchecked.
    EXPECT_EQ(flags & 0x105, 0x105);
    EXPECT_EQ(info.GetBlock().Type, kCoordPlane);
    EXPECT_EQ(info.GetRectKei(), f.planeZone);
    EXPECT_EQ(info.GetUtmZone(), f.utmZone);
    EXPECT_EQ(info.GetBlock().JGD, f.datum);
    // The fixtures span (1000, 1999) to (1001, 2000); southern zones keep
    // their northings below the equator.
    const double south = f.south ? 10000000 : 0;
    EXPECT_NEAR(info.GetBlock().RectQP[0].x, 1000, 1e-6);
    EXPECT_NEAR(info.GetBlock().RectQP[0].y, 1999 - south, 1e-6);
    EXPECT_NEAR(info.GetBlock().RectQP[2].y, 2000 - south, 1e-6);
  }
}

// Writes a file through libtiff with the tags a test wants.
template <class Tags>
void WriteTiff(const std::string& path, Tags tags) {
  // A 4 x 4 grey picture of 8 bits, small enough that the damage test can try every possible
  // length of the file.
  TIFF* t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, 4);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  // Runs before the first scanline, since libtiff refuses changes to most tags once writing has
  // begun, and after the basic tags, so a test may override them.
  tags(t);
  uint8_t row[4] = {1, 2, 3, 4};
  for (int y = 0; y < 4; ++y) TIFFWriteScanline(t, row, y, 0);
  TIFFClose(t);
}

// Deriving gives these tests the folder and the helpers under a suite name of their own; gtest
// then runs the set-up and the tear-down again for this suite.
class TiffDamage : public TiffFixtures {};

// Needs only libtiff, so it does not look at available_. Each damaged file starts from one good
// file with a single thing changed, so the code returned can be traced to that change.
TEST_F(TiffDamage, HeadersDirectoriesAndGeoTagsThatCannotBeTrusted) {
  const std::string good = Path("good.tif");
  WriteTiff(good, [](TIFF*) {});
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 16u);
  auto write = [&](const std::string& name, const std::string& content) {
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the codec opens it.
    std::ofstream(Path(name), std::ios::binary) << content;
    return plat::FromUtf8(Path(name));
  };
  BITMAPINFOHEADER header{};
  EXPECT_EQ(TiffReadInfo(u"/nonexistent/velunor.tif", &header, nullptr, -1, nullptr, nullptr), kTiffCannotOpen);
  std::string mark = bytes;
  // Spoils the byte order mark, which must be II or MM.
  mark[0] = 'X';
  EXPECT_EQ(TiffReadInfo(write("mark.tif", mark), &header, nullptr, -1, nullptr, nullptr), kTiffDamaged);
  std::string magic = bytes;
  // Turns the magic number 42 into 43, the number of BigTIFF, which the codec is expected to
  // refuse as damaged. Byte 2 is the low byte in a little-endian file, as libtiff writes on a
  // little-endian machine.
  magic[2] = 43;
  EXPECT_EQ(TiffReadInfo(write("magic.tif", magic), &header, nullptr, -1, nullptr, nullptr), kTiffDamaged);
  // A directory claiming 6000 entries (more than any directory may hold).
  {
    std::string many = bytes;
    // Bytes 4 to 7 of the header hold the offset of the first directory. Each goes through uint8_t
    // first, because a negative char would spread its sign over the higher bytes.
    const uint32_t offset = static_cast<uint8_t>(many[4]) | static_cast<uint8_t>(many[5]) << 8 |
                            static_cast<uint8_t>(many[6]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(many[7])) << 24;
    // The entry count is the directory's first word: 6000 = 0x1770, stored as 0x70 and then 0x17.
    many[offset] = static_cast<char>(6000 & 0xFF);
    many[offset + 1] = static_cast<char>(6000 >> 8);
    // An entry takes 12 bytes, so 72000 are added; the claimed entries then really fit in the file
    // and the refusal is due to their number, not to a short file.
    many.append(6000 * 12, '\0');
    EXPECT_EQ(TiffReadInfo(write("many.tif", many), &header, nullptr, -1, nullptr, nullptr), kTiffDamaged);
  }
  // Every cut of the file: a code, never a crash; the whole file loads.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    ImageKitDesc desc;
    const int code = TiffLoadImage(write("cut.tif", bytes.substr(0, cut)), &desc, nullptr, nullptr, nullptr, -1, nullptr);
    EXPECT_TRUE(code == kTiffDamaged || code == kTiffOk) << cut << " " << code;
    // A cut file may still load, and then its bitmap has to be released like any other.
    if (desc.Dib) QyDibFree(desc.Dib);
  }
  // Short tie points and a key pointing past the double parameters.
  WriteTiff(Path("shorttie.tif"), [](TIFF* t) {
    TIFFSetField(t, TIFFTAG_SOFTWARE, "x");
    // TIFFSetField accepts a tag unknown to libtiff only after it has been registered. The field
    // takes a count and a pointer, so three doubles can be written where a GeoTIFF tie point has
    // six.
    static const TIFFFieldInfo tie[] = {{33922, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("Tie")}};
    TIFFMergeFieldInfo(t, tie, 1);
    const double values[3] = {0, 0, 0};
    TIFFSetField(t, 33922, 3, values);
  });
  GeoTiffReadInfo geo;
  EXPECT_EQ(TiffReadInfo(plat::FromUtf8(Path("shorttie.tif")), &header, nullptr, -1, &geo, nullptr), kTiffDamaged);
  WriteTiff(Path("keyindex.tif"), [](TIFF* t) {
    static const TIFFFieldInfo keys[] = {
        {34735, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, const_cast<char*>("Keys")},
        {34736, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("Doubles")}};
    TIFFMergeFieldInfo(t, keys, 2);
    // The first four words are the key directory's header and announce one key. That key, 3080,
    // asks for one value at index 40 of tag 34736, while only indexes 0 and 1 exist.
    const uint16_t directory[8] = {1, 1, 0, 1, 3080, 34736, 1, 40};
    const double doubles[2] = {139, 36};
    TIFFSetField(t, 34735, 8, directory);
    TIFFSetField(t, 34736, 2, doubles);
  });
  EXPECT_EQ(TiffReadInfo(plat::FromUtf8(Path("keyindex.tif")), &header, nullptr, -1, &geo, nullptr), kTiffDamaged);
}

TEST(TiffGeoRecord, ZeroScalesAndMissingPlacementGiveNoExtent) {
  GeoTiffReadInfo geo;
  geo.TiePointRead = geo.PixelScaleRead = 1;
  geo.PixelScale = _FPOINT(0, 0, 1);
  geo.TieModel = _FPOINT(139, 36);
  geo.ModelType = 2;
  CoordInfo info;
  // The copy is compared byte by byte after the call: a record that gives no extent must return 0
  // and leave the caller's block exactly as it was.
  const CoordBlock before = info.GetBlock();
  EXPECT_EQ(geo.ToCoordInfo(info, 100, 100), 0);
  EXPECT_EQ(std::memcmp(&before, &info.GetBlock(), sizeof before), 0);
  GeoTiffReadInfo none;
  EXPECT_EQ(none.ToCoordInfo(info, 100, 100), 0);
  // 1000 x 1000 pixels of 0.001 from (139, 36) without a model type: degrees.
  GeoTiffReadInfo degrees;
  degrees.TiePointRead = degrees.PixelScaleRead = 1;
  degrees.PixelScale = _FPOINT(0.001, 0.001, 1);
  degrees.TieModel = _FPOINT(139, 36);
  EXPECT_NE(degrees.ToCoordInfo(info, 1000, 1000) & 0x100, 0);
  EXPECT_TRUE(info.IsDegrees());
  // 1000 rows of 0.001 degrees reach one degree down from the tie point at the upper left, 36 - 1
  // = 35, so DegQP[0] is on the lower edge.
  EXPECT_NEAR(info.GetBlock().DegQP[0].y, 35, 1e-12);
  // A page name of "abc@Pseudo-Mercator" loses the word and shows Web Mercator.
  GeoTiffReadInfo mercator;
  mercator.TiePointRead = mercator.PixelScaleRead = 1;
  mercator.PixelScale = _FPOINT(0.001, 0.001, 1);
  mercator.TieModel = _FPOINT(139, 36);
  mercator.ModelType = 2;
  mercator.PageName = u"abc@Pseudo-Mercator";
  CoordInfo shown;
  // The call also edits the record it is made on: the page name is shortened there while the
  // projection goes into the CoordInfo, so both are checked afterwards.
  mercator.ToCoordInfo(shown, 10, 10);
  EXPECT_EQ(mercator.PageName, u"abc");
  EXPECT_EQ(shown.GetBlock().Projection, 1);
}

// Overwrites random bytes of three layouts and only demands that TiffLoadImage returns with one of
// four codes. No pixels are compared, since a damaged file has no right picture.
TEST_F(TiffDamage, FuzzedFilesAnswerACode) {
  if (!available_) GTEST_SKIP() << "libtiff-tools missing";
  for (const char* options : {"-c lzw", "-c packbits -t -w 16 -l 16", "-c lzw -p separate"}) {
    const std::string file = Path("fuzz-source.tif");
    ASSERT_TRUE(Shell(std::string("tiffcp ") + options + " " + Path("rgb.tif") + " " + file));
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The seed is fixed and set anew for each layout, so a failing round comes back with the same
    // bytes on the next run.
    std::mt19937 random(11);
    for (int round = 0; round < 120; ++round) {
      std::string damaged = bytes;
      const int flips = 1 + static_cast<int>(random() % 6);
      // Since C++17 the right side of an assignment is evaluated first, so the new value is drawn
      // before the position; the order is fixed and the sequence repeats across compilers.
      for (int k = 0; k < flips; ++k) damaged[random() % damaged.size()] = static_cast<char>(random());
      // Every fourth round also cuts the file, to any length from 0 to one byte less than the
      // whole.
      if (round % 4 == 0) damaged.resize(random() % damaged.size());
      std::ofstream(Path("fuzz.tif"), std::ios::binary) << damaged;
      ImageKitDesc desc;
      const int code = TiffLoadImage(plat::FromUtf8(Path("fuzz.tif")), &desc, nullptr, nullptr, nullptr, -1, nullptr);
      // kTiffNoMemory belongs here because a damaged width or length can ask for more memory than
      // there is. Any other code fails the round.
      EXPECT_TRUE(code == kTiffOk || code == kTiffDamaged || code == kTiffUnsupported || code == kTiffNoMemory)
          << code;
      if (desc.Dib) QyDibFree(desc.Dib);
    }
  }
}

// gdalinfo's upper-left corner of a file.
bool GdalUpperLeft(const std::string& file, double* x, double* y) {
  // False when gdalinfo cannot be started or prints no such corner; x and y should be used only
  // after true.
  FILE* pipe = ::popen(("gdalinfo " + file + " 2>/dev/null").c_str(), "r");
  if (!pipe) return false;
  char line[512];
  bool found = false;
  // Reads on to the end after the corner is found, so gdalinfo can finish writing before the pipe
  // is closed. Blanks in the pattern match any run of spaces, as gdalinfo pads its numbers.
  while (std::fgets(line, sizeof line, pipe))
    if (std::sscanf(line, "Upper Left ( %lf, %lf)", x, y) == 2) found = true;
  ::pclose(pipe);
  return found;
}

// Goes round the whole way: OrvImage writes a GeoTIFF, listgeo and gdalinfo read it independently,
// and then the codec reads it back into a CoordInfo that must match the block set at the start.
TEST_F(TiffFixtures, WrittenImagesCarryTheCodesOfTheirDatumAndHemisphere) {
  if (!available_ || !Shell("which listgeo gdalinfo tiffinfo")) GTEST_SKIP() << "geotiff-bin or gdal-bin missing";
  // In each row either zone or utm is 0, and the other one chooses the kind of system. Datums 2
  // and 3 share the code 6677, and the southern zone gets the WGS 84 code 32754 although its datum
  // is 1.
  const struct {
    const char* name;
    int jgd, zone, utm;
    double north;
    int code;
  } cases[] = {
      {"jgd2011.tif", 2, 9, 0, 2000.25, 6677},      {"jgd2024.tif", 3, 9, 0, 2000.25, 6677},
      {"jgd2000.tif", 1, 9, 0, 2000.25, 2451},      {"tokyo.tif", 0, 9, 0, 2000.25, 30169},
      {"utm54n.tif", 2, 0, 54, 3900000, 6691},      {"utm54s.tif", 1, 0, 54, -1000000, 32754},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OrvImage image;
    image.SetDib(raster_test::SampleDib(40, 30, 24));
    // The image's own block is taken after SetDib, changed and put back, so fields the test does
    // not name keep the values the image gave them.
    CoordBlock block = image.GetBlock();
    block.Type = kCoordPlane;
    block.JGD = static_cast<uint8_t>(c.jgd);
    block.RectKei = c.zone;
    block.UtmZone = c.utm;
    block.Rotated = 0;
    // The corners lie 40 by 30 metres apart for a 40 x 30 picture, one metre a pixel, and the half
    // and quarter metres show whether fractions survive the file.
    block.RectQP[0] = _FPOINT(c.utm ? 400000 : -1000.5, c.north, 0);
    block.RectQP[2] = _FPOINT(c.utm ? 400040 : -960.5, c.north + 30, 0);
    image.SetBlock(block);
    image.SetGeoTiffOption(1);
    const std::string file = Path(c.name);
    ASSERT_EQ(image.SaveFile(plat::FromUtf8(file), nullptr, nullptr), 1);
    EXPECT_TRUE(Shell("tiffinfo " + file));
    EXPECT_EQ(ListgeoProjectedCode(file), c.code);
    double x = 0, y = 0;
    ASSERT_TRUE(GdalUpperLeft(file, &x, &y));
    // The file must hold southern northings with the offset added: the upper edge of utm54s.tif is
    // -1000000 + 30 + 10000000 = 9000030.
    const double south = c.north < 0 ? 10000000 : 0;
    EXPECT_NEAR(x, block.RectQP[0].x, 1e-6);  // a pixel is a metre here
    EXPECT_NEAR(y, c.north + 30 + south, 1e-6);
    // Read back: the same zone, and northings below the equator again.
    GeoTiffReadInfo geo;
    BITMAPINFOHEADER header{};
    ASSERT_EQ(TiffReadInfo(plat::FromUtf8(file), &header, nullptr, -1, &geo, nullptr), kTiffOk);
    CoordInfo info;
    geo.ToCoordInfo(info, header.biWidth, header.biHeight);
    EXPECT_EQ(info.GetRectKei(), c.zone);
    EXPECT_EQ(info.GetUtmZone(), c.utm);
    // The projected code alone could not satisfy this, as rows with datum 2 and 3 both carry 6677;
    // the file has to keep the datum in some further way.
    EXPECT_EQ(info.GetBlock().JGD, c.jgd);
    EXPECT_NEAR(info.GetBlock().RectQP[0].y, c.north, 1e-6);
  }
}

}  // namespace
