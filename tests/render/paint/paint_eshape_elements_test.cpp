// The drawing-element stage: lines with their end decorations, areas,
// ellipses, texts and points in the pens and brushes of the drawing
// object's rendering parameters, coloured by their packs, culled and hidden
// by their drawing layers, labelled by their key texts, reached through the
// stage code 8201.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "../../support/dc_pixels.h"
#include "core/orv_base.h"
#include "crs/coord_info.h"
#include "platform/plat_logfont.h"
#include "paint_project_fixture.h"
#include "paint_symbol_lists.h"
#include "picture_view.h"
#include "render/paint/paint_eshape.h"
#include "render/paint/paint_stage_codes.h"
#include "render/symbology/render_params.h"
#include "../symbology/symbol_golden.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kInk = 0xFF3060C0;  // opaque, blue 0x30, green 0x60, red 0xC0: 0xC06030 on screen
constexpr uint32_t kInkRgb = 0xC06030;

// The records the collector hands over for every test: set by each case.
PaintEShapeData& Records() {
  static PaintEShapeData data;
  return data;
}

int CollectRecords(OrvBase* drawing, PaintEShapeData* out) {
  if (drawing == nullptr) return 0;
  *out = Records();
  return 1;
}

class EShapeStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = SetPaintEShapeCollector(&CollectRecords);
    ArcPen pen{};
    pen.Range0 = pen.Range1 = 1;
    pen.Color = RGB(0, 0, 0);
    pen.Width = 0.3f;
    params.AppendArcPens(&pen, 1, 0);
    PolBrush brush{};
    brush.Range0 = brush.Range1 = 1;
    brush.Color = RGB(0, 0, 0);
    params.AppendPolBrushes(&brush, 1, 1);
    Records() = PaintEShapeData{};
    Records().params = &params;
    Records().crs = CoordInfo().GetBlock();
    PaintEShapeLayer shown;
    shown.id = 1;
    shown.refScale = 1000;
    PaintEShapeLayer hidden;
    hidden.id = 2;
    hidden.shown = 0;
    Records().layers = {shown, hidden};
    project.mode = &mode;
    view.paint.project = &project;
  }
  void TearDown() override { SetPaintEShapeCollector(previous); }

  PaintEShapeElement Line(int type, _FPOINT a, _FPOINT b, uint32_t layer = 1) {
    PaintEShapeElement e;
    e.type = type;
    e.layer = layer;
    e.points = {a, b};
    e.hasBox = 1;
    e.box = QyDRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    e.line.type = 1;
    e.line.col = kInk;
    e.line.width = 0.3;
    e.line.fix = 1;
    return e;
  }
  // The text "測点A" at (30, 200) in its own pack of that size (mm, fixed).
  PaintEShapeElement Text(double size) {
    PaintEShapeElement text;
    text.type = 9;
    text.layer = 1;
    text.points = {{30, 200, 0}};
    text.hasBox = 1;
    text.box = QyDRect(30, 195, 60, 205);
    text.string = u"測点A";
    text.text.bylayer = 0;
    text.text.size = size;
    text.text.fix = 1;
    text.text.col = kInk;
    return text;
  }
  // Runs the stage through its stage code; the surface's pixels.
  std::vector<uint32_t> Paint() {
    view.paint.currentStageCode = paint_stage::kDrawingElements;
    view.paint.DispatchStage(PaintLayerList{});
    return view.Pixels();
  }

 public:
  uint32_t At(const std::vector<uint32_t>& px, double mapX, double mapY) {
    const _FPOINT d = view.Device(mapX, mapY);
    return view.At(px, d.x, d.y);
  }

 protected:

  PaintEShapeCollector previous = nullptr;
  RenderParams params;
  FakeDisplayMode mode;
  FakeProject project;
  OrvBase drawing;
  PictureView view;
};

}  // namespace

TEST_F(EShapeStageTest, ArrowLinesStopAtTheMiddleOfTheirHeadsAndOtherEndsDecorate) {
  project.eshape = &drawing;
  // 4 mm at 96 dpi: a head 15.1 pixels long, the line 7.6 pixels in.
  struct Case {
    const char* what;
    int type, kind;
    std::function<void(const std::vector<uint32_t>&, EShapeStageTest&)> check;
  } cases[] = {
      {"arrow", 13, 1,
       [](const std::vector<uint32_t>& px, EShapeStageTest& t) {
         EXPECT_EQ(kInkRgb, t.At(px, 44, 120)) << "near the tip";
         EXPECT_EQ(kInkRgb, t.At(px, 53, 125)) << "the head's wide end";
         EXPECT_EQ(kWhite, t.At(px, 58, 126)) << "beyond the head";
         EXPECT_EQ(kWhite, t.At(px, 37, 120)) << "before the tip";
       }},
      {"square", 13, 2,
       [](const std::vector<uint32_t>& px, EShapeStageTest& t) {
         EXPECT_EQ(kInkRgb, t.At(px, 36, 124)) << "the square's corner";
         EXPECT_EQ(kWhite, t.At(px, 33, 120)) << "outside the square";
       }},
      {"circle", 13, 3,
       [](const std::vector<uint32_t>& px, EShapeStageTest& t) {
         EXPECT_EQ(kInkRgb, t.At(px, 36, 120));
         EXPECT_EQ(kWhite, t.At(px, 33, 126)) << "outside the disc";
       }},
      {"kind 5 draws nothing", 13, 5,
       [](const std::vector<uint32_t>& px, EShapeStageTest& t) { EXPECT_EQ(kWhite, t.At(px, 38, 123)); }},
      {"a plain line has no ends", 1, 1,
       [](const std::vector<uint32_t>& px, EShapeStageTest& t) {
         EXPECT_EQ(kWhite, t.At(px, 53, 125));
         EXPECT_EQ(kInkRgb, t.At(px, 41, 120)) << "the line reaches its point";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PatBlt(view.dc, 0, 0, kPictureView, kPictureView, WHITENESS);
    PaintEShapeElement line = Line(c.type, _FPOINT(40, 120, 0), _FPOINT(200, 120, 0));
    line.line.arrowS = c.kind;
    line.line.arrowSS = 4;
    Records().elements = {line};
    c.check(Paint(), *this);
  }
}

TEST_F(EShapeStageTest, AreasAndEllipsesFillWithTheirPackColoursUnlessTheirLayerIsHidden) {
  project.eshape = &drawing;
  PaintEShapeElement area;
  area.type = 12;
  area.layer = 1;
  area.points = {{20, 20, 0}, {20, 80, 0}, {80, 80, 0}, {80, 20, 0}};
  area.hasBox = 1;
  area.box = QyDRect(20, 20, 80, 80);
  area.fill.type = 1;
  area.fill.col = 0xFF00C000;  // green
  area.line.type = -1;         // the layer's pack: no pen of class -1
  PaintEShapeElement hiddenArea = area;
  for (_FPOINT& p : hiddenArea.points) p.x += 100;
  hiddenArea.box = QyDRect(120, 20, 180, 80);
  hiddenArea.layer = 2;
  PaintEShapeElement orphan = area;
  for (_FPOINT& p : orphan.points) p.y += 100;
  orphan.box = QyDRect(20, 120, 80, 180);
  orphan.layer = 99;  // no such layer: the default one, shown
  PaintEShapeElement ellipse;
  ellipse.type = 7;
  ellipse.layer = 1;
  ellipse.points = {{150, 160, 0}, {180, 160, 0}, {150, 175, 0}, {120, 160, 0}};
  ellipse.hasBox = 1;
  ellipse.box = QyDRect(120, 145, 180, 175);
  ellipse.fill = area.fill;
  ellipse.fill.col = 0xFFC00000;  // blue
  PaintEShapeElement outside = area;
  for (_FPOINT& p : outside.points) p.x += 1000;
  outside.box = QyDRect(1020, 20, 1080, 80);
  Records().elements = {area, hiddenArea, orphan, ellipse, outside, PaintEShapeElement{}};
  const std::vector<uint32_t> px = Paint();
  EXPECT_EQ(0x00C000u, At(px, 50, 50));
  EXPECT_EQ(kWhite, At(px, 150, 50)) << "its layer is hidden";
  EXPECT_EQ(0x00C000u, At(px, 50, 150)) << "the default layer's";
  EXPECT_EQ(0x0000C0u, At(px, 150, 160));
  EXPECT_EQ(0x0000C0u, At(px, 175, 162)) << "along the first axis";
  EXPECT_EQ(kWhite, At(px, 150, 178)) << "beyond the second axis";
}

TEST_F(EShapeStageTest, TextsAndLabelsShowTheirKeysAndWhatIsMissingDrawsNothing) {
  project.eshape = &drawing;
  PaintEShapeElement text = Text(5);
  PaintEShapeElement labelled = Line(1, _FPOINT(100, 60, 0), _FPOINT(220, 60, 0));
  labelled.label = u"一\n二";
  Records().layers[0].text.size = 4;
  Records().layers[0].text.fix = 1;
  Records().layers[0].text.col = 0xFF0000FF;  // red labels
  PaintEShapeElement point;
  point.type = 10;
  point.layer = 1;
  point.points = {{200, 200, 0}};
  point.hasBox = 1;
  point.box = QyDRect(199, 199, 201, 201);
  point.point.bylayer = 0;
  point.point.symbol = 77;  // no such pattern
  point.label = u"x";
  Records().elements = {text, labelled, point};
  Paint();
  if (const char* dir = std::getenv("VELUNOR_PAINT_PNG_DIR"))
    PlatDcSavePng(view.dc, (std::string(dir) + "/eshape_texts.png").c_str());
  // The text's ink to the right of its position, the label's two lines
  // above and below the line's middle, nothing at the point.
  const _FPOINT t = view.Device(30, 200), l = view.Device(160, 60), p = view.Device(200, 200);
  const RECT ink = test_support::BoxWhere(view.dc, [](uint32_t c) { return c == kInkRgb; });
  EXPECT_GE(ink.left, t.x - 1);
  EXPECT_GT(ink.right, t.x + 10);
  const RECT red = test_support::BoxWhere(
      view.dc, [](uint32_t c) { return (c >> 16) > 150 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60; });
  ASSERT_GT(red.right, red.left);
  EXPECT_NEAR((red.left + red.right) / 2.0, l.x, 6) << "centred on the line";
  EXPECT_GT(red.bottom - red.top, 16) << "two lines of 15 pixels";
  EXPECT_LT(red.top, l.y - 4) << "about the line";
  EXPECT_GT(red.bottom, l.y + 4);
  EXPECT_LT(red.right, p.x - 10) << "the point without a pattern has no label";
  // Without a collector or a drawing object the stage does nothing.
  PatBlt(view.dc, 0, 0, kPictureView, kPictureView, WHITENESS);
  project.eshape = nullptr;
  Paint();
  const RECT none = test_support::DarkBox(view.dc);
  EXPECT_LT(none.right, none.left) << none.left << "," << none.top << " " << none.right << "," << none.bottom;
}

namespace {

// The label renderer recording what it is handed; a measured label covers
// 20 x 10 pixels to the right of and below its anchor.
class MeasuringLabels : public RecordingLabelSink {
 public:
  int MeasureText(HDC, const LabelArgs& label, POINT corners[4]) override {
    ++measured;
    const POINT a = label.anchor;
    corners[0] = {a.x, a.y + 10}, corners[1] = a, corners[2] = {a.x + 20, a.y}, corners[3] = {a.x + 20, a.y + 10};
    return 1;
  }
  int measured = 0;
};

}  // namespace

TEST_F(EShapeStageTest, TextsGoThroughTheLabelRendererWithTheirSwitchesLimitsAndTheViewsTurn) {
  project.eshape = &drawing;
  MeasuringLabels labels;
  view.paint.drawStr = &labels;
  PaintEShapeElement text = Text(2.5);  // 9.45 pixels at 96 dpi
  text.angle = 10;
  // A 2.5 mm text against the limits (pixels): expected height, 0 when the
  // text is left out.
  struct Limits {
    double minPx, maxPx;
    int minFix, maxFix;
    int height;
  } limits[] = {
      {0, 0, 0, 0, -9},  {12, 0, 0, 0, 0}, {12, 0, 1, 0, -12}, {0, 6, 0, 0, 0},
      {0, 6, 0, 1, -6},  {0, 2, 0, 1, 0},  {9, 10, 0, 0, -9},
  };
  Records().elements = {text};
  for (const Limits& c : limits) {
    SCOPED_TRACE(testing::Message() << c.minPx << " " << c.maxPx << " " << c.minFix << c.maxFix);
    labels.labels.clear();
    view.paint.minTextPx = c.minPx, view.paint.maxTextPx = c.maxPx;
    view.paint.minTextFix = c.minFix, view.paint.maxTextFix = c.maxFix;
    Paint();
    if (c.height == 0) {
      EXPECT_TRUE(labels.labels.empty());
      continue;
    }
    ASSERT_EQ(1u, labels.labels.size());
    EXPECT_EQ(c.height, labels.labels[0].font->lfHeight);
  }
  view.paint.minTextPx = view.paint.maxTextPx = 0;
  view.paint.minTextFix = view.paint.maxTextFix = 0;
  // Frame and shadow switches, the text's colour, alignment 0, and the angle
  // turned with the view only while texts turn with it.
  struct Look {
    int frame, shadow, rotText;
    uint32_t effects;
    double angle;
  } looks[] = {
      {0, 0, 0, 0, 10},
      {1, 0, 1, 0x90000000u, 40},
      {0, 1, 0, 0x3000000u, 10},
      {1, 1, 1, 0x93000000u, 40},
  };
  view.paint.rotationDeg = 30;
  for (const Look& c : looks) {
    SCOPED_TRACE(testing::Message() << c.frame << c.shadow << c.rotText);
    labels.labels.clear();
    Records().elements[0].text.frame = c.frame;
    Records().elements[0].text.shadow = c.shadow;
    view.paint.rotText = c.rotText;
    Paint();
    ASSERT_EQ(1u, labels.labels.size());
    const RecordedLabel& l = labels.labels[0];
    EXPECT_EQ(c.effects, l.effects);
    EXPECT_DOUBLE_EQ(c.angle, l.angle);
    EXPECT_EQ(static_cast<int>(c.angle * 10), l.font->lfEscapement);
    EXPECT_EQ(0, l.align);
    EXPECT_EQ(u"測点A", l.text);
    EXPECT_EQ(static_cast<COLORREF>(kInkRgb & 0xFF) << 16 | (kInkRgb & 0xFF00) | (kInkRgb >> 16), l.color);
    EXPECT_EQ(0, l.opaque);
  }
  view.paint.rotText = 0;
  // A mask fills the measured quadrilateral in the mask colour before the
  // text.
  EXPECT_EQ(0, labels.measured);
  Records().elements[0].text.mask = 1;
  Records().elements[0].text.col2 = 0xFF00FF00;  // green
  PatBlt(view.dc, 0, 0, kPictureView, kPictureView, WHITENESS);
  const std::vector<uint32_t> px = Paint();
  EXPECT_EQ(1, labels.measured);
  const _FPOINT at = view.Device(30, 200);
  EXPECT_EQ(0x00FF00u, view.At(px, at.x + 10, at.y + 5));
  EXPECT_EQ(kWhite, view.At(px, at.x + 30, at.y + 5));
  // A line's label takes the drawing layer's pack, centred (alignment 5),
  // with the layer's limits and switches.
  labels.labels.clear();
  PaintEShapeElement labelled = Line(1, _FPOINT(100, 60, 0), _FPOINT(220, 60, 0));
  labelled.label = u"一\n二";
  Records().layers[0].text.size = 2.5;
  Records().layers[0].text.fix = 1;
  Records().layers[0].text.frame = 1;
  Records().elements = {labelled};
  view.paint.minTextPx = 12;
  Paint();
  EXPECT_TRUE(labels.labels.empty()) << "below the minimum";
  view.paint.minTextFix = 1;
  Paint();
  ASSERT_EQ(1u, labels.labels.size());
  EXPECT_EQ(-12, labels.labels[0].font->lfHeight);
  EXPECT_EQ(5, labels.labels[0].align);
  EXPECT_EQ(0x90000000u, labels.labels[0].effects);
  EXPECT_EQ(u"一\n二", labels.labels[0].text);
  view.paint.drawStr = nullptr;
}

// A line whose pen is of kind 6 goes through the pen-line drawing: a band on
// one side of the line, from the element's colour to white, where a plain
// pen of the same width lies on both sides.
TEST_F(EShapeStageTest, AKindSixPenDrawsItsBandOnOneSideOfTheLine) {
  project.eshape = &drawing;
  ArcPen band{};
  band.Range0 = band.Range1 = 2;
  band.Color = RGB(0, 0, 0);
  band.Style = 6;
  band.Width = 3;
  params.AppendArcPens(&band, 1, 0);
  struct Row {
    const char* what;
    int penType;
    bool above, below;  // ink found 3 pixels above and below the line
  };
  const Row rows[] = {{"plain pen", 1, true, true}, {"kind-6 pen", 2, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    PatBlt(view.dc, 0, 0, kPictureView, kPictureView, WHITENESS);
    PaintEShapeElement line = Line(1, _FPOINT(40, 120, 0), _FPOINT(200, 120, 0));
    line.line.type = row.penType;
    line.line.width = 3;
    Records().elements = {line};
    const std::vector<uint32_t> px = Paint();
    const _FPOINT d = view.Device(120, 120);
    EXPECT_EQ(row.above, view.At(px, d.x, d.y - 3) != kWhite);
    EXPECT_EQ(row.below, view.At(px, d.x, d.y + 3) != kWhite);
  }
}

namespace {

struct FitterCall {
  int count;
  double sx, sy;
};
std::vector<FitterCall> g_fitterCalls;

int RecordFitter(QyGdiGraphics*, HDC, const uint8_t*, const POINT*, int count, double sx, double sy, int, double*,
                 uint32_t) {
  g_fitterCalls.push_back({count, sx, sy});
  return 1;
}

}  // namespace

// A pen with a vector line symbol lays the symbol along the line through the
// polyline builder, scaled by the pen's factor (or in height by the line
// width); a symbol that would be under 3 pixels draws the plain pen.
TEST_F(EShapeStageTest, AVectorSymbolPenLaysItsSymbolAlongTheLine) {
  project.eshape = &drawing;
  golden::OwnedPattern zigzag(golden::VSymbolBlock(4, 2, 5, RGB(0, 0, 0), RGB(0, 0, 255)));
  struct Row {
    const char* what;
    float factor;
    int widthCtrl;
    bool symbol;
    double sx, sy;
  };
  const Row rows[] = {{"by the factor", 3, 0, true, 3, 3},
                      {"in height by the line width", 3, 1, true, 3, 1.5 / 2},
                      {"too small: the plain pen", 0.1f, 0, false, 0, 0}};
  int code = 10;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ArcPen pen{};
    pen.Range0 = pen.Range1 = code;
    pen.Color = RGB(0, 0, 0);
    pen.Width = 0.3f;
    pen.VSymbol = zigzag.Data();
    pen.VSymbolSize = zigzag.p.PatternSize;
    pen.VpatFlags = 0x10000000u | 2;
    pen.Factor = row.factor;
    pen.WidthCtrl = row.widthCtrl;
    params.AppendArcPens(&pen, 1, 0);
    PatBlt(view.dc, 0, 0, kPictureView, kPictureView, WHITENESS);
    PaintEShapeElement line = Line(1, _FPOINT(40, 120, 0), _FPOINT(200, 120, 0));
    line.line.type = code++;
    line.line.width = 1.5;
    Records().elements = {line};
    g_fitterCalls.clear();
    view.paint.symbolFitter = &RecordFitter;
    const std::vector<uint32_t> px = Paint();
    view.paint.symbolFitter = nullptr;
    ASSERT_EQ(row.symbol ? 1u : 0u, g_fitterCalls.size());
    if (row.symbol) {
      EXPECT_EQ(2, g_fitterCalls[0].count);
      EXPECT_DOUBLE_EQ(row.sx, g_fitterCalls[0].sx);
      EXPECT_DOUBLE_EQ(row.sy, g_fitterCalls[0].sy);
      EXPECT_EQ(kWhite, At(px, 120, 120)) << "the symbol's fitter alone draws";
    } else {
      EXPECT_NE(kWhite, At(px, 120, 120));
    }
  }
}

// A pen naming a line symbol the library holds draws that symbol along the
// line in the element's colour: 1.5 mm dashes and 0.5 mm gaps, 1 mm being 10
// map units on paper at 1:10000; a symbol the library lacks draws the plain pen.
TEST_F(EShapeStageTest, ALineSymbolPenDrawsTheLibrarysSymbolInTheElementsColour) {
  project.eshape = &drawing;
  CLineSymbol symbols;
  CLineSymbol* previousSymbols = CLineSymbol::SetInstance(&symbols);
  symbols.AppendList(paint_symbols::PaintSymbols());
  symbols.SetUseGdiPlus(0);
  CoordInfo paper;
  paper.SetCoordType(kCoordPaper);
  paper.SetScaleDenominator(10000);
  Records().crs = paper.GetBlock();
  view.paint.viewCrs = &paper;
  struct Row {
    const char* what;
    int number;
    bool symbol;
  };
  const Row rows[] = {{"dashes of the library", 1, true}, {"no such symbol: the plain pen", 9, false}};
  int code = 20;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ArcPen pen{};
    pen.Range0 = pen.Range1 = code;
    pen.Color = RGB(255, 0, 0);
    pen.Width = 0.3f;
    pen.Line2D = paint_symbols::kSymbolCode | row.number;
    params.AppendArcPens(&pen, 1, 0);
    PatBlt(view.dc, 0, 0, kPictureView, kPictureView, WHITENESS);
    PaintEShapeElement line = Line(1, _FPOINT(40, 120, 0), _FPOINT(200, 120, 0));
    line.line.type = code++;
    Records().elements = {line};
    const std::vector<uint32_t> px = Paint();
    for (double x : {47.0, 67.0, 87.0}) EXPECT_EQ(kInkRgb, At(px, x, 120) & 0xFFFFFF) << x;
    // The dashes are 0.5 mm wide (ink 2 units beside the line, where the
    // 0.3 mm pen leaves none) and broken by gaps.
    EXPECT_EQ(row.symbol, (At(px, 67, 118) & 0xFFFFFF) == kInkRgb);
    int gaps = 0;
    for (int x = 45; x < 195; ++x) gaps += (At(px, x, 118) & 0xFFFFFF) == kWhite && At(px, x - 1, 118) != At(px, x, 118);
    EXPECT_EQ(row.symbol, gaps > 0) << gaps;
  }
  view.paint.viewCrs = nullptr;
  CLineSymbol::SetInstance(previousSymbols);
}
