// GeoTIFF key codes both ways over the systems of the fixtures (every plane
// zone of three datums, UTM 51 to 56 north and south, named by projinfo),
// the codes written for each datum, ProjectionGeoKey hemispheres and the
// Roman numerals of citations.
#include "crs/geotiff_keys.h"

#include <gtest/gtest.h>

#include "crs/coord_info.h"
#include "srs_fixture_names.h"

namespace {

const std::string kFolder = std::string(VELUNOR_TEST_DATA_DIR) + "/srs";

TEST(GeoKeyCodes, EveryFixtureCodeAppliesAsProjinfoNamesIt) {
  const std::vector<SrsFixture> fixtures = ReadSrsFixtures(kFolder);
  ASSERT_FALSE(fixtures.empty());
  for (const SrsFixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    CoordBlock b{};
    int south = 0;
    // The datum found elsewhere in a file: the fixture's own, or none.
    ASSERT_EQ(ApplyGeoKeyCodeToBlock(b, f.code, 0, 0, f.datum == 0 ? 0 : f.datum, south), 1);
    EXPECT_EQ(b.Type, kCoordPlane);
    EXPECT_EQ(b.RectKei, f.planeZone);
    EXPECT_EQ(b.UtmZone, f.utmZone);
    EXPECT_EQ(b.JGD, f.datum);
    EXPECT_EQ(south, f.south);
  }
}

TEST(GeoKeyCodes, WrittenCodesReadBackToTheSameSystem) {
  for (const SrsFixture& f : ReadSrsFixtures(kFolder)) {
    SCOPED_TRACE(f.name);
    CoordInfo ci;
    CoordBlock b;
    GetBuiltinCoordBlock(&b);
    b.Type = kCoordPlane;
    b.JGD = static_cast<uint8_t>(f.datum);
    b.RectKei = f.planeZone;
    b.UtmZone = f.utmZone;
    const double north = f.utmZone ? (f.south ? -1000000 : 3900000) : -30000;
    const double east = f.utmZone ? 400000 : 1000;
    for (int i = 0; i < 4; ++i) b.RectQP[i] = _FPOINT(east + (i >= 2) * 1000, north + (i == 1 || i == 2) * 1000);
    ci.SetBlock(b);
    GeoTiffSystemCodes codes;
    ASSERT_EQ(GeoTiffCodesOf(ci.GetBlock(), 0, 0, 1, 0, &codes), 1);
    EXPECT_EQ(codes.South, f.south);
    CoordBlock back{};
    int south = 0;
    ASSERT_EQ(ApplyGeoKeyCodeToBlock(back, codes.CrsCode, 0, 0, f.datum, south), 1) << codes.CrsCode;
    EXPECT_EQ(back.RectKei, f.planeZone);
    EXPECT_EQ(back.UtmZone, f.utmZone);
    EXPECT_EQ(back.JGD, f.datum);
    EXPECT_EQ(south, f.south);
  }
}

TEST(GeoKeyCodes, CodesOfEachDatumAndSetting) {
  CoordInfo ci;
  CoordBlock b;
  GetBuiltinCoordBlock(&b);
  b.Type = kCoordPlane;
  b.RectKei = 9;
  b.UtmZone = 0;
  const struct {
    int jgd, jgd2011Setting, epsg6668, jgd2024Setting, code, datumCode;
    const char* citation;
  } planes[] = {
      {2, 0, 1, 0, 6677, 1128, "Transverse Mercator; Japan Geodetic Datum 2011; GRS80|"},
      {2, 0, 0, 0, 2451, 6612, "Transverse Mercator; Japan Geodetic Datum 2011; GRS80|"},
      {3, 0, 1, 0, 6677, 1128, "Transverse Mercator; Japan Geodetic Datum 2024; GRS80|"},
      {1, 0, 1, 0, 2451, 6612, "Transverse Mercator; Japan Geodetic Datum 2000; GRS80|"},
      {1, 1, 1, 0, 6677, 1128, "Transverse Mercator; Japan Geodetic Datum 2011; GRS80|"},
      {0, 0, 1, 0, 30169, 6301, ""},
      // The JGD2024 setting takes a JGD2000 system to the JGD2011 codes with
      // their datum, and leaves a Tokyo-datum system on its own codes.
      {1, 0, 1, 1, 6677, 1128, "Transverse Mercator; Japan Geodetic Datum 2024; GRS80|"},
      {0, 0, 1, 1, 30169, 6301, ""},
      // Without the 6668 codes JGD2024 goes out with the JGD2000 zone beside
      // the JGD2000 datum.
      {3, 0, 0, 0, 2451, 6612, "Transverse Mercator; Japan Geodetic Datum 2024; GRS80|"},
  };
  for (const auto& p : planes) {
    b.JGD = static_cast<uint8_t>(p.jgd);
    ci.SetBlock(b);
    GeoTiffSystemCodes codes;
    ASSERT_EQ(GeoTiffCodesOf(ci.GetBlock(), 0, p.jgd2011Setting, p.epsg6668, p.jgd2024Setting, &codes), 1);
    EXPECT_EQ(codes.CrsCode, p.code) << p.jgd;
    EXPECT_EQ(codes.DatumCode, p.datumCode) << p.jgd;
    EXPECT_EQ(codes.Citation, p.citation) << p.jgd;
  }
  // UTM: JGD2024 keeps a projected code; Japan's zones at 10 degrees north
  // and in the south take the world codes.
  b.RectKei = 0;
  b.UtmZone = 54;
  const struct {
    int jgd;
    double north;
    int code, south;
  } utms[] = {{3, 3900000, 6691, 0}, {2, 3900000, 6691, 0}, {1, 3900000, 3100, 0}, {0, 3900000, 3095, 0},
              {1, 1100000, 32654, 0}, {1, -1000000, 32754, 1}, {2, -1000000, 32754, 1},
              {3, -1000000, 32754, 1},
              // The Tokyo datum outside Japan: the zone's own projection on it.
              {0, 1100000, kGeoTiffUserDefined, 0}};
  for (const auto& u : utms) {
    b.JGD = static_cast<uint8_t>(u.jgd);
    for (int i = 0; i < 4; ++i) b.RectQP[i] = _FPOINT(400000 + (i >= 2) * 1000, u.north + (i == 1 || i == 2) * 1000);
    ci.SetBlock(b);
    GeoTiffSystemCodes codes;
    ASSERT_EQ(GeoTiffCodesOf(ci.GetBlock(), 0, 0, 1, 0, &codes), 1);
    EXPECT_EQ(codes.CrsCode, u.code) << u.jgd << " " << u.north;
    EXPECT_EQ(codes.South, u.south) << u.jgd << " " << u.north;
    if (u.jgd == 3)
      EXPECT_EQ(codes.Citation, std::string("PCS Name = JGD_2024_UTM_Zone_54") + (u.south ? "S" : "N") +
                                    "|GCS Name = GCS_JGD_2024|Datum = JGD_2024| Ellipsoid = GRS_1980|Primem = "
                                    "Greenwich||");
  }
}

TEST(GeoKeyCodes, CodesThatNameNoUtmZoneAndProjectionKeys) {
  CoordBlock b{};
  int south = 0;
  // DHDN Gauss-Krueger and other national grids are no UTM zones.
  for (int code : {31466, 31467, 27700, 21781, 20000}) {
    EXPECT_EQ(ApplyGeoKeyCodeToBlock(b, code, 0, 0, 1, south), 0) << code;
  }
  EXPECT_EQ(ApplyGeoKeyCodeToBlock(b, 32760, 0, 0, 1, south), 1);
  EXPECT_EQ(south, 1);
  EXPECT_EQ(ApplyGeoKeyCodeToBlock(b, 32767, 139.8333333, 36, 2, south), 2);
  EXPECT_EQ(b.RectKei, 9);
  EXPECT_EQ(UtmZoneOfProjectionKey(16054, &south), 54);
  EXPECT_EQ(south, 0);
  EXPECT_EQ(UtmZoneOfProjectionKey(16154, &south), 54);
  EXPECT_EQ(south, 1);
  EXPECT_EQ(UtmZoneOfProjectionKey(16200, &south), 0);
}

TEST(GeoKeyCodes, RomanNumeralsOfCitations) {
  for (int zone = 1; zone <= 19; ++zone) {
    static const char* const kNumerals[] = {"I",   "II",  "III",  "IV",    "V",   "VI",   "VII",
                                            "VIII", "IX", "X",    "XI",    "XII", "XIII", "XIV",
                                            "XV",  "XVI", "XVII", "XVIII", "XIX"};
    EXPECT_EQ(PlaneZoneOfCitation(std::string("JGD2011 / Japan Plane Rectangular CS ") + kNumerals[zone - 1]), zone);
  }
  EXPECT_EQ(PlaneZoneOfCitation("Japan Plane Rectangular CS II|"), 2);
  EXPECT_EQ(PlaneZoneOfCitation("Plane Rectangular CS IX"), 0);  // no "Japan"
  EXPECT_EQ(PlaneZoneOfCitation("Japan Plane Rectangular CS XXX"), 0);
}

}  // namespace
