#include "platform/plat_mem_file.h"

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cstring>

CMemFile::CMemFile(unsigned growBytes) : m_nGrowBytes(growBytes) {}

CMemFile::CMemFile(uint8_t* buffer, size_t size, unsigned growBytes) { Attach(buffer, size, growBytes); }

CMemFile::~CMemFile() {
  if (m_lpBuffer && m_bAutoDelete) Free(m_lpBuffer);
  m_lpBuffer = nullptr;
}

uint64_t CMemFile::GetPosition() const { return m_nPosition; }

bool CMemFile::Open(const std::u16string&, unsigned, CFileException* error) {
  if (error) *error = CFileException(CFileException::genericException, -1);
  return false;  // a memory file has no name to open
}

CFile* CMemFile::Duplicate() const { throw CNotSupportedException(); }

uint64_t CMemFile::Seek(int64_t offset, unsigned from) {
  int64_t base = 0;
  if (from == current) base = static_cast<int64_t>(m_nPosition);
  else if (from == end) base = static_cast<int64_t>(m_nFileSize);
  const int64_t target = base + offset;
  if (target < 0) throw CFileException(CFileException::badSeek, EINVAL);
  m_nPosition = static_cast<size_t>(target);
  return m_nPosition;
}

void CMemFile::SetLength(uint64_t length) {
  const size_t newLength = static_cast<size_t>(length);
  if (newLength > m_nBufferSize) GrowFile(newLength);
  if (newLength > m_nFileSize && m_lpBuffer) std::memset(m_lpBuffer + m_nFileSize, 0, newLength - m_nFileSize);
  if (newLength < m_nPosition) m_nPosition = newLength;
  m_nFileSize = newLength;
}

uint64_t CMemFile::GetLength() const { return m_nFileSize; }

unsigned CMemFile::Read(void* buffer, unsigned count) {
  if (count == 0 || m_nPosition >= m_nFileSize) return 0;
  const size_t n = std::min<size_t>(count, m_nFileSize - m_nPosition);
  Memcpy(static_cast<uint8_t*>(buffer), m_lpBuffer + m_nPosition, n);
  m_nPosition += n;
  return static_cast<unsigned>(n);
}

void CMemFile::Write(const void* data, unsigned count) {
  if (count == 0) return;
  const size_t needed = m_nPosition + count;
  if (needed > m_nBufferSize) GrowFile(needed);
  // A write after a seek past the end leaves zeros in the gap, as disk files do.
  if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  Memcpy(m_lpBuffer + m_nPosition, static_cast<const uint8_t*>(data), count);
  m_nPosition = needed;
  if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
}

void CMemFile::LockRange(uint64_t, uint64_t) { throw CNotSupportedException(); }
void CMemFile::UnlockRange(uint64_t, uint64_t) { throw CNotSupportedException(); }

void CMemFile::Abort() { Close(); }

void CMemFile::Flush() {}

void CMemFile::Close() {
  m_nGrowBytes = 0;
  m_nPosition = 0;
  m_nBufferSize = 0;
  m_nFileSize = 0;
  if (m_lpBuffer && m_bAutoDelete) Free(m_lpBuffer);
  m_lpBuffer = nullptr;
}

void CMemFile::Attach(uint8_t* buffer, size_t size, unsigned growBytes) {
  m_nGrowBytes = growBytes;
  m_nPosition = 0;
  m_nBufferSize = size;
  m_nFileSize = growBytes == 0 ? size : 0;
  m_lpBuffer = buffer;
  m_bAutoDelete = false;
}

uint8_t* CMemFile::Detach() {
  uint8_t* block = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nFileSize = 0;
  m_nBufferSize = 0;
  m_nPosition = 0;
  return block;
}

uint8_t* CMemFile::Alloc(size_t bytes) { return static_cast<uint8_t*>(std::malloc(bytes)); }

uint8_t* CMemFile::Realloc(uint8_t* block, size_t bytes) {
  // A block the file does not own cannot be reallocated; it is copied instead.
  // The copy belongs to the file from then on.
  if (!m_bAutoDelete) {
    uint8_t* copy = Alloc(bytes);
    if (!copy) return nullptr;
    if (block) Memcpy(copy, block, std::min(bytes, m_nBufferSize));
    m_bAutoDelete = true;
    return copy;
  }
  return static_cast<uint8_t*>(std::realloc(block, bytes));
}

uint8_t* CMemFile::Memcpy(uint8_t* target, const uint8_t* source, size_t bytes) {
  return static_cast<uint8_t*>(std::memcpy(target, source, bytes));
}

void CMemFile::Free(uint8_t* block) { std::free(block); }

void CMemFile::GrowFile(size_t newLength) {
  if (newLength <= m_nBufferSize) return;
  if (m_nGrowBytes == 0) throw CMemoryException();
  size_t capacity = m_nBufferSize;
  while (capacity < newLength) capacity += m_nGrowBytes;
  uint8_t* block = m_lpBuffer ? Realloc(m_lpBuffer, capacity) : Alloc(capacity);
  if (!block) throw CMemoryException();
  m_lpBuffer = block;
  m_nBufferSize = capacity;
}
