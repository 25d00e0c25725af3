// Aurora bands along polylines and ellipses, drawn into the memory bitmap
// through GDI and through GDI+ (with VELUNOR_PNG_DIR set, the pictures are
// kept there to look at).
#include "render/symbology/arc_pen_aurora.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../../support/dc_pixels.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/plat_gdiplus.h"

namespace {

using test_support::PixelAt;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

int Red(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }
// Nearer the second colour (blue) than the first (red), and not the white page.
bool Bluish(uint32_t c) { return Blue(c) > 150 && Red(c) < 128; }

class AuroraPage : public ::testing::Test {
 protected:
  void SetUp() override {
    dc = PlatCreateSurfaceDC(200, 200, 96);
    ASSERT_NE(nullptr, dc);
    Clear();
  }
  void TearDown() override { DeleteDC(dc); }
  void Clear() {
    HBRUSH b = CreateSolidBrush(RGB(255, 255, 255));
    const RECT r{0, 0, 200, 200};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  void Keep(const std::string& name) {
    if (const char* dir = std::getenv("VELUNOR_PNG_DIR")) PlatDcSavePng(dc, (std::string(dir) + "/" + name).c_str());
  }
  HDC dc = nullptr;
};

// A line running towards +x along y = 100.
const POINT kLine[] = {{20, 100}, {180, 100}};

TEST_F(AuroraPage, BandFadesFromTheFirstColourAtTheLineToTheSecondAtItsWidth) {
  struct Case {
    int width;
    int direction;  // +1: the band lies below the line (right of travel on the device)
  } cases[] = {{20, 1}, {-20, -1}};
  for (const Case& c : cases) {
    Clear();
    DrawAuroraBand(nullptr, dc, kLine, 2, c.width, kRed, kBlue, 0, 0, 0);
    if (c.width > 0) Keep("aurora_band_right.png");
    // Walking away from the line: red falls, blue rises, green stays 0.
    auto at = [&](int distance) { return PixelAt(dc, 100, 100 + c.direction * distance); };
    EXPECT_GT(Red(at(1)), 230) << c.width;
    EXPECT_LT(Blue(at(1)), 25) << c.width;
    EXPECT_GT(Blue(at(20)), 200) << c.width;
    EXPECT_LT(Red(at(20)), 55) << c.width;
    for (int d = 2; d <= 20; ++d) {
      EXPECT_LE(Red(at(d)), Red(at(d - 1))) << c.width << " " << d;
      EXPECT_GE(Blue(at(d)), Blue(at(d - 1))) << c.width << " " << d;
      EXPECT_EQ(0, Green(at(d))) << c.width << " " << d;
    }
    EXPECT_EQ(kWhite, at(26)) << c.width;                                  // beyond the band
    EXPECT_EQ(kWhite, at(-3)) << c.width;                                  // the other side
    EXPECT_EQ(kWhite, PixelAt(dc, 10, 100 + c.direction * 5)) << c.width;  // before the line's start
  }
}

TEST_F(AuroraPage, NarrowBandsAndDegenerateLinesDrawTheThinLineOrNothing) {
  for (int width : {1, -1, 0}) {
    Clear();
    PlatDcStartRecording(dc);
    DrawAuroraBand(nullptr, dc, kLine, 2, width, kRed, kBlue, 0, 0, 0);
    EXPECT_EQ(PlatDcRecordLines(dc, "PolyPolygon").size(), 0u) << width;
    EXPECT_EQ(PlatDcRecordLines(dc, "Polyline"), (std::vector<std::string>{"Polyline 2 20 100 180 100"})) << width;
    EXPECT_EQ(0xFF0000u, PixelAt(dc, 100, 100)) << width;
    EXPECT_EQ(kWhite, PixelAt(dc, 100, 102)) << width;
  }
  // Two equal points draw nothing at all.
  const POINT same[] = {{50, 50}, {50, 50}};
  PlatDcStartRecording(dc);
  DrawAuroraBand(nullptr, dc, same, 2, 10, kRed, kBlue, 0, 0, 0);
  EXPECT_TRUE(PlatDcRecordLines(dc, "PolyPolygon").empty());
  EXPECT_TRUE(PlatDcRecordLines(dc, "Polyline").empty());
  // A ring of area at most 4 falls back to the thin line.
  const POINT tiny[] = {{60, 60}, {62, 60}, {62, 62}, {60, 62}, {60, 60}};
  PlatDcStartRecording(dc);
  DrawAuroraBand(nullptr, dc, tiny, 5, 10, kRed, kBlue, 0, 0, 0);
  EXPECT_TRUE(PlatDcRecordLines(dc, "PolyPolygon").empty());
  EXPECT_EQ(PlatDcRecordLines(dc, "Polyline").size(), 1u);
}

TEST_F(AuroraPage, ArcPenSidesFollowTheAuroraFlag) {
  ArcPen pen{};
  pen.Style = 6;
  pen.Color = kRed;
  pen.Color2 = kBlue;
  pen.Width = 2.54f;  // 10 pixels at 96 dpi when no width is passed
  struct Case {
    int flag;
    bool below, above;
  } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}, {3, false, false}};
  for (const Case& c : cases) {
    Clear();
    pen.AuroraFlag = static_cast<uint8_t>(c.flag);
    DrawAuroraArcPen(nullptr, dc, &pen, kLine, 2, 0);
    if (c.flag == 2) Keep("aurora_arc_both_sides.png");
    EXPECT_EQ(c.below, PixelAt(dc, 100, 102) != kWhite) << c.flag;
    EXPECT_EQ(c.below, Bluish(PixelAt(dc, 100, 109))) << c.flag;
    EXPECT_EQ(c.above, PixelAt(dc, 100, 97) != kWhite) << c.flag;
    EXPECT_EQ(c.above, Bluish(PixelAt(dc, 100, 91))) << c.flag;
    EXPECT_EQ(kWhite, PixelAt(dc, 100, 115)) << c.flag;
    EXPECT_EQ(kWhite, PixelAt(dc, 100, 85)) << c.flag;
  }
}

TEST_F(AuroraPage, ClosedRingBandsInwardsStopWhenTheInsideIsUsedUp) {
  // Clockwise on the device: right of travel is the inside.
  const POINT ring[] = {{60, 60}, {140, 60}, {140, 100}, {60, 100}, {60, 60}};
  PlatDcStartRecording(dc);
  DrawAuroraBand(nullptr, dc, ring, 5, 60, kRed, kBlue, 0, 0, 1);
  Keep("aurora_ring_inwards.png");
  const size_t strips = PlatDcRecordLines(dc, "PolyPolygon").size();
  // The ring's half height of 20 is used up after 9 strips of 2 (of the 31
  // that the width would allow).
  EXPECT_EQ(strips, 9u);
  EXPECT_GT(Red(PixelAt(dc, 100, 61)), 200);
  EXPECT_GT(Red(PixelAt(dc, 61, 80)), 200);
  EXPECT_EQ(kWhite, PixelAt(dc, 100, 57));  // nothing outside
  EXPECT_EQ(kWhite, PixelAt(dc, 57, 80));
  // With a negative width the band grows outwards and leaves the inside.
  Clear();
  DrawAuroraBand(nullptr, dc, ring, 5, -12, kRed, kBlue, 0, 0, 0);
  EXPECT_EQ(kWhite, PixelAt(dc, 100, 80));
  EXPECT_GT(Red(PixelAt(dc, 100, 58)), 200);
  EXPECT_GT(Blue(PixelAt(dc, 100, 49)), 150);
  EXPECT_GT(Blue(PixelAt(dc, 151, 80)), 150);
}

TEST_F(AuroraPage, EllipseBandsInsideOrOutsideByTheFlagByte) {
  PolBrush brush{};
  brush.Pattern = 63;
  brush.Color = kRed;
  brush.ColorTP = kBlue;
  struct Case {
    int flag;
    bool inside, outside;
  } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}, {4, false, false}};
  for (const Case& c : cases) {
    Clear();
    brush.AuroraFlag = static_cast<uint8_t>(c.flag);
    DrawAuroraPolBrushEllipse(nullptr, dc, &brush, 50, 50, 100, 100, 15);
    if (c.flag == 2) Keep("aurora_ellipse_both.png");
    EXPECT_EQ(c.inside, Red(PixelAt(dc, 53, 100)) > 150 && Blue(PixelAt(dc, 53, 100)) < 128) << c.flag;
    EXPECT_EQ(c.inside, Bluish(PixelAt(dc, 63, 100))) << c.flag;
    EXPECT_EQ(c.outside, Bluish(PixelAt(dc, 37, 100))) << c.flag;
    EXPECT_EQ(kWhite, PixelAt(dc, 100, 100)) << c.flag;
    EXPECT_EQ(kWhite, PixelAt(dc, 25, 100)) << c.flag;
  }
  // A box of 3 or less draws the outline ellipse only.
  PlatDcStartRecording(dc);
  DrawAuroraEllipseBand(nullptr, dc, 10, 10, 3, 40, 10, kRed, kBlue, 0, 0, 0);
  EXPECT_EQ(PlatDcRecordLines(dc, "Ellipse"), (std::vector<std::string>{"Ellipse 10 10 13 50"}));
  EXPECT_TRUE(PlatDcRecordLines(dc, "PolyPolygon").empty());
}

TEST_F(AuroraPage, DeviceContextKeepsItsPenAndBrush) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  DrawAuroraBand(nullptr, dc, kLine, 2, 10, kRed, kBlue, 0, 0, 0);
  DrawAuroraBand(nullptr, dc, kLine, 2, 1, kRed, kBlue, 0, 0, 0);
  DrawAuroraEllipseBand(nullptr, dc, 50, 50, 100, 100, 10, kRed, kBlue, 0, 0, 0);
  DrawAuroraEllipseBand(nullptr, dc, 50, 50, 2, 2, 10, kRed, kBlue, 0, 0, 0);
  EXPECT_EQ(static_cast<HGDIOBJ>(pen), SelectObject(dc, GetStockObject(BLACK_PEN)));
  EXPECT_EQ(static_cast<HGDIOBJ>(brush), SelectObject(dc, GetStockObject(WHITE_BRUSH)));
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST_F(AuroraPage, GdiplusStripsCarryTheirOpacity) {
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  std::unique_ptr<QyGdiGraphics> g(lib->CreateGraphics(dc));
  ASSERT_NE(nullptr, g);
  g->SetSmoothingMode(SmoothingModeAntiAlias);
  // Transparent at the line, opaque at the band's width: fades in.
  DrawAuroraBand(g.get(), dc, kLine, 2, 20, kRed, kBlue, 0, 255, 0);
  g->Flush();
  Keep("aurora_band_fade_in.png");
  EXPECT_GT(Green(PixelAt(dc, 100, 101)), 200);  // nearly the white page
  EXPECT_GT(Blue(PixelAt(dc, 100, 119)), 200);
  EXPECT_LT(Green(PixelAt(dc, 100, 119)), 40);
  EXPECT_EQ(SmoothingModeAntiAlias, g->GetSmoothingMode());  // restored
  // Both alphas 0: opaque strips.
  Clear();
  DrawAuroraBand(g.get(), dc, kLine, 2, 20, kRed, kBlue, 0, 0, 0);
  g->Flush();
  EXPECT_GT(Red(PixelAt(dc, 100, 101)), 230);
  EXPECT_EQ(0, Green(PixelAt(dc, 100, 101)));
}

}  // namespace
