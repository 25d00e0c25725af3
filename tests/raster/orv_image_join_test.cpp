// Joining two images and the depth conversion of the join: arrangements,
// overlaps, depth pairs, and 16-bit pixels against Pillow's reading of the
// same picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "raster/dib_pixels.h"
#include "raster/orv_image.h"
#include "raster_test_util.h"
#include "../support/run_command.h"
#include "../support/test_dib.h"
#include "../support/test_scratch.h"

namespace {

// Whatever SetDib hands back goes straight to QyDibFree, so the new image is the only thing the
// caller has to own.
std::unique_ptr<OrvImage> Solid(int w, int h, uint32_t rgb) {
  auto image = std::make_unique<OrvImage>();
  QyDibFree(image->SetDib(test_support::MakeDib24(w, h, [rgb](int, int) { return rgb; })));
  return image;
}

// Up to 8 bits the pixel is an index into a table of 4-byte entries, blue first; above that the
// bytes are read in place at a stride of bits / 8. Reading p[2] needs at least three bytes per
// pixel, so 16-bit pictures must be converted to 24 bits before they come here. Row y counts from
// the top.
uint32_t Rgb(const OrvImage& image, int x, int y) {
  const PackedDib* dib = image.GetDib();
  const uint8_t* row = DibRowFromTop(dib, y);
  const int bits = image.GetBitCount();
  const uint8_t* p = bits <= 8 ? image.GetColourTable() + 4 * DibIndexAt(row, x, bits) : row + x * (bits / 8);
  return static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
}

// The long side adds up and the other side takes the larger picture: side by side gives 4 + 2 = 6
// wide and max(3, 5) = 5 high. For arrangement 2 that leaves x 0 to 3, y 3 to 4 under the red
// picture, which must be white.
TEST(JoinCopy, ArrangementsPlaceBothPicturesAndTheRestIsWhite) {
  auto red = Solid(4, 3, 0xFF0000), blue = Solid(2, 5, 0x0000FF);
  struct Case {
    int arrangement, width, height;
    int redX, redY, blueX, blueY;
  } cases[] = {
      {2, 6, 5, 0, 0, 4, 0},  // this one left
      {1, 6, 5, 2, 0, 0, 0},  // the other left
      {7, 6, 5, 2, 0, 0, 0},  // any other value as 1
      {0, 4, 8, 0, 5, 0, 0},  // the other on top
      {3, 4, 8, 0, 0, 0, 3},  // this one on top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrangement);
    std::unique_ptr<OrvImage> joined(red->JoinCopy(blue.get(), c.arrangement, 0));
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->GetWidth(), c.width);
    ASSERT_EQ(joined->GetHeight(), c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        // With an overlap of 0 the two rectangles share no pixel, so testing red before blue
        // cannot hide a misplaced picture.
        const bool inRed = x >= c.redX && x < c.redX + 4 && y >= c.redY && y < c.redY + 3;
        const bool inBlue = x >= c.blueX && x < c.blueX + 2 && y >= c.blueY && y < c.blueY + 5;
        EXPECT_EQ(Rgb(*joined, x, y), inRed ? 0xFF0000u : inBlue ? 0x0000FFu : 0xFFFFFFu) << x << "," << y;
      }
  }
}

// An overlap of 2 makes the width 5 + 5 - 2 = 8 and starts the second picture at x 3, so columns 3
// and 4 are shared. The minimum is taken per channel: C0 and 40 give 40, 80 and A0 give 80, 40 and
// FF give 40. Columns 2 and 5 check that the band goes no further.
TEST(JoinCopy, AnOverlapKeepsTheDarkerChannels) {
  auto a = Solid(5, 2, 0xC08040), b = Solid(5, 2, 0x40A0FF);
  std::unique_ptr<OrvImage> joined(a->JoinCopy(b.get(), 2, 2));
  ASSERT_TRUE(joined);
  ASSERT_EQ(joined->GetWidth(), 8);
  EXPECT_EQ(Rgb(*joined, 2, 0), 0xC08040u);
  EXPECT_EQ(Rgb(*joined, 3, 1), 0x408040u);  // the shared band
  EXPECT_EQ(Rgb(*joined, 4, 0), 0x408040u);
  EXPECT_EQ(Rgb(*joined, 5, 0), 0x40A0FFu);
}

TEST(JoinCopy, TheDeeperPictureSetsTheDepthAndColoursSurvive) {
  // In each pair b is the deeper picture, so c.b is also the depth expected of the result.
  struct Case {
    int a, b;
  } cases[] = {{1, 4}, {1, 8}, {4, 8}, {1, 24}, {8, 24}, {24, 32}, {8, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + "+" + std::to_string(c.b));
    OrvImage a, b;
    QyDibFree(a.SetDib(raster_test::SampleDib(6, 4, c.a)));
    QyDibFree(b.SetDib(raster_test::SampleDib(3, 4, c.b)));
    std::unique_ptr<OrvImage> joined(a.JoinCopy(&b, 2, 0));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->GetBitCount(), c.b);
    // An indexed result takes the deeper picture's table: the shallower
    // picture keeps its indices, a colour result its colours.
    const bool indexed = c.b <= 8;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) {
        // The same index is read at two widths: index 1 of a 1-bit row must come out as index 1 of
        // a 4-bit or 8-bit row.
        if (indexed) EXPECT_EQ(DibIndexAt(DibRowFromTop(joined->GetDib(), y), x, c.b), DibIndexAt(DibRowFromTop(a.GetDib(), y), x, c.a));
        else EXPECT_EQ(Rgb(*joined, x, y), Rgb(a, x, y));
      }
      // A 32-bit picture goes in as it is; others by their colours.
      for (int x = 0; x < 3; ++x) EXPECT_EQ(Rgb(*joined, 6 + x, y), Rgb(b, x, y));
    }
  }
  OrvImage two, deep;
  QyDibFree(two.SetDib(raster_test::SampleDib(2, 2, 2)));
  QyDibFree(deep.SetDib(raster_test::SampleDib(2, 2, 32)));
  // A 2-bit picture has no conversion to 32 bits and yields null. When the depths already agree
  // the image passed in comes back instead of a copy, so a caller must compare pointers before
  // deleting the result.
  EXPECT_EQ(OrvImage::ConvertToDepthOf(&two, &deep), nullptr);
  EXPECT_EQ(OrvImage::ConvertToDepthOf(&deep, &deep), &deep);
}

// A 5-5-5 picture of the tests' own: red, green, blue ramps.
PackedDib* Dib555(int w, int h) {
  PackedDib* dib = OrvAllocDib(w, h, 16, 0);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = DibRowFromTop(dib, y);
    for (int x = 0; x < w; ++x) {
      // The masks keep each channel within its five bits. At a width of 9 blue runs from 31 down
      // to 23, so no pixel of this picture is black.
      const int r = (x * 3) & 31, g = (y * 5 + x) & 31, b = (31 - x) & 31;
      const uint16_t v = static_cast<uint16_t>(r << 10 | g << 5 | b);
      // The low byte goes first. For x 1, y 0 the channels are 3, 1 and 30, the value is 0x0C3E,
      // and the row receives 3E, then 0C.
      row[2 * x] = static_cast<uint8_t>(v), row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
    }
  }
  return dib;
}

// Pillow's colours of a file as 0xRRGGBB, rows from the top.
std::vector<uint32_t> PillowColours(const std::string& path) {
  const std::string out = RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; im=Image.open(sys.argv[1]).convert('RGB');"
                                     "print(' '.join(str(r<<16|g<<8|b) for (r,g,b) in im.getdata()))\" '" + path + "'");
  std::vector<uint32_t> colours;
  std::istringstream in(out);
  // Reading stops at the first token that is not a number, so a failed run shows up as a short or
  // empty list.
  for (uint32_t v; in >> v;) colours.push_back(v);
  return colours;
}

bool HavePillow() { return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0; }

TEST(SixteenBitPixels, JoinedAndTurnedTheyKeepThePillowColoursNeverBlack) {
  if (!HavePillow()) GTEST_SKIP() << "python3-pil is not installed";
  TestScratch scratch;
  OrvImage deep;
  deep.ExchangeDib(Dib555(9, 5));
  ASSERT_EQ(deep.SaveFile(scratch.Wide("deep.bmp"), nullptr, nullptr), 1);
  const std::vector<uint32_t> pillow = PillowColours(scratch.Path("deep.bmp"));
  // 9 by 5 pixels; the lookups by y * 9 + x below rely on this count.
  ASSERT_EQ(pillow.size(), 45u);
  auto white = Solid(2, 5, 0xFFFFFF);
  // The 24-bit white picture is the deeper one, so the join itself has to widen the 16-bit pixels,
  // which start at x 2.
  std::unique_ptr<OrvImage> joined(white->JoinCopy(&deep, 2, 0));
  ASSERT_TRUE(joined);
  ASSERT_EQ(joined->GetBitCount(), 24);
  int black = 0;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(Rgb(*joined, 2 + x, y), pillow[y * 9 + x]) << x << "," << y;
      black += Rgb(*joined, 2 + x, y) == 0;
    }
  EXPECT_LT(black, 3);
  // Turned a quarter and loaded back from the saved file: the same colours.
  std::unique_ptr<OrvImage> turned(deep.RotateFlipCopy(0, nullptr, nullptr));
  ASSERT_TRUE(turned);
  ASSERT_EQ(turned->GetBitCount(), 16);
  std::unique_ptr<OrvImage> flat(turned->CopyAs24Bit());
  std::unique_ptr<OrvImage> widened(OrvImage::ConvertToDepthOf(turned.get(), white.get()));
  // Both routes to 24 bits start from the turned 16-bit picture and must agree with Pillow.
  for (OrvImage* copy : {flat.get(), widened.get()}) {
    ASSERT_TRUE(copy);
    ASSERT_NE(copy, turned.get());
    ASSERT_EQ(copy->GetBitCount(), 24);
    // The turn is clockwise: 9 by 5 becomes 5 by 9, and source pixel (x, y) lands at (4 - y, x),
    // so the top left corner moves to the top right.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) EXPECT_EQ(Rgb(*copy, 4 - y, x), pillow[y * 9 + x]);
  }
  OrvImage loaded;
  ASSERT_EQ(loaded.OpenFile(scratch.Wide("deep.bmp"), nullptr, nullptr), 1);
  // Loaded it stays 16 bits; settled at a level above 0 it becomes 24 bits.
  ASSERT_EQ(loaded.GetBitCount(), 16);
  loaded.Refresh(0, 1);
  ASSERT_EQ(loaded.GetBitCount(), 24);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(Rgb(loaded, x, y), pillow[y * 9 + x]);
}

// A zone 9 plane block (x easting, y northing) of JGD2000 at 1:2500.
CoordBlock PlaneBlock(int zone, double x0, double y0, double x2, double y2) {
  CoordBlock b;
  // Starting from the built-in block gives the fields not set below defined values.
  GetBuiltinCoordBlock(&b);
  b.Type = kCoordPlane;
  b.JGD = 1;
  b.RectKei = zone;
  b.UtmZone = 0;
  b.Rotated = 0;
  b.RectRotMode = 0;
  // Corner order is lower left, upper left, upper right, lower right, given x0 < x2 and y0 < y2.
  b.RectQP[0] = _FPOINT(x0, y0);
  b.RectQP[1] = _FPOINT(x0, y2);
  b.RectQP[2] = _FPOINT(x2, y2);
  b.RectQP[3] = _FPOINT(x2, y0);
  b.RectResolution = b.RectResolutionY = 1;
  b.RectScaleDenomi = 2500;
  return b;
}

TEST(JoinCopy, TheResultKeepsTheReceiversExtentInTheOtherImagesSystem) {
  const CoordBlock receiverBlock = PlaneBlock(9, -8000, -36000, -6000, -34500);
  CoordInfo inDegrees, inZone8;
  // Both expectations start from the same zone 9 block, so neither conversion builds on the other.
  inDegrees.SetBlock(receiverBlock);
  ASSERT_EQ(inDegrees.ConvertPlaneToDegrees(), 1);
  inZone8.SetBlock(receiverBlock);
  ASSERT_EQ(inZone8.ConvertDegreesToPlane(8), 1);
  struct Case {
    const char* name;
    CoordBlock otherBlock;
    const CoordInfo* expected;  // the receiver's extent in the other's system
  } cases[] = {
      {"degrees", inDegrees.GetBlock(), &inDegrees},
      {"another zone", PlaneBlock(8, 0, 0, 50, 50), &inZone8},
      {"the same zone", PlaneBlock(9, 0, 0, 50, 50), nullptr},
  };
  // The zone rows give the other image a 50 by 50 extent at the origin, so taking its corners
  // instead of the receiver's would fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto receiver = Solid(4, 3, 0xFF0000), other = Solid(2, 5, 0x0000FF);
    receiver->SetBlock(receiverBlock);
    other->SetBlock(c.otherBlock);
    std::unique_ptr<OrvImage> joined(receiver->JoinCopy(other.get(), 2, 0));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->GetBlock().Type, c.otherBlock.Type);
    EXPECT_EQ(joined->GetBlock().RectKei, c.expected ? c.expected->GetBlock().RectKei : 9);
    _FPOINT got[4], want[4];
    // The joined picture is 6 by 5 pixels against the receiver's 4 by 3, yet the corners must not
    // grow with it.
    ASSERT_EQ(joined->GetCornerPoints(got), 1);
    if (c.expected) {
      ASSERT_EQ(c.expected->GetCornerPoints(want), 1);
    } else {
      // In the same zone nothing is converted, so the receiver's own corners are the expectation.
      for (int i = 0; i < 4; ++i) want[i] = receiverBlock.RectQP[i];
    }
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
    }
  }
}

}  // namespace
