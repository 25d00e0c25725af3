// ZenrinMapAPI: the client of the account-based street-map tile service. It
// logs in with the account of its settings and keeps the access values the
// login grants, asks the service's WMTS GetTile address for Web Mercator
// tiles of one of five map designs, keeps them in the WMTS tile cache folder
// ("zm<design>/<zoom>/<row>/<column>.png") and in a memory cache, downloads
// them in the background on the process's worker pool, and logs out.
//
// Settings, section "ZMapAPI": "Enable" (0 by default: off), "Domain" (the
// authentication host), "Domain2" (the tile host), "User", "Passwd" (kept
// scrambled; a value stored in plain is accepted), "ServiceID" and "CacheMB"
// (256). The hosts have no built-in value: without both, or with a host that
// is more than a name and a port, the client stays off. The password and the
// access values are secrets: they go into requests only, never into a trace
// line or a message.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "webmap/tile_download_queue.h"
#include "webmap/web_image_cache.h"
#include "webmap/wmts_client.h"

inline constexpr char16_t kZenrinSection[] = u"ZMapAPI";
inline constexpr int kZenrinDesigns = 5;
// Option flags of FetchTile.
inline constexpr int kZenrinNoLoadCached = 1;  // none for a tile whose cache file exists
inline constexpr int kZenrinInBackground = 16;

// The layer identifier and title of a map design (0 to 4).
const char16_t* ZenrinDesignLayer(int design);
const char16_t* ZenrinDesignTitle(int design);

// The older client of the same service, which the program never makes: it
// holds the host ("Domain" of the section), the access id and whether it is
// logged in; its end logs out through the service's CGI address
// ("cgi/auth_logout.cgi?aid=...") when the logged-in flag is 1.
class ZenrinMapCGI {
 public:
  ZenrinMapCGI();
  ~ZenrinMapCGI();
  ZenrinMapCGI(const ZenrinMapCGI&) = delete;
  ZenrinMapCGI& operator=(const ZenrinMapCGI&) = delete;

  std::u16string Domain;
  std::u16string aid;
  int loggedIn = 0;
};

class ZenrinMapAPI {
 public:
  // The shared client, made on first use; null while the setting "Enable"
  // is not positive or the hosts are missing.
  static ZenrinMapAPI* Instance();
  // Ends the shared client (it logs out); at exit, and in tests.
  static void DeleteInstance();

  // Reads the settings.
  ZenrinMapAPI();
  // Cancels the downloads, logs out and deletes the cached images.
  ~ZenrinMapAPI();
  ZenrinMapAPI(const ZenrinMapAPI&) = delete;
  ZenrinMapAPI& operator=(const ZenrinMapAPI&) = delete;

  // 1 when the login granted tile access, else 0 with the last error.
  int Login();
  // 1 when the service answered the logout with 200; clears the access.
  int Logout();
  // 1 to 5 choose the designs 0 to 4, larger numbers design 4; 0 and below
  // keep the design.
  void SetDesign(int number);
  // Binds the pool with at least that many workers and starts the download
  // lists afresh (downloads still running are cancelled first).
  void SetWorkers(int count);
  // A tile image, queued = 1 when a background download was started, or
  // neither.
  WmtsFetchResult FetchTile(int column, int row, int zoom, int flags);
  WmtsFetchResult FetchTileAsync(int column, int row, int zoom) {
    return FetchTile(column, row, zoom, kZenrinInBackground);
  }
  // 1 and a finished download's record (its file now the caller's); busy
  // counts the downloads seen handed over or running.
  int TakeFinished(TileDownload* record, int* busy);
  WebMapImage* FinishDownload(TileDownload& record);
  int PendingCount() const { return queue_.PendingDownloadCount(); }
  // Deletes the image unless the memory cache holds it.
  void ReleaseImage(WebMapImage* image);
  // Stops the downloads (bounded, as the tile queue stops them) and
  // discards every record.
  void CancelAll() { queue_.AbortDownloads(); }

  // The tile's address (empty for a negative column or row) and its cache
  // file (empty without a cache folder).
  std::u16string TileUrl(int column, int row, int zoom) const;
  std::u16string TileCachePath(int column, int row, int zoom) const;

  int design() const { return design_; }
  int loggedIn() const { return loggedIn_; }
  const std::u16string& lastError() const { return lastError_; }
  const std::u16string& tileQuery() const { return tileQuery_; }
  int workers() const { return workers_; }
  // The pool the downloads run on (null before SetWorkers).
  QyThreadPool* pool() const { return queue_.downloadPool; }
  size_t MemoryCacheSize();
  bool IsFailed(const std::u16string& path);
  // Puts a decoded image into the memory cache under the key (tests).
  void AddToMemoryCache(WebMapImage* image, const std::u16string& key);
  WebMapImage* FindInMemoryCache(const std::u16string& key);

  std::u16string Domain, Domain2, User, Passwd, ServiceID;
  int32_t CacheMB = 256;

 private:
  WebMapImage* LoadCached(const std::u16string& path, int column, int row, int zoom);
  void PlaceImage(WebMapImage* image, int column, int row, int zoom) const;
  void MarkFailed(const std::u16string& path);

  int design_ = 0;
  std::u16string lastError_;
  int loggedIn_ = 0;
  std::u16string aid_, kid_, areaCode_, funcInfo_, tileQuery_;
  std::mutex lock_;  // the memory cache and the failed set
  WebImageCache memory_;
  std::set<std::u16string> failed_;
  int workers_ = 16;
  TileDownloadQueue queue_;
};
