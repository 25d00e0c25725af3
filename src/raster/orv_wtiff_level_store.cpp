#include "raster/orv_wtiff_level_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Bytes are kept XOR the background pattern: a hole of the sparse file
// reads as zeros, that is as background.
OrvWTiffLevelStore::OrvWTiffLevelStore(int fd, const uint8_t background[4]) : m_fd(fd) {
  for (int i = 0; i < 8; ++i) m_pattern[i] = background[i % 4];
}

OrvWTiffLevelStore::~OrvWTiffLevelStore() {
  if (m_fd >= 0) ::close(m_fd);
}

std::unique_ptr<OrvWTiffLevelStore> OrvWTiffLevelStore::Create(uint64_t size, const uint8_t background[4]) {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/velunor-levels-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return nullptr;
  ::unlink(name.data());
  std::unique_ptr<OrvWTiffLevelStore> store(new OrvWTiffLevelStore(fd, background));
  if (!store->Reserve(size)) return nullptr;
  return store;
}

int OrvWTiffLevelStore::Reserve(uint64_t size) {
  if (size <= m_size) return 1;
  if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) return 0;
  m_size = size;
  return 1;
}

void OrvWTiffLevelStore::Mask(uint64_t offset, uint8_t* bytes, size_t count) const {
  size_t i = 0;
  // Byte by byte up to an 8-byte boundary of the offset, then words.
  for (; i < count && ((offset + i) & 7) != 0; ++i) bytes[i] ^= m_pattern[(offset + i) & 3];
  uint64_t word;
  std::memcpy(&word, m_pattern, 8);
  for (; i + 8 <= count; i += 8) {
    uint64_t value;
    std::memcpy(&value, bytes + i, 8);
    value ^= word;
    std::memcpy(bytes + i, &value, 8);
  }
  for (; i < count; ++i) bytes[i] ^= m_pattern[(offset + i) & 3];
}

int OrvWTiffLevelStore::Read(uint64_t offset, void* buffer, size_t count) const {
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(m_fd, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0) return 0;
    if (got == 0) {
      std::memset(bytes + done, 0, count - done);  // beyond the end: background
      break;
    }
    done += static_cast<size_t>(got);
  }
  Mask(offset, bytes, count);
  return 1;
}

int OrvWTiffLevelStore::Write(uint64_t offset, const void* data, size_t count) {
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + count);
  return WriteConsuming(offset, copy.data(), count);
}

int OrvWTiffLevelStore::WriteConsuming(uint64_t offset, uint8_t* data, size_t count) {
  Mask(offset, data, count);
  size_t done = 0;
  while (done < count) {
    const ssize_t put = ::pwrite(m_fd, data + done, count - done, static_cast<off_t>(offset + done));
    if (put <= 0) return 0;
    done += static_cast<size_t>(put);
  }
  if (offset + count > m_size) m_size = offset + count;
  return 1;
}
