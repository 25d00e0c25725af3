// WMTS tile fetching against a loopback server that answers every tile after
// 20 ms: 2,000 tiles (a block of 50 x 40 at zoom 10 of a Web Mercator set)
// through the WMTS client's pooled downloads with 8 workers, beside GDAL's
// WMTS driver fetching the same tiles with 8 connections (gdal_translate of
// the block, GDAL_MAX_CONNECTIONS 8, its caches off). Both decode the tiles.
// Goal: the client faster than GDAL.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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
#include "platform/plat_utf8.h"
#include "webmap/tile_download.h"
#include "webmap/tile_download_queue.h"
#include "webmap/wmts_client.h"

namespace {

// Two benchmarks share one lazily built World, which holds the loopback server, a single PNG that
// answers each tile request, and the two descriptions of the same tile set: a capabilities
// document for GDAL and a client XML for OrvWMTSclient. Each benchmark times itself by hand,
// reports that time to the library and also leaves it in Times(). The main function needs both
// entries there to print the ratio, so it reads them after the benchmarks have run.
constexpr int kWorkers = 8;
// With one request at a time on each of 8 connections, 2,000 tiles cannot take less than 2000 / 8
// x 20 ms = 5 s; what a side takes beyond that is its own overhead.
constexpr int kLatencyMs = 20;
constexpr int kZoom = 10;
constexpr int kColumns = 50, kRows = 40;  // 2,000 tiles
// The block covers columns 900 to 949 and rows 400 to 439, and must stay inside the 1024 x 1024
// matrix of zoom 10.
constexpr int kFirstColumn = 900, kFirstRow = 400;
// Half the side of the Web Mercator square in metres; the top left corner of the matrix is
// (-kHalf, kHalf).
constexpr double kHalf = 20037508.34278925;

std::map<std::string, double>& Times() {
  static std::map<std::string, double> times;
  return times;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Ten decimals keep the corner exact in the XML and on the command line; std::to_string would stop
// at six and give 20037508.342789.
std::string Fixed(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.10f", v);
  return b;
}

struct World {
  TestScratch scratch;
  TileTestServer server;
  std::string png;
  World() {
    QySetProfileFile(plat::FromUtf8(scratch.Path("velunor.ini")).c_str());
    QyWriteProfileString(u"WMTS", u"CacheFoler", plat::FromUtf8(scratch.Path("")).c_str());
    // A map-like 256 x 256 tile: a small PNG made by Qt.
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(230, 225, 210));
    // The 512 keeps the second sum positive (at least 0 - 255 + 512 = 257), so the remainder never
    // turns negative.
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        if ((x + 2 * y) % 61 < 4 || (3 * x - y + 512) % 83 < 3) image.setPixel(x, y, qRgb(255, 255, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    png = bytes.toStdString();
    // Any column, row or style gets the same PNG, so no tile has to be registered beforehand. The
    // lambda holds this, so the World must stay at its address.
    server.SetFallback([this](const std::string& path) {
      return path.rfind("/wmts?", 0) == 0 ? png : std::string();
    });
    server.SetLatencyMs(kLatencyMs);
    server.Put("/caps.xml", Capabilities());
  }
  // Lists one TileMatrix only, so GDAL has no coarser level to read from when it makes a small
  // output.
  std::string Capabilities() const {
    // WMTS counts a pixel as 0.28 mm: 559082264.03 / 1024 = 545978.77, which gives 152.87 m a
    // pixel and 39135.76 m a tile, the same tile size as BM_GdalWmts computes from kHalf.
    const double scale = 559082264.0287178 / (1 << kZoom);
    std::ostringstream s;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Capabilities xmlns=\"http://www.opengis.net/wmts/1.0\" "
         "xmlns:ows=\"http://www.opengis.net/ows/1.1\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "version=\"1.0.0\"><ows:OperationsMetadata><ows:Operation name=\"GetTile\"><ows:DCP><ows:HTTP><ows:Get "
         "xlink:href=\""
      << server.BaseUtf8()
      << "wmts?\"><ows:Constraint name=\"GetEncoding\"><ows:AllowedValues><ows:Value>KVP</ows:Value>"
         "</ows:AllowedValues></ows:Constraint></ows:Get></ows:HTTP></ows:DCP></ows:Operation>"
         "</ows:OperationsMetadata><Contents><Layer><ows:Identifier>b</ows:Identifier><Style isDefault=\"true\">"
         "<ows:Identifier>default</ows:Identifier></Style><Format>image/png</Format><TileMatrixSetLink>"
         "<TileMatrixSet>gm</TileMatrixSet></TileMatrixSetLink></Layer><TileMatrixSet><ows:Identifier>gm"
         "</ows:Identifier><ows:SupportedCRS>urn:ogc:def:crs:EPSG::3857</ows:SupportedCRS><TileMatrix>"
         "<ows:Identifier>"
      << kZoom << "</ows:Identifier><ScaleDenominator>" << Fixed(scale) << "</ScaleDenominator><TopLeftCorner>"
      << Fixed(-kHalf) << " " << Fixed(kHalf) << "</TopLeftCorner><TileWidth>256</TileWidth><TileHeight>256"
      << "</TileHeight><MatrixWidth>" << (1 << kZoom) << "</MatrixWidth><MatrixHeight>" << (1 << kZoom)
      << "</MatrixHeight></TileMatrix></TileMatrixSet></Contents></Capabilities>";
    return s.str();
  }
  // The 1024 and the corner are written out here, so they must change together with kZoom and
  // kHalf.
  std::string ClientXml(const std::string& style) const {
    return "<OrvWMTSclient><BaseUrl>" + server.BaseUtf8() + "wmts</BaseUrl><Layer><id>b</id><style>" + style +
           "</style><Image>image/png</Image></Layer><TileSet><sid>gm</sid>"
           "<Tile><sid>" + std::to_string(kZoom) + "</sid><nx>1024</nx><ny>1024</ny>"
           "<topLeftCorner.x>-20037508.34278925</topLeftCorner.x><topLeftCorner.y>20037508.34278925"
           "</topLeftCorner.y></Tile><crs>EPSG:3857</crs></TileSet></OrvWMTSclient>";
  }
};

World& TheWorld() {
  // Built on first use and never deleted, so both benchmarks share one server and no destructor
  // runs at exit.
  static World* world = new World();
  return *world;
}

void BM_WmtsClientPool(benchmark::State& state) {
  World& w = TheWorld();
  int round = 0;
  for (auto _ : state) {
    // A style of its own each round: new addresses, so nothing is cached.
    const std::string xml = w.ClientXml("r" + std::to_string(round++));
    OrvWMTSclient client;
    QyFile memory(QyFile::kMemory);
    memory.Write(xml.data(), static_cast<unsigned>(xml.size()));
    // The client reads from the current position, which the write left at the end.
    memory.SeekToBegin();
    client.ReadFromFile(&memory, static_cast<uint32_t>(xml.size()));
    client.CacheMB = 1024;
    // Reading the XML stays outside the timing; starting the workers, queueing, decoding and
    // EndAsync are inside.
    const auto start = std::chrono::steady_clock::now();
    client.BeginAsync(kWorkers);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) client.WmtsFetchTile(kFirstColumn + c, kFirstRow + r, 0);
    int images = 0;
    QyThreadPool* pool = client.Queue()->downloadPool;
    while (client.PendingJobs() > 0) {
      // Taken before looking for a finished job: one that finishes between the look and the wait
      // has already moved the generation on, so the wait need not sleep through it.
      const auto seen = pool->DoneGeneration();
      TileDownload record;
      int running = 0;
      if (client.TakeFinishedJob(&record, &running)) {
        if (WebMapImage* image = client.LoadJobResult(record)) {
          ++images;
          client.ReleaseTile(image);
        }
      } else if (running > 0) {
        pool->WaitForDone(seen, 100);
      } else {
        // Nothing finished and nothing running: leave rather than spin, and let the image count
        // below report the shortfall.
        break;
      }
    }
    client.EndAsync();
    const double s = Seconds(start);
    state.SetIterationTime(s);
    Times()["client"] = s;
    state.counters["tiles"] = images;
    if (images != kColumns * kRows) state.SkipWithError("not every tile arrived");
  }
}

void BM_GdalWmts(benchmark::State& state) {
  World& w = TheWorld();
  // A tile is 2 x 20037508.34 / 1024 = 39135.76 m wide, so the block's left edge is -20037508.34 +
  // 900 x 39135.76 = 15184674.29.
  const double size = 2 * kHalf / (1 << kZoom);
  const double ulx = -kHalf + kFirstColumn * size, uly = kHalf - kFirstRow * size;
  const double lrx = ulx + kColumns * size, lry = uly - kRows * size;
  for (auto _ : state) {
    const int before = w.server.TotalHits();
    // The window is 12800 x 10240 pixels, but the output only 200 x 160 (4 pixels a tile), which
    // keeps PNG writing small beside the fetching.
    const std::string command =
        "GDAL_ENABLE_WMS_CACHE=NO GDAL_MAX_CONNECTIONS=" + std::to_string(kWorkers) +
        " GDAL_HTTP_MAX_RETRY=0 no_proxy='*' gdal_translate -q -of PNG -projwin " + Fixed(ulx) + " " + Fixed(uly) +
        " " + Fixed(lrx) + " " + Fixed(lry) + " -outsize " + std::to_string(kColumns * 4) + " " +
        std::to_string(kRows * 4) + " 'WMTS:" + w.server.BaseUtf8() + "caps.xml,layer=b,tilematrixset=gm' '" +
        w.scratch.Path("gdal.png") + "' 2>&1";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("gdal_translate failed");
    const double s = Seconds(start);
    state.SetIterationTime(s);
    Times()["gdal"] = s;
    // The one taken off is the request for caps.xml.
    state.counters["tiles"] = w.server.TotalHits() - before - 1;
  }
}

}  // namespace

BENCHMARK(BM_WmtsClientPool)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdalWmts)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Qt picks its platform plugin when the application object is built, so this has to come first;
  // no display is needed then.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  PlatStartDrawing();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  auto& t = Times();
  // A benchmark left out by a filter has no entry, and operator[] then gives 0; the test avoids
  // dividing by it.
  if (t["gdal"] > 0)
    std::printf("WMTS client %.3f s, GDAL %.3f s: client/GDAL %.2f (goal below 1)\n", t["client"], t["gdal"],
                t["client"] / t["gdal"]);
  return 0;
}
