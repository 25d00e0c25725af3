// The scale-bar control: the round lengths it chooses, its colour texts,
// and the bar and labels it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/dc_lines.h"
#include "foundation/qy_draw_scale_ticks.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_gdi.h"
#include "ui/qy_scale_bar.h"

namespace {

TEST(QyScaleBarTest, LengthsAreRoundedToFewSegmentsOfAPowerOfTen) {
  struct Case {
    double metres;
    int unit, count;
    double segment;
  } const cases[] = {
      {0.25, QyScaleBar::kMillimetres, 2, 0.1},
      {0.0042, QyScaleBar::kMillimetres, 4, 0.001},
      {38, QyScaleBar::kMetres, 3, 10},
      {61, QyScaleBar::kMetres, 5, 10},  // 6 is shown as 5
      {750, QyScaleBar::kMetres, 10, 100},
      {1500, QyScaleBar::kMetres, 10, 100},  // one kilometre segment: ten of 100 m
      {2500, QyScaleBar::kKilometres, 2, 1000},
      {15000, QyScaleBar::kKilometres, 10, 1000},
      {5, QyScaleBar::kMetres, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metres);
    QyScaleBar bar;
    bar.ChooseLength(c.metres);
    EXPECT_EQ(bar.IsShown(), 1);
    EXPECT_EQ(bar.unit, c.unit);
    EXPECT_EQ(bar.segmentCount, c.count);
    EXPECT_DOUBLE_EQ(bar.segmentLength, c.segment);
  }
  QyScaleBar bar;
  bar.SetShown(1);
  bar.ChooseLength(0.0005);
  EXPECT_EQ(bar.IsShown(), 0) << "below a millimetre the bar is off";
}

TEST(QyScaleBarTest, AFixedSegmentCountComesFromTheSettings) {
  QyWriteProfileInt(u"ScaleBar", u"NDIGIT", 4);
  QyScaleBar bar;
  bar.ChooseLength(38);
  EXPECT_EQ(bar.segmentCount, 4);
  EXPECT_DOUBLE_EQ(bar.segmentLength, 10);
  // Fitting shrinks the length while the bar is more than 1.2 times the box.
  HDC dc = PlatCreateSurfaceDC(200, 60, 96);
  RECT box{0, 0, 100, 60};
  bar.SetShown(1);
  bar.DrawFitted(dc, &box, 1.0, 96, nullptr);  // 100 m: 4 x 100 m first
  EXPECT_LE(bar.segmentCount * bar.segmentLength + 16, 1.2 * 100);
  DeleteDC(dc);
  QyWriteProfileInt(u"ScaleBar", u"NDIGIT", 0);
}

TEST(QyScaleBarTest, ColourTextsReadRedGreenAndBlue) {
  const std::pair<std::u16string, COLORREF> cases[] = {{u"RGB(255,0,0)", RGB(255, 0, 0)},
                                                       {u"0 128 255", RGB(0, 128, 255)},
                                                       {u"10/20/30", RGB(10, 20, 30)},
                                                       {u"7", RGB(7, 0, 0)},
                                                       {u"", 0}};
  for (const auto& [text, colour] : cases) EXPECT_EQ(QyColorFromText(text), colour);
}

using test_support::RecordedLines;
using test_support::Segment;

// Three segments of 10 m at 0.25 m a 96-dpi pixel: four ticks 40 pixels
// (at 96 dpi) apart, a
// line along the middle, end labels "0", "30" and "m", division labels
// where half a segment is wider than the end label.
TEST(QyScaleBarTest, TheBarIsDrawnWithTicksAndLabels) {
  QyWriteProfileInt(u"ScaleBar", u"Mode", 2);
  for (int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    HDC dc = PlatCreateSurfaceDC(400, 120, dpi);
    QyScaleBar bar;
    bar.SetShown(1);
    const RECT box{0, 0, 400, 120};
    PlatDcStartRecording(dc);
    bar.Draw(dc, &box, QyScaleBar::kMetres, 10, 3, 0.25 * 96 / dpi, dpi, nullptr);
    const std::vector<Segment> lines = RecordedLines(dc);
    std::vector<long long> ticks;
    const int e = dpi * 5 / 96;
    for (const Segment& s : lines)
      if (s.x1 == s.x2) {
        EXPECT_EQ(s.y2 - s.y1, 2 * e);
        ticks.push_back(s.x1);
      }
    ASSERT_EQ(ticks.size(), 4u);
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(ticks[i] - ticks[i - 1], 40 * dpi / 96, 1);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4].x1, ticks[0]);
    EXPECT_EQ(lines[4].x2, ticks[3] + 1);
    // The bar and its unit text are centred in the box.
    EXPECT_NEAR((ticks[0] + ticks[3]) / 2.0, 200, 20);
    std::multiset<long long> counts;
    for (const std::string& text : PlatDcRecordLines(dc, "TextOutW")) {
      std::istringstream in(text.substr(text.find(' ') + 1));
      long long x = 0, y = 0, n = 0;
      in >> x >> y >> n;
      counts.insert(n);
    }
    // "30", "m", "0", then "10" and "20" at the divisions.
    EXPECT_EQ(counts, (std::multiset<long long>{1, 1, 2, 2, 2}));
    DeleteDC(dc);
  }
  QyWriteProfileInt(u"ScaleBar", u"Mode", 0);
}

// The shapes of the bar: ladder, blocks, divisions, ends only.
TEST(QyScaleBarTest, EachModeHasItsShape) {
  struct Case {
    int mode;
    size_t lines, rectangles;
  } const cases[] = {
      {0, 4 + 2, 0},          // ticks 0..3, middle and bottom lines
      {1, 2, 3},              // end ticks, three blocks (divisions off)
      {2, 4 + 1, 0},
      {3, 2 + 1, 0},
      {10, 4 + 2, 0},         // three segments: no fine divisions
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    HDC dc = PlatCreateSurfaceDC(300, 60, 96);
    PlatDcStartRecording(dc);
    QyDrawScaleTicks(c.mode, 10, 30, dc, 3, 10, 0.5, 5, 0);
    EXPECT_EQ(PlatDcRecordLines(dc, "LineTo").size(), c.lines);
    EXPECT_EQ(PlatDcRecordLines(dc, "Rectangle").size(), c.rectangles);
    DeleteDC(dc);
  }
  // Fine divisions in the first of two segments: five more ticks.
  HDC dc = PlatCreateSurfaceDC(300, 60, 96);
  PlatDcStartRecording(dc);
  QyDrawScaleTicks(10, 10, 30, dc, 2, 10, 0.5, 5, 0);
  EXPECT_EQ(PlatDcRecordLines(dc, "LineTo").size(), 3u + 5u + 2u);
  DeleteDC(dc);
}

}  // namespace
