// The overlay link layers of the web-tile background: KML link layers (a KML
// or KMZ document whose network links with regions lead to further
// documents, as in a KML image pyramid, followed while their regions are in
// the view and large enough on the screen) and BBOX layers (a server that
// answers the view's bounding box with a KML document of ground overlays).
// Documents and images are fetched synchronously during the paint; the
// images are kept in the tile cache folders "CJ4/kml2/" and "CJ4/kml/" and
// in the tile memory cache. Every failure is silent: the layer or the
// overlay is just not drawn.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_temp_file.h"
#include "foundation/qy_temp_name.h"
#include "foundation/qy_unzip.h"
#include "geometry/qy_plane_geom.h"
#include "graphics/packed_dib_copy.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"
#include "render/backdraw/tile_decoders.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_draw_state.h"
#include "webmap/kml_overlay_documents.h"
#include "webmap/orv_cjbk.h"
#include "webmap/tile_cache_trim.h"
#include "webmap/tile_download.h"
#include "webmap/tile_image_loader.h"
#include "webmap/tile_image_loader.h"
#include "webmap/tile_memory_cache.h"
#include "webmap/tile_cache_file.h"

namespace {

constexpr int kKmlLinkKind = 2;
constexpr int kStatusOk = 200;
constexpr int kOpaque = 255;
// Documents that link to each other with regions always in view would be
// followed without end; past this many nested documents a link is not.
constexpr int kMaxLinkNesting = 32;
// White, the colour key of an image that names no transparent colour.
constexpr uint32_t kWhite = 0xFFFFFF;

// Nor may they be followed without end side by side: one walk (a layer's
// document and everything it links, within one paint) draws each address
// once and at most this many documents in all, more than a region pyramid
// in one view ever needs.
constexpr int kMaxLinkDocuments = 1024;

int g_linkNesting = 0;
int g_linkDocuments = 0;
std::set<std::u16string> g_linkVisited;

struct NestingScope {
  NestingScope() { ++g_linkNesting; }
  ~NestingScope() { --g_linkNesting; }
};

bool Contains(const std::u16string& text, const char16_t* part) { return text.find(part) != std::u16string::npos; }


// Both corners beyond one and the same edge of the view.
bool LiesOutside(const QyDRect& box, const QyDRect& view) {
  return (QyOutcodeXY(box.x1, box.y1, view) & QyOutcodeXY(box.x2, box.y2, view)) != 0;
}

// A downloaded scratch file, deleted when the drawing of its layer ends.
struct ScratchFile {
  std::u16string path;
  ~ScratchFile() {
    if (!path.empty()) QyDeleteFile(path, 0);
  }
  void Delete() {
    if (!path.empty()) QyDeleteFile(path, 0);
    path.clear();
  }
};

// A freshly downloaded image file decoded as PNG, else as JPEG, converted as
// the loader converts images of fewer than 24 bits; null when neither reads.
PackedDib* DecodeDownloadedImage(const std::u16string& path, int32_t* colour) {
  uint32_t transparent = 0;
  int paletteIndex = -1;
  PackedDib* image = DecodePngTile(path, &transparent, &paletteIndex);
  if (image == nullptr) {
    LoadJpegTile(nullptr, path, &image);
    transparent = 0;
  }
  if (image == nullptr) return nullptr;
  *colour = static_cast<int32_t>(transparent);
  if (image->biBitCount < 24) {
    const int32_t code = *colour < 0 && paletteIndex >= 0 ? static_cast<int32_t>(kColorWordGiven | paletteIndex) : 0;
    image = ConvertTileImage(image, nullptr, nullptr, code);
  }
  return image;
}

// The image of an overlay address: from the memory cache or its cache file
// in the folder, else downloaded into the cache file and decoded (after any
// answer, or only after a 200). The memory cache keeps the image; a cache
// file that does not decode is deleted so that the next paint tries again.
PackedDib* OverlayImage(OrvCJBK& cjbk, const std::u16string& folder, const std::u16string& href, bool anyStatus,
                        int32_t* colour) {
  const std::u16string path = folder + HashNameOfText(href);
  const int format = Contains(href, u".jpg") ? OrvCJBK::kFormatJpeg : OrvCJBK::kFormatPng;
  PackedDib* image =
      cjbk.LoadTileImage(path, OrvCJBK::kLoadCacheFile | OrvCJBK::kLoadConvertBelow24, format, colour);
  if (image == kTileMissingMarker) return nullptr;
  if (image != nullptr) return image;
  // A link planted in the cache is refused, not written through.
  std::unique_ptr<QyFile> file(CreateTileCacheFile(TileCacheFolder(), path));
  if (!file) return nullptr;
  const int status = HttpDownloadToFile(href, file.get(), nullptr, nullptr, nullptr, plat::TransferKind::kDocument);
  file.reset();
  if (anyStatus ? status != 0 : status == kStatusOk) image = DecodeDownloadedImage(path, colour);
  if (image == nullptr) {
    QyDeleteFile(path, 0);
    return nullptr;
  }
  OrvCJBK::PutTileImage(path, image, *colour);
  return image;
}

// Draws the image into the box's corners (lower left, upper left, upper
// right, lower right), keyed by its own transparent colour when it has one,
// with the layer's opacity when that is 1 to 254.
void DrawOverlayImage(OrvPaint& p, const PackedDib* image, int32_t colour, const QyDRect& box, int opacity) {
  const _FPOINT corners[4] = {_FPOINT(box.x1, box.y1), _FPOINT(box.x1, box.y2), _FPOINT(box.x2, box.y2),
                              _FPOINT(box.x2, box.y1)};
  const bool keyed = colour < 0;
  const uint32_t key = keyed ? static_cast<uint32_t>(colour) & 0xFFFFFF : kWhite;
  const int opacityMode = opacity >= 1 && opacity < kOpaque ? 1 : 0;
  p.DrawRasterImage(image, corners, key, keyed ? 1 : 0, opacityMode, opacity);
}

}  // namespace

int OrvCJBK::DrawOverlayLayers(OrvPaint& p, const QyDRect& view, int flags) {
  std::unique_ptr<OrvPaintDrawState> state = p.SaveDrawState();
  std::u16string credit;
  bool drawn = false;
  for (size_t i = OverlayLinks.size(); i-- > 0;) {
    OverlayLinkLayer& layer = OverlayLinks[i];
    if (layer.shown <= 0) continue;
    const QyDRect region(layer.region[0], layer.region[1], layer.region[2], layer.region[3]);
    if (layer.linkKind == kKmlLinkKind && region.Width() > 0 && LiesOutside(region, view)) continue;
    // Each layer's credit is its own: a BBOX layer names no overlay, so the
    // name a KML link layer left must not become its credit.
    overlayCredit.clear();
    const int count = layer.linkKind == kKmlLinkKind ? DrawKmlLink(p, layer.url, view, layer.opacity, flags)
                                                     : DrawBBoxLayer(p, layer.url, view, layer.opacity);
    if (count <= 0) continue;
    drawn = true;
    std::vector<OrvScreenOverlay*> overlays;
    for (const auto& overlay : layer.screenOverlays) overlays.push_back(overlay.get());
    p.AddScreenOverlays(overlays);
    if (!credit.empty()) credit += u"  ";
    credit += !overlayCredit.empty() ? overlayCredit : layer.title;
  }
  p.RestoreDrawState(*state);
  if (!credit.empty()) SetCaption(credit.c_str());
  return drawn ? 1 : 0;
}

int OrvCJBK::DrawKmlLink(OrvPaint& p, const std::u16string& url, const QyDRect& view, int opacity, int flags) {
  const KmlOverlayReader reader = GetKmlOverlayReader();
  if (reader == nullptr || g_linkNesting >= kMaxLinkNesting || url.empty()) return 0;
  if (g_linkNesting == 0) {
    g_linkVisited.clear();
    g_linkDocuments = 0;
  }
  if (!g_linkVisited.insert(url).second || ++g_linkDocuments > kMaxLinkDocuments) return 0;
  const NestingScope nesting;
  ScratchFile downloaded;
  std::u16string document = url;
  if (Contains(url, u"http")) {
    downloaded.path = QyMakeUniquePath(u"KmlLink", u".kml");
    if (downloaded.path.empty()) return 0;
    std::unique_ptr<QyFile> file(QyCreateFile(downloaded.path));
    if (!file) {
      downloaded.path.clear();
      return 0;
    }
    const int status = HttpDownloadToFile(url, file.get(), nullptr, nullptr, nullptr, plat::TransferKind::kDocument);
    file.reset();
    if (status != kStatusOk) return 0;
    document = downloaded.path;
  }
  if (p.CheckAbort()) return 0;
  // The archive's extracted document lives as long as the unzipper.
  QyUnzip unzip(0);
  if (Contains(url, u".kmz") && unzip.Open(document) > 0) {
    std::vector<std::u16string> names;
    unzip.GetEntryNames(names);
    std::u16string extracted;
    const int entry = QyKmzDocumentEntry(names);
    if (entry >= 0 && unzip.ExtractToTemp(names[static_cast<size_t>(entry)], extracted)) {
      document = extracted;
      downloaded.Delete();
    }
  }
  const std::unique_ptr<KmlOverlayDocument> kml = reader(document, url);
  if (!kml) return 0;

  int total = 0;
  for (const KmlOverlayLink& link : kml->links) {
    if (link.region.Width() <= 0) {
      total += DrawKmlLink(p, link.href, view, opacity, flags);
      continue;
    }
    if (LiesOutside(link.region, view)) continue;
    if (p.CheckAbort()) return 0;
    // Too small on the screen: neither this link nor the ones after it.
    if (p.MapLengthToPixels(link.region.Width(), 1) < link.minLodPixels + 1) break;
    total += DrawKmlLink(p, link.href, view, opacity, flags);
  }
  if (total > 0) return total;

  // Nothing linked was drawn: the document's own features and overlays.
  {
    std::unique_ptr<OrvPaintDrawState> state = p.SaveDrawState();
    kml->DrawFeatures(p, opacity);
    p.RestoreDrawState(*state);
  }
  const std::u16string folder = TileCacheFolderCJ4() + u"kml2/";
  int count = 0;
  for (size_t i = kml->overlays.size(); i-- > 0;) {
    const KmlOverlayImage& overlay = kml->overlays[i];
    if (LiesOutside(overlay.box, view)) continue;
    if (p.CheckAbort()) return 0;
    int32_t colour = 0;
    PackedDib* image = OverlayImage(*this, folder, overlay.href, true, &colour);
    if (image == nullptr) continue;
    const int height = std::abs(image->biHeight);
    if (overlay.x >= 0 && overlay.y >= 0 && overlay.w >= 1 && overlay.h >= 1) {
      PackedDib* part = QyDibCopyArea(image, overlay.x, height - overlay.y - overlay.h, overlay.w, overlay.h, 0, 0);
      if (part == nullptr) continue;
      DrawOverlayImage(p, part, colour, overlay.box, opacity);
      QyDibFree(part);
    } else {
      DrawOverlayImage(p, image, colour, overlay.box, opacity);
    }
    overlayCredit = overlay.name;
    ++count;
  }
  return count;
}

int OrvCJBK::DrawBBoxLayer(OrvPaint& p, const std::u16string& baseUrl, const QyDRect& view, int opacity) {
  const KmlOverlayReader reader = GetKmlOverlayReader();
  if (reader == nullptr) return 0;
  char box[160];
  std::snprintf(box, sizeof box, "?BBOX=%.9f,%.9f,%.9f,%.9f", view.x1, view.y1, view.x2, view.y2);
  const std::u16string url = baseUrl + plat::FromUtf8(box);
  ScratchFile answer;
  std::unique_ptr<CFile> file(QyCreateTempMemFile(answer.path, 0));
  const int status = HttpDownloadToFile(url, file.get(), nullptr, nullptr, nullptr, plat::TransferKind::kDocument);
  file.reset();
  if (status != kStatusOk || answer.path.empty()) return 0;
  // The answer's image addresses are taken as it gives them.
  const std::unique_ptr<KmlOverlayDocument> kml = reader(answer.path, std::u16string());
  if (!kml) return 0;
  const std::u16string folder = TileCacheFolderCJ4() + u"kml/";
  int count = 0;
  for (size_t i = kml->overlays.size(); i-- > 0;) {
    const KmlOverlayImage& overlay = kml->overlays[i];
    int32_t colour = 0;
    if (PackedDib* image = OverlayImage(*this, folder, overlay.href, false, &colour))
      DrawOverlayImage(p, image, colour, overlay.box, opacity);
    ++count;
  }
  return count;
}
