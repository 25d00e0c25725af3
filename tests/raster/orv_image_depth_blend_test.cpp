// Copies at other depths (indexed widening, CMYK, 24- and 32-bit copies),
// the reduction of 16-bit samples and alpha blending, each against the
// per-pixel formula at every depth it takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/packed_dib.h"
#include "raster/dib_pixels.h"
#include "raster/orv_image.h"
#include "raster/orv_image_reduce_blend.h"
#include "raster_test_util.h"

namespace {

// A new image holds no earlier picture, so SetDib gives back null here and the QyDibFree around it
// has nothing to release. The image takes over the sample block, so callers manage just the
// unique_ptr.
std::unique_ptr<OrvImage> Sample(int w, int h, int bits) {
  auto image = std::make_unique<OrvImage>();
  QyDibFree(image->SetDib(raster_test::SampleDib(w, h, bits)));
  return image;
}

// Needs a depth of whole bytes: 8, 16, 24 or 32. At 1, 2 or 4 bits the division gives 0 and x
// would be ignored, so tests of those depths read indexes through DibIndexAt instead. The pointer
// leads into the image's own block and ends with it.
const uint8_t* PixelAt(const OrvImage& image, int x, int y) {
  return DibRowFromTop(image.GetDib(), y) + static_cast<size_t>(x) * (image.GetBitCount() / 8);
}

TEST(DepthCopies, WideningKeepsEveryIndexAndPutsTheTableFirst) {
  struct Case {
    int from, to;
  } cases[] = {{1, 8}, {4, 8}, {1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    auto image = Sample(13, 7, c.from);
    std::unique_ptr<OrvImage> wide(c.to == 8 ? image->ConvertTo8Bit(nullptr, nullptr) : image->Convert1To4Bit(nullptr, nullptr));
    ASSERT_TRUE(wide);
    ASSERT_EQ(wide->GetBitCount(), c.to);
    // A table entry takes 4 bytes and the source has 2^from entries, so 4u << from is the size of
    // the source table: 8 bytes from 1 bit, 64 from 4 bits. Entries of the wider table past that
    // point are not compared.
    EXPECT_EQ(0, std::memcmp(wide->GetColourTable(), image->GetColourTable(), 4u << c.from));
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x)
        EXPECT_EQ(DibIndexAt(DibRowFromTop(wide->GetDib(), y), x, c.to), DibIndexAt(DibRowFromTop(image->GetDib(), y), x, c.from));
  }
  auto deep = Sample(4, 4, 8);
  // A picture already at the target depth gives null, not a copy, so a caller must be ready to go
  // on with the image it has.
  EXPECT_EQ(deep->ConvertTo8Bit(nullptr, nullptr), nullptr);
  EXPECT_EQ(Sample(4, 4, 4)->Convert1To4Bit(nullptr, nullptr), nullptr);
}

// v is the ink and k the black, both 0 to 255, and the result is rounded. With v 100 and k 50 this
// gives 124.6 + 0.5, cut to 125, where CmykDecoded truncates 155 * 205 / 255 to 124. That is why
// the test below allows a difference of 1.
uint8_t CmykFormula(int v, int k) {
  return static_cast<uint8_t>(static_cast<int>(255 * std::max(0.0, 1 - (1 - k / 255.0) * v / 255.0 - k / 255.0) + 0.5));
}
// What the imaging component makes of a CMYK TIFF's pixel: the product of
// the two inks' complements, truncated.
uint8_t CmykDecoded(int v, int k) { return static_cast<uint8_t>((255 - v) * (255 - k) / 255); }

// The colours come through the imaging component (the pixels saved as a
// CMYK TIFF and decoded), within a level of the formula the image falls
// back to.
TEST(DepthCopies, CmykFollowsTheFormulaAndItsNamedPixels) {
  auto image = Sample(16, 9, 32);
  image->SetCmyk(1);
  // The named pixels: all zero white, black 255 black, cyan alone red 0.
  uint8_t* row = DibRowFromTop(image->GetDib(), 0);
  // The bytes of a pixel are the inks that take away blue, green and red, then black. The second
  // pixel has mixed inks under full black to show that black alone decides the result.
  const uint8_t named[3][4] = {{0, 0, 0, 0}, {17, 99, 200, 255}, {0, 0, 255, 0}};
  for (int i = 0; i < 3; ++i) std::memcpy(row + 4 * i, named[i], 4);
  std::unique_ptr<OrvImage> rgb(image->ConvertCmykTo24Bit(nullptr));
  ASSERT_TRUE(rgb);
  ASSERT_EQ(rgb->GetBitCount(), 24);
  EXPECT_FALSE(rgb->IsCmyk());
  const uint8_t expected[3][3] = {{255, 255, 255}, {0, 0, 0}, {255, 255, 0}};  // blue, green, red
  for (int i = 0; i < 3; ++i) EXPECT_EQ(0, std::memcmp(PixelAt(*rgb, i, 0), expected[i], 3)) << i;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 16; ++x) {
      // Ink c of the source answers for channel c of the result with no swap, since both run blue,
      // green, red.
      const uint8_t* p = PixelAt(*image, x, y);
      const uint8_t* q = PixelAt(*rgb, x, y);
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(q[c], CmykDecoded(p[c], p[3])) << x << "," << y;
        EXPECT_LE(std::abs(q[c] - CmykFormula(p[c], p[3])), 1) << x << "," << y;
      }
    }
  // The same depth without the CMYK mark is refused with null; 32 bits alone do not make a picture
  // CMYK.
  EXPECT_EQ(Sample(4, 4, 32)->ConvertCmykTo24Bit(nullptr), nullptr);
  // The 32-bit copy of a CMYK picture goes through the same colours.
  std::unique_ptr<OrvImage> keyed(image->CopyAs32Bit(0xFFFFFF));
  ASSERT_TRUE(keyed);
  EXPECT_EQ(PixelAt(*keyed, 0, 0)[3], 0);    // white is the key
  EXPECT_EQ(PixelAt(*keyed, 1, 0)[3], 255);
}

TEST(DepthCopies, CopyAs24BitAtEveryDepth) {
  for (int bits : {1, 2, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    auto image = Sample(11, 6, bits);
    std::unique_ptr<OrvImage> copy(image->CopyAs24Bit());
    ASSERT_TRUE(copy);
    // 16-bit pixels come back as their 5-5-5 colours.
    ASSERT_EQ(copy->GetBitCount(), 24);
    // Just the 16-bit case needs this expansion to compare with. At the other depths the pointer
    // stays null and the QyDibFree after the loops gets null.
    PackedDib* expanded = bits == 16 ? QyDibTo24Bit(image->GetDib(), 0) : nullptr;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 11; ++x) {
        const uint8_t* q = PixelAt(*copy, x, y);
        if (bits <= 8) {
          // A table entry is blue, green, red and a spare byte, so three bytes are compared with
          // the pixel.
          const uint8_t* e = image->GetColourTable() + 4 * DibIndexAt(DibRowFromTop(image->GetDib(), y), x, bits);
          EXPECT_EQ(0, std::memcmp(q, e, 3));
        } else if (bits == 32) {
          const uint8_t* p = PixelAt(*image, x, y);
          // The alpha is resolved against white, as 24 bits have no room for it. A channel of 100
          // with alpha 128 gives (12800 + 32385) / 255 = 177, and alpha 0 gives 255.
          for (int c = 0; c < 3; ++c) EXPECT_EQ(q[c], (p[c] * p[3] + 255 * (255 - p[3])) / 255);
        } else if (bits == 16) {
          EXPECT_EQ(0, std::memcmp(q, DibRowFromTop(expanded, y) + 3 * x, 3));
        } else {
          EXPECT_EQ(0, std::memcmp(q, PixelAt(*image, x, y), 3));
        }
      }
    QyDibFree(expanded);
  }
}

TEST(DepthCopies, CopyAs32BitKeysOneColourAndLeavesTheRestOpaque) {
  for (int bits : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bits);
    auto image = Sample(9, 5, bits);
    std::unique_ptr<OrvImage> flat(image->CopyAs24Bit());
    // The key is the colour of pixel (2, 1), so at least one pixel must match it. A 32-bit picture
    // is read directly, because its 24-bit copy is already mixed with white and could hold other
    // colours.
    const uint8_t* k = PixelAt(bits == 32 ? *image : *flat, 2, 1);
    // The key has red in the low byte and blue in the third, the reverse of the order in memory,
    // so k[2] goes lowest.
    const uint32_t key = k[2] | k[1] << 8 | static_cast<uint32_t>(k[0]) << 16;
    std::unique_ptr<OrvImage> copy(image->CopyAs32Bit(key));
    ASSERT_TRUE(copy);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) {
        const uint8_t* p = bits == 32 ? PixelAt(*image, x, y) : PixelAt(*flat, x, y);
        const uint8_t* q = PixelAt(*copy, x, y);
        EXPECT_EQ(0, std::memcmp(p, q, 3));
        const bool isKey = std::memcmp(p, k, 3) == 0;
        // The key match wins over the source's own alpha. Otherwise a 32-bit source has its alpha
        // scaled by 255 / 256 and cut, so 255 becomes 254 and 128 becomes 127, while the other
        // depths get a full 255.
        EXPECT_EQ(q[3], isKey ? 0 : bits == 32 ? (255 * p[3]) >> 8 : 255);
      }
  }
}

// A 16-bit-per-sample block of the tests' own: samples in row order.
PackedDib* DeepDib(int w, int h, int bits, const std::vector<uint16_t>& samples) {
  // bits must be 16, 48 or 64, giving 1, 3 or 4 samples a pixel. A list shorter than the picture
  // repeats from its start, so it must not be empty. The caller frees the block.
  PackedDib* dib = OrvAllocDib(w, h, bits, 0);
  const int perPixel = bits / 16;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = DibRowFromTop(dib, y);
    for (int i = 0; i < w * perPixel; ++i) {
      const uint16_t s = samples[(static_cast<size_t>(y) * w * perPixel + i) % samples.size()];
      // Samples lie low byte first, so 0x1234 is stored as 0x34, 0x12.
      row[2 * i] = static_cast<uint8_t>(s), row[2 * i + 1] = static_cast<uint8_t>(s >> 8);
    }
  }
  return dib;
}

TEST(ReduceDepth, GreyShiftScaleAndStretchAsTheirFormulas) {
  const std::vector<uint16_t> samples = {4095, 16, 300, 2048, 1000, 77, 3000};
  // The six pixels use the samples up to 77, so the smallest is 16 and the largest 4095. Sample
  // 1000 tells the formulas apart: the shift gives 62, scaling gives 255000 / 4095 = 62, and
  // stretching gives 984 * 255 / 4079 = 61.
  struct Case {
    int flags, significant;
    uint8_t (*formula)(uint16_t);
  } cases[] = {
      {0, 12, [](uint16_t s) { return static_cast<uint8_t>(std::min(s >> 4, 255)); }},
      {kReduceScaleByLargest, 8, [](uint16_t s) { return static_cast<uint8_t>(s * 255 / 4095); }},
      {kReduceStretch, 8, [](uint16_t s) { return static_cast<uint8_t>((s - 16) * 255.0 / (4095 - 16)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // 3 x 2 pixels: the grey table makes the block larger than the source.
    PackedDib* dib = DeepDib(3, 2, 16, samples);
    // The source takes 40 + 2 * 8 = 56 bytes, and the result 40 + 1024 + 2 * 4 = 1072. The
    // reduction cannot stay inside the old block, so it takes the address of the pointer, and the
    // caller must go on with the pointer it finds there.
    const size_t before = DibTotalSize(dib);
    ASSERT_EQ(OrvImageReduceDepth(&dib, c.significant, c.flags, nullptr), 1);
    ASSERT_EQ(dib->biBitCount, 8);
    ASSERT_EQ(dib->biClrUsed, 256u);
    EXPECT_GT(DibTotalSize(dib), before);
    EXPECT_EQ(QyDibColorTable(dib)[4 * 200 + 1], 200);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(DibRowFromTop(dib, y)[x], c.formula(samples[(y * 3 + x) % samples.size()]));
    QyDibFree(dib);
  }
  // Stretching with 0 the smallest sample falls back to the largest.
  PackedDib* dib = DeepDib(2, 1, 16, {0, 1000});
  ASSERT_EQ(OrvImageReduceDepth(&dib, 8, kReduceStretch, nullptr), 1);
  EXPECT_EQ(DibRowFromTop(dib, 0)[1], 255);
  EXPECT_EQ(OrvImageReduceDepth(&dib, 8, 0, nullptr), 0);  // 8 bits now
  QyDibFree(dib);
}

TEST(ReduceDepth, SignedGreyKeepsZeroInsideTheRange) {
  // Read as unsigned, -100 would be 65436 and the largest sample. As signed values the range runs
  // from -100 to 100, so 50 lies 150 of 200 steps up and becomes 191.
  PackedDib* dib = DeepDib(3, 1, 16, {static_cast<uint16_t>(-100), 50, 100});
  ASSERT_EQ(OrvImageReduceDepth(&dib, 8, kReduceScaleByLargest | kReduceSignedGrey, nullptr), 1);
  const uint8_t* row = DibRowFromTop(dib, 0);
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[1], static_cast<uint8_t>(150 * 255.0 / 200));
  EXPECT_EQ(row[2], 255);
  QyDibFree(dib);
}

TEST(ReduceDepth, ColourSamplesSwapUnlessKeptAndAlphaComesFromTheHighByte) {
  // The samples come as red, green, blue. Their high bytes 0xFF, 0x00, 0x12 are stored in reverse,
  // as a 24-bit pixel starts with blue.
  PackedDib* dib = DeepDib(1, 1, 48, {0xFFFF, 0, 0x1234});
  ASSERT_EQ(OrvImageReduceDepth(&dib, 8, 0, nullptr), 1);
  ASSERT_EQ(dib->biBitCount, 24);
  const uint8_t swapped[3] = {0x12, 0, 0xFF};
  EXPECT_EQ(0, std::memcmp(DibRowFromTop(dib, 0), swapped, 3));
  QyDibFree(dib);

  dib = DeepDib(5, 3, 64, {0x0100, 0x8000, 0xFF00, 0xAB12, 0x4000, 0x2000, 0x1000, 0x0100});
  ASSERT_EQ(OrvImageReduceDepth(&dib, 8, kReduceKeepChannelOrder, nullptr), 1);
  ASSERT_EQ(dib->biBitCount, 32);
  // The block shrinks to exactly the header and 15 pixels of 4 bytes: no table, and no row padding
  // at 32 bits.
  EXPECT_EQ(DibTotalSize(dib), 40u + 4 * 5 * 3);
  const uint8_t* p = DibRowFromTop(dib, 0);
  const uint8_t first[4] = {0x01, 0x80, 0xFF, 0xAB}, second[4] = {0x40, 0x20, 0x10, 0x01};
  EXPECT_EQ(0, std::memcmp(p, first, 4));
  EXPECT_EQ(0, std::memcmp(p + 4, second, 4));
  QyDibFree(dib);

  PackedDib* none = DeepDib(2, 2, 48, {1, 2, 3});
  // A return of 0 leaves the block at its old depth, and it is still the caller's to free.
  EXPECT_EQ(OrvImageReduceDepth(&none, 8, kReduceNothing, nullptr), 0);
  EXPECT_EQ(none->biBitCount, 48);
  QyDibFree(none);
}

TEST(ReduceDepth, EqualisingSpreadsTheLevels) {
  // Four samples repeat along rows of 16, so 256 pixels split evenly and the first four pixels
  // show one of each level.
  PackedDib* dib = DeepDib(16, 16, 16, {0x1000, 0x2000, 0x3000, 0x4000});
  ASSERT_EQ(OrvImageReduceDepth(&dib, 16, kReduceEqualize, nullptr), 1);
  std::vector<int> levels;
  for (int x = 0; x < 4; ++x) levels.push_back(DibRowFromTop(dib, 0)[x]);
  // 64 pixels a level, a step of 256 / 256 + 1 = 2 pixels: 32, 64, 96, 128.
  EXPECT_EQ(levels, (std::vector<int>{32, 64, 96, 128}));
  QyDibFree(dib);
}

std::unique_ptr<OrvImage> Filled(int bits, const uint8_t pixel[4]) {
  auto image = std::make_unique<OrvImage>();
  image->CreateDib(6, 4, bits, 0, nullptr, 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) std::memcpy(DibRowFromTop(image->GetDib(), y) + x * (bits / 8), pixel, bits / 8);
  return image;
}

// The additive form gives the source full weight instead of a, so it can pass 255 and is clipped.
// With t 10, s 250 and a 90 the plain mix gives 94, and the additive one 256, clipped to 255.
int Blend24(int t, int s, int a, bool additive) { return std::min(((255 - a) * t + (additive ? 255 : a) * s) / 255, 255); }

TEST(Blend, EveryDepthPairFollowsItsFormula) {
  const uint8_t tp[4] = {10, 200, 90, 60}, sp[4] = {250, 40, 130, 180};
  for (int tb : {24, 32})
    for (int sb : {24, 32})
      for (int opacity : {0, 128, 255})
        for (int flags : {0, 1}) {
          SCOPED_TRACE(std::to_string(tb) + "/" + std::to_string(sb) + " o" + std::to_string(opacity) + " f" + std::to_string(flags));
          auto target = Filled(tb, tp);
          auto source = Filled(sb, sp);
          // The 10 x 10 rectangle runs past both 6 x 4 pictures and is clipped, not refused.
          // Target pixel (5, 3) is the last one reached, from source pixel (4, 2).
          ASSERT_EQ(OrvImageBlend(target.get(), 1, 1, 10, 10, source.get(), 0, 0, opacity, flags), 1);
          int a = sb == 32 ? sp[3] : 255;
          // Opacity 0 counts as not given, the same as 255: the source's own alpha is used
          // unchanged. At 128 an alpha of 180 becomes 90.
          if (opacity >= 1 && opacity <= 254) a = a * opacity / 255;
          uint8_t expected[4] = {tp[0], tp[1], tp[2], tp[3]};
          if (tb == 32 && sb == 32) {
            // At opacity 0, a is 180 and b is 60, so s is 240 and u is 180 + 60 * 60 / 240 = 195.
            // Blue is then (45000 + 45000 / 195) / 240 = 188. The order of the integer divisions
            // matters to the result, and the additive flag plays no part.
            const int b = tp[3], s = std::min(a + b, 255);
            const int u = static_cast<uint8_t>(a + (s - a) * b / s);
            for (int c = 0; c < 3; ++c) expected[c] = static_cast<uint8_t>(std::min((sp[c] * a + tp[c] * (255 - a) * b / u) / s, 255));
            expected[3] = static_cast<uint8_t>(u);
          } else if (a == 255) {
            // Three bytes are copied, so a 32-bit target keeps its own alpha under a 24-bit
            // source.
            std::memcpy(expected, sp, 3);
          } else {
            for (int c = 0; c < 3; ++c) expected[c] = static_cast<uint8_t>(Blend24(tp[c], sp[c], a, flags & 1));
          }
          EXPECT_EQ(0, std::memcmp(PixelAt(*target, 0, 0), tp, tb / 8));  // outside the rectangle
          EXPECT_EQ(0, std::memcmp(PixelAt(*target, 1, 1), expected, tb / 8));
          EXPECT_EQ(0, std::memcmp(PixelAt(*target, 5, 3), expected, tb / 8));
        }
}

TEST(Blend, TheNamedCasesAndRefusals) {
  const uint8_t tp[4] = {100, 100, 100, 0}, sp[4] = {20, 40, 60, 77};
  // Opacity 128 of 24 bits over 24 bits: (127 t + 128 s) / 255.
  auto t24 = Filled(24, tp);
  auto s24 = Filled(24, sp);
  OrvImageBlend(t24.get(), 0, 0, 6, 4, s24.get(), 0, 0, 128, 0);
  EXPECT_EQ(PixelAt(*t24, 3, 2)[0], (127 * 100 + 128 * 20) / 255);
  // A fully transparent 32-bit target takes the source's colour and alpha.
  auto t32 = Filled(32, tp);
  // With b 0 the sums s and u both equal the source alpha 77, so each colour is multiplied and
  // divided by 77 and comes back exact.
  auto s32 = Filled(32, sp);
  OrvImageBlend(t32.get(), 0, 0, 6, 4, s32.get(), 0, 0, 0, 0);
  EXPECT_EQ(0, std::memcmp(PixelAt(*t32, 2, 2), sp, 4));
  // The source's transparent colour is left out; negative positions skipped.
  auto t = Filled(24, tp);
  s24->SetTransparent(1);
  // Red is in the low byte, so this is the colour that fills the whole source. Without the key,
  // source pixel (2, 2) would land on target pixel (0, 0) and change it.
  s24->SetTransparentColor(60 | 40 << 8 | 20 << 16);
  OrvImageBlend(t.get(), -2, -2, 6, 4, s24.get(), 0, 0, 255, 0);
  EXPECT_EQ(0, std::memcmp(PixelAt(*t, 0, 0), tp, 3));
  auto indexed = Sample(6, 4, 8);
  EXPECT_EQ(OrvImageBlend(t.get(), 0, 0, 6, 4, indexed.get(), 0, 0, 255, 0), 0);
  EXPECT_EQ(OrvImageBlend(indexed.get(), 0, 0, 6, 4, t.get(), 0, 0, 255, 0), 0);
}

}  // namespace
