// The masked, symbol and aurora fills of the renderer, drawn into the memory
// bitmap of the fixture and checked pixel by pixel (with VELUNOR_PNG_DIR set,
// the pictures are also kept there to look at).
#include "platform/plat_logfont.h"
#include "render/paint/paint_fills.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../support/dc_pixels.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "geometry/poly_mask_op.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "layers/orv_layer_records.h"
#include "paint_fixture.h"
#include "render/symbology/symbol_blocks.h"
#include "../symbology/symbol_golden.h"

namespace {

using test_support::PixelAt;

constexpr uint32_t kWhite = 0xFFFFFF;
// PixelAt answers 0xRRGGBB; colour references are 0x00BBGGRR.
constexpr uint32_t Rgb(int r, int g, int b) { return (static_cast<uint32_t>(r) << 16) | (g << 8) | b; }

void Keep(HDC dc, const std::string& name) {
  if (const char* dir = std::getenv("VELUNOR_PNG_DIR")) PlatDcSavePng(dc, (std::string(dir) + "/" + name).c_str());
}

// FillRect leaves out the right and bottom edges of its rectangle, so 0..200 covers the pixels 0
// to 199 in both directions.
void Paint(HDC dc, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  const RECT r{0, 0, 200, 200};
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// The pixels of a device context read once, as 0xRRGGBB.
struct Snapshot {
  // The pixels are copied here, so drawing done on the device context afterwards does not show in
  // this snapshot.
  explicit Snapshot(HDC dc) { PlatDcReadPixels(dc, &px, &w, &h); }
  // A position off the surface answers 0, which is black and not white, so a loop that runs past
  // the edge fails a comparison with the white page. The top byte is masked off to match the
  // 0xRRGGBB form of Rgb.
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return px[static_cast<size_t>(y) * w + x] & 0xFFFFFFu;
  }
  std::vector<uint32_t> px;
  int w = 0, h = 0;
};

// With 0xRRGGBB colours a shift of 16 picks red, 8 green and 0 blue. The result is signed so that
// it can be used in EXPECT_NEAR and in differences.
int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// A U-shaped ring whose centroid (100, 88) lies in its notch.
const std::vector<POINT> kU = {{20, 20}, {180, 20}, {180, 180}, {140, 180}, {140, 60}, {60, 60}, {60, 180}, {20, 180}};

// Points on the outline count as inside. Past the bounding box only the notch is left to exclude,
// which is y above 60 with x strictly between 60 and 140: (100, 88) is refused, (60, 88) is
// accepted.
bool InsideU(double x, double y) {
  if (y < 20 || y > 180 || x < 20 || x > 180) return false;
  return y <= 60 || x <= 60 || x >= 140;
}

}  // namespace

// The start plus the expected offset is a line of the grid origin + n * step, at or before the
// start: 25 - 5 = 20, and 3 - 1 = 2 = 10 - 2 * 4. A start below the origin that already lies on a
// line still goes back a whole step, so -20 becomes -30. A step of 0.5 gives offset 0.
TEST(PaintFillGeometry, TileGridOffsetAnchorsTheGrid) {
  struct Case {
    int origin, start;
    double step;
    int expected;
  } cases[] = {{0, 25, 10, -5}, {0, -25, 10, -5}, {0, 30, 10, 0}, {0, -20, 10, -10},
               {7, 7, 10.9, 0}, {3, 50, 0.5, 0},  {-4, 0, 4, 0},  {10, 3, 4, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, TileGridOffset(c.origin, c.start, c.step)) << c.origin << " " << c.start << " " << c.step;
  }
}

TEST(PaintFillGeometry, RingsEndUpClockwiseOnTheDevice) {
  // Clockwise as seen on a y-down device: kept.
  std::vector<POINT> cw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  NormalizeRingOrientation(cw.data(), 4);
  EXPECT_EQ(10, cw[1].x);
  EXPECT_EQ(0, cw[1].y);
  // The points are reversed in place, so the former last point (10, 0) comes first and the former
  // first point (0, 0) comes last.
  std::vector<POINT> ccw = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  NormalizeRingOrientation(ccw.data(), 4);
  EXPECT_EQ(10, ccw[0].x);
  EXPECT_EQ(0, ccw[0].y);
  EXPECT_EQ(0, ccw[3].x);
  EXPECT_EQ(0, ccw[3].y);
  // Two points enclose no area and have no direction, so their order must survive.
  std::vector<POINT> two = {{5, 0}, {0, 0}};
  NormalizeRingOrientation(two.data(), 2);
  EXPECT_EQ(5, two[0].x);
}

TEST(PaintFillGeometry, OversizedMasksAreBuiltAtAReducedResolution) {
  // A box of 400001 x 6001 pixels needs 300 MB at full resolution: half in
  // each direction fits. Two small rings keep the pages touched few.
  const std::vector<POINT> points = {{0, 0},      {20, 0},     {20, 6000},   {0, 6000},   {0, 0},
                                     {399980, 0}, {400000, 0}, {400000, 20}, {399980, 20}};
  // The entry at index 4 has flag 1 and only separates the rings; it is no vertex. Flag 2 marks
  // the very first point, and the second ring starts with a plain 0.
  const std::vector<uint8_t> flags = {2, 0, 0, 0, 1, 0, 0, 0, 0};
  PolyMaskOp rasteriser;
  PolygonFillMask mask;
  ASSERT_EQ(1, BuildPolygonFillMask(rasteriser, points.data(), flags.data(), static_cast<int>(points.size()),
                                    QyDRect(0, 0, 400000, 6000), 1, 1, &mask));
  // One bit a pixel makes a full row about 50001 bytes, times 6001 rows. With divisor 2 a row
  // takes about 25000 bytes and there are 3000 rows, about 75 MB. Every coordinate in the mask is
  // then the device coordinate divided by 2.
  EXPECT_EQ(2, mask.divisor);
  EXPECT_EQ(200000, mask.width);
  EXPECT_EQ(3000, mask.height);
  EXPECT_EQ(1, mask.rasterised);
  // Takes mask pixels, not device pixels. The leftmost pixel of a byte is its highest bit: x = 5
  // reads byte 0 shifted right by 2, and x = 199995 reads byte 24999 shifted right by 4.
  const auto bit = [&](int x, int y) {
    return (mask.bits[static_cast<size_t>(y) * mask.RowBytes() + x / 8] >> (7 - x % 8)) & 1;
  };
  EXPECT_EQ(1, bit(5, 1000));   // device (10, 2000)
  EXPECT_EQ(0, bit(15, 1000));  // device (30, 2000)
  // Device (399990, 10), the middle of the small ring at the far right, which shows that the
  // separator entry did not join the two rings.
  EXPECT_EQ(1, bit(199995, 5));
  EXPECT_EQ(200000, mask.clip.right);  // the draw rectangle in mask pixels
  EXPECT_EQ(3000, mask.clip.bottom);
  // The rasteriser's point is in mask pixels: inside the tall ring.
  EXPECT_LE(mask.label.x, 10);
}

// A test hands over a polygon in two steps before it calls a fill: Load puts the geometry into the
// point buffer, Context says how it is to be filled and whether a label point is wanted. The work
// area holds plain pointers to the brush and to the record below, so both have to outlive the
// fill.
class PaintFillsTest : public PaintFixture {
 protected:
  // Loads the point buffer: rings separated by an entry of flag 1.
  void Load(const std::vector<std::vector<POINT>>& rings) {
    paint.BeginPolygonPoints();
    paint.fillPointCount = 0;
    std::vector<POINT> points;
    std::vector<uint8_t> flags;
    // Two rings of four points become nine entries with the flags 2 0 0 0 1 0 0 0 0. The separator
    // repeats the first point of the first ring, so that ring must not be empty when others
    // follow.
    for (size_t r = 0; r < rings.size(); ++r) {
      if (r > 0) {
        points.push_back(rings[0][0]);
        flags.push_back(1);
      }
      for (size_t i = 0; i < rings[r].size(); ++i) {
        points.push_back(rings[r][i]);
        flags.push_back(r == 0 && i == 0 ? 2 : 0);
      }
    }
    paint.fillPoints = points;
    paint.fillPointFlags = flags;
    paint.fillPointCount = static_cast<int>(points.size());
    // The vectors are replaced directly, so count and capacity have to be brought into step with
    // their new size by hand.
    paint.fillPointCapacity = paint.fillPointCount;
    paint.fillWork.pendingFlag = 0;
  }
  // A null brush with fill 0 asks for the label point alone.
  void Context(const PolBrush* brush, int fill, int label, int cutHoles = 0) {
    paint.fillWork.brush = brush;
    paint.fillWork.fill = fill;
    paint.fillWork.labelPoint = label;
    paint.fillWork.cutHoles = cutHoles;
    paint.fillWork.polygonRecord = &record;
    // The fills leave 0 or 1 here, so -1 tells a weight that was written from one that was never
    // touched.
    paint.fillWork.labelWeight = -1;
  }
  // The top byte of each pixel is kept, so callers that compare with a colour have to mask it off.
  std::vector<uint32_t> Pixels(HDC target) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    PlatDcReadPixels(target, &px, &w, &h);
    return px;
  }

  OrvPolygonRecord record{};
};

TEST_F(PaintFillsTest, TranslucentFillWithoutGdiplusBlendsInsideOnly) {
  Paint(dc, RGB(0, 0, 255));
  PolBrush brush{};
  brush.Color = RGB(255, 0, 0);
  brush.Alpha = 128;
  const std::vector<POINT> triangle = {{20, 20}, {180, 20}, {20, 180}};
  Load({triangle});
  Context(&brush, 1, 0);
  ASSERT_EQ(1, paint.FlushPolygon());  // no GDI+: the masked fill
  Keep(dc, "fill_translucent.png");
  const uint32_t inside = PixelAt(dc, 50, 50);
  // Red at 128/255 over blue leaves 255 * 128 / 255 = 128 red and 255 * 127 / 255 = 127 blue. The
  // tolerance of 3 leaves room for rounding.
  EXPECT_NEAR(128, Channel(inside, 16), 3);
  EXPECT_EQ(0, Channel(inside, 8));
  EXPECT_NEAR(127, Channel(inside, 0), 3);
  EXPECT_EQ(Rgb(0, 0, 255), PixelAt(dc, 150, 150));  // beyond the diagonal
  EXPECT_EQ(Rgb(0, 0, 255), PixelAt(dc, 10, 10));
  // The slanted side runs along x + y = 200. At 220 this point is just beyond it, though well
  // inside the triangle's bounding box, so a fill that ignored the mask would be caught.
  EXPECT_EQ(Rgb(0, 0, 255), PixelAt(dc, 110, 110));
}

TEST_F(PaintFillsTest, TransparentColourLeavesTheBackgroundBetweenPatternPixels) {
  // The solid brush becomes an 8 x 8 dither of red and white; white is the key.
  PolBrush brush{};
  brush.Color = RGB(255, 128, 128);
  brush.Mode = 1;
  brush.ColorTP = RGB(255, 255, 255);
  const std::vector<POINT> square = {{30, 30}, {130, 30}, {130, 130}, {30, 130}};
  std::vector<uint32_t> results[2];
  // Both ways of copying are run on a freshly painted page, with and without MaskBlt, and the
  // recorded calls show which one was taken.
  for (int noMaskBlt : {0, 1}) {
    Paint(dc, RGB(0, 255, 0));
    paint.settings.noMaskBlt = noMaskBlt;
    Load({square});
    Context(&brush, 1, 0);
    PlatDcStartRecording(dc);
    ASSERT_EQ(1, paint.FlushPolygon());
    EXPECT_EQ(noMaskBlt ? 0u : 1u, Calls("MaskBlt").size());
    int red = 0, green = 0;
    const Snapshot shot(dc);
    // The window stays 10 pixels inside the square, so edge rounding plays no part. Each of its
    // 6400 pixels has to be pure red or pure background; a white key pixel or a blended one is a
    // failure.
    for (int y = 40; y < 120; ++y) {
      for (int x = 40; x < 120; ++x) {
        const uint32_t c = shot.At(x, y);
        if (c == Rgb(255, 0, 0))
          ++red;
        else if (c == Rgb(0, 255, 0))
          ++green;
        else
          ADD_FAILURE() << x << " " << y << " " << std::hex << c;
      }
    }
    EXPECT_GT(red, 1000);
    EXPECT_GT(green, 1000);
    EXPECT_EQ(Rgb(0, 255, 0), PixelAt(dc, 20, 20));
    EXPECT_EQ(Rgb(0, 255, 0), PixelAt(dc, 150, 80));
    results[noMaskBlt] = Pixels(dc);
    if (noMaskBlt == 0) Keep(dc, "fill_transparent_colour.png");
  }
  EXPECT_EQ(results[0], results[1]);  // the five-step blits give the same pixels
}

TEST_F(PaintFillsTest, HolesStayUnfilled) {
  PolBrush brush{};
  brush.Color = RGB(0, 0, 0);
  brush.Alpha = 200;
  // Both rings run in the same direction, so the hole is not marked by opposite winding.
  Load({{{20, 20}, {180, 20}, {180, 180}, {20, 180}}, {{70, 70}, {130, 70}, {130, 130}, {70, 130}}});
  Context(&brush, 1, 1);
  ASSERT_EQ(1, paint.FillPolygonMasked());
  Keep(dc, "fill_hole.png");
  EXPECT_EQ(kWhite, PixelAt(dc, 100, 100));
  EXPECT_EQ(kWhite, PixelAt(dc, 75, 125));
  // Black at 200/255 over white gives a dark grey and not black, so the test only asks that the
  // page has changed.
  EXPECT_NE(kWhite, PixelAt(dc, 40, 100));
  EXPECT_NE(kWhite, PixelAt(dc, 100, 160));
  EXPECT_EQ(kWhite, PixelAt(dc, 10, 100));
  // The label point lies in the ring, not in the hole.
  ASSERT_EQ(1, paint.fillWork.labelWeight);
  const double x = paint.fillWork.labelX, y = paint.fillWork.labelY;
  EXPECT_TRUE(x >= 20 && x <= 180 && y >= 20 && y <= 180) << x << " " << y;
  EXPECT_FALSE(x > 70 && x < 130 && y > 70 && y < 130) << x << " " << y;
}

TEST_F(PaintFillsTest, LabelPointLiesInsideAConcavePolygon) {
  // Label point only: nothing is filled.
  Load({kU});
  Context(nullptr, 0, 1);
  // The answer is 1 although nothing is painted, since a label point was asked for and found.
  EXPECT_EQ(1, paint.FillPolygonMasked());
  ASSERT_EQ(1, paint.fillWork.labelWeight);
  EXPECT_TRUE(InsideU(paint.fillWork.labelX, paint.fillWork.labelY))
      << paint.fillWork.labelX << " " << paint.fillWork.labelY;
  EXPECT_FALSE(InsideU(100, 88));  // where the centroid lies
  EXPECT_EQ(kWhite, PixelAt(dc, 40, 100));
  // With a solid brush the U is filled as well, and gets the same point.
  const double x = paint.fillWork.labelX, y = paint.fillWork.labelY;
  PolBrush brush{};
  brush.Color = RGB(0, 0, 255);
  Load({kU});
  Context(&brush, 1, 1);
  EXPECT_EQ(1, paint.FillPolygonMasked());
  // The comparison is exact: whether the polygon is painted or not must not move its label by even
  // a fraction of a pixel.
  EXPECT_EQ(x, paint.fillWork.labelX);
  EXPECT_EQ(y, paint.fillWork.labelY);
  EXPECT_EQ(Rgb(0, 0, 255), PixelAt(dc, 40, 100));
  EXPECT_EQ(kWhite, PixelAt(dc, 100, 120));
}

TEST_F(PaintFillsTest, UnrasterisablePolygonsGetTheVertexAverage) {
  // All on one row: the rasteriser sets no pixel.
  const std::vector<POINT> flat = {{10, 50}, {100, 50}, {40, 50}};
  PolBrush brush{};
  brush.Pattern = 9;
  std::vector<uint8_t> block = golden::VSymbolBlock(2, 2, 3, RGB(0, 0, 0), RGB(0, 0, 0));
  brush.PatternData = block.data();
  brush.PatternSize = static_cast<uint32_t>(block.size());
  struct Case {
    int symbol;
    int weight;
  } cases[] = {{0, 1}, {1, 0}};
  // Both calls answer 0 and still store the average, (10 + 100 + 40) / 3 = 50. They differ in the
  // weight: 1 from the masked fill, 0 from the symbol fill.
  for (const Case& c : cases) {
    Load({flat});
    Context(c.symbol ? &brush : nullptr, 0, 1);
    EXPECT_EQ(0, c.symbol ? paint.FillSymbolPattern() : paint.FillPolygonMasked());
    EXPECT_EQ(c.weight, paint.fillWork.labelWeight) << c.symbol;
    EXPECT_DOUBLE_EQ(50, paint.fillWork.labelX);
    EXPECT_DOUBLE_EQ(50, paint.fillWork.labelY);
  }
  // Cutting holes keeps the box whole: a polygon beyond the draw rectangle
  // sets no pixel, and only childless ones get the average of their points.
  struct Wide {
    int children, centerPointMode, weight;
  } wide[] = {{0, 0, 1}, {2, 0, 0}, {0, 1, 0}};
  // The square starts at 300 on a surface 200 pixels wide. Its average, (300 + 350 + 350 + 300) /
  // 4 = 325, is checked just for the row with weight 1; children or the centre point mode leave
  // the weight at 0.
  for (const Wide& c : wide) {
    record.ChildCount = c.children;
    paint.settings.polCenterPointMode = c.centerPointMode;
    Load({{{300, 300}, {350, 300}, {350, 350}, {300, 350}}});
    Context(nullptr, 0, 1, 1);
    EXPECT_EQ(0, paint.FillPolygonMasked());
    EXPECT_EQ(c.weight, paint.fillWork.labelWeight) << c.children << " " << c.centerPointMode;
    if (c.weight == 1) {
      EXPECT_DOUBLE_EQ(325, paint.fillWork.labelX);
    }
  }
  record.ChildCount = 0;
  paint.settings.polCenterPointMode = 0;
}

TEST_F(PaintFillsTest, BitmapBrushWithoutItsPatternStillGivesTheLabelPoint) {
  PolBrush brush{};
  brush.Pattern = 1;
  brush.Color = RGB(255, 0, 0);
  Load({{{20, 20}, {100, 20}, {100, 100}, {20, 100}}});
  Context(&brush, 1, 1);
  // The pattern data is null, so the page stays white: the brush's red is not used as a
  // substitute. The call still answers 1 because the label point was found.
  EXPECT_EQ(1, paint.FillPolygonMasked());
  EXPECT_EQ(1, paint.fillWork.labelWeight);
  EXPECT_EQ(kWhite, PixelAt(dc, 60, 60));
  // The same points are used again without a Load. With a brush but fill 0 the answer is 0, unlike
  // the null brush with fill 0 in the concave polygon test above.
  Context(&brush, 0, 1);
  EXPECT_EQ(0, paint.FillPolygonMasked());
}

TEST_F(PaintFillsTest, BitmapPatternTilesAreAnchoredAtTheDeviceOrigin) {
  // A 4 x 4 pattern: red on its top-left pixel, white elsewhere; white is the key.
  std::vector<uint8_t> dib = golden::DibBlock(4, 4, 24, 0);
  // The first 40 bytes are the header and stay as they are; a 24-bit bitmap has no palette, so
  // pixels follow at once.
  std::fill(dib.begin() + 40, dib.end(), 0xFF);
  const size_t topRow = 40 + 3 * 12;  // bottom-up rows of 12 bytes
  // The bytes of a pixel are blue, green, red. Being stored bottom-up, the top row is the last one
  // in memory and starts at 40 + 36 = 76.
  dib[topRow] = 0, dib[topRow + 1] = 0, dib[topRow + 2] = 0xFF;
  PolBrush brush{};
  brush.Pattern = 1;
  brush.Mode = 1;
  brush.ColorTP = RGB(255, 255, 255);
  brush.PatternData = dib.data();
  Paint(dc, RGB(0, 255, 0));
  // The corner (31, 29) is no multiple of 4. Tiles anchored at the polygon would put the red
  // pixels at x % 4 == 3 and y % 4 == 1, and the check below would fail.
  Load({{{31, 29}, {90, 29}, {90, 90}, {31, 90}}});
  Context(&brush, 1, 0);
  ASSERT_EQ(1, paint.FlushPolygon());
  Keep(dc, "fill_bitmap_pattern.png");
  const Snapshot shot(dc);
  for (int y = 32; y < 88; ++y) {
    for (int x = 32; x < 88; ++x) {
      const uint32_t expected = (x % 4 == 0 && y % 4 == 0) ? Rgb(255, 0, 0) : Rgb(0, 255, 0);
      ASSERT_EQ(expected, shot.At(x, y)) << x << " " << y;
    }
  }
}

class PaintSymbolFillTest : public PaintFillsTest {
 protected:
  void SetUp() override {
    PaintFillsTest::SetUp();
    // 2 mm at 254 dpi: 20 pixels a symbol.
    block = golden::VSymbolBlock(2, 2, 3, RGB(0, 0, 0), RGB(0, 0, 255));
    // 2 / 25.4 * 254 = 20, a whole number of pixels, so a repeat can be tested by comparing pixels
    // exactly 20 apart.
    paint.dpi = 254;
    brush.Pattern = 9;
    // The brush points into the vector's storage, so block must not be resized or replaced while
    // the brush is in use.
    brush.PatternData = block.data();
    brush.PatternSize = static_cast<uint32_t>(block.size());
    brush.SizeFix = 1;
  }
  std::vector<uint8_t> block;
  PolBrush brush{};
};

TEST_F(PaintSymbolFillTest, SymbolTilesRepeatAtTheirPitchOnTheViewsGrid) {
  Load({{{0, 0}, {199, 0}, {199, 199}, {0, 199}}});
  Context(&brush, 1, 0);
  ASSERT_EQ(1, paint.FlushPolygon());
  Keep(dc, "fill_symbol.png");
  const Snapshot whole(dc);
  int painted = 0;
  for (int y = 40; y < 140; ++y) {
    for (int x = 40; x < 140; ++x) {
      const uint32_t c = whole.At(x, y);
      painted += c != kWhite;
      ASSERT_EQ(c, whole.At(x + 20, y)) << x << " " << y;
      ASSERT_EQ(c, whole.At(x, y + 20)) << x << " " << y;
    }
  }
  // A blank page and a solid one would both pass the repeat check, so the painted share of the
  // 10000 pixels has to lie between the two.
  EXPECT_GT(painted, 1000);
  EXPECT_LT(painted, 9000);

  // A smaller polygon shows the same grid, and nothing outside itself.
  HDC other = PlatCreateSurfaceDC(200, 200, 96);
  paint.dc = other;
  // The corner (33, 47) is off the 20 pixel grid by 13 and 7. Symbols laid out from the polygon's
  // own corner would be shifted by that much against the whole page.
  Load({{{33, 47}, {150, 47}, {150, 160}, {33, 160}}});
  Context(&brush, 1, 0);
  ASSERT_EQ(1, paint.FlushPolygon());
  Keep(other, "fill_symbol_part.png");
  const Snapshot part(other);
  for (int y = 30; y < 180; ++y) {
    for (int x = 20; x < 170; ++x) {
      // Columns 33 and 150 and rows 47 and 160 belong to neither group, which leaves the outline's
      // own pixels open to rounding.
      const bool inside = x >= 34 && x < 150 && y >= 48 && y < 160;
      const bool outside = x < 33 || x > 150 || y < 47 || y > 160;
      if (inside) {
        ASSERT_EQ(whole.At(x, y), part.At(x, y)) << x << " " << y;
      }
      if (outside) {
        ASSERT_EQ(kWhite, part.At(x, y)) << x << " " << y;
      }
    }
  }
  // The fixture's surface is put back first, so that paint does not hold a deleted device context.
  paint.dc = dc;
  DeleteDC(other);
}

TEST_F(PaintSymbolFillTest, SymbolsFollowTheLayerScaleUnlessFixed) {
  brush.SizeFix = 0;
  paint.SetScaleBounds(2000);
  paint.layerScaleDenominator = 1000;  // half size: 10 pixels a symbol
  Load({{{0, 0}, {199, 0}, {199, 199}, {0, 199}}});
  Context(&brush, 1, 0);
  ASSERT_EQ(1, paint.FillSymbolPattern());
  const Snapshot half(dc);
  for (int y = 40; y < 140; ++y) {
    for (int x = 40; x < 140; ++x) ASSERT_EQ(half.At(x, y), half.At(x + 10, y)) << x << " " << y;
  }
  // At a thousandth the symbol is below 0.1 pixel: nothing is drawn.
  HDC other = PlatCreateSurfaceDC(200, 200, 96);
  paint.dc = other;
  // 1000 / 1000000 of 20 pixels is 0.02 pixel. The fill answers 0 and leaves the page as it was.
  paint.SetScaleBounds(1000000);
  Load({{{0, 0}, {199, 0}, {199, 199}, {0, 199}}});
  Context(&brush, 1, 0);
  EXPECT_EQ(0, paint.FillSymbolPattern());
  const std::vector<uint32_t> px = Pixels(other);
  for (uint32_t c : px) ASSERT_EQ(kWhite, c & 0xFFFFFF);
  paint.dc = dc;
  DeleteDC(other);
}

TEST_F(PaintSymbolFillTest, ClipModeDrawsTheSameGridInsideThePolygon) {
  paint.settings.polSymMode = 1;
  Load({{{30, 30}, {170, 30}, {170, 170}, {30, 170}}});
  Context(&brush, 1, 0);
  ASSERT_EQ(1, paint.FillSymbolPattern());
  Keep(dc, "fill_symbol_clip.png");
  const Snapshot shot(dc);
  int painted = 0;
  for (int y = 40; y < 140; ++y) {
    for (int x = 40; x < 140; ++x) {
      painted += shot.At(x, y) != kWhite;
      ASSERT_EQ(shot.At(x, y), shot.At(x + 20, y)) << x << " " << y;
    }
  }
  EXPECT_GT(painted, 1000);
  // Row 20 is ten pixels above the polygon, near enough for a 20 pixel symbol that straddles the
  // upper edge to reach it if it were not clipped.
  for (int x = 0; x < 200; ++x) ASSERT_EQ(kWhite, shot.At(x, 20)) << x;
  // The clip is gone afterwards.
  SetPixel(dc, 5, 5, RGB(255, 0, 0));
  EXPECT_EQ(Rgb(255, 0, 0), PixelAt(dc, 5, 5));
}

TEST_F(PaintSymbolFillTest, TranslucentSymbolsThroughGdiplusBlendWithTheTarget) {
  // GDI+ has to be started before a graphics object can be created.
  QyGdiLib::Instance()->Startup();
  std::unique_ptr<QyGdiGraphics> g(QyGdiLib::Instance()->CreateGraphics(dc));
  ASSERT_NE(nullptr, g);
  paint.graphics = g.get();
  brush.Alpha = 128;
  Paint(dc, RGB(255, 0, 0));
  Load({{{0, 0}, {199, 0}, {199, 199}, {0, 199}}});
  Context(&brush, 1, 0);
  ASSERT_EQ(1, paint.FillSymbolPattern());
  // GDI+ may hold drawing back, so it is flushed before the pixels are read from the device
  // context.
  g->Flush();
  Keep(dc, "fill_symbol_translucent.png");
  const Snapshot shot(dc);
  int blended = 0;
  for (int y = 40; y < 140; ++y) {
    for (int x = 40; x < 140; ++x) {
      const uint32_t c = shot.At(x, y);
      ASSERT_EQ(c, shot.At(x + 20, y)) << x << " " << y;
      ASSERT_GE(Channel(c, 16), 126) << x << " " << y;                // never darker than half the red page
      // Half of 255 rounds to 127 or 128, so both splits between red and blue count as blended.
      if (c == Rgb(128, 0, 127) || c == Rgb(127, 0, 128)) ++blended;  // blue at half over red
    }
  }
  EXPECT_GT(blended, 1000);
  // paint only borrows the graphics object, which is destroyed at the end of this test, before the
  // fixture.
  paint.graphics = nullptr;
}

TEST_F(PaintFillsTest, GlowBandsStayOnTheirSideOfTheOutline) {
  PolBrush brush{};
  brush.Pattern = 63;
  brush.Color = RGB(255, 0, 0);
  brush.ColorTP = RGB(0, 0, 255);
  // 2.54 / 25.4 * 96 = 9.6, so the probes 8 pixels from the outline are still in the band, near
  // its blue end.
  brush.AuroraWidth = 2.54f;  // 10 pixels at 96 dpi
  brush.SizeFix = 1;
  // Counter-clockwise on the device: the fill turns it round.
  const std::vector<POINT> square = {{50, 50}, {50, 150}, {150, 150}, {150, 50}, {50, 50}};
  struct Case {
    int flag;
    bool inner, outer;
  } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
  // Red at the outline fading to blue at the band's width.
  auto reddish = [](uint32_t c) { return Channel(c, 16) > Channel(c, 0) && Channel(c, 8) == 0; };
  // Both checks want no green at all, so a white pixel is neither reddish nor bluish. That lets
  // the same probes prove that a band is absent when the case expects none.
  auto bluish = [](uint32_t c) { return Channel(c, 0) > Channel(c, 16) && Channel(c, 8) == 0; };
  for (const Case& c : cases) {
    Paint(dc, RGB(255, 255, 255));
    brush.AuroraFlag = static_cast<uint8_t>(c.flag);
    // Loaded anew for each case, because the fill reverses the ring in the buffer. The closed ring
    // still starts at (50, 50) afterwards, but its second point changes from (50, 150) to (150,
    // 50).
    Load({square});
    Context(&brush, 1, 0);
    ASSERT_EQ(1, paint.FlushPolygon());
    if (c.flag == 2) Keep(dc, "fill_aurora_both.png");
    // The caller's brush must come back unchanged, also when both sides are drawn.
    EXPECT_EQ(c.flag, brush.AuroraFlag);
    const Snapshot shot(dc);
    for (const auto& [x, y] : {std::pair{51, 100}, std::pair{100, 148}}) {
      EXPECT_EQ(c.inner, reddish(shot.At(x, y))) << c.flag << " " << x << " " << y;
    }
    for (const auto& [x, y] : {std::pair{58, 100}, std::pair{100, 142}}) {
      EXPECT_EQ(c.inner, bluish(shot.At(x, y))) << c.flag << " " << x << " " << y;
    }
    for (const auto& [x, y] : {std::pair{48, 100}, std::pair{100, 152}}) {
      EXPECT_EQ(c.outer, reddish(shot.At(x, y))) << c.flag << " " << x << " " << y;
    }
    for (const auto& [x, y] : {std::pair{42, 100}, std::pair{100, 158}}) {
      EXPECT_EQ(c.outer, bluish(shot.At(x, y))) << c.flag << " " << x << " " << y;
    }
    EXPECT_EQ(kWhite, shot.At(100, 100)) << c.flag;  // beyond the band
    EXPECT_EQ(kWhite, shot.At(20, 100)) << c.flag;
    // The ring in the buffer now runs clockwise on the device.
    EXPECT_EQ(150, paint.fillPoints[1].x);
    EXPECT_EQ(50, paint.fillPoints[1].y);
  }
  // No clip is left behind.
  SetPixel(dc, 100, 100, RGB(0, 0, 255));
  EXPECT_EQ(Rgb(0, 0, 255), PixelAt(dc, 100, 100));
}

TEST_F(PaintFillsTest, PolygonLabelsAnchorInsideAConcavePolygon) {
  // The U of kU on the map (the fixture's y axis points up).
  std::vector<_FPOINT> outline;
  // Flipping y here cancels the flip of the view, so the polygon has the coordinates of kU on the
  // device and InsideU can judge the anchor.
  for (const POINT& p : kU) outline.push_back(P(p.x, 200 - p.y));
  outline.push_back(outline.front());
  RenderParams palette;
  PolBrush brush{};
  // The range from 1 to 1 matches the code 1 that is stored for the polygon further down.
  brush.Range0 = brush.Range1 = 1;
  brush.Color = RGB(0, 0, 255);
  palette.AppendPolBrushes(&brush, 1, 0);
  OrvDb* table = new OrvDb;
  table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
  layer.SetKindDb(kOrvKindPolygon, table, 1);
  // The services keep a pointer to the local palette, which therefore has to live until the
  // polygons are drawn.
  services.polygonParams = &palette;
  services.polygonFlags = {1};
  paint.currentLayer = &layer;
  layer.GetDispFields(kOrvKindPolygon, 0)->LDShape[0] = 1;
  layer.GetDispFields(kOrvKindPolygon, 0)->LDAttrib[7] = 1;  // record numbers
  // A negative lfHeight asks for a character height of 16 rather than a cell height.
  layer.GetDispFields(kOrvKindPolygon, 0)->Font->lfHeight = -16;
  const int n = AddPolygon(outline);
  // Rows are addressed by polygon number, so the table needs n + 1 of them before cell n is
  // written.
  table->SetRecordCount(n + 1);
  table->SetCellInt(0, n, 1);
  const uint8_t labels[4] = {0, 0, 0, 1};
  paint.DrawPolygons(labels, 0, 321);
  // Asserted rather than expected, since the next line reads the first label.
  ASSERT_EQ(1u, sink.labels.size());
  const POINT at = sink.labels[0].anchor;
  EXPECT_TRUE(InsideU(at.x, at.y)) << at.x << " " << at.y;
}
