// Copies of pixel rectangles between pictures, the read-out of pixels and the
// picture of the transparency mask, against the pixels they must give.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/plat_gdi.h"
#include "raster/dib_pixels.h"
#include "raster/orv_image.h"

namespace {

// A picture of the depth filled with one colour (blue, green, red, alpha).
std::unique_ptr<OrvImage> Filled(int width, int height, int bits, uint8_t b, uint8_t g, uint8_t r, uint8_t a = 255) {
  auto image = std::make_unique<OrvImage>();
  EXPECT_TRUE(image->CreateDib(width, height, bits, 0, nullptr, 1));
  for (int y = 0; y < height; ++y) {
    uint8_t* row = DibRowFromTop(image->GetDib(), y);
    for (int x = 0; x < width; ++x) {
      uint8_t* p = row + (bits / 8) * x;
      p[0] = b, p[1] = g, p[2] = r;
      if (bits == 32) p[3] = a;
    }
  }
  return image;
}

void Put(OrvImage& image, int x, int y, uint8_t b, uint8_t g, uint8_t r, uint8_t a = 255) {
  const int step = image.GetBitCount() / 8;
  uint8_t* p = DibRowFromTop(image.GetDib(), y) + step * x;
  p[0] = b, p[1] = g, p[2] = r;
  if (step == 4) p[3] = a;
}

// 0xAARRGGBB of a 24- or 32-bit pixel (alpha 0 for 24 bits).
uint32_t At(const OrvImage& image, int x, int y) {
  std::vector<uint32_t> one;
  EXPECT_EQ(image.ReadPixels(x, y, x, y, &one, 0), 1);
  return one.empty() ? 0xDEADBEEF : one[0];
}

TEST(OrvImagePixelCopy, AWhiteKeyLeavesTheCanvasShowingThrough) {
  auto canvas = Filled(6, 4, 24, 0, 0, 200);  // red
  auto tile = Filled(4, 4, 24, 255, 255, 255);
  Put(*tile, 1, 1, 0, 128, 0);  // one green pixel in a white tile
  ASSERT_EQ(canvas->CopyRectFrom(1, 0, 4, 4, tile.get(), 0, 0, static_cast<int32_t>(0x80FFFFFF), 0), 1);
  EXPECT_EQ(At(*canvas, 2, 1), 0x008000u);
  EXPECT_EQ(At(*canvas, 1, 0), 0xC80000u);
  EXPECT_EQ(At(*canvas, 4, 3), 0xC80000u);
  // Without a key the white comes over.
  ASSERT_EQ(canvas->CopyRectFrom(1, 0, 4, 4, tile.get(), 0, 0, 0, 0), 1);
  EXPECT_EQ(At(*canvas, 1, 0), 0xFFFFFFu);
  EXPECT_EQ(At(*canvas, 0, 0), 0xC80000u);
}

TEST(OrvImagePixelCopy, KeyedCopiesOfTransparentAndIndexedSources) {
  // A key of 2^24 or more copies everything, transparent pixels included.
  auto canvas = Filled(3, 1, 32, 9, 9, 9);
  auto clear = Filled(3, 1, 32, 50, 60, 70, 0);
  ASSERT_EQ(canvas->CopyRectKeyed(0, 0, 3, 1, clear.get(), 0, 0, 1u << 24), 1);
  EXPECT_EQ(At(*canvas, 0, 0), 0x00463C32u);
  // With a key transparent pixels never come over.
  auto canvas2 = Filled(3, 1, 32, 9, 9, 9);
  ASSERT_EQ(canvas2->CopyRectKeyed(0, 0, 3, 1, clear.get(), 0, 0, 0x000000), 1);
  EXPECT_EQ(At(*canvas2, 1, 0), 0xFF090909u);

  // An 8-bit source into 24 bits shows the source's colours; its key is
  // tested on them.
  const uint8_t table[8] = {10, 20, 30, 0, 255, 255, 255, 0};
  OrvImage indexed;
  ASSERT_TRUE(indexed.CreateDib(4, 1, 8, 2, table, 1));
  uint8_t* row = DibRowFromTop(indexed.GetDib(), 0);
  row[0] = 0, row[1] = 1, row[2] = 0, row[3] = 1;
  auto rgb = Filled(4, 1, 24, 1, 2, 3);
  ASSERT_EQ(rgb->CopyRectKeyed(0, 0, 4, 1, &indexed, 0, 0, 0xFFFFFF), 1);
  EXPECT_EQ(At(*rgb, 0, 0), 0x1E140Au);
  EXPECT_EQ(At(*rgb, 1, 0), 0x030201u);  // white was the key
  EXPECT_EQ(At(*rgb, 2, 0), 0x1E140Au);

  // A 24-bit source into 32 bits is opaque.
  auto deep = Filled(2, 1, 32, 0, 0, 0, 0);
  auto flat = Filled(2, 1, 24, 7, 8, 9);
  ASSERT_EQ(deep->CopyRectFrom(0, 0, 2, 1, flat.get(), 0, 0, 0, 0), 1);
  EXPECT_EQ(At(*deep, 1, 0), 0xFF090807u);
}

TEST(OrvImagePixelCopy, DepthsThatDoNotFitAreRefused) {
  auto rgb = Filled(2, 2, 24, 0, 0, 0);
  OrvImage four;
  ASSERT_TRUE(four.CreateDib(2, 2, 4, 0, nullptr, 1));
  EXPECT_EQ(four.CopyRectFrom(0, 0, 2, 2, rgb.get(), 0, 0, 0, 0), 0);
  EXPECT_EQ(rgb->CopyRectFrom(0, 0, 2, 2, &four, 0, 0, 0, 0), 0);
  EXPECT_EQ(rgb->CopyRectFrom(0, 0, 2, 2, nullptr, 0, 0, 0, 0), 0);
}

TEST(OrvImagePixelCopy, DarkeningKeepsTheDarkerOfEachChannel) {
  auto canvas = Filled(2, 1, 24, 255, 255, 255);
  Put(*canvas, 1, 0, 100, 100, 100);
  auto source = Filled(2, 1, 24, 30, 200, 10);  // red 10, green 200, blue 30
  Put(*source, 1, 0, 50, 150, 50);
  ASSERT_EQ(canvas->CopyRectDarken(0, 0, 2, 1, source.get(), 0, 0), 1);
  EXPECT_EQ(At(*canvas, 0, 0), 0x0AC81Eu);
  EXPECT_EQ(At(*canvas, 1, 0), 0x326432u);
}

TEST(OrvImagePixelCopy, ARectangleReachingOutsideCopiesOnlyWhatIsInside) {
  auto canvas = Filled(10, 10, 24, 0, 0, 0);
  auto source = Filled(8, 8, 24, 255, 0, 0);
  ASSERT_EQ(canvas->CopyRectFrom(-5, -5, 10, 10, source.get(), 0, 0, 0, 0), 1);
  // Destination (0..4, 0..4) takes source (5..7 only where the source has
  // pixels): columns 0..2 and rows 0..2.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(At(*canvas, x, y), x <= 2 && y <= 2 ? 0xFFu : 0u) << x << "," << y;
}

TEST(OrvImagePixelCopy, MaskedCopiesAndTheMaskPicture) {
  auto canvas = Filled(4, 2, 24, 0, 0, 0);
  auto source = Filled(4, 2, 24, 255, 255, 255);
  // Row bytes ((4 + 15) >> 4) x 2 = 2: pixels 0 and 3 of row 0, pixel 1 of row 1.
  source->SetMask({0x90, 0x00, 0x40, 0x00});
  EXPECT_EQ(source->GetMaskRowBytes(), 2);
  ASSERT_EQ(canvas->CopyRectMasked(0, 0, 4, 2, source.get(), 0, 0), 1);
  const bool shown[2][4] = {{true, false, false, true}, {false, true, false, false}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(*canvas, x, y), shown[y][x] ? 0xFFFFFFu : 0u) << x << "," << y;

  std::unique_ptr<OrvImage> mask(source->MaskToImage());
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->GetBitCount(), 1);
  std::vector<uint32_t> bits;
  ASSERT_EQ(mask->ReadAllPixels(&bits, 1), 1);
  EXPECT_EQ(bits, (std::vector<uint32_t>{0xFFFFFF, 0, 0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0}));
  EXPECT_EQ(canvas->MaskToImage(), nullptr);
  EXPECT_EQ(canvas->GetMaskRowBytes(), 0);
}

TEST(OrvImagePixelCopy, ReadPixelsInBothColourForms) {
  auto image = Filled(3, 2, 24, 1, 2, 3);  // blue 1, green 2, red 3
  std::vector<uint32_t> list;
  ASSERT_EQ(image->ReadPixels(0, 0, 0, 0, &list, 0), 1);
  EXPECT_EQ(list[0], 0x30201u);
  ASSERT_EQ(image->ReadPixels(0, 0, 0, 0, &list, 2), 1);
  EXPECT_EQ(list[0], 0x10203u);
  ASSERT_EQ(image->ReadAllPixels(&list, 0), 1);
  EXPECT_EQ(list.size(), 6u);
  // Corners outside or reversed read nothing.
  EXPECT_EQ(image->ReadPixels(0, 0, 3, 1, &list, 0), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(image->ReadPixels(2, 0, 1, 1, &list, 0), 0);
  EXPECT_EQ(image->ReadPixels(-1, 0, 1, 1, &list, 0), 0);
}

}  // namespace

namespace {

// A white page of its own and its pixels (0xRRGGBB, top row first).
struct Page {
  HDC dc;
  Page(int width, int height) : dc(PlatCreateSurfaceDC(width, height, 96)) {}
  ~Page() { DeleteDC(dc); }
  uint32_t At(int x, int y) const {
    std::vector<uint32_t> argb;
    int width = 0, height = 0;
    if (!PlatDcReadPixels(dc, &argb, &width, &height)) return 0xDEADBEEF;
    return argb[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
  }
};

// A 4 x 4 picture: top half red, bottom half blue, left column white.
OrvImage* TwoBands() {
  auto* image = new OrvImage;
  image->CreateDibFilled(4, 4, 24, 0, nullptr, 1, 0x0000FF);
  for (int y = 0; y < 4; ++y) {
    uint8_t* row = image->GetBits() + y * image->GetRowBytes();  // stored from the bottom
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = row + 3 * x;
      const bool top = y >= 2;
      p[0] = top ? 0 : 255;
      p[1] = 0;
      p[2] = top ? 255 : 0;
      if (x == 0) p[0] = p[1] = p[2] = 255;
    }
  }
  return image;
}

}  // namespace

TEST(OrvImageDrawRegion, RegionsScaleKeyAndMask) {
  std::unique_ptr<OrvImage> image(TwoBands());
  {
    // The whole picture twice its size, everything drawn.
    Page page(20, 20);
    ASSERT_EQ(image->DrawRegion(page.dc, 2, 2, 9, 9, 0, 0, 3, 3, -1), 1);
    EXPECT_EQ(page.At(0, 0), 0xFFFFFFu);  // outside: the page
    EXPECT_EQ(page.At(6, 3), 0xFF0000u);  // upper half red
    EXPECT_EQ(page.At(6, 8), 0x0000FFu);  // lower half blue
    EXPECT_EQ(page.At(2, 8), 0xFFFFFFu);  // the white column
  }
  {
    // The lower half of the source only (rows 0 and 1 from the bottom).
    Page page(10, 10);
    ASSERT_EQ(image->DrawRegion(page.dc, 0, 0, 3, 1, 0, 0, 3, 1, -1), 1);
    EXPECT_EQ(page.At(2, 0), 0x0000FFu);
    EXPECT_EQ(page.At(2, 1), 0x0000FFu);
  }
  {
    // Red as the key colour: the page shows through it.
    Page page(10, 10);
    PatBlt(page.dc, 0, 0, 10, 10, BLACKNESS);
    ASSERT_EQ(image->DrawRegion(page.dc, 0, 0, 3, 3, 0, 0, 3, 3, 0x0000FF), 1);
    EXPECT_EQ(page.At(2, 0), 0x000000u);
    EXPECT_EQ(page.At(2, 3), 0x0000FFu);
  }
  {
    // Through the mask: only the top-left pixel is shown.
    std::vector<uint8_t> mask(2 * 4, 0);
    mask[0] = 0x80;
    image->SetMask(mask);
    Page page(10, 10);
    PatBlt(page.dc, 0, 0, 10, 10, BLACKNESS);
    ASSERT_EQ(image->DrawRegion(page.dc, 0, 0, 3, 3, 0, 0, 3, 3, -2), 1);
    EXPECT_EQ(page.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(page.At(1, 0), 0x000000u);
    EXPECT_EQ(page.At(2, 3), 0x000000u);
  }
  OrvImage empty;
  Page page(4, 4);
  EXPECT_EQ(empty.DrawRegion(page.dc, 0, 0, 3, 3, 0, 0, 3, 3, -1), 0);
  EXPECT_EQ(image->DrawRegion(nullptr, 0, 0, 3, 3, 0, 0, 3, 3, -1), 0);
}
