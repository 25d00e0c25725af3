// Geometry, bounds and picking of the drawing elements: the edge cases of
// each kind, and bounds, insides and edge distances held against shapely on
// the same outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "eshape_fixture.h"
#include "sketch_fixture.h"

namespace {

EShapeHitTest Pick(double x, double y, double half, int flags) {
  EShapeHitTest c;
  c.testPoint = {x, y, 0};
  c.pickRect = QyDRect(x - half, y - half, x + half, y + half);
  c.vertexTolerance = half;
  c.flags = flags;
  return c;
}

template <class T>
std::unique_ptr<T> Make(std::vector<_FPOINT> points) {
  auto e = std::make_unique<T>();
  e->Points = std::move(points);
  return e;
}

}  // namespace

TEST(EShapeGeometry, BoundsOfTheKinds) {
  QyDRect r;
  auto cir = Make<OrvEShapeCirCR>({{0, 0}, {3, 4}});
  EXPECT_EQ(cir->GetBounds(&r), 2);
  EXPECT_DOUBLE_EQ(cir->Radius, 5);
  EXPECT_EQ(r.x1, -5); EXPECT_EQ(r.y1, -5); EXPECT_EQ(r.x2, 5); EXPECT_EQ(r.y2, 5);
  auto collinear = Make<OrvEShapeCirP3>({{0, 0}, {1, 1}, {2, 2}});
  EXPECT_EQ(collinear->GetBounds(&r), 0);
  EXPECT_EQ(collinear->RecomputeCache(), 0);
  EXPECT_EQ(collinear->HitTest(*std::make_unique<EShapeHitTest>(Pick(1, 1, 5, 7))), 0);
  auto arc = Make<OrvEShapeArcP3>({{1, 0}, {0, 1}, {-1, 0}});
  EXPECT_EQ(arc->GetBounds(&r), 2);
  EXPECT_NEAR(r.y2, 1, 1e-12);
  EXPECT_NEAR(r.y1, 0, 1e-12);  // the upper half only
  EXPECT_NEAR(arc->Centre.x, 0, 1e-12);
  auto fewPoints = Make<OrvEShapeElmLine>({{0, 0}});
  EXPECT_EQ(fewPoints->GetBounds(&r), 0);
  OrvEShapeText text;
  text.Position = {3, 4, 0};
  EXPECT_EQ(text.GetBounds(&r), 1);
  EXPECT_EQ(text.RecomputeCache(), 0);
  text.Type = 0;
  EXPECT_EQ(text.GetBounds(&r), 0);
  OrvEShapeGroup lonely;
  lonely.Members = {1};
  EXPECT_EQ(lonely.GetBounds(&r), 0);  // no owner
}

// The ellipse's bounds are its true extent: every outline point lies within
// them and they touch the outline on all four sides.
TEST(EShapeGeometry, TurnedEllipseBoundsHoldTheWholeEllipse) {
  for (double turn : {0.0, 0.3, 0.785, 1.2, 2.5}) {
    auto e = Make<OrvEShapeEllipse>({{10, 20}, {10 + 6 * std::cos(turn), 20 + 6 * std::sin(turn)}, {10, 22}, {16, 20}});
    QyDRect r;
    ASSERT_EQ(e->GetBounds(&r), 2);
    std::vector<_FPOINT> outline;
    e->GetOutline(&outline);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const _FPOINT& p : outline) {
      EXPECT_GE(p.x, r.x1 - 1e-9); EXPECT_LE(p.x, r.x2 + 1e-9); EXPECT_GE(p.y, r.y1 - 1e-9); EXPECT_LE(p.y, r.y2 + 1e-9);
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(minX, r.x1, 0.01); EXPECT_NEAR(maxX, r.x2, 0.01); EXPECT_NEAR(minY, r.y1, 0.01); EXPECT_NEAR(maxY, r.y2, 0.01);
  }
}

TEST(EShapeGeometry, PickingEdgeCases) {
  // An open polygon is never hit inside, only on vertices and edges.
  auto open = Make<OrvEShapeElmArea>({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EShapeHitTest inside = Pick(5, 5, 0.5, EShapeHitTest::kInsides);
  EXPECT_EQ(open->HitTest(inside), 0);
  auto closed = Make<OrvEShapeElmArea>({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  EXPECT_EQ(closed->HitTest(inside), 4);
  ASSERT_EQ(inside.hits.size(), 1u);
  EXPECT_EQ(inside.hits[0].kind, 4);
  // The inside of a closed polygon by the ray test: a vertex or the top
  // edge is not inside, the bottom edge is; an all-flags pick at a vertex
  // finds the vertex.
  const struct {
    double x, y;
    int answer;
  } insides[] = {{0, 0, 0}, {10, 10, 0}, {5, 10, 0}, {5, 0, 4}, {0, 5, 4}, {10, 5, 0}, {9.9, 9.9, 4}};
  for (const auto& c : insides) {
    EShapeHitTest areaPick = Pick(c.x, c.y, 0.5, EShapeHitTest::kInsides);
    EXPECT_EQ(closed->HitTest(areaPick), c.answer) << c.x << "," << c.y;
  }
  EShapeHitTest atVertex = Pick(10, 10, 0.5, 7);
  EXPECT_EQ(closed->HitTest(atVertex), 1);
  // An area-only pick of an open polyline.
  auto polyline = Make<OrvEShapeElmLine>({{0, 0}, {10, 0}, {10, 10}});
  EShapeHitTest areaOnly = Pick(9, 1, 0.5, EShapeHitTest::kInsides);
  EXPECT_EQ(polyline->HitTest(areaOnly), 0);
  // Two vertices at equal distance: the later one.
  auto twin = Make<OrvEShapeElmLine>({{-1, 0}, {5, 5}, {1, 0}});
  EShapeHitTest vertices = Pick(0, 0, 2, EShapeHitTest::kVertices | EShapeHitTest::kEdges);
  EXPECT_EQ(twin->HitTest(vertices), 1);
  ASSERT_EQ(vertices.hits.size(), 1u);
  EXPECT_EQ(vertices.hits[0].index, 2);
  // An edge hit reports the segment and the nearest point.
  EShapeHitTest edge = Pick(5, 0.5, 1, EShapeHitTest::kVertices | EShapeHitTest::kEdges);
  EXPECT_EQ(polyline->HitTest(edge), 2);
  EXPECT_EQ(edge.hits[0].index, 0);
  EXPECT_NEAR(edge.hits[0].distance, 0.5, 1e-12);
  EXPECT_NEAR(edge.hits[0].point.x, 5, 1e-12);
  // A text without a string is still hit at its position.
  OrvEShapeText text;
  text.Position = {1, 1, 0};
  EShapeHitTest atText = Pick(1.2, 1, 0.5, 7);
  EXPECT_EQ(text.HitTest(atText), 1);
  // Far from the bounds: nothing.
  EShapeHitTest far = Pick(100, 100, 1, 7);
  EXPECT_EQ(closed->HitTest(far), 0);
  // Circles: inside by the radius, edges by the distance from the rim.
  auto circle = Make<OrvEShapeCirCR>({{0, 0}, {3, 4}});
  EShapeHitTest rim = Pick(5.2, 0, 0.5, EShapeHitTest::kEdges | EShapeHitTest::kInsides);
  EXPECT_EQ(circle->HitTest(rim), 2);
  EXPECT_NEAR(rim.hits[0].distance, 0.2, 1e-12);
}

TEST(EShapeGeometry, AddHitKeepsTheNearest) {
  EShapeHitTest c;
  c.elementIndex = 3;
  c.AddHit(0, EShapeHit::kInside, 0, {});
  c.AddHit(1, EShapeHit::kVertex, 2.0, {});
  c.AddHit(2, EShapeHit::kEdge, 3.0, {});  // farther than a kept hit: dropped
  EXPECT_EQ(c.hits.size(), 2u);
  c.AddHit(4, EShapeHit::kEdge, 1.0, {});  // nearer: the vertex hit goes
  ASSERT_EQ(c.hits.size(), 2u);
  EXPECT_EQ(c.hits[0].kind, 4);
  EXPECT_EQ(c.hits[1].index, 4);
  EXPECT_EQ(c.hits[1].element, 3);
}

// Bounds against the outline's bounds, inside picks against shapely's
// containment of the same outline (circles: the distance from the centre),
// edge picks against shapely's distance to the outline.
TEST(EShapeGeometry, BoundsAndPicksAgreeWithShapely) {
  if (std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") != 0) GTEST_SKIP() << "shapely missing";
  TestScratch dir;
  OrvEShape shape;
  AddEveryKind(shape);
  std::ostringstream cases;
  cases.precision(17);
  for (int i = 1; i <= 9; ++i) {
    auto& e = static_cast<OrvEShapeCurveElm&>(*shape.GetElement(i));
    QyDRect r;
    ASSERT_EQ(e.GetBounds(&r), 2) << i;
    std::vector<_FPOINT> outline, area;
    e.GetOutline(&outline);
    e.GetArea(&area);
    cases << "E " << i << ' ' << e.Type << ' ' << r.x1 << ' ' << r.y1 << ' ' << r.x2 << ' ' << r.y2 << ' '
          << (e.Type == OrvEShapeElm::kCirCR || e.Type == OrvEShapeElm::kCirP3 ? e.Radius : 0.0) << ' '
          << e.Centre.x << ' ' << e.Centre.y << '\n';
    cases << "O";
    for (const _FPOINT& p : outline) cases << ' ' << p.x << ' ' << p.y;
    cases << "\nA";
    for (const _FPOINT& p : area) cases << ' ' << p.x << ' ' << p.y;
    cases << '\n';
    const double w = r.x2 - r.x1, h = r.y2 - r.y1;
    for (int k = 0; k < 60; ++k) {
      const double x = r.x1 - 0.2 * w + 1.4 * w * ((k * 37) % 60) / 60.0;
      const double y = r.y1 - 0.2 * h + 1.4 * h * ((k * 23) % 61) / 61.0;
      EShapeHitTest in = Pick(x, y, 1e6, EShapeHitTest::kInsides);
      const int inside = e.HitTest(in) == 4 ? 1 : 0;
      EShapeHitTest on = Pick(x, y, 1e6, EShapeHitTest::kEdges);
      on.vertexTolerance = 1e9;
      const double distance = e.HitTest(on) == 2 ? on.hits.back().distance : -1;
      cases << "P " << x << ' ' << y << ' ' << inside << ' ' << distance << '\n';
    }
  }
  {
    std::ofstream out(dir.Path("cases.txt"));
    out << cases.str();
  }
  const std::string script = dir.Path("check.py");
  {
    std::ofstream out(script);
    out << R"(import sys
from shapely.geometry import LineString, Polygon, Point
bad = 0
kind = None
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == 'E':
        kind = int(f[2]); bounds = list(map(float, f[3:7])); radius = float(f[7]); centre = (float(f[8]), float(f[9]))
    elif f[0] == 'O':
        v = list(map(float, f[1:])); outline = LineString(list(zip(v[0::2], v[1::2])))
        b = outline.bounds
        size = max(bounds[2] - bounds[0], bounds[3] - bounds[1])
        # Arcs are bounded with 32 segments and outlined with 64, the ellipse
        # is bounded by its true extent: within a chord's sagitta.
        tol = 1e-9 + (0.005 * size if kind in (4, 6, 7) else 0)
        if any(abs(x - y) > tol for x, y in zip(b, bounds)) and kind not in (2, 3):
            print('bounds', kind, b, bounds); bad += 1
    elif f[0] == 'A':
        v = list(map(float, f[1:])); area = Polygon(list(zip(v[0::2], v[1::2]))) if len(v) >= 6 else None
    elif f[0] == 'P':
        x, y, inside, dist = float(f[1]), float(f[2]), int(f[3]), float(f[4])
        p = Point(x, y)
        if kind in (2, 3):
            want = 1 if p.distance(Point(centre)) <= radius else 0
            edge = abs(p.distance(Point(centre)) - radius)
        else:
            want = 1 if area is not None and area.contains(p) else 0
            edge = outline.distance(p)
        near_boundary = area is not None and area.exterior.distance(p) < 1e-9
        if want != inside and not near_boundary:
            print('inside', kind, x, y, inside, want); bad += 1
        if abs(edge - dist) > 1e-9:
            print('edge', kind, x, y, dist, edge); bad += 1
print('OK' if bad == 0 else 'BAD %d' % bad)
)";
  }
  const std::string out = ShellOutput("/usr/bin/python3 '" + script + "' '" + dir.Path("cases.txt") + "' 2>&1");
  EXPECT_NE(out.find("OK"), std::string::npos) << out;
}
