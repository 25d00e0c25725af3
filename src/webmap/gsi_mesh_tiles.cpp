// The GSI's oldest maps, cut into meshes of a fixed number of arc-seconds on
// the longitude/latitude grid: the meshes of the view at the background's
// mesh level, from the memory cache, the disk cache or the GSI data server,
// drawn one by one or through one composite picture, one level coarser when
// the finest levels have nothing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_trace.h"
#include "platform/plat_wformat.h"
#include "render/backdraw/tile_support.h"
#include "render/paint/orv_paint.h"
#include "webmap/orv_cjbk.h"
#include "webmap/tile_download.h"
#include "webmap/tile_memory_cache.h"
#include "webmap/tile_painting.h"
#include "webmap/web_tile_drawing.h"
#include "webmap/tile_cache_file.h"

namespace {

constexpr int kMeshPixels = 300;
constexpr int kMaxMeshes = 256;
constexpr double kBudgetScale = 100000;
constexpr double kPi = 3.14159265358979323846;

std::u16string Num(long long v) { return plat::Format(u"%lld", v); }

// The mesh step of a level in arc-seconds.
double StepOf(int level) { return level == 0 ? 3.0 : level * 7.5; }

// The GSI data server's "/data/" folder, on the host of the data service's
// base address.
std::u16string DataServerBase() {
  const std::u16string base = OrvCJBK::GsiUrlBase(2);
  const size_t scheme = base.find(u"://");
  const size_t path = base.find(u'/', scheme == std::u16string::npos ? 0 : scheme + 3);
  return (path == std::u16string::npos ? base : base.substr(0, path)) + u"/data/";
}

// The names of the level's set as the tile paths use them.
struct MeshSet {
  std::u16string folder, subFolder, suffix, extension;
  bool Jpeg() const { return extension == u".jpg"; }
};

// The meshes of the view at one level: index ranges (the ends exclusive)
// and the pixel height of every row of the composite.
struct MeshRange {
  double step = 0;
  long long i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  std::vector<long long> rowHeights;
  long long height = 0;

  MeshRange(const TileLonLatRect& box, int level) : step(StepOf(level)) {
    i0 = static_cast<long long>(std::floor(box.x1 * 3600 / step));
    i1 = static_cast<long long>(std::ceil(box.x2 * 3600 / step));
    j0 = static_cast<long long>(std::floor(box.y1 * 3600 / step));
    j1 = static_cast<long long>(std::ceil(box.y2 * 3600 / step));
  }
  long long Count() const { return std::max(0LL, i1 - i0) * std::max(0LL, j1 - j0); }
  // The rows' heights: 300 pixels over the cosine of the row's southern latitude.
  void MeasureRows() {
    rowHeights.clear();
    height = 0;
    for (long long j = j0; j < j1; ++j) {
      const double latitude = static_cast<double>(j) * step / 3600 * kPi / 180;
      const long long h = static_cast<long long>(kMeshPixels / std::cos(latitude));
      rowHeights.push_back(h);
      height += h;
    }
  }
  TileLonLatRect Cell(long long i, long long j) const {
    return TileLonLatRect{i * step / 3600, j * step / 3600, (i + 1) * step / 3600, (j + 1) * step / 3600};
  }
  TileLonLatRect Whole() const { return TileLonLatRect{i0 * step / 3600, j0 * step / 3600, i1 * step / 3600, j1 * step / 3600}; }
  std::vector<TileLonLatRect> Cells() const {
    std::vector<TileLonLatRect> cells;
    for (long long j = j0; j < j1; ++j)
      for (long long i = i0; i < i1; ++i) cells.push_back(Cell(i, j));
    return cells;
  }
};

// One pass over the meshes of one level.
class MeshPass {
 public:
  MeshPass(OrvPaint& p, OrvCJBK& cjbk, TileComposite& composite, const MeshRange& range, const MeshSet& set)
      : p_(p), cjbk_(cjbk), composite_(composite), range_(range), set_(set) {}

  bool Drawn() const { return drawn_; }

  // The image of a mesh found in the caches, or null.
  PackedDib* Cached(const std::u16string& path, bool online) {
    int32_t colour = 0;
    PackedDib* image =
        cjbk_.LoadTileImage(path, online ? OrvCJBK::kLoadCacheFile : 0, Format(), &colour);
    return image == kTileMissingMarker ? nullptr : image;
  }

  // A downloaded mesh file decoded, stored in the memory cache and shown.
  bool ShowFile(const std::u16string& path, long long i, long long j, long long rowsUpTo) {
    PackedDib* image = Cached(path, true);
    if (image == nullptr) return false;
    Show(image, i, j, rowsUpTo);
    return true;
  }

  // The image with the background's effects, pasted into the composite at
  // its column and row, or drawn onto its cell without one.
  void Show(PackedDib* image, long long i, long long j, long long rowsUpTo) {
    drawn_ = true;
    int adjusted = 0;
    PackedDib* shown = cjbk_.AdjustTileImage(image, &adjusted);
    if (composite_.Exists()) {
      composite_.Paste(shown, (i - range_.i0) * kMeshPixels, composite_.Height() - rowsUpTo);
    } else {
      DrawTileImage(p_, shown, range_.Cell(i, j), false, 0, 0);
      p_.tileDrawn = 1;
    }
    if (shown != image) QyDibFree(shown);
  }

  int Format() const { return set_.Jpeg() ? OrvCJBK::kFormatJpeg : OrvCJBK::kFormatPng; }

 private:
  OrvPaint& p_;
  OrvCJBK& cjbk_;
  TileComposite& composite_;
  const MeshRange& range_;
  const MeshSet& set_;
  bool drawn_ = false;
};

// The local path of a mesh: <root><folder>/[<sub-folder>/]<X>/<X>-<Y>-<suffix><extension>.
std::u16string LocalMeshPath(const std::u16string& root, const MeshSet& set, long long x, long long y) {
  std::u16string folder = root + set.folder + u"/";
  if (!set.subFolder.empty()) folder += set.subFolder + u"/";
  folder += Num(x) + u"/";
  return folder + Num(x) + u"-" + Num(y) + u"-" + set.suffix + set.extension;
}

std::u16string MeshUrl(const MeshSet& set, long long x, long long y) {
  std::u16string url = DataServerBase() + set.folder + u"/";
  if (!set.subFolder.empty()) url += set.subFolder + u"/";
  return url + Num(x) + u"/" + Num(x) + u"-" + Num(y) + u"-" + set.suffix + set.extension;
}

// The codes of mesh coordinates in the names: hundredths of an arc-second.
long long MeshCode(long long index, double step) {
  return static_cast<long long>(static_cast<double>(index) * step * 2 + 0.5) * 50;
}

}  // namespace

void DrawGsiMeshTiles(OrvPaint& p) {
  OrvCJBK* cjbk = WebTileObjectOf(p);
  if (cjbk == nullptr) return;
  std::u16string root;
  const bool online = TileCacheRoot(*cjbk, true, &root);
  const long long budget = p.scaleDenominator > kBudgetScale
                               ? 0
                               : static_cast<long long>(QyGetProfileInt(u"SystemEnvMgr", u"CJMaxDib", 64)) * 1048576;
  TileLonLatRect box;
  if (!BindViewLonLat(p, &box)) return;
  int level = cjbk->MeshLevelForResolution(static_cast<int>(ViewTilePixels(p)), box.x2 - box.x1);
  if (level < 0) {
    p.RestoreViewTransform();
    return;
  }
  if (p.settings.cjBkFixLevel > 0) level = cjbk->ClampMeshLevel(level);
  const int multi = QyGetProfileInt(u"SystemEnvMgr", u"CJMulti", 50);
  if (multi > 1) cjbk->ResetDownloads(multi);

  TileComposite composite;
  MeshRange range(box, level);
  bool fallBack = true;
  while (fallBack && !p.CheckAbort()) {
    fallBack = false;
    MeshSet set;
    if (cjbk->MeshSetNames(level, &set.suffix, &set.subFolder, &set.folder, &set.extension) < 1) {
      p.RestoreViewTransform();
      return;
    }
    range = MeshRange(box, level);
    if (p.noTileLimit == 0 && range.Count() > kMaxMeshes) {
      p.RestoreViewTransform();
      return;
    }
    range.MeasureRows();
    const long long width = (range.i1 - range.i0) * kMeshPixels;
    const long long bytes = width * range.height * 3;
    composite.Close();
    if (p.settings.cjBkGp != 0 || bytes < budget) composite.Open(width, range.height);

    MeshPass pass(p, *cjbk, composite, range, set);
    long long rowsUpTo = 0;
    for (long long j = range.j0; j < range.j1 && !fallBack && !p.CheckAbort(); ++j) {
      rowsUpTo += range.rowHeights[static_cast<size_t>(j - range.j0)];
      for (long long i = range.i0; i < range.i1 && !p.CheckAbort(); ++i) {
        const long long x = MeshCode(i, range.step), y = MeshCode(j, range.step);
        std::u16string path = LocalMeshPath(root, set, x, y);
        std::u16string folder;
        if (online) {
          folder = root + Num(level) + u"/";
          path = folder + Sha1TileName(path);
        }
        if (PackedDib* image = pass.Cached(path, online)) {
          pass.Show(image, i, j, rowsUpTo);
          continue;
        }
        if (!online) continue;  // a missing local mesh is left out
        const std::u16string url = MeshUrl(set, x, y);
        // A link planted in the cache is refused, not written through.
        QyFile* file = CreateTileCacheFile(root, path);
        if (file == nullptr) continue;
        if (multi > 1) {
          cjbk->QueueTileDownload(url, file, static_cast<int>(i), static_cast<int>(j), static_cast<int>(rowsUpTo),
                                  set.Jpeg() ? kTileKindJpeg : kTileKindPng, nullptr);
          continue;
        }
        int received = 0;
        const int status = HttpRead(url, file, &received);
        delete file;
        if (status == 200) {
          pass.ShowFile(path, i, j, rowsUpTo);
          continue;
        }
        QyDeleteFile(path, 0);
        if (level <= 1) {
          // The finest levels move the whole drawing one level coarser.
          ++level;
          fallBack = true;
          break;
        }
        QyTrace(u"_HttpRead [%s] failed.", url.c_str());
      }
    }
    if (fallBack) continue;
    if (multi > 1) {
      TileDownload record;
      while (NextFinishedDownload(p, *cjbk, &record)) {
        const int64_t length = record.targetFile != nullptr ? static_cast<int64_t>(record.targetFile->GetLength()) : 0;
        const std::u16string path = TakeDownloadFile(record);
        if (record.status != 0 && length > 0 && pass.ShowFile(path, record.tileX, record.tileY, record.tag))
          continue;
        QyDeleteFile(path, 0);
        QyTrace(u"_HttpRead [%s] failed.", record.url.c_str());
      }
      cjbk->AbortDownloads();
    }
    if (!pass.Drawn() && level <= 1 && !p.CheckAbort()) {
      ++level;
      fallBack = true;
    }
  }
  if (composite.Exists() && composite.Received()) {
    DrawTileImage(p, composite.Image(), range.Whole(), false, 0, 0);
    p.tileDrawn = 1;
  }
  composite.Close();
  if (p.settings.cjBkGp == 0 && QyGetProfileInt(u"CJTILE", u"GRID", 0) != 0) DrawCellOutlines(p, range.Cells());
  p.RestoreViewTransform();
  UpdateGsiCredit(p);
}
