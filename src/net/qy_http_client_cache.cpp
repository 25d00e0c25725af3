// The disk cache of QyHttpClient: settings, folder, entries, tally and trim.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "foundation/qy_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_values.h"
#include "net/qy_http_cache_file.h"
#include "net/qy_http_client.h"
#include "platform/plat_utf8.h"

namespace {

constexpr char16_t kSection[] = u"QyHttpClient";
constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;
constexpr std::int64_t kSecondsPerUnit[] = {86400, 3600, 60};

std::uint64_t FileTimeOf(const timespec& time) {
  return static_cast<std::uint64_t>(time.tv_sec) * 10000000ULL + static_cast<std::uint64_t>(time.tv_nsec) / 100 +
         kUnixEpochAsFileTime;
}

timespec TimespecOf(std::uint64_t fileTime) {
  const std::int64_t since = static_cast<std::int64_t>(fileTime) - static_cast<std::int64_t>(kUnixEpochAsFileTime);
  timespec time{};
  time.tv_sec = static_cast<time_t>(since / 10000000);
  time.tv_nsec = static_cast<long>((since % 10000000) * 100);
  if (time.tv_nsec < 0) {
    time.tv_sec -= 1;
    time.tv_nsec += 1000000000L;
  }
  return time;
}

plat::FileTime Split(std::uint64_t value) {
  plat::FileTime time;
  time.dwLowDateTime = static_cast<std::uint32_t>(value);
  time.dwHighDateTime = static_cast<std::uint32_t>(value >> 32);
  return time;
}

std::int64_t RoundedKb(std::uint64_t size) { return static_cast<std::int64_t>((size + 1023) / 1024); }

// The per-user cache folder: $XDG_CACHE_HOME, else ~/.cache.
std::u16string UserCacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return plat::FromUtf8(std::string(xdg) + "/velunor/");
  const char* home = std::getenv("HOME");
  return plat::FromUtf8(std::string(home != nullptr ? home : "/tmp") + "/.cache/velunor/");
}

struct CacheFile {
  std::string path;
  std::uint64_t size = 0;
  std::uint64_t accessed = 0;
};

// The cache files of the folder (only files named as cache entries; other
// files in the folder are neither counted nor deleted).
std::vector<CacheFile> ListCacheFiles(const std::u16string& folder) {
  std::vector<CacheFile> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(plat::ToUtf8(folder), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().string();
    if (name.size() < 7 || name.compare(name.size() - 7, 7, ".orvcp7") != 0) continue;
    struct stat info{};
    if (::lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    files.push_back({name, static_cast<std::uint64_t>(info.st_size), FileTimeOf(info.st_atim)});
  }
  return files;
}

}  // namespace

void QyHttpClient::LoadCacheSettings() {
  if (initialised_) return;
  int mode = 1, span = 0, time = 7;
  GetCacheMode(&mode, &span, &time);
  SetCacheMode(mode, span, time);
  std::u16string folder = QyGetProfileString(kSection, u"CacheDir", (UserCacheFolder() + u"OrvNetTemp").c_str());
  if (folder.empty()) folder = UserCacheFolder() + u"OrvNetTemp";
  while (folder.size() > 1 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  if (QyIsRelativePath(folder)) folder = QyMakeAbsolutePath(folder, QyGetModulePath(nullptr, nullptr, 1));
  const std::string native = plat::ToUtf8(folder);
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(native).parent_path(), error);
  if (::mkdir(native.c_str(), 0700) == 0 || errno != EEXIST) ::chmod(native.c_str(), 0700);
  cacheFolder_ = folder + u"/";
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
    struct stat info{};
    if (::stat(plat::ToUtf8(found).c_str(), &info) != 0) return false;
    std::uint64_t created = 0;
    QyHttpReadCacheFile(found, nullptr, nullptr, nullptr, nullptr, nullptr, &created);
    *findData = plat::FindData();
    findData->dwFileAttributes = plat::kFileAttributeNormal;
    findData->ftLastWriteTime = Split(FileTimeOf(info.st_mtim));
    findData->ftLastAccessTime = Split(FileTimeOf(info.st_atim));
    findData->ftCreationTime = Split(created != 0 ? created : FileTimeOf(info.st_mtim));
    findData->nFileSizeLow = static_cast<std::uint32_t>(info.st_size);
    findData->nFileSizeHigh = static_cast<std::uint32_t>(static_cast<std::uint64_t>(info.st_size) >> 32);
  }
  if (path != nullptr) *path = found;
  return true;
}

bool QyHttpClient::TouchCacheEntry(const std::u16string& url, const std::u16string& key, std::uint64_t accessTime) {
  std::u16string found;
  if (QyHttpCacheFileName(url, key, cacheFolder_, found, 1) != kQyCacheNameFound) return false;
  timespec times[2] = {TimespecOf(accessTime), {0, UTIME_OMIT}};
  return ::utimensat(AT_FDCWD, plat::ToUtf8(found).c_str(), times, 0) == 0;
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
  std::int64_t total = 0;
  const std::vector<CacheFile> files = ListCacheFiles(cacheFolder_);
  for (const CacheFile& file : files) total += RoundedKb(file.size);
  if (kb != nullptr) *kb = total;
  if (count != nullptr) *count = static_cast<int>(files.size());
  return total;
}

void QyHttpClient::TrimCache() {
  if (cacheTallyKb_ <= cacheLimitKb_) return;
  std::vector<CacheFile> files = ListCacheFiles(cacheFolder_);
  cacheTallyKb_ = 0;
  for (const CacheFile& file : files) cacheTallyKb_ += RoundedKb(file.size);
  if (cacheTallyKb_ <= cacheLimitKb_) return;
  std::stable_sort(files.begin(), files.end(),
                   [](const CacheFile& a, const CacheFile& b) { return a.accessed < b.accessed; });
  for (const CacheFile& file : files) {
    if (cacheTallyKb_ <= cacheLimitKb_) break;
    std::error_code error;
    if (std::filesystem::remove(file.path, error)) cacheTallyKb_ -= RoundedKb(file.size);
  }
}
