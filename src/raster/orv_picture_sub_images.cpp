// Reduced copies of image pictures: the header read without pixels, the
// choice of a reduction factor for a drawing scale, the memory cache of
// each picture under a byte budget shared by all pictures, and the disk
// cache behind it (orv_picture_cache_files.cpp).
#include <cstdlib>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "graphics/packed_dib.h"
#include "raster/orv_dib_subsample.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "raster/orv_picture_cache_files.h"

namespace {

// Images this many pixels wide or high, or smaller, are drawn from their
// full raster.
constexpr int32_t kSmallestReduced = 1024;
constexpr double kLargestReducedScale = 0.4;
constexpr int64_t kMebibyte = 1048576;

struct SubImageSettings {
  bool read = false;
  int level = 3;
  int days = 30;
  int64_t budget = 512 * kMebibyte;
};

SubImageSettings& Settings() {
  static SubImageSettings settings;
  return settings;
}

// The bytes of the copies all pictures hold.
int64_t& HeldBytes() {
  static int64_t total = 0;
  return total;
}

const SubImageSettings& CurrentSettings() {
  if (!Settings().read) OrvPictureReadSubImageSettings();
  return Settings();
}

int FactorOfScale(double scale) {
  if (scale >= 0.2) return 2;
  if (scale >= 0.05) return 4;
  if (scale >= 0.02) return 16;
  if (scale >= 0.01) return 40;
  return 80;
}

int64_t BlockBytes(const PackedDib* block) { return static_cast<int64_t>(DibTotalSize(block)); }

void Release(int64_t bytes) {
  HeldBytes() -= bytes;
  if (HeldBytes() < 0) HeldBytes() = 0;
}

}  // namespace

void OrvPictureReadSubImageSettings() {
  SubImageSettings& settings = Settings();
  settings.read = true;
  settings.level = QyGetProfileInt(u"OrvPicture", u"SubImageCache", 3);
  settings.days = QyGetProfileInt(u"OrvPicture", u"SubImageCacheDay", 30);
  const int64_t mebibytes = QyGetProfileInt64(u"OrvPicture", u"SubImageCacheMB", 512);
  settings.budget = mebibytes <= 0 ? 0 : mebibytes >= INT64_MAX / kMebibyte ? INT64_MAX : mebibytes * kMebibyte;
}

uint64_t OrvPictureSubImageBytes() { return static_cast<uint64_t>(HeldBytes()); }

void OrvPicture::FreeSubImages() {
  for (auto& [factor, block] : SubImages) {
    Release(BlockBytes(block));
    QyDibFree(block);
  }
  SubImages.clear();
}

std::u16string OrvPicture::ImageFilePath() {
  const std::u16string path = GetStoredPathName();
  if (path.empty()) return {};
  if (OrvBase* project = GetOwnerProject()) {
    const QySplitPath parts(project->GetPathName());
    return QyFindMemberPath(path, parts.Drive() + parts.Folder(), 0);
  }
  return path;
}

const BITMAPINFOHEADER* OrvPicture::GetImageHeader() {
  if (Type != kOrvPictureImage) return nullptr;
  if (ImageHeader.biSize == kDibHeaderSize) return &ImageHeader;
  const std::u16string path = ImageFilePath();
  if (path.empty()) return nullptr;
  OrvImage reader;
  BITMAPINFOHEADER header{};
  if (!reader.ReadGeoInfo(path, &header, nullptr) || header.biSize != kDibHeaderSize) return nullptr;
  ImageHeader = header;
  m_headerCached = true;
  return &ImageHeader;
}

PackedDib* OrvPicture::GetSubImage(double scale, bool* callerFrees) {
  *callerFrees = false;
  const SubImageSettings& settings = CurrentSettings();
  if (Type != kOrvPictureImage || !(scale < kLargestReducedScale) || settings.level < 1) return nullptr;
  const BITMAPINFOHEADER* header = GetImageHeader();
  if (header == nullptr || header->biWidth <= kSmallestReduced || std::abs(header->biHeight) <= kSmallestReduced)
    return nullptr;
  const int factor = FactorOfScale(scale);
  if (PackedDib* found = FindSubImage(factor, callerFrees)) return found;
  if (settings.level < 2 || ImageFilePath().empty()) return nullptr;
  OrvImage* image = GetImage();
  if (image == nullptr || image->GetDib() == nullptr) return nullptr;
  PackedDib* reduced = OrvDibSubsample(image->GetDib(), factor);
  if (reduced == nullptr) return image->GetDib();
  *callerFrees = StoreSubImage(factor, reduced, 1) == 0;
  return reduced;
}

PackedDib* OrvPicture::FindSubImage(int factor) {
  bool callerFrees = false;
  PackedDib* found = FindSubImage(factor, &callerFrees);
  if (!callerFrees) return found;
  // A disk copy beyond the budget cannot be held, and so is not answered.
  QyDibFree(found);
  return nullptr;
}

PackedDib* OrvPicture::FindSubImage(int factor, bool* callerFrees) {
  *callerFrees = false;
  const SubImageSettings& settings = CurrentSettings();
  if (Type != kOrvPictureImage || settings.level < 1) return nullptr;
  const auto held = SubImages.find(factor);
  if (held != SubImages.end() && held->second->biSize == kDibHeaderSize) return held->second;
  if (settings.level < 2 || factor <= 1) return nullptr;
  const std::u16string path = ImageFilePath();
  if (path.empty()) return nullptr;
  // The copy must have the size the picture's image reduces to; a file
  // much larger than such an image is not read.
  const BITMAPINFOHEADER* header = GetImageHeader();
  if (header == nullptr || header->biHeight <= 0) return nullptr;
  const int32_t width = header->biWidth / factor, height = header->biHeight / factor;
  if (width <= 0 || height <= 0) return nullptr;
  const int bits = header->biBitCount > 0 && header->biBitCount <= 32 ? header->biBitCount : 32;
  const uint64_t rows = uint64_t{QyDibStride(static_cast<uint64_t>(width) * static_cast<uint64_t>(bits))} *
                        static_cast<uint64_t>(height);
  const uint64_t limit = 2 * (kDibHeaderSize + 1024 + rows) + static_cast<uint64_t>(kMebibyte);
  PackedDib* read = OrvPictureCacheRead(OrvPictureCacheFilePath(path, factor), path, settings.days, limit, width, height);
  if (read == nullptr) return nullptr;
  // Beyond the budget the copy is the caller's for one drawing.
  *callerFrees = StoreSubImage(factor, read, 0) == 0;
  return read;
}

int OrvPicture::StoreSubImage(int factor, PackedDib* block, int writeToDisk) {
  const SubImageSettings& settings = CurrentSettings();
  if (settings.level < 1 || block == nullptr) return 0;
  // The copy held before gives its bytes back; the new one is held when it
  // fits the budget.
  if (const auto held = SubImages.find(factor); held != SubImages.end()) {
    if (held->second == block) return 1;
    Release(BlockBytes(held->second));
    QyDibFree(held->second);
    SubImages.erase(held);
  }
  const int64_t bytes = BlockBytes(block);
  const bool kept = bytes > 0 && bytes <= settings.budget - HeldBytes();
  if (kept) {
    SubImages[factor] = block;
    HeldBytes() += bytes;
  }
  if (writeToDisk && settings.level >= 2) {
    const std::u16string path = ImageFilePath();
    if (!path.empty()) OrvPictureCacheWrite(OrvPictureCacheFilePath(path, factor), path, block, ImageIsCmyk);
  }
  return kept ? 1 : 0;
}
