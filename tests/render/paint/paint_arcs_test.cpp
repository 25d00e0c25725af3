// The arc stages through the recording device context and the memory bitmap.
#include <gtest/gtest.h>

#include "../../support/dc_pixels.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "core/orv_offset_polyline.h"
#include "foundation/qy_scoped_hook.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "graphics/qy_offset_polyline_hook.h"
#include "platform/plat_clip_region.h"
#include "platform/plat_gdiplus.h"
#include "platform/plat_logfont.h"
#include "render/symbology/line_symbol.h"
#include "paint_fixture.h"
#include "paint_symbol_lists.h"

namespace {

ArcPen Pen(int32_t r0, int32_t r1, uint32_t color, float width = 0.3f, uint8_t stack = 0) {
  ArcPen p{};
  p.Range0 = r0;
  p.Range1 = r1;
  p.Color = color;
  p.Width = width;
  p.StackOrder = stack;
  return p;
}

using test_support::PixelAt;

}  // namespace

class PaintArcsTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    for (int code : {100, 101, 111, 112, 113, 114, 115, 131, 132}) {
      ArcPen p = Pen(code, code, 0x000000);
      system.AppendArcPens(&p, 1, 0);
    }
    PolBrush white{};
    white.Range0 = white.Range1 = 200;
    white.Color = 0xFFFFFF;
    system.AppendPolBrushes(&white, 1, 0);
    paint.systemPalette = &system;
    paint.currentLayer = &layer;
    table = new OrvDb;
    table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
    layer.SetKindDb(kOrvKindArc, table, 1);
    services.arcParams = &palette;
    services.arcFlags = {1};
    for (int side : {0, 1}) {
      LayerDisp* d = layer.GetDispFields(kOrvKindArc, side);
      d->LDShape[0] = d->LDShape[1] = d->LDShape[3] = 1;
    }
  }
  int Arc(const std::vector<_FPOINT>& v, int code, uint32_t flag = 0) {
    const int n = AddArc(v, flag);
    table->SetRecordCount(n + 1);
    table->SetCellInt(0, n, code);
    return n;
  }
  void Add(const ArcPen& p) { palette.AppendArcPens(&p, 1, 0); }

  RenderParams palette, system;
  OrvDb* table = nullptr;
  const uint8_t linesOnly[4] = {1, 0, 0, 0};
};

TEST_F(PaintArcsTest, Stage111DrawsNothing) {
  Add(Pen(1, 1, 0xFF));
  Arc({P(10, 10), P(100, 10)}, 1);
  const uint8_t all[4] = {1, 1, 1, 1};
  PlatDcStartRecording(dc);
  paint.DrawArcs(all, 0, 111);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(PaintArcsTest, LinesAreClippedAtTheViewEdgeAndOffViewArcsSkipped) {
  Add(Pen(1, 1, 0xFF));
  Arc({P(100, 100), P(300, 100)}, 1);
  Arc({P(300, 300), P(400, 300)}, 1);  // outside: culled by its bounds
  layer.GetDispFields(kOrvKindArc, 0)->LDShape[3] = 0;  // no centre marks
  PlatDcStartRecording(dc);
  paint.DrawArcs(linesOnly, 0, 101);
  EXPECT_EQ((std::vector<std::string>{"Polyline 2 100 100 200 100"}), Calls());
  EXPECT_EQ(GetStockObject(BLACK_PEN), GetCurrentObject(dc, OBJ_PEN));
  EXPECT_EQ(0, paint.gdiplusLinesOn);
  EXPECT_EQ(0, paint.symbolLineOn);
}

TEST_F(PaintArcsTest, DupDrawModeDrawsAllFirstPensBeforeSecondPens) {
  // Arc 1 carries red then green, arc 2 blue, along the same line.
  Add(Pen(1, 1, RGB(255, 0, 0), 1.0f, 0));
  Add(Pen(1, 1, RGB(0, 255, 0), 1.0f, 1));
  Add(Pen(2, 2, RGB(0, 0, 255), 1.0f, 0));
  Arc({P(20, 100), P(180, 100)}, 1);
  Arc({P(20, 100), P(180, 100)}, 2);
  paint.DrawArcs(linesOnly, 0, 101);
  EXPECT_EQ(0x0000FFu, PixelAt(dc, 100, 100));  // blue, drawn last
  // The same with "@ArcDupDrawMode" 1: green, drawn in the second pass, is on top.
  layer.SetParamInt(u"@ArcDupDrawMode", 1);
  paint.DrawArcs(linesOnly, 0, 101);
  EXPECT_EQ(0x00FF00u, PixelAt(dc, 100, 100));
}

TEST_F(PaintArcsTest, AaoptLineDrawsBackFromTheLastVertexOnOtherLayers) {
  Add(Pen(1, 1, 0xFF));
  Arc({P(10, 10), P(20, 10)}, 1);
  Arc({P(10, 50), P(20, 50), P(30, 50), P(40, 50), P(50, 50)}, 1);
  layer.SetParamInt(u"@AAOPTkLine", 1);
  PlatDcStartRecording(dc);
  paint.DrawArcs(linesOnly, 1, 101);
  EXPECT_EQ((std::vector<std::string>{"Polyline 3 50 150 30 150"}), Calls());
  // On the current layer the option is not read.
  PlatDcStartRecording(dc);
  paint.DrawArcs(linesOnly, 0, 101);
  EXPECT_EQ(2u, Calls("Polyline").size());
}

TEST_F(PaintArcsTest, VertexMarksOnInteriorVerticesOnly) {
  Add(Pen(1, 1, 0xFF));
  Arc({P(10, 10), P(60, 10)}, 1);
  Arc({P(10, 50), P(60, 50), P(110, 50)}, 1);
  const uint8_t vertices[4] = {0, 1, 0, 0};
  paint.sysEnv.vertexMetric = 2.0;  // t = trunc(1 / 25.4 x 96 + 0.5) = 4
  PlatDcStartRecording(dc);
  paint.DrawArcs(vertices, 0, 101);
  EXPECT_EQ((std::vector<std::string>{"PolyPolyline 2"}), Calls());
}

TEST_F(PaintArcsTest, CentreMarksAreDiscsAtTheLabelPoint) {
  Add(Pen(1, 1, 0xFF));
  const int a = Arc({P(10, 50), P(110, 50)}, 1);
  const int b = Arc({P(10, 80), P(110, 80)}, 1, 0x10000000);
  services.labelPoints[a] = P(60, 50);
  services.labelPoints[b] = P(60, 80);
  layer.SetParamDouble(u"@ArcCenterSize", 2.0);  // r = 4
  const uint8_t lines[4] = {1, 0, 0, 0};
  layer.GetDispFields(kOrvKindArc, 0)->LDShape[0] = 0;  // centre marks only
  PlatDcStartRecording(dc);
  paint.DrawArcs(lines, 0, 101);
  EXPECT_EQ((std::vector<std::string>{"Ellipse 56 146 65 155", "Ellipse 56 116 65 125"}), Calls());
  EXPECT_EQ(GetStockObject(NULL_BRUSH), GetCurrentObject(dc, OBJ_BRUSH));
}

TEST_F(PaintArcsTest, HiddenAndOutOfScaleArcsAreNotDrawn) {
  paint.scaleControl = 1;
  ArcPen small = Pen(2, 2, 0xFF);
  small.ScaleDispControl = ScaleDispControl{1, 500, 0};
  Add(Pen(1, 1, 0xFF));
  Add(small);
  Arc({P(10, 10), P(60, 10)}, 1, 0x2);
  Arc({P(10, 20), P(60, 20)}, 2);
  PlatDcStartRecording(dc);
  paint.DrawArcs(linesOnly, 0, 101);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(PaintArcsTest, TheLabelPassAlignsLeftTop) {
  Add(Pen(1, 1, 0xFF));
  const int n = Arc({P(10, 20), P(110, 20)}, 1);
  services.labelPoints[n] = P(60, 20);
  services.labelFields = {0};
  layer.GetDispFields(kOrvKindArc, 0)->Font->lfHeight = -16;
  SetTextAlign(dc, TA_BOTTOM | TA_RIGHT);
  PlatDcStartRecording(dc);
  const uint8_t attributes[4] = {0, 0, 0, 1};
  paint.DrawArcs(attributes, 0, 121);
  const std::vector<std::string> aligns = Calls("SetTextAlign");
  ASSERT_FALSE(aligns.empty());
  EXPECT_EQ("SetTextAlign 0", aligns.front());
  EXPECT_EQ(1u, sink.labels.size());
}

TEST_F(PaintArcsTest, LabelsGoToTheLabelRendererAndUnionsGetOneFullLabel) {
  Add(Pen(1, 1, 0xFF));
  for (int i = 0; i < 3; ++i) {
    const int n = Arc({P(10, 20.0 + 30 * i), P(110, 20.0 + 30 * i)}, 1);
    services.labelPoints[n] = P(60, 20.0 + 30 * i);
  }
  const int single = Arc({P(10, 150), P(110, 150)}, 1);
  services.labelPoints[single] = P(60, 150);
  services.labelFields = {0};
  LayerDisp* d = layer.GetDispFields(kOrvKindArc, 0);
  d->Font->lfHeight = -16;
  d->LDAttrib[6] = 1;
  paint.unionSwitch = 1;
  ASSERT_EQ(1, layer.ReserveUnions(1, 1));
  layer.SetCount(21, 1);
  OrvUnionRecord* u = layer.GetAuxRecord(1, 1, 1);
  u->Valid = 1;
  for (int m : {1, 2, 3}) services.unions[m] = 1;
  paint.clipRectOn = 1;
  layer.m_textInScreen = 1;
  const uint8_t attributes[4] = {0, 0, 0, 1};
  paint.DrawArcs(attributes, 0, 121);
  ASSERT_EQ(4u, sink.labels.size());
  EXPECT_EQ(u"R4", sink.labels[0].text);  // the ungrouped arc first
  // Arc 2 is nearest the group's mean anchor and alone gets the fields.
  EXPECT_EQ(u"R1-", sink.labels[1].text);
  EXPECT_EQ(u"R2", sink.labels[2].text);
  EXPECT_EQ(u"R3-", sink.labels[3].text);
  EXPECT_EQ(60, sink.labels[0].anchor.x);
  EXPECT_EQ(50, sink.labels[0].anchor.y);
  EXPECT_EQ(0, sink.clipOn);  // switched off at the end of the stage
}

TEST_F(PaintArcsTest, DoubleLineBandsAreFilledAfterEveryLineOfTheLayer) {
  ArcPen doubled = Pen(1, 1, RGB(0, 0, 0), 0.3f);
  doubled.DoubleLineMode = 0xC;  // both sides
  doubled.LineSpacing = 2.0f;    // s = round(7.56) / 2 = 4
  doubled.Color2 = RGB(255, 255, 0);
  Add(doubled);
  Arc({P(10, 50), P(190, 50)}, 1);
  Arc({P(10, 90), P(190, 90)}, 1);
  layer.GetDispFields(kOrvKindArc, 0)->LDShape[3] = 0;
  // Without Alpha2 there is no band: the two lines only.
  PlatDcStartRecording(dc);
  paint.DrawArcs(linesOnly, 0, 101);
  EXPECT_EQ((std::vector<std::string>{"Polyline 2 10 150 190 150", "Polyline 2 10 110 190 110"}), Calls());
  palette.GetArcPenAt(0)->Rec.Alpha2 = 128;
  PlatDcStartRecording(dc);
  paint.DrawArcs(linesOnly, 0, 101);
  EXPECT_EQ((std::vector<std::string>{"Polyline 2 10 150 190 150", "Polyline 2 10 110 190 110",
                                      "Polyline 2 10 150 190 150", "Polyline 2 10 110 190 110"}),
            Calls());
}

TEST_F(PaintArcsTest, OnAPreviewDeviceTheLinesPassRemakesTheContext) {
  Add(Pen(1, 1, 0xFF));
  Arc({P(10, 50), P(110, 50)}, 1);
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  std::unique_ptr<QyGdiGraphics> g(lib->CreateGraphics(dc));
  ASSERT_NE(nullptr, g);
  for (int preview : {0, 1}) {
    paint.callerGraphics = paint.graphics = g.get();
    PlatMarkPreviewDc(dc, preview);
    paint.DrawArcs(linesOnly, 0, 101);
    EXPECT_EQ(preview != 0, paint.graphics != g.get()) << preview;
    if (paint.graphics != g.get()) delete paint.graphics;
  }
  PlatMarkPreviewDc(dc, 0);
  paint.callerGraphics = paint.graphics = nullptr;
}

TEST_F(PaintArcsTest, CentreMarksGoThroughGdiplusWhenTheLinesDoNot) {
  Add(Pen(1, 1, 0xFF));
  const int a = Arc({P(10, 50), P(110, 50)}, 1);
  services.labelPoints[a] = P(60, 50);
  layer.SetParamColor(u"@ArcCenterColor", RGB(255, 0, 0));
  layer.SetParamDouble(u"@ArcCenterSize", 2.0);
  LayerDisp* d = layer.GetDispFields(kOrvKindArc, 0);
  d->LDShape[0] = 0;
  d->NoGdiplus = 1;
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  const int savedLineDraw = lib->LineDraw;
  lib->LineDraw = 1;
  std::unique_ptr<QyGdiGraphics> g(lib->CreateGraphics(dc));
  ASSERT_NE(nullptr, g);
  paint.graphics = g.get();
  PlatDcStartRecording(dc);
  paint.DrawArcs(linesOnly, 0, 101);
  EXPECT_TRUE(Calls("Ellipse").empty());
  EXPECT_EQ(0xFF0000u, PixelAt(dc, 60, 150));
  EXPECT_EQ(nullptr, g->brush);
  paint.graphics = nullptr;
  lib->LineDraw = savedLineDraw;
}

namespace {

// Installs the object model's offset polyline for one test and puts the
// previous hook back afterwards.
struct OffsetHook {
  QyScopedHook<QyOffsetPolylineFn> hook{&QySetOffsetPolylineHook, &OrvOffsetPolyline};
};

}  // namespace

TEST_F(PaintArcsTest, DoubleAndOffsetLinesLieAtTheirDistanceAndSide) {
  OffsetHook hook;
  layer.GetDispFields(kOrvKindArc, 0)->LDShape[3] = 0;
  ArcPen doubled = Pen(1, 1, RGB(0, 0, 0), 0.3f);
  doubled.DoubleLineMode = 0xC;  // both sides
  doubled.LineSpacing = 2.0f;    // s = round(7.56) / 2 = 4
  Add(doubled);
  Arc({P(10, 50), P(190, 50)}, 1);  // device y = 150, running towards +x
  PlatDcStartRecording(dc);
  paint.DrawArcs(linesOnly, 0, 101);
  EXPECT_EQ((std::vector<std::string>{"Polyline 2 10 146 190 146", "Polyline 2 10 154 190 154"}), Calls("Polyline"));
  EXPECT_EQ(0u, PixelAt(dc, 100, 146));
  EXPECT_EQ(0u, PixelAt(dc, 100, 154));
  EXPECT_EQ(0xFFFFFFu, PixelAt(dc, 100, 150));
  if (const char* dir = std::getenv("VELUNOR_PNG_DIR")) PlatDcSavePng(dc, (std::string(dir) + "/arc_double.png").c_str());

  // One-sided offset lines: bit 0 to the right of the direction of travel
  // (below on the device), bit 1 to the left; half the pen width away.
  struct Case {
    int mode;
    const char* line;
    int inked, clear;
  } cases[] = {{1, "Polyline 2 10 152 190 152", 153, 148}, {2, "Polyline 2 10 148 190 148", 147, 152}};
  for (const Case& c : cases) {
    ArcPen* pen = &palette.GetArcPenAt(0)->Rec;
    pen->DoubleLineMode = static_cast<uint8_t>(c.mode);
    pen->Width = 1.0f;  // 4 pixels: the line lies 2 pixels off the arc
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    const RECT all{0, 0, 200, 200};
    FillRect(dc, &all, white);
    DeleteObject(white);
    PlatDcStartRecording(dc);
    paint.DrawArcs(linesOnly, 0, 101);
    EXPECT_EQ((std::vector<std::string>{c.line}), Calls("Polyline")) << c.mode;
    EXPECT_EQ(0u, PixelAt(dc, 100, c.inked)) << c.mode;
    EXPECT_EQ(0xFFFFFFu, PixelAt(dc, 100, c.clear)) << c.mode;
  }
}

TEST_F(PaintArcsTest, AuroraPensDrawTheirGlowBands) {
  ArcPen aurora = Pen(1, 1, RGB(255, 0, 0), 2.54f);  // 10 pixels at 96 dpi
  aurora.Style = 6;
  aurora.Color2 = RGB(0, 0, 255);
  aurora.AuroraFlag = 2;  // both sides
  Add(aurora);
  Arc({P(10, 50), P(190, 50)}, 1);
  layer.GetDispFields(kOrvKindArc, 0)->LDShape[3] = 0;
  paint.DrawArcs(linesOnly, 0, 101);
  if (const char* dir = std::getenv("VELUNOR_PNG_DIR")) PlatDcSavePng(dc, (std::string(dir) + "/arc_aurora.png").c_str());
  for (int side : {-1, 1}) {
    const uint32_t near = PixelAt(dc, 100, 150 + side * 2), far = PixelAt(dc, 100, 150 + side * 9);
    EXPECT_GT((near >> 16) & 0xFF, near & 0xFF) << side;  // red at the line
    EXPECT_GT(far & 0xFF, (far >> 16) & 0xFF) << side;    // blue at the band's width
    EXPECT_EQ(0xFFFFFFu, PixelAt(dc, 100, 150 + side * 14)) << side;
  }
}

TEST_F(PaintArcsTest, DoubleLinesThroughGdiplusLieAtTheirDistance) {
  OffsetHook hook;
  layer.GetDispFields(kOrvKindArc, 0)->LDShape[3] = 0;
  ArcPen doubled = Pen(1, 1, RGB(0, 0, 0), 0.3f);
  doubled.DoubleLineMode = 0xC;
  doubled.LineSpacing = 2.0f;  // 4 pixels to each side
  Add(doubled);
  Arc({P(10, 50), P(190, 50)}, 1);
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  const int savedLineDraw = lib->LineDraw;
  lib->LineDraw = 1;
  std::unique_ptr<QyGdiGraphics> g(lib->CreateGraphics(dc));
  ASSERT_NE(nullptr, g);
  g->SetSmoothingMode(SmoothingModeNone);
  paint.graphics = g.get();
  PlatDcStartRecording(dc);
  paint.DrawArcs(linesOnly, 0, 101);
  g->Flush();
  EXPECT_TRUE(Calls("Polyline").empty());  // drawn by GDI+
  auto dark = [&](int y) { return ((PixelAt(dc, 100, y) >> 16) & 0xFF) < 128; };
  EXPECT_TRUE(dark(146) || dark(145));
  EXPECT_TRUE(dark(154) || dark(153));
  EXPECT_FALSE(dark(150));
  EXPECT_FALSE(dark(141));
  EXPECT_FALSE(dark(158));
  paint.graphics = nullptr;
  lib->LineDraw = savedLineDraw;
}

using paint_symbols::kSymbolCode;
using paint_symbols::PaintSymbols;

class PaintLineSymbolArcsTest : public PaintArcsTest {
 protected:
  void SetUp() override {
    PaintArcsTest::SetUp();
    previous = CLineSymbol::SetInstance(&symbols);
    symbols.AppendList(PaintSymbols());
    symbols.SetUseGdiPlus(0);
    // 1 mm on the paper is 10 map units, 10 pixels.
    layer.SetCoordType(kCoordPaper);
    layer.SetScaleDenominator(10000);
    LayerDisp* d = layer.GetDispFields(kOrvKindArc, 0);
    d->LDAttrib[3] = 1;
    d->LDShape[3] = 0;
  }
  void TearDown() override {
    CLineSymbol::SetInstance(previous);
    PaintArcsTest::TearDown();
  }
  void AddSymbolPen(int code, int number) {
    ArcPen pen = Pen(code, code, RGB(255, 0, 0), 0.1f);
    pen.Line2D = kSymbolCode | number;
    Add(pen);
  }
  CLineSymbol symbols;
  CLineSymbol* previous = nullptr;
};

TEST_F(PaintLineSymbolArcsTest, ASymbolPenDrawsItsDashesRoundTheCorner) {
  AddSymbolPen(1, 1);
  // East from x 10 to 90, then north to y 180: dashes of 15 with gaps of 5.
  Arc({P(10, 100), P(90, 100), P(90, 180)}, 1);
  paint.DrawArcs(linesOnly, 0, 101);
  for (int x : {12, 24, 32, 44, 52, 64, 72, 84}) EXPECT_EQ(0xFF0000u, PixelAt(dc, x, 100)) << x;
  for (int x : {27, 47, 67, 87}) EXPECT_NE(0xFF0000u, PixelAt(dc, x, 100)) << x;
  // The dash from 70 to 85 is followed by one that starts at the corner.
  EXPECT_EQ(0xFF0000u, PixelAt(dc, 90, 200 - 110));
  EXPECT_NE(0xFF0000u, PixelAt(dc, 90, 200 - 118));
  EXPECT_EQ(0xFF0000u, PixelAt(dc, 90, 200 - 125));
  // The dashes are 0.5 mm wide: 2 pixels at 96 dpi.
  EXPECT_NE(0xFF0000u, PixelAt(dc, 17, 103));
  PlatDcSavePng(dc, "line_symbol_dashes.png");
}

TEST_F(PaintLineSymbolArcsTest, UnknownSymbolsAndSmallScalesFallBackToThePensLine) {
  AddSymbolPen(1, 9);  // no such symbol
  Arc({P(10, 100), P(90, 100)}, 1);
  paint.DrawArcs(linesOnly, 0, 101);
  EXPECT_EQ(0xFF0000u, PixelAt(dc, 27, 100));  // a plain line: no gap
  // Known symbol, but the view's scale is more than twice the layer's.
  AddSymbolPen(2, 1);
  Arc({P(10, 50), P(90, 50)}, 2);
  paint.SetScaleBounds(10000);
  paint.DrawArcs(linesOnly, 0, 101);
  EXPECT_EQ(0xFF0000u, PixelAt(dc, 27, 150));
}

TEST_F(PaintLineSymbolArcsTest, WhiteOutAndSelectedArcsDrawTheirSymbols) {
  // The selection pen names no symbol of its own; a selected arc draws the
  // symbol of its class pen in the selection pen's colour.
  system.GetArcPenAt(1)->Rec.Color = RGB(0, 0, 255);  // pen 101
  system.GetArcPenAt(1)->Rec.Line2D = 1;
  AddSymbolPen(1, 1);
  Arc({P(10, 100), P(90, 100)}, 1, 0x1);
  Arc({P(10, 50), P(90, 50)}, 1, 0x10000000);
  RECT all{0, 0, 200, 200};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  paint.DrawArcs(linesOnly, 0, 101);
  EXPECT_EQ(0x0000FFu, PixelAt(dc, 12, 100));
  EXPECT_EQ(0x000000u, PixelAt(dc, 27, 100));  // the gap between two dashes
  // The white-out arc: the symbol's dashes in the white-out colour.
  EXPECT_EQ(0xFFFFFFu, PixelAt(dc, 12, 150));
  EXPECT_EQ(0x000000u, PixelAt(dc, 27, 150));
  // A selected arc whose class pen names no symbol keeps its selection line.
  Arc({P(10, 20), P(90, 20)}, 2, 0x1);
  Add(Pen(2, 2, RGB(255, 0, 0)));
  paint.DrawArcs(linesOnly, 0, 101);
  EXPECT_EQ(0x0000FFu, PixelAt(dc, 27, 180));
}

TEST_F(PaintLineSymbolArcsTest, FilledTrianglesStandOnTheLine) {
  AddSymbolPen(1, 2);
  Arc({P(20, 100), P(110, 100), P(180, 170)}, 1);
  paint.DrawArcs(linesOnly, 0, 101);
  // The first triangle: base centred 15 after the start, 12 wide and high, above the line.
  EXPECT_EQ(0xFF0000u, PixelAt(dc, 35, 200 - 104));
  EXPECT_NE(0xFF0000u, PixelAt(dc, 35, 200 - 96));
  EXPECT_NE(0xFF0000u, PixelAt(dc, 50, 200 - 104));  // between two triangles
  PlatDcSavePng(dc, "line_symbol_triangles.png");
}
