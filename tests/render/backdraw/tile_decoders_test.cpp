// The tile loaders of the background drawing: a PNG with its transparent
// colour, a JPEG through the imaging component (a CMYK one too) and, for
// what that refuses (a grey file), through the JPEG reader; files neither reads answer -1 with
// no image and leave the colour as it was.
#include "render/backdraw/tile_decoders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../support/test_scratch.h"

namespace {

TEST(TileDecoders, EachLoaderAnswersZeroWithItsImageOrMinusOne) {
  if (std::system("command -v gdal_translate >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdal-bin is not installed";
  TestScratch dir;
  // One 8 x 6 picture of one colour, made by GDAL, in the three forms.
  const std::string source = dir.Path("src.tif");
  ASSERT_EQ(std::system(("gdal_create -q -outsize 8 6 -bands 3 -burn 200 -burn 100 -burn 50 -ot Byte '" + source + "'")
                            .c_str()),
            0);
  ASSERT_EQ(std::system(("gdal_translate -q -of JPEG '" + source + "' '" + dir.Path("rgb.jpg") + "'").c_str()), 0);
  ASSERT_EQ(std::system(("gdal_translate -q -of JPEG -b 1 '" + source + "' '" + dir.Path("grey.jpg") + "'").c_str()),
            0);
  ASSERT_EQ(std::system(("gdal_translate -q -of PNG '" + source + "' '" + dir.Path("rgb.png") + "'").c_str()), 0);
  // A CMYK JPEG, which the imaging component turns into colours.
  ASSERT_EQ(std::system(("convert -size 8x6 xc:'#c86432' -colorspace CMYK '" + dir.Path("cmyk.jpg") + "'").c_str()), 0);
  dir.Write("text.png", "not a picture");
  dir.Write("text.jpg", "not a picture");

  for (const char* name : {"rgb.jpg", "grey.jpg", "cmyk.jpg"}) {
    SCOPED_TRACE(name);
    PackedDib* image = nullptr;
    ASSERT_EQ(LoadJpegTile(nullptr, dir.Wide(name), &image), 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->biWidth, 8);
    EXPECT_EQ(image->biHeight, 6);
    QyDibFree(image);
  }
  PackedDib* image = reinterpret_cast<PackedDib*>(1);
  EXPECT_EQ(LoadJpegTile(nullptr, dir.Wide("text.jpg"), &image), -1);
  EXPECT_EQ(image, nullptr);

  uint32_t transparent = 0x12345678;
  ASSERT_EQ(LoadPngTile(nullptr, dir.Wide("rgb.png"), &image, &transparent), 0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->biWidth, 8);
  EXPECT_EQ(transparent, 0u);  // the file names no transparent colour
  QyDibFree(image);
  transparent = 0x12345678;
  EXPECT_EQ(LoadPngTile(nullptr, dir.Wide("text.png"), &image, &transparent), -1);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(transparent, 0x12345678u);
}

}  // namespace
