// Quick-shape bounds held against shapely: every line and area kind over
// scattered points (the circle as the disc of its rim distance), symbols,
// texts and patterns as their positions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "shapes/orv_qshape.h"
#include "sketch_fixture.h"

namespace {

// Scattered points in a box around (x0, y0): a fixed sequence, no randomness.
std::vector<_FPOINT> Scatter(int count, double x0, double y0, int seed) {
  std::vector<_FPOINT> points;
  // The steps 37 and 53 share no factor with 101 and 97, so points within one call do not repeat
  // at these counts. x lies from x0 - 18 to x0 + 19, y from y0 - 13 to y0 + 14.84. With i = 1 and
  // seed = 1, (37 + 11) % 101 = 48 gives x0 - 0.24.
  for (int i = 0; i < count; ++i)
    points.push_back({x0 + ((i * 37 + seed * 11) % 101) * 0.37 - 18.0, y0 + ((i * 53 + seed * 7) % 97) * 0.29 - 13.0});
  return points;
}

}  // namespace

TEST(QuickShapeBounds, AgreeWithShapelyOnTheSameOutlines) {
  if (std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") != 0) GTEST_SKIP() << "shapely missing";
  TestScratch dir;
  std::vector<std::unique_ptr<QShapeElm>> elements;
  for (int seed = 0; seed < 8; ++seed)
    for (int kind : {QShapeElm::kPolyline, QShapeElm::kRectangle, QShapeElm::kCircle, QShapeElm::kPolygon,
                     QShapeElm::kArrow}) {
      auto v = std::make_unique<QShapeV>();
      v->Type = kind;
      // A rectangle is two corners and a circle is a centre and a rim point. The other kinds get 3
      // to 10 points, enough for shapely's Polygon, which needs three.
      const int count = kind == QShapeElm::kRectangle || kind == QShapeElm::kCircle ? 2 : 3 + seed;
      // Odd seeds centre the box near y = -35.6 and even ones near 35.6, so both signs of y are
      // covered.
      v->Points = Scatter(count, 139.7 + seed, -35.6 * (seed % 2 ? 1 : -1), seed + kind);
      elements.push_back(std::move(v));
    }
  auto symbol = std::make_unique<QShapeS>();
  symbol->Type = QShapeElm::kDiamond, symbol->Position = {12.5, -7.25};
  auto text = std::make_unique<QShapeT>();
  text->Type = QShapeElm::kTextDefault, text->Position = {-3.5, 4.75}, text->Text = u"注記";
  auto pattern = std::make_unique<QShapePat>();
  pattern->Type = QShapeElm::kPatternDefault, pattern->Position = {100.125, 200.5};
  elements.push_back(std::move(symbol)), elements.push_back(std::move(text)), elements.push_back(std::move(pattern));

  std::ostringstream cases;
  // Seventeen digits carry a double through text unchanged. The default six would cut 139.7123456
  // to 139.712, far outside the script's 1e-9 tolerance.
  cases.precision(17);
  for (const auto& e : elements) {
    QyDRect r;
    ASSERT_EQ(e->GetBounds(&r), 1) << e->Type;
    cases << e->Type << ' ' << r.x1 << ' ' << r.y1 << ' ' << r.x2 << ' ' << r.y2;
    // The script reads what follows the type and the four bounds as x y pairs, so z must stay out
    // of the row.
    if (const auto* v = dynamic_cast<const QShapeV*>(e.get()))
      for (const _FPOINT& p : v->Points) cases << ' ' << p.x << ' ' << p.y;
    else if (const auto* s = dynamic_cast<const QShapeS*>(e.get()))
      cases << ' ' << s->Position.x << ' ' << s->Position.y;
    else if (const auto* t = dynamic_cast<const QShapeT*>(e.get()))
      cases << ' ' << t->Position.x << ' ' << t->Position.y;
    else if (const auto* p = dynamic_cast<const QShapePat*>(e.get()))
      cases << ' ' << p->Position.x << ' ' << p->Position.y;
    cases << '\n';
  }
  // A line or area of one point has no bounds.
  QShapeV single;
  single.Type = QShapeElm::kPolygon;
  single.Points = {{1, 2}};
  // With a null target only the return value is checked.
  EXPECT_EQ(single.GetBounds(nullptr), 0);

  // Both streams are temporaries that close at the end of their statement, so the files are
  // complete before the script starts.
  std::ofstream(dir.Path("cases.txt")) << cases.str();
  // Shapely's bounds come as min x, min y, max x, max y, the order in which the row holds x1 y1 x2
  // y2. Kind 5 is compared as a bare line, so an arrow's head adds nothing to its bounds.
  std::ofstream(dir.Path("check.py")) << R"(import sys
from shapely.geometry import LineString, MultiPoint, Point, Polygon
bad = 0
for line in open(sys.argv[1]):
    f = line.split()
    kind = int(f[0]); bounds = list(map(float, f[1:5])); v = list(map(float, f[5:]))
    points = list(zip(v[0::2], v[1::2]))
    if kind == 3:
        centre = Point(points[0]); radius = centre.distance(Point(points[1]))
        shape = centre.buffer(radius, 64)  # vertices on both axes: its bounds are the disc's
    elif kind in (2,):
        shape = MultiPoint(points).envelope
    elif kind == 4:
        shape = Polygon(points)
    elif kind in (1, 5):
        shape = LineString(points)
    else:
        shape = Point(points[0])
    if any(abs(a - b) > 1e-9 for a, b in zip(shape.bounds, bounds)):
        print('bounds', kind, shape.bounds, bounds); bad += 1
print('OK' if bad == 0 else 'BAD %d' % bad)
)";
  const std::string out =
      ShellOutput("/usr/bin/python3 '" + dir.Path("check.py") + "' '" + dir.Path("cases.txt") + "' 2>&1");
  // A mismatch ends in "BAD n", and a Python error arrives through 2>&1, so the failure message
  // shows the cause.
  EXPECT_NE(out.find("OK"), std::string::npos) << out;
}
