// Every system about Japan that the record holds (tests/crs/
// japan_crs_sweep.py: GDAL's .prj texts of each EPSG system whose area of
// use touches Japan, and compound ones with Japanese and foot heights), read
// by ShpPrj into a layer and written again as the layer's .prj: GDAL reads
// the text written as the same EPSG system (its horizontal part,
// a 3-D geographic system as its 2-D one), with the WGS 84 systems named
// WGS 84 again.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/japan_crs_sweep.h"
#include "../support/test_scratch.h"
#include "crs/coord_info.h"
#include "crs/shp_prj.h"
#include "exchange/shp_export.h"
#include "layers/orv_layer.h"
#include "ogr_table.h"
#include "platform/plat_utf8.h"

namespace {

// The EPSG code of each text as gdalsrsinfo -e finds it: GDAL's best match
// at a confidence of 70 % or more.
const char* const kIdentify = R"(
import sys
from osgeo import osr
osr.UseExceptions()
for path in open(sys.argv[1]).read().split():
    srs = osr.SpatialReference()
    srs.SetFromUserInput(open(path).read())
    matches = [m for m in srs.FindMatches() if m[1] >= 70]
    print(matches[0][0].GetAuthorityCode(None) if matches else 0)
)";

TEST(PrjJapanWriteBack, EveryHeldSystemIsWrittenAsItself) {
  if (std::system("/usr/bin/python3 -c 'import pyproj; from osgeo import osr' 2>/dev/null") != 0)
    GTEST_SKIP() << "pyproj or python3-gdal missing";
  TestScratch scratch;
  const std::vector<JapanCrsSystem> systems = MakeJapanCrsSweep(scratch.Path("prj"), "prj");
  ASSERT_GE(systems.size(), 300u);
  std::vector<const JapanCrsSystem*> written;
  std::ofstream list(scratch.Path("written.txt"));
  for (const JapanCrsSystem& s : systems) {
    // Web and World Mercator go out through the writer's Mercator mode.
    if (!s.held || s.expect == 0 || s.expect == 3857) continue;
    SCOPED_TRACE(s.key + " " + s.name);
    ShpPrj prj;
    OrvLayer layer;
    CoordBlock blank;
    GetBuiltinCoordBlock(&blank);
    layer.Block() = blank;
    // GDAL's own WKT where it writes one (not for 3-D geographic systems).
    std::string source = scratch.Path("prj/" + s.key + "_gdal.prj");
    if (!std::ifstream(source)) source = scratch.Path("prj/" + s.key + "_esri.prj");
    ASSERT_EQ(prj.ReadPrjFile(plat::FromUtf8(source), &layer), 2) << prj.Refusal;
    layer.Recompute();
    // A UTM layer's extent about the point decides its hemisphere and place.
    if (layer.IsUtm()) {
      CoordBlock& b = layer.Block();
      const CoordPoint corners[4] = {{_FPOINT(s.x - 1000, s.y - 1000)}, {_FPOINT(s.x - 1000, s.y + 1000)},
                                     {_FPOINT(s.x + 1000, s.y + 1000)}, {_FPOINT(s.x + 1000, s.y - 1000)}};
      for (int i = 0; i < 4; ++i) b.RectQP[i] = corners[i];
      layer.Recompute();
    }
    ShpExport writer;
    const std::string text = writer.BuildPrjText(&layer);
    ASSERT_FALSE(text.empty());
    const std::string path = scratch.Path("back_" + s.key + ".prj");
    std::ofstream(path, std::ios::binary) << text;
    list << path << '\n';
    written.push_back(&s);
  }
  list.close();
  std::ofstream(scratch.Path("identify.py")) << kIdentify;
  std::istringstream codes(
      RunCommand("/usr/bin/python3 '" + scratch.Path("identify.py") + "' '" + scratch.Path("written.txt") + "' 2>&1"));
  for (const JapanCrsSystem* s : written) {
    int code = -1;
    codes >> code;
    EXPECT_EQ(code, s->expect) << s->key << " " << s->name;
  }
  std::printf("[ sweep    ] %zu held systems written back as .prj\n", written.size());
  RecordProperty("written", static_cast<int>(written.size()));
  EXPECT_GT(written.size(), 100u);
}

}  // namespace
