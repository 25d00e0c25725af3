// Distances, degree spans and the sphere helpers against PROJ's own tools:
// GeodSolve and geod -I for Vincenty's distances, geod on a sphere of radius
// 6371012 m for the spherical destinations, distances and azimuths, and
// cs2cs projections of the same points for the degree-span operations.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "crs/coord_info.h"
#include "crs/geodesic_measure.h"
#include "crs/sphere_geodesy.h"
#include "cs2cs_runner.h"
#include "foundation/qy_array.h"

namespace {

constexpr const char* kSphere = "+a=6371012 +b=6371012";

// Lines of numbers a tool printed for an input of lines.
std::vector<std::vector<double>> RunTool(const std::string& command, const std::string& input) {
  TestScratch scratch;
  const std::string path = scratch.Write("in.txt", input);
  std::vector<std::vector<double>> rows;
  std::istringstream text(RunCommand(command + " < '" + path + "'"));
  for (std::string line; std::getline(text, line);) {
    std::istringstream fields(line);
    std::vector<double> row;
    for (double v; fields >> v;) row.push_back(v);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

struct GeodPair {
  double lat1, lon1, lat2, lon2;
};

std::vector<GeodPair> RandomPairs(unsigned seed, int count) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> lat(-70, 70), lon(-180, 180), step(-40, 40);
  std::vector<GeodPair> pairs;
  for (int i = 0; i < count; ++i) {
    GeodPair p{lat(random), lon(random), 0, 0};
    p.lat2 = std::clamp(p.lat1 + step(random), -80.0, 80.0);
    p.lon2 = p.lon1 + step(random);
    pairs.push_back(p);
  }
  return pairs;
}

std::string PairLines(const std::vector<GeodPair>& pairs) {
  std::ostringstream out;
  out.precision(15);
  for (const GeodPair& p : pairs) out << p.lat1 << ' ' << p.lon1 << ' ' << p.lat2 << ' ' << p.lon2 << '\n';
  return out.str();
}

TEST(GeodesicAgainstProj, VincentyMatchesGeodSolveAndGeod) {
  struct Ellipsoid { int flags; const char* geodSolve; const char* geod; };
  const Ellipsoid ellipsoids[] = {
      {0, "6378137 0.003352810681182319", "+ellps=GRS80"},
      {2, "6378137 0.0033528106647474805", "+ellps=WGS84"},
      {3, "6377397.155 0.0033427731799399794", "+ellps=bessel"},
  };
  std::vector<GeodPair> pairs = RandomPairs(98, 60);
  pairs.insert(pairs.begin(), GeodPair{35, 139, 36, 139});
  const std::string input = PairLines(pairs);
  for (const Ellipsoid& e : ellipsoids) {
    const auto solve = RunTool(std::string("GeodSolve -i -p 6 -e ") + e.geodSolve, input);
    const auto geod = RunTool(std::string("geod -I -f %.6f ") + e.geod, input);
    ASSERT_EQ(solve.size(), pairs.size()) << e.geodSolve;
    ASSERT_EQ(geod.size(), pairs.size()) << e.geod;
    for (size_t i = 0; i < pairs.size(); ++i) {
      const GeodPair& p = pairs[i];
      const double v = VincentyDistance(p.lat1, p.lon1, p.lat2, p.lon2, e.flags);
      EXPECT_NEAR(v, solve[i][2], 1e-3) << e.geod << " pair " << i;
      EXPECT_NEAR(v, geod[i][2], 1e-3) << e.geod << " pair " << i;
    }
  }
  // The Part's two figures.
  EXPECT_NEAR(VincentyDistance(35, 139, 36, 139, 0), 110949.77, 0.005);
  EXPECT_NEAR(VincentyDistance(35, 139, 36, 139, 3), 110938.01, 0.005);
  EXPECT_EQ(VincentyDistance(35, 139, 35, 139, 0), 0);
}

TEST(GeodesicAgainstProj, SphereHelpersMatchGeodOnTheSphere) {
  const std::vector<GeodPair> pairs = RandomPairs(1098, 40);
  const auto inverse = RunTool(std::string("geod -I -f %.12f -F %.6f ") + kSphere, PairLines(pairs));
  ASSERT_EQ(inverse.size(), pairs.size());
  std::ostringstream forward;
  forward.precision(15);
  for (size_t i = 0; i < pairs.size(); ++i) {
    const GeodPair& p = pairs[i];
    const double distance = inverse[i][2];
    double az = inverse[i][0];
    if (az < 0) az += 360;
    EXPECT_NEAR(SphereDistance(p.lat1, p.lon1, p.lat2, p.lon2), distance, 1e-4 * (1 + distance * 1e-6)) << i;
    EXPECT_NEAR(GeodeticAzimuth(p.lat1, p.lon1, p.lat2, p.lon2, 0), az, 1e-7) << i;
    forward << p.lat1 << ' ' << p.lon1 << ' ' << inverse[i][0] << ' ' << distance << '\n';
  }
  const auto destinations = RunTool(std::string("geod -f %.12f ") + kSphere, forward.str());
  ASSERT_EQ(destinations.size(), pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    const GeodPair& p = pairs[i];
    double lat = 0, lon = 0;
    SphereDestination(p.lat1, p.lon1, inverse[i][2], inverse[i][0], &lat, &lon);
    EXPECT_NEAR(lat, destinations[i][0], 1e-9) << i;
    EXPECT_NEAR(std::remainder(lon - destinations[i][1], 360.0), 0, 1e-9) << i;
  }
}

TEST(GeodesicAgainstProj, SphereDestinationFitLandsAtTheVincentyDistance) {
  struct Case { double lat, lon, distance, bearing; int flags; };
  const Case cases[] = {
      {35, 139, 1000, 45, 0}, {35, 139, 250000, 200, 3}, {-20, 10, 5e6, 300, 2}, {60, -100, 12345.6, 90, 0},
  };
  for (const Case& c : cases) {
    double lat = 0, lon = 0;
    SphereDestinationFit(c.lat, c.lon, c.distance, c.bearing, &lat, &lon, c.flags);
    EXPECT_NEAR(VincentyDistance(c.lat, c.lon, lat, lon, c.flags) / c.distance, 1, 1e-9) << c.distance;
  }
  double lat = 1, lon = 1;
  SphereDestinationFit(35, 139, 0, 45, &lat, &lon, 0);  // a distance of 0 answers the start
  EXPECT_EQ(lat, 35);
  EXPECT_EQ(lon, 139);
  EXPECT_EQ(ClampUnit(1.5), 1);
  EXPECT_EQ(ClampUnit(-1.5), -1);
  EXPECT_EQ(ClampUnit(0.25), 0.25);
}

CoordInfo DegreeSystem(double lon0, double lat0, double lon2, double lat2) {
  CoordInfo ci;
  CoordBlock b = ci.GetBlock();
  b.Type = kCoordDegrees;
  b.JGD = 2;
  b.DegQP[0] = _FPOINT(lon0, lat0);
  b.DegQP[1] = _FPOINT(lon0, lat2);
  b.DegQP[2] = _FPOINT(lon2, lat2);
  b.DegQP[3] = _FPOINT(lon2, lat0);
  b.Centre = _FPOINT((lon0 + lon2) / 2, (lat0 + lat2) / 2);
  ci.SetBlock(b);
  return ci;
}

CoordInfo PlaneSystem(int zone, int utmZone, double x0, double y0, double x2, double y2) {
  CoordInfo ci;
  CoordBlock b = ci.GetBlock();
  b.Type = kCoordPlane;
  b.JGD = 2;
  b.RectKei = zone;
  b.UtmZone = utmZone;
  b.RectQP[0] = _FPOINT(x0, y0);
  b.RectQP[1] = _FPOINT(x0, y2);
  b.RectQP[2] = _FPOINT(x2, y2);
  b.RectQP[3] = _FPOINT(x2, y0);
  ci.SetBlock(b);
  return ci;
}

double Length(const CoordPair& a, const CoordPair& b) { return std::hypot(b.first - a.first, b.second - a.second); }

constexpr const char* kLonLat = "+proj=longlat +ellps=GRS80";
constexpr const char* kUtm54 = "+proj=utm +zone=54 +ellps=GRS80";
// Zone IX of the Japan plane rectangular system (easting first in PROJ's
// string form).
constexpr const char* kZone9 = "+proj=tmerc +lat_0=36 +lon_0=139.833333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80";

TEST(DegreeSpansAgainstCs2cs, SpansAndLengthsAtTheCentre) {
  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs not installed";
  CoordInfo degrees = DegreeSystem(139.6, 35.6, 139.8, 35.8);  // centre 139.7 E 35.7 N
  for (int eastWest : {1, 0}) {
    const double span = 0.1;
    const std::vector<CoordPair> ends = eastWest ? std::vector<CoordPair>{{139.65, 35.7}, {139.75, 35.7}}
                                                 : std::vector<CoordPair>{{139.7, 35.65}, {139.7, 35.75}};
    double utmLength = 0, planeLength = 0;
    ASSERT_EQ(degrees.DegreeSpanToUtmLength(span, &utmLength, eastWest), 1);
    const auto utm = RunCs2cs(kLonLat, kUtm54, ends);
    ASSERT_EQ(utm.size(), 2u);
    EXPECT_NEAR(utmLength, Length(utm[0], utm[1]), 1e-3) << eastWest;
    ASSERT_EQ(degrees.DegreeSpanToLength(span, &planeLength, eastWest), 1);
    const auto plane = RunCs2cs(kLonLat, kZone9, ends);
    ASSERT_EQ(plane.size(), 2u);
    EXPECT_NEAR(planeLength, Length(plane[0], plane[1]), 1e-3) << eastWest;

    // 5 km along easting or northing about the centre's UTM point, back to degrees.
    const auto centre = RunCs2cs(kLonLat, kUtm54, {{139.7, 35.7}});
    ASSERT_EQ(centre.size(), 1u);
    const double e = centre[0].first, n = centre[0].second, half = 2500;
    const std::vector<CoordPair> grid = eastWest ? std::vector<CoordPair>{{e - half, n}, {e + half, n}}
                                                 : std::vector<CoordPair>{{e, n - half}, {e, n + half}};
    const auto back = RunCs2cs(kUtm54, kLonLat, grid);
    ASSERT_EQ(back.size(), 2u);
    double spanOut = 0;
    ASSERT_EQ(degrees.LengthToDegreeSpan(5000, &spanOut, eastWest), 1);
    EXPECT_NEAR(spanOut, Length(back[0], back[1]), 1e-9) << eastWest;
  }

  // A plane zone: 2 km about the extent's centre to degrees.
  CoordInfo plane = PlaneSystem(9, 0, -10000, -20000, 10000, 0);  // centre (0, -10000)
  for (int alongX : {1, 0}) {
    const std::vector<CoordPair> ends = alongX ? std::vector<CoordPair>{{-1000, -10000}, {1000, -10000}}
                                               : std::vector<CoordPair>{{0, -11000}, {0, -9000}};
    const auto lonlat = RunCs2cs(kZone9, kLonLat, ends);
    ASSERT_EQ(lonlat.size(), 2u);
    double out = 0;
    ASSERT_EQ(plane.PlaneLengthToDegreeSpan(2000, &out, alongX), 1);
    EXPECT_NEAR(out, Length(lonlat[0], lonlat[1]), 1e-9) << alongX;
  }
  // A UTM system measures one metre and scales it.
  CoordInfo utm = PlaneSystem(0, 54, 380000, 3940000, 400000, 3960000);  // centre (390000, 3950000)
  const auto metre = RunCs2cs(kUtm54, kLonLat, {{389999.5, 3950000}, {390000.5, 3950000}});
  ASSERT_EQ(metre.size(), 2u);
  double out = 0;
  ASSERT_EQ(utm.PlaneLengthToDegreeSpan(300, &out, 1), 1);
  EXPECT_NEAR(out, Length(metre[0], metre[1]) * 300, 1e-9);
}

TEST(GeodesicEdgeCases, DistancesLengthsAndSpans) {
  CoordInfo degrees = DegreeSystem(138, 34, 140, 36);
  const _FPOINT a(139, 35, 0), b(139, 36, 30);
  double d = 0;
  // Flags 1: Vincenty on GRS80; 0x11 adds the z difference.
  ASSERT_EQ(degrees.Distance(a, b, &d, 1), 1);
  EXPECT_NEAR(d, 110949.77, 0.005);
  ASSERT_EQ(degrees.Distance(a, b, &d, 0x11), 1);
  EXPECT_NEAR(d, std::hypot(110949.768707, 30), 1e-4);
  // Flags 0: UTM about the central meridian of the zone of the mean longitude.
  const auto utm = RunCs2cs(kLonLat, kUtm54, {{139, 35}, {139, 36}});
  ASSERT_EQ(utm.size(), 2u);
  ASSERT_EQ(degrees.DistancePlain(a, b, &d), 1);
  EXPECT_NEAR(d, Length(utm[0], utm[1]), 1e-3);
  ASSERT_EQ(degrees.DistanceDefault(a, b, &d), 1);  // the extent's centre is in zone 54 too
  EXPECT_NEAR(d, Length(utm[0], utm[1]), 1e-3);
  CoordInfo plane = PlaneSystem(9, 0, 0, 0, 100, 100);
  ASSERT_EQ(plane.Distance(_FPOINT(0, 0, 0), _FPOINT(3, 4, 12), &d, 0x10), 1);
  EXPECT_DOUBLE_EQ(d, 13);
  ASSERT_EQ(plane.DistanceDefault(_FPOINT(0, 0, 0), _FPOINT(3, 4, 12), &d), 1);
  EXPECT_DOUBLE_EQ(d, 5);
  CoordInfo other = PlaneSystem(9, 0, 0, 0, 100, 100);
  CoordBlock block = other.GetBlock();
  block.Type = 0;  // no system type
  other.SetBlock(block);
  EXPECT_EQ(other.DistanceDefault(a, b, &d), 0);
  EXPECT_EQ(other.PlaneLengthToDegreeSpan(10, &d, 1), 0);

  // Polylines of one point and of two identical points.
  QyArray<double, const double&> segments;
  double total = 5;
  EXPECT_EQ(degrees.PolylineLength(&a, 1, &total, &segments, 0), 0);
  EXPECT_EQ(total, 0);
  const _FPOINT twice[2] = {a, a};
  EXPECT_EQ(degrees.PolylineLength(twice, 2, &total, &segments, 1), 1);
  EXPECT_EQ(total, 0);
  ASSERT_EQ(segments.GetSize(), 1);
  EXPECT_EQ(segments[0], 0);

  // Degree spans: latitude 85 measures at 80; 180 degrees are 90 doubled.
  double ew85 = 0, ew80 = 0, ew90 = 0, ew180 = 0;
  const _FPOINT at85(139, 85), at80(139, 80);
  degrees.DegreeSpanToMetres(0.5, &ew85, nullptr, &at85);
  degrees.DegreeSpanToMetres(0.5, &ew80, nullptr, &at80);
  EXPECT_EQ(ew85, ew80);
  degrees.DegreeSpanToMetres(90, nullptr, &ew90, &at80);
  degrees.DegreeSpanToMetres(180, nullptr, &ew180, &at80);
  EXPECT_DOUBLE_EQ(ew180, 2 * ew90);
  double span = 1;
  degrees.MetresToDegreeSpan(0, &span, nullptr);
  EXPECT_EQ(span, 0);
  degrees.MetresToDegreeSpan(-1000, &span, nullptr);
  EXPECT_LT(span, 0);

  // Spans and lengths of systems that keep their own units.
  double out = 0;
  EXPECT_EQ(plane.DegreeSpanToLength(7, &out, 1), 1);
  EXPECT_EQ(out, 7);
  EXPECT_EQ(plane.DegreeSpanToUtmLength(7, &out, 0), 1);
  EXPECT_EQ(out, 7);
  EXPECT_EQ(plane.LengthToDegreeSpan(7, &out, 0), 1);
  EXPECT_EQ(out, 7);
  EXPECT_EQ(degrees.PlaneLengthToDegreeSpan(7, &out, 0), 1);
  EXPECT_EQ(out, 7);
  double lat = 0, lon = 0;
  SphereDestination(35, 139, 0, 123, &lat, &lon);
  EXPECT_NEAR(lat, 35, 1e-12);
  EXPECT_NEAR(lon, 139, 1e-12);
}

}  // namespace
