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
#include "foundation/qy_progress.h"
#include "foundation/qy_resolve_path.h"
#include "layers/orv_layer.h"
#include "platform/plat_private_folder.h"
#include "platform/plat_utf8.h"
#include "raster/qy_gdal.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"
#include "webmap/orv_cjbk.h"
#include "webmap/template_web_tiles.h"
#include "webmap/tile_cache_trim.h"
#include "webmap/tile_download.h"
#include "webmap/tile_painting.h"
#include "webmap/vector_tile_layer.h"
#include "webmap/web_tile_drawing.h"

namespace {

// The most tiles of one pass.
constexpr long long kMaxTiles = 10000;

std::u16string Dec(long long value) { return plat::FromUtf8(std::to_string(value)); }

// The GDAL runner of the ".pbf" sources, found once on first use.
QyGDAL* PbfRunner() {
  static QyGDAL runner;
  return &runner;
}

// The folder the slot's tiles are kept in: the source's cache folder when
// the project may name it (ProjectTileCacheFolder), else "WVec/" beside the
// tile cache's "CJ4/"; empty when there is neither.
std::u16string CacheRoot(const OrvWvecSlot& slot) {
  const std::u16string named = ProjectTileCacheFolder(&slot, slot.GetTileInfo().CacheFolder);
  if (!named.empty()) return named;
  std::u16string root = TileCacheFolderCJ4();
  if (root.size() < 4) return {};
  root.resize(root.size() - 4);  // beside "CJ4/"
  return root + u"WVec/";
}

// A name from the source (its file name or title) as part of one folder
// name: a separator in it (a title "../../x") would lead out of the cache.
std::u16string OneFolderName(std::u16string name) {
  for (char16_t& c : name)
    if (c == u'/' || c == u'\\' || c == 0) c = u'_';
  return name;
}

void Report(OrvPaint& p, const TileDownload& job) {
  QyTrace(u"_HttpRead [%s][%s] %d  failed.", plat::ToUtf8(job.url).c_str(), plat::ToUtf8(job.targetPath).c_str(),
          job.status);
  if (p.progress != nullptr)
    p.progress->SetTextF(u"_HttpRead [%s][%s] %d  failed.", job.url.c_str(), job.targetPath.c_str(), job.status);
}

// A built tile layer into the slot, which then owns it through the cache;
// a layer the slot does not take is deleted.
void AddTileLayer(OrvWvecSlot& slot, OrvLayer* layer) {
  if (slot.AddLayer(layer, 1) < 0) delete layer;
}

// The slot's visibility at this paint: a layer-slave slot whose title names
// a project layer follows that layer, any other slot its own range, the
// renderer's override for its number and its status.
bool SlotShown(OrvPaint& p, OrvWvecSlot& slot, int index) {
  OrvLayer* master = slot.GetLayerSlave() != 0 ? p.project->FindLayer(slot.GetTitle().c_str()) : nullptr;
  if (master != nullptr) {
    auto override = p.layerVisibility.find(master->GetObjectId());
    if (override != p.layerVisibility.end()) {
      if (override->second == 0) return false;
    } else if (master->GetStatus() == 0) {
      return false;
    }
    if (p.printer && master->GetParamInt(u"NoPrint", 0) > 0) return false;
    if (p.scaleControl) {
      const bool own = slot.GetScaleCtrl() != 0 && (slot.GetLayerSlave() & 2) == 0;
      if (!p.IsInScaleRange(own ? slot.GetScaleDispControl() : master->GetScaleDispControl())) return false;
    }
    return true;
  }
  if (p.scaleControl && !p.IsInScaleRange(slot.GetScaleDispControl())) return false;
  auto override = p.wvecSlotVisibility.find(index);
  if (override != p.wvecSlotVisibility.end() && override->second >= 0) return override->second > 0;
  return slot.GetStatus() != 0;
}

// The tile's entry is shown again when its layer is cached or its file is
// at hand (as stored or against the project's folder).
bool ShowKnownTile(OrvWaLine& set, OrvWvecSlot& slot, const std::u16string& key) {
  const int n = slot.FindLayerInfoByTitle(key, nullptr);
  if (n < 0) return false;
  std::u16string path;
  slot.GetLayerPath(n, &path);
  if (set.CacheFind(path) == nullptr && !(!path.empty() && QyFileExists(path)) &&
      !(!path.empty() && QyFileExists(QyResolvePath(path, OrvWvecSlotProjectFolder(&slot)))))
    return false;
  slot.GetLayerInfo(n)->Status = 1;
  return true;
}

void LoadSlot(OrvPaint& p, OrvCJBK& cjbk, OrvWaLine& set, OrvWvecSlot& slot) {
  const OrvWvecTileInfo& source = slot.GetTileInfo();
  TileLonLatRect box;
  if (!BindViewLonLat(p, &box)) return;
  const double pixels = p.clientRect.x2 - p.clientRect.x1;
  const int flags = kZoomNoFloor5 | (IsLayerWebMercator(p.viewCrs) ? kZoomNoFloor3 : 0);
  const int z = std::clamp(ChooseTileZoom(box.x2 - box.x1, pixels, flags), static_cast<int>(source.ZoomMin),
                           static_cast<int>(source.ZoomMax));
  int threads = QyGetProfileInt(u"SystemEnvMgr", u"CJMulti", 50);
  cjbk.ResetDownloads(threads <= 1 ? 2 : threads);
  const TileSpan span = TileSpanOf(box, z);
  if (!span.Usable() || span.Columns() * span.Rows() > kMaxTiles) return;
  const long long x0 = span.x0, x1 = span.x1, y0 = span.y0, y1 = span.y1;
  if (source.VecType == 1) {
    QyGDAL* gdal = PbfRunner();
    if (!gdal->IsReady()) return;
    SetVectorTileGdal(gdal);
  }
  for (int n = slot.GetLayerCount() - 1; n >= 0; --n) slot.GetLayerInfo(n)->Status = 0;
  set.SetCacheLimit(std::max(set.GetCacheLimit(), 256));
  std::u16string base, name, extension;
  source.GetUrlParts(&base, &name, &extension);
  const bool server = base.rfind(u"http", 0) == 0;
  if (name.empty()) name = source.Title.empty() ? u"V" : source.Title;
  const std::u16string root = CacheRoot(slot);
  const std::u16string folder = root + OneFolderName(name) + u"-" + Dec(z) + u"/";
  if (root.empty() || !plat::MakeOwnFolder(folder)) return;
  // The schema is found against the project's folder.
  const std::u16string schema = source.UseSchema != 0 && !source.SchemaPath.empty()
                                    ? QyResolvePath(source.SchemaPath, OrvWvecSlotProjectFolder(&slot))
                                    : std::u16string();
  // The tiles to fetch, one less for each tile found at hand.
  long long wanted = std::min<long long>((x1 - x0 + 1) * (y1 - y0 + 1), source.MaxTileOneTime);
  if (p.progress != nullptr) p.progress->Begin(0, 0, 0, 0, 0);

  g_vectorTileFetchRunning = 1;
  std::map<std::u16string, std::u16string> queued;  // address -> ".nav" path
  int requested = 0;
  for (long long y = y0; y <= y1 && !p.IsAborted() && requested < source.MaxTileOneTime; ++y)
    for (long long x = x0; x <= x1 && !p.IsAborted() && requested < source.MaxTileOneTime; ++x) {
      const std::u16string key = Dec(z) + u"-" + Dec(x) + u"-" + Dec(y);
      if (ShowKnownTile(set, slot, key)) {
        --wanted;
        continue;
      }
      const std::u16string nav = folder + key + u".nav";
      if (source.NoSaveNav == 0 && QyFileExists(nav)) {
        std::unique_ptr<OrvLayer> layer(new OrvLayer());
        int code = 0;
        if (layer->OpenFile(nav, &code, nullptr) > 0) {
          layer->SetTitle(key.c_str());
          AddTileLayer(slot, layer.release());
          continue;
        }
      }
      const std::u16string url =
          FillTileUrl(base, z, static_cast<int>(x), static_cast<int>(y), extension, server ? 0 : 1, u"");
      ++requested;
      if (cjbk.IsMissingVectorTile(url)) continue;
      // The tile asked for, reported once it is converted or queued.
      auto report = [&]() {
        if (p.progress != nullptr) p.progress->SetProgress(requested, wanted);
      };
      TileDownload job;
      job.url = url;
      job.headers = source.RequestHeader;
      job.tileX = static_cast<int>(x);
      job.tileY = static_cast<int>(y);
      job.zoom = z;
      job.kind = kTileKindVector;
      job.onFinished = VectorTileToLayer;
      job.savePath = nav;
      job.renderName = name;
      job.schemaPath = schema;
      job.options = (source.NoSaveNav != 0 ? kVectorTileNoSaveNav : 0) | (server ? 0 : kVectorTileLocalSource);
      if (!server) {
        job.targetPath = url;
        if (QyFileExists(url)) {
          if (VectorTileToLayer(job) == kVectorTileBuilt) AddTileLayer(slot, static_cast<OrvLayer*>(job.result));
          else cjbk.AddMissingVectorTile(url);
        }
        report();
        continue;
      }
      job.targetPath = folder + key + extension;
      QyDeleteFile(job.targetPath, 0);
      queued[url] = nav;
      cjbk.QueueDownloadRecord(job);
      report();
    }
  TileDownload done;
  int finished = 0;
  while (NextFinishedDownload(p, cjbk, &done)) {
    auto* layer = static_cast<OrvLayer*>(done.result);
    done.result = nullptr;
    if (p.progress != nullptr) p.progress->SetProgress(++finished, requested);
    if (done.status == kVectorTileBuilt && layer != nullptr) {
      if (queued.count(done.url) != 0) AddTileLayer(slot, layer);
      else delete layer;
      continue;
    }
    delete layer;
    cjbk.AddMissingVectorTile(done.url);
    Report(p, done);
  }
  g_vectorTileFetchRunning = 0;
  cjbk.AbortDownloads();
  if (p.progress != nullptr) p.progress->End();
}

}  // namespace

void DrawVectorTiles(OrvPaint& p) {
  OrvCJBK* cjbk = WebTileObjectOf(p);
  OrvWaLine* set = p.project != nullptr ? p.project->GetWaLine() : nullptr;
  if (cjbk == nullptr || set == nullptr) return;
  for (int index = set->GetSlotCount() - 1; index >= 0 && !p.IsAborted(); --index) {
    OrvWvecSlot& slot = *set->GetSlot(index);
    if (!slot.IsTileSourceReady() || !SlotShown(p, slot, index)) continue;
    LoadSlot(p, *cjbk, *set, slot);
    p.RestoreViewTransform();
  }
  p.RestoreViewTransform();
}
