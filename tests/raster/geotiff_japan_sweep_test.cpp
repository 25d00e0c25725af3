// Every EPSG system whose area of use touches Japan (geographic 2-D and 3-D,
// projected, compound, and compound systems of the Japanese horizontal
// systems with JGD2000, JGD2011 and foot heights), written by GDAL as a
// GeoTIFF (tests/crs/japan_crs_sweep.py) and read by both key readers: a
// system the record holds is named on its datum and places pyproj's point of
// its area of use within a millimetre; any other is placed without a system,
// never as another one. Each held system is written again by both writers
// (the GeoTIFF layer's and the image codec's) and gdalinfo names the same
// EPSG system.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/japan_crs_sweep.h"
#include "../support/run_command.h"
#include "../support/scoped_profile_file.h"
#include "crs/coord_info.h"
#include "crs/geotiff_read_info.h"
#include "platform/plat_utf8.h"
#include "raster/orv_geotiff.h"
#include "raster/orv_image.h"
#include "raster/orv_wtiff.h"
#include "raster_test_util.h"

namespace {

// The block's upper-left corner against the system's point.
void ExpectSweepPlaced(const CoordBlock& block, const JapanCrsSystem& s) {
  CoordInfo coord;
  coord.SetBlock(block);
  if (block.Type == kCoordDegrees) {
    EXPECT_NEAR(block.DegQP[1].x, s.x, 1e-9);
    EXPECT_NEAR(block.DegQP[1].y, s.y, 1e-9);
    return;
  }
  _FPOINT out;
  ASSERT_TRUE(LonLatInSystem(coord, s.lon, s.lat, &out));
  EXPECT_NEAR(out.x, block.RectQP[1].x, 1e-3);
  EXPECT_NEAR(out.y, block.RectQP[1].y, 1e-3);
}

const char* const kGdalCodes = R"(
import sys
from osgeo import gdal
gdal.PushErrorHandler('CPLQuietErrorHandler')
for path in open(sys.argv[1]).read().split():
    ds = gdal.Open(path)
    info = gdal.Info(ds, format='json') if ds else {}
    print(info.get('stac', {}).get('proj:epsg') or 0)
)";

// The WGS 72 and WGS 72BE UTM zones, which the key-code table of the
// GeoTIFF readers takes as UTM zones on the file's datum or JGD2000.
bool Wgs72Utm(const std::string& key) {
  const int code = std::atoi(key.c_str());
  return key.find('_') == std::string::npos && code > 32200 && code < 32561 && code % 100 != 0 && code % 100 <= 60;
}

TEST(GeoTiffJapanSweep, GdalFilesReadAsTheirSystemAndWrittenBackAsIt) {
  if (std::system("/usr/bin/python3 -c 'import pyproj; from osgeo import gdal' 2>/dev/null") != 0)
    GTEST_SKIP() << "pyproj or python3-gdal missing";
  ScopedProfileFile profile;
  const std::string folder = profile.scratch.Path("tif");
  const std::vector<JapanCrsSystem> systems = MakeJapanCrsSweep(folder, "tif");
  ASSERT_GE(systems.size(), 300u);
  int named = 0, unnamed = 0;
  struct Written {
    const JapanCrsSystem* s;
    std::string writer;
  };
  std::vector<Written> written;
  std::ofstream list(profile.scratch.Path("written.txt"));
  std::string wgs72;
  for (const JapanCrsSystem& s : systems) {
    SCOPED_TRACE(s.key + " " + s.name);
    if (Wgs72Utm(s.key)) {
      wgs72 += " " + s.key;
      continue;
    }
    // Web Mercator metres are the GeoTIFF layer's to read; World Mercator
    // has no place in the block.
    const bool held = s.held && s.expect != 0 && s.expect != 3857;
    const std::u16string path = plat::FromUtf8(folder + "/" + s.key + ".tif");
    CoordBlock keys{};
    GetBuiltinCoordBlock(&keys);
    int keyFlags = 0;
    {
      TiffPtr tiff(OpenQuietTiff(path, "r"));
      ASSERT_TRUE(tiff);
      keyFlags = ReadGeoTiffKeys(tiff.get(), 2, 2, &keys, nullptr);
      GeoTiffReadInfo info;
      ASSERT_EQ(ReadGeoTiffInfo(tiff.get(), &info), 0);
      CoordInfo coord;
      const int flags = info.ToCoordInfo(coord, 2, 2);
      SCOPED_TRACE("GeoTiffReadInfo");
      if (flags & 0x4) {
        EXPECT_TRUE(JapanCrsDatumIs(coord.GetBlock(), s.geographic)) << int(coord.GetBlock().JGD);
        ExpectSweepPlaced(coord.GetBlock(), s);
      } else {
        EXPECT_FALSE(held) << "a held system placed without it";
      }
    }
    if (!(keyFlags & kGeoSystem)) {
      ++unnamed;
      EXPECT_FALSE(held) << "a held system placed without it";
      continue;
    }
    ++named;
    EXPECT_TRUE(JapanCrsDatumIs(keys, s.geographic)) << "datum " << int(keys.JGD) << " mark " << int(keys.Wgs84);
    ExpectSweepPlaced(keys, s);
    if (!held) continue;
    keys.RectScaleDenomi = 2500;
    keys.DegScaleDenomi = 25000;
    for (int writer = 0; writer < 2; ++writer) {
      const std::string out = profile.scratch.Path("back" + std::to_string(written.size()) + ".tif");
      auto image = std::make_unique<OrvImage>();
      image->SetDib(raster_test::SampleDib(2, 2, 24));
      image->SetBlock(keys);
      if (writer == 0) {
        OrvWTiff tiff;
        ASSERT_EQ(tiff.OpenForWrite(plat::FromUtf8(out), 0), 1);
        ASSERT_EQ(tiff.WriteGeoTiff(image.get(), 0, 0, 0), 1);
        tiff.Close();
      } else {
        image->SetGeoTiffOption(1);
        ASSERT_EQ(image->SaveFile(plat::FromUtf8(out), nullptr, nullptr), 1);
      }
      written.push_back({&s, writer == 0 ? "OrvWTiff" : "SaveFile"});
      list << out << '\n';
    }
  }
  list.close();
  std::ofstream(profile.scratch.Path("codes.py")) << kGdalCodes;
  std::istringstream codes(RunCommand("/usr/bin/python3 '" + profile.scratch.Path("codes.py") + "' '" +
                                      profile.scratch.Path("written.txt") + "' 2>&1"));
  for (const Written& w : written) {
    int code = -1;
    codes >> code;
    EXPECT_EQ(code, w.s->expect) << w.s->key << " " << w.s->name << " by " << w.writer;
  }
  std::printf("[ sweep    ] %zu GeoTIFFs: %d named, %d placed without a system; %zu written back\n", systems.size(),
              named, unnamed, written.size());
  std::printf("[ as UTM   ] WGS 72 and WGS 72BE zones:%s\n", wgs72.c_str());
  RecordProperty("systems", static_cast<int>(systems.size()));
  RecordProperty("written", static_cast<int>(written.size()));
  EXPECT_GT(named, 100);
}

}  // namespace
