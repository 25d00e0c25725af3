// Coordinates the conversions must refuse rather than answer with a number:
// points without coordinates, UTM zones that name no zone, latitudes the
// projection does not reach, plane zones outside 1..19; and the UTM inverse
// against cs2cs across and beyond the 100-900 km of easting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "crs/convert2000.h"
#include "crs/coord_info.h"
#include "crs/plane_converter.h"
#include "crs/tile_arithmetic.h"
#include "crs/tokyo_jgd_grid.h"
#include "cs2cs_runner.h"

namespace {

CoordInfo System(int type, int zone, int utm_zone) {
  CoordInfo ci;
  CoordBlock b = ci.GetBlock();
  b.Type = type;
  b.JGD = 1;
  b.RectKei = zone;
  b.UtmZone = utm_zone;
  b.Centre = _FPOINT(141, 38);
  ci.SetBlock(b);
  return ci;
}

bool NoCoordinates(const _FPOINT& p) { return std::isnan(p.x) && std::isnan(p.y); }

TEST(CoordInvalidInput, TokyoToJgdOfAPointWithoutCoordinates) {
  Convert2000 converter;
  converter.CountAll = 1;
  for (const _FPOINT& p : {_FPOINT(std::nan(""), 35), _FPOINT(139, std::nan("")), _FPOINT(INFINITY, 35)}) {
    _FPOINT out(1, 2);
    EXPECT_EQ(converter.TokyoToJgd(p, out), kTokyoJgdInvalidPoint);
    EXPECT_TRUE(NoCoordinates(out));
    out = _FPOINT(1, 2);
    EXPECT_EQ(converter.JgdToTokyo(p, out), kTokyoJgdInvalidPoint);
    EXPECT_TRUE(NoCoordinates(out));
  }
  EXPECT_EQ(converter.Converted, 0);  // not even while every code counts
  EXPECT_EQ(converter.Failed, 6);
}

TEST(CoordInvalidInput, UtmZonesThatNameNoZoneAreRefused) {
  CoordInfo degrees = System(kCoordDegrees, 0, 0);
  for (int zone : {61, 100, -5, 255}) {
    SCOPED_TRACE(zone);
    CoordInfo utm = System(kCoordPlane, 0, zone);
    ASSERT_TRUE(utm.IsUtm());
    _FPOINT out(1, 2);
    EXPECT_EQ(utm.ToLonLat(_FPOINT(500000, 4200000), out), 0);
    EXPECT_TRUE(NoCoordinates(out));
    int unused = 0;
    out = _FPOINT(1, 2);
    EXPECT_EQ(utm.FromLonLat(_FPOINT(141, 38), out, unused), 0);
    EXPECT_TRUE(NoCoordinates(out));
    _FPOINT in(141, 38, 7), converted;
    EXPECT_EQ(CoordInfo::ConvertPoints(degrees, &in, utm, &converted, 1), 0);
    EXPECT_TRUE(NoCoordinates(converted));
    EXPECT_EQ(converted.z, 7);
  }
}

TEST(CoordInvalidInput, LatitudesBeyondTheProjectionAreRefused) {
  CoordInfo degrees = System(kCoordDegrees, 0, 0);
  CoordInfo utm = System(kCoordPlane, 0, 54);
  for (double lat : {90.0, -90.0, 89.995, std::nan("")}) {
    SCOPED_TRACE(lat);
    _FPOINT in(141, lat), out;
    CoordInfo::ConvertPoints(degrees, &in, utm, &out, 1);
    EXPECT_TRUE(NoCoordinates(out));
    int unused = 0;
    EXPECT_EQ(utm.FromLonLat(in, out, unused), 0);
  }
  // 89.9 still goes there and back.
  _FPOINT in(141, 89.9), out, back;
  CoordInfo::ConvertPoints(degrees, &in, utm, &out, 1);
  CoordInfo::ConvertPoints(utm, &out, degrees, &back, 1);
  EXPECT_NEAR(back.y, 89.9, 1e-9);
}

TEST(CoordInvalidInput, PlaneZonesOutsideTheTableAreRefused) {
  PlaneConverter converter(PlaneConverter::kToPlane);
  ASSERT_EQ(converter.SetZoneToPlane(12, 1), 1);
  const _FPOINT origin = converter.origin();
  for (int zone : {0, 20, -1, 100}) {
    EXPECT_EQ(converter.SetZoneToPlane(zone, 1), 0) << zone;
    EXPECT_EQ(converter.SetZoneToLonLat(zone, 0), 0) << zone;
    EXPECT_EQ(converter.zone(), 12) << zone;
    EXPECT_EQ(converter.origin().x, origin.x) << zone;
    EXPECT_EQ(converter.datum_flag(), 1) << zone;
  }
  for (const _FPOINT& p : {_FPOINT(std::nan(""), 35), _FPOINT(139, std::nan(""))}) {
    int zone = 0;
    _FPOINT out(1, 2);
    EXPECT_EQ(CoordInfo::LonLatToPlaneZone(p, zone, out, 1), 0);
    EXPECT_EQ(zone, 0);  // no zone is chosen for a point without coordinates
    EXPECT_EQ(PlaneZoneForPoint(p, nullptr, 0), 0);
  }
}

TEST(CoordInvalidInput, PlaneToDegreesAndDegreesToUtmOutsideTheirRangeFail) {
  for (int zone : {0, 20, -1}) {
    _FPOINT out(1, 2);
    EXPECT_EQ(CoordInfo::PlaneZoneToLonLatStatic(zone, _FPOINT(1000, 2000), out, 1), 0) << zone;
  }
  for (double lat : {90.0, 91.0, -91.0}) {
    _FPOINT out(1, 2);
    EXPECT_EQ(CoordInfo::LonLatToLocalTmStatic(_FPOINT(141, lat), out, 141, 1), 0) << lat;
    EXPECT_TRUE(NoCoordinates(out)) << lat;
  }
}

TEST(CoordInvalidInput, TileColumnsStayInsideTheGrid) {
  const struct {
    double lon;
    int z;
    double column;
  } cases[] = {
      {180, 0, std::nextafter(1.0, 0.0)}, {180, 3, std::nextafter(8.0, 0.0)}, {-180, 3, 0},
      {190, 0, 10.0 / 360},              {-190, 3, 8 * 350.0 / 360},          {540, 2, std::nextafter(4.0, 0.0)},
      {139.7671, 15, 32768 * 319.7671 / 360},
  };
  for (const auto& c : cases) {
    double column = -1, row = -1;
    ASSERT_EQ(LonLatToTileXY(c.lon, 35, c.z, &column, &row), 1);
    EXPECT_NEAR(column, c.column, 1e-9) << c.lon << " z" << c.z;
    EXPECT_GE(column, 0);
    EXPECT_LT(column, 1 << c.z);
  }
}

// Zone 54 points from 20 km to 980 km of easting: the inverse agrees with
// cs2cs everywhere, with no step where 100 km and 900 km are crossed.
TEST(CoordInvalidInput, UtmInverseUsesTheFullSeriesAcrossTheZone) {
  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs not installed";
  CoordInfo degrees = System(kCoordDegrees, 0, 0);
  CoordInfo utm = System(kCoordPlane, 0, 54);
  std::vector<_FPOINT> points;
  for (double e : {20000.0, 99999.0, 99999.999, 100000.001, 100001.0, 500000.0, 899999.0, 899999.999,
                   900000.001, 900001.0, 980000.0})
    for (double n : {3500000.0, 4500000.0}) points.emplace_back(e, n);
  std::vector<CoordPair> pairs;
  for (const _FPOINT& p : points) pairs.emplace_back(p.x, p.y);
  const std::vector<CoordPair> want = RunCs2cs("EPSG:3100", "EPSG:4612", pairs);
  ASSERT_EQ(want.size(), points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    _FPOINT out;
    CoordInfo::ConvertPoints(utm, &points[i], degrees, &out, 1);
    // 5e-9 degree is about half a millimetre.
    EXPECT_NEAR(out.y, want[i].first, 5e-9) << points[i].x << " " << points[i].y;
    EXPECT_NEAR(out.x, want[i].second, 5e-9) << points[i].x << " " << points[i].y;
  }
}

}  // namespace
