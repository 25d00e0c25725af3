// TileMemoryCache: the process-wide cache of decoded tile images keyed by
// tile file path, so that a tile drawn again is not decoded again. Used on
// the user-interface thread only. Entries are never removed; when the map
// outgrows its capacity the images of the least recently used entries are
// released (approximately, by use stamps).
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "graphics/packed_dib.h"

// In place of an image: the server has no such tile. Never freed.
inline PackedDib* const kTileMissingMarker = reinterpret_cast<PackedDib*>(static_cast<std::uintptr_t>(404));

class TileMemoryCache {
 public:
  // The process's cache, created on first use with the capacity of the
  // setting "MemCache" of section "CJBK" (default 4000 entries).
  static TileMemoryCache* Instance();
  // Clears and deletes the process's cache (at application exit).
  static void DeleteInstance();

  explicit TileMemoryCache(int capacity) : capacity_(capacity) {}
  ~TileMemoryCache() { Clear(); }
  TileMemoryCache(const TileMemoryCache&) = delete;
  TileMemoryCache& operator=(const TileMemoryCache&) = delete;

  // Stores or replaces the entry; the cache owns the image from now on.
  void Put(const std::u16string& key, PackedDib* image, int32_t colour);
  // The entry's image (or the marker), or null when absent or released.
  PackedDib* Get(const std::u16string& key, int32_t* colour = nullptr);
  void Clear();
  size_t EntryCount() const { return entries_.size(); }
  int Capacity() const { return capacity_; }

 private:
  struct Entry {
    PackedDib* image = nullptr;
    uint32_t stamp = 0;
    int32_t colour = 0;
  };
  static void Release(Entry& e);
  uint32_t counter_ = 0;
  int capacity_;
  std::map<std::u16string, Entry> entries_;
};
