// Line symbols drawn by the renderer: point symbols at map points, point
// patterns that name them, and the built-in set as a picture.
#include <gtest/gtest.h>

#include <cstring>

#include "../../support/dc_pixels.h"
#include "foundation/qy_resources.h"
#include "paint_fixture.h"
#include "platform/plat_utf8.h"
#include "render/symbology/line_symbol.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

using test_support::PixelAt;

namespace {

constexpr uint32_t kArc1000 = kLineSymbolArc | 2u << 20;
constexpr uint32_t kPoint1000 = kLineSymbolPoint | 2u << 20;

// The renderer with the built-in line symbols installed, on a layer where
// 1 mm is 10 map units (10 pixels).
class PaintLineSymbolsTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    const std::u16string folder = QyResources::SetMainFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
    ASSERT_EQ(1, symbols.LoadBuiltInSet());
    QyResources::SetMainFolder(folder);
    symbols.SetUseGdiPlus(0);
    previous = CLineSymbol::SetInstance(&symbols);
    layer.SetCoordType(kCoordPaper);
    layer.SetScaleDenominator(10000);
    paint.currentLayer = &layer;
    PatBlitWhite();
  }
  void TearDown() override {
    CLineSymbol::SetInstance(previous);
    PaintFixture::TearDown();
  }
  void PatBlitWhite() {
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, -1, -1, 201, 201);
  }
  int DrawArc(uint32_t number, std::vector<_FPOINT> points, int colour) {
    CLineSymbol* lib = paint.BindLineSymbols();
    return lib->DrawPolyline(kArc1000 | number, static_cast<int>(points.size()), points.data(), colour);
  }
  CLineSymbol symbols;
  CLineSymbol* previous = nullptr;
};

}  // namespace

TEST_F(PaintLineSymbolsTest, APointSymbolIsDrawnTurnedAtItsMapPoint) {
  // The bench mark: a 2.4 mm square outline round a dot, in blue.
  CLineSymbol* lib = paint.BindLineSymbols();
  ASSERT_EQ(1, lib->DrawSymbolAt(kPoint1000 | 20110, _FPOINT(100, 100), 0, nullptr, RGB(0, 0, 255)));
  EXPECT_EQ(0x0000FFu, PixelAt(dc, 100, 100));        // the dot
  EXPECT_EQ(0x0000FFu, PixelAt(dc, 100 - 12, 100));   // the left side, 1.2 mm out
  EXPECT_NE(0x0000FFu, PixelAt(dc, 100 - 7, 100));    // inside the outline
  EXPECT_NE(0x0000FFu, PixelAt(dc, 100 - 12, 100 - 16));
  // Turned by 45 degrees a corner points straight up, 1.7 mm above the centre.
  PatBlitWhite();
  ASSERT_EQ(1, lib->DrawSymbolAt(kPoint1000 | 20110, _FPOINT(100, 100), 45, nullptr, RGB(0, 0, 255)));
  EXPECT_EQ(0x0000FFu, PixelAt(dc, 100, 100 - 17));
  EXPECT_NE(0x0000FFu, PixelAt(dc, 100 - 12, 100));
  // The symbol's own colour when none is given; none for an unknown number.
  PatBlitWhite();
  LineSymbolDrawOptions options;
  options.drawColor = RGB(0, 160, 0);
  ASSERT_EQ(1, lib->DrawSymbolAt(kPoint1000 | 20110, _FPOINT(100, 100), 0, &options, -1));
  EXPECT_EQ(0x00A000u, PixelAt(dc, 100, 100));
  EXPECT_EQ(0, lib->DrawSymbolAt(kPoint1000 | 29999, _FPOINT(100, 100), 0, nullptr, 0));
}

TEST_F(PaintLineSymbolsTest, PointPatternsNamingASymbolAreDrawnByTheLibrary) {
  uint8_t block[56] = {56};
  PntPat pattern{};
  pattern.PatternData = block;
  pattern.PatternSize = sizeof block;
  pattern.ExPat = static_cast<int32_t>(kPoint1000 | 20100);
  EXPECT_EQ(1, paint.DrawPointLineSymbol(pattern, _FPOINT(100, 100), 0, RGB(255, 0, 0)));
  EXPECT_EQ(0xFF0000u, PixelAt(dc, 100, 100));
  // Outside the view, an unknown symbol, or no symbol bits: the pattern draws its own way.
  EXPECT_EQ(0, paint.DrawPointLineSymbol(pattern, _FPOINT(400, 100), 0, -1));
  pattern.ExPat = static_cast<int32_t>(kPoint1000 | 29999);
  EXPECT_EQ(0, paint.DrawPointLineSymbol(pattern, _FPOINT(100, 100), 0, -1));
  pattern.ExPat = 5;
  EXPECT_EQ(0, paint.DrawPointLineSymbol(pattern, _FPOINT(100, 100), 0, -1));
}

TEST_F(PaintLineSymbolsTest, SelectedAndMaskedPatternsGetTheirStyles) {
  RenderParams system;
  ArcPen selection{};
  selection.Range0 = selection.Range1 = 101;
  selection.Color = RGB(0, 200, 0);
  selection.Width = 0.5f;
  system.AppendArcPens(&selection, 1, 0);
  PolBrush background{};
  background.Range0 = background.Range1 = 200;
  background.Color = RGB(10, 20, 30);
  system.AppendPolBrushes(&background, 1, 0);
  paint.systemPalette = &system;
  paint.dpi = 96;
  LineSymbolDrawOptions highlight, mask;
  paint.BuildLineSymbolStyles(&highlight, &mask);
  EXPECT_EQ(16, highlight.maskMode);
  EXPECT_EQ(RGB(0, 200, 0), static_cast<uint32_t>(highlight.maskColor));
  EXPECT_EQ(0, mask.maskMode);
  EXPECT_EQ(RGB(10, 20, 30), static_cast<uint32_t>(mask.maskColor));
  for (const LineSymbolDrawOptions* o : {&highlight, &mask}) {
    EXPECT_EQ(-1, o->drawColor);
    EXPECT_EQ(0.0, o->frameMaskWidth);
    EXPECT_EQ(-1.0, o->outlineMaskWidth);
    EXPECT_NEAR(0.5 / 25.4 * 96 + 0.1, o->frameLineWidth, 1e-9);
  }
  // Without the palette's records: magenta, white and 3 pixels.
  paint.systemPalette = nullptr;
  LineSymbolDrawOptions bare, bareMask;
  paint.BuildLineSymbolStyles(&bare, &bareMask);
  EXPECT_EQ(0xFF00FF, bare.maskColor);
  EXPECT_EQ(0xFFFFFF, bareMask.maskColor);
  EXPECT_EQ(3.0, bare.frameLineWidth);
  // The highlight draws a frame line round the symbol in the selection colour.
  uint8_t block[56] = {56};
  PntPat pattern{};
  pattern.PatternData = block;
  pattern.PatternSize = sizeof block;
  pattern.ExPat = static_cast<int32_t>(kPoint1000 | 20110);
  auto green = [&] {
    int n = 0;
    for (int y = 70; y < 130; ++y)
      for (int x = 70; x < 130; ++x) n += PixelAt(dc, x, y) == RGB(200, 0, 0) ? 0 : PixelAt(dc, x, y) == 0x00C800u;
    return n;
  };
  ASSERT_EQ(1, paint.DrawPointLineSymbol(pattern, _FPOINT(100, 100), 0, RGB(0, 0, 255), nullptr));
  EXPECT_EQ(0, green());
  PatBlitWhite();
  ASSERT_EQ(1, paint.DrawPointLineSymbol(pattern, _FPOINT(100, 100), 0, RGB(0, 0, 255), &highlight));
  EXPECT_GT(green(), 20);
  EXPECT_EQ(0x0000FFu, PixelAt(dc, 100, 100));
  // A transparent-colour pattern (tpMode 1) draws in that colour.
  PatBlitWhite();
  pattern.tpMode = 1;
  pattern.ColorTP = RGB(255, 0, 0);
  ASSERT_EQ(1, paint.DrawPointLineSymbol(pattern, _FPOINT(100, 100), 0, -1, nullptr));
  EXPECT_EQ(0xFF0000u, PixelAt(dc, 100, 100));
}

TEST_F(PaintLineSymbolsTest, TheBuiltInSymbolsAsAPicture) {
  // Each arc symbol along a bent line, the point symbols in the last row.
  const uint32_t arcs[] = {10200, 10201, 10202, 10210, 10220, 10230, 10240, 10250};
  double y = 190;
  for (uint32_t number : arcs) {
    EXPECT_EQ(1, DrawArc(number, {_FPOINT(10, y), _FPOINT(110, y), _FPOINT(140, y - 12), _FPOINT(190, y - 12)},
                         RGB(0, 0, 0)))
        << number;
    y -= 21;
  }
  CLineSymbol* lib = paint.BindLineSymbols();
  double x = 30;
  for (uint32_t number : {20100, 20110, 20120, 20130}) {
    EXPECT_EQ(1, lib->DrawSymbolAt(kPoint1000 | number, _FPOINT(x, 15), 0, nullptr, RGB(200, 0, 0))) << number;
    x += 45;
  }
  PlatDcSavePng(dc, "line_symbols_built_in.png");
  // The railway's two rails lie 0.4 mm either side of its line.
  const int railY = 200 - (190 - 4 * 21);
  EXPECT_EQ(0u, PixelAt(dc, 50, railY - 4));
  EXPECT_EQ(0u, PixelAt(dc, 50, railY + 4));
}

TEST_F(PaintLineSymbolsTest, APolygonSymbolFillsThePolygonOnItsGrid) {
  // The square (40, 40)-(160, 160) from one closed arc; paddy bars every 3 mm (30 units).
  AddArc({_FPOINT(40, 40), _FPOINT(160, 40), _FPOINT(160, 160), _FPOINT(40, 160), _FPOINT(40, 40)});
  const int n = AddPolygon({_FPOINT(40, 40), _FPOINT(160, 40), _FPOINT(160, 160), _FPOINT(40, 160), _FPOINT(40, 40)});
  constexpr uint32_t kPaddy = kLineSymbolPolygon | 2u << 20 | 30110;
  ASSERT_EQ(1, paint.DrawPolygonLineSymbol(kPaddy, n, RGB(0, 0, 255)));
  PlatDcSavePng(dc, "line_symbol_paddy.png");
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
  auto blue = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && (px[static_cast<size_t>(y) * w + x] & 0xFFFFFFu) == 0x0000FFu;
  };
  int bars = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (blue(x, y) && !blue(x - 1, y) && !blue(x, y - 1)) ++bars;
  // Rows and columns of bars fill the square and stay inside it.
  EXPECT_GE(bars, 9);
  for (int i = 0; i < 200; ++i) {
    EXPECT_FALSE(blue(i, 200 - 35));
    EXPECT_FALSE(blue(35, i));
    EXPECT_FALSE(blue(165, i));
  }
  // A polygon the layer does not have draws nothing.
  EXPECT_EQ(0, paint.DrawPolygonLineSymbol(kPaddy, 99, RGB(0, 0, 255)));
}

TEST_F(PaintLineSymbolsTest, WavesStrandsAndMasksAsAPicture) {
  // Waves, the walled path (ties measured along the centre line) and the rock
  // cliff (teeth pushed apart) along a line with sharp bends; below, a black
  // line with the masked point symbols on it.
  const std::vector<_FPOINT> bends = {_FPOINT(10, 0), _FPOINT(60, 0), _FPOINT(75, 20), _FPOINT(90, 0),
                                      _FPOINT(190, 0)};
  double y = 185;
  for (uint32_t number : {10260, 10261, 10270, 10280}) {
    std::vector<_FPOINT> line = bends;
    for (_FPOINT& p : line) p.y = y - p.y;
    EXPECT_EQ(1, DrawArc(number, line, -1)) << number;
    y -= 38;
  }
  CLineSymbol* lib = paint.BindLineSymbols();
  const _FPOINT across[2] = {_FPOINT(0, 25), _FPOINT(200, 25)};
  EXPECT_EQ(1, DrawArc(10200, {across[0], across[1]}, RGB(0, 0, 0)));
  EXPECT_EQ(1, lib->DrawSymbolAt(kPoint1000 | 20140, _FPOINT(60, 25), 0, nullptr, RGB(200, 0, 0)));
  EXPECT_EQ(1, lib->DrawSymbolAt(kPoint1000 | 20150, _FPOINT(140, 25), 0, nullptr, RGB(0, 0, 200)));
  PlatDcSavePng(dc, "line_symbols_waves_masks.png");
  // The spot height's frame mask (its 0.8 mm extent widened by 0.5 mm)
  // cuts the black line beside the dot; further on the line is black.
  const int lineY = 200 - 25;
  EXPECT_EQ(0xC80000u, PixelAt(dc, 60, lineY));
  EXPECT_EQ(0xFFFFFFu, PixelAt(dc, 60 + 7, lineY));
  EXPECT_EQ(0u, PixelAt(dc, 60 + 14, lineY));
  // The spring's outline mask keeps a white band round its ring (radius 7).
  EXPECT_EQ(0xFFFFFFu, PixelAt(dc, 140 + 10, lineY));
  EXPECT_EQ(0u, PixelAt(dc, 140 + 16, lineY));
  // The wave swings off its line: drawn above and below the straight run.
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
  int above = 0, below = 0;
  for (int x = 110; x < 180; ++x) {
    above += (px[static_cast<size_t>(15 - 2) * w + x] & 0xFFFFFFu) != 0xFFFFFFu;
    below += (px[static_cast<size_t>(15 + 2) * w + x] & 0xFFFFFFu) != 0xFFFFFFu;
  }
  EXPECT_GT(above, 5);
  EXPECT_GT(below, 5);
}
