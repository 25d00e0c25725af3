// The blocks from which a layer takes the lists of the records it adds.
#include "layers/orv_list_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <new>

void* OrvListBlocks::Take(size_t bytes) {
  if (blocks_.empty() || blocks_.back().bytes - used_ < bytes) {
    // With a first size of 1024 and a most of 4096 the blocks hold 1024, 2048, 4096 and again 4096
    // bytes. What is left of the block before stays unused.
    const size_t size = blocks_.empty() ? first_ : std::min(2 * blocks_.back().bytes, most_);
    if (size < bytes) return nullptr;
    auto* start = static_cast<uint8_t*>(std::malloc(size));
    if (start == nullptr) return nullptr;
    try {
      blocks_.push_back(Block{start, size});
    } catch (const std::bad_alloc&) {
      // The block is not listed yet, so Release would never find it; it has to be freed here.
      std::free(start);
      return nullptr;
    }
    used_ = 0;
  }
  uint8_t* const list = blocks_.back().start + used_;
  used_ += bytes;
  return list;
}

bool OrvListBlocks::GiveBackLast(const void* p, size_t bytes) {
  if (p == nullptr || blocks_.empty() || bytes > used_) return false;
  // Only the list that ends exactly at used_ matches, so lists can go back one by one in reverse
  // order, within the last block.
  if (static_cast<const uint8_t*>(p) != blocks_.back().start + (used_ - bytes)) return false;
  used_ -= bytes;
  return true;
}

bool OrvListBlocks::Holds(const void* p) const {
  if (p == nullptr) return false;
  const auto address = reinterpret_cast<uintptr_t>(p);
  for (const Block& block : blocks_) {
    const auto start = reinterpret_cast<uintptr_t>(block.start);
    if (address >= start && address < start + block.bytes) return true;
  }
  return false;
}

void OrvListBlocks::Release() {
  for (const Block& block : blocks_) std::free(block.start);
  // The swap also frees the vector's own storage, which clear would keep.
  std::vector<Block>().swap(blocks_);
  used_ = 0;
}
