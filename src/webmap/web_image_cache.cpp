#include "webmap/web_image_cache.h"

#include "foundation/qy_file.h"
#include "webmap/tile_download.h"

namespace {

constexpr int kDownloadedOk = 200;

char16_t ImageKeyLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameImageKey(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ImageKeyLower(a[i]) != ImageKeyLower(b[i])) return false;
  return true;
}

}  // namespace

WebMapImage* WebImageCache::Find(const std::u16string& key, int64_t limitBytes) {
  if (key.empty()) return nullptr;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!SameImageKey(entries_[i].name, key)) continue;
    WebImageCacheEntry hit = entries_[i];
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    entries_.push_back(hit);
    return hit.image;
  }
  Trim(ByteTotal(), limitBytes);
  return nullptr;
}

int64_t WebImageCache::ByteTotal() const {
  int64_t total = 0;
  for (const WebImageCacheEntry& entry : entries_) total += entry.image->DibByteSize();
  return total;
}

int64_t WebImageCache::Trim(int64_t total, int64_t limit) {
  while (total > limit && !entries_.empty()) {
    total -= entries_.front().image->DibByteSize();
    delete entries_.front().image;
    entries_.erase(entries_.begin());
  }
  return total;
}

bool WebImageCache::Holds(const WebMapImage* image) const {
  for (const WebImageCacheEntry& entry : entries_)
    if (entry.image == image) return true;
  return false;
}

void WebImageCache::Clear() {
  for (WebImageCacheEntry& entry : entries_) delete entry.image;
  entries_.clear();
}

WebMapImage* LoadDownloadedTile(TileDownload& record, bool* failed) {
  *failed = false;
  const std::u16string path = record.targetPath;
  uint64_t length = 0;
  if (record.targetFile != nullptr) {
    try {
      length = record.targetFile->GetLength();
      record.targetFile->Close();
    } catch (...) {
    }
    delete record.targetFile;
    record.targetFile = nullptr;
  }
  if (record.status == kDownloadedOk && length > 0) {
    if (WebMapImage* image = LoadWebMapImageFile(path)) return image;
    QyDeleteFile(path, 0);
    return nullptr;
  }
  QyDeleteFile(path, 0);
  *failed = true;
  return nullptr;
}
