// HD Photo and HEIC files: made by the encoders of their Debian packages
// (JxrEncApp lossless, heif-enc lossless) from a picture of Pillow's, loaded
// by file type through the imaging component, stored as compression 7; and
// a picture saved by file type as .hdp or .heic, read back by the decoders
// of those packages and Pillow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// The largest difference of a channel between the file Pillow reads and
// the test picture.
int WorstAgainstPillow(const std::string& path) {
  const std::string script =
      "/usr/bin/python3 -c \"from PIL import Image\nimport sys\nim = Image.open(sys.argv[1]).convert('RGB')\n"
      "w = 0\nfor y in range(30):\n for x in range(40):\n  p = im.getpixel((x, y))\n"
      "  e = ((x * 6) & 255, (y * 8) & 255, ((x + y) * 3) & 255)\n  w = max(w, max(abs(p[i] - e[i]) for i in range(3)))\n"
      "print(w if im.size == (40, 30) else 999)\" '" + path + "'";
  FILE* pipe = popen(script.c_str(), "r");
  if (pipe == nullptr) return 999;
  char line[32] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  return read ? std::atoi(line) : 999;
}

TEST_F(HdpHeic, APictureSavedAsHdPhotoOrHeicIsWhatTheirDecodersRead) {
  OrvImage image;
  int status = -1;
  ASSERT_EQ(image.LoadFileByType(dir.Wide("src.png"), &status, 0, nullptr), 1);
  image.SetJpegQuality(100);
  const struct {
    const char* name;
    const char* decode;  // the package's decoder, into back.*
    const char* back;
    int tolerance;
  } cases[] = {{"out.hdp", "JxrDecApp -i '%s' -o '%s' > /dev/null", "back.bmp", 2},
               {"out.heic", "heif-convert '%s' '%s' > /dev/null", "back.png", 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    status = -1;
    ASSERT_EQ(image.SaveFile(dir.Wide(c.name), &status, nullptr), 1);
    char command[1024];
    std::snprintf(command, sizeof command, c.decode, dir.Path(c.name).c_str(), dir.Path(c.back).c_str());
    ASSERT_EQ(std::system(command), 0);
    EXPECT_LE(WorstAgainstPillow(dir.Path(c.back)), c.tolerance);
    std::remove(dir.Path(c.back).c_str());
  }
  // A picture of 8 bits is not encoded: the save fails and leaves nothing.
  OrvImage palette;
  palette.ExchangeDib(raster_test::SampleDib(3, 2, 8));
  for (const char* name : {"pal.hdp", "pal.heic"}) {
    EXPECT_EQ(palette.SaveFile(dir.Wide(name), &status, nullptr), 0) << name;
    EXPECT_FALSE(std::filesystem::exists(dir.Path(name))) << name;
    EXPECT_FALSE(std::filesystem::exists(dir.Path(std::string(name).insert(3, "-")))) << name;
  }
}

}  // namespace
