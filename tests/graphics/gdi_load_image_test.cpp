// Loading image files into packed images through the GDI+ layer: PNG files
// written here byte by byte (zlib for the data stream).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dib_test_image.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"

namespace {

using namespace dibtest;

void Put32(std::string* s, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void Chunk(std::string* png, const char* type, const std::string& data) {
  Put32(png, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png->append(body);
  Put32(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// A PNG of the given rows (each already packed, without the filter byte).
std::string Png(int w, int h, int depth, int colourType, const std::vector<std::string>& rows,
                const std::string& palette = {}) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  Put32(&ihdr, w);
  Put32(&ihdr, h);
  ihdr += {static_cast<char>(depth), static_cast<char>(colourType), 0, 0, 0};
  Chunk(&png, "IHDR", ihdr);
  if (!palette.empty()) Chunk(&png, "PLTE", palette);
  std::string raw;
  for (const auto& r : rows) raw += '\0' + r;
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(size);
  Chunk(&png, "IDAT", packed);
  Chunk(&png, "IEND", "");
  return png;
}

class GdiLoadImage : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_.Startup();
  }
  std::u16string Write(const std::string& name, const std::string& bytes) {
    return plat::FromUtf8(scratch_.Write(name, bytes));
  }
  TestScratch scratch_;
  QyGdiLib lib_;
};

TEST_F(GdiLoadImage, FourBitIndexedLoadsAs24Bits) {
  // 3 x 2, palette red, green, blue; rows (0 1 2) and (2 2 0).
  const std::string palette = {'\xFF', 0, 0, 0, '\xFF', 0, 0, 0, '\xFF'};
  const std::string png = Png(3, 2, 4, 3, {std::string{0x01, 0x20}, std::string{0x22, 0x00}}, palette);
  PackedDib* dib = nullptr;
  EXPECT_EQ(lib_.LoadImageAsDib(Write("four.png", png).c_str(), &dib), 4);
  ASSERT_NE(dib, nullptr);
  DibPtr hold(dib);
  EXPECT_EQ(dib->biBitCount, 24);
  EXPECT_EQ(dib->biClrUsed, 0u);
  EXPECT_EQ(dib->biHeight, 2);
  EXPECT_EQ(Px(dib, 0, 0)[2], 255);  // red, top-left
  EXPECT_EQ(Px(dib, 1, 0)[1], 255);  // green
  EXPECT_EQ(Px(dib, 2, 0)[0], 255);  // blue
  EXPECT_EQ(Px(dib, 2, 1)[2], 255);
  EXPECT_EQ(Px(dib, 0, 1)[0], 255);
}

TEST_F(GdiLoadImage, RgbaLoadsAs32BitsWithStraightAlpha) {
  const std::string row = {'\x10', '\x20', '\x30', '\x80', '\xFF', '\xFF', '\xFF', 0};
  PackedDib* dib = nullptr;
  EXPECT_EQ(lib_.LoadImageAsDib(Write("rgba.png", Png(2, 1, 8, 6, {row})).c_str(), &dib), 32);
  ASSERT_NE(dib, nullptr);
  DibPtr hold(dib);
  EXPECT_EQ(dib->biBitCount, 32);
  const std::uint8_t* p = Px(dib, 0, 0);
  EXPECT_EQ(p[0], 0x30);
  EXPECT_EQ(p[1], 0x20);
  EXPECT_EQ(p[2], 0x10);
  EXPECT_EQ(p[3], 0x80);
  EXPECT_EQ(Px(dib, 1, 0)[3], 0);
}

TEST_F(GdiLoadImage, MissingOrBrokenFilesGiveNothing) {
  PackedDib* dib = reinterpret_cast<PackedDib*>(this);
  EXPECT_EQ(lib_.LoadImageAsDib(scratch_.Wide("none.png").c_str(), &dib), 0);
  EXPECT_EQ(dib, nullptr);
  EXPECT_EQ(lib_.LoadImageAsDib(Write("bad.png", "not an image").c_str(), &dib), 0);
  EXPECT_EQ(dib, nullptr);
}

}  // namespace
