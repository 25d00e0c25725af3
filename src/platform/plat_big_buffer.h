// A byte array for the large arrays of a table that grow in steps (columns,
// flag and mark bytes). Unlike a vector it grows without copying where it
// can: a big block's pages are moved to a larger mapping (PlatBigMovePages),
// so that growing a column of millions of cells costs no pass over them, and
// bytes it knows to be zero already (fresh pages) are not cleared again.
// Its contents can also move on by some bytes (room before them), at the
// same cost. Bytes that come in always read zero.
#pragma once
#include <cstddef>
#include <cstdint>

class PlatBigBuffer {
 public:
  PlatBigBuffer() = default;
  PlatBigBuffer(const PlatBigBuffer& other);
  PlatBigBuffer& operator=(const PlatBigBuffer& other);
  PlatBigBuffer(PlatBigBuffer&& other) noexcept;
  PlatBigBuffer& operator=(PlatBigBuffer&& other) noexcept;
  ~PlatBigBuffer();

  uint8_t* Data() { return block_ + lead_; }
  const uint8_t* Data() const { return block_ + lead_; }
  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // The bytes it can hold without moving.
  size_t Capacity() const { return blockBytes_ - lead_; }
  uint8_t& operator[](size_t i) { return block_[lead_ + i]; }
  uint8_t operator[](size_t i) const { return block_[lead_ + i]; }

  // Makes it `bytes` long, all zero, in fresh memory.
  bool Assign(size_t bytes);
  // Makes it `bytes` long: the first bytes are kept, those that come in
  // read zero. False, with nothing changed, when the memory cannot be had.
  bool Resize(size_t bytes);
  // Room for `bytes` without a further move; false as Resize.
  bool Reserve(size_t bytes);
  // Makes it `bytes` long (at + Size() or more) with its contents `at` bytes
  // further on; the bytes before and after them read zero. False, with
  // nothing changed, when the memory cannot be had.
  bool MoveOn(size_t at, size_t bytes);
  // Gives the memory back; it is then empty.
  void Release();
  void Swap(PlatBigBuffer& other) noexcept;

 private:
  // A new block of `capacity` bytes or more in which data() + at holds the
  // contents (Size() bytes); every other byte of it reads zero past
  // zeroFrom_.
  bool Rebuild(size_t at, size_t capacity);

  uint8_t* block_ = nullptr;
  // What was asked of PlatBigAllocate.
  size_t blockBytes_ = 0;
  // Where the contents start in the block; the bytes before read zero.
  size_t lead_ = 0;
  size_t size_ = 0;
  // Every byte of the block from here on reads zero (lead_ + size_ or more).
  size_t zeroFrom_ = 0;
};
