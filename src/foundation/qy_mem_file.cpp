#include "foundation/qy_mem_file.h"

#include <algorithm>

#include "platform/plat_big_memory.h"

namespace {

// From this capacity on a block is grown by a fresh allocation that is
// advised for huge pages before anything is written to it.
constexpr size_t kLargeBlock = size_t{4} << 20;

}  // namespace

QyMemFile::QyMemFile(bool autoDelete) : CMemFile(0) { m_bAutoDelete = autoDelete; }

QyMemFile::QyMemFile(uint8_t* block, size_t size, unsigned growStep, bool autoDelete) : CMemFile(0) {
  AttachBlock(block, size, growStep, autoDelete);
}

QyMemFile::~QyMemFile() {
  if (m_lpBuffer && m_bAutoDelete) Free(m_lpBuffer);
  m_lpBuffer = nullptr;
}

void QyMemFile::AttachBlock(uint8_t* block, size_t size, unsigned growStep, bool autoDelete) {
  Attach(block, size, growStep);
  m_bAutoDelete = autoDelete;
}

void QyMemFile::GrowFile(size_t newLength) {
  if (m_nBufferSize >= newLength) return;
  const size_t old = m_nBufferSize;
  // A large block is new pages from the system. Reallocating would copy the
  // old bytes into them before they could be advised, one 4 KB fault per
  // page; a fresh block advised first takes one fault per 2 MB. The old
  // bytes are copied once either way.
  auto grow = [this, old](size_t capacity) -> uint8_t* {
    if (capacity < kLargeBlock) return m_lpBuffer ? Realloc(m_lpBuffer, capacity) : Alloc(capacity);
    uint8_t* block = Alloc(capacity);
    if (!block) return nullptr;
    PlatAdviseHugePages(block, capacity);
    if (m_lpBuffer) {
      Memcpy(block, m_lpBuffer, std::min(old, capacity));
      // A block the file does not own stays with its owner; the copy is the
      // file's from now on.
      if (m_bAutoDelete) Free(m_lpBuffer);
      m_bAutoDelete = true;
    }
    return block;
  };
  uint8_t* block = nullptr;
  if (old <= (SIZE_MAX - newLength) / 2) block = grow(newLength + 2 * old);
  size_t capacity = newLength + 2 * old;
  if (!block) {
    if (old > SIZE_MAX - 256 - newLength) throw CMemoryException();
    capacity = old + newLength + 256;
    block = grow(capacity);
    if (!block) throw CMemoryException();
  }
  m_lpBuffer = block;
  m_nBufferSize = capacity;
}
