/*
 * Presents a layer's point bytes as one run of offsets made of two parts: a base, whose size is
 * fixed at opening, and a tail that grows. Offsets below m_baseSize fall in the base, and the
 * others in m_tail at offset minus m_baseSize. Open fills the base from a download or a file
 * mapping, after which Read and Write split a range at the border. Data hands out a pointer
 * instead of a copy, and a Write that grows the tail can invalidate it.
 */
#include "project/orv_wclp_point_store.h"

#include <algorithm>
#include <cstring>

#include "foundation/qy_open_mem_file.h"
#include "platform/plat_file.h"
#include "platform/plat_file_map.h"

namespace {

// Only the text is folded, and only A to Z, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::u16string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i] != 0; ++i) {
    if (i >= text.size()) return false;
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<char16_t>(prefix[i])) return false;
  }
  return true;
}

bool IsAddress(const std::u16string& name) {
  return StartsWithNoCase(name, "http:") || StartsWithNoCase(name, "https:") || StartsWithNoCase(name, "ftp:");
}

}  // namespace

// Defined here because the header only declares the map class, while destroying its unique_ptr
// needs the full type.
OrvWClpPointStore::OrvWClpPointStore() = default;
OrvWClpPointStore::~OrvWClpPointStore() = default;

std::unique_ptr<OrvWClpPointStore> OrvWClpPointStore::Open(const std::u16string& name) {
  auto store = std::make_unique<OrvWClpPointStore>();
  if (IsAddress(name)) {
    // The downloader bounds what it takes in memory.
    std::unique_ptr<CFile> file(QyOpenMemFile(name));
    if (!file) return nullptr;
    const uint64_t length = file->GetLength();
    try {
      store->m_downloaded.resize(static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    file->SeekToBegin();
    uint64_t done = 0;
    while (done < length) {
      const unsigned piece = static_cast<unsigned>(std::min<uint64_t>(length - done, 1u << 30));
      const unsigned got = file->Read(store->m_downloaded.data() + done, piece);
      // A download that ends before its stated length is refused, so no zero-filled remainder
      // passes for points.
      if (got == 0) return nullptr;
      done += got;
    }
    // m_base points into the vector, which must not be resized from here on.
    store->m_base = store->m_downloaded.data();
    store->m_baseSize = length;
    return store;
  }
  auto map = std::make_unique<plat::CopyOnWriteFileMap>(name);
  if (!map->IsOpened()) return nullptr;
  store->m_base = map->data();
  store->m_baseSize = map->size();
  // Moving the pointer leaves the map object where it is, so m_base stays valid as long as m_map
  // holds it.
  store->m_map = std::move(map);
  return store;
}

const uint8_t* OrvWClpPointStore::Data(uint64_t offset, uint64_t count) const {
  if (offset > Size() || count > Size() - offset) return nullptr;
  // The sum cannot wrap after the check above. With a base of 100 bytes and a tail of 50, 10 bytes
  // at 90 come from the base and 20 at 100 from the tail, but 20 at 90 cross the border and give
  // null.
  if (offset + count <= m_baseSize) return m_base + offset;
  if (offset >= m_baseSize) return m_tail.data() + (offset - m_baseSize);
  return nullptr;
}

bool OrvWClpPointStore::Read(uint64_t offset, void* out, uint64_t count) const {
  if (offset > Size() || count > Size() - offset) return false;
  uint8_t* to = static_cast<uint8_t*>(out);
  if (offset < m_baseSize) {
    const uint64_t piece = std::min<uint64_t>(count, m_baseSize - offset);
    std::memcpy(to, m_base + offset, static_cast<size_t>(piece));
    to += piece;
    offset += piece;
    count -= piece;
  }
  if (count > 0) std::memcpy(to, m_tail.data() + (offset - m_baseSize), static_cast<size_t>(count));
  return true;
}

void OrvWClpPointStore::Write(uint64_t offset, const void* data, uint64_t count) {
  const uint8_t* from = static_cast<const uint8_t*>(data);
  if (offset < m_baseSize) {
    const uint64_t piece = std::min<uint64_t>(count, m_baseSize - offset);
    std::memcpy(m_base + offset, from, static_cast<size_t>(piece));
    from += piece;
    offset += piece;
    count -= piece;
  }
  if (count == 0) return;
  const uint64_t at = offset - m_baseSize;
  // With a base of 100 bytes and an empty tail, 4 bytes at offset 110 make the tail 14 long, its
  // first 10 bytes zero.
  if (m_tail.size() < at + count) m_tail.resize(static_cast<size_t>(at + count));
  std::memcpy(m_tail.data() + at, from, static_cast<size_t>(count));
}
