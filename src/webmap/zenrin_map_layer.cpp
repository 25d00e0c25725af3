#include "webmap/zenrin_map_layer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "crs/coord_info.h"
#include "crs/tile_arithmetic.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_thread_pool.h"
#include "render/paint/orv_paint.h"
#include "webmap/map_service_layers.h"
#include "webmap/tile_painting.h"
#include "webmap/zenrin_map_api.h"

namespace {

constexpr int kZenrinZoomFlags = 0x11700;  // the service's zooms end at 23
constexpr int kZenrinMaxTiles = 65536;
constexpr int kZenrinPollMs = 100;
constexpr uint32_t kZenrinTransparent = 0xFFFFFF;

// A tile with white as its transparent colour, opaque otherwise; handed
// back to the client afterwards.
void DrawZenrinTile(OrvPaint& p, ZenrinMapAPI& client, WebMapImage* tile, const _FPOINT& shift, int* drawn) {
  if (tile == nullptr) return;
  const QyDRect at{tile->rect.x1 + shift.x, tile->rect.y1 + shift.y, tile->rect.x2 + shift.x, tile->rect.y2 + shift.y};
  DrawWebMapImageAt(p, tile->dib, at, 1, kZenrinTransparent, 0, 0);
  ++*drawn;
  client.ReleaseImage(tile);
}

}  // namespace

int DrawZenrinMapTiles(OrvPaint& p, ZenrinMapAPI& client, const TileLonLatRect& box, int design, int workers,
                       const _FPOINT& shift) {
  const int zoom = ChooseTileZoom(box.x2 - box.x1, WebMapViewPixels(p), kZenrinZoomFlags);
  if (zoom <= 0) return 0;
  double c1 = 0, r2 = 0, c2 = 0, r1 = 0;
  if (!LonLatToTileXY(box.x1, box.y1, zoom, &c1, &r2) || !LonLatToTileXY(box.x2, box.y2, zoom, &c2, &r1)) return 0;
  if (!((c2 - c1) * (r2 - r1) <= kZenrinMaxTiles)) return 0;
  const int rowFrom = std::max(0, static_cast<int>(std::floor(r1))), rowTo = static_cast<int>(std::floor(r2));
  const int colFrom = std::max(0, static_cast<int>(std::floor(c1))), colTo = static_cast<int>(std::floor(c2));
  client.Login();
  client.SetDesign(design);
  int drawn = 0;
  if (client.loggedIn() > 0) {
    const bool gdip = p.settings.wmtsGdiP != 0;
    if (!gdip) p.SuspendGdiplus();
    if (workers < 2) {
      for (int row = rowFrom; row <= rowTo && !p.IsAborted(); ++row)
        for (int col = colFrom; col <= colTo && !p.IsAborted(); ++col)
          DrawZenrinTile(p, client, client.FetchTile(col, row, zoom, 0).image, shift, &drawn);
    } else {
      client.SetWorkers(workers);
      for (int row = rowFrom; row <= rowTo && !p.IsAborted(); ++row)
        for (int col = colFrom; col <= colTo && !p.IsAborted(); ++col)
          DrawZenrinTile(p, client, client.FetchTileAsync(col, row, zoom).image, shift, &drawn);
      // Finished downloads are drawn as they come, within the WMTS layers'
      // wait ("WMTSWaitMs" of "SystemEnvMgr", 30 s).
      const int limitMs = QyGetProfileInt(u"SystemEnvMgr", u"WMTSWaitMs", 30000);
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
      while (client.PendingCount() > 0 && !p.IsAborted() && std::chrono::steady_clock::now() < until) {
        QyThreadPool* pool = client.pool();
        const std::uint64_t seen = pool != nullptr ? pool->DoneGeneration() : 0;
        TileDownload record;
        int busy = 0;
        if (client.TakeFinished(&record, &busy)) DrawZenrinTile(p, client, client.FinishDownload(record), shift, &drawn);
        else if (busy < 1) break;
        else if (pool != nullptr) pool->WaitForDone(seen, kZenrinPollMs);
      }
      client.CancelAll();
    }
    if (!gdip) p.ResumeGdiplus();
  }
  client.Logout();
  return drawn;
}

void DrawZenrinMapLayer(OrvPaint& p, int design, const _FPOINT* corners, const _FPOINT* shifted) {
  ZenrinMapAPI* client = ZenrinMapAPI::Instance();
  if (client == nullptr) return;
  CoordInfo* viewCrs = p.viewCrs;
  TileLonLatRect box;
  if (!BindViewLonLat(p, &box)) return;
  _FPOINT shift(0, 0);
  if (corners != nullptr && shifted != nullptr) {
    CoordInfo degrees;
    degrees.SetCoordType(kCoordDegrees);
    shift = WmsOffsetInSystem(viewCrs, &degrees, corners, shifted);
    QyDRect widened{box.x1, box.y1, box.x2, box.y2};
    WidenByOffset(&widened, shift);
    box = TileLonLatRect{widened.x1, widened.y1, widened.x2, widened.y2};
  }
  DrawZenrinMapTiles(p, *client, box, design, QyGetProfileInt(u"SystemEnvMgr", u"WMTSMulti", 30), shift);
}
