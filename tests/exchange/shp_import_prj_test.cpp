// Shapefile reader: the coordinate system recognised from hand-written .prj
// texts (projection kind, spheroid, parameters, TOWGS84, prime meridian,
// units), and layers turned back into degrees from sets that ogr2ogr
// projected: the reader's degrees must be the fixture's, which PROJ (inside
// ogr2ogr) projected forward.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "ogr_table.h"

#include "../support/scoped_env.h"
#include "../support/scoped_profile_file.h"
#include "crs/shp_prj.h"
#include "exchange/shp_export.h"
#include "exchange/shp_import.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"
#include "foundation/qy_temp_name.h"

namespace {

const char kGcsTokyo[] =
    R"(GEOGCS["GCS_Tokyo",DATUM["D_Tokyo",SPHEROID["Bessel_1841",6377397.155,299.1528128],)"
    R"(TOWGS84[-146.414,507.337,680.507]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])";

std::string Projected(const std::string& gcs, const std::string& projection, const std::string& parameters,
                      const std::string& unit = R"(UNIT["Meter",1.0])") {
  return R"(PROJCS["Test",)" + gcs + R"(,PROJECTION[")" + projection + R"("],)" + parameters + "," + unit + "]";
}

const char kGcsGrs80[] =
    R"(GEOGCS["GCS_unknown",DATUM["D_unknown",SPHEROID["GRS_1980",6378137.0,298.257222101]],)"
    R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])";

TEST(ShpPrjText, HelpersSplitAuthoritiesAndBrackets) {
  std::set<int> codes;
  PrjFindEpsgCodes(R"(GEOGCS["WGS 84",DATUM["WGS_1984",AUTHORITY["EPSG","6326"]],AUTHORITY["epsg",4326]])", &codes);
  EXPECT_EQ(codes, (std::set<int>{4326, 6326}));
  // WKT 2 names its codes by ID.
  EXPECT_EQ(PrjEpsgCodesInOrder(R"(GEOGCRS["JGD2011",ELLIPSOID["GRS 1980",6378137,298.257222101],ID["EPSG",6668]])"),
            std::vector<int>({6668}));
  std::vector<std::string> list{"kept"};
  EXPECT_EQ(PrjFindValue("X,TOWGS84[1, 2,3.5],Y", "TOWGS84", &list), 4);
  EXPECT_EQ(list, (std::vector<std::string>{"kept", "1", "2", "3.5"}));
  list.clear();
  EXPECT_EQ(PrjFindValue("TOWGS84[1,2", "TOWGS84", &list), 0);
  EXPECT_EQ(PrjFindValue("nothing", "TOWGS84", &list), 0);
  EXPECT_EQ(PrjFindText(R"("FALSE_EASTING",500.5])", "\"FALSE_EASTING\""), "500.5]");
  EXPECT_EQ(PrjFindText("abc", "X"), "");
}

TEST(ShpPrjText, ProjectionKindsAndParameters) {
  const std::string tmTokyo =
      Projected(kGcsTokyo, "Transverse_Mercator",
                R"(PARAMETER["False_Easting",500000.0],PARAMETER["False_Northing",-10.5],)"
                R"(PARAMETER["Central_Meridian",139.5],PARAMETER["Scale_Factor",0.9999],)"
                R"(PARAMETER["Latitude_Of_Origin",36.0])");
  ShpImport2 reader;
  reader.SetTarget(2, 1, 0, 1.0);
  EXPECT_EQ(reader.RecognisePrj(tmTokyo), 1);
  const ShpImport2::Projection& p = reader.GetProjection();
  EXPECT_EQ(p.kind, 1);
  EXPECT_EQ(reader.GetCoordBlock().JGD, 0);
  EXPECT_EQ(reader.GetCoordBlock().Type, 1);
  EXPECT_DOUBLE_EQ(p.a, 6377397.155);
  EXPECT_DOUBLE_EQ(p.f, 1 / 299.1528128);
  EXPECT_DOUBLE_EQ(p.falseEasting, 500000.0);
  EXPECT_DOUBLE_EQ(p.falseNorthing, -10.5);
  EXPECT_DOUBLE_EQ(p.centralMeridian, 139.5);
  EXPECT_DOUBLE_EQ(p.scale, 0.9999);
  EXPECT_DOUBLE_EQ(p.latOrigin, 36.0);
  EXPECT_EQ(p.toWgs84, (std::vector<double>{-146.414, 507.337, 680.507}));
  EXPECT_EQ(p.primeName, "\"Greenwich\"");
  EXPECT_EQ(p.primeLon, 0.0);

  struct Case {
    const char* name;
    std::string text;
    int decided, kind, type, mercator;
    double unitScale, parallel1, parallel2;
  } cases[] = {
      {"lcc", Projected(kGcsGrs80, "Lambert_Conformal_Conic",
                        R"(PARAMETER["False_Easting",1000.0],PARAMETER["False_Northing",2000.0],)"
                        R"(PARAMETER["Central_Meridian",140.0],PARAMETER["Standard_Parallel_1",33.0],)"
                        R"(PARAMETER["Standard_Parallel_2",38.0],PARAMETER["Latitude_Of_Origin",30.0])"),
       1, 2, 2, 0, 1.0, 33, 38},
      {"laea", Projected(kGcsGrs80, "Lambert_Azimuthal_Equal_Area",
                         R"(PARAMETER["False_Easting",0.0],PARAMETER["False_Northing",0.0],)"
                         R"(PARAMETER["Central_Meridian",139.0],PARAMETER["Latitude_Of_Origin",35.0])",
                         R"(UNIT["Kilometer",1000.0])"),
       1, 3, 2, 0, 1000.0, 0, 0},
      {"albers", Projected(kGcsGrs80, "Albers_Conic_Equal_Area",
                           R"(PARAMETER["False_Easting",0.0],PARAMETER["False_Northing",0.0],)"
                           R"(PARAMETER["Central_Meridian",139.0],PARAMETER["Standard_Parallel_1",30.0],)"
                           R"(PARAMETER["Standard_Parallel_2",40.0],PARAMETER["Latitude_Of_Origin",35.0])",
                           R"(UNIT["Millimeter",0.001])"),
       // No conversion: not decided, the parameters kept, and Open refuses it.
       0, -1, 2, 0, 1.0, 30, 40},
      {"web name", Projected(kGcsGrs80, "Mercator_Auxiliary_Sphere", R"(PARAMETER["False_Easting",0.0])"), 1, 0,
       2, 1, 1.0, 0, 0},
      {"seconds", R"(GEOGCS["GCS_unknown",DATUM["D_unknown",SPHEROID["X",6378137.0,298.0]],UNIT["Second",1.0]])",
       1, 0, 2, 0, 1.0 / 3600, 0, 0},
      {"unrecognised", Projected(kGcsGrs80, "Eckert_IV", R"(PARAMETER["Central_Meridian",139.0])"), 0, -1, 2, 0,
       1.0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShpImport2 r;
    r.SetTarget(2, 1, 0, 1.0);
    EXPECT_EQ(r.RecognisePrj(c.text), c.decided);
    EXPECT_EQ(r.GetProjection().kind, c.kind);
    EXPECT_EQ(r.GetCoordBlock().Type, c.type);
    EXPECT_EQ(r.GetMercatorKind(), c.mercator);
    EXPECT_EQ(r.GetCoordBlock().Projection, 0);
    EXPECT_DOUBLE_EQ(r.GetUnitScale(), c.unitScale);
    EXPECT_DOUBLE_EQ(r.GetProjection().parallel1, c.parallel1);
    EXPECT_DOUBLE_EQ(r.GetProjection().parallel2, c.parallel2);
  }
}

TEST(ShpPrjText, OwnTransverseMercatorWithoutOffsetsStaysProjected) {
  // An origin that is no plane zone's, false easting and northing 0.
  ShpImport2 reader;
  reader.SetTarget(2, 1, 0, 1.0);
  EXPECT_EQ(reader.RecognisePrj(Projected(kGcsGrs80, "Transverse_Mercator",
                                          R"(PARAMETER["False_Easting",0.0],PARAMETER["False_Northing",0.0],)"
                                          R"(PARAMETER["Central_Meridian",141.25],PARAMETER["Scale_Factor",0.9996],)"
                                          R"(PARAMETER["Latitude_Of_Origin",37.5])")),
            1);
  const CoordBlock& block = reader.GetCoordBlock();
  EXPECT_EQ(reader.GetProjection().kind, 0);
  EXPECT_EQ(block.Projection, 2);
  EXPECT_EQ(block.RectKei, 0);
  EXPECT_EQ(block.iEP, 1);
  EXPECT_DOUBLE_EQ(block.OrgPos.x, 141.25);
  EXPECT_DOUBLE_EQ(block.OrgPos.y, 37.5);
  EXPECT_DOUBLE_EQ(block.MO, 0.9996);
  // The origin of plane zone IX (139 50', 36 N) gives that zone.
  ShpImport2 zone;
  zone.SetTarget(2, 1, 0, 1.0);
  zone.RecognisePrj(Projected(kGcsGrs80, "Transverse_Mercator",
                              R"(PARAMETER["False_Easting",0.0],PARAMETER["False_Northing",0.0],)"
                              R"(PARAMETER["Central_Meridian",139.8333333333333],PARAMETER["Scale_Factor",0.9999],)"
                              R"(PARAMETER["Latitude_Of_Origin",36.0])"));
  EXPECT_EQ(zone.GetCoordBlock().RectKei, 9);
  EXPECT_EQ(zone.GetCoordBlock().Projection, 0);
}

// A progress object that answers every report with "stop".
class StoppingProgress : public QyProgress {
 public:
  int SetProgress(int64_t, int64_t) override { return ++calls, 1; }
  int calls = 0;
};

const std::vector<std::pair<double, double>> kLine = {{139.5, 35.25}, {139.75, 35.125}, {140.0, 35.5}};

class ShpProjectedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OgrAvailable()) GTEST_SKIP() << "ogr2ogr is not installed";
    std::string json = R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"n":1},)"
                       R"("geometry":{"type":"LineString","coordinates":[)";
    for (size_t i = 0; i < kLine.size(); ++i)
      json += (i ? "," : "") + ("[" + std::to_string(kLine[i].first) + "," + std::to_string(kLine[i].second) + "]");
    std::ofstream(scratch.Path("line.geojson"), std::ios::binary) << json << "]}}]}";
  }
  // The line projected by ogr2ogr into srs; prj, when given, replaces the
  // .prj ogr2ogr wrote; else from, when given, is renamed to in it.
  std::u16string Write(const std::string& name, const std::string& srs, const std::string& prj = "",
                       const std::string& from = "", const std::string& to = "") {
    int status = 0;
    RunCommand("ogr2ogr -f 'ESRI Shapefile' -t_srs '" + srs + "' '" + scratch.Path(name + ".shp") + "' '" +
                   scratch.Path("line.geojson") + "' 2>&1",
               &status);
    EXPECT_EQ(status, 0);
    std::string text = prj;
    if (text.empty() && !from.empty()) {
      std::ifstream in(scratch.Path(name + ".prj"), std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      const size_t at = text.find(from);
      EXPECT_NE(at, std::string::npos);
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    if (!text.empty()) std::ofstream(scratch.Path(name + ".prj"), std::ios::binary) << text;
    return plat::FromUtf8(scratch.Path(name + ".shp"));
  }
  static std::vector<_FPOINT> Vertices(const OrvLayer& layer) {
    std::vector<_FPOINT> out;
    layer.GetArcVertices(1, out);
    return out;
  }
  TestScratch scratch;
};

// A transverse Mercator on the Tokyo datum's Bessel spheroid with the given
// TOWGS84 numbers, in PROJ's form and in ESRI's.
// With a prime meridian other than Greenwich's (Paris, as PROJ knows it),
// the central meridian is counted from it.
std::string TokyoTmProj(const std::string& toWgs84, bool paris = false) {
  return std::string("+proj=tmerc +lat_0=36 +lon_0=") + (paris ? "137.16277083 +pm=paris" : "139.5") +
         " +k=0.9999 +x_0=500000 +y_0=0 +ellps=bessel +units=m" +
         (toWgs84.empty() ? std::string() : " +towgs84=" + toWgs84);
}
std::string TokyoTmPrj(const std::string& toWgs84, bool paris = false) {
  return R"(PROJCS["Tokyo_TM",GEOGCS["GCS_Tokyo",DATUM["D_Tokyo",SPHEROID["Bessel_1841",6377397.155,299.1528128],)"
         R"(TOWGS84[)" + toWgs84 + R"(]],PRIMEM[)" + (paris ? "\"Paris\",2.33722917" : "\"Greenwich\",0.0") +
         R"(],UNIT["Degree",0.0174532925199433]],)"
         R"(PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",500000.0],PARAMETER["False_Northing",0.0],)"
         R"(PARAMETER["Central_Meridian",)" + (paris ? "137.16277083" : "139.5") +
         R"(],PARAMETER["Scale_Factor",0.9999],)"
         R"(PARAMETER["Latitude_Of_Origin",36.0],UNIT["Meter",1.0]])";
}

TEST_F(ShpProjectedTest, LayersComeBackToTheDegreesOgrProjected) {
  const std::string three = "-146.414,507.337,680.507", seven = "-146.414,507.337,680.507,1.5,-2.25,3,4.5";
  struct Case {
    const char* name;
    std::string srs, prj;
    int kind, datum;
    double tolerance;
  } cases[] = {
      // The datum shift moves the Bessel points onto GRS 80, raising Tokyo.
      {"tokyo tm 3", TokyoTmProj(three), TokyoTmPrj(three), 1, 1, 1e-6},
      {"tokyo tm 7", TokyoTmProj(seven), TokyoTmPrj(seven), 1, 1, 1e-6},
      {"tokyo tm 7 from paris", TokyoTmProj(seven, true), TokyoTmPrj(seven, true), 1, 1, 1e-6},
      // Five numbers are no shift: the datum stays Tokyo.
      {"tokyo tm 5", TokyoTmProj(""), TokyoTmPrj("-146.414,507.337,680.507,1,2"), 1, 0, 1e-7},
      {"utm", "EPSG:32654", "", 1, 1, 1e-7},
      {"lcc", "+proj=lcc +lat_1=38 +lat_2=33 +lat_0=30 +lon_0=140 +x_0=100000 +y_0=200000 +ellps=GRS80", "", 2, 1,
       1e-7},
      // The reader's equal-area inverse is on the sphere of radius a; the
      // centre is read under the names ESRI's own tools write.
      {"laea", "+proj=laea +lat_0=35 +lon_0=139 +x_0=1000 +y_0=2000 +R=6378137",
       Projected(R"(GEOGCS["GCS_Sphere",DATUM["D_Sphere",SPHEROID["Sphere",6378137.0,0.0]],)"
                 R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])",
                 "Lambert_Azimuthal_Equal_Area",
                 R"(PARAMETER["False_Easting",1000.0],PARAMETER["False_Northing",2000.0],)"
                 R"(PARAMETER["Central_Meridian",139.0],PARAMETER["Latitude_Of_Origin",35.0])"),
       3, -1, 1e-7},
      {"laea by gdal", "+proj=laea +lat_0=35 +lon_0=139 +x_0=1000 +y_0=2000 +R=6378137", "", 3, -1, 1e-7},
      {"by proj", "+proj=eck4 +lon_0=139 +datum=WGS84", "", -1, -1, 1e-7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = Write(c.name, c.srs, c.prj);
    ShpImport2 reader;
    reader.SetTarget(2, 1, 0, 1.0);
    ASSERT_EQ(reader.Open(path, 0, nullptr), 1);
    EXPECT_EQ(reader.GetProjection().kind, c.kind);
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->GetBlock().Type, 2);
    if (c.datum >= 0) EXPECT_EQ(layer->GetBlock().JGD, c.datum);
    const std::vector<_FPOINT> v = Vertices(*layer);
    ASSERT_EQ(v.size(), kLine.size());
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_NEAR(v[i].x, kLine[i].first, c.tolerance) << i;
      EXPECT_NEAR(v[i].y, kLine[i].second, c.tolerance) << i;
    }
    QyDRect extent;
    ASSERT_TRUE(layer->GetExtentRect(&extent));
    EXPECT_NEAR(extent.x1, 139.5, 1e-6);
    EXPECT_NEAR(extent.x2, 140.0, 1e-6);
  }
}

TEST_F(ShpProjectedTest, AlbersIsRefusedByItsName) {
  // The reader has no Albers conversion: no layer whose metres pass for
  // degrees, and a message naming the system, whichever name the text gives
  // the method.
  for (const char* method : {"", "\"Albers_Conic_Equal_Area\""}) {
    SCOPED_TRACE(method);
    ShpImport2 reader;
    reader.SetTarget(2, 1, 0, 1.0);
    const std::u16string path =
        Write(std::string("albers") + (*method ? " esri" : ""), "+proj=aea +lat_1=30 +lat_2=40 +lat_0=35 +lon_0=139 +ellps=GRS80",
              "", *method ? "\"Albers\"" : "", method);
    EXPECT_EQ(reader.Open(path, 0, nullptr), 0);
    EXPECT_NE(reader.ErrorText().find(u"この座標系には対応していません"), std::u16string::npos);
    EXPECT_NE(reader.ErrorText().find(u"Albers"), std::u16string::npos) << plat::ToUtf8(reader.ErrorText());
  }
}

TEST_F(ShpProjectedTest, ACancelLeavesTheLayerWhole) {
  struct Case {
    const char* name;
    std::string srs;
    bool stop;
    int type;  // as the reader's open left it
  } cases[] = {{"cancelled lcc", "+proj=lcc +lat_1=38 +lat_2=33 +lat_0=30 +lon_0=140 +ellps=GRS80", true, 1},
               // A system the reader does not know whose box lies outside
               // the degrees: plane.
               {"cancelled proj", "+proj=eck4 +lon_0=139 +datum=WGS84", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShpImport2 reader;
    reader.SetTarget(1, 1, 0, 1.0);
    const std::u16string path = Write(c.name, c.srs);
    ASSERT_EQ(reader.Open(path, 0, nullptr), 1);
    const auto& parsed = reader.Lines().at(0).vertices;
    const std::vector<_FPOINT> read(parsed.begin(), parsed.end());
    StoppingProgress progress;
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(c.stop ? &progress : nullptr));
    ASSERT_TRUE(layer);
    EXPECT_GT(progress.calls, 0);
    EXPECT_EQ(reader.SetupCoordinates(layer.get(), &progress), 0);
    EXPECT_EQ(layer->GetBlock().Type, c.type);
    const std::vector<_FPOINT> v = Vertices(*layer);
    ASSERT_EQ(v.size(), read.size());
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_DOUBLE_EQ(v[i].x, read[i].x) << i;
      EXPECT_DOUBLE_EQ(v[i].y, read[i].y) << i;
    }
  }
}

TEST_F(ShpProjectedTest, AnUnrecognisedSystemGoesToTheConfiguredEpsgByProj) {
  // Tokyo degrees: the reader's result must be what cs2cs makes of the
  // fixture's WGS 84 degrees.
  ScopedProfileFile settings;
  QyWriteProfileInt(u"ShpImport2", u"EPSGbyGDAL", 4301);
  std::string input;
  for (const auto& [lon, lat] : kLine) input += std::to_string(lat) + " " + std::to_string(lon) + "\\n";
  std::istringstream expected(RunCommand("printf '" + input + "' | cs2cs -d 12 EPSG:4326 EPSG:4301"));
  ShpImport2 reader;
  reader.SetTarget(2, 1, 0, 1.0);
  ASSERT_EQ(reader.Open(Write("tokyo degrees", "+proj=eck4 +lon_0=139 +datum=WGS84"), 0, nullptr), 1);
  EXPECT_EQ(reader.GetProjection().kind, -1);
  std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
  ASSERT_TRUE(layer);
  const std::vector<_FPOINT> v = Vertices(*layer);
  ASSERT_EQ(v.size(), kLine.size());
  for (size_t i = 0; i < v.size(); ++i) {
    double lat = 0, lon = 0, h = 0;
    ASSERT_TRUE(expected >> lat >> lon >> h);
    EXPECT_NEAR(v[i].x, lon, 1e-7) << i;
    EXPECT_NEAR(v[i].y, lat, 1e-7) << i;
    EXPECT_GT(std::abs(v[i].x - kLine[i].first), 1e-4) << i;
  }
}

// Without the GDAL library the unrecognised system is not reprojected: the
// reprojection answers 0 and the points keep the file's own units.
TEST_F(ShpProjectedTest, WithoutTheGdalLibraryAnUnrecognisedSystemStaysAsItIs) {
  ScopedProfileFile settings;
  QyWriteProfileInt(u"ShpImport2", u"EPSGbyGDAL", 4301);
  QyWriteProfileString(u"GDAL", u"DLL", u"libgdal-missing.so.99");
  ShpImport2 reader;
  reader.SetTarget(2, 1, 0, 1.0);
  ASSERT_EQ(reader.Open(Write("no gdal", "+proj=eck4 +lon_0=139 +datum=WGS84"), 0, nullptr), 1);
  EXPECT_EQ(reader.GetProjection().kind, -1);
  std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
  ASSERT_TRUE(layer);
  EXPECT_EQ(reader.SetupCoordinates(layer.get(), nullptr), 0);
  const std::vector<_FPOINT> v = Vertices(*layer);
  ASSERT_EQ(v.size(), kLine.size());
  for (size_t i = 0; i < v.size(); ++i) EXPECT_GT(std::abs(v[i].x - kLine[i].first), 1.0) << i;
}

TEST_F(ShpProjectedTest, TheGdalFlagReadsACopyReprojectedByOgr2ogrAndRemovesIt) {
  // Eckert IV is read through the installed ogr2ogr first: the reader sees
  // WGS 84 degrees, and the copy's whole set goes with the reader.
  const std::u16string input = Write("eckert", "+proj=eck4 +lon_0=139 +datum=WGS84");
  std::filesystem::create_directory(scratch.Path("tmp"));
  ScopedEnv tmp("TMPDIR", scratch.Path("tmp"));
  {
    ShpImport2 reader;
    reader.SetTarget(2, 1, 0, 1.0);
    ASSERT_EQ(reader.Open(input, ShpImport2::kReprojectByGdalFirst, nullptr), 1);
    EXPECT_EQ(reader.GetProjection().kind, 0);
    EXPECT_EQ(reader.GetCoordBlock().Type, 2);
    EXPECT_FALSE(std::filesystem::is_empty(plat::ToUtf8(QyGetTempFolder())));
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
    ASSERT_TRUE(layer);
    const std::vector<_FPOINT> v = Vertices(*layer);
    ASSERT_EQ(v.size(), kLine.size());
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_NEAR(v[i].x, kLine[i].first, 1e-7) << i;
      EXPECT_NEAR(v[i].y, kLine[i].second, 1e-7) << i;
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(plat::ToUtf8(QyGetTempFolder())));
  EXPECT_TRUE(std::filesystem::exists(scratch.Path("eckert.shp")));
}

// Points given in a system's own units, written by ogr2ogr with that system
// assigned (not projected) and read back for the extent step.
TEST_F(ShpProjectedTest, TheExtentAndResolutionComeFromTheHeadersBox) {
  const double kMinute = 1.0 / 60;
  struct Case {
    const char* name;
    const char* srs;  // assigned; empty for the Eckert IV text the reader does not know
    std::vector<std::pair<double, double>> points;
    int type;
    double x1, y1, x2, y2;  // the block's extent corners 0 and 2
    double resolution;      // 0 for degrees
  } cases[] = {
      // A single plane point is widened by 100 m on each side.
      {"plane point", "EPSG:6677", {{1000, 2000}}, 1, 900, 1900, 1100, 2100, 1000},
      {"plane 12 km", "EPSG:6677", {{0, 0}, {12000, 5000}}, 1, 0, 0, 12000, 5000, 1000},
      {"plane 50,000 km", "EPSG:6677", {{0, 0}, {50000000, 10}}, 1, 0, 0, 50000000, 10, 10},
      {"degree point", "EPSG:4326", {{139.5, 35.25}}, 2, 139.5 - kMinute, 35.25 - kMinute, 139.5 + kMinute,
       35.25 + kMinute, 0},
      // The Web Mercator box is turned into degrees as cs2cs turns it.
      {"web mercator", "EPSG:3857", {{0, 0}, {1000000, 2000000}}, 2, 0, 0, 8.983152841195, 17.678914238336, 0},
      // A system the reader does not know, asked for degrees, with a box
      // reaching x = 500000: plane.
      {"unknown metres", "", {{100, 100}, {500000, 400000}}, 1, 100, 100, 500000, 400000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string json = R"({"type":"FeatureCollection","features":[)";
    for (size_t i = 0; i < c.points.size(); ++i)
      json += std::string(i ? "," : "") + R"({"type":"Feature","properties":{},"geometry":{"type":"Point",)" +
              "\"coordinates\":[" + std::to_string(c.points[i].first) + "," + std::to_string(c.points[i].second) +
              "]}}";
    std::ofstream(scratch.Path("box.geojson"), std::ios::binary) << json << "]}";
    const std::string name = std::string("box") + std::to_string(&c - cases);
    int status = 0;
    RunCommand("ogr2ogr -f 'ESRI Shapefile' -a_srs '" + std::string(*c.srs ? c.srs : "+proj=eck4 +datum=WGS84") +
                   "' '" + scratch.Path(name + ".shp") + "' '" + scratch.Path("box.geojson") + "' 2>&1",
               &status);
    ASSERT_EQ(status, 0);
    ShpImport2 reader;
    reader.SetTarget(2, 1, 0, 1.0);
    ASSERT_EQ(reader.Open(plat::FromUtf8(scratch.Path(name + ".shp")), 0, nullptr), 1);
    const CoordBlock& b = reader.GetCoordBlock();
    EXPECT_EQ(b.Type, c.type);
    const CoordPoint* corners = c.type == 2 ? b.DegQP : b.RectQP;
    const double x1 = corners[0].x, y1 = corners[0].y, x2 = corners[2].x, y2 = corners[2].y;
    EXPECT_NEAR(x1, c.x1, 1e-9);
    EXPECT_NEAR(y1, c.y1, 1e-9);
    EXPECT_NEAR(x2, c.x2, 1e-9);
    EXPECT_NEAR(y2, c.y2, 1e-9);
    if (c.type == 1) {
      const double resolution = b.RectResolution, resolutionY = b.RectResolutionY;  // copied out of the packed record
      EXPECT_EQ(resolution, c.resolution);
      EXPECT_EQ(resolutionY, c.resolution);
      // The paper fields follow the box.
      EXPECT_DOUBLE_EQ(b.PaperWidth, c.x2 - c.x1);
      EXPECT_DOUBLE_EQ(b.PaperHeight, c.y2 - c.y1);
      const double ox = b.PaperOrigin.x, oy = b.PaperOrigin.y;
      EXPECT_DOUBLE_EQ(ox, c.x1);
      EXPECT_DOUBLE_EQ(oy, c.y1);
      const auto paperResolution = b.PaperResolution;
      EXPECT_EQ(paperResolution, 1000);
    }
  }
}

// Polar stereographic sets, south and north, with a latitude of true scale
// and a straight vertical longitude of their own (EPSG:3031 -71 and 0,
// EPSG:3413 70 and -45): the reader's degrees are cs2cs's.
TEST_F(ShpProjectedTest, PolarStereographicPointsBecomeDegreesAsCs2csPlacesThem) {
  struct Case {
    const char* name;
    const char* srs;
    int polar;
  } cases[] = {{"south", "EPSG:3031", 1}, {"north", "EPSG:3413", 2}};
  const std::vector<std::pair<double, double>> metres = {
      {0, 1000000}, {0, -1000000}, {-2500000.5, 1200000.25}, {300000, -2750000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string json = R"({"type":"FeatureCollection","features":[)";
    std::string input;
    for (size_t i = 0; i < metres.size(); ++i) {
      json += std::string(i ? "," : "") + R"({"type":"Feature","properties":{},"geometry":{"type":"Point",)" +
              "\"coordinates\":[" + std::to_string(metres[i].first) + "," + std::to_string(metres[i].second) + "]}}";
      input += std::to_string(metres[i].first) + " " + std::to_string(metres[i].second) + "\\n";
    }
    std::ofstream(scratch.Path("polar.geojson"), std::ios::binary) << json << "]}";
    const std::string shp = scratch.Path(std::string(c.name) + ".shp");
    int status = 0;
    RunCommand("ogr2ogr -f 'ESRI Shapefile' -a_srs " + std::string(c.srs) + " '" + shp + "' '" +
                   scratch.Path("polar.geojson") + "' 2>&1",
               &status);
    ASSERT_EQ(status, 0);
    // cs2cs answers latitude, longitude for EPSG:4326.
    std::istringstream expected(
        RunCommand("printf '" + input + "' | cs2cs -d 10 " + std::string(c.srs) + " EPSG:4326 2>&1"));
    ShpImport2 reader;
    reader.SetTarget(1, 1, 0, 1.0);
    ASSERT_EQ(reader.Open(plat::FromUtf8(shp), 0, nullptr), 1);
    EXPECT_EQ(reader.GetPolarKind(), c.polar);
    EXPECT_EQ(reader.GetCoordBlock().Type, 2);
    ASSERT_EQ(reader.Points().size(), metres.size());
    for (size_t i = 0; i < metres.size(); ++i) {
      double lat = 0, lon = 0, h = 0;
      ASSERT_TRUE(expected >> lat >> lon >> h);
      EXPECT_NEAR(reader.Points()[i].p.y, lat, 1e-9) << i;
      // One longitude of the pole's line may come out as 180 or -180.
      EXPECT_NEAR(std::remainder(reader.Points()[i].p.x - lon, 360), 0, 1e-9) << i;
    }
    // The extent is that of the degrees read, not of the header's metres.
    const CoordBlock& b = reader.GetCoordBlock();
    double lowest = 90;
    for (const auto& r : reader.Points()) lowest = std::min(lowest, r.p.y);
    const double y1 = b.DegQP[0].y;
    EXPECT_NEAR(y1, lowest, 1e-9);
  }
}

// Systems with a vertical part or a third axis, as ogr2ogr writes their
// .prj (LINUNIT of a 3-D geographic system, a VERTCS after the horizontal
// one, heights in US feet), and the WGS 84 UTM zones and degrees of Japan:
// each point comes in as given (UTM zones turned into degrees as cs2cs
// turns them), on its datum, and the layer's .prj names the same horizontal
// system again (pyproj's code of the text written).
TEST_F(ShpProjectedTest, VerticalPartsNeitherScaleNorRenameTheLayer) {
  if (std::system("/usr/bin/python3 -c 'import pyproj' 2>/dev/null") != 0) GTEST_SKIP() << "pyproj missing";
  struct Case {
    const char* srs;
    double x, y;
    int type, datum, wgs84;
    int written;  // the horizontal system the exported .prj must be
  } cases[] = {
      {"EPSG:4979", 139.75, 35.5, 2, 1, 1, 4326},
      {"EPSG:6668+6695", 139.75, 35.5, 2, 2, 0, 6668},
      {"EPSG:6697", 139.75, 35.5, 2, 2, 0, 6668},
      {"EPSG:6677+6360", -7266.25, -26122.5, 1, 2, 0, 6677},
      {"EPSG:30169+6694", -7266.25, -26122.5, 1, 0, 0, 30169},
      {"EPSG:2451+8050", 1234.5, 5678.25, 1, 1, 0, 2451},
      // The reader turns UTM zones into degrees of their datum.
      {"EPSG:32654", 380000.5, 3930000.25, 2, 1, 1, 4326},
      {"EPSG:32652+6695", 380000.5, 3930000.25, 2, 1, 1, 4326},
      {"EPSG:4326", 139.75, 35.5, 2, 1, 1, 4326},
      {"EPSG:3099", 380000.5, 3930000.25, 2, 1, 0, 4612},
  };
  std::ofstream list(scratch.Path("written.txt"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.srs);
    const std::string name = std::string("v") + std::to_string(&c - cases);
    std::ofstream(scratch.Path(name + ".geojson"), std::ios::binary)
        << R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},"geometry":{"type":"Point",)"
        << "\"coordinates\":[" << std::to_string(c.x) << "," << std::to_string(c.y) << "]}}]}";
    int status = 0;
    RunCommand("ogr2ogr -f 'ESRI Shapefile' -a_srs '" + std::string(c.srs) + "' '" + scratch.Path(name + ".shp") +
                   "' '" + scratch.Path(name + ".geojson") + "' 2>&1",
               &status);
    ASSERT_EQ(status, 0);
    ShpImport2 reader;
    reader.SetTarget(2, 1, 0, 1.0);
    ASSERT_EQ(reader.Open(plat::FromUtf8(scratch.Path(name + ".shp")), 0, nullptr), 1);
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
    ASSERT_TRUE(layer);
    const CoordBlock& b = layer->GetBlock();
    EXPECT_EQ(b.Type, c.type);
    EXPECT_EQ(b.JGD, c.datum);
    EXPECT_EQ(CoordBlockWgs84(b), c.wgs84);
    const OrvPointRecord* point = layer->GetPoint(1, 0);
    ASSERT_TRUE(point);
    double x = c.x, y = c.y;
    if (c.x > 200000) {
      // cs2cs answers latitude first for the geographic system.
      const std::string horizontal = std::string(c.srs).substr(0, std::string(c.srs).find('+'));
      std::istringstream degrees(RunCommand("echo " + std::to_string(c.x) + " " + std::to_string(c.y) +
                                            " | cs2cs -f %.12f " + horizontal + " EPSG:" + std::to_string(c.written)));
      ASSERT_TRUE(degrees >> y >> x);
    }
    EXPECT_NEAR(point->P[0], x, 1e-9);
    EXPECT_NEAR(point->P[1], y, 1e-9);
    ShpExport writer;
    const std::string text = writer.BuildPrjText(layer.get());
    ASSERT_FALSE(text.empty());
    std::ofstream(scratch.Path(name + "_out.prj"), std::ios::binary) << text;
    list << scratch.Path(name + "_out.prj") << "\n";
  }
  list.close();
  const char* const kIdentify = R"(
import sys
from pyproj import CRS
for path in open(sys.argv[1]).read().split():
    print(CRS.from_wkt(open(path).read()).to_epsg(min_confidence=70) or 0)
)";
  std::ofstream(scratch.Path("identify.py")) << kIdentify;
  std::istringstream codes(
      RunCommand("/usr/bin/python3 '" + scratch.Path("identify.py") + "' '" + scratch.Path("written.txt") + "' 2>&1"));
  for (const Case& c : cases) {
    int code = -1;
    codes >> code;
    EXPECT_EQ(code, c.written) << c.srs;
  }
}

}  // namespace

namespace {

// Geographic layers counted from every prime meridian PROJ lists (cs2cs
// -lm), written by ogr2ogr: the layer holds Greenwich longitudes.
TEST_F(ShpProjectedTest, EveryPrimeMeridianComesBackToGreenwich) {
  int status = 0;
  std::istringstream list(RunCommand("cs2cs -lm", &status));
  ASSERT_EQ(status, 0);
  int meridians = 0;
  for (std::string line; std::getline(list, line);) {
    std::istringstream fields(line);
    std::string name;
    if (!(fields >> name) || name == "greenwich") continue;
    SCOPED_TRACE(name);
    ++meridians;
    const std::u16string path = Write("pm_" + name, "+proj=longlat +ellps=GRS80 +towgs84=0,0,0 +pm=" + name);
    ShpImport2 reader;
    reader.SetTarget(2, 1, 0, 1.0);
    ASSERT_EQ(reader.Open(path, 0, nullptr), 1) << plat::ToUtf8(reader.ErrorText());
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->GetBlock().Type, 2);
    const std::vector<_FPOINT> v = Vertices(*layer);
    ASSERT_EQ(v.size(), kLine.size());
    // The .prj gives the meridian to 8 decimals (Paris: 3.3e-9 degrees).
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_NEAR(v[i].x, kLine[i].first, 5e-9) << i;
      EXPECT_NEAR(v[i].y, kLine[i].second, 1e-9) << i;
    }
  }
  EXPECT_GE(meridians, 13);
}

// Texts that are no system, or a PROJJSON one: the layer is refused by the
// system's name, resp. placed as its system.
TEST_F(ShpProjectedTest, ScaleZeroIsRefusedByNameAndProjjsonIsRead) {
  const std::string zero = Projected(kGcsGrs80, "Transverse_Mercator",
                                     R"(PARAMETER["False_Easting",0.0],PARAMETER["False_Northing",0.0],)"
                                     R"(PARAMETER["Central_Meridian",139.5],PARAMETER["Scale_Factor",0.0],)"
                                     R"(PARAMETER["Latitude_Of_Origin",36.0])");
  ShpImport2 refused;
  refused.SetTarget(2, 1, 0, 1.0);
  EXPECT_EQ(refused.Open(Write("zero", "EPSG:6677", zero), 0, nullptr), 0);
  EXPECT_NE(refused.ErrorText().find(u"この座標系には対応していません: Test"), std::u16string::npos)
      << plat::ToUtf8(refused.ErrorText());
  EXPECT_NE(refused.ErrorText().find(u"縮尺係数"), std::u16string::npos);

  int status = 0;
  // A system of another datum goes to PROJ by its WKT.
  for (const char* code : {"EPSG:32654", "EPSG:6677", "EPSG:4612", "EPSG:5179"}) {
    SCOPED_TRACE(code);
    const std::string json = RunCommand(std::string("projinfo -o PROJJSON -q ") + code, &status);
    ASSERT_EQ(status, 0);
    ShpImport2 reader;
    reader.SetTarget(2, 1, 0, 1.0);
    ASSERT_EQ(reader.Open(Write(std::string("json") + code, code, json), 0, nullptr), 1);
    std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
    ASSERT_TRUE(layer);
    const CoordBlock& b = layer->GetBlock();
    if (std::string(code) == "EPSG:6677") {
      EXPECT_EQ(b.Type, 1);
      EXPECT_EQ(b.RectKei, 9);
      EXPECT_EQ(b.JGD, 2);
      continue;
    }
    EXPECT_EQ(b.Type, 2);
    const std::vector<_FPOINT> v = Vertices(*layer);
    ASSERT_EQ(v.size(), kLine.size());
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_NEAR(v[i].x, kLine[i].first, 1e-7) << i;
      EXPECT_NEAR(v[i].y, kLine[i].second, 1e-7) << i;
    }
  }
}

// A Web Mercator set comes back as WGS 84 degrees, and says so.
TEST_F(ShpProjectedTest, WebMercatorIsLabelledWgs84) {
  ShpImport2 reader;
  reader.SetTarget(2, 1, 0, 1.0);
  ASSERT_EQ(reader.Open(Write("web", "EPSG:3857"), 0, nullptr), 1);
  std::unique_ptr<OrvLayer> layer(reader.BuildLayer(nullptr));
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->GetBlock().Type, 2);
  EXPECT_EQ(CoordBlockWgs84(layer->GetBlock()), 1);
  EXPECT_EQ(layer->GetParamInt(u"WGS84", 0), 1);
  const std::vector<_FPOINT> v = Vertices(*layer);
  ASSERT_EQ(v.size(), kLine.size());
  for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i].x, kLine[i].first, 1e-7) << i;
}

}  // namespace
