// A GPS or photo position (longitude and latitude of the world datum)
// placed in a system and taken back out: on Tokyo-datum systems the datum
// shift comes first, so the place is where cs2cs puts the same WGS 84
// position in the system's EPSG code; on JGD systems nothing is shifted.
// Without the TKY2JGD grid the shift is the geocentric one cs2cs also takes
// (EPSG:15484); it keeps the height where cs2cs keeps the ellipsoidal height,
// which moves the place by about 2 mm.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "coord_block_fixture.h"
#include "crs/coord_info.h"
#include "cs2cs_runner.h"

namespace {

CoordInfo JapanDegrees(int datum) {
  CoordBlock b;
  GetBuiltinCoordBlock(&b);
  b.Type = kCoordDegrees;
  b.JGD = static_cast<uint8_t>(datum);
  b.DegQP[0] = _FPOINT(122, 24);
  b.DegQP[1] = _FPOINT(122, 46);
  b.DegQP[2] = _FPOINT(154, 46);
  b.DegQP[3] = _FPOINT(154, 24);
  return CoordInfoOfBlock(b);
}

TEST(CoordInfoWorldLonLat, GpsPositionsLieWhereCs2csPutsThemInEverySystem) {
  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs is not installed";
  struct System {
    const char* epsg;
    CoordInfo info;
    bool degrees;
    bool eastingFirst;  // cs2cs's axis order of the UTM codes
  };
  const std::vector<System> systems = {
      {"EPSG:30169", CoordInfoOfBlock(PlaneExtentBlock(9, 0, 0, -60000, -60000, 60000, 60000)), false, false},
      {"EPSG:2451", CoordInfoOfBlock(PlaneExtentBlock(9, 0, 1, -60000, -60000, 60000, 60000)), false, false},
      {"EPSG:6677", CoordInfoOfBlock(PlaneExtentBlock(9, 0, 2, -60000, -60000, 60000, 60000)), false, false},
      {"EPSG:30171", CoordInfoOfBlock(PlaneExtentBlock(11, 0, 0, -60000, -60000, 60000, 60000)), false, false},
      {"EPSG:3095", CoordInfoOfBlock(PlaneExtentBlock(0, 54, 0, 300000, 3800000, 500000, 4000000)), false, true},
      {"EPSG:3100", CoordInfoOfBlock(PlaneExtentBlock(0, 54, 1, 300000, 3800000, 500000, 4000000)), false, true},
      {"EPSG:4301", JapanDegrees(0), true, false},
      {"EPSG:4612", JapanDegrees(1), true, false},
  };
  // Longitude, latitude: Tokyo, Yokohama, Chiba, Sapporo, Kushiro (zones IX and XI see them far out, as GPS does).
  const std::vector<CoordPair> lonLats = {{139.7671, 35.6812}, {139.6380, 35.4437}, {140.1233, 35.6074},
                                          {141.3544, 43.0621}, {144.3815, 42.9849}};
  std::vector<CoordPair> latLons;
  for (const auto& [lon, lat] : lonLats) latLons.emplace_back(lat, lon);
  int wrong = 0;
  for (System system : systems) {
    const std::vector<CoordPair> expected = RunCs2cs("EPSG:4326", system.epsg, latLons);
    ASSERT_EQ(expected.size(), lonLats.size()) << system.epsg;
    for (size_t i = 0; i < lonLats.size(); ++i) {
      _FPOINT placed;
      int zone = 0;
      ASSERT_TRUE(system.info.FromWorldLonLat(_FPOINT(lonLats[i].first, lonLats[i].second), placed, zone))
          << system.epsg << " point " << i;
      // cs2cs answers latitude/longitude and northing/easting first, the
      // UTM codes easting first.
      const double x = system.eastingFirst ? expected[i].first : expected[i].second;
      const double y = system.eastingFirst ? expected[i].second : expected[i].first;
      const double tolerance = system.degrees ? 1e-7 : 0.005;
      if (std::fabs(placed.x - x) > tolerance || std::fabs(placed.y - y) > tolerance) {
        ++wrong;
        ADD_FAILURE() << system.epsg << " point " << i << ": " << placed.x << ", " << placed.y << " where cs2cs puts "
                      << x << ", " << y;
      }
      // Back out, where the GPS position was.
      _FPOINT back;
      ASSERT_TRUE(system.info.ToWorldLonLat(placed, back)) << system.epsg << " point " << i;
      EXPECT_NEAR(back.x, lonLats[i].first, 1e-8) << system.epsg << " point " << i;
      EXPECT_NEAR(back.y, lonLats[i].second, 1e-8) << system.epsg << " point " << i;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A position that is no place on Earth is not placed.
TEST(CoordInfoWorldLonLat, APositionThatIsNoPlaceIsRefused) {
  CoordInfo tokyo = CoordInfoOfBlock(PlaneExtentBlock(9, 0, 0, -60000, -60000, 60000, 60000));
  _FPOINT placed;
  int zone = 0;
  EXPECT_FALSE(tokyo.FromWorldLonLat(_FPOINT(std::nan(""), 35.0), placed, zone));
  EXPECT_FALSE(tokyo.FromWorldLonLat(_FPOINT(139.0, 95.0), placed, zone));
}

}  // namespace
