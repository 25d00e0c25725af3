// Bump allocator of the XML tree: blocks of 1 MB, freed as a whole, or back
// to a mark so that an element dropped by a parse hook gives its memory back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class XmlArena {
 public:
  struct Mark {
    size_t block = 0;
    size_t used = 0;
  };

  XmlArena();
  void* Alloc(size_t bytes);  // 8-byte aligned
  char16_t* CopyText(const char16_t* text, size_t units);  // zero-terminated copy
  Mark GetMark() const { return {current_, used_}; }
  void Rollback(const Mark& mark);
  void Clear();
  size_t BytesHeld() const;

 private:
  struct Block {
    std::unique_ptr<unsigned char[]> data;
    size_t size = 0;
  };
  static constexpr size_t kBlockSize = 1 << 20;
  void* AllocSlow(size_t bytes);
  std::vector<Block> blocks_;
  size_t current_ = 0;  // index of the block in use
  size_t used_ = 0;     // bytes used in it
  Block spare_;         // one freed block kept for reuse
};
