// Pens, brushes and fills of symbology records, checked through the device
// context stand-in: the decisions by table, the pixels in memory bitmaps and
// the calls through the recording backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "../../support/dc_pixels.h"
#include "platform/plat_gdi.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/symbol_blocks.h"
#include "symbol_golden.h"

namespace {

// Owns its memory device context and deletes it at the end of the scope. It must not be copied,
// since both copies would delete the same context. Pixels() is read row by row, as px[y * w + x].
struct Surface {
  HDC dc;
  int w, h;
  Surface(int width, int height, int dpi = 96) : dc(PlatCreateSurfaceDC(width, height, dpi)), w(width), h(height) {}
  ~Surface() { DeleteDC(dc); }
  uint32_t At(int x, int y) const { return test_support::PixelAt(dc, x, y); }
  std::vector<uint32_t> Pixels() const { return test_support::PixelsOf(dc); }
};

// Everything not set here is zero: no pattern, no DIB and no dashes. Colour 0 is black, which is
// why the tests count pixels equal to 0.
ArcPen Pen(uint32_t style, float width) {
  ArcPen p{};
  p.Style = style;
  p.Width = width;
  p.Color = 0;
  return p;
}

}  // namespace

// Widths are millimetres turned into pixels as width * dpi / 25.4 and rounded: 0.3 gives 1.13, so
// 1, at 96 dpi and 7.09, so 7, at 600; 0.5 at 96 gives 1.89, so 2. A wide dashed pen is made
// geometric, losing its cap flag and getting a solid brush despite its pattern, while wide solid
// and null pens stay plain. A pen that is already geometric keeps its caps and its hatch.
TEST(ArcPenSpec, WidthsStylesAndBrushes) {
  struct Case {
    const char* name;
    uint32_t style;
    float width;
    int32_t pattern;
    int dpi;
    bool geometric;
    uint32_t outStyle;
    int outWidth;
    unsigned brushStyle;
  } cases[] = {
      {"0.3 mm at 96 dpi", PS_DASH, 0.3f, 0, 96, false, PS_DASH, 1, 0},
      {"0.3 mm at 600 dpi becomes geometric", PS_DASH | PS_ENDCAP_FLAT, 0.3f, 3, 600, true,
       PS_DASH | PS_GEOMETRIC, 7, BS_SOLID},
      {"solid wide pen stays plain", PS_SOLID | PS_JOIN_MITER, 0.5f, 0, 96, false, PS_SOLID, 2, 0},
      {"null wide pen stays plain", PS_NULL, 0.5f, 0, 96, false, PS_NULL, 2, 0},
      {"dpi 0 is 96", PS_SOLID, 0.3f, 0, 0, false, PS_SOLID, 1, 0},
      {"thinnest", PS_SOLID, 0.0f, 0, 600, false, PS_SOLID, 0, 0},
      {"geometric hatch keeps caps", PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, 1.0f, 3, 96, true,
       PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, 4, BS_HATCHED},
      {"geometric bitmap without dib", PS_GEOMETRIC, 1.0f, 1, 96, true, PS_GEOMETRIC, 4, BS_SOLID},
  };
  for (const Case& c : cases) {
    ArcPen pen = Pen(c.style, c.width);
    pen.Pattern = c.pattern;
    ArcPenSpec spec;
    BuildArcPenSpec(pen, c.dpi, &spec);
    EXPECT_EQ(spec.geometric, c.geometric) << c.name;
    EXPECT_EQ(spec.style, c.outStyle) << c.name;
    EXPECT_EQ(spec.width, c.outWidth) << c.name;
    // The brush is compared for geometric pens only, so the 0 in the last column of the other rows
    // asserts nothing.
    if (c.geometric) {
      EXPECT_EQ(spec.brush.lbStyle, c.brushStyle) << c.name;
    }
  }
  ArcPen hatched = Pen(PS_GEOMETRIC, 1.0f);
  hatched.Pattern = 3;
  ArcPenSpec spec;
  BuildArcPenSpec(hatched, 96, &spec);
  // The record's pattern number is not the GDI hatch index: 3 has to arrive as HS_CROSS, whose
  // value is 4.
  EXPECT_EQ(spec.brush.lbHatch, static_cast<uintptr_t>(HS_CROSS));
}

TEST(ArcPenSpec, UserDashEntries) {
  struct Case {
    const char* name;
    uint8_t count;
    std::vector<float> lengths;
    uint8_t options;
    float width;
    std::vector<DWORD> entries;
    uint32_t style;
  } cases[] = {
      {"pair then empty", 12, {3, 1}, 0, 0.5f, {11, 4}, PS_GEOMETRIC | PS_USERSTYLE},
      {"odd last dropped", 3, {3, 1, 2}, 0, 0.5f, {11, 4}, PS_GEOMETRIC | PS_USERSTYLE},
      {"two pairs", 4, {3, 1, 0.5f, 1}, 0, 0.5f, {11, 4, 2, 4}, PS_GEOMETRIC | PS_USERSTYLE},
      {"zero gap kept as 0", 4, {3, 0, 1, 1}, 0, 0.5f, {11, 0, 4, 4}, PS_GEOMETRIC | PS_USERSTYLE},
      {"tiny dash raised to 1", 2, {0.01f, 1}, 0, 0.5f, {1, 4}, PS_GEOMETRIC | PS_USERSTYLE},
      {"all zero becomes solid", 12, {}, 0, 0.5f, {}, PS_GEOMETRIC | PS_SOLID},
      {"option bit with width 0", 2, {3, 1}, 1, 0.0f, {1, 1}, PS_GEOMETRIC | PS_USERSTYLE},
  };
  for (const Case& c : cases) {
    ArcPen pen = Pen(PS_GEOMETRIC | PS_USERSTYLE, c.width);
    pen.DashCount = c.count;
    pen.DashOptions = c.options;
    // Lengths that a row does not list stay 0 from Pen(), so a count of 12 with two lengths leaves
    // five empty pairs.
    for (size_t i = 0; i < c.lengths.size(); ++i) pen.DashStyle[i] = c.lengths[i];
    ArcPenSpec spec;
    BuildArcPenSpec(pen, 96, &spec);
    EXPECT_EQ(std::vector<DWORD>(spec.dashes, spec.dashes + spec.dashCount), c.entries) << c.name;
    EXPECT_EQ(spec.style, c.style) << c.name;
    // The pen must also be creatable from each of these records, including the one whose dashes
    // are all zero.
    HPEN made = CreateArcPen(&pen, 96);
    EXPECT_NE(made, nullptr) << c.name;
    DeleteObject(made);
  }
}

TEST(CreateArcPen, LineThicknessFollowsTheDeviceResolution) {
  for (int dpi : {96, 600}) {
    Surface s(40, 40, dpi);
    ArcPen pen = Pen(PS_SOLID | PS_ENDCAP_FLAT, 0.3f);
    HPEN made = CreateArcPen(&pen, dpi);
    ASSERT_NE(made, nullptr);
    HGDIOBJ old = SelectObject(s.dc, made);
    MoveToEx(s.dc, 5, 20, nullptr);
    LineTo(s.dc, 35, 20);
    // The old pen is selected again before the delete, because GDI does not delete an object that
    // is still selected into a device context.
    SelectObject(s.dc, old);
    DeleteObject(made);
    int dark = 0;
    // Column 20 lies midway between the ends at 5 and 35, so the count is the stroke's thickness
    // alone.
    for (int y = 0; y < 40; ++y) dark += s.At(20, y) == 0 ? 1 : 0;
    EXPECT_EQ(dark, dpi == 96 ? 1 : 7) << dpi;
  }
  EXPECT_EQ(CreateArcPen(nullptr, 96), nullptr);
}

// A geometric pen strokes with its brush: the colours of a DIB pattern, or
// a hatch whose gaps stay unpainted on a transparent background.
TEST(CreateArcPen, AGeometricPenStrokesWithItsPatternOrHatch) {
  // Two pixels, red then blue (24 bits, bottom-up, rows padded to 4 bytes).
  std::vector<uint8_t> dib(48, 0);
  // Header size, width, height and a zero. The positive height means rows from the bottom up. The
  // fourth integer clears bytes 12 to 15, so planes and bit count must be written after this copy.
  const int32_t head[4] = {40, 2, 1, 0};
  std::memcpy(dib.data(), head, sizeof head);
  dib[12] = 1;   // planes
  dib[14] = 24;  // bits
  // Each pixel is stored blue, green, red, so 0, 0, 255 is red. The six bytes start right after
  // the 40-byte header, and the row's two padding bytes stay 0.
  const uint8_t pixels[6] = {0, 0, 255, 255, 0, 0};
  std::memcpy(dib.data() + 40, pixels, sizeof pixels);
  struct Case {
    const char* name;
    int32_t pattern;
    std::vector<uint32_t> colours;  // 0xRRGGBB seen under the stroke
  } cases[] = {
      {"DIB pattern", 1, {0xFF0000u, 0x0000FFu}},
      {"cross hatch", 5, {0x000000u, 0xFFFFFFu}},
      {"solid", 0, {0x000000u}},
  };
  for (const Case& c : cases) {
    Surface s(40, 40);
    PatBlt(s.dc, 0, 0, 40, 40, WHITENESS);
    // On an opaque background the gaps of the hatch would be painted too; transparent, they show
    // the white page, which is the second colour expected in that row.
    SetBkMode(s.dc, TRANSPARENT);
    ArcPen pen = Pen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 3.0f);  // 11 pixels
    pen.Pattern = c.pattern;
    pen.PatternDib = c.pattern == 1 ? dib.data() : nullptr;
    HPEN made = CreateArcPen(&pen, 96);
    ASSERT_NE(made, nullptr) << c.name;
    HGDIOBJ old = SelectObject(s.dc, made);
    MoveToEx(s.dc, 5, 20, nullptr);
    LineTo(s.dc, 35, 20);
    SelectObject(s.dc, old);
    DeleteObject(made);
    std::vector<uint32_t> seen;
    // The stroke is 11 pixels thick around y = 20 and runs from x = 5 to 35. The sampled block
    // stays well inside it, so white found here can only come from gaps in the stroke, not from
    // the page beside it.
    for (int y = 17; y <= 23; ++y)
      for (int x = 10; x < 30; ++x)
        if (std::find(seen.begin(), seen.end(), s.At(x, y)) == seen.end()) seen.push_back(s.At(x, y));
    // Both lists are sorted because the scan meets the colours in an order that depends on where
    // the pattern starts.
    std::sort(seen.begin(), seen.end());
    std::vector<uint32_t> expected = c.colours;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected) << c.name;
  }
}

// The colour is rendered as a mixture of pure black and pure white pixels. The count rises with
// the grey: 4 already lights 2 of the 64 pixels, 128 lights 33, and only black lights none.
TEST(CreatePolBrush, DitherDensityFollowsTheColour) {
  struct Case {
    COLORREF color;
    int white;  // pixels of the 8 x 8 cell whose channels are all 255
  } cases[] = {{RGB(0, 0, 0), 0}, {RGB(255, 255, 255), 64}, {RGB(128, 128, 128), 33}, {RGB(4, 4, 4), 2}};
  for (const Case& c : cases) {
    PolBrush b{};
    b.Color = c.color;
    HBRUSH brush = CreatePolBrush(&b, 1, 0);
    ASSERT_NE(brush, nullptr);
    // The surface is exactly one cell, so the count covers each position of the pattern once.
    Surface s(8, 8);
    const RECT r{0, 0, 8, 8};
    FillRect(s.dc, &r, brush);
    DeleteObject(brush);
    int white = 0;
    for (uint32_t p : s.Pixels()) {
      // A pixel of any other colour ends the test, since counting white ones says nothing about
      // density unless the rest are black.
      ASSERT_TRUE(p == 0 || p == 0xFFFFFF) << std::hex << p;
      white += p == 0xFFFFFF ? 1 : 0;
    }
    EXPECT_EQ(white, c.white) << std::hex << c.color;
  }
  EXPECT_EQ(CreatePolBrush(nullptr, 0, 0), nullptr);
}

// The scale is rounded to a whole number before the 8-pixel hatch is enlarged: 1.4 becomes 1 and
// repeats every 8 pixels, 2.6 becomes 3 and repeats every 24.
TEST(CreatePolBrush, ScaledHatchRepeatsEveryEightTimesRoundedScalePixels) {
  struct Case {
    double scale;
    int period;
  } cases[] = {{1.4, 8}, {2.6, 24}, {2.0, 16}};
  for (const Case& c : cases) {
    PolBrush b{};
    b.Pattern = 4;  // diagonal cross
    b.Color = RGB(200, 0, 0);
    HBRUSH brush = CreatePolBrush(&b, 2, c.scale);
    ASSERT_NE(brush, nullptr);
    Surface s(96, 96);
    const RECT r{0, 0, 96, 96};
    FillRect(s.dc, &r, brush);
    DeleteObject(brush);
    const std::vector<uint32_t> px = s.Pixels();
    bool periodic = true;
    bool shorter = true;
    int painted = 0;
    for (int y = 0; y < 96; ++y) {
      for (int x = 0; x + c.period < 96; ++x) {
        periodic &= px[y * 96 + x] == px[y * 96 + x + c.period];
        // An unscaled hatch would pass the check above too, since 16 and 24 are multiples of 8.
        // For the longer periods the pattern must therefore fail to repeat after 8 pixels.
        if (c.period > 8 && x + 8 < 96) shorter &= px[y * 96 + x] == px[y * 96 + x + 8];
      }
      for (int x = 0; x < 96; ++x) painted += px[y * 96 + x] == 0xC80000u ? 1 : 0;  // pixels are 0xRRGGBB
    }
    EXPECT_TRUE(periodic) << c.scale;
    if (c.period > 8) {
      EXPECT_FALSE(shorter) << c.scale;
    }
    // A blank surface is periodic at any distance, so some pixels must really carry the hatch
    // colour.
    EXPECT_GT(painted, 0) << c.scale;
  }
}

TEST(FillWithPolBrush, AuroraPaintsSevenRingsOnFortyByTwenty) {
  Surface s(50, 30);
  PolBrush b{};
  b.Pattern = 63;
  b.Color = RGB(255, 0, 0);
  b.ColorTP = RGB(0, 0, 255);
  PlatDcStartRecording(s.dc);
  FillWithPolBrush(nullptr, s.dc, &b, RECT{0, 0, 40, 20});
  EXPECT_EQ(PlatDcRecordLines(s.dc, "FillRect").size(), 7u * 4u);
  EXPECT_EQ(s.At(0, 0), 0xFF0000u);           // Color at the edge (pixels are 0xRRGGBB)
  EXPECT_EQ(s.At(6, 10), 0x0000FFu);          // ColorTP at the seventh ring
  EXPECT_EQ(s.At(3, 10), (127u << 16) | 127u);  // half way: truncated 127 each
  EXPECT_EQ(s.At(7, 10), 0xFFFFFFu);          // inside the last ring: not painted
  EXPECT_EQ(s.At(39, 5), 0xFFFFFFu);          // the right column is outside the region
}

TEST(FillWithPolBrush, TransparentHatchKeepsWhatLiesBelow) {
  Surface s(32, 32);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  const RECT all{0, 0, 32, 32};
  FillRect(s.dc, &all, blue);
  DeleteObject(blue);
  PolBrush b{};
  // ColorTP is white here and the ground is blue, so a gap painted by mistake would show up as
  // missing blue.
  b.Pattern = 6;  // horizontal hatch
  b.Mode = 1;
  b.Color = RGB(255, 0, 0);
  b.ColorTP = RGB(255, 255, 255);
  FillWithPolBrush(nullptr, s.dc, &b, all);
  int red = 0, blueLeft = 0;
  for (uint32_t p : s.Pixels()) {
    red += p == 0xFF0000u ? 1 : 0;   // ARGB red
    blueLeft += p == 0x0000FFu ? 1 : 0;
  }
  EXPECT_EQ(red, 4 * 32);  // one row in every eight
  // Red and blue together make up all 1024 pixels, 128 and 896, which leaves no room for a white
  // one.
  EXPECT_EQ(blueLeft, 32 * 32 - 4 * 32);
}

TEST(FillWithPolBrush, PlainFillIsOnePatBlt) {
  Surface s(20, 20);
  PolBrush b{};
  b.Color = RGB(0, 128, 0);
  PlatDcStartRecording(s.dc);
  FillWithPolBrushGdi(s.dc, &b, RECT{2, 3, 12, 9});
  // The record gives left, top, width and height, so the rectangle 2, 3, 12, 9 becomes 10 by 6.
  // The last number is PATCOPY, 0xF00021. Right and bottom are exclusive, hence the white pixel at
  // x = 12.
  EXPECT_EQ(PlatDcRecordLines(s.dc), (std::vector<std::string>{"PatBlt 2 3 10 6 15728673"}));
  EXPECT_EQ(s.At(2, 3), 0x008000u);
  EXPECT_EQ(s.At(12, 3), 0xFFFFFFu);
  b.Pattern = 8;  // hollow
  FillWithPolBrushGdi(s.dc, &b, RECT{14, 14, 18, 18});
  EXPECT_EQ(s.At(15, 15), 0xFFFFFFu);
}

// The three checks change one block step by step, so their order matters. The later part's colour
// wins while that part is visible, then the earlier part's colour, and the caller's 7 comes back
// once the block is no vector symbol.
TEST(GetPntPatLineColor, LastVisiblePartDecides) {
  golden::Bytes sym = golden::VSymbolBlock(2, 2, 2, 0x0000FF, 0x00FF00);
  PntPat p{};
  // The block comes from SymbolBlockAlloc and is given back with SymbolBlockFree at the end of the
  // test, after the last lookup.
  p.PatternData = SymbolBlockAlloc(sym.size());
  std::memcpy(p.PatternData, sym.data(), sym.size());
  p.PatternSize = static_cast<uint32_t>(sym.size());
  EXPECT_EQ(GetPntPatLineColor(&p, 7), 0x00FF00u);
  p.PatternData[56 + 116 + 48 + 8 + 48] = 8;  // the polygon part becomes hollow
  EXPECT_EQ(GetPntPatLineColor(&p, 7), 0x0000FFu);
  p.PatternData[0] = 40;  // not a vector symbol
  EXPECT_EQ(GetPntPatLineColor(&p, 7), 7u);
  SymbolBlockFree(p.PatternData);
}

TEST(CreatePolBrush, BitmapBrushRepeatsTheDib) {
  // A 2 x 2 DIB, rows bottom-up: bottom row red, blue; top row green, white.
  golden::Bytes dib = golden::DibBlock(2, 2, 24, 0);
  // Pixels are stored blue, green, red. Two of them take 6 bytes, so each row is padded to 8,
  // which puts the second row at offset 48.
  const uint8_t rows[2][8] = {{0, 0, 255, 255, 0, 0, 0, 0}, {0, 255, 0, 255, 255, 255, 0, 0}};
  std::memcpy(&dib[40], rows[0], 8);
  std::memcpy(&dib[48], rows[1], 8);
  PolBrush b{};
  b.Pattern = 1;
  b.PatternData = SymbolBlockAlloc(dib.size());
  std::memcpy(b.PatternData, dib.data(), dib.size());
  b.PatternSize = static_cast<uint32_t>(dib.size());
  HBRUSH brush = CreatePolBrush(&b, 0, 0);
  ASSERT_NE(brush, nullptr);
  Surface s(4, 4);
  const RECT r{0, 0, 4, 4};
  FillRect(s.dc, &r, brush);
  DeleteObject(brush);
  EXPECT_EQ(s.At(0, 0), 0x00FF00u);  // top row first on the device
  EXPECT_EQ(s.At(1, 0), 0xFFFFFFu);
  EXPECT_EQ(s.At(0, 1), 0xFF0000u);
  EXPECT_EQ(s.At(1, 1), 0x0000FFu);
  // The pattern repeats every 2 pixels both ways, so (2, 2) shows the same pixel as (0, 0).
  EXPECT_EQ(s.At(2, 2), 0x00FF00u);  // repeated
  SymbolBlockFree(b.PatternData);
}
