#include "webmap/tile_memory_cache.h"

#include "foundation/qy_profile_values.h"

namespace {
TileMemoryCache* g_cache = nullptr;
}

TileMemoryCache* TileMemoryCache::Instance() {
  if (g_cache == nullptr) g_cache = new TileMemoryCache(QyGetProfileInt(u"CJBK", u"MemCache", 4000));
  return g_cache;
}

void TileMemoryCache::DeleteInstance() {
  delete g_cache;
  g_cache = nullptr;
}

void TileMemoryCache::Release(Entry& e) {
  if (e.image != nullptr && e.image != kTileMissingMarker) QyDibFree(e.image);
  e.image = nullptr;
}

void TileMemoryCache::Put(const std::u16string& key, PackedDib* image, int32_t colour) {
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    Entry& e = it->second;
    if (e.image == image) return;
    Release(e);
    e.image = image;
    e.colour = colour;
    e.stamp = counter_++;
    return;
  }
  if (capacity_ >= 0 && entries_.size() > static_cast<size_t>(capacity_)) {
    const uint32_t excess = static_cast<uint32_t>(entries_.size() - static_cast<size_t>(capacity_));
    const uint32_t limit = counter_ - excess;
    for (auto& [k, e] : entries_)
      if (e.stamp < limit) Release(e);
  }
  entries_.emplace(key, Entry{image, counter_++, colour});
}

PackedDib* TileMemoryCache::Get(const std::u16string& key, int32_t* colour) {
  auto it = entries_.find(key);
  if (it == entries_.end() || it->second.image == nullptr) return nullptr;
  it->second.stamp = counter_++;
  if (colour != nullptr) *colour = it->second.colour;
  return it->second.image;
}

void TileMemoryCache::Clear() {
  for (auto& [k, e] : entries_) Release(e);
  entries_.clear();
}
