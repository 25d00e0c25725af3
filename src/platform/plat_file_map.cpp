#include "platform/plat_file_map.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/plat_fs.h"

namespace plat {

ReadOnlyFileMap::ReadOnlyFileMap(const std::u16string& path) {
  const int fd = open(ToOsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    void* mapped = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
      data_ = static_cast<const uint8_t*>(mapped);
      size_ = static_cast<size_t>(info.st_size);
    }
  }
  close(fd);
}

ReadOnlyFileMap::~ReadOnlyFileMap() {
  if (data_ != nullptr) munmap(const_cast<uint8_t*>(data_), size_);
}

CopyOnWriteFileMap::CopyOnWriteFileMap(const std::u16string& path) {
  const int fd = open(ToOsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    opened_ = true;
    if (info.st_size > 0) {
      void* mapped = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
      if (mapped != MAP_FAILED) {
        data_ = static_cast<uint8_t*>(mapped);
        size_ = static_cast<size_t>(info.st_size);
      } else {
        opened_ = false;
      }
    }
  }
  close(fd);
}

CopyOnWriteFileMap::~CopyOnWriteFileMap() {
  if (data_ != nullptr) munmap(data_, size_);
}

}  // namespace plat
