#include "exchange/shp_vertex_blocks.h"

#include <algorithm>
#include <cstdint>

#include "platform/plat_big_memory.h"

namespace {

// Large enough for the platform to map it apart from the heap, so that a
// block given back leaves the process.
constexpr size_t kBlockBytes = size_t{4} << 20;

}  // namespace

std::span<_FPOINT> ShpVertexBlocks::Append(size_t count) {
  if (count == 0) return {};
  if (blocks_.size() > released_) {
    Block& last = blocks_.back();
    if (last.capacity - last.used >= count) {
      _FPOINT* run = last.data + last.used;
      last.used += count;
      return {run, count};
    }
  }
  if (count > SIZE_MAX / sizeof(_FPOINT)) return {};
  const size_t bytes = std::max(kBlockBytes, count * sizeof(_FPOINT));
  auto* data = static_cast<_FPOINT*>(PlatBigAllocate(bytes));
  if (data == nullptr) return {};
  blocks_.push_back({data, bytes / sizeof(_FPOINT), count, bytes});
  return {data, count};
}

void ShpVertexBlocks::ReleaseBefore(const _FPOINT* vertex) {
  for (size_t i = released_; i < blocks_.size(); ++i) {
    const Block& block = blocks_[i];
    if (vertex >= block.data && vertex < block.data + block.capacity) {
      for (; released_ < i; ++released_) PlatBigRelease(blocks_[released_].data, blocks_[released_].bytes);
      return;
    }
  }
}

void ShpVertexBlocks::Clear() {
  for (; released_ < blocks_.size(); ++released_) PlatBigRelease(blocks_[released_].data, blocks_[released_].bytes);
  blocks_.clear();
  released_ = 0;
}
