// Symbology drawn through a GDI+ context: fills, aurora bands, user-dash
// lines, alpha copies and point patterns, checked by the calls the recording
// backend logs and by the pixels of memory pages.
#include <gtest/gtest.h>

#include "../../support/dc_pixels.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_gdi.h"
#include "platform/plat_gdiplus.h"
#include "render/symbology/arc_pen_lines.h"
#include "render/symbology/gdi_pens.h"
#include "render/symbology/point_patterns.h"
#include "render/symbology/symbol_blocks.h"
#include "symbol_golden.h"

using golden::Bytes;

namespace {

// A white page with a GDI+ context over it; GDI+ lines and fills switched on.
class PlusPage : public ::testing::Test {
 protected:
  void SetUp() override {
    QyGdiLib* lib = QyGdiLib::Instance();
    lib->Startup();
    lineDraw_ = lib->LineDraw;
    polFill_ = lib->PolFill;
    lib->LineDraw = 1;
    lib->PolFill = 1;
    dc_ = PlatCreateSurfaceDC(120, 120, 254);
    Fill(RGB(255, 255, 255));
    g_ = lib->CreateGraphics(dc_);
    ASSERT_NE(g_, nullptr);
    g_->SetSmoothingMode(SmoothingModeNone);
  }
  void TearDown() override {
    delete g_;
    DeleteDC(dc_);
    QyGdiLib::Instance()->LineDraw = lineDraw_;
    QyGdiLib::Instance()->PolFill = polFill_;
  }
  void Fill(COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    const RECT r{0, 0, 120, 120};
    FillRect(dc_, &r, b);
    DeleteObject(b);
  }
  // 0xRRGGBB
  uint32_t At(int x, int y) const { return test_support::PixelAt(dc_, x, y); }
  std::vector<std::string> Calls(const char* prefix) {
    std::vector<std::string> out;
    for (const std::string& l : PlatDcRecordLines(dc_))
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  HDC dc_ = nullptr;
  QyGdiGraphics* g_ = nullptr;
  int lineDraw_ = 0, polFill_ = 0;
};

int Red(uint32_t px) { return (px >> 16) & 0xFF; }
int Blue(uint32_t px) { return px & 0xFF; }

PolBrush Brush(uint8_t pattern, uint8_t mode, COLORREF color, COLORREF second) {
  PolBrush b{};
  b.Pattern = pattern;
  b.Mode = mode;
  b.Color = color;
  b.ColorTP = second;
  return b;
}

TEST_F(PlusPage, GradientAndTranslucentFillsGoThroughGdiplus) {
  // Linear gradient at 0 degrees: Color at the left, ColorTP at the right.
  PolBrush lin = Brush(0, 10, RGB(255, 0, 0), RGB(0, 0, 255));
  FillWithPolBrush(g_, dc_, &lin, RECT{0, 0, 100, 20});
  EXPECT_GT(Red(At(1, 10)), 230);
  EXPECT_GT(Blue(At(98, 10)), 230);
  EXPECT_GT(Red(At(50, 10)), 90);
  EXPECT_LT(Red(At(50, 10)), 170);

  // A half-opaque solid brush blends with what is below; GDI would paint it opaque.
  PolBrush half = Brush(0, 0, RGB(255, 0, 0), 0);
  half.Alpha = 128;
  FillWithPolBrush(g_, dc_, &half, RECT{0, 40, 100, 60});
  const uint32_t blended = At(50, 50);
  EXPECT_EQ(Red(blended), 255);
  EXPECT_NEAR(Blue(blended), 127, 2);

  // A transparent cross hatch leaves the ground between its lines.
  Fill(RGB(0, 0, 255));
  PolBrush hatch = Brush(3, 1, RGB(0, 0, 0), RGB(255, 255, 255));
  FillWithPolBrush(g_, dc_, &hatch, RECT{0, 0, 64, 64});
  EXPECT_EQ(At(0, 0), 0u);
  EXPECT_EQ(At(3, 3), 0x0000FFu);
}

TEST_F(PlusPage, PathGradientCentreAndEdges) {
  PolBrush radial = Brush(0, 2, RGB(255, 255, 255), RGB(0, 0, 0));
  FillWithPolBrush(g_, dc_, &radial, RECT{10, 10, 110, 110});
  EXPECT_GT(Red(At(60, 60)), 240);  // the centre colour in the middle
  EXPECT_LT(Red(At(11, 11)), Red(At(40, 40)));
  EXPECT_LT(Red(At(40, 40)), Red(At(60, 60)));
}

TEST_F(PlusPage, AuroraRingsCarryOpacity) {
  Fill(RGB(0, 0, 0));
  PolBrush aurora = Brush(63, 0, RGB(255, 0, 0), RGB(0, 0, 255));
  aurora.Alpha = 255;
  aurora.Alpha2 = 255;
  FillWithPolBrush(g_, dc_, &aurora, RECT{0, 0, 41, 41});
  EXPECT_EQ(At(0, 20), 0xFF0000u);      // the edge ring in Color
  EXPECT_GT(Blue(At(10, 20)), 200);     // the last ring (e = 11) near ColorTP
  EXPECT_EQ(At(20, 20), 0u);            // the inside is not painted
  // Half opacity at both ends: the edge blends with the black ground.
  Fill(RGB(0, 0, 0));
  aurora.Alpha = aurora.Alpha2 = 128;
  FillWithPolBrush(g_, dc_, &aurora, RECT{0, 0, 41, 41});
  EXPECT_NEAR(Red(At(0, 20)), 128, 2);
}

TEST_F(PlusPage, UserDashLineFitsThroughAGdiplusPen) {
  ArcPen pen{};
  pen.Style = PS_USERSTYLE | PS_GEOMETRIC | PS_ENDCAP_FLAT;
  pen.Width = 0.1f;  // 1 pixel at 254 dpi
  pen.DashCount = 2;
  pen.DashStyle[0] = 1.0f;  // 10 pixels
  pen.DashStyle[1] = 1.0f;
  const POINT line[2] = {{0, 30}, {100, 30}};
  PlatDcStartRecording(dc_);
  EXPECT_EQ(DrawUserDashLine(g_, dc_, &pen, line, 2, 254), 1);
  EXPECT_EQ(Calls("GdipDrawLine"), (std::vector<std::string>{"GdipDrawLineI 0 30 100 30"}));
  EXPECT_TRUE(Calls("ExtCreatePen").empty());
  EXPECT_EQ(At(5, 30), 0u);
  EXPECT_EQ(At(15, 30), 0xFFFFFFu);
  EXPECT_EQ(At(25, 30), 0u);
  // With GDI+ lines switched off the same line goes through GDI.
  QyGdiLib::Instance()->LineDraw = 0;
  PlatDcStartRecording(dc_);
  DrawUserDashLine(g_, dc_, &pen, line, 2, 254);
  EXPECT_TRUE(Calls("GdipDrawLine").empty());
}

TEST_F(PlusPage, AlphaCopyDrawsTheSourceBitmapThroughGdiplus) {
  HDC source = CreateCompatibleDC(dc_);
  HBITMAP bitmap = CreateCompatibleBitmap(dc_, 10, 10);
  HGDIOBJ old = SelectObject(source, bitmap);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT all{0, 0, 10, 10};
  FillRect(source, &all, red);
  DeleteObject(red);
  PlatDcStartRecording(dc_);
  EXPECT_EQ(AlphaBlendDc(g_, dc_, 5, 5, 10, 10, source, 0, 0, 128), 1);
  EXPECT_EQ(Calls("GdipDrawImageRectRectI").size(), 1u);
  EXPECT_NEAR(Blue(At(8, 8)), 127, 2);
  EXPECT_EQ(Red(At(8, 8)), 255);
  // The source keeps its bitmap.
  EXPECT_EQ(SelectObject(source, old), bitmap);
  DeleteObject(bitmap);
  DeleteDC(source);
}

using Pattern = golden::OwnedPattern;

TEST_F(PlusPage, VectorPatternPartsAndSmoothingMode) {
  Pattern pat(golden::VSymbolBlock(2, 1, 3, RGB(0, 0, 255), RGB(0, 255, 0)));
  pat.p.GdiplusFlag = 2;
  g_->SetSmoothingMode(SmoothingModeAntiAlias);
  PlatDcStartRecording(dc_);
  DrawPntPat(g_, dc_, &pat.p, 50, 50, 1.0, 254, 0, 1.0, -1, 0);
  EXPECT_EQ(Calls("GdipDrawLinesI"), (std::vector<std::string>{"GdipDrawLinesI 3 50 50 70 50"}));
  EXPECT_TRUE(Calls("Polyline").empty());
  EXPECT_EQ(At(60, 47), 0x00FF00u);  // inside the triangle, filled through GDI+
  EXPECT_EQ(g_->GetSmoothingMode(), SmoothingModeAntiAlias);

  // The same through DrawVectorSymbol at a given width, with a fill override.
  PolBrush over = Brush(0, 0, RGB(255, 0, 255), 0);
  Fill(RGB(255, 255, 255));
  DrawVectorSymbol(g_, dc_, &pat.p, 50, 50, 2.0, 0, nullptr, &over, 254, 0, 0, 1.0);
  EXPECT_EQ(At(60, 47), 0xFF00FFu);
  EXPECT_EQ(g_->GetSmoothingMode(), SmoothingModeAntiAlias);
}

TEST_F(PlusPage, BitmapPatternThroughGdiplusKeysItsTransparentColour) {
  Bytes dib = golden::DibBlock(4, 4, 24, 0);
  for (size_t i = 40; i < dib.size(); i += 3) {
    dib[i] = 0;
    dib[i + 1] = 0;
    dib[i + 2] = 255;  // red
  }
  PntPat p{};
  p.PatternData = dib.data();
  p.PatternSize = static_cast<uint32_t>(dib.size());
  p.Factor = 1;
  PlatDcStartRecording(dc_);
  DrawPntPat(g_, dc_, &p, 20, 20, 4.0, 254, 0, 1.0, -1, 0);
  EXPECT_FALSE(Calls("GdipDrawImageRectRectI").empty());
  EXPECT_EQ(At(25, 25), 0xFF0000u);
  // Keyed out: the red pixels become see-through.
  Fill(RGB(255, 255, 255));
  p.tpMode = 1;
  p.ColorTP = RGB(255, 0, 0);
  DrawPntPat(g_, dc_, &p, 20, 20, 4.0, 254, 0, 1.0, -1, 0);
  EXPECT_EQ(At(25, 25), 0xFFFFFFu);
}

}  // namespace
