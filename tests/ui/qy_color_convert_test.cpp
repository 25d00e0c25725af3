// Colour-space conversions against known colours, and the histogram
// equalisation of 8- and 24-bit bitmaps (bottom-up and top-down), with the
// forms it leaves alone.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/plat_bitmap_info.h"
#include "ui/qy_color_convert.h"

namespace {

// Checks the conversions against fixed values and by round trips, then feeds bitmaps held in
// memory to the equaliser. Colours are packed with red in the low byte and blue in the third. Dib
// builds the bitmaps for the equaliser tests; QyEqualizeDib works on them in place and answers 1,
// or answers 0 and changes nothing.
TEST(QyColorConvert, HsvOfKnownColours) {
  const struct {
    double h, s, v;
    uint32_t colour;
  } cases[] = {
      {0, 1, 1, 0x0000FF},       {1.0 / 3, 1, 1, 0x00FF00}, {2.0 / 3, 1, 1, 0xFF0000}, {1, 1, 1, 0x0000FF},
      {1.0 / 6, 1, 1, 0x00FFFF}, {0.5, 1, 1, 0xFFFF00},     {5.0 / 6, 1, 1, 0xFF00FF}, {0, 0, 0.5, 0x808080},
      {0, 0, 0, 0x000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QyHsvToColor(c.h, c.s, c.v), c.colour) << c.h << " " << c.s << " " << c.v;
    // Hue 1 is the same red as hue 0 and comes back as 0, so it has no round trip to itself.
    if (c.h >= 1) continue;
    double h = -1, s = -1, v = -1;
    QyRgbToHsv((c.colour & 0xFF) / 255.0, (c.colour >> 8 & 0xFF) / 255.0, (c.colour >> 16 & 0xFF) / 255.0, h, s, v);
    // A grey has no hue; the conversion reports 0 for it.
    EXPECT_NEAR(h, c.s == 0 ? 0 : c.h, 1e-12);
    EXPECT_NEAR(s, c.s, 1e-12);
    // The value went through a byte on the way: 0.5 became 128, which reads back as 128 / 255 =
    // 0.50196.
    EXPECT_NEAR(v, QyUnitToByte(c.v) / 255.0, 1e-12);
  }
  // Every byte colour comes back from its hue, saturation and value.
  for (int r = 0; r < 256; r += 17)
    for (int g = 0; g < 256; g += 51)
      for (int b = 0; b < 256; b += 85) {
        double h = 0, s = 0, v = 0;
        QyRgbToHsv(r / 255.0, g / 255.0, b / 255.0, h, s, v);
        EXPECT_EQ(QyHsvToColor(h, s, v), static_cast<uint32_t>(r | g << 8 | b << 16));
      }
  double r = 9, g = 9, b = 9;
  QyHsvToRgb(-0.5, 1, 1, r, g, b);
  EXPECT_EQ(r + g + b, 27) << "a negative hue writes nothing";
}

TEST(QyColorConvert, CmykPercentagesAndBack) {
  const struct {
    uint8_t red, green, blue, c, m, y, k;
  } cases[] = {
      {255, 255, 255, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 100},   {255, 0, 0, 0, 100, 100, 0},
      {0, 128, 255, 100, 50, 0, 0}, {128, 128, 128, 0, 0, 0, 50}, {64, 32, 16, 0, 50, 75, 75},
  };
  for (const auto& c : cases) {
    // Started at 1, so an expected 0 must really be written. For 64, 32, 16 the key is 1 - 64 /
    // 255, 75 percent, and magenta is (64 - 32) / 64, 50 percent.
    uint8_t cc = 1, m = 1, y = 1, k = 1;
    QyRgbToCmykPercent(c.red, c.green, c.blue, cc, m, y, k);
    EXPECT_EQ(cc, c.c) << int(c.red) << "," << int(c.green) << "," << int(c.blue);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(k, c.k);
    // The way back starts from the fractions, because 101 percent steps cannot carry 256 byte
    // levels.
    double c1 = 0, m1 = 0, y1 = 0, k1 = 0, r = 0, g = 0, b = 0;
    QyRgbToCmyk(c.red / 255.0, c.green / 255.0, c.blue / 255.0, c1, m1, y1, k1);
    QyCmykToRgb(c1, m1, y1, k1, r, g, b);
    EXPECT_EQ(QyUnitToByte(r), c.red);
    EXPECT_EQ(QyUnitToByte(g), c.green);
    EXPECT_EQ(QyUnitToByte(b), c.blue);
  }
  for (const auto& [x, byte, percent] : {std::tuple{-0.2, 0, 0}, {0.0, 0, 0}, {0.5, 128, 50}, {0.994, 253, 99},
                                         {1.0, 255, 100}, {1.7, 255, 100}}) {
    // Both clamp to 0..1 and round to the nearest: 0.994 gives 253.47, so 253, and 99.4, so 99.
    EXPECT_EQ(QyUnitToByte(x), byte) << x;
    EXPECT_EQ(QyUnitToPercent(x), percent) << x;
  }
  EXPECT_EQ(QyMin3(0.3, -1, 2), -1);
  EXPECT_EQ(QyMax3(0.3, -1, 2), 2);
}

// A packed bitmap: header, table, rows padded to four bytes.
std::vector<uint8_t> Dib(int width, int height, int bits, uint32_t tableEntries, const std::vector<uint8_t>& samples) {
  const BITMAPINFOHEADER header{40, width, height, 1, static_cast<uint16_t>(bits), 0, 0, 0, 0, tableEntries, 0};
  // In an 8-bit bitmap a count of 0 means the full table of 256 entries.
  const uint32_t table = (bits == 8 && tableEntries == 0) ? 256 : tableEntries;
  const int absHeight = height < 0 ? -height : height;
  // Three 24-bit pixels are 72 bits: (72 + 31) >> 5 is 3 words, so 12 bytes.
  const size_t stride = static_cast<size_t>(((bits * width + 31) >> 5) * 4);
  // The 0xEE filler marks the row padding, so a write there shows up.
  std::vector<uint8_t> dib(40 + table * 4 + stride * static_cast<size_t>(absHeight), 0xEE);
  std::memcpy(dib.data(), &header, 40);
  const size_t rowBytes = static_cast<size_t>(width * bits / 8);
  for (int row = 0; row < absHeight; ++row)
    std::memcpy(dib.data() + 40 + table * 4 + static_cast<size_t>(row) * stride,
                samples.data() + static_cast<size_t>(row) * rowBytes, rowBytes);
  return dib;
}

TEST(QyEqualizeDib, EachChannelSpreadsOverTheLevels) {
  // 65,536 pixels all 7: floor(65536 / 257) = 255.
  std::vector<uint8_t> flat = Dib(256, 256, 8, 0, std::vector<uint8_t>(65536, 7));
  const std::vector<uint8_t> table(flat.begin() + 40, flat.begin() + 40 + 1024);
  ASSERT_EQ(QyEqualizeDib(flat.data()), 1);
  EXPECT_TRUE(std::equal(table.begin(), table.end(), flat.begin() + 40)) << "the colour table is kept";
  for (size_t i = 40 + 1024; i < flat.size(); ++i) ASSERT_EQ(flat[i], 255) << i;

  // 24 bits, top-down, rows of 3 pixels (9 bytes padded to 12): blue holds
  // two values, green one, red four. N = 6 / 256 + 1 = 1.
  const std::vector<uint8_t> samples = {10, 0, 1,  10, 0, 2,  200, 0, 3,   // row 0
                                        10, 0, 1,  200, 0, 4, 200, 0, 4};  // row 1
  std::vector<uint8_t> colour = Dib(3, -2, 24, 0, samples);
  ASSERT_EQ(QyEqualizeDib(colour.data()), 1);
  // Each level is the count of samples up to that value, divided by N. Blue 10 occurs three times
  // and gives 3, and blue 200 brings the count to 6; red 1, 2, 3 and 4 reach 2, 3, 4 and 6.
  const std::vector<uint8_t> expected = {3, 6, 2, 3, 6, 3, 6, 6, 4, 0xEE, 0xEE, 0xEE,
                                         3, 6, 2, 6, 6, 6, 6, 6, 6, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(std::vector<uint8_t>(colour.begin() + 40, colour.end()), expected) << "padding bytes are left alone";
}

TEST(QyEqualizeDib, OtherFormsAreLeftUnchanged) {
  EXPECT_EQ(QyEqualizeDib(nullptr), 0);
  for (const auto& [size, bits] : {std::pair{40u, 32}, {40u, 4}, {40u, 16}, {108u, 8}, {12u, 24}}) {
    // The buffer starts as the same 8-bit bitmap in each case and only two header fields change,
    // so the refusal rests on them.
    std::vector<uint8_t> dib = Dib(4, 4, 8, 0, std::vector<uint8_t>(16, 3));
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), 40);
    header.biSize = size;
    header.biBitCount = static_cast<uint16_t>(bits);
    std::memcpy(dib.data(), &header, 40);
    const std::vector<uint8_t> before = dib;
    EXPECT_EQ(QyEqualizeDib(dib.data()), 0) << size << " " << bits;
    EXPECT_EQ(dib, before);
  }
}

}  // namespace
