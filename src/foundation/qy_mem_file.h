// QyMemFile: the program's memory file. It grows its block to the length
// needed plus twice the old capacity (grow step ignored), falling back to the
// old capacity plus the length plus 256 bytes when memory is short.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/plat_mem_file.h"

class QyMemFile : public CMemFile {
 public:
  explicit QyMemFile(bool autoDelete = true);
  // A memory file over the caller's block (see AttachBlock).
  QyMemFile(uint8_t* block, size_t size, unsigned growStep, bool autoDelete);
  ~QyMemFile() override;

  // Grow step as given, position 0, capacity = size, file size 0 when a grow
  // step is given and size otherwise, and the auto-delete flag as given.
  void AttachBlock(uint8_t* block, size_t size, unsigned growStep, bool autoDelete);
  void SetAutoDelete(bool autoDelete) { m_bAutoDelete = autoDelete; }
  size_t GetCapacity() const { return m_nBufferSize; }
  // Makes room for a file of `length` bytes at once, so that writes up to it
  // neither grow nor copy the block.
  void Reserve(size_t length) {
    if (length > m_nBufferSize) GrowFile(length);
  }

 protected:
  void GrowFile(size_t newLength) override;
};
