// Picks under random cursors over a random layer of 100,000 objects (points,
// open arcs, star polygons each holding an island) against brute force and
// shapely: the polygon that holds the cursor (an island's cursor picks the
// island: shapely's polygon with its island as a hole does not contain it),
// the nearest points within the square aperture and their distance, and the
// nearest arc. Where the rule differs from GEOS: the aperture is a square, so
// a point or arc foot in its corner (farther than the half size) is picked
// though GEOS's distance exceeds the half size; arcs are compared only where
// the nearest lies within the half size or beyond the corner distance.
#include <gtest/gtest.h>

#include "core/orv_hit_list.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "layer_random_scene.h"
#include "layers/orv_layer.h"

namespace {

TEST(OrvLayerPick, RandomLayersAgreeWithBruteForceAndShapely) {
  TestScratch scratch;
  OrvLayer layer;
  const auto scene = layers_test::BuildRandomScene(layer, 515, 80000, 19000, 500);
  ASSERT_GE(scene.points + scene.arcs + 2 * scene.polygons, 100000);
  layers_test::WriteScene(layer, scratch.Path("scene.txt"));
  std::mt19937 random(51);
  std::uniform_real_distribution<double> coord(-10, 1010);
  const double r = 4;
  std::ostringstream ours;
  FILE* cursors = std::fopen(scratch.Path("cursors.txt").c_str(), "w");
  ASSERT_TRUE(cursors);
  int polygonHits = 0, pointHits = 0, islandHits = 0;
  for (int c = 0; c < 1500; ++c) {
    const _FPOINT at(coord(random), coord(random));
    std::fprintf(cursors, "%.17g %.17g\n", at.x, at.y);

    OrvHitList polygons;
    polygons.SetTolerance(r, r);
    layer.PickObjects(at, kOrvKindPolygon, polygons, 0);
    ASSERT_LE(polygons.GetCount(), 1) << c;
    ours << "G " << c;
    for (const auto& hit : polygons.Entries()) {
      ours << ' ' << hit.number;
      ++polygonHits;
      islandHits += layer.GetPolygon(hit.number, 0)->PAR > 0 ? 1 : 0;
    }
    ours << '\n';

    // Points: brute force over the square, the nearest and those within
    // 0.1 % of it.
    OrvHitList points;
    points.SetTolerance(r, r);
    layer.PickObjects(at, kOrvKindPoint, points, 0);
    points.Sort();
    double best = 1e300;
    for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n) {
      const OrvPointRecord* p = layer.GetPoint(n, 0);
      if (std::fabs(p->P[0] - at.x) <= r && std::fabs(p->P[1] - at.y) <= r)
        best = std::min(best, std::hypot(p->P[0] - at.x, p->P[1] - at.y));
    }
    if (best > 1e299) {
      EXPECT_EQ(0, points.GetCount()) << c;
    } else {
      ASSERT_GT(points.GetCount(), 0) << c;
      EXPECT_DOUBLE_EQ(best, points.Entries()[0].distance) << c;
      ours << "P " << c << ' ' << points.Entries()[0].number << ' ' << std::hexfloat << best << std::defaultfloat << '\n';
      ++pointHits;
    }

    OrvHitList arcs;
    arcs.SetTolerance(r, r);
    layer.PickObjects(at, kOrvKindArc, arcs, 0);
    arcs.Sort();
    ours << "A " << c << ' ' << (arcs.GetCount() > 0 ? 1 : 0) << ' ' << std::hexfloat
         << (arcs.GetCount() > 0 ? arcs.Entries()[0].distance : 0.0) << std::defaultfloat << '\n';
  }
  std::fclose(cursors);
  EXPECT_GT(polygonHits, 300);
  EXPECT_GT(islandHits, 50);
  EXPECT_GT(pointHits, 300);
  {
    std::ofstream file(scratch.Path("ours.txt"));
    file << ours.str();
  }

  // shapely answers the same questions; the script prints what differs.
  const std::string script = std::string(layers_test::kSceneReader) + R"PY(
import warnings
warnings.filterwarnings("ignore")
from shapely.geometry import box
from shapely.strtree import STRtree
points, arcs, polygons, rings = read_scene(sys.argv[1])
r = float(sys.argv[4])
def tree_of(d):
    geoms = list(d.values()); ids = {id(g): n for n, g in d.items()}
    return STRtree(geoms), ids
ptree, pids = tree_of(points)
atree, aids = tree_of(arcs)
gtree, gids = tree_of(polygons)
cursors = [tuple(float(t) for t in line.split()) for line in open(sys.argv[2])]
ours = {}
for line in open(sys.argv[3]):
    t = line.split()
    ours.setdefault((t[0], int(t[1])), t[2:])
bad = []
for c, (x, y) in enumerate(cursors):
    p = Point(x, y)
    held = sorted(gids[id(g)] for g in gtree.query(p) if g.contains(p))
    got = sorted(int(n) for n in ours.get(('G', c), []))
    if held != got: bad.append('polygon %d: shapely %s ours %s' % (c, held, got))
    near = [(g.distance(p), pids[id(g)]) for g in ptree.query(box(x - r, y - r, x + r, y + r))
            if abs(g.x - x) <= r and abs(g.y - y) <= r]
    mine = ours.get(('P', c))
    if not near:
        if mine: bad.append('point %d: shapely none ours %s' % (c, mine))
    else:
        d = min(near)[0]
        if not mine: bad.append('point %d: shapely %r ours none' % (c, d))
        else:
            listed = [n for dn, n in near if dn <= d + d * 0.001]
            if int(mine[0]) not in listed or abs(float.fromhex(mine[1]) - d) > 1e-9:
                bad.append('point %d: shapely %r %s ours %s' % (c, d, listed, mine))
    cand = atree.query(box(x - 2 * r, y - 2 * r, x + 2 * r, y + 2 * r))
    d = min((g.distance(p) for g in cand), default=1e300)
    found, dist = ours[('A', c)]
    if d <= r and (found != '1' or abs(float.fromhex(dist) - d) > 1e-9):
        bad.append('arc %d: shapely %r ours %s %s' % (c, d, found, dist))
    if d > r * 2 ** 0.5 and found != '0': bad.append('arc %d: shapely %r, ours found one' % (c, d))
print(len(bad), 'differences')
for b in bad[:20]: print(b)
)PY";
  {
    std::ofstream file(scratch.Path("check.py"));
    file << script;
  }
  const std::string got =
      RunCommand("/usr/bin/python3 '" + scratch.Path("check.py") + "' '" + scratch.Path("scene.txt") + "' '" +
                 scratch.Path("cursors.txt") + "' '" + scratch.Path("ours.txt") + "' 4 2>&1");
  EXPECT_EQ("0 differences\n", got);
}

}  // namespace
