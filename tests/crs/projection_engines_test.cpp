// Transverse Mercator, UTM and plane-zone engines: range errors, zones and
// the fixed points the formulas must meet.
#include <gtest/gtest.h>

#include <cmath>

#include "crs/plane_zone_table.h"
#include "crs/utm_converter.h"
#include "foundation/qy_scoped_hook.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;

TEST(UtmZones, ZoneOfLongitudeAndCentralMeridians) {
  struct Case { double lon; int zone; int cm; } cases[] = {
      {-0.5, 30, 357}, {179.9, 60, 177}, {180, 1, 183}, {139.7, 54, 141}, {0, 31, 3},
      {-1, 30, 357},   {360, 31, 363},   {-179, 1, 183}, {537, 60, 177}};
  for (const auto& c : cases) {
    EXPECT_EQ(UtmZoneOfLongitude(c.lon), c.zone) << c.lon;
    EXPECT_EQ(CentralMeridianOfLongitude(c.lon), c.cm) << c.lon;
  }
  EXPECT_EQ(UtmZoneCentralMeridian(54), 141);
  EXPECT_EQ(UtmZoneCentralMeridian(1), -177);
  UtmZoneCentralMeridian(0x7FFFFFFF);  // a damaged zone must not overflow (checked under UBSan)
  EXPECT_EQ(UtmZoneOfLongitude(NAN), 0);
  double lon = -400, lat = 100;
  FoldLongitude360(&lon, &lat);
  EXPECT_DOUBLE_EQ(lon, -40);
  EXPECT_DOUBLE_EQ(lat, 100 - 180);
}

TEST(UtmConverter, GeodeticToUtmZoneRules) {
  struct Case { double lat, lon; int override_zone; int zone; } cases[] = {
      {60, 5, 0, 32}, {75, 10, 0, 33}, {35, 139, 54, 54}, {35, 130, 54, 54},
      {35, -0.5, 0, 30}, {10, 179.9, 0, 60}, {10, 180, 0, 1}, {57, 2, 0, 31}, {73, 40, 0, 37}};
  for (const auto& c : cases) {
    UtmConverter u;
    ASSERT_EQ(u.SetEllipsoid(6378137.0, 1 / 298.257222101, c.override_zone), 0);
    char letter = 0;
    int zone = 0;
    double e = 0, n = 0;
    EXPECT_EQ(u.GeodeticToUtm(c.lat * kDeg, c.lon * kDeg, &letter, &zone, &e, &n), 0);
    EXPECT_EQ(zone, c.zone) << c.lat << " " << c.lon;
    EXPECT_EQ(letter, 'N');
  }
}

TEST(UtmConverter, RangeErrorsAreBitSets) {
  UtmConverter u;
  char letter = 0;
  int zone = -7;
  double e = 123, n = 456;
  EXPECT_EQ(u.GeodeticToUtm(91 * kDeg, 0, &letter, &zone, &e, &n), 1);
  EXPECT_EQ(u.GeodeticToUtm(-81 * kDeg, 0, &letter, &zone, &e, &n), 1);
  EXPECT_EQ(u.GeodeticToUtm(0, 7.0, &letter, &zone, &e, &n), 2);
  EXPECT_EQ(u.GeodeticToUtm(NAN, NAN, &letter, &zone, &e, &n), 3);
  EXPECT_EQ(zone, -7);
  EXPECT_EQ(e, 123);
  EXPECT_EQ(u.SetParameters(6378137, 1 / 298.257222101, 0, 0, 0, 0, 0.2), 0x100);
  EXPECT_EQ(u.SetParameters(-1, 1 / 100.0, 2, 7, 0, 0, 1), 0x40 | 0x80 | 0x10 | 0x20);
  EXPECT_EQ(u.SetParameters(6378137, NAN, NAN, NAN, 0, 0, NAN), 0x80 | 0x10 | 0x20 | 0x100);
  EXPECT_EQ(u.SetEllipsoid(0, 1 / 298.0, 61), 0x80 | 0x40);
  EXPECT_EQ(u.SetEllipsoid(6378137, 1 / 200.0, -1), 0x100 | 0x40);
  double lat = 0, lon = 0;
  // A zone must be set before the inverse; easting 50000 is out of range
  // but a position is still delivered.
  EXPECT_EQ(u.UtmToGeodetic(0, 'N', 500000, 3900000, &lat, &lon) & 0x10, 0x10);
  EXPECT_EQ(u.UtmToGeodetic(54, 'X', 500000, 3900000, &lat, &lon), 0x20);
  EXPECT_EQ(u.UtmToGeodetic(54, 'N', 50000, 3900000, &lat, &lon) & 4, 4);
  EXPECT_TRUE(std::isfinite(lat) && std::isfinite(lon));
  EXPECT_NE(u.UtmToGeodetic(54, 'N', NAN, NAN, &lat, &lon) & (4 | 8), 0);
  double lo = 0, la = 0;
  u.SetZoneFromLongitude(141);
  EXPECT_EQ(u.UtmToLonLat(NAN, 3900000, &lo, &la, 1), 0);
  EXPECT_EQ(u.LonLatToUtm(141, 95, &e, &n, 1, 1), 0);
  EXPECT_EQ(u.LonLatToUtm(NAN, 35, &e, &n, 1, 1), 0);
}

TEST(UtmConverter, ScaleFactorErrorKeepsThePreviousSetUp) {
  UtmConverter u;
  ASSERT_EQ(u.SetParameters(6378137, 1 / 298.257222101, 0, 141 * kDeg, 500000, 0, 0.9996), 0);
  double e1 = 0, n1 = 0, e2 = 0, n2 = 0;
  u.TransverseMercatorForward(35 * kDeg, 140 * kDeg, &e1, &n1);
  EXPECT_EQ(u.SetParameters(6378137, 1 / 298.257222101, 0, 0, 0, 0, 0.2), 0x100);
  u.TransverseMercatorForward(35 * kDeg, 140 * kDeg, &e2, &n2);
  EXPECT_EQ(e1, e2);
  EXPECT_EQ(n1, n2);
  // More than nine degrees from the central meridian: a warning with a result.
  EXPECT_EQ(u.TransverseMercatorForward(35 * kDeg, 151 * kDeg, &e2, &n2), 0x200);
}

TEST(UtmConverter, SouthernPointWithoutLetterRoundTrips) {
  UtmConverter u;
  double e = 0, n = 0, lon = 0, lat = 0;
  ASSERT_EQ(u.LonLatToUtm(147, -33, &e, &n, 1, 1), 1);
  EXPECT_LT(n, 0);
  ASSERT_EQ(u.UtmToLonLat(e, n, &lon, &lat, 1), 1);
  EXPECT_NEAR(lon, 147, 1e-9);
  EXPECT_NEAR(lat, -33, 1e-9);
}

TEST(UtmConverter, DegreeSpanLengthsAreMetresOfTheSpan) {
  UtmConverter u;
  double de = 0, dn = 0;
  EXPECT_EQ(u.DegreeSpanToUtmLengths(139.5, 35.5, 1.0 / 3600, &de, &dn), 1);
  EXPECT_NEAR(de, 25.5, 0.3);  // one arc-second of longitude at 35.5 N
  EXPECT_NEAR(dn, 30.6, 0.3);
  EXPECT_EQ(u.GetZone(), 54);
}

TEST(PlaneZones, OriginsMapToZeroAndBack) {
  const PlaneZoneTable& table = GetPlaneZoneTable();
  for (int flag = 0; flag <= 1; ++flag) {
    for (int zone = 1; zone <= 19; ++zone) {
      _FPOINT origin, plane, back;
      PlaneZoneOriginDegrees(zone, &origin);
      origin.z = 7;
      ASSERT_EQ(LonLatToPlaneZoneCore(table, zone, flag, origin, &plane), 1);
      EXPECT_NEAR(plane.x, 0, 1e-9);
      EXPECT_NEAR(plane.y, 0, 1e-9);
      EXPECT_EQ(plane.z, 7);
      ASSERT_EQ(PlaneZoneToLonLat(table, zone, flag, _FPOINT(0, 0, 3), &back), 1);
      EXPECT_EQ(back.x, origin.x);
      EXPECT_EQ(back.y, origin.y);
      EXPECT_EQ(back.z, 3);
    }
  }
}

TEST(PlaneZones, CentralMeridianGivesEastingZeroAndScaledArc) {
  const PlaneZoneTable& table = GetPlaneZoneTable();
  const PlaneConverter& conv = table.Converter(3, 9);
  _FPOINT plane;
  LonLatToPlaneZoneCore(table, 9, 1, _FPOINT(139 + 50.0 / 60, 37.2), &plane);
  EXPECT_NEAR(plane.x, 0, 1e-9);
  EXPECT_NEAR(plane.y, 0.9999 * (conv.MeridianArc(37.2 * kDeg) - conv.MeridianArc(36 * kDeg)),
              1e-6);
}

TEST(PlaneZones, BadZoneOrFlagLeavesOutputUntouched) {
  const PlaneZoneTable& table = GetPlaneZoneTable();
  struct Case { int zone, flag; } cases[] = {{0, 1}, {20, 1}, {9, 2}, {-3, 0}, {9, -1}};
  for (const auto& c : cases) {
    _FPOINT out(1, 2, 3);
    EXPECT_EQ(LonLatToPlaneZoneCore(table, c.zone, c.flag, _FPOINT(139, 35), &out), 0);
    EXPECT_EQ(PlaneZoneToLonLat(table, c.zone, c.flag, _FPOINT(0, 0), &out), 0);
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.y, 2);
  }
  _FPOINT o(5, 6);
  EXPECT_EQ(PlaneZoneOrigin(0, &o), 0);
  EXPECT_EQ(PlaneZoneOrigin(20, &o), 0);
  EXPECT_EQ(o.x, 5);
}

TEST(PlaneZones, ZoneForPoint) {
  EXPECT_EQ(PlaneZoneForPoint(_FPOINT(139.7, 35.7), nullptr, 0), 9);
  _FPOINT o11;
  PlaneZoneOriginDegrees(11, &o11);
  _FPOINT origin;
  EXPECT_EQ(PlaneZoneForPoint(o11, &origin, 999), 11);
  EXPECT_NEAR(origin.x, (140 + 15.0 / 60) * kDeg, 1e-15);
  EXPECT_EQ(PlaneZoneForPoint(_FPOINT(o11.x + 1e-6, o11.y), nullptr, 999), 0);
  EXPECT_EQ(PlaneZoneForPoint(_FPOINT(139.7, 35.7), nullptr, 5), 0);
  {
    QyScopedHook selector(&SetPlaneZoneSelector, [](double, double) { return 12; });
    EXPECT_EQ(PlaneZoneForPoint(_FPOINT(139.7, 35.7), nullptr, 0), 12);
  }
  {
    QyScopedHook selector(&SetPlaneZoneSelector, [](double, double) { return 0; });
    EXPECT_EQ(PlaneZoneForPoint(_FPOINT(139.7, 35.7), nullptr, 0), 9);
  }
}

TEST(PlaneZones, ZoneFromOriginAndDms) {
  EXPECT_EQ(QyZoneFromOrigin(139.8333333, 36), 9);
  EXPECT_EQ(QyZoneFromOrigin(139.9, 36.05), 9);
  EXPECT_EQ(QyZoneFromOrigin(139.95, 36), 0);
  EXPECT_EQ(QyZoneFromOrigin(142, 26), 14);
  EXPECT_EQ(QyZoneFromOrigin(131, 33), 2);
  EXPECT_EQ(QyZoneFromOrigin(131, 26), 17);
  EXPECT_EQ(PlaneZoneOriginDms({139, 50, 0}), 139.83333333333334);
}

TEST(Ellipsoids, TableRecords) {
  EXPECT_STREQ(EllipsoidTable(0).name, "Bessel");
  EXPECT_STREQ(EllipsoidTable(1).name, "GRS-80");
  EXPECT_DOUBLE_EQ(EllipsoidTable(1).e2, 0.0066943800229007876);
}

}  // namespace

#include "crs/conic_formulas.h"
#include "crs/tm_series.h"

namespace {

// The Lambert conformal conic of two parallels against PROJ: cs2cs +proj=lcc
// +lat_1=38 +lat_2=33 +lat_0=30 +lon_0=140 +x_0=100000 +y_0=200000
// +ellps=GRS80 gives these metres; the inverse gives the degrees back. The
// paper form is the same without false offsets, with the origin at the
// middle parallel, in millimetres at the scale value.
TEST(SeriesAndConics, LambertConformalConicAgreesWithProj) {
  struct Row {
    double lon, lat, x, y;
  };
  const Row rows[] = {{139.5, 35.2, 54509.922164, 777161.188801},
                      {141.2, 31.0, 214841.710721, 311870.620068},
                      {140, 30, 100000, 200000},
                      {135, 40, -327712.796828, 1320646.632198}};
  Lambert2 lcc(38, 33, _FPOINT(140, 30, 0), 25000, 6378137, 1 / 298.257222101, 200000, 100000);
  const double origin[2] = {140, 30};
  double paperOrigin[2];
  lcc.Forward(origin, paperOrigin);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.lon);
    _FPOINT plane, back;
    EXPECT_EQ(0, lcc.ForwardPoint(_FPOINT(r.lon, r.lat, 0), plane));
    EXPECT_NEAR(r.x, plane.x, 1e-4);
    EXPECT_NEAR(r.y, plane.y, 1e-4);
    EXPECT_EQ(1, lcc.InversePoint(_FPOINT(r.x, r.y, 0), back));
    EXPECT_NEAR(r.lon, back.x, 1e-9);
    EXPECT_NEAR(r.lat, back.y, 1e-9);
    const double lonLat[2] = {r.lon, r.lat};
    double paper[2];
    EXPECT_EQ(0, lcc.Forward(lonLat, paper));
    EXPECT_NEAR((r.x - 100000) / 25, paper[0], 1e-5);
    EXPECT_NEAR((r.y - 200000) / 25, paper[1] - paperOrigin[1], 1e-5);
  }
}

TEST(SeriesAndConics, EllipsoidSetUpAndFormulas) {
  TmSeries grs;
  grs.SetEllipsoid(6378.137, 6356.75231);
  EXPECT_NEAR(grs.e2, 0.0066943813, 1e-9);
  EXPECT_NEAR(grs.A, 1 + 0.75 * grs.e2, 1e-4);
  // One degree of meridian from the equator, in kilometres.
  EXPECT_NEAR(grs.MeridianArc(3.14159265358979 / 180, 1), 110.574, 0.001);

  const double e = std::sqrt(0.0066943800229);
  const double phi = 0.6;
  const double s = std::sin(phi), c = std::cos(phi), es = e * s;
  Albers albers;
  albers.SetEccentricity(e);
  EXPECT_EQ(albers.EsSin(s), es);
  EXPECT_EQ(Albers::OneMinusSq(es), 1 - es * es);
  EXPECT_DOUBLE_EQ(Albers::M(c, 1 - es * es), c / std::sqrt(1 - es * es));
  // q(phi) for the sphere limit check: q(pi/2) = 1 + (1 - e^2)/(2e) ln((1 + e)/(1 - e)).
  EXPECT_NEAR(albers.Q(1, 1 - e * e, e),
              1 + (1 - e * e) / (2 * e) * std::log((1 + e) / (1 - e)), 1e-12);
  Lambert2 lambert;
  lambert.SetEccentricity(e);
  EXPECT_DOUBLE_EQ(Lambert2::M(c, es), c / std::sqrt(1 - es * es));
  EXPECT_DOUBLE_EQ(lambert.T(phi, es),
                   std::tan(3.14159265358979323846 / 4 - phi / 2) * std::pow((1 + es) / (1 - es), e / 2));
  _FPOINT p(1, 2), q;
  geoTrans base;
  EXPECT_EQ(base.ForwardPoint(p, q), 0);
  EXPECT_EQ(base.InversePoint(p, q), 0);

  // The series pair: the UTM projection of 140 E, 36 N close to the
  // transverse Mercator engine (its polar axis 6356.75231 km is rounded to
  // 10 cm, which moves northings by millimetres), and back.
  TmSeriesPair pair;
  pair.SetCentralMeridian(141);
  double x = 0, y = 0, conv = 0;
  pair.Forward(140, 36, &x, &y, 0, 1, &conv);
  UtmConverter utm;
  double ue = 0, un = 0;
  utm.LonLatToUtm(140, 36, &ue, &un, 1, 1);
  EXPECT_NEAR(x, ue, 1e-3);
  EXPECT_NEAR(y, un, 1e-2);
  EXPECT_LT(conv, 0);
  double lon = 0, lat = 0;
  pair.Inverse(x, y, &lon, &lat, 1);
  EXPECT_NEAR(lon, 140, 1e-8);
  EXPECT_NEAR(lat, 36, 1e-8);
}

}  // namespace
