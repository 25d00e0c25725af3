// Stage 42 over a loopback tile server: the view fills in with the tiles of
// the catalogue set, retries after a 503, leaves a gap for a 404, keeps the
// tiles on disk, and draws again from the disk cache with the server gone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_gdi.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_image_png.h"
#include "render/paint/orv_paint.h"
#include "tile_test_server.h"
#include "webmap/gsi_tile_catalogue.h"
#include "webmap/orv_cjbk.h"
#include "webmap/template_web_tiles.h"
#include "crs/tile_arithmetic.h"
#include "webmap/tile_cache_trim.h"
#include "webmap/tile_memory_cache.h"
#include "webmap/web_tile_drawing.h"
#include "webmap/web_tile_stages.h"

namespace fs = std::filesystem;

namespace {

constexpr int kZoom = 10;

class ListMode : public PaintDisplayMode {
 public:
  PaintDispModeSwitches GetSwitches() override { return switches; }
  const uint8_t* GetSideRecord(int) override { return side; }
  void CopyDrawOrder(std::vector<_OrvPaintDrawOrder>&) override {}
  void TakeLayersFrom(PaintProject*, int) override {}
  int GetLayerDispModeCount() override { return 0; }
  int GetLayerDispMode(int, std::u16string*, int*) override { return 0; }
  PaintDispModeSwitches switches;
  uint8_t side[kSideRecordSize] = {};
};

// The colour of the test server's tile x, y (red, green, blue).
void TileColour(int x, int y, uint8_t rgb[3]) {
  rgb[0] = static_cast<uint8_t>(40 + (x * 53) % 200);
  rgb[1] = static_cast<uint8_t>(40 + (y * 97) % 200);
  rgb[2] = 128;
}

// The bytes of the picture written as a PNG file (the picture is freed).
std::string PngBytes(const TestScratch& scratch, PackedDib* dib) {
  OrvImage image;
  image.SetDib(dib);
  const std::string path = scratch.Path("src.png");
  PngWriteImage(plat::FromUtf8(path), image);
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string TilePng(const TestScratch& scratch, int x, int y) {
  uint8_t rgb[3];
  TileColour(x, y, rgb);
  PackedDib* dib = OrvAllocDib(256, 256, 24, 0);
  const uint32_t stride = QyDibStride(256 * 24);
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) {
      uint8_t* p = QyDibBits(dib) + r * stride + 3 * c;
      const bool edge = r < 2 || c < 2;  // a dark frame shows the tile edges
      p[0] = edge ? 40 : rgb[2];
      p[1] = edge ? 40 : rgb[1];
      p[2] = edge ? 40 : rgb[0];
    }
  return PngBytes(scratch, dib);
}

class WebTileDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    QySetProfileFile(plat::FromUtf8(scratch.Path("velunor.ini")).c_str());
    QyWriteProfileString(u"CJBK", u"UrlBase43", (server.Base() + u"xyz/").c_str());
    // The earlier service's two bases (plain and coloured maps).
    QyWriteProfileString(u"CJBK", u"UrlBase4", (server.Base() + u"legacy/").c_str());
    QyWriteProfileString(u"CJBK", u"UrlBase42", (server.Base() + u"legacy/").c_str());
    QyWriteProfileString(u"CJBK", u"CacheFolder", plat::FromUtf8(scratch.Path("cache")).c_str());
    GsiTileCatalogueClear();
    TileMemoryCache::Instance()->Clear();
    previousStages = SetDefaultBackgroundStages(OrvWebTileStages());
    background = std::make_unique<OrvCJBK>();
    GsiTileLayer layer;
    layer.name = u"working";
    layer.ids[kZoom] = {u"std-4"};
    background->TileLayers.push_back(layer);
    mode.switches.WebTileKind = 30;

    // A 512 x 256 view over Tokyo in degrees.
    dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
    paint.dc = dc;
    paint.dpi = paint.deviceDpi = 96;
    const double span = 0.675;
    paint.viewArea = QyRotRect{139.70, 35.68, span, span * kHeight / kWidth, 0};
    paint.clientRect = QyDRect(0, 0, kWidth, kHeight);
    paint.drawRect = paint.clientRect;
    paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
    paint.savedViewTransform->CopyFrom(*paint.viewTransform);
    paint.dispMode = &mode;
    paint.webTileObject = background.get();
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);

    // The tiles of the view, all served.
    TileLonLatRect box{paint.viewArea.cx - span / 2, paint.viewArea.cy - paint.viewArea.height / 2,
                       paint.viewArea.cx + span / 2, paint.viewArea.cy + paint.viewArea.height / 2};
    double minX, minY, maxX, maxY;
    RectToTileRange(box, kZoom, &minX, &minY, &maxX, &maxY);
    x0 = static_cast<int>(minX), x1 = static_cast<int>(maxX), y0 = static_cast<int>(minY), y1 = static_cast<int>(maxY);
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) server.Put(TilePath(x, y), TilePng(scratch, x, y));
  }
  void TearDown() override {
    SetDefaultBackgroundStages(previousStages);
    paint.webTileObject = nullptr;
    background.reset();
    TileMemoryCache::Instance()->Clear();
    GsiTileCatalogueClear();
    DeleteDC(dc);
    QyResetProfileStore();
  }
  static std::string TilePath(int x, int y) {
    return "/xyz/std/" + std::to_string(kZoom) + "/" + std::to_string(x) + "/" + std::to_string(y) + ".png";
  }
  std::string CacheFile(int x, int y) {
    return scratch.Path("cache/CJ4/std/" + std::to_string(kZoom) + "/" + std::to_string(x) + "/" +
                        std::to_string(y) + ".png");
  }
  // The device pixel at the centre of tile x, y (ARGB), or 0 outside.
  uint32_t PixelOfTile(int x, int y) {
    TileLonLatRect r;
    TileToLonLatRect(x, y, kZoom, &r);
    _FPOINT device;
    paint.MapToDevice(_FPOINT((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2), device);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    PlatDcReadPixels(dc, &pixels, &w, &h);
    // Tiles whose centre lies outside the view are checked at the nearest
    // pixel inside both the tile and the view.
    TileLonLatRect clipped = r;
    _FPOINT a, b;
    paint.MapToDevice(_FPOINT(clipped.x1, clipped.y2), a);
    paint.MapToDevice(_FPOINT(clipped.x2, clipped.y1), b);
    const int px = std::clamp(static_cast<int>(device.x), std::max(0, static_cast<int>(a.x) + 4),
                              std::min(w - 1, static_cast<int>(b.x) - 4));
    const int py = std::clamp(static_cast<int>(device.y), std::max(0, static_cast<int>(a.y) + 4),
                              std::min(h - 1, static_cast<int>(b.y) - 4));
    return pixels[static_cast<size_t>(py) * w + px];
  }
  void ExpectTileDrawn(int x, int y) {
    uint8_t rgb[3];
    TileColour(x, y, rgb);
    const uint32_t p = PixelOfTile(x, y);
    EXPECT_EQ(rgb[0], (p >> 16) & 0xFF) << x << "," << y;
    EXPECT_EQ(rgb[1], (p >> 8) & 0xFF) << x << "," << y;
    EXPECT_EQ(rgb[2], p & 0xFF) << x << "," << y;
  }
  bool IsWhite(int x, int y) { return (PixelOfTile(x, y) & 0xFFFFFF) == 0xFFFFFF; }

  static constexpr int kWidth = 512, kHeight = 256;
  TestScratch scratch;
  TileTestServer server;
  PaintBackgroundStages* previousStages = nullptr;
  std::unique_ptr<OrvCJBK> background;
  ListMode mode;
  HDC dc = nullptr;
  OrvPaint paint;
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

}  // namespace

TEST_F(WebTileDrawing, QueuedDownloadsFillTheViewRetryCacheAndRedrawFromDisk) {
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 4);
  background->SetDownloadRetries(2);
  static std::vector<int> waits;
  const TileRetrySleep previousSleep = SetTileRetrySleep([](int ms, const std::atomic<int>*) { waits.push_back(ms); });
  server.Script(TilePath(x0, y0), {503});                              // answered on the retry
  server.Script(TilePath(x1, y1), {404, 404, 404, 404, 404, 404, 404});  // the server lacks it
  ASSERT_GE((x1 - x0 + 1) * (y1 - y0 + 1), 4);

  GetDefaultBackgroundStages()->DrawWebTileStage(paint);
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) {
      if (x == x1 && y == y1) continue;
      ExpectTileDrawn(x, y);
      EXPECT_TRUE(fs::exists(CacheFile(x, y))) << x << "," << y;
    }
  EXPECT_TRUE(IsWhite(x1, y1));
  EXPECT_FALSE(fs::exists(CacheFile(x1, y1)));
  EXPECT_EQ(2, server.Hits(TilePath(x0, y0)));
  EXPECT_EQ(1, server.Hits(TilePath(x1, y1)));  // a 404 is not retried
  EXPECT_EQ(1, background->IsMissingTile(server.Base() + plat::FromUtf8(TilePath(x1, y1).substr(1))));
  // With "CJBKGP" 2 and "CJLOGO" 1 only the background's own switch asks
  // for the GSI credit.
  EXPECT_TRUE(paint.tileCreditText.empty());
  background->CreditSwitch = 1;
  UpdateGsiCredit(paint);
  EXPECT_EQ(u"地理院タイル 小縮尺地図（100万分1） (Zoomレベル 10）", paint.tileCreditText);
  SetTileRetrySleep(previousSleep);
  ASSERT_EQ(2u, waits.size());  // jitter + 3000 after the 503, then jitter + 0
  EXPECT_GE(waits[0], 3000);
  EXPECT_LE(waits[0], 3000 + 4095);
  EXPECT_EQ(waits[0] - 3000, waits[1]);
  // The view as drawn, for a look: into the folder VELUNOR_SCREENSHOT_DIR
  // names, when it names one.
  if (const char* shots = std::getenv("VELUNOR_SCREENSHOT_DIR")) {
    EXPECT_TRUE(PlatDcSavePng(dc, (std::string(shots) + "/webtiles-view.png").c_str()));
  }

  // A second paint takes every tile from memory: the server sees nothing new.
  const int hits = server.TotalHits();
  PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
  GetDefaultBackgroundStages()->DrawWebTileStage(paint);
  EXPECT_EQ(hits, server.TotalHits());
  ExpectTileDrawn(x0, y0);

  // The server goes away; a new session (empty memory cache) draws from disk.
  server.Stop();
  TileMemoryCache::Instance()->Clear();
  PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
  GetDefaultBackgroundStages()->DrawWebTileStage(paint);
  ExpectTileDrawn(x0, y0);
  ExpectTileDrawn(x1, y0);

  // Trimming at exit keeps the cache within its limit, oldest first.
  int64_t before = MeasureTileCacheFolder(plat::FromUtf8(scratch.Path("cache/CJ4/")), nullptr, nullptr);
  QyWriteProfileInt(u"CJBK", u"MaxCacheKB", static_cast<int>(before / 2));
  TileCacheEnsureSpace(u"", -1);
  EXPECT_LE(MeasureTileCacheFolder(plat::FromUtf8(scratch.Path("cache/CJ4/")), nullptr, nullptr), before / 2);
}

TEST_F(WebTileDrawing, SynchronousDownloadsAndTheOverlayPassOverABaseMap) {
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 1);
  GetDefaultBackgroundStages()->DrawWebTileStage(paint);
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) ExpectTileDrawn(x, y);
  const int perTile = server.Hits(TilePath(x0, y0));
  EXPECT_EQ(1, perTile);
  // Without a web-tile selection nothing is drawn.
  mode.switches.WebTileKind = 0;
  PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
  GetDefaultBackgroundStages()->DrawWebTileStage(paint);
  EXPECT_TRUE(IsWhite(x0, y0));
  // Whitening 100 draws nothing either.
  mode.switches.WebTileKind = 30;
  background->Alpha = 100;
  GetDefaultBackgroundStages()->DrawWebTileStage(paint);
  EXPECT_TRUE(IsWhite(x0, y0));
}

// One pass draws at most 1000 columns: a strip of the view one tile row high
// from the centre of tile k to the centre of tile k + n - 1 at zoom 18 spans
// n columns; 1000 are fetched, 1001 are refused before any download. So in
// the list pass and in a template layer's.
TEST_F(WebTileDrawing, APassOfMoreThanAThousandColumnsFetchesNothing) {
  constexpr int kTop = 18, kStripWidth = 4096;
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 50);
  background->TileLayers[0].ids[kTop] = {u"std-1"};
  background->MaxZoom = kTop;
  paint.settings.cjBkFixLevel = kTop;  // raised to the top zoom
  WebTileLayer layer;
  layer.title = u"template";
  layer.source = server.Base() + u"xyz/std/{z}/{x}/{y}.png";
  layer.parameter = u".png";
  layer.pairOne[0] = layer.pairOne[1] = kTop;
  HDC strip = PlatCreateSurfaceDC(kStripWidth, 1, 96);
  paint.dc = strip;
  paint.clientRect = QyDRect(0, 0, kStripWidth, 1);
  paint.drawRect = paint.clientRect;
  const int k = 232000, row = 103000;
  int serial = 0;
  for (const bool templateLayer : {false, true})
  for (const int columns : {1000, 1001}) {
    SCOPED_TRACE(templateLayer ? "template layer" : "list pass");
    SCOPED_TRACE(columns);
    // Every pass its own cache folder and a cleared memory.
    QyWriteProfileString(u"CJBK", u"CacheFolder",
                         plat::FromUtf8(scratch.Path("wide-cache-" + std::to_string(serial++))).c_str());
    TileMemoryCache::Instance()->Clear();
    TileLonLatRect first, last;
    TileToLonLatRect(k, row, kTop, &first);
    TileToLonLatRect(k + columns - 1, row, kTop, &last);
    const double west = (first.x1 + first.x2) / 2, east = (last.x1 + last.x2) / 2;
    const double width = east - west;
    paint.viewArea = QyRotRect{(west + east) / 2, (first.y1 + first.y2) / 2, width, width / kStripWidth, 0};
    paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
    paint.savedViewTransform->CopyFrom(*paint.viewTransform);
    const std::string path = "/xyz/std/18/" + std::to_string(k) + "/" + std::to_string(row) + ".png";
    const int before = server.TotalHits(), firstBefore = server.Hits(path);
    if (templateLayer) DrawWebTiles(paint, layer);
    else GetDefaultBackgroundStages()->DrawWebTileStage(paint);
    EXPECT_EQ(server.Hits(path) - firstBefore, columns == 1000 ? 1 : 0);
    EXPECT_EQ(server.TotalHits() - before, columns == 1000 ? 1000 : 0);
  }
  paint.dc = dc;
  DeleteDC(strip);
}

// A print draws its tiles inside the print frame's device rectangle only,
// and the clip in force before the tiles comes back after them.
TEST_F(WebTileDrawing, APrintKeepsItsTilesInsideThePrintFrame) {
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 1);
  // A print at the tiles' own resolution: the same zoom as on the screen.
  paint.dpi = 150;
  paint.settings.cjBkDpiPrint = 150;
  paint.drawRect = QyDRect(128, 64, 384, 192);
  GetDefaultBackgroundStages()->DrawWebTileStage(paint);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &pixels, &w, &h);
  ASSERT_EQ(w, kWidth);
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF; };
  const struct {
    int x, y;
    bool inside;
  } probes[] = {{10, 10, false}, {500, 250, false}, {127, 100, false}, {256, 63, false},
                {128, 64, true},  {256, 128, true},  {383, 191, true}};
  for (const auto& probe : probes)
    EXPECT_EQ(at(probe.x, probe.y) != 0xFFFFFF, probe.inside) << probe.x << "," << probe.y;
  RECT clip{};
  paint.GetClipBox(&clip);
  EXPECT_EQ(clip.right - clip.left, 0);
  // A clip set before the print's tiles is the one in force after them.
  paint.SetDeviceClip(RECT{0, 0, 200, 100});
  GetDefaultBackgroundStages()->DrawWebTileStage(paint);
  paint.GetClipBox(&clip);
  EXPECT_EQ(clip.left, 0);
  EXPECT_EQ(clip.right, 200);
  EXPECT_EQ(clip.bottom, 100);
}

// Links planted in the cache (a tile's folder leading to a folder outside,
// a tile's file leading to a file outside) are refused: nothing is written
// through them, and the other tiles are cached as ever.
TEST_F(WebTileDrawing, LinksPlantedInTheCacheAreRefusedNotWrittenThrough) {
  ASSERT_GT(x1, x0);
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 1);
  namespace fs = std::filesystem;
  fs::create_directories(scratch.Path("outside"));
  TestScratch::WriteBytes(scratch.Path("victim.png"), std::string("keep"));
  const fs::path folderLink = fs::path(CacheFile(x0, y0)).parent_path();
  fs::create_directories(folderLink.parent_path());
  fs::create_directory_symlink(scratch.Path("outside"), folderLink);
  const std::string fileLink = CacheFile(x1, y0);
  fs::create_directories(fs::path(fileLink).parent_path());
  fs::create_symlink(scratch.Path("victim.png"), fileLink);
  GetDefaultBackgroundStages()->DrawWebTileStage(paint);
  EXPECT_TRUE(fs::is_empty(scratch.Path("outside")));
  const std::vector<uint8_t> victim = TestScratch::ReadBytes(scratch.Path("victim.png"));
  EXPECT_EQ(std::string(victim.begin(), victim.end()), "keep");
  EXPECT_TRUE(fs::is_symlink(folderLink));
  ExpectTileDrawn(x1, y1);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(CacheFile(x1, y1))));
}

TEST_F(WebTileDrawing, CatalogueSelectionDrawsThePresetStyleAndNamesItsCredit) {
  // Selection 20 with the default style code draws the standard map at the
  // view's zoom from the same XYZ tree.
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 4);
  mode.switches.WebTileKind = 20;
  GetDefaultBackgroundStages()->DrawWebTileStage(paint);
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) {
      ExpectTileDrawn(x, y);
      EXPECT_TRUE(fs::exists(CacheFile(x, y))) << x << "," << y;
    }
  EXPECT_EQ(u"新版標準地図（100万）", background->GetMapSetTitle());
  EXPECT_EQ(kZoom, background->GetCaptionLevel());
  background->CreditSwitch = 1;
  UpdateGsiCredit(paint);
  EXPECT_EQ(u"地理院タイル 新版標準地図（100万） (Zoomレベル 10）", paint.tileCreditText);
  // The credits after the pass write the attribution over the tiles at the
  // lower left, navy on a white halo.
  {
    // Navy-like and white pixels of the lower strip, and the rightmost changed one.
    std::vector<uint32_t> before;
    int w = 0, h = 0;
    ASSERT_TRUE(PlatDcReadPixels(dc, &before, &w, &h));
    paint.DrawCredits(nullptr);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(PlatDcReadPixels(dc, &pixels, &w, &h));
    int navy = 0, white = 0, rightmost = 0;
    for (int y = h - 30; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t at = static_cast<size_t>(y) * w + x;
        const uint32_t p = pixels[at] & 0xFFFFFF;
        if (p == (before[at] & 0xFFFFFF)) continue;
        rightmost = std::max(rightmost, x);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (b > r + 40 && b > g + 40) ++navy;
        if (p == 0xFFFFFF) ++white;
      }
    EXPECT_GT(navy, 40);
    EXPECT_GT(white, 40);
    EXPECT_GT(rightmost, 150) << "the whole line";
    if (const char* shots = std::getenv("VELUNOR_SCREENSHOT_DIR"))
      EXPECT_TRUE(PlatDcSavePng(dc, (std::string(shots) + "/webtiles-credit.png").c_str()));
  }

  // A new pass forgets what the last one drew, so that a pass that draws
  // no tiles names none.
  background->SetCaption(u"古い表題");
  GetDefaultBackgroundStages()->ResetDrawnTiles(paint);
  EXPECT_EQ(u"", background->GetMapSetTitle());
  EXPECT_EQ(0, background->GetCaptionLevel());
  EXPECT_EQ(u"", background->GetCaption());
  GetDefaultBackgroundStages()->DrawWebTileStage(paint);
  EXPECT_EQ(u"新版標準地図（100万）", background->GetMapSetTitle());

  // The tile grid's zoom raised within the background's deepest zoom.
  const int deepest = background->MaxZoom;
  background->MaxZoom = 16;
  EXPECT_EQ(16, GetDefaultBackgroundStages()->ClampWebTileZoom(paint, 15, 2));
  EXPECT_EQ(14, GetDefaultBackgroundStages()->ClampWebTileZoom(paint, 12, 2));
  background->MaxZoom = 0;  // none known: as it is
  EXPECT_EQ(15, GetDefaultBackgroundStages()->ClampWebTileZoom(paint, 15, 2));
  background->MaxZoom = deepest;

  // Whitening 100 draws nothing.
  background->Alpha = 100;
  PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
  GetDefaultBackgroundStages()->DrawWebTileStage(paint);
  EXPECT_TRUE(IsWhite(x0, y0));
}

TEST_F(WebTileDrawing, CatalogueColourMapGetsTheOutlineMapDrawnOverItWhiteTransparent) {
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 1);
  background->PresetStyle = 0x10000002;  // 2012-era brown shading, with the outlines over it
  mode.switches.WebTileKind = 20;
  const std::string shade = TilePng(scratch, 3, 3);
  // The outline tiles: white with a black square in the top-left quarter.
  PackedDib* dib = OrvAllocDib(256, 256, 24, 0);
  const uint32_t stride = QyDibStride(256 * 24);
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) {
      uint8_t* px = QyDibBits(dib) + r * stride + 3 * c;
      // Rows of a bottom-up image: the top quarter is rows 192 and above.
      const uint8_t v = (r >= 128 && c < 128) ? 0 : 255;
      px[0] = px[1] = px[2] = v;
    }
  OrvImage outline;
  outline.SetDib(dib);
  PngWriteImage(plat::FromUtf8(scratch.Path("outline.png")), outline);
  std::ifstream in(scratch.Path("outline.png"), std::ios::binary);
  std::stringstream outlineBytes;
  outlineBytes << in.rdbuf();
  auto path = [](const char* set, int x, int y) {
    return std::string("/xyz/") + set + "/" + std::to_string(kZoom) + "/" + std::to_string(x) + "/" +
           std::to_string(y) + ".png";
  };
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) {
      server.Put(path("brownshade2012", x, y), shade);
      server.Put(path("transparent2012", x, y), outlineBytes.str());
    }
  GetDefaultBackgroundStages()->DrawWebTileStage(paint);
  EXPECT_EQ(1, server.Hits(path("brownshade2012", x0, y0)));
  EXPECT_EQ(1, server.Hits(path("transparent2012", x0, y0)));
  // Over the view, the outline's white shows the shading and its black
  // square stays black.
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &pixels, &w, &h);
  uint8_t rgb[3];
  TileColour(3, 3, rgb);
  const uint32_t shading = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
  int shaded = 0, black = 0, white = 0;
  for (uint32_t px : pixels) {
    shaded += (px & 0xFFFFFF) == shading;
    black += (px & 0xFFFFFF) == 0;
    white += (px & 0xFFFFFF) == 0xFFFFFF;
  }
  EXPECT_GT(shaded, w * h / 4);
  EXPECT_GT(black, w * h / 8);
  EXPECT_EQ(0, white);
  EXPECT_EQ(u"在来版彩色地図（100万）", background->GetMapSetTitle());
}

namespace {

// The draws recorded on a device context, by the width of their source:
// single tiles (256), the composite (the range's width) and transition
// frames (the old picture's width).
struct DrawCounts {
  int tiles = 0, composites = 0, frames = 0;
  std::vector<char> order;  // 't', 'c', 'f' in call order
};

DrawCounts CountDraws(HDC dc, long long compositeWidth, long long frameWidth) {
  DrawCounts counts;
  for (const PlatDcRecord& r : PlatDcRecords(dc)) {
    if (r.name != "StretchBlt" && r.name != "AlphaBlend" && r.name != "StretchDIBits") continue;
    const long long sourceWidth = r.args[6];
    if (sourceWidth == 256) {
      ++counts.tiles;
      counts.order.push_back('t');
    } else if (sourceWidth == compositeWidth) {
      ++counts.composites;
      counts.order.push_back('c');
    } else if (sourceWidth == frameWidth) {
      ++counts.frames;
      counts.order.push_back('f');
    }
  }
  return counts;
}

}  // namespace

// Which drawing modes paste the tiles into one composite, and whether the
// tiles then also reach the view one by one; the view shows every tile in
// its place either way.
TEST_F(WebTileDrawing, CompositeImageByDrawingModeBudgetAndOpacity) {
  struct Case {
    const char* what;
    int gp, oneZoom, maxDibMiB, blendMode;
    int composites;  // 0 or 1
    bool singleTiles;
  } const cases[] = {
      {"mode 2, opacity mode 0: both", 2, 18, 128, 0, 1, true},
      {"mode 2 with an opacity mode: the composite only", 2, 18, 128, 1, 1, false},
      {"mode 0 below the one-image zoom: single tiles", 0, 18, 128, 0, 0, true},
      {"mode 0 at the one-image zoom", 0, kZoom, 128, 1, 1, false},
      {"mode -1 is not above 0 for the list", -1, 18, 128, 1, 0, true},
      {"over the budget: single tiles", 2, 18, 0, 1, 0, true},
  };
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 1);
  const long long compositeWidth = (x1 - x0 + 1) * 256LL;
  const int tiles = (x1 - x0 + 1) * (y1 - y0 + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    paint.settings.cjBkGp = c.gp;
    QyWriteProfileInt(u"CJTILE", u"CJBKOneZOOM", c.oneZoom);
    QyWriteProfileInt(u"SystemEnvMgr", u"CJMaxDib", c.maxDibMiB);
    background->BlendMode = c.blendMode;
    background->BlendLevel = 255;
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    PlatDcStartRecording(dc);
    GetDefaultBackgroundStages()->DrawWebTileStage(paint);
    const DrawCounts n = CountDraws(dc, compositeWidth, -1);
    EXPECT_EQ(c.composites, n.composites);
    EXPECT_EQ(c.singleTiles ? tiles : 0, n.tiles);
    if (c.composites == 1 && c.singleTiles) { EXPECT_EQ('c', n.order.back()); }
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) ExpectTileDrawn(x, y);
  }
}

// A zoom transition held by the renderer plays its nine frames once the
// cached tiles are in the composite and before the queued ones are taken,
// and is then released; tiles found in the caches reach the view only
// through the composite.
TEST_F(WebTileDrawing, ZoomTransitionPlaysBeforeTheQueueAndTilesGoThroughTheComposite) {
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 4);
  paint.settings.cjBkGp = 0;
  QyWriteProfileInt(u"CJTILE", u"CJBKOneZOOM", 18);
  const long long compositeWidth = (x1 - x0 + 1) * 256LL;
  const int tiles = (x1 - x0 + 1) * (y1 - y0 + 1);
  const RECT from{0, 0, 400, 200}, to{-100, -50, 500, 250};
  struct Round {
    const char* what;
    int directTiles;
  } const rounds[] = {
      {"empty caches: the downloads arrive after the transition and are drawn as they come", tiles},
      {"tiles in memory: only the composite", 0},
  };
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.what);
    PatBlt(dc, 0, 0, kWidth, kHeight, BLACKNESS);
    paint.SetZoomTransition(nullptr, nullptr, 1, from, to);
    ASSERT_NE(nullptr, paint.transitionDc);
    ASSERT_NE(nullptr, paint.transitionBitmap);
    PlatDcStartRecording(dc);
    GetDefaultBackgroundStages()->DrawWebTileStage(paint);
    const DrawCounts n = CountDraws(dc, compositeWidth, from.right);
    EXPECT_EQ(9, n.frames);
    EXPECT_EQ(r.directTiles, n.tiles);
    EXPECT_EQ(1, n.composites);
    ASSERT_FALSE(n.order.empty());
    EXPECT_EQ('f', n.order.front());
    EXPECT_EQ('c', n.order.back());
    EXPECT_EQ(nullptr, paint.transitionDc);
    EXPECT_EQ(nullptr, paint.transitionBitmap);
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) ExpectTileDrawn(x, y);
  }
}

// With "GRID" on and drawing mode 0 every tile of the range gets a black
// outline (the test tiles have no pure black); other modes draw none.
TEST_F(WebTileDrawing, TileOutlinesOnlyInDrawingModeZero) {
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 1);
  QyWriteProfileInt(u"CJTILE", u"GRID", 1);
  const int rows = y1 - y0 + 1;
  for (int gp : {0, 2}) {
    SCOPED_TRACE(gp);
    paint.settings.cjBkGp = gp;
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    GetDefaultBackgroundStages()->DrawWebTileStage(paint);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    PlatDcReadPixels(dc, &pixels, &w, &h);
    // Each vertical edge inside the view is black from top to bottom.
    TileLonLatRect r;
    TileToLonLatRect(x0 + 1, y0, kZoom, &r);
    _FPOINT edge;
    paint.MapToDevice(_FPOINT(r.x1, paint.viewArea.cy), edge);
    const int column = static_cast<int>(std::lround(edge.x));
    int black = 0;
    for (int y = 0; y < h; ++y)
      for (int dx = -1; dx <= 1; ++dx) black += (pixels[static_cast<size_t>(y) * w + column + dx] & 0xFFFFFF) == 0;
    if (gp == 0)
      EXPECT_GE(black, h - rows - 2);
    else
      EXPECT_EQ(0, black);
    ExpectTileDrawn(x0, y0);
  }
}

// Selection 10 draws the earlier service's maps from its own URL base and
// keeps them in one folder per zoom under the SHA-1 of the would-be path
// (checked with Python's hashlib); the seasonal map gets the colour map over
// it in drawing mode 0, while other modes draw the plain map.
TEST_F(WebTileDrawing, LegacySelectionDrawsTheOldServiceAndNamesCacheFilesBySha1) {
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 4);
  mode.switches.WebTileKind = 10;
  background->ServiceKind = OrvCJBK::kWebTileServiceKind;
  auto servePath = [&](const char16_t* code, int x, int y) {
    std::u16string path, name, dataCode;
    OrvCJBK probe;
    probe.ServiceKind = OrvCJBK::kWebTileServiceKind;
    probe.GsiLegacyTilePath(x, y, kZoom, &path, &name, &dataCode, 0x410, 0);
    return "/legacy/" + plat::ToUtf8(code) + plat::ToUtf8(path.substr(path.find(u'/')));
  };
  for (const char16_t* code : {u"BAFD1000K", u"SUMMER", u"BAFD1000K2"})
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) server.Put(servePath(code, x, y), TilePng(scratch, x, y));
  struct Case {
    int gp, style;
    std::vector<const char16_t*> fetched, notFetched;
    const char16_t* credit;
  } const cases[] = {
      {0, 0, {u"BAFD1000K"}, {u"SUMMER", u"BAFD1000K2"}, u"小縮尺地図（1000000）"},
      {0, 4, {u"SUMMER", u"BAFD1000K2"}, {u"BAFD1000K"}, u"彩色地図"},
      {2, 4, {u"BAFD1000K"}, {u"SUMMER"}, u"小縮尺地図（1000000）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.gp << " style " << c.style);
    std::map<std::u16string, int> before;
    for (const char16_t* code : {u"BAFD1000K", u"SUMMER", u"BAFD1000K2"}) before[code] = server.Hits(servePath(code, x0, y0));
    TileMemoryCache::Instance()->Clear();
    fs::remove_all(scratch.Path("cache/CJ4/" + std::to_string(kZoom)));
    paint.settings.cjBkGp = c.gp;
    background->LegacyStyle = c.style;
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    GetDefaultBackgroundStages()->DrawWebTileStage(paint);
    for (const char16_t* code : c.fetched)
      EXPECT_EQ(before[code] + 1, server.Hits(servePath(code, x0, y0))) << plat::ToUtf8(code);
    for (const char16_t* code : c.notFetched)
      EXPECT_EQ(before[code], server.Hits(servePath(code, x0, y0))) << plat::ToUtf8(code);
    ExpectTileDrawn(x0, y0);
    ExpectTileDrawn(x1, y1);
    EXPECT_EQ(c.credit, background->GetMapSetTitle());
    EXPECT_EQ(kZoom, background->GetCaptionLevel());
  }
  // The cache file of the last case's tile x0, y0.
  std::u16string path, name, code;
  background->GsiLegacyTilePath(x0, y0, kZoom, &path, &name, &code, background->LegacyBandSelect, 0);
  const std::string folder = scratch.Path("cache/CJ4/" + std::to_string(kZoom) + "/");
  const std::string wouldBe = folder + plat::ToUtf8(code) + "/" + plat::ToUtf8(name);
  std::string sha1 = RunCommand("/usr/bin/python3 -c \"import hashlib,sys;"
                                "print(hashlib.sha1(sys.argv[1].encode('utf-16-le')).hexdigest())\" '" +
                                wouldBe + "'");
  while (!sha1.empty() && (sha1.back() == '\n' || sha1.back() == '\r')) sha1.pop_back();
  ASSERT_EQ(40u, sha1.size());
  EXPECT_TRUE(fs::exists(folder + sha1)) << wouldBe;
}

// When the coloured map 2 has no tiles at zoom 16, the drawing repeats with
// the plain map.
TEST_F(WebTileDrawing, LegacyColouredMapFallsBackToThePlainMapWhenNothingWasDrawn) {
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 1);
  mode.switches.WebTileKind = 10;
  background->ServiceKind = OrvCJBK::kWebTileServiceKind;
  background->LegacyStyle = 2;
  paint.settings.cjBkGp = 0;
  // A view of zoom 16.
  const int zoom = 16;
  const double span = 0.012;
  paint.viewArea = QyRotRect{139.70, 35.68, span, span * kHeight / kWidth, 0};
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
  paint.savedViewTransform->CopyFrom(*paint.viewTransform);
  TileLonLatRect box{139.70 - span / 2, 35.68 - paint.viewArea.height / 2, 139.70 + span / 2,
                     35.68 + paint.viewArea.height / 2};
  double minX, minY, maxX, maxY;
  RectToTileRange(box, zoom, &minX, &minY, &maxX, &maxY);
  auto servePath = [&](int style, int x, int y) {
    std::u16string path, name, code;
    background->GsiLegacyTilePath(x, y, zoom, &path, &name, &code, background->LegacyBandSelect, style);
    return "/legacy/" + plat::ToUtf8(path);
  };
  for (int x = static_cast<int>(minX); x <= static_cast<int>(maxX); ++x)
    for (int y = static_cast<int>(minY); y <= static_cast<int>(maxY); ++y)
      server.Put(servePath(0, x, y), TilePng(scratch, 1, 1));  // D25K2 (style 2) is not served
  const int x = static_cast<int>(minX), y = static_cast<int>(minY);
  ASSERT_NE(servePath(0, x, y), servePath(2, x, y));
  GetDefaultBackgroundStages()->DrawWebTileStage(paint);
  EXPECT_EQ(1, server.Hits(servePath(2, x, y)));
  EXPECT_EQ(1, server.Hits(servePath(0, x, y)));
  EXPECT_EQ(zoom, background->GetCaptionLevel());
  EXPECT_EQ(u"電子国土基本図（地図情報）", background->GetMapSetTitle());
  uint8_t rgb[3];
  TileColour(1, 1, rgb);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  PlatDcReadPixels(dc, &pixels, &w, &h);
  const uint32_t centre = pixels[static_cast<size_t>(h / 2) * w + w / 2] & 0xFFFFFF;
  EXPECT_EQ((uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2], centre);
}

namespace {

// The mesh maps: a 600 x 300 view 12 arc-seconds wide near Tokyo (level 1,
// 7.5-second meshes, with the default map selection), served by the test
// server below "/data/".
class MeshTiles : public WebTileDrawing {
 protected:
  struct Mesh {
    long long i, j;
    double step;
    std::string path;
  };
  void SetUp() override {
    WebTileDrawing::SetUp();
    mode.switches.WebTileKind = 1;
    DeleteDC(dc);
    dc = PlatCreateSurfaceDC(kMeshWidth, kMeshHeight, 96);
    paint.dc = dc;
    SetView(12);
    Serve(7.5, u"7.5fgd");
  }
  // A view the given number of arc-seconds wide, half as high.
  void SetView(double seconds) {
    const double span = seconds / 3600;
    paint.viewArea = QyRotRect{139.7671, 35.6812, span, span / 2, 0};
    paint.clientRect = QyDRect(0, 0, kMeshWidth, kMeshHeight);
    paint.drawRect = paint.clientRect;
    paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
    paint.savedViewTransform->CopyFrom(*paint.viewTransform);
  }
  // The meshes of the view at a step (arc-seconds), each served as a picture
  // of its own colour with the given set name.
  void Serve(double step, const std::u16string& set) {
    const double west = paint.viewArea.cx - paint.viewArea.width / 2, east = west + paint.viewArea.width;
    const double south = paint.viewArea.cy - paint.viewArea.height / 2, north = south + paint.viewArea.height;
    meshes.clear();
    for (long long j = static_cast<long long>(std::floor(south * 3600 / step)); j < std::ceil(north * 3600 / step); ++j)
      for (long long i = static_cast<long long>(std::floor(west * 3600 / step)); i < std::ceil(east * 3600 / step);
           ++i) {
        Mesh m{i, j, step, MeshPath(step, set, i, j)};
        server.Put(m.path, MeshPng(i, j, step));
        meshes.push_back(m);
      }
  }
  static std::string MeshPath(double step, const std::u16string& set, long long i, long long j) {
    const long long x = static_cast<long long>(i * step * 2 + 0.5) * 50, y = static_cast<long long>(j * step * 2 + 0.5) * 50;
    const std::string name = set == u"7.5fgd" || set == u"15nti" ? "img/new/" : "img/";
    return "/data/" + name + std::to_string(x) + "/" + std::to_string(x) + "-" + std::to_string(y) + "-" +
           plat::ToUtf8(set) + ".png";
  }
  static void MeshColour(long long i, long long j, uint8_t rgb[3]) {
    rgb[0] = static_cast<uint8_t>(30 + (i * 37) % 200);
    rgb[1] = static_cast<uint8_t>(30 + (j * 71) % 200);
    rgb[2] = 90;
  }
  // A mesh picture is 300 pixels wide and as high as its row of the
  // composite (300 over the cosine of its southern latitude).
  std::string MeshPng(long long i, long long j, double step) {
    uint8_t rgb[3];
    MeshColour(i, j, rgb);
    const int height = static_cast<int>(300 / std::cos(j * step / 3600 * M_PI / 180));
    PackedDib* dib = OrvAllocDib(300, height, 24, 0);
    const uint32_t stride = QyDibStride(300 * 24);
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < 300; ++c) {
        uint8_t* p = QyDibBits(dib) + r * stride + 3 * c;
        p[0] = rgb[2], p[1] = rgb[1], p[2] = rgb[0];
      }
    return PngBytes(scratch, dib);
  }
  // The pixels at the middle and near the corners of the mesh's part of the
  // view (ARGB).
  std::vector<uint32_t> PixelsOfMesh(const Mesh& m) {
    const double w = std::max(m.i * m.step / 3600, paint.viewArea.cx - paint.viewArea.width / 2);
    const double e = std::min((m.i + 1) * m.step / 3600, paint.viewArea.cx + paint.viewArea.width / 2);
    const double s = std::max(m.j * m.step / 3600, paint.viewArea.cy - paint.viewArea.height / 2);
    const double n = std::min((m.j + 1) * m.step / 3600, paint.viewArea.cy + paint.viewArea.height / 2);
    std::vector<uint32_t> pixels, out;
    int pw = 0, ph = 0;
    PlatDcReadPixels(dc, &pixels, &pw, &ph);
    for (const auto& [fx, fy] : {std::pair{0.5, 0.5}, {0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}, {0.9, 0.9}}) {
      _FPOINT device;
      paint.MapToDevice(_FPOINT(w + (e - w) * fx, s + (n - s) * fy), device);
      const int px = std::clamp(static_cast<int>(device.x), 0, pw - 1);
      const int py = std::clamp(static_cast<int>(device.y), 0, ph - 1);
      out.push_back(pixels[static_cast<size_t>(py) * pw + px]);
    }
    return out;
  }
  uint32_t PixelOfMesh(const Mesh& m) { return PixelsOfMesh(m).front(); }
  void ExpectMeshesDrawn() {
    for (const Mesh& m : meshes) {
      uint8_t rgb[3];
      MeshColour(m.i, m.j, rgb);
      const uint32_t expected = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
      for (uint32_t p : PixelsOfMesh(m)) EXPECT_EQ(expected, p & 0xFFFFFF) << m.path;
    }
  }
  void Paint() {
    PatBlt(dc, 0, 0, kMeshWidth, kMeshHeight, WHITENESS);
    GetDefaultBackgroundStages()->DrawWebTileStage(paint);
  }
  static constexpr int kMeshWidth = 600, kMeshHeight = 300;
  std::vector<Mesh> meshes;
};

}  // namespace

// The meshes fill the view one by one (no composite: "CJBKGP" 0 and a small
// scale) and through one composite picture ("CJBKGP" 2), downloaded at once
// or through the queue; online they are cached under the SHA-1 of their
// local path (checked with Python's hashlib), and drawn again from the disk
// with the server gone.
TEST_F(MeshTiles, MeshesFillTheViewDirectlyOrThroughTheCompositeAndComeBackFromDisk) {
  struct Case {
    int multi, gp;
    double scale;
    size_t blits;  // picture copies: one a mesh, or one composite
  } cases[] = {{1, 0, 150000, 0}, {4, 0, 150000, 0}, {1, 2, 150000, 1}, {4, 2, 2500, 1}, {1, 0, 2500, 1}};
  ASSERT_GE(meshes.size(), 4u);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "CJMulti " << c.multi << ", CJBKGP " << c.gp << ", 1:" << c.scale);
    fs::remove_all(scratch.Path("cache"));
    TileMemoryCache::Instance()->Clear();
    QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", c.multi);
    paint.settings.cjBkGp = c.gp;
    paint.scaleDenominator = c.scale;
    const int hits = server.TotalHits();
    PlatDcStartRecording(dc);
    Paint();
    const size_t copies = PlatDcRecordLines(dc, "StretchDIBits").size();
    EXPECT_EQ(c.blits == 0 ? meshes.size() : c.blits, copies);
    EXPECT_EQ(hits + static_cast<int>(meshes.size()), server.TotalHits());
    ExpectMeshesDrawn();
    EXPECT_EQ(1, paint.tileDrawn);
    EXPECT_EQ(u"2500レベル基盤地図情報", background->GetMapSetTitle());
    EXPECT_EQ(1, background->GetCaptionLevel());
  }
  // One cache file a mesh in the level's folder, named by the SHA-1 of the
  // mesh's local path.
  const std::string folder = scratch.Path("cache/CJ3/1/");
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(meshes.size(), files);
  const Mesh& m = meshes.front();
  const std::string local = plat::ToUtf8(TileCacheFolderCJ3()) + m.path.substr(std::string("/data/").size());
  std::string sha1 = RunCommand("/usr/bin/python3 -c \"import hashlib,sys;"
                                "print(hashlib.sha1(sys.argv[1].encode('utf-16-le')).hexdigest())\" '" +
                                local + "'");
  while (!sha1.empty() && (sha1.back() == '\n' || sha1.back() == '\r')) sha1.pop_back();
  ASSERT_EQ(40u, sha1.size());
  EXPECT_TRUE(fs::exists(folder + sha1)) << local;
  if (const char* shots = std::getenv("VELUNOR_SCREENSHOT_DIR")) {
    EXPECT_TRUE(PlatDcSavePng(dc, (std::string(shots) + "/webtiles-mesh.png").c_str()));
  }

  server.Stop();
  TileMemoryCache::Instance()->Clear();
  Paint();
  ExpectMeshesDrawn();
}

// Level 1 has no meshes on the server: a failed download at once, or a pass
// of queued downloads that drew nothing, moves the drawing to level 2
// (15-second meshes of "15nti").
TEST_F(MeshTiles, TheFinestLevelsFallBackOneLevelCoarser) {
  const std::vector<Mesh> fine = meshes;
  for (const Mesh& m : fine) server.Script(m.path, std::vector<int>(4, 404));
  Serve(15, u"15nti");
  for (int multi : {1, 4}) {
    SCOPED_TRACE(multi);
    fs::remove_all(scratch.Path("cache"));
    TileMemoryCache::Instance()->Clear();
    QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", multi);
    const int before = server.Hits(fine.front().path);
    Paint();
    ExpectMeshesDrawn();
    EXPECT_EQ(2, background->GetCaptionLevel());
    EXPECT_EQ(u"電子国土基本図（地図情報）", background->GetMapSetTitle());
    // At once, the first failure moves on; queued, every fine mesh was asked.
    EXPECT_EQ(1, server.Hits(fine.front().path) - before);
    if (multi > 1) {
      for (const Mesh& m : fine) EXPECT_GE(server.Hits(m.path), 1) << m.path;
    }
  }
}

// A local tile folder: the meshes come from its "CJ3/" tree under their own
// names, nothing is downloaded, and a missing mesh stays white.
TEST_F(MeshTiles, LocalFolderMeshesAreReadFromTheirOwnTree) {
  const std::string local = scratch.Path("local/");
  for (size_t k = 1; k < meshes.size(); ++k) {
    const std::string file = local + "CJ3/" + meshes[k].path.substr(std::string("/data/").size());
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << MeshPng(meshes[k].i, meshes[k].j, meshes[k].step);
  }
  background->SetTileFolder(plat::FromUtf8(local).c_str(), 1);
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 4);
  paint.settings.cjBkGp = 0;
  paint.scaleDenominator = 150000;
  const int hits = server.TotalHits();
  Paint();
  EXPECT_EQ(hits, server.TotalHits());
  EXPECT_EQ(0xFFFFFFu, PixelOfMesh(meshes.front()) & 0xFFFFFF);
  meshes.erase(meshes.begin());
  ExpectMeshesDrawn();
}

// At level 2 and coarser a failed download leaves its mesh out (white) and
// the drawing stays at its level.
TEST_F(MeshTiles, ACoarserLevelLeavesAFailedMeshOut) {
  SetView(24);  // 15-second meshes
  Serve(15, u"15nti");
  ASSERT_GE(meshes.size(), 2u);
  const Mesh failed = meshes.front();
  server.Script(failed.path, {500});
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", 1);
  paint.settings.cjBkGp = 0;
  paint.scaleDenominator = 150000;
  Paint();
  EXPECT_EQ(2, background->GetCaptionLevel());
  EXPECT_EQ(1, server.Hits(failed.path));
  EXPECT_EQ(0xFFFFFFu, PixelOfMesh(failed) & 0xFFFFFF);
  meshes.erase(meshes.begin());
  ExpectMeshesDrawn();
}

// A layer of a URL template draws its tiles at once or through the download
// queue ("CJMulti"), keeps them in memory, remembers a tile the server lacks,
// and with "CJBKGP" above 0 draws the range once as a composite whose base
// colour is keyed out: the view keeps its own pixels where a tile is missing.
TEST_F(WebTileDrawing, ATemplateLayerDrawsQueuedOrAtOnceThroughTheMemoryAndTheComposite) {
  WebTileLayer layer;
  layer.title = u"template";
  layer.source = server.Base() + u"xyz/std/{z}/{x}/{y}.png";
  layer.parameter = u".png";
  layer.pairOne[0] = layer.pairOne[1] = kZoom;
  struct Row {
    const char* what;
    int multi, gp;
  };
  const Row rows[] = {{"at once", 1, 0}, {"queued", 4, 0}, {"queued, one composite", 4, 1},
                      {"at once, one composite", 1, 1}};
  int serial = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Every row its own cache folder and a cleared memory.
    const std::string cacheFolder = scratch.Path("template-cache-" + std::to_string(serial++));
    QyWriteProfileString(u"CJBK", u"CacheFolder", plat::FromUtf8(cacheFolder).c_str());
    background = std::make_unique<OrvCJBK>();
    paint.webTileObject = background.get();
    TileMemoryCache::Instance()->Clear();
    QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", row.multi);
    paint.settings.cjBkGp = row.gp;
    server.Script(TilePath(x1, y1), {404, 404, 404, 404});
    const int lacking = server.Hits(TilePath(x1, y1));
    // The view's own colour where nothing is drawn.
    HBRUSH grey = CreateSolidBrush(RGB(10, 20, 30));
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc, &all, grey);
    DeleteObject(grey);
    DrawWebTiles(paint, layer);
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y)
        if (x != x1 || y != y1) ExpectTileDrawn(x, y);
    EXPECT_EQ(0x0A141Eu, PixelOfTile(x1, y1) & 0xFFFFFF) << "the missing tile leaves the view as it was";
    EXPECT_EQ(lacking + 1, server.Hits(TilePath(x1, y1)));
    // The cache keeps the tiles that came and no file of the missing one.
    const std::string missing = "/" + std::to_string(kZoom) + "/" + std::to_string(x1) + "/" + std::to_string(y1) + ".png";
    int cached = 0;
    for (const auto& entry : fs::recursive_directory_iterator(cacheFolder)) {
      if (!entry.is_regular_file()) continue;
      const std::string file = entry.path().string();
      EXPECT_FALSE(file.size() >= missing.size() && file.compare(file.size() - missing.size(), missing.size(), missing) == 0)
          << file;
      if (entry.path().extension() == ".png") ++cached;
    }
    EXPECT_EQ(cached, (x1 - x0 + 1) * (y1 - y0 + 1) - 1);
    EXPECT_EQ(u"template", paint.tileCreditText.substr(0, 8));
    // Every tile is in the memory cache, the missing one as its marker.
    EXPECT_EQ(static_cast<size_t>((x1 - x0 + 1) * (y1 - y0 + 1)), TileMemoryCache::Instance()->EntryCount());
    // Again: every tile from memory, the missing one remembered.
    const int hits = server.TotalHits();
    DrawWebTiles(paint, layer);
    EXPECT_EQ(hits, server.TotalHits());
    ExpectTileDrawn(x0, y0);
  }
  paint.settings.cjBkGp = 0;
}
