// GIF, PCX and TGA files: written here and decoded by netpbm's tools, made by
// netpbm's tools and read here; and the file types with no codec here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "raster/dib_pixels.h"
#include "raster/orv_image.h"
#include "raster_test_util.h"
#include "../support/test_scratch.h"

using namespace raster_test;

namespace {

// The shell's "command -v" exits with 0 only when it finds the program, so a tool that is not
// installed gives false and the parts that need it are skipped.
bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A picture of rows from the top, 0xRRGGBB each.
struct Rgb {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// Reads a binary PPM whose highest value is 255. Anything else, a missing file included, gives an
// empty Rgb, which WorstDifference scores 1000 against a real picture, so a failed decode can't
// pass as a match.
Rgb ReadPpm(const std::string& path) {
  Rgb out;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  in >> magic;
  auto number = [&]() {
    in >> std::ws;
    // A PPM header may hold comment lines starting with '#' between its numbers; each is dropped
    // whole, with the white space after it, before the number is read.
    while (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      in >> std::ws;
    }
    int value = 0;
    in >> value;
    return value;
  };
  if (magic != "P6") return out;
  out.width = number();
  out.height = number();
  const int maxValue = number();
  // Exactly one byte separates the 255 from the pixels. Skipping white space with std::ws here
  // would also eat leading pixel bytes such as 0x20 or 0x0A and shift all the colours.
  in.get();
  if (maxValue != 255) return Rgb{};
  std::vector<unsigned char> bytes(static_cast<size_t>(out.width) * out.height * 3);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  for (size_t i = 0; i + 2 < bytes.size(); i += 3)
    out.pixels.push_back(static_cast<uint32_t>(bytes[i]) << 16 | bytes[i + 1] << 8 | bytes[i + 2]);
  return out;
}

void WritePpm(const std::string& path, const Rgb& picture) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
  for (uint32_t p : picture.pixels) out.put(static_cast<char>(p >> 16)).put(static_cast<char>(p >> 8)).put(static_cast<char>(p));
}

// The picture's colours from the top as 0xRRGGBB.
Rgb RgbOf(const PackedDib* dib) {
  Rgb out;
  out.width = dib->biWidth;
  // A positive biHeight means rows stored from the bottom, a negative one rows from the top. The
  // size is therefore the absolute value, and the loop turns y over only for the positive kind.
  out.height = std::abs(dib->biHeight);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // PixelColour gives blue in the low byte: 0xRRGGBB.
      out.pixels.push_back(PixelColour(dib, x, dib->biHeight > 0 ? out.height - 1 - y : y) & 0xFFFFFF);
    }
  }
  return out;
}

// Gives the largest difference in a single colour channel: 0x102030 against 0x10202A is 6.
// Pictures of unequal size give 1000, above the 255 a channel can reach, so they fail at the
// tolerances used here.
int WorstDifference(const Rgb& a, const Rgb& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return 1000;
  int worst = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    for (int c = 0; c < 24; c += 8)
      worst = std::max(worst, std::abs(static_cast<int>(a.pixels[i] >> c & 0xFF) - static_cast<int>(b.pixels[i] >> c & 0xFF)));
  return worst;
}

// A 24-bit picture of a few flat colour bands.
PackedDib* BandsDib(int width, int height) {
  PackedDib* dib = OrvAllocDib(width, height, 24, 0);
  const uint32_t colours[] = {0x102030, 0xF0E0D0, 0x00FF00, 0x8080FF, 0x000000};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Bands are 5 pixels wide and 3 rows high: x 12, y 4 gives (2 + 1) % 5 = 3, the colour
      // 0x8080FF. Five colours fit in a palette, so palette formats can keep them exactly.
      const uint32_t c = colours[(x / 5 + y / 3) % 5];
      uint8_t* p = DibRowFromTop(dib, y) + 3 * x;
      // DIB pixels hold blue first, so 0x102030 is stored as 0x30, 0x20, 0x10.
      p[0] = static_cast<uint8_t>(c);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);
    }
  }
  return dib;
}

class ImageFormats : public ::testing::Test {
 protected:
  TestScratch dir;
};

}  // namespace

// Pictures written here decode in netpbm to the same colours, and read
// back here the same.
TEST_F(ImageFormats, WrittenFilesDecodeElsewhereAndHere) {
  struct Case {
    const char* ext;
    const char* decoder;
    int bits;
    int tolerance;  // GIF reduces deeper pictures to 256 colours
    // The depth expected after reading, which is not always the one written: GIF comes back as 8
    // bits from every depth tried, as do 4-bit PCX and 2-bit TGA.
    int readBits;
  } cases[] = {
      {".gif", "giftopnm", 8, 0, 8},   {".gif", "giftopnm", 4, 0, 8},   {".gif", "giftopnm", 1, 0, 8},
      {".gif", "giftopnm", 24, 8, 8},  {".pcx", "pcxtoppm", 8, 0, 8},   {".pcx", "pcxtoppm", 24, 0, 24},
      {".pcx", "pcxtoppm", 1, 0, 1},   {".pcx", "pcxtoppm", 4, 0, 8},   {".tga", "tgatoppm", 8, 0, 8},
      {".tga", "tgatoppm", 24, 0, 24}, {".tga", "tgatoppm", 32, 0, 32}, {".tga", "tgatoppm", 2, 0, 8},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "w" + std::to_string(n++) + c.ext;
    SCOPED_TRACE(name + " from " + std::to_string(c.bits) + " bits");
    OrvImage image;
    image.ExchangeDib(c.bits == 24 && c.tolerance ? BandsDib(37, 19) : SampleDib(37, 19, c.bits));
    image.SetResolution(150);
    ASSERT_EQ(image.SaveFile(dir.Wide(name), nullptr, nullptr), 1);
    const Rgb source = RgbOf(image.GetDib());
    OrvImage back;
    int status = -1;
    ASSERT_EQ(back.OpenFile(dir.Wide(name), &status, nullptr), 1);
    EXPECT_EQ(back.GetBitCount(), c.readBits);
    EXPECT_LE(WorstDifference(source, RgbOf(back.GetDib())), c.tolerance);
    if (std::string(c.ext) == ".pcx") {
      EXPECT_EQ(back.GetResolutionDpi(), 150);
    }
    // Without the decoder only the comparison with netpbm is left out; the file has already been
    // read back and checked above.
    if (!HaveTool(c.decoder)) continue;
    const std::string ppm = dir.Path(name + ".ppm");
    // ppmtoppm turns the PBM or PGM that a decoder may give into the P6 form ReadPpm accepts. The
    // shell reports the status of the last command in the pipe.
    const std::string command =
        std::string(c.decoder) + " '" + dir.Path(name) + "' 2>/dev/null | ppmtoppm > '" + ppm + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_LE(WorstDifference(source, ReadPpm(ppm)), c.tolerance);
  }
}

// Files made by netpbm's encoders read here with their colours.
TEST_F(ImageFormats, FilesMadeElsewhereRead) {
  if (!HaveTool("ppmtogif") || !HaveTool("ppmtopcx") || !HaveTool("pamtotga")) GTEST_SKIP() << "netpbm is not installed";
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> bands(BandsDib(41, 23), QyDibFree);
  const Rgb source = RgbOf(bands.get());
  WritePpm(dir.Path("s.ppm"), source);
  const struct {
    const char* command;
    const char* file;
  } makers[] = {
      {"ppmtogif", "a.gif"},          {"ppmtopcx", "a.pcx"},         {"ppmtopcx -24bit", "b.pcx"},
      {"ppmtopcx -8bit", "c.pcx"},    {"pamtotga -rgb", "a.tga"},     {"pamtotga -rgb -norle", "b.tga"},
      {"pamtotga -cmap", "c.tga"},    {"pamtotga -cmap -norle", "d.tga"},
  };
  for (const auto& m : makers) {
    SCOPED_TRACE(m.command);
    const std::string command = std::string(m.command) + " '" + dir.Path("s.ppm") + "' > '" + dir.Path(m.file) + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    OrvImage image;
    int status = -1;
    ASSERT_EQ(image.OpenFile(dir.Wide(m.file), &status, nullptr), 1) << status;
    // Five colours need no reduction in any of these encoders, so an exact match is asked even of
    // the palette files.
    EXPECT_EQ(WorstDifference(source, RgbOf(image.GetDib())), 0);
  }
  // A grey TGA.
  ASSERT_EQ(std::system(("ppmtopgm '" + dir.Path("s.ppm") + "' | pamtotga > '" + dir.Path("g.tga") + "'").c_str()), 0);
  OrvImage grey;
  ASSERT_EQ(grey.OpenFile(dir.Wide("g.tga"), nullptr, nullptr), 1);
  EXPECT_EQ(grey.GetBitCount(), 8);
}

TEST_F(ImageFormats, GifTransparency) {
  for (int on : {1, 0}) {
    SCOPED_TRACE(on);
    OrvImage image;
    image.ExchangeDib(SampleDib(9, 7, 8));
    // Palette entries are four bytes, blue first, while the transparent colour has red in its low
    // byte: an entry 0x10, 0x20, 0x30 becomes 0x102030. Taking entry 5 makes sure the picture's
    // table holds the colour.
    const uint8_t* entry = image.GetColourTable() + 4 * 5;
    const uint32_t colour = entry[2] | entry[1] << 8 | static_cast<uint32_t>(entry[0]) << 16;
    image.SetTransparentColor(colour);
    image.SetTransparent(on);
    ASSERT_EQ(image.SaveFile(dir.Wide("t.gif"), nullptr, nullptr), 1);
    OrvImage back;
    // Turned on before opening, so in the round with 0 the expected 0 must come from reading the
    // file and not from a flag left untouched.
    back.SetTransparent(1);
    ASSERT_EQ(back.OpenFile(dir.Wide("t.gif"), nullptr, nullptr), 1);
    EXPECT_EQ(back.IsTransparent(), on);
    if (on) {
      EXPECT_EQ(back.GetTransparentColor(), colour);
    }
  }
}

// Damaged GIF, PCX and TGA files answer a code and never crash.
TEST_F(ImageFormats, DamagedFilesAreRefused) {
  for (const char* ext : {".gif", ".pcx", ".tga"}) {
    OrvImage image;
    image.ExchangeDib(SampleDib(30, 20, 8));
    const std::string name = std::string("d") + ext;
    ASSERT_EQ(image.SaveFile(dir.Wide(name), nullptr, nullptr), 1);
    const std::vector<uint8_t> bytes = TestScratch::ReadBytes(dir.Path(name));
    uint32_t seed = 3;
    // Cuts start at 0, an empty file, and go on in steps of 23 bytes. A cut file may still open;
    // when it doesn't, the status must be a code other than 0.
    for (size_t cut = 0; cut < bytes.size(); cut += 23) {
      TestScratch::WriteBytes(dir.Path(name), std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
      OrvImage back;
      int status = 0;
      if (!back.OpenFile(dir.Wide(name), &status, nullptr)) {
        EXPECT_NE(status, 0) << ext << " cut at " << cut;
      }
    }
    for (int round = 0; round < 100; ++round) {
      // Each round damages a new copy, so at most three bytes differ from the good file.
      std::vector<uint8_t> changed = bytes;
      for (int k = 0; k < 3; ++k) {
        seed = seed * 1103515245u + 12345u;
        // The seed is fixed, so a failure can be repeated. From 3 the first step gives 3310558080,
        // and the byte at 12931867 modulo the file size becomes 0x70.
        changed[(seed >> 8) % changed.size()] = static_cast<uint8_t>(seed >> 3);
      }
      TestScratch::WriteBytes(dir.Path(name), changed);
      OrvImage back;
      // Changed bytes may still make a readable file, so opening is not itself a failure; a
      // picture that does come out must have a size.
      if (back.OpenFile(dir.Wide(name), nullptr, nullptr)) {
        ASSERT_GT(DibTotalSize(back.GetDib()), 0u);
      }
    }
  }
}

// Types with no codec here (ECW, JPEG 2000, MrSID) and HD Photo, HEIC, PDF
// and MPO files without a picture fail without a code, unknown types with
// 1009; saving them
// fails and leaves an old file as it was.
TEST_F(ImageFormats, TypesWithoutCodecs) {
  for (const char* ext : {".ecw", ".jp2", ".sid", ".hdp", ".heic", ".pdf", ".mpo", ".xyz"}) {
    SCOPED_TRACE(ext);
    const std::string name = std::string("f") + ext;
    TestScratch::WriteBytes(dir.Path(name), std::vector<uint8_t>{'o', 'l', 'd'});
    OrvImage image;
    int status = -1;
    EXPECT_EQ(image.OpenFile(dir.Wide(name), &status, nullptr), 0);
    const bool claimed = std::string(ext) != ".xyz";
    EXPECT_EQ(status, claimed ? 0 : 1009);
    if (std::string(ext) == ".jp2") continue;  // written through GDAL when it is installed
    if (std::string(ext) == ".pdf") continue;  // read through Ghostscript, written by the program's own writer
    // Written through the encoder programs of their Debian packages
    // (HdpHeic.APictureSavedAsHdPhotoOrHeicIsWhatTheirDecodersRead).
    if (std::string(ext) == ".hdp" || std::string(ext) == ".heic") continue;
    image.ExchangeDib(SampleDib(4, 4, 24));
    EXPECT_EQ(image.SaveFile(dir.Wide(name), nullptr, nullptr), 0);
    // The three bytes written above must still be there: a refused save may not empty or replace
    // the file.
    EXPECT_EQ(TestScratch::ReadBytes(dir.Path(name)), (std::vector<uint8_t>{'o', 'l', 'd'}));
  }
}
