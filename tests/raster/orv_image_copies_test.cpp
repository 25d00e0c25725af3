// Turned, mirrored, cropped and re-depthed copies against per-pixel oracles.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/qy_progress.h"
#include "raster/orv_image.h"
#include "raster_test_util.h"
#include "../support/test_scratch.h"

namespace {

// The raw value of pixel (x, y from the top): the index, or the bytes.
uint64_t Raw(const PackedDib* dib, int x, int y) {
  const int height = dib->biHeight;
  // Rows are stored bottom up, so row y from the top is height - 1 - y in memory; the height must
  // be positive.
  const uint8_t* row = QyDibBits(dib) + static_cast<size_t>(QyDibHeaderStride(*dib)) * (height - 1 - y);
  const int bits = dib->biBitCount;
  // Within a byte the leftmost pixel has the highest bits. At 4 bits, x = 3 starts at bit 12: byte
  // 1, shifted by 8 - 4 - 4 = 0, which is the low half.
  if (bits < 8) return (row[x * bits / 8] >> (8 - bits - (x * bits) % 8)) & ((1u << bits) - 1);
  uint64_t value = 0;
  // Bytes are joined lowest first, so a 24-bit value reads 0xRRGGBB with blue in the low byte.
  for (int i = 0; i < bits / 8; ++i) value |= static_cast<uint64_t>(row[x * bits / 8 + i]) << (8 * i);
  return value;
}

TEST(OrvImageCopies, TurnsFollowThePixelMappingAtEveryDepth) {
  for (int bits : {1, 2, 4, 8, 16, 24, 32}) {
    for (int width : {1, 3, 10, 17}) {
      const int height = 5;
      OrvImage image;
      // Set as it is: a 16-bit picture given to SetDib would become 24 bits.
      image.ExchangeDib(raster_test::SampleDib(width, height, bits));
      for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(testing::Message() << bits << " bits, width " << width << ", mode " << mode);
        std::unique_ptr<OrvImage> turned(image.RotateFlipCopy(mode, nullptr, nullptr));
        ASSERT_NE(turned, nullptr);
        const bool quarter = mode <= 1;
        ASSERT_EQ(turned->GetWidth(), quarter ? height : width);
        ASSERT_EQ(turned->GetHeight(), quarter ? width : height);
        ASSERT_EQ(turned->GetBitCount(), bits);
        if (bits <= 8) {
          ASSERT_EQ(std::memcmp(turned->GetColourTable(), image.GetColourTable(), 4u << bits), 0);
        }
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            // Where source pixel (x, y) must land. For width 3 and height 5, (0, 0) goes to (4, 0)
            // in mode 0, a clockwise quarter turn, and to (0, 2) in mode 1, the counter-clockwise
            // one; 2 is a half turn, 3 swaps top and bottom, 4 left and right.
            int dx = x, dy = y;
            if (mode == 0) dx = height - 1 - y, dy = x;
            if (mode == 1) dx = y, dy = width - 1 - x;
            if (mode == 2) dx = width - 1 - x, dy = height - 1 - y;
            if (mode == 3) dy = height - 1 - y;
            if (mode == 4) dx = width - 1 - x;
            wrong += Raw(turned->GetDib(), dx, dy) != Raw(image.GetDib(), x, y);
          }
        }
        EXPECT_EQ(wrong, 0);
      }
    }
  }
  OrvImage image;
  image.SetDib(raster_test::SampleDib(3, 2, 24));
  EXPECT_EQ(image.RotateFlipCopy(5, nullptr, nullptr), nullptr);
}

TEST(OrvImageCopies, QuarterTurnsTurnThePlacement) {
  OrvImage image;
  image.SetDib(raster_test::SampleDib(30, 20, 24));
  CoordBlock block = image.GetBlock();
  block.Type = kCoordPlane;
  block.RectKei = 9;
  block.Rotated = 0;
  block.RectQP[0] = _FPOINT(0, 0);
  block.RectQP[2] = _FPOINT(30, 20);
  image.SetBlock(block);
  image.Refresh(1, 1);
  std::unique_ptr<OrvImage> turned(image.RotateFlipCopy(0, nullptr, nullptr));
  // The old top-left pixel is now the top-right one and stays where it was on the map.
  _FPOINT before, after;
  ASSERT_EQ(image.PixelToMap(_FPOINT(0.5, 0.5), &before), 1);
  // Pixel centres lie at .5, and the 30 by 20 picture is 20 wide after the turn, so the last
  // column's centre is 19.5.
  ASSERT_EQ(turned->PixelToMap(_FPOINT(19.5, 0.5), &after), 1);
  EXPECT_NEAR(after.x, before.x, 1e-9);
  EXPECT_NEAR(after.y, before.y, 1e-9);
  std::unique_ptr<OrvImage> mirrored(image.RotateFlipCopy(4, nullptr, nullptr));
  EXPECT_EQ(double(mirrored->GetBlock().RectQP[2].x), 30);
}

TEST(OrvImageCopies, CropsNarrowThePlacement) {
  OrvImage image;
  image.SetDib(raster_test::SampleDib(40, 20, 8));
  CoordBlock block = image.GetBlock();
  block.Type = kCoordPlane;
  block.RectKei = 9;
  block.Rotated = 0;
  // 400 by 200 map units over 40 by 20 pixels make 10 units a pixel.
  block.RectQP[0] = _FPOINT(1000, 2000);
  block.RectQP[2] = _FPOINT(1400, 2200);
  image.SetBlock(block);
  image.Refresh(1, 1);
  // Columns 0 to 0 make a crop one pixel wide, which is refused.
  EXPECT_EQ(image.CropCopy(0, 0, 0, 5), nullptr);
  // Both corners are included, so 0 to 1 gives 2 pixels. Map y grows upwards: the two top rows
  // cover 2200 - 2 * 10 = 2180 up to 2200.
  std::unique_ptr<OrvImage> crop(image.CropCopy(0, 0, 1, 1));
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(crop->GetWidth(), 2);
  EXPECT_EQ(double(crop->GetBlock().RectQP[0].x), 1000);
  EXPECT_EQ(double(crop->GetBlock().RectQP[0].y), 2180);
  EXPECT_EQ(double(crop->GetBlock().RectQP[2].x), 1020);
  EXPECT_EQ(double(crop->GetBlock().RectQP[2].y), 2200);
  // Beyond the picture: white, the rest the source's pixels.
  std::unique_ptr<OrvImage> edge(image.CropCopy(38, 18, 41, 21));
  // The crop is 4 by 4, columns 38 to 41 and rows 18 to 21, and just its upper left 2 by 2 pixels
  // lie inside the source.
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(Raw(edge->GetDib(), 1, 1), Raw(image.GetDib(), 39, 19));
  EXPECT_EQ(Raw(edge->GetDib(), 0, 0), Raw(image.GetDib(), 38, 18));
  EXPECT_EQ(Raw(edge->GetDib(), 0, 3), Raw(edge->GetDib(), 3, 0));  // both outside: the fill

  // A paper placement: the crop's sheet is its share of the paper, its
  // origin moved to the crop's lower left corner on the ground.
  OrvImage sheet;
  sheet.SetDib(raster_test::SampleDib(40, 20, 8));
  CoordBlock onPaper = sheet.GetBlock();
  onPaper.Type = kCoordPaper;
  // 400 mm over 40 columns is 10 mm a pixel, so the 20 columns and 10 rows cropped below take 200
  // by 100 mm.
  onPaper.PaperWidth = 400, onPaper.PaperHeight = 200;  // mm
  onPaper.PaperScaleDenomi = 1000;
  onPaper.PaperOrigin = _FPOINT(5000, 7000);
  sheet.SetBlock(onPaper);
  sheet.Refresh(1, 1);
  std::unique_ptr<OrvImage> part(sheet.CropCopy(10, 0, 29, 9));  // columns 10-29, the top half
  ASSERT_NE(part, nullptr);
  const CoordBlock& got = part->GetBlock();
  EXPECT_EQ(got.Type, kCoordPaper);
  EXPECT_NEAR(got.PaperWidth, 200, 1e-9);
  EXPECT_NEAR(got.PaperHeight, 100, 1e-9);
  EXPECT_NEAR(got.PaperOrigin.x, 5000 + 100, 1e-9);  // 100 mm on the sheet at 1:1000
  // The 10 rows cut off below the crop are 100 mm of paper, 100 m at 1:1000, so the lower left
  // corner moves up by 100.
  EXPECT_NEAR(got.PaperOrigin.y, 7000 + 100, 1e-9);
}

TEST(OrvImageCopies, DepthCopies) {
  for (int bits : {1, 2, 4, 8}) {
    SCOPED_TRACE(bits);
    OrvImage image;
    image.SetDib(raster_test::SampleDib(11, 3, bits));
    std::unique_ptr<OrvImage> wide(image.ExpandTo24Bit(nullptr, nullptr));
    ASSERT_NE(wide, nullptr);
    ASSERT_EQ(wide->GetBitCount(), 24);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 11; ++x) {
        // Colour table entries are 4 bytes: blue, green, red and an unused one, the same order as
        // in 24-bit pixels.
        const uint8_t* entry = image.GetColourTable() + 4 * Raw(image.GetDib(), x, y);
        EXPECT_EQ(Raw(wide->GetDib(), x, y) & 0xFFFFFF, (entry[0] | entry[1] << 8 | entry[2] << 16) & 0xFFFFFFu);
      }
    }
  }
  OrvImage rgb;
  rgb.SetDib(raster_test::SampleDib(4, 1, 24));
  uint8_t* p = rgb.GetBits();
  p[0] = p[1] = p[2] = 255;  // pixel 0 white
  std::unique_ptr<OrvImage> keyed(rgb.CopyAs32BitKeyed(0xFFFFFF, 128, nullptr));
  ASSERT_NE(keyed, nullptr);
  // Byte 3 is the alpha of pixel 0, which has the key colour and turns transparent; byte 7 belongs
  // to pixel 1 and gets the given 128.
  EXPECT_EQ(keyed->GetBits()[3], 0);
  EXPECT_EQ(keyed->GetBits()[7], 128);
  std::unique_ptr<OrvImage> half(keyed->CopyAs32BitKeyed(0xFFFFFFFFu, 255, nullptr));
  // A 32-bit source keeps its alpha as a factor: 255 * 128 >> 8 = 127.
  EXPECT_EQ(half->GetBits()[7], (255 * 128) >> 8);
  std::unique_ptr<OrvImage> flat(keyed->Flatten32To24Bit(nullptr));
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->GetBitCount(), 24);

  OrvImage mono;
  PackedDib* dib = raster_test::SampleDib(16, 2, 1);  // black first
  const uint8_t first = QyDibBits(dib)[0];
  mono.SetDib(dib);
  mono.NormalizeMonochrome();
  EXPECT_EQ(mono.GetColourTable()[0], 255);
  // With white moved to entry 0 the bits must be inverted, or the picture would turn negative.
  EXPECT_EQ(mono.GetBits()[0], static_cast<uint8_t>(~first));
  mono.NormalizeMonochrome();  // white first already: unchanged
  EXPECT_EQ(mono.GetColourTable()[0], 255);
}

// The grey copies: each pixel's luminance (30 R + 59 G + 11 B) / 100, shifted
// right by 4 at 4 bits; indices beyond the colour count white.
TEST(OrvImageCopies, GreyCopiesByLuminance) {
  for (int bits : {4, 8, 24, 32}) {
    for (int to : {4, 8}) {
      SCOPED_TRACE(std::to_string(bits) + " to " + std::to_string(to));
      OrvImage image;
      image.SetDib(raster_test::SampleDib(13, 3, bits));
      if (bits <= 8) image.GetDib()->biClrUsed = 5;  // indices 5 and up name no colour
      std::unique_ptr<OrvImage> grey(to == 4 ? image.ConvertToGrey4Bit(nullptr, nullptr)
                                             : image.ConvertToGrey8Bit(nullptr, nullptr));
      if (to == 8 && bits == 4) {
        EXPECT_EQ(grey, nullptr);
        continue;
      }
      ASSERT_NE(grey, nullptr);
      ASSERT_EQ(grey->GetBitCount(), to);
      ASSERT_EQ(grey->GetColourCount(), to == 4 ? 16 : 256);
      // Entry 15 is white in the 16-grey table but a dark 15 in the 256-grey one.
      EXPECT_EQ(grey->GetColourTable()[4 * 15], to == 4 ? 255 : 15);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 13; ++x) {
          const uint64_t raw = Raw(image.GetDib(), x, y);
          int lum;
          if (bits <= 8) {
            const uint8_t* e = image.GetColourTable() + 4 * raw;
            // e[2] is red and e[0] blue. Pure red gives 30 * 255 / 100 = 76, and 76 >> 4 = 4 in
            // the 4-bit copy.
            lum = raw < 5 ? (30 * e[2] + 59 * e[1] + 11 * e[0]) / 100 : 255;
          } else {
            lum = (30 * ((raw >> 16) & 255) + 59 * ((raw >> 8) & 255) + 11 * (raw & 255)) / 100;
          }
          const int want = to == 4 ? (raw >= 5 && bits <= 8 ? 15 : lum >> 4) : lum;
          EXPECT_EQ(static_cast<int>(Raw(grey->GetDib(), x, y)), want) << x << "," << y;
        }
    }
  }
  for (int bits : {1, 2}) {
    OrvImage other;
    other.SetDib(raster_test::SampleDib(8, 2, bits));
    EXPECT_EQ(other.ConvertToGrey4Bit(nullptr, nullptr), nullptr) << bits;
    EXPECT_EQ(other.ConvertToGrey8Bit(nullptr, nullptr), nullptr) << bits;
  }
}

// A cancelled grey copy answers null with error 9.
TEST(OrvImageCopies, ACancelledGreyCopyAnswersNine) {
  struct Cancel : QyProgress {
    // A non-zero answer asks the conversion to stop.
    int SetProgress(int64_t, int64_t) override { return 1; }
  } cancel;
  OrvImage image;
  image.SetDib(raster_test::SampleDib(8, 64, 24));
  int error = 0;
  EXPECT_EQ(image.ConvertToGrey8Bit(&error, &cancel), nullptr);
  EXPECT_EQ(9, error);
}

// A JPEG whose EXIF segment says orientation 6 (turned a quarter clockwise to view).
TEST(OrvImageCopies, JpegOrientationTurnsThePictureUpright) {
  TestScratch dir;
  OrvImage image;
  ASSERT_EQ(image.CreateDibFilled(40, 24, 24, 0, nullptr, 1, 0xFFFFFF), 1);
  for (int y = 0; y < 8; ++y) {
    // Row y from the top is memory row 23 - y. The dark square is 8 by 8, the size of a JPEG
    // block, so its edges fall on block borders.
    for (int x = 0; x < 8; ++x) std::memset(image.GetBits() + (23 - y) * image.GetRowBytes() + 3 * x, 0, 3);
  }
  ASSERT_EQ(image.SaveFile(dir.Wide("plain.jpg"), nullptr, nullptr), 1);
  const std::string jpeg = TestScratch::ReadFile(dir.Path("plain.jpg"));
  const std::string exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 32);
  std::string app1 = "\xFF\xE1";
  // A JPEG segment length is big-endian and counts its own 2 bytes: 32 + 2 = 34, stored as 00 22.
  app1 += static_cast<char>((exif.size() + 2) >> 8), app1 += static_cast<char>((exif.size() + 2) & 0xFF);
  // The segment goes right after the 2-byte start marker.
  dir.Write("turned.jpg", jpeg.substr(0, 2) + app1 + exif + jpeg.substr(2));
  OrvImage turned;
  ASSERT_EQ(turned.OpenFile(dir.Wide("turned.jpg"), nullptr, nullptr), 1);
  EXPECT_EQ(turned.GetWidth(), 24);
  EXPECT_EQ(turned.GetHeight(), 40);
  // The dark top-left block is now top right.
  EXPECT_LT(Raw(turned.GetDib(), 20, 3) & 0xFF, 60u);
  // Pixel (3, 3) of the source went to (23 - 3, 3) = (20, 3), leaving white here; the wide limits
  // allow for lossy compression.
  EXPECT_GT(Raw(turned.GetDib(), 3, 3) & 0xFF, 200u);
  OrvImage stored;
  // This call gives the picture as stored, still 40 wide, so the turn is not part of the decoding
  // here.
  ASSERT_EQ(stored.LoadFileByType(dir.Wide("turned.jpg"), nullptr, 4, nullptr), 1);
  EXPECT_EQ(stored.GetWidth(), 40);
}

}  // namespace
