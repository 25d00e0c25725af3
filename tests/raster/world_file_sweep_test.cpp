// Pictures placed by world files (tests/raster/world_file_sweep.py): every
// system the record holds of the Japan sweep, as TIFFs without keys (.tfw,
// .tifw), PNGs (.wld as GDAL names it, .pgw) and JPEGs (.jgw), each with
// its .prj in GDAL's and ESRI's WKT 1, without one but with the code in the
// setting "WorldFileEPSG", and bare; a transverse Mercator of its own
// offsets with TOWGS84, and JGD2011 degrees counted from Ferro. Loaded and
// placed without loading, each lies where gdalinfo puts its corners, on its
// own system (pyproj's point of its area placed as the system places it;
// pyproj's degrees of the corners for Mercator, Ferro and the own
// projection); a picture whose .prj names a system the record does not
// hold is left unplaced.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../support/japan_crs_sweep.h"
#include "../support/scoped_profile_file.h"
#include "../support/test_scratch.h"
#include "crs/epsg_crs_info.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"

namespace {

constexpr double kMetres = 1e-6;
constexpr double kDegrees = 1e-10;
constexpr double kSystemTolerance = 1.5e-6;
constexpr double kUtmSystemTolerance = 2e-4;  // the UTM series against PROJ's

struct Picture {
  std::string file, key;
  double ulx = 0, uly = 0, lrx = 0, lry = 0;
  double lonLat[8] = {};
};

std::vector<Picture> ReadPictures(const std::string& path) {
  std::vector<Picture> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::stringstream parts(line);
    for (std::string piece; std::getline(parts, piece, '|');) f.push_back(piece);
    if (f.size() != 4) continue;
    Picture p;
    p.file = f[0];
    p.key = f[1];
    std::istringstream(f[2]) >> p.ulx >> p.uly >> p.lrx >> p.lry;
    std::istringstream degrees(f[3]);
    for (double& v : p.lonLat) degrees >> v;
    out.push_back(p);
  }
  return out;
}

// What is wrong with the placement ("" when nothing).
std::string PlacementFault(const OrvImage& image, const Picture& p, const JapanCrsSystem* s, bool systemKnown) {
  const CoordBlock& b = image.GetBlock();
  std::ostringstream fault;
  auto near = [](double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; };
  if ((p.key == "3857" || p.key == "3395") && systemKnown) {
    if (b.Type != kCoordDegrees || b.Projection != 1 || b.JGD != 1 || CoordBlockWgs84(b) != 1)
      fault << "not WGS 84 degrees shown in Web Mercator: type " << int(b.Type) << " projection " << b.Projection
            << " datum " << int(b.JGD) << " mark " << CoordBlockWgs84(b);
    // The corners (lower left, upper right) as pyproj turns them into
    // degrees (World Mercator's on the WGS 84 ellipsoid).
    if (!near(b.DegQP[0].x, p.lonLat[0], 1e-9) || !near(b.DegQP[0].y, p.lonLat[1], 1e-9) ||
        !near(b.DegQP[2].x, p.lonLat[4], 1e-9) || !near(b.DegQP[2].y, p.lonLat[5], 1e-9))
      fault << " corners " << b.DegQP[0].x << " " << b.DegQP[0].y << " " << b.DegQP[2].x << " " << b.DegQP[2].y;
    return fault.str();
  }
  if (p.key == "ferro") {
    // Longitudes counted from Ferro become Greenwich's.
    if (b.Type != kCoordDegrees || b.JGD != 2) fault << "not JGD2011 degrees";
    if (!near(b.DegQP[0].x, p.lonLat[0], 1e-9) || !near(b.DegQP[0].y, p.lonLat[1], 1e-9) ||
        !near(b.DegQP[2].x, p.lonLat[4], 1e-9) || !near(b.DegQP[2].y, p.lonLat[5], 1e-9))
      fault << " corners " << b.DegQP[0].x << " " << b.DegQP[0].y << " " << b.DegQP[2].x << " " << b.DegQP[2].y;
    return fault.str();
  }
  if (p.key == "owntm") {
    if (b.Type != kCoordDegrees || b.Rotated != 1 || b.JGD != 1) fault << "not free degree corners on JGD2000";
    for (int i = 0; i < 4; ++i) {
      if (!near(b.DegQP[i].x, p.lonLat[2 * i], 1e-8) || !near(b.DegQP[i].y, p.lonLat[2 * i + 1], 1e-8))
        fault << " corner " << i << " " << b.DegQP[i].x << " " << b.DegQP[i].y;
    }
    return fault.str();
  }
  const bool degrees = s ? s->kind == "geographic" : b.Type == kCoordDegrees;
  if (b.Type != (degrees ? kCoordDegrees : kCoordPlane)) return "type " + std::to_string(b.Type);
  const CoordPoint* q = degrees ? b.DegQP : b.RectQP;
  const double tolerance = degrees ? kDegrees : kMetres;
  const double south = image.IsUtm() && p.uly >= 9500000 ? 10000000 : 0;
  if (!near(q[1].x, p.ulx, tolerance) || !near(q[1].y + south, p.uly, tolerance) || !near(q[3].x, p.lrx, tolerance) ||
      !near(q[3].y + south, p.lry, tolerance) || b.Rotated != 0)
    fault << std::setprecision(12) << "corners " << q[1].x << " " << q[1].y << " " << q[3].x << " " << q[3].y << " for " << p.ulx << " " << p.uly << " " << p.lrx << " " << p.lry;
  if (!systemKnown || !s) return fault.str();
  if (!JapanCrsDatumIs(b, s->geographic)) fault << " datum " << int(b.JGD) << " mark " << CoordBlockWgs84(b);
  if (!degrees) {
    CoordInfo system(static_cast<const CoordInfo&>(image));
    _FPOINT out;
    const double allowed = b.UtmZone ? kUtmSystemTolerance : kSystemTolerance;
    if (!LonLatInSystem(system, s->lon, s->lat, &out) ||
        std::hypot(out.x - s->x, out.y + south - s->y) > allowed)
      fault << " system zone " << b.RectKei << "/" << b.UtmZone << " places the point at " << out.x << " " << out.y;
  }
  return fault.str();
}

TEST(WorldFileSweep, EveryPictureLiesWhereGdalinfoPutsItOnItsSystem) {
  if (std::system("/usr/bin/python3 -c 'import pyproj, PIL; from osgeo import osr' 2>/dev/null") != 0)
    GTEST_SKIP() << "pyproj, PIL or python3-gdal missing";
  TestScratch scratch;
  const std::vector<JapanCrsSystem> systems = MakeJapanCrsSweep(scratch.Path("w"), "prj");
  ASSERT_FALSE(systems.empty());
  const std::string command = "/usr/bin/python3 '" + std::string(VELUNOR_SOURCE_DIR) +
                              "/tests/raster/world_file_sweep.py' '" + scratch.Path("w") + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::map<std::string, const JapanCrsSystem*> byKey;
  for (const JapanCrsSystem& s : systems) byKey[s.key] = &s;
  const std::vector<Picture> pictures = ReadPictures(scratch.Path("w/pictures.txt"));
  ASSERT_GT(pictures.size(), 1000u);
  std::map<std::string, int> placed, wrong;
  ScopedProfileFile profile;
  for (const Picture& p : pictures) {
    const std::string folder = p.file.substr(0, p.file.find('/'));
    const JapanCrsSystem* s = byKey.count(p.key) ? byKey[p.key] : nullptr;
    SCOPED_TRACE(p.file + (s ? " " + s->name : std::string()));
    QyWriteProfileInt(u"SystemEnvMgr", u"WorldFileEPSG", 0);
    bool systemKnown = folder == "gdal" || folder == "esri" || folder == "own" || folder == "ferro";
    if (folder == "code") {
      if (EpsgCrsInfo(std::atoi(p.key.c_str())).GetValid() <= 0) continue;
      QyWriteProfileInt(u"SystemEnvMgr", u"WorldFileEPSG", std::atoi(p.key.c_str()));
      systemKnown = true;
    }
    const std::u16string path = plat::FromUtf8(scratch.Path("w/" + p.file));
    // Loaded, placed without loading, and (bare pictures of a code the
    // record knows) placed again by the caller's code, which also turns
    // Web Mercator's other code 900913.
    const int code = std::atoi(p.key.c_str());
    const bool byCaller = folder == "bare" && EpsgCrsInfo(code).GetValid() > 0;
    for (int how = 0; how < (byCaller ? 4 : 2); ++how) {
      OrvImage image;
      int status = 0;
      int read = how == 1 ? image.ReadGeoInfo(path, nullptr, &status) : image.OpenFile(path, &status, nullptr);
      if (how >= 2) {
        read = OrvImage::ReadWorldFile(path, &image, how == 3 && code == 3857 ? 900913 : code);
        systemKnown = true;
      }
      ++placed[folder];
      std::string fault = read != 1                  ? "not read"
                          : folder == "foreign"      ? (status & 0x1000 ? "placed on a system it does not hold" : "")
                          : !(status & 0x1000)       ? "not placed"
                                                     : PlacementFault(image, p, s, systemKnown);
      EXPECT_EQ(fault, "") << (how == 0 ? "loaded" : how == 1 ? "placed without loading" : "placed by the caller's code");
      if (!fault.empty()) ++wrong[folder];
    }
  }
  // The Web Mercator picture as a GeoTIFF of its own keys (gdal_translate
  // of the picture with its world file): WGS 84 degrees shown in Web
  // Mercator, as the world file places it.
  for (const Picture& p : pictures) {
    if (p.file != "code/3857.tif") continue;
    const std::string keyed = scratch.Path("w/keyed3857.tif");
    ASSERT_EQ(std::system(("gdal_translate -q -a_srs EPSG:3857 '" + scratch.Path("w/" + p.file) + "' '" + keyed +
                           "' > /dev/null 2>&1")
                              .c_str()),
              0);
    for (int how = 0; how < 2; ++how) {
      OrvImage image;
      int status = 0;
      const std::u16string path = plat::FromUtf8(keyed);
      ASSERT_EQ(how == 0 ? image.OpenFile(path, &status, nullptr) : image.ReadGeoInfo(path, nullptr, &status), 1);
      EXPECT_EQ(PlacementFault(image, p, byKey["3857"], true), "") << "GeoTIFF " << (how == 0 ? "loaded" : "placed");
    }
  }
  int total = 0, totalWrong = 0;
  for (const auto& [folder, count] : placed) {
    std::printf("[ world    ] %-5s %4d placements, %d placed wrong\n", folder.c_str(), count, wrong[folder]);
    total += count;
    totalWrong += wrong[folder];
  }
  EXPECT_GT(total, 2000);
  EXPECT_EQ(totalWrong, 0);
}

}  // namespace
