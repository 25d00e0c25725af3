// The project's cache of loaded pictures: the ids of the pictures whose
// content was loaded on demand, least recently used first, bounded by the
// sum of their costs and by a count.
#include <algorithm>

#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

namespace {

// The environment's picture-cache count while the environment record keeps
// none of its own.
constexpr int kDefaultPictureCacheCount = 8;
constexpr unsigned kCostPerCount = 64;
constexpr unsigned kCostLimitCap = 1024;

}  // namespace

unsigned OrvPictureCacheCost(OrvPicture* picture) {
  if (picture == nullptr) return 0;
  switch (picture->Type) {
    case kOrvPictureImage: {
      OrvImage* image = picture->GetImage();
      return image ? static_cast<unsigned>(image->GetDibByteSize() >> 20) + 1 : 0;
    }
    case kOrvPictureMetafile:
    case kOrvPicturePalette:
      return 1;
    case kOrvPictureProject:
      return 16;
    default:
      return 4;
  }
}

int OrvMgr::GetPictureCacheCount() const {
  const int count = kDefaultPictureCacheCount;
  return count > 1 ? count : 2;
}

int OrvMgr::TouchPictureCache(OrvPicture* picture) {
  if (picture == nullptr) return 0;
  if (picture->MemFixMode == 0) return picture->EnsureContent();
  const uint32_t id = static_cast<uint32_t>(picture->GetObjectId());
  auto listed = std::find(m_pictureCache.begin(), m_pictureCache.end(), id);
  if (listed != m_pictureCache.end()) {
    m_pictureCache.erase(listed);
    m_pictureCache.push_back(id);
    return picture->EnsureContent();
  }
  const unsigned limit = std::min(kCostPerCount * static_cast<unsigned>(GetPictureCacheCount()), kCostLimitCap);
  auto release = [&](uint32_t oldest, OrvPicture* held) {
    if (held != nullptr && held != picture && held->MemFixMode != 0) held->UnloadCachedImage();
    m_pictureCache.erase(std::find(m_pictureCache.begin(), m_pictureCache.end(), oldest));
  };
  unsigned sum = 0;
  for (uint32_t listedId : m_pictureCache) sum += OrvPictureCacheCost(GetPictureById(listedId));
  while (sum > limit && !m_pictureCache.empty()) {
    const uint32_t oldest = m_pictureCache.front();
    release(oldest, GetPictureById(oldest));
    sum = 0;
    for (uint32_t listedId : m_pictureCache) sum += OrvPictureCacheCost(OrvFindPicture(static_cast<int>(listedId)));
  }
  if (!m_pictureCache.empty() && static_cast<int>(m_pictureCache.size()) >= GetPictureCacheCount()) {
    const uint32_t oldest = m_pictureCache.front();
    release(oldest, GetPictureById(oldest));
  }
  const int loaded = picture->EnsureContent();
  if (loaded) m_pictureCache.push_back(id);
  return loaded;
}
