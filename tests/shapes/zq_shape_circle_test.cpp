// Sketch circles as rings and polygons: plane and geodesic rings, the radius
// of every ring point held against PROJ's geod, bounds that hold the ring,
// and circles turned into polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "shapes/zq_shape_circle.h"
#include "sketch_fixture.h"
#include "../support/test_scratch.h"

namespace {

// Tests here use the base fixture's scratch directory for the point pairs handed to geod.
class SketchCircleRing : public SketchFixture {};

// Distances from the centre to every point by `geod -I +ellps=GRS80`.
std::vector<double> GeodDistances(const TestScratch& dir, const _FPOINT& centre, const std::vector<_FPOINT>& ring) {
  const std::string input = dir.Path("pairs.txt");
  FILE* f = std::fopen(input.c_str(), "w");
  // geod expects latitude before longitude, while points hold longitude in x and latitude in y,
  // hence y first. Twelve decimals of a degree are far finer than the millimetre checked later.
  for (const _FPOINT& p : ring) std::fprintf(f, "%.12f %.12f %.12f %.12f\n", centre.y, centre.x, p.y, p.x);
  std::fclose(f);
  // With -f the two azimuths come as plain decimal numbers. In geod's usual degrees and minutes
  // form the scan below would stop at the first line.
  const std::string command = "geod -I +ellps=GRS80 -f '%.6f' < '" + input + "'";
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<double> out;
  // A failure gives an empty or short list instead of an error; the caller notices by asserting
  // the number of distances.
  if (!pipe) return out;
  double az1, az2, distance;
  while (std::fscanf(pipe, "%lf %lf %lf", &az1, &az2, &distance) == 3) out.push_back(distance);
  pclose(pipe);
  return out;
}

TEST_F(SketchCircleRing, APlaneCircleStartsOnTheXAxisAndRunsAnticlockwise) {
  std::vector<_FPOINT> ring;
  // Four steps give five points, because the closing point is stored as well.
  ASSERT_EQ(ZQMakeCirclePoints({0, 0}, 1, &ring, 4, kZQCirclePlane), 5);
  const double want[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(ring[i].x, want[i][0], 1e-12) << i;
    EXPECT_NEAR(ring[i].y, want[i][1], 1e-12) << i;
  }
  // The third coordinate of points already in the list stays.
  ring = {{0, 0, 7}};
  // The distance from the centre to (3, 4) is 5, and the ring still starts on the x axis at (5,
  // 0), not at the point given. The list is refilled in place: entry 0 keeps its 7, and added
  // entries get 0.
  ZQMakeCirclePointsThrough({0, 0}, {3, 4}, &ring, 8, kZQCirclePlane);
  EXPECT_EQ(ring[0].z, 7);
  EXPECT_EQ(ring[3].z, 0);
  EXPECT_NEAR(ring[0].x, 5, 1e-12);
}

TEST_F(SketchCircleRing, AGeodesicCircleStartsNorthAndRunsClockwise) {
  std::vector<_FPOINT> ring;
  ASSERT_EQ(ZQMakeCirclePoints({139.0, 35.0}, 1000, &ring, 4, 0), 5);
  // 1000 m are about 0.009 degrees of latitude. The next point lying east of the centre then
  // proves the clockwise direction.
  EXPECT_NEAR(ring[0].y - 35.0, 0.009, 0.0002);
  EXPECT_NEAR(ring[0].x, 139.0, 1e-12);
  EXPECT_GT(ring[1].x, 139.0);
  // Exact equality is meant: the closing point must repeat the first one bit for bit, not merely
  // come close.
  EXPECT_EQ(ring[4].x, ring[0].x);
  EXPECT_EQ(ring[4].y, ring[0].y);
  // Radius 0: copies of the centre, bounds of no extent.
  ASSERT_EQ(ZQMakeCirclePoints({139.0, 35.0}, 0, &ring, 6, 0), 7);
  for (const _FPOINT& p : ring) {
    EXPECT_NEAR(p.x, 139.0, 1e-12);
    EXPECT_NEAR(p.y, 35.0, 1e-12);
  }
  ZQShape::ZQCircle zero;
  zero.Center = {139.0, 35.0};
  zero.Radial = 0;
  QyDRect box;
  zero.GetBounds(&box);
  EXPECT_EQ(box.x1, box.x2);
  EXPECT_EQ(box.y1, box.y2);
}

TEST_F(SketchCircleRing, EveryRingPointLiesAtTheRadiusByGeodAndInsideTheBounds) {
  struct Case {
    double lon, lat, radius;
  };
  // The cases range from 5 m to 150 km and up to latitude 78. The last ring crosses the 180 degree
  // meridian, reaching about 180.35, so ring and bounds must treat the crossing alike for the
  // comparisons to hold.
  for (const Case c : {Case{139.7671, 35.6812, 1000}, Case{141.35, 43.06, 25000}, Case{-70.5, -33.4, 5},
                       Case{12.0, 78.2, 150000}, Case{179.99, 0.0, 40000}}) {
    ZQShape::ZQCircle circle;
    circle.Center = {c.lon, c.lat};
    circle.Radial = c.radius;
    auto polygon = ZQCircleToPolygon(circle);
    // 180 steps of two degrees and the closing point.
    ASSERT_EQ(polygon->Ring.size(), 181u);
    const std::vector<double> distances = GeodDistances(dir, circle.Center, polygon->Ring);
    ASSERT_EQ(distances.size(), 181u);
    for (double d : distances) EXPECT_NEAR(d, c.radius, 0.001) << c.lat;
    QyDRect box;
    ASSERT_EQ(circle.GetBounds(&box), 1);
    for (const _FPOINT& p : polygon->Ring) {
      EXPECT_GE(p.x, box.x1) << c.lat;
      EXPECT_LE(p.x, box.x2) << c.lat;
      EXPECT_GE(p.y, box.y1) << c.lat;
      EXPECT_LE(p.y, box.y2) << c.lat;
    }
    // The bounds are tight: a finer ring reaches within a hair of each side.
    std::vector<_FPOINT> fine;
    ZQMakeCirclePoints(circle.Center, c.radius, &fine, 3600, 0);
    double east = -1e9, north = -1e9;
    for (const _FPOINT& p : fine) east = std::max(east, p.x), north = std::max(north, p.y);
    // On a geodesic circle the easternmost point is not due east of the centre but nearer the
    // pole, and it falls between two ring points, so a small share of the width is allowed. The
    // northernmost point is the ring's own start, which permits the much closer limit for north.
    EXPECT_NEAR(east, box.x2, (box.x2 - box.x1) * 1e-5);
    EXPECT_NEAR(north, box.y2, 1e-10);
  }
}

TEST_F(SketchCircleRing, ACircleBecomesAPolygonOfItsFields) {
  ZQShape::ZQCircle circle;
  circle.Center = {139, 35};
  circle.Radial = 300;
  circle.DashType = 1;
  circle.Width = 3, circle.LineColor = 0x11111111u, circle.FillColor = 0x22222222u;
  circle.Name = u"円";
  circle.Attributes = {{u"k", u"v"}};
  circle.HideState = 1;
  auto polygon = ZQCircleToPolygon(circle);
  EXPECT_EQ(polygon->Ring.size(), 181u);
  EXPECT_EQ(polygon->FromCircle, 1);
  // The dash type is the one field set above that is not taken over: the circle has 1 and the
  // polygon stays at 0.
  EXPECT_EQ(polygon->DashType, 0);
  EXPECT_EQ(polygon->Width, 3);
  EXPECT_EQ(polygon->LineColor, 0x11111111u);
  EXPECT_EQ(polygon->FillColor, 0x22222222u);
  EXPECT_EQ(polygon->Name, u"円");
  EXPECT_EQ(polygon->Attributes, circle.Attributes);
  EXPECT_EQ(polygon->HideState, 1);
  ZQShape::ZQPolygon p;
  // SetCircle answers the number of ring points, the closing one included.
  EXPECT_EQ(p.SetCircle({0, 0}, 10), 181);
  EXPECT_EQ(p.FromCircle, 1);
}

}  // namespace
