// Point-in-polygon, areas, centroids and rectangle clipping checked against
// GEOS (through python3-shapely, run as a separate process) on random
// polygons generated here with a fixed seed.
//
// Where this library's rules differ from GEOS, the comparison leaves the case
// out on purpose:
// - Points within 1e-9 of a boundary: the tests here treat |a - b| < 1e-10
//   as equal, GEOS decides exactly; such points are only checked to be on the
//   boundary (0) where GEOS puts them exactly there (vertices).
// - Rectangle clipping is only compared for counter-clockwise rings (y
//   upward): the border relinking pairs boundary points counter-clockwise and
//   may leave open pieces for clockwise rings, where GEOS orients freely.
// - Segment pairs are compared where GEOS finds them apart or crossing at one
//   point inside both: touching and collinear pairs follow this library's
//   own table (shared first points and a second segment reaching beyond the
//   first count as no intersection), which the unit tests cover.
// - A clipped polygon that only touches the rectangle along a side or at a
//   corner gives GEOS a line or point and this clipper no ring: such cases are
//   compared by area only.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "geometry/qy_plane_geom.h"
#include "geometry/qy_rect_clip.h"
#include "geometry/qy_segment_relations.h"

namespace {

namespace fs = std::filesystem;
using Ring = std::vector<_FPOINT>;

constexpr const char* kScript = R"PY(
import sys
from shapely.geometry import Polygon, Point, box, LinearRing
out = open(sys.argv[2], 'w')
poly = None
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    kind, vals = f[0], [float(v) for v in f[1:]]
    if kind == 'P':
        shell = list(zip(vals[0::2], vals[1::2]))
        holes = []
    elif kind == 'H':
        holes.append(list(zip(vals[0::2], vals[1::2])))
    elif kind == 'Q':
        poly = Polygon(shell, holes)
        valid = poly.is_valid
        if valid:
            out.write('A %.17g %d %.17g %.17g\n' % (poly.area, 1 if LinearRing(shell).is_ccw else 0, poly.centroid.x, poly.centroid.y))
        else:
            out.write('A invalid\n')
        res = []
        for x, y in zip(vals[0::2], vals[1::2]):
            p = Point(x, y)
            d = poly.boundary.distance(p) if valid else 1
            if not valid:
                res.append('n')
            elif d < 1e-9:
                res.append('0' if d == 0 else 'n')
            else:
                res.append('1' if poly.contains(p) else '-1')
        out.write('Q ' + ' '.join(res) + '\n')
    elif kind == 'R':
        if not valid:
            out.write('C -1 0\n')
            continue
        g = poly.intersection(box(*vals))
        parts = [g] if g.geom_type == 'Polygon' else [q for q in getattr(g, 'geoms', []) if q.geom_type == 'Polygon']
        parts = [q for q in parts if q.area > 0]
        out.write('C %d %.17g\n' % (len(parts), sum(q.area for q in parts)))
out.close()
)PY";

// A random star-shaped simple ring around (cx, cy), counter-clockwise with y
// up. With `even` the angles are spread evenly (jittered by up to half a
// step), so that no edge passes nearer the centre than rmin * cos(2 pi / n).
Ring StarRing(std::mt19937_64& rng, double cx, double cy, double rmin, double rmax, int n, bool even = false) {
  std::uniform_real_distribution<double> angle(0, 2 * M_PI), radius(rmin, rmax), jitter(-0.5, 0.5);
  std::vector<double> angles(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    angles[static_cast<size_t>(k)] = even ? (k + jitter(rng)) * 2 * M_PI / n : angle(rng);
  }
  std::sort(angles.begin(), angles.end());
  Ring ring;
  for (double a : angles) {
    double r = radius(rng);
    ring.push_back(_FPOINT(cx + r * std::cos(a), cy + r * std::sin(a)));
  }
  return ring;
}

void WriteRing(std::ostream& os, char kind, const Ring& ring) {
  os << kind;
  char text[64];
  for (const _FPOINT& p : ring) {
    std::snprintf(text, sizeof text, " %.17g %.17g", p.x, p.y);
    os << text;
  }
  os << '\n';
}

struct Case {
  Ring outer;
  Ring hole;  // empty: none
  Ring queries;
  QyDRect clip;
};

class GeosCrossCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("geos_cross_check_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the script over the cases; one answer line list per case.
  std::vector<std::vector<std::string>> Run(const std::vector<Case>& cases) {
    {
      std::ofstream script(dir_ / "check.py");
      script << kScript;
      std::ofstream in(dir_ / "in.txt");
      char text[128];
      for (const Case& c : cases) {
        WriteRing(in, 'P', c.outer);
        if (!c.hole.empty()) WriteRing(in, 'H', c.hole);
        WriteRing(in, 'Q', c.queries);
        std::snprintf(text, sizeof text, "R %.17g %.17g %.17g %.17g\n", c.clip.x1, c.clip.y1, c.clip.x2, c.clip.y2);
        in << text;
      }
    }
    // The distribution's interpreter, which the shapely package belongs to.
    std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    std::string command = python + " " + (dir_ / "check.py").string() + " " + (dir_ / "in.txt").string() + " " +
                          (dir_ / "out.txt").string();
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<std::vector<std::string>> answers;
    std::ifstream out(dir_ / "out.txt");
    std::string line;
    while (std::getline(out, line)) {
      if (line.rfind("A ", 0) == 0) answers.emplace_back();
      if (!answers.empty()) answers.back().push_back(line);
    }
    return answers;
  }

  fs::path dir_;
};

std::vector<Case> MakeCases(uint64_t seed, int count, bool holes) {
  std::mt19937_64 rng(seed);
  std::vector<Case> cases;
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < count; ++i) {
    Case c;
    int n = (holes ? 8 : 5) + static_cast<int>(rng() % 40);
    // With a hole of radius 50 at most, an outer ring of radius 100 or more
    // whose edges stay beyond 100 * cos(45 degrees) never meets it.
    c.outer = holes ? StarRing(rng, 500, 300, 100, 200, n, true) : StarRing(rng, 500, 300, 20, 200, n);
    if (holes) c.hole = StarRing(rng, 500, 300, 10, 50, 4 + static_cast<int>(rng() % 10));
    for (int k = 0; k < 200; ++k) c.queries.push_back(_FPOINT(280 + 440 * unit(rng), 80 + 440 * unit(rng)));
    for (size_t k = 0; k < c.outer.size(); k += 3) c.queries.push_back(c.outer[k]);  // exact vertices
    double x = 300 + 300 * unit(rng), y = 100 + 300 * unit(rng);
    c.clip = QyDRect(x, y, x + 40 + 200 * unit(rng), y + 40 + 200 * unit(rng));
    cases.push_back(std::move(c));
  }
  return cases;
}

TEST_F(GeosCrossCheck, SimpleRings) {
  std::vector<Case> cases = MakeCases(7001, 150, false);
  auto answers = Run(cases);
  ASSERT_EQ(answers.size(), cases.size());
  int judged = 0, clipJudged = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    ASSERT_EQ(answers[i].size(), 3u);
    double area, cx, cy;
    int ccw;
    if (answers[i][0] == "A invalid") continue;  // GEOS refuses the ring
    ASSERT_EQ(std::sscanf(answers[i][0].c_str(), "A %lf %d %lf %lf", &area, &ccw, &cx, &cy), 4);
    // Areas: this library's sign is negative for counter-clockwise rings.
    double signedArea = QyPolygonSignedArea(c.outer);
    EXPECT_NEAR(std::fabs(signedArea), area, 1e-9 * area) << i;
    EXPECT_EQ(signedArea < 0, ccw == 1) << i;
    // Reversed ring: the sign flips, the magnitude stays.
    Ring reversed(c.outer.rbegin(), c.outer.rend());
    EXPECT_NEAR(QyPolygonSignedArea(reversed), -signedArea, 1e-9 * area) << i;
    _FPOINT centroid;
    ASSERT_EQ(QyPolygonCentroid(c.outer, &centroid), 1);
    EXPECT_NEAR(centroid.x, cx, 1e-7) << i;
    EXPECT_NEAR(centroid.y, cy, 1e-7) << i;
    EXPECT_NEAR(centroid.z, -signedArea, 1e-9 * area) << i;

    // Point in polygon, for each container.
    std::istringstream q(answers[i][1].substr(2));
    QyArray<_FPOINT, const _FPOINT&> ring;
    for (const _FPOINT& p : c.outer) ring.Add(p);
    Ring closed = c.outer;
    closed.push_back(c.outer.front());
    for (const _FPOINT& p : c.queries) {
      std::string geos;
      q >> geos;
      if (geos == "n") continue;  // within 1e-9 of the boundary but not on it
      int want = std::stoi(geos);
      EXPECT_EQ(QyPointInPolygon(p, ring), want) << i << " at " << p.x << "," << p.y;
      EXPECT_EQ(QyPointInRing(p, c.outer), want) << i;
      EXPECT_EQ(QyPointInPolygonPts(p, closed.data(), static_cast<int>(closed.size())), want) << i;
      ++judged;
    }

    // Clipping (counter-clockwise rings only).
    int parts;
    double clipArea;
    ASSERT_EQ(std::sscanf(answers[i][2].c_str(), "C %d %lf", &parts, &clipArea), 2);
    Ring ccwRing = signedArea < 0 ? c.outer : reversed;
    std::vector<Ring> out;
    int rings = QyClipRingsToRect({ccwRing}, c.clip, &out);
    double total = 0;
    for (const Ring& r : out) total += std::fabs(QyPolygonSignedArea(r));
    EXPECT_NEAR(total, clipArea, 1e-7 * std::max(1.0, clipArea)) << "clip " << i;
    if (rings > 0) {
      EXPECT_EQ(rings, parts) << "clip " << i;
      for (const Ring& r : out) {
        EXPECT_EQ(r.front().x, r.back().x) << "clip " << i;
        EXPECT_EQ(r.front().y, r.back().y) << "clip " << i;
      }
      ++clipJudged;
    }
  }
  EXPECT_GT(judged, 20000);
  EXPECT_GT(clipJudged, 50);
}

TEST_F(GeosCrossCheck, RingsWithHoles) {
  std::vector<Case> cases = MakeCases(7002, 80, true);
  auto answers = Run(cases);
  ASSERT_EQ(answers.size(), cases.size());
  int judged = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    QyArray<_FPOINT, const _FPOINT&> points;
    QyArray<int, int> ends;
    for (const Ring* r : {&c.outer, &c.hole}) {
      for (const _FPOINT& p : *r) points.Add(p);
      points.Add(r->front());
      ends.Add(static_cast<int>(points.GetSize()) - 1);
    }
    if (answers[i][0] == "A invalid") continue;  // GEOS refuses the polygon
    std::istringstream q(answers[i][1].substr(2));
    for (const _FPOINT& p : c.queries) {
      std::string geos;
      q >> geos;
      if (geos == "n" || geos == "0") continue;
      // A one-point polyline is contained exactly when the point is strictly
      // inside the polygon and outside its hole.
      QyArray<_FPOINT, const _FPOINT&> line;
      line.Add(p);
      int inside = QyPolylinePolygonRelation(line, points, ends, 0, 0);
      EXPECT_EQ(inside, geos == "1" ? 1 : 0) << i << " at " << p.x << "," << p.y;
      ++judged;
    }
  }
  EXPECT_GT(judged, 10000);
}

constexpr const char* kSegmentScript = R"PY(
import sys
from shapely.geometry import LineString, Point
out = open(sys.argv[2], 'w')
for line in open(sys.argv[1]):
    v = [float(t) for t in line.split()]
    a = LineString([(v[0], v[1]), (v[2], v[3])])
    b = LineString([(v[4], v[5]), (v[6], v[7])])
    g = a.intersection(b)
    if g.is_empty:
        out.write('D\n')
    elif g.geom_type == 'Point' and all(g.distance(Point(v[k], v[k + 1])) > 1e-9 for k in (0, 2, 4, 6)):
        out.write('X %.17g %.17g\n' % (g.x, g.y))
    else:
        out.write('O\n')
out.close()
)PY";

TEST_F(GeosCrossCheck, SegmentIntersections) {
  std::mt19937_64 rng(7003);
  // A coarse grid gives many shared, touching and collinear pairs.
  std::uniform_int_distribution<int> cell(0, 12);
  std::uniform_real_distribution<double> coord(0, 12);
  std::vector<std::array<_FPOINT, 4>> pairs;
  for (int i = 0; i < 20000; ++i) {
    std::array<_FPOINT, 4> q;
    for (_FPOINT& p : q) p = i % 2 ? _FPOINT(coord(rng), coord(rng)) : _FPOINT(cell(rng), cell(rng));
    pairs.push_back(q);
  }
  {
    std::ofstream script(dir_ / "segments.py");
    script << kSegmentScript;
    std::ofstream in(dir_ / "segments.txt");
    char text[256];
    for (const auto& q : pairs) {
      std::snprintf(text, sizeof text, "%.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g\n", q[0].x, q[0].y, q[1].x,
                    q[1].y, q[2].x, q[2].y, q[3].x, q[3].y);
      in << text;
    }
  }
  std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  std::string command = python + " " + (dir_ / "segments.py").string() + " " + (dir_ / "segments.txt").string() +
                        " " + (dir_ / "segments_out.txt").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream out(dir_ / "segments_out.txt");
  std::string line;
  size_t i = 0;
  int apart = 0, crossing = 0;
  for (; std::getline(out, line) && i < pairs.size(); ++i) {
    const auto& q = pairs[i];
    bool degenerate = (q[0].x == q[1].x && q[0].y == q[1].y) || (q[2].x == q[3].x && q[2].y == q[3].y);
    _FPOINT at;
    int got = QySegmentIntersect(q[0], q[1], q[2], q[3], &at);
    if (line == "D") {
      EXPECT_EQ(got, 0) << "pair " << i;
      ++apart;
    } else if (line[0] == 'X' && !degenerate) {
      double x, y;
      ASSERT_EQ(std::sscanf(line.c_str(), "X %lf %lf", &x, &y), 2);
      EXPECT_EQ(got, -1) << "pair " << i;
      EXPECT_NEAR(at.x, x, 1e-9) << "pair " << i;
      EXPECT_NEAR(at.y, y, 1e-9) << "pair " << i;
      ++crossing;
    }
  }
  EXPECT_EQ(i, pairs.size());
  EXPECT_GT(apart, 5000);
  EXPECT_GT(crossing, 2000);
}

}  // namespace
