// Lengths and areas of arcs and polygons, checked against PROJ: its
// geodesic routines (Karney's algorithms) for lengths and ellipsoidal areas
// and its Albers equal-area projection for the projected areas.
#include <gtest/gtest.h>
#include <geodesic.h>
#include <proj.h>

#include <cmath>
#include <string>
#include <vector>

#include "crs/geodesic_measure.h"
#include "geometry/qy_plane_geom.h"
#include "layer_test_coords.h"
#include "layer_topology_fixture.h"
#include "layers/orv_layer.h"

namespace {

// Semi-major axis in metres and flattening of GRS80. The Albers definition further down describes
// the same ellipsoid by its axes: 6378137 * (1 - 0.0033528...) = 6356752.314. The two must stay in
// step.
constexpr double kA = 6378137.0;
constexpr double kF = 0.003352810681182319;

// The geodesic area of a ring by PROJ, clockwise positive like ours.
double GeodesicArea(const std::vector<_FPOINT>& ring) {
  geod_geodesic g;
  geod_init(&g, kA, kF);
  std::vector<double> lats, lons;
  for (const _FPOINT& p : ring) {
    // PROJ takes latitudes and longitudes as separate arrays in degrees; y is the latitude here
    // and x the longitude.
    lats.push_back(p.y);
    lons.push_back(p.x);
  }
  double area = 0, perimeter = 0;
  geod_polygonarea(&g, lats.data(), lons.data(), static_cast<int>(ring.size()), &area, &perimeter);
  // PROJ counts an anticlockwise ring as positive, hence the change of sign.
  return -area;
}

double GeodesicDistance(const _FPOINT& a, const _FPOINT& b) {
  geod_geodesic g;
  geod_init(&g, kA, kF);
  double s12 = 0, azi1 = 0, azi2 = 0;
  // The order is latitude before longitude for both points. The distance comes back in metres; the
  // azimuths are not used.
  geod_inverse(&g, a.y, a.x, b.y, b.x, &s12, &azi1, &azi2);
  return s12;
}

// A clockwise square of four arcs between nodes; returns the polygon.
int SquareOfArcs(LayerTopologyFixture& fx, double x1, double y1, double x2, double y2) {
  // The corners run up the left side, across the top and down the right side, which is clockwise,
  // so the area is positive with all four arcs taken forwards.
  const int a = fx.Node(x1, y1), b = fx.Node(x1, y2), c = fx.Node(x2, y2), d = fx.Node(x2, y1);
  return fx.Polygon({fx.Arc(a, b), fx.Arc(b, c), fx.Arc(c, d), fx.Arc(d, a)});
}

TEST(OrvLayerMeasures, PlaneLengthsRingAreasAndPerimeters) {
  OrvLayer layer;
  layer.SetCoordType(kCoordPlane);
  LayerTopologyFixture fx(layer);
  // The segments measure 5 (a 3-4-5 triangle) and 6, together 11.
  const int arc = fx.Polyline({{0, 0}, {3, 4}, {3, 10}});
  double length = 0;
  QyArray<double, const double&> segments;
  ASSERT_EQ(1, layer.GetArcLength(arc, &length, &segments));
  EXPECT_DOUBLE_EQ(11, length);
  ASSERT_EQ(2, segments.GetSize());
  EXPECT_DOUBLE_EQ(5, segments[0]);
  EXPECT_DOUBLE_EQ(11, layer.GetArcLengthPlanar(arc));
  EXPECT_EQ(0, layer.GetArcLength(arc + 1, &length));
  EXPECT_EQ(0, layer.GetArcLengthPlanar(arc + 1));

  // The unit square listed (0,0) (0,1) (1,1) (1,0) is +1, the other way -1.
  const int up = fx.Polyline({{0, 0}, {0, 1}, {1, 1}});
  const int down = fx.Polyline({{1, 1}, {1, 0}, {0, 0}});
  // A negative number runs an arc backwards. To turn the whole ring the order has to be reversed
  // as well: -down goes (0,0) (1,0) (1,1), then -up goes on from (1,1) to (0,0).
  const int32_t clockwise[] = {up, down}, anticlockwise[] = {-down, -up};
  EXPECT_DOUBLE_EQ(1, layer.GetRingArea(clockwise, 2, 0));
  EXPECT_DOUBLE_EQ(-1, layer.GetRingArea(anticlockwise, 2, -1));
  EXPECT_DOUBLE_EQ(0, layer.GetRingArea(clockwise, 0, 0));
  // Arc 99 does not exist. GetRingArea passes over it, and ArcRingArea also stores the area of the
  // rest, 1, but returns 0 to report the gap.
  const int32_t withMissing[] = {up, 99, down};
  EXPECT_DOUBLE_EQ(1, layer.GetRingArea(withMissing, 3, 0));
  double area = 5;
  EXPECT_EQ(0, layer.ArcRingArea(withMissing, 3, &area, 0));
  EXPECT_DOUBLE_EQ(1, area);
  // An empty ring also returns 0, and the area is overwritten with 0 rather than left at its old
  // value.
  EXPECT_EQ(0, layer.ArcRingArea(clockwise, 0, &area, 0));
  EXPECT_DOUBLE_EQ(0, area);

  const int outer = SquareOfArcs(fx, 0, 0, 10, 10);
  const int hole = SquareOfArcs(fx, 2, 2, 4, 4);
  fx.Children(outer, {hole});
  EXPECT_DOUBLE_EQ(100, layer.GetPolygonArea(outer, 0, 0));
  // The second argument 1 takes off the holes: 100 - 2 * 2 = 96.
  EXPECT_DOUBLE_EQ(96, layer.GetPolygonArea(outer, 1, 0));
  EXPECT_DOUBLE_EQ(0, layer.GetPolygonArea(99, 1, 0));
  double perimeter = 0;
  ASSERT_EQ(1, layer.GetPolygonPerimeter(outer, &perimeter));
  // The perimeter is that of the outer ring alone; the 8 units around the hole are not added.
  EXPECT_DOUBLE_EQ(40, perimeter);
  // A plane layer measures in the plane whatever the options.
  for (int options : {-1, 0, 2, 4}) {
    // Reset on each pass, so that a result left from the pass before cannot satisfy the check.
    area = 0;
    ASSERT_EQ(1, layer.GetPolygonAreaEx(outer, &area, 1, options)) << options;
    EXPECT_DOUBLE_EQ(96, area) << options;
  }
  // One invalid boundary arc is enough to make the perimeter and the area fail. Unlike
  // ArcRingArea, GetPolygonAreaEx leaves the caller's value alone on failure, which the 7 below
  // shows.
  layer.GetArc(layer.GetPolygon(hole, 1)->PBA[0], 1)->Valid = 0;
  EXPECT_EQ(0, layer.GetPolygonPerimeter(hole, &perimeter));
  area = 7;
  EXPECT_EQ(0, layer.GetPolygonAreaEx(hole, &area, 0, 0));
  EXPECT_EQ(7, area);
  EXPECT_EQ(0, layer.GetPolygonAreaEx(99, &area, 0, 0));
}

TEST(OrvLayerMeasures, DegreeLengthsAreGeodesicsOnGrs80) {
  OrvLayer layer;
  SetDegrees(layer, 1, 139, 35, 140, 36);
  LayerTopologyFixture fx(layer, 1e-12);
  const std::vector<_FPOINT> points{{139, 35}, {139, 36}, {139.7, 35.6}, {139.2, 35.1}};
  const int arc = fx.Polyline(points);
  double length = 0;
  QyArray<double, const double&> segments;
  ASSERT_EQ(1, layer.GetArcLength(arc, &length, &segments));
  double expected = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const double d = GeodesicDistance(points[i], points[i + 1]);
    EXPECT_NEAR(d, segments[static_cast<ptrdiff_t>(i)], 1e-3) << i;
    expected += d;
  }
  // One millimetre for each of the three segments.
  EXPECT_NEAR(expected, length, 3e-3);
  EXPECT_NEAR(110949.77, segments[0], 0.01);
  // With 3 as the last argument the same degree of meridian comes out 11.76 m shorter than the
  // layer's first segment, so this value must not be compared with the GRS80 lengths.
  EXPECT_NEAR(110938.01, VincentyDistance(35, 139, 36, 139, 3), 0.01);
  // Coincident points need an answer of their own, since Vincenty's formula divides by the sine of
  // the angular distance, which is 0 here.
  EXPECT_EQ(0, VincentyDistance(35, 139, 35, 139, 0));

  // Without bit 0 the polyline is measured in the UTM zone of its middle
  // point, within the zone's scale error of the geodesic.
  double utm = 0;
  ASSERT_EQ(1, layer.PolylineLength(points.data(), 4, &utm, nullptr, 0));
  // UTM scales lengths by 0.9996 on its central meridian, an error of 0.4 per thousand, so one per
  // thousand leaves room for it.
  EXPECT_NEAR(expected, utm, expected * 1e-3);
  // A single point has no segment: the call fails and also sets the length to 0.
  EXPECT_EQ(0, layer.PolylineLength(points.data(), 1, &utm, nullptr, 0));
  EXPECT_EQ(0, utm);
  double perimeter = 0;
  const int square = SquareOfArcs(fx, 139.1, 35.1, 139.2, 35.2);
  ASSERT_EQ(1, layer.GetPolygonPerimeter(square, &perimeter));
  geod_geodesic g;
  geod_init(&g, kA, kF);
  double area = 0, reference = 0;
  double lats[] = {35.1, 35.2, 35.2, 35.1}, lons[] = {139.1, 139.1, 139.2, 139.2};
  // Only the perimeter output serves as the reference; the corners are those of the square above
  // in the same order.
  geod_polygonarea(&g, lats, lons, 4, &area, &reference);
  EXPECT_NEAR(reference, perimeter, 1e-3);
}

// A degree polygon with a hole, measured by the three methods.
TEST(OrvLayerMeasures, DegreeAreasByEllipsoidAlbersAndUtm) {
  OrvLayer layer;
  SetDegrees(layer, 1, 139, 35, 140, 36);
  LayerTopologyFixture fx(layer, 1e-12);
  const int outer = SquareOfArcs(fx, 139.1, 35.1, 139.5, 35.4);
  const int hole = SquareOfArcs(fx, 139.2, 35.2, 139.3, 35.3);
  fx.Children(outer, {hole});
  std::vector<_FPOINT> outerRing, holeRing;
  ASSERT_EQ(1, layer.GetOuterRing(outer, outerRing, 0));
  ASSERT_EQ(1, layer.GetOuterRing(hole, holeRing, 0));
  // Both rings are listed clockwise and give positive areas, so the hole has to be subtracted
  // explicitly.
  const double geodesic = GeodesicArea(outerRing) - GeodesicArea(holeRing);
  // The expected value is about 1.1e9 square metres. The tolerances below are fractions of it, so
  // a negative or tiny reference would make them meaningless.
  ASSERT_GT(geodesic, 1e8);

  double area = 0;
  // Option 4 measures on the ellipsoid, 2 by the Albers projection and 0 in UTM, and the tolerance
  // widens in that order. An area takes the UTM scale twice, 0.9996 squared being 0.9992, so 2 per
  // thousand is allowed there.
  ASSERT_EQ(1, layer.GetPolygonAreaEx(outer, &area, 1, 4));
  EXPECT_NEAR(geodesic, area, geodesic * 1e-6);
  ASSERT_EQ(1, layer.GetPolygonAreaEx(outer, &area, 0, 4));
  EXPECT_NEAR(GeodesicArea(outerRing), area, geodesic * 1e-6);
  ASSERT_EQ(1, layer.GetPolygonAreaEx(outer, &area, 1, 2));
  EXPECT_NEAR(geodesic, area, geodesic * 1e-4);
  ASSERT_EQ(1, layer.GetPolygonAreaEx(outer, &area, 1, 0));
  EXPECT_NEAR(geodesic, area, geodesic * 2e-3);
  ASSERT_EQ(1, layer.GetPolygonAreaEx(outer, &area, 1, -1));  // the defaults: UTM
  EXPECT_NEAR(geodesic, area, geodesic * 2e-3);

  // Listed the other way round only the sign changes; a repeated first
  // vertex at the end changes nothing.
  const double once = OrvEllipsoidPolygonArea(outerRing, kA, kF);
  std::vector<_FPOINT> reversed(outerRing.rbegin(), outerRing.rend());
  EXPECT_NEAR(-once, OrvEllipsoidPolygonArea(reversed, kA, kF), 1e-3);
  outerRing.push_back(outerRing.front());
  EXPECT_NEAR(once, OrvEllipsoidPolygonArea(outerRing, kA, kF), 1e-3);
}

// The Albers area against PROJ's aea projection of the densified ring.
TEST(OrvLayerMeasures, AlbersAreaMatchesProjAfterDensifying) {
  const std::vector<_FPOINT> ring{{139.0, 35.0}, {139.05, 36.0}, {140.0, 35.9}, {139.9, 35.2}};
  const double p1 = 35.6, p2 = 35.3;
  PJ_CONTEXT* context = proj_context_create();
  // The origin given by lat_0 and lon_0 only moves or turns the projected ring, so it does not
  // affect the area; the two standard parallels do matter.
  const std::string definition = "+proj=aea +lat_1=35.6 +lat_2=35.3 +lat_0=35 +lon_0=139 +x_0=0 +y_0=0 "
                                 "+a=6378137 +b=6356752.314140356";
  PJ* albers = proj_create(context, definition.c_str());
  ASSERT_NE(nullptr, albers);
  std::vector<_FPOINT> projected;
  for (size_t i = 0; i < ring.size(); ++i) {
    const _FPOINT& a = ring[i];
    const _FPOINT& b = ring[(i + 1) % ring.size()];
    // A parallel is curved in this projection, so edges wider than 1/6 degree of longitude are
    // split. The second edge spans 0.95 degrees: 0.95 * 6 = 5.7, rounded up to 6 parts. The first
    // and third edges stay whole.
    const int steps = std::fabs(b.x - a.x) > 1.0 / 6 ? static_cast<int>(std::ceil(std::fabs(b.x - a.x) * 6)) : 1;
    // The closing edge is not densified: the ring is listed open.
    const int parts = i + 1 == ring.size() ? 1 : steps;
    // The end point of an edge is left out because the next edge starts with it.
    for (int k = 0; k < parts; ++k) {
      const double t = static_cast<double>(k) / parts;
      // This projection takes radians, longitude first.
      PJ_COORD c = proj_coord(proj_torad(a.x + (b.x - a.x) * t), proj_torad(a.y + (b.y - a.y) * t), 0, 0);
      const PJ_COORD r = proj_trans(albers, PJ_FWD, c);
      projected.emplace_back(r.xy.x, r.xy.y);
    }
  }
  // The projection belongs to the context, so it is released before it.
  proj_destroy(albers);
  proj_context_destroy(context);
  const double reference = QyPolygonSignedArea(projected);
  EXPECT_NEAR(reference, OrvAlbersPolygonArea(ring, p1, p2, 0), std::fabs(reference) * 1e-9);
  EXPECT_EQ(OrvAlbersPolygonArea(ring, p1, p2, 0), OrvAlbersPolygonArea(ring, p1, p2, 1));
  // Two points enclose nothing, so the area is 0.
  EXPECT_EQ(0, OrvAlbersPolygonArea({{139, 35}, {140, 36}}, p1, p2, 0));
}

// A ring across longitude 0 is measured after the shift to 0 and up, in the
// UTM zone of the shifted middle.
TEST(OrvLayerMeasures, ArcRingAreaAcrossTheZeroMeridian) {
  OrvLayer layer;
  SetDegrees(layer, 1, -3, 50, 3, 52);
  LayerTopologyFixture fx(layer, 1e-12);
  const int across = SquareOfArcs(fx, -2.0, 51.0, 1.0, 51.5);
  // Moving -2..1 up by 2 degrees gives exactly 0..3, so both squares should yield the same area.
  // Unshifted, the middle -0.5 would fall in zone 30 instead of zone 31, where 1.5 lies.
  const int shifted = SquareOfArcs(fx, 0.0, 51.0, 3.0, 51.5);
  const OrvPolygonRecord* a = layer.GetPolygon(across, 0);
  const OrvPolygonRecord* b = layer.GetPolygon(shifted, 0);
  double areaAcross = 0, areaShifted = 0;
  ASSERT_EQ(1, layer.ArcRingArea(a->PBA, a->BoundaryCount, &areaAcross, 0));
  ASSERT_EQ(1, layer.ArcRingArea(b->PBA, b->BoundaryCount, &areaShifted, 0));
  EXPECT_NEAR(areaShifted, areaAcross, 1e-3);
  std::vector<_FPOINT> ring;
  layer.GetOuterRing(across, ring, 0);
  EXPECT_NEAR(GeodesicArea(ring), areaAcross, areaAcross * 2e-3);
}

}  // namespace
