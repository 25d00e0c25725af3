// WMTS tiles: the request of a tile (key-value GetTile, a RESTful template
// or the paths of the account-based commercial service), the memory cache
// of decoded tiles, the tile cache on disk, the synchronous download and the
// downloads of the worker pool, and the memory of failed downloads.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "crs/coord_info.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "geometry/qy_plane_geom.h"
#include "platform/plat_utf8.h"
#include "webmap/service_urls.h"
#include "webmap/tile_download_queue.h"
#include "webmap/web_map_requests.h"
#include "webmap/wmts_client.h"
#include "webmap/tile_cache_file.h"

namespace {

constexpr int64_t kMiB = 1048576;

std::u16string Dec(int v) { return plat::FromUtf8(std::to_string(v)); }

bool Has(const std::u16string& text, const char16_t* part) { return text.find(part) != std::u16string::npos; }

bool ReplaceFirst(std::u16string& text, const std::u16string& token, const std::u16string& value) {
  const size_t at = text.find(token);
  if (at == std::u16string::npos) return false;
  text.replace(at, token.size(), value);
  return true;
}

// The commercial service's tile paths on a host.
std::u16string CommercialPath(const std::u16string& scheme, const std::u16string& host, const std::u16string& layer,
                              const std::u16string* key, int m, int r, int c, const std::u16string& type) {
  std::u16string path = scheme + host + u"/images/wmts/1.0.0/" + layer + u"/default/";
  if (key != nullptr) path += *key + u"/";
  return path + u"EPSG3857/" + Dec(m) + u"/" + Dec(r) + u"/" + Dec(c) + u"." + type;
}

}  // namespace

std::u16string WmtsCommercialHost() {
  return QyGetProfileString(u"CJBK", u"WmtsHost", u"wmts.account-tiles.invalid");
}

int WmtsFillTemplate(const std::u16string& tmpl, const std::u16string& style, const std::u16string& setId,
                     const std::u16string& matrixId, const std::u16string& row, const std::u16string& column,
                     std::u16string* url) {
  std::u16string text = tmpl;
  ReplaceFirst(text, u"{TileMatrixSet}", setId);
  ReplaceFirst(text, u"{Style}", style);
  ReplaceFirst(text, u"{style}", style);
  if (!ReplaceFirst(text, u"{TileMatrix}", matrixId)) return 0;
  if (!ReplaceFirst(text, u"{TileRow}", row)) return 0;
  if (!ReplaceFirst(text, u"{TileCol}", column)) return 0;
  *url = text;
  return 1;
}

OrvWMTSclient::~OrvWMTSclient() {
  EndAsync();
  memCache.Clear();
}

int OrvWMTSclient::WmtsHttpGet(const std::u16string& url, CFile* sink, std::u16string* error, int,
                               const std::u16string* user, const std::u16string* password) const {
  WebMapCredentials access;
  access.proxy = WebMapProxy();
  if (user != nullptr) access.user = *user;
  if (password != nullptr) access.password = *password;
  access.acceptInvalidCert = enableInvalidCert;
  return WebMapHttpGet(url, sink, error, access);
}

bool OrvWMTSclient::ObtainAuthorizationKey(const std::u16string& validateUrl) {
  if (!authorizationKey.empty()) return true;
  if (validateUrl.empty()) return false;
  QyFile memory(QyFile::kMemory);
  std::u16string error;
  if (WmtsHttpGet(validateUrl, &memory, &error, 0x84000000, nullptr, nullptr) == 1) {
    std::string reply(static_cast<size_t>(memory.GetLength()), '\0');
    memory.SeekToBegin();
    reply.resize(memory.Read(reply.data(), static_cast<unsigned>(reply.size())));
    authorizationKey = AuthKeyFromReply(reply);
  }
  return !authorizationKey.empty();
}

bool OrvWMTSclient::PrepareTile(int c, int r, int m, bool sync, std::u16string* url, std::u16string* secureUrl,
                                std::u16string* cacheName, bool* jpeg, bool* commercial, std::u16string* extensionOut) {
  if (c < 0 || r < 0 || layers.empty() || tileSets.empty()) return false;
  const WmtsLayer* layer = GetCurLayer();
  if (layer->Image.empty()) return false;
  const WmtsTileMatrixSet* set = GetCurTileSet();
  if (m < 0 || m >= static_cast<int>(set->matrices.size())) return false;
  const WmtsTileMatrix& tm = set->matrices[static_cast<size_t>(m)];
  auto limit = layer->limits.find(set->sid);
  if (limit != layer->limits.end() &&
      (c < limit->second.x0 || c > limit->second.x1 || r < limit->second.y0 || r > limit->second.y1))
    return false;
  QyDRect rect;
  if (!GetTileRect(c, r, m, &rect, 1)) return false;
  if (sync) {
    const QyDRect bounds = set->Rect.x2 - set->Rect.x1 > 0 ? set->Rect : extent;
    if (!webMercator && QyRectOutside(rect, bounds)) return false;
  } else if (QyRectOutside(rect, extent)) {
    return false;
  }
  std::u16string extension, format;
  auto search = [&]() {
    for (const std::u16string& image : layer->Image) {
      if (image == u"image/png") {
        CurImgType = image, extension = u".png", format = u"image/png";
        return;
      }
      if (image == u"image/jpeg") {
        CurImgType = image, extension = u".jpg", format = u"image/jpeg";
        return;
      }
    }
  };
  const bool isJpeg = Has(CurImgType, u"jpeg") || Has(CurImgType, u"jpg");
  const bool isPng = Has(CurImgType, u"png");
  if (sync ? isJpeg : (!isPng && isJpeg)) extension = u".jpg", format = u"image/jpeg";
  else if (isPng) extension = u".png", format = u"image/png";
  else search();
  if (format.empty()) {
    if (!sync) return false;
    format = CurImgType;
  }
  *jpeg = format == u"image/jpeg";
  const std::u16string base = !GetTileUrl.empty() ? GetTileUrl : BaseUrl;
  const std::u16string row = Dec(r), column = Dec(c);
  const std::u16string host = WmtsCommercialHost();
  std::u16string keyless;
  secureUrl->clear();
  const size_t hostAt = base.find(u"://" + host + u"/images/wmts/");
  const bool formA = sync ? (hostAt != std::u16string::npos && hostAt > 0)
                          : base.rfind(u"http://" + host + u"/images/wmts/", 0) == 0;
  const int kind = formA ? 0 : AuthServiceKind(base);
  *commercial = formA || kind != 0;
  if (*commercial) {
    const std::u16string validate =
        formA ? u"https://" + host + u"/auth/Validate/" + User + u"/" + Pass + u"/" : AuthValidateUrl(base, User, Pass);
    if (!ObtainAuthorizationKey(validate)) return false;
    const std::u16string type = Has(format, u"jpeg") ? u"jpg" : u"png";
    const std::u16string tileHost = formA ? host : kind == 2 ? AuthSecondaryHost() : AuthPrimaryHost();
    *url = CommercialPath(u"http://", tileHost, layer->id, &authorizationKey, m, r, c, type);
    *secureUrl = CommercialPath(u"https://", tileHost, layer->id, &authorizationKey, m, r, c, type);
    keyless = CommercialPath(u"http://", tileHost, layer->id, nullptr, m, r, c, type);
  } else {
    std::u16string u = base;
    if (!u.empty() && u.back() != u'?' && u.back() != u'&') u += u.find(u'?', 1) == std::u16string::npos ? u"?" : u"&";
    u += u"VERSION=" + Version + u"&REQUEST=GetTile&SERVICE=WMTS&Layer=" + layer->id + u"&Style=" + layer->style +
         u"&Format=" + format + u"&TileMatrixSet=" + set->sid + u"&TileMatrix=" + tm.sid + u"&TileRow=" + row +
         u"&TileCol=" + column;
    if (!layer->templateUrl.empty()) WmtsFillTemplate(layer->templateUrl, layer->style, set->sid, tm.sid, row, column, &u);
    *url = u;
  }
  *cacheName = WmtsCacheFileName(keyless.empty() ? *url : keyless, extension);
  if (extensionOut != nullptr) *extensionOut = extension;
  return true;
}

void OrvWMTSclient::PlaceImage(WebMapImage* image, int c, int r, int m) const {
  QyDRect rect;
  GetTileRect(c, r, m, &rect, 1);
  image->rect = rect;
  image->crs->SetBlock(crs->GetBlock());
}

WebMapImage* OrvWMTSclient::WmtsLoadTile(int c, int r, int m, QyWIC* decoder) {
  std::u16string url, secure, name, extension;
  bool jpeg = false, commercial = false;
  if (!PrepareTile(c, r, m, true, &url, &secure, &name, &jpeg, &commercial, &extension)) return nullptr;
  if (WebMapImage* cached = FindInMemCache(name)) return cached;
  // A tile with an extension, or without a decoder, is read as PNG or JPEG
  // and its file deleted when that fails; one without an extension goes to
  // the decoder, and its file stays when the decoder cannot read it.
  const bool byType = !extension.empty() || decoder == nullptr;
  auto decode = [&]() { return byType ? LoadWebMapImageFile(name) : DecodeWebMapImageFile(*decoder, name); };
  if (QyFileExists(name)) {
    if (WebMapImage* image = decode()) {
      PlaceImage(image, c, r, m);
      AddToMemCache(image, name);
      return image;
    }
    if (byType) QyDeleteFile(name, 0);
  }
  if (failedDownloads.count(name) != 0) return nullptr;
  // A link planted in the cache is refused, not written through.
  std::unique_ptr<QyFile> file(CreateTileCacheFile(WmtsCacheFolder(), name));
  if (!file) return nullptr;
  std::u16string error;
  const std::u16string* user = commercial ? nullptr : &User;
  const std::u16string* pass = commercial ? nullptr : &Pass;
  int ok = 0;
  if (!secure.empty()) ok = WmtsHttpGet(secure, file.get(), &error, 0x84000000, user, pass);
  if (!ok) ok = WmtsHttpGet(url, file.get(), &error, 0x84000000, user, pass);
  try {
    file->Close();
  } catch (...) {
  }
  file.reset();
  if (!ok) {
    failedDownloads.insert(name);
    QyDeleteFile(name, 0);
    return nullptr;
  }
  WebMapImage* image = decode();
  if (image == nullptr) {
    if (byType) QyDeleteFile(name, 0);
    return nullptr;
  }
  PlaceImage(image, c, r, m);
  AddToMemCache(image, name);
  return image;
}

WmtsFetchResult OrvWMTSclient::WmtsFetchTile(int c, int r, int m) {
  std::u16string url, secure, name;
  bool jpeg = false, commercial = false;
  if (!PrepareTile(c, r, m, false, &url, &secure, &name, &jpeg, &commercial)) return {};
  if (WebMapImage* cached = FindInMemCache(name)) return {0, cached};
  if (QyFileExists(name)) {
    if (WebMapImage* image = LoadWebMapImageFile(name)) {
      PlaceImage(image, c, r, m);
      AddToMemCache(image, name);
      return {0, image};
    }
    QyDeleteFile(name, 0);
  }
  if (failedDownloads.count(name) != 0) return {};
  QyFile* file = CreateTileCacheFile(WmtsCacheFolder(), name);
  if (file == nullptr) return {};
  if (!queue_) BeginAsync(1);
  TileDownload record;
  record.url = commercial ? secure : url;
  record.targetFile = file;
  record.targetPath = name;
  record.tileX = c;
  record.tileY = r;
  record.zoom = m;
  record.tag = jpeg ? 1 : 0;
  record.firstRetryStep = 1;
  record.stopOnAnyContent = 1;
  queue_->QueueDownloadRecord(record);
  return {1, nullptr};
}

void OrvWMTSclient::ReleaseTile(WebMapImage* image) {
  if (image != nullptr && !memCache.Holds(image)) delete image;
}

void OrvWMTSclient::BeginAsync(int workers) {
  if (queue_) queue_->AbortDownloads();
  else queue_ = std::make_unique<TileDownloadQueue>();
  queue_->ResetDownloads(std::max(1, workers));
  queue_->SetDownloadRetries(retryCount);
}

int OrvWMTSclient::PendingJobs() const { return queue_ ? queue_->PendingDownloadCount() : 0; }

int OrvWMTSclient::TakeFinishedJob(TileDownload* record, int* running) {
  *running = 0;
  return queue_ ? queue_->TakeFinishedDownload(record, running) : 0;
}

WebMapImage* OrvWMTSclient::LoadJobResult(TileDownload& record) {
  bool failed = false;
  WebMapImage* image = LoadDownloadedTile(record, &failed);
  if (image != nullptr) {
    PlaceImage(image, record.tileX, record.tileY, record.zoom);
    AddToMemCache(image, record.targetPath);
  } else if (failed) {
    failedDownloads.insert(record.targetPath);
  }
  return image;
}

void OrvWMTSclient::EndAsync() {
  if (queue_) queue_->AbortDownloads();
}

WebMapImage* OrvWMTSclient::FindInMemCache(const std::u16string& name) {
  return memCache.Find(name, static_cast<int64_t>(CacheMB) * kMiB);
}

void OrvWMTSclient::AddToMemCache(WebMapImage* image, const std::u16string& name) { memCache.Add(image, name); }

int64_t OrvWMTSclient::TrimMemCache(int64_t total, int64_t limit) { return memCache.Trim(total, limit); }
