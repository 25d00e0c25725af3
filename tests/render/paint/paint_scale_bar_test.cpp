// The renderer's scale bar: the round lengths it chooses, where each style
// puts its lines, blocks and boxes (read back from the pixels), the same
// physical size at every resolution, nautical miles, the vertical bar, the
// cases that draw nothing, and its colours and background from the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../support/dc_lines.h"
#include "../../support/dc_pixels.h"
#include "../../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "graphics/qy_gdi_graphics.h"
#include "paint_project_fixture.h"
#include "platform/plat_gdi_print.h"
#include "platform/plat_gdiplus.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_scale_bar.h"
#include "render/paint/paint_stage_codes.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kGrey = 0x808080;
constexpr uint32_t kRed = 0xFF0000;  // as read back: 0xRRGGBB

// The scale denominator at which one device pixel is `metres` on the ground.
double ScaleFor(double metresPerPixel, int dpi) { return metresPerPixel * 1000 / (25.4 / dpi); }

// The number of pixels of one colour (0xRRGGBB).
int CountOf(HDC dc, uint32_t colour) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &px, &w, &h);
  return static_cast<int>(std::count_if(px.begin(), px.end(), [&](uint32_t p) { return (p & 0xFFFFFF) == colour; }));
}

class ScaleBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    // Red labels keep the text apart from the black lines in the pixels.
    QyWriteProfileString(u"ScaleBar2", u"TextColor", u"RGB(255,0,0)");
    mode.switches.ScaleBar2 = 1;
  }
  void TearDown() override {
    if (dc != nullptr) DeleteDC(dc);
    QyResetProfileStore();
  }
  // A renderer on a fresh surface of width x height at dpi, showing
  // metresPerPixel on the ground per pixel.
  OrvPaint& Make(int width, int height, int dpi, double metresPerPixel, uint32_t background = kWhite) {
    if (dc != nullptr) DeleteDC(dc);
    dc = PlatCreateSurfaceDC(width, height, dpi);
    if (background != kWhite) {
      HBRUSH brush = CreateSolidBrush(RGB(background >> 16, (background >> 8) & 0xFF, background & 0xFF));
      const RECT all{0, 0, width, height};
      FillRect(dc, &all, brush);
      DeleteObject(brush);
    }
    pixels.clear();
    paint = std::make_unique<OrvPaint>();
    paint->dc = dc;
    paint->dpi = dpi;
    paint->clientRect = QyDRect(0, 0, width, height);
    paint->scaleDenominator = ScaleFor(metresPerPixel, dpi);
    paint->dispMode = &mode;
    return *paint;
  }
  void Save(const char* name) {
    if (const char* dir = std::getenv("VELUNOR_PNG_DIR")) PlatDcSavePng(dc, (std::string(dir) + "/" + name).c_str());
  }
  // A pixel as 0xRRGGBB (0 outside), from one reading of the surface taken
  // at the first call after Make.
  uint32_t At(int x, int y) {
    if (pixels.empty()) PlatDcReadPixels(dc, &pixels, &width, &height);
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
  }
  // The middle line of a bar whose start line is at x: the top of its black
  // run plus the half height.
  int MiddleAt(int x, int dpi) {
    for (int y = 0; y < height || pixels.empty(); ++y)
      if (At(x, y) == kBlack) return y + dpi * 5 / 96;
    return -1;
  }

  TestScratch scratch;
  FakeDisplayMode mode;
  std::unique_ptr<OrvPaint> paint;
  HDC dc = nullptr;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
};

TEST(ScaleBarLength, RoundLengthsOfTheGroundTheBarMayCover) {
  struct Case {
    int style;
    double ground;
    int unit;
    double segment;
    int count;
  } const cases[] = {
      {0, 0.0000042, -1, 0.000001, 4},  // micrometres
      {0, 0.00076, -1, 0.0001, 10},     // 760 um: ten of 100 um
      {0, 0.25, 0, 0.1, 2},             // millimetres
      {0, 0.0042, 0, 0.001, 4},
      {0, 5, 1, 1, 5},
      {0, 1, 1, 1, 1},                  // one metre stays one segment
      {0, 12, 1, 1, 10},                // one 10 m segment becomes ten of 1 m
      {0, 38, 1, 10, 3},
      {0, 61, 1, 10, 5},                // 6 shows as 5
      {0, 760, 1, 100, 10},             // longer than the box
      {0, 1500, 1, 100, 10},            // ten of 100 m read 1000 m, not 1 km
      {0, 2500, 2, 1000, 2},
      {0, 15000, 2, 1000, 10},          // ten of 1 km read 10 km
      {1, 940, 1, 100, 10},
      {12, 12, 1, 1, 10},               // the tens digit does not change the length
      {2, 760, 1, 100, 6},              // compact: 7 to 9 give six
      {2, 38, 1, 10, 4},                // compact: 3 gives four
      {3, 1200, 2, 1000, 1},            // compact: one long segment stays
      {2, 0.0042, 0, 0.001, 4},         // below a metre the compact counts do not apply
      {3, 0.0078, 0, 0.001, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "style " << c.style << " ground " << c.ground);
    int unit = 99, count = 0;
    double segment = 0;
    ASSERT_EQ(1, OrvPaint::ChooseScaleBarLength(c.style, c.ground, &unit, &segment, &count));
    EXPECT_EQ(c.unit, unit);
    EXPECT_DOUBLE_EQ(c.segment, segment);
    EXPECT_EQ(c.count, count);
  }
  for (double ground : {0.0, 0.0000009, -5.0, std::nan("")}) {
    int unit = 99, count = 0;
    double segment = 0;
    EXPECT_EQ(0, OrvPaint::ChooseScaleBarLength(0, ground, &unit, &segment, &count)) << ground;
  }
}

TEST(ScaleBarLength, LabelsInTheChosenUnit) {
  struct Case {
    int segments;
    double length;
    int unit;
    bool nm;
    std::u16string label, unitText;
  } const cases[] = {
      {10, 100, 1, false, u"1000", u" m"},   {10, 1000, 2, false, u"10", u" km"},
      {2, 0.1, 0, false, u"200", u" mm"},    {4, 0.000001, -1, false, u"4", u"μm"},
      {4, 1, 1, true, u"4", u"NM"},          {5, 0.1, 0, true, u"0.5", u"NM"},
      {2, 1000, 2, true, u"2000", u"NM"},    {3, 0.0001, -1, true, u"0.0", u"NM"},
      {5, 100, 1, false, u"500", u" m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.label, scale_bar::LengthLabel(c.segments, c.length, c.unit, c.nm));
    EXPECT_EQ(c.unitText, scale_bar::UnitText(c.unit, c.nm));
  }
}

// One metre a pixel over a 400-pixel box: four segments of 100 m, one each
// 100 pixels from x = 205 (box left 200 + half height 5).
TEST_F(ScaleBarTest, EachStyleDrawsItsLinesAndBlocks) {
  struct Case {
    int style;
    bool divisionLine;  // a line at the first boundary, above the middle
    bool bottomLine;    // a line along the bottom in an open segment
    bool oddFilled;     // the first segment's lower half is filled
  } const cases[] = {
      {0, true, true, false},   // ladder
      {1, true, false, true},   // blocks
      {4, true, false, true},   {9, true, false, true},
      {22, true, false, false},  // divisions and a middle line
      {23, false, false, false}, // end lines and a middle line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    OrvPaint& p = Make(800, 400, 96, 1.0);
    p.DrawScaleBar(c.style, 0);
    const int ym = MiddleAt(205, 96);
    ASSERT_GT(ym, 300);
    const int h = 5;
    // The start and end lines run from top to bottom.
    EXPECT_EQ(kBlack, At(205, ym - h + 1));
    EXPECT_EQ(kBlack, At(605, ym - h + 1));
    EXPECT_EQ(kWhite, At(606, ym - h + 1));
    EXPECT_EQ(c.divisionLine, At(305, ym - h + 1) == kBlack);
    // The middle line in the open ladder and line styles; the top of the
    // blocks otherwise.
    EXPECT_EQ(kBlack, At(255, ym));
    EXPECT_EQ(kWhite, At(255, ym - 2));
    EXPECT_EQ(c.bottomLine, At(255, ym + h) == kBlack);
    EXPECT_EQ(c.oddFilled, At(255, ym + 2) == kBlack);
    EXPECT_EQ(kWhite, At(355, ym + 2));  // even blocks stay white
    if (c.oddFilled) {
      EXPECT_EQ(kBlack, At(455, ym + 2));
    }
    // The labels sit above the bar.
    const RECT text = test_support::ColourBox(dc, kRed);
    EXPECT_LT(text.bottom, ym - h + 1);
    EXPECT_GT(text.right, 605);  // the total with its unit after the end
    EXPECT_LT(text.left, 210);   // "0" at the start
  }
  Save("scale_bar_blocks.png");
}

TEST_F(ScaleBarTest, TensDigitOneSubdividesAShortBar) {
  // Half a metre a pixel over the 400-pixel box: 200 m, two segments of
  // 100 m, 200 pixels each.
  OrvPaint& p = Make(800, 400, 96, 0.5);
  p.DrawScaleBar(10, 0);
  const int ym = MiddleAt(205, 96);
  // Tenths of the first segment: 20 pixels apart, from the bottom up, the
  // fifth to the top, the others a quarter of the half height short of it.
  auto topAt = [&](int x) {
    int y = ym - 10;
    while (y < ym + 10 && At(x, y) != kBlack) ++y;
    return y;
  };
  for (int m = 1; m <= 5; ++m) {
    const int x = 205 + 20 * m;
    EXPECT_EQ(kBlack, At(x, ym + 3)) << m;
    EXPECT_EQ(m == 5 ? topAt(205) : topAt(205) + 1, topAt(x)) << m;
  }
  EXPECT_EQ(kWhite, At(205 + 20 * 6, ym + 3));
  Save("scale_bar_tenths.png");
  // Without the tens digit there are none.
  Make(800, 400, 96, 0.5).DrawScaleBar(0, 0);
  EXPECT_EQ(kWhite, At(225, ym + 3));
}

TEST_F(ScaleBarTest, CompactStylesFoldTheSegmentsIntoALabelledBox) {
  // Style 2: a 120-pixel box covering 760 m chooses six of 100 m, shown as
  // two of 300 m from x = 64 + 5.
  OrvPaint& p = Make(800, 400, 96, 760.0 / 120, kGrey);
  PlatDcStartRecording(dc);
  p.DrawScaleBar(2, 0);
  std::vector<long long> xs;
  for (const auto& line : test_support::RecordedLines(dc))
    if (line.x1 == line.x2) xs.push_back(line.x1);
  const double s = 300 / (760.0 / 120);
  EXPECT_EQ((std::vector<long long>{69, static_cast<long long>(69 + s + 0.5), static_cast<long long>(69 + 2 * s + 0.5)}),
            xs);
  const int ym = MiddleAt(69, 96);
  // The white box behind, labels below the bar in black, not the text colour.
  EXPECT_EQ(kWhite, At(66, ym));
  EXPECT_EQ(kGrey, At(40, ym));
  EXPECT_EQ(0, CountOf(dc, kRed));
  Save("scale_bar_compact2.png");

  // Style 3: a 60-pixel box of 1 m pixels covers 60 m: five of 10 m, one
  // segment of 50 m from x = 12 + 5, its one label centred below.
  OrvPaint& q = Make(800, 400, 96, 1.0, kGrey);
  q.DrawScaleBar(3, 0);
  const int y3 = MiddleAt(17, 96);
  EXPECT_EQ(kBlack, At(67, y3 - 3));
  EXPECT_EQ(kBlack, At(42, y3));
  EXPECT_NE(kBlack, At(42, y3 - 3));  // no division between
  const RECT text = test_support::ColourBox(dc, kRed);
  ASSERT_LE(text.left, text.right);
  EXPECT_GT(text.top, y3 + 5);
  EXPECT_NEAR((text.left + text.right) / 2.0, 42, 3);
  Save("scale_bar_compact3.png");
}

TEST_F(ScaleBarTest, TheCompactBoxIsHalfWhiteThroughGdiPlusAndOpaqueOnAPrinter) {
  struct Case {
    int dpi;
    int printer;
    bool withGraphics;
    uint32_t expected;
  } const cases[] = {
      {96, 0, true, 0xC0C0C0},    // half-transparent white over grey
      {96, 0, false, kWhite},     // no GDI+ surface: opaque
      {300, 1, true, kWhite},     // printing at 300 dpi: opaque
      {150, 1, true, 0xC0C0C0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    OrvPaint& p = Make(800 * c.dpi / 96, 400 * c.dpi / 96, c.dpi, 1.0 * 96 / c.dpi, kGrey);
    p.printer = c.printer;
    GpGraphics* native = nullptr;
    QyGdiGraphics graphics;
    if (c.withGraphics) {
      ASSERT_EQ(0, GdipCreateFromHDC(dc, &native));
      graphics.Init(native);
      p.graphics = &graphics;
    }
    p.DrawScaleBar(2, 0);
    graphics.Flush();
    const int x = (64 + 5) * c.dpi / 96;
    const int ym = MiddleAt(x, c.dpi);
    const uint32_t got = At(x - 2, ym);
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.expected >> shift) & 0xFF), 3);
    p.graphics = nullptr;
  }
}

TEST_F(ScaleBarTest, APrintedBarHasItsScreenSize) {
  // The same view (800 x 400 screen pixels) at 96 and at 192 dpi.
  RECT bars[2], texts[2];
  for (int i = 0; i < 2; ++i) {
    const int dpi = 96 * (i + 1);
    OrvPaint& p = Make(800 * (i + 1), 400 * (i + 1), dpi, 1.0 / (i + 1));
    p.DrawScaleBar(1, 0);
    bars[i] = test_support::ColourBox(dc, kBlack);
    texts[i] = test_support::ColourBox(dc, kRed);
    Save(i == 0 ? "scale_bar_96.png" : "scale_bar_192.png");
  }
  EXPECT_NEAR(bars[1].left, 2 * bars[0].left, 2);
  EXPECT_NEAR(bars[1].right, 2 * bars[0].right, 2);
  EXPECT_NEAR(bars[1].bottom - bars[1].top, 2 * (bars[0].bottom - bars[0].top), 2);
  EXPECT_NEAR(texts[1].bottom - texts[1].top, 2 * (texts[0].bottom - texts[0].top), 3);
  EXPECT_NEAR(texts[1].right, 2 * texts[0].right, 6);
}

TEST_F(ScaleBarTest, NauticalMilesMeasureTheBarInMilesOfOneArcMinute) {
  // 18.52 m a pixel: the 400-pixel box covers 4 NM (four segments of 1 NM,
  // 100 pixels each), where metric units would give ten of 1 km (54 px).
  mode.switches.ScaleBar2 = 2;
  QyWriteProfileInt(u"SystemEnvMgr", u"ScaleBarBk", 1);  // one pass, no halo
  OrvPaint& p = Make(800, 400, 96, 18.52);
  PlatDcStartRecording(dc);
  p.DrawScaleBar(0, 0);
  std::vector<long long> xs;
  for (const auto& line : test_support::RecordedLines(dc))
    if (line.x1 == line.x2) xs.push_back(line.x1);
  EXPECT_EQ((std::vector<long long>{205, 305, 405, 505, 605}), xs);
  // Labels "4", "NM", "0", "1", "2", "3" (their character counts).
  std::vector<long long> counts;
  for (const auto& record : PlatDcRecords(dc))
    if (record.name == "TextOutW") counts.push_back(record.args[2]);
  EXPECT_EQ((std::vector<long long>{1, 2, 1, 1, 1, 1}), counts);
  Save("scale_bar_nm.png");

  mode.switches.ScaleBar2 = 1;
  Make(800, 400, 96, 18.52).DrawScaleBar(0, 0);
  EXPECT_EQ(kBlack, At(205 + 54, MiddleAt(205, 96) - 3));
}

TEST_F(ScaleBarTest, TheVerticalBarStandsInTheLowerLeftCorner) {
  // Half the 400-pixel height at 1 m: 200 m, two blocks of 100 m from
  // y = 400 - 24 - 5 upwards.
  QyWriteProfileInt(u"SystemEnvMgr", u"ScaleBarV", 1);
  OrvPaint& p = Make(800, 400, 96, 1.0);
  PlatDcStartRecording(dc);
  p.DrawScaleBar(0, 0);
  std::vector<std::vector<long long>> rects;
  for (const auto& record : PlatDcRecords(dc))
    if (record.name == "Rectangle") rects.push_back(record.args);
  ASSERT_EQ(2u, rects.size());
  const long long xb = rects[0][0];
  EXPECT_GT(xb, 4 + 5);  // beyond the label's height
  EXPECT_EQ((std::vector<long long>{xb, 270, xb + 7, 371}), rects[0]);
  EXPECT_EQ((std::vector<long long>{xb, 170, xb + 7, 271}), rects[1]);
  const int x = static_cast<int>(xb) + 3;
  EXPECT_EQ(kBlack, At(x, 320));  // the lower block black
  EXPECT_EQ(kWhite, At(x, 220));  // the upper one white, outlined
  EXPECT_EQ(kBlack, At(static_cast<int>(xb), 220));
  const RECT text = test_support::ColourBox(dc, kRed);
  ASSERT_LE(text.left, text.right);
  EXPECT_LT(text.bottom, 171 - 1);
  EXPECT_LT(text.left, xb);
  Save("scale_bar_vertical.png");

  // In nautical miles the label reads "<n> NM".
  mode.switches.ScaleBar2 = 2;
  OrvPaint& q = Make(800, 400, 96, 18.52);
  PlatDcStartRecording(dc);
  q.DrawScaleBar(0, 0);
  std::vector<long long> counts;
  for (const auto& record : PlatDcRecords(dc))
    if (record.name == "TextOutW") counts.push_back(record.args[2]);
  EXPECT_EQ((std::vector<long long>{4}), counts);  // "2 NM"
}

TEST_F(ScaleBarTest, NothingIsDrawnWhenTheStageMayNotDrawIt) {
  struct Case {
    const char* what;
    void (*arrange)(OrvPaint&, FakeDisplayMode&);
    int force;
    bool drawn;
  } const cases[] = {
      {"shown", [](OrvPaint&, FakeDisplayMode&) {}, 0, true},
      {"switched off", [](OrvPaint&, FakeDisplayMode& m) { m.switches.ScaleBar2 = 0; }, 0, false},
      {"cancelled", [](OrvPaint& p, FakeDisplayMode&) { p.Abort(); }, 0, false},
      {"reduced", [](OrvPaint& p, FakeDisplayMode&) { p.reducedDrawing = 1; }, 0, false},
      {"no display mode", [](OrvPaint& p, FakeDisplayMode&) { p.dispMode = nullptr; }, 0, false},
      {"forced", [](OrvPaint& p, FakeDisplayMode& m) { m.switches.ScaleBar2 = 0; p.reducedDrawing = 1; }, 1, true},
      {"too fine a scale", [](OrvPaint& p, FakeDisplayMode&) { p.scaleDenominator = 1e-9; }, 0, false},
      {"no view", [](OrvPaint& p, FakeDisplayMode&) { p.clientRect = QyDRect(0, 0, 0, 0); }, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mode.switches.ScaleBar2 = 1;
    OrvPaint& p = Make(800, 400, 96, 1.0);
    c.arrange(p, mode);
    PlatDcStartRecording(dc);
    p.DrawScaleBar(0, c.force);
    EXPECT_EQ(c.drawn, !PlatDcRecordLines(dc, "LineTo").empty());
    EXPECT_EQ(c.drawn, CountOf(dc, kBlack) > 0);
  }
}

TEST_F(ScaleBarTest, TheBackgroundModeChoosesAHaloOrAWhiteBox) {
  struct Case {
    const char* what;
    int dpi, printer, scaleBarBk, fillBk;
    bool box;
  } const cases[] = {
      {"halo by default", 96, 0, 0, 0, false},
      {"box", 96, 0, 1, 0, true},
      {"box from the ScaleBar section", 96, 0, 0, 1, true},
      {"mode 2 on screen", 96, 0, 2, 0, true},
      {"mode 2 in a 300 dpi bitmap", 300, 0, 2, 0, false},
      {"mode 2 printed at 300 dpi", 300, 1, 2, 0, true},
      {"modes OR-ed", 300, 0, 2, 1, true},  // 3 is no halo mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QyWriteProfileInt(u"SystemEnvMgr", u"ScaleBarBk", c.scaleBarBk);
    QyWriteProfileInt(u"ScaleBar", u"FillBk", c.fillBk);
    const int k = c.dpi;
    OrvPaint& p = Make(800 * k / 96, 400 * k / 96, k, 96.0 / k, kGrey);
    p.printer = c.printer;
    p.DrawScaleBar(1, 0);
    const int h = k * 5 / 96;
    const int xs = 200 * k / 96 + h;
    const int ym = MiddleAt(xs, k);
    // Left of the start line: inside the box, or the halo's one white column.
    EXPECT_EQ(c.box ? kWhite : kGrey, At(xs - 3, ym + h / 2));
    EXPECT_EQ(c.box, At(xs + 2, ym - h + 1) == kWhite);
    // The halo: the white copy's start line one pixel left of the bar's.
    if (!c.box) {
      EXPECT_TRUE(At(xs - 1, ym - h / 2) == kWhite || At(xs - 2, ym - h / 2) == kWhite);
    }
    EXPECT_EQ(kGrey, At(xs - 50, ym));
  }
  Save("scale_bar_box.png");
}

TEST_F(ScaleBarTest, ColoursComeFromTheSettings) {
  QyWriteProfileString(u"ScaleBar2", u"LineColor", u"RGB(0,128,0)");
  QyWriteProfileString(u"ScaleBar2", u"FillColor", u"#0000FF");
  OrvPaint& p = Make(800, 400, 96, 1.0);
  p.DrawScaleBar(1, 0);
  const RECT lines = test_support::ColourBox(dc, 0x008000);
  ASSERT_LE(lines.left, lines.right);
  EXPECT_EQ(205, lines.left);
  EXPECT_EQ(605, lines.right);
  const int ym = lines.top + 5;
  EXPECT_EQ(0x0000FFu, At(255, ym + 2));  // the odd blocks
  EXPECT_EQ(kWhite, At(355, ym + 2));
  EXPECT_GT(CountOf(dc, kRed), 0);
  // Read on every bar: the text colour by default is dark blue.
  QyWriteProfileString(u"ScaleBar2", u"TextColor", nullptr);
  Make(800, 400, 96, 1.0).DrawScaleBar(1, 0);
  EXPECT_EQ(0, CountOf(dc, kRed));
  EXPECT_GT(CountOf(dc, 0x000080), 0);
  EXPECT_EQ(RGB(0, 0, 128), ScaleBarColors(1));
}

TEST_F(ScaleBarTest, SetupTakesThePrinterFlagFromTheDevice) {
  PlatPrinterPage page;
  page.outputPath = scratch.Path() + "/page.pdf";
  page.paperWidthMm = 100;
  page.paperHeightMm = 100;
  page.dpi = 300;
  HDC printer = PlatCreatePrinterDC(page);
  ASSERT_NE(nullptr, printer);
  HDC screen = PlatCreateSurfaceDC(100, 100, 96);
  for (HDC target : {printer, screen}) {
    OrvPaint p;
    PaintMapSettings map;
    p.Setup(nullptr, target, map, QyRotRect{0, 0, 100, 100, 0}, QyDRect(0, 0, 100, 100), QyDRect(0, 0, 100, 100), 0,
            0, 1000);
    EXPECT_EQ(target == printer ? 1 : 0, p.printer);
  }
  DeleteDC(screen);
  DeleteDC(printer);
}

TEST_F(ScaleBarTest, TheScaleBarStageDrawsTheStyleReadAtConstruction) {
  QyWriteProfileInt(u"ScaleBar", u"Mode", 3);
  OrvPaint& p = Make(800, 400, 96, 1.0, kGrey);
  ASSERT_EQ(3, p.settings.scaleBarMode);
  OrvLayer layer;
  FakeProject project;
  project.AddLayer(&layer);
  project.mode = &mode;
  p.project = &project;
  p.currentStageCode = paint_stage::kScaleBar;
  p.DispatchStage(PaintLayerList{});
  // Style 3's bar starts at x = 12 + 5 in its white box.
  const int ym = MiddleAt(17, 96);
  EXPECT_EQ(kBlack, At(17, ym));
  EXPECT_EQ(kWhite, At(15, ym));
  p.project = nullptr;
}

}  // namespace
