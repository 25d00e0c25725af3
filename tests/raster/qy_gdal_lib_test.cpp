// The GDAL library loader over Debian's libgdal: EPSG and ESRI texts that
// gdalsrsinfo reads as the same systems, point transformations equal to
// cs2cs's (10 points one call each, 11 in one call) with longitude or
// easting first on both sides, the newest qualifying library of a folder
// tried first, and a missing library leaving the loader unavailable.
#include "raster/qy_gdal_lib.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"

namespace {

constexpr char kGdalSoname[] = "/usr/lib/x86_64-linux-gnu/libgdal.so.32";

std::string Trim(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

TEST(QyGDALLib, WktTextsAreTheSystemsGdalsrsinfoKnows) {
  QyGDALLib gdal;
  ASSERT_EQ(gdal.IsAvailable(), 1) << "Debian's libgdal32";
  EXPECT_GE(gdal.Version(), 3060000);
  TestScratch scratch;
  struct Case { int epsg; const char* esri; };
  const Case cases[] = {
      {6677, nullptr},
      {6690, nullptr},
      {4326, "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
             "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]"},
  };
  for (const Case& c : cases) {
    std::u16string wkt;
    ASSERT_EQ(gdal.EpsgToWkt(c.epsg, &wkt), 1) << c.epsg;
    const std::string path = scratch.Write("epsg.wkt", plat::ToUtf8(wkt));
    const std::string expected = Trim(RunCommand("gdalsrsinfo -o proj4 EPSG:" + std::to_string(c.epsg)));
    EXPECT_EQ(Trim(RunCommand("gdalsrsinfo -o proj4 '" + path + "'")), expected) << c.epsg;
    if (!c.esri) continue;
    ASSERT_EQ(gdal.EsriToWkt(plat::FromUtf8(c.esri), &wkt), 1);
    const std::string esriPath = scratch.Write("esri.wkt", plat::ToUtf8(wkt));
    EXPECT_EQ(Trim(RunCommand("gdalsrsinfo -o proj4 '" + esriPath + "'")), expected);
  }
  std::u16string none;
  EXPECT_EQ(gdal.EpsgToWkt(999999, &none), 0);
}

// cs2cs's answers in the systems' EPSG axis order, turned to easting or
// longitude first.
std::vector<std::pair<double, double>> Cs2cs(int from, int to, const std::vector<std::pair<double, double>>& points,
                                             bool fromNorthFirst, bool toNorthFirst) {
  std::ostringstream input;
  input.precision(15);
  for (const auto& [x, y] : points) input << (fromNorthFirst ? y : x) << ' ' << (fromNorthFirst ? x : y) << '\n';
  TestScratch scratch;
  const std::string path = scratch.Write("in.txt", input.str());
  std::istringstream out(RunCommand("cs2cs -f %.12f EPSG:" + std::to_string(from) + " EPSG:" + std::to_string(to) +
                                    " < '" + path + "'"));
  std::vector<std::pair<double, double>> result;
  double a = 0, b = 0, h = 0;
  while (out >> a >> b >> h) result.emplace_back(toNorthFirst ? b : a, toNorthFirst ? a : b);
  return result;
}

TEST(QyGDALLib, PointsGoInAndComeOutEastingFirstAsCs2csGivesThem) {
  QyGDALLib gdal;
  ASSERT_EQ(gdal.IsAvailable(), 1);
  std::vector<std::pair<double, double>> lonlat;
  for (int i = 0; i < 11; ++i) lonlat.emplace_back(139.70 + 0.013 * i, 35.62 + 0.009 * i);
  // Points about Tokyo in JGD2011 / UTM zone 53N (EPSG 6690) and in plane zone IX.
  std::vector<std::pair<double, double>> utm = Cs2cs(6668, 6690, lonlat, true, false);
  std::vector<std::pair<double, double>> plane = Cs2cs(6668, 6677, lonlat, true, true);
  ASSERT_EQ(utm.size(), 11u);
  ASSERT_EQ(plane.size(), 11u);
  struct Case { int from, to; const std::vector<std::pair<double, double>>* in; bool fromNorth, toNorth; double tolerance; };
  const Case cases[] = {
      {6668, 6690, &lonlat, true, false, 1e-6},  // geographic to UTM
      {6690, 6668, &utm, false, true, 1e-10},    // UTM to geographic
      {6668, 6677, &lonlat, true, true, 1e-6},   // geographic to the plane zone
      {6677, 6668, &plane, true, true, 1e-10},   // the plane zone to geographic
      {4301, 6668, &lonlat, true, true, 1e-9},   // Tokyo datum to JGD2011 degrees
  };
  for (const Case& c : cases) {
    const auto expected = Cs2cs(c.from, c.to, *c.in, c.fromNorth, c.toNorth);
    ASSERT_EQ(expected.size(), 11u) << c.from << ">" << c.to;
    std::u16string source, target;
    ASSERT_EQ(gdal.EpsgToWkt(c.from, &source), 1);
    ASSERT_EQ(gdal.EpsgToWkt(c.to, &target), 1);
    QyGdalTransform transform;
    ASSERT_EQ(gdal.MakeTransform(source, target, &transform), 1);
    for (int count : {10, 11}) {
      std::vector<double> points;
      for (int i = 0; i < count; ++i) points.insert(points.end(), {(*c.in)[i].first, (*c.in)[i].second, 0.0});
      const int before = gdal.TransformCalls();
      gdal.TransformPoints(transform, points.data(), count);
      EXPECT_EQ(gdal.TransformCalls() - before, count == 10 ? 10 : 1);
      for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(points[3 * i], expected[i].first, c.tolerance) << c.from << ">" << c.to << " " << i;
        EXPECT_NEAR(points[3 * i + 1], expected[i].second, c.tolerance) << c.from << ">" << c.to << " " << i;
      }
    }
    gdal.DestroyTransform(&transform);
    EXPECT_EQ(transform.transform, nullptr);
  }
  // The Part's point through an ESRI geographic ".prj": no swap.
  std::u16string esri, utmWkt;
  ASSERT_EQ(gdal.EsriToWkt(u"GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],"
                           u"PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]",
                           &esri), 1);
  ASSERT_EQ(gdal.EpsgToWkt(6691, &utmWkt), 1);  // JGD2011 / UTM zone 54N
  QyGdalTransform transform;
  ASSERT_EQ(gdal.MakeTransform(esri, utmWkt, &transform), 1);
  double point[3] = {139.7671, 35.6812, 0};
  gdal.TransformPoints(transform, point, 1);
  EXPECT_NEAR(point[0], 388433.37, 0.01);
  EXPECT_NEAR(point[1], 3949290.01, 0.01);
  gdal.DestroyTransform(&transform);
}

TEST(QyGDALLib, TheNewestQualifyingLibraryOfAFolderIsTriedFirst) {
  TestScratch scratch;
  // A library named as a newer GDAL that reports a version of 1.x.
  const std::string source = scratch.Write("old.c", "const char* GDALVersionInfo(const char* k) { (void)k; return \"1990000\"; }\n");
  const std::string old = scratch.Path("libgdal.so.40");
  RunCommand("cc -shared -fPIC -o '" + old + "' '" + source + "' 2>&1");
  ASSERT_TRUE(std::filesystem::exists(old));
  std::filesystem::create_symlink(kGdalSoname, scratch.Path("libgdal.so.32"));
  std::vector<std::u16string> tried;
  void* module = QyGDALLib::FindDll(scratch.Wide(""), &tried);
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(tried.size(), 2u);
  EXPECT_EQ(plat::ToUtf8(tried[0]), old);
  EXPECT_EQ(plat::ToUtf8(tried[1]), scratch.Path("libgdal.so.32"));
  dlclose(module);
  std::filesystem::remove(scratch.Path("libgdal.so.32"));
  tried.clear();
  EXPECT_EQ(QyGDALLib::FindDll(scratch.Wide(""), &tried), nullptr);  // only the 1.x library
  EXPECT_EQ(tried.size(), 1u);
}

// Not found by name nor beside the program, the library is taken from the
// installation folder "Root", whose variables are then set from that root
// as the settings give it; the search path is left alone.
TEST(QyGDALLib, TheInstallationFolderIsSearchedAndItsVariablesSet) {
  TestScratch scratch;
  // An installation: the library, its data and PROJ's.
  std::filesystem::create_symlink(kGdalSoname, scratch.Path("libgdal.so.32"));
  std::filesystem::create_directory_symlink("/usr/share/gdal", scratch.Path("gdal-data"));
  std::filesystem::create_directory_symlink("/usr/share/proj", scratch.Path("projlib"));
  const char* names[] = {"SDK_ROOT", "GDAL_DATA", "GEOTIFF_CSV", "GDAL_DRIVER_PATH", "PROJ_LIB", "PYTHONPATH"};
  std::vector<std::unique_ptr<ScopedEnv>> kept;
  for (const char* name : names) kept.push_back(std::make_unique<ScopedEnv>(name, std::getenv(name) ? std::getenv(name) : ""));
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  const std::string root = scratch.Path("");
  const std::string slashless = root.back() == '/' ? root.substr(0, root.size() - 1) : root;
  QyWriteProfileString(u"GDAL", u"DLL", u"libgdal-missing.so.99");
  QyWriteProfileString(u"GDAL", u"Root", plat::FromUtf8(slashless).c_str());
  {
    QyGDALLib gdal;
    EXPECT_EQ(gdal.IsAvailable(), 1);
    std::u16string wkt;
    EXPECT_EQ(gdal.EpsgToWkt(4326, &wkt), 1);  // PROJ's data through the installation's projlib
    const struct {
      const char* name;
      std::string value;
    } expected[] = {{"SDK_ROOT", slashless + "/"},
                    {"GDAL_DATA", slashless + "/gdal-data"},
                    {"GEOTIFF_CSV", slashless + "/gdal-data"},
                    {"GDAL_DRIVER_PATH", slashless + "/gdalplugins"},
                    {"PROJ_LIB", slashless + "/projlib"},
                    {"PYTHONPATH", slashless + "/python"}};
    for (const auto& e : expected) EXPECT_EQ(std::string(std::getenv(e.name) ? std::getenv(e.name) : "?"), e.value) << e.name;
  }
  QyWriteProfileString(u"GDAL", u"Root", nullptr);
  QyWriteProfileString(u"GDAL", u"DLL", nullptr);
  // The runner put the root in front of the search path: it goes back.
  ::setenv("PATH", path.c_str(), 1);
}

TEST(QyGDALLib, AMissingLibraryLeavesItUnavailable) {
  for (const char16_t* name : {u"libgdal-missing.so.99", u"/usr/lib/x86_64-linux-gnu/libgdal.so.32", u"libc.so.6"}) {
    QyWriteProfileString(u"GDAL", u"DLL", name);
    QyGDALLib gdal;
    // A missing name, a path (only names are loaded) and a library that is
    // no GDAL: nothing beside the test program either.
    EXPECT_EQ(gdal.IsAvailable(), 0) << plat::ToUtf8(name);
    std::u16string wkt;
    EXPECT_EQ(gdal.EpsgToWkt(4326, &wkt), 0);
  }
  QyWriteProfileString(u"GDAL", u"DLL", nullptr);
}

}  // namespace
