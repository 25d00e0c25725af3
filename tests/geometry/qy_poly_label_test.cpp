// Label points inside polygons: the worked cases, and random polygons with
// holes against shapely.ops.polylabel. The search stops splitting a cell
// when its best reach gains at most t = cell size / precision, or when its
// half side is at most 10 t, so its distance stays within 10 sqrt(2) t of
// the optimum; shapely runs with a far finer tolerance.
#include "geometry/qy_poly_label.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "python_check.h"

namespace {

using Ring = std::vector<_FPOINT>;

constexpr const char* kScript = R"PY(
import sys
from shapely.geometry import Polygon, Point
from shapely.ops import polylabel
shell = None
for line in open(sys.argv[1]):
    f = line.split()
    vals = [float(v) for v in f[1:]]
    if f[0] == 'P':
        shell, holes = list(zip(vals[0::2], vals[1::2])), []
    elif f[0] == 'H':
        holes.append(list(zip(vals[0::2], vals[1::2])))
    else:
        poly = Polygon(shell, holes)
        best = polylabel(poly, tolerance=1e-4)
        ours = Point(vals[0], vals[1])
        print('%.17g %d %.17g' % (poly.boundary.distance(best),
                                  1 if poly.contains(ours) else 0, poly.boundary.distance(ours)))
)PY";

Ring Star(std::mt19937_64& rng, double cx, double cy, double rmin, double rmax, int n) {
  std::uniform_real_distribution<double> radius(rmin, rmax), jitter(-0.4, 0.4);
  Ring ring;
  for (int k = 0; k < n; ++k) {
    const double a = (k + jitter(rng)) * 2 * M_PI / n, r = radius(rng);
    ring.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return ring;
}

void Write(std::ostream& os, char kind, const Ring& ring) {
  os << kind;
  for (const _FPOINT& p : ring) os << ' ' << ExactText(p.x) << ' ' << ExactText(p.y);
  os << '\n';
}

QyPolyLabel::Polygon Square(double x1, double y1, double x2, double y2) {
  return {{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}};
}

}  // namespace

TEST(QyPolyLabel, RandomPolygonsWithHolesMatchPolylabel) {
  std::mt19937_64 rng(4105);
  struct Case {
    QyPolyLabel::Polygon polygon;
    _FPOINT found;
    double distance = 0, t = 0;
  };
  std::vector<Case> cases;
  std::ostringstream input;
  for (int i = 0; i < 60; ++i) {
    Case c;
    c.polygon.push_back(Star(rng, 500, 300, 120, 200, 8 + static_cast<int>(rng() % 30)));
    // Up to two holes clear of the outer ring and of each other.
    const int holes = static_cast<int>(rng() % 3);
    for (int h = 0; h < holes; ++h) c.polygon.push_back(Star(rng, 500 + (h ? 45 : -45), 300, 10, 35, 5 + h));
    QyPolyLabel label;
    c.found = _FPOINT(0, 0, 7);
    ASSERT_EQ(1, label.Find(c.polygon, &c.found, &c.distance)) << i;
    EXPECT_EQ(c.found.z, 7);  // the third coordinate is the caller's
    double x1 = 1e300, x2 = -1e300, y1 = 1e300, y2 = -1e300;
    for (const _FPOINT& p : c.polygon.front()) {
      x1 = std::min(x1, p.x), x2 = std::max(x2, p.x), y1 = std::min(y1, p.y), y2 = std::max(y2, p.y);
    }
    c.t = std::min(x2 - x1, y2 - y1) / 2 / label.Precision();
    for (size_t r = 0; r < c.polygon.size(); ++r) Write(input, r ? 'H' : 'P', c.polygon[r]);
    input << "Q " << ExactText(c.found.x) << ' ' << ExactText(c.found.y) << '\n';
    cases.push_back(c);
  }
  const std::vector<std::string> out = RunPythonCheck(kScript, input.str());
  ASSERT_EQ(out.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    double best = 0, boundary = 0;
    int inside = 0;
    ASSERT_EQ(3, std::sscanf(out[i].c_str(), "%lf %d %lf", &best, &inside, &boundary)) << out[i];
    EXPECT_EQ(inside, 1) << i;
    EXPECT_NEAR(cases[i].distance, boundary, 1e-9) << i;       // the distance reported is the point's own
    EXPECT_GE(cases[i].distance, best - 10 * std::sqrt(2.0) * cases[i].t - 1e-9) << i;
    EXPECT_LE(cases[i].distance, best + 1e-3) << i;
  }
}

TEST(QyPolyLabel, WorkedCases) {
  QyPolyLabel label;
  _FPOINT p;
  double d = 0;
  // A ring of no area is refused before any search.
  EXPECT_EQ(0, label.Find({{{0, 0}, {1, 1}, {2, 2}}}, &p, &d));
  // A square: no cell beats the centroid cell, which is accepted since it
  // lies inside.
  ASSERT_EQ(1, label.Find(Square(0, 0, 10, 10), &p, &d));
  EXPECT_NEAR(p.x, 5, 1e-12);
  EXPECT_NEAR(p.y, 5, 1e-12);
  EXPECT_NEAR(d, 5, 1e-12);
  EXPECT_EQ(label.Precision(), 1000);
  // A long thin rectangle is gridded in tenths of its width.
  std::vector<QyPolyLabelCell> cells;
  ASSERT_EQ(1, label.Find(Square(0, 0, 1000, 10), &p, &d, &cells));
  EXPECT_NEAR(cells.front().h, 50, 1e-12);
  EXPECT_NEAR(p.y, 5, 1e-9);
  EXPECT_NEAR(d, 5, 1e-9);
  // Scales (2, 1): the answer comes back in unscaled units.
  QyPolyLabel scaled;
  scaled.SetScale(2, 1);
  ASSERT_EQ(1, scaled.Find(Square(0, 0, 10, 10), &p, &d));
  EXPECT_NEAR(p.x, 5, 1e-9);
  EXPECT_NEAR(p.y, 5, 1e-9);
  EXPECT_NEAR(d, 2.5, 1e-9);  // 5 scaled units (the y half-height) / 2
  // A search that runs out of cells answers -1, and Find gives up at once:
  // every centre on the middle line of a strip is as good as the best, so
  // at a fine precision cells along it split without end.
  QyPolyLabel fine;
  fine.SetPrecision(1e12);
  EXPECT_EQ(-1, fine.FindAtPrecision(Square(0, 0, 10, 4), &p, &d));
  EXPECT_EQ(0, fine.Find(Square(0, 0, 10, 4), &p, &d));
  EXPECT_EQ(fine.Precision(), 1e12);
  // A hole covering the middle pushes the point into the frame.
  ASSERT_EQ(1, label.Find({Square(0, 0, 10, 10)[0], Square(2, 2, 8, 8)[0]}, &p, &d));
  // The widest circle of the frame sits in a corner, touching two outer
  // sides and the hole's corner: c = sqrt(2) (2 - c).
  EXPECT_NEAR(d, 2 * std::sqrt(2.0) / (1 + std::sqrt(2.0)), 0.01);
  EXPECT_TRUE(p.x < 2 || p.x > 8 || p.y < 2 || p.y > 8);
}

TEST(QyPolyLabel, CellsMeasureSignedDistances) {
  QyPolyLabel label;
  _FPOINT p;
  label.FindAtPrecision({Square(0, 0, 10, 10)[0], Square(4, 4, 6, 6)[0]}, &p);
  QyPolyLabelCell inside, outside, inHole, far;
  inside.x = 1, inside.y = 5, inside.h = 0.5;
  outside.x = -3, outside.y = 5, outside.h = 0.5;
  inHole.x = 5, inHole.y = 5, inHole.h = 0.25;
  far.x = 1e6, far.y = 5, far.h = 1;
  EXPECT_NEAR(label.EvaluateCell(inside), 1, 1e-12);
  EXPECT_NEAR(inside.max, 1 + 0.5 * std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(label.EvaluateCell(outside), -3, 1e-12);
  EXPECT_NEAR(label.EvaluateCell(inHole), -1, 1e-12);
  EXPECT_EQ(label.EvaluateCell(far), -1);  // no edge within 2^11 half sides
  EXPECT_EQ(far.d, 0);
  std::vector<QyPolyLabelCell> children;
  label.SplitCell(inside, children);
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[0].x, 0.75);
  EXPECT_EQ(children[1].y, 5.25);
  EXPECT_EQ(children[2].x, 1.25);
  EXPECT_EQ(children[3].h, 0.25);
  // The nearest point in a metric whose y axis counts twice.
  _FPOINT n;
  QyNearestPointOnSegmentScaled({0, 0}, {10, 10}, QyDRect(4, 0, 6, 2), 2, &n);
  // t = (1 * 10 * 4 + 5 * 10) / (100 + 100 * 4) = 0.18
  EXPECT_NEAR(n.x, 1.8, 1e-12);
  EXPECT_NEAR(n.y, 1.8, 1e-12);
}
