#include "net/xml_arena.h"

#include <cstring>

XmlArena::XmlArena() { Clear(); }

void* XmlArena::Alloc(size_t bytes) {
  bytes = (bytes + 7) & ~size_t{7};
  Block& block = blocks_[current_];
  if (block.size - used_ >= bytes) {
    void* result = block.data.get() + used_;
    used_ += bytes;
    return result;
  }
  return AllocSlow(bytes);
}

void* XmlArena::AllocSlow(size_t bytes) {
  size_t size = bytes > kBlockSize ? bytes : kBlockSize;
  Block block;
  if (size == kBlockSize && spare_.data) {
    block = std::move(spare_);
  } else {
    block.data.reset(new unsigned char[size]);
    block.size = size;
  }
  blocks_.push_back(std::move(block));
  current_ = blocks_.size() - 1;
  used_ = bytes;
  return blocks_[current_].data.get();
}

char16_t* XmlArena::CopyText(const char16_t* text, size_t units) {
  auto* copy = static_cast<char16_t*>(Alloc((units + 1) * sizeof(char16_t)));
  if (units) std::memcpy(copy, text, units * sizeof(char16_t));
  copy[units] = 0;
  return copy;
}

void XmlArena::Rollback(const Mark& mark) {
  while (blocks_.size() > mark.block + 1) {
    Block& last = blocks_.back();
    if (last.size == kBlockSize && !spare_.data) spare_ = std::move(last);
    blocks_.pop_back();
  }
  current_ = mark.block;
  used_ = mark.used;
}

void XmlArena::Clear() {
  blocks_.clear();
  spare_ = Block{};
  Block first;
  first.data.reset(new unsigned char[4096]);
  first.size = 4096;
  blocks_.push_back(std::move(first));
  current_ = 0;
  used_ = 0;
}

size_t XmlArena::BytesHeld() const {
  size_t total = spare_.size;
  for (const Block& block : blocks_) total += block.size;
  return total;
}
