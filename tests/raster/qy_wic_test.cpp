// The imaging component's stand-in against Pillow's reading of files Pillow
// made: formats it keeps and refuses, the CMYK answer, the turn of the rows,
// the resolution and the encoders' answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/plat_utf8.h"
#include "raster/qy_wic.h"
#include "raster_test_util.h"
#include "../support/test_scratch.h"

namespace {

// Lets unique_ptr release pictures through QyDibFree, the counterpart of their allocator, where
// the default delete would not match. It is not called for null, so a refused load needs no
// special handling.
struct DibFree {
  void operator()(PackedDib* dib) const { QyDibFree(dib); }
};
using Dib = std::unique_ptr<PackedDib, DibFree>;

// The Python script makes the sample files once for the whole suite, and the tests share the
// folder. Tests may add files to it under new names, but must not change the samples, since
// another test may read them later.
class QyWicFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new TestScratch();
    // The source folder macro has to be a string literal, because it is joined to its neighbours
    // at compile time. The single quotes keep paths with blanks whole in the shell.
    const std::string command = "/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/raster/wic_fixtures.py' '" +
                                scratch_->Path() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }
  static std::u16string Wide(const std::string& name) { return scratch_->Wide(name); }
  static std::string Path(const std::string& name) { return scratch_->Path(name); }
  // The largest channel difference between the picture and Pillow's reading.
  static int LargestDifference(const PackedDib* dib, const std::string& name) {
    // The .rgb file beside each sample holds three bytes a pixel, red first, with the top row
    // first and no padding between rows.
    const std::string pillow = TestScratch::ReadFile(Path(name + ".rgb"));
    const int width = dib->biWidth, height = dib->biHeight;
    EXPECT_EQ(pillow.size(), static_cast<size_t>(width) * height * 3);
    int largest = 0;
    // The size is tested again because a failed EXPECT does not stop the function, and a short
    // file would be read past its end. On a mismatch the result is 0, so the failure is reported
    // by the EXPECT above.
    for (int y = 0; y < height && pillow.size() == static_cast<size_t>(width) * height * 3; ++y)
      for (int x = 0; x < width; ++x) {
        // Picture rows run from the bottom up and Pillow's from the top down. With a height of 7,
        // Pillow's row 0 is compared with memory row 6.
        const uint32_t ours = raster_test::PixelColour(dib, x, height - 1 - y);
        const auto* theirs = reinterpret_cast<const uint8_t*>(pillow.data()) + 3 * (static_cast<size_t>(y) * width + x);
        // PixelColour has blue in its lowest byte, so the channels are taken from the top down to
        // match Pillow's red, green, blue.
        const int channels[3] = {static_cast<int>(ours >> 16 & 255), static_cast<int>(ours >> 8 & 255),
                                 static_cast<int>(ours & 255)};
        for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(channels[c] - theirs[c]));
      }
    return largest;
  }
  static TestScratch* scratch_;
};
TestScratch* QyWicFiles::scratch_ = nullptr;

TEST_F(QyWicFiles, EachContainerKeepsItsPixelFormatOrRefusesIt) {
  struct Case {
    const char* name;
    int code;         // 0 decoded, else the refusal
    int bits;         // of the picture
    int colours;      // colour-table entries
    int tolerance;    // largest channel difference from Pillow
  };
  // Grey and deep samples are refused with -8 and no picture. The 16-colour PNG keeps 4 bits,
  // while the 16-colour TIFF becomes 8 bits with a table of up to 256. JPEG gets a tolerance of 3,
  // as decoders may round differently.
  const Case cases[] = {
      {"rgb.png", 0, 24, 0, 0},   {"rgba.png", 0, 32, 0, 0},  {"p16.png", 0, 4, 16, 0},  {"p2.png", 0, 1, 2, 0},
      {"grey.png", -8, 0, 0, 0},  {"deep.png", -8, 0, 0, 0},  {"rgb.jpg", 0, 24, 0, 3},  {"grey.jpg", -8, 0, 0, 0},
      {"rgb.tif", 0, 24, 0, 0},   {"p16.tif", 0, 8, 256, 0},  {"grey.tif", -8, 0, 0, 0}, {"pages.tif", 0, 24, 0, 0},
      {"rgb.gif", 0, 8, 256, 0},  {"rgb.bmp", 0, 24, 0, 0},   {"rgba.ico", 0, 32, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QyWIC wic;
    // A value that no case expects, so a loader that leaves the code unwritten fails the
    // comparison.
    int code = 12345;
    Dib dib(wic.LoadFile(Wide(c.name), &code));
    EXPECT_EQ(code, c.code);
    if (c.code != 0) {
      EXPECT_EQ(dib, nullptr);
      continue;
    }
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->biSize, 40u);
    EXPECT_EQ(dib->biWidth, 23);
    EXPECT_EQ(dib->biHeight, 7);
    EXPECT_EQ(dib->biBitCount, c.bits);
    // These pictures may use fewer colours than an 8-bit table can hold, so just the upper limit
    // is checked; smaller tables must match exactly.
    if (c.colours == 256) EXPECT_LE(dib->biClrUsed, 256u);
    else EXPECT_EQ(dib->biClrUsed, static_cast<uint32_t>(c.colours));
    // Rows are padded to four bytes. At 24 bits, 23 pixels take 69 bytes, padded to 72, so seven
    // rows make 504.
    EXPECT_EQ(dib->biSizeImage, QyDibHeaderStride(*dib) * 7u);
    EXPECT_LE(LargestDifference(dib.get(), c.name), c.tolerance);
    EXPECT_EQ(wic.LastIsCmyk, 0u);
  }
}

TEST_F(QyWicFiles, CmykIsConvertedOrMarkedAndKeptAsInks) {
  for (const char* name : {"cmyk.jpg", "cmyk.tif"}) {
    SCOPED_TRACE(name);
    // ConvertCmyk is left at its default here, which converts to colours and leaves LastIsCmyk at
    // 0.
    QyWIC converting;
    int code = 1;
    Dib colours(converting.LoadFile(Wide(name), &code));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(colours->biBitCount, 32);
    EXPECT_EQ(converting.LastIsCmyk, 0u);
    EXPECT_LE(LargestDifference(colours.get(), name), 3);

    QyWIC keeping;
    // Has to be set before the load. The pixels then stay inks, and LastIsCmyk is how a caller
    // learns not to show them as colours.
    keeping.ConvertCmyk = 0;
    Dib inks(keeping.LoadFile(Wide(name), &code));
    ASSERT_NE(inks, nullptr);
    EXPECT_EQ(keeping.LastIsCmyk, 1u);
    // Bytes yellow, magenta, cyan, black: cyan is the inverse of red.
    const uint32_t pixel = raster_test::PixelColour(inks.get(), 5, 6);  // top row, x 5
    const uint32_t colour = raster_test::PixelColour(colours.get(), 5, 6);
    // Cyan lies in the byte where red lies in the converted picture, and yellow where blue does. A
    // red of 200 thus calls for a cyan within 3 of 55.
    EXPECT_NEAR(static_cast<int>(pixel >> 16 & 255), 255 - static_cast<int>(colour >> 16 & 255), 3);
    EXPECT_NEAR(static_cast<int>(pixel & 255), 255 - static_cast<int>(colour & 255), 3);
  }
}

TEST_F(QyWicFiles, ExtensionsPickTheDecoderAndOthersAreTriedInOrder) {
  const std::string jpeg = TestScratch::ReadFile(Path("rgb.jpg"));
  // The same JPEG bytes must load under an upper-case extension, the longer spelling and an
  // extension that names no format.
  for (const char* name : {"photo.JPG", "photo.jpeg", "photo.dat"}) {
    SCOPED_TRACE(name);
    std::ofstream(Path(name), std::ios::binary) << jpeg;
    QyWIC wic;
    int code = 7;
    Dib dib(wic.LoadFile(Wide(name), &code));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(dib->biBitCount, 24);
  }
  QyWIC wic;
  int code = 0;
  EXPECT_EQ(wic.LoadFile(Wide("missing.png"), &code), nullptr);
  EXPECT_EQ(code, kWicCannotOpen);
  // For a missing file the code depends on the name: a known extension answers that it cannot be
  // opened, an unknown one that the hint is unknown.
  EXPECT_EQ(wic.LoadFile(Wide("missing.dat"), &code), nullptr);
  EXPECT_EQ(code, kWicUnknownHint);
  // The bytes are a good JPEG, yet this hint is refused outright, whereas LoadFile above decoded
  // the same bytes as photo.dat.
  EXPECT_EQ(wic.DecodeStream(u".webp", reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), &code), nullptr);
  EXPECT_EQ(code, kWicUnknownHint);
  // PNG bytes named JPEG: the JPEG decoder does not take them.
  const std::string png = TestScratch::ReadFile(Path("rgb.png"));
  EXPECT_EQ(wic.DecodeStream(u".jpg", reinterpret_cast<const uint8_t*>(png.data()), png.size(), &code), nullptr);
  EXPECT_EQ(code, kWicCannotInitialise);
  // PNG bytes named HD Photo or HEIC: no decoder program is started for them.
  EXPECT_EQ(wic.DecodeStream(u".hdp", reinterpret_cast<const uint8_t*>(png.data()), png.size(), &code), nullptr);
  EXPECT_EQ(code, kWicCannotInitialise);
  EXPECT_EQ(wic.DecodeStream(u".heic", reinterpret_cast<const uint8_t*>(png.data()), png.size(), &code), nullptr);
  EXPECT_EQ(code, kWicCannotInitialise);
  // A cut file is damaged, not a picture with a grey rest.
  EXPECT_EQ(wic.DecodeStream(u".jpg", reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size() - 40, &code), nullptr);
  EXPECT_EQ(code, kWicCopyFailed);
}

TEST_F(QyWicFiles, ResolutionsBecomePixelsPerMetre) {
  // Dots per inch divided by 0.0254 and rounded to nearest: 96 gives 3779.5 and so 3780, 300 gives
  // 11811, and 150 gives 5905.5 and so 5906. Cutting the fraction off would fail the first and
  // last.
  const struct {
    const char* name;
    uint32_t dpi;
    int32_t perMetre;
  } cases[] = {{"rgb.png", 96, 3780}, {"rgb.jpg", 300, 11811}, {"rgb.tif", 150, 5906}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QyWIC wic;
    int code = 0;
    Dib dib(wic.LoadFile(Wide(c.name), &code));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(wic.LastDpi, c.dpi);
    EXPECT_EQ(dib->biXPelsPerMeter, c.perMetre);
    EXPECT_EQ(dib->biYPelsPerMeter, c.perMetre);
  }
}

// A TIFF of 144 bytes whose header claims an uncompressed picture of 24,000
// x 24,000 pixels (1.7 GB of rows): refused before its rows are made, as the
// file cannot hold what they would be filled from.
TEST(QyWic, ATiffClaimingMoreThanItsFileHoldsIsRefusedBeforeItsRows) {
  // Little-endian mark, the number 42, and the directory's offset, 8, which is just behind these
  // eight bytes.
  std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put16 = [&](int v) { tiff.push_back(static_cast<uint8_t>(v)), tiff.push_back(static_cast<uint8_t>(v >> 8)); };
  auto put32 = [&](uint32_t v) { put16(static_cast<int>(v & 0xFFFF)), put16(static_cast<int>(v >> 16)); };
  // The offsets in the entries follow from the layout: 8 header bytes, 2 for the count, 9 entries
  // of 12 and 4 for the next directory end at 122, where the three bit depths lie. They take 6
  // bytes, so the pixel data starts at 128. Adding or removing an entry moves both.
  const struct {
    int tag, type;
    uint32_t count, value;
  } entries[] = {{256, 4, 1, 24000}, {257, 4, 1, 24000}, {258, 3, 3, 122}, {259, 3, 1, 1}, {262, 3, 1, 2},
                 {273, 4, 1, 128},   {277, 3, 1, 3},     {278, 4, 1, 24000}, {279, 4, 1, 16}};
  put16(9);
  for (const auto& e : entries) {
    put16(e.tag), put16(e.type), put32(e.count);
    // A single 16-bit value sits in the first half of the four-byte field and is padded. The three
    // bit depths do not fit there, so their entry holds the offset 122.
    if (e.type == 3 && e.count == 1) put16(static_cast<int>(e.value)), put16(0);
    else put32(e.value);
  }
  // A next-directory offset of 0 ends the chain.
  put32(0);
  for (int i = 0; i < 3; ++i) put16(8);
  // Adds the 16 bytes of pixel data that the strip entry declares, from 128 to 143.
  tiff.resize(144, 0x55);
  ASSERT_EQ(tiff.size(), 144u);
  QyWIC wic;
  int code = 0;
  Dib dib(wic.DecodeStream(u".tif", tiff.data(), tiff.size(), &code));
  EXPECT_EQ(dib, nullptr);
  EXPECT_EQ(code, kWicNoMemory);
}

// An odd number of rows has a middle one that swaps with nothing. Red, green and blue rows show
// both a missing turn and a misplaced middle.
TEST(QyWic, ThreeRowsAreTurnedOverOnceAndTheMiddleStays) {
  TestScratch dir;
  const std::string script = dir.Path("three.py");
  // The stream is a temporary, closed at the end of this statement, so the script is fully on disk
  // before Python starts.
  std::ofstream(script) << "from PIL import Image\nimport sys\nim = Image.new('RGB', (2, 3))\n"
                           "im.putdata([(255,0,0),(255,0,0),(0,255,0),(0,255,0),(0,0,255),(0,0,255)])\n"
                           "im.save(sys.argv[1])\n";
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + dir.Path("three.png") + "'").c_str()), 0);
  QyWIC wic;
  int code = 0;
  Dib dib(wic.LoadFile(dir.Wide("three.png"), &code));
  ASSERT_NE(dib, nullptr);
  // Memory row 0 is the bottom of the picture (blue), blue first in a pixel.
  EXPECT_EQ(raster_test::PixelColour(dib.get(), 0, 0), 0x0000FFu);
  EXPECT_EQ(raster_test::PixelColour(dib.get(), 1, 1), 0x00FF00u);
  EXPECT_EQ(raster_test::PixelColour(dib.get(), 0, 2), 0xFF0000u);
}

TEST(QyWic, SavesTakeTwentyFourAndThirtyTwoBitsByExtension) {
  TestScratch dir;
  Dib colour(raster_test::SampleDib(17, 9, 24));
  // 3780 pixels per metre is 96 dots per inch, which LastDpi must give back after each save and
  // load.
  colour->biXPelsPerMeter = colour->biYPelsPerMeter = 3780;
  QyWIC wic;
  for (const char* name : {"out.png", "out.tif", "out.bmp", "out.jpg"}) {
    SCOPED_TRACE(name);
    int code = 0;
    ASSERT_EQ(wic.SaveDibToFile(colour.get(), dir.Wide(name), 1.5, &code), 1);
    // The code is the same after a good save as after the refused 8-bit save below, so callers
    // must go by the return value.
    EXPECT_EQ(code, kWicUnknownHint) << "a save leaves its starting value";
    Dib back(wic.LoadFile(dir.Wide(name), &code));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->biWidth, 17);
    EXPECT_EQ(wic.LastDpi, 96u);
    // JPEG is lossy, so for it only the width and resolution are compared.
    if (std::string(name) != "out.jpg") raster_test::ExpectSamePicture(colour.get(), back.get());
  }
  int code = 0;
  EXPECT_EQ(wic.SaveDibToFile(colour.get(), dir.Wide("out.webp"), 0.8, &code), 0);
  EXPECT_EQ(code, kWicNoEncoder);
  // Eight bits is a depth that saving refuses even for PNG, a format that could hold it.
  Dib indexed(raster_test::SampleDib(17, 9, 8));
  EXPECT_EQ(wic.SaveDibToFile(indexed.get(), dir.Wide("eight.png"), 0.8, &code), 0);
  EXPECT_EQ(code, kWicUnknownHint);
  EXPECT_EQ(wic.SaveDibToFile(nullptr, dir.Wide("none.png"), 0.8, &code), 0);
}

}  // namespace
