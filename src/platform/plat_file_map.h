// A file's bytes mapped read-only into memory, for readers that look at a
// few places of a file that may be far larger than they need to copy.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

class ReadOnlyFileMap {
 public:
  // Maps the whole file; an empty, missing or unreadable file maps nothing.
  explicit ReadOnlyFileMap(const std::u16string& path);
  ~ReadOnlyFileMap();
  ReadOnlyFileMap(const ReadOnlyFileMap&) = delete;
  ReadOnlyFileMap& operator=(const ReadOnlyFileMap&) = delete;

  bool IsMapped() const { return data_ != nullptr; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace plat
