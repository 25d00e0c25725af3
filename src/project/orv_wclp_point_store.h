// OrvWClpPointStore: the point file of a point-cloud layer held in memory.
// A local file is mapped privately (copy-on-write), so that a file of
// several gigabytes is not read and writes never reach it; an address
// ("http:", "https:", "ftp:") is downloaded whole. Bytes written past the
// end go to a buffer the store owns.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class CopyOnWriteFileMap;
}

// The size of a point record.
inline constexpr uint64_t kOrvWClpPointSize = 32;

class OrvWClpPointStore {
 public:
  OrvWClpPointStore();
  ~OrvWClpPointStore();
  OrvWClpPointStore(const OrvWClpPointStore&) = delete;
  OrvWClpPointStore& operator=(const OrvWClpPointStore&) = delete;

  // The store of the file or address; null when it cannot be opened.
  static std::unique_ptr<OrvWClpPointStore> Open(const std::u16string& name);

  uint64_t Size() const { return m_baseSize + m_tail.size(); }
  // The bytes at offset when they lie in one piece of the store, else null.
  const uint8_t* Data(uint64_t offset, uint64_t count) const;
  // Copies count bytes at offset; false when they do not lie in the store.
  bool Read(uint64_t offset, void* out, uint64_t count) const;
  // Writes count bytes at offset, growing the store (zeros in any gap).
  void Write(uint64_t offset, const void* data, uint64_t count);

 private:
  std::unique_ptr<plat::CopyOnWriteFileMap> m_map;
  std::vector<uint8_t> m_downloaded;
  uint8_t* m_base = nullptr;
  uint64_t m_baseSize = 0;
  std::vector<uint8_t> m_tail;
};
