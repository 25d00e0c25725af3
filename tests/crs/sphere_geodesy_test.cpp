#include "crs/sphere_geodesy.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SphereGeodesy, DistanceDestinationAndAzimuth) {
  const double degree = 6371012 * std::acos(-1.0) / 180;
  EXPECT_NEAR(degree, SphereDistance(35, 139, 36, 139), 1e-6);
  EXPECT_NEAR(0, SphereDistance(35, 139, 35, 139), 0.1);  // the law of cosines is coarse at a point

  double lat = 0, lon = 0;
  SphereDestination(35, 139, 0, 45, &lat, &lon);
  EXPECT_NEAR(35, lat, 1e-9);
  EXPECT_NEAR(139, lon, 1e-9);
  SphereDestination(35, 139, 1000, 90, &lat, &lon);
  EXPECT_NEAR(1000, SphereDistance(35, 139, lat, lon), 1e-3);
  EXPECT_GT(lon, 139);

  struct Case {
    double lat2, lon2;
    int flags;
    double low, high;
  };
  const Case cases[] = {
      {36, 139, 0, 0, 0},                  // north
      {34, 139, 0, 180, 180},              // south
      {35, 140, 0, 90, 90},                // east along the parallel
      {35, 138, 0, 270, 270},              // west
      {36, 138, 0, 270, 360},              // north-west
      {36, 140, 0, 0, 90},                 // north-east
      {34, 140, 0, 90, 180},               // south-east
      {34, 138, 0, 180, 270},              // south-west
      {36, 138, kAzimuthSigned, -90, 0},   // north-west folded
  };
  for (const Case& c : cases) {
    const double az = GeodeticAzimuth(35, 139, c.lat2, c.lon2, c.flags);
    EXPECT_GE(az, c.low - 1e-9) << c.lat2 << " " << c.lon2;
    EXPECT_LE(az, c.high + 1e-9) << c.lat2 << " " << c.lon2;
  }
  EXPECT_EQ(360, GeodeticAzimuth(35, 139, 35, 139, 0));
  // The azimuth leads to the target.
  const double az = GeodeticAzimuth(35, 139, 34.99, 139.02, 0);
  SphereDestination(35, 139, SphereDistance(35, 139, 34.99, 139.02), az, &lat, &lon);
  EXPECT_NEAR(34.99, lat, 1e-6);
  EXPECT_NEAR(139.02, lon, 1e-6);
}
