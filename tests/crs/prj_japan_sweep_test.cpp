// Every EPSG system whose area of use touches Japan (geographic 2-D and 3-D,
// projected, compound, and compound systems of the Japanese horizontal
// systems with JGD2000, JGD2011 and foot heights), written by GDAL as .prj
// texts in its own WKT 1 and in ESRI's (tests/crs/japan_crs_sweep.py), and
// read by ShpPrj: a system the record holds is recognised on its datum, in
// metres or degrees, and places pyproj's point of its area of use within a
// millimetre; any other is refused with a reason, the record untouched;
// none is taken for another system or another unit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../support/japan_crs_sweep.h"
#include "../support/test_scratch.h"
#include "crs/coord_info.h"
#include "crs/shp_prj.h"
#include "platform/plat_utf8.h"

namespace {

CoordInfo SweepBlankRecord() {
  CoordInfo ci;
  CoordBlock b;
  GetBuiltinCoordBlock(&b);
  ci.SetBlock(b);
  return ci;
}

TEST(PrjJapanSweep, GdalTextsReadAsTheirSystemOrRefusedByName) {
  if (std::system("/usr/bin/python3 -c 'import pyproj; from osgeo import osr' 2>/dev/null") != 0)
    GTEST_SKIP() << "pyproj or python3-gdal missing";
  TestScratch scratch;
  const std::vector<JapanCrsSystem> systems = MakeJapanCrsSweep(scratch.Path("prj"), "prj");
  ASSERT_GE(systems.size(), 300u);
  int files = 0, recognised = 0, refused = 0, held = 0;
  std::string refusedKeys;
  for (const JapanCrsSystem& s : systems) {
    held += s.held ? 1 : 0;
    for (const char* flavour : {"gdal", "esri"}) {
      const std::string path = scratch.Path("prj/" + s.key + "_" + flavour + ".prj");
      if (!std::ifstream(path)) continue;
      ++files;
      SCOPED_TRACE(s.key + " " + s.name + " (" + flavour + ")");
      ShpPrj prj;
      CoordInfo ci = SweepBlankRecord();
      const CoordBlock before = ci.GetBlock();
      const int result = prj.ReadPrjFile(plat::FromUtf8(path), &ci);
      if (prj.MercatorKind) {
        EXPECT_EQ(prj.MercatorKind, s.expect == 3857 ? 1 : 2);
        EXPECT_EQ(result, 1);
        ++recognised;
        continue;
      }
      if (result == 0) {
        ++refused;
        if (std::string(flavour) == "gdal") refusedKeys += " " + s.key;
        EXPECT_FALSE(s.held) << "a system the record holds was refused: " << prj.Refusal;
        EXPECT_FALSE(prj.Refusal.empty());
        EXPECT_EQ(std::memcmp(&before, &ci.GetBlock(), sizeof before), 0) << "a refused text changed the record";
        continue;
      }
      ++recognised;
      const CoordBlock& b = ci.GetBlock();
      ASSERT_EQ(result, 2) << "recognised without its datum";
      EXPECT_TRUE(JapanCrsDatumIs(b, s.geographic)) << "datum " << int(b.JGD) << " mark " << int(b.Wgs84) << " for "
                                            << s.geographic;
      if (s.kind == "geographic" || (b.Type == kCoordDegrees && prj.Geographic)) {
        EXPECT_EQ(b.Type, kCoordDegrees);
        EXPECT_DOUBLE_EQ(prj.AngularUnit, 1.0) << "degrees scaled";
        continue;
      }
      ASSERT_EQ(b.Type, kCoordPlane);
      EXPECT_DOUBLE_EQ(prj.LinearUnit, 1.0) << "metres scaled";
      if (prj.GetConverterKind() > 0) {
        _FPOINT lonLat;
        ASSERT_EQ(prj.ToLonLat(s.x, s.y, &lonLat), 1);
        EXPECT_NEAR(lonLat.x, s.lon, 1e-8);
        EXPECT_NEAR(lonLat.y, s.lat, 1e-8);
        continue;
      }
      _FPOINT out;
      ASSERT_TRUE(LonLatInSystem(ci, s.lon, s.lat, &out));
      EXPECT_NEAR(out.x, s.x, 1e-3);
      EXPECT_NEAR(out.y + (prj.UtmSouth ? 10000000 : 0), s.y, 1e-3);
    }
  }
  std::printf("[ sweep    ] %zu systems (%d held), %d .prj files: %d recognised, %d refused\n", systems.size(), held,
              files, recognised, refused);
  std::printf("[ refused  ]%s\n", refusedKeys.c_str());
  RecordProperty("systems", static_cast<int>(systems.size()));
  RecordProperty("files", files);
  RecordProperty("refused", refused);
  EXPECT_GT(recognised, 100);
}

}  // namespace
