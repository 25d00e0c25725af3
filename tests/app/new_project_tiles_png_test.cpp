// The map tiles a new project downloads (each made a longitude/latitude
// image by RegisterTileImage) drawn by the renderer in the project's plane
// zone, near Tokyo (zone IX) and near Sapporo (zone XII), at zooms 14 to
// 18, one device pixel a tile pixel: a mark painted into the tile lies
// within one pixel of where the web map's tile arithmetic puts it, and the
// map point under the drawn mark, taken to JGD2011 degrees by cs2cs, lies
// within one tile pixel of the mark's true place. The bitmaps are written
// as PNGs (beside VELUNOR_TILES_PNG when that names a file).
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "app/app_services.h"
#include "crs/coord_info.h"
#include "crs/tile_arithmetic.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "mapview/paint_orv_mgr_project.h"
#include "platform/plat_gdi.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_wai.h"
#include "render/paint/orv_paint.h"
#include "tools/background_images.h"

namespace {

constexpr int kSize = 400;
constexpr int kMarkX = 100, kMarkY = 150, kMark = 4;  // the mark's tile pixels

struct Place {
  const char* name;
  double lon, lat;
  int zone, epsg;  // the JGD2011 plane zone and its EPSG code
};

// Web Mercator: the longitude and latitude of a fractional tile position.
_FPOINT TileLonLat(double column, double row, int z) {
  const double n = std::ldexp(1.0, z);
  const double lon = column / n * 360 - 180;
  const double lat = std::atan(std::sinh(M_PI * (1 - 2 * row / n))) * 180 / M_PI;
  return _FPOINT(lon, lat);
}

// A white 256 x 256 PNG tile with a red square at the mark.
void WriteTile(const std::string& path) {
  QImage tile(256, 256, QImage::Format_RGB32);
  tile.fill(Qt::white);
  for (int y = kMarkY; y < kMarkY + kMark; ++y)
    for (int x = kMarkX; x < kMarkX + kMark; ++x) tile.setPixel(x, y, qRgb(255, 0, 0));
  ASSERT_TRUE(tile.save(QString::fromStdString(path), "PNG"));
}

TEST(NewProjectTilesPng, DownloadedTilesLieWhereTheWebMapPutsThem) {
  VelunorInstallServices();
  TestScratch scratch;
  const Place places[] = {{"tokyo", 139.7671, 35.6812, 9, 6677}, {"sapporo", 141.3545, 43.0618, 12, 6680}};
  for (const Place& place : places) {
    for (int z = 14; z <= 18; ++z) {
      const std::string label = std::string(place.name) + "-" + std::to_string(z);
      SCOPED_TRACE(label);
      double column = 0, row = 0;
      ASSERT_EQ(LonLatToTileXY(place.lon, place.lat, z, &column, &row), 1);
      const int x = static_cast<int>(column), y = static_cast<int>(row);
      const std::string tilePath = scratch.Path(label + ".png");
      WriteTile(tilePath);
      // The project: JGD2011 plane zone of the place, wide-area images shown.
      OrvMgr project(1);
      auto* layer = new OrvLayer;
      CoordBlock& block = layer->Block();
      block.Type = kCoordPlane;
      block.JGD = 2;
      block.RectKei = place.zone;
      block.UtmZone = 0;
      layer->Recompute();
      project.AddLayer(layer);
      project.RebuildLayerList();
      project.SetCurrentLayer(static_cast<uint32_t>(layer->GetObjectId()), 0);
      project.GetDispMode()->GetSwitches().Set(kDmWai, 1);
      TileLonLatRect rect;
      ASSERT_EQ(TileToLonLatRect(x, y, z, &rect), 1);
      ASSERT_EQ(RegisterTileImage(project.GetWai()->GetLayer(0), plat::FromUtf8(tilePath), rect), 1);
      // The mark's centre and its place in the zone.
      const _FPOINT mark = TileLonLat(x + (kMarkX + kMark / 2.0) / 256, y + (kMarkY + kMark / 2.0) / 256, z);
      CoordInfo degrees;
      CoordBlock d = degrees.GetBlock();
      d.Type = kCoordDegrees;
      d.JGD = 2;
      degrees.SetBlock(d);
      _FPOINT plane;
      ASSERT_EQ(CoordInfo::ConvertPoints(degrees, &mark, *layer, &plane, 1), 1);
      // One device pixel a tile pixel.
      const double tilePixel = 2 * M_PI * 6378137 * std::cos(mark.y * M_PI / 180) / std::ldexp(256.0, z);
      const double ground = kSize * tilePixel;
      PaintOrvMgrProject adapter(&project);
      HDC dc = PlatCreateSurfaceDC(kSize, kSize, 96);
      PatBlt(dc, 0, 0, kSize, kSize, WHITENESS);
      OrvPaint paint;
      const QyRotRect view{plane.x, plane.y, ground, ground, 0};
      const QyDRect client(0, 0, kSize, kSize);
      ASSERT_TRUE(paint.Setup(nullptr, dc, {&adapter}, view, client, client, 0, 0, ground / (kSize / 96.0 * 0.0254)));
      paint.Paint();
      _FPOINT expected;
      paint.MapToDevice(plane, expected);
      std::vector<uint32_t> px;
      int w = 0, h = 0;
      ASSERT_TRUE(PlatDcReadPixels(dc, &px, &w, &h));
      const char* wanted = std::getenv("VELUNOR_TILES_PNG");
      PlatDcSavePng(dc, (wanted && *wanted ? std::string(wanted) + "-" + label : scratch.Path(label)).append(".png").c_str());
      // The red pixels' centre.
      double sx = 0, sy = 0;
      int count = 0;
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
          const uint32_t c = px[static_cast<size_t>(j) * w + i];
          if (((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80) sx += i + 0.5, sy += j + 0.5, ++count;
        }
      ASSERT_GT(count, 0) << "no mark drawn";
      const _FPOINT drawn(sx / count, sy / count);
      EXPECT_NEAR(drawn.x, expected.x, 1.0);
      EXPECT_NEAR(drawn.y, expected.y, 1.0);
      // The map point under the drawn mark, in JGD2011 degrees by cs2cs.
      _FPOINT under;
      ASSERT_TRUE(paint.DeviceToMap(drawn, under));
      paint.RestoreViewTransform();
      DeleteDC(dc);
      char input[96];
      // The zones' EPSG axes are northing first; degrees come back latitude first.
      std::snprintf(input, sizeof input, "%.4f %.4f", under.y, under.x);
      std::istringstream out(RunCommand("echo " + std::string(input) + " | cs2cs -f %.10f EPSG:" +
                                        std::to_string(place.epsg) + " EPSG:6668 2>&1"));
      double lat = 0, lon = 0;
      ASSERT_TRUE(out >> lat >> lon);
      const double east = (lon - mark.x) * M_PI / 180 * 6378137 * std::cos(mark.y * M_PI / 180);
      const double north = (lat - mark.y) * M_PI / 180 * 6378137;
      EXPECT_LT(std::hypot(east, north), tilePixel) << "metres off: " << std::hypot(east, north);
    }
  }
}

}  // namespace
