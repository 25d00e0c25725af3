// Colour reduction: popularity palettes, the kit's reductions and black and
// white, each checked against what the pixels must become, computed here
// pixel by pixel.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

#include "core/orv_error_codes.h"
#include "foundation/qy_progress.h"
#include "raster/dib_pixels.h"
#include "raster/orv_image.h"
#include "raster_test_util.h"

namespace {

using Colour = uint32_t;  // 0xRRGGBB

Colour Rgb(int r, int g, int b) { return static_cast<Colour>(r << 16 | g << 8 | b); }

// A 24-bit (or 32-bit) image painted by a function of the pixel.
std::unique_ptr<OrvImage> Painted(int width, int height, int bits, const std::function<Colour(int, int)>& paint) {
  auto image = std::make_unique<OrvImage>();
  EXPECT_TRUE(image->CreateDib(width, height, bits, 0, nullptr, 1));
  const int step = bits / 8;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = DibRowFromTop(image->GetDib(), y);
    for (int x = 0; x < width; ++x) {
      const Colour c = paint(x, y);
      row[step * x] = c & 0xFF, row[step * x + 1] = (c >> 8) & 0xFF, row[step * x + 2] = (c >> 16) & 0xFF;
      if (step == 4) row[4 * x + 3] = 255;
    }
  }
  return image;
}

// An 8-bit image with a table of these colours and a picture of indices.
std::unique_ptr<OrvImage> Indexed(int width, int height, const std::vector<Colour>& table,
                                  const std::function<int(int, int)>& index) {
  std::vector<uint8_t> entries;
  for (Colour c : table) entries.insert(entries.end(), {uint8_t(c & 0xFF), uint8_t(c >> 8), uint8_t(c >> 16), 0});
  auto image = std::make_unique<OrvImage>();
  EXPECT_TRUE(image->CreateDib(width, height, 8, static_cast<int>(table.size()), entries.data(), 1));
  for (int y = 0; y < height; ++y) {
    uint8_t* row = DibRowFromTop(image->GetDib(), y);
    for (int x = 0; x < width; ++x) row[x] = static_cast<uint8_t>(index(x, y));
  }
  return image;
}

// The colour a pixel of an indexed result shows.
Colour ShownColour(const OrvImage& image, int x, int y) {
  const PackedDib* dib = image.GetDib();
  const unsigned index = DibIndexAt(DibRowFromTop(dib, y), x, dib->biBitCount);
  const uint8_t* e = image.GetColourTable() + 4 * index;
  return Rgb(e[2], e[1], e[0]);
}

// A channel cut to 5 bits and expanded again.
int CutChannel(int v) {
  const int e = (v >> 3) << 3;
  return e >= 128 ? e | 7 : e;
}
Colour Cut5(Colour c) {
  return Rgb(CutChannel(static_cast<int>(c >> 16)), CutChannel(static_cast<int>((c >> 8) & 0xFF)),
             CutChannel(static_cast<int>(c & 0xFF)));
}

bool BitAt(const OrvImage& image, int x, int y) { return DibIndexAt(DibRowFromTop(image.GetDib(), y), x, 1) != 0; }
// The bit of pixel x of stored row s (storage order: the bottom row first).
bool StoredBitAt(const OrvImage& image, int x, int s) {
  const PackedDib* dib = image.GetDib();
  return DibIndexAt(QyDibBits(dib) + static_cast<size_t>(QyDibHeaderStride(*dib)) * s, x, 1) != 0;
}

class StopAtOnce : public QyProgress {
 public:
  unsigned GetUpdateMask(uint64_t, unsigned) override { return 1; }
  int SetProgress(int64_t, int64_t) override { return 1; }
};

TEST(OrvImagePalette, ThreeFlatColoursKeepTheirColoursAndTheRestIsGrey) {
  const Colour colours[] = {Rgb(200, 30, 40), Rgb(10, 180, 90), Rgb(60, 60, 250)};
  // Bands of 20, 12 and 8 columns: the counts fall in that order.
  auto image = Painted(40, 10, 24, [&](int x, int) { return colours[x < 20 ? 0 : x < 32 ? 1 : 2]; });
  int error = -1;
  std::unique_ptr<OrvImage> reduced(image->ConvertTo8BitPalette(236, &error, nullptr));
  ASSERT_NE(reduced, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(reduced->GetBitCount(), 8);
  const uint8_t* table = reduced->GetColourTable();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Rgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]), Cut5(colours[i])) << i;
  for (int i = 3; i < 256; ++i) EXPECT_EQ(Rgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]), Rgb(i, i, i)) << i;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) EXPECT_EQ(ShownColour(*reduced, x, y), Cut5(colours[x < 20 ? 0 : x < 32 ? 1 : 2]));
}

TEST(OrvImagePalette, ManyColoursMapToTheNearestChosenEntry) {
  // A gradient of far more keys than entries: each pixel shows the chosen
  // entry nearest its own 5-bit colour, the lowest of equal ones.
  auto image = Painted(64, 64, 24, [](int x, int y) { return Rgb(x * 4, y * 4, (x + y) * 2); });
  std::unique_ptr<OrvImage> reduced(image->ConvertTo8BitPalette(16, nullptr, nullptr));
  ASSERT_NE(reduced, nullptr);
  const uint8_t* table = reduced->GetColourTable();
  auto key = [](int r, int g, int b) { return std::array<int, 3>{r >> 3, g >> 3, b >> 3}; };
  for (int y = 0; y < 64; y += 5)
    for (int x = 0; x < 64; x += 3) {
      const auto k = key(x * 4, y * 4, (x + y) * 2);
      int best = -1, bestDistance = 1 << 30;
      for (int i = 0; i < 16; ++i) {
        const auto e = key(table[4 * i + 2], table[4 * i + 1], table[4 * i]);
        const int d = (k[0] - e[0]) * (k[0] - e[0]) + (k[1] - e[1]) * (k[1] - e[1]) + (k[2] - e[2]) * (k[2] - e[2]);
        if (d < bestDistance) best = i, bestDistance = d;
      }
      EXPECT_EQ(DibIndexAt(DibRowFromTop(reduced->GetDib(), y), x, 8), static_cast<unsigned>(best)) << x << "," << y;
    }
}

TEST(OrvImagePalette, FiveColoursOfAnEightBitImageFitInFourBits) {
  const std::vector<Colour> table = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 0), Rgb(0, 0, 0)};
  auto image = Indexed(21, 7, table, [](int x, int y) { return (x + 2 * y) % 5; });
  std::unique_ptr<OrvImage> reduced(image->Convert8To4BitPalette(16, nullptr, nullptr));
  ASSERT_NE(reduced, nullptr);
  EXPECT_EQ(reduced->GetBitCount(), 4);
  std::set<unsigned> used;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 21; ++x) {
      used.insert(DibIndexAt(DibRowFromTop(reduced->GetDib(), y), x, 4));
      EXPECT_EQ(ShownColour(*reduced, x, y), Cut5(table[(x + 2 * y) % 5]));
    }
  EXPECT_LE(used.size(), 5u);
  // A 24-bit source takes the kit's reduction on the way.
  auto flat = Painted(9, 9, 24, [](int x, int) { return x < 4 ? Rgb(250, 250, 250) : Rgb(0, 0, 130); });
  std::unique_ptr<OrvImage> four(flat->ConvertTo4BitPalette(4, nullptr, nullptr));
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->GetBitCount(), 4);
  EXPECT_EQ(ShownColour(*four, 0, 0), Cut5(Rgb(250, 250, 250)));
  EXPECT_EQ(ShownColour(*four, 8, 8), Cut5(Rgb(0, 0, 130)));
}

TEST(OrvImagePalette, SourcesOfThirtyTwoBitsBecomeTwentyFourAndOthersAreRefused) {
  auto image = Painted(8, 8, 32, [](int x, int y) { return Rgb(x * 30, y * 30, 7); });
  std::unique_ptr<OrvImage> reduced(image->ConvertTo8BitPalette(236, nullptr, nullptr));
  ASSERT_NE(reduced, nullptr);
  EXPECT_EQ(image->GetBitCount(), 24);
  auto indexed = Indexed(4, 4, {0, 0xFFFFFF}, [](int x, int) { return x & 1; });
  EXPECT_EQ(indexed->ConvertTo8BitPalette(236, nullptr, nullptr), nullptr);
  EXPECT_EQ(image->Convert8To4BitPalette(16, nullptr, nullptr), nullptr);  // not 8 bits
}

TEST(OrvImagePalette, ACancelAnswersNothingWithItsCode) {
  auto image = Painted(8, 8, 24, [](int x, int) { return Rgb(x, x, x); });
  StopAtOnce stop;
  int error = 0;
  EXPECT_EQ(image->ConvertTo8BitPalette(236, &error, &stop), nullptr);
  EXPECT_EQ(error, kOrvErrorCancelled);
  EXPECT_EQ(image->ConvertTo1Bit(0, 128, &error, &stop), nullptr);
}

TEST(OrvImagePalette, TheKitReducesToFixedPalettesAndToACount) {
  // A flat colour between palette levels: ordered dithering and diffusion
  // both keep its mean over a block, the fixed table has 256 or 16 entries.
  const Colour flat = Rgb(100, 150, 70);
  auto image = Painted(32, 32, 24, [&](int, int) { return flat; });
  for (int bits : {8, 4})
    for (int diffuse : {0, 1}) {
      std::unique_ptr<OrvImage> reduced(image->ReduceWithKit(bits, diffuse, nullptr));
      ASSERT_NE(reduced, nullptr);
      EXPECT_EQ(reduced->GetBitCount(), 8);
      EXPECT_EQ(reduced->GetColourCount(), bits == 8 ? 256 : 16);
      double sum[3] = {0, 0, 0};
      for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x) {
          const Colour c = ShownColour(*reduced, x, y);
          sum[0] += c >> 16, sum[1] += (c >> 8) & 0xFF, sum[2] += c & 0xFF;
        }
      const int want[3] = {100, 150, 70};
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(sum[c] / 256, want[c], bits == 8 ? 8 : 20) << bits << diffuse << c;
    }
  // Four colours reduced to four keep them exactly (to 5 bits) with a table
  // of four.
  const Colour four[] = {Rgb(255, 0, 0), Rgb(0, 200, 0), Rgb(0, 0, 160), Rgb(255, 255, 255)};
  auto quad = Painted(16, 16, 24, [&](int x, int y) { return four[(x / 8) + 2 * (y / 8)]; });
  std::unique_ptr<OrvImage> counted(quad->ReduceColoursWithKit(4, 0, nullptr));
  ASSERT_NE(counted, nullptr);
  EXPECT_EQ(counted->GetColourCount(), 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(ShownColour(*counted, x, y), Cut5(four[(x / 8) + 2 * (y / 8)]));
  EXPECT_EQ(quad->ReduceColoursWithKit(1, 0, nullptr), nullptr);
  EXPECT_EQ(quad->ReduceWithKit(2, 0, nullptr), nullptr);
}

TEST(OrvImageOneBit, ThresholdOrderedAndDiffusedBlackAndWhite) {
  // Greys 0..255 in an 8-bit grey image, one grey a column.
  std::vector<Colour> greys;
  for (int i = 0; i < 256; ++i) greys.push_back(Rgb(i, i, i));
  auto ramp = Indexed(256, 2, greys, [](int x, int) { return x; });
  std::unique_ptr<OrvImage> cut(ramp->ConvertTo1Bit(0, 128, nullptr, nullptr));
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->GetBitCount(), 1);
  EXPECT_EQ(ShownColour(*cut, 0, 0), Rgb(0, 0, 0));
  EXPECT_FALSE(BitAt(*cut, 128, 0));
  EXPECT_TRUE(BitAt(*cut, 129, 0));
  for (int x = 0; x < 256; ++x) EXPECT_EQ(BitAt(*cut, x, 1), x > 128) << x;

  // Ordered dithering of a flat grey of 128: the 32 cells of each 8 x 8 block
  // whose matrix entry is below 32.
  constexpr int kBayer[2][8] = {{0, 32, 8, 40, 2, 34, 10, 42}, {48, 16, 56, 24, 50, 18, 58, 26}};
  auto grey = Painted(19, 16, 24, [](int, int) { return Rgb(128, 128, 128); });
  std::unique_ptr<OrvImage> ordered(grey->ConvertTo1Bit(1, 128, nullptr, nullptr));
  ASSERT_NE(ordered, nullptr);
  int set = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) set += BitAt(*ordered, x, y);
  EXPECT_EQ(set, 32);
  // The matrix row is that of the stored row (storage order).
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 19; ++x) EXPECT_EQ(StoredBitAt(*ordered, x, y), kBayer[y][x & 7] < 32) << x << "," << y;

  // Error diffusion: flat black stays black, a flat grey of 128 is close to
  // half white.
  auto black = Painted(37, 20, 24, [](int, int) { return Rgb(0, 0, 0); });
  std::unique_ptr<OrvImage> none(black->ConvertTo1Bit(2, 128, nullptr, nullptr));
  ASSERT_NE(none, nullptr);
  std::unique_ptr<OrvImage> half(grey->ConvertTo1Bit(2, 128, nullptr, nullptr));
  ASSERT_NE(half, nullptr);
  int blackSet = 0, halfSet = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 19; ++x) {
      blackSet += BitAt(*none, x, y);
      halfSet += BitAt(*half, x, y);
    }
  EXPECT_EQ(blackSet, 0);
  EXPECT_NEAR(halfSet, 19 * 16 / 2, 19 * 16 / 10);

  // The diffusion's store as the layout gives it: three rows of the width
  // (13 here, not whole bytes) in one run after four zeros, rows in storage
  // order, taps past a row's ends reading the rows beside it, the pixels
  // that fill the last byte computed too.
  const int w = 13, h = 6;
  auto wide = Painted(w, h, 24, [](int x, int y) { return Rgb(x * 19 + y * 7, x * 19 + y * 7, x * 19 + y * 7); });
  std::unique_ptr<OrvImage> diffused(wide->ConvertTo1Bit(2, 100, nullptr, nullptr));
  ASSERT_NE(diffused, nullptr);
  std::vector<int> run(4 + 3 * w + 16, 0);
  const int padded = (w + 7) / 8 * 8;
  for (int s = 0; s < h; ++s) {
    const uint8_t* row = QyDibBits(wide->GetDib()) + static_cast<size_t>(QyDibHeaderStride(*wide->GetDib())) * s;
    int* up2 = run.data() + 4;
    int* up1 = up2 + w;
    int* cur = up1 + w;
    for (int x = 0; x < padded; ++x) {
      const int grey = x < w ? static_cast<int>(row[3 * x]) : 0;
      const int sum = up2[x - 2] + 3 * up2[x - 1] + 5 * up2[x] + 3 * up2[x + 1] + up2[x + 2] + 3 * up1[x - 2] +
                      5 * up1[x - 1] + 7 * up1[x] + 5 * up1[x + 1] + 3 * up1[x + 2] + 5 * cur[x - 2] + 7 * cur[x - 1];
      const int value = grey + sum / 48;
      cur[x] = value > 100 ? value - 200 : value;
      if (x < w) EXPECT_EQ(StoredBitAt(*diffused, x, s), value > 100) << x << "," << s;
    }
    std::copy(up1, up1 + 2 * w, up2);
  }

  // A picture of one bit is refused.
  EXPECT_EQ(cut->ConvertTo1Bit(0, 128, nullptr, nullptr), nullptr);
}

}  // namespace
