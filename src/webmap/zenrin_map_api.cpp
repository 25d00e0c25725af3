#include "webmap/zenrin_map_api.h"

#include <algorithm>
#include <string>

#include "crs/coord_info.h"
#include "crs/tile_arithmetic.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "net/qy_url_encode.h"
#include "platform/plat_utf8.h"
#include "webmap/tile_cache_file.h"
#include "webmap/tile_download.h"
#include "webmap/web_map_requests.h"
#include "webmap/zenrin_login_reply.h"

namespace {

constexpr int kZenrinOk = 200;
constexpr int kZenrinNotFound = 404;
constexpr int64_t kZenrinMiB = 1048576;
constexpr int kZenrinRetries = 1;

struct ZenrinDesignEntry {
  const char16_t* layer;
  const char16_t* title;
};

constexpr ZenrinDesignEntry kZenrinDesignTable[kZenrinDesigns] = {
    {u"hWeH6ZPY", u"【WMTS用スタンダード地図デザイン（ラスター描画）】"},
    {u"ZpcFaeMB", u"【WMTS用住宅地図デザイン（ラスター描画）】"},
    {u"w2nhkFRc", u"【WMTS用住宅地図デザイン(表札名なし)（ラスター描画）】"},
    {u"XDwDmdBN", u"【WMTS用住宅地図モノクロデザイン（ラスター描画）】"},
    {u"etbwKXjB", u"【WMTS用住宅地図モノクロデザイン(表札名なし)（ラスター描画）】"},
};

ZenrinMapAPI* g_zenrinInstance = nullptr;

std::u16string ZenrinDecimal(int v) { return plat::FromUtf8(std::to_string(v)); }

std::u16string ZenrinEncoded(const std::u16string& text) { return plat::FromUtf8(QyUrlEncodeUtf8(text)); }

// A host setting: the name (and port) without the trailing "/" the service's
// documentation writes; empty unless it is a plain host.
std::u16string ZenrinHostSetting(const char16_t* key) {
  std::u16string host = QyGetProfileString(kZenrinSection, key, u"");
  while (!host.empty() && host.back() == u'/') host.pop_back();
  return QyPlainHost(host);
}

// The password: the letter code of the scrambled form (letters "A" to "P" in
// pairs) is read scrambled; any other value is taken as stored in plain.
std::u16string ZenrinPasswordSetting() {
  const std::u16string stored = QyGetProfileString(kZenrinSection, u"Passwd", u"");
  const bool letterCode = !stored.empty() && stored.size() % 2 == 0 &&
                          std::all_of(stored.begin(), stored.end(), [](char16_t c) { return c >= u'A' && c <= u'P'; });
  if (!letterCode) return stored;
  std::u16string text;
  QyGetProfileText(text, kZenrinSection, u"Passwd", 1, u"");
  return text;
}

// The body of a GET into memory, or empty; at most the login reply's length.
std::string ZenrinGetIntoMemory(const std::u16string& url, int* status) {
  QyFile memory(QyFile::kMemory);
  *status = HttpDownloadToFile(url, &memory, nullptr, nullptr, nullptr, plat::TransferKind::kCapabilities);
  const uint64_t length = memory.GetLength();
  if (length == 0) return {};
  // A longer body is kept one byte over the limit, which the reader refuses.
  std::string body(static_cast<size_t>(std::min<uint64_t>(length, kZenrinMaxLoginReply + 1)), '\0');
  try {
    memory.SeekToBegin();
    body.resize(memory.Read(body.data(), static_cast<unsigned>(body.size())));
  } catch (...) {
    return {};
  }
  return body;
}

}  // namespace

const char16_t* ZenrinDesignLayer(int design) {
  return design >= 0 && design < kZenrinDesigns ? kZenrinDesignTable[design].layer : u"";
}

const char16_t* ZenrinDesignTitle(int design) {
  return design >= 0 && design < kZenrinDesigns ? kZenrinDesignTable[design].title : u"";
}

ZenrinMapAPI* ZenrinMapAPI::Instance() {
  if (QyGetProfileInt(kZenrinSection, u"Enable", 0) <= 0) return nullptr;
  if (g_zenrinInstance == nullptr) {
    auto* client = new ZenrinMapAPI;
    if (client->Domain.empty() || client->Domain2.empty()) {
      delete client;
      return nullptr;
    }
    g_zenrinInstance = client;
  }
  return g_zenrinInstance;
}

void ZenrinMapAPI::DeleteInstance() {
  delete g_zenrinInstance;
  g_zenrinInstance = nullptr;
}

ZenrinMapCGI::ZenrinMapCGI() : Domain(ZenrinHostSetting(u"Domain")) {}

ZenrinMapCGI::~ZenrinMapCGI() {
  if (loggedIn != 1 || Domain.empty()) return;
  int status = 0;
  ZenrinGetIntoMemory(u"https://" + Domain + u"/cgi/auth_logout.cgi?aid=" + ZenrinEncoded(aid), &status);
}

ZenrinMapAPI::ZenrinMapAPI()
    : Domain(ZenrinHostSetting(u"Domain")),
      Domain2(ZenrinHostSetting(u"Domain2")),
      User(QyGetProfileString(kZenrinSection, u"User", u"")),
      Passwd(ZenrinPasswordSetting()),
      ServiceID(QyGetProfileString(kZenrinSection, u"ServiceID", u"")),
      CacheMB(QyGetProfileInt(kZenrinSection, u"CacheMB", 256)) {
  queue_.SetDownloadRetries(kZenrinRetries);
}

ZenrinMapAPI::~ZenrinMapAPI() {
  CancelAll();
  Logout();
}

int ZenrinMapAPI::Login() {
  loggedIn_ = 0;
  tileQuery_.clear();
  lastError_.clear();
  if (Domain.empty()) {
    lastError_ = u"No authentication host is set.";
    return 0;
  }
  const std::u16string url = u"https://" + Domain + u"/api/auth/login?user_id=" + ZenrinEncoded(User) + u"&password=" +
                             ZenrinEncoded(Passwd) + u"&service_id=" + ZenrinEncoded(ServiceID) + u"&device_flag=1";
  int status = 0;
  const std::string body = ZenrinGetIntoMemory(url, &status);
  // A failed or cut transfer is no reply, whatever part of it came.
  if (status != kZenrinOk) {
    lastError_ = u"The login request failed (status " + ZenrinDecimal(status) + u").";
    return 0;
  }
  ZenrinLoginReply reply;
  if (!ReadZenrinLoginReply(body, &reply)) {
    lastError_ = reply.error;
    return 0;
  }
  if (!reply.aid.empty()) aid_ = reply.aid;
  if (!reply.kid.empty()) kid_ = reply.kid;
  if (reply.tileAccess) {
    areaCode_ = reply.areaCode;
    funcInfo_ = reply.funcInfo;
    loggedIn_ = 1;
    // The reply's values are percent-encoded so that none can add a
    // parameter of its own to the tile addresses.
    tileQuery_ = u"zis_zips_authkey=" + ZenrinEncoded(kid_) + u"&zis_authtype=aid&zis_aid=" + ZenrinEncoded(aid_) +
                 u"&zis_lmtinf=" + ZenrinEncoded(areaCode_) + u"," + ZenrinEncoded(funcInfo_);
  }
  return loggedIn_;
}

int ZenrinMapAPI::Logout() {
  if (aid_.empty()) return 0;
  int status = 0;
  if (!Domain.empty()) ZenrinGetIntoMemory(u"https://" + Domain + u"/api/auth/logout?aid=" + ZenrinEncoded(aid_), &status);
  loggedIn_ = 0;
  aid_.clear();
  tileQuery_.clear();
  return status == kZenrinOk ? 1 : 0;
}

void ZenrinMapAPI::SetDesign(int number) {
  if (number <= 0) return;
  design_ = std::min(number, kZenrinDesigns) - 1;
}

void ZenrinMapAPI::SetWorkers(int count) {
  // Records still handed to workers are stopped first: emptying the lists
  // under a running download would free its record while it is written.
  if (queue_.PendingDownloadCount() > 0) queue_.AbortDownloads();
  queue_.ResetDownloads(std::max(1, count));
  queue_.SetDownloadRetries(kZenrinRetries);
  workers_ = count;
}

std::u16string ZenrinMapAPI::TileUrl(int x, int y, int z) const {
  if (x < 0 || y < 0) return {};
  return u"https://" + Domain2 + u"/api/zips/general/wmts?" + tileQuery_ +
         u"&service=WMTS&request=GetTile&version=1.0.0&layer=" + ZenrinDesignLayer(design_) +
         u"&style=default&format=" + WmtsPercentEncode(u"image/png") + u"&tileMatrixSet=Z3857_3_21&tileMatrix=" +
         ZenrinDecimal(z) + u"&tileRow=" + ZenrinDecimal(y) + u"&tileCol=" + ZenrinDecimal(x);
}

std::u16string ZenrinMapAPI::TileCachePath(int x, int y, int z) const {
  const std::u16string folder = WmtsCacheFolder();
  if (folder.empty()) return {};
  return folder + u"zm" + ZenrinDecimal(design_) + u"/" + ZenrinDecimal(z) + u"/" + ZenrinDecimal(y) + u"/" + ZenrinDecimal(x) + u".png";
}

size_t ZenrinMapAPI::MemoryCacheSize() {
  std::lock_guard<std::mutex> hold(lock_);
  return memory_.size();
}

bool ZenrinMapAPI::IsFailed(const std::u16string& path) {
  std::lock_guard<std::mutex> hold(lock_);
  return failed_.count(path) != 0;
}

void ZenrinMapAPI::MarkFailed(const std::u16string& path) {
  std::lock_guard<std::mutex> hold(lock_);
  failed_.insert(path);
}

void ZenrinMapAPI::AddToMemoryCache(WebMapImage* image, const std::u16string& key) {
  std::lock_guard<std::mutex> hold(lock_);
  memory_.Add(image, key);
}

WebMapImage* ZenrinMapAPI::FindInMemoryCache(const std::u16string& key) {
  std::lock_guard<std::mutex> hold(lock_);
  return memory_.Find(key, static_cast<int64_t>(CacheMB) * kZenrinMiB);
}

void ZenrinMapAPI::PlaceImage(WebMapImage* image, int x, int y, int z) const {
  TileLonLatRect rect;
  TileToLonLatRect(x, y, z, &rect);
  image->rect = QyDRect{rect.x1, rect.y1, rect.x2, rect.y2};
  image->crs->SetCoordType(kCoordDegrees);
}

WebMapImage* ZenrinMapAPI::LoadCached(const std::u16string& path, int x, int y, int z) {
  WebMapImage* image = LoadWebMapImageFile(path);
  if (image == nullptr) return nullptr;
  PlaceImage(image, x, y, z);
  AddToMemoryCache(image, path);
  return image;
}

WmtsFetchResult ZenrinMapAPI::FetchTile(int x, int y, int z, int flags) {
  if (x < 0 || y < 0 || z < 0 || z > kTileMaxZoom) return {};
  const std::u16string path = TileCachePath(x, y, z);
  if (path.empty()) return {};
  if (WebMapImage* cached = FindInMemoryCache(path)) return {0, cached};
  if (QyFileExists(path)) {
    if ((flags & kZenrinNoLoadCached) != 0) return {};
    if (WebMapImage* image = LoadCached(path, x, y, z)) return {0, image};
    QyDeleteFile(path, 0);
  }
  if (IsFailed(path)) return {};
  // A link planted in the cache is refused, not written through.
  std::unique_ptr<QyFile> file(CreateTileCacheFile(WmtsCacheFolder(), path));
  if (!file) return {};
  const std::u16string url = TileUrl(x, y, z);
  if ((flags & kZenrinInBackground) != 0) {
    if (queue_.downloadPool == nullptr) SetWorkers(workers_);
    TileDownload record;
    record.url = url;
    record.targetFile = file.release();
    record.targetPath = path;
    record.tileX = x;
    record.tileY = y;
    record.zoom = z;
    record.firstRetryStep = 1;
  record.stopOnAnyContent = 1;
    queue_.QueueDownloadRecord(record);
    return {1, nullptr};
  }
  const int status = HttpDownloadToFile(url, file.get(), nullptr, nullptr);
  uint64_t length = 0;
  try {
    length = file->GetLength();
    file->Close();
  } catch (...) {
  }
  file.reset();
  if (status == kZenrinOk && length > 0) {
    if (WebMapImage* image = LoadCached(path, x, y, z)) return {0, image};
  } else if (status == kZenrinNotFound) {
    MarkFailed(path);
  }
  QyDeleteFile(path, 0);
  return {};
}

int ZenrinMapAPI::TakeFinished(TileDownload* record, int* busy) { return queue_.TakeFinishedDownload(record, busy); }

WebMapImage* ZenrinMapAPI::FinishDownload(TileDownload& record) {
  bool failed = false;
  WebMapImage* image = LoadDownloadedTile(record, &failed);
  if (image != nullptr) {
    PlaceImage(image, record.tileX, record.tileY, record.zoom);
    AddToMemoryCache(image, record.targetPath);
  } else if (failed) {
    MarkFailed(record.targetPath);
  }
  return image;
}

void ZenrinMapAPI::ReleaseImage(WebMapImage* image) {
  if (image == nullptr) return;
  std::lock_guard<std::mutex> hold(lock_);
  if (!memory_.Holds(image)) delete image;
}
