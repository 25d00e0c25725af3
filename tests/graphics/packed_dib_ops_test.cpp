#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "dib_test_image.h"
#include "graphics/packed_dib.h"
#include "graphics/packed_dib_copy.h"
#include "graphics/packed_dib_levels.h"
#include "graphics/packed_dib_scale.h"

namespace {

using namespace dibtest;

DibPtr Own(PackedDib* d) { return DibPtr(d); }

TEST(DibKeyMatch, WeightedSumAgainstTolerance) {
  struct Case { int b, g, r, tol, match; };
  const Case cases[] = {
      {255, 255, 255, 0, 1}, {254, 255, 255, 0, 0},   // tolerance 0: exact only
      {250, 255, 255, 30, 1}, {255, 247, 255, 30, 0},  // 15 and 32 against 30
      {245, 255, 255, 30, 1}, {255, 255, 244, 30, 0},  // 30 passes, 33 does not
  };
  for (const auto& c : cases) {
    const std::uint8_t px[3] = {static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.g),
                                static_cast<std::uint8_t>(c.r)};
    EXPECT_EQ(QyKeyMatch(px, 255, 255, 255, c.tol) != 0, c.match != 0) << c.b << " " << c.g << " " << c.r;
    EXPECT_EQ(QyKeyMatchRgb(c.b, c.g, c.r, 255, 255, 255, c.tol) != 0, c.match != 0);
  }
  EXPECT_EQ(QyColorWordTolerance(0xC3FFFFFFu), 30);
  EXPECT_EQ(QyColorWordTolerance(0x83FFFFFFu), 0);  // bit 30 clear: no tolerance
  EXPECT_EQ(QyColorWordTolerance(0xFFFFFFFFu), 630);
  EXPECT_TRUE(QyColorWordGiven(0x80FFFFFFu));
  EXPECT_FALSE(QyColorWordGiven(0x00FFFFFFu));
}

TEST(DibAutoLevel, StretchesEachChannelFromItsDarkestToItsBrightest) {
  // Blue spans 50..100 and is stretched; green has one level and stays; red
  // already spans 0..255 and keeps its values.
  DibPtr colour = Make(3, 2, 24);
  const int bgr[3][3] = {{50, 100, 0}, {75, 100, 128}, {100, 100, 255}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) SetBgr(colour.get(), x, y, bgr[x][0], bgr[x][1], bgr[x][2]);
  ASSERT_EQ(QyDibAutoLevel(colour.get()), 1);
  const int expected[3][3] = {{0, 100, 0}, {127, 100, 128}, {255, 100, 255}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(Px(colour.get(), x, y)[c], expected[x][c]) << x << "," << y << " c" << c;

  DibPtr indexed = Make(2, 1, 8, std::vector<std::uint32_t>(256, 0));
  Px(indexed.get(), 0, 0)[0] = 10;
  Px(indexed.get(), 1, 0)[0] = 20;
  ASSERT_EQ(QyDibAutoLevel(indexed.get()), 1);
  EXPECT_EQ(Px(indexed.get(), 0, 0)[0], 0);
  EXPECT_EQ(Px(indexed.get(), 1, 0)[0], 255);

  DibPtr deep = Make(1, 1, 16);
  Px(deep.get(), 0, 0)[0] = 7;
  EXPECT_EQ(QyDibAutoLevel(deep.get()), 0);
  EXPECT_EQ(Px(deep.get(), 0, 0)[0], 7);
  EXPECT_EQ(QyDibAutoLevel(nullptr), 0);
}

TEST(DibTo24Bit, ComposesAlphaOverBackgroundOrDropsIt) {
  DibPtr src = Make(2, 1, 32);
  SetBgr(src.get(), 0, 0, 200, 100, 0, 128);
  SetBgr(src.get(), 1, 0, 10, 20, 30, 0);
  src->biXPelsPerMeter = 11811;
  DibPtr over = Own(QyDibTo24Bit(src.get(), 0x80FFFFFFu));
  ASSERT_TRUE(over);
  EXPECT_EQ(over->biBitCount, 24);
  EXPECT_EQ(over->biClrUsed, 0u);
  EXPECT_EQ(over->biSizeImage, 8u);
  EXPECT_EQ(over->biXPelsPerMeter, 11811);
  const std::uint8_t* p = Px(over.get(), 0, 0);
  EXPECT_EQ(p[0], 227);
  EXPECT_EQ(p[1], 177);
  EXPECT_EQ(p[2], 127);
  p = Px(over.get(), 1, 0);  // fully transparent: the background
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[2], 255);

  // Background given in blue-green-red order of a colour reference.
  DibPtr tinted = Own(QyDibTo24Bit(src.get(), 0x80FF0000u));
  p = Px(tinted.get(), 1, 0);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 0);

  DibPtr dropped = Own(QyDibTo24Bit(src.get(), 0x00FFFFFFu));
  p = Px(dropped.get(), 0, 0);
  EXPECT_EQ(p[0], 200);
  EXPECT_EQ(p[1], 100);
  EXPECT_EQ(p[2], 0);
}

TEST(DibTo24Bit, IndexedPixelsTakeTheirTableEntries) {
  for (int bits : {1, 2, 4, 8}) {
    std::vector<std::uint32_t> table;
    for (int i = 0; i < (1 << bits); ++i) table.push_back(((i & 0xFFu) << 16) | (((2u * i) & 0xFFu) << 8) | ((3u * i) & 0xFFu));
    DibPtr src = Make(13, 3, bits, table);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 13; ++x) SetIndex(src.get(), x, y, (x * 7 + y) % (1 << bits));
    DibPtr out = Own(QyDibTo24Bit(src.get(), 0));
    ASSERT_TRUE(out) << bits;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 13; ++x) {
        const unsigned i = (x * 7 + y) % (1 << bits);
        const std::uint8_t* p = Px(out.get(), x, y);
        EXPECT_EQ(p[0], (3 * i) & 0xFF) << bits << " " << x << "," << y;
        EXPECT_EQ(p[1], (2 * i) & 0xFF);
        EXPECT_EQ(p[2], i & 0xFF);
      }
  }
  EXPECT_EQ(QyDibTo24Bit(nullptr, 0), nullptr);
}

// 16-bit pixels expand their 5-bit (or, by bit fields, 6-bit) channels to
// 0..255; bit fields are the masks where the colour table would be.
TEST(DibTo24Bit, SixteenBitAndBitFieldPixelsExpandTheirChannels) {
  struct Case {
    int bits;
    std::uint32_t masks[3];  // red, green, blue; none: plain 5-5-5
    std::uint32_t pixel;
    int r, g, b;
  } cases[] = {
      {16, {}, 0x7C00, 255, 0, 0},
      {16, {}, 0x4210, 131, 131, 131},  // 16 of 31
      {16, {}, 0x001F, 0, 0, 255},
      {16, {0xF800, 0x07E0, 0x001F}, 0x07E0, 0, 255, 0},
      {16, {0xF800, 0x07E0, 0x001F}, 0x8410, 131, 129, 131},  // 16/31, 32/63, 16/31
      {32, {0x00FF0000, 0x0000FF00, 0x000000FF}, 0x00123456, 0x12, 0x34, 0x56},
      {32, {0x000003FF, 0x000FFC00, 0x3FF00000}, 0x3FF003FF, 255, 0, 255},
  };
  for (const Case& c : cases) {
    const bool fields = c.masks[0] != 0;
    DibPtr src = Make(3, 1, c.bits, fields ? std::vector<std::uint32_t>(3, 0) : std::vector<std::uint32_t>{});
    if (fields) {
      src->biCompression = 3;
      std::memcpy(reinterpret_cast<std::uint8_t*>(src.get()) + 40, c.masks, 12);
    }
    for (int x = 0; x < 3; ++x) std::memcpy(PixelRow(src.get(), 0) + x * (c.bits / 8), &c.pixel, c.bits / 8);
    DibPtr out = Own(QyDibTo24Bit(src.get(), 0));
    ASSERT_TRUE(out);
    for (int x = 0; x < 3; ++x) {
      const std::uint8_t* p = Px(out.get(), x, 0);
      EXPECT_EQ(p[2], c.r) << std::hex << c.pixel;
      EXPECT_EQ(p[1], c.g) << std::hex << c.pixel;
      EXPECT_EQ(p[0], c.b) << std::hex << c.pixel;
    }
  }
}

// Row padding is cleared and an index beyond the table is black, whatever the
// fresh block held before.
TEST(DibTo24Bit, PaddingAndIndicesBeyondTheTableAreZero) {
  DibPtr src = Make(13, 2, 8, {0x00FFFFFFu, 0x00808080u});
  for (int x = 0; x < 13; ++x) SetIndex(src.get(), x, 0, x % 2);
  for (int x = 0; x < 13; ++x) SetIndex(src.get(), x, 1, 7);
  for (int round = 0; round < 8; ++round) {
    DibPtr out = Own(QyDibTo24Bit(src.get(), 0));
    ASSERT_TRUE(out);
    const std::uint32_t stride = QyDibHeaderStride(*out);
    ASSERT_EQ(stride, 40u);
    for (int y = 0; y < 2; ++y) EXPECT_EQ(QyDibBits(out.get())[stride * y + 39], 0) << y;
    for (int x = 0; x < 13; ++x) {
      const std::uint8_t* p = Px(out.get(), x, 1);
      EXPECT_EQ(p[0] | p[1] | p[2], 0) << x;
    }
    EXPECT_EQ(Px(out.get(), 0, 0)[0], 255);
    EXPECT_EQ(Px(out.get(), 1, 0)[0], 128);
    // Leave garbage behind for the next round's block.
    std::memset(QyDibBits(out.get()), 0xA5, out->biSizeImage);
  }
}

TEST(DibCopyArea, KeyColourWithTolerance) {
  DibPtr src = Make(3, 1, 24);
  SetBgr(src.get(), 0, 0, 100, 100, 100);  // the key itself
  SetBgr(src.get(), 1, 0, 100, 110, 100);  // green off by 10: sum 40
  SetBgr(src.get(), 2, 0, 110, 100, 100);  // blue off by 10: sum 30
  const std::uint32_t key = 0x646464;      // red, green, blue 100
  DibPtr exact = Own(QyDibCopyArea(src.get(), 0, 0, 3, 1, 0, key));
  EXPECT_EQ(std::memcmp(Px(exact.get(), 0, 0), Px(src.get(), 0, 0), 9), 0);
  DibPtr tol = Own(QyDibCopyArea(src.get(), 0, 0, 3, 1, 30, key));
  EXPECT_EQ(Px(tol.get(), 1, 0)[1], 110);  // copied unchanged
  EXPECT_EQ(Px(tol.get(), 2, 0)[0], 100);  // became the key
  // 32 bits: a keyed pixel also loses its alpha.
  DibPtr src32 = Make(1, 1, 32);
  SetBgr(src32.get(), 0, 0, 105, 100, 100, 200);
  DibPtr k32 = Own(QyDibCopyArea(src32.get(), 0, 0, 1, 1, 30, key));
  EXPECT_EQ(Px(k32.get(), 0, 0)[0], 100);
  EXPECT_EQ(Px(k32.get(), 0, 0)[3], 0);
}

TEST(DibCopyArea, PictureRowsAndEdgesAtEveryDepth) {
  for (int bits : {1, 2, 4, 8, 16, 24, 32}) {
    std::vector<std::uint32_t> table;
    if (bits <= 8)
      for (int i = 0; i < (1 << bits); ++i) table.push_back(i);
    DibPtr src = Make(9, 6, bits, table);
    auto value = [&](int x, int y) { return static_cast<unsigned>((x * 5 + y * 3) % 251); };
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 9; ++x) {
        if (bits <= 8) SetIndex(src.get(), x, y, value(x, y) % (1u << bits));
        else std::memset(Px(src.get(), x, y), static_cast<int>(value(x, y)), bits / 8);
      }
    // Area (3, -5) of 7 x 8: rows 0-4 of the output lie above the image,
    // columns 6 and beyond the image's right edge.
    DibPtr out = Own(QyDibCopyArea(src.get(), 3, -5, 7, 8, 0, 0));
    ASSERT_TRUE(out) << bits;
    EXPECT_EQ(out->biWidth, 7);
    EXPECT_EQ(out->biHeight, 8);
    EXPECT_EQ(out->biBitCount, bits);
    EXPECT_EQ(out->biClrUsed, src->biClrUsed);
    EXPECT_EQ(out->biSizeImage, RowBytes(7, bits) * 8);
    for (int i = 5; i < 8; ++i)
      for (int j = 0; j < 6; ++j) {
        const int sx = 3 + j, sy = -5 + i;
        if (bits <= 8) {
          EXPECT_EQ(Index(out.get(), j, i), value(sx, sy) % (1u << bits)) << bits << " " << j << "," << i;
        } else {
          EXPECT_EQ(Px(out.get(), j, i)[0], value(sx, sy)) << bits;
        }
      }
  }
}

TEST(DibCopyAreaKeyed32, TransparencyByDepth) {
  // 8 bits, tolerance 0: exactly the entries equal to the key.
  DibPtr pal = Make(3, 1, 8, {0xFFFFFF, 0xFFFFFE, 0x000000});
  for (int x = 0; x < 3; ++x) SetIndex(pal.get(), x, 0, x);
  DibPtr k = Own(QyDibCopyAreaKeyed32(pal.get(), 0, 0, 3, 1, 0, 0xFFFFFF, kInkFromTable));
  ASSERT_TRUE(k);
  EXPECT_EQ(k->biBitCount, 32);
  EXPECT_EQ(k->biClrUsed, 0u);
  EXPECT_EQ(Px(k.get(), 0, 0)[3], 0);
  EXPECT_EQ(Px(k.get(), 1, 0)[3], 255);
  EXPECT_EQ(Px(k.get(), 1, 0)[0], 0xFE);
  EXPECT_EQ(Px(k.get(), 2, 0)[3], 255);

  // 24 bits, tolerance 0: nothing transparent.
  DibPtr rgb = Make(1, 1, 24);
  SetBgr(rgb.get(), 0, 0, 255, 255, 255);
  DibPtr k24 = Own(QyDibCopyAreaKeyed32(rgb.get(), 0, 0, 1, 1, 0, 0xFFFFFF, 0));
  EXPECT_EQ(Px(k24.get(), 0, 0)[3], 255);
  DibPtr k24t = Own(QyDibCopyAreaKeyed32(rgb.get(), 0, 0, 1, 1, 10, 0xFFFFFF, 0));
  EXPECT_EQ(Px(k24t.get(), 0, 0)[3], 0);

  // 1 bit: set bits are the key, clear bits the ink or entry 0.
  DibPtr mono = Make(2, 1, 1, {0x000000, 0xFFFFFF});
  SetIndex(mono.get(), 1, 0, 1);
  DibPtr red = Own(QyDibCopyAreaKeyed32(mono.get(), 0, 0, 2, 1, 0, 0xFFFFFF, 0x0000FF));
  EXPECT_EQ(Px(red.get(), 0, 0)[2], 255);  // red ink
  EXPECT_EQ(Px(red.get(), 0, 0)[0], 0);
  EXPECT_EQ(Px(red.get(), 0, 0)[3], 255);
  EXPECT_EQ(Px(red.get(), 1, 0)[3], 0);
  DibPtr table = Own(QyDibCopyAreaKeyed32(mono.get(), 0, 0, 2, 1, 0, 0xFFFFFF, kInkFromTable));
  EXPECT_EQ(Px(table.get(), 0, 0)[2], 0);
  EXPECT_EQ(Px(table.get(), 0, 0)[3], 255);
}

TEST(DibScaledSubImage, SourceLeftOfTheImage) {
  DibPtr src = Make(10, 10, 24);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) SetBgr(src.get(), x, y, x, y, 7);
  DibPtr out = Own(QyDibScaledSubImage(10, 10, -5, 0, 10, 10, src.get()));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->biSizeImage, 32u * 10);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Px(out.get(), x, y)[0], 0xFF);
    for (int x = 5; x < 10; ++x) {
      EXPECT_EQ(Px(out.get(), x, y)[0], x - 5);
      EXPECT_EQ(Px(out.get(), x, y)[1], y);
    }
  }
  // 1 bit: outside pixels take the lighter entry.
  DibPtr dark1 = Make(10, 1, 1, {0xFFFFFF, 0x000000});  // entry 1 darker: lighter is 0
  DibPtr o1 = Own(QyDibScaledSubImage(10, 1, -5, 0, 10, 1, dark1.get()));
  for (int x = 0; x < 5; ++x) EXPECT_EQ(Index(o1.get(), x, 0), 0u);
  DibPtr dark0 = Make(10, 1, 1, {0x000000, 0xFFFFFF});
  for (int x = 0; x < 10; ++x) SetIndex(dark0.get(), x, 0, x % 2);
  DibPtr o0 = Own(QyDibScaledSubImage(10, 1, -5, 0, 10, 1, dark0.get()));
  for (int x = 0; x < 5; ++x) EXPECT_EQ(Index(o0.get(), x, 0), 1u);
  for (int x = 5; x < 10; ++x) EXPECT_EQ(Index(o0.get(), x, 0), static_cast<unsigned>((x - 5) % 2));
  // 4 bits: nibble 15 outside.
  DibPtr four = Make(10, 1, 4, std::vector<std::uint32_t>(16, 0));
  DibPtr o4 = Own(QyDibScaledSubImage(10, 1, -5, 0, 10, 1, four.get()));
  for (int x = 0; x < 5; ++x) EXPECT_EQ(Index(o4.get(), x, 0), 15u);
  for (int x = 5; x < 10; ++x) EXPECT_EQ(Index(o4.get(), x, 0), 0u);
}

TEST(DibScaledSubImage, NearestNeighbourInMemoryRows) {
  DibPtr src = Make(4, 4, 8, std::vector<std::uint32_t>(256, 0));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetIndex(src.get(), x, y, 10 * (3 - y) + x);  // memory row * 10 + x
  // Enlarge the lower-left 2 x 2 (memory rows 0 and 1) to 4 x 4.
  DibPtr out = Own(QyDibScaledSubImage(4, 4, 0, 0, 2, 2, src.get()));
  ASSERT_TRUE(out);
  for (int mr = 0; mr < 4; ++mr)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Index(out.get(), x, 3 - mr), 10u * (mr / 2) + x / 2);
  // Rows beyond the image keep 0xFF: memory rows 2..3 sample rows 4, 5.
  DibPtr high = Own(QyDibScaledSubImage(4, 4, 0, 2, 4, 4, src.get()));
  ASSERT_TRUE(high);
  EXPECT_EQ(Index(high.get(), 0, 3), 20u);
  EXPECT_EQ(Index(high.get(), 0, 0), 255u);
  // Bad sizes and a source wholly outside.
  EXPECT_EQ(QyDibScaledSubImage(0, 4, 0, 0, 2, 2, src.get()), nullptr);
  EXPECT_EQ(QyDibScaledSubImage(4, 4, 4, 0, 2, 2, src.get()), nullptr);
  EXPECT_EQ(QyDibScaledSubImage(4, 4, 0, 0, 2, 2, nullptr), nullptr);
}

TEST(DibScaledSubImage, RefusesBlocksAboveOneGibibyte) {
  // 1-bit, 32 wide: 48 header and table bytes + 4 x (oh + 2) row bytes.
  DibPtr src = Make(10, 10, 1, {0, 0xFFFFFF});
  const std::int32_t oh = (0x40000000 + 4 - 48) / 4 - 2;  // one row beyond the limit
  EXPECT_EQ(QyDibScaledSubImage(32, oh, 0, 0, 10, 10, src.get()), nullptr);
}

TEST(DibScaledSubImageF, GrowsOutputForThePartBeyondTheImage) {
  DibPtr src = Make(10, 10, 24);
  DibPtr out = Own(QyDibScaledSubImageF(100, 10, 0, 0, 20, 10, src.get()));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->biWidth, 200);
  EXPECT_EQ(out->biHeight, 10);
  // Fractional source positions: floor(j x sw / W + sx).
  DibPtr mono = Make(4, 1, 1, {0, 0xFFFFFF});
  SetIndex(mono.get(), 2, 0, 1);
  DibPtr f = Own(QyDibScaledSubImageF(8, 1, 0.5, 0, 4, 1, mono.get()));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->biWidth, 9);  // visible 3.5 of 4: 8 x 4 / 3.5
  for (int j = 0; j < 9; ++j) {
    const double u = std::floor(j * 4.0 / 9 + 0.5);
    const unsigned want = u >= 4 ? 1u : (u == 2 ? 1u : 0u);  // outside is bit 1
    EXPECT_EQ(Index(f.get(), j, 0), want) << j;
  }
}

TEST(DibScaledSubImageTopDown, PictureRowsAndVisiblePart) {
  DibPtr src = Make(4, 4, 24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetBgr(src.get(), x, y, x, y, 0);
  // Top-left 2 x 2 of the picture into 4 x 4.
  DibPtr out = Own(QyDibScaledSubImageTopDown(4, 4, 0, 0, 2, 2, src.get()));
  ASSERT_TRUE(out);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(Px(out.get(), x, y)[0], x / 2);
      EXPECT_EQ(Px(out.get(), x, y)[1], y / 2);
    }
  // Source (2, 2, 4, 4): half visible, so only the top-left 2 x 2 are written.
  DibPtr part = Own(QyDibScaledSubImageTopDown(4, 4, 2, 2, 4, 4, src.get()));
  ASSERT_TRUE(part);
  EXPECT_EQ(Px(part.get(), 1, 1)[0], 3);
  EXPECT_EQ(Px(part.get(), 1, 1)[1], 3);
  EXPECT_EQ(Px(part.get(), 2, 0)[0], 0xFF);
  EXPECT_EQ(Px(part.get(), 0, 2)[1], 0xFF);
}

TEST(DibCappedSubImage, HalvesLargeEnlargements) {
  std::int32_t ow = 10000, oh = 10000;
  QyDibCapOutputSize(&ow, &oh, 100, 100, false);
  EXPECT_EQ(ow, 2500);
  EXPECT_EQ(oh, 2500);
  ow = 4000, oh = 4000;  // 16 million pixels: left alone
  QyDibCapOutputSize(&ow, &oh, 100, 100, true);
  EXPECT_EQ(ow, 4000);
  DibPtr src = Make(100, 100, 8, std::vector<std::uint32_t>(256, 0));
  DibPtr out = Own(QyDibCappedSubImage(10000, 10000, 0, 0, 100, 100, src.get()));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->biWidth, 2500);
  EXPECT_EQ(out->biHeight, 2500);
}

}  // namespace
