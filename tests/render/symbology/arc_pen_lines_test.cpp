// Dash fitting and user-dash lines.
#include <gtest/gtest.h>

#include <vector>

#include "platform/plat_gdi.h"
#include "render/symbology/arc_pen_lines.h"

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
