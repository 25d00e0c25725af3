#include "graphics/packed_dib.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PackedDib, StrideRoundsRowsUpToFourBytes) {
  struct Case { std::uint64_t bits; std::uint32_t stride; };
  const Case cases[] = {{0, 0}, {1, 4}, {32, 4}, {33, 8}, {24 * 3, 12}, {8 * 1001, 1004}};
  for (const auto& c : cases) EXPECT_EQ(QyDibStride(c.bits), c.stride) << c.bits;
  BITMAPINFOHEADER h{};
  h.biWidth = 17;
  h.biBitCount = 24;
  EXPECT_EQ(QyDibHeaderStride(h), 52u);
  h.biBitCount = 1;
  EXPECT_EQ(QyDibHeaderStride(h), 4u);
}

TEST(PackedDib, HeaderBytesAreTheWindowsLayout) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 0x01020304;
  h.biHeight = -2;
  h.biPlanes = 1;
  h.biBitCount = 8;
  h.biClrUsed = 256;
  std::uint8_t bytes[40];
  std::memcpy(bytes, &h, 40);
  const std::uint8_t expected[16] = {40, 0, 0, 0, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 8, 0};
  EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
  EXPECT_EQ(bytes[32], 0);
  EXPECT_EQ(bytes[33], 1);  // biClrUsed 256 at offset 32
}

TEST(PackedDib, BitsFollowHeaderAndColourTable) {
  PackedDib* dib = QyDibAlloc(40 + 8 + 4);
  ASSERT_NE(dib, nullptr);
  std::memset(dib, 0, 40);
  dib->biClrUsed = 2;
  EXPECT_EQ(QyDibBits(dib), reinterpret_cast<std::uint8_t*>(dib) + 48);
  EXPECT_EQ(QyDibBits(static_cast<PackedDib*>(nullptr)), nullptr);
  QyDibFree(dib);
}

}  // namespace
