// Stage 8001's quick shapes and web-map drawings: what each element kind
// asks of the device (recorded calls through GDI), the arrow heads with and
// without the line stopping inside them, sizes that grow with the map
// unless fixed, texts too small to draw, the filter flags, the display
// mode's switch, and the web map's line and fill types.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "paint_project_fixture.h"
#include "render/paint/paint_quick_shape.h"
#include "../../support/dc_pixels.h"
#include "../../support/run_command.h"
#include "../../support/test_scratch.h"

namespace {

using QuickElement = PaintQuickElement;

class FakeQuickShape : public PaintQuickShape {
 public:
  int GetElementCount() override { return static_cast<int>(elements.size()); }
  int GetShownElement(int n, PaintQuickElement* out) override {
    // Elements are numbered from 1, so n = 1 reads elements[0]. Any number outside 1 to the count
    // answers 0 and leaves *out untouched.
    if (n < 1 || n > static_cast<int>(elements.size())) return 0;
    *out = elements[static_cast<size_t>(n - 1)];
    return 1;
  }
  RenderParams* GetPatternSource() override { return nullptr; }
  std::vector<QuickElement> elements;
};

class FakeWebDrawing : public PaintWebDrawing {
 public:
  int GetStatus() override { return 1; }
  int GetElementCount() override { return static_cast<int>(elements.size()); }
  int GetLiveElement(int n, PaintWebElement* out) override {
    // The same numbering from 1 as in the quick shape, although the drawings that hold these
    // elements are counted from 0.
    if (n < 1 || n > static_cast<int>(elements.size())) return 0;
    *out = elements[static_cast<size_t>(n - 1)];
    return 1;
  }
  const PntPat* GetIconPattern(const std::u16string&) override { return nullptr; }
  std::vector<PaintWebElement> elements;
};

class QuickProject : public FakeProject {
 public:
  PaintQuickShape* GetQuickShape() override { return quick; }
  int GetWebDrawingCount() override { return static_cast<int>(web.size()); }
  // The index is not checked, so callers have to stay below GetWebDrawingCount.
  PaintWebDrawing* GetWebDrawing(int i) override { return web[static_cast<size_t>(i)]; }
  PaintQuickShape* quick = nullptr;
  std::vector<PaintWebDrawing*> web;
};

// The type decides what the points mean: a circle takes its centre and a point on it, a rectangle
// two opposite corners, and the other types a list of vertices.
QuickElement QuickLine(int type, std::vector<_FPOINT> points) {
  QuickElement e;
  e.kind = QuickElement::kLineArea;
  e.type = type;
  e.points = std::move(points);
  e.width = 1;
  e.color = 0x0000FF;
  return e;
}

// fixed is true by default, so the size in mm holds at every map scale unless a test asks for
// growth.
QuickElement QuickSymbol(int type, double x, double y, double size = 5, bool fixed = true) {
  QuickElement e;
  e.kind = QuickElement::kSymbol;
  e.type = type;
  e.position = P(x, y);
  e.size = size;
  e.color = 0x00FF00;
  e.fixed = fixed;
  return e;
}

QuickElement QuickText(double x, double y, double heightMm) {
  QuickElement e;
  e.kind = QuickElement::kText;
  e.type = 91;
  e.position = P(x, y);
  e.height = heightMm;
  e.color = 0x000000;
  e.text = u"測点A";
  return e;
}

// The drawing calls of a recording, without the state calls around them.
std::vector<std::string> Drawn(HDC dc) {
  std::vector<std::string> out;
  for (const std::string& line : PlatDcRecordLines(dc)) {
    // Compares the whole first word, so "PolyPolyline" is not taken for "Polyline". A line without
    // arguments has no space and is used entire.
    const std::string name = line.substr(0, line.find(' '));
    if (name == "Polyline" || name == "PolyPolygon" || name == "Ellipse" || name == "TextOutW")
      out.push_back(name == "TextOutW" ? name : line);
  }
  return out;
}

class QuickShapeStageTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    // The store is emptied before it is pointed at a file in the scratch directory, so settings
    // come from neither an earlier test nor the user's own profile.
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    layer.SetCoordType(kCoordDegrees);
    project.AddLayer(&layer);
    project.mode = &mode;
    project.quick = &quick;
    project.web = {&web};
    // The stage draws nothing while this switch is 0, so it is on for all tests and turned off
    // where that is the point.
    mode.switches.QuickShape = 1;
    paint.project = &project;
    paint.dispMode = &mode;
  }
  void TearDown() override {
    // Drops what a test has written, such as ArrowFix = 0, before the next one runs.
    QyResetProfileStore();
    PaintFixture::TearDown();
  }
  std::vector<std::string> Draw() {
    // Recording starts anew for each call, so a test may draw several times and compare each
    // result by itself.
    PlatDcStartRecording(dc);
    paint.DrawSketchLayers();
    return Drawn(dc);
  }

  TestScratch scratch;
  FakeDisplayMode mode;
  QuickProject project;
  FakeQuickShape quick;
  FakeWebDrawing web;
};

}  // namespace

TEST(QuickShapeStyles, HelpersOfTheTwoPasses) {
  // An unknown type such as 9 falls back to a solid line. Type 5 is kept out of the table because
  // it gives a bare null pen without the geometric and end cap bits.
  const struct {
    int type;
    uint32_t style;
  } lines[] = {{0, PS_SOLID}, {1, PS_DOT}, {2, PS_DASH}, {3, PS_DASHDOT}, {4, PS_DASHDOTDOT}, {9, PS_SOLID}};
  for (const auto& c : lines)
    EXPECT_EQ(CJLineTypeToPenStyle(c.type), static_cast<uint32_t>(PS_GEOMETRIC | PS_ENDCAP_SQUARE) | c.style) << c.type;
  EXPECT_EQ(CJLineTypeToPenStyle(5), static_cast<uint32_t>(PS_NULL));
  // Pairs of fill type and expected pattern. Types outside the known range, here 8 and -1, give
  // pattern 0, the same as type 1.
  const int fills[][2] = {{0, 8}, {1, 0}, {2, 2}, {3, 5}, {4, 3}, {5, 4}, {6, 6}, {7, 7}, {8, 0}, {-1, 0}};
  for (const auto& f : fills) EXPECT_EQ(CJFillTypeToPattern(f[0]), f[1]) << f[0];

  _FPOINT end(10, 0);
  // The end moves towards the other point by the given length: 10 - 4 = 6. A length of 0 then
  // leaves it at 6.
  ShortenSegmentEnd(&end, _FPOINT(0, 0), 4);
  EXPECT_DOUBLE_EQ(end.x, 6);
  ShortenSegmentEnd(&end, _FPOINT(0, 0), 0);
  EXPECT_DOUBLE_EQ(end.x, 6);
  _FPOINT same(3, 3);
  // Two equal points give no direction to move in, and a division by their distance of 0 would
  // spoil the coordinates, so the point has to stay put.
  ShortenSegmentEnd(&same, _FPOINT(3, 3), 5);
  EXPECT_DOUBLE_EQ(same.x, 3);

  const QuickElement polyline = QuickLine(1, {}), arrow = QuickLine(5, {}), area = QuickLine(4, {});
  const QuickElement symbol = QuickSymbol(11, 0, 0), text = QuickText(0, 0, 5);
  // 0x80 turns filtering on; without it, as with a plain 1, every kind passes. Under the filter
  // 0x40 admits polylines and arrows, 0x20 areas, 0x10 symbols and 0x08 texts, and 0x80 alone
  // admits none of them.
  const struct {
    int flags;
    bool polyline, arrow, area, symbol, text;
  } filters[] = {
      {1, true, true, true, true, true},
      {0x80, false, false, false, false, false},
      {0x80 | 0x40, true, true, false, false, false},
      {0x80 | 0x20, false, false, true, false, false},
      {0x80 | 0x10, false, false, false, true, false},
      {0x80 | 0x08, false, false, false, false, true},
  };
  for (const auto& f : filters) {
    EXPECT_EQ(QuickShapeFilterAllows(f.flags, polyline), f.polyline) << f.flags;
    EXPECT_EQ(QuickShapeFilterAllows(f.flags, arrow), f.arrow) << f.flags;
    EXPECT_EQ(QuickShapeFilterAllows(f.flags, area), f.area) << f.flags;
    EXPECT_EQ(QuickShapeFilterAllows(f.flags, symbol), f.symbol) << f.flags;
    EXPECT_EQ(QuickShapeFilterAllows(f.flags, text), f.text) << f.flags;
  }
}

TEST_F(QuickShapeStageTest, EachQuickElementKindAsksTheDeviceForItsShape) {
  // Polylines are recorded as count, first and last point, polygons as ring count, point count and
  // first point. Outlines are closed, so four corners make 5 points. The circle of radius 10 spans
  // 90 to 110, and its box ends at 111 because GDI leaves out the right and bottom edge. A 5 mm
  // symbol is 18.9 pixels: 90.55 rounds to 91 and 109.45 to 109, plus one. A 0.5 mm text is 1.9
  // pixels high, just below the limit.
  struct Case {
    const char* what;
    QuickElement element;
    std::vector<std::string> calls;
  } cases[] = {
      {"polyline", QuickLine(1, {P(10, 10), P(50, 10), P(50, 50)}), {"Polyline 3 10 190 50 150"}},
      {"rectangle", QuickLine(2, {P(20, 20), P(80, 60)}), {"PolyPolygon 1 5 20 180"}},
      {"polygon", QuickLine(4, {P(20, 20), P(80, 20), P(50, 60)}), {"PolyPolygon 1 4 20 180"}},
      {"circle", QuickLine(3, {P(100, 100), P(110, 100)}), {"Ellipse 90 90 111 111"}},
      {"square symbol", QuickSymbol(11, 100, 100), {"PolyPolygon 1 5 91 91"}},
      {"circle symbol", QuickSymbol(12, 100, 100), {"Ellipse 91 91 110 110"}},
      {"diamond", QuickSymbol(13, 100, 100), {"PolyPolygon 1 5 91 100"}},
      {"symbol out of view", QuickSymbol(11, 500, 500), {}},
      {"text", QuickText(100, 100, 5), {"TextOutW"}},
      {"text of under 2 pixels", QuickText(100, 100, 0.5), {}},
  };
  for (Case& c : cases) {
    // Replaces the whole list, so the calls that follow belong to this one element.
    quick.elements = {c.element};
    EXPECT_EQ(c.calls, Draw()) << c.what;
  }
}

TEST_F(QuickShapeStageTest, ArrowLinesStopInsideTheirHeadsWhenArrowFixIsOn) {
  // 1 mm wide, 5 mm heads at both ends: 0.6 x 5 mm is 11.3 pixels at 96 dpi.
  QuickElement arrow = QuickLine(5, {P(10, 100), P(110, 100)});
  arrow.arrow = 5;
  arrow.arrowFlag = 1;
  quick.elements = {arrow};
  const std::vector<std::string> fixed = Draw();
  ASSERT_FALSE(fixed.empty());
  // 10 + 11.3 gives 21 and 110 - 11.3 gives 99. The line comes first in the recording and the
  // heads after it, so front() is the shaft.
  EXPECT_EQ(fixed.front(), "Polyline 2 21 100 99 100");
  // The first drawing ran with nothing set in the empty profile, so shortening is the default.
  // With 0 written, the shaft runs between the original end points, 10 and 110.
  QyWriteProfileInt(u"SystemEnvMgr", u"ArrowFix", 0);
  const std::vector<std::string> loose = Draw();
  ASSERT_FALSE(loose.empty());
  EXPECT_EQ(loose.front(), "Polyline 2 10 100 110 100");
}

TEST_F(QuickShapeStageTest, ElementsThatAreNotFixedGrowWithTheMap) {
  // The layer's reference scale 1:1000 drawn at 1:500: twice the size.
  layer.SetCoordType(kCoordPlane);
  layer.SetScaleDenominator(1000);
  paint.scaleDenominator = 500;
  quick.elements = {QuickSymbol(12, 100, 100, 5, true), QuickSymbol(12, 100, 100, 5, false)};
  // The factor is 1000 / 500 = 2. The fixed symbol keeps its half size of 9.45 pixels, while the
  // other doubles to 18.9: 81.1 rounds to 81 and 118.9 to 119, plus one.
  EXPECT_EQ((std::vector<std::string>{"Ellipse 91 91 110 110", "Ellipse 81 81 120 120"}), Draw());
}

TEST_F(QuickShapeStageTest, TheDisplayModesSwitchHidesQuickShapesAndWebDrawings) {
  quick.elements = {QuickLine(1, {P(10, 10), P(50, 10)})};
  PaintWebElement line;
  line.kind = PaintWebElement::kLine;
  line.points = {P(10, 50), P(50, 50)};
  // Bounds are given along with the points, since the fake hands elements over as they are and
  // computes nothing.
  line.bounds = QyDRect(10, 50, 50, 50);
  line.width = 2;
  line.color = 0xFF0000FFu;
  web.elements = {line};
  // Quick shapes come before web drawings, so where the two overlap the web map's element is on
  // top.
  EXPECT_EQ((std::vector<std::string>{"Polyline 2 10 190 50 190", "Polyline 2 10 150 50 150"}), Draw());
  // A single switch governs both sources: at 0 the web line disappears together with the quick
  // one.
  mode.switches.QuickShape = 0;
  EXPECT_TRUE(Draw().empty());
  // Filter flags: lines only.
  mode.switches.QuickShape = 0x80 | 0x20;
  // 0x20 admits quick areas, so the quick polyline is dropped. The web line is still drawn
  // although it is no area, because the filter bits do not hold it back.
  EXPECT_EQ((std::vector<std::string>{"Polyline 2 10 150 50 150"}), Draw());
}

// The filled outlines of the areas cover the area that shapely gives the
// same map coordinates (one map unit is one pixel here): black fills, no
// outline, each pixel counted by how dark it is, so that smoothed edges
// count in part.
TEST_F(QuickShapeStageTest, FilledAreasCoverWhatShapelyGivesTheirOutlines) {
  if (std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") != 0) GTEST_SKIP() << "python3-shapely is missing";
  auto filled = [](QuickElement e) {
    // Line type 5 gives the null pen, so no outline widens the shape and adds to the measured
    // area.
    e.lineType = 5;
    e.fillType = 0;
    e.fillColor = 0x000000;
    return e;
  };
  PaintWebElement webPolygon;
  webPolygon.kind = PaintWebElement::kPolygon;
  // The web polygon repeats its first point at the end, unlike the quick polygons above, which are
  // closed when drawn.
  webPolygon.points = {P(15, 40), P(100, 10), P(185, 60), P(140, 190), P(60, 150), P(15, 40)};
  webPolygon.bounds = QyDRect(15, 10, 185, 190);
  webPolygon.width = 0;
  webPolygon.color = 0xFF000000u;
  // Web drawings number their fills differently: 1 is the full fill here, where quick shapes use
  // 0.
  webPolygon.fillType = 1;
  webPolygon.fillColor = 0xFF000000u;
  const struct {
    const char* what;
    std::vector<QuickElement> quick;
    std::vector<PaintWebElement> web;
    std::string shapely;  // the expression of the same outline
  } cases[] = {
      {"rectangle", {filled(QuickLine(2, {P(20, 30), P(180, 170)}))}, {}, "box(20, 30, 180, 170)"},
      {"concave polygon", {filled(QuickLine(4, {P(20, 20), P(180, 30), P(110, 100), P(170, 180), P(30, 160)}))},
       {}, "Polygon([(20, 20), (180, 30), (110, 100), (170, 180), (30, 160)])"},
      {"circle", {filled(QuickLine(3, {P(100, 100), P(100, 175)}))}, {}, "Point(100, 100).buffer(75, 512)"},
      {"web-map polygon", {}, {webPolygon}, "Polygon([(15, 40), (100, 10), (185, 60), (140, 190), (60, 150)])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both lists are set for each case, one of them empty, so no shape of an earlier case is
    // measured again.
    quick.elements = c.quick;
    web.elements = c.web;
    // White counts as 0 below, so the surface is cleared first; any black left behind would add to
    // the sum.
    PatBlt(dc, 0, 0, 200, 200, WHITENESS);
    paint.DrawSketchLayers();
    double covered = 0;
    // Black fills on white leave shades of grey, so the lowest colour byte is enough: 0 counts as
    // 1, 255 as 0, and an edge pixel of 128 as about 0.5.
    for (uint32_t pixel : test_support::PixelsOf(dc)) covered += (255 - (pixel & 0xFF)) / 255.0;
    // Shapely works in map coordinates with y upwards. Turning y over does not change an area, so
    // the two figures can be compared directly.
    const std::string out = RunCommand("/usr/bin/python3 -c 'from shapely.geometry import box, Point, Polygon; print(" +
                                       c.shapely + ".area)'");
    const double expected = std::atof(out.c_str());
    // atof gives 0 for output that is no number, so a failed command stops here instead of passing
    // as an expected area of 0.
    ASSERT_GT(expected, 1000) << out;
    std::printf("%s: %.1f pixels covered, shapely %.1f\n", c.what, covered, expected);
    // One percent leaves room for the rounding along the edges: the rectangle of 160 by 140 covers
    // 22400 pixels and may be off by 224.
    EXPECT_NEAR(covered, expected, expected * 0.01);
  }
}
