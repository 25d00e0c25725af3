// Tile fetching and repainting of the web-tile background, against a
// loopback server that answers every tile after 20 ms:
//  - 2,000 tile downloads through the background's queue with 8 workers,
//    beside curl fetching the same 2,000 URLs 8 at a time (xargs -P 8);
//  - a repaint of a 1920 x 1080 view (about 60 tiles) from a warm disk cache
//    (files on disk, memory cache empty), and from the memory cache. The
//    program keeps freed memory for reuse (plat::KeepFreedMemory, set by its
//    start-up) and so does this benchmark; the disk repaint is also measured
//    with the freed memory handed back to the system first, so that every
//    decoded tile lands on pages never touched before (as in the first paint
//    after the program starts).
// Goals: the queue at least as fast as curl; the warm repaint under 50 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "bench_scratch.h"
#include "../tests/support/test_scratch.h"
#include "../tests/webmap/tile_test_server.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_thread_pool.h"
#include "platform/plat_gdi.h"
#include "platform/plat_memory.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_image_png.h"
#include "render/paint/orv_paint.h"
#include "webmap/gsi_tile_catalogue.h"
#include "webmap/orv_cjbk.h"
#include "webmap/tile_memory_cache.h"
#include "webmap/web_tile_drawing.h"

namespace {

const int kTiles = static_cast<int>(BenchSize("VELUNOR_BENCH_TILES", 2000));
constexpr int kWorkers = 8;
constexpr int kLatencyMs = 20;

std::map<std::string, double>& Times() {
  static std::map<std::string, double> times;
  return times;
}

struct World {
  TestScratch scratch;
  TileTestServer server;
  std::string png;
  World() {
    QySetProfileFile(plat::FromUtf8(scratch.Path("velunor.ini")).c_str());
    // A map-like tile as the GSI servers send them: an 8-bit palette image
    // of flat areas crossed by roads and blocks.
    PackedDib* dib = OrvAllocDib(256, 256, 8, 16);
    uint8_t* table = QyDibColorTable(dib);
    for (int i = 0; i < 16; ++i) {
      table[4 * i] = static_cast<uint8_t>(200 + i * 3);
      table[4 * i + 1] = static_cast<uint8_t>(190 + i * 4);
      table[4 * i + 2] = static_cast<uint8_t>(180 + i * 5);
    }
    uint8_t* bits = QyDibBits(dib);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        int c = 0;
        if ((x + 2 * y) % 61 < 4 || (3 * x - y + 512) % 83 < 3) c = 15;           // roads
        else if ((x / 23 + y / 17) % 5 == 0 && x % 23 > 3 && y % 17 > 3) c = 7;  // blocks
        else if (x > 180 && y < 60) c = 3;                                       // water
        bits[y * 256 + x] = static_cast<uint8_t>(c);
      }
    OrvImage image;
    image.SetDib(dib);
    PngWriteImage(plat::FromUtf8(scratch.Path("t.png")), image);
    std::ifstream in(scratch.Path("t.png"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    png = bytes.str();
    for (int i = 0; i < kTiles; ++i) server.Put("/f/" + std::to_string(i) + ".png", png);
    server.SetLatencyMs(kLatencyMs);
  }
};

World& TheWorld() {
  static World* world = new World();
  return *world;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_QueueFetch(benchmark::State& state) {
  World& w = TheWorld();
  QyThreadPool::Instance(kWorkers);
  for (auto _ : state) {
    const std::string folder = w.scratch.Path("queue");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    OrvCJBK b;
    b.ResetDownloads(kWorkers);
    const int connections = w.server.Connections();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTiles; ++i)
      b.QueueTileDownload(w.server.Base() + u"f/" + plat::FromUtf8(std::to_string(i)) + u".png",
                          QyCreateFile(plat::FromUtf8(folder + "/" + std::to_string(i) + ".png")), i, 0, 0,
                          kTileKindPng, nullptr);
    int ok = 0;
    while (b.PendingDownloadCount() > 0) {
      TileDownload r;
      int busy = 0;
      const auto seen = b.downloadPool->DoneGeneration();
      if (b.TakeFinishedDownload(&r, &busy)) {
        ok += r.status == 200;
        delete r.targetFile;
      } else if (busy > 0) {
        b.downloadPool->WaitForDone(seen, 100);
      } else {
        break;
      }
    }
    const double s = Seconds(start);
    state.SetIterationTime(s);
    Times()["queue"] = s;
    state.counters["connections"] = w.server.Connections() - connections;
    if (ok != kTiles) state.SkipWithError("not every tile arrived");
  }
  state.counters["workers"] = QyThreadPool::Instance(0)->WorkerCount();
}

void BM_CurlXargs(benchmark::State& state) {
  World& w = TheWorld();
  const std::string list = w.scratch.Path("urls.txt");
  {
    std::ofstream out(list);
    for (int i = 0; i < kTiles; ++i) out << w.server.BaseUtf8() << "f/" << i << ".png\n";
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string command = "xargs -P " + std::to_string(kWorkers) + " -n " + std::to_string(state.range(0)) +
                                " curl -s < " + list + " > /dev/null";
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    const double s = Seconds(start);
    state.SetIterationTime(s);
    Times()["curl" + std::to_string(state.range(0))] = s;
  }
}

class ListMode : public PaintDisplayMode {
 public:
  PaintDispModeSwitches GetSwitches() override {
    PaintDispModeSwitches s;
    s.WebTileKind = 30;
    return s;
  }
  const uint8_t* GetSideRecord(int) override { return side; }
  void CopyDrawOrder(std::vector<_OrvPaintDrawOrder>&) override {}
  void TakeLayersFrom(PaintProject*, int) override {}
  int GetLayerDispModeCount() override { return 0; }
  int GetLayerDispMode(int, std::u16string*, int*) override { return 0; }
  uint8_t side[kSideRecordSize] = {};
};

enum class Memory { kKept, kCleared, kClearedFreshPages };

void RepaintBench(benchmark::State& state, Memory memory, const char* key) {
  World& w = TheWorld();
  QyWriteProfileString(u"CJBK", u"UrlBase43", (w.server.Base() + u"xyz/").c_str());
  QyWriteProfileString(u"CJBK", u"CacheFolder", plat::FromUtf8(w.scratch.Path("cache")).c_str());
  QyWriteProfileInt(u"SystemEnvMgr", u"CJMulti", kWorkers);
  GsiTileCatalogueClear();
  OrvCJBK b;
  GsiTileLayer layer;
  layer.ids[16] = {u"std-2"};
  b.TileLayers.push_back(layer);
  ListMode mode;
  const int width = 1920, height = 1080;
  HDC dc = PlatCreateSurfaceDC(width, height, 96);
  OrvPaint paint;
  paint.dc = dc;
  paint.dpi = paint.deviceDpi = 96;
  // 1920 pixels at zoom 16 (tiles of 256 pixels): 0.0412 degrees.
  const double span = 360.0 / 65536 * width / 256;
  paint.viewArea = QyRotRect{139.7671, 35.6812, span, span * height / width * 1.23, 0};
  paint.clientRect = QyDRect(0, 0, width, height);
  paint.drawRect = paint.clientRect;
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
  paint.savedViewTransform->CopyFrom(*paint.viewTransform);
  paint.dispMode = &mode;
  paint.webTileObject = &b;
  // Serve every tile of the view, fill the disk cache with one paint.
  for (int x = 58190; x <= 58215; ++x)
    for (int y = 25790; y <= 25815; ++y)
      w.server.Put("/xyz/std/16/" + std::to_string(x) + "/" + std::to_string(y) + ".png", w.png);
  w.server.SetLatencyMs(0);
  DrawWebTileBackground(paint);
  const int fetched = w.server.TotalHits();
  for (auto _ : state) {
    if (memory != Memory::kKept) TileMemoryCache::Instance()->Clear();
    if (memory == Memory::kClearedFreshPages) malloc_trim(0);
    const auto start = std::chrono::steady_clock::now();
    DrawWebTileBackground(paint);
    const double s = Seconds(start);
    state.SetIterationTime(s);
    Times()[key] = s;
  }
  if (w.server.TotalHits() != fetched) state.SkipWithError("the repaint went to the server");
  state.counters["tiles"] = static_cast<double>(TileMemoryCache::Instance()->EntryCount());
  // The view and its tiles stay the same at every scale (the scale sets the
  // tiles fetched): one view a timing.
  state.counters["work"] = 1;
  paint.webTileObject = nullptr;
  DeleteDC(dc);
  w.server.SetLatencyMs(kLatencyMs);
}

void BM_RepaintWarmDisk(benchmark::State& state) { RepaintBench(state, Memory::kCleared, "disk"); }
void BM_RepaintWarmDiskFreshPages(benchmark::State& state) {
  RepaintBench(state, Memory::kClearedFreshPages, "disk-fresh");
}
void BM_RepaintWarmMemory(benchmark::State& state) { RepaintBench(state, Memory::kKept, "memory"); }

}  // namespace

BENCHMARK(BM_QueueFetch)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// One curl process per URL, and 250 URLs per process (kept-alive connections).
BENCHMARK(BM_CurlXargs)->Arg(1)->Arg(250)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintWarmDisk)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintWarmDiskFreshPages)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintWarmMemory)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  PlatStartDrawing();
  plat::KeepFreedMemory(std::size_t{256} << 20);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  auto& t = Times();
  for (const char* key : {"curl1", "curl250"})
    if (t[key] > 0)
      std::printf("queue %.3f s, %s %.3f s: queue/curl %.2f (goal at most 1)\n", t["queue"], key, t[key],
                  t["queue"] / t[key]);
  std::printf("warm repaint from disk %.1f ms (%.1f ms on fresh pages), from memory %.1f ms (goal under 50 ms)\n",
              1000 * t["disk"], 1000 * t["disk-fresh"], 1000 * t["memory"]);
  return 0;
}
