// The point pass: its helpers (duplicate grid, pattern collection, field
// roles), the point marks and the labels handed to the label renderer.
#include <gtest/gtest.h>

#include "core/orv_le.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "layers/layer_disp.h"
#include "../../support/dc_pixels.h"
#include "../../support/test_scratch.h"
#include "../../support/zbar_read.h"
#include "../symbology/symbol_golden.h"
#include "paint_fixture.h"
#include "render/paint/paint_stage_codes.h"
#include "render/paint/orv_paint_state.h"
#include "render/paint/point_symbols.h"
#include "render/symbology/line_symbol_model.h"

namespace {

using PaintPointsTest = PaintFixture;

TEST(DupCheckGridTest, PointsAreDuplicatesOnlyNearOneInTheirOwnSquare) {
  DupCheckGrid grid;
  grid.Init(true);
  ASSERT_EQ(grid.Range(), 4);
  struct Case {
    POINT first, second;
    int duplicate;
  } const cases[] = {
      {{100, 100}, {103, 100}, 1},   // 3 pixels apart in one square
      {{100, 100}, {102, 102}, 1},   // |dx| + |dy| = 4
      {{100, 100}, {103, 102}, 0},   // 5
      {{15, 100}, {17, 100}, 0},     // 2 apart across a square border
      {{100, 100}, {1124, 100}, 0},  // one square after wrapping, far apart
  };
  for (const Case& c : cases) {
    grid.Reset();
    EXPECT_EQ(grid.TestAndAdd(c.first), 0);
    EXPECT_EQ(grid.TestAndAdd(c.second), c.duplicate) << c.second.x << "," << c.second.y;
  }
  DupCheckGrid off;
  off.Init(false);
  EXPECT_FALSE(off.IsOn());
}

// Point patterns with a vector symbol block (kind 2) unless told otherwise.
class PatternSet {
 public:
  PntPat& Add(int low, int high, uint8_t level, bool symbol = true) {
    PntPat p{};
    p.Range0 = low;
    p.Range1 = high;
    p.StackOrder = level;
    p.Factor = static_cast<float>(patterns_.size() + 1);  // identifies the record
    if (symbol) {
      p.PatternData = block_;
      p.PatternSize = sizeof block_;
    }
    patterns_.push_back(p);
    return patterns_.back();
  }
  RenderParams* Build() {
    params_ = std::make_unique<RenderParams>();
    for (const PntPat& p : patterns_) params_->AppendPntPats(&p, 1, 0);
    return params_.get();
  }

 private:
  uint8_t block_[56] = {56};
  std::vector<PntPat> patterns_;
  std::unique_ptr<RenderParams> params_;
};

std::vector<float> Collect(OrvPaint& paint, RenderParams* params) {
  OrvDb table;
  table.AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
  table.SetRecordCount(2);
  table.SetCellInt(0, 1, 5);
  PntPat* out[100];
  const int n = paint.CollectPntPatsForFeature(&table, 0, 1, params, out, 100);
  std::vector<float> ids;
  for (int i = 0; i < n; ++i) ids.push_back(out[i]->Factor);
  return ids;
}

TEST_F(PaintPointsTest, PatternsOfAFeatureAreChosenAndStacked) {
  {
    PatternSet set;
    set.Add(kRangeAllLow, kRangeAllHigh, 0);
    set.Add(5, 5, 0);
    EXPECT_EQ(Collect(paint, set.Build()), std::vector<float>{2}) << "the specific pattern beats the catch-all";
  }
  {
    PatternSet set;
    set.Add(kRangeAllLow, kRangeAllHigh, 0);
    set.Add(kRangeAllLow, kRangeAllHigh, 0);
    // Patterns are collected from the last stored to the first.
    EXPECT_EQ(Collect(paint, set.Build()), std::vector<float>{2}) << "only catch-alls: the first collected";
  }
  {
    PatternSet set;
    set.Add(5, 5, 0);
    set.Add(5, 5, 0);
    set.Add(5, 5, 2);
    EXPECT_EQ(Collect(paint, set.Build()), (std::vector<float>{2, 3})) << "the later base, then the stacked one";
  }
  {
    PatternSet set;
    set.Add(5, 5, 0, false);
    set.Add(5, 5, 0).ScaleDispControl = ScaleDispControl{1, 100, 0};  // up to 1:100 only
    paint.scaleControl = 1;
    EXPECT_EQ(Collect(paint, set.Build()), std::vector<float>{2}) << "none usable: the first collected";
    paint.scaleControl = 0;
  }
  {
    PatternSet set;
    set.Add(5, 5, 0, false);
    EXPECT_TRUE(Collect(paint, set.Build()).empty()) << "a single pattern without symbol";
    EXPECT_TRUE(Collect(paint, nullptr).empty());
  }
}

TEST(SymbolFieldRolesTest, RolesComeFromKeysAndTypes) {
  OrvDb table;
  table.AddFieldNamed(kOrvFieldReal, u"size1", 0, 0);
  table.AddFieldNamed(kOrvFieldReal, u"size2", 0, 0);
  table.AddFieldNamed(kOrvFieldColor, u"colour", 0, 0);
  table.AddFieldNamed(kOrvFieldRotation, u"angle", 0, 0);
  table.AddFieldNamed(kOrvFieldReal, u"realKey", 0, 0);
  table.AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
  SymbolFieldRoles roles;
  FindSymbolFieldRoles(&table, {2, 2, 2, 2, 1, 1}, &roles);
  EXPECT_EQ(roles.sizeField, 1) << "the later real sub-key";
  EXPECT_EQ(roles.colorField, 2);
  EXPECT_EQ(roles.angleField, 3);
  EXPECT_EQ(roles.classField, 5) << "the integer key, not the real one";
  FindSymbolFieldRoles(&table, {2, 2, 2, 2, 1, 0}, &roles);
  EXPECT_EQ(roles.classField, 4) << "a real key without an integer one";
  FindSymbolFieldRoles(&table, {0, 0, 0, 0, 0, 0}, &roles);
  EXPECT_EQ(roles.classField, -1);
  EXPECT_EQ(roles.colorField, -1);
}

class PointLayerTest : public PaintFixture {
 protected:
  int AddPoint(double x, double y, uint32_t flag = 0) {
    layer.ReservePoints(4);
    const _FPOINT at(x, y);
    const int n = layer.AddPoint(1, &at, 0);
    layer.GetPoint(n, 1)->Flag = flag;
    return n;
  }
  void Draw(int stage) {
    paint.currentLayer = &layer;
    const uint8_t entries[4] = {1, 0, 0, 1};
    paint.DrawPoints(entries, 1, stage);
  }
  int DarkAround(int x, int y, int r) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
    int n = 0;
    for (int Y = y - r; Y <= y + r; ++Y)
      for (int X = x - r; X <= x + r; ++X)
        if (X >= 0 && Y >= 0 && X < w && Y < h && (px[static_cast<size_t>(Y * w + X)] & 0xFFFFFF) != 0xFFFFFF) ++n;
    return n;
  }
  void Clear() {
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, -1, -1, 202, 202);
  }
};

TEST_F(PointLayerTest, MarksAreDrawnAtVisiblePointsOnly) {
  Clear();
  AddPoint(50, 150);             // device (50, 50)
  AddPoint(150, 50, 0x2);        // hidden
  Draw(paint_stage::kPoints);
  // A 2.5 mm mark at 96 dpi: radius 5 pixels.
  EXPECT_GT(DarkAround(50, 50, 6), 10);
  EXPECT_EQ(DarkAround(50, 50, 2) > 0, true) << "the cross goes through the centre";
  EXPECT_EQ(DarkAround(150, 150, 8), 0) << "a hidden point draws nothing";
  EXPECT_EQ(DarkAround(100, 100, 20), 0);
  // Marks switched off in the layer's display settings: nothing.
  Clear();
  layer.GetDispFields(4, 1)->LDShape[0] = 0;
  Draw(paint_stage::kPoints);
  EXPECT_EQ(DarkAround(50, 50, 6), 0);
}

TEST_F(PointLayerTest, LabelsGoToTheLabelRendererAtEachPoint) {
  AddPoint(50, 150);
  AddPoint(150, 50, 0x2);  // hidden: no label
  AddPoint(20, 20);
  services.labelFields = {0};
  layer.GetKindDb(4)->AddFieldNamed(kOrvFieldString, u"Text", 0, 0);
  Draw(paint_stage::kPointTexts);
  ASSERT_EQ(sink.labels.size(), 2u);
  EXPECT_EQ(sink.labels[0].text, u"R1");
  EXPECT_EQ(sink.labels[0].anchor.x, 50);
  EXPECT_EQ(sink.labels[0].anchor.y, 50);
  EXPECT_EQ(sink.labels[1].text, u"R3");
  EXPECT_EQ(sink.labels[1].anchor.y, 180);
  EXPECT_EQ(sink.clipOn, 0);
  // The attribute switch of the display mode off: no labels.
  sink.labels.clear();
  paint.currentLayer = &layer;
  const uint8_t entries[4] = {1, 0, 0, 0};
  paint.DrawPoints(entries, 1, paint_stage::kPointTexts);
  EXPECT_TRUE(sink.labels.empty());
}

TEST_F(PointLayerTest, AnHtmlAttributeTableAndTheLabelAnchors) {
  AddPoint(50, 150);
  services.labelFields = {0};
  OrvDb* table = layer.GetKindDb(4);
  table->AddFieldNamed(kOrvFieldString, u"Text", 0, 0);
  table->AddFieldNamed(kOrvFieldTextAlign, u"align", 0, 0);
  services.labelMap.alignField = 1;
  layer.SetParam(u"@HtmlAttr", u"@HtmlTable2@Size=80@BG=ff0000");
  layer.GetDispFields(4, 1)->SizeFix = 0;
  paint.layerScaleDenominator = 500;
  paint.SetScaleBounds(1000);
  SetTextAlign(dc, TA_BOTTOM | TA_RIGHT);
  PlatDcStartRecording(dc);
  Draw(paint_stage::kPointTexts);
  ASSERT_EQ(1u, sink.labels.size());
  // The alignment field is not shown by the third switch: the side's fields.
  EXPECT_EQ(std::vector<int>{1}, services.labelSides);
  // The table's width follows the scale: 80 x 500 / 1000.
  ASSERT_FALSE(services.separators.empty());
  EXPECT_EQ(u"@HtmlTable2@Size=40@BG=ff0000", services.separators[0]);
  EXPECT_EQ("SetTextAlign 0", Calls("SetTextAlign").front());
  EXPECT_EQ((std::vector<std::array<int, 3>>{{0, 50, 50}}), sink.anchors);
  // Shown by the third switch: its fields; fixed sizes keep the text as it is.
  table->GetField(1)->Qdisp = 1;
  layer.GetDispFields(4, 1)->SizeFix = 1;
  services.labelSides.clear();
  services.separators.clear();
  Draw(paint_stage::kPointTexts);
  EXPECT_EQ(std::vector<int>{kLabelFieldsThirdSwitch}, services.labelSides);
  EXPECT_EQ(u"@HtmlTable2@Size=80@BG=ff0000", services.separators.at(0));
  // Without an alignment field the separator stays the plain one.
  services.labelMap.alignField = -1;
  services.separators.clear();
  Draw(paint_stage::kPointTexts);
  EXPECT_EQ(u"", services.separators.at(0));
}

TEST_F(PointLayerTest, TheDuplicateCheckKeepsTheLaterOfTwoClosePoints) {
  AddPoint(100, 100);
  AddPoint(102, 100);  // 2 pixels away, same 16-pixel square
  AddPoint(150, 100);
  services.labelFields = {0};
  layer.GetKindDb(4)->AddFieldNamed(kOrvFieldString, u"Text", 0, 0);
  layer.GetDispFields(4, 1)->LDAttrib[4] = 1;
  Draw(paint_stage::kPointTexts);
  ASSERT_EQ(sink.labels.size(), 2u);
  EXPECT_EQ(sink.labels[0].text, u"R3") << "walked from the last point";
  EXPECT_EQ(sink.labels[1].text, u"R2");
}

// Points whose class code finds a pattern draw it: a red 4 x 4 bitmap
// centred on the point (code 20), a vector symbol (code 12); a code without
// pattern draws neither.
TEST_F(PointLayerTest, PatternsOfTheClassCodeAreDrawnOnThePoint) {
  RenderParams symbols;
  golden::OwnedPattern vector(golden::VSymbolBlock(2, 1, 3, RGB(0, 0, 255), RGB(0, 255, 0)));
  vector.p.Range0 = vector.p.Range1 = 12;
  symbols.AppendPntPats(&vector.p, 1, 0);
  golden::Bytes dib = golden::DibBlock(4, 4, 24, 0);
  for (size_t i = 40; i + 2 < dib.size(); i += 3) dib[i] = 0, dib[i + 1] = 0, dib[i + 2] = 255;
  golden::OwnedPattern bitmap(dib);
  bitmap.p.Range0 = bitmap.p.Range1 = 20;
  bitmap.p.Spot = {2, 2};
  symbols.AppendPntPats(&bitmap.p, 1, 0);
  services.arcParams = &symbols;  // the fake answers these for points too
  services.arcFlags = {1};
  OrvDb* table = layer.GetKindDb(4);
  table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
  layer.GetDispFields(4, 1)->LDShape[0] = 0;  // no point marks over the patterns
  table->SetCellInt(0, AddPoint(50, 150), 20);   // device (50, 50)
  table->SetCellInt(0, AddPoint(150, 150), 13);  // no pattern
  Clear();
  Draw(paint_stage::kPoints);
  EXPECT_EQ(0xFF0000u, test_support::PixelAt(dc, 50, 50));
  EXPECT_EQ(0xFF0000u, test_support::PixelAt(dc, 48, 48));
  EXPECT_EQ(0xFFFFFFu, test_support::PixelAt(dc, 55, 55));
  EXPECT_EQ(DarkAround(150, 50, 8), 0) << "a code without pattern draws nothing";
  // The vector pattern: its parts are drawn, here recorded as polylines.
  table->SetCellInt(0, 1, 12);
  Clear();
  PlatDcStartRecording(dc);
  Draw(paint_stage::kPoints);
  EXPECT_FALSE(Calls("Polyline").empty());
}


// A system palette of one-pixel solid pens: selection pens 101 green and 103
// cyan, pen 102 black, mark pen 132 blue, and the white-out brush 200 red.
class PointFrameTest : public PointLayerTest {
 protected:
  void SetUp() override {
    PointLayerTest::SetUp();
    AddSolidPens(palette, {{101, RGB(0, 255, 0)}, {102, RGB(0, 0, 0)}, {103, RGB(0, 255, 255)}, {132, RGB(0, 0, 255)}});
    AddSolidBrush(palette, 200, RGB(255, 0, 0));
    paint.systemPalette = &palette;
  }
  uint32_t Pixel(int x, int y) { return test_support::PixelAt(dc, x, y); }
  RenderParams palette;
};

TEST_F(PointFrameTest, APatternOfNeitherKindShowsTheSelectionMark) {
  // A pattern naming a line symbol no library draws, without a bitmap or
  // vector symbol of its own.
  RenderParams symbols;
  uint8_t block[8] = {7};
  PntPat pattern{};
  pattern.PatternData = block;
  pattern.PatternSize = sizeof block;
  pattern.ExPat = static_cast<int32_t>(kLineSymbolPoint | 2u << 20 | 29999);
  pattern.Range0 = pattern.Range1 = 12;
  symbols.AppendPntPats(&pattern, 1, 0);
  services.arcParams = &symbols;
  services.arcFlags = {1};
  OrvDb* table = layer.GetKindDb(4);
  table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
  layer.GetDispFields(4, 1)->LDShape[0] = 0;
  table->SetCellInt(0, AddPoint(50, 150, 0x1), 12);  // device (50, 50), selected
  table->SetCellInt(0, AddPoint(150, 150), 12);      // not selected
  Clear();
  Draw(paint_stage::kPoints);
  EXPECT_EQ(0x00FFFFu, Pixel(50, 50)) << "the cross of the selection mark in pen 103 (other layers)";
  EXPECT_EQ(DarkAround(150, 50, 8), 0);
}

TEST_F(PointFrameTest, RotatedRectanglesAreOutlinesOrCornerBrackets) {
  struct Case {
    int drawPatRect;
    double angle;
    std::vector<std::pair<int, int>> dark, white;
  };
  // A 40 x 40 square about (70, 70), and a 40 x 20 one about (100, 150)
  // that a quarter turn stands upright.
  const Case cases[] = {
      {0, 0, {{50, 50}, {70, 50}, {50, 70}, {90, 70}, {70, 90}}, {{70, 70}, {45, 45}}},
      {1, 0, {{50, 50}, {59, 50}, {50, 59}, {90, 90}, {81, 90}, {90, 81}}, {{70, 50}, {50, 70}, {62, 50}, {70, 70}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawPatRect);
    Clear();
    paint.settings.drawPatRect = c.drawPatRect;
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    paint.DrawRotatedRect(nullptr, dc, POINT{70, 70}, RECT{50, 50, 90, 90}, c.angle);
    for (const auto& [x, y] : c.dark) EXPECT_EQ(0u, Pixel(x, y)) << x << " " << y;
    for (const auto& [x, y] : c.white) EXPECT_EQ(0xFFFFFFu, Pixel(x, y)) << x << " " << y;
  }
  // A quarter turn: the wide rectangle stands upright, its corners truncated.
  Clear();
  paint.settings.drawPatRect = 0;
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  paint.DrawRotatedRect(nullptr, dc, POINT{100, 150}, RECT{80, 140, 120, 160}, 90);
  EXPECT_GT(DarkAround(90, 150, 1), 0);   // the left side, 10 pixels out
  EXPECT_GT(DarkAround(110, 150, 1), 0);  // the right side
  EXPECT_GT(DarkAround(100, 130, 1), 0);  // the top, 20 pixels out
  EXPECT_EQ(0xFFFFFFu, Pixel(100, 150));
  EXPECT_EQ(0xFFFFFFu, Pixel(85, 150));
  EXPECT_EQ(0xFFFFFFu, Pixel(115, 150));
}

// A selected point's symbol gets a frame of corner brackets in the selection
// pen; "@PntExMark" adds a square frame about the mark, in the white-out
// pen and then pen 102, the white-out pen alone for a whited-out point.
TEST_F(PointFrameTest, SelectedSymbolsAndMarksAreFramed) {
  RenderParams symbols;
  golden::Bytes dib = golden::DibBlock(4, 4, 24, 0);
  for (size_t i = 40; i + 2 < dib.size(); i += 3) dib[i] = 0, dib[i + 1] = 0, dib[i + 2] = 255;
  golden::OwnedPattern bitmap(dib);
  bitmap.p.Range0 = bitmap.p.Range1 = 20;
  bitmap.p.Spot = {2, 2};
  symbols.AppendPntPats(&bitmap.p, 1, 0);
  services.arcParams = &symbols;
  services.arcFlags = {1};
  OrvDb* table = layer.GetKindDb(4);
  table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
  struct Case {
    const char* name;
    uint32_t flag;
    int noMark;
    bool framed;
  };
  const Case symbolCases[] = {{"selected", 0x1, 0, true},
                              {"not selected", 0, 0, false},
                              {"selected under NoMark", 0x1, 1, false},
                              {"emphasised under NoMark", 0x20000, 1, true}};
  layer.GetDispFields(4, 1)->LDShape[0] = 0;  // symbols only
  for (const Case& c : symbolCases) {
    SCOPED_TRACE(c.name);
    layer.GetDispFields(4, 1)->NoMark = static_cast<uint8_t>(c.noMark);
    const int n = AddPoint(50, 150, c.flag);  // device (50, 50)
    table->SetCellInt(0, n, 20);
    Clear();
    Draw(paint_stage::kPoints);
    // The 4 x 4 bitmap's conservative rectangle (46, 46, 54, 54): brackets
    // two pixels long at its corners, in pen 103 (the layer is not the
    // current one).
    EXPECT_EQ(0xFF0000u, Pixel(50, 50));
    EXPECT_EQ(c.framed ? 0x00FFFFu : 0xFFFFFFu, Pixel(46, 46));
    EXPECT_EQ(c.framed ? 0x00FFFFu : 0xFFFFFFu, Pixel(54, 54));
    EXPECT_EQ(0xFFFFFFu, Pixel(50, 46));
    layer.DeletePoint(n);
  }

  // Marks with "@PntExMark": a 2.5 mm mark has c = 3, so the frame is 15
  // pixels out from the point, brackets 7 pixels long.
  layer.GetDispFields(4, 1)->LDShape[0] = 1;
  layer.GetDispFields(4, 1)->LDShape[1] = 0;
  layer.GetDispFields(4, 1)->NoMark = 0;
  layer.SetParamInt(u"@PntExMark", 1);
  const struct {
    const char* name;
    uint32_t flag;
    uint32_t corner;
  } markCases[] = {{"selected", 0x1, 0x000000u},
                   {"selected and whited out", 0x10000001u, 0xFF0000u},
                   {"not selected", 0, 0xFFFFFFu}};
  for (const auto& c : markCases) {
    SCOPED_TRACE(c.name);
    const int n = AddPoint(50, 150, c.flag);
    Clear();
    Draw(paint_stage::kPoints);
    EXPECT_EQ(c.corner, Pixel(35, 35));
    EXPECT_EQ(c.corner, Pixel(65, 65));
    EXPECT_EQ(0xFFFFFFu, Pixel(50, 35));
    layer.DeletePoint(n);
  }
  layer.SetParamInt(u"@PntExMark", 0);
  const int n = AddPoint(50, 150, 0x1);
  Clear();
  Draw(paint_stage::kPoints);
  EXPECT_EQ(0xFFFFFFu, Pixel(35, 35)) << "no frame without the option";
  EXPECT_GT(DarkAround(50, 50, 6), 10) << "the mark itself is drawn";
  layer.DeletePoint(n);
}


// "@UnionLine": a light red line five pixels wide through the members of each
// union of points, and a dot at each member; a union of one point draws
// nothing, nor does a null pen of class code -1.
TEST_F(PointLayerTest, UnionsOfPointsAreJoinedByLines) {
  const int a = AddPoint(50, 150), b = AddPoint(150, 150), alone = AddPoint(100, 50);  // device y 50, 50 and 150
  const int32_t pair[] = {a, b};
  ASSERT_GT(layer.AddUnion(kOrvKindPoint, 1, 2, pair), 0);
  ASSERT_GT(layer.AddUnion(kOrvKindPoint, 1, 1, &alone), 0);
  const uint8_t entries[4] = {1, 0, 0, 1};
  auto draw = [&] {
    Clear();
    paint.currentLayer = &layer;
    paint.DrawPoints(entries, 1, paint_stage::kPointSymbols);
  };
  draw();
  EXPECT_EQ(0xFFFFFFu, test_support::PixelAt(dc, 100, 50)) << "no lines without the option";
  layer.SetParamInt(u"@UnionLine", 1);
  draw();
  EXPECT_EQ(0xFFC0C0u, test_support::PixelAt(dc, 100, 50));
  EXPECT_EQ(0xFFC0C0u, test_support::PixelAt(dc, 100, 52)) << "five pixels wide";
  EXPECT_EQ(0xFFC0C0u, test_support::PixelAt(dc, 50, 55)) << "the dot of six pixels about a member";
  EXPECT_EQ(0xFFFFFFu, test_support::PixelAt(dc, 100, 150)) << "a union of one point";
  EXPECT_EQ(0xFFFFFFu, test_support::PixelAt(dc, 100, 60));
  // A null pen of class code -1 in the point render parameters: nothing.
  RenderParams symbols;
  ArcPen none{};
  none.Range0 = none.Range1 = -1;
  none.Style = 5;
  symbols.AppendArcPens(&none, 1, 1);
  services.arcParams = &symbols;
  draw();
  EXPECT_EQ(0xFFFFFFu, test_support::PixelAt(dc, 100, 50));
  EXPECT_EQ(0xFFFFFFu, test_support::PixelAt(dc, 50, 55));
}


TEST_F(PointLayerTest, AUnionAfterARemovedOneIsStillJoined) {
  const int a = AddPoint(50, 150), b = AddPoint(150, 150), c = AddPoint(100, 20);
  const int32_t gone[] = {a, c};
  const int32_t pair[] = {a, b};
  ASSERT_GT(layer.AddUnion(kOrvKindPoint, 1, 2, gone), 0);
  ASSERT_GT(layer.AddUnion(kOrvKindPoint, 1, 2, pair), 0);
  layer.GetAuxRecord(kOrvKindPoint, 1, 1)->Valid = 0;
  ASSERT_EQ(1, layer.GetCount(kOrvKindPointUnion, 1));  // the valid unions, whatever the flag
  layer.SetParamInt(u"@UnionLine", 1);
  Clear();
  paint.currentLayer = &layer;
  const uint8_t entries[4] = {1, 0, 0, 1};
  paint.DrawPoints(entries, 1, paint_stage::kPointSymbols);
  EXPECT_EQ(0xFFC0C0u, test_support::PixelAt(dc, 100, 50)) << "union 2 is drawn";
  EXPECT_EQ(0xFFFFFFu, test_support::PixelAt(dc, 75, 115)) << "union 1 is not";
}

TEST(SymbolSizeLimitsTest, SymbolsBeyondTheLimitsAreHiddenOrBroughtToThem) {
  const double minPx = 3 / 25.4 * 96 + 0.5, maxPx = 10 / 25.4 * 96 + 0.5;  // 3 mm and 10 mm at 96 dpi
  struct Case {
    const char* name;
    int32_t blockSize;
    double minimum, maximum;
    int hideMin, hideMax, symSizeCtrl;
    double w, h;
    int answer;
    double w2, h2, zoomFactor;
  };
  const Case cases[] = {
      {"no limits in a block of another size", 95, 3, 10, 0, 0, 0, 5, 5, 0, 5, 5, 1},
      {"both sides below the minimum: enlarged", 96, 3, 0, 0, 0, 0, 5, 5, 1, minPx, minPx, minPx / 5},
      {"below the minimum and hidden", 96, 3, 0, 1, 0, 0, 5, 5, -1, 5, 5, 1},
      {"one side below the minimum is not too small", 96, 3, 0, 0, 0, 0, 5, 20, 0, 5, 20, 1},
      {"2 x 5 mm by its diagonal is above 3 mm", 96, 3, 0, 0, 0, 1, 2 / 25.4 * 96, 5 / 25.4 * 96, 0,
       2 / 25.4 * 96, 5 / 25.4 * 96, 1},
      {"both sides above the maximum: shrunk by the width", 96, 0, 10, 0, 0, 0, 50, 60, 2, maxPx, 60 / 50.0 * maxPx,
       maxPx / 50},
      {"above the maximum and hidden", 96, 0, 10, 0, 1, 0, 50, 60, -1, 50, 60, 1},
      {"shrunk through the diagonal answers 1", 96, 0, 10, 0, 0, 1, 50, 50, 1, maxPx, maxPx, maxPx / 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SymbolSizeBlock block;
    block.size = c.blockSize;
    block.minimum = c.minimum;
    block.maximum = c.maximum;
    block.hideBelowMinimum = c.hideMin;
    block.hideAboveMaximum = c.hideMax;
    SymbolSizeLimits limits;
    limits.Init(&block, 96, c.symSizeCtrl);
    double w = c.w, h = c.h, zoom = 2;
    EXPECT_EQ(c.answer, limits.ApplyToSize(&w, &h, &zoom));
    EXPECT_NEAR(c.w2, w, 1e-9);
    EXPECT_NEAR(c.h2, h, 1e-9);
    EXPECT_NEAR(2 * c.zoomFactor, zoom, 1e-9);
  }
  SymbolSizeLimits none;
  none.Init(nullptr, 96, 0);
  double w = 1, h = 1, zoom = 1;
  EXPECT_EQ(0, none.ApplyToSize(&w, &h, &zoom));
}

TEST(SymbolSizeLimitsTest, VectorRectanglesAndFactorsFollowTheLimit) {
  SymbolSizeBlock block;
  block.size = 96;
  block.minimum = 3;
  block.maximum = 10;
  PntPat pattern{};
  pattern.Factor = 1;
  pattern.HeightFactor = 2;
  // By the width: a 5 x 4 rectangle becomes 11 pixels wide about its centre,
  // its height 9 (4 / 5 of the limit, rounded).
  SymbolSizeLimits byWidth;
  byWidth.Init(&block, 96, 0);
  RECT r{100, 100, 105, 104};
  double zoom = 1;
  const double q = (3 / 25.4 * 96 + 0.5) / 5;
  EXPECT_EQ(1, byWidth.ApplyToRect(&r, &zoom, &pattern));
  EXPECT_EQ(97, r.left);
  EXPECT_EQ(108, r.right);
  EXPECT_EQ(98, r.top);
  EXPECT_EQ(107, r.bottom);
  EXPECT_NEAR(q, zoom, 1e-9);
  EXPECT_NEAR(q, pattern.Factor, 1e-6);
  EXPECT_NEAR(2 * q, pattern.HeightFactor, 1e-6);
  // By the diagonal: a 60-pixel square is scaled about its centre to 10 mm.
  SymbolSizeLimits byDiagonal;
  byDiagonal.Init(&block, 96, 1);
  RECT big{0, 0, 60, 60};
  zoom = 1;
  EXPECT_EQ(2, byDiagonal.ApplyToRect(&big, &zoom, &pattern));
  EXPECT_EQ(11, big.left);
  EXPECT_EQ(49, big.right);
  EXPECT_EQ(11, big.top);
  EXPECT_EQ(49, big.bottom);
  EXPECT_NEAR((10 / 25.4 * 96 + 0.5) / 60, zoom, 1e-9);
  RECT fine{0, 0, 20, 20};
  EXPECT_EQ(0, byDiagonal.ApplyToRect(&fine, &zoom, &pattern));
}



// A bitmap pattern (a red 4 x 4 template) whose caption names a field
// draws the record's value as a QR Code centred on the point, 12.5 mm wide
// at factor 1; an empty value draws the template.
TEST_F(PointLayerTest, QrPatternsDrawTheFieldsValueAsACode) {
  RenderParams symbols;
  golden::Bytes dib = golden::DibBlock(4, 4, 24, 0);
  for (size_t i = 40; i + 2 < dib.size(); i += 3) dib[i] = 0, dib[i + 1] = 0, dib[i + 2] = 255;
  golden::OwnedPattern bitmap(dib);
  bitmap.p.Range0 = bitmap.p.Range1 = 20;
  bitmap.p.Spot = {2, 2};
  const std::u16string caption = u"QRCode=url";
  std::copy(caption.begin(), caption.end(), bitmap.p.Caption);
  symbols.AppendPntPats(&bitmap.p, 1, 0);
  services.arcParams = &symbols;
  services.arcFlags = {1, 0};
  OrvDb* table = layer.GetKindDb(4);
  table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
  table->AddFieldNamed(kOrvFieldString, u"url", 0, 0);
  layer.GetDispFields(4, 1)->LDShape[0] = 0;
  const int withValue = AddPoint(100, 100);  // device (100, 100)
  table->SetCellInt(0, withValue, 20);
  table->SetCellRaw(1, withValue, u"HELLO QR", 0);
  Clear();
  Draw(paint_stage::kPoints);
  // Version 1 (21 modules) and a quiet zone of 2: 25 pixels, 12.5 mm at
  // 96 dpi over 25 pixels; the dark modules span 21 / 25 of 47.2 pixels.
  RECT box = test_support::DarkBox(dc);
  EXPECT_NEAR(box.right - box.left + 1, 47.24 * 21 / 25, 2);
  EXPECT_NEAR((box.left + box.right) / 2.0, 100, 2);
  EXPECT_NEAR((box.top + box.bottom) / 2.0, 100, 2);
  ASSERT_EQ(sink.obstacles.size(), 1u);
  EXPECT_NEAR(sink.obstacles[0].x1, 100 - 47.24, 1);
  EXPECT_NEAR(sink.obstacles[0].y2, 100 + 47.24, 1);

  // Three times as large, read back by zbarimg.
  if (ZbarAvailable()) {
    symbols.FindPntPat(0, 0, nullptr)->Factor = 3;
    Clear();
    Draw(paint_stage::kPoints);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
    TestScratch scratch;
    EXPECT_EQ(ZbarRead(scratch, w, h, [&](int x, int y) { return (px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) != 0xFFFFFF; }),
              "HELLO QR");
    symbols.FindPntPat(0, 0, nullptr)->Factor = 1;
  }

  // An empty value: the red template.
  table->SetCellRaw(1, withValue, u"", 0);
  Clear();
  Draw(paint_stage::kPoints);
  EXPECT_EQ(0xFF0000u, test_support::PixelAt(dc, 100, 100));
  box = test_support::DarkBox(dc);
  EXPECT_EQ(box.right - box.left + 1, 4);
  // A caption naming no field of the table: the template too.
  const std::u16string other = u"QRCodeEx=nothing";
  std::fill(std::begin(symbols.FindPntPat(0, 0, nullptr)->Caption), std::end(symbols.FindPntPat(0, 0, nullptr)->Caption), u'\0');
  std::copy(other.begin(), other.end(), symbols.FindPntPat(0, 0, nullptr)->Caption);
  table->SetCellRaw(1, withValue, u"HELLO QR", 0);
  Clear();
  Draw(paint_stage::kPoints);
  EXPECT_EQ(0xFF0000u, test_support::PixelAt(dc, 100, 100));
}

// A vector symbol 20 x 4 mm with its hot spot in the middle.
class PointSymbolModeTest : public PointLayerTest {
 protected:
  void SetUp() override {
    PointLayerTest::SetUp();
    pattern = std::make_unique<golden::OwnedPattern>(golden::VSymbolBlock(20, 4, 3, RGB(0, 0, 255), RGB(0, 255, 0)));
    pattern->p.Range0 = pattern->p.Range1 = 12;
    pattern->p.Spot = {10, 2};
    symbols.AppendPntPats(&pattern->p, 1, 0);
    services.arcParams = &symbols;
    services.arcFlags = {1};
    layer.GetKindDb(4)->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
    layer.GetDispFields(4, 1)->LDShape[0] = 0;
    layer.GetKindDb(4)->SetCellInt(0, AddPoint(100, 100), 12);
  }
  PntPat* Pattern() { return symbols.FindPntPat(0, 0, nullptr); }
  RECT DrawBox() {
    Clear();
    sink.obstacles.clear();
    Draw(paint_stage::kPoints);
    return test_support::DarkBox(dc);
  }
  std::unique_ptr<golden::OwnedPattern> pattern;
  RenderParams symbols;
};

TEST_F(PointSymbolModeTest, TheRotationModeTurnsWithTheMapOrKeepsUpright) {
  paint.rotationDeg = 90;
  struct Case {
    int rotSymbol, mode;
    bool upright;  // wider than tall
  };
  const Case cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}, {1, 1, false}, {1, 2, true}, {0, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rotSymbol) + " " + std::to_string(c.mode));
    paint.rotSymbol = c.rotSymbol;
    Pattern()->RotationMode = static_cast<uint8_t>(c.mode);
    const RECT box = DrawBox();
    const int w = box.right - box.left, h = box.bottom - box.top;
    ASSERT_GT(w, 0);
    EXPECT_EQ(w > h, c.upright) << w << " x " << h;
  }
}

// The symbol is drawn at its angle once, in place of its stored rotation: a
// 20 x 4 mm symbol turned by 45 degrees covers a square box (turned twice, by
// 90 degrees, it would stand upright).
TEST_F(PointSymbolModeTest, ASymbolTurnsByItsAngleOnce) {
  paint.rotationDeg = 45;
  Pattern()->RotationMode = 1;
  for (float stored : {0.0f, 30.0f}) {
    SCOPED_TRACE(stored);
    if (Pattern()->PatternSize > 44) orv_le::PutF32(Pattern()->PatternData + 40, stored);
    const RECT box = DrawBox();
    const int w = box.right - box.left, h = box.bottom - box.top;
    ASSERT_GT(w, 0);
    EXPECT_NEAR(w, h, 4) << w << " x " << h;
    EXPECT_GT(w, 40) << "turned by 45 degrees, not standing upright";
  }
}

TEST_F(PointSymbolModeTest, ATextSizeFieldGivesTheSymbolsWidthAndHeight) {
  const RECT plain = DrawBox();
  EXPECT_NEAR(plain.right - plain.left, 20 / 25.4 * 96, 2);
  OrvDb* table = layer.GetKindDb(4);
  table->AddFieldNamed(kOrvFieldTextSize, u"size", 0, 0);
  services.arcFlags = {1, 2};
  std::vector<uint8_t> value(40, 0);
  const int32_t word = 40;
  const double height = 8, width = 10;
  std::memcpy(value.data(), &word, 4);
  std::memcpy(value.data() + 16, &height, 8);
  std::memcpy(value.data() + 24, &width, 8);
  table->SetCellRaw(1, 1, value.data(), 0);
  const RECT sized = DrawBox();
  EXPECT_NEAR(sized.right - sized.left, width / 25.4 * 96, 2);
  EXPECT_NEAR(sized.bottom - sized.top, height / 25.4 * 96, 2);
}

TEST_F(PointSymbolModeTest, TheSymbolsOwnLineColourGoesThroughTheColourFilter) {
  // The symbol's colour is that of its last part, the green fill
  // (GetPntPatLineColor): another colour hidden keeps the symbol.
  ASSERT_GT(DrawBox().right, 0);
  paint.colorFilterColor[RGB(0, 0, 255)] = 0x02000000u;
  ASSERT_GT(DrawBox().right, 0);
  paint.colorFilterColor[RGB(0, 255, 0)] = 0x02000000u;
  const RECT hidden = DrawBox();
  EXPECT_LE(hidden.right - hidden.left, 0) << "the pattern is not drawn";
}

TEST_F(PointSymbolModeTest, LabelOffsetsKeepToTheSymbolSizeLimitsAndAnchorTheRecord) {
  services.labelFields = {0};
  layer.GetKindDb(4)->AddFieldNamed(kOrvFieldString, u"Text", 0, 0);
  LayerDisp* d = layer.GetDispFields(4, 1);
  d->LDShape[1] = 1;
  d->LDShape[3] = 1;
  paint.sysEnv.symbolSize.size = 96;
  paint.sysEnv.symbolSize.maximum = 10;  // mm: the 20 x 4 mm symbol is not above it in both
  auto offsetOf = [&] {
    sink.labels.clear();
    sink.anchors.clear();
    Draw(paint_stage::kPointTexts);
    return sink.labels.empty() ? -1 : std::abs(sink.labels[0].anchor.x - 100);
  };
  EXPECT_EQ(static_cast<int>(20 / 25.4 * 96) / 2, offsetOf());
  EXPECT_EQ((std::vector<std::array<int, 3>>{{0, 100, 100}, {1, 100, 100}}), sink.anchors);
  paint.sysEnv.symbolSize.minimum = 30;  // both below: both become the minimum
  paint.sysEnv.symbolSize.maximum = 0;
  EXPECT_EQ(static_cast<int>(30 / 25.4 * 96 + 0.5) / 2, offsetOf());
  paint.sysEnv.symbolSize.hideBelowMinimum = 1;  // or nothing at all
  EXPECT_EQ(0, offsetOf());
}

TEST_F(PointSymbolModeTest, AGroundSizeSymbolShrinksWithTheScale) {
  paint.layerScaleDenominator = 1000;
  paint.scaleDenominator = 1000;
  const int screen = DrawBox().right - DrawBox().left;
  ASSERT_EQ(sink.obstacles.size(), 1u) << "the symbol's rectangle is registered";
  EXPECT_NEAR(sink.obstacles[0].x2 - sink.obstacles[0].x1, 20 / 25.4 * 96, 2);
  Pattern()->GroundSize = 1;
  EXPECT_NEAR(DrawBox().right - DrawBox().left, screen, 1) << "alike at 1:1000";
  paint.scaleDenominator = 2000;
  EXPECT_NEAR(DrawBox().right - DrawBox().left, screen / 2.0, 2);
  paint.scaleDenominator = 500;
  EXPECT_NEAR(DrawBox().right - DrawBox().left, screen * 2.0, 3);
}

// Circle-display values: a red outline and green fill, a radius fixed on
// paper (marker 1, 96-dpi pixels) or on the ground (marker 0, metres).
std::vector<uint8_t> CircleValue(double radius, int marker) {
  std::vector<uint8_t> v(1528, 0);
  auto u32 = [&](size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); };
  u32(0, 1528);
  u32(4 + 540, RGB(255, 0, 0));  // pen colour
  const float width = 0.3f;
  std::memcpy(v.data() + 4 + 544, &width, 4);
  u32(788 + 532, RGB(0, 255, 0));  // brush colour, pattern 0 solid
  std::memcpy(v.data() + 1500, &radius, 8);
  u32(1508, static_cast<uint32_t>(marker));
  return v;
}

TEST_F(PointLayerTest, ADatabaseCircleOfScreenPixelsOnAPrinterAndOneOffTheView) {
  OrvDb* table = layer.GetKindDb(4);
  table->AddFieldNamed(kOrvFieldCircle, u"circle", 0, 0);
  const int paper = AddPoint(100, 100);
  const int ground = AddPoint(100, 100);
  const std::vector<uint8_t> a = CircleValue(10, 1), b = CircleValue(20, 0);
  table->SetRecordCount(3);
  table->SetCellRaw(0, paper, a.data(), 0);
  table->SetCellRaw(0, ground, b.data(), 0);
  paint.currentLayer = &layer;
  // Radius 10 of a 96-dpi screen on a 600-dpi print: 62 pixels.
  Clear();
  paint.dpi = 600;
  ASSERT_EQ(1, paint.DrawCircleAttribute(paper, _FPOINT(100, 100), table, 0, nullptr));
  paint.dpi = 96;
  const RECT box = test_support::DarkBox(dc);
  const int outline = static_cast<int>(std::lround(0.3 / 25.4 * 600));  // the value's 0.3 mm pen
  EXPECT_NEAR(62 * 2, box.right - box.left - outline, 1);
  // 20 m round a point 30 m left of the view: nothing drawn, and 1.
  Clear();
  EXPECT_EQ(1, paint.DrawCircleAttribute(ground, _FPOINT(-30, 100), table, 0, nullptr));
  EXPECT_LE(test_support::DarkBox(dc).right - test_support::DarkBox(dc).left, 0);
  // No circle in the cell: 0.
  EXPECT_EQ(0, paint.DrawCircleAttribute(3, _FPOINT(100, 100), table, 0, nullptr));
}

TEST_F(PointLayerTest, AttributeCirclesDrawTheirValueAtThePoint) {
  OrvDb* table = layer.GetKindDb(4);
  table->AddFieldNamed(kOrvFieldCircle, u"circle", 0, 0);
  services.labelMap.circleFields = {0};
  const int paper = AddPoint(50, 150);   // device (50, 50)
  const int ground = AddPoint(140, 60);  // device (140, 140)
  AddPoint(100, 100);                    // no value: nothing
  const std::vector<uint8_t> a = CircleValue(10, 1), b = CircleValue(20, 0);
  table->SetCellRaw(0, paper, a.data(), 0);
  table->SetCellRaw(0, ground, b.data(), 0);
  Clear();
  Draw(paint_stage::kPointSymbols);
  EXPECT_EQ(0x00FF00u, test_support::PixelAt(dc, 50, 50));
  EXPECT_EQ(0x00FF00u, test_support::PixelAt(dc, 50, 42));
  EXPECT_EQ(0xFFFFFFu, test_support::PixelAt(dc, 50, 38)) << "radius 10 pixels";
  EXPECT_EQ(0x00FF00u, test_support::PixelAt(dc, 140, 122)) << "20 m at one metre a pixel";
  EXPECT_EQ(0xFFFFFFu, test_support::PixelAt(dc, 140, 118));
  EXPECT_EQ(0xFFFFFFu, test_support::PixelAt(dc, 100, 100));
  EXPECT_EQ(0xFF0000u, test_support::PixelAt(dc, 50, 40)) << "the outline";
  // The table's circle options replace the colours.
  table->SetParamColor(u"@CircleBrushColor", RGB(0, 0, 255));
  table->SetParamColor(u"@CirclePenColor", RGB(0, 0, 0));
  Clear();
  Draw(paint_stage::kPointSymbols);
  EXPECT_EQ(0x0000FFu, test_support::PixelAt(dc, 50, 50));
  EXPECT_EQ(0x000000u, test_support::PixelAt(dc, 50, 40));
  // Hidden points and a display mode without point attributes draw none.
  layer.GetPoint(paper, 1)->Flag = 0x2;
  Clear();
  Draw(paint_stage::kPointSymbols);
  EXPECT_EQ(0xFFFFFFu, test_support::PixelAt(dc, 50, 50));
  EXPECT_EQ(0x0000FFu, test_support::PixelAt(dc, 140, 140));
}
}  // namespace
