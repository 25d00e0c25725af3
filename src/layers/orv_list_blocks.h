// Lists a layer hands out one after another from blocks of its own instead
// of one allocation a list: each block holds twice the one before, from the
// first size up to the most, and every block goes back at once. A list given
// up stays where it is until then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class OrvListBlocks {
 public:
  OrvListBlocks(size_t firstBytes, size_t mostBytes) : first_(firstBytes), most_(mostBytes) {}
  ~OrvListBlocks() { Release(); }
  OrvListBlocks(const OrvListBlocks&) = delete;
  OrvListBlocks& operator=(const OrvListBlocks&) = delete;

  // Room for a list of `bytes` bytes after the last one taken; null when no
  // block can be had or the list is longer than the most a block holds.
  void* Take(size_t bytes);
  // When p is the list of `bytes` bytes taken last, its room goes back to
  // the block for the next list to take, and the answer is true.
  bool GiveBackLast(const void* p, size_t bytes);
  // Whether p lies in one of the blocks.
  bool Holds(const void* p) const;
  bool Empty() const { return blocks_.empty(); }
  // Gives every block back.
  void Release();

 private:
  struct Block {
    uint8_t* start;
    size_t bytes;
  };
  std::vector<Block> blocks_;
  size_t used_ = 0;  // of the last block
  size_t first_, most_;
};
