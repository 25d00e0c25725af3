// Finding and loading the images of a wide-area image set: the load kind of
// an entry, the whole image through the set's decoded-image cache (least
// recently used first, trimmed to the set's cache size) and the cache's
// upkeep.
#include <cstdlib>
#include <memory>
#include <vector>

#include "foundation/qy_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"
#include "raster/orv_image.h"
#include "raster/orv_image_jpeg.h"
#include "raster/orv_image_png.h"
#include "raster/orv_image_reduce_blend.h"
#include "raster/orv_picture_limits.h"
#include "raster/orv_server_image.h"
#include "raster/orv_wai.h"
#include "raster/orv_wimage.h"

namespace {

bool ExtIs(const std::u16string& ext, const char16_t* want) { return plat::EqualIgnoreCase(ext, want); }

// The project is dereferenced without a test, so callers must make sure it is not null.
std::u16string ResolveAgainst(OrvBase* project, const std::u16string& path) {
  return QyResolvePath(path, QySplitPath(project->GetPathName()).GetFolder());
}

// A whole image of a network project, from its server: JPEG and PNG data
// decoded from memory, an image block read from the file's start, any other
// kind opened from a temporary copy, which is deleted afterwards.
PackedDib* ReadNetworkImage(OrvBase* project, const std::u16string& path) {
  if (OrvIsServerStreamImage(path)) return OrvReadServerStreamImage(project, path, 1, nullptr);
  const OrvWaiProjectQueries& queries = OrvGetWaiProjectQueries();
  if (queries.copyNetworkFileToTemp == nullptr) return nullptr;
  const std::u16string copy = queries.copyNetworkFileToTemp(project, path);
  if (copy.empty()) return nullptr;
  OrvImage image;
  image.SetPassword(project->GetPassword().c_str(), 0);
  // Detaching hands the image block to the caller; otherwise it would still belong to the local
  // OrvImage.
  PackedDib* dib = image.OpenFile(copy, nullptr, nullptr) ? image.DetachDib() : nullptr;
  // Reached whether or not the copy could be opened, so a failed read leaves no temporary file to
  // clean up.
  QyDeleteFile(copy, 0);
  return dib;
}

}  // namespace

// Used for whole images and for TIFF regions alike, so both are reduced to 8 bits under the same
// rules.
int OrvWaiDisplayReductionMode() {
  int mode = QyGetProfileInt(u"OrvWaiLayer", u"FixBits16Norm", kReduceScaleByLargest | kReduceStretch);
  // With the default settings the flag is added, because LibTIFF defaults to 1; it stays off only
  // when LibTIFF is 0 and FixBits16RGB is not 1.
  if (QyGetProfileInt(u"OrvWaiLayer", u"FixBits16RGB", 0) == 1 || QyGetProfileInt(u"SystemEnvMgr", u"LibTIFF", 1) != 0)
    mode |= kReduceKeepChannelOrder;
  return mode;
}

// A local project's path is resolved against the project's folder; without a project, or with a
// network one, the stored path comes back unchanged. Empty means no such entry or no path.
std::u16string OrvWaiLayer::FindImageFile(int index) {
  _OrvWaiImage* entry = GetImage(index);
  if (entry == nullptr) return {};
  const char16_t* stored = GetImagePath(entry);
  if (stored == nullptr || *stored == 0) {
    // Clears every state bit, the loaded and tiled pyramid marks included.
    entry->f.state = 0;
    return {};
  }
  OrvBase* project = m_ownerSet ? m_ownerSet->GetOwnerProject() : nullptr;
  if (project == nullptr || OrvWaiIsNetworkProject(project)) return stored;
  return ResolveAgainst(project, stored);
}

// The extension decides first, then whether the project is on a network. For TIFF files, 2 is the
// answer that makes LoadRegion read by region even when partial loading is off.
int OrvWaiLayer::GetLoadKind(int index) const {
  const _OrvWaiImage* entry = GetImage(index);
  if (entry == nullptr) return 0;
  const char16_t* path = GetImagePath(entry);
  const std::u16string ext = QySplitPath(path).Ext();
  const bool network = OrvWaiIsNetworkProject(m_ownerSet ? m_ownerSet->GetOwnerProject() : nullptr);
  if (ExtIs(ext, u".sid") || ExtIs(ext, u".ecw") || ExtIs(ext, u".jp2")) return network ? 0 : 1;
  if (ExtIs(ext, u".tif") || ExtIs(ext, u".tiff")) {
    if (network) return 0;
    if (entry->f.state & kWaiImageTiledPyramid) return 2;
    // A picture larger than one whole read may take is read by region.
    const BITMAPINFOHEADER& h = entry->f.header;
    const uint64_t width = h.biWidth > 0 ? static_cast<uint64_t>(h.biWidth) : 0;
    // A DIB height is negative when its rows run top-down. Widening to 64 bits before abs keeps
    // the most negative 32-bit height from overflowing.
    const uint64_t height = static_cast<uint64_t>(std::abs(static_cast<int64_t>(h.biHeight)));
    // Palette entries add to the size: 8 bits give 256 colours, 4 bits give 16, and depths above 8
    // count none.
    const int colours = h.biBitCount <= 8 ? 1 << h.biBitCount : 0;
    if (OrvCheckPictureClaim(width * height, 0, kUnboundedUnpack, OrvDibBytesFor(width, height, h.biBitCount, colours)) != 0)
      return 2;
    return OrvWai::TiffPartialLoad() != 0 ? 1 : 0;
  }
  if (ExtIs(ext, u".wnai")) return network ? 2 : 3;
  return 0;
}

// Loads the whole image and points the entry at it. The cache keeps ownership, so the entry's
// pointer must never be freed, and it is set to null when the cache lets the image go.
int OrvWaiLayer::Fix16BitImage(int index) {
  _OrvWaiImage* entry = GetImage(index);
  if (entry == nullptr || m_ownerSet == nullptr) return 0;
  const char16_t* stored = GetImagePath(entry);
  if (stored == nullptr || *stored == 0) {
    entry->f.state = 0;
    return 0;
  }
  PackedDib* image = m_ownerSet->GetWholeImage(stored);
  OrvBase* project = m_ownerSet->GetOwnerProject();
  if (image == nullptr && project != nullptr && !OrvWaiIsNetworkProject(project))
    image = m_ownerSet->GetWholeImage(ResolveAgainst(project, stored));
  if (image == nullptr) return 0;
  // The reduction may return a different block, so only the returned pointer may be used from here
  // on.
  image = m_ownerSet->ReduceCachedImage(image, OrvWaiDisplayReductionMode());
  entry->image = image;
  entry->f.state |= kWaiImageLoaded;
  return 1;
}

// The returned image belongs to the cache and stays valid only until it is trimmed, dropped or
// reduced; callers must not free it. A file that cannot be read gives null and adds no entry.
PackedDib* OrvWai::GetWholeImage(const std::u16string& path) {
  if (path.empty()) return nullptr;
  uint64_t total = 0;
  for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
    // A scale of 0 marks a whole image; regions are cached with the nonzero scale they were read
    // at, so they never match here.
    if (it->scale == 0 && plat::EqualIgnoreCase(it->path, path)) {
      // The splice moves the entry to the back without copying it, which keeps the least recently
      // used entry at the front for TrimCache.
      m_cache.splice(m_cache.end(), m_cache, it);
      return m_cache.back().image;
    }
    total += DibTotalSize(it->image);
  }
  // Trimming comes before loading, so the new image may take the cache over its limit until the
  // next miss: with a limit of 128 MB and 120 MB held, a 50 MB image brings it to 170 MB.
  TrimCache(total, GetCacheLimit());
  OrvBase* project = GetOwnerProject();
  if (project != nullptr && OrvWaiIsNetworkProject(project)) {
    PackedDib* fetched = ReadNetworkImage(project, path);
    if (fetched != nullptr) AddCacheEntry(fetched, path, nullptr, 0);
    return fetched;
  }
  auto open = [project](const std::u16string& name) -> PackedDib* {
    OrvImage image;
    if (project != nullptr) image.SetPassword(project->GetPassword().c_str(), 0);
    if (!image.OpenFile(name, nullptr, nullptr)) return nullptr;
    return image.DetachDib();
  };
  PackedDib* dib = open(path);
  if (dib == nullptr && project != nullptr && !OrvWaiIsNetworkProject(project)) {
    const std::u16string projectPath = project->GetPathName();
    if (!projectPath.empty()) {
      // Both attempts follow a failure of the path as given. The setting only adds a try at the
      // absolute path before the usual resolution.
      if (AbsPathFirst() != 0)
        dib = open(QyMakeAbsolutePath(path, QySplitPath(projectPath).GetFolder()));
      if (dib == nullptr) dib = open(ResolveAgainst(project, path));
    }
  }
  if (dib == nullptr) return nullptr;
  // The entry is filed under the path that was asked for, not the one that opened, so the same
  // request finds it next time.
  AddCacheEntry(dib, path, nullptr, 0);
  return dib;
}

// Takes ownership of the image and puts it at the back as the most recently used. Nothing is
// trimmed here, so callers do that beforehand.
void OrvWai::AddCacheEntry(PackedDib* image, const std::u16string& path, const int32_t* rect, double scale) {
  WaiCacheEntry entry;
  entry.image = image;
  entry.path = path;
  entry.scale = scale;
  if (rect)
    for (int i = 0; i < 4; ++i) entry.rect[i] = rect[i];
  m_cache.push_back(std::move(entry));
}

// Only 16, 48 and 64 bit images that are in the cache are reduced; any other comes back untouched,
// as does one whose reduction fails.
PackedDib* OrvWai::ReduceCachedImage(PackedDib* image, int mode) {
  if (image == nullptr || (image->biBitCount != 16 && image->biBitCount != 48 && image->biBitCount != 64)) return image;
  for (WaiCacheEntry& entry : m_cache) {
    if (entry.image != image) continue;
    // The block may move: every reference to the old one follows it.
    PackedDib* reduced = image;
    if (!OrvImageReduceDepth(&reduced, 8, mode, nullptr)) return image;
    for (OrvWaiLayer* layer : m_layers)
      for (int i = 0; i < layer->GetImageCount(); ++i)
        if (layer->GetImage(i)->image == image) layer->GetImage(i)->image = reduced;
    // The cache must follow the move too, or it would later free the old block.
    entry.image = reduced;
    return reduced;
  }
  return image;
}

// Entries that refer to a freed image would be left dangling.
void OrvWai::ForgetImage(const PackedDib* image) {
  for (OrvWaiLayer* layer : m_layers)
    for (int i = 0; i < layer->GetImageCount(); ++i)
      if (layer->GetImage(i)->image == image) layer->GetImage(i)->image = nullptr;
}

// Frees entries from the front until the total fits and returns what remains. With sizes 30, 40
// and 80 and a limit of 100, a total of 150 falls to 120 and then to 80, and the last entry stays.
uint64_t OrvWai::TrimCache(uint64_t total, uint64_t limit) {
  while (total > limit && !m_cache.empty()) {
    const uint64_t size = DibTotalSize(m_cache.front().image);
    // The layers' pointers are cleared before the block is freed, so no entry is left pointing at
    // it.
    ForgetImage(m_cache.front().image);
    QyDibFree(m_cache.front().image);
    m_cache.pop_front();
    // The totals are unsigned; without this test a size above the remaining total would wrap to a
    // huge number and empty the cache.
    total = size > total ? 0 : total - size;
  }
  return total;
}

// Null drops every decoded image and empties the tile stores' own caches, but the stores stay in
// the set.
void OrvWai::DropCache(const char16_t* path) {
  if (path == nullptr) {
    for (WaiCacheEntry& entry : m_cache) {
      ForgetImage(entry.image);
      QyDibFree(entry.image);
    }
    m_cache.clear();
    for (OrvWImage* store : m_tileStores) store->ClearCache();
    return;
  }
  for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
    if (plat::EqualIgnoreCase(it->path, path)) {
      ForgetImage(it->image);
      QyDibFree(it->image);
      m_cache.erase(it);
      // The erase has invalidated the iterator, so the loop must not go on with it.
      return;
    }
  }
}
