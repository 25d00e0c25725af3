// QyHttpClient: the program's one client of the maker's file service over
// the plain form protocol. It posts URL-encoded forms, receives replies into
// temporary files, inflates compressed replies, asks for file times, default
// files and locks, and keeps fetched files in its disk cache (a folder of
// its own, mode 0700, cache files 0600). Every operation runs on the calling
// thread; the caller's progress object can cancel a transfer at any time.
#pragma once
#include <cstdint>
#include <string>

#include "platform/plat_find_data.h"

class QyFile;
class QyProgress;

// Bits of the status word of Fetch and RequestFile, beside the HTTP status.
inline constexpr int kQyHttpNotTaken = 0x2000;
inline constexpr int kQyHttpInflateFailed = 0x1000;
// The reply that could not be inflated was an HTML page.
inline constexpr int kQyHttpHtmlAnswer = 0x4000;
// RequestFile's file came from the cache without the server being asked
// whether it is still the current one.
inline constexpr int kQyHttpFromCache = 0x8000;

class QyHttpClient {
 public:
  QyHttpClient();

  // Null or empty selects "Orvista/ORV7".
  void SetUserAgent(const char16_t* agent);
  const std::u16string& UserAgent() const { return userAgent_; }

  QyFile* Fetch(const std::u16string& url, const std::u16string& user, const std::u16string& password,
                std::uint32_t flags, const std::u16string& filePath, const std::u16string& refPath,
                const std::u16string& comment, int reserved, QyProgress* progress, int* status);
  bool LockFile(const std::u16string& url, const std::u16string& user, const std::u16string& password,
                const std::u16string& filePath, const std::u16string& refPath);
  QyFile* RequestFile(const std::u16string& url, const std::u16string& user, const std::u16string& password,
                      std::uint32_t flags, const std::u16string& filePath, const std::u16string& refPath,
                      const std::u16string& comment, QyProgress* progress, std::u16string* outPath, int* status);

  // The cache. Settings of section "QyHttpClient": CacheMode, CacheSpan,
  // CacheTime, CacheDir (default: the user's cache folder followed by
  // "OrvNetTemp"), CacheSize (KB), CacheNameFolder.
  void LoadCacheSettings();
  int GetCacheMode(int* mode, int* span, int* time) const;
  void SetCacheMode(int mode, int span, int time);
  bool FindCacheEntry(const std::u16string& url, const std::u16string& key, std::u16string* path,
                      plat::FindData* findData);
  // The time is a file time (100 ns since 1601, UTC).
  bool TouchCacheEntry(const std::u16string& url, const std::u16string& key, std::uint64_t accessTime);
  bool RemoveCacheEntry(const std::u16string& url, const std::u16string& key);
  bool StoreCacheEntry(const std::u16string& url, const std::u16string& key, QyFile* file,
                       const std::uint64_t* serverTime, const std::u16string& user, const std::u16string& password,
                       std::u16string* outPath);
  std::int64_t MeasureCache(std::int64_t* kb, int* count) const;
  void TrimCache();

  bool initialised() const { return initialised_ != 0; }
  int cacheMode() const { return cacheMode_; }
  std::int64_t cacheSpanSeconds() const { return cacheSpanSeconds_; }
  std::int64_t cacheLimitKb() const { return cacheLimitKb_; }
  std::int64_t cacheTallyKb() const { return cacheTallyKb_; }
  const std::u16string& cacheFolder() const { return cacheFolder_; }
  // Makes the client uninitialised again, so that the next LoadCacheSettings
  // reads the settings afresh (tests, and a change of the settings file).
  void ResetForSettings() { initialised_ = 0; }

 private:
  QyFile* OpenFromCache(const std::u16string& cachePath, const std::u16string& url, const std::u16string& user,
                        const std::u16string& password, std::uint32_t flags, const std::u16string& filePath,
                        const std::u16string& refPath, std::u16string* outPath);

  int initialised_ = 0;
  int cacheMode_ = 0;
  std::int64_t cacheLimitKb_ = 524288;
  std::int64_t cacheTallyKb_ = 0;
  std::int64_t cacheSpanSeconds_ = 0;
  std::u16string userAgent_;
  std::u16string agentName_;
  std::u16string cacheFolder_;
};

// The one client of the process.
QyHttpClient& QyTheHttpClient();

// The clock of the cache's age rule, as a file time; replaceable in tests.
using QyHttpClock = std::uint64_t (*)();
QyHttpClock QySetHttpClock(QyHttpClock clock);
std::uint64_t QyHttpNow();
