// The per-paint loader of the vector slots' tile sources.
#include "webmap/vector_tiles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "crs/tile_arithmetic.h"
#include "crs/view_transform.h"
#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_trace.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "raster/qy_gdal.h"
#include "render/paint/orv_paint.h"
#include "webmap/orv_cjbk.h"
#include "webmap/template_web_tiles.h"
#include "webmap/tile_cache_trim.h"
#include "webmap/tile_download.h"
#include "webmap/tile_painting.h"
#include "webmap/vector_slots.h"
#include "webmap/vector_tile_layer.h"
#include "webmap/web_tile_drawing.h"

namespace {

constexpr long long kMaxSpan = 1000, kMaxTiles = 10000;

std::u16string Dec(long long value) { return plat::FromUtf8(std::to_string(value)); }

// The GDAL runner of the ".pbf" sources, found once on first use.
QyGDAL* PbfRunner() {
  static QyGDAL runner;
  return &runner;
}

std::u16string CacheRoot(const VectorTileSource& source) {
  if (!source.cacheFolder.empty() && QyIsDirectory(source.cacheFolder)) {
    std::u16string root = source.cacheFolder;
    if (root.back() != u'/' && root.back() != u'\\') root += u'/';
    return root;
  }
  std::u16string root = TileCacheFolderCJ4();
  if (root.size() >= 4) root.resize(root.size() - 4);  // beside "CJ4/"
  return root + u"WVec/";
}

void Report(OrvPaint& p, const TileDownload& job) {
  QyTrace(u"_HttpRead [%s][%s] %d  failed.", plat::ToUtf8(job.url).c_str(), plat::ToUtf8(job.targetPath).c_str(),
          job.status);
  (void)p;
}

void LoadSlot(OrvPaint& p, OrvCJBK& cjbk, VectorSlot& slot) {
  const VectorTileSource& source = slot.tileSource;
  TileLonLatRect box;
  if (!BindViewLonLat(p, &box)) return;
  const double pixels = p.clientRect.x2 - p.clientRect.x1;
  const int flags = kZoomNoFloor5 | (IsLayerWebMercator(p.viewCrs) ? kZoomNoFloor3 : 0);
  const int z = std::clamp(ChooseTileZoom(box.x2 - box.x1, pixels, flags), source.zoomMin, source.zoomMax);
  int threads = QyGetProfileInt(u"SystemEnvMgr", u"CJMulti", 50);
  cjbk.ResetDownloads(threads <= 1 ? 2 : threads);
  double fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;
  RectToTileRange(box, z, &fx0, &fy0, &fx1, &fy1);
  const long long x0 = static_cast<long long>(std::floor(fx0)), x1 = static_cast<long long>(std::floor(fx1));
  const long long y0 = static_cast<long long>(std::floor(fy0)), y1 = static_cast<long long>(std::floor(fy1));
  if (x1 < x0 || y1 < y0 || x1 - x0 > kMaxSpan || y1 - y0 > kMaxSpan || (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxTiles)
    return;
  if (source.vecType == 1) {
    QyGDAL* gdal = PbfRunner();
    if (!gdal->IsReady()) return;
    SetVectorTileGdal(gdal);
  }
  for (auto entry = slot.entries.rbegin(); entry != slot.entries.rend(); ++entry) entry->status = 0;
  VectorSlotSet& set = cjbk.vectorSlots;
  set.SetCacheLimit(std::max(set.GetCacheLimit(), 256));
  std::u16string base, name, extension;
  source.GetUrlParts(&base, &name, &extension);
  const bool server = base.rfind(u"http", 0) == 0;
  if (name.empty()) name = source.title.empty() ? u"V" : source.title;
  const std::u16string folder = CacheRoot(source) + name + u"-" + Dec(z) + u"/";
  QyCreateFolderTree(folder);
  const std::u16string schema = source.useSchema != 0 ? source.schemaPath : std::u16string();

  g_vectorTileFetchRunning = 1;
  std::map<std::u16string, std::u16string> queued;  // address -> ".nav" path
  int requested = 0;
  for (long long y = y0; y <= y1 && !p.IsAborted() && requested < source.maxTileOneTime; ++y)
    for (long long x = x0; x <= x1 && !p.IsAborted() && requested < source.maxTileOneTime; ++x) {
      const std::u16string key = Dec(z) + u"-" + Dec(x) + u"-" + Dec(y);
      if (VectorSlotEntry* entry = slot.FindLayerInfoByTitle(key)) {
        if (entry->layer != nullptr || (!entry->path.empty() && QyFileExists(entry->path))) {
          entry->status = 1;
          continue;
        }
      }
      const std::u16string nav = folder + key + u".nav";
      if (source.noSaveNav == 0 && QyFileExists(nav)) {
        std::unique_ptr<OrvLayer> layer(new OrvLayer());
        int code = 0;
        if (layer->OpenFile(nav, &code, nullptr) > 0) {
          layer->SetTitle(key.c_str());
          slot.AddLayer(layer.release());
          continue;
        }
      }
      const std::u16string url =
          FillTileUrl(base, z, static_cast<int>(x), static_cast<int>(y), extension, server ? 0 : 1, u"");
      ++requested;
      if (cjbk.IsMissingVectorTile(url)) continue;
      TileDownload job;
      job.url = url;
      job.headers = source.requestHeader;
      job.tileX = static_cast<int>(x);
      job.tileY = static_cast<int>(y);
      job.zoom = z;
      job.kind = kTileKindVector;
      job.onFinished = VectorTileToLayer;
      job.savePath = nav;
      job.renderName = name;
      job.schemaPath = schema;
      job.options = (source.noSaveNav != 0 ? kVectorTileNoSaveNav : 0) | (server ? 0 : kVectorTileLocalSource);
      if (!server) {
        job.targetPath = url;
        if (!QyFileExists(url)) continue;
        if (VectorTileToLayer(job) == kVectorTileBuilt) slot.AddLayer(static_cast<OrvLayer*>(job.result));
        else cjbk.AddMissingVectorTile(url);
        continue;
      }
      job.targetPath = folder + key + extension;
      QyDeleteFile(job.targetPath, 0);
      queued[url] = nav;
      cjbk.QueueDownloadRecord(job);
    }
  TileDownload done;
  while (NextFinishedDownload(p, cjbk, &done)) {
    auto* layer = static_cast<OrvLayer*>(done.result);
    done.result = nullptr;
    if (done.status == kVectorTileBuilt && layer != nullptr) {
      if (queued.count(done.url) != 0) slot.AddLayer(layer);
      else delete layer;
      continue;
    }
    delete layer;
    cjbk.AddMissingVectorTile(done.url);
    Report(p, done);
  }
  g_vectorTileFetchRunning = 0;
  cjbk.AbortDownloads();
}

}  // namespace

void DrawVectorTiles(OrvPaint& p) {
  OrvCJBK* cjbk = WebTileObjectOf(p);
  if (cjbk == nullptr) return;
  auto& slots = cjbk->vectorSlots.slotList;
  for (auto slot = slots.rbegin(); slot != slots.rend() && !p.IsAborted(); ++slot) {
    if (!(*slot)->tileSource.IsReady() || (*slot)->status == 0) continue;
    LoadSlot(p, *cjbk, **slot);
    p.RestoreViewTransform();
  }
  p.RestoreViewTransform();
}
