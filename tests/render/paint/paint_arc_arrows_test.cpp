// The arrow pass of the arc stage: arrow cells of the arc table (line-end
// decorations and arrow point patterns), the default arrowhead and the
// options that suppress them, on the recording device context and the
// memory bitmap.
#include <gtest/gtest.h>

#include "../../support/dc_pixels.h"

#include <algorithm>
#include <cstring>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "paint_fixture.h"
#include "render/symbology/symbol_blocks.h"
#include "../symbology/symbol_golden.h"

namespace {

using test_support::PixelAt;

// COLORREF keeps red in the low byte, so kRed is 0x0000FF, while PixelAt gives red in the high
// byte. A red arrow is therefore checked against 0xFF0000u, not against kRed.
constexpr uint32_t kRed = RGB(255, 0, 0);
constexpr uint32_t kGreen = RGB(0, 255, 0);

// Range0 and Range1 both get the code, so the pen answers to that single code.
ArcPen Pen(int32_t code, uint32_t color, uint32_t style = 0) {
  ArcPen p{};
  p.Range0 = p.Range1 = code;
  p.Color = color;
  p.Width = 0.3f;
  p.Style = style;
  return p;
}

// A length of 0 means the entry draws nothing, so a plain Entry{} fills the places a test does not
// care about. Members are set by position (style, colour, length, offset), so their order must
// stay. fixedSize starts at 1, which keeps the layer scale out of the sizes unless a test clears
// it.
struct Entry {
  int32_t style = 0;
  uint32_t color = kRed;
  float length = 0, offset = 0, lineWidth = 0.3f;
  uint8_t fixedSize = 1, penColor = 0;
};

// Builds the raw arrow cell: a 4-byte total size, then three 40-byte entries for start, middle and
// end at bytes 4, 44 and 84. The length of the end entry, for example, lies at 84 + 8 = 92. Bytes
// that are not written stay zero, including the 16 after the last entry.
std::vector<uint8_t> Cell(const Entry& start, const Entry& middle, const Entry& end) {
  std::vector<uint8_t> b(140, 0);
  const int32_t size = 140;
  std::memcpy(b.data(), &size, 4);
  const Entry* entries[3] = {&start, &middle, &end};
  for (int e = 0; e < 3; ++e) {
    uint8_t* p = b.data() + 4 + 40 * e;
    std::memcpy(p, &entries[e]->style, 4);
    std::memcpy(p + 4, &entries[e]->color, 4);
    std::memcpy(p + 8, &entries[e]->length, 4);
    std::memcpy(p + 12, &entries[e]->offset, 4);
    p[16] = entries[e]->fixedSize;
    p[17] = entries[e]->penColor;
    std::memcpy(p + 20, &entries[e]->lineWidth, 4);
  }
  return b;
}

}  // namespace

// Each test adds arcs with Arc(), may give them a cell with SetArrows(), runs the arrow pass with
// Arrows(), then reads either pixels with At() or recorded calls with Drawing(). An arc without a
// cell gets the default arrowhead.
class PaintArcArrowsTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    for (int code : {100, 113, 112, 115, 131, 132}) {
      ArcPen p = Pen(code, 0x000000);
      system.AppendArcPens(&p, 1, 0);
    }
    PolBrush white{};
    white.Range0 = white.Range1 = 200;
    white.Color = 0xFFFFFF;
    system.AppendPolBrushes(&white, 1, 0);
    paint.systemPalette = &system;
    paint.currentLayer = &layer;
    paint.sysEnv.arrowMetric = 2.65;  // a = trunc(2.65 / 25.4 x 96 + 0.5) = 10 pixels
    table = new OrvDb;
    // The order of the fields matters: the code becomes field 0 and the arrow cell field 1, the
    // numbers used by arcFlags, arcArrowField and the cell setters below.
    table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
    table->AddFieldNamed(kOrvFieldArcArrow, u"矢印", 0, 0);
    layer.SetKindDb(kOrvKindArc, table, 1);
    services.arcParams = &palette;
    services.arcFlags = {1, 0};
    services.labelMap.arcArrowField = 1;
    ArcPen line = Pen(1, 0x000000);
    palette.AppendArcPens(&line, 1, 0);
    // Both sides start with the arrow switch on, so a test that expects no arrows must turn them
    // off by some other means or clear this itself.
    for (int side : {0, 1}) layer.GetDispFields(kOrvKindArc, side)->LDShape[2] = 1;
  }
  // The arc number is also its row in the table, so the table must grow to n + 1 rows before row n
  // is written. Both end nodes are set to 0; a test that wants a joined end sets N1 or N2
  // afterwards.
  int Arc(const std::vector<_FPOINT>& v, uint32_t flag = 0, int code = 1) {
    const int n = AddArc(v, flag);
    OrvArcRecord* a = layer.GetArc(n, 1);
    a->N1 = a->N2 = 0;
    a->CP[2] = 0;
    table->SetRecordCount(n + 1);
    table->SetCellInt(0, n, code);
    return n;
  }
  // A failed ASSERT here leaves this helper only; the calling test runs on.
  void SetArrows(int arc, const Entry& start, const Entry& middle, const Entry& end) {
    const std::vector<uint8_t> cell = Cell(start, middle, end);
    ASSERT_TRUE(table->SetCellRaw(1, arc, cell.data(), 0));
  }
  // The line itself is not drawn, so a pixel on the arc's axis shows arrow or background, never
  // the arc.
  void Arrows(int side = 0) { paint.DrawArcs(arrowsOnly, side, 101); }
  // Wipes what an earlier pass drew, since passes paint over each other. Afterwards an untouched
  // pixel reads 0 instead of white, which also lets white arrows show.
  void Black() {
    HBRUSH b = CreateSolidBrush(0);
    const RECT all{0, 0, 200, 200};
    FillRect(dc, &all, b);
    DeleteObject(b);
  }
  uint32_t At(int x, int y) const { return PixelAt(dc, x, y); }
  // Keeps the recorded calls that draw shapes, in their order, and drops the rest, such as object
  // selection. An empty result means that the pass drew no arrow.
  std::vector<std::string> Drawing() {
    std::vector<std::string> out;
    for (const std::string& c : Calls()) {
      const std::string name = c.substr(0, c.find(' '));
      if (name == "Polyline" || name == "PolyPolyline" || name == "PolyPolygon" || name == "Ellipse" ||
          name == "LineTo")
        out.push_back(c);
    }
    return out;
  }

  RenderParams palette, system;
  OrvDb* table = nullptr;
  const uint8_t arrowsOnly[4] = {0, 0, 1, 0};
};

TEST_F(PaintArcArrowsTest, DefaultArrowheadAtTheArcEnd) {
  // Device (20, 100) to (120, 100): barbs (12, 4) and (12, -4) back from the tip.
  Arc({P(20, 100), P(120, 100)});
  Arrows();
  // 9 pixels behind the tip a barb is 9 x 4 / 12 = 3 pixels off the axis, hence y 97 and 103. The
  // axis between them stays white because the head is open.
  EXPECT_EQ(0u, At(111, 97));
  EXPECT_EQ(0u, At(111, 103));
  EXPECT_EQ(0xFFFFFFu, At(111, 100));
  EXPECT_EQ(0xFFFFFFu, At(20, 100));  // nothing at the start
}

TEST_F(PaintArcArrowsTest, OutlinedDefaultArrowheadDrawsFourOutlineLinesPerBarb) {
  paint.sysEnv.arrowPattern = 1;
  Arc({P(20, 100), P(120, 100)});
  PlatDcStartRecording(dc);
  Arrows();
  // Four copies shifted by one pixel (left, right, up, down) come before the centre stroke, so the
  // centre stroke ends up on top. The comparison fixes this order.
  const std::vector<std::string> b1 = {"LineTo 119 100 107 96", "LineTo 121 100 109 96", "LineTo 120 99 108 95",
                                       "LineTo 120 101 108 97", "LineTo 120 100 108 96"};
  std::vector<std::string> expected = b1;
  for (const char* l : {"LineTo 119 100 107 104", "LineTo 121 100 109 104", "LineTo 120 99 108 103",
                        "LineTo 120 101 108 105", "LineTo 120 100 108 104"})
    expected.push_back(l);
  EXPECT_EQ(expected, Drawing());
  // The pass must put back the pen it found in the device context.
  EXPECT_EQ(GetStockObject(BLACK_PEN), GetCurrentObject(dc, OBJ_PEN));
}

TEST_F(PaintArcArrowsTest, SwitchesAndOptionsTurnTheArrowsOff) {
  Arc({P(20, 100), P(120, 100)});
  struct Case {
    const char16_t* option;
    int value;
    int shape;
    bool drawn;
  } cases[] = {{nullptr, 0, 1, true},
               {nullptr, 0, 0, false},
               {u"@DispArrow", 0, 1, false},
               {u"@DispArrow", 1, 0, true},
               {u"デフォルトアーク矢印なし", 1, 1, false},
               {u"結合ノード側アーク矢印なし", 1, 1, true}};  // the end joins no further arc
  for (const Case& c : cases) {
    // All three options are reset first, so no case inherits the option of the one before.
    for (const char16_t* key : {u"@DispArrow", u"デフォルトアーク矢印なし", u"結合ノード側アーク矢印なし"})
      layer.SetParam(key, u"");
    if (c.option != nullptr) layer.SetParamInt(c.option, c.value);
    layer.GetDispFields(kOrvKindArc, 0)->LDShape[2] = static_cast<uint8_t>(c.shape);
    PlatDcStartRecording(dc);
    Arrows();
    EXPECT_EQ(c.drawn, !Drawing().empty()) << (c.option ? "option" : "switch") << " " << c.value << " " << c.shape;
  }
}

TEST_F(PaintArcArrowsTest, JoinedNodeSuppressesTheArrowsOnThatSideOnly) {
  const _FPOINT at = P(120, 100);
  layer.ReserveNodes(4);
  const int joined = layer.AddNode(1, 3, &at, 0);
  ASSERT_GT(joined, 0);
  layer.GetNode(joined, 1)->Valid = 1;
  layer.GetNode(joined, 1)->ArcCount = 3;
  const int a = Arc({P(20, 100), P(120, 100)});
  // Must follow Arc(), which clears both node numbers.
  layer.GetArc(a, 1)->N2 = joined;
  layer.SetParamInt(u"結合ノード側アーク矢印なし", 1);
  PlatDcStartRecording(dc);
  Arrows();
  EXPECT_TRUE(Drawing().empty());  // no default arrowhead at the joined end
  Entry start{2, kRed, 4};
  Entry end{2, kRed, 4};
  // Both ends now have an arrow of their own, which shows that the option also holds back arrows
  // from a cell, not just the default head.
  SetArrows(a, start, Entry{}, end);
  Arrows();
  EXPECT_EQ(0xFF0000u, At(24, 100));    // the start arrow, pointing out of the line
  EXPECT_EQ(0xFFFFFFu, At(116, 100));   // no end arrow
  layer.GetArc(a, 1)->N1 = joined;
  layer.GetArc(a, 1)->N2 = 0;
  Black();
  Arrows();
  EXPECT_EQ(0u, At(24, 100));
  EXPECT_EQ(0xFF0000u, At(116, 100));
}

TEST_F(PaintArcArrowsTest, CellsWrittenFromTheirValueTextAreReadBack) {
  // Per entry: style, colour, length, fixed size, offset, line width; then the three pen-colour bytes.
  const int a = Arc({P(20, 100), P(120, 100)});
  // The text order differs from the byte order in Cell(): fixed size comes before offset here. The
  // last entry reads as style 2, colour 255 (red), 5 mm long, fixed size, set back 1 mm, line
  // width 0.3.
  ASSERT_TRUE(table->SetCellParsed(1, a, u"0,0,0,0,0,0, 0,0,0,0,0,0, 2,255,5,1,1,0.3, 0,0,0", 0));
  Arrows();
  EXPECT_EQ(0xFFFFFFu, At(118, 100));  // set back 1 mm: the tip at 117
  EXPECT_EQ(0xFF0000u, At(112, 100));
  EXPECT_EQ(0xFFFFFFu, At(96, 100));   // 5 mm: 18.9 pixels long
  EXPECT_EQ(0xFF0000u, At(100, 100));
}

TEST_F(PaintArcArrowsTest, CellWithEmptyEntriesDrawsNoArrowAtAll) {
  const int a = Arc({P(20, 100), P(120, 100)});
  // A cell whose entries are all empty still counts as a cell, so it suppresses the default
  // arrowhead as well.
  SetArrows(a, Entry{2}, Entry{2}, Entry{2});  // all of length 0
  PlatDcStartRecording(dc);
  Arrows();
  EXPECT_TRUE(Drawing().empty());
}

TEST_F(PaintArcArrowsTest, StartArrowFollowsTheLayerScaleUnlessFixed) {
  // 1:1000 on a layer of 1:500: k = 0.5; a 10 mm arrow set back 2 mm is 18.9
  // pixels long and starts 3 pixels in from the arc's start.
  paint.layerScaleDenominator = 500;
  const int a = Arc({P(20, 100), P(180, 100)});
  Entry start{2, kRed, 10, 2};
  start.fixedSize = 0;
  SetArrows(a, start, Entry{}, Entry{});
  Arrows();
  EXPECT_EQ(0xFFFFFFu, At(21, 100));
  EXPECT_EQ(0xFF0000u, At(26, 100));
  EXPECT_EQ(0xFF0000u, At(38, 100));
  EXPECT_EQ(0xFFFFFFu, At(48, 100));
  // Fixed size: the full 37.8 pixels, 7 back.
  Black();
  start.fixedSize = 1;
  SetArrows(a, start, Entry{}, Entry{});
  Arrows();
  // The tip now lies at 20 + 7 = 27, so x = 25 keeps the black background. The arrow reaches to
  // about 65, which covers x = 48, white in the scaled case.
  EXPECT_EQ(0u, At(25, 100));
  EXPECT_EQ(0xFF0000u, At(48, 100));
}

TEST_F(PaintArcArrowsTest, MiddleArrowsMeetAtTheLabelPoint) {
  // The label point of an arc without a stored anchor is halfway along it: (100, 100).
  const int a = Arc({P(20, 100), P(60, 100), P(180, 100)});
  SetArrows(a, Entry{}, Entry{2, kGreen, 5}, Entry{});
  Arrows();
  EXPECT_EQ(0x00FF00u, At(96, 100));
  EXPECT_EQ(0x00FF00u, At(104, 100));
  EXPECT_EQ(0x00FF00u, At(90, 102));
  EXPECT_EQ(0x00FF00u, At(110, 102));
  // The arrows are narrow where they meet: 4 pixels off the axis is already clear here, while 10
  // pixels to either side they are at least 2 wide.
  EXPECT_EQ(0xFFFFFFu, At(100, 96));
}

TEST_F(PaintArcArrowsTest, PenColourEntriesTakeThePenAndSkipNullPens) {
  palette.FreeAllRecords();
  ArcPen green = Pen(1, kGreen);
  // Same colour as the other pen, so the missing arrow can come only from the PS_NULL style.
  ArcPen none = Pen(2, kGreen, PS_NULL);
  palette.AppendArcPens(&green, 1, 0);
  palette.AppendArcPens(&none, 1, 0);
  const int a = Arc({P(20, 60), P(120, 60)}, 0, 1);
  const int b = Arc({P(20, 140), P(120, 140)}, 0, 2);
  Entry end{2, kRed, 5};
  // The pen's green must win over the red stored in the entry.
  end.penColor = 1;
  SetArrows(a, Entry{}, Entry{}, end);
  SetArrows(b, Entry{}, Entry{}, end);
  Arrows();
  EXPECT_EQ(0x00FF00u, At(116, 140));  // device y of map 60
  EXPECT_EQ(0xFFFFFFu, At(116, 60));   // map 140: the NULL pen's arc
}

TEST_F(PaintArcArrowsTest, NullPenHideArrowSkipsArcsDrawnWithNoLine) {
  palette.FreeAllRecords();
  ArcPen none = Pen(1, 0, PS_NULL);
  palette.AppendArcPens(&none, 1, 0);
  Arc({P(20, 100), P(120, 100)});
  PlatDcStartRecording(dc);
  Arrows();
  // By default an arc with an invisible line still gets its arrowhead; the setting below is what
  // removes it.
  EXPECT_FALSE(Drawing().empty());
  paint.settings.nullPenHideArrow = 1;
  PlatDcStartRecording(dc);
  Arrows();
  EXPECT_TRUE(Drawing().empty());
}

TEST_F(PaintArcArrowsTest, WhiteOutArcsGetWhiteArrows) {
  Black();
  const int a = Arc({P(20, 60), P(120, 60)}, 0x10000000u);
  Arc({P(20, 140), P(120, 140)}, 0x10000000u);  // default arrowhead
  // The entry asks for red, yet the arc's flag makes the arrow white.
  SetArrows(a, Entry{}, Entry{}, Entry{2, kRed, 5});
  Arrows();
  EXPECT_EQ(0xFFFFFFu, At(116, 140));
  EXPECT_EQ(0xFFFFFFu, At(111, 57));
  EXPECT_EQ(0u, At(111, 60));
}

TEST_F(PaintArcArrowsTest, PointPatternArrowsKeepOrReplaceTheirColours) {
  golden::OwnedPattern pattern(golden::VSymbolBlock(4, 4, 4, kRed, kRed));
  pattern.p.Range0 = pattern.p.Range1 = 500;
  palette.AppendArcArrows(&pattern.p, 1, 0);  // the palette keeps a copy of its own
  const int a = Arc({P(20, 100), P(120, 100)});
  // Counts exact colour matches in a box around the arc's end, so the test does not depend on the
  // pattern's precise outline.
  auto count = [&](uint32_t rgb) {
    int n = 0;
    for (int y = 85; y <= 115; ++y)
      for (int x = 100; x <= 140; ++x) n += At(x, y) == rgb;
    return n;
  };
  // With 0x01000000 as its colour the entry leaves the pattern its own red; with a plain colour,
  // as in the green case below, the whole pattern is recoloured.
  SetArrows(a, Entry{}, Entry{}, Entry{500, 0x01000000u, 6});
  Arrows();
  EXPECT_GT(count(0xFF0000u), 10);
  EXPECT_EQ(0, count(0x00FF00u));
  Black();
  SetArrows(a, Entry{}, Entry{}, Entry{500, kGreen, 6});
  Arrows();
  EXPECT_EQ(0, count(0xFF0000u));
  EXPECT_GT(count(0x00FF00u), 10);
  // A code with no pattern anywhere draws nothing.
  PlatDcStartRecording(dc);
  SetArrows(a, Entry{}, Entry{}, Entry{501, kGreen, 6});
  Arrows();
  EXPECT_TRUE(Drawing().empty());
}

TEST_F(PaintArcArrowsTest, ArrowPatternsComeFromThePaletteThenTheSystem) {
  PntPat mine{}, theirs{}, near{}, far{};
  mine.Range0 = mine.Range1 = 7;
  theirs.Range0 = theirs.Range1 = 8;
  palette.AppendArcArrows(&mine, 1, 0);
  RenderParams systemParams;
  systemParams.AppendArcArrows(&theirs, 1, 0);
  paint.systemRenderParams = &systemParams;
  ASSERT_NE(nullptr, paint.FindArrowPntPat(7, &palette));
  EXPECT_EQ(7, paint.FindArrowPntPat(7, &palette)->Range0);
  ASSERT_NE(nullptr, paint.FindArrowPntPat(8, &palette));
  EXPECT_EQ(8, paint.FindArrowPntPat(8, &palette)->Range0);
  EXPECT_EQ(nullptr, paint.FindArrowPntPat(9, &palette));
  // Of several, the first whose scale range accepts the current scale (1:1000).
  paint.scaleControl = 1;
  far.Range0 = far.Range1 = near.Range0 = near.Range1 = 10;
  // The limit of 100 rejects 1:1000 and the 5000 of the next one accepts it. The rejected pattern
  // is appended first, so a search by code alone would return Factor 1 instead of 2.
  far.ScaleDispControl = ScaleDispControl{1, 100, 0};
  near.ScaleDispControl = ScaleDispControl{1, 5000, 0};
  far.Factor = 1;
  near.Factor = 2;
  palette.AppendArcArrows(&far, 1, 0);
  palette.AppendArcArrows(&near, 1, 0);
  ASSERT_NE(nullptr, paint.FindArrowPntPat(10, &palette));
  EXPECT_EQ(2.0f, paint.FindArrowPntPat(10, &palette)->Factor);
  // systemParams is a local and is destroyed before the fixture's paint object, so the pointer
  // must not outlive it.
  paint.systemRenderParams = nullptr;
}
