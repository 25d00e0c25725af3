// The disk cache of QyHttpClient: settings, folder, entries, tally and trim.
#include <filesystem>

#include "foundation/qy_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_values.h"
#include "net/qy_cache_folder.h"
#include "net/qy_http_cache_file.h"
#include "net/qy_http_client.h"
#include "platform/plat_utf8.h"

namespace {

constexpr char16_t kSection[] = u"QyHttpClient";
constexpr std::int64_t kSecondsPerUnit[] = {86400, 3600, 60};

plat::FileTime Split(std::uint64_t value) {
  plat::FileTime time;
  time.dwLowDateTime = static_cast<std::uint32_t>(value);
  time.dwHighDateTime = static_cast<std::uint32_t>(value >> 32);
  return time;
}

}  // namespace

void QyHttpClient::LoadCacheSettings() {
  if (initialised_) return;
  int mode = 1, span = 0, time = 7;
  GetCacheMode(&mode, &span, &time);
  SetCacheMode(mode, span, time);
  cacheFolder_ = QyPrepareCacheFolder(kSection);
  cacheLimitKb_ = QyGetProfileInt(kSection, u"CacheSize", 524288);
  std::int64_t kb = 0;
  MeasureCache(&kb, nullptr);
  cacheTallyKb_ = kb;
  initialised_ = 1;
}

int QyHttpClient::GetCacheMode(int* mode, int* span, int* time) const {
  const int cacheTime = QyGetProfileInt(kSection, u"CacheTime", 7);
  if (mode != nullptr) *mode = QyGetProfileInt(kSection, u"CacheMode", 1);
  if (span != nullptr) *span = QyGetProfileInt(kSection, u"CacheSpan", 0);
  if (time != nullptr) *time = cacheTime;
  return cacheTime;
}

void QyHttpClient::SetCacheMode(int mode, int span, int time) {
  QyWriteProfileInt(kSection, u"CacheMode", mode);
  QyWriteProfileInt(kSection, u"CacheSpan", span);
  QyWriteProfileInt(kSection, u"CacheTime", time);
  if (time <= 0) mode = 0;
  cacheMode_ = mode;
  if (mode != 1) return;
  if (span < 0 || span > 2) {
    cacheMode_ = 0;
    return;
  }
  cacheSpanSeconds_ = static_cast<std::int64_t>(time) * kSecondsPerUnit[span];
}

bool QyHttpClient::FindCacheEntry(const std::u16string& url, const std::u16string& key, std::u16string* path,
                                  plat::FindData* findData) {
  std::u16string found;
  if (QyHttpCacheFileName(url, key, cacheFolder_, found, 1) != kQyCacheNameFound) return false;
  if (findData != nullptr) {
    std::uint64_t written = 0, accessed = 0, size = 0, created = 0;
    if (!QyCacheFileTimes(found, &written, &accessed, &size)) return false;
    QyHttpReadCacheFile(found, nullptr, nullptr, nullptr, nullptr, nullptr, &created);
    *findData = plat::FindData();
    findData->dwFileAttributes = plat::kFileAttributeNormal;
    findData->ftLastWriteTime = Split(written);
    findData->ftLastAccessTime = Split(accessed);
    findData->ftCreationTime = Split(created != 0 ? created : written);
    findData->nFileSizeLow = static_cast<std::uint32_t>(size);
    findData->nFileSizeHigh = static_cast<std::uint32_t>(size >> 32);
  }
  if (path != nullptr) *path = found;
  return true;
}

bool QyHttpClient::TouchCacheEntry(const std::u16string& url, const std::u16string& key, std::uint64_t accessTime) {
  std::u16string found;
  if (QyHttpCacheFileName(url, key, cacheFolder_, found, 1) != kQyCacheNameFound) return false;
  return QySetCacheAccessTime(found, accessTime);
}

bool QyHttpClient::RemoveCacheEntry(const std::u16string& url, const std::u16string& key) {
  std::u16string found;
  if (QyHttpCacheFileName(url, key, cacheFolder_, found, 1) != kQyCacheNameFound) return false;
  std::error_code error;
  std::filesystem::remove(plat::ToUtf8(found), error);
  return true;
}

bool QyHttpClient::StoreCacheEntry(const std::u16string& url, const std::u16string& key, QyFile* file,
                                   const std::uint64_t* serverTime, const std::u16string& user,
                                   const std::u16string& password, std::u16string* outPath) {
  if (file == nullptr) return false;
  std::u16string path;
  if (QyHttpCacheFileName(url, key, cacheFolder_, path, 0) == kQyCacheNameNone) return false;
  if (!QyHttpWriteCacheFile(path, url, key, file, user, password, serverTime != nullptr ? *serverTime : 0))
    return false;
  const std::uint64_t length = file->GetLength();
  if (length > 0) cacheTallyKb_ += static_cast<std::int64_t>((length - 1) / 1024 + 1);
  TrimCache();
  if (outPath != nullptr) *outPath = path;
  return true;
}

std::int64_t QyHttpClient::MeasureCache(std::int64_t* kb, int* count) const {
  const std::int64_t total = QyCacheFolderKb(cacheFolder_, count);
  if (kb != nullptr) *kb = total;
  return total;
}

void QyHttpClient::TrimCache() { QyTrimCacheFolder(cacheFolder_, cacheTallyKb_, cacheLimitKb_); }
