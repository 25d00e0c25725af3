// The GSI centre-line tiles over a loopback server: one slot per switched-on
// kind, zoom 16 whatever the view's zoom above it, cached tiles read again
// without a request, 404s remembered, empty answers loading nothing; and
// the renderer's own images of stage 45.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../support/run_command.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "crs/coord_info.h"
#include "crs/tile_arithmetic.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_gdi.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "render/paint/orv_paint.h"
#include "../render/paint/paint_project_fixture.h"
#include "tile_test_server.h"
#include "webmap/gsi_centre_lines.h"
#include "webmap/orv_cjbk.h"
#include "webmap/paint_images.h"
#include "webmap/template_web_tiles.h"
#include "webmap/vector_tiles.h"

namespace {

// A project whose wide-area line set the loaders fill; Reset starts a new
// session's set.
class WaLineProject : public FakeProject {
 public:
  WaLineProject() { Reset(); }
  OrvWaLine* GetWaLine() override { return set.get(); }
  void Reset() { set = std::make_unique<OrvWaLine>(); }
  OrvWvecSlot* Slot(const std::u16string& title) { return set->GetSlot(set->FindSlotByTitle(title)); }
  std::unique_ptr<OrvWaLine> set;
};

// Entry n's layer, from the set's cache.
OrvLayer* EntryLayer(OrvWvecSlot* slot, int n) { return slot->OpenVectorFile(n, nullptr, nullptr); }
std::u16string EntryTitle(OrvWvecSlot* slot, int n) { return slot->GetLayerTitle(slot->GetLayerInfo(n)); }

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
    paint.project = &project;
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
  // The zoom-14 tiles under a view of 0.05 degrees across over Tokyo station.
  static void ZoomFourteenRange(int* x0, int* y0, int* x1, int* y1) {
    TileLonLatRect box{139.7671 - 0.025, 35.6812 - 0.0125, 139.7671 + 0.025, 35.6812 + 0.0125};
    double a, b, c, d;
    RectToTileRange(box, 14, &a, &b, &c, &d);
    *x0 = static_cast<int>(a), *y0 = static_cast<int>(b), *x1 = static_cast<int>(c), *y1 = static_cast<int>(d);
  }
  // A GeoJSON file of zoom 14 under "local/" for each tile from (x0, y0) to
  // (x1, y1), each a line from its north-west to its south-east corner with
  // its column as attribute n; the count of files.
  int WriteLocalTiles(int x0, int y0, int x1, int y1) {
    int tiles = 0;
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y, ++tiles) {
        TileLonLatRect r;
        TileToLonLatRect(x, y, 14, &r);
        char text[400];
        std::snprintf(text, sizeof text,
                      R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"n":%d},)"
                      R"("geometry":{"type":"LineString","coordinates":[[%.9f,%.9f],[%.9f,%.9f]]}}]})",
                      x, r.x1, r.y1, r.x2, r.y2);
        scratch.Write("local/14/" + std::to_string(x) + "/" + std::to_string(y) + ".geojson", text);
      }
    return tiles;
  }
  // The first slot, titled "sheets", as a ready source of the tiles under
  // "local/" from zoomMin to zoomMax, caching in the scratch folder given;
  // the centre lines switched off.
  OrvWvecSlot& LocalSheets(int zoomMin, int zoomMax, const std::string& cacheFolder) {
    background.CentreLineLayers = 0;
    project.set->GetSlot(0)->SetTitle(u"sheets");
    OrvWvecSlot& slot = *project.Slot(u"sheets");
    OrvWvecTileInfo& source = slot.GetTileInfo();
    source.Ready = 1;
    source.BaseUrl = plat::FromUtf8(scratch.Path("local")) + u"/{z}/{x}/{y}.geojson";
    source.ZoomMin = zoomMin;
    source.ZoomMax = zoomMax;
    source.CacheFolder = plat::FromUtf8(scratch.Path(cacheFolder));
    std::filesystem::create_directories(scratch.Path(cacheFolder));
    return slot;
  }
  static constexpr int kWidth = 512, kHeight = 256;
  TestScratch scratch;
  // The user's cache, where a source's own cache folder may lie.
  ScopedEnv cacheHome{"XDG_CACHE_HOME", scratch.Path("xdg")};
  TileTestServer server;
  OrvCJBK background;
  WaLineProject project;
  SwitchMode mode;
  HDC dc = nullptr;
  OrvPaint paint;
};

TEST_F(CentreLines, EachSwitchedKindFillsItsSlotAndCachedTilesNeedNoRequest) {
  for (int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", threads);
    project.Reset();
    std::filesystem::remove_all(scratch.Path("cache"));
    server.ClearRequests();
    DrawGsiCentreLines(paint);
    const int tiles = Tiles();
    ASSERT_GE(tiles, 2);
    // The kinds take the first of the set's four default slots, which have
    // no layers.
    ASSERT_EQ(project.set->GetSlotCount(), 4);
    EXPECT_EQ(project.set->FindSlotByTitle(u"道路中心線"), 0);
    EXPECT_EQ(project.set->FindSlotByTitle(u"河川中心線"), 1);
    EXPECT_EQ(project.set->FindSlotByTitle(u"鉄道中心線"), -1);
    OrvWvecSlot* roads = project.Slot(u"道路中心線");
    OrvWvecSlot* rivers = project.Slot(u"河川中心線");
    ASSERT_NE(roads, nullptr);
    ASSERT_NE(rivers, nullptr);
    EXPECT_EQ(roads->GetLayerSlave(), 1);
    ASSERT_EQ(roads->GetLayerCount(), tiles);
    ASSERT_EQ(rivers->GetLayerCount(), tiles);
    EXPECT_EQ(static_cast<int>(server.Requests().size()), 2 * tiles);
    EXPECT_EQ(EntryTitle(roads, 0).rfind(u"rdcl.geojson_16_", 0), 0u) << plat::ToUtf8(EntryTitle(roads, 0));
    EXPECT_EQ(roads->GetLayerInfo(0)->Status, 1);
    OrvDb* arcs = EntryLayer(roads, 0)->GetKindDb(kOrvKindArc);
    EXPECT_EQ(arcs->GetCellInt(arcs->FindField(u"@Render"), 1, 0), 10);
    OrvDb* riverArcs = EntryLayer(rivers, 0)->GetKindDb(kOrvKindArc);
    EXPECT_EQ(riverArcs->GetCellInt(riverArcs->FindField(u"@Render"), 1, 0), 22);
    EXPECT_TRUE(TestScratch::Exists(scratch.Path("cache/CJ4/rdcl.geojson/16/58211/rdcl.geojson_16_58211_25806.geojson"))) << RunCommand("find " + scratch.Path("cache") + " -type f | head -3");

    // The next paint asks nothing: the slotList hold the tiles.
    server.ClearRequests();
    DrawGsiCentreLines(paint);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(roads->GetLayerCount(), tiles);

    // A new session reads the tile files of the cache, again without a request.
    project.Reset();
    DrawGsiCentreLines(paint);
    EXPECT_TRUE(server.Requests().empty());
    ASSERT_NE(project.Slot(u"道路中心線"), nullptr);
    EXPECT_EQ(project.Slot(u"道路中心線")->GetLayerCount(), tiles);
  }
}

TEST_F(CentreLines, BelowZoomSixteenNothingAndAboveItZoomSixteen) {
  View(0.05);  // zoom 13
  DrawGsiCentreLines(paint);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(project.set->GetSlotCount(), 4);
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
  ASSERT_NE(project.Slot(u"鉄道中心線"), nullptr);
  EXPECT_EQ(project.Slot(u"鉄道中心線")->GetLayerCount(), 0);

  // An empty 200 answer of a queued download is no tile; the file goes.
  background.CentreLineLayers = 1;
  server.Put("/xyz/experimental_rdcl/16/58211/25806.geojson", "");
  server.Script("/xyz/experimental_rdcl/16/58211/25806.geojson", {200});
  DrawGsiCentreLines(paint);
  OrvWvecSlot* roads = project.Slot(u"道路中心線");
  ASSERT_NE(roads, nullptr);
  EXPECT_EQ(roads->FindLayerInfoByTitle(u"rdcl.geojson_16_58211_25806", nullptr), -1);
  EXPECT_EQ(roads->GetLayerCount(), Tiles() - 1);
  EXPECT_FALSE(TestScratch::Exists(scratch.Path("cache/CJ4/rdcl.geojson/16/58211/rdcl.geojson_16_58211_25806.geojson")));
}

// A kind's slot: the slot of its title, else the first slot without
// layers, which takes the title; only when every slot has layers is one
// appended.
TEST_F(CentreLines, AKindsSlotIsFoundByTitleOrTheFirstEmptySlotOrAppended) {
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 1);
  background.CentreLineLayers = 1;
  project.set->GetSlot(3)->SetTitle(u"道路中心線");
  DrawGsiCentreLines(paint);
  EXPECT_EQ(project.set->GetSlotCount(), 4);
  EXPECT_EQ(project.set->GetSlot(3)->GetLayerCount(), Tiles());
  background.CentreLineLayers = 4;
  DrawGsiCentreLines(paint);
  ASSERT_EQ(project.set->GetSlotCount(), 4);
  EXPECT_EQ(project.set->GetSlot(0)->GetTitle(), u"河川中心線");
  EXPECT_EQ(project.set->GetSlot(0)->GetLayerCount(), Tiles());
  // Every slot holding layers: the next kind's slot is appended.
  for (int i = 1; i <= 2; ++i) project.set->GetSlot(i)->AddOrReplaceLayerInfo(_OrvLayerInfoSt{});
  background.CentreLineLayers = 2;
  DrawGsiCentreLines(paint);
  ASSERT_EQ(project.set->GetSlotCount(), 5);
  EXPECT_EQ(project.set->GetSlot(4)->GetTitle(), u"鉄道中心線");
}

// A tile whose entry names a file relative to the project's folder that
// exists there is not asked for again.
TEST_F(CentreLines, AnEntryFileFoundAgainstTheProjectFolderNeedsNoRequest) {
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 1);
  background.CentreLineLayers = 1;
  TileLonLatRect box{paint.viewArea.cx - paint.viewArea.width / 2, paint.viewArea.cy - paint.viewArea.height / 2,
                     paint.viewArea.cx + paint.viewArea.width / 2, paint.viewArea.cy + paint.viewArea.height / 2};
  double a, b, c, d;
  RectToTileRange(box, 16, &a, &b, &c, &d);
  const int x = static_cast<int>(std::min(a, c)), y = static_cast<int>(std::min(b, d));
  scratch.Write("project/tiles/first.geojson", TileLine(x, y, R"("rdCtg":"国道")"));
  // The slot's owner project, found by its id while the test runs.
  static OrvBase owner;
  owner.SetObjectId(4711);
  owner.SetPathName(plat::FromUtf8(scratch.Path("project/site.orv")).c_str());
  const OrvProjectFinder previous = OrvSetProjectFinder([](int id) { return id == 4711 ? &owner : nullptr; });
  OrvWvecSlot* slot = project.set->GetSlot(0);
  slot->SetOwnerProject(&owner);
  slot->SetTitle(u"道路中心線");
  _OrvLayerInfoSt entry{};
  entry.Path = static_cast<int32_t>(slot->InternText(u"tiles/first.geojson"));
  const std::u16string key = u"rdcl.geojson_16_" + plat::FromUtf8(std::to_string(x)) + u"_" + plat::FromUtf8(std::to_string(y));
  entry.title = static_cast<int32_t>(slot->InternText(key.c_str()));
  slot->AddOrReplaceLayerInfo(entry);
  server.ClearRequests();
  DrawGsiCentreLines(paint);
  EXPECT_EQ(static_cast<int>(server.Requests().size()), Tiles() - 1);
  for (const std::string& request : server.Requests())
    EXPECT_EQ(request.find("/" + std::to_string(x) + "/" + std::to_string(y) + ".geojson"), std::string::npos) << request;
  slot->SetOwnerProject(nullptr);
  OrvSetProjectFinder(previous);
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
    OrvWvecTileInfo source;
    source.BaseUrl = c.base;
    source.VecType = c.vecType;
    std::u16string url, name, extension;
    source.GetUrlParts(&url, &name, &extension);
    EXPECT_EQ(url, c.url) << plat::ToUtf8(c.base);
    EXPECT_EQ(name, c.name) << plat::ToUtf8(c.base);
    EXPECT_EQ(extension, c.extension) << plat::ToUtf8(c.base);
  }
  OrvWvecTileInfo source;
  EXPECT_EQ(source.IsReady(), 0);
  source.Ready = 1, source.BaseUrl = u"x", source.ZoomMax = 16;
  EXPECT_EQ(source.IsReady(), 1);
}

TEST_F(CentreLines, ALocalGeoJsonSourceShowsTheTilesOfTheViewAtItsZoom) {
  // The view would choose zoom 13; the source's range starts at 14.
  View(0.05);
  int a, b, c, d;
  ZoomFourteenRange(&a, &b, &c, &d);
  const int tiles = WriteLocalTiles(a, b, c, d);
  ASSERT_GE(tiles, 2);
  OrvWvecSlot& slot = LocalSheets(14, 16, "xdg/velunor/sheets");
  DrawVectorTiles(paint);
  ASSERT_EQ(slot.GetLayerCount(), tiles);
  for (int n = 0; n < slot.GetLayerCount(); ++n) {
    const std::u16string title = EntryTitle(&slot, n);
    EXPECT_EQ(title.rfind(u"14-", 0), 0u) << plat::ToUtf8(title);
    EXPECT_EQ(slot.GetLayerInfo(n)->Status, 1);
    ASSERT_NE(EntryLayer(&slot, n), nullptr);
    EXPECT_EQ(EntryLayer(&slot, n)->GetCount(kOrvKindArc, 0), 1);
    EXPECT_TRUE(TestScratch::Exists(scratch.Path("xdg/velunor/sheets/local-14/" + plat::ToUtf8(title) + ".nav")));
  }
  // The tiles of the source stay where they are.
  EXPECT_TRUE(TestScratch::Exists(scratch.Path("local/14/" + std::to_string(a) + "/" + std::to_string(b) + ".geojson")));
  // A view elsewhere hides them; back again, they show without reading.
  paint.viewArea.cx += 1.0;
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
  DrawVectorTiles(paint);
  for (int n = 0; n < tiles; ++n) EXPECT_EQ(slot.GetLayerInfo(n)->Status, 0);
  // Switched off, the slot loads nothing: its tiles stay hidden.
  paint.viewArea.cx -= 1.0;
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
  paint.wvecSlotVisibility[0] = 0;
  DrawVectorTiles(paint);
  for (int n = 0; n < tiles; ++n) EXPECT_EQ(slot.GetLayerInfo(n)->Status, 0);
  paint.wvecSlotVisibility.clear();
  DrawVectorTiles(paint);
  for (int n = 0; n < tiles; ++n) EXPECT_EQ(slot.GetLayerInfo(n)->Status, 1);
}

// The progress of a slot's fetch: each tile asked for is reported, once
// converted or queued, against the tiles to fetch, which drop by one for
// each tile already shown; a tile whose address failed before is counted as
// asked for and not reported.
class FetchProgress : public QyProgress {
 public:
  int SetProgress(int64_t done, int64_t total) override {
    reports.emplace_back(done, total);
    return 0;
  }
  std::vector<std::pair<int64_t, int64_t>> reports;
};

TEST_F(CentreLines, AFetchReportsTheTilesAskedForAgainstTheTilesToFetch) {
  // Tiles of zoom 14 in a folder; a first view over one of them, then a view
  // over a block around it.
  int xa, ya, c, d;
  ZoomFourteenRange(&xa, &ya, &c, &d);
  WriteLocalTiles(xa - 1, ya - 1, xa + 2, ya + 2);
  OrvWvecSlot& slot = LocalSheets(14, 14, "xdg/velunor/sheets");
  OrvWvecTileInfo& source = slot.GetTileInfo();
  FetchProgress progress;
  paint.progress = &progress;
  // The view over the centre of one tile, then over the centres of the 3 x 3
  // tiles around it (in file order: rows from the north, columns from the west).
  auto viewOver = [&](int x, int y, int columns, int rows) {
    TileLonLatRect first, last;
    TileToLonLatRect(x, y, 14, &first);
    TileToLonLatRect(x + columns - 1, y + rows - 1, 14, &last);
    const double west = (first.x1 + first.x2) / 2, east = (last.x1 + last.x2) / 2;
    const double north = (first.y1 + first.y2) / 2, south = (last.y1 + last.y2) / 2;
    paint.viewArea = QyRotRect{(west + east) / 2, (north + south) / 2, std::max(east - west, 1e-6),
                               std::max(north - south, 1e-6), 0};
    paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
    paint.savedViewTransform->CopyFrom(*paint.viewTransform);
  };
  viewOver(xa, ya, 1, 1);
  DrawVectorTiles(paint);
  ASSERT_EQ(slot.GetLayerCount(), 1);
  EXPECT_EQ(progress.reports, (std::vector<std::pair<int64_t, int64_t>>{{1, 1}}));
  progress.reports.clear();
  // The second tile's address is one that failed before: asked for, not
  // fetched, not reported.
  std::u16string base, name, extension;
  source.GetUrlParts(&base, &name, &extension);
  background.AddMissingVectorTile(FillTileUrl(base, 14, xa, ya - 1, extension, 1, u""));
  viewOver(xa - 1, ya - 1, 3, 3);
  DrawVectorTiles(paint);
  EXPECT_EQ(slot.GetLayerCount(), 8);
  // Nine tiles to fetch; the centre one (the fifth) is shown already, so
  // from the fifth tile on the reports count against eight.
  const std::vector<std::pair<int64_t, int64_t>> expected = {{1, 9}, {3, 9}, {4, 9},
                                                              {5, 8}, {6, 8}, {7, 8}, {8, 8}};
  EXPECT_EQ(progress.reports, expected);
  paint.progress = nullptr;
}

// A cache folder the project names outside its folder and the user's cache
// (another user's folder, a folder of the user's elsewhere): nothing is made
// there; the tiles go to the tile cache's own "WVec/" folder.
TEST_F(CentreLines, ACacheFolderOutsideTheProjectAndTheUsersCacheTakesNoFiles) {
  View(0.05);
  int a, b, c, d;
  ZoomFourteenRange(&a, &b, &c, &d);
  WriteLocalTiles(a, b, c, d);
  OrvWvecSlot& slot = LocalSheets(14, 16, "outside");
  DrawVectorTiles(paint);
  ASSERT_GE(slot.GetLayerCount(), 2);
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path("outside")));
  for (int n = 0; n < slot.GetLayerCount(); ++n) {
    EXPECT_EQ(slot.GetLayerInfo(n)->Status, 1);
    EXPECT_TRUE(TestScratch::Exists(scratch.Path("cache/WVec/local-14/" + plat::ToUtf8(EntryTitle(&slot, n)) + ".nav")));
  }
}

// A view at zoom 16 or above, one tile row high, from the centre of tile k
// to the centre of tile k + n - 1 at zoom 16 spans n columns: the centre
// lines and a vector-tile source ask for the 1000 tiles of 1000 columns,
// and for nothing at all when there are 1001.
TEST_F(CentreLines, AViewOfMoreThanAThousandColumnsAsksForNothing) {
  constexpr int kStripWidth = 400000;  // pixels enough for zoom 16 over 1001 tiles
  const int row = 25806;
  int k = 54000;
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 50);
  project.set->GetSlot(0)->SetTitle(u"sheets");
  OrvWvecTileInfo& source = project.Slot(u"sheets")->GetTileInfo();
  source.BaseUrl = server.Base() + u"none/{z}/{x}/{y}.geojson";
  source.ZoomMin = source.ZoomMax = 16;
  source.MaxTileOneTime = 2000;
  source.CacheFolder = plat::FromUtf8(scratch.Path("xdg/velunor/sheets"));
  std::filesystem::create_directories(scratch.Path("xdg/velunor/sheets"));
  for (const bool vectorSource : {false, true})
    for (const int columns : {1000, 1001}) {
      SCOPED_TRACE(vectorSource ? "vector-tile source" : "centre lines");
      SCOPED_TRACE(columns);
      // The server has no tile of either: each is asked for once and missing.
      background.CentreLineLayers = vectorSource ? 0 : 2;
      source.Ready = vectorSource ? 1 : 0;
      k += 2000;  // tiles not asked for before, none remembered missing
      TileLonLatRect first, last;
      TileToLonLatRect(k, row, 16, &first);
      TileToLonLatRect(k + columns - 1, row, 16, &last);
      const double west = (first.x1 + first.x2) / 2, east = (last.x1 + last.x2) / 2;
      paint.viewArea = QyRotRect{(west + east) / 2, (first.y1 + first.y2) / 2, east - west,
                                 (east - west) / kStripWidth, 0};
      paint.clientRect = QyDRect(0, 0, kStripWidth, 1);
      paint.drawRect = paint.clientRect;
      paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
      paint.savedViewTransform->CopyFrom(*paint.viewTransform);
      server.ClearRequests();
      if (vectorSource) DrawVectorTiles(paint);
      else DrawGsiCentreLines(paint);
      const std::vector<std::string> asked = server.Requests();
      EXPECT_EQ(asked.size(), columns == 1000 ? 1000u : 0u);
      const std::string firstPath = (vectorSource ? "/none/16/" : "/xyz/experimental_railcl/16/") +
                                    std::to_string(k) + "/" + std::to_string(row) + ".geojson";
      EXPECT_EQ(std::count(asked.begin(), asked.end(), firstPath), columns == 1000 ? 1 : 0);
    }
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
  project.set->GetSlot(0)->SetTitle(u"roads");
  OrvWvecSlot& slot = *project.Slot(u"roads");
  OrvWvecTileInfo& source = slot.GetTileInfo();
  source.Ready = 1;
  source.BaseUrl = server.Base() + u"mvt/{z}/{x}/{y}.pbf";
  source.VecType = 1;
  source.ZoomMin = 16;
  source.ZoomMax = 16;
  source.CacheFolder = plat::FromUtf8(scratch.Path("xdg/velunor/roads"));
  std::filesystem::create_directories(scratch.Path("xdg/velunor/roads"));
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 4);
  DrawVectorTiles(paint);
  const int asked = static_cast<int>(server.Requests().size());
  EXPECT_EQ(asked, Tiles());
  int arcs = 0;
  for (int n = 0; n < slot.GetLayerCount(); ++n)
    if (slot.GetLayerInfo(n)->Status == 1 && EntryLayer(&slot, n) != nullptr)
      arcs += EntryLayer(&slot, n)->GetCount(kOrvKindArc, 0);
  EXPECT_GE(arcs, 1);
  EXPECT_GE(slot.GetLayerCount(), 1);
  EXPECT_LE(slot.GetLayerCount(), Tiles());
  // The downloaded tiles are gone once read; their layers stay as ".nav" files.
  for (int n = 0; n < slot.GetLayerCount(); ++n) {
    const std::string title = plat::ToUtf8(EntryTitle(&slot, n));
    EXPECT_FALSE(TestScratch::Exists(scratch.Path("xdg/velunor/roads/mvt-16/" + title + ".pbf")));
    EXPECT_TRUE(TestScratch::Exists(scratch.Path("xdg/velunor/roads/mvt-16/" + title + ".nav")));
  }
  // The next paint asks only for nothing: loaded tiles are kept and the
  // missing ones remembered.
  DrawVectorTiles(paint);
  EXPECT_EQ(static_cast<int>(server.Requests().size()), asked);
}

}  // namespace
