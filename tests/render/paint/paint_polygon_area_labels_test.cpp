// Polygon area labels: the label text fitted along an edge of every visible
// piece of a polygon, the small font, the cut at a hyphen, the placement at
// the stored label point, and the fall-backs. Fitted label boxes are checked
// against the polygon with GEOS (python3-shapely) where it is installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_note_def.h"
#include "foundation/qy_tidy_round.h"
#include "geometry/qy_simplify_polyline.h"
#include "paint_fixture.h"
#include "../../support/test_scratch.h"
#include "platform/plat_html_drawer.h"
#include "platform/plat_logfont.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Layer services that also give hole rings and a chosen label text.
class AreaServices : public FakePaintServices {
 public:
  int GetPolygonRings(int polygon, std::vector<std::vector<_FPOINT>>* out) override {
    auto it = rings.find(polygon);
    if (it == rings.end()) return 0;
    *out = it->second;
    return 1;
  }
  int BuildLabelText(int, int, const _FPOINT*, int, int, int, const double*, const double*, OrvDb*, const int*,
                     int* textFlags, const char16_t*, std::u16string* out) override {
    *textFlags = flags;
    *out = text;
    return 1;
  }
  std::map<int, std::vector<std::vector<_FPOINT>>> rings;
  std::u16string text = u"Label";
  int flags = 0;  // the text flags the label text comes with (1: HTML)
};

// Map points of a ring given in device coordinates (the fixture's view maps
// map y to device 200 - y).
std::vector<_FPOINT> FromDevice(const std::vector<_FPOINT>& device) {
  std::vector<_FPOINT> map;
  for (const _FPOINT& p : device) map.push_back(P(p.x, 200 - p.y));
  return map;
}

// A device rectangle as a ring running clockwise on the screen.
std::vector<_FPOINT> DeviceRect(double x1, double y1, double x2, double y2) {
  return {P(x1, y1), P(x2, y1), P(x2, y2), P(x1, y2), P(x1, y1)};
}

}  // namespace

class PaintAreaLabelsTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    paint.layerServices = &area;
    paint.currentLayer = &layer;
    layer.ReservePolygons(16);
    font.lfHeight = -16;
  }
  // A polygon of the layer with its outline given in device coordinates.
  int AddDevicePolygon(const std::vector<_FPOINT>& device) {
    const std::vector<_FPOINT> outline = FromDevice(device);
    AddArcToLayer(layer, outline);
    const int n = AddPolygonToLayer(layer, area, outline);
    layer.GetPolygon(n, 1)->PBA[0] = layer.GetCount(1, 1);
    return n;
  }
  void SetLabelPoint(int n, double deviceX, double deviceY) {
    OrvPolygonRecord* p = layer.GetPolygon(n, 1);
    p->CP[0] = deviceX;
    p->CP[1] = 200 - deviceY;
    p->CP[2] = 1;
  }
  int Draw(int n, int mode, _FPOINT anchor = P(100, 100)) {
    return paint.DrawAreaLabel(n, anchor, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, map, 0, nullptr, font, 0, 0,
                               0, nullptr, 1, 0, nullptr, nullptr, mode, 0);
  }
  // The text's extent in the label's font at the given height.
  SIZE Extent(const std::u16string& text, int height) {
    plat::LOGFONTW f = font;
    f.lfHeight = height;
    HFONT h = CreateFontIndirectW(&f);
    HGDIOBJ old = SelectObject(dc, h);
    SIZE s{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
    SelectObject(dc, old);
    DeleteObject(h);
    return s;
  }
  // The width the fit asks for: the extent plus the horizontal margin.
  double FitWidth(const std::u16string& text, int height) {
    const SIZE s = Extent(text, height);
    return s.cx + static_cast<int>(s.cy * 0.75);
  }
  // The corners of a drawn label's text box (extent of its text and font),
  // from its position, angle and alignment (0 top-left, 8 bottom-left).
  std::vector<_FPOINT> LabelBox(const RecordedLabel& l) {
    const SIZE s = Extent(l.text, l.font->lfHeight);
    const double a = l.angle * kPi / 180;
    const double ux = std::cos(a), uy = -std::sin(a), vx = std::sin(a), vy = std::cos(a);
    const double sign = (l.align & 8) ? -1 : 1;
    const _FPOINT o(l.anchor.x, l.anchor.y);
    return {o, P(o.x + s.cx * ux, o.y + s.cx * uy),
            P(o.x + s.cx * ux + sign * s.cy * vx, o.y + s.cx * uy + sign * s.cy * vy),
            P(o.x + sign * s.cy * vx, o.y + sign * s.cy * vy)};
  }

  AreaServices area;
  LabelFieldMap map;
  plat::LOGFONTW font{};
};

// GEOS: true when every box lies within the polygon (device coordinates)
// clipped to the rectangle. Skips when shapely is not installed.
bool BoxesInsideWithGeos(const std::vector<_FPOINT>& polygon, const QyDRect& view,
                         const std::vector<std::vector<_FPOINT>>& boxes, std::string* answer) {
  TestScratch scratch;
  const std::filesystem::path dir(scratch.Path());
  std::ofstream(dir / "check.py") << R"PY(
import sys
from shapely.geometry import Polygon, box
lines = [l.split() for l in open(sys.argv[1]) if l.strip()]
vals = lambda f: [float(v) for v in f[1:]]
poly = Polygon(list(zip(vals(lines[0])[0::2], vals(lines[0])[1::2])))
view = box(*vals(lines[1]))
visible = poly.intersection(view).buffer(1e-6)
out = []
for f in lines[2:]:
    v = vals(f)
    out.append('1' if visible.contains(Polygon(list(zip(v[0::2], v[1::2])))) else '0')
open(sys.argv[2], 'w').write(''.join(out))
)PY";
  {
    std::ofstream in(dir / "in.txt");
    in.precision(17);
    in << "P";
    for (const _FPOINT& p : polygon) in << ' ' << p.x << ' ' << p.y;
    in << "\nR " << view.x1 << ' ' << view.y1 << ' ' << view.x2 << ' ' << view.y2 << '\n';
    for (const auto& b : boxes) {
      in << "B";
      for (const _FPOINT& p : b) in << ' ' << p.x << ' ' << p.y;
      in << '\n';
    }
  }
  const std::string command = "/usr/bin/python3 " + (dir / "check.py").string() + " " + (dir / "in.txt").string() +
                              " " + (dir / "out.txt").string() + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return false;
  std::ifstream out(dir / "out.txt");
  std::getline(out, *answer);
  return true;
}

bool HaveShapely() { return std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") == 0; }

TEST(AreaLabelGeometry, OffsetSegmentMovesAlongTheRightHandNormal) {
  _FPOINT a, b;
  // Rightwards on the screen (y down): a negative distance moves down.
  OffsetSegment(P(0, 0), P(10, 0), -2, &a, &b);
  EXPECT_DOUBLE_EQ(0, a.x);
  EXPECT_DOUBLE_EQ(2, a.y);
  EXPECT_DOUBLE_EQ(10, b.x);
  EXPECT_DOUBLE_EQ(2, b.y);
  OffsetSegment(P(0, 0), P(3, 4), 5, &a, &b);
  EXPECT_DOUBLE_EQ(4, a.x);
  EXPECT_DOUBLE_EQ(-3, a.y);
  EXPECT_DOUBLE_EQ(7, b.x);
  EXPECT_DOUBLE_EQ(1, b.y);
}

TEST(AreaLabelGeometry, IntersectLinesReportsUncheckedParameters) {
  double t = 0, u = 0;
  ASSERT_EQ(1, IntersectLines(P(0, 0), P(10, 0), P(5, -5), P(5, 5), &t, &u));
  EXPECT_DOUBLE_EQ(0.5, t);
  EXPECT_DOUBLE_EQ(0.5, u);
  // Beyond both segments: still answered; u runs from the second segment's
  // end point back to its start.
  ASSERT_EQ(1, IntersectLines(P(0, 0), P(1, 0), P(3, 1), P(3, 2), &t, &u));
  EXPECT_DOUBLE_EQ(3, t);
  EXPECT_DOUBLE_EQ(2, u);
  EXPECT_EQ(0, IntersectLines(P(0, 0), P(1, 0), P(0, 1), P(1, 1), &t, &u));  // parallel
  EXPECT_EQ(0, IntersectLines(P(0, 0), P(0, 0), P(0, 1), P(1, 1), &t, &u));  // zero length
}

TEST(AreaLabelGeometry, PiecesSortLargestFirst) {
  std::vector<std::vector<_FPOINT>> pieces = {DeviceRect(0, 0, 1, 1), DeviceRect(0, 0, 5, 5), DeviceRect(0, 0, 2, 2)};
  std::reverse(pieces[1].begin(), pieces[1].end());  // the sign of the area does not count
  std::stable_sort(pieces.begin(), pieces.end(), ComparePieceArea);
  EXPECT_DOUBLE_EQ(5, pieces[0][2].x);
  EXPECT_DOUBLE_EQ(2, pieces[1][2].x);
  EXPECT_DOUBLE_EQ(1, pieces[2][2].x);
}

TEST(AreaLabelGeometry, SectorSimplificationDropsPointsWithinTheTolerance) {
  const std::vector<_FPOINT> line = {_FPOINT(0, 0, 1), _FPOINT(5, 0.2, 2), _FPOINT(10, -0.2, 3), _FPOINT(15, 0, 4),
                                     _FPOINT(15, 10, 5)};
  std::vector<_FPOINT> out(line.size());
  ASSERT_EQ(3, QySimplifyPolyline(line.data(), 5, 0.5, out.data()));
  EXPECT_DOUBLE_EQ(0, out[0].x);
  EXPECT_DOUBLE_EQ(15, out[1].x);
  EXPECT_DOUBLE_EQ(0, out[1].y);
  EXPECT_DOUBLE_EQ(10, out[2].y);
  EXPECT_DOUBLE_EQ(4, out[1].z);  // the kept point's own z (input point 3)
  // A tolerance of zero copies; a single point gives none.
  EXPECT_EQ(5, QySimplifyPolyline(line.data(), 5, 0, out.data()));
  EXPECT_DOUBLE_EQ(0.2, out[1].y);
  EXPECT_EQ(0, QySimplifyPolyline(line.data(), 1, 0.5, out.data()));
  // A point turning back by more than the tolerance is kept.
  const std::vector<_FPOINT> back = {P(0, 0), P(10, 0), P(4, 0)};
  EXPECT_EQ(3, QySimplifyPolyline(back.data(), 3, 0.5, out.data()));
}

TEST_F(PaintAreaLabelsTest, FitsAlongTheTopEdgeReadingLeftToRight) {
  // 120 x 80 pixels: the top edge scores above the reversed bottom edge.
  const int n = AddDevicePolygon(DeviceRect(40, 60, 160, 140));
  ASSERT_EQ(1, Draw(n, 0));
  ASSERT_EQ(1u, sink.labels.size());
  const RecordedLabel& l = sink.labels[0];
  EXPECT_EQ(u"Label", l.text);
  EXPECT_DOUBLE_EQ(0, l.angle);
  EXPECT_EQ(0, l.align);
  EXPECT_EQ(-16, l.font->lfHeight);
  // On the near line a quarter of the text height below the edge, moved a
  // quarter of it to the right.
  const double h = Extent(u"Label", -16).cy;
  EXPECT_EQ(QyRoundToLong(40 + h / 4), l.anchor.x);
  EXPECT_EQ(QyRoundToLong(60 + h / 4), l.anchor.y);
}

TEST_F(PaintAreaLabelsTest, TextAlongABottomEdgeIsTurnedToReadUpright) {
  // 160 x 50 pixels, the sides shorter than the text; an island narrower
  // than the text crosses the band under the top edge, so only the bottom edge (right to left on the
  // screen) takes the text: turned to read upright and bottom-aligned.
  area.text = u"Long label";
  const double h = Extent(area.text, -16).cy;
  ASSERT_GT(FitWidth(area.text, -16), 60);
  ASSERT_LT(1.25 * h, 30);
  const int n = AddDevicePolygon(DeviceRect(20, 60, 180, 110));
  area.rings[n] = {FromDevice(DeviceRect(90, 62, 130, 80))};
  ASSERT_EQ(1, Draw(n, 0));
  ASSERT_EQ(1u, sink.labels.size());
  const RecordedLabel& l = sink.labels[0];
  EXPECT_NEAR(0, l.angle, 1e-9);
  EXPECT_EQ(8, l.align);
  EXPECT_EQ(-16, l.font->lfHeight);
  EXPECT_EQ(QyRoundToLong(20 + h / 4), l.anchor.x);
  EXPECT_EQ(QyRoundToLong(110 - h / 4), l.anchor.y);
}

TEST_F(PaintAreaLabelsTest, LabelFitsInTheVisiblePieceOfAPolygonCutByTheView) {
  // Reaches from x 120 to 400: the view (to 198) shows 78 x 60 pixels.
  area.text = u"Lake";
  const std::vector<_FPOINT> device = DeviceRect(120, 70, 400, 130);
  const int n = AddDevicePolygon(device);
  ASSERT_EQ(1, Draw(n, 0));
  ASSERT_EQ(1u, sink.labels.size());
  const RecordedLabel& l = sink.labels[0];
  const std::vector<_FPOINT> box = LabelBox(l);
  for (const _FPOINT& c : box) {
    EXPECT_GE(c.x, 120);
    EXPECT_LE(c.x, 198);
    EXPECT_GE(c.y, 70);
    EXPECT_LE(c.y, 130);
  }
  if (!HaveShapely()) GTEST_SKIP() << "python3-shapely is not installed";
  std::string answer;
  // The same box moved past the view edge is caught by the check.
  std::vector<_FPOINT> beyond = box;
  for (_FPOINT& c : beyond) c.x += 70;
  ASSERT_TRUE(BoxesInsideWithGeos(device, QyDRect(1, 1, 198, 198), {box, beyond}, &answer));
  EXPECT_EQ("10", answer);
}

TEST_F(PaintAreaLabelsTest, ConcavePolygonLabelFallsInsideItsArms) {
  // A U open at the top: the centroid lies in the notch; the label must stand
  // on the U itself.
  area.text = u"Valley";
  const std::vector<_FPOINT> device = {P(20, 20),  P(70, 20),  P(70, 130), P(130, 130), P(130, 20),
                                       P(180, 20), P(180, 180), P(20, 180), P(20, 20)};
  const int n = AddDevicePolygon(device);
  ASSERT_EQ(1, Draw(n, 0));
  ASSERT_EQ(1u, sink.labels.size());
  const std::vector<_FPOINT> box = LabelBox(sink.labels[0]);
  for (const _FPOINT& c : box) EXPECT_FALSE(c.x > 70 && c.x < 130 && c.y < 130) << c.x << "," << c.y;
  if (!HaveShapely()) GTEST_SKIP() << "python3-shapely is not installed";
  std::string answer;
  ASSERT_TRUE(BoxesInsideWithGeos(device, QyDRect(1, 1, 198, 198), {box}, &answer));
  EXPECT_EQ("1", answer);
}

TEST_F(PaintAreaLabelsTest, EveryVisiblePieceGetsItsOwnLabel) {
  // A U whose bottom bar lies below the view: two arms on the screen.
  area.text = u"Arm";
  const std::vector<_FPOINT> device = {P(20, 20),   P(80, 20),   P(80, 250), P(120, 250), P(120, 20),
                                       P(180, 20), P(180, 300), P(20, 300), P(20, 20)};
  const int n = AddDevicePolygon(device);
  ASSERT_EQ(1, Draw(n, 0));
  ASSERT_EQ(2u, sink.labels.size());
  std::vector<std::vector<_FPOINT>> boxes;
  for (const RecordedLabel& l : sink.labels) boxes.push_back(LabelBox(l));
  const bool left0 = sink.labels[0].anchor.x < 100;
  EXPECT_NE(left0, sink.labels[1].anchor.x < 100);
  if (!HaveShapely()) GTEST_SKIP() << "python3-shapely is not installed";
  std::string answer;
  ASSERT_TRUE(BoxesInsideWithGeos(device, QyDRect(1, 1, 198, 198), boxes, &answer));
  EXPECT_EQ("11", answer);
}

TEST_F(PaintAreaLabelsTest, TextStaysClearOfIslands) {
  // An island fills the band under the top edge: the label goes elsewhere.
  area.text = u"Isle";
  const int n = AddDevicePolygon(DeviceRect(40, 40, 160, 160));
  area.rings[n] = {FromDevice(DeviceRect(30, 45, 170, 100))};
  ASSERT_EQ(1, Draw(n, 0));
  ASSERT_EQ(1u, sink.labels.size());
  for (const _FPOINT& c : LabelBox(sink.labels[0])) EXPECT_GE(c.y, 100 - 1e-9);
}

TEST_F(PaintAreaLabelsTest, SmallFontAndCutTextWhenTheFullTextDoesNotFit) {
  paint.settings.aaDebug = 1;
  const double w1 = FitWidth(u"Long-Name", -16), w2 = FitWidth(u"Long-Name", -12);
  ASSERT_GT(w1, w2 + 4);
  const double wide = std::floor((w1 + w2) / 2);
  // Mode 0 needs 1.25 text heights below the edge, mode 1 only 1.1.
  const double h2 = Extent(u"Long-Name", -12).cy;
  struct Case {
    double width, height;
    std::u16string text;
    int fontHeight;
  } cases[] = {
      {w1 + 2, 50, u"Long-Name", -16},    // normal size
      {wide, 50, u"Long-Name②", -12},     // small size, mode 0
      {w1 + 2, 1.175 * h2, u"Long-Name③", -12},  // small size in the wider band of mode 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    sink.labels.clear();
    area.text = u"Long-Name";
    const int n = AddDevicePolygon(DeviceRect(30, 60, 30 + c.width, 60 + c.height));
    ASSERT_EQ(1, Draw(n, 0));
    ASSERT_EQ(1u, sink.labels.size());
    EXPECT_EQ(c.text, sink.labels[0].text);
    EXPECT_EQ(c.fontHeight, sink.labels[0].font->lfHeight);
    EXPECT_DOUBLE_EQ(0, sink.labels[0].angle);
  }
}

TEST_F(PaintAreaLabelsTest, AnHtmlTextIsFittedAtTheSizeTheHtmlDrawerGivesIt) {
  paint.settings.aaDebug = 1;
  area.text = u"<b>Name</b>";
  area.flags = 1;
  PlatHtmlDrawer drawer;
  drawer.SetResolution(paint.dpi);
  drawer.SetDefaultFont(font);
  const SIZE html = drawer.Measure(area.text);
  const double plain = FitWidth(area.text, -16);
  const double fit = html.cx + static_cast<int>(html.cy * 0.75);
  ASSERT_LT(fit + 8, FitWidth(area.text, -12)) << "the markup measured as text would not fit even small";
  ASSERT_LT(fit, plain);
  const int n = AddDevicePolygon(DeviceRect(30, 60, 30 + fit + 2, 120));
  ASSERT_EQ(1, Draw(n, 0));
  ASSERT_EQ(1u, sink.labels.size());
  EXPECT_EQ(-16, sink.labels[0].font->lfHeight) << "the normal size fits";
}

TEST_F(PaintAreaLabelsTest, TheCutTextIsFittedWhenTheWholeFitsAtNeitherSize) {
  paint.settings.aaDebug = 1;
  const double small = FitWidth(u"Long-Name", -12);
  const SIZE cut = Extent(u"Name", -16);
  const double cutWidth = cut.cx + (cut.cy / 2) * 3 / 2;
  ASSERT_LT(cutWidth + 2, small);
  area.text = u"Very-Long-Name";
  const int n = AddDevicePolygon(DeviceRect(30, 60, 30 + cutWidth + 2, 120));
  ASSERT_EQ(1, Draw(n, 0));
  ASSERT_EQ(1u, sink.labels.size());
  EXPECT_EQ(u"Name④", sink.labels[0].text);
  EXPECT_EQ(-16, sink.labels[0].font->lfHeight);
}

TEST_F(PaintAreaLabelsTest, NothingFitsTheLabelStandsAtTheAnchorByTheNoCutSetting) {
  // 12 x 12 pixels: no text fits; the anchor is the centroid (36, 36).
  paint.settings.aaDebug = 1;
  struct Case {
    int noCut, cutMode;
    std::u16string text, expected;
    int fontHeight;
  } cases[] = {
      {0, 0, u"A-B-C", u"C⑧", -12},      // the small box outgrows the piece: cut after the last hyphen
      {0, 3, u"A-B-C", u"-B-C⑧", -12},   // from the first hyphen on, the hyphen kept
      {0, 0, u"ABC", u"ABC⑦", -12},      // no hyphen: small font only
      {1, 0, u"A-B-C", u"A-B-C", -16},   // unchanged
      {2, 0, u"A-B-C", u"A-B-C⑨", -12},  // small font, never cut
  };
  const int n = AddDevicePolygon(DeviceRect(30, 30, 42, 42));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.size());
    sink.labels.clear();
    paint.settings.aaNoCut = c.noCut;
    paint.settings.aaCutMode = c.cutMode;
    area.text = c.text;
    ASSERT_EQ(1, Draw(n, 0));
    ASSERT_EQ(1u, sink.labels.size());
    const RecordedLabel& l = sink.labels[0];
    EXPECT_EQ(c.expected, l.text);
    EXPECT_EQ(c.fontHeight, l.font->lfHeight);
    EXPECT_EQ(36, l.anchor.x);
    EXPECT_EQ(36, l.anchor.y);
    EXPECT_EQ(5, l.align);
    EXPECT_DOUBLE_EQ(0, l.angle);
  }
}

TEST_F(PaintAreaLabelsTest, PlacementModeTwoUsesTheStoredLabelPointWithoutFitting) {
  const int n = AddDevicePolygon(DeviceRect(40, 60, 160, 140));
  SetLabelPoint(n, 70, 120);
  ASSERT_EQ(1, Draw(n, 2));
  ASSERT_EQ(1u, sink.labels.size());
  EXPECT_EQ(70, sink.labels[0].anchor.x);
  EXPECT_EQ(120, sink.labels[0].anchor.y);
  EXPECT_EQ(5, sink.labels[0].align);
  EXPECT_DOUBLE_EQ(0, sink.labels[0].angle);
  // A stored point off the piece gives way to a point inside it.
  sink.labels.clear();
  SetLabelPoint(n, 190, 20);
  ASSERT_EQ(1, Draw(n, 2));
  ASSERT_EQ(1u, sink.labels.size());
  const POINT at = sink.labels[0].anchor;
  EXPECT_TRUE(at.x > 40 && at.x < 160 && at.y > 60 && at.y < 140) << at.x << "," << at.y;
  EXPECT_EQ(5, sink.labels[0].align);
  // Modes 0 and 1 both fit along the edge.
  for (int mode : {0, 1}) {
    sink.labels.clear();
    ASSERT_EQ(1, Draw(n, mode));
    ASSERT_EQ(1u, sink.labels.size());
    EXPECT_EQ(0, sink.labels[0].align);
  }
}

TEST_F(PaintAreaLabelsTest, LongOutlinesAreFittedOnlyInModeTwo) {
  // A circle of 240 points: modes 0 and 1 label at the caller's anchor.
  std::vector<_FPOINT> circle;
  for (int i = 0; i < 240; ++i) {
    const double a = -2 * kPi * i / 240;
    circle.push_back(P(100 + 60 * std::cos(a), 100 + 60 * std::sin(a)));
  }
  circle.push_back(circle.front());
  const int n = AddDevicePolygon(circle);
  SetLabelPoint(n, 80, 90);
  ASSERT_EQ(1, Draw(n, 1, P(123, 77)));
  ASSERT_EQ(1u, sink.labels.size());
  EXPECT_EQ(123, sink.labels[0].anchor.x);
  EXPECT_EQ(77, sink.labels[0].anchor.y);
  EXPECT_EQ(5, sink.labels[0].align);
  sink.labels.clear();
  ASSERT_EQ(1, Draw(n, 2, P(123, 77)));
  ASSERT_EQ(1u, sink.labels.size());
  EXPECT_EQ(80, sink.labels[0].anchor.x);
  EXPECT_EQ(90, sink.labels[0].anchor.y);
}

TEST_F(PaintAreaLabelsTest, WithoutABoundaryTheLabelStandsAtTheAnchor) {
  ASSERT_EQ(1, Draw(7, 0, P(50, 60)));
  ASSERT_EQ(1u, sink.labels.size());
  EXPECT_EQ(50, sink.labels[0].anchor.x);
  EXPECT_EQ(60, sink.labels[0].anchor.y);
  EXPECT_EQ(5, sink.labels[0].align);
  // A label size below the minimum rejects the whole label.
  sink.labels.clear();
  font.lfHeight = -2;
  const int n = AddDevicePolygon(DeviceRect(40, 60, 160, 140));
  EXPECT_EQ(0, Draw(n, 0));
  EXPECT_TRUE(sink.labels.empty());
}

TEST_F(PaintAreaLabelsTest, PolygonStageDrawsAreaLabelsWithPolAttrCPosTwo) {
  // The stored label point lies on the screen but outside the polygon: the
  // plain label stands on it, the area label inside the polygon.
  const int n = AddDevicePolygon(DeviceRect(40, 60, 160, 140));
  SetLabelPoint(n, 20, 20);
  LayerDisp* disp = layer.GetDispFields(kOrvKindPolygon, 0);
  disp->LDAttrib[7] = 1;
  disp->Font->lfHeight = -16;
  const uint8_t labels[4] = {0, 0, 0, 1};
  layer.SetParamInt(u"@PolAttrCPos", 1);
  paint.DrawPolygons(labels, 0, 321);
  ASSERT_EQ(1u, sink.labels.size());
  EXPECT_EQ(20, sink.labels[0].anchor.x);
  sink.labels.clear();
  layer.SetParamInt(u"@PolAttrCPos", 2);
  paint.DrawPolygons(labels, 0, 321);
  ASSERT_EQ(1u, sink.labels.size());
  const POINT at = sink.labels[0].anchor;
  EXPECT_TRUE(at.x > 40 && at.x < 160 && at.y > 60 && at.y < 140) << at.x << "," << at.y;
}

TEST_F(PaintAreaLabelsTest, NoteLabelsFollowTheAreaLabelWithTheirOwnRules) {
  OrvDb table;
  table.AddFieldNamed(kOrvFieldString, u"name", 0, 20);
  table.AddFieldNamed(kOrvFieldTextAttrib, u"note", 0, 0);
  table.AddFieldNamed(kOrvFieldTextAttribB, u"def", 0, 0);
  table.SetRecordCount(3);
  table.SetCellParsed(0, 1, u"note", 0);
  // A note attribute whose font is hidden and has a halo, with an extra value.
  uint8_t note[316] = {};
  const int32_t size = 316, textField = 0;
  const float extra = 2.5f;
  std::memcpy(note, &size, 4);
  std::memcpy(note + 8, &textField, 4);
  FontAttr fa;
  fa.font->lfHeight = -20;
  fa.hidden = 1;
  fa.edgeWidth = 20;
  std::memcpy(note + 16, &fa, sizeof fa);
  std::memcpy(note + 300, &extra, 4);
  ASSERT_EQ(1, table.SetCellRaw(1, 1, note, 0));
  // A note definition without a scale slot but with a fixed scale range.
  OrvDbField* def = table.GetField(2);
  def->noteDef = std::make_unique<OrvNoteDef>();
  for (int& i : def->noteDef->Index) i = kOrvNoteUnbound;
  def->noteDef->Index[kOrvNoteText] = 0;
  ScaleDispControl range;
  range.Ctrl = 1;
  range.MinDenomi = 5000;  // shown from 1:1 to 1:5000
  range.MaxDenomi = 1;
  range.StoreTo(def->noteDef->NoteScaleCtrl);
  map.noteFields = {1};
  map.noteDefFields = {2};
  paint.settings.defaultTextAlign = 7;
  const int pixelOffset[2] = {9, 9};
  auto draw = [&]() {
    sink.labels.clear();
    return paint.DrawPolygonLabel(1, P(50, 60), 0, 0, 0, nullptr, nullptr, &table, nullptr, map, 0, nullptr, font, 0,
                                  0, 0, nullptr, 1, 1, 0, pixelOffset, nullptr, 0, 0);
  };
  ASSERT_EQ(1, draw());
  ASSERT_EQ(3u, sink.labels.size());  // no boundary: the base label at the anchor, then the two notes
  const RecordedLabel& n = sink.labels[1];
  EXPECT_EQ(u"note", n.text);
  EXPECT_EQ(-20, n.font->lfHeight);  // drawn although hidden
  EXPECT_EQ(0, n.haloWidth);
  EXPECT_DOUBLE_EQ(2.5, n.lineSpacing);
  EXPECT_EQ(50, n.anchor.x);  // no pixel offset
  EXPECT_EQ(60, n.anchor.y);
  EXPECT_EQ(0, sink.labels[2].align);  // not the renderer's default alignment
  // Out of the definition's own scale range the definition label goes.
  paint.SetScaleBounds(10000);
  paint.layerScaleDenominator = 10000;
  ASSERT_EQ(1, draw());
  EXPECT_EQ(2u, sink.labels.size());
}

TEST_F(PaintAreaLabelsTest, AlignmentValuesChooseTheAreaLabelMode) {
  OrvDb table;
  table.AddFieldNamed(kOrvFieldInteger, u"align", 0, 0);
  table.SetRecordCount(4);
  table.SetCellParsed(0, 1, u"16", 0);
  table.SetCellParsed(0, 2, u"20", 0);
  table.SetCellParsed(0, 3, u"5", 0);
  PolygonDrawContext& w = paint.fillWork;
  w.table = &table;
  w.labelMap.alignField = 0;
  w.polAttrCPos = 0;
  EXPECT_EQ(1, paint.PolygonAreaLabelMode(1));
  EXPECT_EQ(2, paint.PolygonAreaLabelMode(2));
  EXPECT_EQ(0, paint.PolygonAreaLabelMode(3));
  w.polAttrCPos = 3;
  EXPECT_EQ(2, paint.PolygonAreaLabelMode(3));
  EXPECT_EQ(1, paint.PolygonAreaLabelMode(1));
  w.labelMap.alignField = -2;
  EXPECT_EQ(2, paint.PolygonAreaLabelMode(1));
}
