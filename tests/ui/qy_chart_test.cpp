// The chart symbols: extents, the calls they draw with (recorded), and the
// areas they cover checked against shapely's polygons of the same faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plat_gdi.h"
#include "ui/qy_bar_chart.h"
#include "ui/qy_pie_chart.h"

namespace {

// Every canvas call as one line: the shape, its points or box, its fill and
// its outline.
class RecordingCanvas : public QyChartCanvas {
 public:
  // The flag is handed to the chart through Smooth(). The cases below expect gradients and
  // outlines from a smooth canvas and plain fills without a pen from a coarse one.
  explicit RecordingCanvas(bool smooth = false) : smooth_(smooth) {}
  bool Smooth() const override { return smooth_; }
  // Points are logged in the order received, so the expected strings pin the winding and the
  // closing repeat of the first point as well as the shape. The raw points are kept too, for tests
  // that check bounds.
  void Polygon(const std::vector<POINT>& points, const QyChartFill* fill,
               const QyChartStroke* stroke) override {
    std::ostringstream s;
    s << "Polygon";
    for (const auto& p : points) s << " " << p.x << "," << p.y;
    Finish(s, fill, stroke);
    polygons.push_back(points);
  }
  void Ellipse(const RECT& box, const QyChartFill* fill, const QyChartStroke* stroke) override {
    std::ostringstream s;
    s << "Ellipse " << box.left << "," << box.top << "," << box.right << "," << box.bottom;
    Finish(s, fill, stroke);
  }
  // The text holds angles rounded to whole degrees, which keeps expected lines free of
  // floating-point noise. The exact start and sweep go into pies.
  void Pie(const RECT& box, double start, double sweep, const QyChartFill* fill,
           const QyChartStroke* stroke) override {
    std::ostringstream s;
    s << "Pie " << box.left << "," << box.top << "," << box.right << "," << box.bottom << " "
      << std::lround(start) << " " << std::lround(sweep);
    Finish(s, fill, stroke);
    pies.push_back({start, sweep});
  }
  std::vector<std::string> lines;
  std::vector<std::vector<POINT>> polygons;
  std::vector<std::pair<double, double>> pies;

 private:
  // A null fill or stroke leaves its part out of the line. The smooth box case relies on this to
  // tell a fill pass (no "pen") from an outline pass (no "fill").
  void Finish(std::ostringstream& s, const QyChartFill* fill, const QyChartStroke* stroke) {
    char text[64];
    if (fill != nullptr) {
      std::snprintf(text, sizeof text, " fill %08X%s", fill->argb, fill->gradient ? " gradient" : "");
      s << text;
    }
    if (stroke != nullptr) {
      std::snprintf(text, sizeof text, " pen %d %d %08X", stroke->style, stroke->width, stroke->argb);
      s << text;
    }
    lines.push_back(s.str());
  }
  bool smooth_;
};

// With no space in the line, find returns npos and substr then yields the whole line.
std::string Head(const std::string& line) { return line.substr(0, line.find(' ')); }

TEST(QyChartTest, ValuesAreTransformedAndScaled) {
  // The offset is added before scaling: mode 7 gives (1 + 2.5) x 2 = 7, so a mode outside 1 to 4
  // is linear like 0. A scale of 0 acts as 1. Values without a usable reciprocal, root or
  // logarithm give size 0.
  struct Case {
    int mode;
    double offset, scale, value, size;
  } const cases[] = {
      {1, 0, 0, 4, 0.25},         {1, 0, 0, 0, 0},     {2, 0, 2, 9, 6},
      {2, 0, 0, -4, 0},           {3, 0, 0, std::exp(2.0), 2},
      {3, 0, 0, 0, 0},            {4, 0, 10, 1000, 30}, {4, 0, 0, -1, 0},
      {0, 5, 0, 1, 6},            {7, 2.5, 2, 1, 7},   {0, 0, -3, 4, 4},  // a negative scale is no scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " value " << c.value);
    QyBarChart chart;
    chart.SetItemCount(1);
    chart.SetTransform(c.mode, c.offset);
    chart.SetScale(c.scale);
    chart.SetValue(0, c.value);
    EXPECT_NEAR(chart.ItemSize(0), c.size, 1e-9);
    // The item keeps the value as it was set; the transform shows up in ItemSize alone.
    EXPECT_EQ(chart.Items()[0].value, c.value);
  }
  QyBarChart chart;
  chart.SetItemCount(2);
  // Index 2 is one past the end of two items. SetValue ignores an index outside the items, unlike
  // SetColor, which then colours them all.
  chart.SetValue(2, 5);
  chart.SetValue(-1, 5);
  EXPECT_EQ(chart.ItemSize(0), 0);
  EXPECT_EQ(chart.ItemSize(1), 0);
  EXPECT_EQ(chart.ItemSize(7), 0);
}

TEST(QyChartTest, AnIndexOutsideTheItemsColoursEveryItem) {
  QyBarChart chart;
  chart.SetItemCount(3);
  EXPECT_EQ(chart.Items()[1].color, 0u) << "a colour never set is 0";
  chart.SetColor(-1, 0xFF0000FFu);
  chart.SetColor(1, 0xFF00FF00u);
  EXPECT_EQ(chart.Items()[0].color, 0xFF0000FFu);
  EXPECT_EQ(chart.Items()[1].color, 0xFF00FF00u);
  EXPECT_EQ(chart.Items()[2].color, 0xFF0000FFu);
  // The index equal to the count already lies outside, so this overrides the green set for item 1
  // as well.
  chart.SetColor(3, 0xFF123456u);
  for (const auto& item : chart.Items()) EXPECT_EQ(item.color, 0xFF123456u);
}

TEST(QyChartTest, BarExtents) {
  // Across, n bars take n widths and n - 1 gaps, so no items give -8, or -8 + 6 = -2 for boxes,
  // whose depth counts across too. Along, the largest value, the negative room and the depth add
  // up: 20 + 7 + 2 = 29. Sizes are rounded one by one before adding: 10.5 and 4.5 give 11 + 11 + 5
  // = 27, not 25.5 rounded.
  struct Case {
    const char* name;
    int horizontal, negativeRoom, cylinder, stacked;
    float width, gap, depth;
    std::vector<double> values;
    int w, h, negative;
  } const cases[] = {
      {"no items, boxes", 0, 1, 0, 0, 24, 8, 6, {}, -2, 6, 0},
      {"no items, cylinders", 0, 1, 1, 0, 24, 8, 6, {}, -8, 6, 0},
      {"side by side", 0, 1, 1, 0, 10, 4, 0, {20, 35.5, 5}, 38, 36, 0},
      {"negative room", 0, 1, 1, 0, 10, 4, 2, {20, -7, 5}, 38, 29, 7},
      {"no negative room", 0, 0, 1, 0, 10, 4, 2, {20, -7, 5}, 38, 22, 0},
      {"boxes grow by the depth", 0, 1, 0, 0, 10, 4, 3, {20, 30}, 27, 33, 0},
      {"horizontal", 1, 1, 0, 0, 10, 4, 3, {20, 30}, 33, 27, 0},
      {"stacked", 0, 1, 1, 1, 10, 4, 2, {20, -7, 5.4}, 10, 27, 7},
      {"stacked horizontal boxes", 1, 1, 0, 1, 10, 4, 2, {20, 5}, 27, 12, 0},
      {"half away from zero", 0, 1, 1, 0, 10.5, 4.5, 0, {2.5, -2.5}, 27, 6, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QyBarChart chart;
    chart.SetHorizontal(c.horizontal);
    chart.SetNegativeRoom(c.negativeRoom);
    chart.SetCylinder(c.cylinder);
    chart.SetStacked(c.stacked);
    chart.SetBarSize(c.width, c.gap);
    chart.SetDepth(c.depth, 0.6f);
    chart.SetItemCount(static_cast<int>(c.values.size()));
    for (std::size_t i = 0; i < c.values.size(); ++i) chart.SetValue(static_cast<int>(i), c.values[i]);
    // Starting at -1 makes the expected 0 prove that the call wrote the negative room.
    int w = 0, h = 0, negative = -1;
    chart.MeasurePixelExtent(&w, &h, &negative);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(negative, c.negative);
    int pw = 0, ph = 0;
    EXPECT_EQ(chart.GetPixelExtent(&pw, &ph), 1);
    EXPECT_EQ(pw, c.w);
    EXPECT_EQ(ph, c.h);
  }
}

// Colours go in with red in the low byte and come out as ARGB, so 0xFF0080FF is drawn as FFFF8000.
// The shade factor 0.5 turns that into 7F4000 on the top and side faces.
QyBarChart Boxes(std::vector<double> values, int depth) {
  QyBarChart chart;
  chart.SetCylinder(0);
  chart.SetBarSize(10, 4);
  chart.SetDepth(static_cast<float>(depth), 0.5f);
  chart.SetItemCount(static_cast<int>(values.size()));
  chart.SetColor(-1, 0xFF0080FFu);
  for (std::size_t i = 0; i < values.size(); ++i) chart.SetValue(static_cast<int>(i), values[i]);
  return chart;
}

// A slot is bar plus gap, 10 + 4 = 14, and is used up even by the values 0 and -5, which draw
// nothing. The fourth bar therefore starts at 100 + 3 x 14 = 142. The expected order top, side,
// front matters because later faces paint over earlier ones.
TEST(QyChartTest, SideBySideBoxesKeepTheSlotsOfUndrawnValues) {
  QyBarChart chart = Boxes({20, 0, -5, 10}, 3);
  RecordingCanvas canvas;
  EXPECT_EQ(chart.DrawTo(canvas, 100, 200, 0), 0);
  // Box 4 x 10 + 3 x 4 + 3 = 55 wide, 20 + 5 + 3 = 28 high; baseline 200 + 28 - 5.
  const std::vector<std::string> expected = {
      "Polygon 100,203 103,200 113,200 110,203 100,203 fill FF7F4000",
      "Polygon 110,223 110,203 113,200 113,220 110,223 fill FF7F4000",
      "Polygon 100,223 100,203 110,203 110,223 100,223 fill FFFF8000",
      "Polygon 142,213 145,210 155,210 152,213 142,213 fill FF7F4000",
      "Polygon 152,223 152,213 155,210 155,220 152,223 fill FF7F4000",
      "Polygon 142,223 142,213 152,213 152,223 142,223 fill FFFF8000",
  };
  EXPECT_EQ(canvas.lines, expected);
}

TEST(QyChartTest, DrawingEdgeCases) {
  // Smooth fills are darker than their outlines: E57300 is nine tenths of FF8000 with fractions
  // dropped, and 653300 is eight tenths of 7F4000. Flags move the 10 x 8 box around the anchor: 5
  // centres it at 95,96 and 10 puts its right bottom corner on 100,100.
  struct Case {
    const char* name;
    // A factory rather than a chart, so that a case can adjust the pen, stacking or direction
    // after Boxes has built it.
    std::function<QyBarChart()> make;
    bool smooth;
    int x, y, flags;
    std::vector<std::string> calls;
  } const cases[] = {
      {"no items draw nothing", [] { return Boxes({}, 3); }, false, 0, 0, 0, {}},
      {"depth 0: the front face only", [] { return Boxes({8}, 0); }, false, 0, 0, 0,
       {"Polygon 0,8 0,0 10,0 10,8 0,8 fill FFFF8000"}},
      {"depth 0, smooth: outlined in the item colour", [] { return Boxes({8}, 0); }, true, 0, 0, 0,
       {"Polygon 0,8 0,0 10,0 10,8 0,8 fill FFE57300 gradient pen 0 1 FFFF8000"}},
      {"smooth boxes fill both shaded faces before outlining them", [] { return Boxes({8}, 2); }, true, 0, 0, 0,
       {"Polygon 0,2 2,0 12,0 10,2 0,2 fill FF653300 gradient", "Polygon 10,10 10,2 12,0 12,8 10,10 fill FF653300 gradient",
        "Polygon 0,2 2,0 12,0 10,2 0,2 pen 0 1 FF7F4000", "Polygon 10,10 10,2 12,0 12,8 10,10 pen 0 1 FF7F4000",
        "Polygon 0,10 0,2 10,2 10,10 0,10 fill FFE57300 gradient pen 0 1 FF7F4000"}},
      {"centred both ways", [] { return Boxes({8}, 0); }, false, 100, 100, 5,
       {"Polygon 95,104 95,96 105,96 105,104 95,104 fill FFFF8000"}},
      {"right and bottom edges", [] { return Boxes({8}, 0); }, false, 100, 100, 10,
       {"Polygon 90,100 90,92 100,92 100,100 90,100 fill FFFF8000"}},
      {"a chart pen outlines every face",
       [] {
         QyBarChart c = Boxes({8}, 0);
         // The width is taken from the first number of the pair, and the colour is logged as
         // opaque ARGB: RGB(1, 2, 3) becomes FF010203.
         c.SetPen(QyLogPen{PS_DASH, {2, 0}, RGB(1, 2, 3)});
         return c;
       },
       false, 0, 0, 0, {"Polygon 0,8 0,0 10,0 10,8 0,8 fill FFFF8000 pen 1 2 FF010203"}},
      {"stacked segments follow the last drawn one",
       [] {
         QyBarChart c = Boxes({5.7, -3, 4}, 0);
         // The -3 draws nothing and does not move the stack, so the segment for 4 begins where the
         // one for 5.7 ended.
         c.SetStacked(1);
         return c;
       },
       false, 0, 0, 0,
       {"Polygon 0,7 0,1 10,1 10,7 0,7 fill FFFF8000", "Polygon 0,1 0,-3 10,-3 10,1 0,1 fill FFFF8000"}},
      {"stacked horizontal",
       [] {
         QyBarChart c = Boxes({5.7, 4}, 0);
         // The first segment is 5.7 rounded to 6 long, while the second starts at the whole part
         // of 5.7. The expected polygons therefore overlap by one pixel, from 5 to 6.
         c.SetStacked(1);
         c.SetHorizontal(1);
         return c;
       },
       false, 0, 0, 0,
       {"Polygon 0,0 6,0 6,10 0,10 0,0 fill FFFF8000", "Polygon 5,0 9,0 9,10 5,10 5,0 fill FFFF8000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QyBarChart chart = c.make();
    // A fresh canvas per case keeps the recorded lines of one case out of the next comparison.
    RecordingCanvas canvas(c.smooth);
    chart.DrawTo(canvas, c.x, c.y, c.flags);
    EXPECT_EQ(canvas.lines, c.calls);
  }
}

TEST(QyChartTest, CylindersWithoutDepthStillGetThinEnds) {
  for (int horizontal : {0, 1}) {
    SCOPED_TRACE(horizontal);
    // Neither SetCylinder nor SetDepth is called, so this also pins the starting state: cylinders,
    // no depth and a shade factor of 0.6, which turns FF into 99.
    QyBarChart chart;
    chart.SetHorizontal(horizontal);
    chart.SetBarSize(10, 4);
    chart.SetItemCount(1);
    chart.SetColor(0, 0xFF00FF00u);
    chart.SetValue(0, 30);
    RecordingCanvas canvas;
    chart.DrawTo(canvas, 0, 0, 0);
    ASSERT_EQ(canvas.lines.size(), 2u);
    EXPECT_EQ(Head(canvas.lines[0]), "Polygon");
    EXPECT_NE(canvas.lines[0].find("fill FF009900"), std::string::npos) << "the body is shaded";
    // The cap: one pixel wide across a horizontal bar, two pixels tall on a column.
    EXPECT_EQ(canvas.lines[1], horizontal ? "Ellipse 30,0,31,10 fill FF00FF00" : "Ellipse 0,-2,10,0 fill FF00FF00");
  }
}

// With a fixed size the scale is the radius itself, and a margin of 0 keeps extents to the bare
// pie. Item i gets 0x10 x (i + 1) in the low byte, which is drawn as red, so a colour identifies
// its item: item 1 appears as FF200000.
QyPieChart Pie(std::vector<double> values, double radius) {
  QyPieChart chart;
  chart.SetMargin(0);
  chart.SetFixedSize(1);
  chart.SetScale(radius);
  chart.SetItemCount(static_cast<int>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    chart.SetValue(static_cast<int>(i), values[i]);
    chart.SetColor(static_cast<int>(i), 0xFF000000u | static_cast<std::uint32_t>(0x10 * (i + 1)));
  }
  return chart;
}

TEST(QyChartTest, PieRadiusAndExtent) {
  // The transform works on the sum, not on single values: the reciprocal of {2, 2} is 1 / 4 =
  // 0.25, not 1 / 2 + 1 / 2. The scale comes after it, as in log10(100) x 5 = 10. A negative
  // scale, ignored by bars, is here a radius with its sign dropped.
  struct Case {
    const char* name;
    int fixed, mode;
    double scale, refSize, refValue, unit;
    std::vector<double> values;
    double radius;
  } const cases[] = {
      {"fixed size ignores the values", 1, 0, 12, 0, 0, 0, {3, 4}, 12},
      {"a negative scale is a fixed radius", 0, 0, -9, 0, 0, 0, {3, 4}, 9},
      {"the sum", 0, 0, 0, 0, 0, 0, {3, 4}, 7},
      {"the sum scaled", 0, 0, 2, 0, 0, 0, {3, 4}, 14},
      {"reciprocal", 0, 1, 0, 0, 0, 0, {2, 2}, 0.25},
      {"square root with a reference", 0, 2, 100, 10, 400, 2, {50, 50}, 10},
      {"square root without one", 0, 2, 3, 0, 400, 2, {8, 8}, 12},
      {"logarithm of nothing", 0, 3, 1, 0, 0, 0, {0, 0}, 0},
      {"decimal logarithm", 0, 4, 5, 0, 0, 0, {40, 60}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QyPieChart chart;
    chart.SetFixedSize(c.fixed);
    chart.SetTransform(c.mode, 0);
    chart.SetScale(c.scale);
    chart.SetReference(c.refSize, c.refValue, c.unit);
    chart.SetItemCount(static_cast<int>(c.values.size()));
    for (std::size_t i = 0; i < c.values.size(); ++i) chart.SetValue(static_cast<int>(i), c.values[i]);
    EXPECT_NEAR(chart.Radius(), c.radius, 1e-9);
  }
  // The diameter is made whole, not the radius: 2 x 20.7 = 41.4 gives 41, where doubling a whole
  // radius would give 40 or 42.
  QyPieChart flat = Pie({1, 2}, 20.7);
  int w, h;
  flat.GetPixelExtent(&w, &h);
  EXPECT_EQ(w, 41);
  EXPECT_EQ(h, 41) << "without tilt the pie is as high as it is wide";
  QyPieChart tilted = Pie({1, 2}, 20);
  tilted.SetSolid(10, 60, 0.6f);
  tilted.SetMargin(1);
  // The margin of 1 and the pen of width 2 together add 4 to both the width and the height.
  tilted.SetPen(QyLogPen{PS_SOLID, {2, 0}, 0});
  tilted.GetPixelExtent(&w, &h);
  EXPECT_EQ(w, 44);
  EXPECT_EQ(h, 20 + 8 + 4);  // 40 cos 60 + 10 sin 60, whole, plus the margin
  QyPieChart folded = Pie({1}, 20);
  folded.SetSolid(10, 90, 0.6f);
  folded.GetPixelExtent(&w, &h);
  EXPECT_EQ(h, 40) << "a tilt of 90 folds to 0";
}

TEST(QyChartTest, PieSlicesEdgeCases) {
  // One positive slice: an ellipse, not a pie with a seam.
  {
    // The expected colour 200000 belongs to item 1, which shows that the zero items before and
    // after it do not shift the colours.
    QyPieChart chart = Pie({0, 5, -0}, 20);
    RecordingCanvas canvas;
    EXPECT_EQ(chart.DrawTo(canvas, 0, 0, 0), 1);
    ASSERT_EQ(canvas.lines.size(), 1u);
    EXPECT_EQ(canvas.lines[0], "Ellipse -1,0,39,39 fill FF200000");
  }
  // Sort mode 1: the largest slice starts at the start angle, the others follow clockwise in falling size.
  {
    // Of a total of 6, the values 3, 2 and 1 take 180, 120 and 60 degrees. From 90 they start at
    // 90, 270 and 390: angles run on past 360 instead of wrapping.
    QyPieChart chart = Pie({1, 3, 2}, 20);
    chart.SetSortMode(1);
    chart.SetStartAngle(90);
    const auto slices = chart.Slices(20, 20, 40, 40);
    ASSERT_EQ(slices.size(), 3u);
    // Slices come back in drawing order, not by angle or size, so the start angles are looked up
    // by value.
    std::map<double, double> byValue;
    for (const auto& s : slices) byValue[s.item.value] = s.from;
    EXPECT_NEAR(byValue[3], 90, 1e-9);
    EXPECT_NEAR(byValue[2], 270, 1e-9);
    EXPECT_NEAR(byValue[1], 390, 1e-9);
  }
  // The slice holding 12 o'clock is drawn first whatever its size; the one nearest 6 o'clock last.
  {
    // One tenth of the circle is 36 degrees, so the first slice spans -18 to 18. The slice of 6
    // runs from 54 to 270 and contains 6 o'clock at 180.
    QyPieChart chart = Pie({1, 1, 6, 1, 1}, 20);
    chart.SetStartAngle(-18);  // the first slice spans 12 o'clock
    const auto slices = chart.Slices(20, 20, 40, 40);
    ASSERT_EQ(slices.size(), 5u);
    // The key -1 puts the slice across 12 o'clock ahead of the others. Four items share the value
    // 1, so the colour check below is what identifies it as item 0.
    EXPECT_EQ(slices.front().key, -1);
    EXPECT_EQ(slices.front().item.value, 1);
    EXPECT_EQ(slices.front().item.color, 0xFF000010u);
    EXPECT_EQ(slices.back().item.value, 6) << "the big slice faces the viewer";
  }
  // Zero and negative values are not drawn; a negative value still takes its share.
  {
    QyPieChart chart = Pie({2, -1, 0, 3}, 20);
    RecordingCanvas canvas;
    chart.DrawTo(canvas, 0, 0, 0);
    // Total 4: the first slice takes 180 degrees, the negative one -90, the last 270.
    ASSERT_EQ(canvas.pies.size(), 2u);
    // The sweeps are sorted before comparing, so this check does not depend on which slice is
    // painted first.
    std::vector<long> sweeps;
    for (const auto& pie : canvas.pies) sweeps.push_back(std::lround(pie.second));
    std::sort(sweeps.begin(), sweeps.end());
    EXPECT_EQ(sweeps, (std::vector<long>{180, 270}));
  }
  // Values summing to nothing draw nothing.
  {
    // The total is 0, so no share of the circle can be worked out, even though one of the values
    // is positive.
    QyPieChart chart = Pie({2, -2}, 20);
    RecordingCanvas canvas;
    chart.DrawTo(canvas, 0, 0, 0);
    EXPECT_TRUE(canvas.lines.empty());
  }
}

TEST(QyChartTest, ATiltedPieDrawsWallsBelowItsFrontSlices) {
  QyPieChart chart = Pie({1, 1}, 40);
  // The wall is 20 sin 60 = 17.3 high, cut to 17, and the top ellipse is 80 cos 60 = 40 high.
  // These give the limits checked at the end.
  chart.SetSolid(20, 60, 0.5f);
  RecordingCanvas canvas;
  chart.DrawTo(canvas, 0, 0, 0);
  // Two slices: the right half from 12 to 6 o'clock and the left half; each
  // gets wall pieces (front and back) before its top face.
  std::vector<std::string> heads;
  // Only the kinds of call and their order are compared, since the points along the curved walls
  // are checked by range instead. A top face must follow its own walls to cover the back ones.
  for (const auto& line : canvas.lines) heads.push_back(Head(line));
  const std::vector<std::string> expected = {"Polygon", "Polygon", "Pie", "Polygon", "Polygon", "Pie"};
  EXPECT_EQ(heads, expected);
  // Every wall point lies between the top ellipse's top and the bottom one's bottom (v = 17).
  for (const auto& polygon : canvas.polygons)
    for (const auto& p : polygon) {
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y, 39 + 17);
    }
}

// ---- Covered areas against shapely ------------------------------------------

std::map<std::uint32_t, long> CountColours(HDC dc) {
  std::vector<std::uint32_t> argb;
  int w, h;
  std::map<std::uint32_t, long> counts;
  // After a failed read the map is empty, and looking up a colour in it gives 0, so the area
  // comparisons fail for faces that should cover something.
  if (!PlatDcReadPixels(dc, &argb, &w, &h)) return counts;
  // The alpha byte is masked off, so the keys are plain 0xRRGGBB.
  for (auto c : argb) ++counts[c & 0xFFFFFFu];
  return counts;
}

// Runs the Python script with one job per input line and returns one row of numbers per output
// line. The caller must check the row counts and sizes before indexing.
std::vector<std::vector<double>> ShapelyAreas(const std::string& jobs) {
  // This has to be a writable array, because mkstemp replaces the X characters with the name it
  // chose.
  char name[] = "/tmp/chart_jobs_XXXXXX";
  const int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  FILE* f = fdopen(fd, "w");
  std::fputs(jobs.c_str(), f);
  // Closing flushes the buffered text to disk; the script started below would otherwise read an
  // empty or partial file.
  std::fclose(f);
  const std::string command =
      std::string("/usr/bin/python3 '" VELUNOR_TEST_DATA_DIR "/chart_areas.py' < ") + name + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::vector<std::vector<double>> results;
  char line[4096];
  while (p != nullptr && std::fgets(line, sizeof line, p) != nullptr) {
    std::istringstream in(line);
    std::vector<double> row;
    double v;
    while (in >> v) row.push_back(v);
    // The command sends stderr into the same pipe, so a Python error arrives here as text that
    // does not parse as numbers and is shown in the failure message.
    if (row.empty()) ADD_FAILURE() << line;
    results.push_back(row);
  }
  if (p != nullptr) pclose(p);
  std::remove(name);
  return results;
}

TEST(QyChartTest, BarAndSliceAreasMatchShapelyPolygons) {
  HDC bars = PlatCreateSurfaceDC(400, 300, 96);
  QyBarChart bar;
  bar.SetCylinder(0);
  bar.SetBarSize(40, 30);
  bar.SetDepth(12, 0.5f);
  bar.SetItemCount(3);
  // RGB keeps blue in the high colour byte, and drawing turns it into 0x0000C8. Half of 200 is
  // 100, hence 0x000064 for the shaded faces counted below.
  bar.SetColor(-1, RGB(0, 0, 200) | 0xFF000000u);
  const double values[] = {180.4, -30, 97.6};
  for (int i = 0; i < 3; ++i) bar.SetValue(i, values[i]);
  bar.Draw(bars, nullptr, 20, 20, 0);
  // The box: 3 x 40 + 2 x 30 + 12 wide, 180 + 30 + 12 high; baseline 20 + 222 - 30.
  std::ostringstream jobs;
  jobs << "bars 20 212 40 30 12 180.4 -30 97.6\n";
  HDC pies = PlatCreateSurfaceDC(500, 500, 96);
  QyPieChart pie;
  pie.SetMargin(0);
  pie.SetFixedSize(1);
  pie.SetScale(200);
  pie.SetStartAngle(30);
  const double shares[] = {5, 1.5, 0, 3, 7.25};
  pie.SetItemCount(5);
  for (int i = 0; i < 5; ++i) {
    pie.SetValue(i, shares[i]);
    // The red levels 40, 80, 120, 160 and 200 differ per slice, so counting pixels of one colour
    // measures one slice.
    pie.SetColor(i, RGB(40 * (i + 1), 0, 0));
  }
  pie.Draw(pies, nullptr, 250, 250, 5);
  // Box 400 x 400 at (50, 50); right 449, centre 249; T = (49, 50, 449, 449).
  jobs << "pie 249 249.5 400 399 30 5 1.5 0 3 7.25\n";
  const auto expected = ShapelyAreas(jobs.str());
  ASSERT_EQ(expected.size(), 2u);
  ASSERT_EQ(expected[0].size(), 2u);
  ASSERT_EQ(expected[1].size(), 5u);

  auto counts = CountColours(bars);
  // Whole pixels are counted against exact polygon areas, so edges make small differences; the
  // tolerance is 1 percent.
  EXPECT_NEAR(counts[0x0000C8], expected[0][0], expected[0][0] * 0.01) << "front faces";
  EXPECT_NEAR(counts[0x000064], expected[0][1], expected[0][1] * 0.01) << "top and side faces";
  counts = CountColours(pies);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const std::uint32_t rgb = static_cast<std::uint32_t>(40 * (i + 1)) << 16;
    // The zero share has an expected area of 0, where 1 percent would allow nothing, so the
    // tolerance is at least one pixel.
    EXPECT_NEAR(counts[rgb], expected[1][i], std::max(1.0, expected[1][i] * 0.01));
  }
  DeleteDC(bars);
  DeleteDC(pies);
}

}  // namespace
