// GDI+ pens and brushes made from symbology line and fill styles: widths,
// dash lengths, styles, hatch and gradient geometry, textures, the halftone
// tile, and what they paint on a memory page.
#include <gtest/gtest.h>

#include "../support/dc_pixels.h"

#include <cmath>
#include <vector>

#include "dib_test_image.h"
#include "foundation/qy_color.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_gdi_styles.h"
#include "platform/plat_gdi.h"
#include "platform/plat_gdiplus.h"

namespace {

using namespace dibtest;

// The starting values show which queries answered. Fill starts at -2 because -1 is what the plain
// colour pens in these tests report.
struct PenInfo {
  float width = 0;
  int dash = -1, startCap = -1, endCap = -1, join = -1, fill = -2;
  ARGB color = 0;
  std::vector<float> dashes;
};

// Reads the pen back through the flat GDI+ calls and leaves it alone, so the caller still has to
// delete it.
PenInfo Inspect(GpPen* pen) {
  PenInfo i;
  GdipGetPenWidth(pen, &i.width);
  GdipGetPenDashStyle(pen, &i.dash);
  GdipGetPenStartCap(pen, &i.startCap);
  GdipGetPenEndCap(pen, &i.endCap);
  GdipGetPenLineJoin(pen, &i.join);
  GdipGetPenFillType(pen, &i.fill);
  GdipGetPenColor(pen, &i.color);
  // The count comes first because the array call fills a buffer the caller has sized; a pen
  // without custom dashes leaves the vector empty.
  int n = 0;
  GdipGetPenDashCount(pen, &n);
  i.dashes.resize(n);
  if (n > 0) GdipGetPenDashArray(pen, i.dashes.data(), n);
  return i;
}

TEST(QyColor, ArgbConversions) {
  // The colour word keeps red in its low byte and ARGB keeps blue there, so 11 22 33 comes out in
  // the opposite order.
  EXPECT_EQ(QyColorToArgb(0x00332211, 0), 0xFF112233u);  // alpha 0 is opaque
  EXPECT_EQ(QyColorToArgb(0x00332211, 128), 0x80112233u);
  // Here the alpha is the word's own top byte, 0x40, and again 0 stands for opaque.
  EXPECT_EQ(QyColorRefToArgb(0x40332211), 0x40112233u);
  EXPECT_EQ(QyColorRefToArgb(0x00332211), 0xFF112233u);
}

TEST(QyGdiPen, WidthsInPixels) {
  // Millimetres become pixels plus a tenth: 0.25 / 25.4 * 96 + 0.1 = 1.045. Anything that comes
  // out below one pixel, negative widths included, is raised to 1, as with 0.1 mm at 96 dpi, which
  // gives 0.478.
  EXPECT_NEAR(QyGdiPenPixels(0.25f, 96), 1.045, 1e-3);
  EXPECT_EQ(QyGdiPenPixels(0.1f, 96), 1.0);
  EXPECT_NEAR(QyGdiPenPixels(0.5f, 600), 11.911, 1e-3);
  EXPECT_EQ(QyGdiPenPixels(0.0f, 600), 1.0);
  EXPECT_EQ(QyGdiPenPixels(-2.0f, 600), 1.0);
}

TEST(QyGdiPen, WideCosmeticDashesBecomeGeometricWithRoundEnds) {
  QyGdiLineStyle s;
  s.PenStyle = 3 | 0x200 | 0x1000;  // dash-dot, flat cap, bevel join, cosmetic
  s.Width = 0.5f;
  s.Color = 0x0000FF;
  GpPen* wide = QyGdiCreatePenFromLineStyle(s, 300, 0);
  const PenInfo w = Inspect(wide);
  // That is 6.006 pixels, wide enough for the style word's flat cap and bevel join to give way to
  // round ones.
  EXPECT_NEAR(w.width, 0.5 / 25.4 * 300 + 0.1, 1e-4);
  EXPECT_EQ(w.dash, DashStyleDashDot);
  EXPECT_EQ(w.startCap, LineCapRound);
  EXPECT_EQ(w.endCap, LineCapRound);
  EXPECT_EQ(w.join, LineJoinRound);
  EXPECT_EQ(w.color, 0xFFFF0000u);
  QyGdiDeletePen(wide);

  s.Width = 0.1f;
  GpPen* thin = QyGdiCreatePenFromLineStyle(s, 96, 0);
  const PenInfo t = Inspect(thin);
  // 0.1 mm at 96 dpi falls under one pixel, so the width is held at 1 and the pen stays cosmetic.
  EXPECT_EQ(t.width, 1.0f);
  EXPECT_EQ(t.startCap, LineCapFlat);  // the style word's own cap and join
  EXPECT_EQ(t.join, LineJoinBevel);
  EXPECT_EQ(t.fill, -1);
  QyGdiDeletePen(thin);
}

TEST(QyGdiPen, NullStyleDrawsInvisibleAndAlphaFollowsTheFlag) {
  QyGdiLineStyle s;
  // Style 5 is the null pen. It still yields a pen object, but one with colour 0, so callers can
  // draw with it and delete it like any other.
  s.PenStyle = 5;
  s.Color = 0x123456;
  GpPen* pen = QyGdiCreatePenFromLineStyle(s, 96, 1);
  EXPECT_EQ(Inspect(pen).color, 0u);
  QyGdiDeletePen(pen);
  s.PenStyle = 0;
  // The last argument decides whether Alpha counts: with 1 the pen gets 100, with 0 the same style
  // comes out opaque.
  s.Alpha = 100;
  pen = QyGdiCreatePenFromLineStyle(s, 96, 1);
  EXPECT_EQ(Inspect(pen).color >> 24, 100u);
  QyGdiDeletePen(pen);
  pen = QyGdiCreatePenFromLineStyle(s, 96, 0);
  EXPECT_EQ(Inspect(pen).color >> 24, 255u);
  QyGdiDeletePen(pen);
}

TEST(QyGdiPen, UserDashLengths) {
  struct Case {
    std::vector<float> mm;
    std::uint8_t flags;
    std::vector<float> widths;
  };
  // Dash lengths are given in millimetres but GDI+ wants them in multiples of the pen width, so
  // each is turned into pixels and divided by this.
  const double w = 0.5 / 25.4 * 96 + 0.1;  // 1.99 pixels
  // Flag 1 halves the lengths. A zero length ends the list, so {3, 1, 0, 0, 2, 1} keeps only the
  // first pair and the later 2 and 1 are not used.
  const Case cases[] = {
      {{2, 1}, 0, {float(2 / 25.4 * 96 / w), float(1 / 25.4 * 96 / w)}},
      {{2, 1}, 1, {float(2 / 25.4 * 0.5 * 96 / w), float(1 / 25.4 * 0.5 * 96 / w)}},
      {{3, 1, 0, 0, 2, 1}, 0, {float(3 / 25.4 * 96 / w), float(1 / 25.4 * 96 / w)}},
      {{3, 1, 2}, 0, {float(3 / 25.4 * 96 / w), float(1 / 25.4 * 96 / w)}},  // odd count: down to even
  };
  for (const Case& c : cases) {
    QyGdiLineStyle s;
    s.PenStyle = 7 | kQyPenGeometric;
    s.Width = 0.5f;
    s.Flags = c.flags;
    s.DashCount = static_cast<std::uint8_t>(c.mm.size());
    for (std::size_t i = 0; i < c.mm.size(); ++i) s.Dashes[i] = c.mm[i];
    GpPen* pen = QyGdiCreatePenFromLineStyle(s, 96, 0);
    const PenInfo p = Inspect(pen);
    EXPECT_EQ(p.dash, DashStyleCustom);
    // This has to stop the test on a mismatch, because the loop below indexes p.dashes by the
    // expected size.
    ASSERT_EQ(p.dashes.size(), c.widths.size());
    for (std::size_t i = 0; i < c.widths.size(); ++i) EXPECT_NEAR(p.dashes[i], c.widths[i], 1e-4);
    QyGdiDeletePen(pen);
  }
  // Checks the formula against a figure worked out by hand: 2 mm is 7.56 pixels, or 3.80 widths of
  // a 1.99 pixel pen.
  EXPECT_NEAR(2 / 25.4 * 96 / w, 3.80, 0.01);
}

TEST(QyGdiPen, GeometricPatternKindsMakeBrushPens) {
  DibPtr tile = Make(4, 4, 24);
  QyGdiLineStyle s;
  s.PenStyle = kQyPenGeometric;
  s.Width = 1.0f;
  s.PatternKind = 1;
  s.PatternImage = tile.get();
  GpPen* pen = QyGdiCreatePenFromLineStyle(s, 96, 0);
  EXPECT_EQ(Inspect(pen).fill, BrushTypeTextureFill);
  QyGdiDeletePen(pen);
  // The image is still set, yet kind 4 takes a hatch; the kind decides, and the image matters for
  // kind 1.
  s.PatternKind = 4;
  pen = QyGdiCreatePenFromLineStyle(s, 96, 0);
  EXPECT_EQ(Inspect(pen).fill, BrushTypeHatchFill);
  QyGdiDeletePen(pen);
  s.PatternKind = 1;
  s.PatternImage = nullptr;  // no image: the colour pen
  pen = QyGdiCreatePenFromLineStyle(s, 96, 0);
  EXPECT_EQ(Inspect(pen).fill, -1);
  QyGdiDeletePen(pen);
}

TEST(QyGdiBrush, HatchStylesAndBackgrounds) {
  struct Case {
    std::uint8_t pattern, mode;
    int style;
    ARGB back;
  };
  // Patterns 2, 3 and 5 in mode 0 get a white background whatever ColorTP says, while pattern 12
  // takes ColorTP. Mode 1 leaves the background transparent. The high numbers map to the GDI+
  // style ten lower: 12 gives 2 and 62 gives 52.
  const Case cases[] = {
      {3, 0, HatchStyleCross, 0xFFFFFFFF}, {3, 1, HatchStyleCross, 0},
      {2, 0, HatchStyleBackwardDiagonal, 0xFFFFFFFF}, {5, 0, HatchStyleForwardDiagonal, 0xFFFFFFFF},
      {12, 0, 2, 0xFF030201}, {62, 1, 52, 0},
  };
  for (const Case& c : cases) {
    QyGdiFillStyle f;
    f.Pattern = c.pattern;
    f.Mode = c.mode;
    f.Color = 0x0000FF;
    f.ColorTP = 0x010203;
    GpBrush* b = QyGdiCreateBrushFromFillStyle(f, nullptr, nullptr, 0, nullptr, 1.0);
    int type = -1, style = -1;
    // The background starts at 1 because 0 is one of the expected answers and must be seen to be
    // written.
    ARGB fore = 0, back = 1;
    GdipGetBrushType(b, &type);
    GdipGetHatchStyle(b, &style);
    GdipGetHatchForegroundColor(b, &fore);
    GdipGetHatchBackgroundColor(b, &back);
    EXPECT_EQ(type, BrushTypeHatchFill) << int(c.pattern);
    EXPECT_EQ(style, c.style) << int(c.pattern);
    EXPECT_EQ(fore, 0xFFFF0000u);
    EXPECT_EQ(back, c.back) << int(c.pattern);
    QyGdiDeleteBrush(b);
  }
}

TEST(QyGdiBrush, GradientGeometry) {
  const POINT square[] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}};
  QyGdiFillStyle f;
  f.Color = 0x0000FF;
  f.ColorTP = 0xFF0000;
  f.Mode = 2;
  GpBrush* b = QyGdiCreateBrushFromFillStyle(f, nullptr, square, 5, nullptr, 1.0);
  int type = -1;
  GpRect r{};
  GdipGetBrushType(b, &type);
  GdipGetPathGradientRectI(b, &r);
  EXPECT_EQ(type, BrushTypePathGradient);
  // The gradient reaches beyond the 100 x 100 square, from -22 to 122 each way. That covers the
  // circle through its corners, which has radius 70.7 about (50, 50) and spans -20.7 to 120.7.
  EXPECT_EQ((std::vector<int>{r.X, r.Y, r.Width, r.Height}), (std::vector<int>{-22, -22, 144, 144}));
  QyGdiDeleteBrush(b);

  f.Mode = 13;
  // Two corner points are enough for the linear gradient. Its rectangle starts one pixel before
  // them and is three larger than their distance: 40 x 60 becomes 43 x 63.
  const POINT box[] = {{10, 20}, {50, 80}};
  b = QyGdiCreateBrushFromFillStyle(f, nullptr, box, 2, nullptr, 1.0);
  GdipGetBrushType(b, &type);
  GdipGetLineRectI(b, &r);
  ARGB colors[2] = {};
  GdipGetLineColors(b, colors);
  EXPECT_EQ(type, BrushTypeLinearGradient);
  EXPECT_EQ((std::vector<int>{r.X, r.Y, r.Width, r.Height}), (std::vector<int>{9, 19, 43, 63}));
  EXPECT_EQ(colors[0], 0xFFFF0000u);
  EXPECT_EQ(colors[1], 0xFF0000FFu);
  QyGdiDeleteBrush(b);

  // An outline gradient stops at the first repeat of the first point; a
  // centre point given is kept.
  f.Mode = 5;
  const POINT centre{30, 40};
  b = QyGdiCreateBrushFromFillStyle(f, nullptr, square, 5, &centre, 1.0);
  GpPointI c{};
  GdipGetPathGradientCenterPointI(b, &c);
  GdipGetPathGradientRectI(b, &r);
  EXPECT_EQ(c.X, 30);
  EXPECT_EQ(c.Y, 40);
  // The path runs from 0 to 100, and its bounds come back as 101 wide, without the enlargement
  // seen in mode 2.
  EXPECT_EQ(r.Width, 101);
  QyGdiDeleteBrush(b);

  // Too few points: the plain colour.
  f.Mode = 4;
  b = QyGdiCreateBrushFromFillStyle(f, nullptr, box, 2, nullptr, 1.0);
  GdipGetBrushType(b, &type);
  EXPECT_EQ(type, BrushTypeSolidColor);
  QyGdiDeleteBrush(b);
}

TEST(QyGdiBrush, HalftoneTileOfMidGrey) {
  DibPtr tile(QyGdiDitherTile(0x808080));
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->biWidth, 8);
  EXPECT_EQ(tile->biBitCount, 24);
  int white = 0, black = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t* p = Px(tile.get(), x, y);
      // A grey has three equal channels, so they must light together at each dot and every pixel
      // is pure black or pure white.
      EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
      (p[0] == 255 ? white : black) += 1;
    }
  // 33 of the 64 dots is 51.6 percent, close to 128 / 255.
  EXPECT_EQ(white, 33);
  EXPECT_EQ(black, 31);
  DibPtr dark(QyGdiDitherTile(0x000000));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Px(dark.get(), x, y)[0], 0);  // a channel of 0 never lights
}

TEST(QyGdiBrush, SupportAndFallbacks) {
  QyGdiFillStyle f;
  for (std::uint8_t p : {9, 63, 1}) {
    f.Pattern = p;
    EXPECT_EQ(QyGdiFillStyleSupported(f), 0) << int(p);
  }
  DibPtr image = Make(2, 2, 24);
  // The loop left Pattern at 1, so the image alone turns the unsupported style into a supported
  // one.
  f.PatternImage = image.get();
  EXPECT_EQ(QyGdiFillStyleSupported(f), 1);
  // Pattern 0 is a plain fill, and the image that is still set does not affect it.
  f.Pattern = 0;
  f.Alpha = 0;
  f.Color = 0x00FF00;
  GpBrush* b = QyGdiCreateBrushFromFillStyle(f, nullptr, nullptr, 0, nullptr, 1.0);
  ARGB c = 0;
  GdipGetSolidFillColor(b, &c);
  EXPECT_EQ(c, 0xFF00FF00u);  // alpha 0 means opaque
  QyGdiDeleteBrush(b);
  f.Pattern = 8;
  b = QyGdiCreateBrushFromFillStyle(f, nullptr, nullptr, 0, nullptr, 1.0);
  GdipGetSolidFillColor(b, &c);
  EXPECT_EQ(c, 0u);  // hollow: fully transparent
  QyGdiDeleteBrush(b);
  EXPECT_EQ(QyGdiTextureBrushFromDib(nullptr, 0, 0, 1.0), nullptr);
}

// A started library and a white 64 x 64 page to paint on.
class StylePaint : public ::testing::Test {
 protected:
  // A fatal check here keeps the test body from running, but TearDown still runs; deleting a null
  // g_ does nothing.
  void SetUp() override {
    QyGdiLib::Instance()->Startup();
    page_ = PlatCreateSurfaceDC(64, 64, 96);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT r{0, 0, 64, 64};
    FillRect(page_, &r, white);
    DeleteObject(white);
    g_ = QyGdiLib::Instance()->CreateGraphics(page_);
    ASSERT_NE(g_, nullptr);
  }
  void TearDown() override {
    // The context draws on page_, so it goes before the device context does.
    delete g_;
    DeleteDC(page_);
  }
  uint32_t At(int x, int y) const { return test_support::PixelAt(page_, x, y); }
  HDC page_ = nullptr;
  QyGdiGraphics* g_ = nullptr;
};

TEST_F(StylePaint, ScaledHatchGrowsWithTheScale) {
  QyGdiFillStyle f;
  f.Pattern = 6;  // horizontal
  f.Color = 0x000000;
  GpBrush* b = QyGdiCreateBrushFromFillStyle(f, nullptr, nullptr, 0, nullptr, 4.0);
  int type = -1, w = 0, h = 0;
  GdipGetBrushType(b, &type);
  GdipGetTextureSize(b, &w, &h);
  // At scale 4 the brush is no longer a GDI+ hatch but a texture. Its 128 pixels hold four whole
  // repeats of the 32-pixel period, so the tiles join without a break.
  EXPECT_EQ(type, BrushTypeTextureFill);
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 128);
  g_->SetSmoothingMode(SmoothingModeNone);
  g_->FillRectangle(b, 0, 0, 64, 64);
  QyGdiDeleteBrush(b);
  // One-pixel lines every 8 pixels become four-pixel bands every 32.
  for (int y = 0; y < 4; ++y) EXPECT_EQ(At(10, y), 0x000000u) << y;
  for (int y = 4; y < 32; ++y) EXPECT_EQ(At(10, y), 0xFFFFFFu) << y;
  for (int y = 32; y < 36; ++y) EXPECT_EQ(At(10, y), 0x000000u) << y;
}

TEST_F(StylePaint, HalftoneSeeThroughAndTextureKeys) {
  QyGdiFillStyle f;
  f.Mode = 1;
  f.Color = 0x808080;
  f.ColorTP = 0xFFFFFF;
  GpBrush* b = QyGdiCreateBrushFromFillStyle(f, nullptr, nullptr, 0, nullptr, 1.0);
  // Fill over red: the white dots are see-through.
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{0, 0, 64, 64};
  FillRect(page_, &r, red);
  DeleteObject(red);
  // Eight by eight pixels cover the halftone tile exactly once, so the counts must match those of
  // the tile itself: 33 see-through dots and 31 black ones.
  g_->FillRectangle(b, 0, 0, 8, 8);
  QyGdiDeleteBrush(b);
  int reds = 0, blacks = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const std::uint32_t c = At(x, y);
      if (c == 0xFF0000u) ++reds;
      if (c == 0x000000u) ++blacks;
    }
  EXPECT_EQ(reds, 33);
  EXPECT_EQ(blacks, 31);
}

TEST_F(StylePaint, PensDrawWithTheirDashes) {
  QyGdiLineStyle s;
  s.PenStyle = 7 | kQyPenGeometric | 0x200;  // user dashes, flat ends
  s.Width = 0.1f;                            // 1 pixel at 96 dpi
  s.DashCount = 2;
  // Turning pixels into millimetres here undoes the pen's conversion, and with a width of 1 the
  // dash comes out as 4 widths.
  s.Dashes[0] = 4 * 25.4f / 96;  // 4 pixels on
  s.Dashes[1] = 4 * 25.4f / 96;  // 4 pixels off
  GpPen* pen = QyGdiCreatePenFromLineStyle(s, 96, 0);
  g_->SetSmoothingMode(SmoothingModeNone);
  g_->DrawLine(pen, 0, 10, 32, 10);
  QyGdiDeletePen(pen);
  int on = 0;
  for (int x = 0; x < 32; ++x) on += At(x, 10) == 0 ? 1 : 0;
  // Four repeats of four on and four off paint 16 of the 32 pixels; the range allows for how the
  // ends are rasterized.
  EXPECT_GE(on, 14);
  EXPECT_LE(on, 18);
  EXPECT_EQ(At(1, 10), 0u);
  EXPECT_EQ(At(5, 10), 0xFFFFFFu);
}

}  // namespace

namespace {
TEST_F(StylePaint, WideCosmeticDashedPenDrawsDashed) {
  QyGdiLineStyle s;
  s.PenStyle = 1;      // cosmetic dash
  s.Width = 0.8f;      // about 3 pixels at 96 dpi
  GpPen* pen = QyGdiCreatePenFromLineStyle(s, 96, 0);
  g_->SetSmoothingMode(SmoothingModeNone);
  g_->DrawLine(pen, 0, 20, 63, 20);
  QyGdiDeletePen(pen);
  int on = 0;
  for (int x = 0; x < 64; ++x) on += At(x, 20) == 0 ? 1 : 0;
  // The lower limit shows that the line was drawn, the upper one that gaps remain; a solid line
  // would fill nearly all 64 pixels.
  EXPECT_GT(on, 20);
  EXPECT_LT(on, 60);
}
}  // namespace
