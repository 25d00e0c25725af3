// The libjpeg and libpng codecs: deep PNG files made by hand read to their
// high bytes (grey with alpha included), the tRNS colour word, headers
// alone, JPEG pictures against Pillow's decoding, CMYK kept as read and
// written back, densities, cancels and damaged files.
#include "raster/jpeg_png_codecs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/qy_progress.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "../support/run_command.h"
#include "../support/scoped_profile_file.h"

namespace {

// Runs the libpng and libjpeg loaders, the PNG header reader and the JPEG saver on files that a
// Python script writes into a scratch folder. PNG pixels are checked against the formula in High,
// JPEG pixels against the raw bytes the script dumps from its own decoding. Loaded pictures are
// read through Pixel, which counts rows from the top. Shell runs the script and returns its error
// output along with its normal output, so a fixture file must be made by a Shell or MakePng call
// before the loader that reads it.
std::string Shell(const std::string& command) { return RunCommand(command + " 2>&1"); }

// The literals around VELUNOR_SOURCE_DIR are joined at compile time, so the macro has to be a
// string literal itself. Callers append a subcommand (png, jpeg or dump) and its quoted paths.
const std::string kFixtures = "/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/raster/codec_fixtures.py'";

// The high byte of sample c of pixel (x, y) in the fixtures.
int High(int x, int y, int c) { return (((x * 31 + y * 17 + c * 7) * 257) & 0xFFFF) >> 8; }

// The PNG loader hands back a raw picture that the caller must release with QyDibFree. unique_ptr
// skips the deleter for null, so a failed load needs no special case.
struct DibFree {
  void operator()(PackedDib* dib) const { QyDibFree(dib); }
};
using DibPtr = std::unique_ptr<PackedDib, DibFree>;

// Rows are stored from the bottom and biHeight is taken as positive: in a picture 9 high, row 0
// from the top is stored row 8. The byte offset suits whole-byte depths, so x = 2 at 24 bits is
// byte 6. The pointer is good only while the picture lives.
const uint8_t* Pixel(const PackedDib* dib, int x, int yFromTop) {
  const int h = dib->biHeight;
  return QyDibBits(dib) + static_cast<size_t>(h - 1 - yFromTop) * QyDibHeaderStride(*dib) + x * dib->biBitCount / 8;
}

// Reports a cancel from the first poll, so a loader or saver given it has to give up and answer
// with its failure value.
class CancelAtOnce : public QyProgress {
 public:
  int IsCancelled() override { return 1; }
};

class Codecs : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return profile_.scratch.Path(name); }
  std::u16string Wide(const std::string& name) const { return plat::FromUtf8(Path(name)); }
  // The type is PNG's own colour type: 0 grey, 2 RGB, 4 grey with alpha, 6 RGBA. The depth is bits
  // per sample. The hex tRNS colour is passed only when there is one, so the script otherwise sees
  // no extra argument.
  void MakePng(const std::string& name, int w, int h, int depth, int type, const std::string& trns = "") const {
    Shell(kFixtures + " png '" + Path(name) + "' " + std::to_string(w) + " " + std::to_string(h) + " " +
          std::to_string(depth) + " " + std::to_string(type) + (trns.empty() ? "" : " " + trns));
  }
  // GoogleTest builds a new fixture for each test, so this object is not shared between tests.
  // Names reused within one test, such as deep.png, are simply overwritten.
  ScopedProfileFile profile_;
};

TEST_F(Codecs, DeepPngFilesGiveTheirHighBytes) {
  struct Case {
    const char* name;
    int type;
    int bits;  // of the picture
  } cases[] = {
      {"RGB", 2, 24},
      {"RGBA", 6, 32},
      {"grey", 0, 8},
      {"grey with alpha", 4, 32},  // grey and alpha at 8 bits, never a picture of zeros
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A width of 23 makes the row padding count: at 24 bits a row holds 69 bytes and is stored in
    // 72.
    MakePng("deep.png", 23, 9, 16, c.type);
    DibPtr dib(LoadPngWithLibpng(Wide("deep.png"), nullptr, nullptr));
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(dib->biBitCount, c.bits);
    // Mismatches are counted so that a bad picture gives one failure instead of up to 207. Sample
    // 0 of pixel (2, 1) is 79 * 257 = 0x4F4F, so High gives 79.
    int wrong = 0;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 23; ++x) {
        const uint8_t* p = Pixel(dib.get(), x, y);
        switch (c.type) {
          case 2: case 6:
            // The picture stores blue, green, red, while the file's samples run red, green, blue,
            // hence sample 2 against byte 0.
            wrong += p[0] != High(x, y, 2) || p[1] != High(x, y, 1) || p[2] != High(x, y, 0);
            if (c.type == 6) wrong += p[3] != High(x, y, 3);
            break;
          case 0: wrong += p[0] != High(x, y, 0); break;
          default:
            // Grey is repeated into the three colour bytes. Alpha is the file's second sample, so
            // it is sample 1 that must reach byte 3.
            wrong += p[0] != High(x, y, 0) || p[1] != High(x, y, 0) || p[2] != High(x, y, 0) || p[3] != High(x, y, 1);
        }
      }
    EXPECT_EQ(wrong, 0);
    if (c.type == 0) {
      const uint8_t* table = QyDibColorTable(dib.get());
      // Each colour table entry takes 4 bytes. Entry 200 holding 200 shows a grey ramp, so a
      // pixel's index is also its grey level.
      ASSERT_EQ(dib->biClrUsed, 256u);
      EXPECT_EQ(table[4 * 200], 200);
    }
  }
  // The tRNS colour of a 16-bit RGB file as a colour word of high bytes.
  MakePng("trns.png", 5, 4, 16, 2, "1234abcd00ff");
  uint32_t word = 0;
  DibPtr keyed(LoadPngWithLibpng(Wide("trns.png"), &word, nullptr));
  ASSERT_NE(keyed, nullptr);
  // The samples are red 1234, green abcd and blue 00ff. Their high bytes 12, AB and 00 are packed
  // with red lowest, under a top byte of FF.
  EXPECT_EQ(word, 0xFF00AB12u);
  EXPECT_EQ(keyed->biBitCount, 24);
  // Without a request the colour becomes alpha.
  DibPtr alpha(LoadPngWithLibpng(Wide("trns.png"), nullptr, nullptr));
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->biBitCount, 32);
}

TEST_F(Codecs, PngHeadersCancelsAndDamage) {
  struct Case {
    // The header gives the file's depth, not the loaded one: 16-bit RGB is 48 bits here but loads
    // as 24. Grey at 8 bits is reported as 24.
    int depth, type, bits;
  } cases[] = {{8, 6, 32}, {16, 2, 48}, {8, 0, 24}, {16, 6, 64}};
  for (const Case& c : cases) {
    MakePng("head.png", 300, 7, c.depth, c.type);
    BITMAPINFOHEADER header{};
    ASSERT_EQ(ReadPngHeader(Wide("head.png"), &header), 1);
    EXPECT_EQ(header.biBitCount, c.bits);
    EXPECT_EQ(header.biWidth, 300);
    EXPECT_EQ(header.biHeight, 7);
    // QyDibStride takes the bits of a row and gives bytes: 300 pixels at 24 bits are 7200 bits,
    // 900 bytes, and 6300 for the 7 rows.
    EXPECT_EQ(header.biSizeImage, QyDibStride(300ull * c.bits) * 7);
  }
  MakePng("big.png", 40, 1100, 16, 2);
  CancelAtOnce cancel;
  EXPECT_EQ(LoadPngWithLibpng(Wide("big.png"), nullptr, &cancel), nullptr);
  std::ifstream in(Path("big.png"), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  bytes.resize(bytes.size() / 2);
  // The temporary stream closes at the end of this statement, so the cut file is complete on disk
  // before the loader opens it. Its first half still holds the PNG header, so only picture data is
  // lacking.
  std::ofstream(Path("cut.png"), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_EQ(LoadPngWithLibpng(Wide("cut.png"), nullptr, nullptr), nullptr);
  EXPECT_EQ(ReadPngHeader(Wide("missing.png"), nullptr), 0);
}

TEST_F(Codecs, JpegPicturesMatchPillowAndCmykRoundTrips) {
  Shell(kFixtures + " jpeg '" + Path("rgb.jpg") + "' RGB");
  Shell(kFixtures + " jpeg '" + Path("grey.jpg") + "' L");
  Shell(kFixtures + " jpeg '" + Path("cmyk.jpg") + "' CMYK");
  int density = -1;
  std::unique_ptr<OrvImage> rgb(LoadJpegWithLibjpeg(Wide("rgb.jpg"), &density, nullptr));
  ASSERT_NE(rgb, nullptr);
  ASSERT_EQ(rgb->GetBitCount(), 24);
  EXPECT_EQ(density, 1);  // Pillow's JFIF header: 1 x 1 without a unit
  // Each call overwrites the same raw file, so the bytes are copied out before returning. The
  // script prints the mode, the size and the two densities on its output.
  auto pillow = [&](const std::string& name, std::string* mode) {
    std::istringstream head(Shell(kFixtures + " dump '" + Path(name) + "' '" + Path("raw") + "'"));
    int w = 0, h = 0, dx = 0, dy = 0;
    head >> *mode >> w >> h >> dx >> dy;
    std::ifstream in(Path("raw"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return std::make_pair(bytes, std::make_pair(dx, dy));
  };
  std::string mode;
  auto [theirs, unused] = pillow("rgb.jpg", &mode);
  // This size check keeps the indexing in the loop below within the dumped bytes.
  ASSERT_EQ(theirs.size(), 40u * 30 * 3);
  int far = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const uint8_t* p = Pixel(rgb->GetDib(), x, y);
      const uint8_t* q = &theirs[(y * 40 + x) * 3];
      for (int c = 0; c < 3; ++c) far += std::abs(p[2 - c] - q[c]) > 1;
    }
  EXPECT_EQ(far, 0);
  EXPECT_EQ(LoadJpegWithLibjpeg(Wide("grey.jpg"), nullptr, nullptr), nullptr);

  // CMYK: the decoded bytes 2, 1, 0, 3 of each pixel, written back in the
  // same order (Pillow stores its CMYK inverted, as Adobe does).
  std::unique_ptr<OrvImage> cmyk(LoadJpegWithLibjpeg(Wide("cmyk.jpg"), nullptr, nullptr));
  ASSERT_NE(cmyk, nullptr);
  ASSERT_EQ(cmyk->GetBitCount(), 32);
  auto [inks, unused2] = pillow("cmyk.jpg", &mode);
  ASSERT_EQ(mode, "CMYK");
  far = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const uint8_t* p = Pixel(cmyk->GetDib(), x, y);
      const uint8_t* q = &inks[(y * 40 + x) * 4];
      // Inverted means that an ink of 10 from Pillow must appear as 245. Bytes 0 to 2 hold the
      // first three inks in reverse order, and byte 3 holds the fourth.
      far += std::abs(p[0] - (255 - q[2])) > 1 || std::abs(p[1] - (255 - q[1])) > 1 ||
             std::abs(p[2] - (255 - q[0])) > 1 || std::abs(p[3] - (255 - q[3])) > 1;
    }
  EXPECT_EQ(far, 0);
  ASSERT_EQ(SaveJpegWithLibjpeg(Wide("back.jpg"), cmyk->GetDib(), 95, 300, nullptr), 1);
  auto [again, densities] = pillow("back.jpg", &mode);
  EXPECT_EQ(mode, "CMYK");  // without a JFIF header: JFIF is for RGB and grey
  std::unique_ptr<OrvImage> reread(LoadJpegWithLibjpeg(Wide("back.jpg"), nullptr, nullptr));
  ASSERT_NE(reread, nullptr);
  // The second encoding loses detail, so a byte may differ by 12 here, against 1 when two decoders
  // read the same file.
  far = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      for (int c = 0; c < 4; ++c) far += std::abs(Pixel(reread->GetDib(), x, y)[c] - Pixel(cmyk->GetDib(), x, y)[c]) > 12;
  EXPECT_EQ(far, 0);

  // Quality 90 at 300 dpi stores the density both ways; other depths and
  // cancels write nothing.
  ASSERT_EQ(SaveJpegWithLibjpeg(Wide("q90.jpg"), rgb->GetDib(), 90, 300, nullptr), 1);
  auto [q90, q90Density] = pillow("q90.jpg", &mode);
  EXPECT_EQ(q90Density, std::make_pair(300, 300));
  OrvImage grey;
  grey.CreateDib(10, 10, 8, 256, nullptr, 0);
  EXPECT_EQ(SaveJpegWithLibjpeg(Wide("grey8.jpg"), grey.GetDib(), 90, 96, nullptr), 0);
  CancelAtOnce cancel;
  EXPECT_EQ(SaveJpegWithLibjpeg(Wide("cancel.jpg"), rgb->GetDib(), 90, 96, &cancel), 0);
  EXPECT_EQ(LoadJpegWithLibjpeg(Wide("rgb.jpg"), nullptr, &cancel), nullptr);
  std::ifstream in(Path("rgb.jpg"), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  bytes.resize(bytes.size() / 3);
  std::ofstream(Path("cut.jpg"), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Either a null or a partly filled picture is accepted here, so the result is held only to be
  // freed.
  std::unique_ptr<OrvImage> cut(LoadJpegWithLibjpeg(Wide("cut.jpg"), nullptr, nullptr));
  SUCCEED() << "a cut file answers without a crash";
}

}  // namespace
