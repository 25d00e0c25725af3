// WebImageCache: the decoded tiles a map client keeps in memory, in use
// order (oldest first), keyed by their tile file path with letter case
// ignored; the images belong to the cache. Also the hand-back of a finished
// background download as a tile image, which the clients share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "webmap/web_map_image.h"

struct TileDownload;

struct WebImageCacheEntry {
  WebMapImage* image = nullptr;
  std::u16string name;
};

class WebImageCache {
 public:
  WebImageCache() = default;
  ~WebImageCache() { Clear(); }
  WebImageCache(const WebImageCache&) = delete;
  WebImageCache& operator=(const WebImageCache&) = delete;

  // The image of the key, moved to the end of the list. When the key is not
  // held: the images are deleted from the front of the list while their byte
  // total exceeds limitBytes, and null is answered (also for an empty key).
  WebMapImage* Find(const std::u16string& key, int64_t limitBytes);
  void Add(WebMapImage* image, const std::u16string& key) { entries_.push_back(WebImageCacheEntry{image, key}); }
  // Deletes images from the front while total exceeds limit; answers the
  // total left.
  int64_t Trim(int64_t total, int64_t limit);
  int64_t ByteTotal() const;
  bool Holds(const WebMapImage* image) const;
  // Deletes every image.
  void Clear();

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const WebImageCacheEntry& operator[](size_t i) const { return entries_[i]; }

 private:
  std::vector<WebImageCacheEntry> entries_;
};

// A finished download's tile: closes and deletes the record's file object,
// then decodes the file when the answer was 200 with a body. The file is
// deleted when there is no image; failed is set (the caller remembers the
// tile as failed) when the answer was not 200 or brought nothing.
WebMapImage* LoadDownloadedTile(TileDownload& record, bool* failed);
