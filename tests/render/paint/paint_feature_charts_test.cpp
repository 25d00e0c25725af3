// The feature-chart stages: the chart drawer's set-up from a definition,
// the placement of a chart box (offsets, alignment, clip, leader, arrow,
// white boxes) and the passes over a layer's objects, recorded through a
// chart symbol that writes down every call made on it.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_chart_def.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_value_text.h"
#include "paint_fixture.h"
#include "render/paint/paint_chart_drawer.h"
#include "render/paint/paint_stage_codes.h"

namespace {

// What the symbols made during a test were asked: one line per call.
struct ChartLog {
  std::vector<PaintChartShape> shapes;
  std::vector<std::string> calls;
  int width = 40, height = 30;
};
ChartLog* g_log = nullptr;

class RecordingSymbol : public PaintChartSymbol {
 public:
  void SetValue(int index, double value) override {
    g_log->calls.push_back("SetValue " + std::to_string(index) + " " + Num(value));
  }
  void GetSize(int* width, int* height) override {
    *width = g_log->width, *height = g_log->height;
  }
  void Draw(HDC dc, QyGdiGraphics*, int x, int y, int mode) override {
    g_log->calls.push_back("Draw " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(mode) +
                           (dc != nullptr ? "" : " nodc"));
  }
  static std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
};

std::unique_ptr<PaintChartSymbol> MakeRecording(const PaintChartShape& shape) {
  g_log->shapes.push_back(shape);
  return std::make_unique<RecordingSymbol>();
}

class ChartMakerScope {
 public:
  explicit ChartMakerScope(ChartLog* log) : previous_(SetPaintChartMaker(&MakeRecording)) { g_log = log; }
  ~ChartMakerScope() {
    SetPaintChartMaker(previous_);
    g_log = nullptr;
  }

 private:
  PaintChartMaker previous_;
};

// The text-box record of a chart cell, written as the cell's text form and
// read by the table's own text parser.
struct BoxSpec {
  int frameKind = 0;
  int leaderCount = 1;
  double dx[4] = {0, 0, 0, 0}, dy[4] = {0, 0, 0, 0};
  int leaderStyle = 0;
  unsigned leaderColor = 0x0000FF;
  double leaderWidth = 0.3;
  int fixedOffset = 1;
  double margin = 0;
  int arrowStyle = 0, arrowAtFeature = 0;
  double arrowSize = 0;
  int alignment = 5;
};
std::vector<uint8_t> BoxRecord(const BoxSpec& s) {
  char text[512];
  std::snprintf(text, sizeof text,
                "%d,0,0,0.2,0,0,1.5,%g,%g,%d,%u,%g,%d,%d,%g,%g,%g,%g,%g,%g,%g,0,%d,%d,%g,%d", s.frameKind,
                s.dx[0], s.dy[0], s.leaderStyle, s.leaderColor, s.leaderWidth, s.fixedOffset, s.leaderCount,
                s.dx[1], s.dy[1], s.dx[2], s.dy[2], s.dx[3], s.dy[3], s.margin, s.arrowStyle, s.arrowAtFeature,
                s.arrowSize, s.alignment);
  std::u16string wide(text, text + std::char_traits<char>::length(text));
  std::vector<uint8_t> record(104);
  EXPECT_EQ(OrvParseTextBoxText(wide.c_str(), record.data()), 1) << text;
  return record;
}

// A pie (1) or bar (2) definition of two series fed by fields 0 and 1.
std::unique_ptr<OrvChartDef> TwoSeries(int type) {
  auto def = std::make_unique<OrvChartDef>();
  def->ChartType = type;
  def->FieldNames = {u"a", u"b"};
  def->FieldIndices = {0, 1};
  def->Colors = {0xFF0000FFu, 0xFF00FF00u};
  return def;
}

// The CMYK form of a colour: c, m, y, k percentages packed from the top
// byte down, the top byte of the colour not read; values as the colour
// pickers' CMYK readouts give them (k = 1 - max, c = (1 - r - k) / (1 - k)).
TEST(ChartDrawer, SeriesColoursAsCmyk) {
  struct Row {
    uint32_t rgb, cmyk;
  };
  const Row rows[] = {
      {0xFFFFFFu, 0x00000000u},   // white
      {0x000000u, 0x00000064u},   // black: k 100
      {0xFF000000u, 0x00000064u}, // black with an alpha byte
      {0xFF0000u, 0x64640000u},   // blue: c 100, m 100
      {0x00FFFFu, 0x00006400u},   // yellow: y 100
      {0x808080u, 0x00000031u},   // grey 128: k 49.8, whole percent 49
      {0x3366CCu, 0x00324B14u},   // r 0xCC g 0x66 b 0x33: c 0, m 50, y 75, k 20
  };
  for (const Row& row : rows) EXPECT_EQ(OrvDevRgbToCmyk(row.rgb), row.cmyk) << std::hex << row.rgb;
}

// One chart box drawn at (x, y) on a white 300 x 200 surface: the drawer's
// answer, its leader and the pixels.
struct DrawnBox {
  int result = 0;
  std::vector<POINT> leader;
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  uint32_t At(int x, int y) const { return px[static_cast<size_t>(y * w + x)] & 0xFFFFFF; }
};
DrawnBox DrawOnWhite(const OrvChartDef& def, const std::vector<uint8_t>& record, int x, int y, int alignment) {
  HDC dc = PlatCreateSurfaceDC(300, 200, 96);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, -1, -1, 301, 201);
  OrvPaint::ChartDrawer drawer;
  drawer.Configure(def, 96, 1, 1, 0, nullptr);
  DrawnBox out;
  out.result = drawer.Draw(dc, nullptr, x, y, record.data(), alignment);
  out.leader = drawer.LeaderPoints();
  EXPECT_TRUE(PlatDcReadPixels(dc, &out.px, &out.w, &out.h));
  DeleteDC(dc);
  return out;
}

TEST(ChartDrawer, TheDefinitionSetsUpItsSymbolInPixels) {
  ChartLog log;
  ChartMakerScope scope(&log);
  const double d = 2.0 / 25.4 * 96;  // pixels per definition mm at f1 = 2
  auto pie = TwoSeries(1);
  pie->LineScale = 0.5, pie->Size = 3, pie->Ratio = 0.6, pie->PieAngle1 = 30, pie->PieAngle2 = 45;
  pie->PieOption1 = 1, pie->PieOption2 = 2, pie->PiePair1 = 4, pie->PiePair2 = 100;
  pie->InitValue = 2, pie->InitDouble = 1.5, pie->TextModeFlag = 1, pie->TextSize = 0.4, pie->TextValue = 0x123456;
  OrvPaint::ChartDrawer drawer;
  ASSERT_EQ(drawer.Configure(*pie, 96, 2, 1, 0, nullptr), 1);
  const PaintChartShape& p = drawer.Shape();
  EXPECT_EQ(p.mode, 1);
  EXPECT_EQ(p.count, 2);
  EXPECT_EQ(p.penStyle, PS_SOLID);
  EXPECT_EQ(p.penWidth, static_cast<int>(0.4 * d));
  EXPECT_DOUBLE_EQ(p.penWidthMm, 0.8);
  EXPECT_EQ(p.penColor, 0x123456u);
  EXPECT_DOUBLE_EQ(p.valueScale, 0.5 * d);
  EXPECT_EQ(p.transformMode, 2);
  EXPECT_DOUBLE_EQ(p.transformOffset, 1.5);
  EXPECT_DOUBLE_EQ(p.pieDepth, 3 * d);
  EXPECT_DOUBLE_EQ(p.pieTilt, 45);
  EXPECT_DOUBLE_EQ(p.pieShade, 0.6);
  EXPECT_DOUBLE_EQ(p.pieStartAngle, 30);
  EXPECT_EQ(p.pieFixedSize, 1);
  EXPECT_EQ(p.pieSortMode, 2);
  EXPECT_DOUBLE_EQ(p.pieReferenceSize, 4);
  EXPECT_DOUBLE_EQ(p.pieReferenceValue, 100);
  EXPECT_DOUBLE_EQ(p.pieUnitFactor, d);
  EXPECT_EQ(p.pieMargin, 0) << "the PaintChart / Compat default";
  // Each series colour keeps its CMYK form beside it: red is 0 % cyan,
  // 100 % magenta and yellow, 0 % black; green 100 % cyan and yellow.
  EXPECT_EQ(p.colors, (std::vector<uint32_t>{0xFF0000FFu, 0xFF00FF00u}));
  EXPECT_EQ(p.colorsCmyk, (std::vector<uint32_t>{0x00646400u, 0x64006400u}));

  auto bar = TwoSeries(2);
  bar->Size = 2, bar->BarDimension1 = 5, bar->BarDimension2 = 1, bar->BarOption1 = 1, bar->BarOption3 = 0;
  bar->BarOption4 = 1;
  ASSERT_EQ(drawer.Configure(*bar, 96, 2, 1, 0, nullptr), 1);
  const PaintChartShape& b = drawer.Shape();
  EXPECT_EQ(b.penStyle, PS_NULL) << "outline switch off";
  EXPECT_DOUBLE_EQ(b.barDepth, 2 * d / std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(b.barWidth, 5 * d);
  EXPECT_DOUBLE_EQ(b.barGap, 1 * d);
  EXPECT_EQ(b.barHorizontal, 1);
  EXPECT_EQ(b.barCylinder, 0);
  EXPECT_EQ(b.barStacked, 1);

  auto none = TwoSeries(3);
  EXPECT_EQ(drawer.Configure(*none, 96, 1, 1, 0, nullptr), 0) << "chart type 3 makes no chart";
  EXPECT_EQ(log.shapes.size(), 2u);
}

// One chart box of 40 x 30 pixels for a feature at (100, 100), 96 dpi, no rotation.
TEST(ChartDrawer, BoxPlacementLeaderAndClipEdgeCases) {
  ChartLog log;
  ChartMakerScope scope(&log);
  auto def = TwoSeries(2);
  const double mm = 96 / 25.4;
  struct Case {
    const char* what;
    BoxSpec box;
    double f2;
    RECT clip;
    bool clipOn;
    int result;
    std::string draw;               // the symbol's Draw call, empty for none
    std::vector<POINT> leader;      // the leader line, anchor first
  };
  BoxSpec centred;  // alignment 5 at an offset of (10, 5) mm, solid leader
  centred.dx[0] = 10, centred.dy[0] = 5;
  const int ox = static_cast<int>(std::lround(10 * mm)), oy = static_cast<int>(std::lround(5 * mm));
  BoxSpec zero = centred;
  zero.dx[0] = zero.dy[0] = 0;
  zero.arrowStyle = 1, zero.arrowSize = 3;
  BoxSpec halved = centred;
  halved.fixedOffset = 0;
  BoxSpec topLeft = centred;
  topLeft.alignment = 0;
  topLeft.leaderStyle = PS_NULL;
  BoxSpec bent = centred;
  bent.leaderCount = 2, bent.dx[1] = 10, bent.dy[1] = 0;
  // The box of `topLeft` spans x 100 + ox .. 140 + ox and y 100 - oy .. 130 - oy.
  const RECT fits{100 + ox, 100 - oy, 140 + ox, 130 - oy};
  const RECT shortByOne{100 + ox, 100 - oy, 139 + ox, 130 - oy};
  const std::string centre = std::to_string(100 + ox) + " " + std::to_string(100 - oy);
  const Case cases[] = {
      {"alignment 5 centres the box on the offset point; the leader starts at its centre", centred, 1, {}, false, 1,
       "Draw " + centre + " 5", {{100 + ox, 100 - oy}, {100, 100}}},
      {"a zero offset draws no leader and no arrow", zero, 1, {}, false, 1, "Draw 100 100 5", {}},
      {"offsets follow f2 without the fixed-offset switch", halved, 0.5, {}, false, 1,
       "Draw " + std::to_string(100 + static_cast<int>(std::lround(5 * mm))) + " " +
           std::to_string(100 - static_cast<int>(std::lround(2.5 * mm))) + " 5",
       {{100 + static_cast<int>(std::lround(5 * mm)), 100 - static_cast<int>(std::lround(2.5 * mm))}, {100, 100}}},
      {"a box inside the clip is drawn", topLeft, 1, fits, true, 1,
       "Draw " + std::to_string(120 + ox) + " " + std::to_string(115 - oy) + " 5", {}},
      {"a box one pixel outside the clip is not", topLeft, 1, shortByOne, true, 0, "", {}},
      {"a bent leader passes its second point", bent, 1, {}, false, 1, "Draw " + centre + " 5",
       {{100 + ox, 100 - oy}, {100 + ox, 100}, {100, 100}}},
  };
  HDC dc = PlatCreateSurfaceDC(400, 300, 96);
  for (const Case& c : cases) {
    log.calls.clear();
    OrvPaint::ChartDrawer drawer;
    ASSERT_EQ(drawer.Configure(*def, 96, 1, c.f2, 0, c.clipOn ? &c.clip : nullptr), 1);
    const std::vector<uint8_t> record = BoxRecord(c.box);
    PlatDcStartRecording(dc);
    EXPECT_EQ(drawer.Draw(dc, nullptr, 100, 100, record.data(), c.box.alignment), c.result) << c.what;
    const std::vector<std::string> draws = log.calls;
    EXPECT_EQ(draws, c.draw.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.draw}) << c.what;
    ASSERT_EQ(drawer.LeaderPoints().size(), c.leader.size()) << c.what;
    for (size_t i = 0; i < c.leader.size(); ++i) {
      EXPECT_EQ(drawer.LeaderPoints()[i].x, c.leader[i].x) << c.what << " point " << i;
      EXPECT_EQ(drawer.LeaderPoints()[i].y, c.leader[i].y) << c.what << " point " << i;
    }
    EXPECT_EQ(PlatDcRecordLines(dc, "Polyline").size(), c.leader.empty() ? 0u : 1u) << c.what;
  }
  DeleteDC(dc);
}

TEST(ChartDrawer, SizesOutsideThreeTo30000PixelsAreNotDrawnAndBoxRectTellsTheBox) {
  ChartLog log;
  ChartMakerScope scope(&log);
  auto def = TwoSeries(1);
  const std::vector<uint8_t> record = BoxRecord(BoxSpec());
  const struct {
    int w, h, drawn, rectOk;
  } cases[] = {{4, 4, 1, 1}, {3, 40, 0, 0}, {40, 3, 0, 0}, {30000, 10, 0, 1}, {29999, 10, 1, 1}};
  for (const auto& c : cases) {
    log.width = c.w, log.height = c.h;
    log.calls.clear();
    OrvPaint::ChartDrawer drawer;
    drawer.Configure(*def, 96, 1, 1, 0, nullptr);
    EXPECT_EQ(drawer.Draw(nullptr, nullptr, 50, 60, record.data(), 5), c.drawn) << c.w << "x" << c.h;
    EXPECT_TRUE(log.calls.empty()) << "nothing is drawn without a device context";
    RECT r{};
    EXPECT_EQ(drawer.BoxRect(&r, 50, 60, record.data(), 5), c.rectOk);
    EXPECT_EQ(r.left, 50 - c.w / 2);
    EXPECT_EQ(r.top, 60 - c.h / 2);
    EXPECT_EQ(r.right - r.left, c.w);
  }
  std::vector<uint8_t> notABox = record;
  notABox[0] = 68;
  OrvPaint::ChartDrawer drawer;
  drawer.Configure(*def, 96, 1, 1, 0, nullptr);
  EXPECT_EQ(drawer.Draw(nullptr, nullptr, 50, 60, notABox.data(), 5), 0);
  EXPECT_EQ(drawer.Draw(nullptr, nullptr, 50, 60, nullptr, 5), 0);
}

// The leader stops at the framed box: with a rectangle frame the box's
// inside keeps none of the leader's red.
TEST(ChartDrawer, TheLeaderDoesNotCrossAFramedBoxAndEndsInAnArrow) {
  ChartLog log;
  ChartMakerScope scope(&log);
  auto def = TwoSeries(2);
  BoxSpec box;
  box.frameKind = 2;
  box.dx[0] = 20, box.dy[0] = 0;
  box.alignment = 5;  // centred on the offset point: the leader starts inside the box
  box.leaderColor = 0x0000FF;
  box.leaderWidth = 1;
  box.arrowStyle = 1, box.arrowSize = 3, box.arrowAtFeature = 1;
  const DrawnBox drawn = DrawOnWhite(*def, BoxRecord(box), 50, 100, box.alignment);
  ASSERT_EQ(drawn.result, 1);
  auto red = [&](int x, int y) {
    const uint32_t c = drawn.At(x, y);
    return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60;
  };
  const int centre = 50 + static_cast<int>(std::lround(20 * 96 / 25.4));
  EXPECT_EQ(drawn.leader.front().x, centre);
  EXPECT_TRUE(red(centre - 40, 100)) << "the leader between the feature and the box";
  int inside = 0;
  for (int x = centre - 18; x <= centre; ++x) inside += red(x, 100);
  EXPECT_EQ(inside, 0) << "the leader stops at the box";
  // The arrow at the feature widens the line there.
  int arrowRows = 0;
  for (int y = 90; y <= 110; ++y) arrowRows += red(55, y) ? 1 : 0;
  EXPECT_GT(arrowRows, 1);
}

class FeatureChartsTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    table = layer.GetKindDb(kOrvKindPoint);
    table->AddFieldNamed(kOrvFieldReal, u"a", 0, 0);
    table->AddFieldNamed(kOrvFieldReal, u"b", 0, 0);
    table->AddFieldNamed(kOrvFieldChart, u"chart", 0, 0);
    chartField = table->GetFieldCount() - 1;
    OrvDbField* field = table->GetField(chartField);
    field->chartDef = TwoSeries(2);
    field->DispKeyF = 1;
    layer.ReservePoints(8);
  }
  int AddPoint(double x, double y, uint32_t flag, double a, double b, const BoxSpec& box) {
    const _FPOINT at(x, y);
    const int n = layer.AddPoint(1, &at, 0);
    layer.GetPoint(n, 1)->Flag = flag;
    table->SetCellDouble(0, n, a);
    table->SetCellDouble(1, n, b);
    const std::vector<uint8_t> record = BoxRecord(box);
    table->SetCellRaw(chartField, n, record.data(), 0);
    return n;
  }
  void Draw(int attributeSwitch = 1) {
    paint.currentLayer = &layer;
    const uint8_t entries[4] = {1, 0, 0, static_cast<uint8_t>(attributeSwitch)};
    paint.DrawPointCharts(entries, 0);
  }
  OrvDb* table = nullptr;
  int chartField = -1;
  ChartLog log;
  ChartMakerScope scope{&log};
};

TEST_F(FeatureChartsTest, EveryVisiblePointGetsItsValuesAndItsChart) {
  BoxSpec box;
  AddPoint(50, 150, 0, 3, 4, box);              // device (50, 50)
  AddPoint(150, 50, 0x2, 5, 6, box);            // deleted
  AddPoint(900, 900, 0, 7, 8, box);             // outside the wide view
  AddPoint(150, 150, 0x10000000u, 9, 10, box);  // a white box instead
  PlatDcStartRecording(dc);
  Draw();
  EXPECT_EQ(log.shapes.size(), 1u) << "one symbol per chart field and pass";
  EXPECT_EQ(log.calls, (std::vector<std::string>{"SetValue 0 3", "SetValue 1 4", "Draw 50 50 5", "SetValue 0 9",
                                                 "SetValue 1 10"}));
  EXPECT_EQ(Calls("PatBlt"), (std::vector<std::string>{"PatBlt 130 35 40 30 " + std::to_string(WHITENESS)}));
}

TEST_F(FeatureChartsTest, SwitchesDefinitionsScalesAndCellsThatDrawNothing) {
  BoxSpec box;
  AddPoint(50, 150, 0, 3, 4, box);
  OrvDbField* field = table->GetField(chartField);
  const struct {
    const char* what;
    std::function<void()> change;
    int attributeSwitch;
  } cases[] = {
      {"the attribute switch off", [] {}, 0},
      {"the field not shown on the side", [&] { field->DispKeyF = 0; }, 1},
      {"label and value arrays of different lengths", [&] { field->chartDef->FieldIndices = {0}; }, 1},
      {"a colour missing", [&] { field->chartDef->Colors = {0xFF0000FFu}; }, 1},
      {"outside the chart's scale range",
       [&] {
         field->chartDef->ScaleDispControl.Ctrl = 3;
         field->chartDef->ScaleDispControl.MinDenomi = 2000;
         field->chartDef->ScaleDispControl.MaxDenomi = 5000;
       },
       1},
      {"a cell that holds no text-box record", [&] { std::vector<uint8_t> zero(104); table->SetCellRaw(chartField, 1, zero.data(), 0); }, 1},
  };
  for (const auto& c : cases) {
    field->chartDef = TwoSeries(2);
    field->DispKeyF = 1;
    table->SetCellRaw(chartField, 1, BoxRecord(box).data(), 0);
    c.change();
    log.calls.clear();
    Draw(c.attributeSwitch);
    EXPECT_TRUE(std::none_of(log.calls.begin(), log.calls.end(),
                             [](const std::string& call) { return call.rfind("Draw", 0) == 0; }))
        << c.what;
  }
}

// A layer of 1:500 drawn at 1:1000: f2 = 0.5 shrinks the offsets and, without
// the fixed-chart-size switch, the chart's sizes too.
TEST_F(FeatureChartsTest, ALargerScaleLayerShrinksOffsetsAndSizesByHalf) {
  BoxSpec box;
  box.dx[0] = 10, box.fixedOffset = 0, box.alignment = 5;
  AddPoint(100, 100, 0, 3, 4, box);
  paint.layerScaleDenominator = 500;
  layer.GetDispFields(kOrvKindPoint, 0)->SizeFix = 0;
  table->GetField(chartField)->chartDef->BarDimension1 = 4;
  Draw();
  ASSERT_EQ(log.shapes.size(), 1u);
  EXPECT_DOUBLE_EQ(log.shapes[0].barWidth, 4 * 0.5 / 25.4 * 96);
  EXPECT_EQ(log.calls.back(), "Draw " + std::to_string(100 + std::lround(5 / 25.4 * 96)) + " 100 5");
  layer.GetDispFields(kOrvKindPoint, 0)->SizeFix = 1;
  log.shapes.clear();
  Draw();
  ASSERT_EQ(log.shapes.size(), 1u);
  EXPECT_DOUBLE_EQ(log.shapes[0].barWidth, 4 / 25.4 * 96) << "fixed chart size";
}

}  // namespace

// The box frame takes the record's shape: on the row through the centre of
// a 40 x 30 box (42 x 32 grown) its leftmost inked pixel is the rectangle's
// side, the circle's edge (half the diagonal and one pixel out) or the apex
// of the pointed end (half the height out); an underline and no frame leave
// that row white.
TEST(ChartDrawer, TheFrameTakesTheShapeOfTheRecord) {
  ChartLog log;
  ChartMakerScope scope(&log);
  auto def = TwoSeries(1);
  const struct Case {
    const char* what;
    int kind;
    int leftmost;  // -1: nothing inked on the row
  } cases[] = {
      {"no frame", 0, -1},
      {"an underline", 1, -1},
      {"a rectangle", 2, 150 - 21},
      {"a circle", 3, 150 - 27},
      {"pointed ends", 5, 150 - 21 - 16},
  };
  for (const Case& c : cases) {
    BoxSpec box;
    box.frameKind = c.kind;
    const DrawnBox drawn = DrawOnWhite(*def, BoxRecord(box), 150, 100, 5);
    ASSERT_EQ(drawn.result, 1) << c.what;
    auto inked = [&](int x, int y) { return drawn.At(x, y) != 0xFFFFFF; };
    int leftmost = -1;
    for (int x = 0; x < drawn.w && leftmost < 0; ++x)
      if (inked(x, 100)) leftmost = x;
    if (c.leftmost < 0) {
      EXPECT_EQ(leftmost, -1) << c.what;
    } else {
      EXPECT_NEAR(leftmost, c.leftmost, 2) << c.what;
    }
    if (c.kind == 1) {
      int underline = 0;
      for (int y = 110; y < 125; ++y) underline += inked(150, y) ? 1 : 0;
      EXPECT_GE(underline, 1) << "the underline runs below the box";
    }
  }
}
