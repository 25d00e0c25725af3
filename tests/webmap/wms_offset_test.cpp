// Stage 41 with the offset layer "@WMSOFFSET": its first valid selected arc
// moves every WMS image by minus the arc's run and widens the request box by
// that run; without a selected arc nothing moves.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <cstdlib>

#include "../render/paint/paint_project_fixture.h"
#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "../support/plane_blocks.h"
#include "crs/coord_info.h"
#include "map_service_fixtures.h"
#include "platform/plat_gdi.h"
#include "platform/plat_utf8.h"
#include "project/project_file_layout.h"
#include "tile_test_server.h"
#include "webmap/map_service_layers.h"
#include "webmap/wms_client.h"

namespace {

constexpr int kWidth = 200, kHeight = 100;
constexpr unsigned kGreen = 0x00C000, kBlue = 0x2040C0;

// A GetMap answer of WIDTH x HEIGHT over BBOX, blue with a green band over
// map x 100 to 110.
std::string BandedMap(const std::string& path) {
  const auto q = QueryOf(path);
  if (!q.count("BBOX") || !q.count("WIDTH") || !q.count("HEIGHT")) return std::string();
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (std::sscanf(q.at("BBOX").c_str(), "%lf,%lf,%lf,%lf", &x1, &y1, &x2, &y2) != 4) return std::string();
  const int w = std::atoi(q.at("WIDTH").c_str()), h = std::atoi(q.at("HEIGHT").c_str());
  QImage image(w, h, QImage::Format_RGB32);
  for (int c = 0; c < w; ++c) {
    const double x = x1 + (x2 - x1) * (c + 0.5) / w;
    const unsigned rgb = x >= 100 && x < 110 ? kGreen : kBlue;
    for (int r = 0; r < h; ++r) image.setPixel(c, r, 0xFF000000u | rgb);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A project whose map services are one stored WMS item and one WMTS item
// (either may be empty: none).
class ServiceProject : public FakeProject {
 public:
  int GetMapServiceItems(int section, std::vector<const std::vector<uint8_t>*>* items) override {
    items->clear();
    if (section == kOrvSectionWms && !wms.empty()) items->push_back(&wms);
    if (section == kOrvSectionWmts && !wmts.empty()) items->push_back(&wmts);
    return static_cast<int>(items->size());
  }
  std::vector<uint8_t> wms, wmts;
};

struct OffsetCase {
  const char* name;
  bool layer;
  // Arcs of the offset layer in number order: valid, flag word, run (dx, dy).
  struct Arc {
    int valid;
    uint32_t flag;
    double dx, dy;
  };
  std::vector<Arc> arcs;
  double boxX1, boxX2;  // the request box's x extent
  int greenFrom;        // the first device column of the green band
  bool asks;            // a new box: the server is asked (else the request cache answers)
};

}  // namespace

TEST(WmsOffsetLayer, TheFirstSelectedArcMovesEveryImageAndWidensTheRequest) {
  const OffsetCase cases[] = {
      {"no offset layer", false, {}, 0, 200, 100, true},
      {"no selected arc", true, {{1, 0, 10, 0}}, 0, 200, 100, false},
      // An invalid arc and later selected arcs do not count: 10 m east
      // draws everything 10 m west.
      {"first valid selected arc east", true, {{0, 1, 0, 40}, {1, 0, 0, 30}, {1, 1, 10, 0}, {1, 1, 0, 20}}, -10, 210,
       90, true},
  };
  TestScratch scratch;
  QySetProfileFile(plat::FromUtf8(scratch.Path("velunor.ini")).c_str());
  TileTestServer server;
  server.SetFallback(&BandedMap);
  OrvWMSclient client;
  client.BaseUrl = server.Base() + u"wms";
  client.LayerName = {u"base"};
  client.SRS = u"EPSG:6677";
  const std::string xml = WrittenXml(client);
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    OrvLayer offsetLayer;
    offsetLayer.SetTitle(u"@WMSOFFSET");
    for (const OffsetCase::Arc& a : c.arcs) {
      const int n = AddArcToLayer(offsetLayer, {_FPOINT(50, 50), _FPOINT(50 + a.dx / 2, 50), _FPOINT(50 + a.dx, 50 + a.dy)},
                                  a.flag);
      offsetLayer.GetArc(n, 1)->Valid = static_cast<uint8_t>(a.valid);
    }
    ServiceProject project;
    project.wms.assign(xml.begin(), xml.end());
    if (c.layer) project.AddLayer(&offsetLayer);
    HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
    OrvPaint paint;
    paint.dc = dc;
    paint.dpi = paint.deviceDpi = 96;
    paint.viewArea = QyRotRect{100, 50, kWidth, kHeight, 0};
    paint.clientRect = QyDRect(0, 0, kWidth, kHeight);
    paint.drawRect = paint.clientRect;
    paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
    paint.savedViewTransform->CopyFrom(*paint.viewTransform);
    paint.project = &project;
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    server.ClearRequests();
    DrawWmsLayers(paint);

    std::vector<std::string> requests;
    for (const std::string& r : server.Requests())
      if (r.rfind("/wms?", 0) == 0) requests.push_back(r);
    ASSERT_EQ(c.asks, !requests.empty());
    if (c.asks) {
      const auto q = QueryOf(requests.back());
      double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      ASSERT_EQ(4, std::sscanf(q.at("BBOX").c_str(), "%lf,%lf,%lf,%lf", &x1, &y1, &x2, &y2));
      EXPECT_NEAR(c.boxX1, x1, 1e-6);
      EXPECT_NEAR(c.boxX2, x2, 1e-6);
      EXPECT_NEAR(0, y1, 1e-6);
      EXPECT_NEAR(100, y2, 1e-6);
      EXPECT_EQ("200", q.at("WIDTH"));
    }
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    PlatDcReadPixels(dc, &pixels, &w, &h);
    ASSERT_EQ(kWidth, w);
    auto at = [&](int x) { return pixels[static_cast<size_t>(kHeight / 2) * w + x] & 0xFFFFFF; };
    // The band covers ten device columns from greenFrom; the columns beside
    // it are blue.
    for (int x = c.greenFrom + 1; x < c.greenFrom + 9; ++x) EXPECT_EQ(kGreen, at(x)) << x;
    EXPECT_EQ(kBlue, at(c.greenFrom - 2));
    EXPECT_EQ(kBlue, at(c.greenFrom + 11));
    DeleteDC(dc);
  }
  QyResetProfileStore();
}

TEST(WmsOffsetLayer, TheShiftInAServiceSystemComesFromTheMovedCorners) {
  const _FPOINT corners[4] = {_FPOINT(0, 100), _FPOINT(0, 0), _FPOINT(200, 0), _FPOINT(200, 100)};
  _FPOINT moved[4];
  for (int i = 0; i < 4; ++i) moved[i] = _FPOINT(corners[i].x - 10, corners[i].y + 5);
  // Without systems the corners are taken as they are.
  const _FPOINT o = WmsOffsetInSystem(nullptr, nullptr, corners, moved);
  EXPECT_DOUBLE_EQ(-10, o.x);
  EXPECT_DOUBLE_EQ(5, o.y);
  QyDRect box{0, 0, 200, 100};
  WidenByOffset(&box, o);
  EXPECT_DOUBLE_EQ(-10, box.x1);
  EXPECT_DOUBLE_EQ(-5, box.y1);
  EXPECT_DOUBLE_EQ(210, box.x2);
  EXPECT_DOUBLE_EQ(105, box.y2);
}

namespace {

// A Web Mercator WMTS client of zoom 0 only, on the server.
std::string WorldWmtsXml(const std::string& base) {
  return "<OrvWMTSclient><BaseUrl>" + base +
         "wmts</BaseUrl><Layer><id>ortho</id><style>s1</style><Image>image/png</Image></Layer><TileSet><sid>gm</sid>"
         "<Tile><sid>z0</sid><nx>1</nx><ny>1</ny><topLeftCorner.x>-20037508.34278925</topLeftCorner.x>"
         "<topLeftCorner.y>20037508.34278925</topLeftCorner.y></Tile><crs>EPSG:3857</crs></TileSet></OrvWMTSclient>";
}

}  // namespace

TEST(WmsOffsetLayer, WmtsTilesOfTheStageMoveToo) {
  TestScratch scratch;
  QySetProfileFile(plat::FromUtf8(scratch.Path("velunor.ini")).c_str());
  QyWriteProfileString(u"WMTS", u"CacheFoler", plat::FromUtf8(scratch.Path("")).c_str());
  TileTestServer server;
  server.Put("/wmts?VERSION=1.0.0&REQUEST=GetTile&SERVICE=WMTS&Layer=ortho&Style=s1&Format=image/png"
             "&TileMatrixSet=gm&TileMatrix=z0&TileRow=0&TileCol=0",
             MakePng(256, 256, kBlue));
  const std::string xml = WorldWmtsXml(server.BaseUtf8());
  // A 256 x 128 view over longitudes -180 to 180; the run of 90 degrees
  // east leaves the right quarter of the view empty.
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved" : "in place");
    OrvLayer offsetLayer;
    offsetLayer.SetTitle(u"@WMSOFFSET");
    AddArcToLayer(offsetLayer, {_FPOINT(0, 0), _FPOINT(90, 0)}, moved ? 1 : 0);
    ServiceProject project;
    project.wmts.assign(xml.begin(), xml.end());
    project.AddLayer(&offsetLayer);
    HDC dc = PlatCreateSurfaceDC(256, 128, 96);
    OrvPaint paint;
    paint.dc = dc;
    paint.dpi = paint.deviceDpi = 96;
    paint.viewArea = QyRotRect{0, 0, 360, 180, 0};
    paint.clientRect = QyDRect(0, 0, 256, 128);
    paint.drawRect = paint.clientRect;
    paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
    paint.savedViewTransform->CopyFrom(*paint.viewTransform);
    paint.project = &project;
    PatBlt(dc, 0, 0, 256, 128, WHITENESS);
    DrawWmsLayers(paint);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    PlatDcReadPixels(dc, &pixels, &w, &h);
    ASSERT_EQ(256, w);
    auto at = [&](int x) { return pixels[static_cast<size_t>(64) * w + x] & 0xFFFFFF; };
    EXPECT_EQ(kBlue, at(20));
    EXPECT_EQ(kBlue, at(180));
    EXPECT_EQ(moved ? 0xFFFFFFu : kBlue, at(200));
    EXPECT_EQ(moved ? 0xFFFFFFu : kBlue, at(250));
    DeleteDC(dc);
  }
  QyResetProfileStore();
}

TEST(WmsOffsetLayer, AServiceInDegreesMovesByTheRunConvertedIntoDegrees) {
  // A view in plane zone IX near Tokyo (x east, y north) and a service in
  // longitude and latitude.
  CoordInfo plane;
  plane.SetBlock(TestPlaneBlock(-8000, -36000, -7800, -35900));
  plane.Recompute();
  CoordInfo degrees;
  degrees.SetCoordType(kCoordDegrees);
  const _FPOINT corners[4] = {_FPOINT(-8000, -35900), _FPOINT(-8000, -36000), _FPOINT(-7800, -36000),
                              _FPOINT(-7800, -35900)};
  _FPOINT moved[4];
  for (int i = 0; i < 4; ++i) moved[i] = _FPOINT(corners[i].x - 10, corners[i].y);
  const _FPOINT o = WmsOffsetInSystem(&plane, &degrees, corners, moved);
  // 10 m west at about 35.4 degrees north: 10 / (111320 x cos 35.4) degrees.
  _FPOINT centre(-7900, -35950), lonlat;
  ASSERT_EQ(1, CoordInfo::ConvertPoints(plane, &centre, degrees, &lonlat, 1));
  const double expected = -10 / (111320 * std::cos(lonlat.y * M_PI / 180));
  EXPECT_NEAR(expected, o.x, std::fabs(expected) * 0.01);
  EXPECT_NEAR(0, o.y, 1e-6);
}
