// A file's bytes mapped into memory, for readers that look at a few places
// of a file that may be far larger than they need to copy: read-only, or
// privately writable (copy-on-write: writes change the mapped copy only,
// never the file).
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

class CopyOnWriteFileMap {
 public:
  // Maps the whole file; an empty, missing or unreadable file maps nothing.
  explicit CopyOnWriteFileMap(const std::u16string& path);
  ~CopyOnWriteFileMap();
  CopyOnWriteFileMap(const CopyOnWriteFileMap&) = delete;
  CopyOnWriteFileMap& operator=(const CopyOnWriteFileMap&) = delete;

  bool IsMapped() const { return data_ != nullptr; }
  // 1 when the file could be opened at all (an empty file opens and maps nothing).
  bool IsOpened() const { return opened_; }
  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  bool opened_ = false;
};

}  // namespace plat
