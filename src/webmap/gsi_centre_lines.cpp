// The GSI centre-line tiles: the zoom-16 GeoJSON tiles of road, railway and
// river centre lines of the view, loaded into one vector slot per kind.
#include "webmap/gsi_centre_lines.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "crs/tile_arithmetic.h"
#include "crs/view_transform.h"
#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_trace.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "render/backdraw/tile_support.h"
#include "render/paint/orv_paint.h"
#include "webmap/gsi_vector_tile_layers.h"
#include "webmap/orv_cjbk.h"
#include "webmap/tile_download.h"
#include "webmap/tile_painting.h"
#include "raster/waline/orv_waline.h"
#include "raster/waline/orv_wvec_slot.h"
#include "render/paint/paint_project.h"
#include "webmap/web_tile_drawing.h"
#include "webmap/tile_cache_file.h"

namespace {

constexpr int kZoom = 16;
constexpr int kStatusOk = 200, kStatusNotFound = 404;

// One row per switch: bit is tested against CentreLineLayers, folder goes into the address, file
// into the layer key and the cache path, slot is the title of the vector slot, and layerKind is
// handed to the tile reader.
struct CentreLineKind {
  int bit;
  const char16_t* folder;
  const char16_t* file;
  const char16_t* slot;
  int layerKind;
};
constexpr CentreLineKind kKinds[] = {
    {1, u"experimental_rdcl/", u"rdcl.geojson", u"道路中心線", 1},
    {2, u"experimental_railcl/", u"railcl.geojson", u"鉄道中心線", 2},
    {4, u"experimental_rvrcl/", u"rvrcl.geojson", u"河川中心線", 3},
};

std::u16string Dec(long long value) { return plat::FromUtf8(std::to_string(value)); }

// Forces scaleControl to 1 for this one test and puts the old value back, so the rest of the
// painting sees no change.
bool InScaleRange(OrvPaint& p, const ScaleDispControl& range) {
  const int saved = p.scaleControl;
  p.scaleControl = 1;
  const int in = p.IsInScaleRange(range);
  p.scaleControl = saved;
  return in != 0;
}

// key is the layer title a tile is found by in its slot; url also serves as the key of the
// missing-tile list and of the download maps in LoadKind.
struct TileNames {
  std::u16string key, url, file;
};

// For roads at x 58211, y 25806 the key is "rdcl.geojson_16_58211_25806", the address ends in
// "experimental_rdcl/16/58211/25806.geojson", and the file offline is
// "rdcl.geojson/16/58211/rdcl.geojson_16_58211_25806.geojson" under the root.
TileNames NamesOf(const CentreLineKind& kind, const std::u16string& base, const std::u16string& root, long long x,
                  long long y, bool online) {
  TileNames names;
  const std::u16string file = kind.file;
  names.key = file + u"_16_" + Dec(x) + u"_" + Dec(y);
  names.url = base + kind.folder + u"16/" + Dec(x) + u"/" + Dec(y) + u".geojson";
  // Online the folder's own name loses the characters an address may bring
  // ("?", "&", "/"); the separators of the tree stay.
  std::u16string name = file;
  if (online) SanitizeCacheName(name, 0);
  const std::u16string folder = name + u"/16/" + Dec(x);
  if (online) MakeTileCacheFolder(root, root + folder);
  names.file = root + folder + u"/" + file + u"_16_" + Dec(x) + u"_" + Dec(y) + u".geojson";
  return names;
}

// A loaded tile goes into the slot under its key; false when it does not load.
bool AddTile(OrvWvecSlot& slot, const std::u16string& path, const std::u16string& key, int layerKind) {
  OrvLayer* layer = LoadGsiCentreLineTile(path, layerKind);
  if (layer == nullptr) return false;
  // LoadKind finds the layer again by this title; without it the tile would be loaded anew at the
  // next drawing.
  layer->SetTitle(key.c_str());
  if (layer->GetStoredPathName().empty()) layer->SetPathName(path.c_str());
  if (slot.AddLayer(layer, 1) < 0) {
    // A negative result means the slot did not take the layer, so it is still ours to delete.
    delete layer;
    return false;
  }
  return true;
}

// The slot of the kind's title in the project's set; without one the first
// slot without layers takes the title, and only when every slot has layers
// is a slot of that title appended.
OrvWvecSlot& SlotFor(OrvWaLine& set, const std::u16string& title) {
  int index = set.FindSlotByTitle(title);
  // The loop ends once index is set, so a slot found by title is kept and otherwise only the first
  // empty one is renamed.
  for (int i = 0; index < 0 && i < set.GetSlotCount(); ++i) {
    if (set.GetSlot(i)->GetLayerCount() == 0) {
      set.GetSlot(i)->SetTitle(title.c_str());
      index = i;
    }
  }
  // The result of AddSlot is used as a one-based number, hence the minus 1.
  if (index < 0) index = set.AddSlot(title) - 1;
  return *set.GetSlot(index);
}

void Failed(OrvPaint& p, const std::u16string& path, const std::u16string& url, int status, long long bytes,
            bool counted) {
  p.CountHttpStatus(status);
  // A partial file left here would pass the file test of the next drawing and be read as a tile.
  QyDeleteFile(path, 0);
  if (counted)
    QyTrace(u"_HttpRead [%s][%d] %d bytes failed.", plat::ToUtf8(url).c_str(), status, static_cast<int>(bytes));
  else
    QyTrace(u"_HttpRead [%s][%d] failed.", plat::ToUtf8(url).c_str(), status);
}

// Each tile is tried in a fixed order: the layer already in the slot, the list of missing
// addresses, the cache file, then the network. With fewer than two threads it is read on the spot;
// otherwise it is queued and collected in the second half.
void LoadKind(OrvPaint& p, OrvCJBK& cjbk, OrvWaLine& set, const CentreLineKind& kind, const std::u16string& base,
              const std::u16string& root, bool online, long long x0, long long x1, long long y0, long long y1,
              int threads) {
  OrvWvecSlot& slot = SlotFor(set, kind.slot);
  slot.SetLayerSlave(1);
  std::map<std::u16string, std::u16string> keys;  // address -> key of the queued tiles
  std::map<std::u16string, std::u16string> files;  // address -> tile file
  for (long long y = y0; y <= y1 && !p.IsAborted(); ++y)
    for (long long x = x0; x <= x1 && !p.IsAborted(); ++x) {
      const TileNames names = NamesOf(kind, base, root, x, y, online);
      const int known = slot.FindLayerInfoByTitle(names.key, nullptr);
      if (known >= 0) {
        std::u16string path;
        slot.GetLayerPath(known, &path);
        // The file as stored, or resolved against the project's folder.
        const bool exists = !path.empty() && (QyFileExists(path) ||
                                              QyFileExists(QyResolvePath(path, OrvWvecSlotProjectFolder(&slot))));
        // A known layer counts only while its data is in the cache or its file exists. Otherwise
        // the tile goes on below as if it were new.
        if (set.CacheFind(path) != nullptr || exists) {
          slot.GetLayerInfo(known)->Status = 1;
          continue;
        }
      }
      if (cjbk.IsMissingVectorTile(names.url)) continue;
      // A cached file that does not load falls through, so online it is downloaded again.
      if (QyFileExists(names.file) && AddTile(slot, names.file, names.key, kind.layerKind)) continue;
      if (!online) continue;
      // A link planted in the cache is refused, not written through.
      std::unique_ptr<QyFile> file(CreateTileCacheFile(root, names.file));
      if (file == nullptr) continue;
      if (threads >= 2) {
        // A finished download is matched by its address, so key and path are kept under it until
        // the results come in.
        keys[names.url] = names.key;
        files[names.url] = names.file;
        // release() hands the file to the queue; it comes back as targetFile and is deleted in the
        // loop below.
        cjbk.QueueTileDownload(names.url, file.release(), static_cast<int>(x), static_cast<int>(y), 0,
                               kTileKindVector, nullptr);
        continue;
      }
      const int status = HttpRead(names.url, file.get(), nullptr);
      // Closed before AddTile opens the same path, so that the reader finds the whole tile on
      // disk.
      file->Close();
      if (status == kStatusOk) {
        AddTile(slot, names.file, names.key, kind.layerKind);
      } else if (status == kStatusNotFound) {
        cjbk.AddMissingVectorTile(names.url);
        QyDeleteFile(names.file, 0);
      } else {
        Failed(p, names.file, names.url, status, 0, false);
      }
    }
  if (threads < 2) return;
  TileDownload done;
  while (NextFinishedDownload(p, cjbk, &done)) {
    // Path and length have to be read before the file object is closed and deleted.
    const std::u16string path = done.targetFile != nullptr ? done.targetFile->GetFilePath() : files[done.url];
    const long long bytes = done.targetFile != nullptr ? static_cast<long long>(done.targetFile->GetLength()) : 0;
    if (done.targetFile != nullptr) {
      done.targetFile->Close();
      delete done.targetFile;
      done.targetFile = nullptr;
    }
    if (done.status == kStatusNotFound) {
      cjbk.AddMissingVectorTile(done.url);
      // The address is remembered as missing, and the file made for the download must not stay
      // behind as a tile.
      QyDeleteFile(path, 0);
    } else if (done.status != kStatusOk || bytes == 0) {
      // An answer of 200 with no bytes is a failure too.
      Failed(p, path, done.url, done.status, bytes, true);
    } else if (auto key = keys.find(done.url); key != keys.end()) {
      AddTile(slot, path, key->second, kind.layerKind);
    }
  }
  // The two maps end with this call, so downloads of this kind must not be left over for the next
  // one.
  cjbk.AbortDownloads();
}

}  // namespace

OrvLayer* LoadGsiCentreLineTile(const std::u16string& path, int layerKind) {
  return GsiVectorTileLayers(path, nullptr, layerKind, nullptr, nullptr);
}

// Checks the switches and the scale, binds the view to longitude and latitude, then loads each
// kind that is switched on. From BindViewLonLat on, every way out restores the view transform.
void DrawGsiCentreLines(OrvPaint& p) {
  OrvCJBK* cjbk = WebTileObjectOf(p);
  OrvWaLine* set = p.project != nullptr ? p.project->GetWaLine() : nullptr;
  if (cjbk == nullptr || set == nullptr || (cjbk->CentreLineLayers & 7) == 0 || p.CheckAbort()) return;
  if (!InScaleRange(p, cjbk->Scale)) return;
  std::u16string root;
  const bool online = TileCacheRoot(*cjbk, false, &root);
  TileLonLatRect box;
  if (!BindViewLonLat(p, &box)) {
    p.RestoreViewTransform();
    return;
  }
  const double pixels = p.clientRect.x2 - p.clientRect.x1;
  const int flags = kZoomNoFloor5 | (IsLayerWebMercator(p.viewCrs) ? kZoomNoFloor3 : 0);
  const int z = ChooseTileZoom(box.x2 - box.x1, pixels, flags);
  // A coarser view loads nothing: at zoom 14 each tile would need 4 by 4, or 16, tiles of zoom 16.
  if (z < kZoom) {
    p.RestoreViewTransform();
    return;
  }
  int threads = QyGetProfileInt(u"SystemEnvMgr", u"CJMulti", 50);
  if (threads > 1) cjbk->ResetDownloads(threads);
  // The span is taken at zoom 16 even when the view itself would use a finer zoom.
  const TileSpan span = TileSpanOf(box, kZoom);
  const long long x0 = span.x0, x1 = span.x1, y0 = span.y0, y1 = span.y1;
  if (online) MakeTileCacheFolder(root, root + Dec(kZoom) + u"/");
  if (!span.Usable()) {
    p.RestoreViewTransform();
    return;
  }
  // Columns at zoom 16 run from 0 to 65535. A span that starts below 0 or reaches the last column
  // is loaded one tile at a time, without the queue.
  if (x0 < 0 || x1 >= 65535) threads = 1;
  // Only ever raises the limit: 100 becomes 256, while 400 stays.
  set->SetCacheLimit(std::max(set->GetCacheLimit(), 256));
  const std::u16string base = OrvCJBK::GsiUrlBase(3);
  for (const CentreLineKind& kind : kKinds)
    if (cjbk->CentreLineLayers & kind.bit) LoadKind(p, *cjbk, *set, kind, base, root, online, x0, x1, y0, y1, threads);
  p.RestoreViewTransform();
}
