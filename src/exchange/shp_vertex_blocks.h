// ShpVertexBlocks: the vertices of a Shapefile's parsed parts, one run per
// part in large blocks filled one after another. A part's vertices are one
// piece of one block; the blocks a layer has taken in are given back to the
// system while the layer is built, so that the parsed vertices and the
// layer's copy of them are not both held whole.
#pragma once
#include <cstddef>
#include <span>
#include <vector>

#include "foundation/qy_point.h"

class ShpVertexBlocks {
 public:
  ShpVertexBlocks() = default;
  ~ShpVertexBlocks() { Clear(); }
  ShpVertexBlocks(const ShpVertexBlocks&) = delete;
  ShpVertexBlocks& operator=(const ShpVertexBlocks&) = delete;

  // A run of `count` vertices (their values unset) after the ones appended
  // before; empty when the memory cannot be had.
  std::span<_FPOINT> Append(size_t count);
  // Gives back every block before the one that holds `vertex` (a vertex of
  // a run appended here): runs there must not be used afterwards.
  void ReleaseBefore(const _FPOINT* vertex);
  // Gives back every block.
  void Clear();

  // The blocks held (not given back yet).
  size_t BlockCount() const { return blocks_.size() - released_; }

 private:
  struct Block {
    _FPOINT* data;
    size_t capacity;
    size_t used;
    size_t bytes;
  };
  std::vector<Block> blocks_;
  // The blocks before this one are given back.
  size_t released_ = 0;
};
