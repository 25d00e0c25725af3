/*
 * Sets up and tears down the web-tile background and answers its settings: tile folder, caption,
 * map selection, service addresses and zoom limit. The caption is made on demand: MeshSetNames
 * empties Caption and sets the title and level, and GetCaption joins them and keeps the text until
 * Caption is emptied again. HasMapSelection decides whether MeshSetNames goes by MeshMapSelect or
 * by ServiceKind.
 */
#include "webmap/orv_cjbk.h"

#include <algorithm>
#include <cstdio>

#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "webmap/tile_memory_cache.h"

namespace {

constexpr char16_t kSection[] = u"CJBK";
constexpr int kTopZoom = 18;

}  // namespace

const char16_t* const OrvCJBK::kTileFolderModeOnly = reinterpret_cast<const char16_t*>(1);

OrvCJBK::OrvCJBK() {
  CreatedAt = QyGetCurrentTime();
  CacheDays = QyGetProfileInt(kSection, u"CacheDays", 30);
  GsiTileCatalogue();
  TileMemoryCache::Instance();
}

OrvCJBK::~OrvCJBK() {
  // Comes first, while the members still exist: the TileDownloadQueue base is destroyed only after
  // them.
  AbortDownloads();
  // Screen overlays go last layer first, last overlay first.
  for (auto layer = OverlayLinks.rbegin(); layer != OverlayLinks.rend(); ++layer)
    while (!layer->screenOverlays.empty()) layer->screenOverlays.pop_back();
}

void OrvCJBK::SetTileFolder(const char16_t* path, int mode) {
  // Compared by address before path is read, since the marker points at no text. The folder stays
  // as it was.
  if (path == kTileFolderModeOnly) {
    TileFolderMode = mode;
    return;
  }
  if (path == nullptr || *path == 0) {
    TileFolderMode = 0;
    TileFolder.clear();
    return;
  }
  TileFolderMode = mode;
  TileFolder = path;
  if (TileFolder.back() != u'/' && TileFolder.back() != u'\\') TileFolder.push_back(u'/');
}

const std::u16string& OrvCJBK::GetCaption() {
  if (Caption.empty() && !MapSetTitle.empty()) {
    char level[32];
    std::snprintf(level, sizeof level, "%d", CaptionLevel);
    Caption = MapSetTitle + u" (Zoomレベル " + plat::FromUtf8(level) + u"）";
  }
  return Caption;
}

int OrvCJBK::HasMapSelection() const {
  if (IsWebTileKind()) return LegacyBandSelect != 0 || LegacyStyle != 0 ? 1 : 0;
  return MeshMapSelect != 0 ? 1 : 0;
}

std::u16string OrvCJBK::GsiUrlBase(int kind, std::u16string* out) {
  std::u16string text;
  switch (kind) {
    case 3:
      text = QyGetProfileString(kSection, u"UrlBase43", u"https://cyberjapandata.gsi.go.jp/xyz/");
      break;
    case 2:
      text = QyGetProfileString(kSection, u"UrlBase42", u"http://cyberjapandata.gsi.go.jp/sqras/all/");
      break;
    case 90:
      text = QyGetProfileString(kSection, u"GsiIcon", u"https://maps.gsi.go.jp/portal/sys/v4/symbols/");
      break;
    default:
      text = QyGetProfileString(kSection, u"UrlBase4", u"http://cyberjapandata.gsi.go.jp/sqras/all/");
      break;
  }
  if (out != nullptr) *out = text;
  return text;
}

// Without a MaxZoom of 1 to 18 the offset is ignored too. Zoom 16 with offset 3 and MaxZoom 17
// gives 17; nothing limits the result from below.
int OrvCJBK::ClampZoom(int z, int offset) const {
  if (MaxZoom < 1 || MaxZoom > kTopZoom) return z;
  return std::min(std::min(z + offset, kTopZoom), static_cast<int>(MaxZoom));
}

OrvWebTileMember* OrvMakeWebTileBackground() { return new OrvCJBK(); }
