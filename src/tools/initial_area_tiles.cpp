// The downloads of a new project's area: the map tiles of zooms 9 to 18 into
// the tile folder beside the project, through the web-tile download pool,
// each kept as a georeferenced image of a wide-area image layer of its zoom,
// or into one pyramid GeoTIFF there that joins an image layer; and the road
// network joined from the road-centre-line vector tiles of zoom 16.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "attrdb/orv_db.h"
#include "crs/tile_arithmetic.h"
#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_temp_name.h"
#include "foundation/qy_thread_pool.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "platform/plat_fs.h"
#include "platform/plat_ole_types.h"
#include "platform/plat_temp.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "tools/new_project.h"
#include "tools/project_def_host.h"
#include "tools/pyramid_geotiff.h"
#include "tools/background_images.h"
#include "raster/orv_wai.h"
#include "webmap/gsi_tile_catalogue.h"
#include "webmap/gsi_vector_tile_layers.h"
#include "webmap/orv_cjbk.h"
#include "webmap/tile_download.h"

namespace {

constexpr int kFirstZoom = 9;
constexpr int kLastZoom = 18;
constexpr int kRoadZoom = 16;
constexpr int kDefaultWorkers = 32;
constexpr int kDownloadRetries = 20;
// The waits between two looks at the pooled downloads: while MULTI tiles
// are queued, and while the last ones are drained.
constexpr int kQueueFullPollMs = 10;
constexpr int kDrainPollMs = 100;
constexpr int kDefaultTileLimit = 0x20000;
constexpr int kDefaultRoadTileLimit = 8192;
// Joining road ends: nodes to nodes, else to arc vertices and segments,
// never onto the end's own arc; within a tolerance of 1e-9.
constexpr uint32_t kJoinRoadEnds = 0x4002;
constexpr double kRoadJoinTolerance = 1e-9;
constexpr int kProgressEvery = 10;
constexpr int kHttpOk = 200;
constexpr int kHttpNotFound = 404;
constexpr uint32_t kAppendAll = 0xFFF;
constexpr int kTileSide = 256;
constexpr int kCompressionLzw = 5, kCompressionJpeg = 7;
constexpr uint8_t kJgd2011 = 2;

// A fresh GUID in its braced text form, the name of a download folder of
// its own.
std::u16string NewGuidText() {
  std::random_device random;
  GUID guid{};
  guid.Data1 = random();
  guid.Data2 = static_cast<uint16_t>(random());
  guid.Data3 = static_cast<uint16_t>((random() & 0x0FFF) | 0x4000);
  for (uint8_t& byte : guid.Data4) byte = static_cast<uint8_t>(random());
  return plat::FormatGuidText(guid);
}

// Longitude and latitude on JGD2011 over the tiles of the range.
CoordBlock PyramidBlock(const TileRange& range) {
  TileLonLatRect first, last;
  TileToLonLatRect(range.x0, range.y0, kLastZoom, &first);
  TileToLonLatRect(range.x1 - 1, range.y1 - 1, kLastZoom, &last);
  CoordBlock block{};
  block.JGD = kJgd2011;
  block.Projection = 1;
  SetLonLatCorners(&block, std::min(first.x1, first.x2), std::min(last.y1, last.y2), std::max(last.x1, last.x2),
                   std::max(first.y1, first.y2));
  return block;
}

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

// What one look at the pooled downloads found.
enum class Taken { kOne, kNoneFinished, kNoneRunning };

// Takes back one finished pooled download: its file goes to the handler
// after a success and is deleted otherwise.
Taken TakeFinished(OrvCJBK& pool, int& queued, const std::function<void(const std::u16string&)>& downloaded) {
  TileDownload finished;
  int busy = 0;
  if (!pool.TakeFinishedDownload(&finished, &busy)) return busy < 1 ? Taken::kNoneRunning : Taken::kNoneFinished;
  --queued;
  const std::u16string path = finished.targetFile ? finished.targetFile->GetFilePath() : finished.targetPath;
  if (finished.targetFile) {
    finished.targetFile->Close();
    delete finished.targetFile;
  }
  if (finished.status != kHttpOk) RemoveFile(path);
  else if (downloaded) downloaded(path);
  return Taken::kOne;
}

// The wait between two looks while downloads run: the window's messages,
// then at most the interval (less when a download ends first).
void WaitForDownloads(OrvCJBK& pool, ProjectToolHost& host, int milliseconds) {
  const std::uint64_t seen = pool.downloadPool != nullptr ? pool.downloadPool->DoneGeneration() : 0;
  host.PumpMessages();
  if (pool.downloadPool != nullptr) pool.downloadPool->WaitForDone(seen, milliseconds);
}

// The road sections of one tile, or null: the tile read as the GSI serves
// it (its keys "rdCtg", "type" and "rnkWidth" named 道路分類, 種別 and
// 幅員区分 by the vector-tile reader), motorways and every section that is
// not an ordinary one dropped, only the two road fields kept.
OrvLayer* RoadSections(const std::u16string& path) {
  std::unique_ptr<OrvLayer> layer(GsiVectorTileLayers(path));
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

// The host's progress display while a download step runs.
class ProgressShown {
 public:
  explicit ProgressShown(ProjectToolHost& host) : host_(host) { host_.BeginProgress(); }
  ~ProgressShown() { host_.EndProgress(); }
  ProgressShown(const ProgressShown&) = delete;
  ProgressShown& operator=(const ProgressShown&) = delete;

 private:
  ProjectToolHost& host_;
};

constexpr int kPasses = 20;
constexpr int kCompositeSwitch = 30;

constexpr int kSecondMapBit = 0x10000000;

// One set of tiles to fetch at a zoom: a catalogue set of the compositions,
// or the GSI map a map word chooses tile by tile.
struct TileJob {
  bool fromCatalogue = false;
  GsiTileSet set;
  int mapWord = 0;
  int zoom = 0;
  int pass = 0;
};

// The address, the map id and the extension (without its dot) of one tile
// of a job; false when the job's map has no tile there. A map word's map is
// chosen by the fill of the web-tile object, which also leaves the map's
// caption in it.
struct TileAddress {
  std::u16string url, id, extension;
};
bool AddressOf(const TileJob& job, OrvCJBK& chooser, int bandSelect, int x, int y, TileAddress* out) {
  if (job.fromCatalogue) {
    out->url = job.set.TileUrl(job.zoom, x, y);
    out->id = job.set.id;
    out->extension = job.set.extension;
    return true;
  }
  std::u16string path, extension;
  const int kind = chooser.GsiPresetTilePath(x, y, job.zoom, &path, &out->id, &extension, job.mapWord, bandSelect);
  if (kind < 1) return false;
  out->url = OrvCJBK::GsiUrlBase(kind) + path;
  out->extension = !extension.empty() && extension.front() == u'.' ? extension.substr(1) : extension;
  return true;
}

// The passes of a zoom by the map word: the word's map, and a second pass
// of the colour map under it (low byte 1) when the word asks for one under
// its 2012-era shaded maps (bit 0x10000000, low byte 2 to 4).
void MapWordJobs(int mapWord, int zoom, std::vector<TileJob>* jobs) {
  TileJob job;
  job.mapWord = mapWord;
  job.zoom = zoom;
  jobs->push_back(job);
  const int low = mapWord & 0xFF;
  if ((mapWord & kSecondMapBit) != 0 && low >= 2 && low <= 4) {
    job.mapWord = (mapWord & ~0xFF) | 1;
    job.pass = 1;
    jobs->push_back(job);
  }
}

// The image layer of a zoom's pass: the first layer this run has not taken
// that holds no image (a new one when there is none), titled after the map
// and the zoom.
OrvWaiLayer* TakeTileLayer(OrvMgr& project, std::set<int>& taken, const std::u16string& caption, int zoom,
                           int pass) {
  OrvWai* set = project.GetWai();
  OrvWaiLayer* layer = nullptr;
  for (int i = 0; i < set->GetLayerCount() && layer == nullptr; ++i) {
    if (taken.count(i) == 0 && set->GetLayer(i)->GetImageCount() == 0) {
      layer = set->GetLayer(i);
      taken.insert(i);
    }
  }
  if (layer == nullptr) {
    layer = new OrvWaiLayer();
    taken.insert(set->AddLayer(layer));
  }
  layer->SetTitle(plat::Format(pass == 0 ? u"%s_%02d" : u"%s_%02d_2", caption.c_str(), zoom).c_str());
  layer->NoGdiplus = 1;
  layer->Alpha = 1;
  return layer;
}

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
    job.fromCatalogue = true;
    job.zoom = at;
    job.pass = pass;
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
  const ProgressShown shown(host);
  int64_t total = 0;
  for (int z = kFirstZoom; z <= kLastZoom; ++z) total += TileRangeOf(area, z).Count();
  if (total >= limit &&
      !host.AskYesNo(plat::Format(u"ダウンロードするタイル数は　%lld　と予想されます\r\n 実行しますか？",
                                  static_cast<long long>(total))))
    return 0;
  GsiTileCatalogue();

  // Pyramid mode: the tiles of the zooms the pyramid holds go through a
  // temporary folder into one GeoTIFF beside the project, level L taking
  // the tiles of zoom 18 - L.
  const bool pyramidMode = tiff != 0;
  const TileRange finest = TileRangeOf(area, kLastZoom);
  PyramidGeoTiff pyramid;
  std::u16string downloads = cache;
  int firstZoom = kFirstZoom;
  if (pyramidMode) {
    const int width = (finest.x1 - finest.x0) * kTileSide, height = (finest.y1 - finest.y0) * kTileSide;
    const int levels = PyramidLevelCount(width, height);
    firstZoom = kLastZoom - levels + 1;
    QyCreateFolderTree(cache);
    if (!pyramid.Create(cache + target.Name() + u".tif", width, height, levels, PyramidBlock(finest)))
      return 0;
    const std::u16string temp = QyGetTempFolder();
    if (temp.empty()) return 0;
    downloads = temp + NewGuidText() + u"/";
  }
  std::vector<bool> levelStarted(kLastZoom - kFirstZoom + 1, false);
  // A tile of zoom z at column x and row y, downloaded into the file.
  auto intoPyramid = [&](const std::u16string& file, const TileAddress& address, int z, int x, int y) {
    OrvImage picture;
    int code = 0;
    if (picture.OpenFile(file, &code, nullptr)) {
      const int level = kLastZoom - z;
      const int scale = 1 << level;
      pyramid.PutTile(level, x * kTileSide - finest.x0 * kTileSide / scale,
                      finest.y1 * kTileSide / scale - y * kTileSide - kTileSide, picture);
      if (!levelStarted[static_cast<size_t>(level)]) {
        levelStarted[static_cast<size_t>(level)] = true;
        pyramid.SetLevel(level, address.extension == u"jpg" ? kCompressionJpeg : kCompressionLzw,
                         plat::Format(u"%s Zoom%02d", address.id.c_str(), z));
      }
    }
    RemoveFile(file);
  };

  // The pool also chooses the maps of a map word, so that the project's own
  // web-tile background keeps its caption.
  OrvCJBK pool;
  const bool pooled = workers > 1 && !pyramidMode;
  if (pooled) {
    pool.ResetDownloads(workers);
    pool.SetDownloadRetries(kDownloadRetries);
  }
  const auto* background = dynamic_cast<const OrvCJBK*>(project.GetWebTileBackground());
  const int mapWord = background != nullptr ? background->PresetStyle : pool.PresetStyle;
  const int bandSelect = background != nullptr ? background->PresetBandSelect : pool.PresetBandSelect;
  int64_t done = 0;
  int queued = 0;
  bool cancelled = false, stoppedByUser = false;
  const OrvCJBK* compositions = Compositions(project);
  std::vector<TileJob> jobs;
  for (int zoom = firstZoom; zoom <= kLastZoom; ++zoom) {
    if (compositions != nullptr) {
      for (const TileJob& job : CompositionJobs(*compositions, zoom)) jobs.push_back(job);
      continue;
    }
    MapWordJobs(mapWord, zoom, &jobs);
  }
  // Outside pyramid mode each downloaded tile becomes an image of its zoom
  // and pass's layer.
  std::set<int> takenLayers;
  struct PendingTile {
    OrvWaiLayer* layer;
    TileLonLatRect rect;
  };
  std::map<std::u16string, PendingTile> pending;
  const auto downloaded = [&pending](const std::u16string& path) {
    const auto it = pending.find(path);
    if (it == pending.end()) return;
    RegisterTileImage(it->second.layer, path, it->second.rect);
    pending.erase(it);
  };
  // The progress text: the tiles done of the estimate and the zoom at work.
  const auto report = [&](int z) {
    host.SetProgressText(plat::Format(u"Tile[%lld/%lld] Zoom %2d 処理中...　", static_cast<long long>(done),
                                      static_cast<long long>(total), z));
    cancelled = host.Progress(done, total);
    stoppedByUser = cancelled;
    return cancelled;
  };
  for (size_t j = 0; j < jobs.size() && !cancelled; ++j) {
    const TileJob& job = jobs[j];
    const int z = job.zoom;
    // Each zoom starts with a report, so that its number shows at once and a
    // cancel is seen before its first tile.
    if ((j == 0 || jobs[j - 1].zoom != z) && report(z)) break;
    OrvWaiLayer* imageLayer = nullptr;
    const TileRange range = TileRangeOf(area, z);
    std::u16string folder;
    for (int y = range.y0; y < range.y1 && !cancelled; ++y) {
      for (int x = range.x0; x < range.x1 && !cancelled; ++x) {
        if (++done % kProgressEvery == 0 && report(z)) break;
        TileAddress address;
        if (!AddressOf(job, pool, bandSelect, x, y, &address)) continue;
        const std::u16string tileFolder = plat::Format(u"%s%s/%d", downloads.c_str(), address.id.c_str(), z);
        if (tileFolder != folder) {
          folder = tileFolder;
          QyCreateFolderTree(folder);
        }
        const std::u16string file = plat::Format(u"%s/%s-%d-%d-%d.%s", folder.c_str(), address.id.c_str(), z, x, y,
                                                 address.extension.c_str());
        QyFile* out = QyCreateFile(file);
        if (!out) {
          host.Inform(file + u" ：ファイルへ書き込みできません");
          cancelled = true;
          break;
        }
        // The first tile of a zoom and pass chooses the layer, titled after
        // the map it comes from.
        if (!pyramidMode && imageLayer == nullptr)
          imageLayer = TakeTileLayer(project, takenLayers, job.fromCatalogue ? job.set.title : pool.GetMapSetTitle(),
                                     z, job.pass);
        if (imageLayer != nullptr) {
          PendingTile tile{imageLayer, {}};
          TileToLonLatRect(x, y, z, &tile.rect);
          pending[file] = tile;
        }
        if (!pooled) {
          const int status = HttpDownloadToFile(address.url, out, nullptr, nullptr);
          out->Close();
          delete out;
          if (status != kHttpOk) RemoveFile(file);
          else if (pyramidMode) intoPyramid(file, address, z, x, y);
          else downloaded(file);
          continue;
        }
        // Finished downloads are taken while there are any; with none
        // finished the tile waits only while MULTI are queued and one runs.
        while (queued > 0) {
          const Taken taken = TakeFinished(pool, queued, downloaded);
          if (taken == Taken::kOne) continue;
          if (queued < workers || taken == Taken::kNoneRunning) break;
          WaitForDownloads(pool, host, kQueueFullPollMs);
        }
        pool.QueueTileDownload(address.url, out, x, y, 0, address.extension == u"jpg" ? kTileKindJpeg : kTileKindPng,
                               nullptr);
        ++queued;
      }
    }
  }
  if (cancelled) host.SetProgressText(u"キャンセル処理中...");
  while (pool.PendingDownloadCount() >= 1) {
    const Taken taken = TakeFinished(pool, queued, downloaded);
    if (taken == Taken::kNoneRunning) break;
    if (taken == Taken::kNoneFinished) WaitForDownloads(pool, host, kDrainPollMs);
  }
  if (pyramidMode) {
    std::error_code ignored;
    std::filesystem::remove_all(plat::ToOsPath(downloads), ignored);
    // A cancelled run leaves no unfinished pyramid behind.
    if (cancelled) {
      pyramid.Abandon();
    } else if (pyramid.BuildPyramid()) {
      // The pyramid joins the first image layer without images, else the
      // first image layer.
      OrvWai* images = project.GetWai();
      OrvWaiLayer* layer = nullptr;
      for (int i = 0; i < images->GetLayerCount() && layer == nullptr; ++i)
        if (images->GetLayer(i)->GetImageCount() == 0) layer = images->GetLayer(i);
      if (layer == nullptr && images->GetLayerCount() == 0) images->AddLayer(new OrvWaiLayer());
      if (layer == nullptr) layer = images->GetLayer(0);
      layer->AddImageFile((cache + target.Name() + u".tif").c_str(), nullptr, 0, 0);
    }
  }
  // The project is still made: the user is told what it holds.
  if (stoppedByUser)
    host.Inform(plat::Format(pyramidMode ? u"地図タイルのダウンロードを中止しました（%lld / %lld タイル）\r\n"
                                           u"ピラミッド型TIFFファイルは作成していません"
                                         : u"地図タイルのダウンロードを中止しました（%lld / %lld タイル）\r\n"
                                           u"プロジェクトには中止までにダウンロードしたタイルだけが登録されます",
                             static_cast<long long>(done), static_cast<long long>(total)));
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
  const ProgressShown shown(host);
  static std::set<std::u16string> knownMissing;  // for the life of the program
  std::unique_ptr<OrvLayer> network;
  // The reader chooses the road classes by the "rdcl" in the file name and
  // reads only a ".geojson" file.
  const std::u16string scratch = QyMakeUniquePath(u"rdcl", u".geojson");
  if (scratch.empty()) return 0;
  int64_t handled = 0, unreachable = 0;
  for (int y = range.y0; y < range.y1; ++y) {
    for (int x = range.x0; x < range.x1; ++x) {
      if (host.Progress(handled++, range.Count())) {
        RemoveFile(scratch);
        return 0;
      }
      const std::u16string url = plat::Format(u"%s%d/%d/%d.geojson", roadTileBase.c_str(), kRoadZoom, x, y);
      if (knownMissing.count(url)) continue;
      const int status = HttpDownloadToPath(url, scratch, nullptr);
      if (status == kHttpNotFound) knownMissing.insert(url);
      if (status != kHttpOk) {
        if (status != kHttpNotFound) ++unreachable;
        RemoveFile(scratch);
        continue;
      }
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
  // A run that ends without a network says why, so that the project is not
  // taken to have one.
  if (!network) {
    host.Inform(unreachable > 0 ? plat::Format(u"道路中心線タイルを取得できませんでした（%lld / %lld タイル）\r\n"
                                               u"道路ネットワークは作成されません",
                                               static_cast<long long>(unreachable),
                                               static_cast<long long>(range.Count()))
                                : std::u16string(u"該当領域に道路中心線がありません\r\n道路ネットワークは作成されません"));
    return 0;
  }
  network->RebuildNodes(0, nullptr);
  // Road ends that meet another road, never their own, are joined to it.
  network->SnapArcEnds(kJoinRoadEnds, kRoadJoinTolerance, 0, 0, nullptr);
  network->PackRecords();
  network->SetTitle(u"@ネットワーク");
  network->SetPathName(u"");
  project.AddLayer(network.release());
  return 1;
}
