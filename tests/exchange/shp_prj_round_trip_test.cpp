// The .prj text written for every coordinate kind of a layer (degrees, the
// plane zones and the UTM zones of three datums, north and south, in Japan
// and outside, the WGS 84 flag, the own transverse Mercator) read back by
// ShpPrj as the same record, and read by pyproj as a system that places a
// point of the layer where the program does, on the layer's own datum.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ogr_table.h"
#include "../support/test_scratch.h"
#include "crs/coord_info.h"
#include "crs/plane_converter.h"
#include "crs/shp_prj.h"
#include "exchange/shp_export.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"

namespace {

struct PrjKind {
  std::string name;
  CoordBlock block;
  int wgs84 = 0;
  double lon = 0, lat = 0;  // a point of the layer
  int geographic = 0;       // the geographic code pyproj must find
};

CoordBlock KindBlock(uint8_t type, int datum) {
  CoordBlock b{};
  GetBuiltinCoordBlock(&b);
  b.Type = type;
  b.JGD = static_cast<uint8_t>(datum);
  b.RectKei = 0;
  b.UtmZone = 0;
  b.Projection = 0;
  return b;
}

std::vector<PrjKind> Kinds() {
  const int geographic[3] = {4301, 4612, 6668};
  const char* const labels[3] = {"Tokyo", "JGD2000", "JGD2011"};
  std::vector<PrjKind> kinds;
  for (int datum = 0; datum < 3; ++datum) {
    const std::string label = labels[datum];
    kinds.push_back({label + " degrees", KindBlock(kCoordDegrees, datum), 0, 139.7, 35.6, geographic[datum]});
    // The WGS 84 flag names WGS 84 for the JGD datums only.
    kinds.push_back({label + " degrees flagged WGS 84", KindBlock(kCoordDegrees, datum), 1, 139.7, 35.6,
                     datum == 0 ? 4301 : 4326});
    for (int zone = 1; zone <= 19; ++zone) {
      CoordBlock b = KindBlock(kCoordPlane, datum);
      b.RectKei = zone;
      _FPOINT origin;
      PlaneZoneOriginDegrees(zone, &origin);
      kinds.push_back({label + " plane " + std::to_string(zone), b, 0, origin.x + 0.1, origin.y + 0.1,
                       geographic[datum]});
    }
    const struct {
      int zone;
      double lat;
      int wgs84;
    } utm[] = {{51, 26, 0}, {53, 35, 0}, {54, 40, 0}, {55, 44, 0}, {54, 36, 1}, {10, 40, 0}, {54, -20, 0}, {20, -35, 1}};
    for (const auto& u : utm) {
      CoordBlock b = KindBlock(kCoordPlane, datum);
      b.UtmZone = u.zone;
      const double lon = 6.0 * u.zone - 183 + 1;
      // An extent about the point, in the zone's metres as the record holds them.
      const double north = u.lat * 110900;
      const _FPOINT corners[4] = {{480000, north - 10000}, {480000, north + 10000}, {520000, north + 10000},
                                  {520000, north - 10000}};
      for (int k = 0; k < 4; ++k) b.RectQP[k] = corners[k];
      const bool japan = u.zone >= 51 && u.zone <= 55 && u.lat >= 20 && u.wgs84 == 0;
      kinds.push_back({label + " UTM " + std::to_string(u.zone) + (u.lat < 0 ? "S" : "N") + (u.wgs84 ? " flagged" : ""),
                       b, u.wgs84, lon, u.lat, datum == 0 ? 4301 : japan ? geographic[datum] : 4326});
    }
    CoordBlock tm = KindBlock(kCoordPlane, datum);
    tm.Projection = 2;
    tm.iEP = datum ? 1 : 0;
    tm.OrgPos = _FPOINT(140.25, 36.5);
    tm.MO = 0.9999;
    kinds.push_back({label + " own transverse Mercator", tm, 0, 140.4, 36.6, geographic[datum]});
    // On the other datum's ellipsoid: the text names the datum and that
    // ellipsoid.
    tm.iEP = datum ? 0 : 1;
    kinds.push_back({label + " own transverse Mercator on " + (datum ? "Bessel" : "GRS 1980"), tm, 0, 140.4, 36.6,
                     geographic[datum]});
  }
  return kinds;
}

// For each text: pyproj's geographic code of its datum and the point
// (lon, lat) of that datum in the text's system.
const char* const kPyprojPlace = R"(
import sys
from pyproj import CRS, Transformer
for line in open(sys.argv[1]):
    path, lon, lat = line.split()
    crs = CRS.from_wkt(open(path).read())
    geodetic = crs.geodetic_crs
    code = geodetic.to_epsg(min_confidence=70) or 0
    if crs.is_projected:
        x, y = Transformer.from_crs(geodetic, crs, always_xy=True).transform(float(lon), float(lat))
    else:
        x, y = float(lon), float(lat)
    print(code, geodetic.datum.name.replace(' ', '_'), '%.6f %.6f' % (x, y))
)";

TEST(ShpPrjRoundTrip, EveryKindReadsBackAndPyprojPlacesItAsTheProgram) {
  if (std::system("/usr/bin/python3 -c 'import pyproj' 2>/dev/null") != 0) GTEST_SKIP() << "pyproj missing";
  TestScratch scratch;
  const std::vector<PrjKind> kinds = Kinds();
  std::vector<_FPOINT> program;
  std::ofstream list(scratch.Path("texts.txt"));
  for (size_t i = 0; i < kinds.size(); ++i) {
    const PrjKind& k = kinds[i];
    SCOPED_TRACE(k.name);
    OrvLayer layer;
    layer.Block() = k.block;
    layer.Recompute();
    layer.SetParamInt(u"WGS84", k.wgs84);
    ShpExport writer;
    const std::string text = writer.BuildPrjText(&layer);
    ASSERT_FALSE(text.empty());
    // ShpPrj: the same record.
    ShpPrj prj;
    CoordInfo back;
    CoordBlock blank;
    GetBuiltinCoordBlock(&blank);
    back.SetBlock(blank);
    ASSERT_EQ(prj.ParseWkt(plat::FromUtf8(text), &back), 2) << prj.Refusal << "\n" << text;
    const CoordBlock& b = back.GetBlock();
    const CoordBlock& want = layer.GetBlock();
    EXPECT_EQ(b.Type, want.Type);
    // A text naming WGS 84 reads back as the datum that stands for it.
    EXPECT_EQ(b.JGD, k.geographic == 4326 ? 1 : want.JGD);
    EXPECT_EQ(b.RectKei, want.RectKei);
    EXPECT_EQ(b.UtmZone, want.UtmZone);
    EXPECT_EQ(b.Projection, want.Projection);
    if (want.Projection == 2) {
      EXPECT_DOUBLE_EQ(b.OrgPos.x, want.OrgPos.x);
      EXPECT_DOUBLE_EQ(b.OrgPos.y, want.OrgPos.y);
      EXPECT_EQ(b.iEP, want.iEP);
      EXPECT_DOUBLE_EQ(b.MO, want.MO);
    }
    // The program's place of the point.
    CoordInfo degrees;
    CoordBlock d = KindBlock(kCoordDegrees, want.JGD);
    degrees.SetBlock(d);
    CoordInfo system;
    system.SetBlock(want);
    _FPOINT in(k.lon, k.lat), out = in;
    if (want.Type != kCoordDegrees) ASSERT_EQ(CoordInfo::ConvertPoints(degrees, &in, system, &out, 1), 1);
    program.push_back(out);
    const std::string path = scratch.Path("kind" + std::to_string(i) + ".prj");
    std::ofstream(path, std::ios::binary) << text;
    char line[64];
    std::snprintf(line, sizeof line, " %.12f %.12f\n", k.lon, k.lat);
    list << path << line;
  }
  list.close();
  std::ofstream(scratch.Path("place.py")) << kPyprojPlace;
  std::istringstream lines(
      RunCommand("/usr/bin/python3 '" + scratch.Path("place.py") + "' '" + scratch.Path("texts.txt") + "' 2>&1"));
  for (size_t i = 0; i < kinds.size(); ++i) {
    SCOPED_TRACE(kinds[i].name);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream in(line);
    int code = 0;
    std::string datum;
    double x = 0, y = 0;
    ASSERT_TRUE(in >> code >> datum >> x >> y) << line;
    // ESRI's names carry no codes: pyproj names the datum.
    const int g = kinds[i].geographic;
    const char* name = g == 4301   ? "Tokyo"
                       : g == 4612 ? "Japanese_Geodetic_Datum_2000"
                       : g == 6668 ? "Japanese_Geodetic_Datum_2011"
                                   : "World_Geodetic_System_1984";
    EXPECT_EQ(datum, name) << line;
    (void)code;
    EXPECT_NEAR(x, program[i].x, 1e-3) << line;
    EXPECT_NEAR(y, program[i].y, 1e-3) << line;
  }
}

}  // namespace
