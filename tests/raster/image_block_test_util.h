// Helpers of the image block tests: images in and out of memory files and
// reads of the little-endian fields of a stored block.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/orv_block_header.h"
#include "core/orv_le.h"
#include "foundation/qy_mem_file.h"
#include "raster/orv_image.h"

namespace raster_test {

inline std::vector<uint8_t> FileBytes(CFile* file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file->GetLength()));
  file->Seek(0, CFile::begin);
  if (!bytes.empty()) file->Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// A memory file holding the bytes, at position 0.
inline std::unique_ptr<QyMemFile> MemoryFile(const std::vector<uint8_t>& bytes) {
  auto file = std::make_unique<QyMemFile>();
  if (!bytes.empty()) file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  file->Seek(0, CFile::begin);
  return file;
}

inline std::vector<uint8_t> SavedBlock(OrvImage& image, int* error = nullptr) {
  QyMemFile file;
  EXPECT_EQ(image.SaveBinary(&file, error, nullptr), 1);
  return FileBytes(&file);
}

// Where the image record starts: behind a block header of kind 4, whose
// length the header itself gives.
inline size_t RecordStart() {
  QyMemFile file;
  OrvBlockHeader header(kOrvKindImage);
  header.WriteTo(&file);
  return static_cast<size_t>(file.GetLength());
}

inline int32_t I32At(const std::vector<uint8_t>& b, size_t at) { return orv_le::GetI32(b.data() + at); }
inline int64_t I64At(const std::vector<uint8_t>& b, size_t at) { return orv_le::GetI64(b.data() + at); }

// Fields of directory entry i of the record (count, length, offset).
struct StoredEntry {
  int32_t count;
  int64_t length;
  int64_t offset;
};
inline StoredEntry EntryAt(const std::vector<uint8_t>& b, int index) {
  const size_t at = RecordStart() + 924 + 24 * static_cast<size_t>(index);
  return {I32At(b, at), I64At(b, at + 8), I64At(b, at + 16)};
}

}  // namespace raster_test
