// WebP files: made by Pillow (libwebp's own binding) and loaded here, saved
// here and decoded by Pillow, at every depth a picture may have; damaged
// files and failed saves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "raster/dib_pixels.h"
#include "raster/orv_image.h"
#include "raster_test_util.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

using namespace raster_test;

namespace {

const std::string kTool = "/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/raster/webp_tool.py' ";

bool HavePillowWebp() {
  return std::system("/usr/bin/python3 -c 'from PIL import features; assert features.check(\"webp\")' "
                     ">/dev/null 2>&1") == 0;
}

// A picture as Pillow decodes it: size, mode and RGBA bytes from the top.
struct Decoded {
  int width = 0, height = 0;
  std::string mode;
  std::vector<uint8_t> rgba;
};

Decoded DumpWithPillow(const std::string& path) {
  std::istringstream text(RunCommand(kTool + "dump '" + path + "'"));
  Decoded out;
  std::string hex;
  text >> out.width >> out.height >> out.mode >> hex;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.rgba.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// The picture's RGBA bytes from the top (opaque below 32 bits).
std::vector<uint8_t> RgbaOf(const PackedDib* dib) {
  std::vector<uint8_t> out;
  const int height = std::abs(dib->biHeight);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < dib->biWidth; ++x) {
      const uint32_t c = PixelColour(dib, x, dib->biHeight > 0 ? height - 1 - y : y);
      out.push_back(static_cast<uint8_t>(c >> 16));
      out.push_back(static_cast<uint8_t>(c >> 8));
      out.push_back(static_cast<uint8_t>(c));
      out.push_back(dib->biBitCount == 32 ? static_cast<uint8_t>(c >> 24) : 255);
    }
  return out;
}

class ImageWebp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HavePillowWebp()) GTEST_SKIP() << "Pillow with WebP is not installed";
  }
  TestScratch dir;
};

TEST_F(ImageWebp, FilesMadeByPillowLoadWithEveryPixel) {
  const int width = 7, height = 5;
  for (const std::string mode : {"RGB", "RGBA"}) {
    SCOPED_TRACE(mode);
    const int channels = mode == "RGB" ? 3 : 4;
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        raw.push_back(static_cast<uint8_t>(x * 37));
        raw.push_back(static_cast<uint8_t>(y * 51));
        raw.push_back(static_cast<uint8_t>((x * y * 29) & 0xFF));
        if (channels == 4) raw.push_back(static_cast<uint8_t>(255 - x * 20 - y * 9));
      }
    TestScratch::WriteBytes(dir.Path("raw"), raw);
    const std::string path = dir.Path(mode + ".webp");
    ASSERT_EQ(std::system((kTool + "make '" + dir.Path("raw") + "' 7 5 " + mode + " '" + path + "'").c_str()), 0);
    // The RGB file has a world file beside it, which the load reads.
    if (channels == 3) TestScratch::WriteBytes(dir.Path(mode + ".webpw"), std::vector<uint8_t>{'2', '\n', '0', '\n', '0', '\n', '-', '2', '\n', '1', '0', '\n', '5', '0', '\n'});
    OrvImage image;
    int status = -1;
    ASSERT_EQ(image.OpenFile(dir.Wide(mode + ".webp"), &status, nullptr), 1) << status;
    EXPECT_EQ(status & 0x1000, channels == 3 ? 0x1000 : 0);
    const PackedDib* dib = image.GetDib();
    ASSERT_EQ(dib->biBitCount, channels * 8);
    ASSERT_EQ(dib->biWidth, width);
    ASSERT_EQ(std::abs(dib->biHeight), height);
    EXPECT_EQ(RgbaOf(dib), DumpWithPillow(path).rgba);
  }
}

// Lossless saves (storage compression 0) decode to the picture's colours at
// every depth; 32-bit pictures keep their alpha.
TEST_F(ImageWebp, LosslessSavesDecodeToTheSameColours) {
  for (const int bits : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bits);
    OrvImage image;
    image.ExchangeDib(SampleDib(9, 6, bits));
    image.SetCompress(0);
    const std::string name = "saved" + std::to_string(bits) + ".webp";
    ASSERT_EQ(image.SaveFile(dir.Wide(name), nullptr, nullptr), 1);
    const Decoded decoded = DumpWithPillow(dir.Path(name));
    EXPECT_EQ(decoded.width, 9);
    EXPECT_EQ(decoded.height, 6);
    EXPECT_EQ(decoded.mode, bits == 32 ? "RGBA" : "RGB");
    EXPECT_EQ(decoded.rgba, RgbaOf(image.GetDib()));
    // And back through the loader here.
    OrvImage back;
    ASSERT_EQ(back.OpenFile(dir.Wide(name), nullptr, nullptr), 1);
    EXPECT_EQ(RgbaOf(back.GetDib()), RgbaOf(image.GetDib()));
  }
}

// A lossy save (any other storage compression) at the JPEG quality stays
// within the codec's tolerance on a smooth picture, and a lower quality
// makes a smaller file.
TEST_F(ImageWebp, LossySavesUseTheJpegQuality) {
  OrvImage image;
  PackedDib* dib = OrvAllocDib(64, 48, 24, 0);
  for (int y = 0; y < 48; ++y) {
    uint8_t* row = DibRowFromTop(dib, y);
    for (int x = 0; x < 64; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 4);
      row[3 * x + 1] = static_cast<uint8_t>(y * 5);
      row[3 * x + 2] = static_cast<uint8_t>(128 + x - y);
    }
  }
  image.ExchangeDib(dib);
  image.SetCompress(1);
  std::vector<size_t> sizes;
  for (const int quality : {95, 10}) {
    image.SetJpegQuality(quality);
    const std::string name = "q" + std::to_string(quality) + ".webp";
    ASSERT_EQ(image.SaveFile(dir.Wide(name), nullptr, nullptr), 1);
    sizes.push_back(TestScratch::ReadBytes(dir.Path(name)).size());
    const Decoded decoded = DumpWithPillow(dir.Path(name));
    const std::vector<uint8_t> expected = RgbaOf(image.GetDib());
    ASSERT_EQ(decoded.rgba.size(), expected.size());
    double error = 0;
    for (size_t i = 0; i < expected.size(); ++i) error += std::abs(int(decoded.rgba[i]) - int(expected[i]));
    EXPECT_LT(error / expected.size(), quality == 95 ? 2.0 : 12.0);
  }
  EXPECT_LT(sizes[1], sizes[0]);
}

TEST_F(ImageWebp, DamagedFilesAndFailedSavesKeepTheOldFile) {
  const std::vector<uint8_t> old = {'R', 'I', 'F', 'F', 1, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8'};
  TestScratch::WriteBytes(dir.Path("bad.webp"), old);
  OrvImage image;
  int status = -1;
  EXPECT_EQ(image.OpenFile(dir.Wide("bad.webp"), &status, nullptr), 0);
  EXPECT_EQ(status, 1009);
  EXPECT_EQ(image.GetDib(), nullptr);
  // No picture to write: the save fails and the old file stays.
  EXPECT_EQ(image.SaveFile(dir.Wide("bad.webp"), nullptr, nullptr), 0);
  EXPECT_EQ(TestScratch::ReadBytes(dir.Path("bad.webp")), old);
}

}  // namespace
