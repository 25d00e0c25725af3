// MercatorConverter against PROJ's Mercator (EPSG:3395, EPSG:3857 and
// +proj=merc with a latitude of true scale, a central meridian, false
// offsets and other ellipsoids) over a grid of its whole range, both ways
// to a millimetre; the range and parameter errors as bit sets.
#include "crs/mercator_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cs2cs_runner.h"
#include "foundation/qy_point.h"

namespace {

constexpr double kRad = 3.14159265358979323846 / 180;

struct MercatorCase {
  const char* name;
  double a, b;                  // axes
  double originLat, meridian;   // degrees
  double falseEasting, falseNorthing;
  const char* geographic;       // cs2cs source system
  const char* projected;        // cs2cs target system
};

// b of GRS80 and of Bessel 1841 from their inverse flattenings.
constexpr double kGrs80B = 6378137.0 * (1 - 1 / 298.257222101);
constexpr double kBesselB = 6377397.155 * (1 - 1 / 299.1528128);

const MercatorCase kCases[] = {
    {"World Mercator", 0, 0, 0, 0, 0, 0, "EPSG:4326", "EPSG:3395"},
    {"Web Mercator", 6378137.0, 6378137.0, 0, 0, 0, 0, "EPSG:4326", "EPSG:3857"},
    {"GRS80 true scale at 35N about 135E", 6378137.0, kGrs80B, 35, 135, 500000, -200000, "+proj=longlat +ellps=GRS80",
     "+proj=merc +ellps=GRS80 +lat_ts=35 +lon_0=135 +x_0=500000 +y_0=-200000"},
    {"Bessel true scale at 20S, meridian 200E", 6377397.155, kBesselB, -20, 200, 0, 1000000,
     "+proj=longlat +ellps=bessel", "+proj=merc +ellps=bessel +lat_ts=-20 +lon_0=-160 +y_0=1000000"},
};

MercatorConverter MakeMercator(const MercatorCase& c) {
  MercatorConverter converter;
  if (c.a > 0) {
    EXPECT_EQ(converter.SetParameters(c.a, c.b, c.originLat * kRad, c.meridian * kRad, c.falseEasting,
                                      c.falseNorthing),
              0);
  }
  return converter;
}

// The grid: every 15 degrees of longitude over -180..360 (the range reaches
// two turns from -pi) and latitudes out to 89.99 degrees.
std::vector<_FPOINT> MercatorRangeGrid() {
  std::vector<_FPOINT> points;
  const double lats[] = {-89.99, -89.9, -85.05112878, -80, -60, -45, -35.5, -20, -1e-9, 0, 0.5, 20, 35.5,
                         45, 60, 80, 85.05112878, 89.9, 89.99};
  for (double lon = -180; lon <= 360; lon += 15)
    for (double lat : lats) points.emplace_back(lon, lat);
  points.emplace_back(359.999999, 45);
  return points;
}

bool LatitudeFirst(const char* system) { return system[0] == 'E'; }  // EPSG:4326 is latitude first

TEST(MercatorConverter, ForwardAndInverseAgreeWithProjOverTheRange) {
  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs not installed";
  const std::vector<_FPOINT> grid = MercatorRangeGrid();
  for (const MercatorCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const MercatorConverter converter = MakeMercator(c);
    std::vector<CoordPair> in;
    for (const _FPOINT& p : grid)
      in.emplace_back(LatitudeFirst(c.geographic) ? CoordPair(p.y, p.x) : CoordPair(p.x, p.y));
    const std::vector<CoordPair> want = RunCs2cs(c.geographic, c.projected, in);
    ASSERT_EQ(want.size(), grid.size());
    for (size_t i = 0; i < grid.size(); ++i) {
      SCOPED_TRACE(std::to_string(grid[i].x) + " " + std::to_string(grid[i].y));
      _FPOINT out(0, 0, 0), back;
      ASSERT_EQ(converter.Forward(_FPOINT(grid[i].x, grid[i].y, 7.5), out), 0);
      EXPECT_NEAR(out.x, want[i].first, 1e-3);
      EXPECT_NEAR(out.y, want[i].second, 1e-3);
      EXPECT_EQ(out.z, 7.5);
      // PROJ's metres back to degrees: within a millimetre on the ground.
      ASSERT_EQ(converter.Inverse(_FPOINT(want[i].first, want[i].second, 2), back), 0);
      const double lon = std::remainder(grid[i].x, 360.0);
      EXPECT_NEAR(back.y, grid[i].y, 1e-3 / 6378137.0 / kRad);
      EXPECT_NEAR(std::remainder(back.x - lon, 360.0) * std::cos(grid[i].y * kRad), 0, 1e-3 / 6378137.0 / kRad);
      EXPECT_EQ(back.z, 2);
    }
    // The inverse against PROJ's inverse of a grid of metres, out to
    // latitude 89.995 (beyond the forward range, which the inverse does not
    // check).
    std::vector<CoordPair> plane;
    for (double x = -2e7; x <= 2e7; x += 2.5e6)
      for (double y = -6.4e7; y <= 6.4e7; y += 8e6) plane.emplace_back(x + c.falseEasting, y + c.falseNorthing);
    const std::vector<CoordPair> degrees = RunCs2cs(c.projected, c.geographic, plane);
    ASSERT_EQ(degrees.size(), plane.size());
    for (size_t i = 0; i < plane.size(); ++i) {
      _FPOINT back;
      converter.Inverse(_FPOINT(plane[i].first, plane[i].second), back);
      const double lat = LatitudeFirst(c.geographic) ? degrees[i].first : degrees[i].second;
      const double lon = LatitudeFirst(c.geographic) ? degrees[i].second : degrees[i].first;
      EXPECT_NEAR(back.y, lat, 1e-3 / 6378137.0 / kRad) << plane[i].first << " " << plane[i].second;
      EXPECT_NEAR(std::remainder(back.x - lon, 360.0) * std::cos(lat * kRad), 0, 1e-3 / 6378137.0 / kRad);
    }
  }
}

TEST(MercatorConverter, LatitudeBeyond8999IsRefusedAndItsMetresStillComeBack) {
  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs not installed";
  for (const MercatorCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const MercatorConverter converter = MakeMercator(c);
    for (double lat : {89.995, -89.995}) {
      _FPOINT out(-1, -2, -3);
      EXPECT_EQ(converter.Forward(_FPOINT(139, lat), out), kMercatorLatitudeError);
      EXPECT_EQ(out.x, -1);
      EXPECT_EQ(out.y, -2) << "nothing written";
      const std::vector<CoordPair> metres = RunCs2cs(
          c.geographic, c.projected,
          {LatitudeFirst(c.geographic) ? CoordPair(lat, 139) : CoordPair(139, lat)});
      ASSERT_EQ(metres.size(), 1u);
      _FPOINT back;
      converter.Inverse(_FPOINT(metres[0].first, metres[0].second), back);
      EXPECT_NEAR(back.y, lat, 1e-3 / 6378137.0 / kRad);
      EXPECT_NEAR(back.x, 139, 1e-6);
    }
  }
}

TEST(MercatorConverter, RangeAndParameterErrorsAreBitSets) {
  MercatorConverter converter;
  _FPOINT out(5, 6, 7);
  struct Point {
    double lon, lat;
    int bits;
  } points[] = {{200, 10, 0},
                {360, 0, 0},
                {-180, 89.99, 0},
                {360.5, 0, kMercatorLongitudeError},
                {-180.5, 0, kMercatorLongitudeError},
                {400, -90, kMercatorLatitudeError | kMercatorLongitudeError},
                {NAN, NAN, kMercatorLatitudeError | kMercatorLongitudeError}};
  for (const Point& p : points) {
    SCOPED_TRACE(std::to_string(p.lon) + " " + std::to_string(p.lat));
    EXPECT_EQ(converter.Forward(_FPOINT(p.lon, p.lat), out), p.bits);
  }
  // 200 degrees is -160 degrees.
  _FPOINT east, west;
  converter.Forward(_FPOINT(200, 10), east);
  converter.Forward(_FPOINT(-160, 10), west);
  EXPECT_EQ(east.x, west.x);
  EXPECT_EQ(east.y, west.y);

  struct Parameters {
    double a, originLat, meridian;
    int bits;
  } parameters[] = {{0, 0, 0, kMercatorAxisError},
                    {-1, 0, 0, kMercatorAxisError},
                    {6378137, 89.995 * kRad, 0, kMercatorOriginLatitudeError},
                    {6378137, -1.5707, 0, kMercatorOriginLatitudeError},
                    {6378137, 0, -3.2, kMercatorMeridianError},
                    {6378137, 0, 6.3, kMercatorMeridianError},
                    {0, 2, 7, kMercatorAxisError | kMercatorOriginLatitudeError | kMercatorMeridianError}};
  _FPOINT before;
  converter.Forward(_FPOINT(139, 35), before);
  for (const Parameters& p : parameters) {
    double scale = -1;
    EXPECT_EQ(converter.SetParameters(p.a, p.a, p.originLat, p.meridian, 100, 200, &scale), p.bits);
    EXPECT_EQ(scale, -1) << "no scale on an error";
  }
  _FPOINT after;
  converter.Forward(_FPOINT(139, 35), after);
  EXPECT_EQ(after.x, before.x) << "an error changes nothing";
  EXPECT_EQ(after.y, before.y);
  // The scale at the latitude of true scale: cos(phi) / sqrt(1 - e2 sin2(phi)).
  double scale = 0;
  ASSERT_EQ(converter.SetParameters(6378137.0, kGrs80B, 35 * kRad, 0, 0, 0, &scale), 0);
  const double e2 = 2 / 298.257222101 - 1 / (298.257222101 * 298.257222101);
  EXPECT_NEAR(scale, std::cos(35 * kRad) / std::sqrt(1 - e2 * std::pow(std::sin(35 * kRad), 2)), 1e-15);
  // The origin and the central meridian above pi.
  ASSERT_EQ(converter.SetParameters(6378137.0, 6378137.0, 0, 200 * kRad, 10, 20), 0);
  converter.Forward(_FPOINT(-160, 0), out);
  EXPECT_NEAR(out.x, 10, 1e-9);
  EXPECT_NEAR(out.y, 20, 1e-9);
}

}  // namespace
