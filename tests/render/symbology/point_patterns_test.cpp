// Point patterns drawn through the device-context stand-in: the calls made
// (recording backend) and the pixels of memory pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/plat_gdi.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/symbol_blocks.h"
#include "symbol_golden.h"

using golden::Bytes;

namespace {

// Owns its device context for the length of a scope. The default of 254 dpi makes 10 pixels per
// millimetre, so expected coordinates can be worked out by hand.
struct Page {
  HDC dc;
  explicit Page(int size, int dpi = 254) : dc(PlatCreateSurfaceDC(size, size, dpi)) {}
  ~Page() { DeleteDC(dc); }
  // Copies the whole surface for one pixel and drops the top byte, so results compare directly
  // with 0xRRGGBB values.
  uint32_t At(int x, int y) const {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    PlatDcReadPixels(dc, &px, &w, &h);
    return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
  }
  void Fill(COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    // Larger than any page used here; the surface clips the excess.
    const RECT r{0, 0, 4000, 4000};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
};

// A pattern owning a copy of the block.
using Pattern = golden::OwnedPattern;

// Pixel words are 0xRRGGBB; colour references 0x00BBGGRR.
uint32_t Px(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// Keeps only the lines that start with one of four shape names, in call order. Searching backwards
// from position 0 is a prefix test. Other recorded calls are dropped, so expectations list shapes
// alone.
std::vector<std::string> Recorded(HDC dc) {
  std::vector<std::string> lines;
  for (const std::string& l : PlatDcRecordLines(dc)) {
    if (l.rfind("Polyline", 0) == 0 || l.rfind("PolyPolygon", 0) == 0 || l.rfind("Ellipse", 0) == 0 ||
        l.rfind("Rectangle", 0) == 0)
      lines.push_back(l);
  }
  return lines;
}

}  // namespace

TEST(DrawPntPat, VectorPartsAtTenPixelsPerMillimetre) {
  Pattern pat(golden::VSymbolBlock(2, 1, 3, RGB(0, 0, 255), RGB(0, 255, 0)));
  Page page(120);
  PlatDcStartRecording(page.dc);
  DrawPntPat(nullptr, page.dc, &pat.p, 50, 50, 1.0, 254, 0, 1.0, -1, 0);
  // The 2 mm line becomes 20 pixels, from x = 50 to 70, and the triangle starts at the same point.
  EXPECT_EQ(Recorded(page.dc), (std::vector<std::string>{"Polyline 3 50 50 70 50", "PolyPolygon 1 3 50 50"}));
  EXPECT_EQ(page.At(60, 47), Px(RGB(0, 255, 0)));  // inside the triangle
  // Scale, spot and the block's rotation of 90 degrees (counter-clockwise on the device).
  pat.p.Spot = {1, 0};
  float rotation = 90;
  // The rotation is a float at byte 40 of the block, copied bytewise into the raw data.
  std::memcpy(pat.Data() + 40, &rotation, 4);
  PlatDcStartRecording(page.dc);
  DrawPntPat(nullptr, page.dc, &pat.p, 50, 50, 2.0, 254, 0, 1.0, -1, 0);
  // The spot at 1 mm makes the line run from -1 to +1 mm, which is 20 pixels to each side at scale
  // 2. Turned by 90 degrees it goes from y = 70 up to y = 30 at x = 50.
  EXPECT_EQ(Recorded(page.dc), (std::vector<std::string>{"Polyline 3 50 70 50 30", "PolyPolygon 1 3 50 70"}));
}

TEST(DrawPntPat, ClassColourKeepsWhiteParts) {
  Page page(120);
  for (COLORREF fill : {RGB(0, 255, 0), RGB(255, 255, 255)}) {
    Pattern pat(golden::VSymbolBlock(4, 4, 3, RGB(0, 0, 255), fill));
    pat.p.RecolorFlags = 1;
    // Grey differs from both fills and from the class colour, so a white part that was not drawn
    // can't pass for a white part that was kept.
    page.Fill(RGB(128, 128, 128));
    DrawPntPat(nullptr, page.dc, &pat.p, 20, 80, 1.0, 254, 0, 1.0, RGB(200, 10, 10), 0);
    EXPECT_EQ(page.At(40, 75), fill == RGB(255, 255, 255) ? 0xFFFFFFu : Px(RGB(200, 10, 10)));
    // Without the recolour flag the class colour is ignored.
    pat.p.RecolorFlags = 0;
    DrawPntPat(nullptr, page.dc, &pat.p, 20, 80, 1.0, 254, 0, 1.0, RGB(200, 10, 10), 0);
    EXPECT_EQ(page.At(40, 75), Px(fill));
  }
}

TEST(DrawPntPat, MaskDrawsAWhiteSilhouette) {
  Pattern pat(golden::VSymbolBlock(4, 4, 3, RGB(0, 0, 255), RGB(0, 255, 0)));
  Page page(120);
  // On a black page the white silhouette stands out, and the untouched corner must still read 0.
  page.Fill(RGB(0, 0, 0));
  DrawPntPat(nullptr, page.dc, &pat.p, 20, 80, 1.0, 254, 1, 1.0, -1, 0);
  EXPECT_EQ(page.At(40, 75), 0xFFFFFFu);
  EXPECT_EQ(page.At(30, 60), 0xFFFFFFu);  // on the line
  EXPECT_EQ(page.At(100, 20), 0u);
}

TEST(DrawPntPat, BitmapIsScaledAroundItsSpotAndMaskedAsARectangle) {
  Bytes dib = golden::DibBlock(4, 4, 24, 0);
  for (size_t i = 40; i < dib.size(); i += 3) {
    dib[i] = 0;        // blue
    dib[i + 1] = 0;    // green
    dib[i + 2] = 255;  // red
  }
  Pattern pat(dib);
  pat.p.Spot = {2, 2};
  Page page(64);
  // Four pixels at factor 2 cover 8, and the spot (2, 2) shifts them by 4: the bitmap fills 26 to
  // 33 on both axes, so 25 and 34 stay white.
  DrawPntPat(nullptr, page.dc, &pat.p, 30, 30, 2.0, 96, 0, 1.0, -1, 0);
  EXPECT_EQ(page.At(26, 26), 0xFF0000u);
  EXPECT_EQ(page.At(33, 33), 0xFF0000u);
  EXPECT_EQ(page.At(25, 30), 0xFFFFFFu);
  EXPECT_EQ(page.At(34, 30), 0xFFFFFFu);
  PlatDcStartRecording(page.dc);
  DrawPntPat(nullptr, page.dc, &pat.p, 30, 30, 2.0, 96, 1, 1.0, -1, 0);
  // The mask has the same extent; 34 is the exclusive right and bottom edge.
  EXPECT_EQ(Recorded(page.dc), (std::vector<std::string>{"Rectangle 26 26 34 34"}));
  // Below 2 x 2 device units nothing is drawn.
  PlatDcStartRecording(page.dc);
  // Here 4 x 0.2 gives 0.8 device units, under the limit of 2.
  DrawPntPat(nullptr, page.dc, &pat.p, 30, 30, 0.2, 96, 1, 1.0, -1, 0);
  EXPECT_TRUE(Recorded(page.dc).empty());
}

TEST(DrawPntPat, ClassColourTintsTheGreyLevelsOfABitmap) {
  // One row: black, mid grey, white (24 bits, blue-green-red).
  Bytes dib = golden::DibBlock(3, 1, 24, 0);
  const uint8_t levels[3] = {0, 128, 255};
  for (int x = 0; x < 3; ++x) dib[40 + 3 * x] = dib[41 + 3 * x] = dib[42 + 3 * x] = levels[x];
  Pattern pat(dib);
  pat.p.RecolorFlags = 1;
  const COLORREF tint = RGB(200, 100, 50);
  Page page(64);
  // At factor 10 each source pixel is 10 wide, so x = 5, 15 and 25 sample the middles of the three
  // levels.
  DrawPntPat(nullptr, page.dc, &pat.p, 0, 0, 10.0, 96, 0, 1.0, tint, 0);
  // The grey palette holds every level, so the highest tinted level is 254:
  // levels scale the class colour by level / 255, black stays black.
  EXPECT_EQ(page.At(5, 5), 0u);
  // Integer division gives 100, 50 and 25.
  EXPECT_EQ(page.At(15, 5), Px(RGB(128 * 200 / 255, 128 * 100 / 255, 128 * 50 / 255)));
  EXPECT_EQ(page.At(25, 5), 0xFFFFFFu);  // white stays
  // A keyed level stays as it is too.
  pat.p.tpMode = 2;
  pat.p.ColorTP = RGB(128, 128, 128);
  DrawPntPat(nullptr, page.dc, &pat.p, 0, 0, 10.0, 96, 0, 1.0, tint, 0);
  EXPECT_EQ(page.At(15, 5), Px(RGB(128, 128, 128)));
  // A 4-bit copy for pictures under 8 bits: level 136 (entry 8), highest 238.
  Bytes four = golden::DibBlock(2, 1, 4, 2);
  // Two palette entries of 4 bytes each follow the 40-byte header, so the pixel data starts at 48.
  golden::U32(four, 40, 0x000000);
  golden::U32(four, 44, 0x888888);
  four[48] = 0x10;  // pixel 0: entry 1, pixel 1: entry 0
  Pattern grey4(four);
  grey4.p.RecolorFlags = 1;
  DrawPntPat(nullptr, page.dc, &grey4.p, 0, 30, 10.0, 96, 0, 1.0, tint, 0);
  // The divisor is the highest level plus one, 239, just as 254 gives 255 above. The result is
  // 113, 56 and 28.
  EXPECT_EQ(page.At(5, 35), Px(RGB(136 * 200 / 239, 136 * 100 / 239, 136 * 50 / 239)));
  // The record's own bitmap is never changed.
  EXPECT_EQ(pat.Data()[43], 128);
}

TEST(DrawPntPat, OnePointLineIsAPixelButDrawsNothingAsAScaledSymbol) {
  Bytes block = golden::VSymbolBlock(2, 2, 1, RGB(255, 0, 0), RGB(0, 0, 0));
  golden::I32(block, 44, 1);  // only the one-point polyline part
  Pattern pat(block);
  Page page(40);
  DrawPntPat(nullptr, page.dc, &pat.p, 10, 10, 1.0, 254, 0, 1.0, -1, 0);
  EXPECT_EQ(page.At(10, 10), 0xFF0000u);
  Page other(40);
  // The same pattern goes through the other entry point to a fresh page, so a pixel left by the
  // first call can't hide the difference.
  DrawVectorSymbol(nullptr, other.dc, &pat.p, 10, 10, 0, 0, nullptr, nullptr, 254, 0, 0, 1.0);
  EXPECT_EQ(other.At(10, 10), 0xFFFFFFu);
}

TEST(DrawVectorSymbol, WidthScalesBothAxesAndHeightOnlyTheVertical) {
  Pattern pat(golden::VSymbolBlock(2, 1, 3, RGB(0, 0, 255), RGB(0, 255, 0)));
  Page page(200);
  struct Case {
    double width, height;
    std::string line;
  } cases[] = {
      {4, 0, "Polyline 3 50 100 90 100"},
      {0, 3, "Polyline 3 50 100 70 100"},
  };
  // A width of 4 mm stretches the 2 mm line to 40 pixels, x = 50 to 90. A height alone leaves it
  // at 20 pixels, ending at 70.
  for (const Case& c : cases) {
    PlatDcStartRecording(page.dc);
    DrawVectorSymbol(nullptr, page.dc, &pat.p, 50, 100, c.width, 0, nullptr, nullptr, 254, c.height, 0, 1.0);
    const std::vector<std::string> lines = Recorded(page.dc);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.line);
  }
  // With a height of 3 mm over a 1 mm extent the apex lies 30 pixels up.
  page.Fill(RGB(255, 255, 255));
  DrawVectorSymbol(nullptr, page.dc, &pat.p, 50, 100, 0, 0, nullptr, nullptr, 254, 3, 0, 1.0);
  // Without the stretch the apex would be at y = 90 and this point would stay white.
  EXPECT_EQ(page.At(60, 80), Px(RGB(0, 255, 0)));
}

TEST(DrawPntPat, CirclePartBox) {
  Bytes block = golden::VSymbolBlock(2, 2, 2, RGB(255, 0, 0), RGB(0, 0, 0));
  golden::I32(block, 44, 1);
  golden::I32(block, 56, 0x11);  // a polyline circle: centre, then a rim point
  // Points start 116 bytes into the part and lie 24 bytes apart; x and y are the first two doubles
  // of each. The centre is (0, 0) and the rim point (1, 0), so the radius is 10 pixels.
  golden::F64(block, 56 + 116, 0);
  golden::F64(block, 56 + 116 + 8, 0);
  golden::F64(block, 56 + 116 + 24, 1);
  golden::F64(block, 56 + 116 + 32, 0);
  Pattern pat(block);
  Page page(60);
  PlatDcStartRecording(page.dc);
  DrawPntPat(nullptr, page.dc, &pat.p, 30, 30, 1.0, 254, 0, 1.0, -1, 0);
  EXPECT_EQ(Recorded(page.dc), (std::vector<std::string>{"Ellipse 20 20 42 42"}));
  // Radius 10 gives x = 30 - 10 = 20 and width 2 x 10 + 1 = 21. The ratio 0.5 halves the vertical
  // radius to 5, hence y = 25 and height 11.
  const SymbolCircle c = SymbolCircleBox(30, 30, 40, 30, 0.5, true);
  EXPECT_EQ(c.x, 20);
  EXPECT_EQ(c.y, 25);
  EXPECT_EQ(c.w, 21);
  EXPECT_EQ(c.h, 11);
  EXPECT_EQ(c.outline.size(), 17u);  // n = 16 (at least), i = 0 .. 16
}

TEST(DrawPntPat, DamagedPartCountsStopAtTheBlock) {
  Bytes block = golden::VSymbolBlock(2, 2, 3, RGB(255, 0, 0), RGB(0, 255, 0));
  // The count claims 100000 parts while the block holds two, so the drawing has to stop at the end
  // of the data after one line and one polygon.
  golden::I32(block, 44, 100000);
  Pattern pat(block);
  Page page(60);
  PlatDcStartRecording(page.dc);
  DrawPntPat(nullptr, page.dc, &pat.p, 30, 30, 1.0, 254, 0, 1.0, -1, 0);
  EXPECT_EQ(Recorded(page.dc).size(), 2u);
}

TEST(FillWithPolBrush, SymbolCellsTranslucentMatchOpaque) {
  Bytes block = golden::VSymbolBlock(2, 2, 3, RGB(0, 0, 0), RGB(0, 0, 0));
  PolBrush brush{};
  brush.Pattern = 9;
  brush.PatternData = SymbolBlockAlloc(block.size());
  std::memcpy(brush.PatternData, block.data(), block.size());
  brush.PatternSize = static_cast<uint32_t>(block.size());
  const RECT rect{100, 100, 160, 140};
  Page opaque(200, 254);
  // Alpha is still 0 from the initialisation, which draws opaque; the second page repeats the call
  // with 128.
  FillWithPolBrush(nullptr, opaque.dc, &brush, rect);
  brush.Alpha = 128;
  Page translucent(200, 254);
  FillWithPolBrush(nullptr, translucent.dc, &brush, rect);
  int painted = 0;
  // The scan reaches 5 pixels past the rectangle, so cells that spill over the right or bottom
  // edge are seen.
  for (int y = 95; y < 145; ++y) {
    for (int x = 95; x < 165; ++x) {
      const bool dark = opaque.At(x, y) != 0xFFFFFFu;
      painted += dark ? 1 : 0;
      if (x >= 159 || y >= 139) {
        EXPECT_FALSE(dark) << x << " " << y;  // clipped to right - 1, bottom - 1
      }
      const uint32_t t = translucent.At(x, y);
      if (dark && x < 159 && y < 139) {
        EXPECT_NE(t, 0xFFFFFFu) << x << " " << y;
        // The symbol is black on white, so a translucent pixel has to lie strictly between the
        // two.
        EXPECT_NE(t, 0u) << x << " " << y;
      }
    }
  }
  // Guards against an empty drawing, for which all the pixel checks above would pass.
  EXPECT_GT(painted, 400);
  SymbolBlockFree(brush.PatternData);
}
