// The GSI centre-line tiles over a loopback server: one slot per switched-on
// kind, zoom 16 whatever the view's zoom above it, cached tiles read again
// without a request, 404s remembered, empty answers loading nothing; and
// the renderer's own images of stage 45.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "crs/coord_info.h"
#include "crs/tile_arithmetic.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_gdi.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "render/paint/orv_paint.h"
#include "tile_test_server.h"
#include "webmap/gsi_centre_lines.h"
#include "webmap/orv_cjbk.h"
#include "webmap/paint_images.h"
#include "webmap/vector_slots.h"
#include "webmap/vector_tiles.h"

namespace {

class SwitchMode : public PaintDisplayMode {
 public:
  PaintDispModeSwitches GetSwitches() override { return {}; }
  const uint8_t* GetSideRecord(int) override { return side; }
  void CopyDrawOrder(std::vector<_OrvPaintDrawOrder>&) override {}
  void TakeLayersFrom(PaintProject*, int) override {}
  int GetLayerDispModeCount() override { return 0; }
  int GetLayerDispMode(int, std::u16string*, int*) override { return 0; }
  uint8_t side[kSideRecordSize] = {};
};

// One centre line across the middle of the tile, with the attributes given.
std::string TileLine(int x, int y, const std::string& properties) {
  TileLonLatRect r;
  TileToLonLatRect(x, y, 16, &r);
  char text[512];
  std::snprintf(text, sizeof text,
                R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{%s},)"
                R"("geometry":{"type":"LineString","coordinates":[[%.9f,%.9f],[%.9f,%.9f]]}}]})",
                properties.c_str(), r.x1, (r.y1 + r.y2) / 2, r.x2, (r.y1 + r.y2) / 2);
  return text;
}

class CentreLines : public ::testing::Test {
 protected:
  void SetUp() override {
    QySetProfileFile(plat::FromUtf8(scratch.Path("velunor.ini")).c_str());
    QyWriteProfileString(u"CJBK", u"UrlBase43", (server.Base() + u"xyz/").c_str());
    QyWriteProfileString(u"CJBK", u"CacheFolder", plat::FromUtf8(scratch.Path("cache")).c_str());
    server.SetFallback([](const std::string& path) -> std::string {
      int x = 0, y = 0;
      if (std::sscanf(path.c_str(), "/xyz/experimental_rdcl/16/%d/%d.geojson", &x, &y) == 2)
        return TileLine(x, y, R"("rdCtg":"国道","type":"通常部")");
      if (std::sscanf(path.c_str(), "/xyz/experimental_rvrcl/16/%d/%d.geojson", &x, &y) == 2)
        return TileLine(x, y, R"("type":"一条河川中心線")");
      return {};
    });
    background.CentreLineLayers = 1 | 4;
    dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
    paint.dc = dc;
    paint.dpi = paint.deviceDpi = 96;
    View(0.006);
    paint.dispMode = &mode;
    paint.webTileObject = &background;
  }
  void TearDown() override {
    paint.webTileObject = nullptr;
    DeleteDC(dc);
    QyResetProfileStore();
  }
  // A view of the span in degrees across 512 pixels over Tokyo station.
  void View(double span) {
    paint.viewArea = QyRotRect{139.7671, 35.6812, span, span * kHeight / kWidth, 0};
    paint.clientRect = QyDRect(0, 0, kWidth, kHeight);
    paint.drawRect = paint.clientRect;
    paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
    paint.savedViewTransform->CopyFrom(*paint.viewTransform);
  }
  int Tiles() const {
    TileLonLatRect box{paint.viewArea.cx - paint.viewArea.width / 2, paint.viewArea.cy - paint.viewArea.height / 2,
                       paint.viewArea.cx + paint.viewArea.width / 2, paint.viewArea.cy + paint.viewArea.height / 2};
    double a, b, c, d;
    RectToTileRange(box, 16, &a, &b, &c, &d);
    return (static_cast<int>(c) - static_cast<int>(a) + 1) * (static_cast<int>(d) - static_cast<int>(b) + 1);
  }
  static constexpr int kWidth = 512, kHeight = 256;
  TestScratch scratch;
  TileTestServer server;
  OrvCJBK background;
  SwitchMode mode;
  HDC dc = nullptr;
  OrvPaint paint;
};

TEST_F(CentreLines, EachSwitchedKindFillsItsSlotAndCachedTilesNeedNoRequest) {
  for (int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", threads);
    background.vectorSlots.slotList.clear();
    std::filesystem::remove_all(scratch.Path("cache"));
    server.ClearRequests();
    DrawGsiCentreLines(paint);
    const int tiles = Tiles();
    ASSERT_GE(tiles, 2);
    ASSERT_EQ(background.vectorSlots.slotList.size(), 2u);
    EXPECT_EQ(background.vectorSlots.FindSlotByTitle(u"鉄道中心線"), nullptr);
    VectorSlot* roads = background.vectorSlots.FindSlotByTitle(u"道路中心線");
    VectorSlot* rivers = background.vectorSlots.FindSlotByTitle(u"河川中心線");
    ASSERT_NE(roads, nullptr);
    ASSERT_NE(rivers, nullptr);
    EXPECT_EQ(roads->layerSlave, 1);
    ASSERT_EQ(static_cast<int>(roads->entries.size()), tiles);
    ASSERT_EQ(static_cast<int>(rivers->entries.size()), tiles);
    EXPECT_EQ(static_cast<int>(server.Requests().size()), 2 * tiles);
    const VectorSlotEntry& first = roads->entries.front();
    EXPECT_EQ(first.title.rfind(u"rdcl.geojson_16_", 0), 0u) << plat::ToUtf8(first.title);
    EXPECT_EQ(first.status, 1);
    OrvDb* arcs = first.layer->GetKindDb(kOrvKindArc);
    EXPECT_EQ(arcs->GetCellInt(arcs->FindField(u"@Render"), 1, 0), 10);
    OrvDb* riverArcs = rivers->entries.front().layer->GetKindDb(kOrvKindArc);
    EXPECT_EQ(riverArcs->GetCellInt(riverArcs->FindField(u"@Render"), 1, 0), 22);
    EXPECT_TRUE(TestScratch::Exists(scratch.Path("cache/CJ4/rdcl.geojson/16/58211/rdcl.geojson_16_58211_25806.geojson"))) << RunCommand("find " + scratch.Path("cache") + " -type f | head -3");

    // The next paint asks nothing: the slotList hold the tiles.
    server.ClearRequests();
    DrawGsiCentreLines(paint);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(static_cast<int>(roads->entries.size()), tiles);

    // A new session reads the tile files of the cache, again without a request.
    background.vectorSlots.slotList.clear();
    DrawGsiCentreLines(paint);
    EXPECT_TRUE(server.Requests().empty());
    ASSERT_NE(background.vectorSlots.FindSlotByTitle(u"道路中心線"), nullptr);
    EXPECT_EQ(static_cast<int>(background.vectorSlots.FindSlotByTitle(u"道路中心線")->entries.size()), tiles);
  }
}

TEST_F(CentreLines, BelowZoomSixteenNothingAndAboveItZoomSixteen) {
  View(0.05);  // zoom 13
  DrawGsiCentreLines(paint);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_TRUE(background.vectorSlots.slotList.empty());
  View(0.0015);  // zoom 18: the tiles stay those of zoom 16
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 1);
  background.CentreLineLayers = 1;
  DrawGsiCentreLines(paint);
  ASSERT_FALSE(server.Requests().empty());
  for (const std::string& request : server.Requests())
    EXPECT_EQ(request.rfind("/xyz/experimental_rdcl/16/", 0), 0u) << request;
}

TEST_F(CentreLines, MissingTilesAreRememberedAndEmptyAnswersLoadNothing) {
  background.CentreLineLayers = 2;  // the server has no railway tiles: 404 for each
  for (int threads : {1, 8}) {
    QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", threads);
    DrawGsiCentreLines(paint);
  }
  // Each tile asked once: the second paint skips the remembered addresses.
  EXPECT_EQ(static_cast<int>(server.Requests().size()), Tiles());
  EXPECT_EQ(background.IsMissingVectorTile(server.Base() + u"xyz/experimental_railcl/16/58211/25806.geojson"), 1);
  ASSERT_NE(background.vectorSlots.FindSlotByTitle(u"鉄道中心線"), nullptr);
  EXPECT_TRUE(background.vectorSlots.FindSlotByTitle(u"鉄道中心線")->entries.empty());

  // An empty 200 answer of a queued download is no tile; the file goes.
  background.CentreLineLayers = 1;
  server.Put("/xyz/experimental_rdcl/16/58211/25806.geojson", "");
  server.Script("/xyz/experimental_rdcl/16/58211/25806.geojson", {200});
  DrawGsiCentreLines(paint);
  VectorSlot* roads = background.vectorSlots.FindSlotByTitle(u"道路中心線");
  ASSERT_NE(roads, nullptr);
  EXPECT_EQ(roads->FindLayerInfoByTitle(u"rdcl.geojson_16_58211_25806"), nullptr);
  EXPECT_EQ(static_cast<int>(roads->entries.size()), Tiles() - 1);
  EXPECT_FALSE(TestScratch::Exists(scratch.Path("cache/CJ4/rdcl.geojson/16/58211/rdcl.geojson_16_58211_25806.geojson")));
}

TEST(VectorSlotSets, SlotsAreFoundReusedOrAppended) {
  VectorSlotSet set;
  for (const char16_t* title : {u"a", u"b", u"c", u"d"}) {
    VectorSlot& slot = set.SlotForTitle(title);
    auto* layer = new OrvLayer();
    layer->SetTitle(title);
    slot.AddLayer(layer);
  }
  // Four slotList with layers: the first centre-line kind gets a fifth.
  set.SlotForTitle(u"道路中心線");
  ASSERT_EQ(set.slotList.size(), 5u);
  EXPECT_EQ(set.slotList[4]->title, u"道路中心線");
  // A slot without entries is taken over by the next title.
  set.SlotForTitle(u"河川中心線");
  EXPECT_EQ(set.slotList.size(), 5u);
  EXPECT_EQ(set.slotList[4]->title, u"河川中心線");
}

TEST_F(CentreLines, StageFortyFiveDrawsTheRenderersOwnImagesOnly) {
  PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
  EXPECT_EQ(DrawPaintImages(paint), 0);
  OrvImage image, empty;
  PackedDib* dib = OrvAllocDib(4, 4, 24, 0);
  for (uint32_t i = 0; i < QyDibStride(4 * 24) * 4; ++i) QyDibBits(dib)[i] = i % 3 == 2 ? 200 : 0;  // red
  image.SetDib(dib);
  image.SetCoordType(kCoordDegrees);
  image.SetExtent(QyRotRect{139.7670, 35.6812, 0.002, 0.0012, 0});
  empty.SetDib(OrvAllocDib(4, 4, 24, 0));  // an extent without width: left out
  empty.SetCoordType(kCoordDegrees);
  empty.SetExtent(QyRotRect{139.7690, 35.6812, 0, 0.0012, 0});
  paint.paintImages = {&image, &empty};
  EXPECT_EQ(DrawPaintImages(paint), 1);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &pixels, &w, &h);
  _FPOINT device;
  paint.MapToDevice(_FPOINT(139.7670, 35.6812), device);
  EXPECT_EQ(pixels[static_cast<size_t>(device.y) * w + static_cast<size_t>(device.x)] & 0xFFFFFF, 0xC80000u);
  paint.MapToDevice(_FPOINT(139.7690, 35.6812), device);
  EXPECT_EQ(pixels[static_cast<size_t>(device.y) * w + static_cast<size_t>(device.x)] & 0xFFFFFF, 0xFFFFFFu);
  paint.paintImages.clear();
}

TEST(VectorTileSources, AddressesGiveTheirNameAndExtension) {
  struct Case {
    const char16_t* base;
    int vecType;
    const char16_t *url, *name, *extension;
  };
  const Case cases[] = {
      {u"https://host/xyz/roads/{z}/{x}/{y}.pbf", 0, u"https://host/xyz/roads/{z}/{x}/{y}.pbf", u"roads", u".pbf"},
      {u"https://host/xyz/roads/{z}/{x}/{y}.geojson", 1, u"https://host/xyz/roads/{z}/{x}/{y}.geojson", u"roads",
       u".pbf"},
      {u"https://host/tiles/", 0, u"https://host/tiles/", u"tiles", u".geojson"},
      {u"https://host/a/set?k=1&z=/{z}/{x}/{y}", 1, u"https://host/a/set?k=1&z=/{z}/{x}/{y}", u"set", u".pbf"},
      {u"{z}/{x}/{y}", 0, u"{z}/{x}/{y}/", u"{z}/{x}/{y}" + 8, u".geojson"}};
  for (const Case& c : cases) {
    VectorTileSource source;
    source.baseUrl = c.base;
    source.vecType = c.vecType;
    std::u16string url, name, extension;
    source.GetUrlParts(&url, &name, &extension);
    EXPECT_EQ(url, c.url) << plat::ToUtf8(c.base);
    EXPECT_EQ(name, c.name) << plat::ToUtf8(c.base);
    EXPECT_EQ(extension, c.extension) << plat::ToUtf8(c.base);
  }
  VectorTileSource source;
  EXPECT_EQ(source.IsReady(), 0);
  source.ready = 1, source.baseUrl = u"x", source.zoomMax = 16;
  EXPECT_EQ(source.IsReady(), 1);
}

TEST_F(CentreLines, ALocalGeoJsonSourceShowsTheTilesOfTheViewAtItsZoom) {
  // The view would choose zoom 13; the source's range starts at 14.
  View(0.05);
  TileLonLatRect box{139.7671 - 0.025, 35.6812 - 0.0125, 139.7671 + 0.025, 35.6812 + 0.0125};
  double a, b, c, d;
  RectToTileRange(box, 14, &a, &b, &c, &d);
  int tiles = 0;
  for (int x = static_cast<int>(a); x <= static_cast<int>(c); ++x)
    for (int y = static_cast<int>(b); y <= static_cast<int>(d); ++y, ++tiles) {
      TileLonLatRect r;
      TileToLonLatRect(x, y, 14, &r);
      char text[400];
      std::snprintf(text, sizeof text,
                    R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"n":%d},)"
                    R"("geometry":{"type":"LineString","coordinates":[[%.9f,%.9f],[%.9f,%.9f]]}}]})",
                    x, r.x1, r.y1, r.x2, r.y2);
      scratch.Write("local/14/" + std::to_string(x) + "/" + std::to_string(y) + ".geojson", text);
    }
  ASSERT_GE(tiles, 2);
  background.CentreLineLayers = 0;
  VectorSlot& slot = background.vectorSlots.SlotForTitle(u"sheets");
  slot.tileSource.ready = 1;
  slot.tileSource.baseUrl = plat::FromUtf8(scratch.Path("local")) + u"/{z}/{x}/{y}.geojson";
  slot.tileSource.zoomMin = 14;
  slot.tileSource.zoomMax = 16;
  slot.tileSource.cacheFolder = plat::FromUtf8(scratch.Path("cache"));
  std::filesystem::create_directories(scratch.Path("cache"));
  DrawVectorTiles(paint);
  ASSERT_EQ(static_cast<int>(slot.entries.size()), tiles);
  for (const VectorSlotEntry& entry : slot.entries) {
    EXPECT_EQ(entry.title.rfind(u"14-", 0), 0u) << plat::ToUtf8(entry.title);
    EXPECT_EQ(entry.status, 1);
    ASSERT_NE(entry.layer, nullptr);
    EXPECT_EQ(entry.layer->GetCount(kOrvKindArc, 0), 1);
    EXPECT_TRUE(TestScratch::Exists(scratch.Path("cache/local-14/" + plat::ToUtf8(entry.title) + ".nav")));
  }
  // The tiles of the source stay where they are.
  EXPECT_TRUE(TestScratch::Exists(scratch.Path("local/14/" + std::to_string(static_cast<int>(a)) + "/" +
                                               std::to_string(static_cast<int>(b)) + ".geojson")));
  // A view elsewhere hides them; back again, they show without reading.
  paint.viewArea.cx += 1.0;
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
  DrawVectorTiles(paint);
  EXPECT_TRUE(std::all_of(slot.entries.begin(), slot.entries.begin() + tiles,
                          [](const VectorSlotEntry& e) { return e.status == 0; }));
}

TEST_F(CentreLines, AServerSourceOfMapboxTilesLoadsOnceAndRemembersMissingTiles) {
  if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) GTEST_SKIP() << "gdal-bin is not installed";
  scratch.Write("roads.geojson",
                R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"rdCtg":"国道"},)"
                R"("geometry":{"type":"LineString","coordinates":[[139.7660,35.6810],[139.7685,35.6815]]}}]})");
  RunCommand("ogr2ogr -f MVT '" + scratch.Path("mvt") + "' '" + scratch.Path("roads.geojson") +
             "' -dsco MINZOOM=16 -dsco MAXZOOM=16 -dsco COMPRESS=NO 2>/dev/null");
  int served = 0;
  for (const auto& file : std::filesystem::recursive_directory_iterator(scratch.Path("mvt")))
    if (file.path().extension() == ".pbf") {
      const std::string relative = std::filesystem::relative(file.path(), scratch.Path("mvt")).string();
      server.Put("/mvt/" + relative, TestScratch::ReadFile(file.path().string()));
      ++served;
    }
  ASSERT_GE(served, 1);
  background.CentreLineLayers = 0;
  VectorSlot& slot = background.vectorSlots.SlotForTitle(u"roads");
  slot.tileSource.ready = 1;
  slot.tileSource.baseUrl = server.Base() + u"mvt/{z}/{x}/{y}.pbf";
  slot.tileSource.vecType = 1;
  slot.tileSource.zoomMin = 16;
  slot.tileSource.zoomMax = 16;
  slot.tileSource.cacheFolder = plat::FromUtf8(scratch.Path("cache"));
  std::filesystem::create_directories(scratch.Path("cache"));
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 4);
  DrawVectorTiles(paint);
  const int asked = static_cast<int>(server.Requests().size());
  EXPECT_EQ(asked, Tiles());
  int arcs = 0;
  for (const VectorSlotEntry& entry : slot.entries)
    if (entry.status == 1 && entry.layer != nullptr) arcs += entry.layer->GetCount(kOrvKindArc, 0);
  EXPECT_GE(arcs, 1);
  EXPECT_GE(slot.entries.size(), 1u);
  EXPECT_LE(static_cast<int>(slot.entries.size()), Tiles());
  // The downloaded tiles are gone once read; their layers stay as ".nav" files.
  for (const VectorSlotEntry& entry : slot.entries) {
    EXPECT_FALSE(TestScratch::Exists(scratch.Path("cache/mvt-16/" + plat::ToUtf8(entry.title) + ".pbf")));
    EXPECT_TRUE(TestScratch::Exists(scratch.Path("cache/mvt-16/" + plat::ToUtf8(entry.title) + ".nav")));
  }
  // The next paint asks only for nothing: loaded tiles are kept and the
  // missing ones remembered.
  DrawVectorTiles(paint);
  EXPECT_EQ(static_cast<int>(server.Requests().size()), asked);
}

}  // namespace
