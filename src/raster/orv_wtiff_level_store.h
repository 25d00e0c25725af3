// The level store of the pyramid writer: pixel rows read and written at
// byte offsets. Every byte not yet written reads as the store's background
// pattern (four bytes repeating from offset 0, one for each byte of a
// 32-bit pixel), so filling a store with the background costs no writing.
// A store whose expected size fits comfortably in the memory the machine
// can have without swapping is held in memory; any other is an unnamed
// temporary file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class OrvWTiffLevelStore {
 public:
  // A store of `size` bytes expected to grow to about `expected` bytes;
  // null when no file can be made. The file has no name and vanishes when
  // the store is closed.
  static std::unique_ptr<OrvWTiffLevelStore> Create(uint64_t size, const uint8_t background[4],
                                                    uint64_t expected = 0);
  // The most bytes a store may expect to take in memory; the default,
  // UINT64_MAX, leaves it to half the available memory. Answers the
  // previous limit (tests set 0 to make every store a file).
  static uint64_t SetMemoryLimit(uint64_t bytes);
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

  // The bytes [offset, offset + count) in place, to read and change, when
  // the store is held in memory (grown to hold them); null for a store in a
  // file, or when it cannot grow. The bytes stay in place until the store
  // next grows.
  uint8_t* Span(uint64_t offset, size_t count);
  bool InMemory() const { return m_memory != nullptr; }

 private:
  OrvWTiffLevelStore(int fd, const uint8_t background[4]);
  void Mask(uint64_t offset, uint8_t* bytes, size_t count) const;
  int MapMemory(uint64_t size);
  void FillUntouched(uint64_t offset, size_t count);
  int m_fd = -1;
  uint64_t m_size = 0;
  uint8_t m_pattern[8] = {};
  // The store in memory: pages mapped on first use, each chunk given the
  // background the first time it is reached.
  uint8_t* m_memory = nullptr;
  uint64_t m_mapped = 0;
  std::vector<bool> m_filled;
};
