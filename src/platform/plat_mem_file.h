// CMemFile: the platform's file in one heap block. The block comes from
// malloc/realloc (through the virtual Alloc and Realloc) and a detached block
// is released by the caller with free().
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/plat_file.h"

class CMemFile : public CFile {
 public:
  explicit CMemFile(unsigned growBytes = 1024);
  // A memory file over the caller's block; the block is not freed with the file.
  CMemFile(uint8_t* buffer, size_t size, unsigned growBytes = 0);
  ~CMemFile() override;

  uint64_t GetPosition() const override;
  bool Open(const std::u16string& path, unsigned flags, CFileException* error = nullptr) override;
  CFile* Duplicate() const override;  // not supported: throws
  uint64_t Seek(int64_t offset, unsigned from) override;
  void SetLength(uint64_t length) override;
  uint64_t GetLength() const override;
  unsigned Read(void* buffer, unsigned count) override;
  void Write(const void* data, unsigned count) override;
  void LockRange(uint64_t position, uint64_t count) override;    // not supported
  void UnlockRange(uint64_t position, uint64_t count) override;  // not supported
  void Abort() override;
  void Flush() override;
  void Close() override;

  // Puts the caller's block under the file (not freed with the file).
  void Attach(uint8_t* buffer, size_t size, unsigned growBytes = 0);
  // Hands the block to the caller and leaves the file empty.
  uint8_t* Detach();

 protected:
  virtual uint8_t* Alloc(size_t bytes);
  virtual uint8_t* Realloc(uint8_t* block, size_t bytes);
  virtual uint8_t* Memcpy(uint8_t* target, const uint8_t* source, size_t bytes);
  virtual void Free(uint8_t* block);
  // Makes room for newLength bytes, in whole grow steps; throws
  // CMemoryException when the grow step is 0 or the block cannot grow.
  virtual void GrowFile(size_t newLength);

 public:
  size_t m_nGrowBytes = 0;
  size_t m_nPosition = 0;
  size_t m_nBufferSize = 0;  // capacity of the block
  size_t m_nFileSize = 0;
  uint8_t* m_lpBuffer = nullptr;
  bool m_bAutoDelete = true;
};
