#include "foundation/qy_mem_file.h"

#include "platform/plat_big_memory.h"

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
  auto grow = [this](size_t capacity) { return m_lpBuffer ? Realloc(m_lpBuffer, capacity) : Alloc(capacity); };
  uint8_t* block = nullptr;
  if (old <= (SIZE_MAX - newLength) / 2) block = grow(newLength + 2 * old);
  size_t capacity = newLength + 2 * old;
  if (!block) {
    if (old > SIZE_MAX - 256 - newLength) throw CMemoryException();
    capacity = old + newLength + 256;
    block = grow(capacity);
    if (!block) throw CMemoryException();
  }
  // A large block is new pages from the system: advised before they are
  // written, each fault maps 2 MB instead of 4 KB.
  PlatAdviseHugePages(block + old, capacity - old);
  m_lpBuffer = block;
  m_nBufferSize = capacity;
}
