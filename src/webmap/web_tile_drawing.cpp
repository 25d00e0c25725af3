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
#include "raster/backdraw/tile_decoders.h"
#include "raster/backdraw/tile_support.h"
#include "raster/orv_image.h"
#include "render/paint/orv_paint.h"
#include "webmap/gsi_tile_catalogue.h"
#include "webmap/orv_cjbk.h"
#include "crs/tile_arithmetic.h"
#include "webmap/tile_cache_trim.h"
#include "webmap/tile_image_loader.h"
#include "webmap/tile_memory_cache.h"

namespace {

constexpr int kMaxTileSpan = 1000;
constexpr int kLocalCj4Appended = 0x10;
constexpr int kPollMs = 100;
constexpr int kRedecodeWaitMs = 1000;
constexpr int kOldMapUnderBit = 0x10000000;

std::u16string Num(long long v) {
  char b[32];
  std::snprintf(b, sizeof b, "%lld", v);
  return plat::FromUtf8(b);
}

bool IsPrinting(const OrvPaint& p) { return p.dpi != p.deviceDpi; }

// Applies the overprint mode of the stage number while the drawing runs and
// ends the layer pass when it goes out of scope.
class LayerScope {
 public:
  LayerScope(OrvPaint& p, OrvBase* object, int number, int flag) : p_(p), flag_(flag) {
    p_.ApplyOverprintMode(object, number, 0);
  }
  ~LayerScope() { p_.EndLayer(flag_); }

 private:
  OrvPaint& p_;
  int flag_;
};

// Runs the range check with the renderer's scale control forced on.
bool InScaleRange(OrvPaint& p, const ScaleDispControl& range) {
  const int saved = p.scaleControl;
  p.scaleControl = 1;
  const int in = p.IsInScaleRange(range);
  p.scaleControl = saved;
  return in != 0;
}

// One 32-bit DIB section in a memory device context, kept for the tiles of
// every paint on this thread and remade only when the tile size changes, so
// that drawing a tile allocates nothing.
struct TileSurface {
  HDC memory = nullptr;
  HBITMAP section = nullptr;
  HGDIOBJ previous = nullptr;
  uint8_t* bits = nullptr;
  int width = 0, height = 0;
  ~TileSurface() { Release(); }
  void Release() {
    if (memory != nullptr) {
      SelectObject(memory, previous);
      DeleteDC(memory);
    }
    if (section != nullptr) DeleteObject(section);
    memory = nullptr, section = nullptr, bits = nullptr, width = height = 0;
  }
  bool Fit(HDC like, int w, int h) {
    if (memory != nullptr && w == width && h == height) return true;
    Release();
    BITMAPINFO info{};
    info.bmiHeader.biSize = kDibHeaderSize;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    memory = CreateCompatibleDC(like);
    void* out = nullptr;
    section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &out, nullptr, 0);
    if (memory == nullptr || section == nullptr || out == nullptr) {
      Release();
      return false;
    }
    previous = SelectObject(memory, section);
    bits = static_cast<uint8_t*>(out);
    width = w, height = h;
    return true;
  }
};

// Copies a 24- or 32-bit tile into the surface with premultiplied alpha
// (white transparent on request).
void FillSurface(TileSurface& t, const PackedDib* tile, bool whiteTransparent) {
  const int w = tile->biWidth, h = std::abs(tile->biHeight), bits = tile->biBitCount, bytes = bits / 8;
  const uint32_t stride = QyDibStride(static_cast<uint64_t>(w) * bits);
  const uint8_t* in = QyDibBits(tile);
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = in + static_cast<size_t>(y) * stride;
    uint8_t* d = t.bits + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x) {
      const uint8_t* px = s + x * bytes;
      int a = bits == 32 ? px[3] : 255;
      if (whiteTransparent && px[0] == 255 && px[1] == 255 && px[2] == 255) a = 0;
      for (int c = 0; c < 3; ++c) d[4 * x + c] = static_cast<uint8_t>(px[c] * a / 255);
      d[4 * x + 3] = static_cast<uint8_t>(a);
    }
  }
}

TileSurface& ThreadTileSurface() {
  thread_local TileSurface surface;
  return surface;
}

// Draws the tile onto its longitude/latitude rectangle through the
// renderer's active (longitude/latitude) view transform.
void DrawTile(OrvPaint& p, const PackedDib* tile, const TileLonLatRect& rect, bool overlay, int blendMode,
              int blendLevel) {
  if (tile == nullptr || tile == kTileMissingMarker || p.dc == nullptr) return;
  _FPOINT nw, se;
  p.MapToDevice(_FPOINT(rect.x1, rect.y2), nw);
  p.MapToDevice(_FPOINT(rect.x2, rect.y1), se);
  if (!std::isfinite(nw.x) || !std::isfinite(nw.y) || !std::isfinite(se.x) || !std::isfinite(se.y)) return;
  RECT r{static_cast<int>(std::lround(std::min(nw.x, se.x))), static_cast<int>(std::lround(std::min(nw.y, se.y))),
         static_cast<int>(std::lround(std::max(nw.x, se.x))), static_cast<int>(std::lround(std::max(nw.y, se.y)))};
  if (r.right <= r.left || r.bottom <= r.top) return;
  const int opacity = blendMode != 0 && blendLevel > 0 ? std::min(blendLevel, 255) : 255;
  const int bits = tile->biBitCount;
  const int w = tile->biWidth, h = std::abs(tile->biHeight);
  // An opaque 24-bit picture (a tile or the composite) is copied straight
  // from its own rows; the others go through the 32-bit surface to blend.
  const bool blend = bits == 32 || overlay || opacity < 255;
  TileSurface& surface = ThreadTileSurface();
  if (blend && (bits == 24 || bits == 32) && surface.Fit(p.dc, w, h)) {
    FillSurface(surface, tile, overlay);
    BLENDFUNCTION function{AC_SRC_OVER, 0, static_cast<BYTE>(opacity), AC_SRC_ALPHA};
    GdiAlphaBlend(p.dc, r.left, r.top, r.right - r.left, r.bottom - r.top, surface.memory, 0, 0, w, h, function);
    return;
  }
  SetStretchBltMode(p.dc, COLORONCOLOR);
  StretchDIBits(p.dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, w, h, QyDibBits(tile),
                reinterpret_cast<const BITMAPINFO*>(tile), DIB_RGB_COLORS, SRCCOPY);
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
  if (!wanted || IsPrinting(p) || cjbk == nullptr) return;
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

struct TileSpan {
  long long x0 = 0, x1 = -1, y0 = 0, y1 = -1;
  bool Usable() const { return x1 >= x0 && y1 >= y0 && x1 - x0 <= kMaxTileSpan && y1 - y0 <= kMaxTileSpan; }
};

// Whether the tiles of the span go into one composite image: within the
// "CJMaxDib" budget (3 bytes a pixel), not while printing unless "CJBKGP" is
// above 1, and then by "CJBKGP" (above 0 for the list, any but 0 for the
// catalogue), at or above the zoom "CJBKOneZOOM" (not for geographic
// projects), in a Web Mercator view, or (with the rule) while the renderer
// holds a zoom transition.
bool WantsComposite(OrvPaint& p, int z, const TileSpan& span, bool transitionRule, bool legacyRule) {
  // The legacy paths: whenever "CJBKGP" is not 0, bounded only by the image.
  if (legacyRule) return p.settings.cjBkGp != 0;
  const long long budget = static_cast<long long>(QyGetProfileInt(u"SystemEnvMgr", u"CJMaxDib", 128)) * 1048576;
  const long long bytes = (span.x1 - span.x0 + 1) * 256 * ((span.y1 - span.y0 + 1) * 256) * 3;
  if (!(bytes < budget)) return false;
  const int gp = p.settings.cjBkGp;
  if (IsPrinting(p) && gp <= 1) return false;
  if (transitionRule ? gp > 0 : gp != 0) return true;
  if (gp != 0) return transitionRule && p.transitionDc != nullptr;
  int oneZoom = QyGetProfileInt(u"CJTILE", u"CJBKOneZOOM", 18);
  if (p.viewCrs != nullptr && p.viewCrs->IsDegrees()) oneZoom = 0;
  if (oneZoom > 0 && z >= oneZoom) return true;
  if (p.viewTransform->WebMercatorMode() != 0) return true;
  return transitionRule && p.transitionDc != nullptr;
}

PackedDib* CopyDib(const PackedDib* dib) {
  const size_t size = static_cast<size_t>(DibTotalSize(dib));
  PackedDib* copy = QyDibAlloc(size);
  if (copy != nullptr) std::memcpy(copy, dib, size);
  return copy;
}

// The composite image of a pass: every tile of the range pasted at its place
// in one 24-bit picture that starts white, drawn once at the end.
class TileComposite {
 public:
  TileComposite() = default;
  ~TileComposite() { QyDibFree(image_); }
  TileComposite(const TileComposite&) = delete;
  TileComposite& operator=(const TileComposite&) = delete;

  bool Open(long long columns, long long rows) {
    const long long w = columns * kTilePixels, h = rows * kTilePixels;
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return false;
    image_ = OrvAllocDib(static_cast<int>(w), static_cast<int>(h), 24, 0);
    if (image_ == nullptr) return false;
    std::memset(QyDibBits(image_), 0xFF, static_cast<size_t>(QyDibHeaderStride(*image_)) * static_cast<size_t>(h));
    return true;
  }
  bool Exists() const { return image_ != nullptr; }
  bool Received() const { return received_; }
  const PackedDib* Image() const { return image_; }

  // Pastes a tile with its top-left corner at (left, top) pixels from the
  // composite's top-left; pixels of a 32-bit tile under half alpha stay white.
  void Paste(const PackedDib* tile, long long left, long long top) {
    if (image_ == nullptr || tile == nullptr || tile == kTileMissingMarker) return;
    const int bits = tile->biBitCount;
    if (bits != 8 && bits != 24 && bits != 32) return;
    const int tw = tile->biWidth, th = std::abs(tile->biHeight);
    const int cw = image_->biWidth, ch = image_->biHeight;
    const uint32_t inStride = QyDibStride(static_cast<uint64_t>(tw) * bits);
    const uint32_t outStride = QyDibHeaderStride(*image_);
    const uint8_t* in = QyDibBits(tile);
    const uint8_t* table = QyDibColorTable(tile);
    const uint32_t colours = tile->biClrUsed != 0 ? tile->biClrUsed : 256u;
    uint8_t* out = QyDibBits(image_);
    for (int ty = 0; ty < th; ++ty) {
      const long long cy = top + ty;  // rows from the top
      if (cy < 0 || cy >= ch) continue;
      const int sourceRow = tile->biHeight > 0 ? th - 1 - ty : ty;
      const uint8_t* s = in + static_cast<size_t>(sourceRow) * inStride;
      uint8_t* d = out + static_cast<size_t>(ch - 1 - cy) * outStride;
      for (int tx = 0; tx < tw; ++tx) {
        const long long cx = left + tx;
        if (cx < 0 || cx >= cw) continue;
        const uint8_t* px = nullptr;
        if (bits == 8) {
          if (s[tx] >= colours) continue;
          px = table + 4 * s[tx];
        } else {
          px = s + static_cast<size_t>(tx) * (bits / 8);
          if (bits == 32 && px[3] < 128) continue;
        }
        std::memcpy(d + static_cast<size_t>(cx) * 3, px, 3);
      }
    }
    received_ = true;
  }

 private:
  static constexpr int kTilePixels = 256;
  PackedDib* image_ = nullptr;
  bool received_ = false;
};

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
    composite_.Open(span.x1 - span.x0 + 1, span.y1 - span.y0 + 1);
  }

  bool Drawn() const { return drawn_; }
  int Multi() const { return multi_; }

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
    QyCreateFolderTree(folder);
    QyDeleteFile(path, 0);
    QyFile* file = QyCreateFile(path);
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
    while (cjbk_.PendingDownloadCount() > 0 && !p_.CheckAbort()) {
      TileDownload record;
      int busy = 0;
      const std::uint64_t seen = cjbk_.downloadPool != nullptr ? cjbk_.downloadPool->DoneGeneration() : 0;
      if (!cjbk_.TakeFinishedDownload(&record, &busy)) {
        if (busy < 1) break;
        // Wait for the next download to finish, at most one poll interval.
        cjbk_.downloadPool->WaitForDone(seen, kPollMs);
        continue;
      }
      std::u16string path;
      if (record.targetFile != nullptr) {
        path = record.targetFile->GetFilePath();
        delete record.targetFile;
      }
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
    DrawTile(p_, composite_.Image(), whole, overlay_, blendMode_, blendLevel_);
  }

  // Tiles drawn straight onto the view while a transition was held, drawn
  // after it (the catalogue variant's rule).
  void DrawHeldTiles() {
    if (p_.transitionDc != nullptr) return;
    for (auto& [image, x, y] : held_) {
      DrawTile(p_, image, Rect(x, y), overlay_, blendMode_, blendLevel_);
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
      DrawTile(p_, image, Rect(x, y), overlay_, blendMode_, blendLevel_);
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
  bool drawn_ = false;
  TileSpan span_;
  TileComposite composite_;
  struct HeldTile {
    PackedDib* image;
    long long x, y;
  };
  std::vector<HeldTile> held_;
};

// The cache root of the tile drawings: the user's tile folder when it
// exists, else the cache folder (which clears a stale user folder in online
// mode); created in online mode. Answers whether the drawing is online.
bool TileCacheRoot(OrvCJBK& cjbk, std::u16string* root) {
  const int mode = cjbk.TileFolderMode;
  if (cjbk.TileFolder.empty() || !QyIsDirectory(cjbk.TileFolder)) {
    *root = TileCacheFolderCJ4();
    if (mode == 0) cjbk.SetTileFolder(nullptr, 0);
  } else {
    *root = cjbk.TileFolder + u"CJ4/";
  }
  const int localMode = mode != 0 ? (mode | kLocalCj4Appended) : 0;
  const bool online = localMode == 0;
  if (online) QyCreateFolderTree(*root);
  return online;
}

// Re-binds the renderer to longitude and latitude and answers the view's
// box in degrees and the zoom of the tiles for it; false (the renderer
// restored where it was re-bound) when the frame or the zoom fails.
bool ChooseViewTiles(OrvPaint& p, OrvCJBK& cjbk, TileLonLatRect* box, int* zoom) {
  CoordInfo geographic;
  geographic.SetCoordType(kCoordDegrees);
  if (p.viewCrs != nullptr && p.ViewCornersToLayerCrs(&geographic, 1, nullptr, 0) < 0) return false;
  const double cx[2] = {p.clientRect.x1, p.clientRect.x2}, cy[2] = {p.clientRect.y1, p.clientRect.y2};
  *box = TileLonLatRect{1e300, 1e300, -1e300, -1e300};
  for (double x : cx)
    for (double y : cy) {
      _FPOINT ll;
      p.DeviceToMap(_FPOINT(x, y), ll);
      box->x1 = std::min(box->x1, ll.x);
      box->x2 = std::max(box->x2, ll.x);
      box->y1 = std::min(box->y1, ll.y);
      box->y2 = std::max(box->y2, ll.y);
    }
  const double tileDpi = IsPrinting(p) ? p.settings.cjBkDpiPrint : p.settings.cjBkDpi;
  const double pixels = TilePixelWidth(p.clientRect.x1, p.clientRect.x2, p.dpi, tileDpi);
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
};

// The scale range, the cache root and the view's tiles; false when nothing
// is to be drawn.
bool OpenTileView(OrvPaint& p, OrvCJBK& cjbk, TileView* view) {
  if (!InScaleRange(p, cjbk.Scale)) return false;
  view->online = TileCacheRoot(cjbk, &view->root);
  return ChooseViewTiles(p, cjbk, &view->box, &view->z);
}

// Ends a tile drawing: the downloads, the blank tile, the view transform,
// then the credit line.
void CloseTileView(OrvPaint& p, OrvCJBK& cjbk, PackedDib* blank) {
  cjbk.AbortDownloads();
  QyDibFree(blank);
  p.RestoreViewTransform();
  UpdateGsiCredit(p);
}

TileSpan SpanOf(const TileLonLatRect& box, int z) {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  RectToTileRange(box, z, &minX, &minY, &maxX, &maxY);
  TileSpan s;
  s.x0 = static_cast<long long>(std::floor(minX)), s.x1 = static_cast<long long>(std::floor(maxX));
  s.y0 = static_cast<long long>(std::floor(minY)), s.y1 = static_cast<long long>(std::floor(maxY));
  return s;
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

// The closed outline of every tile of the span, with the stock black pen.
void DrawTileOutlines(OrvPaint& p, const TileSpan& span, int z) {
  if (p.dc == nullptr) return;
  // The polyline clips to the view window of the longitude/latitude frame;
  // the bound layer's window comes back afterwards.
  const QyDRect window = p.viewWindow, wide = p.wideViewWindow;
  _FPOINT corners[5];
  std::copy(std::begin(p.viewCorners), std::end(p.viewCorners), corners);
  const double unitsPerPixel = p.mapUnitsPerPixel, thinX = p.thinX, thinY = p.thinY;
  p.BindViewWindow();
  HGDIOBJ previous = SelectObject(p.dc, GetStockObject(BLACK_PEN));
  for (long long y = span.y0; y <= span.y1; ++y)
    for (long long x = span.x0; x <= span.x1; ++x) {
      TileLonLatRect r;
      TileToLonLatRect(static_cast<int>(x), static_cast<int>(y), z, &r);
      p.MoveTo(_FPOINT(r.x1, r.y1));
      p.LineToThinned(_FPOINT(r.x1, r.y2));
      p.LineToThinned(_FPOINT(r.x2, r.y2));
      p.LineToThinned(_FPOINT(r.x2, r.y1));
      p.LineTo(_FPOINT(r.x1, r.y1));
      p.FlushPolyline();
    }
  SelectObject(p.dc, previous);
  p.viewWindow = window, p.wideViewWindow = wide;
  std::copy(std::begin(corners), std::end(corners), std::begin(p.viewCorners));
  p.mapUnitsPerPixel = unitsPerPixel, p.thinX = thinX, p.thinY = thinY;
}

// The 40 lowercase hexadecimal digits of the SHA-1 of the text's UTF-16
// code units (little-endian, no terminator).
std::u16string LegacyCacheName(const std::u16string& text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  const plat::Sha1Digest digest = plat::Sha1Of(bytes.data(), bytes.size());
  static const char16_t kHex[] = u"0123456789abcdef";
  std::u16string name;
  for (uint8_t b : digest) {
    name.push_back(kHex[b >> 4]);
    name.push_back(kHex[b & 0xF]);
  }
  return name;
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
  // Selections 1 to 9 (the mesh tiles) are not drawn by this build.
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
    const TileSpan span = SpanOf(view.box, z);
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
    DrawTileOutlines(p, last, lastZ);
  CloseTileView(p, *cjbk, blank);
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
  const TileSpan span = SpanOf(view.box, z);
  if (!span.Usable()) return false;
  bool drawn = false;
  for (size_t i = 0; i < styles.size() && !p.CheckAbort(); ++i) {
    const bool overlay = i > 0;
    const int multi = PassDownloads(cjbk, span, z);
    TilePass pass(p, cjbk, z, overlay, blendMode, blendLevel, blank, multi, variant);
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
    tile->path = tile->folder + LegacyCacheName(wouldBe);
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
  if (!SpanOf(view.box, view.z).Usable()) {
    p.RestoreViewTransform();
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
  CloseTileView(p, *cjbk, blank);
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
  CloseTileView(p, *cjbk, blank);
}

void DrawKmlLinkOverlays(OrvPaint& p) {
  // The overlay link layers (KML network links and BBOX layers) are not
  // drawn by this build; with none to draw there is nothing to do either way.
  (void)p;
}
