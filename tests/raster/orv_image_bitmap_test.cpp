// The picture as a device bitmap and back, and what that gives 16-bit and
// bit-field pictures: they become 24-bit pictures of the same colours when
// they are set, so that every reader and writer of pictures can use them
// (a 16-bit BMP saved as PNG keeps its colours; ImageMagick reads both).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster_test_util.h"

namespace {

// A bottom-up 16-bit picture of 3 x 2 pixels (one row of padding bytes),
// plain 5-5-5 or with 5-6-5 bit fields.
std::vector<uint8_t> Picture16(bool fields, const uint16_t (&pixels)[2][3]) {
  const uint32_t masks = fields ? 12 : 0;
  std::vector<uint8_t> block(40 + masks + 8 * 2, 0);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 3;
  h.biHeight = 2;
  h.biPlanes = 1;
  h.biBitCount = 16;
  h.biCompression = fields ? 3 : 0;
  h.biSizeImage = 16;
  h.biClrUsed = fields ? 3 : 0;
  std::memcpy(block.data(), &h, 40);
  if (fields) {
    const uint32_t m[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(block.data() + 40, m, 12);
  }
  for (int row = 0; row < 2; ++row)
    for (int x = 0; x < 3; ++x) std::memcpy(block.data() + 40 + masks + 8 * (1 - row) + 2 * x, &pixels[row][x], 2);
  return block;
}

// The 24-bit colour of pixel (x, row from the top) as 0xRRGGBB.
uint32_t Rgb(const OrvImage& image, int x, int row) {
  const uint8_t* p = image.GetBits() + (image.GetHeight() - 1 - row) * image.GetRowBytes() + 3 * x;
  return static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

// ImageMagick's reading of a pixel of a file, as 0xRRGGBB.
uint32_t MagickRgb(const std::string& path, int x, int y) {
  const std::string text =
      RunCommand("convert '" + path + "' -format '%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                 "}.r)] %[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) + "}.g)] %[fx:int(255*p{" +
                 std::to_string(x) + "," + std::to_string(y) + "}.b)]' info:");
  unsigned r = 0, g = 0, b = 0;
  std::sscanf(text.c_str(), "%u %u %u", &r, &g, &b);
  return r << 16 | g << 8 | b;
}

TEST(ImageBitmap, SixteenBitPicturesBecomeTwentyFourBitOfTheirColours) {
  // Full and empty channels only, so that every rounding agrees.
  struct Case {
    bool fields;
    uint16_t pixels[2][3];
    uint32_t expected[2][3];
  } cases[] = {
      {false, {{0x7C00, 0x03E0, 0x001F}, {0x7FFF, 0x0000, 0x7C1F}},
       {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0xFF00FF}}},
      {true, {{0xF800, 0x07E0, 0x001F}, {0xFFFF, 0x0000, 0xFFE0}},
       {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0xFFFF00}}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = Picture16(c.fields, c.pixels);
    auto* dib = QyDibAlloc(bytes.size());
    std::memcpy(dib, bytes.data(), bytes.size());
    OrvImage image;
    image.SetDib(dib);
    ASSERT_EQ(image.GetBitCount(), 24) << c.fields;
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    for (int row = 0; row < 2; ++row)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(Rgb(image, x, row), c.expected[row][x]) << c.fields << " " << x << "," << row;
  }
}

// A plain 16-bit BMP file opened as it is decoded (still 16 bits): saved
// as PNG it has the colours ImageMagick reads from the BMP.
TEST(ImageBitmap, ASixteenBitBmpKeepsItsColoursWhenSavedAsPng) {
  if (RunCommand("command -v convert").empty()) GTEST_SKIP() << "ImageMagick is not installed";
  TestScratch scratch;
  const uint16_t pixels[2][3] = {{0x7C00, 0x03E0, 0x001F}, {0x7FFF, 0x0000, 0x7C1F}};
  const std::vector<uint8_t> dib = Picture16(false, pixels);
  std::vector<uint8_t> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
  const uint32_t size = static_cast<uint32_t>(14 + dib.size());
  std::memcpy(file.data() + 2, &size, 4);
  file.insert(file.end(), dib.begin(), dib.end());
  const std::string bmp = scratch.Path("sixteen.bmp"), png = scratch.Path("sixteen.png");
  std::ofstream(bmp, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<long>(file.size()));
  OrvImage image;
  int code = 0;
  ASSERT_EQ(image.OpenFile(plat::FromUtf8(bmp), &code, nullptr), 1) << code;
  ASSERT_EQ(image.GetBitCount(), 16);
  ASSERT_EQ(image.SaveFile(plat::FromUtf8(png), &code, nullptr), 1) << code;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(MagickRgb(png, x, y), MagickRgb(bmp, x, y)) << x << "," << y;
    }
  }
}

TEST(ImageBitmap, ThePictureThroughADeviceBitmapAndItsPalette) {
  OrvImage image;
  image.SetDib(raster_test::SampleDib(7, 5, 24));
  PlatGdiObject* bitmap = image.CreateBitmap(nullptr);
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObjectW(bitmap, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 7);
  EXPECT_EQ(info.bmHeight, 5);
  OrvImage back;
  ASSERT_EQ(back.SetFromBitmap(bitmap, nullptr, 0, nullptr), 1);
  EXPECT_EQ(back.GetBitCount(), 24);
  raster_test::ExpectSamePicture(image.GetDib(), back.GetDib());
  DeleteObject(bitmap);
  EXPECT_EQ(back.SetFromBitmap(nullptr, nullptr, 24, nullptr), 0);

  // An indexed picture's palette carries its table; none without one.
  OrvImage indexed;
  indexed.SetDib(raster_test::SampleDib(4, 4, 8));
  PlatGdiObject* palette = indexed.CreatePalette();
  ASSERT_NE(palette, nullptr);
  DeleteObject(palette);
  EXPECT_EQ(image.CreatePalette(), nullptr);
  OrvImage empty;
  EXPECT_EQ(empty.CreateBitmap(nullptr), nullptr);
}

}  // namespace
