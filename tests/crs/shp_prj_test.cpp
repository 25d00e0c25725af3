// .prj texts: every Japan plane zone of three datums and the UTM zones 51 to
// 56 of both hemispheres as ogr2ogr writes them, recognised as projinfo
// names them; OGC texts with authority codes on several lines; systems the
// record cannot hold; damaged and cut texts.
#include "crs/shp_prj.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "crs/coord_info.h"
#include "platform/plat_utf8.h"
#include "srs_fixture_names.h"

namespace {

const std::string kPrjFolder = std::string(VELUNOR_TEST_DATA_DIR) + "/srs";

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

CoordInfo Blank() {
  CoordInfo ci;
  CoordBlock b;
  GetBuiltinCoordBlock(&b);
  ci.SetBlock(b);
  return ci;
}

TEST(ShpPrj, EveryZoneFromOgr2ogrAsProjinfoNamesIt) {
  const std::vector<SrsFixture> fixtures = ReadSrsFixtures(kPrjFolder);
  ASSERT_GE(fixtures.size(), 19u * 3 + 15 + 12);
  for (const SrsFixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    ShpPrj prj;
    CoordInfo ci = Blank();
    ASSERT_EQ(prj.ReadPrjFile(plat::FromUtf8(kPrjFolder + "/EPSG_" + std::to_string(f.code) + ".prj"), &ci), 2);
    EXPECT_EQ(ci.GetBlock().Type, kCoordPlane);
    EXPECT_EQ(ci.GetBlock().JGD, f.datum);
    EXPECT_EQ(ci.GetRectKei(), f.planeZone);
    EXPECT_EQ(ci.GetUtmZone(), f.utmZone);
    EXPECT_EQ(prj.UtmSouth, f.south);
  }
}

TEST(ShpPrj, OgcTextsWithCodesOnLaterLines) {
  // An OGC text of JGD2011 / UTM zone 54N spread over lines, whose name has
  // no underscore words: its own authority code on the last line names it.
  const std::u16string text =
      u"PROJCS[\"JGD2011 / UTM zone 54N\",\n"
      u"  GEOGCS[\"JGD2011\",DATUM[\"Japanese_Geodetic_Datum_2011\",SPHEROID[\"GRS 1980\",6378137,298.257222101]],\n"
      u"    AUTHORITY[\"EPSG\",\"6668\"]],\n"
      u"  PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],\n"
      u"  PARAMETER[\"central_meridian\",141],PARAMETER[\"scale_factor\",0.9996],\n"
      u"  PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],UNIT[\"metre\",1],\n"
      u"  AUTHORITY[\"EPSG\",\"6691\"]]";
  ShpPrj prj;
  CoordInfo ci = Blank();
  ASSERT_EQ(prj.ParseWkt(text, &ci), 2);
  EXPECT_TRUE(ci.IsUtm());
  EXPECT_EQ(ci.GetUtmZone(), 54);
  EXPECT_EQ(ci.GetBlock().JGD, 2);
  EXPECT_EQ(PrjEpsgCodesInOrder(plat::ToUtf8(text)), std::vector<int>({6668, 6691}));
  // A geographic WGS 84 text with its code: degrees, datum set.
  CoordInfo degrees = Blank();
  ASSERT_EQ(prj.ParseWkt(u"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],\n"
                         u"AUTHORITY[\"EPSG\",\"4326\"]]",
                         &degrees),
            2);
  EXPECT_EQ(degrees.GetBlock().Type, kCoordDegrees);
  EXPECT_EQ(degrees.GetBlock().JGD, 1);
  // Web Mercator by its code: recognised, the record left alone.
  CoordInfo mercator = Blank();
  const CoordBlock before = mercator.GetBlock();
  EXPECT_EQ(prj.ParseWkt(u"PROJCS[\"WGS 84 / Pseudo-Mercator\",AUTHORITY[\"EPSG\",\"3857\"]]", &mercator), 1);
  EXPECT_EQ(prj.MercatorKind, 1);
  EXPECT_EQ(std::memcmp(&before, &mercator.GetBlock(), sizeof before), 0);
}

TEST(ShpPrj, ProjectionsTheRecordCannotHoldAreNotTakenForDegrees) {
  for (const char16_t* text :
       {u"PROJCS[\"Lambert\",GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\"]],PROJECTION[\"Lambert_Conformal_Conic\"],"
        u"PARAMETER[\"Standard_Parallel_1\",33],PARAMETER[\"Standard_Parallel_2\",45],"
        u"PARAMETER[\"Central_Meridian\",135],PARAMETER[\"Latitude_Of_Origin\",39]]",
        u"PROJCS[\"South Pole\",GEOGCS[\"GCS_WGS_1984\"],PROJECTION[\"Polar_Stereographic\"],"
        u"PARAMETER[\"Latitude_Of_Origin\",-71]],AUTHORITY[\"EPSG\",\"3031\"]"}) {
    ShpPrj prj;
    CoordInfo ci = Blank();
    const CoordBlock before = ci.GetBlock();
    EXPECT_EQ(prj.ParseWkt(text, &ci), 0);
    EXPECT_EQ(std::memcmp(&before, &ci.GetBlock(), sizeof before), 0);
  }
}

TEST(ShpPrj, OwnTransverseMercatorKeepsAConverter) {
  ShpPrj prj;
  CoordInfo ci = Blank();
  ASSERT_EQ(prj.ParseWkt(u"PROJCS[\"Local\",GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\",SPHEROID[\"GRS_1980\","
                         u"6378137.0,298.257222101]]],PROJECTION[\"Transverse_Mercator\"],"
                         u"PARAMETER[\"False_Easting\",100000.0],PARAMETER[\"False_Northing\",0.0],"
                         u"PARAMETER[\"Central_Meridian\",140.25],PARAMETER[\"Scale_Factor\",0.9999],"
                         u"PARAMETER[\"Latitude_Of_Origin\",36.0],UNIT[\"Meter\",1.0]]",
                         &ci),
            2);
  EXPECT_EQ(prj.GetConverterKind(), 1);
  _FPOINT p;
  ASSERT_EQ(prj.ToLonLat(100000, 0, &p), 1);
  EXPECT_NEAR(p.x, 140.25, 1e-9);
  EXPECT_NEAR(p.y, 36, 1e-9);
}

// Cut and scrambled texts of a real .prj: any answer, no crash, and no
// zone outside the tables.
TEST(ShpPrj, TruncatedAndFuzzedTexts) {
  const std::string text = ReadText(kPrjFolder + "/EPSG_6677.prj");
  ASSERT_FALSE(text.empty());
  std::mt19937 random(5);
  for (size_t cut = 0; cut <= text.size(); cut += 7) {
    ShpPrj prj;
    CoordInfo ci = Blank();
    prj.ParseWkt(plat::FromUtf8(text.substr(0, cut)), &ci);
    EXPECT_LE(ci.GetRectKei(), 19);
  }
  for (int round = 0; round < 300; ++round) {
    std::string bytes = text;
    for (int k = 0; k < 8; ++k) bytes[random() % bytes.size()] = static_cast<char>(random() % 128);
    ShpPrj prj;
    CoordInfo ci = Blank();
    prj.ParseWkt(plat::FromUtf8(bytes), &ci);
    EXPECT_LE(ci.GetRectKei(), 19);
    EXPECT_LE(ci.GetUtmZone(), 60);
  }
  ShpPrj prj;
  EXPECT_EQ(prj.ReadPrjFile(u"/nonexistent/velunor.prj", nullptr), 0);
}

}  // namespace
