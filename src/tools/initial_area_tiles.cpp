// The downloads of a new project's area: the map tiles of zooms 9 to 18 into
// the tile folder beside the project, through the web-tile download pool,
// and the road network joined from the road-centre-line vector tiles of
// zoom 16.
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "attrdb/orv_db.h"
#include "exchange/geojson_import.h"
#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "platform/plat_fs.h"
#include "platform/plat_temp.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "tools/new_project.h"
#include "tools/project_def_host.h"
#include "webmap/gsi_tile_catalogue.h"
#include "webmap/orv_cjbk.h"
#include "webmap/tile_download.h"

namespace {

constexpr int kFirstZoom = 9;
constexpr int kLastZoom = 18;
constexpr int kRoadZoom = 16;
constexpr int kDefaultWorkers = 32;
constexpr int kDownloadRetries = 20;
constexpr int kDefaultTileLimit = 0x20000;
constexpr int kDefaultRoadTileLimit = 8192;
constexpr int kProgressEvery = 10;
constexpr int kHttpOk = 200;
constexpr int kHttpNotFound = 404;
constexpr uint32_t kAppendAll = 0xFFF;

void RemoveFile(const std::u16string& path) {
  std::error_code ignored;
  std::filesystem::remove(plat::ToOsPath(path), ignored);
}

// The catalogue set of the id usable at the zoom, searched from the last.
bool FindTileSet(const std::u16string& id, int zoom, GsiTileSet* set) {
  std::vector<GsiTileSet> sets;
  GsiTileMapsAtZoom(zoom, &sets);
  for (auto it = sets.rbegin(); it != sets.rend(); ++it) {
    if (it->id != id) continue;
    *set = *it;
    return true;
  }
  return false;
}

// Takes back one finished pooled download; false when none has finished.
bool TakeFinished(OrvCJBK& pool, int& queued) {
  TileDownload finished;
  int busy = 0;
  if (!pool.TakeFinishedDownload(&finished, &busy)) return false;
  --queued;
  const std::u16string path = finished.targetFile ? finished.targetFile->GetFilePath() : finished.targetPath;
  if (finished.targetFile) {
    finished.targetFile->Close();
    delete finished.targetFile;
  }
  if (finished.status != kHttpOk) RemoveFile(path);
  return true;
}

// The road sections of one tile, or null: motorways and every section that
// is not an ordinary one dropped, only the two road fields kept.
OrvLayer* RoadSections(const std::u16string& path) {
  GeoJsonImport reader;
  if (!reader.ImportFile(path, nullptr)) return nullptr;
  std::unique_ptr<OrvLayer> layer(reader.DetachLayer());
  OrvDb* arcs = layer ? layer->GetKindDb(kOrvKindArc) : nullptr;
  if (!arcs) return nullptr;
  const int roadClass = arcs->FindField(u"道路分類");
  const int kind = arcs->FindField(u"種別");
  std::vector<int> numbers;
  layer->ListObjects(kOrvKindArc, numbers);
  for (const int arc : numbers) {
    const std::u16string cls = roadClass >= 0 ? arcs->CellText(roadClass, arc) : u"";
    const std::u16string section = kind >= 0 ? arcs->CellText(kind, arc) : u"";
    if (cls == u"高速自動車国道等" || section != u"通常部") layer->DeleteArc(arc);
  }
  for (int f = arcs->GetFieldCount() - 1; f >= 0; --f) {
    const std::u16string name = arcs->GetFieldName(f);
    if (name != u"道路分類" && name != u"幅員区分") arcs->RemoveField(f, 0);
  }
  return layer.release();
}

constexpr int kPasses = 20;
constexpr int kCompositeSwitch = 30;

// One set of tiles to fetch: a catalogue set at a zoom.
struct TileJob {
  GsiTileSet set;
  int zoom = 0;
};

// The web-tile background's compositions, when the display mode's web-tile
// switch is 30 or more and it has any; else null.
const OrvCJBK* Compositions(const OrvMgr& project) {
  const OrvDispMode* mode = project.GetDispMode();
  const auto* background = dynamic_cast<const OrvCJBK*>(project.GetWebTileBackground());
  if (mode == nullptr || background == nullptr || background->TileLayers.empty()) return nullptr;
  return mode->GetSwitches().Get(kDmWebTileMode) >= kCompositeSwitch ? background : nullptr;
}

// The sets the passes of one zoom fetch from the compositions: pass 0 the
// first "@base" entry after the first (none: no pass 0), later passes the
// first entry, its id p - 1 from pass 2 on (id 0 in passes 0 and 1); the
// passes end at the first missing id. An "@up" or "@low" id is fetched at
// the zoom it leads to.
std::vector<TileJob> CompositionJobs(const OrvCJBK& background, int zoom) {
  std::vector<TileJob> jobs;
  const std::vector<GsiTileLayer>& layers = background.TileLayers;
  const GsiTileLayer* base = nullptr;
  for (size_t i = 1; i < layers.size() && base == nullptr; ++i)
    if (layers[i].name == u"@base") base = &layers[i];
  for (int pass = 0; pass < kPasses; ++pass) {
    const GsiTileLayer* entry = pass == 0 ? base : &layers.front();
    if (entry == nullptr) continue;
    const size_t index = pass >= 2 ? static_cast<size_t>(pass - 1) : 0;
    if (index >= entry->ids[zoom].size()) break;
    std::u16string id = entry->ids[zoom][index];
    int at = zoom;
    entry->FollowZoomRedirects(&id, &at);
    TileJob job;
    job.zoom = at;
    if (FindTileSet(id, at, &job.set)) jobs.push_back(job);
  }
  return jobs;
}

}  // namespace

int CNewPrjDlg::AddMapTiles(OrvMgr& project, const LonLatRect& area, ProjectToolHost& host) {
  const int workers = QyGetProfileInt(kSection, u"MULTI", kDefaultWorkers);
  const int64_t limit = QyGetProfileInt(kSection, u"TMAX", kDefaultTileLimit);
  const QySplitPath target(targetPath);
  const std::u16string cache = target.GetFolder() + MakeFolderNameSafe(target.Name()) + u"/CJBK/";
  int64_t total = 0;
  for (int z = kFirstZoom; z <= kLastZoom; ++z) total += TileRangeOf(area, z).Count();
  if (total >= limit &&
      !host.AskYesNo(plat::Format(u"ダウンロードするタイル数は　%lld　と予想されます\r\n 実行しますか？",
                                  static_cast<long long>(total))))
    return 0;
  GsiTileCatalogue();
  OrvCJBK pool;
  const bool pooled = workers > 1;
  if (pooled) {
    pool.ResetDownloads(workers);
    pool.SetDownloadRetries(kDownloadRetries);
  }
  int64_t done = 0;
  int queued = 0;
  bool cancelled = false;
  const OrvCJBK* compositions = Compositions(project);
  std::vector<TileJob> jobs;
  for (int zoom = kFirstZoom; zoom <= kLastZoom; ++zoom) {
    if (compositions != nullptr) {
      for (const TileJob& job : CompositionJobs(*compositions, zoom)) jobs.push_back(job);
      continue;
    }
    TileJob job;
    job.zoom = zoom;
    if (FindTileSet(tileMap, zoom, &job.set)) jobs.push_back(job);
  }
  for (size_t j = 0; j < jobs.size() && !cancelled; ++j) {
    const GsiTileSet& set = jobs[j].set;
    const int z = jobs[j].zoom;
    const TileRange range = TileRangeOf(area, z);
    const std::u16string folder = plat::Format(u"%s%s/%d", cache.c_str(), set.id.c_str(), z);
    QyCreateFolderTree(folder);
    for (int y = range.y0; y < range.y1 && !cancelled; ++y) {
      for (int x = range.x0; x < range.x1 && !cancelled; ++x) {
        if (++done % kProgressEvery == 0) {
          host.SetProgressText(plat::Format(u"Tile[%lld/%lld] Zoom %2d 処理中...　", static_cast<long long>(done),
                                            static_cast<long long>(total), z));
          cancelled = host.Progress(done, total);
          if (cancelled) break;
        }
        const std::u16string file = plat::Format(u"%s/%s-%d-%d-%d.%s", folder.c_str(), set.id.c_str(), z, x, y,
                                                 set.extension.c_str());
        QyFile* out = QyCreateFile(file);
        if (!out) {
          host.Inform(file + u" ：ファイルへ書き込みできません");
          cancelled = true;
          break;
        }
        if (!pooled) {
          const int status = HttpDownloadToFile(set.TileUrl(z, x, y), out, nullptr, nullptr);
          out->Close();
          delete out;
          if (status != kHttpOk) RemoveFile(file);
          continue;
        }
        while (queued >= workers && !TakeFinished(pool, queued)) host.PumpMessages();
        pool.QueueTileDownload(set.TileUrl(z, x, y), out, x, y, 0,
                               set.extension == u"jpg" ? kTileKindJpeg : kTileKindPng, nullptr);
        ++queued;
      }
    }
  }
  if (cancelled) host.SetProgressText(u"キャンセル処理中...");
  while (pool.PendingDownloadCount() >= 1)
    if (!TakeFinished(pool, queued)) host.PumpMessages();
  return 1;
}

int CNewPrjDlg::AddRoadNetwork(OrvMgr& project, const LonLatRect& area, ProjectToolHost& host) {
  const TileRange range = TileRangeOf(area, kRoadZoom);
  const int64_t limit = QyGetProfileInt(kSection, u"MAXVECTILE", kDefaultRoadTileLimit);
  if (range.Count() > limit &&
      !host.AskYesNo(plat::Format(u"現在の表示領域に該当する 国土地理院の提供する道路中心線ベクトルタイルデータ\r\nは 計　%d  "
                                  u"タイルになります\r\nよろしいですか？\r\n",
                                  static_cast<int>(range.Count()))))
    return 0;
  static std::set<std::u16string> knownMissing;  // for the life of the program
  std::unique_ptr<OrvLayer> network;
  std::u16string scratch;
  if (!plat::GetTempFileName(plat::GetTempFolder(), u"rdcl", 0, &scratch)) return 0;
  int64_t handled = 0;
  for (int y = range.y0; y < range.y1; ++y) {
    for (int x = range.x0; x < range.x1; ++x) {
      if (host.Progress(handled++, range.Count())) return 0;
      const std::u16string url = plat::Format(u"%s%d/%d/%d.geojson", roadTileBase.c_str(), kRoadZoom, x, y);
      if (knownMissing.count(url)) continue;
      const int status = HttpDownloadToPath(url, scratch, nullptr);
      if (status == kHttpNotFound) knownMissing.insert(url);
      if (status != kHttpOk) continue;
      std::unique_ptr<OrvLayer> sections(RoadSections(scratch));
      RemoveFile(scratch);
      if (!sections) continue;
      if (!network) {
        network = std::move(sections);
        network->SetTitle(u"道路中心線");
      } else {
        network->AppendLayer(sections.get(), kAppendAll, nullptr);
      }
    }
  }
  RemoveFile(scratch);
  if (!network) return 0;
  network->RebuildNodes(0, nullptr);
  network->SetTitle(u"@ネットワーク");
  network->SetPathName(u"");
  project.AddLayer(network.release());
  return 1;
}
