// HD Photo and HEIC files: made by the encoders of their Debian packages
// (JxrEncApp lossless, heif-enc lossless) from a picture of Pillow's, loaded
// by file type through the imaging component, stored as compression 7.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster/orv_image.h"
#include "raster_test_util.h"
#include "../support/test_scratch.h"

namespace {

using raster_test::PixelColour;

constexpr int kWidth = 40, kHeight = 30;

uint32_t Expected(int x, int y) {  // blue, green, red as PixelColour gives them
  const uint32_t r = (x * 6) & 255, g = (y * 8) & 255, b = ((x + y) * 3) & 255;
  return b | g << 8 | r << 16;
}

class HdpHeic : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = "'" + dir.Path() + "'";
    const std::string make =
        "/usr/bin/python3 -c \"from PIL import Image\nimport sys\nim = Image.new('RGB', (40, 30))\n"
        "im.putdata([((x * 6) & 255, (y * 8) & 255, ((x + y) * 3) & 255) for y in range(30) for x in range(40)])\n"
        "im.save(sys.argv[1] + '/src.png'); im.save(sys.argv[1] + '/src.tif')\" " + folder;
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_EQ(std::system(("JxrEncApp -q 1 -i '" + dir.Path("src.tif") + "' -o '" + dir.Path("pic.jxr") +
                           "' > /dev/null && mv '" + dir.Path("pic.jxr") + "' '" + dir.Path("pic.hdp") + "'")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("heif-enc -L -o '" + dir.Path("pic.heic") + "' '" + dir.Path("src.png") + "' > /dev/null")
                              .c_str()),
              0);
  }
  TestScratch dir;
};

TEST_F(HdpHeic, BothLoadWithTheirPicturesAndStorageCompressionSeven) {
  // HEIC codes colours as YCbCr even when lossless: a few levels move.
  const struct {
    const char* name;
    int tolerance;
  } cases[] = {{"pic.hdp", 1}, {"pic.heic", 8}, {"PIC.HEIC", 8}};
  for (const auto& c : cases) {
    const char* name = c.name;
    SCOPED_TRACE(name);
    if (std::string(name) == "PIC.HEIC") std::rename(dir.Path("pic.heic").c_str(), dir.Path(name).c_str());
    OrvImage image;
    int status = -1;
    ASSERT_EQ(image.LoadFileByType(dir.Wide(name), &status, 0, nullptr), 1);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(image.GetWidth(), kWidth);
    ASSERT_EQ(image.GetHeight(), kHeight);
    EXPECT_EQ(image.GetCompress(), 7);
    EXPECT_EQ(image.IsCmyk(), 0);
    int worst = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t got = PixelColour(image.GetDib(), x, kHeight - 1 - y), want = Expected(x, y);
        for (int shift : {0, 8, 16})
          worst = std::max(worst, std::abs(static_cast<int>(got >> shift & 255) - static_cast<int>(want >> shift & 255)));
      }
    EXPECT_LE(worst, c.tolerance);
  }
}

TEST_F(HdpHeic, ADamagedFileFailsWithoutACodeAndKeepsTheOldPicture) {
  std::vector<uint8_t> bytes = TestScratch::ReadBytes(dir.Path("pic.heic"));
  bytes.resize(bytes.size() / 2);
  TestScratch::WriteBytes(dir.Path("cut.heic"), bytes);
  std::vector<uint8_t> hdp = TestScratch::ReadBytes(dir.Path("pic.hdp"));
  hdp.resize(40);
  TestScratch::WriteBytes(dir.Path("cut.hdp"), hdp);
  for (const char* name : {"cut.heic", "cut.hdp"}) {
    SCOPED_TRACE(name);
    OrvImage image;
    image.ExchangeDib(raster_test::SampleDib(3, 2, 24));
    int status = -1;
    EXPECT_EQ(image.LoadFileByType(dir.Wide(name), &status, 0, nullptr), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(image.GetWidth(), 3);
  }
}

}  // namespace
