#include "webmap/tile_painting.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>

#include "crs/coord_info.h"
#include "crs/view_transform.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_path_inside.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_private_folder.h"
#include "platform/plat_crypto.h"
#include "platform/plat_gdi.h"
#include "raster/orv_image.h"
#include "render/paint/orv_paint.h"
#include "webmap/orv_cjbk.h"
#include "core/orv_base.h"
#include "webmap/tile_cache_trim.h"
#include "webmap/tile_download.h"
#include "graphics/dib_surface.h"
#include "render/backdraw/tile_support.h"
#include "webmap/tile_image_loader.h"
#include "webmap/tile_memory_cache.h"

namespace {

constexpr int kPollMs = 100;
constexpr int kLocalFolderAppended = 0x10;

DibSurface& ThreadTileSurface() {
  thread_local DibSurface surface;
  return surface;
}

}  // namespace

bool IsPrintingPaint(const OrvPaint& p) { return p.dpi != p.deviceDpi; }

void DrawTileImage(OrvPaint& p, const PackedDib* tile, const TileLonLatRect& rect, bool overlay, int blendMode,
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
  DibSurface& surface = ThreadTileSurface();
  if (blend && (bits == 24 || bits == 32) && surface.Fit(p.dc, w, h)) {
    surface.FillPremultiplied(tile, overlay, RGB(255, 255, 255));
    BLENDFUNCTION function{AC_SRC_OVER, 0, static_cast<BYTE>(opacity), AC_SRC_ALPHA};
    GdiAlphaBlend(p.dc, r.left, r.top, r.right - r.left, r.bottom - r.top, surface.memory, 0, 0, w, h, function);
    return;
  }
  SetStretchBltMode(p.dc, COLORONCOLOR);
  StretchDIBits(p.dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, w, h, QyDibBits(tile),
                reinterpret_cast<const BITMAPINFO*>(tile), DIB_RGB_COLORS, SRCCOPY);
}


TileComposite::~TileComposite() { Close(); }

bool TilesWantComposite(OrvPaint& p, int z, long long columns, long long rows, const char16_t* budgetKey, int gp,
                        bool transitionRule) {
  const long long budget = static_cast<long long>(QyGetProfileInt(u"SystemEnvMgr", budgetKey, 128)) * 1048576;
  const long long bytes = columns * 256 * (rows * 256) * 3;
  if (!(bytes < budget)) return false;
  if (IsPrintingPaint(p) && gp <= 1) return false;
  if (transitionRule ? gp > 0 : gp != 0) return true;
  if (gp != 0) return transitionRule && p.transitionDc != nullptr;
  int oneZoom = QyGetProfileInt(u"CJTILE", u"CJBKOneZOOM", 18);
  if (p.viewCrs != nullptr && p.viewCrs->IsDegrees()) oneZoom = 0;
  if (oneZoom > 0 && z >= oneZoom) return true;
  if (p.viewTransform->WebMercatorMode() != 0) return true;
  return transitionRule && p.transitionDc != nullptr;
}

bool TileComposite::Open(long long w, long long h, uint32_t fill) {
  Close();
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return false;
  image_ = OrvAllocDib(static_cast<int>(w), static_cast<int>(h), 24, 0);
  if (image_ == nullptr) return false;
  const size_t stride = QyDibHeaderStride(*image_);
  uint8_t* bits = QyDibBits(image_);
  fill &= 0xFFFFFF;
  if (fill == 0xFFFFFF) {
    std::memset(bits, 0xFF, stride * static_cast<size_t>(h));
    return true;
  }
  // Blue, green, red of the colour reference.
  const uint8_t bgr[3] = {static_cast<uint8_t>(fill >> 16), static_cast<uint8_t>(fill >> 8), static_cast<uint8_t>(fill)};
  for (size_t x = 0; x < static_cast<size_t>(w); ++x) std::memcpy(bits + 3 * x, bgr, 3);
  for (long long y = 1; y < h; ++y) std::memcpy(bits + stride * static_cast<size_t>(y), bits, stride);
  return true;
}

void TileComposite::Close() {
  QyDibFree(image_);
  image_ = nullptr;
  received_ = false;
}

long long TileComposite::Height() const { return image_ != nullptr ? std::abs(image_->biHeight) : 0; }

void TileComposite::Paste(const PackedDib* tile, long long left, long long top, const uint32_t* key) {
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
  // The tile's columns inside the composite.
  const long long first = std::max(0LL, -left), last = std::min<long long>(tw, cw - left);
  for (int ty = 0; ty < th && first < last; ++ty) {
    const long long cy = top + ty;  // rows from the top
    if (cy < 0 || cy >= ch) continue;
    const int sourceRow = tile->biHeight > 0 ? th - 1 - ty : ty;
    const uint8_t* s = in + static_cast<size_t>(sourceRow) * inStride;
    uint8_t* d = out + static_cast<size_t>(ch - 1 - cy) * outStride;
    if (bits == 24 && key == nullptr) {
      std::memcpy(d + (left + first) * 3, s + first * 3, static_cast<size_t>(last - first) * 3);
      continue;
    }
    for (long long tx = first; tx < last; ++tx) {
      const uint8_t* px = nullptr;
      if (bits == 8) {
        if (s[tx] >= colours) continue;
        px = table + 4 * s[tx];
      } else if (bits == 24) {
        px = s + static_cast<size_t>(tx) * 3;
      } else {
        px = s + static_cast<size_t>(tx) * 4;
        if (px[3] < 128) continue;
      }
      // Blue, green, red against the key's red, green, blue.
      if (key != nullptr && (static_cast<uint32_t>(px[2]) | static_cast<uint32_t>(px[1]) << 8 |
                             static_cast<uint32_t>(px[0]) << 16) == (*key & 0xFFFFFF))
        continue;
      std::memcpy(d + (left + tx) * 3, px, 3);
    }
  }
  received_ = true;
}

std::u16string ProjectTileCacheFolder(const OrvBase* member, const std::u16string& folder) {
  if (folder.empty()) return {};
  // A name inside the folder is resolved, so that the folder itself counts.
  std::u16string inside = folder;
  if (inside.back() != u'/' && inside.back() != u'\\') inside += u'/';
  inside += u"x";
  std::vector<std::u16string> bases;
  if (OrvBase* project = member != nullptr ? member->GetOwnerProject() : nullptr) {
    const std::u16string projectFolder = QySplitPath(project->GetPathName()).GetFolder();
    if (!projectFolder.empty()) bases.push_back(projectFolder);
  }
  const std::u16string cache = plat::GetUserCacheFolder();
  if (!cache.empty()) bases.push_back(cache);
  for (const std::u16string& base : bases) {
    const std::u16string resolved = QyResolveInsideFolder(base, inside);
    if (resolved.empty()) continue;
    const std::u16string found = resolved.substr(0, resolved.size() - 1);
    if (QyIsDirectory(found)) return found;
  }
  return {};
}

bool TileCacheRoot(OrvCJBK& cjbk, bool meshTiles, std::u16string* root) {
  const int mode = cjbk.TileFolderMode;
  const char16_t* folder = meshTiles ? u"CJ3/" : u"CJ4/";
  const std::u16string own = meshTiles ? TileCacheFolderCJ3() : TileCacheFolderCJ4();
  if (cjbk.TileFolder.empty() || !QyIsDirectory(cjbk.TileFolder)) {
    *root = own;
    if (mode == 0) cjbk.SetTileFolder(nullptr, 0);
  } else if (mode != 0) {
    *root = cjbk.TileFolder + folder;  // read only
  } else {
    const std::u16string allowed = ProjectTileCacheFolder(&cjbk, cjbk.TileFolder);
    *root = allowed.empty() ? own : allowed + folder;
  }
  const int localMode = mode != 0 ? (mode | kLocalFolderAppended) : 0;
  const bool online = localMode == 0;
  if (online && !plat::MakeOwnFolder(*root)) {
    const std::u16string cache = plat::GetUserCacheFolder();
    *root = cache.empty() ? std::u16string() : cache + folder;
    if (root->empty() || !plat::MakeOwnFolder(*root)) {
      root->clear();
      return false;
    }
  }
  return online;
}

bool BindViewCrs(OrvPaint& p, CoordInfo* crs, QyDRect* box) {
  if (p.viewCrs != nullptr && p.ViewCornersToLayerCrs(crs, 1, nullptr, 0) < 0) return false;
  const double cx[2] = {p.clientRect.x1, p.clientRect.x2}, cy[2] = {p.clientRect.y1, p.clientRect.y2};
  *box = QyDRect{1e300, 1e300, -1e300, -1e300};
  for (double x : cx)
    for (double y : cy) {
      _FPOINT m;
      p.DeviceToMap(_FPOINT(x, y), m);
      box->x1 = std::min(box->x1, m.x);
      box->x2 = std::max(box->x2, m.x);
      box->y1 = std::min(box->y1, m.y);
      box->y2 = std::max(box->y2, m.y);
    }
  return std::isfinite(box->x1) && std::isfinite(box->y1) && std::isfinite(box->x2) && std::isfinite(box->y2);
}

bool BindViewLonLat(OrvPaint& p, TileLonLatRect* box) {
  CoordInfo geographic;
  geographic.SetCoordType(kCoordDegrees);
  QyDRect r;
  if (!BindViewCrs(p, &geographic, &r)) return false;
  *box = TileLonLatRect{r.x1, r.y1, r.x2, r.y2};
  return true;
}

double ViewTilePixels(OrvPaint& p) {
  const double tileDpi = IsPrintingPaint(p) ? p.settings.cjBkDpiPrint : p.settings.cjBkDpi;
  return TilePixelWidth(p.clientRect.x1, p.clientRect.x2, p.dpi, tileDpi);
}

TileSpan TileSpanOf(const TileLonLatRect& box, int z) {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  TileSpan s;
  if (!RectToTileRange(box, z, &minX, &minY, &maxX, &maxY)) return s;
  // A box that is no number covers no tile.
  if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY)) return s;
  s.x0 = static_cast<long long>(std::floor(minX)), s.x1 = static_cast<long long>(std::floor(maxX));
  s.y0 = static_cast<long long>(std::floor(minY)), s.y1 = static_cast<long long>(std::floor(maxY));
  return s;
}

void DrawCellOutlines(OrvPaint& p, const std::vector<TileLonLatRect>& cells) {
  if (p.dc == nullptr) return;
  // The polyline clips to the view window of the longitude/latitude frame;
  // the bound layer's window comes back afterwards.
  const QyDRect window = p.viewWindow, wide = p.wideViewWindow;
  _FPOINT corners[5];
  std::copy(std::begin(p.viewCorners), std::end(p.viewCorners), corners);
  const double unitsPerPixel = p.mapUnitsPerPixel, thinX = p.thinX, thinY = p.thinY;
  p.BindViewWindow();
  HGDIOBJ previous = SelectObject(p.dc, GetStockObject(BLACK_PEN));
  for (const TileLonLatRect& r : cells) {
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

bool NextFinishedDownload(OrvPaint& p, OrvCJBK& cjbk, TileDownload* record) {
  while (cjbk.PendingDownloadCount() > 0 && !p.CheckAbort()) {
    int busy = 0;
    const std::uint64_t seen = cjbk.downloadPool != nullptr ? cjbk.downloadPool->DoneGeneration() : 0;
    if (cjbk.TakeFinishedDownload(record, &busy)) return true;
    if (busy < 1) return false;
    // Wait for the next download to finish, at most one poll interval.
    cjbk.downloadPool->WaitForDone(seen, kPollMs);
  }
  return false;
}

std::u16string Sha1TileName(const std::u16string& text) {
  const std::vector<uint8_t> bytes = Utf16LeBytes(text);
  const plat::Sha1Digest digest = plat::Sha1Of(bytes.data(), bytes.size());
  static const char16_t kHex[] = u"0123456789abcdef";
  std::u16string name;
  for (uint8_t b : digest) {
    name.push_back(kHex[b >> 4]);
    name.push_back(kHex[b & 0xF]);
  }
  return name;
}

