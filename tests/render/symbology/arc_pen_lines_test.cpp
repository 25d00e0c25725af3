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

template <class T>
void PutAt(std::vector<uint8_t>& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

// A 4 x 2 mm vector symbol, frame (0, -1)-(4, 1): one red square part
// (0, -1)-(2, 1).
std::vector<uint8_t> SquareSymbol() {
  const double pts[5][2] = {{0, -1}, {0, 1}, {2, 1}, {2, -1}, {0, -1}};
  std::vector<uint8_t> b(56 + 116 + 24 * 5, 0);
  PutAt<int32_t>(b, 0, 56);
  PutAt<double>(b, 8, 0), PutAt<double>(b, 16, -1), PutAt<double>(b, 24, 4), PutAt<double>(b, 32, 1);
  PutAt<int32_t>(b, 44, 1);
  PutAt<int32_t>(b, 56, 2);
  PutAt<int32_t>(b, 60, 5);
  PutAt<uint32_t>(b, 64 + 40, RGB(0xE0, 0, 0));
  for (int i = 0; i < 5; ++i) {
    PutAt<double>(b, 172 + 24 * i, pts[i][0]);
    PutAt<double>(b, 172 + 24 * i + 8, pts[i][1]);
  }
  return b;
}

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
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  HDC dc = PlatCreateSurfaceDC(120, 20, 96);
  RECT all{0, 0, 120, 20};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  std::unique_ptr<QyGdiGraphics> g(lib->CreateGraphics(dc));
  ASSERT_NE(g, nullptr);
  g->SetSmoothingMode(SmoothingModeNone);
  ArcPen pen{};
  pen.Style = PS_SOLID;
  pen.Color = RGB(0, 0, 0xFF);
  pen.Width = 0.3f;
  PlatDcStartRecording(dc);
  DrawArcPenSample(g.get(), dc, &pen, RECT{10, 0, 110, 20});
  g->Flush();
  EXPECT_TRUE(PlatDcRecordLines(dc, "LineTo").empty());
  const std::vector<uint32_t> px = Pixels(dc);
  auto blue = [&](int x) { return (px[10 * 120 + x] & 0xFF) > 0xC0 && ((px[10 * 120 + x] >> 16) & 0xFF) < 0x40; };
  EXPECT_TRUE(blue(20));
  EXPECT_TRUE(blue(100));
  EXPECT_FALSE(blue(12));
  EXPECT_FALSE(blue(106));
  g.reset();
  DeleteDC(dc);
}

// A vector-symbol pen's sample: from left + 12 to right - 12, its symbols at
// the smallest of the fitting ratio, 2 and the pen's factor, as drawn by the
// symbol line itself at that scale.
TEST(DrawArcPenSample, AVectorPenRepeatsItsSymbolAtTheScaleThatFits) {
  std::vector<uint8_t> symbol = SquareSymbol();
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
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  const int lineDraw = lib->LineDraw;
  lib->LineDraw = 1;
  HDC dc = PlatCreateSurfaceDC(60, 20, 96);
  RECT all{0, 0, 60, 20};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  std::unique_ptr<QyGdiGraphics> g(lib->CreateGraphics(dc));
  ASSERT_NE(g, nullptr);
  g->SetSmoothingMode(SmoothingModeNone);
  ArcPen pen{};
  pen.Style = PS_SOLID;
  pen.Color = RGB(0, 0, 0xFF);
  pen.Width = 0.3f;
  const POINT line[2] = {{5, 10}, {55, 10}};
  PlatDcStartRecording(dc);
  EXPECT_EQ(DrawArcPenPolyline(g.get(), dc, &pen, line, 2, 96), 1);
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
  EXPECT_EQ(DrawArcPenPolyline(g.get(), dc, &pen, line, 2, 96), 1);
  EXPECT_EQ(PlatDcRecordLines(dc, "Polyline"), (std::vector<std::string>{"Polyline 2 5 10 55 10"}));
  lib->LineDraw = lineDraw;
  g.reset();
  DeleteDC(dc);
}
