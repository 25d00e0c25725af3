// Every coordinate kind written as a GeoTIFF by both writers (the GeoTIFF
// layer's OrvWTiff and the image codec's SaveFile) and read back by GDAL:
// the system GDAL names (its EPSG code, or the transverse Mercator and
// datum of user-defined keys) and the four corners it places, turned into
// longitude/latitude on the program's datum, against the program's own
// corners within a millimetre.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "crs/geotiff_read_info.h"
#include "raster/orv_geotiff.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_wtiff.h"
#include "raster/orv_wtiff_errors.h"
#include "raster_test_util.h"
#include "../support/run_command.h"
#include "../support/scoped_profile_file.h"

namespace {

constexpr int kWidth = 40, kHeight = 25;
constexpr int kLocal = -1;  // placed, with no system
constexpr int kNone = -2;   // no georeference at all

struct SystemCase {
  std::string name;
  CoordBlock block;
  int epsg;        // what gdalinfo names; 0 user-defined transverse Mercator
  int geographic;  // the geographic system of the program's datum
  const char* datum = "";  // the datum GDAL names for user-defined keys
  bool wtiffOnly = false;  // Web Mercator metres come from OrvWTiff alone
  bool refused = false;    // a message names why no system was written
};

CoordBlock Base(uint8_t type, int datum) {
  CoordBlock block{};
  GetDefaultCoordBlock(&block);
  block.Type = type;
  block.JGD = static_cast<uint8_t>(datum);
  block.RectScaleDenomi = 2500;
  block.DegScaleDenomi = 25000;
  return block;
}

CoordBlock Plane(int zone, int utmZone, int datum, double x0, double y0, double size) {
  CoordBlock block = Base(kCoordPlane, datum);
  block.RectKei = zone;
  block.UtmZone = utmZone;
  block.RectQP[0] = _FPOINT(x0, y0);
  block.RectQP[2] = _FPOINT(x0 + size * 1.6, y0 + size);
  return block;
}

CoordBlock Degrees(int datum, int projection = 0) {
  CoordBlock block = Base(kCoordDegrees, datum);
  block.Projection = projection;
  block.DegQP[0] = _FPOINT(139.70, 35.60);
  block.DegQP[2] = _FPOINT(139.80, 35.65);
  return block;
}

CoordBlock OwnTm(int datum, int grs80, double lon, double lat, double scale) {
  CoordBlock block = Plane(0, 0, datum, -1200.5, 800.25, 500);
  block.Projection = 2;
  block.iEP = grs80;
  block.OrgPos = _FPOINT(lon, lat);
  block.MO = scale;
  return block;
}

const int kGeographic[3] = {4301, 4612, 6668};
const char* const kDatumNames[3] = {"Tokyo", "Japanese_Geodetic_Datum_2000", "Japanese_Geodetic_Datum_2011"};
const char* const kDatumLabels[3] = {"Tokyo", "JGD2000", "JGD2011"};

std::vector<SystemCase> Cases() {
  std::vector<SystemCase> cases;
  for (int datum = 0; datum < 3; ++datum) {
    const std::string label = kDatumLabels[datum];
    const int geographic = kGeographic[datum];
    for (int zone = 1; zone <= 19; ++zone) {
      const int epsg = zone + (datum == 0 ? 30160 : datum == 1 ? 2442 : 6668);
      cases.push_back({label + " plane " + std::to_string(zone), Plane(zone, 0, datum, -8000.5 + 37 * zone, -34000.25, 600),
                       epsg, geographic});
    }
    // UTM zones of Japan have codes of each datum.
    for (int zone = 51; zone <= 55; ++zone) {
      const int epsg = zone + (datum == 0 ? 3041 : datum == 1 ? 3046 : 6637);
      cases.push_back({label + " UTM " + std::to_string(zone) + "N", Plane(0, zone, datum, 400000.5, 3900000.25, 800),
                       epsg, geographic});
    }
    // Elsewhere the JGD zones are WGS 84's; the Tokyo datum's have no code.
    const struct {
      int zone;
      double north;
    } away[] = {{10, 4000000.5}, {54, -1000000.5}, {20, -3000000.5}};
    for (const auto& a : away) {
      const bool south = a.north < 0;
      const int epsg = datum == 0 ? 0 : (south ? 32700 : 32600) + a.zone;
      cases.push_back({label + " UTM " + std::to_string(a.zone) + (south ? "S" : "N"),
                       Plane(0, a.zone, datum, 300000.5, a.north, 800), epsg, geographic, kDatumNames[datum]});
    }
    cases.push_back({label + " degrees", Degrees(datum), geographic, geographic});
    cases.push_back({label + " degrees shown in Web Mercator", Degrees(datum, 1), geographic, geographic});
    // The block's own transverse Mercator on its datum's ellipsoid.
    cases.push_back({label + " own transverse Mercator", OwnTm(datum, datum ? 1 : 0, 139.5, 35.25, 0.9999), 0,
                     geographic, kDatumNames[datum]});
  }
  cases.push_back({"JGD2011 own transverse Mercator of scale 1 in the south-west", OwnTm(2, 1, 128.25, 26.5, 1.0), 0,
                   6668, kDatumNames[2]});
  // Web Mercator metres (OrvWTiff converts the degree corners).
  SystemCase metres{"Web Mercator metres", Degrees(2, 1), 3857, 4326};
  metres.wtiffOnly = true;
  cases.push_back(metres);
  // The own projection on the other datum's ellipsoid: the datum and the
  // ellipsoid are keys of their own, and GDAL reads the pair.
  cases.push_back({"Bessel transverse Mercator on JGD2000", OwnTm(1, 0, 139.5, 35.25, 0.9999), 0, 4612,
                   kDatumNames[1]});
  cases.push_back({"GRS 1980 transverse Mercator on Tokyo", OwnTm(0, 1, 139.5, 35.25, 0.9999), 0, 4301,
                   kDatumNames[0]});
  cases.push_back({"local plane without a zone", Plane(0, 0, 2, -100, 100, 50), kLocal, 6668});
  CoordBlock paper = Base(kCoordPaper, 2);
  paper.PaperWidth = 420;
  paper.PaperHeight = 297;
  paper.PaperScaleDenomi = 1000;
  cases.push_back({"paper", paper, kNone, 6668});
  return cases;
}

// The program's corners as longitude/latitude: pixel corners (0, 0),
// (width, 0), (width, height), (0, height).
std::vector<_FPOINT> ProgramCorners(const CoordBlock& block) {
  CoordInfo coord;
  coord.SetBlock(block);
  QyDRect box;
  if (!coord.GetBoundingRect(&box)) return {};
  const _FPOINT model[4] = {{box.x1, box.y2}, {box.x2, box.y2}, {box.x2, box.y1}, {box.x1, box.y1}};
  std::vector<_FPOINT> out;
  for (const _FPOINT& p : model) {
    _FPOINT lonLat = p;
    if (!coord.IsDegrees()) coord.ToLonLat(p, lonLat);
    out.push_back(lonLat);
  }
  return out;
}

// What GDAL reads of each file: "none" (no placement), "local" (placed
// without a system) or the gdalinfo -json EPSG code, the projection method,
// the datum and the four pixel corners in longitude/latitude of the target
// system.
const char* const kGdalView = R"(
import sys
from osgeo import gdal, osr
gdal.PushErrorHandler('CPLQuietErrorHandler')
for line in open(sys.argv[1]):
    path, target = line.split()
    ds = gdal.Open(path)
    info = gdal.Info(ds, format='json') if ds else None
    if info is None:
        print('error', gdal.GetLastErrorMsg().replace('\n', ' '))
        continue
    wkt = ds.GetProjection()
    if 'geoTransform' not in info:
        print('none')
        continue
    srs = osr.SpatialReference(wkt=wkt) if wkt else None
    if srs is None or srs.IsLocal() or not (srs.IsGeographic() or srs.IsProjected()):
        print('local')
        continue
    epsg = info.get('stac', {}).get('proj:epsg') or 0
    method = srs.GetAttrValue('PROJECTION') or 'geographic'
    datum = srs.GetAttrValue('DATUM')
    srs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    to = osr.SpatialReference()
    to.ImportFromEPSG(int(target))
    to.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    ct = osr.CoordinateTransformation(srs, to)
    g = ds.GetGeoTransform()
    w, h = ds.RasterXSize, ds.RasterYSize
    out = []
    for c, r in ((0, 0), (w, 0), (w, h), (0, h)):
        lon, lat, _ = ct.TransformPoint(g[0] + c * g[1] + r * g[2], g[3] + c * g[4] + r * g[5])
        out += ['%.13f' % lon, '%.13f' % lat]
    print(epsg, method.replace(' ', '_'), datum.replace(' ', '_'), ' '.join(out))
)";

struct GdalRead {
  std::string kind;  // "none", "local" or "placed"
  int epsg = 0;
  std::string method, datum;
  double corners[8] = {};
};

GdalRead ParseLine(const std::string& line) {
  GdalRead read;
  std::istringstream in(line);
  std::string first;
  in >> first;
  if (first == "error") {
    read.kind = line;
    return read;
  }
  if (first == "none" || first == "local") {
    read.kind = first;
    return read;
  }
  read.kind = "placed";
  read.epsg = std::atoi(first.c_str());
  in >> read.method >> read.datum;
  for (double& v : read.corners) in >> v;
  if (!in) read.kind = "unreadable: " + line;
  return read;
}

class GeoTiffSystems : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return profile_.scratch.Path(name); }
  ScopedProfileFile profile_;
};

TEST_F(GeoTiffSystems, GdalNamesAndPlacesEveryKindAsTheProgramDoes) {
  if (std::system("/usr/bin/python3 -c 'from osgeo import gdal' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-gdal missing";
  struct Written {
    const SystemCase* c;
    std::string writer;
    std::string errors;
  };
  const std::vector<SystemCase> cases = Cases();
  std::vector<Written> files;
  std::ofstream list(Path("files.txt"));
  for (const SystemCase& c : cases) {
    for (int writer = 0; writer < 2; ++writer) {
      if (writer == 1 && c.wtiffOnly) continue;
      const std::string path = Path("page" + std::to_string(files.size()) + ".tif");
      auto image = std::make_unique<OrvImage>();
      image->SetDib(raster_test::SampleDib(kWidth, kHeight, 24));
      image->SetBlock(c.block);
      OrvWTiffClearErrors();
      if (writer == 0) {
        if (c.wtiffOnly) image->SetParamInt(u"WebMercatorConv", 1);
        OrvWTiff out;
        ASSERT_EQ(out.OpenForWrite(plat::FromUtf8(path), 0), 1) << c.name;
        ASSERT_EQ(out.WriteGeoTiff(image.get(), 0, 0, 0), 1) << c.name;
        out.Close();
      } else {
        image->SetGeoTiffOption(1);
        ASSERT_EQ(image->SaveFile(plat::FromUtf8(path), nullptr, nullptr), 1) << c.name;
      }
      files.push_back({&c, writer == 0 ? "OrvWTiff" : "SaveFile", plat::ToUtf8(OrvWTiffGetErrors())});
      list << path << ' ' << c.geographic << '\n';
    }
  }
  list.close();
  std::ofstream(Path("view.py")) << kGdalView;
  const std::string output =
      RunCommand("/usr/bin/python3 '" + Path("view.py") + "' '" + Path("files.txt") + "' 2>&1");
  std::istringstream lines(output);
  size_t index = 0;
  for (std::string line; std::getline(lines, line); ++index) {
    ASSERT_LT(index, files.size()) << output;
    const Written& w = files[index];
    const SystemCase& c = *w.c;
    SCOPED_TRACE(c.name + " by " + w.writer);
    const GdalRead read = ParseLine(line);
    EXPECT_EQ(w.errors.find("No coordinate system written") != std::string::npos, c.refused) << w.errors;
    if (c.epsg == kNone || c.epsg == kLocal) {
      EXPECT_EQ(read.kind, c.epsg == kNone ? "none" : "local") << line;
      continue;
    }
    if (read.kind != "placed") {
      ADD_FAILURE() << "not placed: " << line;
      continue;
    }
    EXPECT_EQ(read.epsg, c.epsg) << line;
    if (c.epsg == 0) {
      EXPECT_EQ(read.method, "Transverse_Mercator") << line;
      EXPECT_EQ(read.datum, c.datum) << line;
    }
    // The program's own readers take the file back as the same system (a
    // WGS 84 code as the JGD2000 datum it stands for, or the datum its
    // citation names).
    const std::string path = Path("page" + std::to_string(index) + ".tif");
    for (int reader = 0; reader < 2; ++reader) {
      SCOPED_TRACE(reader == 0 ? "ReadGeoTiffKeys" : "GeoTiffReadInfo");
      CoordBlock back{};
      TiffPtr tiff(OpenQuietTiff(plat::FromUtf8(path), "r"));
      ASSERT_TRUE(tiff);
      if (reader == 0) {
        ASSERT_NE(ReadGeoTiffKeys(tiff.get(), kWidth, kHeight, &back, nullptr), 0);
      } else {
        GeoTiffReadInfo info;
        ASSERT_EQ(ReadGeoTiffInfo(tiff.get(), &info), 0);
        CoordInfo coord;
        info.ToCoordInfo(coord, kWidth, kHeight);
        back = coord.GetBlock();
      }
      const CoordBlock& want = c.block;
      const bool wgs84 = c.epsg > 32600 && c.epsg < 32800;
      if (c.epsg == 3857) continue;  // Web Mercator metres are the GeoTIFF layer's to read
      EXPECT_EQ(back.Type, want.Type);
      if (wgs84) EXPECT_TRUE(back.JGD == 1 || back.JGD == want.JGD) << int(back.JGD);
      else EXPECT_EQ(back.JGD, want.JGD);
      if (want.Type != kCoordPlane) continue;
      EXPECT_EQ(back.RectKei, want.RectKei);
      EXPECT_EQ(back.UtmZone, want.UtmZone);
      EXPECT_EQ(back.Projection, want.Projection);
      if (want.Projection == 2) {
        EXPECT_DOUBLE_EQ(back.OrgPos.x, want.OrgPos.x);
        EXPECT_DOUBLE_EQ(back.OrgPos.y, want.OrgPos.y);
        EXPECT_DOUBLE_EQ(back.MO, want.MO);
        EXPECT_EQ(back.iEP, want.iEP);
      }
    }
    const std::vector<_FPOINT> mine = ProgramCorners(c.block);
    if (mine.size() != 4u) {
      ADD_FAILURE() << "the program has no corners";
      continue;
    }
    for (int i = 0; i < 4; ++i) {
      const double lon = read.corners[2 * i], lat = read.corners[2 * i + 1];
      const double metresPerDegree = 111320;
      const double east = (lon - mine[i].x) * metresPerDegree * std::cos(lat * M_PI / 180);
      const double north = (lat - mine[i].y) * metresPerDegree;
      EXPECT_LT(std::hypot(east, north), 1e-3) << "corner " << i << ": " << line;
    }
  }
  EXPECT_EQ(index, files.size()) << output;
}

}  // namespace
