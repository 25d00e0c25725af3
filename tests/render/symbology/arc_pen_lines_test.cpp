// Dash fitting, user-dash lines, plain polylines and pen samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_gdi.h"
#include "render/symbology/arc_pen_lines.h"
#include "render/symbology/symbol_records.h"
#include "render/symbology/vpat_pen_line.h"
#include "half_square_symbol.h"

TEST(FitDashPattern, TableOfLinesAndRepetitions) {
  struct Case {
    double length;
    std::vector<double> dashes;
    int k;
    int residual;
    std::vector<DWORD> out;
  } cases[] = {
      {100, {10, 5}, 0, -5, {10, 4}},
      {100, {10, 5}, 1, 1, {11, 6, 11, 5}},
      {100, {10, 5}, 2, 0, {11, 6, 11, 5, 11, 6}},
      {15, {10, 5}, 0, -1, {}},   // not longer than one pattern
      {100, {10, 5}, 6, -1, {}},  // 105 is longer than the line
      {100, {1, 1}, 0, 0, {1, 1}},
      {101, {10, 5}, 0, -4, {10, 4}},  // c = 7, P = 14.43: (10, 5) corrected to (10, 4)
  };
  for (const Case& c : cases) {
    DWORD out[16] = {};
    int count = -1;
    EXPECT_EQ(FitDashPattern(c.length, c.dashes.data(), static_cast<int>(c.dashes.size()), c.k, out, &count), c.residual)
        << c.length << " k " << c.k;
    EXPECT_EQ(std::vector<DWORD>(out, out + count), c.out) << c.length << " k " << c.k;
  }
}

TEST(DrawUserDashLine, PatternFittedToTheLine) {
  HDC dc = PlatCreateSurfaceDC(120, 20, 254);
  ArcPen pen{};
  pen.Style = PS_USERSTYLE | PS_ENDCAP_FLAT;
  pen.Width = 0.05f;  // one pixel at 254 dpi
  pen.DashCount = 2;
  pen.DashStyle[0] = 1.0f;  // 10 pixels
  pen.DashStyle[1] = 0.5f;  // 5 pixels
  const POINT line[2] = {{0, 10}, {100, 10}};
  PlatDcStartRecording(dc);
  EXPECT_EQ(DrawUserDashLine(nullptr, dc, &pen, line, 2, 254), 1);
  EXPECT_EQ(PlatDcRecordLines(dc, "Polyline"), (std::vector<std::string>{"Polyline 2 0 10 100 10"}));
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &px, &w, &h);
  auto dark = [&](int x) { return (px[10 * w + x] & 0xFFFFFF) != 0xFFFFFF; };
  // The fitted pattern is 11, 6, 11, 5, 11, 6: dashes at 0-10, 17-27, 33-43, then again from 50.
  EXPECT_TRUE(dark(5));
  EXPECT_FALSE(dark(14));
  EXPECT_TRUE(dark(20));
  EXPECT_FALSE(dark(30));
  EXPECT_TRUE(dark(55));
  DeleteDC(dc);
}

TEST(DrawUserDashLine, OtherPensAndShortLinesDrawPlainly) {
  HDC dc = PlatCreateSurfaceDC(40, 20, 254);
  ArcPen pen{};
  pen.Style = PS_USERSTYLE;
  pen.DashCount = 2;
  pen.DashStyle[0] = 1.0f;
  pen.DashStyle[1] = 0.5f;
  const POINT shortLine[2] = {{0, 10}, {12, 10}};  // not longer than one pattern
  EXPECT_EQ(DrawUserDashLine(nullptr, dc, &pen, shortLine, 2, 254), 1);
  ArcPen solid{};
  EXPECT_EQ(DrawUserDashLine(nullptr, dc, &solid, shortLine, 2, 254), 1);
  ArcPen same = solid;
  EXPECT_EQ(ArcPensDrawAlike(solid, same), 1);
  same.DashStyle[3] = 2;  // beyond DashCount: not compared
  EXPECT_EQ(ArcPensDrawAlike(solid, same), 1);
  same.Color = 1;
  EXPECT_EQ(ArcPensDrawAlike(solid, same), 0);
  DeleteDC(dc);
}

namespace {

// A white surface of the size with a GDI+ context over it that draws
// without smoothing, and a plain blue pen 0.3 mm wide.
struct PlusSurface {
  PlusSurface(int width, int height) : dc(PlatCreateSurfaceDC(width, height, 96)) {
    QyGdiLib::Instance()->Startup();
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    g.reset(QyGdiLib::Instance()->CreateGraphics(dc));
    if (g != nullptr) g->SetSmoothingMode(SmoothingModeNone);
    pen.Style = PS_SOLID;
    pen.Color = RGB(0, 0, 0xFF);
    pen.Width = 0.3f;
  }
  ~PlusSurface() {
    g.reset();
    DeleteDC(dc);
  }
  HDC dc;
  std::unique_ptr<QyGdiGraphics> g;
  ArcPen pen{};
};

std::vector<uint32_t> Pixels(HDC dc) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &px, &w, &h);
  return px;
}

}  // namespace

// A plain pen's sample without a graphics context: one GDI line through the
// middle of the rectangle, 8 in from its sides.
TEST(DrawArcPenSample, APlainPenDrawsAcrossTheMiddleWithItsGdiPen) {
  HDC dc = PlatCreateSurfaceDC(140, 40, 96);
  ArcPen pen{};
  pen.Style = PS_SOLID;
  pen.Color = RGB(0, 0, 0xFF);
  pen.Width = 0.3f;
  const struct {
    RECT rect;
    std::string line;
  } rows[] = {
      {{10, 0, 110, 20}, "LineTo 18 10 102 10"},
      {{0, 5, 140, 36}, "LineTo 8 20 132 20"},  // (5 + 36) / 2 = 20
  };
  for (const auto& row : rows) {
    PlatDcStartRecording(dc);
    DrawArcPenSampleGdi(dc, &pen, row.rect);
    EXPECT_EQ(PlatDcRecordLines(dc, "LineTo"), std::vector<std::string>{row.line});
  }
  // The previous pen is selected again.
  HGDIOBJ before = SelectObject(dc, GetStockObject(BLACK_PEN));
  DrawArcPenSampleGdi(dc, &pen, rows[0].rect);
  EXPECT_EQ(SelectObject(dc, before), GetStockObject(BLACK_PEN));
  DeleteDC(dc);
}

// With a graphics context the sample goes through a GDI+ pen: the same place,
// no GDI line.
TEST(DrawArcPenSample, WithAGraphicsContextThroughAGdiplusPen) {
  PlusSurface s(120, 20);
  ASSERT_NE(s.g, nullptr);
  HDC dc = s.dc;
  PlatDcStartRecording(dc);
  DrawArcPenSample(s.g.get(), dc, &s.pen, RECT{10, 0, 110, 20});
  s.g->Flush();
  EXPECT_TRUE(PlatDcRecordLines(dc, "LineTo").empty());
  const std::vector<uint32_t> px = Pixels(dc);
  auto blue = [&](int x) { return (px[10 * 120 + x] & 0xFF) > 0xC0 && ((px[10 * 120 + x] >> 16) & 0xFF) < 0x40; };
  EXPECT_TRUE(blue(20));
  EXPECT_TRUE(blue(100));
  EXPECT_FALSE(blue(12));
  EXPECT_FALSE(blue(106));
}

// A vector-symbol pen's sample: from left + 12 to right - 12, its symbols at
// the smallest of the fitting ratio, 2 and the pen's factor, as drawn by the
// symbol line itself at that scale.
TEST(DrawArcPenSample, AVectorPenRepeatsItsSymbolAtTheScaleThatFits) {
  std::vector<uint8_t> symbol = symbology_test::HalfSquareSymbol();
  const struct {
    RECT rect;
    float factor;
    double scale;
  } rows[] = {
      {{0, 0, 200, 30}, 0, 1.0},      // no factor: 1
      {{0, 0, 200, 30}, 3, 2.0},      // at most twice the natural size
      {{0, 0, 200, 30}, 1.5f, 1.5},   // the pen's factor
      {{0, 0, 34, 30}, 3, 10 / (4 / 25.4 * 96)},  // 10 pixels hold 0.66 of one symbol
  };
  for (const auto& row : rows) {
    ArcPen pen{};
    pen.VSymbol = symbol.data();
    pen.VSymbolSize = static_cast<uint32_t>(symbol.size());
    pen.VpatFlags = kVpatHasSymbol | kVpatCapFlat;
    pen.Factor = row.factor;
    HDC drawn = PlatCreateSurfaceDC(200, 30, 96), expected = PlatCreateSurfaceDC(200, 30, 96);
    const RECT all{0, 0, 200, 30};
    FillRect(drawn, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(expected, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawArcPenSampleGdi(drawn, &pen, row.rect);
    const POINT line[2] = {{row.rect.left + 12, 15}, {row.rect.right - 12, 15}};
    double phase = 0;
    DrawVpatPenLine(nullptr, expected, symbol.data(), line, 2, row.scale, row.scale, 96, &phase, pen.VpatFlags);
    const std::vector<uint32_t> a = Pixels(drawn), b = Pixels(expected);
    EXPECT_EQ(a, b) << row.rect.right << " factor " << row.factor;
    EXPECT_NE(std::count(a.begin(), a.end(), 0xFFFFFFu), static_cast<long>(a.size())) << "nothing drawn";
    DeleteDC(drawn);
    DeleteDC(expected);
  }
}

// The fallback line of the user-dash drawing, and any plain polyline, goes
// through a GDI+ pen when a graphics context is given and GDI+ line drawing is
// on; without one through the GDI pen.
TEST(DrawArcPenPolyline, ThroughGdiplusWhenAGraphicsContextDrawsLines) {
  PlusSurface s(60, 20);
  ASSERT_NE(s.g, nullptr);
  QyGdiLib* lib = QyGdiLib::Instance();
  const int lineDraw = lib->LineDraw;
  lib->LineDraw = 1;
  HDC dc = s.dc;
  QyGdiGraphics* g = s.g.get();
  const ArcPen& pen = s.pen;
  const POINT line[2] = {{5, 10}, {55, 10}};
  PlatDcStartRecording(dc);
  EXPECT_EQ(DrawArcPenPolyline(g, dc, &pen, line, 2, 96), 1);
  g->Flush();
  EXPECT_TRUE(PlatDcRecordLines(dc, "Polyline").empty());
  const std::vector<uint32_t> px = Pixels(dc);
  EXPECT_GT(px[10 * 60 + 30] & 0xFF, 0xC0u);
  EXPECT_LT((px[10 * 60 + 30] >> 16) & 0xFF, 0x40u);
  PlatDcStartRecording(dc);
  EXPECT_EQ(DrawArcPenPolyline(nullptr, dc, &pen, line, 2, 96), 1);
  EXPECT_EQ(PlatDcRecordLines(dc, "Polyline"), (std::vector<std::string>{"Polyline 2 5 10 55 10"}));
  // GDI+ line drawing off: the GDI pen, graphics context or not.
  lib->LineDraw = 0;
  PlatDcStartRecording(dc);
  EXPECT_EQ(DrawArcPenPolyline(g, dc, &pen, line, 2, 96), 1);
  EXPECT_EQ(PlatDcRecordLines(dc, "Polyline"), (std::vector<std::string>{"Polyline 2 5 10 55 10"}));
  lib->LineDraw = lineDraw;
}
