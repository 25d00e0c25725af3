// The image object: new pictures, pixel and map positions, control points.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "raster/orv_image.h"
#include "raster_test_util.h"

namespace {

TEST(OrvImageCreate, TablesAndFills) {
  OrvImage image;
  uint8_t table[16 * 4] = {};
  for (int i = 0; i < 16; ++i) table[4 * i] = static_cast<uint8_t>(10 * i);  // blue ramp
  ASSERT_EQ(image.CreateDib(10, 10, 8, 16, table, 0), 1);
  EXPECT_EQ(image.GetColourCount(), 256);  // the depth decides, not the count asked
  EXPECT_EQ(image.GetDibByteSize(), 40u + 1024u + 120u);
  EXPECT_EQ(std::memcmp(image.GetColourTable(), table, sizeof table), 0);
  EXPECT_EQ(image.GetColourTable()[16 * 4], 0);  // no grey entries without the fill flag
  for (int i = 0; i < 120; ++i) ASSERT_EQ(image.GetBits()[i], 0xFF);

  // Fill: the nearest of the caller's entries by 11/59/30, the rest grey.
  uint8_t two[8] = {0, 0, 0, 0, 200, 10, 10, 0};  // black, and blue 200
  ASSERT_EQ(image.CreateDibFilled(5, 3, 8, 2, two, 1, 0x00B40000u), 1);  // blue 180
  EXPECT_EQ(image.GetBits()[0], 1);
  EXPECT_EQ(image.GetColourTable()[4 * 7], 7);
  ASSERT_EQ(image.CreateDibFilled(5, 3, 8, 2, two, 3, 0x00B40000u), 1);  // bit 1: no grey entries
  EXPECT_EQ(image.GetColourTable()[4 * 7], 0);
  ASSERT_EQ(image.CreateDibFilled(9, 2, 1, 2, two, 1, 0x00FF0000u), 1);
  EXPECT_EQ(image.GetBits()[0], 0xFF);  // entry 1 sets every bit
  ASSERT_EQ(image.CreateDibFilled(3, 2, 4, 2, two, 1, 0x00FF0000u), 1);
  EXPECT_EQ(image.GetBits()[0], 0x11);
  // Without a table the display's stand-in rows: a grey ramp (black and
  // white at 1 bit), the nearest entry filling.
  ASSERT_EQ(image.CreateDibFilled(3, 2, 8, 0, nullptr, 1, 0x00808080u), 1);
  EXPECT_EQ(image.GetBits()[0], 128);
  ASSERT_EQ(image.CreateDibFilled(3, 2, 1, 0, nullptr, 1, 0x00F0F0F0u), 1);
  EXPECT_EQ(image.GetBits()[0], 0xFF);
  ASSERT_EQ(image.CreateDibFilled(3, 2, 4, 0, nullptr, 1, 0x00000000u), 1);
  EXPECT_EQ(image.GetBits()[0], 0x00);

  struct Direct {
    int bits;
    uint32_t colour;
    std::vector<uint8_t> pixel;
  };
  const std::vector<Direct> cases = {
      {24, 0x00123456u, {0x12, 0x34, 0x56}},  {24, 0x00FFFFFFu, {0xFF, 0xFF, 0xFF}},
      {32, 0x80123456u, {0x12, 0x34, 0x56, 0x80}}, {32, 0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF}},
      {48, 0x00123456u, {0, 0x12, 0, 0x34, 0, 0x56}}, {64, 0x01123456u, {0, 0x12, 0, 0x34, 0, 0x56, 0, 0x01}},
      {16, 0x00FF0000u, {0x1F, 0x00}},
  };
  for (const Direct& c : cases) {
    SCOPED_TRACE(c.bits);
    ASSERT_EQ(image.CreateDibFilled(3, 2, c.bits, 0, nullptr, 1, c.colour), 1);
    const uint8_t* row = image.GetBits() + image.GetRowBytes();  // the second row, last pixel
    EXPECT_EQ(std::vector<uint8_t>(row + 2 * c.pixel.size(), row + 3 * c.pixel.size()), c.pixel);
  }
  // Refusals keep the picture.
  const PackedDib* kept = image.GetDib();
  EXPECT_EQ(image.CreateDib(5000001, 1, 8, 0, nullptr, 0), 0);
  EXPECT_EQ(image.CreateDib(70000, 70000, 24, 0, nullptr, 0), 0);  // above 0xC0000000 bytes
  EXPECT_EQ(image.GetDib(), kept);
}

TEST(OrvImageCreate, RefreshNormalisesDeepPictures) {
  OrvImage image;
  ASSERT_EQ(image.CreateDibFilled(4, 4, 32, 0, nullptr, 1, 0xFF102030u), 1);
  image.Refresh(1, 1);
  EXPECT_EQ(image.GetBitCount(), 32);
  image.Refresh(1, 2);
  EXPECT_EQ(image.GetBitCount(), 24);
  EXPECT_EQ(raster_test::PixelColour(image.GetDib(), 3, 3), 0x302010u);  // blue in the low byte
  EXPECT_EQ(image.GetDeepSampleMode(), 0);
  ASSERT_EQ(image.CreateDib(4, 4, 16, 0, nullptr, 0), 1);
  image.SetDeepSampleMode(2);
  EXPECT_EQ(image.GetDeepSampleMode(), 2);
  image.SetDeepSampleMode(7);
  EXPECT_EQ(image.GetDeepSampleMode(), 0);
}

// An image of 100 x 50 pixels placed on a plane rectangle, or on four free corners.
void Place(OrvImage* image, bool free) {
  ASSERT_EQ(image->CreateDib(100, 50, 8, 0, nullptr, 0), 1);
  CoordBlock block = image->GetBlock();
  block.Type = kCoordPlane;
  block.RectKei = 9;
  block.UtmZone = 0;
  block.Rotated = free ? 1 : 0;
  if (free) {
    block.RectQP[0] = _FPOINT(10, 0);   // lower left
    block.RectQP[1] = _FPOINT(0, 50);   // upper left
    block.RectQP[2] = _FPOINT(100, 60); // upper right
    block.RectQP[3] = _FPOINT(120, 5);  // lower right
  } else {
    block.RectQP[0] = _FPOINT(1000, 2000);
    block.RectQP[2] = _FPOINT(1200, 2100);
  }
  image->SetBlock(block);
  image->Refresh(1, 1);
}

TEST(OrvImageGeo, PixelsAndMapPositions) {
  OrvImage image;
  Place(&image, false);
  _FPOINT map;
  ASSERT_EQ(image.PixelToMap(_FPOINT(0, 0), &map), 1);
  EXPECT_DOUBLE_EQ(map.x, 1000);
  EXPECT_DOUBLE_EQ(map.y, 2100);
  ASSERT_EQ(image.PixelToMap(_FPOINT(50, 25), &map), 1);
  EXPECT_DOUBLE_EQ(map.x, 1100);
  EXPECT_DOUBLE_EQ(map.y, 2050);
  int column = -1, row = -1;
  ASSERT_EQ(image.MapToPixelIndex(_FPOINT(1000, 2100), &column, &row), 1);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(image.MapToPixelIndex(_FPOINT(1200, 2000), &column, &row), 0);  // column 100 is outside
  ASSERT_EQ(image.MapToPixelIndex(_FPOINT(1199.99, 2000.01), &column, &row), 1);
  EXPECT_EQ(column, 99);
  EXPECT_EQ(row, 49);

  // Free corners: the forward and inverse mappings agree.
  OrvImage free;
  Place(&free, true);
  ASSERT_EQ(free.PixelToMap(_FPOINT(0, 50), &map), 1);
  EXPECT_DOUBLE_EQ(map.x, 10);
  EXPECT_DOUBLE_EQ(map.y, 0);
  for (const _FPOINT& pixel : {_FPOINT(0, 0), _FPOINT(37.5, 12.25), _FPOINT(99, 49), _FPOINT(100, 50)}) {
    ASSERT_EQ(free.PixelToMap(pixel, &map), 1);
    _FPOINT back;
    ASSERT_EQ(free.MapToPixel(map, &back), 1);
    EXPECT_NEAR(back.x, pixel.x, 1e-9);
    EXPECT_NEAR(back.y, pixel.y, 1e-9);
  }
  OrvImage empty;
  EXPECT_EQ(empty.PixelToMap(_FPOINT(0, 0), &map), 0);
  EXPECT_EQ(empty.MapToPixel(_FPOINT(0, 0), &map), 0);
}

TEST(OrvImageGeo, ControlPoints) {
  OrvImage image;
  EXPECT_EQ(image.GetControlPointCount(), 4);
  EXPECT_EQ(image.RemoveControlPoint(2), 0);  // corner slots stay
  image.ResetCornerPoints();
  OrvControlPoint point{};
  point.map[0] = 5;
  ASSERT_EQ(image.AddControlPoint(point), 1);
  point.map[0] = 6;
  ASSERT_EQ(image.AddControlPoint(point), 1);
  EXPECT_EQ(image.GetControlPointCount(), 6);
  EXPECT_EQ(image.GetControlPoint(5)->used, 1);
  EXPECT_EQ(image.GetControlPoint(6), nullptr);
  ASSERT_EQ(image.RemoveControlPoint(4), 1);
  EXPECT_EQ(image.GetControlPointCount(), 5);
  EXPECT_EQ(double(image.GetControlPoint(4)->map[0]), 6);
  // An index below 0 appends a fresh record weighted 1.0.
  OrvControlPoint* fresh = image.GetControlPoint(-1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->weight, 1.0);
  EXPECT_EQ(image.GetControlPointCount(), 6);
  EXPECT_EQ(image.SetControlPoint(-1, point), 0);
  EXPECT_EQ(image.SetControlPoint(3, point), 1);
  EXPECT_EQ(double(image.GetControlPoint(3)->map[0]), 6);
}

TEST(OrvImageGeo, HeadersWithoutPixels) {
  OrvImage image;
  BITMAPINFOHEADER header{};
  EXPECT_EQ(image.GetHeader(&header), 0);
  BITMAPINFOHEADER stored{};
  stored.biSize = 40;
  stored.biWidth = 640;
  stored.biHeight = 480;
  stored.biBitCount = 24;
  image.SetStoredHeader(stored);
  ASSERT_EQ(image.GetHeader(&header), 1);
  EXPECT_EQ(header.biWidth, 640);
  EXPECT_EQ(image.GetWidth(), 0);  // the picture accessors know no pixels
  image.SetDib(raster_test::SampleDib(3, 2, 24));
  ASSERT_EQ(image.GetHeader(&header), 1);
  EXPECT_EQ(header.biWidth, 3);
  PackedDib* copy = DibDuplicate(image.GetDib());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::memcmp(copy, image.GetDib(), DibTotalSize(copy)), 0);
  QyDibFree(copy);
}

}  // namespace
