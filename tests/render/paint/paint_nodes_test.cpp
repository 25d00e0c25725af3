// The node pass: squares on terminal nodes, circles on junction nodes, each
// type switched and penned on its own; node patterns (bitmaps, QR codes);
// labels and attribute circles of nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layers/layer_disp.h"
#include "../../support/dc_pixels.h"
#include "../../support/test_scratch.h"
#include "../../support/zbar_read.h"
#include "../symbology/symbol_golden.h"
#include "paint_fixture.h"
#include "render/paint/paint_stage_codes.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFu;
// System pens: selection 101 green / 103 cyan, 102 black, junction 121 red /
// 123 magenta, terminal 122 blue / 124 olive; white-out brush 200 orange.
constexpr COLORREF kSelection0 = RGB(0, 255, 0), kSelection1 = RGB(0, 255, 255), kSystem = RGB(0, 0, 0);
constexpr COLORREF kJunction0 = RGB(255, 0, 0), kJunction1 = RGB(255, 0, 255);
constexpr COLORREF kTerminal0 = RGB(0, 0, 255), kTerminal1 = RGB(128, 128, 0);
constexpr COLORREF kWhiteOutBrush = RGB(255, 128, 0);

// 0xRRGGBB of a COLORREF, as the pixel reader answers.
uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

class NodeLayerTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    AddSolidPens(palette, {{101, kSelection0}, {102, kSystem}, {103, kSelection1}, {121, kJunction0},
                           {122, kTerminal0}, {123, kJunction1}, {124, kTerminal1}});
    AddSolidBrush(palette, 200, kWhiteOutBrush);
    paint.systemPalette = &palette;
    for (int side = 0; side < 2; ++side) {
      LayerDisp* d = Disp(side);
      d->LDShape[0] = d->LDShape[1] = 1;  // both kinds of mark
      d->LDShape[2] = d->LDShape[3] = 0;
    }
  }
  LayerDisp* Disp(int side = 1) { return layer.GetDispFields(kOrvKindNode, side); }
  // A node where that many arcs meet; answers its number.
  int AddNode(double x, double y, int arcs, uint32_t flag = 0) {
    layer.ReserveNodes(4);
    const _FPOINT at(x, y);
    const int n = layer.AddNode(1, arcs, &at, 0);
    layer.GetNode(n, 1)->Flag = flag;
    return n;
  }
  void Draw(int stage, int side = 1, uint8_t tNode = 1, uint8_t jNode = 1, uint8_t attributes = 1) {
    paint.currentLayer = &layer;
    const uint8_t entries[4] = {tNode, jNode, 0, attributes};
    paint.DrawNodes(entries, side, stage);
  }
  void Clear() {
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, -1, -1, 202, 202);
  }
  uint32_t Pixel(int x, int y) { return test_support::PixelAt(dc, x, y); }
  // What is drawn about the device point (x, y): a terminal square of
  // half-size 4 (2.5 mm at 96 dpi: r = 5, s = 4), a junction circle of
  // radius 5, or nothing; the colour of the outline's left side.
  enum Shape { kNothing, kSquare, kCircle, kOther };
  Shape ShapeAt(int x, int y, uint32_t* colour = nullptr) {
    const bool squareSide = Pixel(x - 4, y) != kWhite, squareCorner = Pixel(x - 4, y - 4) != kWhite;
    const bool circleSide = Pixel(x - 5, y) != kWhite, circleCorner = Pixel(x - 5, y - 5) != kWhite;
    const bool centre = Pixel(x, y) != kWhite;
    if (colour != nullptr) *colour = squareSide ? Pixel(x - 4, y) : Pixel(x - 5, y);
    if (!squareSide && !circleSide && !centre) return kNothing;
    if (centre) return kOther;
    if (squareSide && squareCorner && !circleSide && Pixel(x + 4, y + 4) != kWhite) return kSquare;
    if (circleSide && !circleCorner && !squareSide && Pixel(x + 5, y) != kWhite) return kCircle;
    return kOther;
  }
  RenderParams palette;
};

TEST_F(NodeLayerTest, TerminalNodesAreSquaresAndAllOthersCircles) {
  AddNode(50, 150, 1);   // device (50, 50): one arc, terminal
  AddNode(150, 150, 2);  // device (150, 50): a junction of two arcs
  AddNode(50, 50, 0);    // device (50, 150): no arc, a junction too
  AddNode(150, 50, 3, 0x2);  // hidden
  struct Case {
    int side;
    COLORREF terminal, junction;
  } const cases[] = {{0, kTerminal0, kJunction0}, {1, kTerminal1, kJunction1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    Clear();
    Draw(paint_stage::kNodes, c.side);
    uint32_t colour = 0;
    EXPECT_EQ(kSquare, ShapeAt(50, 50, &colour));
    EXPECT_EQ(Rgb(c.terminal), colour);
    EXPECT_EQ(Rgb(c.terminal), Pixel(54, 54)) << "the square's far corner: P + s";
    EXPECT_EQ(kWhite, Pixel(55, 50));
    EXPECT_EQ(kCircle, ShapeAt(150, 50, &colour));
    EXPECT_EQ(Rgb(c.junction), colour);
    EXPECT_EQ(Rgb(c.junction), Pixel(155, 50)) << "radius 5 to the right as well";
    EXPECT_EQ(kCircle, ShapeAt(50, 150, &colour));
    EXPECT_EQ(kNothing, ShapeAt(150, 150)) << "a hidden node";
  }
  // The node mark size of the system environment sizes both marks.
  paint.sysEnv.nodeMetric = 5.0;  // r = trunc(9.45 + 0.5) = 9, s = trunc(7.5 + 0.5) = 8
  Clear();
  Draw(paint_stage::kNodes);
  EXPECT_NE(kWhite, Pixel(42, 50));
  EXPECT_EQ(kWhite, Pixel(41, 50));
  EXPECT_NE(kWhite, Pixel(141, 50));
  EXPECT_EQ(kWhite, Pixel(140, 50));
}

// TNode and JNode switch the two node types; LDShape 0 and 1 their marks;
// a system pen whose scale range excludes the scale switches its type off.
TEST_F(NodeLayerTest, EachNodeTypeIsSwitchedOnItsOwn) {
  AddNode(50, 150, 1);   // terminal at device (50, 50)
  AddNode(150, 150, 2);  // junction at device (150, 50)
  struct Case {
    const char* name;
    uint8_t tNode, jNode, terminalShape, junctionShape;
    bool terminalPenOutOfRange;
    Shape terminal, junction;
  } const cases[] = {
      {"both", 1, 1, 1, 1, false, kSquare, kCircle},
      {"TNode only", 1, 0, 1, 1, false, kSquare, kNothing},
      {"JNode only", 0, 1, 1, 1, false, kNothing, kCircle},
      {"terminal marks off in the layer", 1, 1, 0, 1, false, kNothing, kCircle},
      {"junction marks off in the layer", 1, 1, 1, 0, false, kSquare, kNothing},
      {"terminal pen out of its range", 1, 1, 1, 1, true, kNothing, kCircle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Disp()->LDShape[0] = c.terminalShape;
    Disp()->LDShape[1] = c.junctionShape;
    palette.FindArcPen(124, 1, nullptr)->ScaleDispControl =
        c.terminalPenOutOfRange ? ScaleDispControl{1, 100, 0} : ScaleDispControl{};
    paint.scaleControl = c.terminalPenOutOfRange ? 1 : 0;
    Clear();
    Draw(paint_stage::kNodes, 1, c.tNode, c.jNode);
    EXPECT_EQ(c.terminal, ShapeAt(50, 50));
    EXPECT_EQ(c.junction, ShapeAt(150, 50));
  }
  paint.scaleControl = 0;
  // Labels follow NodeAttrib alone: with JNode off the junction is labelled.
  services.labelFields = {0};
  layer.GetKindDb(kOrvKindNode)->AddFieldNamed(kOrvFieldString, u"Text", 0, 0);
  Draw(paint_stage::kNodeTexts, 1, 1, 0);
  ASSERT_EQ(sink.labels.size(), 2u);
  EXPECT_EQ(sink.labels[1].text, u"R2");
  sink.labels.clear();
  Draw(paint_stage::kNodeTexts, 1, 1, 1, 0);
  EXPECT_TRUE(sink.labels.empty()) << "NodeAttrib off";
}

// Nodes have no duplicate check: two at one place are both drawn and both
// labelled, in record order, even with the duplicate switch on.
TEST_F(NodeLayerTest, NodesAtOnePlaceAreAllDrawn) {
  AddNode(100, 100, 1);
  AddNode(100, 100, 1);
  AddNode(101, 100, 2);
  Disp()->LDAttrib[4] = 1;
  PlatDcStartRecording(dc);
  Draw(paint_stage::kNodes);
  EXPECT_EQ(Calls("Rectangle").size(), 2u);
  EXPECT_EQ(Calls("Ellipse").size(), 1u);
  services.labelFields = {0};
  layer.GetKindDb(kOrvKindNode)->AddFieldNamed(kOrvFieldString, u"Text", 0, 0);
  Draw(paint_stage::kNodeTexts);
  ASSERT_EQ(sink.labels.size(), 3u);
  EXPECT_EQ(sink.labels[0].text, u"R1");
  EXPECT_EQ(sink.labels[1].text, u"R2");
  EXPECT_EQ(sink.labels[2].text, u"R3");
}

// The pen of a node's mark: white-out, then selection, then pen 102 for a
// flagged node of the current layer, else its type's pen.
TEST_F(NodeLayerTest, FlagsChooseTheMarkPen) {
  struct Case {
    const char* name;
    uint32_t flag;
    int side, noMark;
    COLORREF pen;
  } const cases[] = {
      {"plain", 0, 0, 0, kTerminal0},
      {"selected", 0x1, 0, 0, kSelection0},
      {"selected, other layer", 0x1, 1, 0, kSelection1},
      {"selected under NoMark", 0x1, 1, 1, kTerminal1},
      {"emphasised under NoMark", 0x20000, 1, 1, kSelection1},
      {"flagged, current layer", 0x4, 0, 0, kSystem},
      {"flagged, other layer", 0x4, 1, 0, kTerminal1},
      {"whited out and selected", 0x10000001, 0, 0, kWhiteOutBrush},
  };
  const int n = AddNode(50, 150, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layer.GetNode(n, 1)->Flag = c.flag;
    Disp(c.side)->NoMark = static_cast<uint8_t>(c.noMark);
    Clear();
    Draw(paint_stage::kNodes, c.side);
    uint32_t colour = 0;
    EXPECT_EQ(kSquare, ShapeAt(50, 50, &colour));
    EXPECT_EQ(Rgb(c.pen), colour);
  }
}

// Bold marks (bit 0 of TNodePattern): the mark in its type's pen over four
// copies shifted by a pixel in the contrast colour of that pen.
TEST_F(NodeLayerTest, BoldMarksHaveAContrastingRim) {
  AddNode(50, 150, 1);
  AddNode(150, 150, 2);
  paint.sysEnv.tNodePattern = 1;
  Clear();
  Draw(paint_stage::kNodes);
  EXPECT_EQ(Rgb(kTerminal1), Pixel(46, 50));
  EXPECT_EQ(Rgb(ContrastColor(kTerminal1)), Pixel(45, 50));
  EXPECT_EQ(Rgb(ContrastColor(kTerminal1)), Pixel(47, 50));
  EXPECT_EQ(Rgb(kJunction1), Pixel(145, 50));
  EXPECT_EQ(Rgb(ContrastColor(kJunction1)), Pixel(144, 50));
  // A selected node keeps the plain mark.
  layer.GetNode(1, 1)->Flag = 0x1;
  Clear();
  Draw(paint_stage::kNodes);
  EXPECT_EQ(Rgb(kSelection1), Pixel(46, 50));
  EXPECT_EQ(kWhite, Pixel(45, 50));
}

// A red 4 x 4 bitmap for code 20 centred on the node; the node table's code
// field chooses it.
class NodePatternTest : public NodeLayerTest {
 protected:
  void SetUp() override {
    NodeLayerTest::SetUp();
    golden::Bytes dib = golden::DibBlock(4, 4, 24, 0);
    for (size_t i = 40; i + 2 < dib.size(); i += 3) dib[i] = 0, dib[i + 1] = 0, dib[i + 2] = 255;
    bitmap = std::make_unique<golden::OwnedPattern>(dib);
    bitmap->p.Range0 = bitmap->p.Range1 = 20;
    bitmap->p.Spot = {2, 2};
    symbols.AppendPntPats(&bitmap->p, 1, 0);
    services.arcParams = &symbols;  // the fake answers these for every kind but polygons
    services.arcFlags = {1, 0};
    table = layer.GetKindDb(kOrvKindNode);
    table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
    table->AddFieldNamed(kOrvFieldString, u"url", 0, 0);
    Disp()->LDShape[0] = Disp()->LDShape[1] = 0;  // patterns only
    Disp()->LDShape[2] = 1;
  }
  int AddCodedNode(double x, double y, int arcs, int code, uint32_t flag = 0) {
    const int n = AddNode(x, y, arcs, flag);
    table->SetCellInt(0, n, code);
    return n;
  }
  std::unique_ptr<golden::OwnedPattern> bitmap;
  RenderParams symbols;
  OrvDb* table = nullptr;
};

TEST_F(NodePatternTest, PatternsAreDrawnOnNodesOfTheSwitchedTypes) {
  AddCodedNode(50, 150, 1, 20);   // terminal, device (50, 50)
  AddCodedNode(150, 150, 2, 20);  // junction, device (150, 50)
  AddCodedNode(100, 50, 2, 13);   // junction without pattern, device (100, 150)
  Clear();
  Draw(paint_stage::kNodes);
  EXPECT_EQ(0xFF0000u, Pixel(50, 50));
  EXPECT_EQ(0xFF0000u, Pixel(48, 48));
  EXPECT_EQ(kWhite, Pixel(54, 54));
  EXPECT_EQ(0xFF0000u, Pixel(150, 50));
  EXPECT_EQ(kNothing, ShapeAt(100, 150));
  EXPECT_TRUE(sink.obstacles.empty()) << "node symbols are not registered with the label renderer";
  Clear();
  Draw(paint_stage::kNodes, 1, 1, 0);
  EXPECT_EQ(0xFF0000u, Pixel(50, 50));
  EXPECT_EQ(kWhite, Pixel(150, 50)) << "JNode off: no junction patterns";
  Disp()->LDShape[2] = 0;
  Clear();
  Draw(paint_stage::kNodes);
  EXPECT_EQ(kWhite, Pixel(50, 50)) << "node patterns off in the layer";
}

// A selected node without a pattern is marked in the selection pen by the
// pattern sub-pass: a square or circle, never a crossed circle; its position
// goes to point list 0 when the display mode gathers selections.
TEST_F(NodePatternTest, SelectedNodesWithoutPatternGetTheirMarkInTheSelectionPen) {
  AddCodedNode(50, 150, 1, 13, 0x1);
  AddCodedNode(150, 150, 2, 13, 0x1);
  AddCodedNode(100, 50, 2, 13);  // not selected
  paint.selectionMarks = 1;
  Clear();
  Draw(paint_stage::kNodes);
  uint32_t colour = 0;
  EXPECT_EQ(kSquare, ShapeAt(50, 50, &colour));
  EXPECT_EQ(Rgb(kSelection1), colour);
  EXPECT_EQ(kCircle, ShapeAt(150, 50, &colour));
  EXPECT_EQ(Rgb(kSelection1), colour);
  EXPECT_EQ(kNothing, ShapeAt(100, 150));
  ASSERT_EQ(paint.pointLists[0].size(), 2u);
  EXPECT_EQ(paint.pointLists[0][1].x, 150);
  EXPECT_EQ(paint.pointLists[0][1].y, 50);
  EXPECT_TRUE(paint.pointLists[6].empty()) << "the points' list is left alone";
}

// "QRCode=" in the pattern's caption: the node's value as a QR Code.
TEST_F(NodePatternTest, QrCodesAreDrawnOnNodes) {
  const std::u16string caption = u"QRCode=url";
  std::copy(caption.begin(), caption.end(), symbols.FindPntPat(0, 0, nullptr)->Caption);
  symbols.FindPntPat(0, 0, nullptr)->Factor = 3;
  const int n = AddCodedNode(100, 100, 2, 20);
  table->SetCellRaw(1, n, u"NODE 7", 0);
  Clear();
  Draw(paint_stage::kNodes);
  const RECT box = test_support::DarkBox(dc);
  EXPECT_NEAR((box.left + box.right) / 2.0, 100, 3);
  EXPECT_GT(box.right - box.left, 60) << "a code, not the 4-pixel template";
  if (ZbarAvailable()) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
    TestScratch scratch;
    EXPECT_EQ(ZbarRead(scratch, w, h,
                       [&](int x, int y) { return (px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) != 0xFFFFFF; }),
              "NODE 7");
  }
}

// With LDShape 3 a node's label stands clear of the node marks (radius r
// for every node once either mark type is on) and of its pattern.
TEST_F(NodePatternTest, LabelsStandClearOfMarksAndPatterns) {
  services.labelFields = {1};
  const int terminal = AddCodedNode(50, 150, 1, 13);  // device (50, 50), no pattern
  AddCodedNode(150, 150, 2, 20);                      // device (150, 50), the 4 x 4 bitmap
  Disp()->LDShape[3] = 1;
  Disp()->LDShape[0] = 0;  // terminal marks off
  Disp()->LDShape[1] = 1;  // junction marks on
  Draw(paint_stage::kNodeTexts);
  ASSERT_EQ(sink.labels.size(), 2u);
  EXPECT_EQ(sink.labels[0].anchor.x, 55) << "a terminal node offset by the junction radius";
  EXPECT_EQ(sink.labels[0].anchor.y, 55);
  EXPECT_EQ(sink.labels[1].anchor.x, 155) << "the bitmap's half-extent (2) is below r";
  // No marks: the offset is the pattern's, measured whatever LDShape 2 says.
  Disp()->LDShape[1] = 0;
  Disp()->LDShape[2] = 0;
  symbols.FindPntPat(0, 0, nullptr)->Factor = 5;  // 20 x 20 pixels
  table->SetParamDouble(u"TextOffsetMargin", 0.5);
  sink.labels.clear();
  Draw(paint_stage::kNodeTexts);
  ASSERT_EQ(sink.labels.size(), 2u);
  EXPECT_EQ(sink.labels[0].anchor.x, 50) << "no mark, no pattern";
  EXPECT_EQ(sink.labels[1].anchor.x, 165) << "10 x 1.5";
  EXPECT_EQ(sink.labels[1].anchor.y, 65);
  (void)terminal;
}

// Attribute circles on nodes draw the value's own colours: the node table's
// circle options are the points'.
TEST_F(NodeLayerTest, AttributeCirclesKeepTheirOwnColours) {
  OrvDb* table = layer.GetKindDb(kOrvKindNode);
  table->AddFieldNamed(kOrvFieldCircle, u"circle", 0, 0);
  services.labelMap.circleFields = {0};
  const int n = AddNode(50, 150, 1);
  std::vector<uint8_t> v(1528, 0);
  auto u32 = [&](size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); };
  u32(0, 1528);
  u32(4 + 540, RGB(255, 0, 0));
  u32(788 + 532, RGB(0, 255, 0));
  const double radius = 10;
  std::memcpy(v.data() + 1500, &radius, 8);
  u32(1508, 1);  // a paper radius
  table->SetCellRaw(0, n, v.data(), 0);
  table->SetParamColor(u"@CircleBrushColor", RGB(0, 0, 255));
  Clear();
  Draw(paint_stage::kNodeSymbols);
  EXPECT_EQ(0x00FF00u, Pixel(50, 50));
  EXPECT_EQ(0x00FF00u, Pixel(50, 42));
  EXPECT_EQ(kWhite, Pixel(50, 38));
  Clear();
  Draw(paint_stage::kNodeSymbols, 1, 1, 1, 0);
  EXPECT_EQ(kWhite, Pixel(50, 50)) << "NodeAttrib off";
}

// A small network of arcs with its nodes, kept as a picture to look at:
// terminal squares, junction circles, a selected junction, a bold pass.
TEST_F(NodeLayerTest, ANetworkOfNodesPicture) {
  paint.sysEnv.nodeMetric = 3.0;
  const std::vector<std::vector<_FPOINT>> lines = {
      {P(20, 100), P(100, 100)}, {P(100, 100), P(180, 100)}, {P(100, 100), P(100, 180)}, {P(100, 100), P(60, 30)}};
  Clear();
  SelectObject(dc, GetStockObject(BLACK_PEN));
  for (const auto& line : lines) {
    POINT a{}, b{};
    paint.MapToDevicePoint(line[0], a);
    paint.MapToDevicePoint(line[1], b);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
  }
  AddNode(20, 100, 1);
  AddNode(100, 100, 4, 0x1);
  AddNode(180, 100, 1);
  AddNode(100, 180, 1);
  AddNode(60, 30, 1);
  Draw(paint_stage::kNodes);
  EXPECT_EQ(Rgb(kSelection1), Pixel(94, 100));
  EXPECT_EQ(Rgb(kTerminal1), Pixel(15, 100));
  PlatDcSavePng(dc, "nodes_network.png");
}

}  // namespace

namespace {

// Grouping by union (LDAttrib 6 and the display mode's Union switch): the
// labels of the nodes of one union are handed over after the walk, only
// the representative with the label fields.
TEST_F(NodeLayerTest, LabelsOfANodeUnionAreHandedOverTogether) {
  for (int i = 0; i < 3; ++i) AddNode(50, 20.0 + 30 * i, 2);
  AddNode(150, 150, 1);  // alone
  services.labelFields = {0};
  layer.GetKindDb(kOrvKindNode)->AddFieldNamed(kOrvFieldString, u"Text", 0, 0);
  Disp()->LDAttrib[6] = 1;
  paint.unionSwitch = 1;
  ASSERT_EQ(1, layer.ReserveUnions(kOrvKindNode, 1));
  layer.SetCount(kOrvKindNodeUnion, 1);
  layer.GetAuxRecord(kOrvKindNode, 1, 1)->Valid = 1;
  for (int m : {1, 2, 3}) services.unions[m] = 1;
  Draw(paint_stage::kNodeTexts);
  ASSERT_EQ(sink.labels.size(), 4u);
  EXPECT_EQ(sink.labels[0].text, u"R4") << "the node outside the union during the walk";
  // Node 2 is nearest the union's mean position.
  EXPECT_EQ(sink.labels[1].text, u"R1-");
  EXPECT_EQ(sink.labels[2].text, u"R2");
  EXPECT_EQ(sink.labels[3].text, u"R3-");
  // Without the Union switch every node is labelled on its own.
  sink.labels.clear();
  paint.unionSwitch = 0;
  Draw(paint_stage::kNodeTexts);
  ASSERT_EQ(sink.labels.size(), 4u);
  EXPECT_EQ(sink.labels[0].text, u"R1");
}

}  // namespace
