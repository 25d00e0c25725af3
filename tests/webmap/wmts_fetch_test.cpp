// WMTS tile fetching against scripted loopback answers: the synchronous and
// pooled downloads, the memory and disk caches, the failed-tile memory, the
// request forms (key-value, template, formats) and the retry waits of the
// download worker on the injected clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "../support/run_command.h"
#include "../support/scoped_profile_file.h"
#include "../support/test_scratch.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_thread_pool.h"
#include "graphics/packed_dib.h"
#include "map_service_fixtures.h"
#include "platform/plat_gdi.h"
#include "platform/plat_utf8.h"
#include "render/paint/orv_paint.h"
#include "raster/qy_wic.h"
#include "tile_test_server.h"
#include "webmap/tile_download.h"
#include "webmap/map_service_layers.h"
#include "webmap/tile_download_queue.h"
#include "webmap/web_map_requests.h"
#include "webmap/wmts_client.h"

namespace {

std::mutex g_mutex;
std::vector<int> g_sleeps;
void RecordSleep(int ms, const std::atomic<int>*) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_sleeps.push_back(ms);
}
int Jitter() { return 11; }

// A Web Mercator client of zooms 0 to 3 on the server.
std::unique_ptr<OrvWMTSclient> MercatorClient(const std::u16string& base, const char* extra = "",
                                              const char* images = "<Image>image/png</Image>") {
  std::string xml = "<OrvWMTSclient><BaseUrl>" + plat::ToUtf8(base) +
                    "wmts</BaseUrl><Layer><id>ortho</id><style>s1</style>" + images + extra +
                    "</Layer><TileSet><sid>gm</sid>";
  for (int z = 0; z <= 3; ++z)
    xml += "<Tile><sid>z" + std::to_string(z) + "</sid><nx>" + std::to_string(1 << z) + "</nx><ny>" +
           std::to_string(1 << z) +
           "</ny><topLeftCorner.x>-20037508.34278925</topLeftCorner.x><topLeftCorner.y>20037508.34278925"
           "</topLeftCorner.y></Tile>";
  xml += "<crs>EPSG:3857</crs></TileSet></OrvWMTSclient>";
  return ReadClient<OrvWMTSclient>(xml);
}

std::string Path(int z, int row, int col, const char* format = "image/png", const char* style = "s1") {
  return std::string("/wmts?VERSION=1.0.0&REQUEST=GetTile&SERVICE=WMTS&Layer=ortho&Style=") + style +
         "&Format=" + format + "&TileMatrixSet=gm&TileMatrix=z" + std::to_string(z) +
         "&TileRow=" + std::to_string(row) + "&TileCol=" + std::to_string(col);
}

class WmtsFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    previousSleep = SetTileRetrySleep(&RecordSleep);
    previousJitter = SetTileRetryJitter(&Jitter);
    g_sleeps.clear();
  }
  void TearDown() override {
    SetTileRetrySleep(previousSleep);
    SetTileRetryJitter(previousJitter);
  }
  // Draws nothing: takes every finished download as the renderer does.
  int Drain(OrvWMTSclient& c, std::vector<WebMapImage*>* images) {
    int taken = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (c.PendingJobs() > 0 && std::chrono::steady_clock::now() < until) {
      QyThreadPool* pool = c.Queue()->downloadPool;
      const auto seen = pool->DoneGeneration();
      TileDownload record;
      int running = 0;
      if (c.TakeFinishedJob(&record, &running)) {
        ++taken;
        if (WebMapImage* image = c.LoadJobResult(record)) images->push_back(image);
      } else if (running < 1) {
        break;
      } else {
        pool->WaitForDone(seen, 100);
      }
    }
    return taken;
  }
  TileTestServer server;
  TileRetrySleep previousSleep = nullptr;
  TileRetryJitter previousJitter = nullptr;
};

}  // namespace

TEST_F(WmtsFetch, LoadsCachesAndRemembersFailures) {
  server.Put(Path(2, 1, 3), MakePng(256, 256, 0x00AA00));
  std::unique_ptr<OrvWMTSclient> c = MercatorClient(server.Base());
  // Negative numbers and matrices outside the set touch nothing.
  EXPECT_EQ(nullptr, c->WmtsLoadTile(-1, 0, 2));
  EXPECT_EQ(nullptr, c->WmtsLoadTile(0, 0, 9));
  EXPECT_EQ(0, server.TotalHits());
  WebMapImage* tile = c->WmtsLoadTile(3, 1, 2);
  ASSERT_NE(nullptr, tile);
  EXPECT_EQ(1, server.Hits(Path(2, 1, 3)));
  EXPECT_NEAR(90, tile->rect.x1, 1e-9);
  EXPECT_NEAR(180, tile->rect.x2, 1e-9);
  // The memory cache answers the same tile; ReleaseTile keeps it.
  c->ReleaseTile(tile);
  EXPECT_EQ(tile, c->WmtsLoadTile(3, 1, 2));
  EXPECT_EQ(1, server.Hits(Path(2, 1, 3)));
  // A second client finds the tile in the disk cache.
  std::unique_ptr<OrvWMTSclient> other = MercatorClient(server.Base());
  std::unique_ptr<WebMapImage> fromDisk(nullptr);
  ASSERT_NE(nullptr, other->WmtsLoadTile(3, 1, 2));
  EXPECT_EQ(1, server.Hits(Path(2, 1, 3)));
  // 404, 503 and an empty 200: no tile; a failed one is not asked again even
  // once the server has it.
  server.Script(Path(2, 0, 0), {404});
  EXPECT_EQ(nullptr, c->WmtsLoadTile(0, 0, 2));
  server.Put(Path(2, 0, 0), MakePng(256, 256, 0x0000AA));
  EXPECT_EQ(nullptr, c->WmtsLoadTile(0, 0, 2));
  EXPECT_EQ(1, server.Hits(Path(2, 0, 0)));
  server.Put(Path(2, 0, 1), "");
  EXPECT_EQ(nullptr, c->WmtsLoadTile(1, 0, 2));  // 200 without a picture: not remembered
  server.Put(Path(2, 0, 1), MakePng(256, 256, 0xAA0000));
  EXPECT_NE(nullptr, c->WmtsLoadTile(1, 0, 2));
  // A stopped server: no tile.
  server.Stop();
  EXPECT_EQ(nullptr, c->WmtsLoadTile(2, 2, 2));
  QyDeleteFile(WmtsCacheFileName(plat::FromUtf8(server.BaseUtf8() + Path(2, 1, 3).substr(1)), u".png"), 0);
  QyDeleteFile(WmtsCacheFileName(plat::FromUtf8(server.BaseUtf8() + Path(2, 0, 1).substr(1)), u".png"), 0);
}

TEST_F(WmtsFetch, FormatsLimitsAndTemplates) {
  server.SetFallback([](const std::string&) { return MakePng(256, 256, 0x808080); });
  // jpeg asked: "image/jpeg" and the ".jpg" cache name.
  std::unique_ptr<OrvWMTSclient> jpeg = MercatorClient(server.Base(), "", "<Image>image/jpeg</Image>");
  jpeg->CurImgType = u"image/jpeg";
  std::u16string url, secure, name;
  bool isJpeg = false, commercial = false;
  ASSERT_TRUE(jpeg->PrepareTile(0, 0, 1, true, &url, &secure, &name, &isJpeg, &commercial));
  EXPECT_NE(std::u16string::npos, url.find(u"&Format=image/jpeg&"));
  EXPECT_EQ(u".jpg", name.substr(name.size() - 4));
  // A GIF type with a layer offering jpeg then png: jpeg is taken.
  std::unique_ptr<OrvWMTSclient> gif =
      MercatorClient(server.Base(), "", "<Image>image/jpeg</Image><Image>image/png</Image>");
  gif->CurImgType = u"image/gif";
  ASSERT_TRUE(gif->PrepareTile(0, 0, 1, true, &url, &secure, &name, &isJpeg, &commercial));
  EXPECT_EQ(u"image/jpeg", gif->CurImgType);
  // Only GIF offered: the synchronous request asks for it without an
  // extension; the pooled one gives no tile.
  std::unique_ptr<OrvWMTSclient> only = MercatorClient(server.Base(), "", "<Image>image/gif</Image>");
  only->CurImgType = u"image/gif";
  ASSERT_TRUE(only->PrepareTile(0, 0, 1, true, &url, &secure, &name, &isJpeg, &commercial));
  EXPECT_NE(std::u16string::npos, url.find(u"&Format=image/gif&"));
  EXPECT_EQ(u'/', name[name.size() - 41]);
  EXPECT_FALSE(only->PrepareTile(0, 0, 1, false, &url, &secure, &name, &isJpeg, &commercial));
  // A base with a query joins with "&"; one ending in "?" directly.
  std::unique_ptr<OrvWMTSclient> query = MercatorClient(server.Base());
  query->BaseUrl = u"http://h/wmts?map=a";
  ASSERT_TRUE(query->PrepareTile(0, 0, 1, true, &url, &secure, &name, &isJpeg, &commercial));
  EXPECT_EQ(0u, url.find(u"http://h/wmts?map=a&VERSION=1.0.0&REQUEST=GetTile"));
  query->BaseUrl = u"http://h/wmts?";
  ASSERT_TRUE(query->PrepareTile(0, 0, 1, true, &url, &secure, &name, &isJpeg, &commercial));
  EXPECT_EQ(0u, url.find(u"http://h/wmts?VERSION="));
  // Tile limits of the set.
  std::unique_ptr<OrvWMTSclient> limited =
      MercatorClient(server.Base(), "<Limit sid=\"gm\" x0=\"1\" y0=\"0\" x1=\"2\" y1=\"1\"/>");
  EXPECT_FALSE(limited->PrepareTile(0, 0, 2, true, &url, &secure, &name, &isJpeg, &commercial));
  EXPECT_TRUE(limited->PrepareTile(2, 1, 2, true, &url, &secure, &name, &isJpeg, &commercial));
  EXPECT_FALSE(limited->PrepareTile(3, 1, 2, true, &url, &secure, &name, &isJpeg, &commercial));
  // A RESTful template; without {TileRow} the key-value form stays.
  std::unique_ptr<OrvWMTSclient> rest = MercatorClient(
      server.Base(), ("<template>" + server.BaseUtf8() + "rest/{TileMatrixSet}/{TileMatrix}/{TileRow}/{TileCol}.png" +
                      "</template>").c_str());
  ASSERT_TRUE(rest->PrepareTile(1, 0, 1, true, &url, &secure, &name, &isJpeg, &commercial));
  EXPECT_EQ(server.Base() + u"rest/gm/z1/0/1.png", url);
  std::u16string filled = u"untouched";
  EXPECT_EQ(0, WmtsFillTemplate(u"x/{TileMatrix}/{TileCol}", u"s", u"gm", u"z1", u"0", u"1", &filled));
  EXPECT_EQ(u"untouched", filled);
  EXPECT_EQ(1, WmtsFillTemplate(u"{style}/{TileMatrix}/{TileRow}/{TileCol}", u"s", u"gm", u"z1", u"0", u"1", &filled));
  EXPECT_EQ(u"s/z1/0/1", filled);
  WebMapImage* tile = rest->WmtsLoadTile(1, 0, 1);
  ASSERT_NE(nullptr, tile);
  EXPECT_EQ(1, server.Hits("/rest/gm/z1/0/1.png"));
}

// A layer that offers only GIF: the tile is asked without an extension. The
// renderer's decoder reads it by its content (a GIF that gdal_translate made)
// and the cached file serves the next client; without a decoder (a tile of
// the "@WMTS" entry) it is read as PNG or JPEG only, fails and its file is
// deleted; a body the decoder cannot read gives no tile and its file stays.
TEST_F(WmtsFetch, ATileWithoutAnExtensionGoesToTheDecoderAndItsFileStays) {
  TestScratch scratch;
  {
    std::ofstream png(scratch.Path("grey.png"), std::ios::binary);
    png << MakePng(256, 256, 0x3366CC);
  }
  RunCommand("gdal_translate -q -of GIF -b 1 '" + scratch.Path("grey.png") + "' '" + scratch.Path("grey.gif") + "'");
  std::ifstream in(scratch.Path("grey.gif"), std::ios::binary);
  const std::string gif((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ("GIF8", gif.substr(0, 4));
  server.Put(Path(1, 0, 0, "image/gif"), gif);
  server.Put(Path(1, 0, 1, "image/gif"), gif);
  server.Put(Path(1, 1, 0, "image/gif"), "not a picture");
  auto cacheName = [&](int row, int col) {
    return WmtsCacheFileName(plat::FromUtf8(server.BaseUtf8() + Path(1, row, col, "image/gif").substr(1)), u"");
  };
  std::unique_ptr<OrvWMTSclient> c = MercatorClient(server.Base(), "", "<Image>image/gif</Image>");
  c->CurImgType = u"image/gif";
  QyWIC decoder;
  WebMapImage* tile = c->WmtsLoadTile(0, 0, 1, &decoder);
  ASSERT_NE(nullptr, tile);
  EXPECT_EQ(256, tile->dib->biWidth);
  EXPECT_EQ(256, std::abs(tile->dib->biHeight));
  PackedDib* rgb = QyDibTo24Bit(tile->dib, 0);
  ASSERT_NE(nullptr, rgb);
  const uint8_t* pixel = QyDibBits(rgb);
  EXPECT_EQ(0x33, pixel[0]);
  EXPECT_EQ(0x33, pixel[1]);
  EXPECT_EQ(0x33, pixel[2]);
  QyDibFree(rgb);
  EXPECT_NEAR(-180, tile->rect.x1, 1e-9);
  EXPECT_TRUE(QyFileExists(cacheName(0, 0)));
  // A second client reads the cached file through its decoder.
  std::unique_ptr<OrvWMTSclient> other = MercatorClient(server.Base(), "", "<Image>image/gif</Image>");
  other->CurImgType = u"image/gif";
  ASSERT_NE(nullptr, other->WmtsLoadTile(0, 0, 1, &decoder));
  EXPECT_EQ(1, server.Hits(Path(1, 0, 0, "image/gif")));
  // Without a decoder: no tile, the file deleted.
  EXPECT_EQ(nullptr, c->WmtsLoadTile(1, 0, 1));
  EXPECT_EQ(1, server.Hits(Path(1, 0, 1, "image/gif")));
  EXPECT_FALSE(QyFileExists(cacheName(0, 1)));
  // What the decoder cannot read: no tile, the file kept.
  EXPECT_EQ(nullptr, c->WmtsLoadTile(0, 1, 1, &decoder));
  EXPECT_TRUE(QyFileExists(cacheName(1, 0)));
  QyDeleteFile(cacheName(0, 0), 0);
  QyDeleteFile(cacheName(1, 0), 0);
}

TEST_F(WmtsFetch, PoolDownloadsWithRetriesOnTheInjectedClock) {
  std::unique_ptr<OrvWMTSclient> c = MercatorClient(server.Base());
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col) server.Put(Path(3, row, col), MakePng(256, 256, 0x102030 + row * 8 + col));
  server.Script(Path(3, 0, 0), {503});  // answered on the retry
  server.Script(Path(3, 0, 1), {503, 503});  // fails after one retry
  server.Script(Path(3, 0, 2), {404});
  // A body that breaks off is a failed tile, not fetched again.
  server.Script(Path(3, 0, 3), {TileTestServer::kCutBody});
  c->BeginAsync(4);
  int queued = 0;
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col) queued += c->WmtsFetchTile(col, row, 3).queued;
  EXPECT_EQ(64, queued);
  std::vector<WebMapImage*> images;
  EXPECT_EQ(64, Drain(*c, &images));
  c->EndAsync();
  EXPECT_EQ(61u, images.size());
  EXPECT_EQ(3u, c->failedDownloads.size());
  EXPECT_EQ(2, server.Hits(Path(3, 0, 0)));
  EXPECT_EQ(2, server.Hits(Path(3, 0, 1)));
  EXPECT_EQ(1, server.Hits(Path(3, 0, 2)));
  EXPECT_EQ(1, server.Hits(Path(3, 0, 3)));
  {
    // Each 503 waited j + 3000 ms and j + 100 x 1 ms before its retry (the
    // record's one retry, the first step of a web-map download), the 404
    // nothing.
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<int> sorted = g_sleeps;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ((std::vector<int>{111, 111, 3011, 3011}), sorted);
  }
  // The tiles are now in the memory cache: answered at once.
  const WmtsFetchResult again = c->WmtsFetchTile(5, 5, 3);
  EXPECT_EQ(0, again.queued);
  EXPECT_NE(nullptr, again.image);
  // Failed tiles are not asked again.
  EXPECT_EQ(0, c->WmtsFetchTile(1, 0, 3).queued);
  EXPECT_EQ(nullptr, c->WmtsFetchTile(1, 0, 3).image);
  for (WebMapImage* image : images) c->ReleaseTile(image);
}

TEST_F(WmtsFetch, EndAsyncCancelsHangingDownloadsAndFreesWaitingOnes) {
  std::unique_ptr<OrvWMTSclient> c = MercatorClient(server.Base());
  for (int col = 0; col < 8; ++col) server.Hang(Path(3, 7, col));
  c->BeginAsync(2);
  for (int col = 0; col < 8; ++col) EXPECT_EQ(1, c->WmtsFetchTile(col, 7, 3).queued);
  EXPECT_EQ(8, c->PendingJobs());
  c->Queue()->abortPasses = 2;
  const auto start = std::chrono::steady_clock::now();
  c->EndAsync();
  EXPECT_EQ(0, c->PendingJobs());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  server.Stop();
}

// The renderer's wait for pooled tiles is bounded by "WMTSWaitMs" of
// "SystemEnvMgr": a server that never answers holds the drawing only that
// long (not for the transfer limit of every queued tile, during which the
// paint could not be cancelled); the tile that came is drawn.
TEST_F(WmtsFetch, TheRenderersWaitForPooledTilesEndsAtItsBound) {
  ScopedProfileFile profile;
  QyWriteProfileInt(u"SystemEnvMgr", u"WMTSWaitMs", 300);
  server.Put(Path(1, 0, 0), MakePng(256, 256, 0x00AA00));
  server.Hang(Path(1, 0, 1));
  server.Hang(Path(1, 1, 0));
  server.Hang(Path(1, 1, 1));
  std::unique_ptr<OrvWMTSclient> c = MercatorClient(server.Base());
  c->BeginAsync(4);
  c->Queue()->abortPasses = 2;
  constexpr int kSide = 512;
  HDC dc = PlatCreateSurfaceDC(kSide, kSide, 96);
  OrvPaint paint;
  paint.dc = dc;
  paint.dpi = paint.deviceDpi = 96;
  paint.clientRect = QyDRect(0, 0, kSide, kSide);
  paint.drawRect = paint.clientRect;
  const auto start = std::chrono::steady_clock::now();
  const int drawn = DrawWmtsClientTiles(paint, *c, QyDRect{-180, -85, 180, 85}, 4, _FPOINT(0, 0));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(1, drawn);
  EXPECT_LT(seconds, 10.0);  // the transfer limit of a tile is 60 s
  EXPECT_EQ(0, c->PendingJobs());
  DeleteDC(dc);
  server.Stop();
  QyDeleteFile(WmtsCacheFileName(plat::FromUtf8(server.BaseUtf8() + Path(1, 0, 0).substr(1)), u".png"), 0);
}

TEST_F(WmtsFetch, MemoryCacheEvictsTheOldestAtCacheMB) {
  OrvWMTSclient c;
  c.CacheMB = 1;
  std::vector<WebMapImage*> images;
  for (int i = 0; i < 4; ++i) {
    auto* image = new WebMapImage;
    image->dib = QyDibAlloc(40 + 256 * 256 * 4);
    image->dib->biSize = 40;
    image->dib->biWidth = 256;
    image->dib->biHeight = 256;
    image->dib->biPlanes = 1;
    image->dib->biBitCount = 32;
    image->dib->biClrUsed = 0;
    EXPECT_EQ(40 + 256 * 256 * 4, image->DibByteSize());
    c.AddToMemCache(image, u"t" + plat::FromUtf8(std::to_string(i)));
    images.push_back(image);
  }
  EXPECT_EQ(images[2], c.FindInMemCache(u"T2"));  // letter case ignored, moved to the end
  EXPECT_EQ(nullptr, c.FindInMemCache(u"miss"));
  ASSERT_EQ(3u, c.memCache.size());
  EXPECT_EQ(u"t1", c.memCache[0].name);
  EXPECT_EQ(u"t3", c.memCache[1].name);
  EXPECT_EQ(u"t2", c.memCache[2].name);
  EXPECT_EQ(nullptr, c.FindInMemCache(u""));
}
