// The level store of the pyramid writer: an unnamed temporary file of
// pixel rows, read and written at byte offsets. Every byte not yet written
// reads as the store's background pattern (four bytes repeating from
// offset 0, one for each byte of a 32-bit pixel), so filling a store with
// the background costs no writing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class OrvWTiffLevelStore {
 public:
  // A store of `size` bytes in the temporary folder; null when no file can
  // be made. The file has no name and vanishes when the store is closed.
  static std::unique_ptr<OrvWTiffLevelStore> Create(uint64_t size, const uint8_t background[4]);
  ~OrvWTiffLevelStore();
  OrvWTiffLevelStore(const OrvWTiffLevelStore&) = delete;
  OrvWTiffLevelStore& operator=(const OrvWTiffLevelStore&) = delete;

  // 1 when all `count` bytes were moved, else 0.
  int Read(uint64_t offset, void* buffer, size_t count) const;
  int Write(uint64_t offset, const void* data, size_t count);
  // Write that may change the bytes of `data` (the caller drops them).
  int WriteConsuming(uint64_t offset, uint8_t* data, size_t count);
  // Grows the store to at least `size` bytes.
  int Reserve(uint64_t size);

 private:
  OrvWTiffLevelStore(int fd, const uint8_t background[4]);
  void Mask(uint64_t offset, uint8_t* bytes, size_t count) const;
  int m_fd = -1;
  uint64_t m_size = 0;
  uint8_t m_pattern[8] = {};
};
