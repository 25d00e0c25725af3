/*
 * Packs 1-bit images into a QyFile, reads them back, and checks that the codec turns down headers
 * it cannot use. Each image is built in memory as one block of header, colour table and rows, so a
 * stored image can be compared byte for byte. Writing and reading share the file's position, so
 * the tests seek back before they read. Status variables start at values no case expects, so a
 * checked status must have come from the call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "foundation/qy_file.h"
#include "graphics/packed_dib.h"
#include "graphics/qy_g4_codec.h"

namespace {

// A 1-bit PackedDib with two colour-table entries and random pixels.
struct OneBitDib {
  std::vector<std::uint8_t> block;
  OneBitDib(int width, int height, unsigned seed) {
    // One bit per pixel makes the width also the row's bit count. Rows are padded to four bytes,
    // so 123 pixels take 16 bytes and 45 rows give a block of 40 + 8 + 720 = 768.
    const std::uint32_t stride = QyDibStride(static_cast<std::uint64_t>(width));
    block.assign(40 + 8 + std::size_t{stride} * height, 0);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 1;
    h.biSizeImage = stride * height;
    h.biXPelsPerMeter = h.biYPelsPerMeter = 15748;
    h.biClrUsed = 2;
    std::memcpy(block.data(), &h, 40);
    const std::uint8_t table[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    std::memcpy(block.data() + 40, table, 8);
    std::mt19937 rng(seed);
    // Bits at or past the width are never set, so row padding keeps the zeros from assign; the
    // comparisons of whole rows rely on that.
    std::uint8_t* rows = block.data() + 48;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (rng() % 3) rows[std::size_t{stride} * y + (x >> 3)] |= 0x80 >> (x & 7);
  }
  PackedDib* dib() { return reinterpret_cast<PackedDib*>(block.data()); }
};

TEST(QyG4Dib, StoredImageRoundTrip) {
  OneBitDib image(123, 45, 1);
  QyFile file(1);
  file.Write("lead", 4);
  int status = -99;
  const int written = QyG4WriteDib(image.dib(), &file, nullptr, &status);
  EXPECT_EQ(status, 1);
  // The result counts from where writing began, so the four lead bytes are left out.
  EXPECT_EQ(static_cast<std::uint64_t>(written), file.GetLength() - 4);
  EXPECT_GT(written, 48);

  file.Seek(4, CFile::begin);
  PackedDib* read = nullptr;
  const int size = QyG4ReadDib(&file, &read, nullptr, &status);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(static_cast<std::size_t>(size), image.block.size());
  EXPECT_EQ(std::memcmp(read, image.block.data(), image.block.size()), 0);
  QyDibFree(read);
}

TEST(QyG4Dib, RowsOnlyAndTopRowFirst) {
  OneBitDib image(64, 10, 2);
  QyFile bottomUp(1), topDown(1);
  int status = -99;
  EXPECT_GT(QyG4WriteDibRows(image.dib(), &bottomUp, 0, &status), 0);
  EXPECT_GT(QyG4WriteDibRows(image.dib(), &topDown, 1, &status), 0);
  const std::uint32_t stride = 8;
  std::vector<std::uint8_t> rows(stride * 10);
  bottomUp.Seek(0, CFile::begin);
  EXPECT_EQ(QyG4DecodeRows(&bottomUp, rows.data(), 64, 10, nullptr, &status), 80);
  EXPECT_EQ(0, std::memcmp(rows.data(), QyDibBits(image.dib()), rows.size()));
  topDown.Seek(0, CFile::begin);
  EXPECT_EQ(QyG4DecodeRows(&topDown, rows.data(), 64, 10, nullptr, &status), 80);
  // With the flag set the last stored row is coded first, so decoded row 0 equals stored row 9.
  for (int y = 0; y < 10; ++y)
    EXPECT_EQ(0, std::memcmp(rows.data() + stride * y, QyDibBits(image.dib()) + stride * (9 - y), stride)) << y;
}

TEST(QyG4Dib, RefusedHeadersAllocateNothing) {
  struct Case { const char* name; std::uint32_t size; std::uint16_t bits; std::size_t bytes; int status; };
  const Case cases[] = {
      {"header size 36", 36, 1, 40, -2},
      {"short header", 40, 1, 20, -1},
      {"8-bit image", 40, 8, 40, -4},
      {"colour table cut short", 40, 1, 44, -1},
  };
  for (const auto& c : cases) {
    BITMAPINFOHEADER h{};
    h.biSize = c.size;
    h.biWidth = 8;
    h.biHeight = 8;
    h.biPlanes = 1;
    h.biBitCount = c.bits;
    h.biClrUsed = 2;
    // Only the first c.bytes of these 48 reach the file: 44 gives a whole header but half of the
    // 8-byte colour table.
    std::vector<std::uint8_t> bytes(48, 0);
    std::memcpy(bytes.data(), &h, 40);
    QyFile file(1);
    file.Write(bytes.data(), static_cast<unsigned>(c.bytes));
    file.Seek(0, CFile::begin);
    PackedDib* read = reinterpret_cast<PackedDib*>(&h);  // must come back null
    int status = 99;
    EXPECT_EQ(QyG4ReadDib(&file, &read, nullptr, &status), 0) << c.name;
    EXPECT_EQ(read, nullptr) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
  }
}

TEST(QyG4Dib, OnlyOneBitImagesAreCoded) {
  OneBitDib image(16, 4, 3);
  // Only the header changes; the block still holds rows for one bit per pixel, so the refusal must
  // come before any pixel is read.
  image.dib()->biBitCount = 8;
  QyFile file(1);
  int status = 99;
  EXPECT_EQ(QyG4WriteDib(image.dib(), &file, nullptr, &status), 0);
  EXPECT_EQ(file.GetLength(), 0u);
}

}  // namespace
