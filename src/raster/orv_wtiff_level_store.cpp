/*
 * Keeps a large range of bytes that reads as a repeating 4-byte background until something is
 * written. Create picks an anonymous memory mapping when the expected size fits, else an unlinked
 * temporary file; m_fd is -1 for memory. Memory receives the background chunk by chunk on first
 * use, tracked in m_filled, while the file holds masked bytes so that its holes need no filling.
 * Read, Write and WriteConsuming hide the difference, but Span gives direct access to memory
 * stores only.
 */
#include "raster/orv_wtiff_level_store.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plat_memory.h"

namespace {

// Chunks of the store in memory that get the background on first use.
constexpr uint64_t kChunk = uint64_t{1} << 20;
// Memory is mapped in steps of whole huge pages.
constexpr uint64_t kMapStep = uint64_t{2} << 20;

// Rounds up to a multiple of step: 3 MiB in steps of 2 MiB gives 4 MiB. The sum value + step - 1
// must not overflow.
uint64_t RoundUp(uint64_t value, uint64_t step) { return (value + step - 1) / step * step; }

uint64_t g_memoryLimit = UINT64_MAX;

// A store fits in memory when it takes at most half of the memory that can
// be had without swapping.
bool FitsInMemory(uint64_t expected) {
  // The limit starts at UINT64_MAX, which leaves the decision to the available memory; a limit of
  // 0 sends every store to a file.
  return expected <= g_memoryLimit && expected <= plat::AvailableMemoryBytes() / 2;
}

}  // namespace

// In a file, bytes are kept XOR the background pattern: a hole of the sparse
// file reads as zeros, that is as background.
OrvWTiffLevelStore::OrvWTiffLevelStore(int fd, const uint8_t background[4]) : m_fd(fd) {
  // The four bytes are stored twice so that eight bytes can be handled as one word. Since 4
  // divides 8, indexing by offset & 3 agrees with the word form.
  for (int i = 0; i < 8; ++i) m_pattern[i] = background[i % 4];
}

uint64_t OrvWTiffLevelStore::SetMemoryLimit(uint64_t bytes) {
  const uint64_t previous = g_memoryLimit;
  g_memoryLimit = bytes;
  return previous;
}

OrvWTiffLevelStore::~OrvWTiffLevelStore() {
  if (m_memory) ::munmap(m_memory, m_mapped);
  if (m_fd >= 0) ::close(m_fd);
}

std::unique_ptr<OrvWTiffLevelStore> OrvWTiffLevelStore::Create(uint64_t size, const uint8_t background[4],
                                                             uint64_t expected) {
  // The whole expected size is mapped at once, so growth up to it needs no remapping. If mapping
  // fails, the file below is tried instead.
  const uint64_t room = std::max(size, expected);
  if (room > 0 && FitsInMemory(room)) {
    std::unique_ptr<OrvWTiffLevelStore> store(new OrvWTiffLevelStore(-1, background));
    if (store->MapMemory(room) && store->Reserve(size)) return store;
  }
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/velunor-levels-XXXXXX";
  // mkstemp writes the chosen name over the X characters, so it needs a writable, zero-terminated
  // copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return nullptr;
  ::unlink(name.data());
  // With its name already removed, the file lives through the descriptor alone and its space is
  // freed when the destructor closes it.
  std::unique_ptr<OrvWTiffLevelStore> store(new OrvWTiffLevelStore(fd, background));
  if (!store->Reserve(size)) return nullptr;
  return store;
}

// Creates the mapping or grows it with its contents kept. A size of 5 MiB maps 6 MiB and gives six
// chunk flags; new flags start as false and old ones keep their state. The mapping may move, so
// pointers into it do not survive growth.
int OrvWTiffLevelStore::MapMemory(uint64_t size) {
  const uint64_t bytes = RoundUp(std::max<uint64_t>(size, 1), kMapStep);
  void* at = m_memory ? ::mremap(m_memory, m_mapped, bytes, MREMAP_MAYMOVE)
                      : ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                               -1, 0);
  // The members are still unchanged here, so after a failed growth the old mapping remains usable.
  if (at == MAP_FAILED) return 0;
  ::madvise(at, bytes, MADV_HUGEPAGE);
  m_memory = static_cast<uint8_t*>(at);
  m_mapped = bytes;
  m_filled.resize(static_cast<size_t>(RoundUp(bytes, kChunk) / kChunk), false);
  return 1;
}

// Only ever grows the store. In a file, ftruncate adds a hole, which reads as background through
// the mask.
int OrvWTiffLevelStore::Reserve(uint64_t size) {
  if (size <= m_size) return 1;
  if (m_fd < 0) {
    if (size > m_mapped && !MapMemory(size)) return 0;
  } else if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
    return 0;
  }
  m_size = size;
  return 1;
}

void OrvWTiffLevelStore::FillUntouched(uint64_t offset, size_t count) {
  // Without this, offset + count - 1 would wrap around for an empty span at offset 0.
  if (count == 0) return;
  uint64_t word;
  std::memcpy(&word, m_pattern, 8);
  const bool even = m_pattern[0] == m_pattern[1] && m_pattern[1] == m_pattern[2] && m_pattern[2] == m_pattern[3];
  // The last byte decides the last chunk: offset 1048570 with count 10 ends at 1048579 and so
  // touches chunks 0 and 1.
  for (uint64_t c = offset / kChunk; c <= (offset + count - 1) / kChunk; ++c) {
    // A filled chunk may already hold written pixels, which a second fill would wipe out.
    if (m_filled[c]) continue;
    m_filled[c] = true;
    // Chunks start on multiples of 8, where the pattern starts again.
    uint8_t* chunk = m_memory + c * kChunk;
    const size_t bytes = static_cast<size_t>(std::min(kChunk, m_mapped - c * kChunk));
    if (even) {
      std::memset(chunk, m_pattern[0], bytes);
    } else {
      for (size_t i = 0; i < bytes; i += 8) std::memcpy(chunk + i, &word, 8);
    }
  }
}

// The pointer holds until a later call grows the mapping; a store in a file answers null.
uint8_t* OrvWTiffLevelStore::Span(uint64_t offset, size_t count) {
  if (!m_memory || !Reserve(offset + count)) return nullptr;
  FillUntouched(offset, count);
  return m_memory + offset;
}

// XOR undoes itself, so the same call serves reading and writing, provided the offset is the same.
// From offset 5, bytes 5 to 7 go singly and words start at 8.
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
  if (m_memory) {
    // Bytes never reached read as background, without growing the store.
    for (size_t done = 0; done < count;) {
      const uint64_t at = offset + done;
      const uint64_t c = at / kChunk;
      // A piece ends at the chunk boundary, because the next chunk may differ in being filled or
      // not.
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(count - done, (c + 1) * kChunk - at));
      // The bound is tested first, since m_filled has no entry for chunks past the mapping.
      if (at < m_mapped && m_filled[c]) {
        std::memcpy(bytes + done, m_memory + at, piece);
      } else {
        std::memset(bytes + done, 0, piece);
        Mask(at, bytes + done, piece);
      }
      done += piece;
    }
    return 1;
  }
  size_t done = 0;
  while (done < count) {
    // pread may deliver fewer bytes than asked, so the loop goes on from what has arrived.
    const ssize_t got = ::pread(m_fd, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0) return 0;
    if (got == 0) {
      std::memset(bytes + done, 0, count - done);  // beyond the end: background
      break;
    }
    done += static_cast<size_t>(got);
  }
  // This also turns the zeroed tail into background.
  Mask(offset, bytes, count);
  return 1;
}

int OrvWTiffLevelStore::Write(uint64_t offset, const void* data, size_t count) {
  if (m_memory) {
    uint8_t* span = Span(offset, count);
    if (!span) return 0;
    std::memcpy(span, data, count);
    return 1;
  }
  // WriteConsuming masks its input in place, so the caller's const data is copied first.
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + count);
  return WriteConsuming(offset, copy.data(), count);
}

// In file mode the caller's buffer is left masked and must not be used as pixels afterwards. Write
// and this method call each other, but in opposite modes, so the calls cannot loop.
int OrvWTiffLevelStore::WriteConsuming(uint64_t offset, uint8_t* data, size_t count) {
  if (m_memory) return Write(offset, data, count);
  Mask(offset, data, count);
  size_t done = 0;
  while (done < count) {
    const ssize_t put = ::pwrite(m_fd, data + done, count - done, static_cast<off_t>(offset + done));
    if (put <= 0) return 0;
    done += static_cast<size_t>(put);
  }
  // pwrite past the end extends the file by itself, so only the recorded size has to follow.
  if (offset + count > m_size) m_size = offset + count;
  return 1;
}
