#include "tools/new_project.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "core/orv_bookmark.h"

#include <QBuffer>
#include <QImage>

#include "../support/loopback_http_server.h"
#include "../support/run_command.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_thread_pool.h"
#include "platform/plat_wformat.h"
#include "project_def_fixture.h"
#include "report_test_support.h"
#include "crs/tile_arithmetic.h"
#include "tools/pyramid_geotiff.h"
#include "tools/project_def_host.h"
#include "layers/orv_disp_mode.h"
#include "project/orv_mgr.h"
#include "raster/orv_wai.h"
#include "webmap/gsi_tile_catalogue.h"
#include "webmap/orv_cjbk.h"


namespace {

class NewProject : public project_def_fixture::NewProjectFixture {
 protected:
  NewProject() {
    tool.defPath = plat::FromUtf8(scratch.Write("def.txt", project_def_fixture::kTwoLayerDefinition));
    tool.targetPath = scratch.Wide("out/site.orv");
    tool.kei = 9;
    std::filesystem::create_directories(scratch.Path("out"));
  }
  std::unique_ptr<OrvMgr> Reopen(const std::u16string& password = u"") {
    return project_def_fixture::OpenProject(tool.targetPath, password);
  }
};

// A small KML area inside one zoom-18 tile near Tokyo Station.
constexpr double kWest = 139.7670, kSouth = 35.6810, kEast = 139.7672, kNorth = 35.6811;

std::string AreaKml(double west = kWest, double south = kSouth, double east = kEast, double north = kNorth) {
  return plat::ToUtf8(plat::Format(
      u"<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark><Polygon>"
      u"<outerBoundaryIs><LinearRing><coordinates>%.4f,%.4f,0 %.4f,%.4f,0 %.4f,%.4f,0 %.4f,%.4f,0</coordinates>"
      u"</LinearRing></outerBoundaryIs></Polygon></Placemark></Document></kml>",
      west, south, east, south, east, north, west, south));
}

// A road-centre-line tile as the GSI serves it: the published keys ("class"
// RdCL, "rdCtg", "type", "rnkWidth" and the record keys) and their texts.
const char* kRoadTile = R"({"type":"FeatureCollection","features":[
 {"type":"Feature","properties":{"class":"RdCL","rID":"a","lfSpanFr":"2014-03-01","ftCode":"2701","admCode":"13101",
  "devDate":"2014-03-01","type":"通常部","rdCtg":"市区町村道","state":"通常部","lvOrder":0,"rnkWidth":"5.5m-13m未満",
  "Width":0,"tollSect":"有料でない","motorway":"非該当","repLtdLvl":25000},
  "geometry":{"type":"LineString","coordinates":[[139.7670,35.6810],[139.7672,35.6811]]}},
 {"type":"Feature","properties":{"class":"RdCL","rID":"b","ftCode":"2701","type":"通常部","rdCtg":"高速自動車国道等",
  "rnkWidth":"13m-19.5m未満","motorway":"自動車専用道路"},
  "geometry":{"type":"LineString","coordinates":[[139.7671,35.6810],[139.7672,35.6812]]}},
 {"type":"Feature","properties":{"class":"RdCL","rID":"c","ftCode":"2703","type":"橋・高架","rdCtg":"国道",
  "rnkWidth":"3m-5.5m未満"},
  "geometry":{"type":"LineString","coordinates":[[139.7669,35.6810],[139.7670,35.6812]]}}]})";

TEST_F(NewProject, FromAKmlAreaWithTilesAndRoadNetworkFromALoopbackServer) {
  const LonLatRect area{kWest, kSouth, kEast, kNorth};
  LoopbackHttpServer server;
  std::map<int, TileRange> tiles;
  for (int z = 9; z <= 18; ++z) {
    tiles[z] = TileRangeOf(area, z);
    ASSERT_EQ(tiles[z].Count(), 1);
    server.Route(plat::ToUtf8(plat::Format(u"/xyz/std/%d/%d/%d.png", z, tiles[z].x0, tiles[z].y0)),
                 {200, "", "tile " + std::to_string(z)});
  }
  const TileRange road = TileRangeOf(area, 16);
  server.Route(plat::ToUtf8(plat::Format(u"/rdcl/16/%d/%d.geojson", road.x0, road.y0)), {200, "", kRoadTile});
  server.Start();
  QyWriteProfileString(u"CJBK", u"UrlBase43", plat::FromUtf8(server.Url("/xyz/")).c_str());
  QyWriteProfileInt(CNewPrjDlg::kSection, u"MULTI", 4);

  tool.radio = CNewPrjDlg::kAreaFromKml;
  tool.kml = plat::FromUtf8(scratch.Write("area.kml", AreaKml()));
  tool.wai = tool.rdcl = 1;
  tool.roadTileBase = plat::FromUtf8(server.Url("/rdcl/"));
  tool.targetPath = scratch.Wide("out/site.orvs");
  tool.password = u"pw";
  host.typedAgain = u"pw";
  ASSERT_EQ(tool.OnCreate(*system, scratch.Wide("velunor.orv"), host), 1) << plat::ToUtf8(host.informed);
  EXPECT_NE(host.informed.find(u"への新規プロジェクトを生成しました"), std::u16string::npos);
  EXPECT_EQ(host.informed.find(u"初期表示位置"), std::u16string::npos);

  // Every tile of the area, zoom 9 to 18, in the tile folder beside the project.
  for (int z = 9; z <= 18; ++z) {
    const std::string file = scratch.Path("out/site/CJBK/std/" + std::to_string(z) + "/std-" + std::to_string(z) +
                                          "-" + std::to_string(tiles[z].x0) + "-" + std::to_string(tiles[z].y0) + ".png");
    EXPECT_EQ(TestScratch::ReadFile(file), "tile " + std::to_string(z)) << file;
  }
  // The road network beside it: the ordinary road only, with its two fields.
  OrvLayer network;
  int code = 0;
  ASSERT_TRUE(network.OpenFile(scratch.Wide("out/@RNet.nav"), &code, nullptr));
  EXPECT_EQ(network.GetCount(kOrvKindArc, 0), 1);
  OrvDb* arcs = network.GetKindDb(kOrvKindArc);
  ASSERT_TRUE(arcs);
  EXPECT_EQ(arcs->GetFieldCount(), 2);
  EXPECT_EQ(arcs->CellText(arcs->FindField(u"幅員区分"), 1), u"5.5m-13m未満");
  EXPECT_EQ(arcs->CellText(arcs->FindField(u"道路分類"), 1), u"市区町村道");
  EXPECT_EQ(host.informed.find(u"道路ネットワークは作成されません"), std::u16string::npos);

  // The project: protected, without the template, its layers in zone 9
  // covering the KML area.
  EXPECT_FALSE(Reopen());
  std::unique_ptr<OrvMgr> project = Reopen(u"pw");
  ASSERT_TRUE(project);
  EXPECT_EQ(project->GetTitle(), u"site");
  EXPECT_FALSE(project->FindLayer(u"Survey"));
  EXPECT_FALSE(project->FindLayer(u"@ネットワーク"));
  OrvLayer* bank = project->FindLayer(u"護岸");
  ASSERT_TRUE(bank);
  EXPECT_EQ(bank->GetRectKei(), 9);
  QyDRect extent{};
  ASSERT_TRUE(bank->GetBoundingRect(&extent));
  // The area's centre in zone IX as PROJ gives it (northing, easting).
  double northing = 0, easting = 0;
  const LonLatRect kmlArea = area;
  const std::string proj = RunCommand(plat::ToUtf8(plat::Format(u"echo '%.6f %.6f' | cs2cs EPSG:4326 EPSG:6677 -f %%.3f",
                                                                (kmlArea.y1 + kmlArea.y2) / 2, (kmlArea.x1 + kmlArea.x2) / 2)));
  ASSERT_EQ(std::sscanf(proj.c_str(), "%lf %lf", &northing, &easting), 2) << proj;
  EXPECT_NEAR((extent.x1 + extent.x2) / 2, easting, 1.0);
  EXPECT_NEAR((extent.y1 + extent.y2) / 2, northing, 1.0);
  // It opens on the KML area: the selected bookmark, in longitude and latitude.
  const OrvBookMark* initial = project->GetBookmarkList()->GetSelected();
  ASSERT_TRUE(initial);
  EXPECT_EQ(initial->epsg, 6668);
  EXPECT_NEAR(initial->view.cx, (kmlArea.x1 + kmlArea.x2) / 2, 1e-9);
  EXPECT_NEAR(initial->view.height, kmlArea.y2 - kmlArea.y1, 1e-9);
}

// With the display mode's web-tile switch at 30 and compositions in the
// project's web-tile background, each zoom's passes fetch the "@base" entry's
// map, then the first entry's ids in turn; an "@up" id is fetched at the zoom
// it leads to, with that zoom's tiles of the area.
// A road step that builds no network says so and why, and the project is
// built without the network file: offline (no server answers), and a server
// that has no road tile of the area (404).
TEST_F(NewProject, RoadNetworkThatCannotBeBuiltIsReported) {
  struct Case {
    const char* name;
    bool serverUp;
    const char16_t* said;
  } const cases[] = {
      {"offline", false, u"道路中心線タイルを取得できませんでした（1 / 1 タイル）"},
      {"no road tile", true, u"該当領域に道路中心線がありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server;
    server.Fallback({404, "", ""});
    server.Start();
    std::string base = server.Url("/rdcl/");
    if (!c.serverUp) {
      // A refused connection: the port of a server that has gone.
      LoopbackHttpServer gone;
      base = gone.Url("/rdcl/");
    }
    tool.radio = CNewPrjDlg::kAreaFromKml;
    tool.kml = plat::FromUtf8(scratch.Write("area.kml", AreaKml()));
    tool.wai = 0;
    tool.rdcl = 1;
    tool.roadTileBase = plat::FromUtf8(base);
    tool.targetPath = scratch.Wide(std::string("out/") + (c.serverUp ? "up" : "down") + "/site.orv");
    std::filesystem::create_directories(scratch.Path(std::string("out/") + (c.serverUp ? "up" : "down")));
    host.informed.clear();
    ASSERT_EQ(tool.OnCreate(*system, scratch.Wide("velunor.orv"), host), 1) << plat::ToUtf8(host.informed);
    EXPECT_NE(host.informed.find(c.said), std::u16string::npos) << plat::ToUtf8(host.informed);
    EXPECT_NE(host.informed.find(u"道路ネットワークは作成されません"), std::u16string::npos);
    EXPECT_FALSE(std::filesystem::exists(
        scratch.Path(std::string("out/") + (c.serverUp ? "up" : "down") + "/@RNet.nav")));
  }
}

// Two ordinary roads, the second ending on the middle of the first.
const char* kRoadJunctionTile = R"({"type":"FeatureCollection","features":[
 {"type":"Feature","properties":{"class":"RdCL","type":"通常部","rdCtg":"市区町村道","rnkWidth":"5.5m-13m未満"},
  "geometry":{"type":"LineString","coordinates":[[139.7670,35.6810],[139.7672,35.6810]]}},
 {"type":"Feature","properties":{"class":"RdCL","type":"通常部","rdCtg":"市区町村道","rnkWidth":"3m-5.5m未満"},
  "geometry":{"type":"LineString","coordinates":[[139.7671,35.6812],[139.7671,35.6810]]}}]})";

// A road that ends on another one is joined to it: the other road is split
// there and the three arcs meet at one node.
TEST_F(NewProject, ARoadEndingOnAnotherIsJoinedToIt) {
  const LonLatRect area{kWest, kSouth, kEast, kNorth};
  LoopbackHttpServer server;
  const TileRange road = TileRangeOf(area, 16);
  server.Route(plat::ToUtf8(plat::Format(u"/rdcl/16/%d/%d.geojson", road.x0, road.y0)), {200, "", kRoadJunctionTile});
  server.Start();
  tool.radio = CNewPrjDlg::kAreaFromKml;
  tool.kml = plat::FromUtf8(scratch.Write("area.kml", AreaKml()));
  tool.wai = 0;
  tool.rdcl = 1;
  tool.roadTileBase = plat::FromUtf8(server.Url("/rdcl/"));
  ASSERT_EQ(tool.OnCreate(*system, scratch.Wide("velunor.orv"), host), 1) << plat::ToUtf8(host.informed);
  OrvLayer network;
  int code = 0;
  ASSERT_TRUE(network.OpenFile(scratch.Wide("out/@RNet.nav"), &code, nullptr)) << code;
  EXPECT_EQ(network.GetCount(kOrvKindArc, 0), 3);
  int junctions = 0;
  for (int n = 1; n <= network.GetCount(kOrvKindNode, 0); ++n)
    if (const OrvNodeRecord* node = network.GetNode(n, 0); node != nullptr && node->ArcCount == 3) ++junctions;
  EXPECT_EQ(junctions, 1);
}

TEST_F(NewProject, MapTilesOfTheCompositionsWithBaseAndUpRedirect) {
  const OrvWebTileMaker previousMaker = OrvSetWebTileMaker(&OrvMakeWebTileBackground);
  const LonLatRect area{kWest, kSouth, kEast, kNorth};
  LoopbackHttpServer server;
  for (const char* set : {"tiles", "base", "over"})
    for (int z = 9; z <= 18; ++z) {
      const TileRange r = TileRangeOf(area, z);
      server.Route(plat::ToUtf8(plat::Format(u"/%s/%d/%d/%d.png", plat::FromUtf8(set).c_str(), z, r.x0, r.y0)),
                   {200, "", std::string(set) + " " + std::to_string(z)});
    }
  server.Start();
  GsiTileCatalogueAdd(u"loop", u"loopback", 9, 18, u"test", plat::FromUtf8(server.Url("/tiles/")), u"png", 0, 0);
  GsiTileCatalogueAdd(u"base", u"base map", 9, 18, u"test", plat::FromUtf8(server.Url("/base/")), u"png", 0, 0);
  GsiTileCatalogueAdd(u"over", u"overlay", 9, 18, u"test", plat::FromUtf8(server.Url("/over/")), u"png", 0, 0);
  QyWriteProfileInt(CNewPrjDlg::kSection, u"MULTI", 4);

  OrvMgr project;
  project.GetDispMode()->GetSwitches().Set(kDmWebTileMode, kWebTileList);
  auto* background = dynamic_cast<OrvCJBK*>(project.GetWebTileBackground());
  ASSERT_NE(background, nullptr);
  GsiTileLayer working, base;
  working.name = u"working";
  base.name = u"@base";
  for (int z = 9; z <= 18; ++z) {
    working.ids[z] = {u"loop"};
    base.ids[z] = {u"base"};
  }
  working.ids[12] = {u"@up"};
  working.ids[15] = {u"loop", u"over"};
  background->TileLayers = {working, base};
  ASSERT_EQ(tool.AddMapTiles(project, area, host), 1);

  auto file = [&](const char* set, int z) {
    const TileRange r = TileRangeOf(area, z);
    return scratch.Path("out/site/CJBK/" + std::string(set) + "/" + std::to_string(z) + "/" + set + "-" +
                        std::to_string(z) + "-" + std::to_string(r.x0) + "-" + std::to_string(r.y0) + ".png");
  };
  for (int z = 9; z <= 18; ++z) {
    SCOPED_TRACE(z);
    EXPECT_EQ(TestScratch::ReadFile(file("base", z)), "base " + std::to_string(z));
    if (z == 12)
      EXPECT_FALSE(std::filesystem::exists(file("loop", z)));
    else
      EXPECT_EQ(TestScratch::ReadFile(file("loop", z)), "tiles " + std::to_string(z));
    EXPECT_EQ(std::filesystem::exists(file("over", z)), z == 15);
  }
  // Zoom 13's tile once for zoom 12's redirect and once for its own pass:
  // 10 base, 10 map tiles (one of them twice) and one overlay.
  EXPECT_EQ(server.Requests(), 10 + 10 + 1);
  OrvSetWebTileMaker(previousMaker);
}

TEST_F(NewProject, ChecksBeforeBuilding) {
  tool.defPath.clear();
  tool.targetPath = scratch.Wide("VELUNOR.orv");
  EXPECT_EQ(tool.OnCreate(*system, scratch.Wide("velunor.orv"), host), 0);
  EXPECT_EQ(host.informed, u"定義ファイルのパス指定がありません\r\nプロジェクトファイル保存先にシステムプロジェクトを指定することはできません");
  host.informed.clear();
  tool.defPath = plat::FromUtf8(scratch.Write("def.txt", "レイヤー名,L\n文字入力項目,A\nf\n"));
  tool.targetPath = scratch.Wide("site.ORVS");
  tool.password = u"a";
  host.typedAgain = u"b";
  EXPECT_EQ(tool.OnCreate(*system, scratch.Wide("velunor.orv"), host), 0);
  EXPECT_EQ(host.informed, u"パスワードの確認ができませんでした。");
  host.informed.clear();
  host.confirm = false;
  EXPECT_EQ(tool.OnCreate(*system, scratch.Wide("velunor.orv"), host), 0);
  EXPECT_EQ(host.informed, u"") << "a cancelled confirmation ends silently";
  // An existing target asks once; no keeps it as it was.
  tool.targetPath = plat::FromUtf8(scratch.Write("old.orv", "old"));
  tool.password.clear();
  host.yes = false;
  EXPECT_EQ(tool.OnCreate(*system, scratch.Wide("velunor.orv"), host), 0);
  EXPECT_EQ(host.questions, u"指定のプロジェクトファイルはすでに存在しています\r\nこのまま、実行しますか？");
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("old.orv")), "old");
  host.yes = true;
  tool.radio = CNewPrjDlg::kAreaFromMapUrl;
  tool.mapUrl = u"https://example.org/map?lat=35.5&lon=139.5";  // no zoom: no area
  EXPECT_EQ(tool.OnCreate(*system, scratch.Wide("velunor.orv"), host), 1);
  EXPECT_NE(host.informed.find(u" 初期表示位置の設定はできませんでした。\r\n"), std::u16string::npos);
}

TEST_F(NewProject, ADrawingBaseDrawsNoWebTilesWhateverTheTemplateChose) {
  // A drawing of one line in zone IX metres.
  const std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n6\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                          "0\nLINE\n8\n0\n10\n-8000\n20\n-36000\n11\n-7900\n21\n-35900\n0\nENDSEC\n0\nEOF\n";
  tool.radio = CNewPrjDlg::kAreaFromBase;
  tool.dxf = plat::FromUtf8(scratch.Write("base.dxf", dxf));
  std::unique_ptr<OrvMgr> project = Create();
  ASSERT_TRUE(project) << plat::ToUtf8(host.informed);
  ASSERT_NE(project->GetDispMode(), nullptr);
  EXPECT_EQ(0, project->GetDispMode()->GetSwitches().bytes[kDmWebTileMode]);
}

TEST_F(NewProject, MapAddressGivesAThreeHundredMillimetreSquare) {
  tool.radio = CNewPrjDlg::kAreaFromMapUrl;
  tool.mapUrl = u"https://maps.gsi.go.jp/#16/35.681236/139.767125/";  // 1:9000: a square of 2,700 m
  ASSERT_EQ(tool.OnCreate(*system, scratch.Wide("velunor.orv"), host), 1) << plat::ToUtf8(host.informed);
  std::unique_ptr<OrvMgr> project = Reopen();
  ASSERT_TRUE(project);
  QyDRect extent{};
  ASSERT_TRUE(project->FindLayer(u"護岸")->GetBoundingRect(&extent));
  EXPECT_NEAR(extent.x2 - extent.x1, 2700, 30);
  EXPECT_NEAR(extent.y2 - extent.y1, 2700, 30);
  // It opens on that square, in the current layer's plane zone.
  ASSERT_EQ(project->GetBookmarkList()->CountAll(1), 1);
  const OrvBookMark* initial = project->GetBookmarkList()->GetSelected();
  ASSERT_TRUE(initial);
  EXPECT_EQ(initial->epsg, 6677);
  EXPECT_NEAR(initial->view.width, 2700, 30);
  EXPECT_NEAR(initial->view.cx, (extent.x1 + extent.x2) / 2, 30);
}

// A 256 x 256 PNG tile of one colour.
std::string PngTile(QColor colour) {
  QImage image(256, 256, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

TEST_F(NewProject, PyramidModeWritesOneGeoTiffFromTheZoomsItHolds) {
  // The KML area is the small box: its zoom-18 tiles give the pyramid's
  // size, and levels from zoom 18 down until a side would drop below 32
  // pixels.
  const LonLatRect area{kWest, kSouth, kEast, kNorth};
  const TileRange finest = TileRangeOf(area, 18);
  const int width = (finest.x1 - finest.x0) * 256, height = (finest.y1 - finest.y0) * 256;
  const int levels = PyramidLevelCount(width, height);
  ASSERT_GE(levels, 4);
  const int firstZoom = 18 - levels + 1;
  LoopbackHttpServer server;
  auto colourOf = [](int z) { return QColor(20 * (z - 8), 100 + 5 * z, 250 - 10 * z); };
  int pyramidTiles = 0;
  for (int z = 9; z <= 18; ++z) {
    const TileRange range = TileRangeOf(area, z);
    const std::string tile = z >= firstZoom ? PngTile(colourOf(z)) : "zoom " + std::to_string(z);
    for (int x = range.x0; x < range.x1; ++x)
      for (int y = range.y0; y < range.y1; ++y)
        server.Route(plat::ToUtf8(plat::Format(u"/xyz/std/%d/%d/%d.png", z, x, y)), {200, "", tile});
    if (z >= firstZoom) pyramidTiles += static_cast<int>(range.Count());
  }
  server.Start();
  QyWriteProfileString(u"CJBK", u"UrlBase43", plat::FromUtf8(server.Url("/xyz/")).c_str());
  QyWriteProfileInt(CNewPrjDlg::kSection, u"TMAX", 1000000);
  tool.radio = CNewPrjDlg::kAreaFromKml;
  tool.kml = plat::FromUtf8(scratch.Write("area.kml", AreaKml()));
  tool.wai = tool.tiff = 1;
  ASSERT_EQ(tool.OnCreate(*system, scratch.Wide("velunor.orv"), host), 1) << plat::ToUtf8(host.informed);
  EXPECT_EQ(server.Requests(), pyramidTiles) << "zooms below the pyramid's are not fetched";
  const std::string tif = scratch.Path("out/site/CJBK/site.tif");
  ASSERT_TRUE(TestScratch::Exists(tif));
  // GDAL reads the levels as overviews, the georeference as the zoom-18
  // tiles on JGD2011, and each level's colour as its zoom's tiles.
  TileLonLatRect first, last;
  TileToLonLatRect(finest.x0, finest.y0, 18, &first);
  TileToLonLatRect(finest.x1 - 1, finest.y1 - 1, 18, &last);
  const std::string read = RunPython(scratch, R"(
import sys
from osgeo import gdal, osr
ds = gdal.Open(sys.argv[1])
band = [ds.GetRasterBand(b) for b in (1, 2, 3)]
print(ds.RasterXSize, ds.RasterYSize, band[0].GetOverviewCount())
print(' '.join('%dx%d' % (band[0].GetOverview(i).XSize, band[0].GetOverview(i).YSize) for i in range(band[0].GetOverviewCount())))
srs = osr.SpatialReference(wkt=ds.GetProjection())
srs.AutoIdentifyEPSG()
print(srs.GetAuthorityCode(None))
g = ds.GetGeoTransform()
print('%.7f %.7f %.7f %.7f' % (g[0], g[3], g[0] + g[1] * ds.RasterXSize, g[3] + g[5] * ds.RasterYSize))
def colour(level):
    bands = band if level == 0 else [b.GetOverview(level - 1) for b in band]
    x, y = bands[0].XSize // 2, bands[0].YSize // 2
    return '/'.join(str(b.ReadAsArray(x, y, 1, 1)[0][0]) for b in bands)
print(' '.join(colour(l) for l in range(int(sys.argv[2]))))
)", "'" + tif + "' " + std::to_string(levels));
  std::u16string overviews, colours;
  for (int level = 1; level < levels; ++level)
    overviews += plat::Format(u"%s%dx%d", level > 1 ? u" " : u"", width >> level, height >> level);
  for (int level = 0; level < levels; ++level) {
    const QColor c = colourOf(18 - level);
    colours += plat::Format(u"%s%d/%d/%d", level ? u" " : u"", c.red(), c.green(), c.blue());
  }
  const std::string expected = plat::ToUtf8(plat::Format(
      u"%d %d %d\n%s\n6668\n%.7f %.7f %.7f %.7f\n%s\n", width, height, levels - 1, overviews.c_str(),
      std::min(first.x1, first.x2), std::max(first.y1, first.y2), std::max(last.x1, last.x2),
      std::min(last.y1, last.y2), colours.c_str()));
  EXPECT_EQ(read, expected) << read;
  const std::string info = RunCommand("tiffinfo '" + tif + "' 2>&1");
  EXPECT_NE(info.find("PageName: std Zoom18"), std::string::npos) << info;
  EXPECT_NE(info.find(plat::ToUtf8(plat::Format(u"PageName: std Zoom%02d", firstZoom))), std::string::npos) << info;
  EXPECT_NE(info.find("Tile Width: 256 Tile Length: 256"), std::string::npos) << info;
  EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;

  // The pyramid is the project's first background image, read in parts.
  std::unique_ptr<OrvMgr> project = Reopen();
  ASSERT_TRUE(project);
  const OrvWaiLayer* images = project->GetWai()->GetLayer(0);
  ASSERT_EQ(images->GetImageCount(), 1);
  EXPECT_EQ(plat::ToUtf8(images->GetImagePath(images->GetImage(0))), tif);
  EXPECT_EQ(images->GetImage(0)->f.state, kWaiImageTiledPyramid);
  EXPECT_EQ(images->GetImage(0)->f.header.biWidth, width);
  EXPECT_EQ(images->GetLoadKind(0), 2);
}

// The server started with the standard map's first tile over the area at
// each zoom from 9 to 18, the body bodyOf(zoom), and the settings' GSI tile
// address on its "/xyz/" folder.
void ServeOneStdTilePerZoom(LoopbackHttpServer& server, const LonLatRect& area,
                            const std::function<std::string(int)>& bodyOf) {
  for (int z = 9; z <= 18; ++z) {
    const TileRange range = TileRangeOf(area, z);
    server.Route(plat::ToUtf8(plat::Format(u"/xyz/std/%d/%d/%d.png", z, range.x0, range.y0)), {200, "", bodyOf(z)});
  }
  server.Start();
  QyWriteProfileString(u"CJBK", u"UrlBase43", plat::FromUtf8(server.Url("/xyz/")).c_str());
}

// Outside pyramid mode each downloaded tile that decodes becomes a ".nai"
// image in longitude and latitude over its tile, in a layer of its zoom; a
// tile that does not decode stays as it came.
TEST_F(NewProject, DownloadedTilesBecomeImagesOfALayerPerZoom) {
  const LonLatRect area{kWest, kSouth, kEast, kNorth};
  LoopbackHttpServer server;
  ServeOneStdTilePerZoom(server, area, [](int z) {
    return z >= 17 ? PngTile(QColor(10 * z, 0, 0)) : "zoom " + std::to_string(z);
  });
  QyWriteProfileInt(CNewPrjDlg::kSection, u"MULTI", 4);
  tool.radio = CNewPrjDlg::kAreaFromKml;
  tool.kml = plat::FromUtf8(scratch.Write("area.kml", AreaKml()));
  tool.wai = 1;
  ASSERT_EQ(tool.OnCreate(*system, scratch.Wide("velunor.orv"), host), 1) << plat::ToUtf8(host.informed);
  std::unique_ptr<OrvMgr> project = Reopen();
  ASSERT_TRUE(project);
  const OrvWai* images = project->GetWai();
  for (int z = 9; z <= 18; ++z) {
    SCOPED_TRACE(z);
    const OrvWaiLayer* layer = images->GetLayer(z - 9);
    ASSERT_TRUE(layer);
    // Titled after the standard map's credit at the zoom.
    const char16_t* credit = z == 18 ? u"新版標準地図（2500）" : z >= 15 ? u"新版標準地図（25000）"
                             : z >= 12 ? u"新版標準地図（20万）" : u"新版標準地図（100万）";
    EXPECT_EQ(layer->GetTitle(), plat::Format(u"%s_%02d", credit, z));
    EXPECT_EQ(layer->NoGdiplus, 1);
    const TileRange r = TileRangeOf(area, z);
    const std::string base = scratch.Path("out/site/CJBK/std/" + std::to_string(z) + "/std-" + std::to_string(z) +
                                          "-" + std::to_string(r.x0) + "-" + std::to_string(r.y0));
    if (z < 17) {
      EXPECT_EQ(layer->GetImageCount(), 0);
      EXPECT_TRUE(TestScratch::Exists(base + ".png"));
      continue;
    }
    ASSERT_EQ(layer->GetImageCount(), 1);
    EXPECT_EQ(plat::ToUtf8(layer->GetImagePath(layer->GetImage(0))), base + ".nai");
    EXPECT_FALSE(TestScratch::Exists(base + ".png"));
    EXPECT_TRUE(TestScratch::Exists(base + ".nai"));
    const _OrvWaiImageF& f = layer->GetImage(0)->f;
    TileLonLatRect tile;
    TileToLonLatRect(r.x0, r.y0, z, &tile);
    EXPECT_EQ(f.coord.Type, kCoordDegrees);
    // On the web map's datum, as the background tiles and the pyramid are.
    EXPECT_EQ(f.coord.JGD, 2);
    EXPECT_NEAR(f.coord.DegQP[0].x, std::min(tile.x1, tile.x2), 1e-9);
    EXPECT_NEAR(f.coord.DegQP[2].y, std::max(tile.y1, tile.y2), 1e-9);
    EXPECT_EQ(f.header.biWidth, 256);
  }
}

// Downloads that find every worker of the process's pool held elsewhere (by
// downloads an earlier drawing left to their workers) wait; with none of
// the run's own running, the run stops waiting for them instead of polling
// for ever, and the project is made without those tiles.
std::atomic<int> g_workersHeld{1};

TEST_F(NewProject, ATileRunWhoseDownloadsFindNoFreeWorkerEnds) {
  const LonLatRect area{kWest, kSouth, kEast, kNorth};
  LoopbackHttpServer server;
  ServeOneStdTilePerZoom(server, area, [](int z) { return PngTile(QColor(10 * z, 0, 0)); });
  QyWriteProfileInt(CNewPrjDlg::kSection, u"MULTI", 4);
  QyThreadPool* pool = QyThreadPool::Instance(4);
  g_workersHeld = 1;
  auto hold = [](void*) {
    while (g_workersHeld.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  std::vector<QyTaskHandle> held;
  for (QyTaskHandle h = pool->Run(hold, nullptr); h != 0; h = pool->Run(hold, nullptr)) held.push_back(h);
  ASSERT_EQ(static_cast<size_t>(pool->WorkerCount()), held.size());
  tool.radio = CNewPrjDlg::kAreaFromKml;
  tool.kml = plat::FromUtf8(scratch.Write("area.kml", AreaKml()));
  tool.wai = 1;
  const int created = tool.OnCreate(*system, scratch.Wide("velunor.orv"), host);
  g_workersHeld = 0;
  for (QyTaskHandle h : held)
    while (pool->ReleaseIfDone(h) != 1) pool->WaitForDone(pool->DoneGeneration(), 50);
  ASSERT_EQ(created, 1) << plat::ToUtf8(host.informed);
  EXPECT_EQ(server.Requests(), 0);
  std::unique_ptr<OrvMgr> project = Reopen();
  ASSERT_TRUE(project);
  const OrvWai* images = project->GetWai();
  for (int i = 0; i < images->GetLayerCount(); ++i) EXPECT_EQ(images->GetLayer(i)->GetImageCount(), 0);
}

// Without compositions the web-tile background's map word chooses the map
// of every tile on the GSI tile server of the "UrlBase43" setting: a
// 2012-era shaded map (there only at zooms 9 to 14) and, in a second pass,
// the colour map it lies over, each zoom's passes in layers of their own.
TEST_F(NewProject, AShadedMapWordFetchesItsColourMapInASecondPass) {
  const OrvWebTileMaker previousMaker = OrvSetWebTileMaker(&OrvMakeWebTileBackground);
  const LonLatRect area{kWest, kSouth, kEast, kNorth};
  LoopbackHttpServer server;
  for (const char* set : {"brownshade2012", "transparent2012", "std2012", "std"})
    for (int z = 9; z <= 18; ++z) {
      const TileRange r = TileRangeOf(area, z);
      server.Route(plat::ToUtf8(plat::Format(u"/xyz/%s/%d/%d/%d.png", plat::FromUtf8(set).c_str(), z, r.x0, r.y0)),
                   {200, "", std::string(set) + " " + std::to_string(z)});
    }
  server.Start();
  QyWriteProfileString(u"CJBK", u"UrlBase43", plat::FromUtf8(server.Url("/xyz/")).c_str());
  QyWriteProfileInt(CNewPrjDlg::kSection, u"MULTI", 1);
  OrvMgr project;
  auto* background = dynamic_cast<OrvCJBK*>(project.GetWebTileBackground());
  ASSERT_NE(background, nullptr);
  background->PresetStyle = 0x10000002;
  ASSERT_EQ(tool.AddMapTiles(project, area, host), 1);
  OrvSetWebTileMaker(previousMaker);

  auto fetched = [&](const char* set, int z) {
    const TileRange r = TileRangeOf(area, z);
    const std::string file = scratch.Path("out/site/CJBK/" + std::string(set) + "/" + std::to_string(z) + "/" + set +
                                          "-" + std::to_string(z) + "-" + std::to_string(r.x0) + "-" +
                                          std::to_string(r.y0) + ".png");
    return TestScratch::Exists(file) ? TestScratch::ReadFile(file) : std::string();
  };
  // The shaded map at zooms 9 to 14; under it the colour map there, and
  // the older standard map above.
  for (int z = 9; z <= 18; ++z) {
    SCOPED_TRACE(z);
    const std::string zoom = " " + std::to_string(z);
    EXPECT_EQ(fetched("brownshade2012", z), z <= 14 ? "brownshade2012" + zoom : "");
    EXPECT_EQ(fetched("transparent2012", z), z <= 14 ? "transparent2012" + zoom : "");
    EXPECT_EQ(fetched("std2012", z), z >= 15 ? "std2012" + zoom : "");
  }
  EXPECT_EQ(server.Requests(), 6 + 10);
  // Zoom 12's passes: the shaded map, then the colour map as "_2".
  std::vector<std::u16string> titles;
  for (int i = 0; i < project.GetWai()->GetLayerCount(); ++i) titles.push_back(project.GetWai()->GetLayer(i)->GetTitle());
  EXPECT_NE(std::find(titles.begin(), titles.end(), u"在来版彩色地図（20万）_12"), titles.end());
  EXPECT_NE(std::find(titles.begin(), titles.end(), u"在来版彩色地図（20万）_12_2"), titles.end());
  EXPECT_NE(std::find(titles.begin(), titles.end(), u"在来版標準地図（2500）_18_2"), titles.end());
}

// Cancels at the first progress report once a tile is done.
class CancellingHost : public project_def_fixture::RecordingHost {
 public:
  bool Progress(long long done, long long) override { return done > 0; }
};

// Records the progress texts; cancels at the report of that number (0: never).
class ProgressRecordingHost : public project_def_fixture::RecordingHost {
 public:
  void SetProgressText(const std::u16string& text) override { texts.push_back(text); }
  bool Progress(long long, long long) override { return ++reports == cancelAt; }
  std::vector<std::u16string> texts;
  int reports = 0, cancelAt = 0;
};

// Every zoom starts with a report that names it, so that a small area's
// progress shows its zooms and a cancel is seen before the zoom's first tile.
TEST_F(NewProject, EachZoomOfATileRunStartsWithItsProgressReport) {
  LoopbackHttpServer server;
  server.Start();
  QyWriteProfileString(u"CJBK", u"UrlBase43", plat::FromUtf8(server.Url("/none/")).c_str());
  QyWriteProfileInt(CNewPrjDlg::kSection, u"MULTI", 1);
  tool.radio = CNewPrjDlg::kAreaFromKml;
  tool.kml = plat::FromUtf8(scratch.Write("area.kml", AreaKml()));
  tool.wai = 1;
  const struct {
    int cancelAt;
    std::vector<std::u16string> texts;
    int requests;
  } cases[] = {
      // One tile a zoom: ten zoom reports, and the tenth tile's own.
      {0,
       {u"Tile[0/10] Zoom  9 処理中...　", u"Tile[1/10] Zoom 10 処理中...　", u"Tile[2/10] Zoom 11 処理中...　",
        u"Tile[3/10] Zoom 12 処理中...　", u"Tile[4/10] Zoom 13 処理中...　", u"Tile[5/10] Zoom 14 処理中...　",
        u"Tile[6/10] Zoom 15 処理中...　", u"Tile[7/10] Zoom 16 処理中...　", u"Tile[8/10] Zoom 17 処理中...　",
        u"Tile[9/10] Zoom 18 処理中...　", u"Tile[10/10] Zoom 18 処理中...　"},
       10},
      // Cancelled at the first report: no tile is asked for.
      {1, {u"Tile[0/10] Zoom  9 処理中...　", u"キャンセル処理中..."}, 0},
      // Cancelled as zoom 11 starts: the tiles of zooms 9 and 10 only.
      {3,
       {u"Tile[0/10] Zoom  9 処理中...　", u"Tile[1/10] Zoom 10 処理中...　", u"Tile[2/10] Zoom 11 処理中...　",
        u"キャンセル処理中..."},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cancelAt);
    ProgressRecordingHost recording;
    recording.cancelAt = c.cancelAt;
    const int before = server.Requests();
    std::filesystem::remove_all(scratch.Path("out"));
    std::filesystem::create_directories(scratch.Path("out"));
    ASSERT_EQ(tool.OnCreate(*system, scratch.Wide("velunor.orv"), recording), 1) << plat::ToUtf8(recording.informed);
    EXPECT_EQ(recording.texts, c.texts);
    EXPECT_EQ(server.Requests() - before, c.requests);
    EXPECT_TRUE(TestScratch::Exists(scratch.Path("out/site.orv")));
  }
}

TEST_F(NewProject, ACancelledPyramidRunLeavesNoUnfinishedGeoTiff) {
  // 4 x 4 tiles at zoom 18: more than ten tiles, so the progress is asked.
  const LonLatRect area{139.7670, 35.6800, 139.7720, 35.6830};
  ASSERT_GE(TileRangeOf(area, 18).Count(), 10);
  tool.radio = CNewPrjDlg::kAreaFromKml;
  tool.kml = plat::FromUtf8(scratch.Write(
      "area.kml", "<kml><Document><Placemark><LineString><coordinates>139.7670,35.6800 139.7720,35.6830</coordinates>"
                  "</LineString></Placemark></Document></kml>"));
  tool.wai = tool.tiff = 1;
  QyWriteProfileInt(CNewPrjDlg::kSection, u"TMAX", 1000000);
  CancellingHost cancelling;
  LoopbackHttpServer server;
  server.Start();
  QyWriteProfileString(u"CJBK", u"UrlBase43", plat::FromUtf8(server.Url("/none/")).c_str());
  ASSERT_EQ(tool.OnCreate(*system, scratch.Wide("velunor.orv"), cancelling), 1) << plat::ToUtf8(cancelling.informed);
  EXPECT_GE(server.Requests(), 1);
  EXPECT_FALSE(TestScratch::Exists(scratch.Path("out/site/CJBK/site.tif")));
  EXPECT_TRUE(TestScratch::Exists(scratch.Path("out/site.orv")));
}

TEST(PyramidGeoTiff, LevelsHalveWhileBothSidesAreAtLeast32) {
  const struct {
    int width, height, levels;
  } cases[] = {{256, 256, 4}, {1024, 256, 4}, {31, 256, 0}, {262144, 262144, 10}, {512, 768, 5}};
  for (const auto& c : cases)
    EXPECT_EQ(PyramidLevelCount(c.width, c.height), c.levels) << c.width << "x" << c.height;
}

// The area of a KMZ comes from its last ".kml" entry, through the import:
// the bounds of the objects of its Document.
// A KMZ's document is its root's doc.kml, else the first .kml at its root.
TEST(KmlArea, TheKmzsDocumentAndTheBoundsOfItsObjects) {
  TestScratch scratch;
  scratch.Write("first.kml", AreaKml(130.1, 33.1, 130.2, 33.2));
  scratch.Write("doc.kml", AreaKml(139.7670, 35.6810, 139.7672, 35.6811));
  const std::string zip = "cd '" + scratch.Path() +
                          "' && /usr/bin/python3 -c 'import zipfile\nz=zipfile.ZipFile(\"area.kmz\",\"w\")\n"
                          "z.write(\"first.kml\")\nz.write(\"doc.kml\")\nz.close()\n"
                          "z=zipfile.ZipFile(\"nodoc.kmz\",\"w\")\nz.write(\"first.kml\")\nz.write(\"doc.kml\", \"second.kml\")\nz.close()'";
  ASSERT_EQ(std::system(zip.c_str()), 0);
  LonLatRect area;
  ASSERT_EQ(ReadKmlArea(scratch.Wide("nodoc.kmz"), &area), 1);
  EXPECT_NEAR(area.x1, 130.1, 1e-9);
  EXPECT_NEAR(area.y2, 33.2, 1e-9);
  ASSERT_EQ(ReadKmlArea(scratch.Wide("area.kmz"), &area), 1);
  // The polygon's own bounds, not its layer's extent in whole minutes.
  const LonLatRect expected{139.7670, 35.6810, 139.7672, 35.6811};
  EXPECT_NEAR(area.x1, expected.x1, 1e-9);
  EXPECT_NEAR(area.y1, expected.y1, 1e-9);
  EXPECT_NEAR(area.x2, expected.x2, 1e-9);
  EXPECT_NEAR(area.y2, expected.y2, 1e-9);
  // Placemarks outside any Document or Folder give no area.
  scratch.Write("bare.kml", "<kml><Placemark><Point><coordinates>139,35</coordinates></Point></Placemark></kml>");
  EXPECT_EQ(ReadKmlArea(scratch.Wide("bare.kml"), &area), 0);
  EXPECT_EQ(ReadKmlArea(scratch.Wide("missing.kml"), &area), 0);
}

// What the KML reading says reaches the user with the tool's messages: a
// document in an encoding not read here is refused by name.
TEST_F(NewProject, AKmlInAnUnknownEncodingIsNamedInTheMessages) {
  tool.radio = CNewPrjDlg::kAreaFromKml;
  tool.kml = plat::FromUtf8(scratch.Write(
      "odd.kml", "<?xml version=\"1.0\" encoding=\"x-odd-code\"?>\n<kml><Document><Placemark><Point><coordinates>139,35"
                 "</coordinates></Point></Placemark></Document></kml>"));
  tool.wai = 1;
  ASSERT_EQ(tool.OnCreate(*system, scratch.Wide("velunor.orv"), host), 1);
  EXPECT_NE(host.informed.find(u"odd.kml: 宣言された文字コード「x-odd-code」は読めません\r\n"), std::u16string::npos)
      << plat::ToUtf8(host.informed);
}

TEST_F(NewProject, TooLargeAKmlAreaSetsNoArea) {
  tool.radio = CNewPrjDlg::kAreaFromKml;
  tool.kml = plat::FromUtf8(scratch.Write(
      "wide.kml",
      "<kml><Document><Placemark><LineString><coordinates>128,30 140,31</coordinates></LineString></Placemark></Document></kml>"));
  tool.wai = 1;
  ASSERT_EQ(tool.OnCreate(*system, scratch.Wide("velunor.orv"), host), 1);
  EXPECT_NE(host.informed.find(u"KMLファイルでの範囲指定の領域大きすぎます\r\n"), std::u16string::npos);
  EXPECT_NE(host.informed.find(u" 初期表示位置の設定はできませんでした。"), std::u16string::npos);
  EXPECT_FALSE(TestScratch::Exists(scratch.Path("out/site/CJBK"))) << "no tiles without an area";
}

}  // namespace
