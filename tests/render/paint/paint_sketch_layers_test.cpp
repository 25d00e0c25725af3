// The sketch stage: which sketches and elements are drawn, what each element
// kind asks of the device (recorded calls through GDI), the styled ellipse,
// the point count of sketch circles, half-transparent fills through GDI+
// (pixels), and sketches over a plane view checked against PROJ's cs2cs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/dc_pixels.h"
#include "../../support/run_command.h"
#include "../symbology/symbol_golden.h"
#include "crs/coord_info.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "paint_project_fixture.h"
#include "platform/plat_logfont.h"
#include "render/paint/paint_sketch.h"
#include "render/paint/paint_stage_codes.h"
#include "render/symbology/symbol_records.h"

namespace {

using Element = PaintSketchElement;
using test_support::PixelAt;

// A sketch held in memory that numbers its elements from 1. It notes each circle point count and
// icon name requested of it, so a test can check what the stage asked for as well as what it drew.
class FakeSketch : public PaintSketch {
 public:
  int GetStatus() override { return status; }
  int GetElementCount() override { return static_cast<int>(elements.size()); }
  // A number below 1, past the last element or listed in "dead" answers 0 and leaves *out
  // untouched. Number 1 is elements[0].
  int GetLiveElement(int n, PaintSketchElement* out) override {
    if (n < 1 || n > static_cast<int>(elements.size()) || dead.count(n) != 0) return 0;
    *out = elements[static_cast<size_t>(n - 1)];
    return 1;
  }
  // A plane circle of radius `metres` map units.
  int MakeCirclePoints(const _FPOINT& c, double metres, int count, std::vector<_FPOINT>* out) override {
    circleCounts.push_back(count);
    out->clear();
    for (int i = 0; i <= count; ++i) {
      // The angle runs clockwise from the top. Taking i modulo count closes the ring with exactly
      // the numbers of the first point, which the sine of 2 pi in floating point would not give.
      // Asked for 64, it stores and reports 65 points.
      const double a = 2 * M_PI * (i % count) / count;
      out->push_back(_FPOINT(c.x + metres * std::sin(a), c.y + metres * std::cos(a)));
    }
    return count + 1;
  }
  const PntPat* GetIconPattern(const std::u16string& icon) override {
    // Noted before the answer, so a request that ends in a null pattern is counted too.
    icons.push_back(icon);
    return iconPattern;
  }
  const PntPat* iconPattern = nullptr;  // the icon the sketch gives, none by default
  // Appends the element with its bounds from its points; answers its number.
  int Add(Element e) {
    // A marker's box is the bare point because its radius is in pixels; a circle's radius is in
    // map units and widens the box. At (100, 100) a marker of radius 10 gets a box without size,
    // while a circle of radius 50 spans 50 to 150 both ways.
    if (e.kind == Element::kPoint || e.kind == Element::kCircleMarker) {
      e.bounds = QyDRect(e.position.x, e.position.y, e.position.x, e.position.y);
    } else if (e.kind == Element::kCircle) {
      e.bounds = QyDRect(e.position.x - e.radius, e.position.y - e.radius, e.position.x + e.radius,
                         e.position.y + e.radius);
    } else {
      bool first = true;
      for (const auto& part : e.parts)
        for (const _FPOINT& p : part) {
          // The first point replaces the bounds rather than joining them, so that the box the
          // element came with cannot stretch the result. An element without points keeps its
          // bounds as they were.
          if (first) e.bounds = QyDRect(p.x, p.y, p.x, p.y);
          e.bounds.Union(QyDRect(p.x, p.y, p.x, p.y));
          first = false;
        }
    }
    // Stored as a copy: a test that changes an element later must reach it through "elements", at
    // the answered number minus one.
    elements.push_back(e);
    return static_cast<int>(elements.size());
  }

  // With 0 here the stage passes over the whole sketch.
  int status = 1;
  std::vector<Element> elements;
  // Element numbers as GetLiveElement takes them, from 1, not indices into "elements".
  std::set<int> dead;
  std::vector<int> circleCounts;
  std::vector<std::u16string> icons;
};

// Hands out sketches by index from 0, unlike their elements, and null outside the list. The
// pointers are borrowed, so a sketch must outlive the drawing that uses it.
class SketchProject : public FakeProject {
 public:
  int GetSketchCount() override { return static_cast<int>(sketches.size()); }
  PaintSketch* GetSketch(int i) override {
    return i >= 0 && i < static_cast<int>(sketches.size()) ? sketches[static_cast<size_t>(i)] : nullptr;
  }
  std::vector<PaintSketch*> sketches;
};

// The top byte of the colour is its alpha. The default of 0x7f is about half transparent; 0x00
// there makes the line vanish.
Element Line(std::vector<_FPOINT> points, double width = 5, uint32_t colour = 0x7f0000ffu, int dash = 0) {
  Element e;
  e.kind = Element::kLine;
  e.parts = {std::move(points)};
  e.width = width;
  e.color = colour;
  e.dash = dash;
  return e;
}

// The outline is opaque, so a test drops it through a width of 0, and drops the fill through a
// zero top byte in "fill".
Element Polygon(std::vector<_FPOINT> ring, uint32_t fill = 0xff00ff00u, double width = 2) {
  Element e;
  e.kind = Element::kPolygon;
  e.parts = {std::move(ring)};
  e.width = width;
  e.color = 0xffff0000u;
  e.fillColor = fill;
  return e;
}

// The radius counts pixels at 96 dpi and grows with the device's resolution. It is no map length,
// as the radius of a circle element is.
Element Marker(double x, double y, double radius, uint32_t fill = 0xff00ff00u) {
  Element e;
  e.kind = Element::kCircleMarker;
  e.position = _FPOINT(x, y);
  e.radius = radius;
  e.width = 1;
  e.color = 0xff000000u;
  e.fillColor = fill;
  return e;
}

// Given html, the stage sends that to the label renderer and does not draw the plain name; with
// the empty default the name is drawn directly.
Element Point(double x, double y, std::u16string name, std::u16string html = {}) {
  Element e;
  e.kind = Element::kPoint;
  e.position = _FPOINT(x, y);
  e.name = std::move(name);
  e.html = std::move(html);
  e.textColor = 0x0000ffu;
  return e;
}

// The drawing calls of a recording, without the state calls around them.
std::vector<std::string> Drawn(HDC dc) {
  // A text line is cut at the first space from position 9 on, just past the call's name and its
  // space, so "TextOutW 102 95" becomes "TextOutW 102". The height depends on the font's metrics
  // and is checked elsewhere with a tolerance.
  std::vector<std::string> out;
  for (const std::string& line : PlatDcRecordLines(dc)) {
    const std::string name = line.substr(0, line.find(' '));
    if (name == "Polyline" || name == "PolyPolygon" || name == "Ellipse" || name == "TextOutW")
      out.push_back(name == "TextOutW" ? line.substr(0, line.find(' ', 9)) : line);  // the text's x alone
  }
  return out;
}

class SketchStageTest : public PaintFixture {
 protected:
  // The base set-up runs first because the lines after it use its layer and renderer. In this
  // set-up element coordinates reach the map unchanged: (10, 10) lands on device (10, 190).
  void SetUp() override {
    PaintFixture::SetUp();
    layer.SetCoordType(kCoordDegrees);
    project.AddLayer(&layer);
    project.mode = &mode;
    project.sketches = {&sketch};
    // The value 3 includes the bit of value 2, without which point names are left out.
    mode.switches.SketchDisp = 3;
    paint.project = &project;
    paint.dispMode = &mode;
  }
  // Starts a fresh recording on every call, so the answer holds this pass alone and a test can
  // change one setting and draw again.
  std::vector<std::string> Draw() {
    PlatDcStartRecording(dc);
    paint.DrawSketchLayers();
    return Drawn(dc);
  }

  FakeDisplayMode mode;
  SketchProject project;
  FakeSketch sketch;
};

}  // namespace

// A width of zero or less, or alpha 0, wins over the dash code: width -1 with dash 1 gives
// PS_NULL, not PS_DASH. Alpha 1 is still a drawn pen, and the unknown dash code 7 falls back to
// solid.
TEST(SketchStyles, DashKindsWidthsAndAlphaGiveThePenStyle) {
  struct Case {
    float width;
    uint8_t alpha;
    int dash;
    uint32_t style;
  } cases[] = {
      {1.3f, 255, 0, PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_SOLID},
      {1.3f, 127, 1, PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_DASH},
      {1.3f, 1, 2, PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_DOT},
      {1.3f, 255, 7, PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_SOLID},
      {0.0f, 255, 0, PS_NULL},
      {-1.0f, 255, 1, PS_NULL},
      {1.3f, 0, 0, PS_NULL},
  };
  for (const Case& c : cases) {
    ArcPen pen{};
    pen.Width = c.width;
    pen.Alpha = c.alpha;
    // Width and alpha must be in the pen by now, since the function reads them from it to decide
    // between PS_NULL and a drawn style.
    LineStyleFromDash(&pen, c.dash);
    EXPECT_EQ(c.style, pen.Style) << c.width << " " << int(c.alpha) << " " << c.dash;
  }
}

// The argument is the diagonal in pixels. The pair 644 and 645 shows that the tenth is rounded,
// not cut: 64.4 gives 64 and 64.5 gives 65. Below that the lower limit holds, and from 3600 on the
// upper one.
TEST(SketchStyles, CirclesGetATenthOfTheirDiagonalWithin64To360Points) {
  EXPECT_EQ(64, SketchCirclePointCount(0));
  EXPECT_EQ(64, SketchCirclePointCount(3));  // a 1 m circle on a small-scale map
  EXPECT_EQ(64, SketchCirclePointCount(644));
  EXPECT_EQ(65, SketchCirclePointCount(645));
  EXPECT_EQ(200, SketchCirclePointCount(2000));
  EXPECT_EQ(360, SketchCirclePointCount(3604));
  EXPECT_EQ(360, SketchCirclePointCount(1e9));  // a huge one
}

// A recorded Polyline gives the point count, then the first and last points; a PolyPolygon gives
// the ring count, the point count and the first point. An ellipse's right and bottom edges lie one
// past the shape, so radius 10 around 100 is 90 to 111. An invisible line makes no call at all,
// whereas an area with neither fill nor outline still makes its call.
TEST_F(SketchStageTest, EachElementKindAsksTheDeviceForItsShape) {
  struct Case {
    const char* what;
    Element element;
    std::vector<std::string> calls;
  } cases[] = {
      {"line", Line({P(10, 10), P(50, 10), P(50, 50)}), {"Polyline 3 10 190 50 150"}},
      {"line of alpha 0", Line({P(10, 10), P(50, 50)}, 5, 0x000000ffu), {}},
      {"line of width 0", Line({P(10, 10), P(50, 50)}, 0), {}},
      {"dashed line", Line({P(10, 10), P(50, 50)}, 3, 0xff0000ffu, 1), {"Polyline 2 10 190 50 150"}},
      {"line beyond the view", Line({P(500, 500), P(600, 600)}), {}},
      {"area", Polygon(Square(20, 20, 80, 60)), {"PolyPolygon 1 5 20 180"}},
      {"area without fill or outline", Polygon(Square(20, 20, 80, 60), 0x0000ff00u, 0), {"PolyPolygon 1 5 20 180"}},
      {"marker", Marker(100, 100, 10), {"Ellipse 90 90 111 111"}},
      {"named point", Point(100, 100, u"A1"), {"TextOutW 102"}},
      {"point without a name", Point(100, 100, u""), {}},
  };
  for (Case& c : cases) {
    sketch.elements.clear();
    sketch.Add(c.element);
    EXPECT_EQ(c.calls, Draw()) << c.what;
  }
}

// The back strokes of all parts come before any front stroke. Were each part finished in turn, the
// back of a later part could cover the front of an earlier one where they cross.
TEST_F(SketchStageTest, AMultiLineDrawsItsBackStrokeUnderTheFrontOnEveryPart) {
  Element e;
  e.kind = Element::kMultiLine;
  e.parts = {{P(10, 10), P(90, 10)}, {P(10, 50), P(90, 50)}};
  e.width = 2;
  e.color = 0xff0000ffu;
  e.backWidth = 6;
  e.backColor = 0xffffffffu;
  sketch.Add(e);
  const std::vector<std::string> both = {"Polyline 2 10 190 90 190", "Polyline 2 10 150 90 150",
                                         "Polyline 2 10 190 90 190", "Polyline 2 10 150 90 150"};
  EXPECT_EQ(both, Draw());
  // The recording shows geometry but no pen, so back and front calls read alike. Losing the back
  // stroke therefore shows as two calls instead of four.
  sketch.elements[0].backWidth = 0;
  EXPECT_EQ(std::vector<std::string>(both.begin(), both.begin() + 2), Draw());
  sketch.elements[0].backWidth = 6;
  sketch.elements[0].backColor = 0x00ffffffu;  // transparent
  EXPECT_EQ(std::vector<std::string>(both.begin(), both.begin() + 2), Draw());
}

TEST_F(SketchStageTest, HiddenDeletedAndSwitchedOffElementsAreNotDrawn) {
  sketch.Add(Line({P(10, 10), P(50, 10)}));
  Element hidden = Line({P(10, 20), P(50, 20)});
  hidden.hideState = 1;
  sketch.Add(hidden);
  Element flagged = Line({P(10, 30), P(50, 30)});
  flagged.displayFlags = 1;
  sketch.Add(flagged);
  Element otherState = Line({P(10, 40), P(50, 40)});
  // Only the state 1 is seen to hide an element; with 2 the line at map y 40 is drawn, at device y
  // 160.
  otherState.hideState = 2;
  sketch.Add(otherState);
  sketch.Add(Line({P(10, 50), P(50, 50)}));
  // Number 5 is the line just added, as element numbers start at 1.
  sketch.dead.insert(5);
  EXPECT_EQ((std::vector<std::string>{"Polyline 2 10 190 50 190", "Polyline 2 10 160 50 160"}), Draw());
}

// Drawing the last sketch first leaves the first of the list on top. After that, the switches that
// suppress the stage are tried one by one, and each is put back before the next so that an empty
// result has a single cause.
TEST_F(SketchStageTest, TheDisplayValueTheSketchStatusAndTheReducedDrawingDecide) {
  sketch.Add(Line({P(10, 10), P(50, 10)}));
  FakeSketch second;
  second.Add(Line({P(10, 90), P(50, 90)}));
  project.sketches = {&sketch, &second};
  // The last sketch first.
  EXPECT_EQ((std::vector<std::string>{"Polyline 2 10 110 50 110", "Polyline 2 10 190 50 190"}), Draw());
  second.status = 0;
  EXPECT_EQ((std::vector<std::string>{"Polyline 2 10 190 50 190"}), Draw());
  mode.switches.SketchDisp = 0;
  EXPECT_TRUE(Draw().empty());
  mode.switches.SketchDisp = 1;
  paint.reducedDrawing = 1;
  EXPECT_TRUE(Draw().empty());
  paint.reducedDrawing = 0;
  paint.dispMode = nullptr;
  EXPECT_TRUE(Draw().empty());
  paint.dispMode = &mode;
  // The project has one layer, so index 5 finds none.
  project.current = 5;  // no current layer
  EXPECT_TRUE(Draw().empty());
  project.current = 0;
  // Aborting comes last because the test has no step that takes it back.
  paint.Abort();
  EXPECT_TRUE(Draw().empty());
}

TEST_F(SketchStageTest, PointNamesNeedDisplayBitOneAndHtmlPointsGoToTheLabelRenderer) {
  sketch.Add(Point(100, 100, u"A1"));
  mode.switches.SketchDisp = 1;
  EXPECT_TRUE(Draw().empty());
  mode.switches.SketchDisp = 3;
  EXPECT_EQ(std::vector<std::string>{"TextOutW 102"}, Draw());
  // The name's text colour, centred on the point: 10 px high at 96 dpi.
  const auto records = PlatDcRecords(dc);
  for (const auto& r : records)
    if (r.name == "TextOutW") {
      // The recorded height is the top of the text: 100 less half of 10 pixels is 95, with 2
      // pixels left for the font's metrics.
      EXPECT_NEAR(95, r.args[1], 2);
      EXPECT_EQ(0x0000ff, r.args.back());
    }
  sketch.elements.clear();
  sketch.Add(Point(60, 40, u"ignored", u"<b>橋</b>"));
  EXPECT_TRUE(Draw().empty());
  ASSERT_EQ(1u, sink.labels.size());
  const RecordedLabel& label = sink.labels[0];
  EXPECT_EQ(u"<b>橋</b>", label.text);
  // The label's anchor is already in device pixels: map (60, 40) becomes (60, 200 - 40).
  EXPECT_EQ(60, label.anchor.x);
  EXPECT_EQ(160, label.anchor.y);
  EXPECT_EQ(4, label.align);
  EXPECT_EQ(1, label.htmlFlags);
  EXPECT_EQ(1, label.drawNow);
  EXPECT_EQ(-10, label.font->lfHeight);
  EXPECT_EQ(0x0000ffu, label.color) << "the element's text colour";
  EXPECT_FALSE(label.opaque);
}

// The fake answers null for the icon, so the name keeps the place it has without one, 2 pixels
// right of the point, and the stage asks for the icon just once.
TEST_F(SketchStageTest, APointIconIsAskedOfTheSketchAndAMissingOneLeavesTheName) {
  Element e = Point(100, 100, u"P");
  e.icon = u"301";
  sketch.Add(e);
  EXPECT_EQ(std::vector<std::string>{"TextOutW 102"}, Draw());
  EXPECT_EQ(std::vector<std::u16string>{u"301"}, sketch.icons);
}

TEST_F(SketchStageTest, ANameStandsClearOfItsIconByTheIconsWidth) {
  // Width and height differ on purpose in effect: half the width gives 100 + 2 + 20 + 4 = 126,
  // while half the height would give 110.
  golden::Bytes dib = golden::DibBlock(40, 8, 24, 0);
  golden::OwnedPattern icon(dib);
  sketch.iconPattern = &icon.p;
  Element e = Point(100, 100, u"P");
  e.icon = u"301";
  e.iconScale = 1;
  sketch.Add(e);
  mode.switches.SketchDisp = 3;
  // 2 pixels, then half the 40-pixel icon and 4 more.
  EXPECT_EQ(std::vector<std::string>{"TextOutW 126"}, Draw());
  // The pattern is a local of this test and goes before the fixture's sketch does, so the pointer
  // is taken back.
  sketch.iconPattern = nullptr;
}

TEST_F(SketchStageTest, MarkersGrowWithTheResolutionAndCirclesAreRings) {
  sketch.Add(Marker(100, 100, 10));
  paint.dpi = 192;  // r = 192 x 10 / 96
  EXPECT_EQ(std::vector<std::string>{"Ellipse 80 80 121 121"}, Draw());
  paint.dpi = 96;
  sketch.elements.clear();
  Element circle;
  circle.kind = Element::kCircle;
  circle.position = P(100, 100);
  circle.radius = 50;
  circle.width = 1;
  circle.color = 0xff000000u;
  circle.fillColor = 0xff00ff00u;
  sketch.Add(circle);
  const std::vector<std::string> calls = Draw();
  ASSERT_EQ(1u, calls.size());
  // Compares the start of the call only: one ring, drawn as a polygon and not as an Ellipse call,
  // with its points left open.
  EXPECT_EQ(0u, calls[0].rfind("PolyPolygon 1 ", 0)) << calls[0];
  ASSERT_EQ(1u, sketch.circleCounts.size());
  // A tenth of that diagonal is 14, which the lower limit raises to 64.
  EXPECT_EQ(64, sketch.circleCounts[0]);  // a diagonal of 141 px
}

// The right and bottom arguments belong to the shape, so 70 and 60 reach the device as 71 and 61.
TEST_F(SketchStageTest, StyledEllipseFillsThroughTheStyleAndOutlinesOnTop) {
  PolBrush fill{};
  fill.Color = RGB(0, 255, 0);
  ArcPen line{};
  line.Width = 0.3f;
  line.Style = PS_GEOMETRIC | PS_ENDCAP_SQUARE;
  PlatDcStartRecording(dc);
  EXPECT_EQ(1, paint.DrawStyledEllipse(50, 50, 70, 60, &fill, &line));
  EXPECT_EQ(std::vector<std::string>{"Ellipse 50 50 71 61"}, Drawn(dc));
  EXPECT_EQ(0x00FF00u, PixelAt(dc, 60, 55));
  // Half-transparent: blended off-screen, then the outline alone.
  fill.Alpha = 128;
  PlatDcStartRecording(dc);
  paint.DrawStyledEllipse(100, 100, 140, 140, &fill, &line);
  EXPECT_EQ(std::vector<std::string>{"Ellipse 100 100 141 141"}, Drawn(dc));
  // Alpha 128 over white leaves 255 - 128 = 127 of red, while green stays full because both fill
  // and background have it.
  const uint32_t blended = PixelAt(dc, 120, 120);
  EXPECT_NEAR(127, static_cast<int>(blended >> 16), 4);
  EXPECT_EQ(255u, (blended >> 8) & 0xFF);
  // No fill, no line: nothing but the call that draws nothing.
  PlatDcStartRecording(dc);
  paint.DrawStyledEllipse(10, 10, 20, 20, nullptr, nullptr);
  EXPECT_EQ(0x00FF00u, PixelAt(dc, 60, 55));
}

TEST_F(SketchStageTest, HalfTransparentFillsThroughGdiplusBlendWithTheMap) {
  QyGdiLib* lib = QyGdiLib::Instance();
  lib->Startup();
  std::unique_ptr<QyGdiGraphics> g(lib->CreateGraphics(dc));
  ASSERT_NE(nullptr, g);
  paint.graphics = g.get();
  sketch.Add(Polygon(Square(20, 20, 80, 80), 0x7f00ff00u, 0));
  sketch.Add(Line({P(100, 150), P(180, 150)}, 6, 0xffff0000u));
  paint.DrawSketchLayers();
  // Flushed before the pixels are read, as GDI+ may still hold drawing back.
  g->Flush();
  // The renderer keeps a plain pointer, which must not outlast the local graphics object.
  paint.graphics = nullptr;
  // Alpha 0x7f is 127, so white keeps 255 - 127 = 128 in the channels the fill lacks.
  const uint32_t fill = PixelAt(dc, 50, 150);  // 0xRRGGBB
  EXPECT_NEAR(128, static_cast<int>(fill >> 16), 3);
  EXPECT_EQ(255u, (fill >> 8) & 0xFF);
  EXPECT_NEAR(128, static_cast<int>(fill & 0xFF), 3);
  EXPECT_EQ(0x0000FFu, PixelAt(dc, 140, 50));  // colour references are blue-green-red
  EXPECT_EQ(0xFFFFFFu, PixelAt(dc, 140, 60));  // 6 px at 96 dpi: 3 on either side
}

TEST_F(SketchStageTest, OverAPlaneViewSketchesLandWhereCs2csPutsTheirPoints) {
  // Zone IX of the plane systems on JGD2000; its origin is 36 N, 139 50 E.
  CoordBlock b = layer.GetBlock();
  b.Type = kCoordPlane;
  b.JGD = 1;
  b.RectKei = 9;
  layer.SetBlock(b);
  paint.viewCrs = &layer;
  // 4000 m across 200 pixels, centred on the zone's origin, which therefore lands on device (100,
  // 100).
  paint.viewArea = QyRotRect{0, 0, 4000, 4000, 0};  // 20 m a pixel
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
  // Copied once the new mapping is set; taken earlier, the saved transform would still describe
  // the fixture's former view.
  paint.savedViewTransform->CopyFrom(*paint.viewTransform);
  paint.BindViewWindow();
  const std::string out = RunCommand("echo '36.01 139.85' | cs2cs -f %.4f EPSG:4612 EPSG:2451");
  std::istringstream in(out);
  // EPSG:2451 lists the northing first, so the values are read in that order. The point lies
  // roughly 1110 m north and 1500 m east, or 55 pixels up and 75 to the right.
  double north = 0, east = 0;
  ASSERT_TRUE(in >> north >> east) << out;
  sketch.Add(Line({P(139.8333333333, 36.0), P(139.85, 36.01)}, 2, 0xff000000u));
  PlatDcStartRecording(dc);
  paint.DrawSketchLayers();
  const auto records = PlatDcRecords(dc);
  const PlatDcRecord* line = nullptr;
  for (const auto& r : records)
    if (r.name == "Polyline") line = &r;
  ASSERT_NE(nullptr, line);
  EXPECT_NEAR(100, line->args[1], 1);
  EXPECT_NEAR(100, line->args[2], 1);
  EXPECT_NEAR(100 + east / 20, line->args[3], 1.5);
  EXPECT_NEAR(100 - north / 20, line->args[4], 1.5);
  // The view's own mapping is back afterwards.
  POINT origin{};
  // Were the degree mapping of the sketches still in force, this point would miss: 1000 m at 20 m
  // a pixel is 50 pixels right of and above the centre.
  paint.MapToDevicePoint(P(1000, 1000), origin);
  EXPECT_EQ(150, origin.x);
  EXPECT_EQ(50, origin.y);
}
