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
  // South of the UTM zones' reach the system gives no place for a
  // longitude and latitude either.
  {
    int unused = 0;
    _FPOINT out(1, 2);
    EXPECT_EQ(utm.FromLonLat(_FPOINT(141, -85), out, unused), 0);
    EXPECT_TRUE(NoCoordinates(out));
    EXPECT_EQ(utm.FromLonLat(_FPOINT(141, -80), out, unused), 1);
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

namespace {

// ConvertPoints answers failure for every point it cannot convert, and
// such a point has no coordinates; a success never carries a NaN.
TEST(CoordInvalidInput, ConvertPointsAnswersFailureAndNeverSucceedsWithNaN) {
  CoordInfo degrees = System(kCoordDegrees, 0, 0);
  CoordInfo utm = System(kCoordPlane, 0, 54);
  struct Case {
    const char* name;
    CoordInfo from, to;
    _FPOINT point;
  } cases[] = {
      {"degrees to UTM at 90 N", degrees, utm, _FPOINT(141, 90)},
      {"degrees to UTM at 91 N", degrees, utm, _FPOINT(141, 91)},
      {"degrees to UTM at 91 S", degrees, utm, _FPOINT(141, -91)},
      {"degrees to UTM of NaN", degrees, utm, _FPOINT(std::nan(""), 38)},
      {"degrees to UTM of NaN latitude", degrees, utm, _FPOINT(141, std::nan(""))},
      {"plane zone 0 to degrees", System(kCoordPlane, 0, 0), degrees, _FPOINT(1000, 2000)},
      {"plane zone 20 to degrees", System(kCoordPlane, 20, 0), degrees, _FPOINT(1000, 2000)},
      {"plane zone -1 to degrees", System(kCoordPlane, -1, 0), degrees, _FPOINT(1000, 2000)},
      {"plane zone 20 to UTM", System(kCoordPlane, 20, 0), utm, _FPOINT(1000, 2000)},
      {"degrees of longitude 499 to plane zone 9", degrees, System(kCoordPlane, 9, 0), _FPOINT(499, 36)},
      {"degrees of longitude -40 to plane zone 9", degrees, System(kCoordPlane, 9, 0), _FPOINT(-40, 36)},
      {"UTM of NaN to degrees", utm, degrees, _FPOINT(std::nan(""), 4000000)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const _FPOINT good(141, 38, 3);
    _FPOINT in[2] = {good, c.point};
    in[1].z = 7;
    if (c.from.IsCoordType(kCoordPlane) && !c.from.IsUtm()) in[0] = _FPOINT(1000, 2000, 3);
    if (c.from.IsUtm()) in[0] = _FPOINT(500000, 4200000, 3);
    _FPOINT out[2];
    EXPECT_EQ(CoordInfo::ConvertPoints(c.from, in, c.to, out, 2), 0);
    EXPECT_TRUE(NoCoordinates(out[1]));
    EXPECT_EQ(out[1].z, 7);
    // Alone, the good point converts with success and coordinates.
    _FPOINT single;
    const int answer = CoordInfo::ConvertPoints(c.from, &in[0], c.to, &single, 1);
    if (answer == 1) EXPECT_TRUE(std::isfinite(single.x) && std::isfinite(single.y));
  }
}

TEST(CoordInvalidInput, PlaneZonesRefuseLongitudesOffTheGlobeOrTheFarSide) {
  for (const _FPOINT& p : {_FPOINT(499, 36), _FPOINT(-40, 36), _FPOINT(139.8, 91), _FPOINT(-181, 36)}) {
    for (int given : {0, 9}) {
      SCOPED_TRACE(std::to_string(p.x) + " " + std::to_string(p.y) + " zone " + std::to_string(given));
      int zone = given;
      _FPOINT out(1, 2);
      EXPECT_EQ(CoordInfo::LonLatToPlaneZone(p, zone, out, 1), 0);
      EXPECT_EQ(out.x, 1);  // left as it was
      EXPECT_EQ(zone, given);
    }
  }
  // Still converted: a point of the zone, and one far west of it on the same side of the earth.
  for (const _FPOINT& p : {_FPOINT(139.8, 36), _FPOINT(100, 10)}) {
    int zone = 9;
    _FPOINT out;
    EXPECT_EQ(CoordInfo::LonLatToPlaneZone(p, zone, out, 1), 1);
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
  }
}

// Degrees, plane zones and UTM of the Tokyo datum into those of a JGD
// datum and back go through the datum shift: cs2cs with the same three
// geocentric shifts (no grid is loaded in the tests).
TEST(CoordInvalidInput, TwoDatumsConvertThroughTheDatumShiftAsCs2cs) {
  if (!Cs2csAvailable()) GTEST_SKIP() << "cs2cs not installed";
  auto system = [](int type, int datum, int zone, int utm) {
    CoordInfo ci = System(type, zone, utm);
    CoordBlock b = ci.GetBlock();
    b.JGD = static_cast<uint8_t>(datum);
    ci.SetBlock(b);
    return ci;
  };
  const std::string tokyo = "+ellps=bessel +towgs84=-146.414,507.337,680.507";
  const std::string jgd = "+ellps=GRS80 +towgs84=0,0,0";
  const std::string zone9 = "+proj=tmerc +lat_0=36 +lon_0=139.833333333333333 +k=0.9999 +x_0=0 +y_0=0 ";
  const std::string utm54 = "+proj=utm +zone=54 ";
  const std::vector<_FPOINT> lonlat = {{139.7, 35.6}, {140.1, 36.4}, {141.3, 38.2}, {139.1, 35.1}};
  struct Case {
    const char* name;
    CoordInfo from, to;
    std::string fromProj, toProj;
    bool fromDegrees;
  } cases[] = {
      {"Tokyo degrees to JGD2000 degrees", system(kCoordDegrees, 0, 0, 0), system(kCoordDegrees, 1, 0, 0),
       "+proj=longlat " + tokyo, "+proj=longlat " + jgd, true},
      {"JGD2011 degrees to Tokyo degrees", system(kCoordDegrees, 2, 0, 0), system(kCoordDegrees, 0, 0, 0),
       "+proj=longlat " + jgd, "+proj=longlat " + tokyo, true},
      {"Tokyo zone 9 to JGD2011 zone 9", system(kCoordPlane, 0, 9, 0), system(kCoordPlane, 2, 9, 0), zone9 + tokyo,
       zone9 + jgd, false},
      {"JGD2000 UTM 54 to Tokyo degrees", system(kCoordPlane, 1, 0, 54), system(kCoordDegrees, 0, 0, 0),
       utm54 + jgd, "+proj=longlat " + tokyo, false},
      {"Tokyo degrees to JGD2011 UTM 54", system(kCoordDegrees, 0, 0, 0), system(kCoordPlane, 2, 0, 54),
       "+proj=longlat " + tokyo, utm54 + jgd, true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The source points: the degrees in the source system.
    std::vector<_FPOINT> in;
    CoordInfo sourceDegrees = system(kCoordDegrees, c.from.GetBlock().JGD, 0, 0);
    for (const _FPOINT& p : lonlat) {
      _FPOINT q = p;
      if (!c.fromDegrees) ASSERT_EQ(CoordInfo::ConvertPoints(sourceDegrees, &p, c.from, &q, 1), 1);
      in.push_back(q);
    }
    std::vector<CoordPair> pairs;
    for (const _FPOINT& p : in) pairs.push_back({p.x, p.y});
    const std::vector<CoordPair> want = RunCs2cs(c.fromProj, c.toProj, pairs);
    ASSERT_EQ(want.size(), in.size());
    std::vector<_FPOINT> out(in.size());
    ASSERT_EQ(CoordInfo::ConvertPoints(c.from, in.data(), c.to, out.data(), static_cast<int>(in.size())), 1);
    const bool degreesOut = c.to.IsDegrees();
    // A millimetre (1e-8 degrees); towards Tokyo three: the program's inverse
    // keeps the point's Tokyo height at 0, as its forward shift does, where
    // cs2cs takes the JGD height as 0, 2 mm apart.
    const double metres = c.to.IsTokyoDatum() ? 3e-3 : 1e-3;
    for (size_t i = 0; i < in.size(); ++i) {
      EXPECT_NEAR(out[i].x, want[i].first, degreesOut ? metres * 1e-5 : metres) << i;
      EXPECT_NEAR(out[i].y, want[i].second, degreesOut ? metres * 1e-5 : metres) << i;
      // Hundreds of metres apart: the shift was made.
      EXPECT_GT(std::hypot(out[i].x - in[i].x, out[i].y - in[i].y), degreesOut && c.fromDegrees ? 1e-3 : 1) << i;
    }
  }
}

}  // namespace
