// The map tiles a new project downloads (each made a longitude/latitude
// image by RegisterTileImage) drawn by the renderer in the project's plane
// zone, near Tokyo (zone IX) and near Sapporo (zone XII), at zooms 14 to
// 18, one device pixel a tile pixel: a mark painted into the tile lies
// within one pixel of where the web map's tile arithmetic puts it, and the
// map point under the drawn mark, taken to JGD2011 degrees by cs2cs, lies
// within one tile pixel of the mark's true place. The bitmaps are written
// as PNGs (beside VELUNOR_TILES_PNG when that names a file).
//
// The same places drawn both ways from a loopback tile server: the tiles a
// new project downloads (its map-tile step, fetching the web-tile
// background's set) and the web-tile background itself: the mark lies at
// the same device pixel, within one; a point placed on the drawn mark and
// exported to KML lies within one tile pixel of the mark's true place,
// the tile pixel's Web Mercator metres taken to degrees by cs2cs.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <QBuffer>

#include "../support/loopback_http_server.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "app/app_services.h"
#include "crs/coord_info.h"
#include "crs/tile_arithmetic.h"
#include "exchange/kml_export.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "mapview/paint_orv_mgr_project.h"
#include "platform/plat_gdi.h"
#include "platform/plat_utf8.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "raster/orv_wai.h"
#include "render/paint/orv_paint.h"
#include "tools/background_images.h"
#include "tools/new_project.h"
#include "tools/project_def_host.h"
#include "webmap/gsi_tile_catalogue.h"
#include "webmap/orv_cjbk.h"
#include "webmap/tile_memory_cache.h"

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

// A white 256 x 256 tile with a red square at the mark (or none).
QImage MarkedTile(bool marked = true) {
  QImage tile(256, 256, QImage::Format_RGB32);
  tile.fill(Qt::white);
  for (int y = kMarkY; marked && y < kMarkY + kMark; ++y)
    for (int x = kMarkX; x < kMarkX + kMark; ++x) tile.setPixel(x, y, qRgb(255, 0, 0));
  return tile;
}

void WriteTile(const std::string& path) { ASSERT_TRUE(MarkedTile().save(QString::fromStdString(path), "PNG")); }

std::string PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The centre of the red pixels of the surface, false when there are none.
bool RedCentre(HDC dc, _FPOINT* centre) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  if (!PlatDcReadPixels(dc, &px, &w, &h)) return false;
  double sx = 0, sy = 0;
  int count = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const uint32_t c = px[static_cast<size_t>(j) * w + i];
      if (((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80) sx += i + 0.5, sy += j + 0.5, ++count;
    }
  if (count == 0) return false;
  *centre = _FPOINT(sx / count, sy / count);
  return true;
}

// A JGD2011 plane layer of the zone, the project's current layer.
OrvLayer* AddZoneLayer(OrvMgr& project, int zone) {
  auto* layer = new OrvLayer;
  CoordBlock& block = layer->Block();
  block.Type = kCoordPlane;
  block.JGD = 2;
  block.RectKei = zone;
  block.UtmZone = 0;
  layer->Recompute();
  project.AddLayer(layer);
  project.RebuildLayerList();
  project.SetCurrentLayer(static_cast<uint32_t>(layer->GetObjectId()), 0);
  return layer;
}

// A JGD2011 longitude and latitude in the layer's system.
bool InLayer(OrvLayer& layer, const _FPOINT& lonLat, _FPOINT* plane) {
  CoordInfo degrees;
  CoordBlock d = degrees.GetBlock();
  d.Type = kCoordDegrees;
  d.JGD = 2;
  degrees.SetBlock(d);
  return CoordInfo::ConvertPoints(degrees, &lonLat, layer, plane, 1) == 1;
}

// The ground size of a tile pixel of zoom z at the latitude.
double TilePixelMetres(double lat, int z) { return 2 * M_PI * 6378137 * std::cos(lat * M_PI / 180) / std::ldexp(256.0, z); }

// Where a drawing of the label is written: beside VELUNOR_TILES_PNG when that
// names a file, else into the scratch folder.
std::string PngStem(const TestScratch& scratch, const std::string& label) {
  const char* wanted = std::getenv("VELUNOR_TILES_PNG");
  return wanted && *wanted ? std::string(wanted) + "-" + label : scratch.Path(label);
}

// Draws the project at the plane point, one device pixel a tile pixel of
// zoom z, and finds the red mark: its device centre and the map point under
// it.
struct Drawn {
  _FPOINT device, map, expected;  // expected: where the plane point is drawn
};
bool DrawMark(OrvMgr& project, const _FPOINT& plane, double tilePixel, const std::string& png, Drawn* out) {
  const double ground = kSize * tilePixel;
  PaintOrvMgrProject adapter(&project);
  HDC dc = PlatCreateSurfaceDC(kSize, kSize, 96);
  PatBlt(dc, 0, 0, kSize, kSize, WHITENESS);
  OrvPaint paint;
  const QyRotRect view{plane.x, plane.y, ground, ground, 0};
  const QyDRect client(0, 0, kSize, kSize);
  bool found = paint.Setup(nullptr, dc, {&adapter}, view, client, client, 0, 0, ground / (kSize / 96.0 * 0.0254));
  if (found) {
    paint.Paint();
    PlatDcSavePng(dc, png.c_str());
    paint.MapToDevice(plane, out->expected);
    found = RedCentre(dc, &out->device) && paint.DeviceToMap(out->device, out->map);
    paint.RestoreViewTransform();
  }
  DeleteDC(dc);
  return found;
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
      OrvLayer* layer = AddZoneLayer(project, place.zone);
      project.GetDispMode()->GetSwitches().Set(kDmWai, 1);
      TileLonLatRect rect;
      ASSERT_EQ(TileToLonLatRect(x, y, z, &rect), 1);
      ASSERT_EQ(RegisterTileImage(project.GetWai()->GetLayer(0), plat::FromUtf8(tilePath), rect), 1);
      // The mark's centre and its place in the zone.
      const _FPOINT mark = TileLonLat(x + (kMarkX + kMark / 2.0) / 256, y + (kMarkY + kMark / 2.0) / 256, z);
      _FPOINT plane;
      ASSERT_TRUE(InLayer(*layer, mark, &plane));
      const double tilePixel = TilePixelMetres(mark.y, z);
      Drawn drawn;
      ASSERT_TRUE(DrawMark(project, plane, tilePixel, PngStem(scratch, label) + ".png", &drawn)) << "no mark drawn";
      EXPECT_NEAR(drawn.device.x, drawn.expected.x, 1.0);
      EXPECT_NEAR(drawn.device.y, drawn.expected.y, 1.0);
      // The map point under the drawn mark, in JGD2011 degrees by cs2cs.
      const _FPOINT under = drawn.map;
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


TEST(NewProjectTilesPng, DownloadedTilesDrawWhereTheBackgroundTilesDrawAndAPointOnTheMarkExportsToIt) {
  VelunorInstallServices();
  TestScratch scratch;
  QySetProfileFile(plat::FromUtf8(scratch.Path("velunor.ini")).c_str());
  QyWriteProfileString(u"CJBK", u"CacheFolder", plat::FromUtf8(scratch.Path("cache")).c_str());
  QyWriteProfileInt(CNewPrjDlg::kSection, u"MULTI", 4);
  TileMemoryCache::Instance()->Clear();
  LoopbackHttpServer server;
  server.Fallback({200, "", PngBytes(MarkedTile(false))});  // the background's neighbouring tiles
  const std::string marked = PngBytes(MarkedTile());
  const Place places[] = {{"tokyo", 139.7671, 35.6812, 9, 6677}, {"sapporo", 141.3545, 43.0618, 12, 6680}};
  struct Case {
    const Place* place;
    int z, x, y;
    std::u16string set;
    _FPOINT mark;
    LonLatRect area;
  };
  std::vector<Case> cases;
  for (const Place& place : places)
    for (int z = 14; z <= 18; ++z) {
      Case c{&place, z, 0, 0, plat::FromUtf8(std::string("mark-") + place.name + "-" + std::to_string(z)), {}, {}};
      double column = 0, row = 0;
      ASSERT_EQ(LonLatToTileXY(place.lon, place.lat, z, &column, &row), 1);
      c.x = static_cast<int>(column), c.y = static_cast<int>(row);
      c.mark = TileLonLat(c.x + (kMarkX + kMark / 2.0) / 256, c.y + (kMarkY + kMark / 2.0) / 256, z);
      // A new project's area around the mark: one tile at each zoom, the
      // mark's tile at zoom z, tiles that are no pictures at the others.
      c.area = LonLatRect{c.mark.x - 1e-6, c.mark.y - 1e-6, c.mark.x + 1e-6, c.mark.y + 1e-6};
      for (int zz = 9; zz <= 18; ++zz) {
        const TileRange r = TileRangeOf(c.area, zz);
        server.Route(plat::ToUtf8(plat::Format(u"/%s/%d/%d/%d.png", c.set.c_str(), zz, r.x0, r.y0)),
                     {200, "", zz == z ? marked : "zoom " + std::to_string(zz)});
      }
      GsiTileCatalogueAdd(c.set.c_str(), c.set.c_str(), 9, 18, u"test",
                          plat::FromUtf8(server.Url("/" + plat::ToUtf8(c.set) + "/")), u"png", 0, 0);
      cases.push_back(c);
    }
  server.Start();
  double worstPixels = 0, worstMetres = 0;
  for (const Case& c : cases) {
    const std::string label = plat::ToUtf8(c.set);
    SCOPED_TRACE(label);
    // The project in the place's zone, its web-tile background the marked set.
    OrvMgr project(1);
    OrvLayer* layer = AddZoneLayer(project, c.place->zone);
    auto* background = dynamic_cast<OrvCJBK*>(project.GetWebTileBackground());
    ASSERT_NE(background, nullptr);
    GsiTileLayer working;
    working.name = u"working";
    for (int zz = 9; zz <= 18; ++zz) working.ids[zz] = {c.set};
    background->TileLayers = {working};
    auto& switches = project.GetDispMode()->GetSwitches();
    switches.Set(kDmWebTileMode, kWebTileList);
    // The new project's map-tile step.
    CNewPrjDlg tool;
    tool.targetPath = plat::FromUtf8(scratch.Path(label + "/site.orv"));
    std::filesystem::create_directories(scratch.Path(label));
    ProjectToolHost host;
    ASSERT_EQ(tool.AddMapTiles(project, c.area, host), 1);
    // The mark's place in the zone.
    _FPOINT plane;
    ASSERT_TRUE(InLayer(*layer, c.mark, &plane));
    const double tilePixel = TilePixelMetres(c.mark.y, c.z);
    const std::string stem = PngStem(scratch, label);
    // Drawn from the downloaded tiles, then from the background alone.
    switches.Set(kDmWebTileMode, 0);
    switches.Set(kDmWai, 1);
    Drawn downloaded, shown;
    ASSERT_TRUE(DrawMark(project, plane, tilePixel, stem + "-downloaded.png", &downloaded)) << "no mark drawn";
    switches.Set(kDmWai, 0);
    switches.Set(kDmWebTileMode, kWebTileList);
    ASSERT_TRUE(DrawMark(project, plane, tilePixel, stem + "-background.png", &shown)) << "no mark drawn";
    EXPECT_NEAR(downloaded.device.x, shown.device.x, 1.0);
    EXPECT_NEAR(downloaded.device.y, shown.device.y, 1.0);
    EXPECT_NEAR(shown.device.x, shown.expected.x, 1.0);
    EXPECT_NEAR(shown.device.y, shown.expected.y, 1.0);
    worstPixels = std::max({worstPixels, std::fabs(downloaded.device.x - shown.device.x),
                            std::fabs(downloaded.device.y - shown.device.y)});
    // A point placed on the drawn mark, exported to KML.
    ASSERT_GT(layer->AddPoint(1, &downloaded.map, 0), 0);
    KMLExport writer;
    writer.flatCoordinates = 1;
    QyArray<int> layers;
    layers.Add(-1);
    const std::string kmlPath = scratch.Path(label + "/point.kml");
    ASSERT_EQ(writer.Save(plat::FromUtf8(kmlPath), &project, layers, nullptr), 1);
    const std::string kml = TestScratch::ReadFile(kmlPath);
    std::smatch found;
    ASSERT_TRUE(std::regex_search(kml, found, std::regex("<coordinates>\\s*([-0-9.]+),([-0-9.]+)"))) << kml;
    const double lon = std::stod(found[1]), lat = std::stod(found[2]);
    // The mark's true place: its Web Mercator metres in degrees by cs2cs.
    const double n = std::ldexp(1.0, c.z), side = 2 * M_PI * 6378137;
    const double mx = ((c.x + (kMarkX + kMark / 2.0) / 256) / n - 0.5) * side;
    const double my = (0.5 - (c.y + (kMarkY + kMark / 2.0) / 256) / n) * side;
    char input[96];
    std::snprintf(input, sizeof input, "%.4f %.4f", mx, my);
    std::istringstream out(RunCommand("echo " + std::string(input) + " | cs2cs -f %.10f EPSG:3857 EPSG:4326 2>&1"));
    double trueLat = 0, trueLon = 0;
    ASSERT_TRUE(out >> trueLat >> trueLon);
    const double east = (lon - trueLon) * M_PI / 180 * 6378137 * std::cos(trueLat * M_PI / 180);
    const double north = (lat - trueLat) * M_PI / 180 * 6378137;
    const double metres = std::hypot(east, north);
    EXPECT_LT(metres, tilePixel) << "metres off: " << metres;
    std::printf("%s: drawings %+.2f %+.2f px apart, exported point %.4f m off (tile pixel %.3f m)\n", label.c_str(),
                downloaded.device.x - shown.device.x, downloaded.device.y - shown.device.y, metres, tilePixel);
    worstMetres = std::max(worstMetres, metres);
  }
  std::printf("%zu cases: worst %.3f px between the drawings, worst %.4f m exported\n", cases.size(), worstPixels,
              worstMetres);
  QyResetProfileStore();
}

}  // namespace
