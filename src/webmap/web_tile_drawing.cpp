#include "webmap/web_tile_drawing.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "crs/coord_info.h"
#include "crs/view_transform.h"
#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_trace.h"
#include "platform/plat_crypto.h"
#include "platform/plat_gdi.h"
#include "platform/plat_utf8.h"
#include "render/backdraw/tile_decoders.h"
#include "render/backdraw/tile_support.h"
#include "raster/orv_image.h"
#include "render/paint/orv_paint.h"
#include "webmap/gsi_tile_catalogue.h"
#include "webmap/layer_scope.h"
#include "webmap/orv_cjbk.h"
#include "crs/tile_arithmetic.h"
#include "webmap/tile_cache_file.h"
#include "webmap/tile_cache_trim.h"
#include "webmap/tile_image_loader.h"
#include "webmap/tile_memory_cache.h"
#include "webmap/tile_painting.h"

namespace {

constexpr long long kTilePixels = 256;
constexpr int kRedecodeWaitMs = 1000;
constexpr int kOldMapUnderBit = 0x10000000;

std::u16string Num(long long v) {
  char b[32];
  std::snprintf(b, sizeof b, "%lld", v);
  return plat::FromUtf8(b);
}


// Runs the range check with the renderer's scale control forced on.
bool InScaleRange(OrvPaint& p, const ScaleDispControl& range) {
  const int saved = p.scaleControl;
  p.scaleControl = 1;
  const int in = p.IsInScaleRange(range);
  p.scaleControl = saved;
  return in != 0;
}

}  // namespace

OrvCJBK* WebTileObjectOf(OrvPaint& renderer) { return dynamic_cast<OrvCJBK*>(renderer.GetWebTileLayer()); }

void UpdateGsiCredit(OrvPaint& p) {
  OrvCJBK* cjbk = WebTileObjectOf(p);
  bool wanted = false;
  if (p.tileDrawn && cjbk != nullptr && cjbk->CreditSwitch != 0)
    wanted = true;
  else if (p.settings.cjLogo != 0 && p.tileDrawn)
    wanted = p.settings.cjBkGp >= 2 ? p.settings.cjLogo >= 2 : true;
  if (!wanted || IsPrintingPaint(p) || cjbk == nullptr) return;
  const std::u16string caption = cjbk->GetCaption();
  if (caption.empty()) return;
  p.tileCreditText = u"地理院タイル " + caption;
}

namespace {

// The variant differences of a tile pass.
constexpr int kPassBlankOn404 = 1;        // a 404 gives the blank tile even in an overlay pass
constexpr int kPassNeedsBytes = 2;        // a queued 200 counts only with bytes received
constexpr int kPassTransitionRule = 4;    // a held zoom transition asks for the composite
constexpr int kPassHoldInTransition = 8;  // tiles drawn during a transition wait until it has played
constexpr int kPassLegacyComposite = 16;  // the composite whenever "CJBKGP" is not 0

// Whether the tiles of the span go into one composite image: within the
// "CJMaxDib" budget (3 bytes a pixel), not while printing unless "CJBKGP" is
// above 1, and then by "CJBKGP" (above 0 for the list, any but 0 for the
// catalogue), at or above the zoom "CJBKOneZOOM" (not for geographic
// projects), in a Web Mercator view, or (with the rule) while the renderer
// holds a zoom transition.
bool WantsComposite(OrvPaint& p, int z, const TileSpan& span, bool transitionRule, bool legacyRule) {
  // The legacy paths: whenever "CJBKGP" is not 0, bounded only by the image.
  if (legacyRule) return p.settings.cjBkGp != 0;
  return TilesWantComposite(p, z, span.x1 - span.x0 + 1, span.y1 - span.y0 + 1, u"CJMaxDib", p.settings.cjBkGp,
                            transitionRule);
}

PackedDib* CopyDib(const PackedDib* dib) {
  const size_t size = static_cast<size_t>(DibTotalSize(dib));
  PackedDib* copy = QyDibAlloc(size);
  if (copy != nullptr) std::memcpy(copy, dib, size);
  return copy;
}

// One pass over the tiles of one tile set at one zoom: each tile comes from
// the memory cache, the disk cache or the server (at once or through the
// download queue) and is drawn onto its longitude/latitude rectangle.
class TilePass {
 public:
  TilePass(OrvPaint& p, OrvCJBK& cjbk, int z, bool overlay, int blendMode, int blendLevel, PackedDib* blank,
           int multi, int variant)
      : p_(p), cjbk_(cjbk), z_(z), overlay_(overlay), blendMode_(blendMode), blendLevel_(blendLevel), blank_(blank),
        multi_(multi), variant_(variant) {}

  // Pastes the tiles of the span into one composite when the rules of the
  // variant ask for it and it fits the budget.
  void UseComposite(const TileSpan& span) {
    span_ = span;
    if (!WantsComposite(p_, z_, span, (variant_ & kPassTransitionRule) != 0, (variant_ & kPassLegacyComposite) != 0))
      return;
    composite_.Open((span.x1 - span.x0 + 1) * kTilePixels, (span.y1 - span.y0 + 1) * kTilePixels);
  }

  bool Drawn() const { return drawn_; }
  int Multi() const { return multi_; }
  // The cache's root, below which the tile files are written.
  void SetCacheRoot(const std::u16string& root) { root_ = root; }

  // One tile: url on the server, path of its cache file in folder.
  void Tile(const std::u16string& url, const std::u16string& folder, const std::u16string& path, long long x,
            long long y, bool jpeg, bool online) {
    const int format = jpeg ? OrvCJBK::kFormatJpeg : OrvCJBK::kFormatPng;
    if (online && cjbk_.IsMissingTile(url)) {
      Blank(x, y, false);
      return;
    }
    int32_t colour = 0;
    PackedDib* image = cjbk_.LoadTileImage(path, online ? OrvCJBK::kLoadCacheFile : 0, format, &colour);
    if (image == kTileMissingMarker) {
      Blank(x, y, false);
      return;
    }
    if (image != nullptr) {
      Draw(image, x, y);
      return;
    }
    if (!online) return;
    // A link planted in the cache is refused, not written through.
    QyFile* file = CreateTileCacheFile(root_, path);
    if (file == nullptr) return;
    if (multi_ > 1) {
      cjbk_.QueueTileDownload(url, file, static_cast<int>(x), static_cast<int>(y), 0,
                              jpeg ? kTileKindJpeg : kTileKindPng, nullptr);
      return;
    }
    int bytes = 0;
    const int status = HttpRead(url, file, &bytes);
    delete file;
    Answer(url, path, x, y, format, status, bytes, false);
  }

  // Takes the queued downloads as they finish and draws them; plays the zoom
  // transition first, then draws the composite once.
  void DrainQueue() {
    if (multi_ > 1) {
      TileZoomTransition(p_);
      DrawHeldTiles();
      if (!p_.CheckAbort()) Drain();
    }
    DrawHeldTiles();
    DrawComposite();
  }

 private:
  void Drain() {
    TileDownload record;
    while (NextFinishedDownload(p_, cjbk_, &record)) {
      const std::u16string path = TakeDownloadFile(record);
      const int format = record.kind == kTileKindJpeg ? OrvCJBK::kFormatJpeg : OrvCJBK::kFormatPng;
      Answer(record.url, path, record.tileX, record.tileY, format, record.status, record.byteCount, true);
    }
    cjbk_.AbortDownloads();
  }

  // The composite over the whole range, drawn as a single tile.
  void DrawComposite() {
    if (!composite_.Exists() || !composite_.Received() || p_.dc == nullptr) return;
    TileLonLatRect first, last;
    TileToLonLatRect(static_cast<int>(span_.x0), static_cast<int>(span_.y0), z_, &first);
    TileToLonLatRect(static_cast<int>(span_.x1), static_cast<int>(span_.y1), z_, &last);
    const TileLonLatRect whole{first.x1, last.y1, last.x2, first.y2};
    DrawTileImage(p_, composite_.Image(), whole, overlay_, blendMode_, blendLevel_);
  }

  // Tiles drawn straight onto the view while a transition was held, drawn
  // after it (the catalogue variant's rule).
  void DrawHeldTiles() {
    if (p_.transitionDc != nullptr) return;
    for (auto& [image, x, y] : held_) {
      DrawTileImage(p_, image, Rect(x, y), overlay_, blendMode_, blendLevel_);
      QyDibFree(image);
    }
    held_.clear();
  }

  // The server's answer for a tile written to path.
  void Answer(const std::u16string& url, const std::u16string& path, long long x, long long y, int format,
              int status, int bytes, bool queued) {
    if (status == 200 && (variant_ & kPassNeedsBytes) && queued && bytes <= 0) status = 0;
    if (status == 200) {
      int32_t colour = 0;
      PackedDib* image = cjbk_.LoadTileImage(path, OrvCJBK::kLoadCacheFile, format, &colour);
      if (image == nullptr && queued && !p_.CheckAbort()) {
        // A file still being flushed by its worker: one more try a little later.
        std::this_thread::sleep_for(std::chrono::milliseconds(kRedecodeWaitMs));
        image = cjbk_.LoadTileImage(path, OrvCJBK::kLoadCacheFile, format, &colour);
      }
      if (image != nullptr) Draw(image, x, y);
    } else if (status == 404) {
      QyDeleteFile(path, 0);
      Blank(x, y, (variant_ & kPassBlankOn404) != 0);
    } else {
      QyDeleteFile(path, 0);
      p_.CountHttpStatus(status);
      if (queued)
        QyTrace(u"_HttpRead [%s][%d] %d bytes failed.", url.c_str(), status, bytes);
      else
        QyTrace(u"_HttpRead [%s][%d] failed.", url.c_str(), status);
    }
  }

  TileLonLatRect Rect(long long x, long long y) const {
    TileLonLatRect rect;
    TileToLonLatRect(static_cast<int>(x), static_cast<int>(y), z_, &rect);
    return rect;
  }

  // The blank tile, unless the pass is an overlay (and always is not asked).
  void Blank(long long x, long long y, bool always) {
    if (blank_ == nullptr || (overlay_ && !always)) return;
    Show(blank_, x, y, false);
  }

  void Draw(PackedDib* image, long long x, long long y) {
    int adjusted = 0;
    PackedDib* shown = cjbk_.AdjustTileImage(image, &adjusted);
    const bool copy = shown != image;
    if (!Show(shown, x, y, copy) && copy) QyDibFree(shown);
    p_.tileDrawn = 1;
    drawn_ = true;
  }

  // Draws the tile straight onto the view unless a transition is held or a
  // composite with an opacity mode takes it, and pastes it into the
  // composite. Answers true when the image was kept to be drawn later (the
  // pass frees it then).
  bool Show(PackedDib* image, long long x, long long y, bool own) {
    bool kept = false;
    const bool transition = p_.transitionDc != nullptr;
    if (transition && !composite_.Exists() && (variant_ & kPassHoldInTransition) && multi_ > 1) {
      // A cached image may be released before the transition has played:
      // the pass keeps its own copy.
      PackedDib* copy = own ? image : CopyDib(image);
      if (copy != nullptr) held_.push_back({copy, x, y});
      kept = own;
    } else if (!transition && !(composite_.Exists() && blendMode_ != 0)) {
      DrawTileImage(p_, image, Rect(x, y), overlay_, blendMode_, blendLevel_);
    }
    composite_.Paste(image, (x - span_.x0) * 256, (y - span_.y0) * 256);
    return kept;
  }

  OrvPaint& p_;
  OrvCJBK& cjbk_;
  int z_;
  bool overlay_;
  int blendMode_, blendLevel_;
  PackedDib* blank_;
  int multi_;
  int variant_;
  std::u16string root_;
  bool drawn_ = false;
  TileSpan span_;
  TileComposite composite_;
  struct HeldTile {
    PackedDib* image;
    long long x, y;
  };
  std::vector<HeldTile> held_;
};


// Re-binds the renderer to longitude and latitude and answers the view's
// box in degrees and the zoom of the tiles for it; false (the renderer
// restored where it was re-bound) when the frame or the zoom fails.
bool ChooseViewTiles(OrvPaint& p, OrvCJBK& cjbk, TileLonLatRect* box, int* zoom) {
  if (!BindViewLonLat(p, box)) return false;
  const double pixels = ViewTilePixels(p);
  const int flagsZ = kZoomNoFloor5 | (IsLayerWebMercator(p.viewCrs) ? kZoomNoFloor3 : 0);
  int z = ChooseTileZoom(box->x2 - box->x1, pixels, flagsZ);
  if (z < 0) {
    p.RestoreViewTransform();
    return false;
  }
  if (p.settings.cjBkFixLevel > 0) z = cjbk.ClampZoom(z, p.settings.cjBkFixLevel);
  *zoom = z;
  return true;
}

// What a tile drawing has set up: the cache root, online or local, the view
// in degrees (the renderer re-bound to them) and the zoom.
struct TileView {
  std::u16string root;
  bool online = true;
  TileLonLatRect box;
  int z = 0;
  bool printing = false;
  RECT clipBefore{};
};

// The scale range, the cache root and the view's tiles; false when nothing
// is to be drawn. A print keeps its tiles inside the print frame's device
// rectangle until the view is closed.
bool OpenTileView(OrvPaint& p, OrvCJBK& cjbk, TileView* view) {
  if (!InScaleRange(p, cjbk.Scale)) return false;
  view->online = TileCacheRoot(cjbk, false, &view->root);
  if (!ChooseViewTiles(p, cjbk, &view->box, &view->z)) return false;
  view->printing = IsPrintingPaint(p);
  if (view->printing) {
    view->clipBefore = p.clipBox;
    p.ClipToDrawRect(1);
  }
  return true;
}

// The view transform and the clip in force before the tile drawing.
void RestoreTileView(OrvPaint& p, const TileView& view) {
  p.RestoreViewTransform();
  if (!view.printing) return;
  const RECT& before = view.clipBefore;
  if (before.right > before.left && before.bottom > before.top) p.SetDeviceClip(before);
  else p.ResetClip();
}

// Ends a tile drawing: the downloads, the blank tile, the view transform
// and the clip, then the credit line.
void CloseTileView(OrvPaint& p, OrvCJBK& cjbk, const TileView& view, PackedDib* blank) {
  cjbk.AbortDownloads();
  QyDibFree(blank);
  RestoreTileView(p, view);
  UpdateGsiCredit(p);
}

// The longitude/latitude rectangles of the tiles of the span.
std::vector<TileLonLatRect> SpanCells(const TileSpan& span, int z) {
  std::vector<TileLonLatRect> cells;
  for (long long y = span.y0; y <= span.y1; ++y)
    for (long long x = span.x0; x <= span.x1; ++x) {
      TileLonLatRect r;
      TileToLonLatRect(static_cast<int>(x), static_cast<int>(y), z, &r);
      cells.push_back(r);
    }
  return cells;
}

// The number of parallel downloads of a pass: "CJMulti", with the download
// pool reset to it; 1 (downloads in the drawing loop) when the tiles wrap
// around the antimeridian.
int PassDownloads(OrvCJBK& cjbk, const TileSpan& span, int z) {
  int multi = QyGetProfileInt(u"SystemEnvMgr", u"CJMulti", 50);
  if (multi > 1) cjbk.ResetDownloads(multi);
  if (span.x0 < 0 || span.x1 + 1 >= (1LL << z)) multi = 1;
  return multi;
}


std::u16string Folder(const std::u16string& root, const std::u16string& set, int z, long long x) {
  return root + SafeCacheComponent(set) + u"/" + Num(z) + u"/" + Num(x) + u"/";
}

}  // namespace

void DrawWebTileBackground(OrvPaint& p) {
  if (p.CheckAbort()) return;
  PaintDispModeSwitches switches;
  if (p.dispMode != nullptr) switches = p.dispMode->GetSwitches();
  OrvCJBK* cjbk = WebTileObjectOf(p);
  if (switches.WebTileKind == 0 || cjbk == nullptr) return;
  if (p.viewCrs != nullptr && !p.viewCrs->IsJgd() && p.settings.webMercatorTileForceDraw == 0) return;
  if (!InScaleRange(p, cjbk->Scale)) return;
  LayerScope scope(p, cjbk, 56, 1);
  const int v = switches.WebTileKind;
  if (v > 29)
    DrawGsiTileList(p);
  else if (v >= 20)
    DrawGsiCatalogueTiles(p);
  else if (v >= 10)
    DrawGsiLegacyTiles(p);
  else if (v >= 1)
    DrawGsiMeshTiles(p);
}

void DrawGsiTileList(OrvPaint& p) {
  if (p.CheckAbort()) return;
  OrvCJBK* cjbk = WebTileObjectOf(p);
  if (cjbk == nullptr || p.dispMode == nullptr) return;
  const int selection = p.dispMode->GetSwitches().WebTileKind;
  if (selection == 0 || cjbk->Alpha == 100 || cjbk->TileLayers.empty()) return;
  const int n = selection - 30;
  if (n >= 1 && n < static_cast<int>(cjbk->TileLayers.size())) cjbk->TileLayers[0] = cjbk->TileLayers[n];
  bool baseDrawn = false;
  for (size_t i = 1; i < cjbk->TileLayers.size(); ++i) {
    if (cjbk->TileLayers[i].name.find(u"@base") != std::u16string::npos) {
      DrawGsiTiles(p, static_cast<int>(i), 0);
      baseDrawn = true;
      break;
    }
  }
  if (!p.CheckAbort()) DrawGsiTiles(p, 0, baseDrawn ? kGsiOverlayPass : 0);
}

void DrawGsiTiles(OrvPaint& p, int e, int flags) {
  OrvCJBK* cjbk = WebTileObjectOf(p);
  if (cjbk == nullptr || e < 0 || e >= static_cast<int>(cjbk->TileLayers.size())) return;
  const GsiTileLayer entry = cjbk->TileLayers[static_cast<size_t>(e)];
  TileView view;
  if (!OpenTileView(p, *cjbk, &view)) return;
  int z = view.z;

  PackedDib* blank = LoadPngResource(u"BLANKTILE");
  TileSpan last;
  int lastZ = z;
  size_t position = 0;
  for (;;) {
    if (p.CheckAbort() || z < 0 || z >= kGsiZoomLevels) break;
    const auto& list = entry.ids[z];
    if (position >= list.size()) break;
    std::u16string id = list[position];
    const bool overlay = (flags & kGsiOverlayPass) || position > 0;
    ++position;
    entry.FollowZoomRedirects(&id, &z);
    const TileSpan span = TileSpanOf(view.box, z);
    last = span;
    lastZ = z;
    if (!span.Usable()) continue;
    std::vector<GsiTileSet> sets;
    GsiTileMapsAtZoom(z, &sets);
    const GsiTileSet* set = nullptr;
    for (size_t i = sets.size(); i-- > 0;)
      if (sets[i].id == id) {
        set = &sets[i];
        break;
      }
    if (set == nullptr) continue;
    int blendMode = cjbk->BlendMode, blendLevel = cjbk->BlendLevel;
    if (set->blendMode != 0) {
      blendMode = set->blendMode;
      blendLevel = set->blendLevel;
    }
    const int multi = PassDownloads(*cjbk, span, z);
    const bool jpeg = set->extension == u"jpg";
    const std::u16string setName = TileSetFolderName(set->id);
    TilePass pass(p, *cjbk, z, overlay, blendMode, blendLevel, blank, multi, kPassTransitionRule);
    pass.SetCacheRoot(view.root);
    pass.UseComposite(span);
    const long long columns = 1LL << z;
    for (long long y = span.y0; y <= span.y1 && !p.CheckAbort(); ++y) {
      for (long long x = span.x0; x <= span.x1 && !p.CheckAbort(); ++x) {
        const long long wrapped = ((x % columns) + columns) % columns;
        const std::u16string url = set->TileUrl(z, static_cast<int>(wrapped), static_cast<int>(y));
        const std::u16string folder = Folder(view.root, setName, z, wrapped);
        pass.Tile(url, folder, folder + Num(y) + u"." + set->extension, x, y, jpeg, view.online);
      }
    }
    pass.DrainQueue();
    if (pass.Drawn()) {
      cjbk->SetMapSetTitle(set->title.c_str());
      cjbk->SetCaptionLevel(z);
    }
  }
  cjbk->AbortDownloads();
  if (p.settings.cjBkGp == 0 && QyGetProfileInt(u"CJTILE", u"GRID", 0) != 0 && last.Usable())
    DrawCellOutlines(p, SpanCells(last, lastZ));
  CloseTileView(p, *cjbk, view, blank);
}

namespace {

// Where one tile of a preset or legacy map comes from: its URL and cache
// paths, whether it is a JPEG; false when the map has no such tile.
struct PresetTile {
  std::u16string url, folder, path;
  bool jpeg = false;
};
using PresetTileSource = bool (*)(OrvCJBK& cjbk, const TileView& view, int style, long long x, long long y,
                                   long long wrapped, int z, PresetTile* tile);

// The passes of one preset or legacy map at zoom z, one per style (the later
// ones as overlays); answers whether any tile was drawn. The credit the
// source leaves in the background is kept for the caption.
bool DrawPresetPasses(OrvPaint& p, OrvCJBK& cjbk, const TileView& view, int z, const std::vector<int>& styles,
                      int variant, int blendMode, int blendLevel, PackedDib* blank, PresetTileSource source) {
  const TileSpan span = TileSpanOf(view.box, z);
  if (!span.Usable()) return false;
  bool drawn = false;
  for (size_t i = 0; i < styles.size() && !p.CheckAbort(); ++i) {
    const bool overlay = i > 0;
    const int multi = PassDownloads(cjbk, span, z);
    TilePass pass(p, cjbk, z, overlay, blendMode, blendLevel, blank, multi, variant);
    pass.SetCacheRoot(view.root);
    pass.UseComposite(span);
    std::u16string credit;
    const long long columns = 1LL << z;
    for (long long y = span.y0; y <= span.y1 && !p.CheckAbort(); ++y) {
      for (long long x = span.x0; x <= span.x1 && !p.CheckAbort(); ++x) {
        const long long wrapped = ((x % columns) + columns) % columns;
        PresetTile tile;
        if (!source(cjbk, view, styles[i], x, y, wrapped, z, &tile)) continue;
        credit = cjbk.GetMapSetTitle();
        pass.Tile(tile.url, tile.folder, tile.path, x, y, tile.jpeg, view.online);
      }
    }
    pass.DrainQueue();
    if (pass.Drawn()) {
      cjbk.SetMapSetTitle(credit.c_str());
      cjbk.SetCaptionLevel(z);
      drawn = true;
    }
  }
  return drawn;
}

bool CatalogueTile(OrvCJBK& cjbk, const TileView& view, int style, long long x, long long y, long long wrapped, int z,
                   PresetTile* tile) {
  std::u16string path, dataSet, extension;
  const int kind = cjbk.GsiPresetTilePath(static_cast<int>(x), static_cast<int>(y), z, &path, &dataSet, &extension,
                                          style, cjbk.PresetBandSelect);
  if (kind < 1) return false;
  tile->folder = Folder(view.root, dataSet, z, wrapped);
  tile->url = OrvCJBK::GsiUrlBase(kind) + path;
  tile->path = tile->folder + Num(y) + extension;
  tile->jpeg = extension == u".jpg";
  return true;
}

// The legacy cache: online, one flat folder per zoom with files named by the
// SHA-1 of the tile's would-be path; in local mode the server's own tree.
bool LegacyTile(OrvCJBK& cjbk, const TileView& view, int style, long long x, long long y, long long, int z,
                PresetTile* tile) {
  std::u16string path, name, code;
  const int kind = cjbk.GsiLegacyTilePath(static_cast<int>(x), static_cast<int>(y), z, &path, &name, &code,
                                          cjbk.LegacyBandSelect, style);
  if (kind < 1 || code.empty()) return false;
  tile->url = OrvCJBK::GsiUrlBase(kind) + path;
  tile->jpeg = name.size() > 4 && name.compare(name.size() - 4, 4, u".jpg") == 0;
  if (view.online) {
    tile->folder = view.root + Num(z) + u"/";
    const std::u16string wouldBe = tile->folder + code + u"/" + name;
    tile->path = tile->folder + Sha1TileName(wouldBe);
  } else {
    tile->path = view.root + path;
    tile->folder = tile->path.substr(0, tile->path.find_last_of(u'/') + 1);
  }
  return true;
}

}  // namespace

void DrawGsiCatalogueTiles(OrvPaint& p) {
  if (p.CheckAbort()) return;
  OrvCJBK* cjbk = WebTileObjectOf(p);
  if (cjbk == nullptr || cjbk->Alpha == 100) return;
  TileView view;
  if (!OpenTileView(p, *cjbk, &view)) return;
  if (!TileSpanOf(view.box, view.z).Usable()) {
    RestoreTileView(p, view);
    return;
  }
  PackedDib* blank = LoadPngResource(u"BLANKTILE");
  // The map, and a second one beneath the chosen 2012-era colour maps.
  const int style = cjbk->PresetStyle;
  std::vector<int> styles = {style};
  const int low = style & 0xFF;
  if ((style & kOldMapUnderBit) && (low == 2 || low == 3 || low == 4)) styles.push_back((style & ~0xFF) | 1);
  DrawPresetPasses(p, *cjbk, view, view.z, styles, kPassBlankOn404 | kPassNeedsBytes | kPassHoldInTransition,
                   cjbk->BlendMode, cjbk->BlendLevel, blank, &CatalogueTile);
  CloseTileView(p, *cjbk, view, blank);
}

void DrawGsiLegacyTiles(OrvPaint& p) {
  if (p.CheckAbort()) return;
  OrvCJBK* cjbk = WebTileObjectOf(p);
  if (cjbk == nullptr || cjbk->Alpha == 100) return;
  TileView view;
  if (!OpenTileView(p, *cjbk, &view)) return;
  PackedDib* blank = LoadPngResource(u"BLANKTILE");
  const bool composite = p.settings.cjBkGp != 0;
  int option = composite ? 0 : cjbk->LegacyStyle;
  int z = view.z;
  for (;;) {
    std::vector<int> styles = {option};
    // The seasonal maps at zooms 9 to 14 get the colour map 2 over them.
    if (!composite && option >= 4 && option <= 6 && z >= 9 && z <= 14) styles.push_back(2);
    const bool drawn = DrawPresetPasses(p, *cjbk, view, z, styles, kPassLegacyComposite, 0, 0, blank, &LegacyTile);
    if (drawn || p.CheckAbort()) break;
    // Nothing drawn: zoom 18 falls back to 17, the coloured maps 2 and 3 at
    // zooms 15 to 17 to the plain map.
    if (z == 18) {
      z = 17;
    } else if ((option == 2 || option == 3) && z >= 15 && z <= 17) {
      option = 0;
    } else {
      break;
    }
  }
  CloseTileView(p, *cjbk, view, blank);
}

namespace {

// Outputs above these resolutions (a print, any output) draw no overlay
// layers on a sheet larger than A3 unless the paint lifts the tile limit.
constexpr int kLargePrintDpi = 100;
constexpr int kLargeOutputDpi = 200;

// Set while the overlay layers draw: a project drawn within them reaches
// stage 42 again and must not draw the layers once more.
bool g_drawingOverlays = false;

bool OverlayOutputTooLarge(OrvPaint& p) {
  if (p.noTileLimit != 0 || p.dpi <= 0) return false;
  if (!(IsPrintingPaint(p) && p.dpi > kLargePrintDpi) && !(p.dpi > kLargeOutputDpi)) return false;
  return FitsPrintSheet(p.dpi, p.clientRect.Width(), p.clientRect.Height()) == 0;
}

}  // namespace

void DrawKmlLinkOverlays(OrvPaint& p) {
  if (g_drawingOverlays || p.CheckAbort() || p.settings.cjBkGp != 0) return;
  OrvCJBK* cjbk = WebTileObjectOf(p);
  if (cjbk == nullptr || cjbk->OverlayLinks.empty()) return;
  if (!InScaleRange(p, cjbk->Scale) || OverlayOutputTooLarge(p)) return;
  TileLonLatRect box;
  if (!BindViewLonLat(p, &box)) {
    p.RestoreViewTransform();
    return;
  }
  g_drawingOverlays = true;
  const int drawn = cjbk->DrawOverlayLayers(p, QyDRect(box.x1, box.y1, box.x2, box.y2), 0);
  g_drawingOverlays = false;
  p.RestoreViewTransform();
  if (drawn) p.tileDrawn = 1;
  UpdateGsiCredit(p);
}
