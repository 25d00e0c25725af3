// The tiled image stores of a wide-area image set: one open OrvWImage per
// canonical path, kept until the set goes or the entry is removed, each
// store's tile cache limited to half the set's cache.
#include <algorithm>

#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"
#include "raster/orv_wai.h"
#include "raster/orv_wimage.h"

// Reduces a path to one spelling by text alone, without asking the file system. The first
// separator found joins all parts, so "a/b\c/./d/../e" becomes "a/b/c/e". A ".." with nothing
// before it is kept in a relative path but dropped after a leading separator: "/../a" gives "/a".
std::u16string WaiCanonicalPath(const std::u16string& path) {
  std::u16string head;  // a leading separator pair or one separator
  size_t at = 0;
  while (at < path.size() && at < 2 && (path[at] == u'/' || path[at] == u'\\')) head += path[at++];
  char16_t separator = u'/';
  for (char16_t c : path)
    if (c == u'/' || c == u'\\') {
      separator = c;
      break;
    }
  std::vector<std::u16string> parts;
  std::u16string part;
  auto take = [&]() {
    if (part == u"..") {
      if (!parts.empty() && parts.back() != u"..") parts.pop_back();
      else if (head.empty()) parts.push_back(part);
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (; at < path.size(); ++at) {
    if (path[at] == u'/' || path[at] == u'\\') take();
    else part += path[at];
  }
  take();
  std::u16string out = head;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

OrvWImage* OrvWai::GetTileStore(const std::u16string& path) {
  if (path.empty()) return nullptr;
  const std::u16string canonical = WaiCanonicalPath(path);
  for (OrvWImage* store : m_tileStores)
    if (plat::EqualIgnoreCase(store->GetPathName(), canonical)) return store;
  auto* store = new OrvWImage;
  // The project must be set before Open, which asks it whether the store is read from a file or
  // from a server.
  store->SetOwnerProject(GetOwnerProject());
  if (!store->Open(canonical)) {
    delete store;
    return nullptr;
  }
  // Half of a very large set cache may not fit the store's 32-bit limit, so it is capped first.
  store->SetCacheLimit(static_cast<uint32_t>(std::min<uint64_t>(GetCacheLimit() / 2, UINT32_MAX)));
  m_tileStores.push_back(store);
  return store;
}

PackedDib* OrvWai::GetTileStoreRegion(const std::u16string& path, int32_t* rect, double scale, uint32_t colour) {
  OrvWImage* store = GetTileStore(path);
  if (store == nullptr || rect == nullptr) return nullptr;
  return store->ReadRegion(rect, scale, 0, colour);
}

// Deletes the open store, so pointers that GetTileStore gave out for this path are dangling
// afterwards. One match is enough, because GetTileStore adds a store only when no held one has the
// same path.
void OrvWai::DropTileStore(const char16_t* path) {
  if (path == nullptr) return;
  const std::u16string canonical = WaiCanonicalPath(path);
  for (auto it = m_tileStores.begin(); it != m_tileStores.end(); ++it) {
    if (plat::EqualIgnoreCase((*it)->GetPathName(), canonical)) {
      delete *it;
      m_tileStores.erase(it);
      return;
    }
  }
}

OrvWImage* OrvWaiLayer::GetTileStoreOfImage(int index) {
  if (m_ownerSet == nullptr) return nullptr;
  const std::u16string path = FindImageFile(index);
  return path.empty() ? nullptr : m_ownerSet->GetTileStore(path);
}
