#include "platform/plat_big_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/plat_big_memory.h"

PlatBigBuffer::PlatBigBuffer(const PlatBigBuffer& other) {
  if (other.size_ > 0 && Assign(other.size_)) std::memcpy(Data(), other.Data(), other.size_);
}

PlatBigBuffer& PlatBigBuffer::operator=(const PlatBigBuffer& other) {
  if (this != &other) {
    PlatBigBuffer copy(other);
    Swap(copy);
  }
  return *this;
}

PlatBigBuffer::PlatBigBuffer(PlatBigBuffer&& other) noexcept { Swap(other); }

PlatBigBuffer& PlatBigBuffer::operator=(PlatBigBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    Swap(other);
  }
  return *this;
}

PlatBigBuffer::~PlatBigBuffer() { Release(); }

void PlatBigBuffer::Swap(PlatBigBuffer& other) noexcept {
  std::swap(block_, other.block_);
  std::swap(blockBytes_, other.blockBytes_);
  std::swap(lead_, other.lead_);
  std::swap(size_, other.size_);
  std::swap(zeroFrom_, other.zeroFrom_);
}

void PlatBigBuffer::Release() {
  PlatBigFree(block_, blockBytes_);
  block_ = nullptr;
  blockBytes_ = lead_ = size_ = zeroFrom_ = 0;
}

bool PlatBigBuffer::Assign(size_t bytes) {
  Release();
  return Resize(bytes);
}

bool PlatBigBuffer::Rebuild(size_t at, size_t capacity) {
  if (block_ != nullptr) {
    // A big block's pages move whole: its contents land `at` on when the
    // block moves by a multiple of the grain and the start moves back by
    // what is left over.
    const size_t grain = PlatBigMoveGrain();
    const size_t shift = at > lead_ ? (at - lead_ + grain - 1) / grain * grain : 0;
    const size_t lead = shift + lead_ - at;
    const size_t bytes = std::max(lead + capacity, shift + blockBytes_);
    if (void* moved = PlatBigMovePages(block_, blockBytes_, bytes, shift)) {
      block_ = static_cast<uint8_t*>(moved);
      blockBytes_ = bytes;
      lead_ = lead;
      zeroFrom_ += shift;
      return true;
    }
  }
  // Otherwise (no block, or one from the heap) a copy of the contents.
  auto* block = static_cast<uint8_t*>(PlatBigAllocateZeroedFrom(capacity, at + size_));
  if (block == nullptr) return false;
  std::memset(block, 0, at);
  if (size_ > 0) std::memcpy(block + at, Data(), size_);
  PlatBigFree(block_, blockBytes_);
  block_ = block;
  blockBytes_ = capacity;
  lead_ = 0;
  zeroFrom_ = at + size_;
  return true;
}

bool PlatBigBuffer::Reserve(size_t bytes) {
  if (bytes <= Capacity()) return true;
  return Rebuild(0, bytes);
}

bool PlatBigBuffer::Resize(size_t bytes) {
  if (bytes > size_) {
    if (!Reserve(bytes)) return false;
    // Only the bytes not known to be zero are cleared.
    const size_t end = lead_ + size_, newEnd = lead_ + bytes;
    if (zeroFrom_ > end) std::memset(block_ + end, 0, std::min(zeroFrom_, newEnd) - end);
    zeroFrom_ = std::max(zeroFrom_, newEnd);
  }
  size_ = bytes;
  return true;
}

bool PlatBigBuffer::MoveOn(size_t at, size_t bytes) {
  if (bytes < at + size_) return false;
  if (at == 0) return Resize(bytes);
  if (!Rebuild(at, bytes)) return false;
  // The contents now start `at` bytes on; the bytes before them read zero.
  size_ += at;
  return Resize(bytes);
}
