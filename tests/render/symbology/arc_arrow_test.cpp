// Line-end decorations (ArcArrow) on the memory bitmap, through GDI and GDI+.
#include <gtest/gtest.h>

#include "../../support/dc_pixels.h"

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_gdi.h"
#include "platform/plat_gdiplus.h"
#include "platform/plat_mfc_gdi.h"
#include "render/symbology/arc_arrow.h"

namespace {

using test_support::PixelAt;

constexpr uint32_t kRed = 0x0000FF;  // COLORREF: red in the low byte
// The same red as PixelAt reports it, with red in bits 16 to 23. Drawing calls take kRed and pixel
// checks compare with kRedRgb; swapping them would compare red with blue.
constexpr uint32_t kRedRgb = 0xFF0000;

// Gives each test its own 200 x 120 surface at 96 dpi. The QyGdiLib instance is shared between
// tests, so its LineDraw switch is saved in SetUp and put back in TearDown; a test may change it
// freely.
class ArcArrowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = PlatCreateSurfaceDC(200, 120, 96);
    ASSERT_NE(dc_, nullptr);
    target_ = CDC(dc_);
    QyGdiLib* lib = QyGdiLib::Instance();
    lib->Startup();
    lineDraw_ = lib->LineDraw;
  }
  void TearDown() override {
    // The context was created over dc_, so it goes first. In tests that never call Plus() g_ is
    // still null and the delete does nothing.
    delete g_;
    DeleteDC(dc_);
    QyGdiLib::Instance()->LineDraw = lineDraw_;
  }
  // Switches GDI+ line drawing on and returns a context that the fixture owns. Call it once per
  // test: a second call would overwrite g_, and TearDown deletes only the pointer held there.
  // Smoothing is off so that shape edges do not blend with the page.
  QyGdiGraphics* Plus() {
    QyGdiLib::Instance()->LineDraw = 1;
    g_ = QyGdiLib::Instance()->CreateGraphics(dc_);
    g_->SetSmoothingMode(SmoothingModeNone);
    return g_;
  }
  // Draws one decoration and answers the calls it made.
  std::vector<std::string> Draw(int style, double size, double x0, double y0, double x1, double y1,
                                double offset = 0, uint32_t color = kRed, double width = 1,
                                QyGdiGraphics* g = nullptr) {
    PlatDcStartRecording(dc_);
    ArcArrow arrow(style, color, width);
    if (g != nullptr) arrow.SetGraphics(g);
    arrow.DrawOnDC(&target_, size, x0, y0, x1, y1, 2, offset);
    // Flushed before the record is read, so that the returned calls and any pixels checked
    // afterwards belong to a finished drawing.
    if (g != nullptr) g->Flush();
    return PlatDcRecordLines(dc_);
  }
  // Names of the drawing calls (selections and object calls left out).
  static std::vector<std::string> Names(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      // A record is the call's name, a space and its arguments. Without a space find gives npos
      // and substr keeps the whole string.
      const std::string name = c.substr(0, c.find(' '));
      if (name == "Polyline" || name == "PolyPolyline" || name == "PolyPolygon" || name == "Ellipse")
        out.push_back(name);
    }
    return out;
  }
  uint32_t At(int x, int y) const { return PixelAt(dc_, x, y); }
  // Coloured (not white) pixels in the row between the columns.
  int CountRow(int y, int x0, int x1) const {
    int n = 0;
    // Both end columns count, so 50 to 70 looks at 21 pixels; each comparison adds 0 or 1.
    for (int x = x0; x <= x1; ++x) n += At(x, y) != 0xFFFFFF;
    return n;
  }

  HDC dc_ = nullptr;
  CDC target_;
  QyGdiGraphics* g_ = nullptr;
  int lineDraw_ = 0;
};

}  // namespace

// The style keeps its remainder by 100 with the sign, so 143 gives 43 and -143 gives -43. The
// colour word 0x80123456 splits into opacity 0x80 in the top byte and colour 0x123456 below it.
// Width() rounds halves away from zero (2.5 to 3, -2.5 to -3), while ExactWidth() keeps the
// fraction.
TEST(ArcArrowRecord, StyleColourAndWidthFromTheConstructor) {
  struct Case {
    int style;
    int reduced;
  } cases[] = {{101, 1}, {143, 43}, {-1, -1}, {0, 0}, {-143, -43}};
  for (const Case& c : cases) EXPECT_EQ(c.reduced, ArcArrow(c.style, 0, 0).Style()) << c.style;
  ArcArrow a(2, 0x80123456u, 2.5);
  EXPECT_EQ(0x80, a.Alpha());
  EXPECT_EQ(0x123456, a.Color());
  EXPECT_EQ(3, a.Width());
  EXPECT_DOUBLE_EQ(2.5, a.ExactWidth());
  EXPECT_EQ(-3, ArcArrow(1, 0, -2.5).Width());
}

// The check takes the code as it stands: 101 is refused here although ArcArrow reduces it to 1 and
// draws it. Code 0 is valid but draws nothing.
TEST(ArcArrowRecord, ValidStylesAreTheTableValuesUnreduced) {
  for (int code : {0, 1, 7, 11, 14, 21, 28, 31, 39, 43}) EXPECT_EQ(1, IsValidArrowStyle(code)) << code;
  for (int code : {8, 15, 20, 29, 30, 44, 101, -1, 10}) EXPECT_EQ(0, IsValidArrowStyle(code)) << code;
}

TEST_F(ArcArrowTest, EachStyleEndsInItsPrimitives) {
  struct Case {
    int style;
    std::vector<std::string> calls;
  } cases[] = {
      {1, {"PolyPolyline"}},
      {2, {"PolyPolygon"}},
      {3, {"PolyPolygon"}},
      {4, {"PolyPolygon"}},
      {5, {"PolyPolygon"}},
      {6, {"Ellipse"}},
      {7, {"PolyPolygon"}},
      {11, {"PolyPolyline", "PolyPolygon"}},
      {12, {"PolyPolygon", "PolyPolygon"}},
      {23, {"PolyPolygon", "Ellipse"}},
      {21, {"PolyPolyline", "Ellipse"}},
      {25, {"PolyPolyline", "PolyPolygon"}},
      {31, {"Polyline"}},
      {32, {"Polyline"}},
      {33, {"PolyPolygon"}},
      {34, {"PolyPolygon"}},
      {35, {"Ellipse"}},
      {36, {"Ellipse"}},
      {37, {"PolyPolygon"}},
      {38, {"PolyPolygon"}},
      {39, {"Ellipse"}},
      {40, {"Polyline"}},
      {41, {"PolyPolyline"}},
      {42, {"Polyline"}},
      {43, {"Polyline"}},
      {101, {"PolyPolyline"}},
      {0, {}},
      {-1, {}},
      {8, {}},
      {15, {}},
      {20, {}},
      {29, {}},
      {30, {}},
      {44, {}},
  };
  // No graphics context is passed, so these are the GDI calls. Whole lists are compared, which
  // also fixes the order: style 11 must stroke its PolyPolyline before it fills its PolyPolygon.
  for (const Case& c : cases) EXPECT_EQ(c.calls, Names(Draw(c.style, 20, 20, 60, 100, 60))) << c.style;
}

// A Polyline record holds the point count, then the first and the last point. The closed triangle
// therefore shows four points with E, (100, 60), at both ends.
TEST_F(ArcArrowTest, OutlinesAndSlashEndWhereTheShapesSay) {
  auto has = [](const std::vector<std::string>& calls, const std::string& line) {
    return std::find(calls.begin(), calls.end(), line) != calls.end();
  };
  // The narrow outline triangle closes at E; the slash runs from E + 0.7a(u + n) to E - 0.7a(u + n).
  EXPECT_TRUE(has(Draw(43, 20, 20, 60, 100, 60), "Polyline 4 100 60 100 60"));
  // With a = 10, u = (1, 0) and n = (0, -1), 0.7a(u + n) is (7, -7), which leads from (100, 60) to
  // (107, 53) and, negated, to (93, 67).
  EXPECT_TRUE(has(Draw(42, 10, 20, 60, 100, 60), "Polyline 2 107 53 93 67"));
}

TEST_F(ArcArrowTest, BarbsOfTheWideAndNarrowPairs) {
  // Through GDI+ each barb is recorded as its own line with both ends, so the exact geometry can
  // be compared, including which barb comes first.
  QyGdiGraphics* g = Plus();
  // Segment (20, 60)-(120, 60), size 10: wide barbs 9 back and 3 aside, narrow ones 10 back and 2 aside.
  EXPECT_EQ((std::vector<std::string>{"GdipDrawLineI 120 60 111 57", "GdipDrawLineI 120 60 111 63"}),
            Draw(1, 10, 20, 60, 120, 60, 0, kRed, 1, g));
  EXPECT_EQ((std::vector<std::string>{"GdipDrawLineI 120 60 110 58", "GdipDrawLineI 120 60 110 62"}),
            Draw(41, 10, 20, 60, 120, 60, 0, kRed, 1, g));
  // Pointing the other way and straight down.
  EXPECT_EQ((std::vector<std::string>{"GdipDrawLineI 20 60 29 63", "GdipDrawLineI 20 60 29 57"}),
            Draw(1, 10, 120, 60, 20, 60, 0, kRed, 1, g));
  // The first barb lies on the side (uy, -ux) of the direction u. Downwards u is (0, 1), so that
  // side is +x: 9 back and 3 aside from (60, 100) gives (63, 91).
  EXPECT_EQ((std::vector<std::string>{"GdipDrawLineI 60 100 63 91", "GdipDrawLineI 60 100 57 91"}),
            Draw(1, 10, 60, 0, 60, 100, 0, kRed, 1, g));
}

// The offset moves the tip back along the segment: 120 - 10 = 110, and -5 gives 125. It is not
// limited to the length of 100, so 150 puts the tip at -30, before the start.
TEST_F(ArcArrowTest, OffsetSetsTheDecorationBackOrBeyond) {
  QyGdiGraphics* g = Plus();
  struct Case {
    double offset;
    const char* first;
  } cases[] = {{10, "GdipDrawLineI 110 60 101 57"}, {-5, "GdipDrawLineI 125 60 116 57"},
               {150, "GdipDrawLineI -30 60 -39 57"}};
  for (const Case& c : cases) EXPECT_EQ(c.first, Draw(1, 10, 20, 60, 120, 60, c.offset, kRed, 1, g)[0]) << c.offset;
}

TEST_F(ArcArrowTest, SolidArrowheadPointsAlongTheSegment) {
  Draw(2, 20, 20, 60, 100, 60);
  EXPECT_EQ(kRedRgb, At(94, 60));
  EXPECT_EQ(kRedRgb, At(84, 64));
  EXPECT_EQ(0xFFFFFFu, At(104, 60));
  // Eight aside is outside the head this close to the tip, whereas 10 pixels further back it still
  // covers 4 aside.
  EXPECT_EQ(0xFFFFFFu, At(94, 68));
  // The mirror image for a segment drawn right to left.
  Draw(2, 20, 180, 30, 120, 30);
  EXPECT_EQ(kRedRgb, At(126, 30));
  EXPECT_EQ(0xFFFFFFu, At(116, 30));
}

// Both halves are probed 14 behind E and 3 to either side of the line, on rows far enough apart
// not to touch.
TEST_F(ArcArrowTest, HalfArrowheadsLieOnOppositeSides) {
  // Code 3 keeps the left barb (above a left-to-right line on the device), code 4 the right one.
  Draw(3, 30, 20, 30, 100, 30);
  EXPECT_EQ(kRedRgb, At(86, 27));
  EXPECT_EQ(0xFFFFFFu, At(86, 33));
  Draw(4, 30, 20, 90, 100, 90);
  EXPECT_EQ(0xFFFFFFu, At(86, 87));
  EXPECT_EQ(kRedRgb, At(86, 93));
}

TEST_F(ArcArrowTest, BarIsAtLeastTwoThick) {
  Draw(5, 20, 20, 30, 60, 30, 0, kRed, 1);
  Draw(5, 20, 20, 90, 60, 90, 0, kRed, 4);
  // The tolerance accepts 1 to 3 pixels for the pen of width 1 and 3 to 5 for the pen of width 4.
  EXPECT_NEAR(2, CountRow(30, 50, 70), 1);
  EXPECT_NEAR(4, CountRow(90, 50, 70), 1);
  // With a = 20 the bar reaches about 6.8 to each side of y = 30, so 26 is covered and 21 is not.
  EXPECT_EQ(kRedRgb, At(60, 26));  // across the line, about 0.342 a to each side
  EXPECT_EQ(0xFFFFFFu, At(60, 21));
}

TEST_F(ArcArrowTest, WhiteShapesAreFilledWhiteInsideTheirOutline) {
  // The page is painted black first; on a white page a white filling could not be told from an
  // untouched inside.
  HBRUSH black = CreateSolidBrush(0);
  const RECT all{0, 0, 200, 120};
  FillRect(dc_, &all, black);
  DeleteObject(black);
  Draw(35, 20, 20, 60, 100, 60);  // white circle, outlined
  Draw(36, 20, 20, 60, 160, 60);  // stroked circle, hollow
  EXPECT_EQ(0xFFFFFFu, At(100, 60));
  EXPECT_EQ(kRedRgb, At(100, 50));
  EXPECT_EQ(0u, At(160, 60));
  EXPECT_EQ(kRedRgb, At(160, 50));
}

TEST_F(ArcArrowTest, CapBulgesBeyondTheEndAndCupOpensAway) {
  Draw(31, 20, 20, 30, 100, 30);
  EXPECT_EQ(kRedRgb, At(100, 30));  // through E
  EXPECT_EQ(0xFFFFFFu, At(101, 30));
  EXPECT_EQ(kRedRgb, At(90, 20));  // its ends a/2 behind E
  Draw(32, 20, 20, 90, 100, 90);
  EXPECT_EQ(kRedRgb, At(100, 90));
  EXPECT_EQ(kRedRgb, At(108, 100));  // its ends about a/2 beyond E
  EXPECT_EQ(kRedRgb, At(108, 80));
  EXPECT_EQ(0xFFFFFFu, At(99, 90));
}

// Opacity 0x80 is about one half. Red over white keeps its red channel near 255 while green and
// blue drop, so the blend is neither pure red nor white.
TEST_F(ArcArrowTest, OpacityAppliesToGdiplusOnlyAndNeverToTheDot) {
  QyGdiGraphics* g = Plus();
  Draw(2, 20, 20, 30, 100, 30, 0, 0x80000000u | kRed, 1, g);
  const uint32_t blended = At(94, 30);
  EXPECT_NE(kRedRgb, blended);
  EXPECT_NE(0xFFFFFFu, blended);
  EXPECT_GT((blended >> 16) & 0xFF, 0xF0u);
  Draw(6, 20, 20, 90, 100, 90, 0, 0x80000000u | kRed, 1, g);
  EXPECT_EQ(kRedRgb, At(100, 90));
  // Without the context the same word draws opaque.
  ArcArrow plain(2, 0x80000000u | kRed, 1);
  plain.DrawOnDC(&target_, 20, 20, 60, 100, 60, 2, 0);
  EXPECT_EQ(kRedRgb, At(94, 60));
}

TEST_F(ArcArrowTest, DisabledLineDrawingFallsBackToGdi) {
  QyGdiGraphics* g = Plus();
  QyGdiLib::Instance()->LineDraw = 0;
  // Names leaves GdipDrawLineI out, so a drawing through GDI+ would give an empty list here.
  // LineDraw has to be cleared after Plus(), which sets it to 1.
  EXPECT_EQ((std::vector<std::string>{"PolyPolyline"}), Names(Draw(1, 10, 20, 60, 120, 60, 0, kRed, 1, g)));
}

TEST_F(ArcArrowTest, ZeroLengthSegmentCollapsesOntoTheEnd) {
  EXPECT_TRUE(Names(Draw(34, 20, 50, 50, 50, 50)).empty());  // the square needs a direction
  EXPECT_EQ((std::vector<std::string>{"Ellipse"}), Names(Draw(39, 20, 50, 50, 50, 50)));
  // The pixel 5 left of the end stays white, although on a left-to-right segment the same head
  // covers the pixel 6 behind its tip.
  Draw(2, 20, 150, 50, 150, 50);
  EXPECT_EQ(0xFFFFFFu, At(145, 50));
}

