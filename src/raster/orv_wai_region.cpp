// Regions of the images of a wide-area image set: TIFF files kept open by the
// set, read at power-of-two scales through the set's decoded-image cache;
// codec files through the same cache; tile stores from their own buffers.
#include <algorithm>
#include <cmath>

#include "foundation/qy_split_path.h"
#include "graphics/image_file_load.h"
#include "platform/plat_fs.h"
#include "raster/orv_image.h"
#include "raster/orv_image_reduce_blend.h"
#include "raster/orv_wai.h"
#include "raster/orv_wtiff.h"

namespace {

// Scales beyond this many halvings or doublings are taken as the last one.
constexpr int kMaxScaleSteps = 64;

bool IsTiffPath(const char16_t* path) {
  const std::u16string ext = QySplitPath(path).Ext();
  return plat::EqualIgnoreCase(ext, u".tif") || plat::EqualIgnoreCase(ext, u".tiff");
}

}  // namespace

double WaiTiffRegionScale(double scale) {
  double rounded = 1;
  if (scale >= 2) {
    rounded = 2;
    for (int i = 0; i < kMaxScaleSteps && rounded < scale; ++i) rounded *= 2;
  } else if (scale <= 0.5) {
    rounded = 0.5;
    for (int i = 0; i < kMaxScaleSteps && rounded > scale; ++i) rounded /= 2;
  }
  return rounded;
}

double WaiCodecRegionScale(double scale) {
  if (scale >= 2) return WaiTiffRegionScale(scale);
  if (scale > 0.5) return 1;
  constexpr int kCodecSteps = 100;
  double rounded = 0.001;
  for (int i = 0; i < kCodecSteps && rounded < scale; ++i) rounded *= 2;
  return rounded > 0.5 && rounded < 2 ? 1 : rounded;
}

int WaiRectContains(const int32_t* outer, const int32_t* inner) {
  return inner[0] >= outer[0] && inner[1] >= outer[1] && inner[2] <= outer[2] && inner[3] <= outer[3] ? 1 : 0;
}

OrvWTiff* OrvWai::GetTiffReader(const std::u16string& path) {
  if (path.empty()) return nullptr;
  for (OrvWTiff* reader : m_tiffReaders)
    if (plat::EqualIgnoreCase(reader->GetFilePath(), path)) return reader;
  auto* reader = new OrvWTiff;
  reader->SetOwnerProject(GetOwnerProject());
  if (reader->Open(path) <= 0) {
    delete reader;
    return nullptr;
  }
  m_tiffReaders.push_back(reader);
  return reader;
}

void OrvWai::DropTiffReader(const char16_t* path) {
  for (auto it = m_tiffReaders.begin(); it != m_tiffReaders.end(); ++it) {
    if (path == nullptr || plat::EqualIgnoreCase((*it)->GetFilePath(), path)) {
      delete *it;
      m_tiffReaders.erase(it);
      return;
    }
  }
}

PackedDib* OrvWai::FindCachedRegion(const std::u16string& path, const int32_t* asked, double scale, int32_t* rect,
                                    uint64_t* total) {
  for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
    if (it->scale == scale && plat::EqualIgnoreCase(it->path, path) && WaiRectContains(it->rect, asked)) {
      m_cache.splice(m_cache.end(), m_cache, it);
      std::copy(m_cache.back().rect, m_cache.back().rect + 4, rect);
      return m_cache.back().image;
    }
    *total += DibTotalSize(it->image);
  }
  return nullptr;
}

PackedDib* OrvWai::GetCodecRegion(const std::u16string& path, int32_t* rect, double scale) {
  if (path.empty() || rect == nullptr) return nullptr;
  const double rounded = WaiCodecRegionScale(scale);
  const int32_t asked[4] = {rect[0], rect[1], rect[2], rect[3]};
  uint64_t total = 0;
  if (PackedDib* cached = FindCachedRegion(path, asked, rounded, rect, &total)) return cached;
  TrimCache(total, GetCacheLimit());
  // Through the outside codec (JPEG 2000 when a decoder is installed; MrSID
  // and ECW have none) at the rounded scale; `rect` ends as the region read.
  int code = 0;
  PackedDib* image = QyCodecLoadRegion(path.c_str(), rect, rounded, &code, nullptr);
  if (image == nullptr) return nullptr;
  AddCacheEntry(image, path, rect, rounded);
  return image;
}

PackedDib* OrvWai::GetTiffRegion(const std::u16string& path, int32_t* rect, double scale) {
  if (path.empty() || rect == nullptr) return nullptr;
  const double rounded = WaiTiffRegionScale(scale);
  // The cache keeps the rectangles the reader hands back, whose right and
  // bottom are inclusive; the asked rectangle's are exclusive.
  const int32_t asked[4] = {rect[0], rect[1], rect[2] - 1, rect[3] - 1};
  uint64_t total = 0;
  if (PackedDib* cached = FindCachedRegion(path, asked, rounded, rect, &total)) return cached;
  TrimCache(total, GetCacheLimit());
  OrvWTiff* reader = GetTiffReader(path);
  if (reader == nullptr) return nullptr;
  PackedDib* image = reader->ReadRegion(rect, rounded);
  if (image == nullptr) return nullptr;
  if (image->biBitCount == 16 || image->biBitCount == 48 || image->biBitCount == 64) {
    const int mode = OrvWaiDisplayReductionMode();
    OrvSampleRange range;
    // Without the whole image's range the region's own is taken.
    if (reader->GetDeepSampleRange(mode, &range)) OrvImageReduceDepthOver(&image, 8, mode, range);
    else OrvImageReduceDepth(&image, 8, mode, nullptr);
  }
  AddCacheEntry(image, path, rect, rounded);
  return image;
}

PackedDib* OrvWaiLayer::LoadRegion(int index, int32_t* rect, double scale) {
  _OrvWaiImage* entry = GetImage(index);
  if (entry == nullptr || rect == nullptr || m_ownerSet == nullptr) return nullptr;
  const std::u16string path = FindImageFile(index);
  if (path.empty()) return nullptr;
  const std::u16string ext = QySplitPath(path).Ext();
  PackedDib* image = nullptr;
  if (plat::EqualIgnoreCase(ext, u".wnai")) {
    image = m_ownerSet->GetTileStoreRegion(path, rect, scale, Color);
  } else if (!IsTiffPath(path.c_str())) {
    image = m_ownerSet->GetCodecRegion(path, rect, scale);
  } else if ((entry->f.state & kWaiImageTiledPyramid) != 0 || OrvWai::TiffPartialLoad() > 0 ||
             GetLoadKind(index) == 2) {
    // Pyramids, partial loads and pictures beyond one whole read: by region.
    int32_t asked[4] = {rect[0], rect[1], rect[2] + 1, rect[3] + 1};
    image = m_ownerSet->GetTiffRegion(path, asked, scale);
    if (image != nullptr) std::copy(asked, asked + 4, rect);
  } else {
    image = m_ownerSet->GetCodecRegion(path, rect, scale);
  }
  if (image == nullptr) return nullptr;
  entry->f.state |= kWaiImageLoaded;
  return image;
}
