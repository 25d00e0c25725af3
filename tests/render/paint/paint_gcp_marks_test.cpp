// Control-point marks and labels of the current layer: the label texts by
// kind, the marks and highlight frames, the skew grid and its crossings,
// and what hides a point.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/dc_pixels.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_ui_language.h"
#include "graphics/qy_gdi_lib.h"
#include "paint_fixture.h"
#include "platform/plat_logfont.h"
#include "render/paint/gcp_skew_grid.h"
#include "render/paint/paint_stage_codes.h"
#include "render/symbology/system_palette_text.h"

namespace {

using test_support::PixelAt;
constexpr uint32_t kWhite = 0xFFFFFF;

// Builds one valid control point. P takes the place on the map, R the reference coordinates and W
// the number shown in the label; fields not passed stay zero through `r{}`.
OrvNormalPointRecord Gcp(int kind, double px, double py, double rx, double ry, double rz, double number,
                         uint32_t flag = 0) {
  OrvNormalPointRecord r{};
  r.Valid = 1;
  r.CoordType = static_cast<uint8_t>(kind);
  r.Flag = flag;
  r.P[0] = px, r.P[1] = py;
  r.R[0] = rx, r.R[1] = ry, r.R[2] = rz;
  r.W = number;
  return r;
}

// Gives each test a current layer and the real system palette. Points go in through Add; tests
// then run a stage and check either the recorded device calls or the pixels left on the surface.
class GcpMarksTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    paint.currentLayer = &layer;
    std::ifstream in(std::string(VELUNOR_SOURCE_DIR) + "/resources/palette/system_palette.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    // The fixture owns the palette and paint only borrows the pointer, so a test may set
    // paint.systemPalette to null and put it back from here.
    palette.reset(ReadSystemPaletteText(text.str(), &error));
    ASSERT_TRUE(palette) << error;
    paint.systemPalette = palette.get();
    // Both settings decide what the labels show, so every test starts from 0 and not from whatever
    // value is stored.
    QyWriteProfileInt(u"SystemEnvMgr", u"GCPDispMask", 0);
    QyWriteProfileInt(u"SystemEnvMgr", u"GCPDegDisp", 0);
  }
  void Add(const std::vector<OrvNormalPointRecord>& records) {
    layer.ReserveNormalPoints(static_cast<int>(records.size()) + 4);
    // Normal points are numbered from 1: with a count of 0 the first record goes to slot 1. The
    // new count is set once the slots are filled.
    int n = layer.GetCount(kOrvKindNormalPoint, 1);
    for (const OrvNormalPointRecord& r : records) *layer.GetNormalPoint(++n, 1) = r;
    layer.SetCount(kOrvKindNormalPoint, n);
  }
  // Pixels of the colour within the box around (x, y).
  int CountNear(int x, int y, int reach, uint32_t colour) {
    int count = 0;
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx) count += PixelAt(dc, x + dx, y + dy) == colour ? 1 : 0;
    return count;
  }
  std::unique_ptr<RenderParams> palette;
};

}  // namespace

// Kind 1 writes R[1] before R[0], kind 3 the other way round. Numbers are rounded to three
// decimals without trailing zeros or a negative zero: 1.23456 gives 1.235 and -0.0001 gives 0.
// Numbers -1 to -4 become corner names, while -5 stays a number. For kind 2 a positive
// degreeDecimals gives decimal degrees, latitude first, with the number in square brackets; zero
// or less gives degrees, minutes and seconds, longitude first.
TEST(GcpLabelText, EveryKindAndTheCornerNames) {
  // Only the corner names follow the interface language; the skew-grid captions are expected in
  // Japanese either way.
  const bool japanese = QyIsJapaneseUi() != 0;
  struct Case {
    OrvNormalPointRecord record;
    int degreeDecimals;
    std::u16string text;
  } cases[] = {
      {Gcp(1, 0, 0, -1234.5, 5678.25, 10, 12.50), 0, u"5678.25 -1234.5 10 (12.5)"},
      {Gcp(1, 0, 0, 1.23456, -0.0001, 0, 7), 0, u"0 1.235 0 (7)"},
      {Gcp(1, 0, 0, 1, 2, 3, -3), 0, japanese ? u"2 1 3 (右上)" : u"2 1 3 (RT)"},
      {Gcp(3, 0, 0, 1, 2, 3, -1), 0, japanese ? u"1 2 3 (左下)" : u"1 2 3 (LB)"},
      {Gcp(3, 0, 0, 1, 2, 3, -4), 0, japanese ? u"1 2 3 (右下)" : u"1 2 3 (RB)"},
      {Gcp(3, 0, 0, 1, 2, 3, -2), 0, japanese ? u"1 2 3 (左上)" : u"1 2 3 (LT)"},
      {Gcp(3, 0, 0, 1, 2, 3, -5), 0, u"1 2 3 (-5)"},
      {Gcp(2, 0, 0, 139.5, 35.25, 12.5, 1), 0, u"E139:30:00.0 N35:15:00.0 12.5 (1)"},
      {Gcp(2, 0, 0, 139.5, 35.25, 12.5, 1), -2, u"E139:30:00.0 N35:15:00.0 12.5 (1)"},
      {Gcp(2, 0, 0, 139.123456789, 35.7, 0, 2), 6, u"35.7 139.123457 0 [2]"},
      {Gcp(2, 0, 0, 139.123456789, 35.7, 0, 2), 1, u"35.7 139.1 0 [2]"},
      {Gcp(4, 0, 0, 5, -120.5, 0, 1), 0, u"斜方眼X=-120.5"},
      {Gcp(5, 0, 0, 300.0004, 7, 0, 1), 0, u"斜方眼Y=300"},
  };
  for (const Case& c : cases) {
    const std::u16string got = GcpLabelText(c.record, c.degreeDecimals);
    EXPECT_EQ(c.text, got) << std::string(got.begin(), got.end());
  }
}

TEST_F(GcpMarksTest, MarksInThePalettesRedAndAFrameRoundAHighlightedOne) {
  Add({Gcp(1, 50, 150, 0, 0, 0, 1), Gcp(1, 150, 50, 0, 0, 0, 2, 0x1), Gcp(1, 100, 100, 0, 0, 0, 3, 0x2),
       Gcp(1, 500, 500, 0, 0, 0, 4, 0x1)});
  // The fourth point keeps its highlight bit but is no longer valid, so it must add neither a
  // frame nor a label.
  layer.GetNormalPoint(4, 1)->Valid = 0;
  PlatDcStartRecording(dc);
  paint.DrawGcpMarks(paint_stage::kGcpMarks);
  // Pattern 311: a red triangle 4 mm across (about 15 pixels at 96 dpi).
  EXPECT_GT(CountNear(50, 50, 9, 0xC00000), 10);
  EXPECT_GT(CountNear(150, 150, 9, 0xC00000), 10);
  EXPECT_EQ(0, CountNear(100, 100, 9, 0xC00000)) << "hidden";
  // Only the highlighted point is framed, round the pattern's footprint
  // (its box -2..2 by -1.15..2.3 mm at 96 dpi).
  const std::vector<std::string> frames = Calls("Rectangle");
  ASSERT_EQ(1u, frames.size());
  // At 96 dpi a millimetre is 3.78 pixels. Round (150, 150) the sides fall at 150 - 7.56 and 150 +
  // 7.56, the top at 150 - 8.69 and the bottom at 150 + 4.35, each cut to a whole pixel.
  EXPECT_EQ("Rectangle 142 141 157 154", frames[0]);
  EXPECT_EQ(0xFF00FFu, PixelAt(dc, 150, 141)) << "pen 101 magenta";
  EXPECT_TRUE(Calls("TextOutW").empty());
  // Stage 1992 writes the labels at the points' device positions, in the
  // setting's colour (dark blue by default); a white point's in white.
  PlatDcStartRecording(dc);
  paint.DrawGcpMarks(paint_stage::kGcpMarksSecond);
  const std::vector<PlatDcRecord> records = PlatDcRecords(dc);
  std::vector<std::string> texts;
  for (const PlatDcRecord& r : records)
    if (r.name == "TextOutW") texts.push_back(std::to_string(r.args[0]) + "," + std::to_string(r.args[1]) + " " +
                                              std::to_string(r.args.back()));
  // Map y runs upwards, so the point at (50, 150) is labelled at device (50, 50). The colour is a
  // COLORREF with blue in the high byte: 8388608 is 0x800000, blue 128.
  EXPECT_EQ((std::vector<std::string>{"50,50 8388608", "150,150 8388608"}), texts);
  // Other codes draw nothing.
  PlatDcStartRecording(dc);
  paint.DrawGcpMarks(1993);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(GcpMarksTest, WhatHidesMarksAndLabels) {
  Add({Gcp(1, 50, 150, 0, 0, 0, 1, 0x20000000), Gcp(1, 150, 50, 0, 0, 0, 2), Gcp(1, 100, 100, 0, 0, 0, 3, 0x10000000)});
  // Restarts the recording on each call, so the count covers that one label pass alone.
  auto labelCount = [&]() {
    PlatDcStartRecording(dc);
    paint.DrawGcpMarks(paint_stage::kGcpMarksSecond);
    return Calls("TextOutW").size();
  };
  EXPECT_EQ(3u, labelCount());
  // In the reduced drawing only points with flag bit 29.
  paint.reducedDrawing = 1;
  EXPECT_EQ(1u, labelCount());
  // Pixels stay on the surface between passes. This is the first marks pass of the test, and the
  // zero expected at (150, 150) holds only while the unreduced pass further down comes after it.
  paint.DrawGcpMarks(paint_stage::kGcpMarks);
  EXPECT_GT(CountNear(50, 50, 9, 0xC00000), 10);
  EXPECT_EQ(0, CountNear(150, 150, 9, 0xC00000));
  paint.reducedDrawing = 0;
  // GCPDispMask bit 0: marks, no labels.
  QyWriteProfileInt(u"SystemEnvMgr", u"GCPDispMask", 1);
  EXPECT_EQ(0u, labelCount());
  paint.DrawGcpMarks(paint_stage::kGcpMarks);
  EXPECT_GT(CountNear(150, 150, 9, 0xC00000), 10);
  QyWriteProfileInt(u"SystemEnvMgr", u"GCPDispMask", 0);
  // Without the palette no mark; without control points neither stage draws.
  paint.systemPalette = nullptr;
  PlatDcStartRecording(dc);
  paint.DrawGcpMarks(paint_stage::kGcpMarks);
  EXPECT_TRUE(Calls().empty());
  // With the palette back and the mask at 0, the empty layer is the only reason left for a count
  // of zero.
  paint.systemPalette = palette.get();
  OrvLayer empty;
  paint.currentLayer = &empty;
  EXPECT_EQ(0u, labelCount());
}

TEST_F(GcpMarksTest, WithGdiplusLinesTheSkewGridHasAContextOfItsOwn) {
  Add({Gcp(4, 20, 100, 0, 10, 0, 1), Gcp(4, 180, 100, 0, 10, 0, 2)});
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  // QyGdiLib is one shared instance, so the line mode is put back after drawing for the tests that
  // follow.
  const int saved = lib->LineDraw;
  lib->LineDraw = 1;
  ASSERT_EQ(nullptr, paint.graphics);  // the renderer draws without one
  PlatDcStartRecording(dc);
  paint.DrawGcpMarks(paint_stage::kGcpMarks);
  lib->LineDraw = saved;
  EXPECT_TRUE(Calls("LineTo").empty()) << "not through the device's own lines";
  int red = 0;
  // Columns 40 to 159 keep clear of the marks at both ends. Any shade other than white counts, so
  // blended line pixels are included.
  for (int x = 40; x < 160; ++x) red += PixelAt(dc, x, 100) != 0xFFFFFF ? 1 : 0;
  EXPECT_GT(red, 10);
}

TEST_F(GcpMarksTest, AfterTheLabelsTheSystemFontAndBlackTextAreSet) {
  Add({Gcp(1, 50, 150, 0, 0, 0, 1)});
  plat::LOGFONTW big{};
  big.lfHeight = -40;
  HFONT own = CreateFontIndirectW(&big);
  SelectObject(dc, own);
  // A colour other than black, so that the 0 read afterwards shows the stage set it. The stage
  // does not restore the caller's font or colour.
  SetTextColor(dc, RGB(1, 2, 3));
  paint.DrawGcpMarks(paint_stage::kGcpMarksSecond);
  EXPECT_EQ(GetStockObject(SYSTEM_FONT), GetCurrentObject(dc, OBJ_FONT));
  EXPECT_EQ(0u, GetTextColor(dc));
  // GDI does not delete a font that is still selected into a device context, so the stock font
  // goes in first.
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(own);
}

TEST_F(GcpMarksTest, TheSkewGridJoinsItsLinesAndMarksTheirCrossing) {
  // Skew-grid X = 10 from (20, 100) to (180, 100); Y = 300 from (100, 20)
  // to (100, 180); a plane point at (40, 40).
  Add({Gcp(4, 20, 100, 0, 10, 0, 1), Gcp(4, 180, 100, 0, 10, 0, 2), Gcp(5, 100, 20, 300, 0, 0, 3),
       Gcp(5, 100, 180, 300, 0, 0, 4), Gcp(1, 40, 40, 7, 8, 0, 5)});
  std::vector<OrvNormalPointRecord> points;
  std::vector<_FPOINT> segments;
  // Each line found adds two end points to segments, so two lines give four. The plane point comes
  // first in points and the computed crossing after it.
  ASSERT_EQ(2, CollectSkewGridLines(layer, points, segments));
  ASSERT_EQ(4u, segments.size());
  EXPECT_DOUBLE_EQ(20, segments[0].x);
  EXPECT_DOUBLE_EQ(180, segments[1].x);
  EXPECT_DOUBLE_EQ(20, segments[2].y);
  EXPECT_DOUBLE_EQ(180, segments[3].y);
  EXPECT_EQ(1, points[0].CoordType);
  EXPECT_DOUBLE_EQ(7, points[0].R[0]);
  const OrvNormalPointRecord& crossing = points[1];
  EXPECT_EQ(1, crossing.Valid);
  EXPECT_EQ(kGcpKindPlane, crossing.CoordType);
  EXPECT_DOUBLE_EQ(100, crossing.P[0]);
  EXPECT_DOUBLE_EQ(100, crossing.P[1]);
  // The crossing takes R[0] from the Y line and R[1] from the X line, the same fields their labels
  // print.
  EXPECT_DOUBLE_EQ(300, crossing.R[0]);
  EXPECT_DOUBLE_EQ(10, crossing.R[1]);
  PlatDcStartRecording(dc);
  paint.DrawGcpMarks(paint_stage::kGcpMarks);
  EXPECT_EQ((std::vector<std::string>{"LineTo 20 100 180 100", "LineTo 100 180 100 20"}), Calls("LineTo"));
  // The lines dotted in red 192, the crossing marked at three quarters
  // of the full mark's size.
  int dotted = 0;
  // Sixty columns between the end mark and the crossing: a solid line would fill all 60, a dotted
  // one leaves gaps.
  for (int x = 30; x < 90; ++x) dotted += PixelAt(dc, x, 100) == 0xC00000 ? 1 : 0;
  EXPECT_GT(dotted, 10);
  EXPECT_LT(dotted, 60);
  int full = 0, small = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      if (PixelAt(dc, x, y) != 0xC00000) continue;
      if (std::abs(x - 20) <= 9 && std::abs(y - 100) <= 9) ++full;
      // Pixels within one of either axis are left out, so the dotted lines do not count towards
      // the crossing's mark.
      if (std::abs(x - 100) <= 9 && std::abs(y - 100) <= 9 && std::abs(x - 100) > 1 && std::abs(y - 100) > 1) ++small;
    }
  EXPECT_GT(full, small);
  EXPECT_GT(small, 5);
  // Two X points on different lines make no segment.
  OrvLayer apart;
  // X points are joined by equal R[1]; here the values are 1 and 2.
  OrvNormalPointRecord a = Gcp(4, 0, 0, 0, 1, 0, 1), b = Gcp(4, 10, 0, 0, 2, 0, 2);
  apart.ReserveNormalPoints(4);
  *apart.GetNormalPoint(1, 1) = a, *apart.GetNormalPoint(2, 1) = b;
  apart.SetCount(kOrvKindNormalPoint, 2);
  // The vectors still hold the earlier result, so the empty segments also show that the call
  // clears them.
  EXPECT_EQ(0, CollectSkewGridLines(apart, points, segments));
  EXPECT_TRUE(segments.empty());
}
